/*
 * Tests ChangeFileExt, which replaces or appends the extension of a path's last name only. Also
 * tests SwfPathOfJpeg, which changes the first .jpg anywhere in a path, in any case, to .swf and
 * otherwise appends .swf.
 */
#include "core/files/file_extension.h"

#include <gtest/gtest.h>

namespace vantrel {
namespace {

TEST(ChangeFileExt, ReplacesOrAddsTheLastNamesExtension) {
  // A dot in a folder name is no extension, only the last dot of the file name counts, and a bare
  // trailing dot is replaced.
  const struct {
    const char* path;
    const char* changed;
  } cases[] = {
      {"c:\\pics\\pic.bmp", "c:\\pics\\pic.jpg"},
      {"c:\\pics\\pic", "c:\\pics\\pic.jpg"},
      {"c:\\my.pics\\pic", "c:\\my.pics\\pic.jpg"},
      {"c:\\pics\\pic.old.bmp", "c:\\pics\\pic.old.jpg"},
      {"c:pic", "c:pic.jpg"},
      {"pic.", "pic.jpg"},
  };
  for (const auto& c : cases) EXPECT_EQ(ChangeFileExt(c.path, ".jpg"), c.changed) << c.path;
}

TEST(SwfPathOfJpeg, FirstJpgInAnyCaseBecomesSwf) {
  // The first match may be a folder, so a.jpg becomes a.swf while the file keeps .jpg; .jpeg is no
  // match and gets .swf added.
  const struct {
    const char* path;
    const char* movie;
  } cases[] = {
      {"c:\\pics\\Photo.JPG", "c:\\pics\\Photo.swf"},
      {"c:\\a.jpg\\b.jpg", "c:\\a.swf\\b.jpg"},
      {"c:\\pics\\photo.jpeg", "c:\\pics\\photo.jpeg.swf"},
      {"c:\\pics\\photo.png", "c:\\pics\\photo.png.swf"},
  };
  for (const auto& c : cases) EXPECT_EQ(SwfPathOfJpeg(c.path), c.movie) << c.path;
}

}  // namespace
}  // namespace vantrel
