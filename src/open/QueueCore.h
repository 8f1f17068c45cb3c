// The load queue's bookkeeping: the names waiting in its list, running or stopped, and what its
// window shows. Portable; LoadQueDlg is its window.
#pragma once

#include "ListModel.h"

// What the queue needs from its window.
class TQueueHost {
 public:
  virtual ~TQueueHost() = default;
  virtual bool IsHidden() = 0;
  virtual void ShowQuietly() = 0;  // shown without taking the activation
  virtual void Hide() = 0;
  virtual void PostRun() = 0;      // asks for Run() from the message loop
  // Handles the messages that wait (input, paint, other programs' requests) between two names.
  virtual void LetMessagesThrough() = 0;
  // The Start button's text: "STOP" while running, "START" while stopped.
  virtual void ShowRunning(bool running) = 0;
  virtual void EnableStep(bool on) = 0;
  // The Cancel button's text ("CANCEL" with a selection, "CANCEL ALL" without) and whether
  // First is enabled.
  virtual void ShowSelection(bool selected) = 0;
};

class TLoadQueue {
 public:
  TLoadQueue(TListModel& list, TQueueHost& host) : List(list), Host(host) {}

  // Adds the name (if any) at the head or the end, then asks to run.
  void Add(const char* name, bool first);
  // Opens the waiting names one after another while running, letting the waiting messages
  // through between two names: the program answers however many names wait. Meanwhile opens
  // are held (LoadDepth), so nothing else opens and the program does not end under it.
  void Run();

  // The buttons.
  void StartStop();
  void Step();
  void CancelItems();
  void First();
  // After every command: hides the window when nothing waits, updates the buttons.
  void AfterCommand();

  bool Running() const { return running; }

 private:
  bool ReadName(int index, std::string& name) const;

  TListModel& List;
  TQueueHost& Host;
  bool selectionShown = false;
  bool runningShown = true;
  bool busy = false;
  bool running = true;
  int widest = 0;
};
