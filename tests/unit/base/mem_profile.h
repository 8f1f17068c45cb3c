// A settings file in memory for the tests: values by "Section/Key", and every key written, in
// order. Writing no value deletes the key, as the profile functions do.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "Settings.h"

class MemProfile : public TProfile {
 public:
  std::map<std::string, std::string> values;
  std::vector<std::string> writes;
  bool Read(const char* s, const char* k, std::string& v) const override {
    auto it = values.find(std::string(s) + "/" + k);
    if (it == values.end()) return false;
    v = it->second;
    return true;
  }
  void Write(const char* s, const char* k, const char* v) override {
    const std::string key = std::string(s) + "/" + k;
    writes.push_back(key);
    if (v)
      values[key] = v;
    else
      values.erase(key);
  }
};
