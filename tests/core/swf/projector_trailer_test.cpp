/*
 * Checks that ProjectorMovie takes the movie embedded in an executable file, using an 8-byte
 * trailer at the end: a marker and then the movie length. It also checks that files whose trailer
 * is missing, empty or too long are refused with a Failure that names the reason.
 */
#include "core/swf/projector_trailer.h"

#include <gtest/gtest.h>

#include <string>

#include "core/failure.h"

namespace vantrel {
namespace {

// Writes the marker and then the length, each as 4 bytes, little-endian.
std::string Trailer(std::uint32_t marker, std::uint32_t length) {
  std::string bytes;
  for (std::uint32_t value : {marker, length}) {
    for (int i = 0; i < 4; ++i) bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
  }
  return bytes;
}

TEST(ProjectorMovie, TakesTheMovieBeforeTheTrailer) {
  const std::string movie = "FWS\x08 movie bytes";
  // The length in the trailer matches the movie exactly, so only the bytes just before the trailer
  // are taken and the stub in front is left out.
  const std::string file = "MZ stub program" + movie + Trailer(0xFA123456, movie.size());
  EXPECT_TRUE(IsExecutableFile(file));
  EXPECT_EQ(ProjectorMovie(file), movie);
}

// The cases cover a file too short to hold a trailer, a marker one off, a zero length, a length of
// 8 against only 7 bytes in front, and the largest 32-bit length.
TEST(ProjectorMovie, RefusesFilesWithoutAUsableTrailer) {
  struct Case {
    std::string file;
    const char* words;
  } const cases[] = {
      {"MZ plain program without a movie", "carries no movie"},
      {"MZ", "carries no movie"},
      {"MZ stub" + Trailer(0xFA123457, 2), "carries no movie"},
      {"MZ stub" + Trailer(0xFA123456, 0), "empty movie"},
      {"MZ stub" + Trailer(0xFA123456, 8), "length of 8 bytes"},
      {"MZ stub" + Trailer(0xFA123456, 0xFFFFFFFF), "length of 4294967295 bytes"},
  };
  // Each file must throw; a return counts as a failure, and the message must contain the expected
  // words.
  for (const Case& c : cases) {
    try {
      ProjectorMovie(c.file);
      ADD_FAILURE() << "taken: " << c.words;
    } catch (const Failure& failure) {
      EXPECT_NE(failure.message().find(c.words), std::string::npos) << failure.message();
    }
  }
}

}  // namespace
}  // namespace vantrel
