// The open dispatch without its windows: the nesting counter, the names waiting while an open
// runs, what a name is, and the order in which names are opened. Portable; the Windows layer
// (OpenDispatch.cpp) supplies the host that loads, shows and reports.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "LeadByte.h"
#include "winport.h"

// Raised while an open, a preview or a catalog opening is in progress: queue processing and
// nested opens wait meanwhile.
extern int16_t LoadDepth;

// Names that arrived while an open was running, first in first out; each a global-memory copy.
class TPendingOpens {
 public:
  TPendingOpens() = default;
  TPendingOpens(const TPendingOpens&) = delete;
  TPendingOpens& operator=(const TPendingOpens&) = delete;
  ~TPendingOpens() { Clear(); }
  // False when the copy cannot be made (the name is not kept).
  bool Push(const char* name);
  // Takes the oldest name; false when there is none.
  bool Pop(std::string& name);
  bool Empty() const { return head == nullptr; }
  void Clear();

 private:
  struct Node {
    HGLOBAL name;
    Node* next;
  };
  Node* head = nullptr;
  Node* tail = nullptr;
};

extern TPendingOpens PendingOpens;

// What OpenNow does with each name.
class TOpenHost {
 public:
  virtual ~TOpenHost() = default;
  virtual bool IsDirectory(const char* name) = 0;
  // The thumbnail catalog of directory (name is what was asked for).
  virtual void OpenCatalog(const char* directory, const char* name) = 0;
  // Loads the picture and shows it; the load error code, 0 when it is on the screen.
  virtual int LoadAndShow(const char* name) = 0;
  virtual void Report(int code, const char* name) = 0;
  // The catalog file's name (text 1540).
  virtual std::string CatalogFileName() = 0;
};

void SetOpenHost(TOpenHost* host);

// Whether a name that is not a directory opens a catalog: its name part is empty, holds a
// wildcard, or is the catalog file's name in any ASCII case. directoryLength gets the length of
// the part before the name part (the directory whose catalog opens).
bool NameOpensCatalog(const char* name, const char* catalogFile, size_t* directoryLength,
                      LeadByteTest lead);

// The length of name up to its first character below 32 (which ends the file name).
size_t FileNameLength(const char* name);

// Opens name now, or, while LoadDepth is raised, appends it to PendingOpens (0; a null name then
// gives -1). Drains PendingOpens before it returns.
int OpenNow(const char* name);

// The load queue while its window exists: OpenByName hands names to it.
class TLoadQueue;
void SetLoadQueue(TLoadQueue* queue);
TLoadQueue* ActiveLoadQueue();

// The one entry for opening a name. With the queue: the name (if any) goes to its head (first
// nonzero) or end and the queue is told to run. Without it: OpenNow (nothing for null). 0.
int OpenByName(const char* name, int first);

// Keeps the queue from running (a preview or catalog opening in progress); the previous count.
int HoldQueue();
// Undoes HoldQueue; the last release restarts the queue.
void ReleaseQueue();
