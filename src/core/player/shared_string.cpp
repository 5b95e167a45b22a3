/*
 * Allocates the counted representations behind SharedString and keeps a per-thread tally of their
 * bytes. A text under 48 bytes lives in one block with its Rep, its bytes right after it. A longer
 * concatenation gets a separate Buffer with spare room, and later Reps may view that same Buffer.
 * Free therefore releases the Rep and the Buffer on their own counts. Concat is the only code here
 * that writes into a Buffer after making it.
 */
#include "core/player/shared_string.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace vantrel::player {
namespace {

// Texts from this long on are built in a buffer with spare room, so appends can fill it.
constexpr size_t kGrowableFrom = 48;

// Thread-local because strings belong to one engine on one thread; every allocation and release
// here adjusts it.
thread_local size_t liveBytes = 0;

// Turns a failed malloc into std::bad_alloc, so callers never get a null Rep.
void* Allocate(size_t bytes) {
  void* memory = std::malloc(bytes);
  if (!memory) throw std::bad_alloc();
  return memory;
}

}  // namespace

// refs counts the Reps viewing this storage, used is how many bytes have been written, capacity is
// how many fit; the bytes run on past the struct's end.
struct SharedString::Buffer {
  uint32_t refs;
  size_t used;
  size_t capacity;
  char bytes[1];
};

uint32_t SharedString::FoldedHash(std::string_view text) {
  uint32_t hash = kEmptyHash;
  for (unsigned char c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<unsigned char>(c + 32);
    hash = (hash ^ c) * 16777619u;
  }
  // Zero marks a Rep's hash as not yet computed, so a text whose hash comes out as zero is stored
  // as 1.
  return hash ? hash : 1;
}

uint32_t SharedString::Traits(std::string_view text) {
  bool path = text.find_first_of(":./") != std::string_view::npos;
  // kTraitsKnown is always set, so a stored traits value of zero means not yet computed.
  return kTraitsKnown | (path ? kHasPathCharacter : 0);
}

SharedString::Rep* SharedString::NewInline(size_t length) {
  size_t bytes = sizeof(Rep) + length + 1;
  auto* rep = static_cast<Rep*>(Allocate(bytes));
  liveBytes += bytes;
  rep->refs = 1;
  rep->hash = 0;
  rep->traits = 0;
  rep->length = length;
  rep->buffer = nullptr;
  char* data = reinterpret_cast<char*>(rep + 1);
  // The +1 above makes room for this zero byte after inline text.
  data[length] = '\0';
  rep->data = data;
  return rep;
}

SharedString::SharedString(std::string_view text) {
  // An empty text keeps rep_ null, which the accessors read as "".
  if (text.empty()) return;
  rep_ = NewInline(text.size());
  std::memcpy(const_cast<char*>(rep_->data), text.data(), text.size());
}

void SharedString::Free(Rep* rep) {
  if (Buffer* buffer = rep->buffer) {
    // A buffered Rep is counted without its text, whose bytes belong to the Buffer.
    liveBytes -= sizeof(Rep);
    if (--buffer->refs == 0) {
      liveBytes -= sizeof(Buffer) + buffer->capacity;
      std::free(buffer);
    }
  } else {
    liveBytes -= sizeof(Rep) + rep->length + 1;
  }
  std::free(rep);
}

SharedString SharedString::Concat(const SharedString& a, std::string_view b) {
  // Returning a shares its Rep, so nothing is allocated.
  if (b.empty()) return a;
  if (a.empty()) return SharedString(b);
  size_t total = a.size() + b.size();
  Buffer* buffer = a.rep_->buffer;
  // The room after a is free when a ends where its buffer's text ends.
  if (buffer && a.rep_->data + a.rep_->length == buffer->bytes + buffer->used &&
      buffer->capacity - buffer->used >= b.size()) {
    // Every buffered Rep starts at its buffer's first byte, so a must cover all used bytes. With
    // capacity 120 and used 60, appending 10 bytes to a 60-byte a sets used to 70. A second append
    // to that same a then finds 60 != 70 and copies.
    std::memcpy(buffer->bytes + buffer->used, b.data(), b.size());
    buffer->used += b.size();
  } else if (total >= kGrowableFrom) {
    // A total of 50 gives capacity max(100, 96) = 100.
    size_t capacity = std::max<size_t>(total * 2, 2 * kGrowableFrom);
    auto* grown = static_cast<Buffer*>(Allocate(sizeof(Buffer) + capacity));
    liveBytes += sizeof(Buffer) + capacity;
    // Starts at zero because the shared step below adds this Rep's reference.
    grown->refs = 0;
    grown->capacity = capacity;
    grown->used = total;
    std::memcpy(grown->bytes, a.data(), a.size());
    std::memcpy(grown->bytes + a.size(), b.data(), b.size());
    buffer = grown;
  } else {
    Rep* rep = NewInline(total);
    char* data = const_cast<char*>(rep->data);
    std::memcpy(data, a.data(), a.size());
    std::memcpy(data + a.size(), b.data(), b.size());
    return SharedString(rep);
  }
  auto* rep = static_cast<Rep*>(Allocate(sizeof(Rep)));
  liveBytes += sizeof(Rep);
  ++buffer->refs;
  rep->refs = 1;
  rep->hash = 0;
  rep->traits = 0;
  rep->length = total;
  rep->data = buffer->bytes;
  rep->buffer = buffer;
  return SharedString(rep);
}

size_t SharedString::LiveBytes() {
  return liveBytes;
}

}  // namespace vantrel::player
