// The steps of a picture's undo history (the list is UndoNOP.h): flip, mirror, the two quarter
// turns, an aspect change and a join of two pictures. Each names itself by a text id and undoes
// and redoes its picture operation.
#pragma once

#include <cstdint>
#include <string>

#include "GlobalMemory.h"
#include "Texts.h"
#include "UndoNOP.h"
#include "winport.h"

class UndoFlip : public UndoNOP {
 public:
  int NameId() const override;
  int Undo(TOXFile* p) override;
  int Redo(TOXFile* p) override;
};

class UndoMirror : public UndoNOP {
 public:
  int NameId() const override;
  int Undo(TOXFile* p) override;
  int Redo(TOXFile* p) override;
};

// A clockwise quarter turn.
class UndoCW : public UndoNOP {
 public:
  int NameId() const override;
  int Undo(TOXFile* p) override;
  int Redo(TOXFile* p) override;
};

// A counter-clockwise quarter turn.
class UndoCCW : public UndoNOP {
 public:
  int NameId() const override;
  int Undo(TOXFile* p) override;
  int Redo(TOXFile* p) override;
};

class UndoAspect : public UndoNOP {
 public:
  UndoAspect(uint16_t oldAspect, uint16_t newAspect) : oldAspect(oldAspect), newAspect(newAspect) {}
  int NameId() const override;
  int Undo(TOXFile* p) override;
  int Redo(TOXFile* p) override;

  uint16_t oldAspect, newAspect;
};

// A second picture joined to the first. While the second picture does not exist (after the join
// and after a redo) the step owns its header and text; undo gives them to a new picture object.
class UndoConcat : public UndoNOP {
 public:
  int NameId() const override;
  // Cuts the second picture out again into a picture of its own and crops the first back.
  int Undo(TOXFile* p) override;
  // Joins the open picture named secondName again and takes over its header and text.
  int Redo(TOXFile* p) override;

  int16_t direction = 1;  // 1 side by side, 0 one above the other
  std::string firstName;  // whole titles: a cut one would name another file
  std::string secondName;
  TGlobalBlock savedHeader;
  TGlobalBlock savedText;
  int32_t firstWidth = 0;
  int32_t secondX = 0;
  int32_t secondWidth = 0;
  int16_t firstHeight = 0;
  int16_t secondY = 0;
  int16_t secondHeight = 0;
  uint16_t secondAspect = 0x0101;
};

// Joins second to first (the concatenation dialog and the join by drop): on success the step is
// recorded on first, which survives; second, when it is another picture, closes and its header
// and text live on in the step. Returns the join's code.
int JoinPictures(TOXFile* first, TOXFile* second, bool sideBySide);

// The Edit popup's Undo and Redo items for a picture: "Undo <step>" while there is a step to undo,
// else the plain text, grayed; the same for Redo.
struct TEditItems {
  std::string undo, redo;
  bool canUndo = false, canRedo = false;
};
TEditItems EditItemTexts(const TOXFile* picture, TextSource source, bool japanese);
