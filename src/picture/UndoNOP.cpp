/*
 * Keeps the undo list consistent as steps are recorded, undone, redone and cleared. The picture
 * points at the current step: steps before it can be undone, steps after it redone.
 */
#include "UndoNOP.h"

#include <new>

#include "LoadError.h"
#include "TOXFile.h"

int RecordStep(TOXFile* picture, UndoNOP* step) {
  if (!picture || !step) return InternalErr;
  if (!picture->undoChain) {
    picture->undoChain = new (std::nothrow) UndoNOP;
    if (!picture->undoChain) {
      delete step;
      return MemoryEmpty;
    }
  }
  UndoNOP* current = picture->undoChain;
  // With A current and B redoable, recording C destroys B and leaves A, C.
  for (UndoNOP* s = current->next; s;) {
    UndoNOP* after = s->next;
    delete s;
    s = after;
  }
  current->next = step;
  step->previous = current;
  step->next = nullptr;
  picture->undoChain = step;
  return 0;
}

void ClearHistory(TOXFile* picture) {
  if (!picture || !picture->undoChain) return;
  UndoNOP* s = picture->undoChain;
  while (s->previous) s = s->previous;
  picture->undoChain = nullptr;
  while (s) {
    UndoNOP* after = s->next;
    delete s;
    s = after;
  }
}

UndoNOP* StepToUndo(const TOXFile* picture) {
  UndoNOP* current = picture ? picture->undoChain : nullptr;
  // The sentinel has no previous step, which marks the start of the history.
  return current && current->previous ? current : nullptr;
}

UndoNOP* StepToRedo(const TOXFile* picture) {
  UndoNOP* current = picture ? picture->undoChain : nullptr;
  return current ? current->next : nullptr;
}

void UndoStep(TOXFile* picture) {
  UndoNOP* step = StepToUndo(picture);
  if (!step) return;
  // The position moves only after success, so a failed undo can be tried again.
  if (step->Undo(picture) == 0) picture->undoChain = step->previous;
}

void RedoStep(TOXFile* picture) {
  UndoNOP* step = StepToRedo(picture);
  if (!step) return;
  // The step is already current while its Redo runs; a failure moves the position back.
  picture->undoChain = step;
  if (step->Redo(picture) != 0) picture->undoChain = step->previous;
}
