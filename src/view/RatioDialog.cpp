/*
 * Wraps the dialog's two edit fields, each sized to match its transfer buffer text.
 */
#include "RatioDialog.h"

#include "resource.h"

TDAspect::TDAspect(TWindow* parent) : TDialog(parent, "ASPECT_DLG") {
  new TEdit(this, IDC_ASPECT_Y, 4);
  new TEdit(this, IDC_ASPECT_X, 4);
}
