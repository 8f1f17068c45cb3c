// A picture's undo history: a doubly linked list of steps that begins with a sentinel standing
// for the state before the first step. The picture object holds the current step (undoChain);
// undo reverses the current step and moves back one, redo moves forward one and applies that
// step again. The steps themselves (flip, rotations, aspect, joins) are the window layer's
// (view/UndoSteps.h); the list lives here because the picture object owns it and clears it.
#pragma once

class TOXFile;

class UndoNOP {
 public:
  UndoNOP() = default;
  virtual ~UndoNOP() = default;
  UndoNOP(const UndoNOP&) = delete;
  UndoNOP& operator=(const UndoNOP&) = delete;

  // Text id of the step's name (1600 "--" for the sentinel).
  virtual int NameId() const { return 1600; }
  // 0 when done; anything else leaves the history where it was.
  virtual int Undo(TOXFile*) { return 0; }
  virtual int Redo(TOXFile*) { return 0; }

  UndoNOP* previous = nullptr;
  UndoNOP* next = nullptr;
};

// Makes step the current one after the picture's current step, destroying the steps that could
// have been redone. 0, or 4 (MemoryEmpty) when the sentinel cannot be made: the step is then
// destroyed and the history stays as it was.
int RecordStep(TOXFile* picture, UndoNOP* step);
// Destroys every step; the picture has no history afterwards.
void ClearHistory(TOXFile* picture);
// Undoes the current step, or redoes the next one; nothing at either end of the history.
void UndoStep(TOXFile* picture);
void RedoStep(TOXFile* picture);

// The step that undo would reverse and the one redo would apply, or null.
UndoNOP* StepToUndo(const TOXFile* picture);
UndoNOP* StepToRedo(const TOXFile* picture);
