#include "TDConcat.h"

#include <string>

#include "GdiScope.h"
#include "HelpTopics.h"
#include "OwnWindows.h"
#include "Settings.h"
#include "TOXFile.h"
#include "TPictureWin.h"
#include "Texts.h"
#include "WindowClasses.h"
#include "resource.h"

namespace {
// Drawn once the dialog and its controls have painted: the preview lies on the frame control.
constexpr UINT UM_DRAWPREVIEW = WM_USER + 0x110;
constexpr int kCaptionChars = 63;  // what a list shows of a caption

std::string CaptionOf(HWND h) {
  char text[kCaptionChars + 1] = "";
  GetWindowTextA(h, text, sizeof text);
  return text;
}

TPictureWin* PictureWindowOf(HWND h) { return dynamic_cast<TPictureWin*>(TWindow::FromHandle(h)); }

int DepthOf(TPictureWin* w) { return w && w->Picture ? w->Picture->origBitCount() : -1; }

// Adds the window's caption, cut as the list shows it, and keeps the window with the entry: a
// cut caption cannot find its window again.
LRESULT AddWindow(HWND list, HWND h) {
  const LRESULT i = SendMessageA(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(CaptionOf(h).c_str()));
  if (i >= 0) SendMessageA(list, CB_SETITEMDATA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(h));
  return i;
}
}  // namespace

DEFINE_RESPONSE_TABLE(TDConcat, TDialog)
  EV_COMMAND(IDC_CONCAT_VERTICAL, CmDirection),
  EV_COMMAND(IDC_CONCAT_HORIZONTAL, CmDirection),
  EV_COMMAND(IDC_CONCAT_HELP, CmHelp),
  EV_NOTIFY(IDC_CONCAT_FIRST, EvFirstNotify),
  EV_NOTIFY(IDC_CONCAT_SECOND, EvSecondNotify),
  EV_MESSAGE(WM_PAINT, EvPaint),
  EV_MESSAGE(UM_DRAWPREVIEW, EvDrawPreview),
END_RESPONSE_TABLE;

TDConcat::TDConcat(TPictureWin* picture) : TDialog(picture, "CONCATE_DLG"), Picture(picture) {}

void TDConcat::SetupWindow() {
  TDialog::SetupWindow();
  if (Settings.Japanese) {
    const struct {
      int id;
      unsigned text;
    } texts[] = {{IDC_CONCAT_DIRECTION, IDS_CONCAT_DIRECTION},
                 {IDC_CONCAT_VERTICAL, IDS_CONCAT_VERTICAL},
                 {IDC_CONCAT_HORIZONTAL, IDS_CONCAT_HORIZONTAL}};
    for (const auto& t : texts) {
      char text[64];
      // Setting the lowest bit turns an even string number into the odd one after it, as 100 into
      // 101. When the text cannot be loaded, the control keeps the one from the dialog resource.
      if (LoadText(t.text | 1, text, sizeof text)) SetDlgItemTextA(HWindow, t.id, text);
    }
  }
  CheckRadioButton(HWindow, IDC_CONCAT_VERTICAL, IDC_CONCAT_HORIZONTAL, IDC_CONCAT_VERTICAL);
  FillFirst();
  // FillSecond filters by the depth of FirstWindow, so this must be set before it runs.
  FirstWindow = Picture;
  FillSecond();
}

bool TDConcat::Horizontal() const { return IsDlgButtonChecked(HWindow, IDC_CONCAT_HORIZONTAL) == BST_CHECKED; }

// Every picture window, in window-list order; this window's caption selected.
void TDConcat::FillFirst() {
  HWND list = GetDlgItem(HWindow, IDC_CONCAT_FIRST);
  SendMessageA(list, CB_RESETCONTENT, 0, 0);
  for (HWND h = FindOwnWindow(kPictureClass); h; h = FindNextOwnWindow(h, kPictureClass)) {
    const LRESULT i = AddWindow(list, h);
    if (i >= 0 && Picture && h == Picture->GetHandle()) SendMessageA(list, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
  }
}

// The picture windows of the first one's depth; the first of them that is not it selected.
void TDConcat::FillSecond() {
  HWND list = GetDlgItem(HWindow, IDC_CONCAT_SECOND);
  SendMessageA(list, CB_RESETCONTENT, 0, 0);
  SecondWindow = nullptr;
  const int depth = DepthOf(FirstWindow);
  for (HWND h = FindOwnWindow(kPictureClass); h; h = FindNextOwnWindow(h, kPictureClass)) {
    TPictureWin* w = PictureWindowOf(h);
    if (!w || DepthOf(w) != depth) continue;
    const LRESULT i = AddWindow(list, h);
    if (i >= 0 && !SecondWindow && w != FirstWindow) {
      SecondWindow = w;
      SendMessageA(list, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
    }
  }
}

// The window of the selected entry while it is still one of our picture windows, else null.
TPictureWin* TDConcat::SelectedWindow(int comboId) const {
  HWND list = GetDlgItem(HWindow, comboId);
  const LRESULT i = SendMessageA(list, CB_GETCURSEL, 0, 0);
  if (i == CB_ERR) return nullptr;
  const LRESULT data = SendMessageA(list, CB_GETITEMDATA, static_cast<WPARAM>(i), 0);
  if (data == CB_ERR || !data) return nullptr;
  const HWND h = reinterpret_cast<HWND>(data);
  for (HWND own = FindOwnWindow(kPictureClass); own; own = FindNextOwnWindow(own, kPictureClass))
    if (own == h) return PictureWindowOf(h);
  return nullptr;
}

void TDConcat::CmOk() {
  // The lists and buttons are read before the base class handles OK, while the dialog's controls
  // are certain to exist. Either window may come out null.
  ChosenFirst = SelectedWindow(IDC_CONCAT_FIRST);
  ChosenSecond = SelectedWindow(IDC_CONCAT_SECOND);
  ChosenHorizontal = Horizontal();
  TDialog::CmOk();
}

void TDConcat::CmDirection() { DrawPreview(); }

// The help file and its viewer come with the help subsystem.
void TDConcat::CmHelp() { ShowHelp(kHelpContext, HELPCTX_CONCAT); }

void TDConcat::EvFirstNotify(UINT code) {
  if (code != CBN_SELCHANGE) return;
  FirstWindow = SelectedWindow(IDC_CONCAT_FIRST);
  // A new first picture may have another depth, so the second list is rebuilt, and with it
  // SecondWindow, before the preview uses them.
  FillSecond();
  DrawPreview();
}

void TDConcat::EvSecondNotify(UINT code) {
  if (code != CBN_SELCHANGE) return;
  SecondWindow = SelectedWindow(IDC_CONCAT_SECOND);
  DrawPreview();
}

LRESULT TDConcat::EvPaint(WPARAM, LPARAM) {
  PostMessageA(HWindow, UM_DRAWPREVIEW, 0, 0);
  return DefaultProcessing();
}

LRESULT TDConcat::EvDrawPreview(WPARAM, LPARAM) {
  DrawPreview();
  return 0;
}

namespace {
// A picture's thumbnail at (x, y), or the rectangle when it has none.
void DrawThumbnail(HDC dc, TPictureWin* w, int x, int y, RECT stand) {
  TOXFile* f = w ? w->Picture : nullptr;
  HBITMAP thumb = f ? *f->GetIcon() : nullptr;
  if (!thumb) {
    Rectangle(dc, stand.left, stand.top, stand.right, stand.bottom);
    return;
  }
  TMemoryDC mem(dc);
  TSelectedPalette palette(dc, f->hPalette);
  if (f->hPalette) RealizePalette(dc);
  TSelectedObject bitmap(mem, thumb);
  BitBlt(dc, x, y, f->iconWidth, f->iconHeight, mem, 0, 0, SRCCOPY);
}

void Polyline3(HDC dc, int x0, int y0, int x1, int y1, int x2, int y2) {
  POINT p[3] = {{x0, y0}, {x1, y1}, {x2, y2}};
  Polyline(dc, p, 3);
}

// The thumbnail's size (made first when needed), 0 without a picture.
SIZE IconSizeOf(TPictureWin* w) {
  if (!w || !w->Picture) return SIZE{0, 0};
  w->Picture->GetIcon();
  return SIZE{w->Picture->iconWidth, w->Picture->iconHeight};
}
}  // namespace

// The two thumbnails in the chosen arrangement on a white box, with lines from each to its list.
void TDConcat::DrawPreview() {
  if (!FirstWindow) FirstWindow = SelectedWindow(IDC_CONCAT_FIRST);
  if (!SecondWindow) SecondWindow = SelectedWindow(IDC_CONCAT_SECOND);
  HWND box = GetDlgItem(HWindow, IDC_CONCAT_PREVIEW);
  if (!box) return;
  RECT r;
  GetWindowRect(box, &r);
  const int w = r.right - r.left, h = r.bottom - r.top;
  TWindowDC dc(box);
  if (!dc) return;
  HRGN clip = CreateRectRgn(1, 1, w - 1, h - 1);
  SelectClipRgn(dc, clip);
  {
    TSelectedObject pen(dc, GetStockObject(NULL_PEN));
    TSelectedObject brush(dc, GetStockObject(WHITE_BRUSH));
    Rectangle(dc, 0, 0, w + 1, h + 1);
    SelectObject(dc, GetStockObject(BLACK_PEN));
    SelectObject(dc, GetStockObject(GRAY_BRUSH));
    const bool vertical = IsDlgButtonChecked(HWindow, IDC_CONCAT_VERTICAL) == BST_CHECKED;
    const SIZE i1 = IconSizeOf(FirstWindow), i2 = IconSizeOf(SecondWindow);
    if (vertical) {
      DrawThumbnail(dc, FirstWindow, (w - i1.cx) / 2, h / 2 - i1.cy, RECT{w / 4, h / 7, 3 * w / 4, 3 * h / 7});
      DrawThumbnail(dc, SecondWindow, (w - i2.cx) / 2, h / 2, RECT{w / 4, 4 * h / 7, 3 * w / 4, 6 * h / 7});
      Polyline3(dc, w / 2, h / 4, w / 2, h / 8, w, h / 8);
      Polyline3(dc, w / 2, 3 * h / 4, w / 2, 7 * h / 8, w, 7 * h / 8);
    } else if (Horizontal()) {
      DrawThumbnail(dc, FirstWindow, w / 2 - i1.cx, (h - i1.cy) / 2, RECT{w / 7, h / 4, 3 * w / 7, 3 * h / 4});
      DrawThumbnail(dc, SecondWindow, w / 2, (h - i2.cy) / 2, RECT{4 * w / 7, h / 4, 6 * w / 7, 3 * h / 4});
      Polyline3(dc, w / 4, 3 * h / 8, w / 4, h / 8, w, h / 8);
      Polyline3(dc, 3 * w / 4, 5 * h / 8, 3 * w / 4, 7 * h / 8, w, 7 * h / 8);
    }
  }
  SelectClipRgn(dc, nullptr);
  DeleteObject(clip);
}
