#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vantrel::player {

// Text that values and property names share without copying: immutable, counted references,
// the case-folded hash computed once. A string made by appending to another can take the room
// left at the end of the other's buffer when nothing has appended there yet, so building a
// long text one piece at a time copies each piece about once.
//
// References are counted without atomics: strings belong to one engine on one thread.
class SharedString {
 public:
  SharedString() = default;
  SharedString(std::string_view text);  // NOLINT: texts convert freely
  SharedString(const std::string& text) : SharedString(std::string_view(text)) {}
  SharedString(const char* text) : SharedString(std::string_view(text)) {}
  SharedString(const SharedString& other) : rep_(other.rep_) {
    if (rep_) ++rep_->refs;
  }
  SharedString(SharedString&& other) noexcept : rep_(other.rep_) { other.rep_ = nullptr; }
  SharedString& operator=(const SharedString& other) {
    if (other.rep_) ++other.rep_->refs;
    Release();
    rep_ = other.rep_;
    return *this;
  }
  SharedString& operator=(SharedString&& other) noexcept {
    if (this != &other) {
      Release();
      rep_ = other.rep_;
      other.rep_ = nullptr;
    }
    return *this;
  }
  ~SharedString() { Release(); }

  std::string_view view() const {
    return rep_ ? std::string_view(rep_->data, rep_->length) : std::string_view();
  }
  operator std::string_view() const { return view(); }  // NOLINT
  std::string str() const { return std::string(view()); }
  const char* data() const { return rep_ ? rep_->data : ""; }
  size_t size() const { return rep_ ? rep_->length : 0; }
  bool empty() const { return size() == 0; }
  char operator[](size_t i) const { return rep_->data[i]; }
  bool SameAs(const SharedString& other) const { return rep_ == other.rep_; }

  // The ASCII-case-folded hash, so names that differ only in case hash alike.
  uint32_t Hash() const {
    if (!rep_) return kEmptyHash;
    if (!rep_->hash) rep_->hash = FoldedHash(view());
    return rep_->hash;
  }
  static uint32_t FoldedHash(std::string_view text);
  // Whether the text holds ':', '.' or '/', which make a variable name a path; found once.
  bool MayBePath() const {
    if (!rep_) return false;
    if (!(rep_->traits & kTraitsKnown)) rep_->traits = Traits(view());
    return rep_->traits & kHasPathCharacter;
  }
  static constexpr uint32_t kEmptyHash = 0x811C9DC5u;

  // a followed by b; b may be a view into a.
  static SharedString Concat(const SharedString& a, std::string_view b);

  // Bytes of string storage alive in this thread (texts and their spare room), and the most
  // one string or all of them may hold before an append or a new string is refused.
  static size_t LiveBytes();

  friend bool operator==(const SharedString& a, const SharedString& b) {
    return a.rep_ == b.rep_ || a.view() == b.view();
  }
  friend bool operator==(const SharedString& a, std::string_view b) { return a.view() == b; }
  friend bool operator==(const SharedString& a, const char* b) { return a.view() == b; }
  friend auto operator<=>(const SharedString& a, const SharedString& b) {
    return a.view() <=> b.view();
  }

 private:
  struct Buffer;
  static constexpr uint32_t kTraitsKnown = 1, kHasPathCharacter = 2;
  static uint32_t Traits(std::string_view text);
  struct Rep {
    uint32_t refs;
    uint32_t hash;    // 0: not yet computed
    uint32_t traits;  // kTraitsKnown once the others are set
    size_t length;
    const char* data;
    Buffer* buffer;  // shared growable storage, or null when the bytes follow the Rep
  };
  void Release() {
    if (rep_ && --rep_->refs == 0) Free(rep_);
  }
  static void Free(Rep* rep);
  static Rep* NewInline(size_t length);
  explicit SharedString(Rep* rep) : rep_(rep) {}

  Rep* rep_ = nullptr;
};

}  // namespace vantrel::player
