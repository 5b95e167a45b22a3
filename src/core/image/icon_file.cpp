/*
 * Reads the directory of an icon file into IconImage records, each with a copy of its picture's
 * bytes, and builds the group-icon resource that lists those records again. Both sides use the
 * same little-endian layout: a 6-byte header of a reserved 0, type 1 and a picture count, then one
 * entry per picture. An icon file entry is 16 bytes and ends in the picture's size and file
 * offset. A group entry is 14 bytes, with a 2-byte resource id in place of the 4-byte offset.
 */
#include "core/image/icon_file.h"

#include "core/failure.h"

namespace vantrel {
namespace {

constexpr std::size_t kHeaderSize = 6;
constexpr std::size_t kEntrySize = 16;
constexpr std::uint16_t kIconType = 1;

// Reads `size` bytes from `at` as a little-endian number, starting from the highest byte: bytes
// 0x34 0x12 give 0x1234. It checks no bounds, so callers must first make sure that at + size fits
// in `bytes`.
std::uint32_t Little(std::string_view bytes, std::size_t at, int size) {
  std::uint32_t value = 0;
  for (int i = size - 1; i >= 0; --i)
    value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

void PutLittle(std::string& out, std::uint32_t value, int size) {
  for (int i = 0; i < size; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

}  // namespace

std::vector<IconImage> ParseIconFile(std::string_view file) {
  if (file.size() < kHeaderSize || Little(file, 0, 2) != 0 || Little(file, 2, 2) != kIconType) {
    throw Failure("is not an icon file (.ico)");
  }
  const std::size_t count = Little(file, 4, 2);
  if (count == 0) throw Failure("holds no pictures");
  // The count is at most 65535, so this product cannot overflow.
  if (file.size() < kHeaderSize + count * kEntrySize) {
    throw Failure("is cut off in its list of " + std::to_string(count) + " pictures");
  }
  std::vector<IconImage> images;
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t entry = kHeaderSize + i * kEntrySize;
    const std::uint32_t size = Little(file, entry + 8, 4);
    const std::uint32_t offset = Little(file, entry + 12, 4);
    // The offset is tested first so that file.size() - offset cannot wrap below zero; an entry of
    // zero bytes is refused too.
    if (size == 0 || offset > file.size() || size > file.size() - offset) {
      throw Failure("has picture " + std::to_string(i + 1) + " outside the file");
    }
    IconImage image;
    image.width = static_cast<std::uint8_t>(file[entry]);
    image.height = static_cast<std::uint8_t>(file[entry + 1]);
    image.colourCount = static_cast<std::uint8_t>(file[entry + 2]);
    image.planes = static_cast<std::uint16_t>(Little(file, entry + 4, 2));
    image.bitCount = static_cast<std::uint16_t>(Little(file, entry + 6, 2));
    image.data = std::string(file.substr(offset, size));
    images.push_back(std::move(image));
  }
  return images;
}

std::string GroupIconResource(const std::vector<IconImage>& images, std::uint16_t firstId) {
  std::string group;
  PutLittle(group, 0, 2);
  PutLittle(group, kIconType, 2);
  PutLittle(group, static_cast<std::uint32_t>(images.size()), 2);
  std::uint16_t id = firstId;
  for (const IconImage& image : images) {
    group += static_cast<char>(image.width);
    group += static_cast<char>(image.height);
    group += static_cast<char>(image.colourCount);
    // The reserved byte is always written as zero, whatever the file held.
    group += '\0';
    PutLittle(group, image.planes, 2);
    PutLittle(group, image.bitCount, 2);
    PutLittle(group, static_cast<std::uint32_t>(image.data.size()), 4);
    // Ids rise by one per picture in list order, so the RT_ICON resources must carry those same
    // numbers in the same order.
    PutLittle(group, id++, 2);
  }
  return group;
}

}  // namespace vantrel
