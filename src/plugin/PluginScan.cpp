#include "PluginScan.h"

#include <windows.h>

#include <malloc.h>

#include "AnsiName.h"
#include "ImpFilter.h"
#include "PluginOs.h"
#include "OwnWindows.h"

namespace {
// The fault guard. A call into a plug-in runs inside a frame that __builtin_setjmp marks; when
// the plug-in's own code faults (a bad pointer, a bad instruction, a division by zero), the
// vectored handler sends the thread to a landing function that jumps back to that frame, so the
// call ends as failed and the program goes on; so does a plug-in that runs out of stack. What
// the plug-in held (its memory, a lock of its own) stays held. A fault outside the plug-in's code during the
// call (in the C library or a system library it called) is left to the handlers of those
// libraries first, since the guard cannot tell it from one a library catches itself; only when
// none takes it, and the program would end, the top-level filter lands it on the frame too.
struct PluginFrame {
  void* jump[5];
  HMODULE module;
  volatile bool overflowed;  // the plug-in ran out of stack: its guard page is to be set again
  PluginFrame* outer;  // a plug-in may call back into the program, which may call a plug-in
};
thread_local PluginFrame* tFrame = nullptr;

[[noreturn]] void LeavePlugin(PluginFrame* frame) { __builtin_longjmp(frame->jump, 1); }

bool IsProgramFault(DWORD code) {
  switch (code) {
    case EXCEPTION_ACCESS_VIOLATION:
    case EXCEPTION_IN_PAGE_ERROR:
    case EXCEPTION_ILLEGAL_INSTRUCTION:
    case EXCEPTION_PRIV_INSTRUCTION:
    case EXCEPTION_INT_DIVIDE_BY_ZERO:
    case EXCEPTION_INT_OVERFLOW:
    case EXCEPTION_ARRAY_BOUNDS_EXCEEDED:
    case EXCEPTION_DATATYPE_MISALIGNMENT:
      return true;
    default:
      return false;
  }
}

LONG LandOnFrame(EXCEPTION_POINTERS* e, PluginFrame* frame) {
  CONTEXT* c = e->ContextRecord;
  // Land on the faulting thread's stack, below what the fault left, aligned as after a call. A
  // plug-in that ran out of stack left no room below: it lands below the frame instead, on the
  // stack the plug-in's call had taken and gives up.
  DWORD64 top = c->Rsp - 512;
  if (e->ExceptionRecord->ExceptionCode == EXCEPTION_STACK_OVERFLOW) {
    frame->overflowed = true;
    top = reinterpret_cast<DWORD64>(frame) - 4096;
  }
  c->Rsp = (top & ~static_cast<DWORD64>(15)) - 8;
  c->Rcx = reinterpret_cast<DWORD64>(frame);
  c->Rip = reinterpret_cast<DWORD64>(&LeavePlugin);
  return EXCEPTION_CONTINUE_EXECUTION;
}

LONG CALLBACK PluginFaultHandler(EXCEPTION_POINTERS* e) {
  PluginFrame* frame = tFrame;
  const DWORD code = e->ExceptionRecord->ExceptionCode;
  if (!frame || (!IsProgramFault(code) && code != EXCEPTION_STACK_OVERFLOW)) return EXCEPTION_CONTINUE_SEARCH;
  HMODULE at = nullptr;
  if (!GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                          static_cast<LPCSTR>(e->ExceptionRecord->ExceptionAddress), &at) ||
      at != frame->module)
    return EXCEPTION_CONTINUE_SEARCH;
  return LandOnFrame(e, frame);
}

LPTOP_LEVEL_EXCEPTION_FILTER gOuterFilter = nullptr;

LONG WINAPI PluginUnhandledFilter(EXCEPTION_POINTERS* e) {
  PluginFrame* frame = tFrame;
  if (frame && IsProgramFault(e->ExceptionRecord->ExceptionCode)) return LandOnFrame(e, frame);
  return gOuterFilter ? gOuterFilter(e) : EXCEPTION_CONTINUE_SEARCH;
}

PVOID InstallFaultGuard() {
  gOuterFilter = SetUnhandledExceptionFilter(PluginUnhandledFilter);
  return AddVectoredExceptionHandler(1, PluginFaultHandler);
}

class Win32PluginOs : public PluginOs {
 public:
  void* Load(const char* path) override {
    // A file that is no library (or one for another processor) must fail quietly, and the
    // libraries a plug-in needs are looked for beside it and in the system's folders only.
    DWORD old = 0;
    SetThreadErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX, &old);
    HMODULE h = LoadLibraryExA(path, nullptr, LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
    SetThreadErrorMode(old, nullptr);
    return h;
  }
  void Release(void* library) override { FreeLibrary(static_cast<HMODULE>(library)); }
  void* Proc(void* library, const char* name) override {
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
  }
  std::vector<std::string> List(const char* pattern) override {
    std::vector<std::string> names;
    const std::wstring wide = WideOfAnsi(pattern);
    if (wide.empty()) return names;
    WIN32_FIND_DATAW fd;
    HANDLE find = FindFirstFileW(wide.c_str(), &fd);
    if (find == INVALID_HANDLE_VALUE) return names;
    do {
      std::string name;
      if (!(fd.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) &&
          AnsiNameOf(fd.cFileName, fd.cAlternateFileName, &name) != TAnsiNameKind::NotHeld)
        names.push_back(std::move(name));
    } while (FindNextFileW(find, &fd));
    FindClose(find);
    return names;
  }
  void Message(const char* text) override { ShowError(text); }
  bool Guarded(void* library, void (*call)(void*), void* arg) override {
    static PVOID handler = InstallFaultGuard();
    if (!handler) {
      call(arg);
      return true;
    }
    PluginFrame frame{};
    frame.module = static_cast<HMODULE>(library);
    frame.outer = tFrame;
    if (__builtin_setjmp(frame.jump)) {
      tFrame = frame.outer;
      if (frame.overflowed) _resetstkoflw();
      return false;
    }
    tFrame = &frame;
    call(arg);
    tFrame = frame.outer;
    return true;
  }
};

Win32PluginOs gWin32;
}  // namespace

void ScanPlugins() {
  SetPluginOs(&gWin32);
  char path[1024];
  DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
  if (n == 0 || n >= sizeof path) return;  // a cut path names no folder of ours
  ScanPluginFolder(path);
}
