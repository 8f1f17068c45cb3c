// What the plug-in host needs of the system: loading libraries, binding their functions, listing
// the plug-in files and showing a message. The Windows build installs the real calls
// (PluginScan.cpp); host tests install fakes, so the scan, the records and the loading of
// pictures through plug-ins are tested without a plug-in DLL.
#pragma once

#include <string>
#include <vector>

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
};

// The system in use; null until one is installed (then nothing is scanned or bound).
PluginOs* ThePluginOs();
void SetPluginOs(PluginOs* os);

// Binds name in library through the installed system, as a function pointer of type F.
template <typename F>
F PluginProc(void* library, const char* name) {
  PluginOs* os = ThePluginOs();
  return os && library ? reinterpret_cast<F>(os->Proc(library, name)) : nullptr;
}
