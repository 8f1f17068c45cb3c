// A small reader for the subset of resource-script syntax that Tovix's .rc files use:
// STRINGTABLE, MENU, ACCELERATORS, DIALOG and file resources (BITMAP, ICON, CURSOR).  Ids may be
// numbers, names #defined in resource.h, or sums of those ("IDS_UNDO + 1").  Preprocessor
// lines other than #define are skipped.  Any syntax it does not know is an error, so that a
// test never silently compares half a file.
#pragma once

#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace rc {

struct ParseError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct MenuItem {
  enum Kind { Item, Popup, Separator } kind = Item;
  std::string text;             // UTF-8, escapes resolved
  long id = 0;                  // items only
  std::set<std::string> flags;  // GRAYED, CHECKED, INACTIVE, ...
  std::vector<MenuItem> children;
};

struct Accel {
  std::string key;  // "X" for a character, or the VK_ name
  long id = 0;
  std::set<std::string> flags;  // VIRTKEY, ALT, CONTROL, SHIFT
  bool operator==(const Accel& o) const { return key == o.key && id == o.id && flags == o.flags; }
};

struct FileResource {
  std::string type;  // BITMAP, ICON, CURSOR
  std::string file;  // as written, relative to the resource folder
};

struct DialogControl {
  std::string kind;              // PUSHBUTTON, LTEXT, CONTROL, ...
  std::string text;
  long id = 0;
  std::string windowClass;       // CONTROL only
  std::set<std::string> style;   // style names as written (joined by '|')
  long x = 0, y = 0, w = 0, h = 0;
};

struct Dialog {
  long x = 0, y = 0, w = 0, h = 0;
  std::set<std::string> style;
  bool hasCaption = false;
  std::string caption;
  long fontSize = 0;
  std::string fontFace;          // UTF-8
  std::vector<DialogControl> controls;
};

struct Script {
  std::map<std::string, Dialog> dialogs;
  std::map<long, std::string> strings;
  std::map<std::string, std::vector<MenuItem>> menus;
  std::vector<std::string> menuOrder;  // menu names in the order they were defined
  std::map<std::string, std::vector<Accel>> accelerators;
  std::map<std::string, FileResource> files;  // by name (an icon's name is its number)
};

// Reads "#define NAME value" lines; values are numbers (decimal or 0x).
std::map<std::string, long> ReadDefines(const std::string& headerPath);

// Parses one .rc file (included files are not followed) and adds its resources to *out.
void ParseFile(const std::string& path, const std::map<std::string, long>& defines, Script* out);

std::string ReadWholeFile(const std::string& path);

}  // namespace rc
