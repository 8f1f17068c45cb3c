#include "HandOff.h"

#include <string>
#include <vector>

#include "CommandLine.h"
#include "OpenDispatch.h"
#include "OwnWindows.h"
#include "TOmbrex.h"
#include "WindowClasses.h"

namespace {
const char kService[] = "Tovix";
const char kTopic[] = "OpenFile";
const char kItem[] = "FileName";

DWORD gDdeInstance = 0;  // the server registration; 0 when DDE is not available
HSZ gServiceName = nullptr;
HCONV gConversation = nullptr;  // last confirmed conversation, informative only

bool IsLead(unsigned char c) { return IsDBCSLeadByte(c) != 0; }

bool SameString(DWORD inst, HSZ hsz, const char* text) {
  char buf[64];
  if (!hsz || !DdeQueryStringA(inst, hsz, buf, sizeof buf, CP_WINANSI)) return false;
  return lstrcmpiA(buf, text) == 0;
}
}  // namespace

namespace {
HANDLE gStartUpLock = nullptr;  // held between TakeStartUpLock and ReleaseStartUpLock
}  // namespace

void TakeStartUpLock() {
  HANDLE lock = CreateMutexA(nullptr, FALSE, "TovixStartUp");
  if (!lock) return;
  // Long enough for a first instance to reach its main window on a loaded machine, where many
  // starts at once make every start slow.
  DWORD got = WaitForSingleObject(lock, 120000);
  // WAIT_ABANDONED: the holder ended without releasing (it crashed); the lock is ours now.
  if (got == WAIT_OBJECT_0 || got == WAIT_ABANDONED) {
    gStartUpLock = lock;
  } else {
    CloseHandle(lock);
  }
}

void ReleaseStartUpLock() {
  if (!gStartUpLock) return;
  ReleaseMutex(gStartUpLock);
  CloseHandle(gStartUpLock);
  gStartUpLock = nullptr;
}

namespace {
// Bounds of the hand-off: a poke waits this long for its answer and is tried this many times;
// the start gives up on a hand-off that has not moved on for kStallMs (the connect included,
// which waits on every top-level window of the system, a hung one of another program too).
constexpr DWORD kPokeTimeoutMs = 2000;
constexpr int kPokeTries = 3;
constexpr DWORD kRetryPauseMs = 250;
constexpr DWORD kStallMs = 10000;

// What the hand-off thread shares with the start. Left alive when the start stops waiting.
struct THandOffWork {
  std::vector<std::string> names;
  volatile LONG handed = 0;    // names[0, handed) were taken by the first instance
  volatile LONG progress = 0;  // the tick of the last step
  volatile LONG connected = 0;
  volatile LONG abandoned = 0;  // the start stopped waiting and opens the names itself
};

DWORD WINAPI HandOffThread(void* param) {
  THandOffWork* work = static_cast<THandOffWork*>(param);
  DWORD inst = 0;
  if (DdeInitializeA(&inst, DDECALLBACK, APPCMD_CLIENTONLY, 0) != DMLERR_NO_ERROR) return 1;
  HSZ service = DdeCreateStringHandleA(inst, kService, CP_WINANSI);
  HSZ topic = DdeCreateStringHandleA(inst, kTopic, CP_WINANSI);
  HSZ item = DdeCreateStringHandleA(inst, kItem, CP_WINANSI);
  HCONV conv = DdeConnect(inst, service, topic, nullptr);
  InterlockedExchange(&work->progress, (LONG)GetTickCount());
  if (conv) {
    InterlockedExchange(&work->connected, 1);
    // The first instance may bring the pictures forward: only the foreground may pass that on.
    CONVINFO info{};
    info.cb = sizeof info;
    DWORD partner = 0;
    if (DdeQueryConvInfo(conv, QID_SYNC, &info) && info.hwndPartner)
      GetWindowThreadProcessId(info.hwndPartner, &partner);
    if (partner) AllowSetForegroundWindow(partner);
    for (const std::string& name : work->names) {
      if (work->abandoned) break;  // a first instance that comes back later opens nothing twice
      bool taken = false;
      for (int attempt = 0; attempt < kPokeTries && !taken; ++attempt) {
        if (attempt) Sleep(kRetryPauseMs);
        HDDEDATA data = DdeCreateDataHandle(inst, (LPBYTE)name.c_str(), (DWORD)name.size() + 1, 0, item, CF_TEXT, 0);
        if (!data) continue;
        DWORD result = 0;
        taken = DdeClientTransaction((LPBYTE)data, 0xFFFFFFFF, conv, item, CF_TEXT, XTYP_POKE, kPokeTimeoutMs,
                                     &result) != nullptr;
        InterlockedExchange(&work->progress, (LONG)GetTickCount());
      }
      if (!taken) break;  // the rest is opened by this start
      InterlockedIncrement(&work->handed);
    }
    DdeDisconnect(conv);
  }
  DdeFreeStringHandle(inst, service);
  DdeFreeStringHandle(inst, topic);
  DdeFreeStringHandle(inst, item);
  DdeUninitialize(inst);
  return 0;
}
}  // namespace

THandOffResult HandOffToRunningInstance(const char* cmdLine, std::string* leftover) {
  leftover->clear();
  // A first instance holds the start-up lock until its main window exists: without that window
  // there is none, and nothing is broadcast.
  if (!FindWindowA(kMainClass, nullptr)) return THandOffResult::NoInstance;

  THandOffWork* work = new THandOffWork;
  TokenizeCommandLine(cmdLine, kNameTokenBuffer, IsLead, [&](const char* token) {
    // An empty name carries nothing: it is not handed over.
    if (FileNameLength(token) != 0) work->names.push_back(token);
  });
  work->progress = (LONG)GetTickCount();
  HANDLE thread = CreateThread(nullptr, 0, HandOffThread, work, 0, nullptr);
  if (!thread) {
    delete work;
    return THandOffResult::NoInstance;
  }
  bool done = false;
  while (!done) {
    done = WaitForSingleObject(thread, 250) == WAIT_OBJECT_0;
    if (!done && GetTickCount() - (DWORD)work->progress > kStallMs) break;
  }
  CloseHandle(thread);
  if (!done) InterlockedExchange(&work->abandoned, 1);
  const LONG handed = work->handed;
  const bool connected = work->connected != 0;
  std::vector<std::string> rest(work->names.begin() + handed, work->names.end());
  if (done) delete work;  // otherwise the stalled thread still uses it; it ends with the process
  if (!connected && done) return THandOffResult::NoInstance;  // the window went meanwhile
  *leftover = CommandLineOf(rest);
  return rest.empty() ? THandOffResult::HandedOver : THandOffResult::Partly;
}

void StartDdeServer() {
  if (DdeInitializeA(&gDdeInstance, DDECALLBACK, APPCLASS_STANDARD, 0) != DMLERR_NO_ERROR) {
    gDdeInstance = 0;
    return;
  }
  gServiceName = DdeCreateStringHandleA(gDdeInstance, kService, CP_WINANSI);
  DdeNameService(gDdeInstance, gServiceName, nullptr, DNS_REGISTER);
}

extern "C" HDDEDATA CALLBACK DDECALLBACK(UINT type, UINT, HCONV conv, HSZ hsz1, HSZ hsz2, HDDEDATA data,
                                         ULONG_PTR, ULONG_PTR) {
  switch (type) {
    case XTYP_CONNECT:
      return (HDDEDATA)(UINT_PTR)(gDdeInstance && SameString(gDdeInstance, hsz2, kService) ? 1 : 0);
    case XTYP_CONNECT_CONFIRM:
      gConversation = conv;
      return nullptr;
    case XTYP_DISCONNECT:
      gConversation = nullptr;
      return nullptr;
    case XTYP_POKE: {
      if (!MainWindow || !SameString(gDdeInstance, hsz1, kTopic)) return nullptr;
      BYTE raw[kPokeBuffer];
      DWORD got = DdeGetData(data, raw, sizeof raw, 0);
      if (got == 0) return nullptr;
      char name[kPokeBuffer];
      CopyPokedText(raw, got, name, IsLead);
      // A poke without a name carries nothing to open: it is not taken.
      if (FileNameLength(name) == 0) return nullptr;
      // The second start passed its right to the foreground on: the picture comes forward.
      ClaimForegroundForNextWindow();
      OpenByName(name, 0);
      return (HDDEDATA)DDE_FACK;
    }
    default:
      return nullptr;
  }
}
