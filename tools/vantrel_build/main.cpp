/*
 * Entry point of vantrel-build: it parses the command line, prints the usage text for --help, or
 * gathers and checks every input before writing the projector over a copy of the base executable.
 * Errors end the program with a message and a status: 2 when the input is at fault, 1 when the
 * system failed.
 */
#include <cstdio>
#include <string>
#include <vector>

#include "build_options.h"
#include "core/failure.h"
#include "projector_contents.h"
#include "projector_writer.h"
#include "system_error.h"

namespace {

constexpr int kBadInput = 2;
constexpr int kSystemFailure = 1;

// Every input is read and checked before the base projector is looked up or any file is written,
// so a bad input fails without touching the output.
int Build(const vantrel::BuildOptions& options) {
  const vantrel::ProjectorContents contents = vantrel::GatherContents(options);
  const std::string base = vantrel::BaseProjectorPath(vantrel::WantsX64(options));
  // Packing into the base itself would carry this build's files into every later projector.
  if (vantrel::IsSameFileName(base, options.out)) {
    throw vantrel::Failure("output '" + options.out + "' is the builder's own vantrel.exe");
  }
  vantrel::WriteProjector(base, options.out, contents);
  std::printf("vantrel-build: wrote %s\n", options.out.c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const vantrel::BuildOptions options =
        vantrel::ParseBuildOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (options.help) {
      std::fputs(vantrel::kUsage, stdout);
      return 0;
    }
    return Build(options);
  } catch (const vantrel::UsageError& error) {
    std::fprintf(stderr, "vantrel-build: %s\n%s", error.what(), vantrel::kUsage);
    return kBadInput;
  } catch (const vantrel::Failure& failure) {
    std::fprintf(stderr, "vantrel-build: %s\n", failure.what());
    return kBadInput;
  } catch (const vantrel::SystemError& error) {
    std::fprintf(stderr, "vantrel-build: %s\n", error.what());
    return kSystemFailure;
  }
}
