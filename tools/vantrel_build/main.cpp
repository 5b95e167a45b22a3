#include <cstdio>

int main(int argc, char** argv) {
  std::fprintf(stderr, "vantrel-build: not built yet\n");
  return 2;
}
