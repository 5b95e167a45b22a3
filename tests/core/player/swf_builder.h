/*
 * Actions appends opcode bytes to a buffer, records label positions and the places of branch
 * offsets, and writes the offsets only when Code() or Build() copies the buffer out, so a jump may
 * name a label defined after it. Movie stores copies of frames and raw tags, lays them out in
 * Body() and wraps them in Build() with the file header, compressing with zlib when asked. Every
 * multi-byte field goes through Put16 and Put32, which write little-endian, so 0x12345678 becomes
 * 78 56 34 12.
 */
#pragma once
// A small SWF and action bytecode assembler for the tests, written apart from the engine's
// parser so that each checks the other.
#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace vantrel::player::testing {

using Bytes = std::vector<uint8_t>;

// Keeps only the low 16 bits of value; higher bits are dropped.
inline void Put16(Bytes& out, uint32_t value) {
  out.push_back(static_cast<uint8_t>(value));
  out.push_back(static_cast<uint8_t>(value >> 8));
}

inline void Put32(Bytes& out, uint32_t value) {
  Put16(out, value & 0xFFFF);
  Put16(out, value >> 16);
}

// Writes the text's bytes and a NUL; a NUL inside text would end the string early for a reader.
inline void PutString(Bytes& out, const std::string& text) {
  out.insert(out.end(), text.begin(), text.end());
  out.push_back(0);
}

// Assembles one action list. Jumps name their targets with Label().
class Actions {
 public:
  // A short action: one byte, no length and no data.
  Actions& Op(uint8_t code) {
    code_.push_back(code);
    return *this;
  }
  // A long action: code, 16-bit payload length, then the payload.
  Actions& Op(uint8_t code, const Bytes& payload) {
    code_.push_back(code);
    Put16(code_, static_cast<uint32_t>(payload.size()));
    code_.insert(code_.end(), payload.begin(), payload.end());
    return *this;
  }
  Actions& Push(const std::string& text) {
    // The first payload byte is the push's type: 0 for a string, then the NUL-ended text.
    Bytes p{0};
    PutString(p, text);
    return Op(0x96, p);
  }
  Actions& PushInt(int32_t value) {
    Bytes p{7};
    Put32(p, static_cast<uint32_t>(value));
    return Op(0x96, p);
  }
  Actions& PushDouble(double value) {
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    Bytes p{6};
    // The high 32 bits go first, each half little-endian.
    Put32(p, static_cast<uint32_t>(bits >> 32));
    Put32(p, static_cast<uint32_t>(bits));
    return Op(0x96, p);
  }
  Actions& PushFloat(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    Bytes p{1};
    Put32(p, bits);
    return Op(0x96, p);
  }
  Actions& PushBool(bool value) { return Op(0x96, Bytes{5, static_cast<uint8_t>(value)}); }
  Actions& PushNull() { return Op(0x96, Bytes{2}); }
  Actions& PushUndefined() { return Op(0x96, Bytes{3}); }
  Actions& PushRegister(uint8_t index) { return Op(0x96, Bytes{4, index}); }
  Actions& PushConstant(uint16_t index) {
    // Indices below 256 take the one-byte form (type 8); 300 becomes type 9 with bytes 0x2C 0x01.
    if (index < 256) return Op(0x96, Bytes{8, static_cast<uint8_t>(index)});
    return Op(0x96, Bytes{9, static_cast<uint8_t>(index), static_cast<uint8_t>(index >> 8)});
  }
  Actions& ConstantPool(const std::vector<std::string>& items) {
    Bytes p;
    // The 16-bit count comes before the NUL-ended strings.
    Put16(p, static_cast<uint32_t>(items.size()));
    for (auto& item : items) PutString(p, item);
    return Op(0x88, p);
  }
  Actions& Trace() { return Op(0x26); }
  Actions& TraceText(const std::string& text) { return Push(text).Trace(); }
  Actions& GetVariable(const std::string& name) { return Push(name).Op(0x1C); }
  Actions& SetVariable(const std::string& name, const std::string& value) {
    return Push(name).Push(value).Op(0x1D);
  }
  Actions& GetUrl(const std::string& url, const std::string& target) {
    Bytes p;
    PutString(p, url);
    PutString(p, target);
    return Op(0x83, p);
  }
  Actions& FsCommand(const std::string& command, const std::string& args) {
    // A GetUrl whose URL carries the "FSCommand:" prefix and whose target holds the arguments.
    return GetUrl("FSCommand:" + command, args);
  }
  Actions& GotoFrame(uint16_t frame) {
    Bytes p;
    Put16(p, frame);
    return Op(0x81, p);
  }
  Actions& GotoLabel(const std::string& label) {
    Bytes p;
    PutString(p, label);
    return Op(0x8C, p);
  }
  Actions& StoreRegister(uint8_t index) { return Op(0x87, Bytes{index}); }
  Actions& Label(const std::string& name) {
    // Records the offset of the next byte; defining the same name again moves the label.
    labels_[name] = code_.size();
    return *this;
  }
  Actions& Jump(const std::string& label) { return Branch(0x99, label); }
  Actions& If(const std::string& label) { return Branch(0x9D, label); }
  // DefineFunction (version 1): the body follows the header.
  Actions& Function(const std::string& name, const std::vector<std::string>& params,
                    const Actions& body) {
    // The body's own labels and jumps are resolved here, relative to the body, before it is
    // inserted.
    Bytes b = body.Code();
    Bytes p;
    PutString(p, name);
    Put16(p, static_cast<uint32_t>(params.size()));
    for (auto& param : params) PutString(p, param);
    // The last header field is the body's size; the body bytes follow the action instead of
    // sitting in its payload.
    Put16(p, static_cast<uint32_t>(b.size()));
    Op(0x9B, p);
    code_.insert(code_.end(), b.begin(), b.end());
    return *this;
  }
  // DefineFunction2 with (register, name) parameters.
  Actions& Function2(const std::string& name, uint8_t registers, uint16_t flags,
                     const std::vector<std::pair<uint8_t, std::string>>& params,
                     const Actions& body) {
    Bytes b = body.Code();
    Bytes p;
    PutString(p, name);
    Put16(p, static_cast<uint32_t>(params.size()));
    p.push_back(registers);
    Put16(p, flags);
    for (auto& [reg, param] : params) {
      p.push_back(reg);
      PutString(p, param);
    }
    Put16(p, static_cast<uint32_t>(b.size()));
    Op(0x8E, p);
    code_.insert(code_.end(), b.begin(), b.end());
    return *this;
  }

  // The code without a closing End action (function bodies).
  Bytes Code() const {
    // Copies the buffer so that filling in offsets leaves code_ alone and Code() can be called
    // many times.
    Bytes code = code_;
    for (auto& [at, label] : fixups_) {
      // Offsets count from the end of the 2-byte offset field: a jump whose field sits at 3 and a
      // label at 10 give 10 - 5 = 5. labels_.at throws std::out_of_range for a label that was
      // never defined.
      int32_t offset = static_cast<int32_t>(labels_.at(label)) - static_cast<int32_t>(at + 2);
      code[at] = static_cast<uint8_t>(offset);
      code[at + 1] = static_cast<uint8_t>(offset >> 8);
    }
    return code;
  }
  Bytes Build() const {
    Bytes code = Code();
    // The zero byte is the End action that closes a top-level action list.
    code.push_back(0);
    return code;
  }

 private:
  Actions& Branch(uint8_t op, const std::string& label) {
    // Writes a 2-byte zero offset as a placeholder and remembers its position for Code().
    Op(op, Bytes{0, 0});
    fixups_.emplace_back(code_.size() - 2, label);
    return *this;
  }

  Bytes code_;
  std::map<std::string, size_t> labels_;
  std::vector<std::pair<size_t, std::string>> fixups_;
};

struct FrameContents {
  std::string label;
  std::vector<Actions> actions;
};

// Builds a movie: header, optional background, then each frame's label, actions, ShowFrame.
class Movie {
 public:
  // The version is written as the header's fourth byte.
  explicit Movie(int version = 10) : version_(version) {}

  Movie& Background(uint32_t rgb) {
    background_ = rgb;
    hasBackground_ = true;
    return *this;
  }
  Movie& FrameRate(double fps) {
    frameRate_ = fps;
    return *this;
  }
  Movie& Frame(const Actions& actions, const std::string& label = "") {
    // Stores a copy of actions, so changes made to it later do not reach this movie.
    frames_.push_back({label, {actions}});
    return *this;
  }
  Movie& EmptyFrame(const std::string& label = "") {
    frames_.push_back({label, {}});
    return *this;
  }
  // Raw tag bytes, added before the first frame's tags.
  Movie& RawTag(int code, const Bytes& body) {
    rawTags_.push_back(Tag(code, body));
    return *this;
  }

  // Bodies shorter than 0x3F bytes fit in the 6 low bits of the 16-bit header: code 12 with 10
  // bytes gives (12 << 6) | 10 = 0x030A. Longer bodies put 0x3F there and add a 32-bit length.
  static Bytes Tag(int code, const Bytes& body) {
    Bytes out;
    if (body.size() < 0x3F) {
      Put16(out, static_cast<uint32_t>((code << 6) | body.size()));
    } else {
      Put16(out, static_cast<uint32_t>((code << 6) | 0x3F));
      Put32(out, static_cast<uint32_t>(body.size()));
    }
    out.insert(out.end(), body.begin(), body.end());
    return out;
  }

  Bytes Body() const {
    // RECT 0..11000 x 0..8000 twips, 16 bits per field.
    Bytes body{0x80, 0x00, 0x01, 0x57, 0xC0, 0x00, 0x00, 0xFA, 0x00};
    // Frame rate as 8.8 fixed point: 12 fps gives 3072.
    Put16(body, static_cast<uint32_t>(frameRate_ * 256));
    Put16(body, static_cast<uint32_t>(frames_.size()));
    if (hasBackground_)
      Append(body, Tag(9, Bytes{static_cast<uint8_t>(background_ >> 16),
                                static_cast<uint8_t>(background_ >> 8),
                                static_cast<uint8_t>(background_)}));
    // Raw tags come after the background and before every frame's tags.
    for (auto& raw : rawTags_) Append(body, raw);
    for (auto& frame : frames_) {
      if (!frame.label.empty()) {
        Bytes label;
        PutString(label, frame.label);
        Append(body, Tag(43, label));
      }
      // Each frame's order: label tag (43), action tags (12), then ShowFrame (1); tag 0 ends the
      // movie.
      for (auto& actions : frame.actions) Append(body, Tag(12, actions.Build()));
      Append(body, Tag(1, {}));
    }
    Append(body, Tag(0, {}));
    return body;
  }

  Bytes Build(bool compressed = false) const {
    Bytes body = Body();
    Bytes out{static_cast<uint8_t>(compressed ? 'C' : 'F'), 'W', 'S',
              static_cast<uint8_t>(version_)};
    // The length counts the uncompressed body plus the 8 header bytes, even when the body is
    // compressed.
    Put32(out, static_cast<uint32_t>(body.size() + 8));
    if (!compressed) {
      Append(out, body);
      return out;
    }
    // compressBound gives the largest packed size, and compress writes the real size back through
    // size before the resize.
    uLongf size = compressBound(static_cast<uLong>(body.size()));
    Bytes packed(size);
    compress(packed.data(), &size, body.data(), static_cast<uLong>(body.size()));
    packed.resize(size);
    Append(out, packed);
    return out;
  }

 private:
  static void Append(Bytes& out, const Bytes& more) {
    out.insert(out.end(), more.begin(), more.end());
  }

  int version_;
  double frameRate_ = 12;
  uint32_t background_ = 0;
  bool hasBackground_ = false;
  std::vector<FrameContents> frames_;
  std::vector<Bytes> rawTags_;
};

}  // namespace vantrel::player::testing
