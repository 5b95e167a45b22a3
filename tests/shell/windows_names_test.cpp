/*
 * Checks ShortWindowsName and DetailedWindowsName against a table of VersionFacts, and checks that
 * CurrentVersionFacts copies what GetVersionExA reports. As the table values show, the facts run
 * as platform id, major, minor and service-pack text, then product type and suite mask.
 */
#include "shell/windows_names.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

namespace vantrel {
namespace {

struct NameCase {
  VersionFacts facts;
  const char* shortName;
  const char* detailedName;
};

class WindowsNamesTest : public testing::TestWithParam<NameCase> {};

TEST_P(WindowsNamesTest, NamesTheSystem) {
  const NameCase& c = GetParam();
  EXPECT_EQ(ShortWindowsName(c.facts), c.shortName) << c.detailedName;
  EXPECT_EQ(DetailedWindowsName(c.facts), c.detailedName) << c.shortName;
}

constexpr unsigned k9x = VER_PLATFORM_WIN32_WINDOWS;
constexpr unsigned kNt = VER_PLATFORM_WIN32_NT;

INSTANTIATE_TEST_SUITE_P(
    Systems, WindowsNamesTest,
    testing::Values(
        NameCase{{k9x, 4, 0, "", 0, 0}, "Windows 95", "Microsoft Windows 95"},
        NameCase{{k9x, 4, 0, " B", 0, 0}, "Windows 95 OSR2", "Microsoft Windows 95"},
        NameCase{{k9x, 4, 0, " C", 0, 0}, "Windows 95 OSR2", "Microsoft Windows 95"},
        NameCase{{k9x, 4, 10, "", 0, 0}, "Windows 98", "Microsoft Windows 98"},
        NameCase{{k9x, 4, 10, " A ", 0, 0}, "Windows 98 SE", "Microsoft Windows 98"},
        NameCase{{k9x, 4, 90, "", 0, 0}, "Windows ME", "Microsoft Windows Millenium Edition"},
        NameCase{{kNt, 3, 51, "", 1, 0}, "Windows NT 3.51", "Microsoft Windows NT 3.51"},
        NameCase{{kNt, 4, 0, "", VER_NT_WORKSTATION, 0},
                 "Windows NT 4.0",
                 "Microsoft Windows NT 4.0 Workstation"},
        NameCase{{kNt, 4, 0, "", VER_NT_DOMAIN_CONTROLLER, 0},
                 "Windows NT 4.0",
                 "Microsoft Windows NT 4.0 Domain Controller"},
        NameCase{
            {kNt, 4, 0, "", VER_NT_SERVER, 0}, "Windows NT 4.0", "Microsoft Windows NT 4.0 Server"},
        NameCase{{kNt, 5, 0, "", 3, VER_SUITE_ENTERPRISE},
                 "Windows 2000",
                 "Microsoft Windows 2000 Advanced Server"},
        NameCase{{kNt, 5, 0, "", 3, VER_SUITE_DATACENTER},
                 "Windows 2000",
                 "Microsoft Windows 2000 DataCenter Server"},
        NameCase{{kNt, 5, 0, "", 1, 0}, "Windows 2000", "Microsoft Windows 2000"},
        NameCase{{kNt, 5, 1, "Service Pack 3", 1, VER_SUITE_ENTERPRISE},
                 "Windows XP",
                 "Microsoft Windows XP .NET Server"},
        NameCase{{kNt, 5, 1, "", 1, VER_SUITE_PERSONAL},
                 "Windows XP",
                 "Microsoft Windows XP Home Edition"},
        NameCase{{kNt, 5, 1, "", 1, 0}, "Windows XP", "Microsoft Windows XP Professional"},
        NameCase{{kNt, 5, 2, "", 3, 0}, "Windows Server 2003", "MS OS unknown"},
        NameCase{{kNt, 6, 1, "Service Pack 1", 1, 0}, "", "MS OS unknown"},
        NameCase{{kNt, 10, 0, "", 1, 0}, "", "MS OS unknown"},
        NameCase{{0, 3, 10, "", 0, 0}, "", "MS OS unknown"}),
    [](const auto& info) { return std::to_string(info.index); });

TEST(WindowsNamesTest, CurrentFactsAreTheSystemsOwn) {
  OSVERSIONINFOA info{};
  // dwOSVersionInfoSize must be set before the call, or GetVersionExA fails.
  info.dwOSVersionInfoSize = sizeof info;
  ASSERT_TRUE(GetVersionExA(&info));
  VersionFacts facts = CurrentVersionFacts();
  EXPECT_EQ(facts.platformId, info.dwPlatformId);
  EXPECT_EQ(facts.major, info.dwMajorVersion);
  EXPECT_EQ(facts.minor, info.dwMinorVersion);
  EXPECT_EQ(facts.csdVersion, info.szCSDVersion);
}

}  // namespace
}  // namespace vantrel
