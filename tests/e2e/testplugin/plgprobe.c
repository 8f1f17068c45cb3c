/* Loads one plug-in the way the program does and prints what it says, for the tests:
 *   plgprobe PLUGIN [FILE...]
 * One line per GetPluginInfo entry ("info<TAB>index<TAB>text", indices 0, 1, 2, ... up to the
 * first 0), then per FILE "supported<TAB>FILE<TAB>answer" with IsSupported on its first 2048
 * bytes. Exit code 2 when the library or GetPluginInfo is missing. */
#include <windows.h>
#include <fcntl.h>
#include <io.h>
#include <stdio.h>
#include <string.h>

#include "tovixplg.h"

int main(int argc, char** argv) {
  _setmode(_fileno(stdout), _O_BINARY);
  if (argc < 2) return 2;
  HMODULE lib = LoadLibraryA(argv[1]);
  if (!lib) return 2;
  GetPluginInfoProc info = (GetPluginInfoProc)(void*)GetProcAddress(lib, "GetPluginInfo");
  IsSupportedProc supported = (IsSupportedProc)(void*)GetProcAddress(lib, "IsSupported");
  if (!info) return 2;
  for (int i = 0; i < 1000; ++i) {
    char text[256] = {0};
    int n = info(i, text, 255);
    if (!n && i >= 2) break;
    printf("info\t%d\t%s\n", i, text);
  }
  for (int f = 2; f < argc; ++f) {
    char look[TOVIX_LOOK_BYTES] = {0};
    FILE* in = fopen(argv[f], "rb");
    if (in) {
      fread(look, 1, sizeof look, in);
      fclose(in);
    }
    printf("supported\t%s\t%d\n", argv[f], supported ? supported(argv[f], look) : -1);
  }
  return 0;
}
