// The window half of our application framework: how a Windows message reaches a member function,
// and who deletes whom.
//
// Binding. A TWindow is a C++ object bound to one HWND. Create() registers the window class
// named by GetClassName() (described by GetWindowClass()) on first use and creates the window
// with every message going to TWindow::StdWndProc. The object is bound to its handle before the
// first message (WM_GETMINMAXINFO arrives before WM_NCCREATE): Create() leaves the object in a
// per-thread "being created" slot that StdWndProc picks up; from then on the object lives in
// GWLP_USERDATA. Dialogs bind through their dialog procedure (TDialog) at WM_INITDIALOG: the
// few messages the dialog manager sends before it (WM_SETFONT) get the default handling.
//
// Dispatch. Every class that handles messages declares a response table:
//
//   class TMyWin : public TFrameWindow {
//     LRESULT EvSize(WPARAM, LPARAM);
//     void CmExit();
//     void CmOther(UINT id) { PostCommand(Owner, id); }
//     DECLARE_RESPONSE_TABLE(TMyWin);
//   };
//   DEFINE_RESPONSE_TABLE(TMyWin, TFrameWindow)
//     EV_MESSAGE(WM_SIZE, EvSize),
//     EV_COMMAND(CM_EXIT, CmExit),
//     EV_COMMAND_FORWARD(CmOther),
//   END_RESPONSE_TABLE;
//
// WindowProc() looks the message up in the object's most derived table first, then in each base
// table in turn; the first entry that matches handles it. Commands (WM_COMMAND from menus,
// accelerators, buttons) have four entry forms:
//   EV_COMMAND(id, CmX)                   void CmX()
//   EV_COMMAND_RANGE(first, last, CmX)    void CmX(UINT id), for every id from first to last
//   EV_NOTIFY(id, EvX)                    void EvX(UINT code), the control's notification code
//   EV_COMMAND_FORWARD(CmX)               void CmX(UINT id), for every command no other entry took
// The forward is where a window hands on the commands that are not its own (PostCommand, below,
// gives one to the window it is meant for). It runs only after the class's table and all its base
// tables have missed the command, so an entry of a base table wins over a derived class's forward;
// of several forwards along the chain the most derived one runs. Its place in its table does not
// matter. A window with a forward takes every command, so the default handling of commands (a
// dialog's OK and Cancel) no longer runs for it. EV_MESSAGE(WM_COMMAND, ...) would take every
// command before the command entries of the base tables and before any forward: windows leave the
// commands that are not theirs to a forward instead. Menu item states are set by the windows
// themselves in WM_INITMENUPOPUP. A handler that wants the default behaviour as well calls
// DefaultProcessing(), which runs the window's default procedure on the message being handled.
// Messages no table handles go to DefWindowProc (or the dialog manager).
//
// Ownership. An object is either owned by C++ code or by its window:
//  - By default the code that created the object owns it and deletes it; the destructor destroys
//    the window if it still exists.
//  - With SetAutoDelete(true) the window owns the object: when the window is destroyed (by
//    DestroyWindow, by its parent or owner going away, or by the default WM_CLOSE), the object
//    deletes itself at WM_NCDESTROY. Top-level program windows use this.
// Child control objects (TControl) are owned by their parent TWindow object and deleted with it.
// An object may be deleted while one of its own handlers runs (a window closing itself): use
// TWindow::SafeDelete, which destroys the window at once and deletes the object when its
// handlers have returned.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

class TWindow;
class TApplication;

// Id of entries that take every id of their message (EV_MESSAGE).
constexpr UINT kAnyId = 0xFFFFFFFFu;
// Id of the forward entry (EV_COMMAND_FORWARD), which no command id reaches: it is looked up on
// its own once the whole chain has missed a command.
constexpr UINT kForwardId = 0xFFFFFFFEu;

struct TResponseEntry {
  UINT msg;
  UINT id;      // first command id of command entries, kAnyId for EV_MESSAGE, kForwardId
  UINT lastId;  // last command id of command entries
  LRESULT (*handler)(TWindow* self, WPARAM wParam, LPARAM lParam);
};

// Entries end with one whose handler is null.
struct TResponseTable {
  const TResponseTable* base;
  const TResponseEntry* entries;
};

#define DECLARE_RESPONSE_TABLE(cls)                                   \
 public:                                                              \
  static const TResponseTable ResponseTable;                          \
  const TResponseTable* GetResponseTable() const override {           \
    return &ResponseTable;                                            \
  }                                                                   \
                                                                      \
 private:                                                             \
  typedef cls ThisClass_;                                             \
  static const TResponseEntry ResponseEntries_[]

#define DEFINE_RESPONSE_TABLE(cls, base)                                    \
  const TResponseTable cls::ResponseTable = {&base::ResponseTable, cls::ResponseEntries_}; \
  const TResponseEntry cls::ResponseEntries_[] = {
#define END_RESPONSE_TABLE \
  { 0, 0, 0, nullptr }     \
  }

// A message handler: LRESULT Method(WPARAM, LPARAM).
#define EV_MESSAGE(msg, method)                                          \
  {(msg), kAnyId, kAnyId, [](TWindow* w, WPARAM wp, LPARAM lp) -> LRESULT { \
     return static_cast<ThisClass_*>(w)->method(wp, lp);                \
   }}
// A command handler: void Method(), for WM_COMMAND with this id.
#define EV_COMMAND(id, method)                                         \
  {WM_COMMAND, (id), (id), [](TWindow* w, WPARAM, LPARAM) -> LRESULT { \
     static_cast<ThisClass_*>(w)->method();                           \
     return 0;                                                        \
   }}
// A command handler for a range of ids: void Method(UINT id).
#define EV_COMMAND_RANGE(first, last, method)                              \
  {WM_COMMAND, (first), (last), [](TWindow* w, WPARAM wp, LPARAM) -> LRESULT { \
     static_cast<ThisClass_*>(w)->method(LOWORD(wp));                     \
     return 0;                                                            \
   }}
// A control's notifications: void Method(UINT code), for WM_COMMAND from the control with this id.
#define EV_NOTIFY(id, method)                                               \
  {WM_COMMAND, (id), (id), [](TWindow* w, WPARAM wp, LPARAM) -> LRESULT { \
     static_cast<ThisClass_*>(w)->method(HIWORD(wp));                     \
     return 0;                                                            \
   }}

// The commands no other entry of the window's tables takes: void Method(UINT id).
#define EV_COMMAND_FORWARD(method)                                                   \
  {WM_COMMAND, kForwardId, kForwardId, [](TWindow* w, WPARAM wp, LPARAM) -> LRESULT { \
     static_cast<ThisClass_*>(w)->method(LOWORD(wp));                                \
     return 0;                                                                       \
   }}

// Hands command id to window h as a menu of its own would (WM_COMMAND posted, with notification
// code and lParam 0): how a forward passes on a command, and how a window runs one of its own
// commands later. Nothing for a null h.
void PostCommand(HWND h, UINT id);

class TWindow {
 public:
  struct TAttr {
    DWORD Style = WS_OVERLAPPEDWINDOW;
    DWORD ExStyle = 0;
    int X = CW_USEDEFAULT, Y = CW_USEDEFAULT, W = CW_USEDEFAULT, H = CW_USEDEFAULT;
    int Id = 0;  // child id
  };

  TWindow(TWindow* parent, const char* title);
  virtual ~TWindow();
  TWindow(const TWindow&) = delete;
  TWindow& operator=(const TWindow&) = delete;

  // Registers the class when needed and creates the window; false when it could not be made.
  virtual bool Create();
  void Destroy();

  HWND GetHandle() const { return HWindow; }
  TWindow* GetParent() const { return Parent; }
  const char* GetTitle() const { return Title.c_str(); }
  // Counts the windows made by Create() in this run: a window made later has a larger number
  // (0 until the window exists).
  unsigned long CreationOrder() const { return Created; }
  void SetCaption(const char* text);
  void SetAutoDelete(bool on) { AutoDelete = on; }

  // The object bound to a window of ours, or null.
  static TWindow* FromHandle(HWND hwnd);
  // Destroys w's window (its clean-up runs as for any window) and deletes the object: at once, or,
  // while one of its handlers is running, when that handler has returned.
  static void SafeDelete(TWindow* w);

  TAttr Attr;

  static const TResponseTable ResponseTable;  // empty root table
  virtual const TResponseTable* GetResponseTable() const { return &ResponseTable; }

 protected:
  // The registered class name and its description; a derived class with its own class name
  // overrides both (calling the base GetWindowClass first).
  virtual const char* GetClassName() const { return "TovixWindow"; }
  virtual void GetWindowClass(WNDCLASSEXA& wc) const;

  // Called after the window exists (at WM_CREATE for windows, WM_INITDIALOG for dialogs).
  virtual void SetupWindow() {}
  // Called at WM_DESTROY, before the window's children are gone.
  virtual void CleanupWindow() {}

  // Finds a handler and runs it; otherwise the default procedure.
  virtual LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp);
  // The default procedure for the message being handled now.
  LRESULT DefaultProcessing();
  virtual LRESULT DefWindowProc(UINT msg, WPARAM wp, LPARAM lp);

  // Looks msg up in the response tables, derived first (a command no entry takes, then in their
  // forwards); true when a handler ran.
  bool Dispatch(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result);

  static LRESULT CALLBACK StdWndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
  void Bind(HWND hwnd);
  void Unbind();

  HWND HWindow = nullptr;
  TWindow* Parent;
  std::vector<TWindow*> Children;  // owned control objects (TControl), deleted with this object

 private:
  friend class TDialog;
  friend class TControl;
  struct TCurrentMsg {
    UINT msg;
    WPARAM wp;
    LPARAM lp;
  };
  TCurrentMsg Current{};
  bool AutoDelete = false;
  int DispatchDepth = 0;     // handlers of this object running now
  bool DeletePending = false;
  unsigned long Created = 0;
  std::string Title;
};
