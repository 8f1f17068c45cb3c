// Prints the program's texts as the program loads them: "id<TAB>hex bytes" per id given.
// "-j" turns the Japanese interface on first (as the effective flag would).
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <io.h>

#include "Settings.h"
#include "Texts.h"

int main(int argc, char** argv) {
  _setmode(_fileno(stdout), _O_BINARY);
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "-j") == 0) {
      Settings.Japanese = true;
      continue;
    }
    unsigned id = static_cast<unsigned>(std::atoi(argv[i]));
    char buf[256];
    int n = LoadText(id, buf, sizeof buf);
    std::printf("%u\t", id);
    for (int k = 0; k < n; ++k) std::printf("%02x", static_cast<unsigned char>(buf[k]));
    std::printf("\n");
  }
  return 0;
}
