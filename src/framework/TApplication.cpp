#include "TApplication.h"

#include <algorithm>

TApplication* TApplication::Instance = nullptr;

TApplication::TApplication(const char* name) {
  lstrcpynA(Name, name ? name : "", sizeof Name);
  Instance = this;
}

TApplication::~TApplication() {
  if (Instance == this) Instance = nullptr;
}

bool TApplication::InitInstance() {
  InitMainWindow();
  if (!MainWin) return false;
  if (!MainWin->Create()) return false;
  ShowWindow(MainWin->GetHandle(), CmdShow);
  return true;
}

int TApplication::Run() {
  if (!InitInstance()) return 1;
  return MessageLoop();
}

bool TApplication::IdleAction(long) { return false; }

bool TApplication::ProcessMessage(MSG& msg) {
  for (HWND dlg : Modeless)
    if (IsWindow(dlg) && IsDialogMessageA(dlg, &msg)) return true;
  const bool keyDown = msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN;
  const bool keyUp = msg.message == WM_KEYUP || msg.message == WM_SYSKEYUP;
  if (keyDown && msg.wParam == VK_MENU && !(msg.lParam & (1L << 30))) AltServedAccelerator = false;
  if (Accelerators && msg.message >= WM_KEYFIRST && msg.message <= WM_KEYLAST) {
    // Accelerators go to the active window when it is one of ours, else to the main window.
    HWND target = GetActiveWindow();
    if (!TWindow::FromHandle(target) && MainWin) target = MainWin->GetHandle();
    if (target && TranslateAcceleratorA(target, Accelerators, &msg)) {
      if (keyDown && GetKeyState(VK_MENU) < 0) AltServedAccelerator = true;
      return true;
    }
  }
  // An Alt press that served an accelerator (Alt + keypad plus) is not a menu key. The window's
  // default handling never saw the chord's key, which the accelerator took, so on the release
  // of Alt it would enter the menu bar; Windows itself does not after a chord.
  if (keyUp && msg.wParam == VK_MENU && AltServedAccelerator) {
    AltServedAccelerator = false;
    return true;
  }
  for (HWND dlg : ModelessAfterAccelerators)
    if (IsWindow(dlg) && IsDialogMessageA(dlg, &msg)) return true;
  TranslateMessage(&msg);
  DispatchMessageA(&msg);
  return true;
}

int TApplication::MessageLoop() {
  long idleCount = 0;
  MSG msg;
  for (;;) {
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) return static_cast<int>(msg.wParam);
      ProcessMessage(msg);
      idleCount = 0;
    }
    bool more = IdleAction(idleCount++);
    DWORD wait = IdleWaitTimeout();
    // More idle work with nothing due later: call again now rather than wait for a message.
    if (more && (wait == 0 || wait == INFINITE)) continue;
    if (!more) idleCount = 0;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, wait, QS_ALLINPUT);
  }
}

void TApplication::PumpWaitingMessages() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      // Leave the quit for the main loop.
      PostQuitMessage(static_cast<int>(msg.wParam));
      return;
    }
    ProcessMessage(msg);
  }
}

void TApplication::RegisterModeless(HWND dlg, bool acceleratorsFirst) {
  std::vector<HWND>& list = acceleratorsFirst ? ModelessAfterAccelerators : Modeless;
  if (std::find(list.begin(), list.end(), dlg) == list.end()) list.push_back(dlg);
}

void TApplication::UnregisterModeless(HWND dlg) {
  for (std::vector<HWND>* list : {&Modeless, &ModelessAfterAccelerators})
    list->erase(std::remove(list->begin(), list->end(), dlg), list->end());
}

bool TApplication::EnableCtl3d(bool on) {
  Ctl3d = on;
  return true;
}
