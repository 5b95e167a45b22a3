/*
 * Exercises the registry commands against a key of each test's own under
 * HKEY_CURRENT_USER\Software. The fixture stores that key's path in the variable path, so root
 * code "2" with path reaches it in the argument lists. SetUp creates the key fresh and TearDown
 * deletes it along with everything below it. SetValue and SetDword write raw values straight
 * through the API, and Value and KeyExists read them back the same way, so the bytes each command
 * stores are checked from outside. The tests cover text, integer and truth values, type and key
 * failures, root codes, name listings and the private settings area tied to the main window's
 * title.
 */
#include <windows.h>

#include <vector>

#include "command_fixture.h"

namespace vantrel {
namespace {

// A key of the test's own below HKEY_CURRENT_USER\Software, removed afterwards.
class RegistryCommands : public CommandFixture {
 protected:
  // The key name joins the process id and the test's name, so tests and concurrent runs get
  // separate keys; deleting it first clears what an interrupted earlier run left, and the ASSERT
  // stops the test when the key cannot be created.
  void SetUp() override {
    CommandFixture::SetUp();
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    path_ = "Software\\VantrelTest" + std::to_string(GetCurrentProcessId()) + "-" + info->name();
    RegDeleteTreeA(HKEY_CURRENT_USER, path_.c_str());
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, path_.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &key_, nullptr),
              ERROR_SUCCESS);
    Var("path", path_);
  }
  void TearDown() override {
    // The handle is closed before the tree is deleted; deleting the tree also removes the subkeys
    // that KeyAndValueNames creates.
    RegCloseKey(key_);
    RegDeleteTreeA(HKEY_CURRENT_USER, path_.c_str());
    CommandFixture::TearDown();
  }

  // Writes the bytes exactly as given, so string data must carry its own terminating zero, as in
  // "v\0" of length 2.
  void SetValue(const std::string& name, DWORD type, const std::string& data) {
    RegSetValueExA(key_, name.c_str(), 0, type, reinterpret_cast<const BYTE*>(data.data()),
                   static_cast<DWORD>(data.size()));
  }
  void SetDword(const std::string& name, DWORD value) {
    // Stores the four bytes of value in memory order, the REG_DWORD layout on Windows; Dword below
    // builds the same bytes for comparisons.
    SetValue(name, REG_DWORD, std::string(reinterpret_cast<const char*>(&value), 4));
  }
  // Type and bytes of a value, read from outside the commands.
  std::pair<DWORD, std::string> Value(const std::string& key, const std::string& name) {
    // RRF_RT_ANY accepts any type and RRF_NOEXPAND returns REG_EXPAND_SZ text unexpanded; any
    // failure, a missing value included, yields REG_NONE with the marker "<missing>". String data
    // comes back with its terminating zero, which is why the expectations append '\0'.
    BYTE data[512];
    DWORD type = 0, size = sizeof data;
    if (RegGetValueA(HKEY_CURRENT_USER, key.c_str(), name.c_str(), RRF_RT_ANY | RRF_NOEXPAND, &type,
                     data, &size) != ERROR_SUCCESS) {
      return {REG_NONE, "<missing>"};
    }
    return {type, std::string(reinterpret_cast<char*>(data), size)};
  }
  // Opens the key for reading only to learn whether it is there; the handle is closed at once.
  bool KeyExists(const std::string& path) {
    HKEY key;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) {
      return false;
    }
    RegCloseKey(key);
    return true;
  }

  std::string path_;
  HKEY key_ = nullptr;
};

std::string Dword(DWORD value) {
  return std::string(reinterpret_cast<const char*>(&value), 4);
}

TEST_F(RegistryCommands, TextValuesRoundTripAsRegSz) {
  // The empty text, a comma and quotes that the argument parsing must not split on, and a byte
  // above 127 must all round-trip.
  const std::string texts[] = {"", "plain", "comma, \"quotes\" and \xE9"};
  for (const std::string& text : texts) {
    EXPECT_EQ(Run("savetoreg_str", "\"2\",path,\"name\"," + Var("t", text)), "");
    // Each text is stored as REG_SZ with one terminating zero, so the empty text is a single zero
    // byte.
    EXPECT_EQ(Value(path_, "name"), std::make_pair(DWORD{REG_SZ}, text + '\0'));
    EXPECT_EQ(Run("loadfromreg_str", "\"2\",path,\"name\",r"), "");
    EXPECT_EQ(Get("r"), text);
  }
  // One leading backslash of the key path is ignored.
  EXPECT_EQ(Run("loadfromreg_str", "\"2\"," + Var("p", "\\" + path_) + ",\"name\",r"), "");
  // texts[2] is the value the loop wrote last.
  EXPECT_EQ(Get("r"), texts[2]);
}

TEST_F(RegistryCommands, TextReadsKeepExpandableStringsAndStopAtZero) {
  // The sizes, 11 and 13, count the terminating zeros written in the literals; "zero" holds a zero
  // in the middle of its data.
  SetValue("expand", REG_EXPAND_SZ, std::string("%PATH%\\bin\0", 11));
  SetValue("zero", REG_SZ, std::string("before\0after\0", 13));
  SetValue("long", REG_SZ, std::string(1000, 'L') + '\0');
  struct Case {
    const char* value;
    std::string text;
  };
  // Expandable text comes back unexpanded, reading stops at the first zero, and a 1000-character
  // value comes back whole.
  const Case cases[] = {
      {"expand", "%PATH%\\bin"}, {"zero", "before"}, {"long", std::string(1000, 'L')}};
  for (const Case& c : cases) {
    EXPECT_EQ(Run("loadfromreg_str", "\"2\",path," + Var("v", c.value) + ",r"), "");
    EXPECT_EQ(Get("r"), c.text) << c.value;
  }
}

TEST_F(RegistryCommands, IntegerAndTruthReads) {
  struct Case {
    DWORD value;
    const char* integer;
    const char* truth;
  };
  // DWORD data is read as a signed 32-bit number, so 2147483648 becomes -2147483648 and 4294967295
  // becomes -1; the truth read is False only for 0, and is spelled with capitals, unlike the true
  // and false of regkeyexists.
  const Case cases[] = {
      {0, "0", "False"},
      {1, "1", "True"},
      {7, "7", "True"},
      {2147483647u, "2147483647", "True"},
      {2147483648u, "-2147483648", "True"},
      {4294967295u, "-1", "True"},
  };
  for (const Case& c : cases) {
    SetDword("n", c.value);
    EXPECT_EQ(Run("loadfromreg_int", "\"2\",path,\"n\",r"), "");
    EXPECT_EQ(Get("r"), c.integer) << c.value;
    EXPECT_EQ(Run("loadfromreg_bool", "\"2\",path,\"n\",r"), "");
    EXPECT_EQ(Get("r"), c.truth) << c.value;
  }
}

TEST_F(RegistryCommands, IntegerWritesTruncateToDword) {
  struct Case {
    std::string number;
    DWORD stored;
  };
  // 3.9 stores 3, text that is no number stores 0, "1,234" stores 1, and negative numbers wrap
  // into the unsigned DWORD, so -2 stores 4294967294.
  const Case cases[] = {
      {"3.9", 3}, {"-2", 4294967294u}, {"42", 42}, {"abc", 0}, {"1,234", 1}, {"-1", 4294967295u},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Run("savetoreg_int", "\"2\",path,\"d\"," + Var("n", c.number)), "");
    EXPECT_EQ(Value(path_, "d"), std::make_pair(DWORD{REG_DWORD}, Dword(c.stored))) << c.number;
  }
}

TEST_F(RegistryCommands, WrongTypesAndMissingValuesFail) {
  // Each value holds 5 in a type that the command paired with it below does not accept: a
  // REG_QWORD is not read as an integer, nor a DWORD as text.
  SetValue("text", REG_SZ, std::string("5\0", 2));
  SetDword("number", 5);
  SetValue("binary", REG_BINARY, Dword(5));
  SetValue("qword", REG_QWORD, Dword(5) + Dword(0));
  struct Case {
    const char* command;
    const char* value;
  };
  // A wrong type and a missing value both produce the same report, naming the key path and the
  // value.
  const Case cases[] = {
      {"loadfromreg_int", "text"},    {"loadfromreg_bool", "text"},   {"loadfromreg_int", "binary"},
      {"loadfromreg_int", "qword"},   {"loadfromreg_str", "number"},  {"loadfromreg_str", "binary"},
      {"loadfromreg_str", "missing"}, {"loadfromreg_int", "missing"},
  };
  for (const Case& c : cases) {
    // Erasing r first lets the check below show that a failed read leaves the result variable
    // unset instead of writing an empty text.
    host_.variables.erase("r");
    const std::string report = Run(c.command, "\"2\",path," + Var("v", c.value) + ",r");
    EXPECT_NE(report.find("error: Unable to open key \"" + path_ + "\" and access value \"" +
                          c.value + "\"\r"),
              std::string::npos)
        << c.command << " " << c.value << ": " << report;
    EXPECT_EQ(Get("r"), "<unset>");
  }
}

TEST_F(RegistryCommands, MissingKeysFailToOpen) {
  // A key below the test key that is never created.
  const std::string missing = path_ + "\\missing";
  Var("m", missing);
  for (const char* command : {"loadfromreg_str", "loadfromreg_int", "loadfromreg_bool"}) {
    const std::string report = Run(command, "\"2\",m,\"v\",r");
    EXPECT_NE(report.find("error: Unable to open key \"" + missing + "\" for read\r"),
              std::string::npos)
        << command << ": " << report;
  }
  // The listing commands report the same failure to open the key for reading.
  for (const char* command : {"reggetkeynames", "reggetvaluenames", "reghassubkeys"}) {
    const std::string report = Run(command, "\"2\",m,r");
    EXPECT_NE(report.find("Unable to open key \"" + missing + "\" for read"), std::string::npos)
        << command;
  }
  for (const char* command : {"savetoreg_str", "savetoreg_int"}) {
    const std::string report = Run(command, "\"2\",m,\"v\",\"1\"");
    EXPECT_NE(report.find("error: Unable to open key \"" + missing + "\" for write\r"),
              std::string::npos)
        << command << ": " << report;
    // A failed write must not create the missing key along the way.
    EXPECT_FALSE(KeyExists(missing)) << command;
  }
  // regkeyexists answers false without any report.
  EXPECT_EQ(Run("regkeyexists", "\"2\",m,r"), "");
  EXPECT_EQ(Get("r"), "false");
}

TEST_F(RegistryCommands, RootCodesOutsideTheTable) {
  SetValue("name", REG_SZ, std::string("v\0", 2));
  // "6", a leading zero, an empty code and codes with a space are all outside the table of root
  // codes.
  for (const std::string& code : {"6", "02", "", " 2", "2 "}) {
    Var("root", code);
    // r starts as "untouched", so the check can tell that the read commands do write it, with an
    // empty text, while reporting nothing.
    Var("r", "untouched");
    for (const char* command : {"loadfromreg_str", "loadfromreg_int", "loadfromreg_bool"}) {
      EXPECT_EQ(Run(command, "root,path,\"name\",r"), "");
      EXPECT_EQ(Get("r"), "") << command << " '" << code << "'";
    }
    // The write runs without a report, yet stores nothing in the test key.
    EXPECT_EQ(Run("savetoreg_str", "root,path,\"other\",\"x\""), "");
    EXPECT_EQ(Value(path_, "other").second, "<missing>");
    // Key inspection falls back to HKEY_CURRENT_USER.
    EXPECT_EQ(Run("regkeyexists", "root,path,r"), "");
    EXPECT_EQ(Get("r"), "true") << "'" << code << "'";
    EXPECT_EQ(Run("reggetvaluenames", "root,path,r"), "");
    EXPECT_EQ(Get("r"), "name");
  }
}

TEST_F(RegistryCommands, EveryRootCanBeOpened) {
  struct Case {
    const char* code;
    const char* path;
  };
  // Each code from 1 to 5 must open the key paired with it under its root; Var keeps root set for
  // the second check, where a made-up name gives false.
  const Case cases[] = {{"1", "CLSID"},
                        {"2", "Software"},
                        {"3", "Software\\Microsoft"},
                        {"4", ".DEFAULT"},
                        {"5", "Software"}};
  for (const Case& c : cases) {
    EXPECT_EQ(Run("regkeyexists", Var("root", c.code) + "," + Var("p", c.path) + ",r"), "");
    EXPECT_EQ(Get("r"), "true") << c.code;
    EXPECT_EQ(Run("regkeyexists", "root," + Var("p", "VantrelNoSuchKey") + ",r"), "");
    EXPECT_EQ(Get("r"), "false") << c.code;
  }
  EXPECT_EQ(Run("reghassubkeys", "\"3\",\"Software\",r"), "");
  EXPECT_EQ(Get("r"), "true");
}

TEST_F(RegistryCommands, KeyAndValueNames) {
  // A fresh key gives an empty name list and false for reghassubkeys.
  EXPECT_EQ(Run("reggetkeynames", "\"2\",path,r"), "");
  EXPECT_EQ(Get("r"), "");
  EXPECT_EQ(Run("reghassubkeys", "\"2\",path,r"), "");
  EXPECT_EQ(Get("r"), "false");
  SetValue("", REG_SZ, std::string("default\0", 8));
  EXPECT_EQ(Run("reggetvaluenames", "\"2\",path,r"), "");
  EXPECT_EQ(Get("r"), "");  // only the default value
  // Each name becomes both a subkey and a DWORD value, created in an order that is not
  // alphabetical.
  for (const char* name : {"beta", "alpha", "a much longer subkey name"}) {
    HKEY sub;
    RegCreateKeyExA(key_, name, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &sub, nullptr);
    RegCloseKey(sub);
    SetValue(name, REG_DWORD, Dword(1));
  }
  // The expected lists come from the API's own enumeration, so the commands must give names in
  // that order, joined by ';' with none at the end.
  std::vector<std::string> keys, values;
  char name[256];
  for (DWORD i = 0;; ++i) {
    DWORD length = sizeof name;
    // Any nonzero result, the end of the list included, stops the enumeration.
    if (RegEnumKeyExA(key_, i, name, &length, nullptr, nullptr, nullptr, nullptr)) break;
    keys.emplace_back(name, length);
  }
  for (DWORD i = 0;; ++i) {
    DWORD length = sizeof name;
    if (RegEnumValueA(key_, i, name, &length, nullptr, nullptr, nullptr, nullptr)) break;
    // The default value has an empty name, length 0, and is skipped, just as reggetvaluenames
    // leaves it out.
    if (length) values.emplace_back(name, length);
  }
  auto joined = [](const std::vector<std::string>& items) {
    std::string out;
    for (const std::string& item : items) out += (out.empty() ? "" : ";") + item;
    return out;
  };
  ASSERT_EQ(keys.size(), 3u);
  ASSERT_EQ(values.size(), 3u);
  EXPECT_EQ(Run("reggetkeynames", "\"2\",path,r"), "");
  EXPECT_EQ(Get("r"), joined(keys));
  EXPECT_EQ(Run("reggetvaluenames", "\"2\",path,r"), "");
  EXPECT_EQ(Get("r"), joined(values));
  EXPECT_EQ(Run("reghassubkeys", "\"2\",path,r"), "");
  EXPECT_EQ(Get("r"), "true");
}

// A stand-in for the main window: the private settings area follows its title.
class TitledWindow {
 public:
  // Registers a class whose procedure is DefWindowProcA, so the window has no behaviour of its
  // own; only its class name and title are used, and it is never shown.
  explicit TitledWindow(const std::string& title) {
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "TForm1";
    RegisterClassA(&windowClass);
    window_ = CreateWindowExA(0, "TForm1", title.c_str(), WS_OVERLAPPEDWINDOW, 0, 0, 100, 100,
                              nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
  }
  ~TitledWindow() { DestroyWindow(window_); }
  // Changing the title moves the settings area, as the test below shows.
  void SetTitle(const std::string& title) { SetWindowTextA(window_, title.c_str()); }

 private:
  HWND window_;
};

TEST_F(RegistryCommands, PrivateSettingsFollowTheWindowTitle) {
  // substr(9) drops the nine characters of "Software\\", so each title is the test key's own name
  // plus a word, and its area lies beside the test key rather than inside it.
  const std::string first = path_.substr(9) + " First";
  const std::string second = path_.substr(9) + " Second";
  TitledWindow window(first);
  // Before anything is saved the area does not exist, and loading gives an empty text with no
  // report.
  EXPECT_EQ(Run("loadfromreg", "\"colour\",r"), "");
  EXPECT_EQ(Get("r"), "");  // no area yet
  EXPECT_EQ(Run("savetoreg", "\"colour\",\"red\""), "");
  EXPECT_EQ(Value("Software\\" + first, "colour"),
            std::make_pair(DWORD{REG_SZ}, std::string("red\0", 4)));
  EXPECT_EQ(Run("loadfromreg", "\"colour\",r"), "");
  EXPECT_EQ(Get("r"), "red");
  EXPECT_EQ(Run("loadfromreg", "\"size\",r"), "");
  EXPECT_EQ(Get("r"), "");  // no such setting
  // After the title changes, the same setting is looked up in the second title's area, where
  // nothing is stored yet.
  window.SetTitle(second);
  EXPECT_EQ(Run("loadfromreg", "\"colour\",r"), "");
  EXPECT_EQ(Get("r"), "");
  EXPECT_EQ(Run("savetoreg", "\"colour\",\"blue\""), "");
  EXPECT_EQ(Value("Software\\" + second, "colour").second, std::string("blue\0", 5));
  // The first area keeps its value.
  EXPECT_EQ(Value("Software\\" + first, "colour").second, std::string("red\0", 4));
  HKEY area;
  // A DWORD written straight into the second area makes loadfromreg report an invalid data type
  // instead of returning a text.
  RegOpenKeyExA(HKEY_CURRENT_USER, ("Software\\" + second).c_str(), 0, KEY_SET_VALUE, &area);
  const DWORD one = 1;
  RegSetValueExA(area, "count", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), 4);
  RegCloseKey(area);
  const std::string report = Run("loadfromreg", "\"count\",r");
  EXPECT_NE(report.find("error: Invalid data type for 'count'\r"), std::string::npos) << report;
  // Both areas lie outside path_, so TearDown would not remove them; the test deletes them itself.
  RegDeleteTreeA(HKEY_CURRENT_USER, ("Software\\" + first).c_str());
  RegDeleteTreeA(HKEY_CURRENT_USER, ("Software\\" + second).c_str());
}

}  // namespace
}  // namespace vantrel
