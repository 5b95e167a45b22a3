/*
 * Tests the single-instance guard. OneInstanceNamesFor derives two object names from a title. A
 * OneInstance reports a second copy when a guard with the same title is alive, or when the
 * critical-section mutex is already held. Each title carries the test name and the process id, so
 * tests and concurrent runs never meet.
 */
#include "shell/one_instance.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace vantrel {
namespace {

TEST(OneInstanceNamesTest, BuiltFromTheTitle) {
  const OneInstanceNames names = OneInstanceNamesFor("My Movie");
  EXPECT_EQ(names.criticalSection, "My Movie.OneInstance.CriticalSection");
  EXPECT_EQ(names.running, "My Movie.OneInstance.Default");
}

std::string UniqueTitle(const char* test) {
  return std::string("vantrel-one-instance-") + test + "-" + std::to_string(GetCurrentProcessId());
}

// Mutexes belong to threads: a second copy is a guard made on another thread.
bool SecondGuardIsSecond(const std::string& title) {
  bool second = false;
  // The guard is built, queried and destroyed on the new thread before join returns.
  std::thread other([&] { second = OneInstance(title).IsSecondInstance(); });
  other.join();
  return second;
}

TEST(OneInstanceTest, FirstCopyRunsAndASecondCopyIsRecognised) {
  const std::string title = UniqueTitle("second");
  OneInstance first(title);
  EXPECT_FALSE(first.IsSecondInstance());
  EXPECT_TRUE(SecondGuardIsSecond(title));
}

TEST(OneInstanceTest, OtherTitlesDoNotMeet) {
  OneInstance first(UniqueTitle("a"));
  EXPECT_FALSE(SecondGuardIsSecond(UniqueTitle("b")));
}

TEST(OneInstanceTest, TheNextCopyRunsOnceTheFirstHasEnded) {
  const std::string title = UniqueTitle("after");
  { OneInstance first(title); }
  EXPECT_FALSE(SecondGuardIsSecond(title));
}

TEST(OneInstanceTest, HeldCriticalSectionMakesASecondCopy) {
  const std::string title = UniqueTitle("critical");
  HANDLE held = CreateMutexA(nullptr, TRUE, OneInstanceNamesFor(title).criticalSection.c_str());
  ASSERT_NE(held, nullptr);
  EXPECT_TRUE(SecondGuardIsSecond(title));
  ReleaseMutex(held);
  CloseHandle(held);
}

}  // namespace
}  // namespace vantrel
