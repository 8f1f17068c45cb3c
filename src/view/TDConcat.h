// The concatenation dialog ("CONCATE_DLG", command 143): two open pictures of the same depth and
// the direction to join them in, with a preview of the two thumbnails so arranged.
#pragma once

#include "TDialog.h"

class TPictureWin;

class TDConcat : public TDialog {
 public:
  // The first list preselects picture, the second the first other picture of its depth.
  explicit TDConcat(TPictureWin* picture);

  // What OK chose: the two picture windows (null when one has gone meanwhile) and whether side
  // by side.
  TPictureWin* ChosenFirst = nullptr;
  TPictureWin* ChosenSecond = nullptr;
  bool ChosenHorizontal = false;

 protected:
  void SetupWindow() override;
  void CmOk() override;

 private:
  void FillFirst();
  void FillSecond();
  void DrawPreview();
  void CmDirection();
  void CmHelp();
  void EvFirstNotify(UINT code);
  void EvSecondNotify(UINT code);
  LRESULT EvPaint(WPARAM, LPARAM);
  LRESULT EvDrawPreview(WPARAM, LPARAM);
  bool Horizontal() const;
  TPictureWin* SelectedWindow(int comboId) const;

  TPictureWin* Picture;
  TPictureWin* FirstWindow = nullptr;
  TPictureWin* SecondWindow = nullptr;
  DECLARE_RESPONSE_TABLE(TDConcat);
};
