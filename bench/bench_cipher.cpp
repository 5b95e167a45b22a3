// Throughput of the Blowfish commands' cipher on one file: CFB-8 encryption and decryption of
// the raw bytes, and the whole text path (encryption and Base64). Prints figures only.
//
//   bench_cipher FILE [RUNS]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "core/cipher/passphrase_cipher.h"

namespace {

// The same passphrase feeds all three measured steps, so the decrypt step works on exactly what
// the encrypt step produced.
constexpr char kPassphrase[] = "benchmark passphrase";

// Keeps the fastest of the runs; the 1e30 start is replaced by the first run, and main never
// passes fewer than one run.
double BestSeconds(int runs, const std::function<void()>& work) {
  double best = 1e30;
  for (int i = 0; i < runs; ++i) {
    const auto start = std::chrono::steady_clock::now();
    work();
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    best = std::min(best, took.count());
  }
  return best;
}

void Print(const char* what, std::size_t bytes, double seconds) {
  // Decimal megabytes: 10,000,000 bytes in 0.5 s prints 20.00 MB/s.
  std::printf("%-34s %8.3f s  %8.2f MB/s\n", what, seconds, bytes / 1e6 / seconds);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: bench_cipher FILE [RUNS]\n");
    return 2;
  }
  // A zero, negative or non-numeric count (atoi gives 0) still runs once.
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
  std::ifstream in(argv[1], std::ios::binary);
  const std::string plain((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Reading to the end sets eof along with the fail bit, so only a failure without eof means the
  // file could not be read.
  if (!in && !in.eof()) {
    std::fprintf(stderr, "cannot read %s\n", argv[1]);
    return 2;
  }
  std::printf("%zu bytes, best of %d runs\n", plain.size(), runs);

  std::string cipher;
  Print("CFB-8 encrypt", plain.size(),
        BestSeconds(runs, [&] { cipher = vantrel::EncryptCfb8(kPassphrase, plain); }));
  std::string back;
  // Decrypts the ciphertext left by the last encrypt run.
  Print("CFB-8 decrypt", plain.size(),
        BestSeconds(runs, [&] { back = vantrel::DecryptCfb8(kPassphrase, cipher); }));
  std::string text;
  Print("encrypt + Base64 (blowfishenc)", plain.size(),
        BestSeconds(runs, [&] { text = vantrel::EncryptWithPassphrase(kPassphrase, plain); }));
  // Base64 gives 4 characters per 3 bytes, rounded up (10 bytes give 16), so this holds only if
  // encryption adds no bytes to the text.
  if (back != plain || text.size() != (plain.size() + 2) / 3 * 4) {
    std::fprintf(stderr, "round trip failed\n");
    return 1;
  }
  return 0;
}
