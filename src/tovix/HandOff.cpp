#include "HandOff.h"

#include "CommandLine.h"
#include "OpenDispatch.h"
#include "TOmbrex.h"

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

bool HandOffToRunningInstance(const char* cmdLine) {
  DWORD inst = 0;
  if (DdeInitializeA(&inst, DDECALLBACK, APPCMD_CLIENTONLY, 0) != DMLERR_NO_ERROR) return false;
  HSZ service = DdeCreateStringHandleA(inst, kService, CP_WINANSI);
  HSZ topic = DdeCreateStringHandleA(inst, kTopic, CP_WINANSI);
  HSZ item = DdeCreateStringHandleA(inst, kItem, CP_WINANSI);
  HCONV conv = DdeConnect(inst, service, topic, nullptr);
  if (conv) {
    TokenizeCommandLine(cmdLine, kNameTokenBuffer, IsLead, [&](const char* token) {
      HDDEDATA data = DdeCreateDataHandle(inst, (LPBYTE)token, lstrlenA(token) + 1, 0, item, CF_TEXT, 0);
      if (data) DdeClientTransaction((LPBYTE)data, 0xFFFFFFFF, conv, item, CF_TEXT, XTYP_POKE, 1000, nullptr);
    });
    DdeDisconnect(conv);
  }
  DdeFreeStringHandle(inst, service);
  DdeFreeStringHandle(inst, topic);
  DdeFreeStringHandle(inst, item);
  DdeUninitialize(inst);
  return conv != nullptr;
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
      OpenByName(name, 0);
      return (HDDEDATA)DDE_FACK;
    }
    default:
      return nullptr;
  }
}
