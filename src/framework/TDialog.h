// Dialogs from templates named in the resources, modal or modeless, with transfer buffers.
//
// Transfer buffers: the control objects a dialog creates for its template's controls (in the
// constructor, `new TCheckBox(this, ID_X)`) are visited in creation order; each one that takes
// part in transfer reads or writes its own slice of the buffer given by SetTransferBuffer: a
// WORD (BF_CHECKED/BF_UNCHECKED) for check boxes and radio buttons, char[TextLimit] for edits.
// Data go into the controls before SetupWindow and come out of them when OK is pressed.
#pragma once

#include "TWindow.h"

enum class TTransfer { GetData, SetData };

class TDialog : public TWindow {
 public:
  TDialog(TWindow* parent, const char* templateName);
  ~TDialog() override;

  // Modal: runs the dialog and returns the code passed to CloseWindow (IDOK, IDCANCEL, ...),
  // or -1 when it could not be created.
  INT_PTR Execute();
  // Modeless: creates the dialog window; the loop gives it keyboard handling.
  bool Create() override;
  void CloseWindow(int code);

  void SetTransferBuffer(void* buffer) { TransferBuffer = buffer; }
  void TransferData(TTransfer direction);

  HWND GetItem(int id) const { return GetDlgItem(HWindow, id); }

 protected:
  virtual void CmOk();
  virtual void CmCancel();
  LRESULT DefWindowProc(UINT msg, WPARAM wp, LPARAM lp) override;

 private:
  friend class TControl;
  static INT_PTR CALLBACK StdDlgProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
  const char* TemplateName;
  void* TransferBuffer = nullptr;
  bool Modal = false;
  bool DefaultRan = false;
};

// A control of a dialog template (or a child window), owned by its parent object.
class TControl : public TWindow {
 public:
  TControl(TWindow* parent, int resId);
  int GetId() const { return ResId; }
  HWND Handle() const;
  // Copies this control's slice of a transfer buffer; returns the slice's size (0: no part).
  virtual size_t Transfer(void* buffer, TTransfer direction);
  void EnableTransfer(bool on) { Transfers = on; }
  void SetText(const char* text) { SetWindowTextA(Handle(), text); }
  int GetText(char* buf, int size) const { return GetWindowTextA(Handle(), buf, size); }

 protected:
  int ResId;
  bool Transfers = false;
};

enum : WORD { BF_UNCHECKED = 0, BF_CHECKED = 1 };

class TCheckBox : public TControl {
 public:
  TCheckBox(TWindow* parent, int resId) : TControl(parent, resId) { Transfers = true; }
  bool IsChecked() const { return SendMessageA(Handle(), BM_GETCHECK, 0, 0) == BST_CHECKED; }
  void SetCheck(bool on) { SendMessageA(Handle(), BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0); }
  size_t Transfer(void* buffer, TTransfer direction) override;
};

class TRadioButton : public TCheckBox {
 public:
  using TCheckBox::TCheckBox;
};

class TEdit : public TControl {
 public:
  TEdit(TWindow* parent, int resId, int textLimit) : TControl(parent, resId), TextLimit(textLimit) {
    Transfers = true;
  }
  size_t Transfer(void* buffer, TTransfer direction) override;

 private:
  int TextLimit;
};

class TStatic : public TControl {
 public:
  using TControl::TControl;
};

class TButton : public TControl {
 public:
  using TControl::TControl;
};

class TListBox : public TControl {
 public:
  using TControl::TControl;
  int AddString(const char* s) { return (int)SendMessageA(Handle(), LB_ADDSTRING, 0, (LPARAM)s); }
  int DeleteString(int i) { return (int)SendMessageA(Handle(), LB_DELETESTRING, i, 0); }
  int GetCount() const { return (int)SendMessageA(Handle(), LB_GETCOUNT, 0, 0); }
  int GetSelIndex() const { return (int)SendMessageA(Handle(), LB_GETCURSEL, 0, 0); }
  void SetSelIndex(int i) { SendMessageA(Handle(), LB_SETCURSEL, i, 0); }
  void Clear() { SendMessageA(Handle(), LB_RESETCONTENT, 0, 0); }
};

class TComboBox : public TControl {
 public:
  using TControl::TControl;
  int AddString(const char* s) { return (int)SendMessageA(Handle(), CB_ADDSTRING, 0, (LPARAM)s); }
  int GetSelIndex() const { return (int)SendMessageA(Handle(), CB_GETCURSEL, 0, 0); }
  void SetSelIndex(int i) { SendMessageA(Handle(), CB_SETCURSEL, i, 0); }
};
