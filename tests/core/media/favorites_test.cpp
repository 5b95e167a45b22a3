/*
 * Tests FavoriteTitle, which drops the first .url in any case, even mid-name (a.urlx.url gives
 * ax.url), and FavoritesList, which joins title and address with a semicolon and entries with a
 * comma, escaping neither.
 */
#include "core/media/favorites.h"

#include <gtest/gtest.h>

namespace vantrel {
namespace {

TEST(FavoriteTitle, RemovesTheFirstUrlInAnyCase) {
  EXPECT_EQ(FavoriteTitle("My.URL.url"), "My.url");
  EXPECT_EQ(FavoriteTitle("News.url"), "News");
  EXPECT_EQ(FavoriteTitle("News.Url"), "News");
  EXPECT_EQ(FavoriteTitle("a.urlx.url"), "ax.url");
  EXPECT_EQ(FavoriteTitle("plain"), "plain");
}

TEST(FavoritesList, JoinsTitleAndAddressWithoutEscaping) {
  EXPECT_EQ(FavoritesList({}), "");
  EXPECT_EQ(FavoritesList({{"One.url", "http://one/"}}), "One;http://one/");
  EXPECT_EQ(FavoritesList({{"One.url", "http://one/"}, {"Two, three.url", ""}}),
            "One;http://one/,Two, three;");
}

}  // namespace
}  // namespace vantrel
