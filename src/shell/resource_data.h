#pragma once
#include <string>
#include <string_view>

namespace vantrel {

// The bytes of an RCDATA resource of this executable; empty when it has none by that name.
std::string_view RcDataResource(const char* name);
bool HasRcDataResource(const char* name);

// Writes the whole RCDATA resource to the file (created or overwritten). Throws Failure when the
// resource is missing or the file cannot be written.
void WriteResourceToFile(const char* name, const std::string& path);

}  // namespace vantrel
