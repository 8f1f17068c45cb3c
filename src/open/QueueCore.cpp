/*
 * Opens waiting names one at a time from the head of a list, and shows or hides the queue window
 * to match. Adding a name or starting the queue only posts a request, and Run later drains the
 * list. The busy flag and the shared LoadDepth turn away a Run that arrives while another is
 * working or opens are held.
 */
#include "QueueCore.h"

#include "OpenCore.h"

void TLoadQueue::Add(const char* name, bool first) {
  if (name) {
    WidenFor(List, widest, name);
    List.Insert(first ? 0 : -1, name);
  }
  Host.PostRun();
}

bool TLoadQueue::ReadName(int index, std::string& name) const {
  return index >= 0 && index < List.Count() && List.Text(index, name);
}

void TLoadQueue::Run() {
  if (busy || LoadDepth != 0) {
    if (List.Count() >= 1 && Host.IsHidden()) Host.ShowQuietly();
    return;
  }
  // A single name in a running queue opens without the window appearing.
  if ((List.Count() > 1 || (List.Count() == 1 && !running)) && Host.IsHidden()) Host.ShowQuietly();
  busy = true;
  std::string name;
  while (List.Count() > 0) {
    if (!running || !ReadName(0, name)) {
      busy = false;
      return;
    }
    // Removed before opening, so a name is not taken twice if the list changes during the open.
    List.Delete(0);
    OpenNow(name.c_str());
    if (List.Count() == 0) break;
    HoldQueue();
    Host.LetMessagesThrough();
    --LoadDepth;  // not ReleaseQueue: this loop goes on with what came meanwhile
    while (PendingOpens.Pop(name)) Add(name.c_str(), false);
  }
  Host.Hide();
  busy = false;
}

void TLoadQueue::StartStop() {
  running = !running;
  Host.ShowRunning(running);
  if (running) Host.PostRun();
}

void TLoadQueue::Step() {
  int index = List.Selected();
  if (index < 0) index = 0;
  std::string name;
  if (!ReadName(index, name) || name.empty()) return;
  List.Delete(index);
  OpenNow(name.c_str());
  if (running) Host.PostRun();
}

void TLoadQueue::CancelItems() {
  int sel = List.Selected();
  if (sel >= 0) {
    List.Delete(sel);
    return;
  }
  while (List.Count() > 0) List.Delete(List.Count() - 1);
}

void TLoadQueue::First() {
  int sel = List.Selected();
  std::string name;
  if (sel <= 0 || !ReadName(sel, name)) return;
  // Inserted before it is removed, so that a failing insertion loses nothing.
  if (List.Insert(0, name.c_str()) != 0) return;
  // The insertion at 0 moved the old entry down by one: a name selected at 3 is now at 4.
  List.Delete(sel + 1);
  List.Select(0);
}

void TLoadQueue::AfterCommand() {
  if (List.Count() == 0 && LoadDepth == 0) {
    Host.Hide();
    return;
  }
  // The host is called only when the state differs from what was last shown.
  if (running != runningShown) {
    runningShown = running;
    Host.EnableStep(!running);
  }
  bool selected = List.Selected() >= 0;
  if (selected != selectionShown) {
    selectionShown = selected;
    Host.ShowSelection(selected);
  }
}
