#include "OpenDlg.h"

#include <windows.h>
#include <commdlg.h>

#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "GdiScope.h"
#include "GlobalMemory.h"
#include "IniProfile.h"
#include "OpenCore.h"
#include "OpenDispatch.h"
#include "PathName.h"
#include "ProgressBar.h"
#include "PreviewCore.h"
#include "ScreenMetrics.h"
#include "Settings.h"
#include "TApplication.h"
#include "OwnWindows.h"
#include "ProgramDialogs.h"
#include "TextFit.h"
#include "Texts.h"
#include "Loader.h"
#include "resource.h"
#include "TOXProgres.h"
#include "tovixutl.h"

namespace {
constexpr int kEdit = IDC_OPEN_NAME;
constexpr int kPreviewCheck = IDC_OPEN_PREVIEW;
constexpr int kPreviewBox = IDC_OPEN_BOX;
constexpr int kCatalogButton = IDC_OPEN_CATALOG;

HWND Dialog = nullptr;

int FilterText(unsigned id, char* buf, int size) { return LoadText(id, buf, size); }

bool LeadByte(unsigned char c) { return IsDBCSLeadByte(c) != 0; }

RECT BoxRect(HWND box) {
  RECT r{0, 0, 0, 0};
  if (box) GetClientRect(box, &r);
  return r;
}

// The receiver of one preview: the bar in the preview box, and the waiting messages let through
// every TUpdateGate::kInterval milliseconds, which is when the hook is re-entered.
class PreviewProgres : public TOXProgres {
 public:
  explicit PreviewProgres(HWND dialog) : DialogWindow(dialog) {}

  int Update(int done, int newTotal) override {
    if (newTotal > 0) Total = newTotal;
    if (cancelled) return -1;
    if (!Gate.Due(done, newTotal)) return 0;
    if (TApplication* app = TApplication::Current()) app->PumpWaitingMessages();
    // Stopped by what came in meanwhile: the bar is not drawn any further.
    if (cancelled) return -1;
    HWND box = GetDlgItem(DialogWindow, kPreviewBox);
    if (!box) return 0;
    RECT r = BoxRect(box);
    int w = ProgressBarPosition(done, Total, r.right - 2);
    if (w != barWidth) {
      if (TWindowDC dc(box); dc) {
        RECT bar{1, 1, w + 1, r.bottom - 1};
        FillRect(dc, &bar, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
      }
      barWidth = static_cast<int16_t>(w);
    }
    return 0;
  }
  void SetText(int) override {}
  void SetText(const char*) override {}
  void Cancel() override { cancelled = true; }

 private:
  HWND DialogWindow;
  TUpdateGate Gate;
  long Total = 1;  // the last positive total
};

// Draws a preview into dc at the centre of the box.
void DrawInto(HDC dc, const RECT& box, const TDib& preview) {
  TGlobalLock<const BITMAPINFO> bi(preview.hInfo);
  TGlobalLock<const BYTE> pixels(bi ? preview.hBits : nullptr);
  if (bi && pixels) {
    HPALETTE fixed = Screen.DisplayBits <= 8 ? FixedPalette : nullptr;
    TSelectedPalette palette(dc, fixed);
    if (fixed) RealizePalette(dc);
    int w = bi->bmiHeader.biWidth, h = bi->bmiHeader.biHeight;
    TPoint at = PreviewOrigin(box.right, box.bottom, w, h);
    SetDIBitsToDevice(dc, at.x, at.y, w, h, 0, 0, 0, h, pixels.get(), bi.get(), DIB_RGB_COLORS);
  }
}

class TDialogPreviewHost : public TPreviewHost {
 public:
  std::string EditText() override {
    char text[256];
    text[0] = 0;
    GetDlgItemTextA(Dialog, kEdit, text, sizeof text);
    return text;
  }
  bool PreviewChecked() override { return IsDlgButtonChecked(Dialog, kPreviewCheck) == BST_CHECKED; }
  void BeginBox() override {
    Box = GetDlgItem(Dialog, kPreviewBox);
    Dc = Box ? GetDC(Box) : nullptr;
    if (!Dc) return;
    Saved = SaveDC(Dc);
    RECT r = BoxRect(Box);
    IntersectClipRect(Dc, 1, 1, r.right - 1, r.bottom - 1);
    RECT inside{1, 1, r.right - 1, r.bottom - 1};
    FillRect(Dc, &inside, GetSysColorBrush(COLOR_WINDOW));
  }
  TOXProgres* NewReceiver() override { return new (std::nothrow) PreviewProgres(Dialog); }
  void DeleteReceiver(TOXProgres* r) override { delete r; }
  int MakePreview(const std::string& name, TOXProgres* receiver, TDib* preview) override {
    RECT r = BoxRect(GetDlgItem(Dialog, kPreviewBox));
    int rc = LoadPreview(name.c_str(), r.right, r.bottom, preview, receiver);
    if (rc == 0 && Screen.DisplayBits <= 8) {
      TDib reduced;
      if (c24bto8b(&reduced.hBits, &reduced.hInfo, preview->hBits, preview->hInfo, nullptr, 0) == 0 &&
          !reduced.Empty() && reduced.ReadSizes())
        *preview = std::move(reduced);
      // Otherwise the true-colour preview is shown as it is.
    }
    return rc;
  }
  void RaiseDialog() override {
    if (Dialog) SetWindowPos(Dialog, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  }
  void DrawPreview(const TDib& preview) override {
    if (Dc) DrawInto(Dc, BoxRect(Box), preview);
  }
  void EndBox() override {
    if (Dc) {
      RestoreDC(Dc, Saved);
      ReleaseDC(Box, Dc);
    }
    Dc = nullptr;
    Box = nullptr;
  }
  void BlankBox() override {
    HWND box = GetDlgItem(Dialog, kPreviewBox);
    if (!box) return;
    TWindowDC dc(box);
    if (!dc) return;
    RECT r = BoxRect(box);
    RECT inside{1, 1, r.right - 1, r.bottom - 1};
    FillRect(dc, &inside, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  }
  void PostCommand(int id) override {
    if (Dialog) PostMessageA(Dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
  }

 private:
  HWND Box = nullptr;
  HDC Dc = nullptr;
  int Saved = 0;
};

TDialogPreviewHost PreviewHost;
TPreviewLoop Preview(PreviewHost);

void PlaceAtCursor(HWND dlg) {
  RECT r;
  GetWindowRect(dlg, &r);
  POINT cursor{0, 0};
  GetCursorPos(&cursor);
  TPlacement p = CentreAtCursor(cursor.x, cursor.y, r.right - r.left, r.bottom - r.top, WorkArea);
  SetWindowPos(dlg, nullptr, p.x, p.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

WNDPROC BoxProc = nullptr;

// The preview box paints its frame, then the preview goes on top, clipped inside the frame.
LRESULT CALLBACK PreviewBoxProc(HWND box, UINT msg, WPARAM wp, LPARAM lp) {
  LRESULT result = CallWindowProcA(BoxProc, box, msg, wp, lp);
  if (msg == WM_PAINT && Preview.HasPreview()) {
    if (TWindowDC dc(box); dc) {
      RECT r = BoxRect(box);
      IntersectClipRect(dc, 1, 1, r.right - 1, r.bottom - 1);
      DrawInto(dc, r, Preview.Shown());
    }
  }
  return result;
}

WNDPROC FolderTextProc = nullptr;

// The folder the list shows, on one line in the static's font and colours, with an ellipsis in
// the middle when it is wider than the static (the system's own static would wrap it at the
// backslashes and show only its first line).
LRESULT CALLBACK FolderTextPaint(HWND text, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_SETTEXT || msg == WM_ENABLE) {
    // The system's static paints at once on these, wrapped: the text is only stored here.
    LRESULT r = msg == WM_SETTEXT ? DefWindowProcA(text, msg, wp, lp) : 0;
    InvalidateRect(text, nullptr, TRUE);
    return r;
  }
  if (msg != WM_PAINT) return CallWindowProcA(FolderTextProc, text, msg, wp, lp);
  TPaintDC dc(text);
  RECT r;
  GetClientRect(text, &r);
  HBRUSH brush = reinterpret_cast<HBRUSH>(
      SendMessageA(GetParent(text), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(static_cast<HDC>(dc)),
                   reinterpret_cast<LPARAM>(text)));
  FillRect(dc, &r, brush ? brush : GetSysColorBrush(COLOR_BTNFACE));
  const int length = GetWindowTextLengthA(text);
  std::string folder(length > 0 ? static_cast<size_t>(length) + 1 : 1, '\0');
  folder.resize(GetWindowTextA(text, &folder[0], static_cast<int>(folder.size())));
  TSelectedObject font(dc, reinterpret_cast<HFONT>(SendMessageA(text, WM_GETFONT, 0, 0)));
  SetBkMode(dc, TRANSPARENT);
  auto measure = [&dc](const char* t, size_t n) {
    SIZE size{0, 0};
    GetTextExtentPoint32A(dc, t, static_cast<int>(n), &size);
    return static_cast<int>(size.cx);
  };
  const std::string shown = FitTextMiddle(folder, r.right, measure);
  DrawTextA(dc, shown.c_str(), static_cast<int>(shown.size()), &r, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX);
  return 0;
}

UINT_PTR CALLBACK OPENDLGHOOK(HWND dlg, UINT msg, WPARAM wp, LPARAM) {
  switch (msg) {
    case WM_INITDIALOG:
      Preview.Start();
      Dialog = dlg;
      // Keyboard navigation keeps working while a preview lets messages through.
      if (TApplication* app = TApplication::Current()) app->RegisterModeless(dlg);
      if (HWND box = GetDlgItem(dlg, kPreviewBox))
        BoxProc = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrA(box, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(PreviewBoxProc)));
      if (HWND text = GetDlgItem(dlg, IDC_OPEN_DIRTEXT)) {
        FolderTextProc = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrA(text, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(FolderTextPaint)));
        InvalidateRect(text, nullptr, TRUE);
      }
      PlaceAtCursor(dlg);
      return 0;
    case WM_COMMAND: {
      if (!Dialog) return 0;  // the system dialog fills the edit before it is set up
      int id = LOWORD(wp), code = HIWORD(wp);
      if (id == IDOK || id == IDCANCEL) return Preview.OkOrCancel(id) ? 1 : 0;
      if (id == kEdit && code == EN_CHANGE) Preview.TextChanged();
      else if (id == kPreviewCheck) Preview.PreviewClicked();
      else if (id == kCatalogButton) {
        SetDlgItemTextA(dlg, kEdit, CatalogSentinel);
        PostMessageA(dlg, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
      }
      return 0;
    }
    default:
      return 0;
  }
}

void ForgetDialog() {
  if (Dialog)
    if (TApplication* app = TApplication::Current()) app->UnregisterModeless(Dialog);
  Dialog = nullptr;
}
}  // namespace

void CmFileOpen(HWND owner) {
  if (Dialog) {
    SetWindowPos(Dialog, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    return;
  }
  static std::string filters;
  filters = BuildFilterList(FirstLoader(), FilterText);
  std::string lastDir = ReadProfileString(Profile(), "History", "LastDir", "", kPathBytes);
  // Room for a whole path: the chosen name must never be cut off.
  char file[kPathBytes];
  file[0] = 0;
  Preview.FreePreview();
  char title[128];
  LoadText(IDS_OPENTITLE, title, sizeof title);

  OPENFILENAMEA ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = owner;
  ofn.hInstance = GetModuleHandleA(nullptr);
  ofn.lpstrFilter = filters.c_str();
  ofn.nFilterIndex = 2;
  ofn.lpstrFile = file;
  ofn.nMaxFile = sizeof file;
  ofn.lpstrInitialDir = lastDir.empty() ? nullptr : lastDir.c_str();
  ofn.lpstrTitle = title;
  ofn.lpstrDefExt = "*";
  // The dialog is the old style with our template; without OFN_LONGNAMES it would report long
  // names by their short aliases, which would then reach captions, recent files and LastDir.
  ofn.Flags = OFN_ENABLETEMPLATE | OFN_ENABLEHOOK | OFN_HIDEREADONLY | OFN_LONGNAMES;
  ofn.lpTemplateName = Settings.Japanese ? "OPENDLGJ" : "OPENDLG";
  ofn.lpfnHook = OPENDLGHOOK;

  BOOL chosen = GetOpenFileNameA(&ofn);
  ForgetDialog();
  if (chosen) {
    TOpenChoice choice = InterpretChoice(file, LeadByte);
    if (choice.catalog) {
      HoldQueue();
      OpenCatalogOf(choice.open.c_str());
      ReleaseQueue();
    } else {
      OpenByName(choice.open.c_str(), 0);
    }
    Profile().Write("History", "LastDir", choice.lastDir.c_str());
  } else if (DWORD err = CommDlgExtendedError()) {
    char format[128], text[160];
    LoadText(IDS_DLGERROR, format, sizeof format);
    std::snprintf(text, sizeof text, format, (long)err);
    ShowCaution(text);
  }
  Preview.FreePreview();
}

namespace {
// Command 101 of every window (TProgramWin) shows this dialog.
struct TOpenDialogInstaller {
  TOpenDialogInstaller() { InstallProgramDialog(TProgramDialog::Open, CmFileOpen); }
} InstallOpenDialog;
}  // namespace
