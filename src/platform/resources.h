#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace vantrel {

// The bytes of a resource of the program's own module, the type given by its name (a text, not
// one of the numeric types); nothing when the module has no such resource.
std::optional<std::string_view> OwnNamedTypeResource(const char* typeName, const std::string& name);

// The same for a resource of the numeric RCDATA type.
std::optional<std::string_view> OwnRcDataResource(const std::string& name);

}  // namespace vantrel
