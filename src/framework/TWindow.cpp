#include "TWindow.h"

#include "TApplication.h"

namespace {
const TResponseEntry kNoEntries[] = {{0, 0, 0, nullptr}};
// The object whose window CreateWindowEx is making right now (messages before WM_NCCREATE).
thread_local TWindow* gCreating = nullptr;
// Marks a window as bound to an object of ours (FromHandle), whatever its window procedure.
const char kObjectProp[] = "TovixObject";
}  // namespace

const TResponseTable TWindow::ResponseTable = {nullptr, kNoEntries};

TWindow::TWindow(TWindow* parent, const char* title) : Parent(parent), Title(title ? title : "") {}

TWindow::~TWindow() {
  // Deleting the children can still send messages to this window; with the flag left set,
  // StdWndProc would delete the object a second time when the depth fell back to 0.
  DeletePending = false;
  for (TWindow* child : Children) delete child;
  if (HWindow) {
    HWND h = HWindow;
    // The window goes away without the object: unbind first so no message reaches a dead object.
    Unbind();
    AutoDelete = false;
    DestroyWindow(h);
  }
}

TWindow* TWindow::FromHandle(HWND hwnd) {
  if (!hwnd) return nullptr;
  DWORD pid = 0;
  GetWindowThreadProcessId(hwnd, &pid);
  // The property holds a pointer, which means something only in the process that stored it. An
  // invalid handle leaves pid at 0 and also gives null.
  if (pid != GetCurrentProcessId()) return nullptr;
  return static_cast<TWindow*>(GetPropA(hwnd, kObjectProp));
}

// Create fills in cbSize and lpszClassName itself. An override that replaces lpfnWndProc would
// bypass the binding and dispatch in StdWndProc.
void TWindow::GetWindowClass(WNDCLASSEXA& wc) const {
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = StdWndProc;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.hIcon = LoadIconA(wc.hInstance, MAKEINTRESOURCEA(1));
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
}

bool TWindow::Create() {
  if (HWindow) return true;
  HINSTANCE inst = GetModuleHandleA(nullptr);
  const char* cls = GetClassName();
  WNDCLASSEXA existing{};
  existing.cbSize = sizeof existing;
  if (!GetClassInfoExA(inst, cls, &existing)) {
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    GetWindowClass(wc);
    wc.lpszClassName = cls;
    if (!RegisterClassExA(&wc)) return false;
  }
  HWND parent = Parent ? Parent->HWindow : nullptr;
  // CreateWindowExA takes the child id in its menu parameter when the style has WS_CHILD.
  HMENU menuOrId = (Attr.Style & WS_CHILD) ? reinterpret_cast<HMENU>(static_cast<INT_PTR>(Attr.Id)) : nullptr;
  TWindow* outer = gCreating;
  gCreating = this;
  // A failed creation sends WM_NCDESTROY: the object must outlive it, its caller owns it then.
  const bool autoDelete = AutoDelete;
  AutoDelete = false;
  HWND h = CreateWindowExA(Attr.ExStyle, cls, Title.c_str(), Attr.Style, Attr.X, Attr.Y, Attr.W, Attr.H,
                           parent, menuOrId, inst, this);
  // StdWndProc empties the slot at the first message; restoring it here also covers a creation
  // that fails before any message arrives.
  gCreating = outer;
  if (!h) {
    Unbind();
    HWindow = nullptr;
    return false;
  }
  AutoDelete = autoDelete;
  static unsigned long made = 0;
  Created = ++made;
  return true;
}

void TWindow::Destroy() {
  if (HWindow) DestroyWindow(HWindow);
}

void TWindow::SetCaption(const char* text) {
  Title = text ? text : "";
  if (HWindow) SetWindowTextA(HWindow, Title.c_str());
}

// The user data serves the window procedures and the property serves FromHandle. Both hold a
// TWindow pointer, so a reader must cast to TWindow first and only then to a derived class.
void TWindow::Bind(HWND hwnd) {
  HWindow = hwnd;
  SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  SetPropA(hwnd, kObjectProp, this);
}

void TWindow::Unbind() {
  if (!HWindow) return;
  SetWindowLongPtrA(HWindow, GWLP_USERDATA, 0);
  RemovePropA(HWindow, kObjectProp);
  HWindow = nullptr;
}

namespace {
// The first entry for msg with that id along the chain from table, derived first.
const TResponseEntry* FindEntry(const TResponseTable* table, UINT msg, UINT id) {
  for (const TResponseTable* t = table; t; t = t->base)
    for (const TResponseEntry* e = t->entries; e->handler; ++e)
      if (e->msg == msg && (e->id == kAnyId || (id >= e->id && id <= e->lastId))) return e;
  return nullptr;
}
}  // namespace

bool TWindow::Dispatch(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
  const bool command = msg == WM_COMMAND;
  const TResponseEntry* e = FindEntry(GetResponseTable(), msg, command ? LOWORD(wp) : kAnyId);
  if (!e && command) e = FindEntry(GetResponseTable(), msg, kForwardId);
  if (!e) return false;
  TCurrentMsg saved = Current;
  Current = {msg, wp, lp};
  result = e->handler(this, wp, lp);
  Current = saved;
  return true;
}

void PostCommand(HWND h, UINT id) {
  if (h) PostMessageA(h, WM_COMMAND, MAKEWPARAM(id, 0), 0);
}

LRESULT TWindow::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
  LRESULT result = 0;
  if (Dispatch(msg, wp, lp, result)) return result;
  return DefWindowProc(msg, wp, lp);
}

// Meaningful only inside a handler, while Current is set. The call is virtual, so in a TDialog it
// reaches the override that sets DefaultRan.
LRESULT TWindow::DefaultProcessing() { return DefWindowProc(Current.msg, Current.wp, Current.lp); }

LRESULT TWindow::DefWindowProc(UINT msg, WPARAM wp, LPARAM lp) {
  return ::DefWindowProcA(HWindow, msg, wp, lp);
}

void TWindow::SafeDelete(TWindow* w) {
  if (!w) return;
  // The window goes first, while the whole object still handles its messages, so that its
  // clean-up (CleanupWindow of the most derived class) runs.
  w->AutoDelete = false;
  if (w->DispatchDepth > 0) w->DeletePending = true;
  if (w->HWindow) DestroyWindow(w->HWindow);
  if (w->DispatchDepth == 0) delete w;
}

LRESULT CALLBACK TWindow::StdWndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  TWindow* self = reinterpret_cast<TWindow*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
  if (!self && gCreating) {
    self = gCreating;
    gCreating = nullptr;
    self->Bind(hwnd);
  }
  if (!self) return ::DefWindowProcA(hwnd, msg, wp, lp);

  LRESULT result;
  ++self->DispatchDepth;
  switch (msg) {
    case WM_CREATE:
      result = self->WindowProc(msg, wp, lp);
      // A result of -1 from WM_CREATE refuses the window, so there is nothing to set up.
      if (result != -1) self->SetupWindow();
      break;
    case WM_DESTROY:
      self->CleanupWindow();
      result = self->WindowProc(msg, wp, lp);
      break;
    case WM_NCDESTROY:
      // Runs before Unbind because the default procedure needs HWindow.
      result = self->WindowProc(msg, wp, lp);
      // Messages between here and WM_QUIT must not reach a main window that is gone.
      if (TApplication* app = TApplication::Current())
        if (app->GetMainWindow() == self) app->SetMainWindow(nullptr);
      self->Unbind();
      if (self->AutoDelete) self->DeletePending = true;
      break;
    default:
      result = self->WindowProc(msg, wp, lp);
      break;
  }
  // Only the outermost message deletes. When WM_CLOSE (depth 1) destroys the window, WM_NCDESTROY
  // runs at depth 2 and sets DeletePending; the object goes when WM_CLOSE returns and the depth
  // reaches 0.
  if (--self->DispatchDepth == 0 && self->DeletePending) delete self;
  return result;
}
