/*
 * Builds the projector file. The base executable is copied to a temporary file beside the output,
 * the gathered resources are written into that copy, and the copy is renamed over the output only
 * once they are all in place. TemporaryOutput and ResourceUpdate tie cleanup to scope: an
 * exception between the copy and Commit discards the pending resource changes and deletes the
 * temporary file. The order matters: copy, then read the manifest from the copy before the
 * resource update opens it, then add the resources, then Finish, then Commit. The base is found by
 * reading the machine field of each candidate's PE header.
 */
#include "projector_writer.h"

#include <windows.h>

#include <cstring>

#include "core/failure.h"
#include "system_error.h"
#include "version_resource.h"

namespace vantrel {
namespace {

constexpr WORD kNeutralLanguage = MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL);
// Further embedded files live under a resource type named by this text, not the number RT_RCDATA.
constexpr const char* kEmbedType = "RT_RCDATA";
// The program's icon: Explorer and the program itself take the first icon group.
constexpr const char* kIconGroupName = "MAINICON";

// Returns the full path up to the file name, trailing separator included, so the temporary file is
// created in the same folder as the output.
std::string FolderOf(const std::string& path) {
  char full[MAX_PATH];
  char* filePart = nullptr;
  const DWORD length = GetFullPathNameA(path.c_str(), MAX_PATH, full, &filePart);
  if (length == 0 || length >= MAX_PATH || filePart == nullptr) {
    throw SystemError("cannot resolve '" + path + "': " + LastErrorText());
  }
  return std::string(full, filePart);
}

// The temporary file: deleted unless Commit() renamed it into place.
class TemporaryOutput {
 public:
  // With 0 as the unique number, GetTempFileNameA creates the file. Since it sits in the output's
  // folder, Commit is a rename on the same volume.
  explicit TemporaryOutput(const std::string& out) {
    char name[MAX_PATH];
    if (GetTempFileNameA(FolderOf(out).c_str(), "vtb", 0, name) == 0) {
      throw SystemError("cannot create a file beside '" + out + "': " + LastErrorText());
    }
    path_ = name;
  }
  TemporaryOutput(const TemporaryOutput&) = delete;
  TemporaryOutput& operator=(const TemporaryOutput&) = delete;
  ~TemporaryOutput() {
    if (!committed_) DeleteFileA(path_.c_str());
  }

  const std::string& path() const { return path_; }

  // Replaces an existing output. committed_ is set only after the move succeeds, so a failed move
  // still lets the destructor delete the temporary file.
  void Commit(const std::string& out) {
    if (!MoveFileExA(path_.c_str(), out.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      throw SystemError("cannot write '" + out + "': " + LastErrorText());
    }
    committed_ = true;
  }

 private:
  std::string path_;
  bool committed_ = false;
};

class ResourceUpdate {
 public:
  // FALSE keeps the resources the base already has; the additions are merged into them.
  explicit ResourceUpdate(const std::string& exe)
      : handle_(BeginUpdateResourceA(exe.c_str(), FALSE)) {
    if (handle_ == nullptr) {
      throw SystemError("cannot add resources to '" + exe + "': " + LastErrorText());
    }
  }
  ResourceUpdate(const ResourceUpdate&) = delete;
  ResourceUpdate& operator=(const ResourceUpdate&) = delete;
  // Ending with TRUE discards every change, which is what happens when an exception leaves the
  // scope before Finish.
  ~ResourceUpdate() {
    if (handle_ != nullptr) EndUpdateResourceA(handle_, TRUE);
  }

  // Adds a resource under a text name in the neutral language; that name also identifies the
  // resource in a failure message.
  void Add(LPCSTR type, const std::string& name, const std::string& data) {
    Add(type, name.c_str(), kNeutralLanguage, data, name);
  }

  // `name` may be a number (MAKEINTRESOURCE); `what` names the resource in a failure.
  void Add(LPCSTR type, LPCSTR name, WORD language, const std::string& data,
           const std::string& what) {
    // A non-null pointer keeps an empty file an empty resource instead of a deletion.
    if (!UpdateResourceA(handle_, type, name, language, const_cast<char*>(data.data()),
                         static_cast<DWORD>(data.size()))) {
      throw SystemError("cannot add resource '" + what + "': " + LastErrorText());
    }
  }

  // handle_ is cleared before EndUpdateResourceA, so the destructor does not end the update a
  // second time, whether or not this call fails.
  void Finish() {
    HANDLE handle = handle_;
    handle_ = nullptr;
    if (!EndUpdateResourceA(handle, FALSE)) {
      throw SystemError("cannot write the resources: " + LastErrorText());
    }
  }

 private:
  HANDLE handle_;
};

// The machine a program is built for (from its PE header), 0 for anything else.
WORD MachineOf(const std::string& path) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 0;
  char head[4096] = {};
  DWORD done = 0;
  const BOOL read = ReadFile(file, head, sizeof head, &done, nullptr);
  CloseHandle(file);
  // At least 64 bytes are required, so the 4-byte header offset at 0x3C lies inside what was read
  // and `done - 6` below cannot wrap.
  if (!read || done < 64 || head[0] != 'M' || head[1] != 'Z') return 0;
  DWORD pe = 0;
  std::memcpy(&pe, head + 0x3C, sizeof pe);
  // Requiring pe <= done - 6 keeps both the 4-byte signature and the 2-byte machine field that
  // follows it inside the bytes read.
  if (pe > done - 6 || std::memcmp(head + pe, "PE\0\0", 4) != 0) return 0;
  WORD machine = 0;
  std::memcpy(&machine, head + pe + 4, sizeof machine);
  return machine;
}

constexpr WORD kManifestId = 1;  // CREATEPROCESS_MANIFEST_RESOURCE_ID
// The trailing spaces keep the indentation of the closing tag that follows the inserted text.
constexpr char kUtf8CodePage[] =
    "<activeCodePage xmlns=\"http://schemas.microsoft.com/SMI/2019/WindowsSettings\">UTF-8"
    "</activeCodePage>\n    ";

// The base's application manifest, as its resource holds it.
std::string ReadManifest(const std::string& exe) {
  // Loaded as a data file, so the module's code is not run. The bytes are copied before
  // FreeLibrary, because the resource pointer is no longer valid after it.
  HMODULE module = LoadLibraryExA(exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  if (module == nullptr) {
    throw SystemError("cannot read the projector '" + exe + "': " + LastErrorText());
  }
  std::string manifest;
  HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(kManifestId), RT_MANIFEST);
  HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
  const char* bytes = loaded ? static_cast<const char*>(LockResource(loaded)) : nullptr;
  if (bytes) manifest.assign(bytes, SizeofResource(module, found));
  FreeLibrary(module);
  if (manifest.empty()) throw SystemError("the projector '" + exe + "' carries no manifest");
  return manifest;
}

// The manifest with the UTF-8 active code page among its Windows settings.
std::string WithUtf8CodePage(const std::string& manifest) {
  // The element is inserted just before the first closing windowsSettings tag, so it joins
  // whatever settings the base already has.
  const std::size_t end = manifest.find("</windowsSettings>");
  if (end == std::string::npos) {
    throw SystemError("the projector's manifest has no <windowsSettings> for the code page");
  }
  return manifest.substr(0, end) + kUtf8CodePage + manifest.substr(end);
}

}  // namespace

// Throws SystemError if the builder's own path cannot be found; finding no candidate of the right
// architecture is a Failure, that is, the author's setup is at fault.
std::string BaseProjectorPath(bool x64) {
  char path[MAX_PATH];
  const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) {
    throw SystemError("cannot find the builder's own folder: " + LastErrorText());
  }
  std::string folder(path, length);
  // Leaves the folder with its trailing separator, so a file name can be appended directly.
  folder.erase(folder.find_last_of("\\/") + 1);
  const WORD machine = x64 ? IMAGE_FILE_MACHINE_AMD64 : IMAGE_FILE_MACHINE_I386;
  // vantrel.exe is tried first and the architecture-specific name second. For example, for x64,
  // when vantrel.exe is a 32-bit build, its machine does not match, so vantrel64.exe is checked.
  for (const char* name : {"vantrel.exe", x64 ? "vantrel64.exe" : "vantrel32.exe"}) {
    if (MachineOf(folder + name) == machine) return folder + name;
  }
  const std::string other = x64 ? "vantrel64.exe" : "vantrel32.exe";
  throw Failure(std::string("no ") + (x64 ? "x64" : "x86") +
                " projector beside the builder: " + "put the " + (x64 ? "64" : "32") +
                "-bit build's vantrel.exe into '" + folder + "' as " + other);
}

// Both names are resolved to full paths and compared without regard to case. If either name fails
// to resolve, the result is false.
bool IsSameFileName(const std::string& a, const std::string& b) {
  char fullA[MAX_PATH];
  char fullB[MAX_PATH];
  return GetFullPathNameA(a.c_str(), MAX_PATH, fullA, nullptr) != 0 &&
         GetFullPathNameA(b.c_str(), MAX_PATH, fullB, nullptr) != 0 && lstrcmpiA(fullA, fullB) == 0;
}

// The destructors of temporary and update clean up if any step throws, so an existing output stays
// as it was until Commit.
void WriteProjector(const std::string& baseExe, const std::string& out,
                    const ProjectorContents& contents) {
  TemporaryOutput temporary(out);
  if (!CopyFileA(baseExe.c_str(), temporary.path().c_str(), FALSE)) {
    throw SystemError("cannot copy the projector '" + baseExe + "': " + LastErrorText());
  }
  const std::string manifest =
      contents.utf8 ? WithUtf8CodePage(ReadManifest(temporary.path())) : std::string();
  ResourceUpdate update(temporary.path());
  update.Add(RT_RCDATA, "FLASHRES", contents.movie);
  update.Add(RT_RCDATA, "INIRES", contents.record);
  if (contents.hasOcx) update.Add(RT_RCDATA, "OCXRES", contents.ocx);
  for (const NamedData& embed : contents.embeds) update.Add(kEmbedType, embed.name, embed.data);
  // The picture ids start at kFirstIconId, the same numbering GroupIconResource used when it built
  // the group that refers to them.
  for (std::size_t i = 0; i < contents.iconImages.size(); ++i) {
    const unsigned id = kFirstIconId + static_cast<unsigned>(i);
    update.Add(RT_ICON, MAKEINTRESOURCEA(id), kNeutralLanguage, contents.iconImages[i],
               "icon picture " + std::to_string(id));
  }
  if (!contents.iconGroup.empty()) {
    update.Add(RT_GROUP_ICON, kIconGroupName, kNeutralLanguage, contents.iconGroup, "icon");
  }
  // The base's version resource has this language: the new one takes its place.
  if (!contents.version.empty()) {
    update.Add(RT_VERSION, MAKEINTRESOURCEA(1), kVersionLanguage, contents.version, "version");
  }
  // The manifest the base was built with has the same language as its version resource.
  if (!manifest.empty()) {
    update.Add(RT_MANIFEST, MAKEINTRESOURCEA(kManifestId), kVersionLanguage, manifest, "manifest");
  }
  // Finish must come before Commit: the update is written into the temporary file, and only the
  // complete file is renamed into place.
  update.Finish();
  temporary.Commit(out);
}

}  // namespace vantrel
