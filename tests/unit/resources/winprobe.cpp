// Loads resources from its own module the way the program does and reports what differs.
// Run under Wine by CTest in the Windows tree; exit code 0 when everything matched.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "resource.h"

static int failures = 0;

// A failed check is printed and counted but does not stop the run, so the later checks still
// report.
static void Check(bool ok, const char* what) {
  if (!ok) {
    std::printf("FAIL: %s\n", what);
    ++failures;
  }
}

// The length -1 makes the returned count include the terminating null, so one is taken off: five
// characters give n = 6 and a string of 5. A failed conversion returns 0 and gives an empty
// string.
static std::wstring Wide(const char* utf8) {
  wchar_t buf[256];
  int n = MultiByteToWideChar(CP_UTF8, 0, utf8, -1, buf, 256);
  return std::wstring(buf, n > 0 ? n - 1 : 0);
}

// LoadStringW returns the length without the null, and 0 for an id with no string, so an absent
// string reads as empty; the "absent" checks in main rest on this.
static std::wstring Text(UINT id) {
  wchar_t buf[256];
  int n = LoadStringW(GetModuleHandleW(nullptr), id, buf, 256);
  return std::wstring(buf, n > 0 ? n : 0);
}

static std::wstring ItemText(HMENU m, UINT pos) {
  wchar_t buf[128];
  int n = GetMenuStringW(m, pos, buf, 128, MF_BYPOSITION);
  return std::wstring(buf, n > 0 ? n : 0);
}

int main() {
  HINSTANCE inst = GetModuleHandleA(nullptr);

  // Strings: English, Japanese from the UTF-8 sources, padding, and absent partners.
  Check(Text(IDS_APPNAME) == L"Tovix", "text 1024");
  Check(Text(IDS_LOADERROR(0)) == L"            :", "text 2048");
  Check(Text(IDS_NEEDCOLORS + 1) == Wide("Tovixは256色以上表示できる環境を必要とします。"), "text 1049");
  Check(Text(IDS_LOADERROR(5) + 1) == Wide("メモリｰエラｰ:"), "text 2059");
  Check(Text(IDS_UNDO_FMT) == L"Undo %s\tAlt+BS", "text 1586");
  Check(Text(IDS_CONCAT_DIRECTION + 1) == Wide("接続の方向"), "text 1741");
  Check(Text(IDS_CONCAT_DIRECTION).empty(), "text 1740 absent");
  Check(Text(IDS_CANTOPEN + 1).empty(), "text 1031 absent");

  // Menus by name.
  HMENU m1j = LoadMenuA(inst, "MENU_1J");
  Check(m1j != nullptr, "MENU_1J loads");
  if (m1j) {
    Check(GetMenuItemCount(m1j) == 7, "MENU_1J has seven popups");
    Check(ItemText(m1j, 0) == Wide("ﾌｧｲﾙ(&F)"), "MENU_1J File popup text");
    // Popup handles belong to the menu that holds them, so DestroyMenu on m1j releases these too.
    HMENU file = GetSubMenu(m1j, 0), edit = GetSubMenu(m1j, 1), view = GetSubMenu(m1j, 2);
    Check(file && GetMenuItemID(file, 0) == CM_FILEOPEN, "first File item is Open");
    Check(file && GetMenuItemID(file, 7) == CM_EXIT, "Exit id");
    Check(edit && (GetMenuState(edit, CM_UNDO, MF_BYCOMMAND) & MF_GRAYED), "Undo grayed");
    Check(view && GetSubMenu(view, 7) && GetMenuItemID(GetSubMenu(view, 7), 0) == CM_ZOOM_X05,
          "Magnific popup");
    DestroyMenu(m1j);
  }
  HMENU m2 = LoadMenuA(inst, "menu_2");  // names compare without regard to case
  Check(m2 != nullptr, "MENU_2 loads");
  if (m2) {
    Check(GetSubMenu(m2, 3) == nullptr && (GetMenuState(m2, 3, MF_BYPOSITION) & MF_GRAYED),
          "MENU_2 Image is a grayed item");
    HMENU view = GetSubMenu(m2, 2);
    Check(view && GetMenuItemID(view, 7) == CM_MAGNIFICGRAYED, "MENU_2 Magnific item 65535");
    DestroyMenu(m2);
  }

  // Accelerators.
  HACCEL acc = LoadAcceleratorsA(inst, "MENU_1");
  // With a null table and a count of 0 the call copies nothing and returns the number of entries.
  Check(acc != nullptr && CopyAcceleratorTableA(acc, nullptr, 0) == 16, "16 accelerators");

  // Bitmaps, icons, cursors.
  struct { const char* name; int w, h, bpp; } bitmaps[] = {
      {"bmTitle", 324, 163, 4}, {"bmTitleMask", 324, 163, 1}, {"bmEye", 48, 16, 4},
      {"bmZoomDown", 12, 8, 4}, {"bmArchive", 56, 64, 1},
  };
  for (auto& b : bitmaps) {
    // LR_CREATEDIBSECTION keeps the bit depth stored in the resource instead of converting to the
    // display's, so bpp can be compared. Sizes of 0 without LR_DEFAULTSIZE take the resource's own
    // width and height.
    HANDLE h = LoadImageA(inst, b.name, IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION);
    DIBSECTION ds = {};
    // GetObjectA fills a whole DIBSECTION only for a DIB section; for other bitmaps it returns a
    // smaller size and the check fails.
    bool ok = h && GetObjectA(h, sizeof ds, &ds) == sizeof ds && ds.dsBm.bmWidth == b.w &&
              ds.dsBm.bmHeight == b.h && ds.dsBm.bmBitsPixel == b.bpp;
    Check(ok, b.name);
    if (h) DeleteObject(h);
  }
  Check(LoadIconA(inst, MAKEINTRESOURCEA(IDI_TOVIX)) != nullptr, "icon 1");
  Check(LoadIconA(inst, MAKEINTRESOURCEA(IDI_BROWSER)) != nullptr, "icon 2");
  for (const char* name : {"HandCursor", "GripCursor"}) {
    HCURSOR c = LoadCursorA(inst, name);
    ICONINFO ii = {};
    bool ok = c && GetIconInfo(c, &ii) && ii.xHotspot == 7 && ii.yHotspot == 7;
    Check(ok, name);
    // GetIconInfo makes new bitmaps that the caller must delete; ii starts zeroed, so nothing is
    // deleted when the call was skipped.
    if (ii.hbmMask) DeleteObject(ii.hbmMask);
    if (ii.hbmColor) DeleteObject(ii.hbmColor);
  }

  std::printf("%s\n", failures ? "resources: failures" : "resources: ok");
  return failures ? 1 : 0;
}
