#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/data/result_set.h"
#include "core/failure.h"

namespace vantrel {

struct Handshake;

// A connection's bytes. Both calls throw Failure when the connection is lost or a wait runs past
// its time-out.
class MysqlTransport {
 public:
  virtual ~MysqlTransport() = default;
  virtual void Send(std::string_view bytes) = 0;
  // Waits for at least one byte and returns how many were put into the buffer (never 0).
  virtual std::size_t Receive(char* buffer, std::size_t size) = 0;
  // The login is over: from now on a read waits as long as the server needs.
  virtual void EndConnectTimeOut() {}
};

struct MysqlLogin {
  std::string user;
  std::string password;
  std::string database;  // selected after the login when not empty
  bool compress = false;
};

struct MysqlResult {
  std::optional<ResultSet> rows;    // none for statements without a result set
  std::vector<bool> binaryColumns;  // columns whose bytes are not text
  std::uint64_t lastInsertId = 0;
};

// The MySQL client protocol over a transport: login (mysql_native_password and the
// caching_sha2_password fast path), the select-database step, text queries, statistics and
// ping, with zlib compression when asked for and offered. Failures throw Failure
// (MysqlServerError for the server's own errors).
class MysqlClient {
 public:
  MysqlClient(std::unique_ptr<MysqlTransport> transport, const MysqlLogin& login);
  ~MysqlClient();

  MysqlResult Query(std::string_view sql);
  std::string Statistics();
  void Ping();
  bool Compressed() const;

 private:
  class Channel;
  void Authenticate(const Handshake& handshake, const MysqlLogin& login);

  std::unique_ptr<Channel> channel_;
};

}  // namespace vantrel
