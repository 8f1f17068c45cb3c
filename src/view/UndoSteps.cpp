#include "UndoSteps.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <utility>

#include "LoadError.h"
#include "TOXFile.h"
#include "resource.h"

int UndoFlip::NameId() const { return IDS_STEP_FLIP; }
int UndoFlip::Undo(TOXFile* p) { return p->Flip(); }
int UndoFlip::Redo(TOXFile* p) { return p->Flip(); }

int UndoMirror::NameId() const { return IDS_STEP_MIRROR; }
int UndoMirror::Undo(TOXFile* p) { return p->Mirror(); }
int UndoMirror::Redo(TOXFile* p) { return p->Mirror(); }

int UndoCW::NameId() const { return IDS_STEP_CW; }
int UndoCW::Undo(TOXFile* p) { return p->RotateLeft(); }
int UndoCW::Redo(TOXFile* p) { return p->RotateRight(); }

int UndoCCW::NameId() const { return IDS_STEP_CCW; }
int UndoCCW::Undo(TOXFile* p) { return p->RotateRight(); }
int UndoCCW::Redo(TOXFile* p) { return p->RotateLeft(); }

int UndoAspect::NameId() const { return IDS_STEP_ASPECT; }
int UndoAspect::Undo(TOXFile* p) { return p->SetAspect(oldAspect); }
int UndoAspect::Redo(TOXFile* p) { return p->SetAspect(newAspect); }

int UndoConcat::NameId() const { return IDS_STEP_CONCATE; }

int UndoConcat::Undo(TOXFile* p) {
  TOXFile* cut = nullptr;
  int rc = p->CutOut(&cut, secondX, secondY, secondWidth, secondHeight);
  if (rc != 0) return rc;
  if (savedHeader) {
    // The cut-out rows get the second picture's own header (its colour table) and text back.
    cut->SetTitle(secondName.c_str());
    GlobalFree(cut->dib.hInfo);
    cut->dib.hInfo = savedHeader.Release();
    cut->hText = savedText.Release();
    cut->aspect = secondAspect;
    if (cut->Show() != 0) CloseFile(cut);
  } else {
    delete cut;  // the picture was joined with itself: its copy is there already
  }
  p->SetTitle(firstName.c_str());
  p->Resize(firstWidth, firstHeight);
  p->Show();
  return 0;
}

int UndoConcat::Redo(TOXFile* p) {
  TOXFile* second = p->view ? p->view->FindOpenPicture(secondName.c_str()) : nullptr;
  if (!second) return InternalErr;
  int rc = p->Concatenate(second, direction == 1);
  if (rc != 0) return rc;
  if (second != p) {
    savedHeader.Reset(std::exchange(second->dib.hInfo, nullptr));
    savedText.Reset(std::exchange(second->hText, nullptr));
    delete second;
  }
  return 0;
}

int JoinPictures(TOXFile* first, TOXFile* second, bool sideBySide) {
  if (!first || !second) return InternalErr;
  UndoConcat* step = new (std::nothrow) UndoConcat;
  if (!step) return MemoryEmpty;
  step->direction = sideBySide ? 1 : 0;
  step->firstName = first->Title();
  step->secondName = second->Title();
  step->firstWidth = first->origWidth();
  step->firstHeight = first->origHeight();
  step->secondWidth = second->origWidth();
  step->secondHeight = second->origHeight();
  step->secondAspect = second->aspect;
  // The second picture lies right of the first, its top at the top, or above the first.
  step->secondX = sideBySide ? first->origWidth() : 0;
  step->secondY = 0;
  int rc = first->Concatenate(second, sideBySide);
  if (rc != 0) {
    delete step;
    return rc;
  }
  if (second != first) {
    step->savedHeader.Reset(std::exchange(second->dib.hInfo, nullptr));
    step->savedText.Reset(std::exchange(second->hText, nullptr));
    // Closed as the user would close it, once the running command is done.
    if (second->view)
      second->view->CloseLater();
    else
      delete second;
  }
  RecordStep(first, step);
  return 0;
}

namespace {
// The item's text: the format with the step's name, or the plain text without a step. The name
// and the format fit 32 bytes, the result 128.
std::string ItemText(const UndoNOP* step, unsigned plainId, unsigned formatId, TextSource source, bool japanese) {
  char result[128] = "";
  if (!step) {
    LoadTextFrom(source, japanese, plainId, result, sizeof result);
    return result;
  }
  char name[32] = "", format[32] = "";
  LoadTextFrom(source, japanese, static_cast<unsigned>(step->NameId()), name, sizeof name);
  LoadTextFrom(source, japanese, formatId, format, sizeof format);
  // The format is the program's own text with one %s; anything else is shown as it is.
  const char* s = std::strstr(format, "%s");
  if (!s || std::strchr(format, '%') != s || std::strchr(s + 2, '%')) {
    std::snprintf(result, sizeof result, "%s", format);
  } else {
    std::snprintf(result, sizeof result, format, name);
  }
  return result;
}
}  // namespace

TEditItems EditItemTexts(const TOXFile* picture, TextSource source, bool japanese) {
  TEditItems items;
  const UndoNOP* undo = StepToUndo(picture);
  const UndoNOP* redo = StepToRedo(picture);
  items.canUndo = undo != nullptr;
  items.canRedo = redo != nullptr;
  items.undo = ItemText(undo, IDS_UNDO, IDS_UNDO_FMT, source, japanese);
  items.redo = ItemText(redo, IDS_REDO, IDS_REDO_FMT, source, japanese);
  return items;
}
