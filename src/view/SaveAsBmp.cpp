#include "SaveAsBmp.h"

#include <windows.h>
#include <commdlg.h>

#include <cstdio>
#include <cstring>

#include "TPictureWin.h"
#include "Texts.h"
#include "BmpWrite.h"
#include "PathName.h"
#include "TBusyHold.h"
#include "TOXFile.h"

void SaveAsBmp(TPictureWin* window) {
  TOXFile* pic = window ? window->Picture : nullptr;
  BmpSavePlan plan;
  if (!pic || !PlanBmpSave(*pic, &plan)) return;

  char title[64];
  LoadText(1286, title, sizeof title);
  // Room for a whole path: a long name must not be cut off.
  char file[kPathBytes];
  lstrcpynA(file, plan.initialName.c_str(), sizeof file);
  OPENFILENAMEA ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = window->GetHandle();
  ofn.lpstrFilter = plan.filter.c_str();
  ofn.nFilterIndex = plan.filterIndex;
  ofn.lpstrFile = file;
  ofn.nMaxFile = sizeof file;
  ofn.lpstrInitialDir = plan.initialDir.empty() ? nullptr : plan.initialDir.c_str();
  ofn.lpstrTitle = title;
  // The suggested name is often the picture's own file: replacing a file that exists is asked
  // first, as every save dialog does.
  ofn.Flags = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_OVERWRITEPROMPT;
  ofn.lpstrDefExt = "bmp";
  // The dialog runs a message loop: the picture must not close under it.
  BOOL chosen;
  {
    TBusyHold hold(*pic);
    chosen = GetSaveFileNameA(&ofn);
  }
  if (!chosen) {
    if (DWORD err = CommDlgExtendedError()) {
      char format[64], text[128];
      LoadText(1288, format, sizeof format);
      std::snprintf(text, sizeof text, format, (long)err);
      ShowCaution(text);
    }
    return;
  }
  int rc;
  {
    TBusyHold hold(*pic);
    rc = WriteBmp(*pic, file, ofn.nFilterIndex == 2);
  }
  if (rc != BmpWritten) {
    char format[64], text[kPathBytes + 64];
    LoadText(rc, format, sizeof format);
    std::snprintf(text, sizeof text, format, file);
    ShowCaution(text);
  }
}
