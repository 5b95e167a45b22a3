/*
 * Drives the remote control commands end to end. Commands go in through a CommandBridge, and a
 * real HTTP request on loopback reaches the server they start. The request is sent from a client
 * thread while the test thread pumps messages, because the server runs its player calls on the
 * main thread through the MainThreadHandOff. A RecordingPlayer keeps the playhead calls so the
 * tests can check what the requests did to the movie.
 */
#include "net/remote_control_commands.h"

// clang-format off
#include <winsock2.h>
#include <windows.h>
// clang-format on

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "bridge/command_bridge.h"
#include "shell/command_registry.h"
#include "platform/main_thread.h"
#include "platform/text.h"
#include "support/stand_in_player.h"

namespace vantrel {
namespace {

// Records the playhead calls that reach the player.
class RecordingPlayer : public StandInPlayer {
 public:
  void TGotoLabel(const std::wstring& target, const std::wstring& label) override {
    calls.push_back(L"label " + target + L" " + label);
  }
  void GotoFrame(int frame) override { calls.push_back(L"frame " + std::to_wstring(frame)); }
  void Play() override { calls.push_back(L"play"); }

  std::vector<std::wstring> calls;
};

// Pumps without a deadline, so a condition that never comes hangs the test; it waits at most 10 ms
// between checks and dispatches everything queued each time.
template <typename Condition>
void PumpUntil(Condition done) {
  while (!done()) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  }
}

// A minimal HTTP/1.0 GET that reads until the server closes; if the connection fails, the answer
// is empty.
std::string Request(int port, const std::string& target) {
  SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<u_short>(port));
  std::string answer;
  if (connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
    std::string request = "GET " + target + " HTTP/1.0\r\n\r\n";
    send(s, request.data(), static_cast<int>(request.size()), 0);
    char buffer[4096];
    int got;
    while ((got = recv(s, buffer, sizeof buffer, 0)) > 0) answer.append(buffer, got);
  }
  closesocket(s);
  return answer;
}

class RemoteControlCommandsTest : public ::testing::Test {
 protected:
  RemoteControlCommandsTest() {
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
  }
  // The bridge, and with it the server, goes before WSACleanup so its sockets close while Winsock
  // is still started; that is why the bridge is held by pointer.
  ~RemoteControlCommandsTest() override {
    bridge_.reset();
    WSACleanup();
  }

  void Run(const std::string& command, const std::string& args) {
    bridge_->ShockwaveFlash1FSCommand(ToWide(command), ToWide(args));
  }
  RemoteControlServer& Server() { return bridge_->Host().Family<RemoteControl>().Server(); }

  // Sends the request from a client thread while this (main) thread serves the player.
  std::string Exchange(const std::string& target) {
    std::string answer;
    std::atomic<bool> done = false;
    // The port is read on this thread, before the client starts.
    int port = Server().ListeningPort();
    std::thread client([&] {
      answer = Request(port, target);
      done = true;
    });
    // Blocking on the client here instead would leave the server's player calls unserved.
    PumpUntil([&] { return done.load(); });
    client.join();
    return answer;
  }

  // Declared first, so the hand-off exists before the player and the bridge and outlives both.
  MainThreadHandOff handOff_;
  RecordingPlayer player_;
  std::unique_ptr<CommandBridge> bridge_ =
      std::make_unique<CommandBridge>(player_, nullptr, AllCommands());
};

TEST_F(RemoteControlCommandsTest, AreInTheCommandTable) {
  for (const char* name : {"starthttp", "stophttp", "sethttpresponse", "httpresume"}) {
    EXPECT_NE(AllCommands().Find(name), nullptr) << name;
  }
}

TEST_F(RemoteControlCommandsTest, StartServeAndStop) {
  player_.variables[L"score"] = L"12";
  Run("vantrel.traperrors", "");
  // Port "0" lets the system pick a free port, so only a non-zero port is checked.
  Run("vantrel.starthttp", "\"0\"");
  ASSERT_TRUE(Server().Active());
  int port = Server().ListeningPort();
  EXPECT_NE(port, 0);
  EXPECT_EQ(Exchange("/?get&score"), "12\r\n");
  EXPECT_EQ(Exchange("/?gotoframe&7"), "Gone!\r\n");
  EXPECT_EQ(player_.calls.back(), L"frame 7");
  Run("vantrel.starthttp", "\"1\"");  // active: nothing changes
  EXPECT_EQ(Server().ListeningPort(), port);
  // Command names match regardless of case.
  Run("VANTREL.STOPHTTP", "");
  EXPECT_FALSE(Server().Active());
}

TEST_F(RemoteControlCommandsTest, TheMoviesAnswerReleasesAHeldRequest) {
  Run("vantrel.starthttp", "\"0\"");
  ASSERT_TRUE(Server().Active());
  int port = Server().ListeningPort();
  std::string answer;
  std::atomic<bool> done = false;
  std::thread client([&] {
    // %26 decodes to &, so the movie sees httpparams set to "a&b".
    answer = Request(port, "/?gotolabel_ret&ask&a%26b");
    done = true;
  });
  PumpUntil([&] { return Server().Resume().HeldRequests() == 1; });
  EXPECT_EQ(player_.variables[L"httpparams"], L"a&b");
  player_.variables[L"reply"] = L"from the movie";
  // reply is unquoted, so the response is the value of the variable named reply.
  Run("vantrel.sethttpresponse", "reply");
  Run("vantrel.httpresume", "");
  PumpUntil([&] { return done.load(); });
  client.join();
  EXPECT_EQ(answer, "from the movie\r\n");
  // The jump uses the target "/" and is followed by play.
  EXPECT_EQ(player_.calls, (std::vector<std::wstring>{L"label / ask", L"play"}));
  EXPECT_TRUE(Server().Resume().ResumeFlag());
}

TEST_F(RemoteControlCommandsTest, AnEmptyPortMeansPort80) {
  Run("vantrel.traperrors", "");
  Run("vantrel.starthttp", "\"\"");
  // Another program may hold port 80, so a failed start skips the test rather than failing it.
  if (!Server().Active()) GTEST_SKIP() << "port 80 is taken on this machine";
  EXPECT_EQ(Server().ListeningPort(), 80);
}

}  // namespace
}  // namespace vantrel
