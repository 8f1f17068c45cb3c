// A drag source for the end-to-end tests: drags file names (CF_HDROP) along a path of screen
// points with the platform's own DoDragDrop, as a file manager does, and drops them at the last
// point (or gives up there). The program under test sees the drag only through its drop target.
//
//   dragsource [-ctrl] [-cancel] [-wide] [-hold DIR] -at X,Y [-at X,Y ...] -- FILE...
//
//   -ctrl    Ctrl is held during the drag and at the drop
//   -cancel  the drag ends without a drop (as Escape ends it)
//   -wide    the names go as UTF-16 (as the system's file manager hands them)
//   -hold    at point N the helper writes DIR\atN and waits until DIR\goN exists
// Prints "result 0x..." (DoDragDrop's answer) and "effect N" at the end.
#include <windows.h>
#include <ole2.h>
#include <shlobj.h>
#include <shellapi.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {
std::vector<POINT> Path;
std::vector<std::string> Files;
std::vector<std::wstring> WideFiles;  // the same names as the command line has them (UTF-16)
bool Ctrl = false, Cancel = false, Wide = false;
std::string HoldDir;

HGLOBAL MakeDrop() {
  std::wstring wide;
  std::string narrow;
  for (size_t k = 0; k < Files.size(); ++k) {
    narrow += Files[k];
    narrow += '\0';
    wide += WideFiles[k];
    wide += L'\0';
  }
  narrow += '\0';
  wide += L'\0';
  const size_t bytes = Wide ? wide.size() * sizeof(wchar_t) : narrow.size();
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DROPFILES) + bytes);
  DROPFILES* d = static_cast<DROPFILES*>(GlobalLock(h));
  d->pFiles = sizeof(DROPFILES);
  d->fWide = Wide;
  std::memcpy(d + 1, Wide ? static_cast<const void*>(wide.data()) : narrow.data(), bytes);
  GlobalUnlock(h);
  return h;
}

bool IsFileNames(const FORMATETC* f) {
  return f && f->cfFormat == CF_HDROP && (f->tymed & TYMED_HGLOBAL) && f->dwAspect == DVASPECT_CONTENT;
}

class DataObject : public IDataObject {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDataObject)) {
      *out = this;
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
  ULONG STDMETHODCALLTYPE Release() override { return --refs; }  // lives on the stack
  HRESULT STDMETHODCALLTYPE GetData(FORMATETC* f, STGMEDIUM* m) override {
    if (!IsFileNames(f)) return DV_E_FORMATETC;
    m->tymed = TYMED_HGLOBAL;
    m->hGlobal = MakeDrop();
    m->pUnkForRelease = nullptr;
    return m->hGlobal ? S_OK : E_OUTOFMEMORY;
  }
  HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* f) override { return IsFileNames(f) ? S_OK : DV_E_FORMATETC; }
  HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out) override {
    out->ptd = nullptr;
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD dir, IEnumFORMATETC** out) override {
    if (dir != DATADIR_GET) return E_NOTIMPL;
    FORMATETC f{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    return SHCreateStdEnumFmtEtc(1, &f, out);
  }
  HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override {
    return OLE_E_ADVISENOTSUPPORTED;
  }
  HRESULT STDMETHODCALLTYPE DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
  HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA**) override { return OLE_E_ADVISENOTSUPPORTED; }

 private:
  ULONG refs = 1;
};

// A move of the mouse as the hardware reports it: the drag loop takes its positions from the
// mouse's messages.
HWND Own = nullptr;

void MoveTo(POINT p) {
  if (Own) SetForegroundWindow(Own);
  const int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
  INPUT in{};
  in.type = INPUT_MOUSE;
  in.mi.dx = static_cast<LONG>((p.x * 65535 + (w - 1) / 2) / (w - 1));
  in.mi.dy = static_cast<LONG>((p.y * 65535 + (h - 1) / 2) / (h - 1));
  in.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
  SendInput(1, &in, sizeof in);
  SetCursorPos(p.x, p.y);
}

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

void Touch(const std::string& path) {
  if (FILE* f = std::fopen(path.c_str(), "wb")) std::fclose(f);
}

// Walks the path: each point is set, then kept until the drag loop has reported it to the
// window under it.
class DropSource : public IDropSource {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDropSource)) {
      *out = this;
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
  ULONG STDMETHODCALLTYPE Release() override { return --refs; }
  HRESULT STDMETHODCALLTYPE QueryContinueDrag(BOOL escape, DWORD keys) override {
    if (Ctrl && !(keys & MK_CONTROL)) HoldKeys();
    if (escape) return DRAGDROP_S_CANCEL;
    if (index >= Path.size()) return Cancel ? DRAGDROP_S_CANCEL : DRAGDROP_S_DROP;
    const DWORD now = GetTickCount();
    const POINT want = Path[index];
    if (!placed) {
      MoveTo(want);
      placed = true;
      since = now;
      seen = 0;
      return S_OK;
    }
    // The loop hands the target the position of the message it is handling: the point counts
    // as reached once a few messages in a row carried it.
    const DWORD pos = GetMessagePos();
    if (static_cast<short>(LOWORD(pos)) == want.x && static_cast<short>(HIWORD(pos)) == want.y) {
      ++seen;
    } else if (now - since > 1000) {
      MoveTo(want);  // the move went to another window's thread: once more from the foreground
      since = now;
    }
    if (seen < 3) return S_OK;
    if (!HoldDir.empty()) {
      const std::string n = std::to_string(index);
      if (!announced) {
        Touch(HoldDir + "\\at" + n);
        announced = true;
      }
      if (!Exists(HoldDir + "\\go" + n)) return S_OK;
    }
    ++index;
    placed = announced = false;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GiveFeedback(DWORD) override { return DRAGDROP_S_USEDEFAULTCURSORS; }

  // The key state the drag loop reads is this thread's.
  static void HoldKeys() {
    BYTE keys[256];
    GetKeyboardState(keys);
    keys[VK_LBUTTON] |= 0x80;
    if (Ctrl) keys[VK_CONTROL] = keys[VK_LCONTROL] = 0x80;
    SetKeyboardState(keys);
  }

 private:
  ULONG refs = 1;
  size_t index = 0;
  bool placed = false, announced = false;
  DWORD since = 0;
  int seen = 0;
};

int Usage() {
  std::fprintf(stderr, "usage: dragsource [-ctrl] [-cancel] [-wide] [-hold DIR] -at X,Y ... -- FILE...\n");
  return 2;
}
}  // namespace

int main(int argc, char** argv) {
  int i = 1;
  for (; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--") {
      ++i;
      break;
    }
    if (a == "-ctrl") {
      Ctrl = true;
    } else if (a == "-cancel") {
      Cancel = true;
    } else if (a == "-wide") {
      Wide = true;
    } else if (a == "-hold" && i + 1 < argc) {
      HoldDir = argv[++i];
    } else if (a == "-at" && i + 1 < argc) {
      POINT p;
      if (std::sscanf(argv[++i], "%ld,%ld", &p.x, &p.y) != 2) return Usage();
      Path.push_back(p);
    } else {
      return Usage();
    }
  }
  // The wide names come from the command line itself: argv went through the ANSI code page,
  // which has no room for every character of a name.
  int wargc = 0;
  LPWSTR* wargv = CommandLineToArgvW(GetCommandLineW(), &wargc);
  for (; i < argc; ++i) {
    Files.push_back(argv[i]);
    if (wargv && wargc == argc) {
      WideFiles.push_back(wargv[i]);
    } else {
      wchar_t w[1024];
      int n = MultiByteToWideChar(CP_ACP, 0, argv[i], -1, w, 1024);
      WideFiles.push_back(n > 0 ? std::wstring(w) : std::wstring());
    }
  }
  if (wargv) LocalFree(wargv);
  if (Path.empty() || Files.empty()) return Usage();
  if (FAILED(OleInitialize(nullptr))) {
    std::fprintf(stderr, "OleInitialize failed\n");
    return 3;
  }
  // The mouse's messages reach a capture only in the foreground: as a user's drag, this one
  // starts in the window that is active.
  Own = CreateWindowExA(WS_EX_TOOLWINDOW, "STATIC", "drag source", WS_POPUP | WS_VISIBLE, 0, 0, 1, 1, nullptr,
                        nullptr, GetModuleHandleA(nullptr), nullptr);
  MoveTo(Path[0]);
  DropSource::HoldKeys();
  DataObject data;
  DropSource source;
  DWORD effect = DROPEFFECT_NONE;
  HRESULT hr = DoDragDrop(&data, &source, DROPEFFECT_COPY, &effect);
  std::printf("result 0x%08lx\neffect %lu\n", static_cast<unsigned long>(hr), static_cast<unsigned long>(effect));
  std::fflush(stdout);
  if (Own) DestroyWindow(Own);
  OleUninitialize();
  return 0;
}
