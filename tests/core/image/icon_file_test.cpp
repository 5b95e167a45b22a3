/*
 * Tests ParseIconFile, which checks an icon file's header and directory and returns each picture
 * with its size, bit count and bytes. Also tests GroupIconResource, which rebuilds that directory
 * with resource numbers in place of file offsets. Little and Entry write the little-endian header
 * and 16-byte entries the tests feed in.
 */
#include "core/image/icon_file.h"

#include <gtest/gtest.h>

#include <string>

#include "core/failure.h"

namespace vantrel {
namespace {

// Writes the low size bytes of value, least significant first.
std::string Little(std::uint32_t value, int size) {
  std::string bytes;
  for (int i = 0; i < size; ++i) bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
  return bytes;
}

// A 16-byte entry: the size byte twice (0 reads back as width 0, meaning 256), two zero bytes, one
// plane, the bit count, the picture's length, and its offset from the file's start.
std::string Entry(int size, int bits, std::uint32_t length, std::uint32_t offset) {
  return std::string(1, static_cast<char>(size)) + static_cast<char>(size) + '\0' + '\0' +
         Little(1, 2) + Little(bits, 2) + Little(length, 4) + Little(offset, 4);
}

TEST(IconFile, PicturesAndTheirGroup) {
  const std::string first = "first picture";
  const std::string second = "second";
  // A six-byte header and two 16-byte entries put the first picture at 38 and the second right
  // after it.
  const std::string file = Little(0, 2) + Little(1, 2) + Little(2, 2) +
                           Entry(16, 32, first.size(), 38) +
                           Entry(0, 8, second.size(), 38 + first.size()) + first + second;
  const std::vector<IconImage> images = ParseIconFile(file);
  ASSERT_EQ(images.size(), 2u);
  EXPECT_EQ(images[0].data, first);
  EXPECT_EQ(images[0].width, 16);
  EXPECT_EQ(images[0].bitCount, 32);
  EXPECT_EQ(images[1].data, second);
  EXPECT_EQ(images[1].width, 0) << "256 pixels";
  const std::string group = GroupIconResource(images, 7);
  // Each group entry is the file entry's first 12 bytes and a two-byte number counting up from the
  // given 7, so 7 then 8.
  EXPECT_EQ(group, Little(0, 2) + Little(1, 2) + Little(2, 2) +
                       Entry(16, 32, first.size(), 0).substr(0, 12) + Little(7, 2) +
                       Entry(0, 8, second.size(), 0).substr(0, 12) + Little(8, 2));
}

TEST(IconFile, RefusesWhatIsNoUsableIconFile) {
  // Refused in turn: a non-icon header, a type of 2, a count of zero, a directory shorter than its
  // count, a picture running past the end, an empty picture, and an offset of 0xFFFFFFFF whose sum
  // with the length overflows 32 bits.
  struct Case {
    std::string file;
    const char* words;
  } const cases[] = {
      {"GIF89a", "not an icon file"},
      {Little(0, 2) + Little(2, 2) + Little(1, 2), "not an icon file"},
      {Little(0, 2) + Little(1, 2) + Little(0, 2), "no pictures"},
      {Little(0, 2) + Little(1, 2) + Little(2, 2) + Entry(16, 32, 1, 38), "cut off"},
      {Little(0, 2) + Little(1, 2) + Little(1, 2) + Entry(16, 32, 5, 22) + "abc", "picture 1"},
      {Little(0, 2) + Little(1, 2) + Little(1, 2) + Entry(16, 32, 0, 22), "picture 1"},
      {Little(0, 2) + Little(1, 2) + Little(1, 2) + Entry(16, 32, 2, 0xFFFFFFFF) + "ab",
       "picture 1"},
  };
  for (const Case& c : cases) {
    try {
      ParseIconFile(c.file);
      ADD_FAILURE() << "taken: " << c.words;
    } catch (const Failure& failure) {
      EXPECT_NE(failure.message().find(c.words), std::string::npos) << failure.message();
    }
  }
}

}  // namespace
}  // namespace vantrel
