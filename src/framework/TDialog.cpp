/*
 * Runs dialogs from resource templates and moves data between their controls and one flat buffer.
 * Execute and Create pass the object as the creation parameter; StdDlgProc binds it at
 * WM_INITDIALOG, fills the controls and calls SetupWindow. Later messages go through the inherited
 * response tables, and DefWindowProc uses DefaultRan to tell StdDlgProc that the dialog manager
 * should act too. OK copies the controls back before closing.
 */
#include "TDialog.h"

#include <cstring>
#include <string>

#include "TApplication.h"

TDialog::TDialog(TWindow* parent, const char* templateName)
    : TWindow(parent, nullptr), TemplateName(templateName) {}

TDialog::~TDialog() {
  // The window may still exist (deleted by its owner): it no longer needs keyboard handling.
  if (HWindow)
    if (TApplication* app = TApplication::Current()) app->UnregisterModeless(HWindow);
}

INT_PTR TDialog::Execute() {
  // Set before the call: DialogBoxParamA returns only once the dialog has closed, and CloseWindow
  // needs Modal to choose EndDialog.
  Modal = true;
  HWND owner = GetParent() ? GetParent()->GetHandle() : nullptr;
  return DialogBoxParamA(GetModuleHandleA(nullptr), TemplateName, owner, StdDlgProc,
                         reinterpret_cast<LPARAM>(this));
}

bool TDialog::Create() {
  if (HWindow) return true;
  Modal = false;
  HWND owner = GetParent() ? GetParent()->GetHandle() : nullptr;
  HWND h = CreateDialogParamA(GetModuleHandleA(nullptr), TemplateName, owner, StdDlgProc,
                              reinterpret_cast<LPARAM>(this));
  if (!h) return false;
  if (TApplication* app = TApplication::Current()) app->RegisterModeless(h);
  return true;
}

void TDialog::CloseWindow(int code) {
  if (!HWindow) return;
  if (Modal)
    EndDialog(HWindow, code);
  else
    DestroyWindow(HWindow);
}

void TDialog::TransferData(TTransfer direction) {
  if (!TransferBuffer) return;
  char* p = static_cast<char*>(TransferBuffer);
  // Slices are packed in creation order without padding: a check box followed by a TEdit of limit
  // 20 uses bytes 0-1 and 2-21, and the next control starts at 22. Reordering the controls changes
  // the buffer layout.
  for (TWindow* w : Children)
    if (TControl* c = dynamic_cast<TControl*>(w)) p += c->Transfer(p, direction);
}

void TDialog::CmOk() {
  // The controls must be read while their windows still exist, so this precedes CloseWindow.
  TransferData(TTransfer::GetData);
  CloseWindow(IDOK);
}

void TDialog::CmCancel() { CloseWindow(IDCANCEL); }

LRESULT TDialog::DefWindowProc(UINT msg, WPARAM wp, LPARAM) {
  // The dialog manager's own handling runs when the procedure answers FALSE.
  DefaultRan = true;
  if (msg == WM_COMMAND) {
    if (LOWORD(wp) == IDOK) CmOk();
    if (LOWORD(wp) == IDCANCEL) CmCancel();
  }
  return 0;
}

INT_PTR CALLBACK TDialog::StdDlgProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  TDialog* self;
  if (msg == WM_INITDIALOG) {
    self = reinterpret_cast<TDialog*>(lp);
    self->Bind(hwnd);
    self->TransferData(TTransfer::SetData);
    self->SetupWindow();
    return TRUE;
  }
  self = static_cast<TDialog*>(reinterpret_cast<TWindow*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA)));
  if (!self) return FALSE;
  INT_PTR answer = TRUE;
  ++self->DispatchDepth;
  if (msg == WM_NCDESTROY) {
    if (TApplication* app = TApplication::Current()) app->UnregisterModeless(hwnd);
    self->Unbind();
    if (self->AutoDelete) self->DeletePending = true;
    answer = FALSE;
  } else {
    if (msg == WM_DESTROY) self->CleanupWindow();
    // A handler may send this dialog another message, which re-enters here; saving the flag keeps
    // the inner answer from replacing the outer one.
    bool outerDefault = self->DefaultRan;
    self->DefaultRan = false;
    LRESULT result = self->WindowProc(msg, wp, lp);
    if (self->DefaultRan)
      answer = FALSE;
    else
      SetWindowLongPtrA(hwnd, DWLP_MSGRESULT, result);
    self->DefaultRan = outerDefault;
  }
  if (--self->DispatchDepth == 0 && self->DeletePending) delete self;
  return answer;
}

TControl::TControl(TWindow* parent, int resId) : TWindow(parent, nullptr), ResId(resId) {
  if (parent) parent->Children.push_back(this);
}

// Looked up by id on each call, because a control with a parent takes its handle from the parent's
// window and not from HWindow.
HWND TControl::Handle() const {
  return GetParent() ? GetDlgItem(GetParent()->GetHandle(), ResId) : HWindow;
}

size_t TControl::Transfer(void*, TTransfer) { return 0; }

size_t TCheckBox::Transfer(void* buffer, TTransfer direction) {
  if (!Transfers) return 0;
  WORD* state = static_cast<WORD*>(buffer);
  if (direction == TTransfer::GetData)
    *state = IsChecked() ? BF_CHECKED : BF_UNCHECKED;
  else
    SetCheck(*state == BF_CHECKED);
  return sizeof(WORD);
}

size_t TEdit::Transfer(void* buffer, TTransfer direction) {
  if (!Transfers) return 0;
  char* text = static_cast<char*>(buffer);
  if (direction == TTransfer::GetData) {
    GetWindowTextA(Handle(), text, TextLimit);
    text[TextLimit - 1] = 0;
  } else {
    // One byte of the slice is kept for the terminator: with TextLimit 20 the user can type 19
    // characters.
    SendMessageA(Handle(), EM_LIMITTEXT, TextLimit - 1, 0);
    // The slice need not be terminated: take at most TextLimit - 1 characters of it.
    std::string copy(text, strnlen(text, static_cast<size_t>(TextLimit - 1)));
    SetWindowTextA(Handle(), copy.c_str());
  }
  return static_cast<size_t>(TextLimit);
}
