/*
 * Finds a resource in the program's own executable and returns a view onto its bytes, which stay
 * mapped while the module is loaded, so nothing is copied. The two public functions differ only in
 * how the resource type is named.
 */
#include "platform/resources.h"

#include <windows.h>

namespace vantrel {
namespace {

std::optional<std::string_view> OwnResource(const char* type, const std::string& name) {
  HMODULE module = GetModuleHandleA(nullptr);
  HRSRC found = FindResourceA(module, name.c_str(), type);
  if (!found) return std::nullopt;
  HGLOBAL loaded = LoadResource(module, found);
  const char* bytes = loaded ? static_cast<const char*>(LockResource(loaded)) : nullptr;
  if (!bytes) return std::nullopt;
  return std::string_view(bytes, SizeofResource(module, found));
}

}  // namespace

std::optional<std::string_view> OwnNamedTypeResource(const char* typeName,
                                                     const std::string& name) {
  return OwnResource(typeName, name);
}

std::optional<std::string_view> OwnRcDataResource(const std::string& name) {
  return OwnResource(RT_RCDATA, name);
}

}  // namespace vantrel
