// A stand-in for the system's library calls: libraries are tables of functions by name, with
// their load counts and held references recorded.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "PluginOs.h"

struct FakeLibrary {
  std::map<std::string, void*> exports;
  int loads = 0;  // successful Load calls
  int refs = 0;   // references held now
};

class FakeOs : public PluginOs {
 public:
  std::map<std::string, FakeLibrary> files;  // by full path; a missing entry is no library
  std::vector<std::string> listing;          // names the folder lists, in order
  std::vector<std::string> patterns;         // patterns asked for
  std::vector<std::string> messages;

  void* Load(const char* path) override {
    auto it = files.find(path);
    if (it == files.end() || it->second.exports.empty()) return nullptr;
    ++it->second.loads;
    ++it->second.refs;
    return &it->second;
  }
  void Release(void* library) override { --static_cast<FakeLibrary*>(library)->refs; }
  void* Proc(void* library, const char* name) override {
    auto& e = static_cast<FakeLibrary*>(library)->exports;
    auto it = e.find(name);
    return it == e.end() ? nullptr : it->second;
  }
  std::vector<std::string> List(const char* pattern) override {
    patterns.push_back(pattern);
    return listing;
  }
  void Message(const char* text) override { messages.push_back(text); }
  // A library whose calls fault: the guard ends them before they run.
  FakeLibrary* faulting = nullptr;
  int guardedCalls = 0;
  bool Guarded(void* library, void (*call)(void*), void* arg) override {
    ++guardedCalls;
    if (library == faulting) return false;
    call(arg);
    return true;
  }
};
