// The open dialog without its windows: the filter list, what the chosen name means, where the
// dialog and its preview go, the preview loader, and the preview loop with its re-entry rules.
// Portable; the Windows layer (OpenDlg.cpp) supplies the dialog, the box and the drawing.
#pragma once

#include <string>

#include "Settings.h"
#include "PathName.h"
#include "TDib.h"
#include "winport.h"

class Loader;
class TOXProgres;

// The name the Catalog button puts into the dialog's edit: it ends the dialog with the current
// directory instead of a file.
extern const char CatalogSentinel[];

// The filter list of the open dialog: pairs of NUL-terminated description and pattern, ended
// by an extra NUL. "All files", "All graphic data" with every record's pattern joined by ';',
// then one pair per record in list order. text(id, buf, size) loads the program's texts.
typedef int (*FilterTextSource)(unsigned id, char* buf, int size);
std::string BuildFilterList(const Loader* first, FilterTextSource text);

// What a name chosen in the dialog opens and the directory remembered as History/LastDir.
struct TOpenChoice {
  bool catalog = false;  // the Catalog button: open the catalog of `open`
  std::string open;      // the file to open, or the directory of the catalog
  std::string lastDir;   // with its trailing backslash after a file, without after a catalog
};
TOpenChoice InterpretChoice(const char* path, LeadByteTest lead);

// The dialog of size w x h centred at the cursor, kept inside the work area.
TPlacement CentreAtCursor(int cursorX, int cursorY, int w, int h, const TWorkArea& work);

// Where a preview of w x h goes in a box of boxW x boxH: centred.
struct TPoint {
  int x, y;
};
TPoint PreviewOrigin(int boxW, int boxH, int w, int h);

// A reduced picture of the file for a box of width x height into *preview: a 24-bit DIB and 0,
// or a load error code with *preview empty. The record's own preview when it has one, otherwise
// a full load through the record (never shown as a window). receiver may be null.
int LoadPreview(const char* name, int width, int height, TDib* preview, TOXProgres* receiver);
// Files up to this many bytes are read whole by LoadPreview and decoded from memory.
constexpr unsigned kPreviewWholeFile = 1u << 18;

// What the preview loop needs of the dialog.
class TPreviewHost {
 public:
  virtual ~TPreviewHost() = default;
  // The file-name edit's text (at most 255 bytes) and whether Preview is checked.
  virtual std::string EditText() = 0;
  virtual bool PreviewChecked() = 0;
  // Start of a preview run: the box cleared to the window colour and held for drawing.
  virtual void BeginBox() = 0;
  // The receiver the preview reports to (it draws the bar); made and destroyed per preview.
  virtual TOXProgres* NewReceiver() = 0;
  virtual void DeleteReceiver(TOXProgres* receiver) = 0;
  // The preview of name into *preview: LoadPreview, and the reduction the display needs.
  virtual int MakePreview(const std::string& name, TOXProgres* receiver, TDib* preview) = 0;
  // Brings the dialog back to the top after a preview (the loaders may have shown windows).
  virtual void RaiseDialog() = 0;
  // Draws the preview into the held box and lets the box go.
  virtual void DrawPreview(const TDib& preview) = 0;
  virtual void EndBox() = 0;
  // Fills the box white (Preview turned off).
  virtual void BlankBox() = 0;
  // Posts a command to the dialog.
  virtual void PostCommand(int id) = 0;
};

// The preview state of the one open dialog and the hook's rules. A preview lets waiting
// messages through, so the hook is re-entered while one runs: the re-entered hook only cancels
// the running preview and, for OK and Cancel, defers the command; the running loop then starts
// again with the newest text, or posts the deferred command when it ends.
class TPreviewLoop {
 public:
  explicit TPreviewLoop(TPreviewHost& host) : Host(host) {}
  TPreviewLoop(const TPreviewLoop&) = delete;
  TPreviewLoop& operator=(const TPreviewLoop&) = delete;

  // The dialog is up: nothing previewed yet.
  void Start();
  // OK or Cancel. True when the command is taken (a preview is loading: it is cancelled and
  // the command comes again when the preview has stopped); false leaves it to the dialog.
  bool OkOrCancel(int id);
  // The edit text changed, or Preview was clicked.
  void TextChanged();
  void PreviewClicked();
  // A paint of the dialog: the preview is drawn again.
  bool HasPreview() const { return !Current.Empty() && !Last.empty(); }
  const TDib& Shown() const { return Current; }
  bool Loading() const { return Running != nullptr; }
  const std::string& LastName() const { return Last; }
  // Frees the preview (the next opening, the end of the dialog).
  void FreePreview();

 private:
  void Run();

  TPreviewHost& Host;
  std::string Last;             // the last previewed name
  TDib Current;                 // the preview
  TOXProgres* Running = nullptr;  // the receiver of the preview in progress
  int Deferred = 0;             // OK or Cancel waiting for the preview to stop
};
