// The framework layer under Wine: how messages reach member functions, who deletes whom, the
// message loop and its idle work, menus by name, dialogs with transfer buffers, the scroller.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "TApplication.h"
#include "TDialog.h"
#include "TFrameWindow.h"
#include "TScroller.h"
#include "TWindow.h"
#include "fwtest_ids.h"

namespace {

// Handlers and destructors append here, and tests compare the vector as a whole, so a missing,
// extra or misplaced line fails as surely as a wrong one. A test that runs several cases must
// clear it between them, as SetUp does so only once per test.
std::vector<std::string> gLog;
int gDeleted = 0;  // destructors of the counted test classes
void Log(const std::string& s) { gLog.push_back(s); }

// Numbers from WM_APP up are left to applications, so neither Windows nor its standard controls
// send these with a meaning of their own.
constexpr UINT WM_A = WM_APP + 1;
constexpr UINT WM_B = WM_APP + 2;
constexpr UINT WM_GO = WM_APP + 3;
constexpr UINT WM_SCRIPT = WM_APP + 4;
constexpr UINT WM_INNER = WM_APP + 5;

// Base of every test here: it starts each one with an empty log and a zero count, and ends it with
// an empty message queue.
class Framework : public ::testing::Test {
 protected:
  void SetUp() override {
    gLog.clear();
    gDeleted = 0;
  }
  void TearDown() override {
    // Messages left by one test, a pending WM_QUIT included, would otherwise be handled in the
    // next one, since the tests share a thread. The null window handle takes messages for every
    // window of the thread.
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
  }
};

std::string Text(HWND h) {
  // Starting empty gives "" when the call fails, for instance for a null handle. Text longer than
  // 255 characters would come back cut.
  char buf[256] = "";
  GetWindowTextA(h, buf, sizeof buf);
  return buf;
}

// ---- dispatch through the response tables ---------------------------------------------------

class TBaseWin : public TWindow {
 public:
  TBaseWin() : TWindow(nullptr, "table") {}

 protected:
  LRESULT EvA(WPARAM, LPARAM) {
    Log("base.A");
    return 1;
  }
  LRESULT EvB(WPARAM, LPARAM) {
    Log("base.B");
    return 2;
  }
  void CmOne() { Log("base.cm101"); }
  void CmTwo() { Log("base.cm102"); }
  // Logs the low word alone, which is the command id, so a notification in the high word does not
  // change the line: MAKEWPARAM(104, EN_CHANGE) still gives "base.any104".
  LRESULT EvAnyCommand(WPARAM wp, LPARAM) {
    Log("base.any" + std::to_string(LOWORD(wp)));
    return 3;
  }
  DECLARE_RESPONSE_TABLE(TBaseWin);
};
// The last row takes the whole WM_COMMAND message and so receives the commands that no command row
// matched. Its answer of 3 tells it apart from the command rows, whose handlers return nothing and
// make the message answer 0.
DEFINE_RESPONSE_TABLE(TBaseWin, TWindow)
  EV_MESSAGE(WM_A, EvA),
  EV_MESSAGE(WM_B, EvB),
  EV_COMMAND(101, CmOne),
  EV_COMMAND(102, CmTwo),
  EV_MESSAGE(WM_COMMAND, EvAnyCommand),
END_RESPONSE_TABLE;

class TDerivedWin : public TBaseWin {
 protected:
  // Not virtual: this hides the base's EvA, and it is the row in TDerivedWin's own table that
  // makes the dispatch choose it. Without that row WM_A would still reach TBaseWin::EvA.
  LRESULT EvA(WPARAM, LPARAM) {
    Log("derived.A");
    return 11;
  }
  void CmTwo() { Log("derived.cm102"); }
  void CmThree() { Log("derived.cm103"); }
  void CmRange(UINT id) { Log("derived.range" + std::to_string(id)); }
  void EvNotify(UINT code) { Log("derived.notify" + std::to_string(code)); }
  DECLARE_RESPONSE_TABLE(TDerivedWin);
};
// There is no row for WM_B or command 101, so these must be found in the base's table. The range
// includes both ends: 512 and 767 land in CmRange, while 511 and 768 go on to the base's
// WM_COMMAND row.
DEFINE_RESPONSE_TABLE(TDerivedWin, TBaseWin)
  EV_MESSAGE(WM_A, EvA),
  EV_COMMAND(102, CmTwo),
  EV_COMMAND(103, CmThree),
  EV_COMMAND_RANGE(512, 767, CmRange),
  EV_NOTIFY(300, EvNotify),
END_RESPONSE_TABLE;

// Sends the message: exactly the handler named (none for null) runs, and its answer comes back.
void ExpectOneHandler(HWND h, UINT msg, WPARAM wp, const char* handled, LRESULT result) {
  // Creating the window or an earlier case may have logged something. SendMessageA to a window of
  // the same thread returns only after its procedure has run, so the log is complete when it is
  // compared.
  gLog.clear();
  EXPECT_EQ(SendMessageA(h, msg, wp, 0), result);
  EXPECT_EQ(gLog, handled ? std::vector<std::string>{handled} : std::vector<std::string>{});
}

// Sends each message to a window of the base or the derived class and checks which table row
// answered. The pairs that differ only in onDerived show that the same id may have another
// handler, or none but the catch-all, one level up.
TEST_F(Framework, MessagesFindTheMostDerivedHandler) {
  TBaseWin base;
  TDerivedWin derived;
  ASSERT_TRUE(base.Create());
  ASSERT_TRUE(derived.Create());
  const LRESULT titleLength = 5;  // "table": the default procedure answered
  // For WM_COMMAND the low word of wp is the id and the high word is 0 from a menu, 1 from an
  // accelerator, or a control's notification code. So MAKEWPARAM(300, LBN_DBLCLK) must call
  // EvNotify with 2, the value of LBN_DBLCLK.
  struct Case {
    bool onDerived;
    UINT msg;
    WPARAM wp;
    const char* handled;  // the one handler that must run, or null for none
    LRESULT result;
  } cases[] = {
      {true, WM_A, 0, "derived.A", 11},
      {false, WM_A, 0, "base.A", 1},
      {true, WM_B, 0, "base.B", 2},
      {true, WM_COMMAND, 101, "base.cm101", 0},
      {true, WM_COMMAND, MAKEWPARAM(101, 1), "base.cm101", 0},  // from an accelerator
      {true, WM_COMMAND, 102, "derived.cm102", 0},
      {false, WM_COMMAND, 102, "base.cm102", 0},
      {true, WM_COMMAND, 103, "derived.cm103", 0},
      {false, WM_COMMAND, 103, "base.any103", 3},
      {true, WM_COMMAND, 104, "base.any104", 3},
      {true, WM_COMMAND, MAKEWPARAM(104, EN_CHANGE), "base.any104", 3},
      {true, WM_COMMAND, 511, "base.any511", 3},
      {true, WM_COMMAND, 512, "derived.range512", 0},
      {true, WM_COMMAND, MAKEWPARAM(600, 1), "derived.range600", 0},
      {true, WM_COMMAND, 767, "derived.range767", 0},
      {true, WM_COMMAND, 768, "base.any768", 3},
      {false, WM_COMMAND, 600, "base.any600", 3},
      {true, WM_COMMAND, MAKEWPARAM(300, LBN_DBLCLK), "derived.notify2", 0},
      {true, WM_COMMAND, 301, "base.any301", 3},
      {true, WM_GETTEXTLENGTH, 0, nullptr, titleLength},
  };
  for (const Case& c : cases) {
    // Names the failing case, since the expectations sit in a shared helper whose own line says
    // nothing about which row was tried.
    SCOPED_TRACE(testing::Message() << (c.onDerived ? "derived" : "base") << " msg 0x" << std::hex << c.msg
                                    << " wp 0x" << c.wp);
    ExpectOneHandler(c.onDerived ? derived.GetHandle() : base.GetHandle(), c.msg, c.wp, c.handled, c.result);
  }
}

// Forwards below rows: each class has one, written first in its table.
class TForwardBase : public TWindow {
 public:
  TForwardBase() : TWindow(nullptr, "table") {}

 protected:
  void CmForward(UINT id) { Log("base.forward" + std::to_string(id)); }
  void CmOne() { Log("base.cm101"); }
  void CmRange(UINT id) { Log("base.range" + std::to_string(id)); }
  DECLARE_RESPONSE_TABLE(TForwardBase);
};
// With the forward in first place, a search that stopped at the first row able to take a command
// would log "base.forward101" for id 101. The test expects "base.cm101", so the forward has to
// wait until the other rows have been tried.
DEFINE_RESPONSE_TABLE(TForwardBase, TWindow)
  EV_COMMAND_FORWARD(CmForward),
  EV_COMMAND(101, CmOne),
  EV_COMMAND_RANGE(200, 299, CmRange),
END_RESPONSE_TABLE;

class TForwardDerived : public TForwardBase {
 protected:
  void CmForward(UINT id) { Log("derived.forward" + std::to_string(id)); }
  void CmTwo() { Log("derived.cm102"); }
  void CmRange(UINT id) { Log("derived.range" + std::to_string(id)); }
  void EvNotify(UINT code) { Log("derived.notify" + std::to_string(code)); }
  DECLARE_RESPONSE_TABLE(TForwardDerived);
};
// The range 250 to 259 lies inside the base's 200 to 299: on this class 255 goes to the derived
// handler and 210 to the base's. The notification row for 300 also has to win over the forward
// above it.
DEFINE_RESPONSE_TABLE(TForwardDerived, TForwardBase)
  EV_COMMAND_FORWARD(CmForward),
  EV_COMMAND(102, CmTwo),
  EV_COMMAND_RANGE(250, 259, CmRange),
  EV_NOTIFY(300, EvNotify),
END_RESPONSE_TABLE;

// Without a forward of its own a class gets its base's.
class TForwardInherited : public TForwardBase {
 protected:
  void CmThree() { Log("inherited.cm103"); }
  DECLARE_RESPONSE_TABLE(TForwardInherited);
};
// Command 250 shows that this class sees TForwardBase's rows and not those of its sibling
// TForwardDerived: it logs "base.range250".
DEFINE_RESPONSE_TABLE(TForwardInherited, TForwardBase)
  EV_COMMAND(103, CmThree),
END_RESPONSE_TABLE;

// Checks the order of a command's search: first the specific rows of the class and its bases, then
// the forward of the most derived class that has one. That is why 101 on the derived window logs
// "base.cm101" while 103, which has no row there, logs "derived.forward103".
TEST_F(Framework, ForwardTakesOnlyWhatTheWholeChainMissed) {
  TForwardBase base;
  TForwardDerived derived;
  TForwardInherited inherited;
  ASSERT_TRUE(base.Create());
  ASSERT_TRUE(derived.Create());
  ASSERT_TRUE(inherited.Create());
  const LRESULT titleLength = 5;  // "table": the default procedure answered
  // A 0 in result belongs to the handlers that return nothing, forwards included. The
  // WM_GETTEXTLENGTH row expects no log line and the title's length, as a forward takes commands
  // only.
  struct Case {
    TWindow* on;
    UINT msg;
    WPARAM wp;
    const char* handled;  // the one handler that must run, or null for none
    LRESULT result;
  } cases[] = {
      {&derived, WM_COMMAND, 101, "base.cm101", 0},  // a base's row wins over the derived forward
      {&derived, WM_COMMAND, 102, "derived.cm102", 0},
      {&derived, WM_COMMAND, 210, "base.range210", 0},  // so does a base's range
      {&derived, WM_COMMAND, 255, "derived.range255", 0},
      {&derived, WM_COMMAND, MAKEWPARAM(300, BN_CLICKED), "derived.notify0", 0},
      {&derived, WM_COMMAND, 103, "derived.forward103", 0},  // the most derived forward
      {&derived, WM_COMMAND, 199, "derived.forward199", 0},
      {&derived, WM_COMMAND, MAKEWPARAM(301, 1), "derived.forward301", 0},  // from an accelerator
      {&derived, WM_COMMAND, 65535, "derived.forward65535", 0},
      {&derived, WM_GETTEXTLENGTH, 0, nullptr, titleLength},  // other messages are not forwarded
      {&base, WM_COMMAND, 101, "base.cm101", 0},
      {&base, WM_COMMAND, 255, "base.range255", 0},
      {&base, WM_COMMAND, 102, "base.forward102", 0},
      {&inherited, WM_COMMAND, 103, "inherited.cm103", 0},
      {&inherited, WM_COMMAND, 250, "base.range250", 0},
      {&inherited, WM_COMMAND, 104, "base.forward104", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.on == &base ? "base" : c.on == &derived ? "derived" : "inherited")
                                    << " msg 0x" << std::hex << c.msg << " wp 0x" << c.wp);
    ExpectOneHandler(c.on->GetHandle(), c.msg, c.wp, c.handled, c.result);
  }
}

// A WM_SETTEXT handler that sends WM_GETTEXTLENGTH to its own window first: the inner handler's
// DefaultProcessing must not stand for the outer message, and the reverse.
struct TDefaultChoice {
  bool outer = false, inner = false;
  LRESULT innerResult = -1;
};

class TDefaultWin : public TWindow {
 public:
  explicit TDefaultWin(TDefaultChoice& c) : TWindow(nullptr, "abc"), Choice(c) {}

 protected:
  // The nested SendMessageA runs EvGetTextLength to its end before this handler goes on.
  // DefaultProcessing must then still act on WM_SETTEXT with its own text, not on the
  // WM_GETTEXTLENGTH that came last.
  LRESULT EvSetText(WPARAM, LPARAM) {
    Choice.innerResult = SendMessageA(HWindow, WM_GETTEXTLENGTH, 0, 0);
    return Choice.outer ? DefaultProcessing() : TRUE;
  }
  // 99 is not the length of a text used in the test, so it can only come from this handler and not
  // from the default procedure.
  LRESULT EvGetTextLength(WPARAM, LPARAM) { return Choice.inner ? DefaultProcessing() : 99; }
  TDefaultChoice& Choice;
  DECLARE_RESPONSE_TABLE(TDefaultWin);
};
DEFINE_RESPONSE_TABLE(TDefaultWin, TWindow)
  EV_MESSAGE(WM_SETTEXT, EvSetText),
  EV_MESSAGE(WM_GETTEXTLENGTH, EvGetTextLength),
END_RESPONSE_TABLE;

// The same two handlers as in TDefaultWin, this time over TDialog, because a dialog reaches its
// default handling by another way than a plain window does.
class TDefaultDlg : public TDialog {
 public:
  explicit TDefaultDlg(TDefaultChoice& c) : TDialog(nullptr, "FWTESTDLG"), Choice(c) {}

 protected:
  LRESULT EvSetText(WPARAM, LPARAM) {
    Choice.innerResult = SendMessageA(HWindow, WM_GETTEXTLENGTH, 0, 0);
    return Choice.outer ? DefaultProcessing() : TRUE;
  }
  LRESULT EvGetTextLength(WPARAM, LPARAM) { return Choice.inner ? DefaultProcessing() : 99; }
  TDefaultChoice& Choice;
  DECLARE_RESPONSE_TABLE(TDefaultDlg);
};
DEFINE_RESPONSE_TABLE(TDefaultDlg, TDialog)
  EV_MESSAGE(WM_SETTEXT, EvSetText),
  EV_MESSAGE(WM_GETTEXTLENGTH, EvGetTextLength),
END_RESPONSE_TABLE;

// Tries the eight combinations of window or dialog, outer default or not and inner default or not.
// The two choices must not influence each other: the inner one decides the length that is
// reported, the outer one the title that is stored.
TEST_F(Framework, DefaultProcessingRunsTheDefaultForTheMessageBeingHandled) {
  for (bool dialog : {false, true}) {
    for (bool outer : {false, true}) {
      for (bool inner : {false, true}) {
        SCOPED_TRACE(testing::Message() << (dialog ? "dialog" : "window") << " outer default " << outer
                                        << " inner default " << inner);
        TDefaultChoice choice;
        TWindow* w = dialog ? static_cast<TWindow*>(new TDefaultDlg(choice)) : new TDefaultWin(choice);
        ASSERT_TRUE(w->Create());
        HWND h = w->GetHandle();
        // Calling the default procedure directly sets the title without running the handlers. It
        // gives the dialog, whose caption comes from its template, the same "abc" to start from as
        // the window.
        DefWindowProcA(h, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("abc"));
        choice.outer = outer;
        choice.inner = inner;
        SendMessageA(h, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("hello"));
        // The length is asked for before the outer message is carried out, so it is 3 for "abc"
        // and never 5 for "hello".
        EXPECT_EQ(choice.innerResult, inner ? 3 : 99);
        char buf[32] = "";
        // Reads the stored title past the window's own handlers. It is "hello" only if the outer
        // DefaultProcessing ran for WM_SETTEXT.
        DefWindowProcA(h, WM_GETTEXT, sizeof buf, reinterpret_cast<LPARAM>(buf));
        EXPECT_STREQ(buf, outer ? "hello" : "abc");
        delete w;
      }
    }
  }
}

// ---- binding ------------------------------------------------------------------------------

class TMinMaxWin : public TWindow {
 public:
  // Asks for a size well above the 220 by 160 that the handler below allows, so the final size
  // shows whether its answer was used.
  TMinMaxWin() : TWindow(nullptr, "minmax") {
    Attr.W = 500;
    Attr.H = 400;
  }
  std::vector<UINT> Seen;
  HWND HandleAtMinMax = nullptr;
  TWindow* FoundAtMinMax = nullptr;

 protected:
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override {
    // Recorded before the message is passed on, so the list keeps the order of arrival even when
    // handling one message causes others.
    Seen.push_back(msg);
    return TWindow::WindowProc(msg, wp, lp);
  }
  LRESULT EvGetMinMaxInfo(WPARAM, LPARAM lp) {
    // Keeps the values of the first call only. A later call would find the object bound in any
    // case and prove nothing.
    if (!HandleAtMinMax) {
      HandleAtMinMax = HWindow;
      FoundAtMinMax = FromHandle(HWindow);
    }
    reinterpret_cast<MINMAXINFO*>(lp)->ptMaxTrackSize = {220, 160};
    return 0;
  }
  DECLARE_RESPONSE_TABLE(TMinMaxWin);
};
DEFINE_RESPONSE_TABLE(TMinMaxWin, TWindow)
  EV_MESSAGE(WM_GETMINMAXINFO, EvGetMinMaxInfo),
END_RESPONSE_TABLE;

// Windows sends WM_GETMINMAXINFO before WM_NCCREATE to a window with a sizing frame. An object
// bound as late as WM_NCCREATE would miss it, and the window would be created at the size asked
// for, so the binding has to happen earlier.
TEST_F(Framework, ObjectIsBoundBeforeTheFirstMessage) {
  TMinMaxWin w;
  ASSERT_TRUE(w.Create());
  ASSERT_FALSE(w.Seen.empty());
  EXPECT_EQ(w.Seen.front(), (UINT)WM_GETMINMAXINFO);
  auto nccreate = std::find(w.Seen.begin(), w.Seen.end(), (UINT)WM_NCCREATE);
  ASSERT_NE(nccreate, w.Seen.end());
  // Both searches give the first occurrence, and iterators into one vector compare by position, so
  // this says which message came first.
  EXPECT_LT(std::find(w.Seen.begin(), w.Seen.end(), (UINT)WM_GETMINMAXINFO), nccreate);
  EXPECT_EQ(w.HandleAtMinMax, w.GetHandle());
  EXPECT_EQ(w.FoundAtMinMax, &w);
  // The creation size obeyed the answer the object gave.
  RECT r;
  GetWindowRect(w.GetHandle(), &r);
  EXPECT_LE(r.right - r.left, 220);
  EXPECT_LE(r.bottom - r.top, 160);
}

// Another copy of this program holding a window of our class with an object bound to it.
int RunForeignWindow(const std::string& tag) {
  TWindow w(nullptr, ("fwtest-foreign-" + tag).c_str());
  if (!w.Create()) return 2;
  HANDLE ready = OpenEventA(EVENT_MODIFY_STATE, FALSE, ("fwtest-ready-" + tag).c_str());
  HANDLE done = OpenEventA(SYNCHRONIZE, FALSE, ("fwtest-done-" + tag).c_str());
  if (!ready || !done) return 3;
  SetEvent(ready);
  // The time limit lets the child end even if the parent dies before it sets the event. No
  // messages are handled during the wait, so a message sent to this window from the parent would
  // block for as long as it lasts.
  WaitForSingleObject(done, 60000);
  return 0;
}

// Collects one handle of each kind: null, bound, destroyed, another class, our class without an
// object, and another process. Only the bound one may give an object. The foreign window matters
// most, as a pointer kept with it is valid only in its own process.
TEST_F(Framework, FromHandleFindsOnlyOurBoundWindows) {
  TWindow bound(nullptr, "bound");
  ASSERT_TRUE(bound.Create());
  TWindow gone(nullptr, "gone");
  ASSERT_TRUE(gone.Create());
  HWND goneHandle = gone.GetHandle();
  DestroyWindow(goneHandle);
  // Windows of this process without an object: of another class, and of ours made directly.
  HWND stat = CreateWindowExA(0, "STATIC", "plain", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  HWND direct = CreateWindowExA(0, "TovixWindow", "direct", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                GetModuleHandleA(nullptr), nullptr);
  ASSERT_TRUE(stat && direct);

  // The same program running again, with an object bound to a window of the same class.
  std::string tag = std::to_string(GetCurrentProcessId());
  // The events must exist before the child starts, because it only opens them by name. They are
  // manual-reset, so a signal set before the other side begins to wait is not lost.
  HANDLE ready = CreateEventA(nullptr, TRUE, FALSE, ("fwtest-ready-" + tag).c_str());
  HANDLE done = CreateEventA(nullptr, TRUE, FALSE, ("fwtest-done-" + tag).c_str());
  char exe[MAX_PATH];
  GetModuleFileNameA(nullptr, exe, sizeof exe);
  // The quotes keep a path with spaces together as one argument. main recognises the switch and
  // takes the tag from the argument after it.
  std::string cmd = "\"" + std::string(exe) + "\" --foreign-window " + tag;
  STARTUPINFOA si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  ASSERT_TRUE(CreateProcessA(exe, &cmd[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
  // Waiting for the process as well ends the wait at once if the child exits early. The result is
  // then WAIT_OBJECT_0 + 1 and the assertion fails, instead of sitting out the full minute.
  HANDLE waits[] = {ready, pi.hProcess};
  ASSERT_EQ(WaitForMultipleObjects(2, waits, FALSE, 60000), WAIT_OBJECT_0) << "the other copy did not start";
  HWND foreign = FindWindowA("TovixWindow", ("fwtest-foreign-" + tag).c_str());

  struct Case {
    const char* what;
    HWND h;
    TWindow* expected;
  } cases[] = {
      {"null", nullptr, nullptr},
      {"bound window", bound.GetHandle(), &bound},
      {"destroyed window", goneHandle, nullptr},
      {"other class", stat, nullptr},
      {"our class, no object", direct, nullptr},
      {"other process", foreign, nullptr},
  };
  for (const Case& c : cases) EXPECT_EQ(TWindow::FromHandle(c.h), c.expected) << c.what;
  EXPECT_EQ(gone.GetHandle(), nullptr);
  ASSERT_NE(foreign, nullptr);
  DWORD pid = 0;
  GetWindowThreadProcessId(foreign, &pid);
  // Proves that the handle in the last case really belonged to the other process, as a window of
  // this one would make that case worthless.
  EXPECT_EQ(pid, pi.dwProcessId);

  // Lets the child return from its wait, destroy its window and exit, so that its exit code can be
  // read below.
  SetEvent(done);
  WaitForSingleObject(pi.hProcess, 60000);
  DWORD rc = 1;
  GetExitCodeProcess(pi.hProcess, &rc);
  EXPECT_EQ(rc, 0u);
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
  CloseHandle(ready);
  CloseHandle(done);
  DestroyWindow(stat);
  DestroyWindow(direct);
}

// ---- ownership -----------------------------------------------------------------------------

class TCountedWin : public TWindow {
 public:
  TCountedWin(TWindow* parent, const char* title) : TWindow(parent, title) {}
  // The log line and the count are written first. The base class destructors run after this body,
  // and by then virtual calls no longer reach this class.
  ~TCountedWin() override {
    ++gDeleted;
    Log("dtor");
  }

 protected:
  void CleanupWindow() override { Log("cleanup"); }
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override {
    // WM_NCDESTROY is the last message a window receives. Logging it before passing it on puts the
    // line ahead of whatever the framework does with the object in answer to it.
    if (msg == WM_NCDESTROY) Log("ncdestroy");
    return TWindow::WindowProc(msg, wp, lp);
  }
};

// However the window meets its end, the object must be cleaned up, see WM_NCDESTROY and be deleted
// once, in that order. Deleting it sooner would leave that last message to a dead object.
TEST_F(Framework, AutoDeleteObjectsGoWithTheirWindow) {
  struct Case {
    const char* what;
    // The style decides what the holder is to the window: with WS_CHILD it is the parent, with
    // WS_POPUP the owner. Windows destroys both children and owned windows along with the holder.
    DWORD style;  // of the counted window, made under `holder`
    std::function<void(HWND self, TWindow& holder)> end;
  } cases[] = {
      {"DestroyWindow", WS_POPUP, [](HWND self, TWindow&) { DestroyWindow(self); }},
      {"default WM_CLOSE", WS_OVERLAPPEDWINDOW, [](HWND self, TWindow&) { SendMessageA(self, WM_CLOSE, 0, 0); }},
      {"parent destroyed", WS_CHILD, [](HWND, TWindow& holder) { holder.Destroy(); }},
      {"owner destroyed", WS_POPUP, [](HWND, TWindow& holder) { holder.Destroy(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    gLog.clear();
    gDeleted = 0;
    // A new holder for each case, because some of the cases destroy it.
    TWindow holder(nullptr, "holder");
    ASSERT_TRUE(holder.Create());
    auto* w = new TCountedWin(&holder, "auto");
    w->Attr.Style = c.style;
    w->SetAutoDelete(true);
    ASSERT_TRUE(w->Create());
    HWND h = w->GetHandle();
    // After this call w points to a deleted object, so the checks below use only the saved handle,
    // the counter and the log.
    c.end(h, holder);
    EXPECT_FALSE(IsWindow(h));
    EXPECT_EQ(gDeleted, 1);
    EXPECT_EQ(gLog, (std::vector<std::string>{"cleanup", "ncdestroy", "dtor"}));
  }
}

// Without auto delete the two lifetimes are separate. Destroying the window leaves the object
// alive with a null handle, and deleting the object takes a window that still exists with it.
TEST_F(Framework, OwnedObjectsOutliveTheirWindowAndDestroyItWhenDeleted) {
  auto* w = new TCountedWin(nullptr, "owned");
  ASSERT_TRUE(w->Create());
  HWND h = w->GetHandle();
  DestroyWindow(h);
  EXPECT_EQ(gDeleted, 0);
  EXPECT_EQ(w->GetHandle(), nullptr);
  EXPECT_EQ(TWindow::FromHandle(h), nullptr);
  delete w;
  EXPECT_EQ(gDeleted, 1);

  w = new TCountedWin(nullptr, "owned");
  ASSERT_TRUE(w->Create());
  h = w->GetHandle();
  gLog.clear();
  delete w;
  EXPECT_FALSE(IsWindow(h));
  // "cleanup" and "ncdestroy" are missing because the window is destroyed while the object is
  // being destructed, when the overrides in TCountedWin may no longer be called.
  EXPECT_EQ(gLog, (std::vector<std::string>{"dtor"}));  // no handler of the dead object ran
}

// Deletes itself from inside its own handler, `Depth` handlers deep.
class TSelfDeleting : public TCountedWin {
 public:
  explicit TSelfDeleting(int depth) : TCountedWin(nullptr, "self"), Depth(depth) {}

 protected:
  void CleanupWindow() override {
    Log("cleanup.derived");
    TCountedWin::CleanupWindow();
  }
  // Sends itself WM_GO until level reaches Depth, and the innermost call deletes the object while
  // the outer ones are still on the stack. The lines logged after that show the window gone and
  // the destructor not yet run, so the real deletion has to wait for the outermost handler to
  // return.
  LRESULT EvGo(WPARAM level, LPARAM) {
    // A copy is needed because the object's own handle is cleared when its window goes, and the
    // log line below still asks about the old one.
    HWND h = HWindow;
    if ((int)level < Depth) {
      SendMessageA(h, WM_GO, level + 1, 0);
    } else {
      // A message waiting for the window must never reach the object.
      PostMessageA(h, WM_GO, level + 1, 0);
      SafeDelete(this);
    }
    // The object is still whole here: its members can be read.
    Log("level " + std::to_string(level) + " window " + (IsWindow(h) ? "alive" : "gone") + " deleted " +
        std::to_string(gDeleted) + " depth " + std::to_string(Depth));
    return 0;
  }
  int Depth;
  DECLARE_RESPONSE_TABLE(TSelfDeleting);
};
DEFINE_RESPONSE_TABLE(TSelfDeleting, TCountedWin)
  EV_MESSAGE(WM_GO, EvGo),
END_RESPONSE_TABLE;

// For depth 2 the log must read cleanup.derived, cleanup, ncdestroy, level 2, level 1, dtor. With
// auto delete on, the end of the window is a second reason to delete the object, and the count of
// 1 shows that the two do not add up.
TEST_F(Framework, SafeDeleteFromTheObjectsOwnHandler) {
  for (int depth : {1, 2, 3}) {
    for (bool autoDelete : {false, true}) {
      SCOPED_TRACE(testing::Message() << "depth " << depth << " auto delete " << autoDelete);
      gLog.clear();
      gDeleted = 0;
      auto* w = new TSelfDeleting(depth);
      w->SetAutoDelete(autoDelete);
      ASSERT_TRUE(w->Create());
      HWND h = w->GetHandle();
      SendMessageA(h, WM_GO, 1, 0);
      EXPECT_FALSE(IsWindow(h));
      EXPECT_EQ(gDeleted, 1);
      std::vector<std::string> expected = {"cleanup.derived", "cleanup", "ncdestroy"};
      // The innermost handler finishes first, so the levels are expected from the deepest up to 1.
      for (int level = depth; level >= 1; --level)
        expected.push_back("level " + std::to_string(level) + " window gone deleted 0 depth " + std::to_string(depth));
      expected.push_back("dtor");
      // The posted WM_GO gets its chance before the log is compared. Had it reached the object, an
      // additional level line would appear.
      MSG m;
      while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
      EXPECT_EQ(gLog, expected);
    }
  }
}

// With no handler of the object running there is nothing to wait for, so SafeDelete must have
// deleted it by the time it returns.
TEST_F(Framework, SafeDeleteOutsideHandlers) {
  // With a live window: clean-up runs and the object goes at once.
  auto* w = new TSelfDeleting(1);
  ASSERT_TRUE(w->Create());
  HWND h = w->GetHandle();
  TWindow::SafeDelete(w);
  EXPECT_FALSE(IsWindow(h));
  EXPECT_EQ(gLog, (std::vector<std::string>{"cleanup.derived", "cleanup", "ncdestroy", "dtor"}));
  // With its window already gone, and with nothing.
  gLog.clear();
  w = new TSelfDeleting(1);
  ASSERT_TRUE(w->Create());
  w->Destroy();
  // Drops the lines that Destroy caused, so that what remains comes from SafeDelete alone: no
  // second clean-up, just the destructor.
  gLog.clear();
  TWindow::SafeDelete(w);
  EXPECT_EQ(gLog, (std::vector<std::string>{"dtor"}));
  TWindow::SafeDelete(nullptr);
  // One for each of the two objects; the null pointer adds nothing.
  EXPECT_EQ(gDeleted, 2);
}

class TCountedControl : public TControl {
 public:
  TCountedControl(TWindow* parent, int id) : TControl(parent, id) { Attr.Style = WS_CHILD | WS_VISIBLE; }
  ~TCountedControl() override { ++gDeleted; }
};

class TCountedCheck : public TCheckBox {
 public:
  using TCheckBox::TCheckBox;
  ~TCountedCheck() override { ++gDeleted; }
};

// Nobody deletes the controls by hand: a parent passed to the constructor takes over the object.
// This is tried for child windows made one by one and for controls that a dialog template creates.
TEST_F(Framework, ControlsAreDeletedWithTheirParent) {
  // Child windows of a window that deletes itself.
  auto* parent = new TCountedWin(nullptr, "parent");
  auto* a = new TCountedControl(parent, 401);
  a->Attr.Id = 401;
  auto* b = new TCountedControl(parent, 402);
  b->Attr.Id = 402;
  parent->SetAutoDelete(true);
  ASSERT_TRUE(parent->Create());
  // The controls come after the parent, since a child window cannot be created without an existing
  // parent window.
  ASSERT_TRUE(a->Create());
  ASSERT_TRUE(b->Create());
  EXPECT_EQ(GetDlgCtrlID(a->GetHandle()), 401);
  EXPECT_EQ(a->Handle(), GetDlgItem(parent->GetHandle(), 401));
  parent->Destroy();
  // The parent and its two controls. The count is still zero before Destroy, so all three went
  // with the parent's window.
  EXPECT_EQ(gDeleted, 3);

  // Controls of a dialog template, deleted with the dialog object.
  gDeleted = 0;
  auto* dlg = new TDialog(nullptr, "FWTESTDLG");
  new TCountedCheck(dlg, IDC_CHECK1);
  new TCountedCheck(dlg, IDC_CHECK2);
  ASSERT_TRUE(dlg->Create());
  delete dlg;
  // Only the two check boxes are counted; the plain TDialog has no counting destructor.
  EXPECT_EQ(gDeleted, 2);
}

// ---- menus by name --------------------------------------------------------------------------

UINT FirstItem(HMENU bar) { return bar ? GetMenuItemID(GetSubMenu(bar, 0), 0) : 0; }

// The first menu is assigned before the window exists and must appear when it is created; the
// steps then change it on the live window. They depend on each other, because each starts from the
// bar that the one before it left.
TEST_F(Framework, AssignMenuByName) {
  TFrameWindow frame(nullptr, "frame");
  ASSERT_TRUE(frame.AssignMenu("FWMENU_A"));
  ASSERT_TRUE(frame.Create());
  HWND h = frame.GetHandle();
  EXPECT_EQ(FirstItem(GetMenu(h)), (UINT)CM_FILE_OPEN);
  // A name that cannot be loaded must change nothing: the old bar stays, is not destroyed and
  // keeps its name. An empty or null name removes the bar and counts as success, even when there
  // is none to remove.
  struct Step {
    const char* name;
    bool ok;
    UINT item;             // first item of the bar afterwards, 0 for no bar
    bool oldDestroyed;     // the bar before the step is gone
    const char* nameAfter;
  } steps[] = {
      {"FWMENU_B", true, CM_VIEW_ZOOM, true, "FWMENU_B"},
      {"NOSUCHMENU", false, CM_VIEW_ZOOM, false, "FWMENU_B"},
      {"FWMENU_A", true, CM_FILE_OPEN, true, "FWMENU_A"},
      {"", true, 0, true, ""},
      {"", true, 0, false, ""},
      {"FWMENU_B", true, CM_VIEW_ZOOM, false, "FWMENU_B"},
      {nullptr, true, 0, true, ""},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name ? s.name : "(null)");
    HMENU before = GetMenu(h);
    EXPECT_EQ(frame.AssignMenu(s.name), s.ok);
    HMENU after = GetMenu(h);
    EXPECT_EQ(FirstItem(after), s.item);
    if (!s.item) {
      EXPECT_EQ(after, nullptr);
    }
    // oldDestroyed is looked at only if a bar was there before the step, so its value has no
    // effect in the steps that start without one.
    if (before) {
      EXPECT_EQ(!IsMenu(before), s.oldDestroyed);
    }
    EXPECT_STREQ(frame.GetMenuName(), s.nameAfter);
  }
}

TEST_F(Framework, FrameMenusAreDestroyedWithTheFrame) {
  HMENU bar;
  {
    TFrameWindow frame(nullptr, "frame");
    ASSERT_TRUE(frame.AssignMenu("FWMENU_A"));
    ASSERT_TRUE(frame.Create());
    bar = GetMenu(frame.GetHandle());
    ASSERT_TRUE(IsMenu(bar));
  }
  EXPECT_FALSE(IsMenu(bar));
  {
    TFrameWindow frame(nullptr, "destroyed first");
    ASSERT_TRUE(frame.AssignMenu("FWMENU_A"));
    // Replaces a menu that no window has used yet, so the bar shown after creation must be the
    // second one.
    ASSERT_TRUE(frame.AssignMenu("FWMENU_B"));
    ASSERT_TRUE(frame.Create());
    bar = GetMenu(frame.GetHandle());
    frame.Destroy();  // the window goes first; the frame's bar went with it
    // Checked inside the block, before the frame's destructor, so it was the destruction of the
    // window that released the bar.
    EXPECT_FALSE(IsMenu(bar));
  }
}

// ---- dialogs and transfer buffers ----------------------------------------------------------

#pragma pack(push, 1)
struct TTestBuffer {
  WORD check2;
  char edit1[8];
  WORD radio;
  WORD check1;
  char edit2[32];
};
#pragma pack(pop)

struct TControlState {
  bool check1, check2, check3, radio;
  std::string edit1, edit2;
  bool operator==(const TControlState& o) const {
    return check1 == o.check1 && check2 == o.check2 && check3 == o.check3 && radio == o.radio &&
           edit1 == o.edit1 && edit2 == o.edit2;
  }
};
// Lets GoogleTest print the values in a failed comparison instead of raw bytes. It must stay in
// the same namespace as the struct to be found.
std::ostream& operator<<(std::ostream& os, const TControlState& s) {
  return os << "{" << s.check1 << s.check2 << s.check3 << s.radio << " \"" << s.edit1 << "\" \"" << s.edit2
            << "\"}";
}

// Asks Windows by control id rather than through the control objects, so a fault in the
// framework's own transfer cannot hide itself.
TControlState ReadControls(HWND dlg) {
  TControlState s;
  s.check1 = IsDlgButtonChecked(dlg, IDC_CHECK1) == BST_CHECKED;
  s.check2 = IsDlgButtonChecked(dlg, IDC_CHECK2) == BST_CHECKED;
  s.check3 = IsDlgButtonChecked(dlg, IDC_CHECK3) == BST_CHECKED;
  s.radio = IsDlgButtonChecked(dlg, IDC_RADIO) == BST_CHECKED;
  s.edit1 = Text(GetDlgItem(dlg, IDC_EDIT1));
  s.edit2 = Text(GetDlgItem(dlg, IDC_EDIT2));
  return s;
}

// Text set by program is not held to an edit control's input limit, so a text longer than the
// buffer's slice can be put into the first edit.
void WriteControls(HWND dlg, const TControlState& s) {
  CheckDlgButton(dlg, IDC_CHECK1, s.check1 ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(dlg, IDC_CHECK2, s.check2 ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(dlg, IDC_CHECK3, s.check3 ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(dlg, IDC_RADIO, s.radio ? BST_CHECKED : BST_UNCHECKED);
  SetDlgItemTextA(dlg, IDC_EDIT1, s.edit1.c_str());
  SetDlgItemTextA(dlg, IDC_EDIT2, s.edit2.c_str());
}

// The test dialog's controls in creation order (not the template's): the label and the third
// check box take no part in transfer.
class TTestDialog : public TDialog {
 public:
  // The controls are created without keeping the pointers, since the dialog given as parent owns
  // them. The creation order fixes each control's place in the transfer buffer, so it must change
  // together with TTestBuffer.
  explicit TTestDialog(const char* templateName = "FWTESTDLG") : TDialog(nullptr, templateName) {
    new TCheckBox(this, IDC_CHECK2);
    new TStatic(this, IDC_LABEL);
    new TEdit(this, IDC_EDIT1, 8);
    (new TCheckBox(this, IDC_CHECK3))->EnableTransfer(false);
    new TRadioButton(this, IDC_RADIO);
    new TCheckBox(this, IDC_CHECK1);
    new TEdit(this, IDC_EDIT2, 32);
  }
  ~TTestDialog() override { ++gDeleted; }
  std::function<void(TTestDialog&)> Script;  // runs once the dialog runs its messages
  TControlState AtSetup{};
  bool SetupRan = false;
  using TDialog::HWindow;

 protected:
  void SetupWindow() override {
    // Must come first: the buffer's contents are in the controls when it returns, and AtSetup is
    // meant to record exactly that.
    TDialog::SetupWindow();
    SetupRan = true;
    AtSetup = ReadControls(HWindow);
    // Posted rather than called, so the script runs from the message loop once set-up is over. A
    // script that closes the dialog would otherwise do so in the middle of its creation.
    PostMessageA(HWindow, WM_SCRIPT, 0, 0);
  }
  void CmCancel() override {
    Log("cancel");
    TDialog::CmCancel();
  }
  LRESULT EvScript(WPARAM, LPARAM) {
    // Tests that drive the dialog from outside leave Script empty, yet the posted message still
    // arrives; calling an empty std::function would throw.
    if (Script) Script(*this);
    return 0;
  }
  // Saves the handle, deletes the object and still logs afterwards. This works only because
  // SafeDelete holds the destructor back until the handler has returned.
  LRESULT EvSelfDelete(WPARAM, LPARAM) {
    HWND h = HWindow;
    SafeDelete(this);
    Log(std::string("window ") + (IsWindow(h) ? "alive" : "gone") + " deleted " + std::to_string(gDeleted));
    return 0;
  }
  DECLARE_RESPONSE_TABLE(TTestDialog);
};
DEFINE_RESPONSE_TABLE(TTestDialog, TDialog)
  EV_MESSAGE(WM_SCRIPT, EvScript),
  EV_MESSAGE(WM_GO, EvSelfDelete),
END_RESPONSE_TABLE;

TTestBuffer InitialBuffer() {
  TTestBuffer b;
  // Gives every byte a known value, including those behind the end of "second". Two calls
  // therefore give equal buffers, which the memcmp in ExpectUnchanged relies on.
  memset(&b, 0x5A, sizeof b);
  b.check2 = BF_CHECKED;
  memcpy(b.edit1, "ABCDEFGH", 8);  // fills the slice: unterminated
  b.radio = BF_UNCHECKED;
  b.check1 = BF_UNCHECKED;
  strcpy(b.edit2, "second");
  return b;
}

// What the initial buffer shows in the controls: the text limited to the slice.
const TControlState kShown = {false, true, false, false, "ABCDEFG", "second"};
// What a user makes of it: a longer text than the first edit's slice holds, the third box too.
const TControlState kEdited = {true, false, true, true, "0123456789", "changed text"};

void ExpectBuffer(const TTestBuffer& b, WORD check2, const char* edit1, WORD radio, WORD check1, const char* edit2) {
  EXPECT_EQ(b.check2, check2);
  // strnlen stops at the end of the array, so a text without a terminating null does not run on
  // into the next field.
  EXPECT_EQ(std::string(b.edit1, strnlen(b.edit1, sizeof b.edit1)), edit1);
  EXPECT_EQ(b.radio, radio);
  EXPECT_EQ(b.check1, check1);
  EXPECT_EQ(std::string(b.edit2, strnlen(b.edit2, sizeof b.edit2)), edit2);
}

void ExpectUnchanged(const TTestBuffer& b) {
  TTestBuffer initial = InitialBuffer();
  EXPECT_EQ(memcmp(&b, &initial, sizeof b), 0);
}

// Runs the dialog once for each way of closing it. The controls are changed every time, so a
// buffer that is still the same afterwards shows that the transfer out was skipped, not that there
// was nothing to write.
TEST_F(Framework, ModalDialogTransfersInAndOutOnOkOnly) {
  struct Case {
    const char* what;
    // The keys have to be posted: it is the dialog's message loop that turns Enter and Escape into
    // IDOK and IDCANCEL, and a message sent directly would bypass it.
    std::function<void(TTestDialog&)> close;
    INT_PTR code;
    bool dataOut;
  } cases[] = {
      {"OK command", [](TTestDialog& d) { PostMessageA(d.HWindow, WM_COMMAND, IDOK, 0); }, IDOK, true},
      {"Enter key", [](TTestDialog& d) { PostMessageA(d.HWindow, WM_KEYDOWN, VK_RETURN, 0); }, IDOK, true},
      {"Cancel command", [](TTestDialog& d) { PostMessageA(d.HWindow, WM_COMMAND, IDCANCEL, 0); }, IDCANCEL, false},
      {"Escape key", [](TTestDialog& d) { PostMessageA(d.HWindow, WM_KEYDOWN, VK_ESCAPE, 0); }, IDCANCEL, false},
      {"CloseWindow", [](TTestDialog& d) { d.CloseWindow(42); }, 42, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TTestBuffer buf = InitialBuffer();
    TTestDialog dlg;
    dlg.SetTransferBuffer(&buf);
    dlg.Script = [&](TTestDialog& d) {
      WriteControls(d.HWindow, kEdited);
      c.close(d);
    };
    EXPECT_EQ(dlg.Execute(), c.code);
    EXPECT_TRUE(dlg.SetupRan);
    EXPECT_EQ(dlg.AtSetup, kShown);
    if (c.dataOut) {
      // The first edit's text is cut to its slice; the fields after it are intact.
      ExpectBuffer(buf, BF_UNCHECKED, "0123456", BF_CHECKED, BF_CHECKED, "changed text");
    } else {
      ExpectUnchanged(buf);
    }
  }
}

// A template that does not exist gives -1, which is none of the codes a closed dialog returns
// above, and SetupWindow is never reached.
TEST_F(Framework, ModalDialogWithoutTemplateFails) {
  TTestDialog dlg("NOSUCHDLG");
  EXPECT_EQ(dlg.Execute(), -1);
  EXPECT_FALSE(dlg.SetupRan);
}

// A modeless dialog has no loop of its own, so Enter and Escape close it only if the application's
// pump treats them as dialog keys. The OK command needs no such help and serves as a comparison.
TEST_F(Framework, ModelessDialogsGetTheirKeysFromTheApplication) {
  TApplication app("fwtest");
  struct Case {
    const char* what;
    UINT msg;
    WPARAM wp;
    bool dataOut;
  } cases[] = {
      {"Escape key", WM_KEYDOWN, VK_ESCAPE, false},
      {"Enter key", WM_KEYDOWN, VK_RETURN, true},
      {"OK command", WM_COMMAND, IDOK, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TTestBuffer buf = InitialBuffer();
    TTestDialog dlg;
    dlg.SetTransferBuffer(&buf);
    ASSERT_TRUE(dlg.Create());
    HWND h = dlg.GetHandle();
    EXPECT_TRUE(dlg.SetupRan);
    EXPECT_EQ(dlg.AtSetup, kShown);
    // Done before the message is posted, as the pump runs the dialog to its end in one go.
    WriteControls(h, kEdited);
    PostMessageA(h, c.msg, c.wp, 0);
    app.PumpWaitingMessages();
    EXPECT_FALSE(IsWindow(h));
    EXPECT_EQ(dlg.GetHandle(), nullptr);
    if (c.dataOut)
      ExpectBuffer(buf, BF_UNCHECKED, "0123456", BF_CHECKED, BF_CHECKED, "changed text");
    else
      ExpectUnchanged(buf);
  }
}

TEST_F(Framework, ModelessDialogOwnership) {
  TApplication app("fwtest");
  // Closed by the user: the window owns the object.
  auto* dlg = new TTestDialog;
  dlg->SetAutoDelete(true);
  ASSERT_TRUE(dlg->Create());
  HWND h = dlg->GetHandle();
  PostMessageA(h, WM_COMMAND, IDCANCEL, 0);
  app.PumpWaitingMessages();
  EXPECT_FALSE(IsWindow(h));
  EXPECT_EQ(gDeleted, 1);
  // The single line shows that CmCancel ran once; the destructor of this class counts but does not
  // log.
  EXPECT_EQ(gLog, (std::vector<std::string>{"cancel"}));

  // Deleting itself from its own handler.
  gLog.clear();
  gDeleted = 0;
  dlg = new TTestDialog;
  ASSERT_TRUE(dlg->Create());
  h = dlg->GetHandle();
  // Sent, not posted: the delayed deletion has to be finished when this returns, since the checks
  // follow without running the message queue.
  SendMessageA(h, WM_GO, 0, 0);
  EXPECT_FALSE(IsWindow(h));
  EXPECT_EQ(gDeleted, 1);
  EXPECT_EQ(gLog, (std::vector<std::string>{"window gone deleted 0"}));
}

// ---- the application's loop ----------------------------------------------------------------

class TLoopWin : public TWindow {
 public:
  TLoopWin() : TWindow(nullptr, "loop") {}
  std::function<void(WPARAM)> OnGo;
  std::vector<long>* Events = nullptr;

 protected:
  // Ten seconds is far longer than these loops need. If one hangs, EvTimer logs "stuck" and quits
  // with 99, so the test fails on both the log and the result instead of running forever.
  void SetupWindow() override { SetTimer(HWindow, 1, 10000, nullptr); }  // a stuck loop ends
  LRESULT EvGo(WPARAM wp, LPARAM) {
    if (OnGo) OnGo(wp);
    return 0;
  }
  LRESULT EvInner(WPARAM wp, LPARAM) {
    Log("inner " + std::to_string(wp));
    // Puts the message into the same list as the idle counts, so their order relative to each
    // other can be checked.
    if (Events) Events->push_back(-1);
    return 0;
  }
  LRESULT EvTimer(WPARAM, LPARAM) {
    Log("stuck");
    PostQuitMessage(99);
    return 0;
  }
  DECLARE_RESPONSE_TABLE(TLoopWin);
};
DEFINE_RESPONSE_TABLE(TLoopWin, TWindow)
  EV_MESSAGE(WM_GO, EvGo),
  EV_MESSAGE(WM_INNER, EvInner),
  EV_MESSAGE(WM_TIMER, EvTimer),
END_RESPONSE_TABLE;

// An application whose start, idle work and waiting time are set by the test. Run creates the
// hidden main window, the first posted message calls Go, and the idle calls are then recorded in
// Events.
class TLoopApp : public TApplication {
 public:
  TLoopApp() : TApplication("fwloop") { SetCmdShow(SW_HIDE); }
  TLoopWin* Win = nullptr;
  std::function<void(TLoopApp&)> Go;          // runs at the first message of the loop
  std::function<bool(long, TLoopApp&)> Idle;  // null: the base IdleAction
  bool OwnTimeout = false;
  DWORD Timeout = INFINITE;
  std::vector<long> Events;  // idle counts, -1 for a message handled

 protected:
  void InitMainWindow() override {
    Win = new TLoopWin;
    Win->Events = &Events;
    // The window calls back into the application through this pointer, so the tests destroy the
    // main window while the application still exists.
    Win->OnGo = [this](WPARAM) {
      if (Go) Go(*this);
    };
    Win->SetAutoDelete(true);
    SetMainWindow(Win);
  }
  bool InitInstance() override {
    // Must come first: it leads to InitMainWindow, and without that Win is null and there is no
    // window to post to.
    if (!TApplication::InitInstance()) return false;
    PostMessageA(Win->GetHandle(), WM_GO, 0, 0);
    return true;
  }
  bool IdleAction(long count) override {
    // Without an Idle function the base class decides and no count is recorded.
    if (!Idle) return TApplication::IdleAction(count);
    Events.push_back(count);
    return Idle(count, *this);
  }
  DWORD IdleWaitTimeout() override { return OwnTimeout ? Timeout : TApplication::IdleWaitTimeout(); }
};

// Pumps from inside a handler while a quit is pending. Windows hands out WM_QUIT only after the
// posted messages, so "inner 3" is handled although it was posted after the quit. The pump must
// then leave the quit to the outer loop, or Run would never return 5.
TEST_F(Framework, PumpRunsWaitingMessagesAndLeavesQuitToTheLoop) {
  TLoopApp app;
  ASSERT_EQ(TApplication::Current(), &app);
  app.Go = [](TLoopApp& a) {
    HWND h = a.Win->GetHandle();
    PostMessageA(h, WM_INNER, 1, 0);
    PostMessageA(h, WM_INNER, 2, 0);
    PostQuitMessage(5);
    PostMessageA(h, WM_INNER, 3, 0);
    a.PumpWaitingMessages();
    Log("pump returned");
  };
  app.Idle = [](long, TLoopApp&) {
    Log("idle");
    return false;
  };
  EXPECT_EQ(app.Run(), 5);
  // The quit ended the loop before any idle work, and was taken out of the queue.
  EXPECT_EQ(gLog, (std::vector<std::string>{"inner 1", "inner 2", "inner 3", "pump returned"}));
  MSG m;
  // A quit left in the queue would end the loop of the next application in this thread at once.
  EXPECT_FALSE(PeekMessageA(&m, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  app.GetMainWindow()->Destroy();
}

// Checks when the loop calls IdleAction and with which count. True asks for another call with the
// next count; false makes the loop wait, and after the timeout the count begins again at 0.
TEST_F(Framework, IdleActionCountsAndWaits) {
  struct Case {
    const char* what;
    bool ownTimeout;
    DWORD timeout;
    std::function<bool(long, TLoopApp&, int& calls)> idle;
    std::vector<long> events;
  } cases[] = {
      {"more work, no wait", true, 0,
       [](long n, TLoopApp&, int&) {
         if (n == 4) PostQuitMessage(0);
         return n < 4;
       },
       {0, 1, 2, 3, 4}},
      {"more work, default timeout", false, 0,
       [](long n, TLoopApp&, int&) {
         if (n == 4) PostQuitMessage(0);
         return n < 4;
       },
       {0, 1, 2, 3, 4}},
      {"more work, waits between calls", true, 1,
       [](long n, TLoopApp&, int&) {
         if (n == 3) PostQuitMessage(0);
         return n < 3;
       },
       {0, 1, 2, 3}},
      {"a message starts the count again", true, 0,
       [](long, TLoopApp& a, int& calls) {
         // calls goes on counting where n starts over. Calls 1 to 3 see 0, 1, 2, and the third
         // posts a message, recorded as -1. Calls 4 and 5 then see 0 and 1, and the fifth quits.
         if (++calls == 3) PostMessageA(a.Win->GetHandle(), WM_INNER, 0, 0);
         if (calls == 5) PostQuitMessage(0);
         return calls < 5;
       },
       {0, 1, 2, -1, 0, 1}},
      {"no more work: the timeout brings idle back", true, 1,
       [](long, TLoopApp&, int& calls) {
         // Each call reports no more work, so only the 1 ms timeout can bring the next one; all
         // three therefore see a count of 0.
         if (++calls == 3) PostQuitMessage(0);
         return false;
       },
       {0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    gLog.clear();
    TLoopApp app;
    app.OwnTimeout = c.ownTimeout;
    app.Timeout = c.timeout;
    int calls = 0;
    app.Idle = [&](long n, TLoopApp& a) { return c.idle(n, a, calls); };
    EXPECT_EQ(app.Run(), 0);
    EXPECT_EQ(app.Events, c.events);
    // A -1 in the expected events stands for the one WM_INNER, which logs "inner 0". In the other
    // cases the log must be empty, which also shows that the safety timer never fired.
    bool message = std::count(c.events.begin(), c.events.end(), -1) > 0;
    EXPECT_EQ(gLog, message ? std::vector<std::string>{"inner 0"} : std::vector<std::string>{});
    app.GetMainWindow()->Destroy();
  }
}

// ---- the scroller ---------------------------------------------------------------------------

class TScrollerTest : public Framework {
 protected:
  // Gives the steps a different size for each direction, 5 and 3 for a line, 20 and 10 for a page,
  // so a mix-up of the axes changes the results. The window must exist before the scroller is
  // given its handle.
  void SetUp() override {
    Framework::SetUp();
    Win.Attr.Style = WS_OVERLAPPEDWINDOW | WS_HSCROLL | WS_VSCROLL;
    Win.Attr.W = 300;
    Win.Attr.H = 200;
    ASSERT_TRUE(Win.Create());
    S.SetWindow(Win.GetHandle());
    S.XLine = 5;
    S.YLine = 3;
    S.SetPageSize(20, 10);
  }
  // The window's bars show the scroller's state.
  void ExpectBars() {
    // Compares the scroller's fields with what Windows holds for the window, since a correct
    // position in the object is of no use if the bar was not updated.
    HWND h = Win.GetHandle();
    LONG style = GetWindowLongA(h, GWL_STYLE);
    EXPECT_EQ((style & WS_HSCROLL) != 0, S.HasHScrollBar());
    EXPECT_EQ((style & WS_VSCROLL) != 0, S.HasVScrollBar());
    for (int bar : {SB_HORZ, SB_VERT}) {
      long range = bar == SB_HORZ ? S.XRange : S.YRange, page = bar == SB_HORZ ? S.XPage : S.YPage;
      long pos = bar == SB_HORZ ? S.XPos : S.YPos;
      SCROLLINFO si{};
      si.cbSize = sizeof si;
      si.fMask = SIF_ALL;
      ASSERT_TRUE(GetScrollInfo(h, bar, &si));
      if (range > 0) {
        EXPECT_EQ(si.nMin, 0);
        // Windows lets a bar go no further than nMax - nPage + 1. With a range of 100 and a page
        // of 20, nMax is 119 and the last position is 119 - 20 + 1 = 100, the scroller's own
        // limit.
        EXPECT_EQ(si.nMax, range + page - 1);
        EXPECT_EQ((long)si.nPage, page);
        EXPECT_EQ(si.nPos, pos);
      }
    }
  }
  TWindow Win{nullptr, "scroll"};
  TScroller S{nullptr};
};

// Shrinking a range must move a position that lies beyond it to the new end: from 80 with a range
// of 30 it becomes 30. A negative range counts as 0, which leaves 0 as the only position.
TEST_F(TScrollerTest, RangesPullPositionsBack) {
  struct Case {
    long x, y, xRange, yRange;
    long xPos, yPos, xRangeAfter, yRangeAfter;
  } cases[] = {
      {0, 0, 100, 50, 0, 0, 100, 50},     {80, 40, 30, 100, 30, 40, 30, 100},
      {80, 40, 100, 10, 80, 10, 100, 10}, {80, 40, 0, 20, 0, 20, 0, 20},
      {80, 40, -5, -1, 0, 0, 0, 0},       {7, 9, 7, 9, 7, 9, 7, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "at " << c.x << "," << c.y << " range " << c.xRange << "," << c.yRange);
    // Opens both ranges wide first, because the ranges left by the previous case could stop
    // ScrollTo short of the starting point.
    S.SetRange(1000, 1000);
    S.ScrollTo(c.x, c.y);
    S.SetRange(c.xRange, c.yRange);
    EXPECT_EQ(S.XPos, c.xPos);
    EXPECT_EQ(S.YPos, c.yPos);
    EXPECT_EQ(S.XRange, c.xRangeAfter);
    EXPECT_EQ(S.YRange, c.yRangeAfter);
    ExpectBars();
  }
}

// Positions are held between 0 and the range, each axis by itself. From 90,45 a step of 50,50
// would reach 140,95 and stops at 100,50.
TEST_F(TScrollerTest, ScrollingStaysInRange) {
  S.SetRange(100, 50);
  struct Case {
    long x, y;        // start
    bool by;          // ScrollBy instead of ScrollTo
    long tx, ty;      // target or step
    long xPos, yPos;  // afterwards
  } cases[] = {
      {0, 0, false, 40, 20, 40, 20},   {0, 0, false, -10, 70, 0, 50},  {0, 0, false, 500, -1, 100, 0},
      {90, 45, true, 5, 3, 95, 48},    {90, 45, true, 50, 50, 100, 50}, {10, 5, true, -20, -6, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "from " << c.x << "," << c.y << (c.by ? " by " : " to ") << c.tx << ","
                                    << c.ty);
    S.ScrollTo(c.x, c.y);
    if (c.by)
      S.ScrollBy(c.tx, c.ty);
    else
      S.ScrollTo(c.tx, c.ty);
    EXPECT_EQ(S.XPos, c.xPos);
    EXPECT_EQ(S.YPos, c.yPos);
    ExpectBars();
  }
}

// Lines and pages move by the sizes set in SetUp and stop at the ends: 50 - 5 = 45 for a line up,
// while 98 + 5 = 103 stops at 100. SB_ENDSCROLL only reports that the user let go, so the position
// stays.
TEST_F(TScrollerTest, ScrollBarCodes) {
  S.SetRange(100, 50);
  struct Case {
    bool vertical;
    long start;
    UINT code;
    long pos;
  } cases[] = {
      {false, 50, SB_LINEUP, 45},    {false, 50, SB_LINEDOWN, 55}, {false, 50, SB_PAGEUP, 30},
      {false, 50, SB_PAGEDOWN, 70},  {false, 50, SB_TOP, 0},       {false, 50, SB_BOTTOM, 100},
      {false, 98, SB_LINEDOWN, 100}, {false, 3, SB_PAGEUP, 0},     {false, 50, SB_ENDSCROLL, 50},
      {true, 25, SB_LINEUP, 22},     {true, 45, SB_PAGEDOWN, 50},  {true, 1, SB_LINEUP, 0},
      {true, 25, SB_BOTTOM, 50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.vertical ? "vertical" : "horizontal") << " from " << c.start << " code "
                                    << c.code);
    if (c.vertical) {
      // The other axis is put at 7, neither an end nor a start value of the cases, so a code
      // applied to the wrong direction would show.
      S.ScrollTo(7, c.start);
      S.VScroll(c.code, 0);
      EXPECT_EQ(S.YPos, c.pos);
      EXPECT_EQ(S.XPos, 7);
    } else {
      S.ScrollTo(c.start, 7);
      S.HScroll(c.code, 0);
      EXPECT_EQ(S.XPos, c.pos);
      EXPECT_EQ(S.YPos, 7);
    }
    ExpectBars();
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Comes before GoogleTest is started, so the child only holds its window. If it ran the tests as
  // well, it would start yet another copy of the program.
  if (argc >= 3 && std::string(argv[1]) == "--foreign-window") return RunForeignWindow(argv[2]);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
