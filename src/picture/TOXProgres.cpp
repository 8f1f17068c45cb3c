/*
 * A silent progress receiver that keeps only a cancel flag, set by Cancel and reported by Update,
 * and a time gate that tells drawing receivers when an update is due.
 */
#include "TOXProgres.h"

#include <chrono>

TOXProgres::~TOXProgres() = default;

int TOXProgres::Update(int, int) { return cancelled ? 1 : 0; }

void TOXProgres::SetText(int) {}

void TOXProgres::SetText(const char*) {}

void TOXProgres::Cancel() { cancelled = true; }

bool TUpdateGate::Due(int done, int total) {
  using namespace std::chrono;
  const auto now = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
  return Due(done, total, static_cast<std::uint64_t>(now));
}

bool TUpdateGate::Due(int done, int total, std::uint64_t nowMs) {
  // Calls at 0, 30 and 60 ms pass at 0 and 60; the one at 30 passes only if done has reached
  // total.
  if (opened && done < total && nowMs - last < kInterval) return false;
  opened = true;
  last = nowMs;
  return true;
}
