/*
 * Builds SWF files byte by byte for the player tests, with no help from the engine's own parser.
 * ActionBytes gathers a list of actions, where codes below 0x80 are a single byte and higher codes
 * carry a length and a payload. MovieBytes wraps each action list in frame tags, with an optional
 * label before it, after a background tag. File() then prefixes the uncompressed header, the frame
 * count and the total length. The movie's version byte is written as given and is otherwise unused
 * here.
 */
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace vantrel::test {

// A small test-side writer of SWF files with ActionScript 1 bytecode, independent of the engine's
// parser: tags, a few actions and the header.
class ActionBytes {
 public:
  ActionBytes& PushStrings(const std::vector<std::string>& values) {
    std::string payload;
    // Every value is written as a zero byte in front of the text and a zero byte after it.
    for (const std::string& v : values) payload += std::string(1, '\0') + v + std::string(1, '\0');
    return Record(0x96, payload);
  }
  ActionBytes& Trace(const std::string& text) { return PushStrings({text}).Record(0x26); }
  ActionBytes& TraceVariable(const std::string& name) {
    return PushStrings({name}).Record(0x1C).Record(0x26);
  }
  ActionBytes& SetVariable(const std::string& name, const std::string& value) {
    return PushStrings({name, value}).Record(0x1D);
  }
  ActionBytes& FSCommand(const std::string& command, const std::string& args) {
    // This is written exactly like GetUrl, with the command carried as a URL that starts with
    // "FSCommand:".
    return Record(0x83,
                  "FSCommand:" + command + std::string(1, '\0') + args + std::string(1, '\0'));
  }
  ActionBytes& GetUrl(const std::string& url, const std::string& target) {
    return Record(0x83, url + std::string(1, '\0') + target + std::string(1, '\0'));
  }
  // The flags' low bits are the method: 1 GET, 2 POST.
  ActionBytes& GetUrl2(const std::string& url, const std::string& target, std::uint8_t flags) {
    return PushStrings({url, target}).Record(0x9A, std::string(1, static_cast<char>(flags)));
  }
  ActionBytes& Stop() { return Record(0x07); }
  // The final zero byte ends the action list.
  std::string Bytes() const { return bytes_ + std::string(1, '\0'); }

 private:
  ActionBytes& Record(std::uint8_t code, const std::string& payload = {}) {
    bytes_ += static_cast<char>(code);
    // The length is two bytes, low byte first. For example, GetUrl("a", "") gives 0x83 03 00 'a'
    // 00 00.
    if (code >= 0x80) {
      bytes_ += static_cast<char>(payload.size() & 0xFF);
      bytes_ += static_cast<char>(payload.size() >> 8);
      bytes_ += payload;
    }
    return *this;
  }
  std::string bytes_;
};

class MovieBytes {
 public:
  MovieBytes(int version, std::uint32_t background) : version_(version) {
    // The colour is written high byte first, so 0x336699 becomes 0x33, 0x66, 0x99.
    Tag(9, std::string{static_cast<char>(background >> 16), static_cast<char>(background >> 8),
                       static_cast<char>(background)});
  }
  MovieBytes& Frame(const ActionBytes& actions, const std::string& label = {}) {
    if (!label.empty()) Tag(43, label + std::string(1, '\0'));
    Tag(12, actions.Bytes());
    Tag(1, {});
    ++frames_;
    return *this;
  }
  // 550 x 400 pixels at 12 frames per second.
  std::string File() const {
    std::string body("\x78\x00\x05\x5F\x00\x00\x0F\xA0\x00", 9);
    body += std::string("\x00\x0C", 2);
    body += static_cast<char>(frames_ & 0xFF);
    body += static_cast<char>(frames_ >> 8);
    // The two zero bytes after the tags end the movie.
    body += tags_ + std::string(2, '\0');
    // The stored length covers the whole file, including the eight bytes of "FWS", version and
    // length.
    std::uint32_t length = static_cast<std::uint32_t>(8 + body.size());
    std::string head = "FWS";
    head += static_cast<char>(version_);
    for (int i = 0; i < 4; ++i) head += static_cast<char>((length >> (8 * i)) & 0xFF);
    return head + body;
  }

 private:
  void Tag(int code, const std::string& payload) {
    // Every tag takes the form with the low six bits set and a four-byte size after it. For
    // example, code 12 gives the header 0x033F, written as 0x3F, 0x03.
    std::uint16_t header = static_cast<std::uint16_t>(code << 6 | 0x3F);
    tags_ += static_cast<char>(header & 0xFF);
    tags_ += static_cast<char>(header >> 8);
    std::uint32_t size = static_cast<std::uint32_t>(payload.size());
    for (int i = 0; i < 4; ++i) tags_ += static_cast<char>((size >> (8 * i)) & 0xFF);
    tags_ += payload;
  }
  int version_;
  int frames_ = 0;
  std::string tags_;
};

}  // namespace vantrel::test
