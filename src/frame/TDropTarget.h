// The OLE drop target of a program window: the platform's drag events (enter, move, leave,
// drop) for files dragged from a file manager or another program, handed to the window. One per
// window, registered at set-up and revoked at clean-up.
#pragma once

#include <windows.h>
#include <ole2.h>

#include <string>
#include <vector>

class TSmartMenuWin;

class TDropTarget : public IDropTarget {
 public:
  // Registers a target for window's handle; null when the platform has no OLE drag and drop
  // for it (the window then takes only WM_DROPFILES).
  static TDropTarget* Register(TSmartMenuWin* window);
  // The same for the window target, whose drops window takes (the toolbar's go to the main
  // window).
  static TDropTarget* Register(TSmartMenuWin* window, HWND target);
  // Unregisters and lets go: events that still arrive find no window.
  void Revoke();

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;
  HRESULT STDMETHODCALLTYPE DragEnter(IDataObject* data, DWORD keys, POINTL pt, DWORD* effect) override;
  HRESULT STDMETHODCALLTYPE DragOver(DWORD keys, POINTL pt, DWORD* effect) override;
  HRESULT STDMETHODCALLTYPE DragLeave() override;
  HRESULT STDMETHODCALLTYPE Drop(IDataObject* data, DWORD keys, POINTL pt, DWORD* effect) override;

 private:
  explicit TDropTarget(TSmartMenuWin* window) : Window(window) {}
  virtual ~TDropTarget() = default;

  LONG Refs = 1;
  TSmartMenuWin* Window;
  HWND Handle = nullptr;
  bool CarriesFiles = false;  // the drag over the window offers file names
};

// The names of a dropped-files block (HDROP) into drop->names, in the code page of the program
// (none for a block that cannot be read); wide names it cannot hold go to drop->notHeld.
struct TDroppedFiles;
void ReadDroppedNames(HGLOBAL drop, TDroppedFiles* files);
