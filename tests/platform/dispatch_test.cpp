// Late-binding helpers. Calls go to a stand-in for the Flash control (tests/support/fake_flash),
// an automation object whose answers are known, since the real control cannot be installed here.
#include "platform/dispatch.h"

#include <gtest/gtest.h>
#include <ole2.h>
#include <wrl/client.h>

#include <functional>
#include <memory>
#include <string>

#include "../support/fake_flash/fake_flash_server.h"

namespace vantrel {
namespace {

using Microsoft::WRL::ComPtr;

// One row per Variant: the text, integer and truth value that each conversion must give for it.
TEST(Variant, ConvertsBetweenTextNumbersAndTruthValues) {
  struct Case {
    const char* what;
    Variant value;
    std::wstring text;
    int number;
    bool flag;
  };
  // A true Variant gives -1 as an integer and "True" as text. 12.5 gives 12, not 13, because
  // halves round to the even neighbour. Only zero, false and the empty value count as false.
  const Case cases[] = {
      {"empty", Variant(), L"", 0, false},
      {"text number", Variant(L"17"), L"17", 17, true},
      {"integer", Variant(42), L"42", 42, true},
      {"zero", Variant(0), L"0", 0, false},
      {"negative", Variant(-5), L"-5", -5, true},
      {"true", Variant(true), L"True", -1, true},
      {"false", Variant(false), L"False", 0, false},
      {"double rounds half to even", Variant(12.5), L"12.5", 12, true},
  };
  for (const auto& c : cases) {
    // Each expectation streams the row's name so that a failing row can be told apart.
    EXPECT_EQ(c.value.ToText(), c.text) << c.what;
    EXPECT_EQ(c.value.ToInt(), c.number) << c.what;
    EXPECT_EQ(c.value.ToBool(), c.flag) << c.what;
  }
}

TEST(Variant, TextThatIsNoNumberFailsToConvert) {
  // Text that reads as no number must raise ComError carrying DISP_E_TYPEMISMATCH rather than
  // yield 0. Reaching the next line means nothing was raised.
  try {
    Variant(L"abc").ToInt();
    ADD_FAILURE() << "\"abc\" converted to a number";
  } catch (const ComError& failure) {
    EXPECT_EQ(failure.Result(), DISP_E_TYPEMISMATCH);
  }
}

TEST(Variant, CopiesAndMovesOwnTheirText) {
  Variant original(L"movie");
  Variant copy = original;
  Variant moved = std::move(original);
  EXPECT_EQ(copy.ToText(), L"movie");
  EXPECT_EQ(moved.ToText(), L"movie");
  // The move leaves the source empty, while the copy made before it keeps its own text.
  EXPECT_TRUE(original.IsEmpty());
}

TEST(ResultText, IsTheSystemMessageWithoutLineBreak) {
  EXPECT_EQ(ResultText(E_FAIL), "Unspecified error");
  std::string text = ResultText(E_ACCESSDENIED);
  EXPECT_FALSE(text.empty());
  EXPECT_NE(text.back(), '\n');
  // This code is expected to give the fallback form: "OLE error" followed by the code as eight
  // upper-case hex digits.
  EXPECT_EQ(ResultText(static_cast<HRESULT>(0xA0001234)), "OLE error A0001234");
}

class DispatchTest : public testing::Test {
 protected:
  void SetUp() override {
    // Every fixture run brackets the test with OleInitialize and OleUninitialize and creates the
    // object in-process from the fake_flash server's class, so a missing fake_flash.dll stops the
    // test here.
    ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
    server_ = std::make_unique<fake_flash::Server>();
    ASSERT_TRUE(server_->Ready()) << "fake_flash.dll must lie beside the test program";
    ASSERT_EQ(
        CoCreateInstance(server_->Clsid(), nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&object_)),
        S_OK);
  }
  void TearDown() override {
    // The object is released before the server goes and before OLE is uninitialised.
    object_.Reset();
    server_.reset();
    OleUninitialize();
  }

  // The failure an action raised.
  static ComError FailureOf(const std::function<void()>& action) {
    // Returns the first ComError the action throws. Any other exception passes through uncaught.
    try {
      action();
    } catch (const ComError& failure) {
      return failure;
    }
    ADD_FAILURE() << "no failure raised";
    // When nothing was raised, the returned S_OK error also makes the caller's result checks fail.
    return ComError(S_OK, "");
  }

  std::unique_ptr<fake_flash::Server> server_;
  ComPtr<IDispatch> object_;
};

TEST_F(DispatchTest, LooksUpNames) {
  // Names resolve to the ids fake_flash publishes. An unknown name must raise DISP_E_UNKNOWNNAME
  // with a message.
  EXPECT_EQ(DispIdOf(object_.Get(), L"GetVariable"), fake_flash::kGetVariable);
  ComError failure = FailureOf([&] { DispIdOf(object_.Get(), L"NoSuchMethod"); });
  EXPECT_EQ(failure.Result(), DISP_E_UNKNOWNNAME);
  EXPECT_FALSE(failure.message().empty());
}

TEST_F(DispatchTest, PutsAndGetsProperties) {
  PutProperty(object_.Get(), fake_flash::kBase, L"C:\\site\\");
  PutProperty(object_.Get(), fake_flash::kLoop, true);
  PutProperty(object_.Get(), fake_flash::kScaleMode, 2);
  EXPECT_EQ(GetProperty(object_.Get(), fake_flash::kBase).ToText(), L"C:\\site\\");
  EXPECT_EQ(GetProperty(object_.Get(), fake_flash::kLoop).ToBool(), true);
  EXPECT_EQ(GetProperty(object_.Get(), fake_flash::kScaleMode).ToInt(), 2);
  // The server logs each put and get with its numeric dispatch id and, for puts, the VARIANT type
  // and value. The expected text therefore checks that a string, a bool and an int each kept their
  // type.
  EXPECT_EQ(server_->Log(),
            L"put 136 string C:\\site\\\nput 106 bool true\nput 120 int 2\n"
            L"get 136\nget 106\nget 120\n");
}

TEST_F(DispatchTest, PassesMethodArgumentsInParameterOrder) {
  // CallMethod takes arguments in the method's parameter order. The log shows them in that order,
  // so the last-first order that Invoke needs is built inside CallMethod.
  CallMethod(object_.Get(), fake_flash::kLoadMovie, {3, L"layer.swf"});
  CallMethod(object_.Get(), fake_flash::kSetVariable, {L"name", L"value"});
  EXPECT_EQ(CallMethod(object_.Get(), fake_flash::kGetVariable, {L"name"}).ToText(), L"value");
  EXPECT_EQ(server_->Log(),
            L"call LoadMovie(3, layer.swf)\ncall SetVariable(name, value)\n"
            L"call GetVariable(name)\n");
}

TEST_F(DispatchTest, InvokeTakesArgumentsLastFirst) {
  // Invoke passes the array on as DISPPARAMS wants it, last argument first: {value, name} arrives
  // as SetVariable(name, value).
  Variant reversed[] = {Variant(L"value"), Variant(L"name")};
  Invoke(object_.Get(), fake_flash::kSetVariable, DISPATCH_METHOD, reversed, false);
  EXPECT_EQ(server_->Log(), L"call SetVariable(name, value)\n");
}

TEST_F(DispatchTest, ReportsTheObjectsOwnDescription) {
  ComError failure =
      FailureOf([&] { CallMethod(object_.Get(), fake_flash::kFail, {L"The file is locked."}); });
  EXPECT_EQ(failure.message(), "The file is locked.");
  EXPECT_EQ(failure.Result(), E_FAIL);
}

TEST_F(DispatchTest, FallsBackToTheResultCodesMessage) {
  // With an empty description, the raised code (here E_ACCESSDENIED) supplies the message through
  // ResultText.
  ComError raised = FailureOf([&] { CallMethod(object_.Get(), fake_flash::kFail, {L""}); });
  EXPECT_EQ(raised.Result(), E_ACCESSDENIED);
  EXPECT_EQ(raised.message(), ResultText(E_ACCESSDENIED));

  ComError returned =
      FailureOf([&] { CallMethod(object_.Get(), fake_flash::kGetVariable, {L"missing"}); });
  EXPECT_EQ(returned.Result(), E_FAIL);
  EXPECT_EQ(returned.message(), "Unspecified error");

  ComError mismatch =
      FailureOf([&] { CallMethod(object_.Get(), fake_flash::kGotoFrame, {L"five"}); });
  EXPECT_EQ(mismatch.Result(), DISP_E_TYPEMISMATCH);
}

TEST_F(DispatchTest, RefusesANullObject) {
  // A null object raises E_POINTER instead of being called.
  EXPECT_EQ(FailureOf([] { GetProperty(nullptr, 1); }).Result(), E_POINTER);
}

}  // namespace
}  // namespace vantrel
