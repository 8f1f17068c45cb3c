/*
 * Lists an archive's members in a multi-selection list box and opens the chosen ones by name, as
 * pictures or as text. SetupWindow makes the buttons and calls Fill, which turns the entry block
 * into tabbed lines and sizes the window to them; OpenSelected later cuts the member path back out
 * of those lines. Closing goes by way of a WM_CLOSE posted to the owner window, and the running
 * and closePending fields hold it off while members are being opened.
 */
#include "TArcDlg.h"

#include <algorithm>
#include <string>
#include <vector>

#include "ArcHost.h"
#include "GdiScope.h"
#include "LoadErrDlg.h"
#include "LoadError.h"
#include "Messages.h"
#include "OpenCore.h"
#include "OwnWindows.h"
#include "ScreenMetrics.h"
#include "TApplication.h"
#include "PictureGeometry.h"
#include "TBrowserWin.h"
#include "TOXArc.h"
#include "TPictureWin.h"
#include "resource.h"

namespace {
SIZE TextSize(HDC dc, const std::string& s) {
  SIZE size{0, 0};
  GetTextExtentPoint32A(dc, s.c_str(), static_cast<int>(s.size()), &size);
  return size;
}

// Rounds up for a non-negative a: CeilDiv(10, 4) is 13 / 4 = 3. A divisor of zero or less gives a
// back unchanged.
int CeilDiv(int a, int b) { return b > 0 ? (a + b - 1) / b : a; }

// Placed in the cascade the picture windows use, from the screen's origin.
TPlacement CascadePlace() {
  int n = CascadeIndex, x, y;
  CascadePosition(n, CascadeStep, TWorkArea{0, 0, 0, 0}, x, y);
  CascadeIndex = (n + 1) & 31;
  // The size is provisional: Fill replaces it once it has measured the text.
  return {x, y, 200, 300};
}
}  // namespace

DEFINE_RESPONSE_TABLE(TArcDlg, TListToolWin)
  EV_MESSAGE(WM_CLOSE, EvClose),
  EV_MESSAGE(WM_ACTIVATE, EvActivate),
  EV_MESSAGE(WM_SETFOCUS, EvSetFocus),
  EV_COMMAND(CM_FILECLOSE, CmCloseArchive),
  EV_COMMAND(IDC_ARC_CLOSE, CmCloseArchive),
  EV_COMMAND(IDC_ARC_OPEN, CmOpen),
  EV_COMMAND(IDC_ARC_OPENASTEXT, CmOpenAsText),
  EV_NOTIFY(IDC_ARC_LIST, EvListNotify),
END_RESPONSE_TABLE;

TArcDlg::TArcDlg(TOXArc* arc, TWindow* owner, const char* title, HGLOBAL entries)
    : TListToolWin(owner, title, nullptr, IDC_ARC_LIST, CascadePlace()), Arc(arc), Owner(owner), Entries(entries) {
  Attr.Style |= WS_VISIBLE;
  // Several members are selected and opened at once, listed by name, in a plain border.
  ListStyle = WS_BORDER | LBS_EXTENDEDSEL | LBS_MULTIPLESEL | LBS_SORT;
  ListExStyle = 0;
}

void TArcDlg::SetupWindow() {
  TListToolWin::SetupWindow();
  AddButton(IDC_ARC_OPEN, "", true);
  AddButton(IDC_ARC_OPENASTEXT, "", false);
  AddButton(IDC_ARC_CLOSE, "", false);
  ButtonRow = {IDC_ARC_OPEN, IDC_ARC_OPENASTEXT, IDC_ARC_CLOSE};
  Fill();
  EnableWindow(GetDlgItem(HWindow, IDC_ARC_OPENASTEXT), FALSE);
  SetButtonText(IDC_ARC_OPEN, IDS_ARC_OPENALL);
  SetButtonText(IDC_ARC_OPENASTEXT, IDS_ARC_OPENASTEXT);
  SetButtonText(IDC_ARC_CLOSE, IDS_ARC_CLOSE);
  if (SendMessageA(List.Handle(), LB_GETCOUNT, 0, 0) > 0) {
    SendMessageA(List.Handle(), LB_SETSEL, TRUE, 0);
    SendMessageA(List.Handle(), LB_SETCARETINDEX, 0, FALSE);
  }
  // On an untouched window lastSelected is -1, so this call sets the buttons even for an empty
  // archive, where the count is 0.
  AfterCommand();
  Focus = List.Handle();
  if (TApplication* app = TApplication::Current()) app->RegisterModeless(HWindow, true);
}

void TArcDlg::CleanupWindow() {
  if (TApplication* app = TApplication::Current()) app->UnregisterModeless(HWindow);
  TListToolWin::CleanupWindow();
}

// Remembers which child had the focus as the window goes inactive, so that EvSetFocus can hand it
// back. A focus outside this window is ignored.
LRESULT TArcDlg::EvActivate(WPARAM wp, LPARAM lp) {
  if (LOWORD(wp) == WA_INACTIVE) {
    HWND focus = GetFocus();
    if (focus && IsChild(HWindow, focus)) Focus = focus;
  }
  return TListToolWin::EvActivate(wp, lp);
}

// The window's own focus goes on to the control that had it, the list at first.
LRESULT TArcDlg::EvSetFocus(WPARAM, LPARAM) {
  if (Focus && IsWindow(Focus) && IsChild(HWindow, Focus)) SetFocus(Focus);
  return 0;
}

// Goes over the entries twice: the first pass measures the widest path, size and method, the
// second adds the lines, whose tabs land on stops worked out from those widths.
void TArcDlg::Fill() {
  SendMessageA(List.Handle(), LB_RESETCONTENT, 0, 0);
  std::vector<ArchiveEntry> entries = ReadEntries(Entries);
  int extent = 0, height = 0;
  {
    TWindowDC dc(List.Handle());
    if (!dc) {
      Layout();
      return;
    }
    TSelectedObject font(dc, UiFont);
    // Tab stops count in quarters of this base width, hence the factors of 4 below.
    const int base = LOWORD(GetDialogBaseUnits());
    int nameW = 0, sizeW = 0, methodW = 0;
    const SIZE space = TextSize(dc, " ");
    for (const ArchiveEntry& e : entries) {
      nameW = std::max<int>(nameW, TextSize(dc, std::string(e.path) + e.filename).cx);
      sizeW = std::max<int>(sizeW, TextSize(dc, std::to_string(e.size)).cx);
      methodW = std::max<int>(methodW, TextSize(dc, e.method).cx);
    }
    // Two tab stops (dialog units): after the name and the size field, and after the size.
    INT stops[2];
    // With nameW 120, sizeW 40 and base 8, the first stop is 640 / 8 + 4 = 84 and the second 84 +
    // 160 / 8 + 4 = 108.
    stops[0] = CeilDiv((nameW + sizeW) * 4, base) + 4;
    stops[1] = stops[0] + CeilDiv(sizeW * 4, base) + 4;
    SendMessageA(List.Handle(), LB_SETTABSTOPS, 2, reinterpret_cast<LPARAM>(stops));
    // Back to pixels, rounded up: a second stop of 108 with base 8 gives 867 / 4 = 216, to which
    // one base width and the widest method are added.
    extent = (stops[1] * base + 3) / 4 + base + methodW;
    SendMessageA(List.Handle(), LB_SETHORIZONTALEXTENT, static_cast<WPARAM>(extent), 0);

    for (const ArchiveEntry& e : entries) {
      std::string line = std::string(e.path) + e.filename + '\t';
      const std::string size = std::to_string(e.size);
      // Right-aligned in the size field.
      for (int w = TextSize(dc, size).cx; w < sizeW && space.cx > 0; w += space.cx) line += ' ';
      line += size + '\t' + e.method;
      LRESULT i = SendMessageA(List.Handle(), LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
      // A negative answer means the line was not added, so it counts for no height.
      if (i >= 0) height += static_cast<int>(SendMessageA(List.Handle(), LB_GETITEMHEIGHT, static_cast<WPARAM>(i), 0));
    }
    height += 2 * space.cy;
  }

  const int workW = WorkArea.right - WorkArea.left, workH = WorkArea.bottom - WorkArea.top;
  int w = extent + 2 * Screen.FrameWidth + Screen.VScrollWidth + 4;
  // The lower bound is applied last and wins over the limit of half the work area.
  w = std::max(std::min(w, workW / 2), 2 * GetSystemMetrics(SM_CXMIN));
  int h = height + 2 * Screen.FrameHeight + Screen.CaptionHeight + Screen.HScrollHeight + 4;
  h = std::max(std::min(h, workH * 2 / 3), 3 * GetSystemMetrics(SM_CYMIN));
  SetWindowPos(HWindow, nullptr, 0, 0, w, h, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  Layout();
}

// The buttons follow the selection: "OPEN" with members selected, "OPEN ALL" without.
void TArcDlg::AfterCommand() {
  if (!HWindow || !List.Handle()) return;
  LRESULT n = SendMessageA(List.Handle(), LB_GETSELCOUNT, 0, 0);
  int count = n == LB_ERR ? 0 : static_cast<int>(n);
  // The buttons are touched only when the count has changed.
  if (count != lastSelected) {
    SetButtonText(IDC_ARC_OPEN, count ? IDS_ARC_OPEN : IDS_ARC_OPENALL);
    EnableWindow(GetDlgItem(HWindow, IDC_ARC_OPENASTEXT), count != 0);
    lastSelected = count;
  }
}

void TArcDlg::CmCloseArchive() {
  // Posted, not sent: the owner's handler deletes the archive and this dialog with it, so the
  // current method has to finish first.
  if (Owner && Owner->GetHandle()) PostMessageA(Owner->GetHandle(), WM_CLOSE, 0, 0);
  AfterCommand();
}

void TArcDlg::CmOpen() {
  // With nothing selected, index -1 makes LB_SETSEL select every line, which is what "open all"
  // means here.
  if (SendMessageA(List.Handle(), LB_GETSELCOUNT, 0, 0) == 0) SendMessageA(List.Handle(), LB_SETSEL, TRUE, -1);
  OpenSelected(false);
}

void TArcDlg::CmOpenAsText() { OpenSelected(true); }

void TArcDlg::EvListNotify(UINT code) {
  if (code == LBN_DBLCLK)
    CmOpen();
  else
    AfterCommand();
}

// Asks for the first selected line afresh on each round instead of keeping a list of indices,
// because opening a member can let messages through that change the selection or close the window.
void TArcDlg::OpenSelected(bool asText) {
  // A counter, not a flag: if a second command starts during an open, just the outermost run acts
  // on closePending.
  ++running;
  for (;;) {
    if (!HWindow || !List.Handle()) break;
    int index = -1;
    if (SendMessageA(List.Handle(), LB_GETSELITEMS, 1, reinterpret_cast<LPARAM>(&index)) != 1 || index < 0) break;
    // The list box sorts its lines, so an index does not lead back to the entry block; the path
    // has to come from the line itself.
    LRESULT len = SendMessageA(List.Handle(), LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
    std::string text(len > 0 ? static_cast<size_t>(len) : 0, '\0');
    if (len > 0)
      SendMessageA(List.Handle(), LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&text[0]));
    // The path ends at the first character below 32, which is the tab Fill put before the size.
    // The unsigned cast keeps the bytes of double-byte names from counting as negative.
    size_t end = 0;
    while (end < text.size() && static_cast<unsigned char>(text[end]) >= 32) ++end;
    text.resize(end);
    std::string path = Arc->Title();
    if (text.empty() || text[0] != '\\') path += '\\';
    path += text;
    // Deselected before the open, so a member that fails is not picked again and the loop moves
    // on.
    SendMessageA(List.Handle(), LB_SETSEL, FALSE, index);
    if (path.size() >= kMaxArchivePath)
      ReportLoadError(ReadError, path.c_str());
    else if (asText)
      OpenAsText(path.c_str());
    else
      OpenByName(path.c_str(), 0);
  }
  --running;
  AfterCommand();
  // The owner's EvClose put off a close that came during the loop; it is posted again once no run
  // is left.
  if (closePending && !running && Owner && Owner->GetHandle()) {
    closePending = false;
    PostMessageA(Owner->GetHandle(), WM_CLOSE, 0, 0);
  }
}

// The member's bytes go to a text browser owned by the archive's window, titled with the path.
void TArcDlg::OpenAsText(const char* path) {
  int error = 0;
  HGLOBAL text = ReadBrowserText(path, &error);
  if (!text)
    ReportLoadError(error, path);
  else if (!OpenTextBrowser(Owner, path, text, true))
    ReportLoadError(WindowError, path);
}

// The close box closes the archive, which takes the dialog with it.
LRESULT TArcDlg::EvClose(WPARAM, LPARAM) {
  if (Owner && Owner->GetHandle())
    PostMessageA(Owner->GetHandle(), WM_CLOSE, 0, 0);
  else
    return DefaultProcessing();
  return 0;
}
