/*
 * Looks up the running executable's RCDATA resources and hands out or writes their bytes.
 */
#include "shell/resource_data.h"

#include <windows.h>

#include "core/failure.h"
#include "platform/files.h"

namespace vantrel {
namespace {

HRSRC FindRcData(const char* name) {
  // Resource type 10 is RT_RCDATA.
  return FindResourceA(GetModuleHandleA(nullptr), name, MAKEINTRESOURCEA(10));
}

}  // namespace

std::string_view RcDataResource(const char* name) {
  HRSRC found = FindRcData(name);
  if (!found) return {};
  HMODULE module = GetModuleHandleA(nullptr);
  HGLOBAL loaded = LoadResource(module, found);
  const char* bytes = loaded ? static_cast<const char*>(LockResource(loaded)) : nullptr;
  if (!bytes) return {};
  // The view points into the loaded module image and has no terminating zero; its size comes from
  // SizeofResource.
  return {bytes, SizeofResource(module, found)};
}

bool HasRcDataResource(const char* name) {
  return FindRcData(name) != nullptr;
}

void WriteResourceToFile(const char* name, const std::string& path) {
  if (!HasRcDataResource(name)) throw Failure(std::string("Resource ") + name + " not found");
  WriteFileText(path, std::string(RcDataResource(name)));
}

}  // namespace vantrel
