#include "core/files/folder_address.h"

#include <gtest/gtest.h>

namespace vantrel {
namespace {

TEST(FolderAddressTest, SlashesAndTrailingSlash) {
  EXPECT_EQ(FolderAddress("C:\\Program Files\\Movie"), "file:///C:/Program Files/Movie/");
  EXPECT_EQ(FolderAddress("C:\\"), "file:///C://");
  EXPECT_EQ(FolderAddress("\\\\server\\share"), "file://///server/share/");
}

}  // namespace
}  // namespace vantrel
