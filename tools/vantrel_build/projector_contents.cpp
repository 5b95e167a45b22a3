/*
 * Reads every input named by the build options and checks it, then gathers the results into a
 * ProjectorContents, so that any fault in the author's input is reported as a Failure before the
 * writer copies or changes a file. The movie is either an SWF file or the one taken out of a
 * projector executable, and it must parse with at least one complete frame. The settings come from
 * a record file if one is given, else from an INI file, else the example record. Embedded names
 * are upper-cased. The output name and its folder are checked last.
 */
#include "projector_contents.h"

#include <windows.h>

#include "core/failure.h"
#include "core/image/icon_file.h"
#include "core/settings/settings_ini.h"
#include "core/settings/settings_record.h"
#include "core/swf/movie.h"
#include "core/swf/projector_trailer.h"
#include "system_error.h"
#include "version_resource.h"

namespace vantrel {
namespace {

// Reads the whole file into memory; `role` names the input in the message of the Failure thrown
// when the file cannot be opened or read.
std::string ReadWholeFile(const std::string& path, const std::string& role) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    throw Failure("cannot read " + role + " '" + path + "': " + LastErrorText());
  }
  std::string data;
  LARGE_INTEGER size{};
  // Files of 2 GiB or more are refused, so the size fits the DWORD that ReadFile takes.
  bool ok = GetFileSizeEx(file, &size) && size.QuadPart < 0x7FFFFFFF;
  if (ok) {
    data.resize(static_cast<std::size_t>(size.QuadPart));
    DWORD done = 0;
    // An empty file skips ReadFile and is returned as an empty string.
    ok = data.empty() ||
         (ReadFile(file, data.data(), static_cast<DWORD>(data.size()), &done, nullptr) &&
          done == data.size());
  }
  // The reason is taken before CloseHandle, so that call cannot change the last error it reports.
  const std::string reason = ok ? "" : LastErrorText();
  CloseHandle(file);
  if (!ok) throw Failure("cannot read " + role + " '" + path + "': " + reason);
  return data;
}

// Windows has no empty resources: UpdateResource fails on zero bytes.
std::string ReadNonEmptyFile(const std::string& path, const std::string& role) {
  std::string data = ReadWholeFile(path, role);
  if (data.empty()) throw Failure(role + " '" + path + "' is empty");
  return data;
}

// The SWF itself, or the one a standard Flash projector executable carries.
std::string MovieBytes(const std::string& path) {
  std::string file = ReadWholeFile(path, "movie");
  // Anything that is not an executable is returned as it is, and ReadMovie judges it; the message
  // of a failure inside the projector gets this path put in front of it.
  if (!IsExecutableFile(file)) return file;
  try {
    return std::string(ProjectorMovie(file));
  } catch (const Failure& failure) {
    throw Failure("movie '" + path + "' " + failure.message());
  }
}

// A movie the player would have nothing of to play is refused: not an SWF file, a compressed
// body that does not inflate, no complete frame. A movie cut short after a complete frame is
// taken: the player plays what it holds.
std::string ReadMovie(const std::string& path) {
  std::string movie = MovieBytes(path);
  // For input shorter than three bytes, substr gives a shorter signature, which matches none of
  // the three.
  const std::string signature = movie.substr(0, 3);
  // ZWS is checked first, so an LZMA movie gets its own advice instead of the generic "not an SWF"
  // message.
  if (signature == "ZWS") {
    throw Failure("movie '" + path +
                  "' is LZMA-compressed (ZWS), which is not supported: publish it uncompressed "
                  "or with zlib compression (FWS or CWS)");
  }
  // Eight bytes are the least that gets past this check: the signature, the version byte and the
  // 32-bit length.
  if (movie.size() < 8 || (signature != "FWS" && signature != "CWS")) {
    throw Failure("movie '" + path +
                  "' is not an SWF file (it must begin with FWS or CWS) nor a projector "
                  "executable that carries one");
  }
  std::shared_ptr<const player::Movie> parsed;
  try {
    parsed = player::ParseMovie(
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(movie.data()), movie.size()));
  } catch (const player::SwfError& error) {
    throw Failure("movie '" + path + "' cannot be played: " + error.message);
  }
  // A movie that parses but has no complete frame would show nothing, so it is refused here as
  // well.
  if (parsed->root.completeFrames == 0)
    throw Failure("movie '" + path + "' cannot be played: it has no complete frame");
  return movie;
}

std::string RecordFromFile(const std::string& path) {
  // All problems are gathered before anything is thrown, and each goes on its own indented line,
  // so the author sees every fault in one run.
  const SettingsRecord record = SettingsRecord::Parse(ReadWholeFile(path, "settings record"));
  const std::vector<RecordProblem> problems = FindRecordProblems(record);
  if (!problems.empty()) {
    std::string message = "settings record '" + path + "' is not valid:";
    for (const RecordProblem& problem : problems) message += "\n  " + problem.message;
    throw Failure(message);
  }
  return record.Text();
}

std::string RecordFromIni(const std::string& path) {
  const std::string ini = ReadWholeFile(path, "settings file");
  try {
    return SettingsFromIni(ini).Text();
  } catch (const Failure& failure) {
    throw Failure("settings file '" + path + "' " + failure.message());
  }
}

// The pictures are kept in the file's order; GroupIconResource numbers them from kFirstIconId, and
// the writer gives the RT_ICON resources that same numbering.
void AddIcon(const std::string& path, ProjectorContents& contents) {
  std::vector<IconImage> images;
  try {
    images = ParseIconFile(ReadWholeFile(path, "icon"));
  } catch (const Failure& failure) {
    throw Failure("icon '" + path + "' " + failure.message());
  }
  for (const IconImage& image : images) contents.iconImages.push_back(image.data);
  contents.iconGroup = GroupIconResource(images, kFirstIconId);
}

// Reads the text in the ANSI code page, as it came on the command line: the first call gives the
// length in UTF-16 units, and the second call converts into a buffer of that size. Empty text
// returns early, since a conversion of zero length fails.
std::u16string Utf16FromAnsi(const std::string& text) {
  if (text.empty()) return {};
  const int length =
      MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
  // On Windows wchar_t is 16 bits, so each unit is copied into the u16string as it is.
  return std::u16string(wide.begin(), wide.end());
}

std::string VersionFromOptions(const BuildOptions& options) {
  VersionTexts texts;
  for (int i = 0; i < 4; ++i) texts.version[i] = options.version[i];
  for (const VersionEntry& entry : options.versionInfo) {
    texts.strings.emplace_back(Utf16FromAnsi(entry.name), Utf16FromAnsi(entry.value));
  }
  return VersionResource(texts);
}

// Upper-cases in place, by the system's rules for the ANSI character set.
std::string UpperName(std::string name) {
  CharUpperBuffA(name.data(), static_cast<DWORD>(name.size()));
  return name;
}

// Checks that the output resolves to a full file name, is not a folder, and lies in a folder that
// exists. The file itself need not exist yet.
void CheckOutputFolder(const std::string& out) {
  char full[MAX_PATH];
  char* filePart = nullptr;
  const DWORD length = GetFullPathNameA(out.c_str(), MAX_PATH, full, &filePart);
  // filePart is null when the name ends in a separator, and a length of MAX_PATH or more means the
  // buffer was too small.
  if (length == 0 || length >= MAX_PATH || filePart == nullptr) {
    throw Failure("output '" + out + "' is not a usable file name");
  }
  const DWORD target = GetFileAttributesA(full);
  if (target != INVALID_FILE_ATTRIBUTES && (target & FILE_ATTRIBUTE_DIRECTORY)) {
    throw Failure("output '" + out + "' is a folder");
  }
  *filePart = '\0';
  const DWORD folder = GetFileAttributesA(full);
  if (folder == INVALID_FILE_ATTRIBUTES || !(folder & FILE_ATTRIBUTE_DIRECTORY)) {
    throw Failure("the folder of output '" + out + "' does not exist");
  }
}

}  // namespace

ProjectorContents GatherContents(const BuildOptions& options) {
  ProjectorContents contents;
  contents.movie = ReadMovie(options.movie);
  // A record file takes precedence over an INI file, and the example record is used when neither
  // is given.
  if (!options.record.empty()) {
    contents.record = RecordFromFile(options.record);
  } else if (!options.settings.empty()) {
    contents.record = RecordFromIni(options.settings);
  } else {
    contents.record = SettingsRecord::Example().Text();
  }
  if (!options.ocx.empty()) {
    contents.hasOcx = true;
    contents.ocx = ReadNonEmptyFile(options.ocx, "player control file");
  }
  for (const EmbedFile& embed : options.embeds) {
    // The resource name is upper-cased, but the failure message keeps the name as the author wrote
    // it.
    contents.embeds.push_back({UpperName(embed.name),
                               ReadNonEmptyFile(embed.path, "embedded file '" + embed.name + "'")});
  }
  if (!options.icon.empty()) AddIcon(options.icon, contents);
  if (!options.versionInfo.empty()) contents.version = VersionFromOptions(options);
  contents.utf8 = options.utf8;
  // The output is checked only after every input has been read, so a fault in an input is reported
  // first.
  CheckOutputFolder(options.out);
  return contents;
}

}  // namespace vantrel
