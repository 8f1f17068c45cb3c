/*
 * Turns OLE drag events over a window into calls on that window. Entering and moving report the
 * pointer to TrackDrop, and a drop ends the tracking, copies the names and queues them through
 * DropLater. DragEnter decides whether the data offers CF_HDROP, and the later events of the same
 * drag rely on that answer. The object is reference counted, so after Revoke it can outlive its
 * window, with a null Window that the drag handlers test before using it.
 */
#include "TDropTarget.h"

#include <shellapi.h>

#include <new>

#include "AnsiName.h"
#include "DropFiles.h"
#include "GlobalMemory.h"
#include "TSmartMenuWin.h"

namespace {
FORMATETC FileNamesFormat() { return FORMATETC{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL}; }
}  // namespace

void ReadDroppedNames(HGLOBAL drop, TDroppedFiles* files) {
  const SIZE_T size = drop ? GlobalSize(drop) : 0;
  TGlobalLock<const BYTE> block(size ? drop : nullptr);
  if (!block) return;
  TDropFilesBlock parsed;
  if (!ParseDropFiles(block.get(), size, &parsed)) return;
  // This replaces whatever names the caller had; the converted wide names are appended after them.
  files->names = std::move(parsed.names);
  for (const std::u16string& w : parsed.wideNames) {
    std::string n;
    if (AnsiPathOf(w, &n) != TAnsiNameKind::NotHeld)
      files->names.push_back(std::move(n));
    else
      files->notHeld.push_back(ShownAnsiName(w));
  }
}

TDropTarget* TDropTarget::Register(TSmartMenuWin* window) {
  return Register(window, window ? window->GetHandle() : nullptr);
}

TDropTarget* TDropTarget::Register(TSmartMenuWin* window, HWND h) {
  if (!window || !h) return nullptr;
  TDropTarget* t = new (std::nothrow) TDropTarget(window);
  if (!t) return nullptr;
  // On success OLE holds a reference of its own beside the one from construction. On failure the
  // Release below drops the only one and deletes the target.
  if (FAILED(RegisterDragDrop(h, t))) {  // OLE not initialised on this thread, for one
    t->Release();
    return nullptr;
  }
  t->Handle = h;
  return t;
}

// RevokeDragDrop gives back OLE's reference and the last line gives up the one from construction,
// so the object may be gone on return and the caller must drop its pointer.
void TDropTarget::Revoke() {
  if (Handle) RevokeDragDrop(Handle);
  Handle = nullptr;
  Window = nullptr;
  Release();
}

HRESULT TDropTarget::QueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDropTarget)) {
    *out = static_cast<IDropTarget*>(this);
    AddRef();
    return S_OK;
  }
  *out = nullptr;
  return E_NOINTERFACE;
}

ULONG TDropTarget::AddRef() { return static_cast<ULONG>(InterlockedIncrement(&Refs)); }

ULONG TDropTarget::Release() {
  // The count is kept in a local because Refs no longer exists after the delete.
  LONG n = InterlockedDecrement(&Refs);
  if (n == 0) delete this;
  return static_cast<ULONG>(n);
}

HRESULT TDropTarget::DragEnter(IDataObject* data, DWORD, POINTL pt, DWORD* effect) {
  FORMATETC f = FileNamesFormat();
  CarriesFiles = data && data->QueryGetData(&f) == S_OK;
  if (!CarriesFiles || !Window) {
    *effect = DROPEFFECT_NONE;
    return S_OK;
  }
  *effect = DROPEFFECT_COPY;
  Window->TrackDrop(true, POINT{pt.x, pt.y});
  return S_OK;
}

HRESULT TDropTarget::DragOver(DWORD, POINTL pt, DWORD* effect) {
  if (!CarriesFiles || !Window) {
    *effect = DROPEFFECT_NONE;
    return S_OK;
  }
  *effect = DROPEFFECT_COPY;
  Window->TrackDrop(true, POINT{pt.x, pt.y});
  return S_OK;
}

HRESULT TDropTarget::DragLeave() {
  if (Window) Window->TrackDrop(false, POINT{0, 0});
  CarriesFiles = false;
  return S_OK;
}

// The names are copied and handled after the drop returns, so that the program that dragged
// them is not held while pictures load.
HRESULT TDropTarget::Drop(IDataObject* data, DWORD keys, POINTL, DWORD* effect) {
  *effect = DROPEFFECT_NONE;
  // The effect is already "none" here, so each early return reports a refused drop to the source.
  if (!Window) return S_OK;
  TDroppedFiles drop;
  drop.zone = Window->EndDropTracking();
  drop.ctrl = (keys & MK_CONTROL) != 0;
  FORMATETC f = FileNamesFormat();
  STGMEDIUM m{};
  if (CarriesFiles && data && SUCCEEDED(data->GetData(&f, &m))) {
    if (m.tymed == TYMED_HGLOBAL) ReadDroppedNames(m.hGlobal, &drop);
    // The medium can be freed here because ReadDroppedNames has copied the names out of it.
    ReleaseStgMedium(&m);
  }
  CarriesFiles = false;
  // A drop whose names all failed conversion still goes on, since notHeld carries them to the
  // window.
  if (drop.names.empty() && drop.notHeld.empty()) return S_OK;
  *effect = DROPEFFECT_COPY;
  Window->DropLater(std::move(drop));
  return S_OK;
}
