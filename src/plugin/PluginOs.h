// What the plug-in host needs of the system: loading libraries, binding their functions, listing
// the plug-in files and showing a message. The Windows build installs the real calls
// (PluginScan.cpp); host tests install fakes, so the scan, the records and the loading of
// pictures through plug-ins are tested without a plug-in DLL.
#pragma once

#include <string>
#include <type_traits>
#include <vector>

#include "LoadError.h"

class PluginOs {
 public:
  virtual ~PluginOs() = default;
  // Loads the library at path, taking one reference; null when it is not a loadable library.
  virtual void* Load(const char* path) = 0;
  // Gives one reference back.
  virtual void Release(void* library) = 0;
  // The exported function name, or null.
  virtual void* Proc(void* library, const char* name) = 0;
  // The names (without folder) of the ordinary files matching pattern (a folder and a wildcard),
  // in the order the system lists them.
  virtual std::vector<std::string> List(const char* pattern) = 0;
  // A message to the user, answered before the call returns.
  virtual void Message(const char* text) = 0;
  // Runs call(arg), a call into library's code, and answers true when it returned. Where the
  // system can, a fault inside the library's own code, or one in what it called that nothing
  // else catches, ends the call (answering false) instead of ending the program; by default the
  // call simply runs.
  virtual bool Guarded(void* library, void (*call)(void*), void* arg) {
    (void)library;
    call(arg);
    return true;
  }
};

// The system in use; null until one is installed (then nothing is scanned or bound).
PluginOs* ThePluginOs();
void SetPluginOs(PluginOs* os);

// Runs f (a call into library) through the installed system's guard: false when the library
// faulted and the call was ended.
template <typename Call>
bool RunPlugin(void* library, Call&& f) {
  struct Thunk {
    static void Run(void* p) { (*static_cast<std::remove_reference_t<Call>*>(p))(); }
  };
  PluginOs* os = ThePluginOs();
  if (!os) {
    f();
    return true;
  }
  return os->Guarded(library, &Thunk::Run, &f);
}

// f's answer (an int), or onFault when the library faulted.
template <typename Call>
int CallPlugin(void* library, Call&& f, int onFault = InternalErr) {
  int result = onFault;
  return RunPlugin(library, [&] { result = f(); }) ? result : onFault;
}

// Binds name in library through the installed system, as a function pointer of type F.
template <typename F>
F PluginProc(void* library, const char* name) {
  PluginOs* os = ThePluginOs();
  return os && library ? reinterpret_cast<F>(os->Proc(library, name)) : nullptr;
}
