#include "core/player/opcodes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "swf_builder.h"

namespace vantrel::player {
namespace {

using testing::Actions;

// Every action the interpreter runs has its name in the one table.
TEST(ActionTable, NamesTheActionsOfTheFormat) {
  EXPECT_STREQ(ActionName(+ActionCode::Push), "Push");
  EXPECT_STREQ(ActionName(0x96), "Push");
  EXPECT_STREQ(ActionName(+ActionCode::DefineFunction2), "DefineFunction2");
  EXPECT_STREQ(ActionName(+ActionCode::BitURShift), "BitURShift");
  EXPECT_STREQ(ActionName(+ActionCode::End), "End");
  EXPECT_EQ(ActionName(0x01), nullptr);
  EXPECT_EQ(ActionName(0xFF), nullptr);
  int named = 0;
  for (int code = 0; code < 256; ++code) named += ActionName(static_cast<uint8_t>(code)) != nullptr;
  EXPECT_EQ(named, 101);
}

// Decoding walks short actions (no data) and long ones (a 16-bit length), and stops at one that
// would run past the end.
TEST(ActionTable, DecodesActionsOneAfterAnother) {
  Actions a;
  a.Push("x").Op(+ActionCode::GetVariable).Op(+ActionCode::Trace);
  std::vector<uint8_t> code = a.Code();
  std::vector<std::string> names;
  size_t pc = 0;
  DecodedAction action;
  while (DecodeAction(code, pc, code.size(), action)) {
    names.push_back(ActionName(action.code));
    pc = action.next;
  }
  EXPECT_EQ(names, (std::vector<std::string>{"Push", "GetVariable", "Trace"}));
  EXPECT_EQ(pc, code.size());

  std::vector<uint8_t> cut(code.begin(), code.begin() + 4);  // Push says 3 bytes, holds 1
  EXPECT_FALSE(DecodeAction(cut, 0, cut.size(), action));
  ASSERT_TRUE(DecodeAction(code, 0, code.size(), action));
  EXPECT_EQ(action.payload, 3u);
  EXPECT_EQ(action.length, 3u);  // type 0, "x", NUL
}

}  // namespace
}  // namespace vantrel::player
