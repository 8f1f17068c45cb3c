// An archive opened like a picture: its content is the list of the archive's members instead of
// a bitmap. Shown, it opens every member (with the open-all mark after its name) or shows the
// archive dialog; its hidden window owns the dialog.
#pragma once

#include "TOXFile.h"

class TOXArc : public TOXFile {
 public:
  // library: the plug-in's handle, a copy. The open-all mark is an '@' right after the
  // terminating zero of name; the caller's buffer must hold that byte (LoadByName's does).
  TOXArc(const char* name, LONG startOffset, TWindow* parent, void* library);
  ~TOXArc() override;

  // The member list through GetArchiveInfo. A list handed back is used whatever the plug-in
  // answered; no list and no error code is UnknownType.
  int Load(const void* image, DWORD length, TOXProgres* progress) override;
#ifdef _WIN32
  // Opens every member (head of the queue, so the last comes first) and closes the archive, or
  // shows the archive dialog.
  int OpenPictureWindow() override;
  int Show() override { return OpenPictureWindow(); }
  int MakeIcon() override { return -1; }
  HBITMAP* GetIcon() override { return nullptr; }
  // Destroys the archive dialog (window and object), which the hidden window holds.
  void DestroyDialog();
#endif

  HGLOBAL Entries() const { return entries; }
  bool OpenAll() const { return openAll; }

 private:
  void* library_;
  HGLOBAL entries = nullptr;
  bool openAll = false;
};

// "Cannot find the function 'GetArchiveInfo'."
extern const char kNoGetArchiveInfoMessage[];
