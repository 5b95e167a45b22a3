/*
 * Builds the tips dialog in memory instead of from a resource and runs it modally. DialogTemplate
 * lays out the dialog header and the fixed control list as a sequence of WORDs. ShowTipsBox passes
 * that template and a pointer to its TipsState to DialogBoxIndirectParamW. TipsBoxProc stores the
 * pointer in DWLP_USER at WM_INITDIALOG and uses it for later messages. On closing, the check box
 * state is copied back into TipsState, and ShowTipsBox returns it.
 */
#include "commands/window/tips_box.h"

#include <string_view>

#include "core/failure.h"
#include "platform/system_error.h"

namespace vantrel {
namespace {

// The control IDs TipsBoxProc uses to set text and read the check box.
constexpr WORD kHeadingId = 100;
constexpr WORD kTipId = 101;
constexpr WORD kShowOnStartupId = 102;
constexpr WORD kNextTipId = 103;
// Predefined control classes of dialog templates.
constexpr WORD kButtonClass = 0x0080;
constexpr WORD kStaticClass = 0x0082;

// One control of the template; position and size are in dialog units.
struct Control {
  DWORD style;
  short x, y, width, height;
  WORD id;
  WORD windowClass;
  std::wstring_view text;
};

// The tip control starts empty; ShowTip fills it.
constexpr Control kControls[] = {
    {SS_LEFT, 10, 8, 240, 10, kHeadingId, kStaticClass, L"Did you know..."},
    {SS_LEFT | SS_SUNKEN, 10, 22, 240, 74, kTipId, kStaticClass, L""},
    {BS_AUTOCHECKBOX | WS_TABSTOP, 10, 104, 120, 12, kShowOnStartupId, kButtonClass,
     L"&Show Tips on startup"},
    {BS_PUSHBUTTON | WS_TABSTOP, 146, 102, 50, 14, kNextTipId, kButtonClass, L"&Next Tip"},
    {BS_DEFPUSHBUTTON | WS_TABSTOP, 200, 102, 50, 14, IDOK, kButtonClass, L"&Close"},
};

// An in-memory dialog template: DLGTEMPLATE with its title and font, then each control's
// DLGITEMTEMPLATE on a DWORD boundary with its class, text and no creation data.
class DialogTemplate {
 public:
  // controls must equal the number of Add calls that follow. The title, point size and font name
  // follow in this order because DS_SETFONT requires them after the title.
  DialogTemplate(std::wstring_view title, short width, short height, WORD controls) {
    AddDword(DS_MODALFRAME | DS_CENTER | DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU);
    // No extended style.
    AddDword(0);
    words_.push_back(controls);
    AddBox(0, 0, width, height);
    words_.push_back(0);  // no menu
    words_.push_back(0);  // the standard dialog class
    AddText(title);
    words_.push_back(8);  // points
    AddText(L"MS Shell Dlg");
  }

  void Add(const Control& control) {
    // Pads to a DWORD boundary: the vector's storage starts aligned, so an even WORD count is
    // aligned.
    if (words_.size() % 2) words_.push_back(0);
    AddDword(WS_CHILD | WS_VISIBLE | control.style);
    AddDword(0);
    AddBox(control.x, control.y, control.width, control.height);
    words_.push_back(control.id);
    // 0xFFFF marks the next WORD as a predefined class number instead of a class name.
    words_.push_back(0xFFFF);
    words_.push_back(control.windowClass);
    AddText(control.text);
    // Zero bytes of creation data.
    words_.push_back(0);
  }

  // Valid only while this object lives and gets no more Add calls, which may reallocate the
  // vector.
  const DLGTEMPLATE* Data() const { return reinterpret_cast<const DLGTEMPLATE*>(words_.data()); }

 private:
  void AddDword(DWORD value) {
    words_.push_back(LOWORD(value));
    words_.push_back(HIWORD(value));
  }
  void AddBox(short x, short y, short width, short height) {
    for (short value : {x, y, width, height}) words_.push_back(static_cast<WORD>(value));
  }
  void AddText(std::wstring_view text) {
    // Appends the text's WORDs and a terminating zero.
    words_.insert(words_.end(), text.begin(), text.end());
    words_.push_back(0);
  }

  // WORDs on a DWORD boundary: std::vector's storage is aligned for any scalar type.
  std::vector<WORD> words_;
};

// tips is not owned; current is the index shown, kept below the list size by the wrap in
// TipsBoxProc.
struct TipsState {
  const std::vector<std::string>* tips;
  std::size_t current;
  bool showOnStartup;
};

void ShowTip(HWND box, const TipsState& state) {
  // An empty list shows empty text rather than indexing it.
  const std::string tip = state.tips->empty() ? "" : (*state.tips)[state.current];
  SetDlgItemTextA(box, kTipId, tip.c_str());
}

INT_PTR CALLBACK TipsBoxProc(HWND box, UINT message, WPARAM wParam, LPARAM lParam) {
  // Before WM_INITDIALOG, DWLP_USER holds nothing yet, so state is null and the check below
  // ignores such messages.
  auto* state = reinterpret_cast<TipsState*>(GetWindowLongPtrW(box, DWLP_USER));
  if (message == WM_INITDIALOG) {
    state = reinterpret_cast<TipsState*>(lParam);
    SetWindowLongPtrW(box, DWLP_USER, lParam);
    ShowTip(box, *state);
    CheckDlgButton(box, kShowOnStartupId, state->showOnStartup ? BST_CHECKED : BST_UNCHECKED);
    return TRUE;
  }
  if (message != WM_COMMAND || !state) return FALSE;
  switch (LOWORD(wParam)) {
    case kNextTipId:
      // Wraps after the last tip: with 3 tips, current 2 becomes 0.
      if (!state->tips->empty()) state->current = (state->current + 1) % state->tips->size();
      ShowTip(box, *state);
      return TRUE;
    case IDOK:
    case IDCANCEL:
      // Close, Escape and the close box all keep the check box state and end with IDOK.
      state->showOnStartup = IsDlgButtonChecked(box, kShowOnStartupId) == BST_CHECKED;
      EndDialog(box, IDOK);
      return TRUE;
  }
  return FALSE;
}

}  // namespace

bool ShowTipsBox(HWND owner, const std::vector<std::string>& tips, bool showOnStartup) {
  DialogTemplate box(L"Tips and Tricks", 260, 124, static_cast<WORD>(std::size(kControls)));
  for (const Control& control : kControls) box.Add(control);
  TipsState state{&tips, 0, showOnStartup};
  // The call blocks until the box closes, so state outlives every message that uses it; -1 means
  // the box could not be created.
  if (DialogBoxIndirectParamW(GetModuleHandleW(nullptr), box.Data(), owner, TipsBoxProc,
                              reinterpret_cast<LPARAM>(&state)) == -1) {
    throw Failure("The tips box cannot be shown. " + SystemMessage(GetLastError()));
  }
  return state.showOnStartup;
}

}  // namespace vantrel
