// The picture file object: one per open picture. It owns the decoded picture as a packed
// device-independent bitmap in two global memory blocks (header with colour table, pixel rows),
// the loaded copy while a converted copy is displayed, the optimised palette, the text a plug-in
// delivered, the documents found beside the picture and, in the Windows build, the palette and
// icon objects. Format readers derive from it and supply Load.
//
// This file is the portable half. The Windows build adds, in TOXFileWin.cpp, the GDI objects
// (MakePalette, MakeIcon, GetIcon). The window layer (src/view) supplies the display preparation
// and Show, the text browsers of the documents, and the hidden "TovixFile" window with the
// picture and document windows; the object reaches them only through its TPictureView.
#pragma once

#include <cstdint>
#include <string>

#include "PathName.h"
#include "TDib.h"
#include "TPictureView.h"
#include "winport.h"

class TWindow;
class TOXProgres;
class UndoNOP;

// A document file found beside the picture (name only, no directory).
struct DocNode {
  char name[kPathBytes];
  DocNode* next;
};

// One entry of a logical palette, laid out like PALETTEENTRY.
struct PalEntry {
  BYTE red, green, blue, flags;
};

class TOXFile {
 public:
  // A picture without a path (cut out of another one): title "noname01", "noname02", ...
  explicit TOXFile(TWindow* parent);
  // The form every loader uses.
  TOXFile(const char* path, LONG startOffset, TWindow* parent);
  virtual ~TOXFile();

  TOXFile(const TOXFile&) = delete;
  TOXFile& operator=(const TOXFile&) = delete;

  // Reads the picture from the memory image, or when image is null from the file named by the
  // title at startOffset. Returns a load error code; on failure nothing is left allocated.
  virtual int Load(const void* image, DWORD length, TOXProgres* progress);
  // Opens the picture window (after dropping an existing one) with the caption "name (WxHxD)",
  // through the view; 0.
  virtual int OpenPictureWindow();
#ifdef _WIN32
  virtual int MakePalette();
  virtual int MakeIcon();
  virtual HBITMAP* GetIcon();
#endif
  // Prepares the displayed copy and opens or refreshes the picture window (through the view;
  // without one there is nothing to show and the result is 0).
  virtual int Show();
  // A new aspect pair: the displayed copy is made again from the loaded one; on failure the
  // picture stays as it was. Returns 0 or the error.
  int SetAspect(uint16_t newAspect);

  // Geometry (TOXFileGeometry.cpp). The rotations turn the displayed DIB a quarter turn:
  // 0, -1 for a depth they cannot turn (1 bit) or no picture, -2 out of memory, or the library's
  // failure; the picture is unchanged on failure.
  int RotateLeft();
  int RotateRight();
  // Upside down (every depth), and left to right (4, 8, 24 bits; other depths stay and give
  // -1): 0 or the library's code.
  int Flip();
  int Mirror();
  // Whether Mirror and the rotations can change the displayed DIB: its depth is one they handle.
  bool CanMirrorAndTurn() const;
  // Joins other to this picture, beside it (its top row at this one's top, right of it) or
  // above it; both come back to the plain state first. other may be this picture.
  int Concatenate(TOXFile* other, bool sideBySide);
  // Cuts the rectangle (x, y from the top left, w x h) out into a new unnamed picture in *result.
  int CutOut(TOXFile** result, int x, int y, int w, int h);
  // Crops or extends the plain picture to w x h (new pixels 0).
  int Resize(int w, int h);
  // A new movable block with a copy of the contents, or 0.
  static HGLOBAL CopyHandle(HGLOBAL handle);

  // Renames the picture (its window title follows through the view).
  void SetTitle(const char* path);

  // Every load goes through here: busyCount covers the load.
  int LoadGuarded(const void* image, DWORD length, TOXProgres* progress);
  bool CanClose() const { return busyCount == 0; }

  const char* Title() const { return title.c_str(); }
  TWindow* Parent() const { return parent; }
  // Path of a file in the picture's directory.
  std::string SiblingPath(const char* name) const;

  // Looks for the documents that accompany the picture; extensions is the ';'-separated list of
  // the Document/Extension setting. Returns the number found.
  int FindDocuments(const char* extensions);
  // Appends a document name to the list (also used by the archive host); false if it does not fit.
  bool AddDocument(const char* name);
  void FreeDocuments();
  int DocumentCount() const;

  // Asks the archive host whether archive holds member and, when it does, fills the picture's
  // document list; returns the count, or a negative number when it is not such an archive.
  typedef int (*ArchiveDocumentFinder)(TOXFile* picture, const char* archive, const char* member,
                                       const char* extensions);
  static void SetArchiveDocumentFinder(ArchiveDocumentFinder finder);

  // Makes the picture's view (the window layer installs the maker); false when it cannot be made.
  typedef bool (*ViewMaker)(TOXFile* picture);
  static void SetViewMaker(ViewMaker maker);
  bool MakeView();

  // What every load does first: frees the picture blocks (and the palette) and clears the size.
  void FreePicture();
  // Back to the plain state: a converted displayed copy is freed and the loaded DIB shown again,
  // with the size and depth it was loaded with.
  void ToPlainState();

  // The picture as loaded: orig while dib holds a converted copy, else dib itself. Its size and
  // depth are the picture's own (the caption's, a join's); dib's are those of what is shown.
  const TDib& Loaded() const { return orig.Empty() ? dib : orig; }
  int16_t origWidth() const { return Loaded().width; }
  int16_t origHeight() const { return Loaded().height; }
  int16_t origBitCount() const { return Loaded().bitCount; }

  // Fields; other parts read and change them in place.
  uint16_t aspect = 0x0101;  // low byte X, high byte Y
  DocNode* documents = nullptr;
  UndoNOP* undoChain = nullptr;
  LONG startOffset = 0;
  // The displayed DIB with its size, depth and image size (hBits, hInfo, width, height, ...).
  TDib dib;
  // The loaded DIB while dib holds a converted copy (reduced to 8 bits, or widened for the
  // pixel ratio), else empty.
  TDib orig;
  HGLOBAL hOptPalette = nullptr;
  int16_t optColours = 0;
  HGLOBAL hText = nullptr;
#ifdef _WIN32
  HPALETTE hPalette = nullptr;
#endif
  // The hidden "TovixFile" window that stands for this picture; null while it has none.
  TPictureView* view = nullptr;
#ifdef _WIN32
  HBITMAP iconBitmap = nullptr;
#endif
  int16_t iconWidth = 32;
  int16_t iconHeight = 32;
  int16_t busyCount = 0;
  // The pixel block a quarter turn left behind, kept for the next turn: a turn into memory that
  // was written before costs a fraction of a turn into fresh memory. Freed with the picture.
  HGLOBAL spareBits = nullptr;

 private:
#ifdef _WIN32
  void DeletePalette();
  void DeleteGdiObjects();
#endif
  std::string title;
  TWindow* parent;
};

// The close request for a picture: through its view, or, without one, the object is deleted at once.
void CloseFile(TOXFile* file);

// Icon size for a picture: the shorter side 32, the longer in proportion and at most 64 (then the
// shorter side in proportion to that), never below 1.
void IconSize(int width, int height, int16_t* iconWidth, int16_t* iconHeight);

// Palette entries from a packed DIB header block of infoBytes bytes: 2^bitCount entries for up to
// 8 bits (fewer if the block is shorter), 0 for more.
int PaletteFromInfo(const void* info, SIZE_T infoBytes, PalEntry out[256]);
