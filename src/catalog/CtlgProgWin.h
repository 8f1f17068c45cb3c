// The catalog's scan window ("Catalog..", always on top): the scan bar, the cell of the picture
// item made last, the bar of the file being read and the Stop button; and the progress receiver
// the preview loader reports to during a scan.
#pragma once

#include <windows.h>

#include "TFrameWindow.h"
#include "TOXProgres.h"
#include "WindowClasses.h"

class catalogitem;

class CtlgProgWin : public TFrameWindow {
 public:
  // Placed at Catalog/PreviewX, Catalog/PreviewY (centred in the work area by default), inside
  // the work area; made hidden, so that it can be shown without taking the activation from
  // the window the user works in.
  CtlgProgWin(TWindow* parent, int cellWidth, int cellHeight, int textHeight);

  bool Stopped() const { return StopFlag; }
  // The scan bar at done of total entries, the file bar at done of total steps.
  void ScanBar(long done, long total) { DrawBar(done, total, 4, &LastScanFill); }
  void FileBar(long done, long total) { DrawBar(done, total, CellHeight + 20, &LastFileFill); }
  // Shows the item in the cell under the scan bar (until the next one).
  void ShowItem(const catalogitem& item);
  // Writes the window's place to Catalog/PreviewX and Catalog/PreviewY.
  void SavePlace();

 protected:
  const char* GetClassName() const override { return kCtlgProgClass; }
  void SetupWindow() override;

 private:
  void DrawBar(long done, long total, int top, int* last);
  void PaintBar(HDC dc, int top, int fill, bool clear);
  void PaintItem(HDC dc);
  LRESULT EvPaint(WPARAM, LPARAM);
  void CmStop();

  int CellWidth, CellHeight, TextHeight;
  bool StopFlag = false;
  int LastFileFill = 32767;
  int LastScanFill = 32767;
  const catalogitem* Shown = nullptr;
  DECLARE_RESPONSE_TABLE(CtlgProgWin);
};

// Lets waiting messages through (so that Stop can be pressed), at most every few milliseconds:
// a scan reports thousands of steps a second, and looking for messages at each would cost more
// than the work itself.
void PumpScanMessages();

// The receiver of the preview loader during a scan: its updates let waiting messages through
// (so that Stop can be pressed) and draw the file bar, at most every TUpdateGate::kInterval
// milliseconds; each answers the stop flag.
class CtlgProgres : public TOXProgres {
 public:
  explicit CtlgProgres(CtlgProgWin* window) : Window(window) {}
  int Update(int done, int total) override;

 private:
  CtlgProgWin* Window;
  long Total = 1;
  TUpdateGate Gate;
};
