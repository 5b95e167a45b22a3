// The MySQL client fed hostile server bytes: login (plain and compressed), a query with rows,
// statistics and ping. It must fail cleanly, never crash, and never allocate what a length
// field claims before the bytes are there.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "core/mysql/client.h"

namespace {

class FuzzServer : public vantrel::MysqlTransport {
 public:
  FuzzServer(const std::uint8_t* data, std::size_t size)
      : rest_(reinterpret_cast<const char*>(data), size) {}
  void Send(std::string_view) override {}
  std::size_t Receive(char* buffer, std::size_t size) override {
    if (rest_.empty()) throw vantrel::Failure("connection closed");
    const std::size_t part = std::min(size, rest_.size());
    rest_.copy(buffer, part);
    rest_.remove_prefix(part);
    return part;
  }

 private:
  std::string_view rest_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const bool compress = data[0] & 1;
  try {
    vantrel::MysqlClient client(std::make_unique<FuzzServer>(data + 1, size - 1),
                                {"user", "password", "db", compress});
    try {
      client.Query("SELECT 1");
    } catch (const vantrel::Failure&) {
    }
    try {
      client.Statistics();
    } catch (const vantrel::Failure&) {
    }
    client.Ping();
  } catch (const vantrel::Failure&) {
  }
  return 0;
}
