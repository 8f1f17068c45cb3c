// Entry point of tovixutl.dll: the library keeps no state, so loading and unloading need no work.
#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
