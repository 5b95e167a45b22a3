/*
 * Parses the render tool's command line into RenderOptions. An argument not starting with "--"
 * names the movie. Each other option takes the next argument as its value. --help or -h returns at
 * once with only help set. Numbers are checked digit by digit against a range, and each malformed
 * input throws RenderUsageError naming the option and the text.
 */
#include "core/stage_view/render_options.h"

#include "core/text/numbers.h"

namespace vantrel::render {

const char* const kRenderUsage =
    "usage: vantrel-render MOVIE.swf --out PICTURE.png [--frames N] [--size WxH]\n"
    "                      [--scale show-all|exact-fit|no-scale] [--quality high|low]\n";

namespace {

constexpr int kMaxFrames = 100000;
constexpr int kMaxSide = 16384;

int WholeNumber(const std::string& option, const std::string& text, int low, int high) {
  int value = 0;
  for (char c : text) {
    // Checking value > high before each digit keeps the int from overflowing: it never holds more
    // than high * 10 + 9. Example: "9999999" for --frames stops at the seventh digit, since 999999
    // is already above 100000.
    if (c < '0' || c > '9' || value > high)
      throw RenderUsageError(option + " needs a whole number, not '" + text + "'");
    value = value * 10 + (c - '0');
  }
  // An empty text leaves 0 and is rejected here. A sign such as "-5" already failed as a
  // non-digit.
  if (text.empty() || value < low || value > high)
    throw RenderUsageError(option + " must be from " + std::to_string(low) + " to " +
                           std::to_string(high) + ", not '" + text + "'");
  return value;
}

void ParseSize(const std::string& text, RenderOptions& options) {
  // Either x or X separates the sides, and the first one found is used. Example: "640x480" gives
  // 640 by 480, while "1x2x3" fails on the height "2x3".
  size_t x = text.find_first_of("xX");
  if (x == std::string::npos)
    throw RenderUsageError("--size needs WIDTHxHEIGHT, not '" + text + "'");
  options.width = WholeNumber("--size", text.substr(0, x), 1, kMaxSide);
  options.height = WholeNumber("--size", text.substr(x + 1), 1, kMaxSide);
}

player::ScaleMode ParseScale(const std::string& text) {
  if (text == "show-all") return player::ScaleMode::ShowAll;
  if (text == "exact-fit") return player::ScaleMode::ExactFit;
  if (text == "no-scale") return player::ScaleMode::NoScale;
  throw RenderUsageError("--scale takes show-all, exact-fit or no-scale, not '" + text + "'");
}

player::Quality ParseQualityWord(const std::string& text) {
  if (text == "high") return player::Quality::High;
  if (text == "low") return player::Quality::Low;
  throw RenderUsageError("--quality takes high or low, not '" + text + "'");
}

}  // namespace

RenderOptions ParseRenderOptions(const std::vector<std::string>& args) {
  RenderOptions options;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--help" || arg == "-h") {
      options.help = true;
      return options;
    }
    // This tests for a "--" prefix, so a lone "-" or any single-dash word other than -h is taken
    // as the movie.
    if (arg.rfind("--", 0) != 0) {
      if (!options.movie.empty()) throw RenderUsageError("more than one movie: '" + arg + "'");
      options.movie = arg;
      continue;
    }
    // An option that is the last argument has no value.
    if (i + 1 >= args.size()) throw RenderUsageError(arg + " needs a value");
    const std::string& value = args[++i];
    if (arg == "--out")
      options.out = value;
    else if (arg == "--frames")
      options.frames = WholeNumber(arg, value, 1, kMaxFrames);
    else if (arg == "--size")
      ParseSize(value, options);
    else if (arg == "--scale")
      options.scale = ParseScale(value);
    else if (arg == "--quality")
      options.quality = ParseQualityWord(value);
    else
      throw RenderUsageError("unknown option " + arg);
  }
  // These checks come after the loop, so options may be given in any order.
  if (options.movie.empty()) throw RenderUsageError("no movie given");
  if (options.out.empty()) throw RenderUsageError("--out is missing");
  return options;
}

}  // namespace vantrel::render
