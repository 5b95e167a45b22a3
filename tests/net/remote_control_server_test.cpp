/*
 * Tests RemoteControlServer directly against loopback clients. Each connection hands every player
 * call to the main thread through MainThreadHandOff. While a client thread sends and reads, the
 * test thread must therefore pump messages with PumpUntil, or the call waits. HandOffPlayer stands
 * in for the player, records each call and checks that it runs on the main thread. A gotolabel_ret
 * request stays held until the movie calls Resume, and Stop or destroying the server also releases
 * it with the current response text. The cases also pin the bare-line answers, the error answers,
 * the connection and size limits, and port handling.
 */
#include "net/remote_control_server.h"

// clang-format off
#include <winsock2.h>
#include <windows.h>
// clang-format on

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/failure.h"
#include "platform/main_thread.h"

namespace vantrel {
namespace {

// Stands in for the Flash player control, which cannot exist here. Like the program's own
// wiring it carries every call to the main thread through the hand-off, and it records the calls.
class HandOffPlayer : public RemotePlayer {
 public:
  explicit HandOffPlayer(MainThreadHandOff& handOff) : handOff_(handOff) {}

  // A missing variable throws as a player would, and the server turns that into an empty answer
  // (see the "get missing" case).
  std::string GetVariable(const std::string& name) override {
    std::string value;
    handOff_.Run([&] {
      Record("get " + name);
      auto found = variables.find(name);
      if (found == variables.end()) throw Failure("Unspecified error");
      value = found->second;
    });
    return value;
  }
  void SetVariable(const std::string& name, const std::string& value) override {
    handOff_.Run([&] {
      Record("set " + name + "=" + value);
      variables[name] = value;
    });
  }
  void TGotoLabel(const std::string& target, const std::string& label) override {
    handOff_.Run([&] {
      Record("label " + target + " " + label);
      // The label "missing" stands for one the movie lacks and gives the failure that the
      // "gotolabel rejected" case expects.
      if (label == "missing") throw Failure("no such label");
      // Runs inside the hand-off, so test code here can call the server from the main thread as a
      // movie's frame action would.
      if (onLabel) onLabel(label);
    });
  }
  void GotoFrame(int frame) override {
    handOff_.Run([&] { Record("frame " + std::to_string(frame)); });
  }
  void Play() override {
    handOff_.Run([&] { Record("play"); });
  }
  // The steps run in a single hand-off, on the main thread.
  void RunTogether(const std::function<void()>& steps) override { handOff_.Run(steps); }

  // Returns a copy taken under the lock, because connection threads may record while the test
  // reads.
  std::vector<std::string> Calls() {
    std::lock_guard lock(mutex_);
    return calls_;
  }

  std::map<std::string, std::string> variables;  // main thread only
  // The movie's frame actions at a label, which a player may run inside TGotoLabel.
  std::function<void(const std::string& label)> onLabel;

 private:
  void Record(std::string call) {
    // Any call that reaches the player off the main thread fails the test, with the call named.
    EXPECT_EQ(GetCurrentThreadId(), mainThread_) << call;
    std::lock_guard lock(mutex_);
    calls_.push_back(std::move(call));
  }

  MainThreadHandOff& handOff_;
  // Taken when the fixture is built, on the test's main thread.
  DWORD mainThread_ = GetCurrentThreadId();
  std::mutex mutex_;
  std::vector<std::string> calls_;
};

// A client on loopback: sends the request and reads until the server closes the connection.
class Client {
 public:
  explicit Client(int port) : socket_(socket(AF_INET, SOCK_STREAM, IPPROTO_TCP)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<u_short>(port));
    // A failed connect is kept rather than reported, so tests that need the connection check
    // Connected.
    connected_ = connect(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  }
  ~Client() { closesocket(socket_); }

  bool Connected() const { return connected_; }
  // send may take only part of the bytes, so the rest is sent again; on an error the remainder is
  // dropped.
  void Send(std::string_view bytes) {
    while (!bytes.empty()) {
      int sent = send(socket_, bytes.data(), static_cast<int>(bytes.size()), 0);
      if (sent <= 0) return;
      bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
  }
  // recv returns 0 when the server closes and a negative value on error; both end the read.
  std::string ReadToClose() {
    std::string answer;
    char buffer[4096];
    int got;
    while ((got = recv(socket_, buffer, sizeof buffer, 0)) > 0) answer.append(buffer, got);
    return answer;
  }

 private:
  SOCKET socket_;
  bool connected_ = false;
};

// Runs the test thread's message loop, as the program's main thread does, until `done`; fails
// the test after 20 s.
template <typename Condition>
void PumpUntil(Condition done) {
  ULONGLONG deadline = GetTickCount64() + 20000;
  while (!done()) {
    if (GetTickCount64() > deadline) {
      ADD_FAILURE() << "the awaited state did not come within 20 s";
      return;
    }
    // Sleeps up to 10 ms or until any input arrives, then dispatches everything queued, which is
    // how posted player calls get run.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  }
}

// Waits, without serving it, until a connection's player call waits for this thread.
void WaitForPostedCall() {
  // With no handles and QS_POSTMESSAGE, the wait returns WAIT_OBJECT_0 once a posted message is
  // queued; the message is left unread, so the posted call keeps waiting.
  EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, 10000, QS_POSTMESSAGE), WAIT_OBJECT_0);
}

class RemoteControlServerTest : public ::testing::Test {
 protected:
  RemoteControlServerTest() {
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);  // the clients' own, so they outlive the server's
    // A short idle time-out lets DropsASilentClient finish quickly.
    limits_.idleTimeoutMs = 300;
    // Small request sizes let the "long line", "big headers" and "big body" cases be refused
    // without sending much data.
    limits_.request = {256, 1024, 1024};
    player_.variables["score"] = "12";
  }

  ~RemoteControlServerTest() override {
    // The server goes before WSACleanup, so its sockets close while Winsock is still started.
    server_.reset();
    WSACleanup();
  }

  // The server is built on first use, so a test can change limits_ before the server takes them.
  RemoteControlServer& Server() {
    if (!server_)
      server_ = std::make_unique<RemoteControlServer>(player_, NumberSeparators{}, limits_);
    return *server_;
  }

  // Starts the server on a free port and returns the port.
  int StartServer() {
    // Port 0 lets the system choose a free port.
    Server().Start(0);
    return Server().ListeningPort();
  }

  // Sends the request from a client thread and serves the main thread until the answer is in.
  std::string Exchange(int port, const std::string& request) {
    Client client(port);
    return Exchange(client, request);
  }

  // The same on a client that stays connected afterwards.
  std::string Exchange(Client& client, const std::string& request) {
    std::string answer;
    std::atomic<bool> done = false;
    // Sending from another thread keeps this one free to serve the player calls the request
    // causes.
    std::thread sender([&] {
      client.Send(request);
      answer = client.ReadToClose();
      done = true;
    });
    PumpUntil([&] { return done.load(); });
    sender.join();
    return answer;
  }

  // Starts a client thread whose request the movie holds; `answer` is filled when released.
  std::thread HeldClient(int port, const std::string& target, std::string& answer) {
    // port and target are copied into the thread, while answer is written through a reference, so
    // the caller must keep answer alive until join.
    return std::thread([port, target, &answer] {
      Client c(port);
      c.Send("GET " + target + " HTTP/1.0\r\n\r\n");
      answer = c.ReadToClose();
    });
  }

  void PumpUntilHeld(int count) {
    // Waits for an exact count, so a request still on its way is not taken for held.
    PumpUntil([&] { return Server().Resume().HeldRequests() == count; });
  }

  MainThreadHandOff handOff_;
  HandOffPlayer player_{handOff_};
  RemoteControlLimits limits_;
  std::unique_ptr<RemoteControlServer> server_;
};

std::string Get(const std::string& target) {
  return "GET " + target + " HTTP/1.0\r\n\r\n";
}

// Only the status line, since the tests compare just the start of error answers.
const std::string kServerError = "HTTP/1.0 500 Internal Server Error\r\n";

struct ExchangeCase {
  const char* name;
  std::string request;
  std::string answer;  // what the client reads; for error answers, how it begins
  std::vector<std::string> calls;
};

TEST_F(RemoteControlServerTest, AnswersRequestsAsBareLines) {
  const std::string form = "Content-Type: application/x-www-form-urlencoded\r\n";
  // In "get missing", a variable the player lacks gets an empty answer. In "set without value",
  // "OK" is written before the 500 error and nothing reaches the player. In "capital word", Get
  // does not match get, so the answer is empty and no call is made. In "gotolabel rejected", the
  // jump is tried and Gone! still comes before the error.
  const ExchangeCase cases[] = {
      {"get", Get("/anything?get&score"), "12\r\n", {"get score"}},
      {"get missing", Get("/?get&nothing"), "", {"get nothing"}},
      {"set", Get("/?set&level&5"), "OK\r\n", {"set level=5"}},
      {"set without value", Get("/?set&score"), "OK\r\n" + kServerError, {}},
      {"capital word", Get("/?Get&score"), "", {}},
      {"no parameters", Get("/"), kServerError, {}},
      {"gotoframe", Get("/?gotoframe&12"), "Gone!\r\n", {"frame 12"}},
      {"gotolabel", Get("/?gotolabel&intro"), "Gone!\r\n", {"label / intro"}},
      {"gotolabel rejected",
       Get("/?gotolabel&missing"),
       "Gone!\r\n" + kServerError,
       {"label / missing"}},
      {"decoding", Get("/?set&text&a%20b+c"), "OK\r\n", {"set text=a b c"}},
      {"head", "HEAD /?get&score HTTP/1.1\r\n\r\n", "12\r\n", {"get score"}},
      {"post form",
       "POST /?extra HTTP/1.1\r\n" + form + "Content-Length: 12\r\n\r\nset&form&1+2",
       "OK\r\n",
       {"set form=1 2"}},
      {"post other type",
       "POST /?get&score HTTP/1.1\r\nContent-Length: 3\r\n\r\nset",
       "12\r\n",
       {"get score"}},
      {"put", "PUT /?get&score HTTP/1.1\r\n\r\n", "HTTP/1.0 501 Not Implemented\r\n", {}},
      {"garbage", "hello\r\n\r\n", "HTTP/1.0 400 Bad Request\r\n", {}},
      {"long line", Get("/?get&" + std::string(300, 'x')), "HTTP/1.0 400 Bad Request\r\n", {}},
      {"big headers",
       "GET /?get&score HTTP/1.0\r\nA: " + std::string(2000, 'x') + "\r\n\r\n",
       "HTTP/1.0 400 Bad Request\r\n",
       {}},
      {"big body",
       "POST / HTTP/1.0\r\nContent-Length: 5000\r\n\r\n" + std::string(5000, 'x'),
       "HTTP/1.0 400 Bad Request\r\n",
       {}},
  };
  // In the cases, %20 and + both decode to a space. A POST with the form content type takes its
  // 12-byte body set&form&1+2 as its parameters in place of the query "extra", while a POST of
  // another type keeps the query and ignores the body. HEAD answers like GET.
  int port = StartServer();
  for (const auto& c : cases) {
    // Calls are counted before each exchange, so only the calls of this case are compared.
    std::size_t before = player_.Calls().size();
    std::string answer = Exchange(port, c.request);
    EXPECT_EQ(answer.substr(0, c.answer.size()), c.answer) << c.name;
    // Answers without a status line are bare lines and must match whole; error answers carry
    // headers and a body, so only their start is checked.
    if (c.answer.find("HTTP/") == std::string::npos) {
      EXPECT_EQ(answer, c.answer) << c.name;
    }
    auto calls = player_.Calls();
    EXPECT_EQ(std::vector<std::string>(calls.begin() + before, calls.end()), c.calls) << c.name;
  }
  // level was set by the "set" case; score is unchanged because the set without a value failed
  // before reaching the player.
  EXPECT_EQ(player_.variables["level"], "5");
  EXPECT_EQ(player_.variables["score"], "12");
}

TEST_F(RemoteControlServerTest, TheErrorAnswerCarriesTheFailureText) {
  int port = StartServer();
  std::string answer = Exchange(port, Get("/?set&score"));
  // Content-Length 31 is the length of "The request has no parameter 2.", the text of the failure.
  EXPECT_EQ(answer,
            "OK\r\nHTTP/1.0 500 Internal Server Error\r\nContent-Type: text/plain\r\n"
            "Content-Length: 31\r\nConnection: close\r\n\r\nThe request has no parameter 2.");
}

TEST_F(RemoteControlServerTest, HoldsARequestUntilTheMovieResumes) {
  int port = StartServer();
  // This text is replaced before the resume, so the answer holds the text current at resume time,
  // not at hold time.
  Server().Resume().SetResponseText("first");
  std::string answer;
  std::thread client = HeldClient(port, "/?gotolabel_ret&ask&a%26b", answer);
  PumpUntilHeld(1);
  EXPECT_EQ(player_.variables["httpparams"], "a&b");
  // Holding a request sets httpparams to the decoded third field, jumps to the label and plays.
  EXPECT_EQ(player_.Calls(),
            (std::vector<std::string>{"set httpparams=a&b", "label / ask", "play"}));
  Server().Resume().SetResponseText("the movie's answer");
  Server().Resume().Resume();
  client.join();
  EXPECT_EQ(answer, "the movie's answer\r\n");
}

TEST_F(RemoteControlServerTest, OneResumeReleasesTwoHeldRequests) {
  int port = StartServer();
  std::string first, second;
  std::thread one = HeldClient(port, "/?gotolabel_ret&a&1", first);
  std::thread two = HeldClient(port, "/?gotolabel_ret&b&2", second);
  PumpUntilHeld(2);
  Server().Resume().SetResponseText("both");
  Server().Resume().Resume();
  one.join();
  two.join();
  EXPECT_EQ(first, "both\r\n");
  EXPECT_EQ(second, "both\r\n");
}

// The movie answers a held request while a second request's steps wait for the main thread: that
// resume is not the second request's answer, which comes from the movie's next resume.
TEST_F(RemoteControlServerTest, AResumeForAnEarlierRequestDoesNotReleaseALaterOne) {
  int port = StartServer();
  std::string first, second;
  std::thread one = HeldClient(port, "/?gotolabel_ret&a&1", first);
  PumpUntilHeld(1);
  std::thread two = HeldClient(port, "/?gotolabel_ret&b&2", second);
  // Makes sure the second request's call is waiting for this thread before the first request is
  // resumed.
  WaitForPostedCall();
  Server().Resume().SetResponseText("for the first");
  Server().Resume().Resume();
  one.join();
  // The resume for the first request left the second one waiting, so the second must be held
  // before it can be answered.
  PumpUntilHeld(1);
  Server().Resume().SetResponseText("for the second");
  Server().Resume().Resume();
  two.join();
  EXPECT_EQ(first, "for the first\r\n");
  EXPECT_EQ(second, "for the second\r\n");
}

TEST_F(RemoteControlServerTest, StopReleasesHeldRequestsWithTheCurrentText) {
  int port = StartServer();
  Server().Resume().SetResponseText("bye");
  std::string answer;
  std::thread client = HeldClient(port, "/?gotolabel_ret&a&1", answer);
  PumpUntilHeld(1);
  // Stop answers the held request itself, with the text set earlier.
  Server().Stop();
  client.join();
  EXPECT_EQ(answer, "bye\r\n");
  EXPECT_FALSE(Server().Active());
  EXPECT_EQ(Server().OpenConnections(), 0);
}

TEST_F(RemoteControlServerTest, StopServesAPlayerCallThatWaitsForTheMainThread) {
  int port = StartServer();
  std::string answer;
  std::thread client([&] {
    Client c(port);
    c.Send(Get("/?get&score"));
    answer = c.ReadToClose();
  });
  // The connection thread has posted its call to this thread, which does not pump.
  while (!(GetQueueStatus(QS_POSTMESSAGE) & (QS_POSTMESSAGE << 16))) Sleep(1);
  // The loop above reads the high word of GetQueueStatus, which lists the kinds of message already
  // queued, so it waits without pumping until the connection's call is posted; the answer 12 then
  // shows that Stop served that call.
  Server().Stop();
  client.join();
  EXPECT_EQ(answer, "12\r\n");
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
}

TEST_F(RemoteControlServerTest, DestroyingTheServerReleasesHeldRequests) {
  int port = StartServer();
  Server().Resume().SetResponseText("ending");
  std::string answer;
  std::thread client = HeldClient(port, "/?gotolabel_ret&a&1", answer);
  PumpUntilHeld(1);
  // Destroying the server releases the held request just as Stop does.
  server_.reset();
  client.join();
  EXPECT_EQ(answer, "ending\r\n");
}

TEST_F(RemoteControlServerTest, AMovieThatAnswersInsideTGotoLabelReleasesTheRequest) {
  int port = StartServer();
  // The movie answers inside the jump, before the request is counted as held, and the request is
  // still released with that text.
  player_.onLabel = [&](const std::string&) {
    Server().Resume().SetResponseText("at once: " + player_.variables["httpparams"]);
    Server().Resume().Resume();
  };
  // x+y decodes to "x y".
  EXPECT_EQ(Exchange(port, Get("/?gotolabel_ret&ask&x+y")), "at once: x y\r\n");
}

TEST_F(RemoteControlServerTest, AMovieCommandRunInsideAPlayerCallCanStopTheServer) {
  int port = StartServer();
  Server().Resume().SetResponseText("stopped");
  player_.onLabel = [&](const std::string& label) {
    // Stopping from inside the second request's jump answers both requests with the current text.
    if (label == "stop") Server().Stop();
  };
  std::string held;
  std::thread client = HeldClient(port, "/?gotolabel_ret&wait&1", held);
  PumpUntilHeld(1);
  EXPECT_EQ(Exchange(port, Get("/?gotolabel_ret&stop&2")), "stopped\r\n");
  client.join();
  EXPECT_EQ(held, "stopped\r\n");
  EXPECT_FALSE(Server().Active());
  // play still follows the label jump, even though the server stopped during it.
  EXPECT_EQ(player_.Calls().back(), "play");
}

TEST_F(RemoteControlServerTest, DropsASilentClient) {
  int port = StartServer();
  Client silent(port);
  ASSERT_TRUE(silent.Connected());
  // The 300 ms idle time-out closes a connection that sends nothing.
  EXPECT_EQ(silent.ReadToClose(), "");  // closed by the server's idle time-out
  // The count drops only after the close, so it is awaited while pumping.
  PumpUntil([&] { return Server().OpenConnections() == 0; });
}

TEST_F(RemoteControlServerTest, RefusesConnectionsBeyondTheCap) {
  limits_.maxConnections = 2;
  // A long idle time-out keeps the two silent clients from being dropped while the third one
  // connects.
  limits_.idleTimeoutMs = 60000;
  int port = StartServer();
  Client first(port), second(port);
  PumpUntil([&] { return Server().OpenConnections() == 2; });
  Client third(port);
  // 34 is the length of the 503 status line, including its CR LF.
  EXPECT_EQ(third.ReadToClose().substr(0, 34), "HTTP/1.0 503 Service Unavailable\r\n");
  Server().Stop();
  // Stop closes the open connections without an answer.
  EXPECT_EQ(first.ReadToClose(), "");
}

// Every connection up to the cap has a thread of its own at once: held requests up to the cap
// are all held together, the next connection is refused, and one resume answers them all.
TEST_F(RemoteControlServerTest, ServesHeldRequestsUpToTheCapAtOnce) {
  // The cap is the default from RemoteControlLimits.
  const int cap = limits_.maxConnections;
  int port = StartServer();
  Server().Resume().SetResponseText("all");
  // Sized before any thread starts, so the references handed to the threads stay valid.
  std::vector<std::string> answers(static_cast<std::size_t>(cap));
  std::vector<std::thread> clients;
  for (int c = 0; c < cap; ++c) {
    clients.push_back(HeldClient(port, "/?gotolabel_ret&a&" + std::to_string(c), answers[c]));
  }
  PumpUntilHeld(cap);
  // At the cap, one more connection gets a 503 while the held requests keep waiting.
  EXPECT_EQ(Exchange(port, Get("/?get&score")).substr(0, 34),
            "HTTP/1.0 503 Service Unavailable\r\n");
  Server().Resume().Resume();
  for (auto& client : clients) client.join();
  EXPECT_EQ(std::count(answers.begin(), answers.end(), "all\r\n"), cap);
}

// A connection counts against the cap until it is answered: clients that keep their answered
// connections open do not make the server refuse others.
TEST_F(RemoteControlServerTest, AnsweredConnectionsLeftOpenDoNotCountAgainstTheCap) {
  limits_.maxConnections = 2;
  int port = StartServer();
  // Clients are kept in the vector, so all three connections stay open after their answers.
  std::vector<std::unique_ptr<Client>> clients;
  for (int c = 0; c < 3; ++c) {
    clients.push_back(std::make_unique<Client>(port));
    EXPECT_EQ(Exchange(*clients.back(), Get("/?get&score")), "12\r\n") << c;
  }
}

TEST_F(RemoteControlServerTest, KeepsThePortOfTheFirstStart) {
  SOCKET blocker = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_ANY);
  // Binding to port 0 gives a free port, which the listening socket then keeps busy.
  ASSERT_EQ(bind(blocker, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(listen(blocker, 1), 0);
  int length = sizeof address;
  getsockname(blocker, reinterpret_cast<sockaddr*>(&address), &length);
  int busyPort = ntohs(address.sin_port);

  try {
    Server().Start(busyPort);
    ADD_FAILURE() << "started on a port in use";
  } catch (const Failure& failure) {
    // 10048 is the Winsock error for an address already in use.
    EXPECT_EQ(failure.message(), "Cannot listen on port " + std::to_string(busyPort) +
                                     ": the port is in use (Winsock error 10048).");
  }
  EXPECT_FALSE(Server().Active());
  // Port 0 after a failed start asks for the first port again, not for a free one.
  EXPECT_THROW(Server().Start(0), Failure);  // the first port again, still in use
  closesocket(blocker);
  // With the blocker closed, port 0 now gets the first port.
  Server().Start(0);
  EXPECT_EQ(Server().ListeningPort(), busyPort);
  Server().Start(1);  // active: changes nothing
  EXPECT_EQ(Server().ListeningPort(), busyPort);
  Server().Stop();
  // The port is kept across Stop as well.
  Server().Start(0);
  EXPECT_EQ(Server().ListeningPort(), busyPort);
  EXPECT_EQ(Exchange(busyPort, Get("/?get&score")), "12\r\n");
}

TEST_F(RemoteControlServerTest, ServesManyClientsAtOnce) {
  int port = StartServer();
  std::atomic<int> answered = 0, finished = 0;
  std::vector<std::thread> clients;
  // Four threads of 50 connections each, so 200 answers are expected.
  for (int c = 0; c < 4; ++c) {
    clients.emplace_back([&] {
      for (int i = 0; i < 50; ++i) {
        Client client(port);
        client.Send(Get("/?get&score"));
        if (client.ReadToClose() == "12\r\n") ++answered;
      }
      ++finished;
    });
  }
  PumpUntil([&] { return finished.load() == 4; });
  for (auto& client : clients) client.join();
  EXPECT_EQ(answered.load(), 200);
}

TEST_F(RemoteControlServerTest, RefusesAPortOutsideTheRange) {
  // 70000 is above 65535, the largest TCP port.
  EXPECT_THROW(Server().Start(70000), Failure);
  EXPECT_FALSE(Server().Active());
}

}  // namespace
}  // namespace vantrel
