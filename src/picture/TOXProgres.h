// The progress receiver every reader, plug-in host and extraction drives.
//
// This base shows nothing; the progress window derives from it. A null receiver is allowed
// wherever one is passed and means that nothing is shown and nothing can be cancelled.
#pragma once

#include <cstdint>

class TOXProgres {
 public:
  TOXProgres() = default;
  TOXProgres(const TOXProgres&) = delete;
  TOXProgres& operator=(const TOXProgres&) = delete;
  virtual ~TOXProgres();

  // done of total steps; a non-zero result asks the caller to stop (it then returns UserAborted).
  virtual int Update(int done, int total);
  virtual void SetText(int textId);
  virtual void SetText(const char* text);
  virtual void Cancel();

 protected:
  int16_t total = 0;     // denominator of the last update
  int16_t barWidth = 0;  // last drawn bar width
  bool cancelled = false;
};

// When a receiver that draws and lets messages through should do so: at the first update, at
// the last (done >= total) and when kInterval milliseconds have passed since the last one. A
// reader reports every block it reads, thousands a second; the window needs a few.
class TUpdateGate {
 public:
  static constexpr std::uint64_t kInterval = 50;
  bool Due(int done, int total);
  bool Due(int done, int total, std::uint64_t nowMs);

 private:
  bool opened = false;
  std::uint64_t last = 0;
};

// Null-tolerant calls used by the readers.
inline bool ProgressCancelled(TOXProgres* p, int done, int total) {
  return p && p->Update(done, total) != 0;
}
inline void ProgressText(TOXProgres* p, int textId) {
  if (p) p->SetText(textId);
}

// "Now loading.."
constexpr int kTextNowLoading = 1034;
