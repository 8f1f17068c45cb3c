// The catalog window: the pictures and archives of one directory as a grid of thumbnails with
// their names, read from the directory's catalog file and brought up to date by a scan; filtered,
// sorted, with a selection moved by mouse and keys, opening a file on a double click or Enter.
// Its window class is the file windows' "TovixFile", so that activation hand-over, Ctrl+Tab and
// broadcasts to file windows include catalogs.
#pragma once

#include <windows.h>

#include <string>

#include "CatalogFile.h"
#include "CatalogGrid.h"
#include "CatalogScan.h"
#include "TSmartMenuWin.h"
#include "WindowClasses.h"

class TOXCatalogWin : public TSmartMenuWin {
 public:
  // Reads the catalog file and scans the directory; Create() then shows the window.
  TOXCatalogWin(TWindow* parent, const char* directory);
  ~TOXCatalogWin() override;

  const char* MenuResourceName() override;

 protected:
  const char* GetClassName() const override { return kFileClass; }
  void SetupWindow() override;
  void CleanupWindow() override;

 private:
  // Cell size from the catalog font.
  void MeasureCells();
  void LoadCatalogFile();
  // Scans the directory and sorts; false when a scan was already running.
  bool UpdateCatalog();
  void Sort();
  // The window's size and place for the grid (at construction and on Update while the window
  // sizes itself), kept in the work area.
  TPlacement StartPlacement();
  void Layout();
  int UsableWidth() const;
  // Frames and opening, outside painting (the scroll position is the window origin).
  void DrawFrame(int index, int kind);
  void Select(int index);
  void OpenItem(int index);
  void ScrollIntoView(int index);
  void Save(bool quiet);

  LRESULT EvPaint(WPARAM, LPARAM);
  LRESULT EvSize(WPARAM, LPARAM);
  LRESULT EvClose(WPARAM, LPARAM);
  LRESULT EvActivate(WPARAM, LPARAM);
  LRESULT EvPaletteChanged(WPARAM, LPARAM);
  LRESULT EvLButtonDown(WPARAM, LPARAM);
  LRESULT EvLButtonDblClk(WPARAM, LPARAM);
  LRESULT EvKeyDown(WPARAM, LPARAM);
  LRESULT EvInitMenuPopup(WPARAM, LPARAM);
  LRESULT EvSettingsChanged(WPARAM, LPARAM);
  void OnDpiChanged(const RECT& suggested) override;
  LRESULT EvActivated(WPARAM, LPARAM);
  void CmClose();
  void CmSave();
  void CmUpdate();
  void CmView(UINT id);
  void CmSort(UINT id);
  int IndexAt(LPARAM lp) const;

  std::string Directory;  // with its trailing backslash
  CatalogList Items;      // the visible items first, in display order, then the others
  CatalogGrid Grid;
  int TextHeight = 16;
  int ViewMask = 3;
  CatalogSortMode SortMode = kSortName;
  int Selection = -1;
  bool Exists = false;    // the catalog file was read or written
  bool Modified = false;  // the list differs from the catalog file
  bool SaveRefused = false;  // "Can't open" was shown: closing does not show it again
  bool Scanning = false;
  bool RescanPending = false;
  bool ClosePending = false;
  int Opening = 0;        // opens in progress (they let messages through)
  bool InLayout = false;
  int LastWidth = 0, LastHeight = 0;
  DECLARE_RESPONSE_TABLE(TOXCatalogWin);
};

// Makes the catalog window of a directory, owned by the main window.
void OpenCatalog(const char* directory);
