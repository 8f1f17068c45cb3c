// Files dropped on picture windows (and on the main window, a picture window without a
// picture): the outline of the zone a drop would hit while they are dragged over the picture,
// then opening them, or joining one picture to the window's on the edge it was dropped on.
#include <string>

#include "DropRules.h"
#include "GdiScope.h"
#include "IniProfile.h"
#include "LoadErrDlg.h"
#include "Messages.h"
#include "LoadError.h"
#include "Settings.h"
#include "OpenDispatch.h"
#include "OwnWindows.h"
#include "TBusyHold.h"
#include "TFileWindow.h"
#include "TOXFile.h"
#include "TPictureWin.h"
#include "UndoSteps.h"

void TPictureWin::TrackDrop(bool over, POINT screen) {
  if (!over) {
    TrackDropZone(false, screen);
    return;
  }
  // The main window and minimised windows open what is dropped on them: no zones there.
  if (!Picture || !HWindow || IsIconic(HWindow)) return;
  TrackDropZone(true, screen);
}

int TPictureWin::EndDropTracking() {
  const int zone = DropZone;
  TrackDropZone(false, POINT{0, 0});
  return zone;
}

void TPictureWin::TrackDropZone(bool tracking, POINT screen) {
  if (!tracking) {
    DrawDropZone(DropZone);
    DropZone = 0;
    return;
  }
  POINT p = screen;
  ScreenToClient(HWindow, &p);
  RECT c;
  GetClientRect(HWindow, &c);
  const int zone = DropZoneAt(p.x, p.y, c.right - c.left, c.bottom - c.top);
  if (zone == DropZone) return;
  DrawDropZone(DropZone);
  DropZone = zone;
  DrawDropZone(DropZone);
}

// The zone's outline with every pixel it touches inverted: drawn again, it restores the picture.
void TPictureWin::DrawDropZone(int zone) {
  if (!HWindow) return;
  RECT c;
  GetClientRect(HWindow, &c);
  const TZoneOutline o = DropZoneOutline(zone, c.right - c.left, c.bottom - c.top);
  if (o.count == 0 && !o.rectangle) return;
  TWindowDC dc(HWindow);
  if (!dc) return;
  TSelectedObject brush(dc, GetStockObject(NULL_BRUSH));
  TSelectedObject pen(dc, GetStockObject(WHITE_PEN));
  const int oldMode = SetROP2(dc, R2_NOT);
  if (o.rectangle) {
    Rectangle(dc, o.left, o.top, o.right, o.bottom);
  } else {
    MoveToEx(dc, o.points[0].x, o.points[0].y, nullptr);
    for (int i = 1; i < o.count; ++i) LineTo(dc, o.points[i].x, o.points[i].y);
  }
  SetROP2(dc, oldMode);
}

void TPictureWin::HandleDrop(const TDroppedFiles& drop) {
  // The drop came from another program, which is in front: with RisetoFGonDD the window comes
  // forward (and the pictures it opens with it), without it only within the program.
  if (HWindow) {
    if (Settings.DDRiseToFG)
      SetForegroundWindow(HWindow);
    else
      SetActiveWindow(HWindow);
  }
  for (const std::string& shown : drop.notHeld) ReportLoadError(ReadError, shown.c_str());
  TDropState s;
  s.zone = drop.zone;
  s.files = static_cast<int>(drop.names.size());
  s.ctrl = drop.ctrl;
  // Read at every drop: a change of the settings file counts from the next drop on.
  s.concate = ReadProfileChoice(Profile(), "DragAndDrop", "Concate", 0, 0, 1);
  s.archive = ReadProfileChoice(Profile(), "DragAndDrop", "Archive", 1, 0, 1);
  s.loadDepth = LoadDepth;
  const bool openAll = DropMarksOpenAll(s);
  const bool join = Picture && DropJoins(s);
  for (const std::string& dropped : drop.names) {
    const std::string name = DropOpenName(dropped.c_str(), openAll);
    if (join)
      JoinDropped(name, s.zone);
    else
      OpenByName(name.c_str(), 0);
  }
}

// The dropped file is loaded at once: a picture of this one's depth is joined to it on the
// edge it was dropped on, anything else (another depth, an archive) is shown on its own.
void TPictureWin::JoinDropped(const std::string& name, int zone) {
  TOXFile* mine = Picture;
  if (!mine || mine->busyCount != 0) {  // being changed: the file opens as any other
    OpenByName(name.c_str(), 0);
    return;
  }
  int error = 0;
  TOXFile* dropped;
  {
    TBusyHold hold(*mine);  // the loading lets messages through: this picture stays meanwhile
    dropped = LoadByName(name.c_str(), &error, MainWindowObject());
  }
  TJoinRoles roles;
  if (dropped && dropped->dib.hBits && dropped->origBitCount() == mine->origBitCount() && JoinRolesFor(zone, &roles)) {
    TOXFile* first = roles.droppedFirst ? dropped : mine;
    TOXFile* second = roles.droppedFirst ? mine : dropped;
    // On success this window's picture is either the joined one or closes (left and bottom
    // edges: the joined picture opens in a window of its own).
    if (JoinPictures(first, second, roles.sideBySide) != 0 && !PictureWindowOf(dropped)) {
      // Not joined and not on the screen either: it opens on its own.
      if (dropped->Show() != 0) CloseFile(dropped);
    }
  } else if (dropped) {
    error = dropped->Show();
    if (error) CloseFile(dropped);
  }
  if (error) ReportLoadError(error, name.c_str());
}

// Another program asks for the file its window's title names.
LRESULT TPictureWin::EvOpenByTitle(WPARAM wp, LPARAM) {
  HWND other = reinterpret_cast<HWND>(wp);
  if (!other || !IsWindow(other)) return 0;
  char text[512] = "";
  if (GetWindowTextA(other, text, sizeof text) > 0 && text[0]) OpenByName(text, 0);
  return 0;
}
