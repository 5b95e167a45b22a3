/*
 * Prints lines of text on a printer chosen in the print dialog or on the default one. The text is
 * measured line by line on the printer's device context, PrintLayout places the lines on pages of
 * the printer's height, and the job then runs as StartDoc, then StartPage, TextOut and EndPage for
 * each page, then EndDoc. PrintText owns the device context and deletes it on success. When a
 * Failure is thrown it also aborts the document before deleting it.
 */
#include "media/print_text.h"

#include <commdlg.h>
#include <winspool.h>

#include "core/failure.h"
#include "core/media/device_mapping.h"
#include "platform/system_error.h"

namespace vantrel {
namespace {

constexpr char kDocumentName[] = "Printed text";

// The printer device context, or null when the dialog was cancelled.
HDC ChosenPrinter(HWND owner) {
  // PD_RETURNDC makes the dialog hand back a device context. Page ranges and selection are turned
  // off since the whole text is always printed.
  PRINTDLGA dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = owner;
  dialog.Flags = PD_RETURNDC | PD_NOSELECTION | PD_NOPAGENUMS;
  const BOOL chosen = PrintDlgA(&dialog);
  // The device mode and names the dialog allocates are not used, so they are freed whether or not
  // a printer was chosen.
  if (dialog.hDevMode) GlobalFree(dialog.hDevMode);
  if (dialog.hDevNames) GlobalFree(dialog.hDevNames);
  if (chosen) return dialog.hDC;
  const DWORD error = CommDlgExtendedError();
  // An extended error of 0 means the user cancelled, which is not a failure.
  if (error == 0) return nullptr;
  throw Failure("The print dialog failed with error " + std::to_string(error) + ".");
}

HDC DefaultPrinter() {
  char name[512] = {};
  DWORD size = sizeof name;
  if (!GetDefaultPrinterA(name, &size)) throw Failure("No printer is installed.");
  HDC printer = CreateDCA("WINSPOOL", name, nullptr, nullptr);
  if (!printer) {
    throw Failure("Cannot print on " + std::string(name) + ": " + SystemErrorText(GetLastError()));
  }
  return printer;
}

int LineHeight(HDC printer, const std::string& line) {
  SIZE size{};
  // An empty line is as high as a blank.
  const std::string measured = line.empty() ? " " : line;
  // The height comes from the extent of the line in the font currently selected into the printer's
  // device context.
  GetTextExtentPoint32A(printer, measured.c_str(), static_cast<int>(measured.size()), &size);
  return size.cy;
}

void PrintPages(HDC printer, const std::vector<std::string>& lines) {
  std::vector<int> heights;
  for (const std::string& line : lines) heights.push_back(LineHeight(printer, line));
  // Heights are measured before the job starts. The layout gives one entry per line, holding its
  // page and its top within the page height in device units.
  const std::vector<PrintedLine> placed = PrintLayout(heights, GetDeviceCaps(printer, VERTRES));
  DOCINFOA document{};
  document.cbSize = sizeof document;
  document.lpszDocName = kDocumentName;
  if (StartDocA(printer, &document) <= 0) {
    throw Failure("Cannot start printing: " + SystemErrorText(GetLastError()));
  }
  // -1 means no page has been started yet. A new page starts whenever a line's page number differs
  // from the last one, so pages 0, 0, 1 give one page with two lines and then a page with one.
  // With no lines, the document starts and ends with no pages.
  int page = -1;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (placed[i].page != page) {
      if (page >= 0) EndPage(printer);
      StartPage(printer);
      page = placed[i].page;
    }
    // Every line starts at x 0, the left edge of the printable area.
    TextOutA(printer, 0, placed[i].top, lines[i].data(), static_cast<int>(lines[i].size()));
  }
  if (page >= 0) EndPage(printer);
  if (EndDoc(printer) <= 0) {
    throw Failure("Printing did not end well: " + SystemErrorText(GetLastError()));
  }
}

}  // namespace

void PrintText(const std::vector<std::string>& lines, bool showDialog, HWND owner) {
  HDC printer = showDialog ? ChosenPrinter(owner) : DefaultPrinter();
  // Only a cancelled dialog yields no device context, and then nothing is printed.
  if (!printer) return;
  try {
    PrintPages(printer, lines);
  } catch (const Failure&) {
    // The document is aborted before the device context is deleted, and the Failure is then passed
    // on.
    AbortDoc(printer);
    DeleteDC(printer);
    throw;
  }
  DeleteDC(printer);
}

}  // namespace vantrel
