// Checks the resource scripts as the program will see them: the Japanese menus against their
// English twins, the menu and string texts the code depends on, the accelerator table, and
// the sizes and depths of the drawn bitmaps, icons and cursors.
#include <gtest/gtest.h>
#include <iconv.h>

#include <cstdint>
#include <cstring>
#include <sstream>

#include "rc_parse.h"
#include "resource.h"

// resource.h is plain C: the error-text rule is usable in constant expressions.
static_assert(IDS_LOADERROR(-1) == 2046 && IDS_LOADERROR(0) == 2048 && IDS_LOADERROR(16) == 2080);

namespace {

// The folder comes from a macro that the build must define as a string.
const std::string kDir = TOVIX_RES_DIR;

// The .rc files tovix.rc includes, parsed into one script.
const rc::Script& Resources() {
  // Parsed on the first call and then shared by the tests, which get it as const. If parsing
  // throws, the static stays uninitialised, so the next test that asks tries again and fails with
  // the same message.
  static const rc::Script script = [] {
    rc::Script s;
    auto defs = rc::ReadDefines(kDir + "/resource.h");
    std::istringstream top(rc::ReadWholeFile(kDir + "/tovix.rc"));
    std::string line;
    int files = 0;
    while (std::getline(top, line)) {
      const std::string inc = "#include \"";
      // Only lines that begin exactly with this text count, which leaves out includes in angle
      // brackets and indented ones.
      if (line.rfind(inc, 0) != 0) continue;
      // Cuts out what stands between the quotes. For #include "menu.rc" the prefix is 10
      // characters and the closing quote is at 17, so 7 characters are taken.
      std::string name = line.substr(inc.size(), line.find('"', inc.size()) - inc.size());
      // Headers are included the same way, so the ending decides what is parsed.
      if (name.size() > 3 && name.substr(name.size() - 3) == ".rc") {
        // All files go into the same Script, so a string id, menu or dialog defined in two of them
        // stops the parsing with an error.
        rc::ParseFile(kDir + "/" + name, defs, &s);
        ++files;
      }
    }
    // Without this check an empty Script would come back, and tests that only loop over its
    // contents would pass without checking anything.
    if (files == 0) throw rc::ParseError("tovix.rc includes no .rc file");
    return s;
  }();
  return script;
}

// Writes each name with a space before it, in the sorted order of the set, and nothing for an
// empty set. The flags column of the Row tables is written in the same form, as " GRAYED".
std::string Flags(const std::set<std::string>& f) {
  std::string out;
  for (auto& x : f) out += " " + x;
  return out;
}

// One line per item, nesting by indentation; texts included when withText.
void Dump(const std::vector<rc::MenuItem>& items, int depth, bool withText, std::string* out) {
  // Turns the menu tree into text so that one string comparison covers the whole menu and a
  // failure shows the differing lines. An item at depth 1 with id 101 and no flags becomes two
  // spaces, 101, the quoted text and a newline.
  for (auto& m : items) {
    *out += std::string(2 * depth, ' ');
    // Separators end here, so their id, text and flags never take part in a comparison.
    if (m.kind == rc::MenuItem::Separator) {
      *out += "-\n";
      continue;
    }
    *out += m.kind == rc::MenuItem::Popup ? "POPUP" : std::to_string(m.id);
    // Without texts the dump holds only structure, ids and flags, which is what the two languages
    // must share.
    if (withText) *out += " \"" + m.text + "\"";
    *out += Flags(m.flags) + "\n";
    // Only popups are descended into. Their own line says POPUP in place of an id, so the id field
    // of a popup is not compared.
    if (m.kind == rc::MenuItem::Popup) Dump(m.children, depth + 1, withText, out);
  }
}

// Starts the recursive form at depth 0 with an empty string.
std::string Dump(const std::vector<rc::MenuItem>& items, bool withText = true) {
  std::string out;
  Dump(items, 0, withText, &out);
  return out;
}

// The part of an item text after the tab: the accelerator hint, the same in both languages.
void CollectHints(const std::vector<rc::MenuItem>& items, std::string* out) {
  // Each item adds a '|' even when it has no hint, so the position counts as well as the text: a
  // hint moved from one item to its neighbour changes the result. An item "Flip\tCtrl+F" adds the
  // tab, Ctrl+F and the bar.
  for (auto& m : items) {
    auto tab = m.text.find('\t');
    *out += tab == std::string::npos ? std::string("|") : m.text.substr(tab) + "|";
    // Children come directly after their popup, so both languages are walked in the same order.
    CollectHints(m.children, out);
  }
}

// Throws for an unknown name, so a missing menu fails the calling test with its name in the
// message. The reference points into the shared Script and stays valid for the whole run.
const std::vector<rc::MenuItem>& Menu(const std::string& name) {
  auto& menus = Resources().menus;
  auto it = menus.find(name);
  if (it == menus.end()) throw rc::ParseError("no menu " + name);
  return it->second;
}

// Pairs menus by name alone: a final J marks the Japanese one, and removing or adding that letter
// gives the other.
TEST(Menus, EveryJapaneseMenuMirrorsItsEnglishTwin) {
  auto& s = Resources();
  int pairs = 0;
  // Menus the program has in one form for both languages.
  const std::set<std::string> single = {"ZOOM_MENU"};
  // Goes through the names in script order, so the first failure is the first one met in the
  // files.
  for (auto& name : s.menuOrder) {
    if (single.count(name)) continue;
    bool japanese = name.back() == 'J';
    std::string twin = japanese ? name.substr(0, name.size() - 1) : name + "J";
    // Checked before Japanese names are skipped, so a missing partner is found from either side.
    ASSERT_TRUE(s.menus.count(twin)) << name << " has no twin " << twin;
    // The English name does the comparing, so each pair is compared and counted once.
    if (japanese) continue;
    ++pairs;
    // Same ids, nesting, separators, order and states; only the texts differ.
    EXPECT_EQ(Dump(Menu(name), false), Dump(Menu(twin), false)) << name << " vs " << twin;
    std::string en, ja;
    CollectHints(Menu(name), &en);
    CollectHints(Menu(twin), &ja);
    EXPECT_EQ(en, ja) << "accelerator hints of " << name << " vs " << twin;
  }
  // Keeps the test from passing when the loop finds nothing to compare.
  EXPECT_GE(pairs, 2);
}

// The picture menu, item for item, in both languages.
struct Row {
  // Nesting is given by depth instead of by child lists: a row belongs to the nearest row above it
  // with a smaller depth. This lets the table be read in the same order as Dump writes its lines.
  int depth;
  long id;  // -1 popup, 0 separator
  const char* en;
  const char* ja;
  // Appended as it stands, so a value that is not empty must begin with a space, as Flags writes
  // it.
  const char* flags;
};

// Rows are in script order and the comparison is exact, so a menu change in the resources needs
// the same change here, in both text columns. For instance {2, 513, "x0.5", ...} must match a line
// with four spaces of indent, 513 and the quoted text.
const Row kMenu1[] = {
    {0, -1, "&File", "ﾌｧｲﾙ(&F)", ""},
    {1, 101, "&Open..\tCtrl+O", "開く(&O)\tCtrl+O", ""},
    {1, 102, "&Close\tCtrl+C", "閉じる(&C)\tCtrl+C", ""},
    {1, 104, "&Save as..\tCtrl+S", "別名保存(&S)...\tCtrl+S", ""},
    {1, 0, "", "", ""},
    {1, 109, "Close all\tAlt+Q", "すべて閉じる\tAlt+Q", ""},
    {1, 0, "", "", ""},
    {1, 107, "Setting..", "設定...", ""},
    {1, 24310, "E&xit\tAlt+X", "終了(&x)\tAlt+X", ""},
    {1, 0, "", "", ""},  // the recent files follow it
    {0, -1, "&Edit", "編集(&E)", ""},
    {1, 111, "Undo\tAlt+BS", "取り消し\tAlt+BS", " GRAYED"},
    {1, 112, "Redo\tAlt+Shift+BS", "やり直し\tAlt+Shift+BS", " GRAYED"},
    {1, 0, "", "", ""},
    {1, 113, "&Copy\tCtrl+Ins", "複写(&C)\tCtrl+Ins", ""},
    {1, 0, "", "", ""},
    {1, 115, "Clear clipboad", "ｸﾘｯﾌﾟﾎﾞｰﾄﾞの消去", " GRAYED"},
    {0, -1, "&View", "表示(&V)", ""},
    {1, 121, "Standard", "標準", ""},
    {1, 122, "ErrorDispersion", "誤差拡散", ""},
    {1, 123, "Optimize", "パレット最適化", ""},
    {1, 0, "", "", ""},
    {1, 124, "Real size", "実サイズ表示", ""},
    {1, 125, "Zoom in\tAlt+'+'", "ズームイン\tAlt+'+'", ""},
    {1, 126, "Zoom out\tAlt+'-'", "ズームアウト\tAlt+'-'", ""},
    {1, -1, "Magnific", "倍率設定", ""},
    {2, 513, "x0.5", "x0.5", ""},
    {2, 514, "x1.0", "x1.0", ""},
    {2, 515, "x1.5", "x1.5", ""},
    {2, 516, "x2.0", "x2.0", ""},
    {2, 518, "x3.0", "x3.0", ""},
    {2, 520, "x4.0", "x4.0", ""},
    {2, 522, "x5.0", "x5.0", ""},
    {2, 524, "x6.0", "x6.0", ""},
    {2, 528, "x8.0", "x8.0", ""},
    {2, 0, "", "", ""},  // the steps below x0.5, after the others
    {2, 1792, "x0.25", "x0.25", ""},
    {2, 1793, "x0.125", "x0.125", ""},
    {1, 0, "", "", ""},
    {1, 128, "Aspect..", "アスペクト比変更", ""},
    {0, -1, "&Image", "画像(&I)", ""},
    {1, 131, "Flip\tCtrl+F", "上下反転\tCtrl+F", ""},
    {1, 132, "Mirror\tCtrl+M", "左右反転\tCtrl+M", ""},
    {1, -1, "Rotate", "回転", ""},
    {2, 133, "CCW", "90ﾟ反時計回り", ""},
    {2, 134, "CW", "90ﾟ時計回り", ""},
    {1, 0, "", "", ""},
    {1, 143, "Concate", "接続", ""},
    {0, -1, "&Document", "ﾄﾞｷｭﾒﾝﾄ(&D)", ""},
    {1, 256, "Included Doc.", "内蔵DOC", " GRAYED"},
    {0, -1, "&Window", "ｳｨﾝﾄﾞｳ(&W)", ""},
    {1, 171, "Auto resize", "サイズ自動調整", " GRAYED"},
    {1, 0, "", "", ""},
    {1, 172, "Iconic all", "すべてアイコン化", ""},
    {1, 173, "Restore all", "すべて通常表示", ""},
    {1, 0, "", "", ""},
    {1, 1536, "This", "This", ""},
    {1, 0, "", "", ""},  // the window list follows it
    {0, -1, "&Help", "ﾍﾙﾌﾟ(&H)", ""},
    {1, 181, "&Index", "索引(&I)", ""},
    {1, 183, "&How to use help", "ヘルプのヘルプ", ""},
    {1, 0, "", "", ""},
    {1, 184, "about Tovix..", "about Tovix..", ""},
};

// The text browser's menu.
const Row kMenuD[] = {
    {0, -1, "&File", "ﾌｧｲﾙ(&F)", ""},
    {1, 101, "&Open..\tCtrl+O", "開く(&O)\tCtrl+O", ""},
    {1, 102, "&Close\tCtrl+C", "閉じる(&C)\tCtrl+C", ""},
    {1, 0, "", "", ""},
    {1, 109, "Close all\tAlt+Q", "すべて閉じる\tAlt+Q", ""},
    {1, 0, "", "", ""},
    {1, 107, "Setting..", "設定...", ""},
    {1, 24310, "E&xit\tAlt+X", "終了(&x)\tAlt+X", ""},
    {1, 0, "", "", ""},
    {0, -1, "&Edit", "編集(&E)", ""},
    {1, 113, "&Copy\tCtrl+Ins", "複写(&C)\tCtrl+Ins", ""},
    {1, 0, "", "", ""},
    {1, 116, "Launch Editor", "エディタ起動", ""},
    {0, -1, "&Document", "ﾄﾞｷｭﾒﾝﾄ(&D)", ""},
    {1, 256, "Included Doc.", "内蔵DOC", " GRAYED"},
    {0, -1, "&Window", "ｳｨﾝﾄﾞｳ(&W)", ""},
    {1, 171, "Auto resize", "サイズ自動調整", " GRAYED"},
    {1, 0, "", "", ""},
    {1, 172, "Iconic all", "すべてアイコン化", ""},
    {1, 173, "Restore all", "すべて通常表示", ""},
    {1, 0, "", "", ""},
    {1, 1536, "This", "This", ""},
    {1, 0, "", "", ""},
    {0, -1, "&Help", "ﾍﾙﾌﾟ(&H)", ""},
    {1, 181, "&Index", "索引(&I)", ""},
    {1, 183, "How to use help", "ヘルプのヘルプ", ""},
    {1, 0, "", "", ""},
    {1, 184, "about Tovix..", "about Tovix..", ""},
};

// The catalog window's menu.
const Row kMenuCtlg[] = {
    {0, -1, "&File", "ﾌｧｲﾙ(&F)", ""},
    {1, 101, "&Open..\tCtrl+O", "開く(&O)\tCtrl+O", ""},
    {1, 102, "&Close\tCtrl+C", "閉じる(&C)\tCtrl+C", ""},
    {1, 0, "", "", ""},
    {1, 109, "Close all\tAlt+Q", "すべて閉じる\tAlt+Q", ""},
    {1, 0, "", "", ""},
    {1, 107, "Setting..", "設定...", ""},
    {1, 24310, "E&xit\tAlt+X", "終了(&x)\tAlt+X", ""},
    {1, 0, "", "", ""},
    {0, -1, "&Catalog", "ｶﾀﾛｸﾞ(&C)", ""},
    {1, 196, "&Update", "更新(&U)", ""},
    {1, 104, "&Save\tCtrl+S", "保存(&S)\tCtrl+S", ""},
    {1, 0, "", "", ""},
    {1, -1, "View", "表示", ""},
    {2, 197, "Picture file", "画像ファイル", ""},
    {2, 198, "Archive file", "書庫ファイル", ""},
    {1, -1, "Sort", "ソート", ""},
    {2, 199, "Filename", "ファイル名", ""},
    {2, 200, "Extension", "拡張子", ""},
    {2, 201, "Date", "日付", ""},
    {0, -1, "&Window", "ｳｨﾝﾄﾞｳ(&W)", ""},
    {1, 172, "Iconic all", "すべてアイコン化", ""},
    {1, 173, "Restore all", "すべて通常表示", ""},
    {1, 0, "", "", ""},  // the window list follows it
    {0, -1, "&Help", "ﾍﾙﾌﾟ(&H)", ""},
    {1, 181, "&Index", "索引(&I)", ""},
    {1, 183, "How to use help", "ヘルプのヘルプ", ""},
    {1, 0, "", "", ""},
    {1, 184, "about Tovix..", "about Tovix..", ""},
};

// Builds from a table the text that Dump would give for the same menu; the two formats must be
// changed together. Taking the array by reference lets the compiler supply its length.
template <size_t N>
std::string Expected(const Row (&rows)[N], bool japanese) {
  std::string out;
  for (auto& r : rows) {
    out += std::string(2 * r.depth, ' ');
    // Zero must be handled before the sign is looked at, because a separator line has neither text
    // nor flags.
    if (r.id == 0) {
      out += "-\n";
      continue;
    }
    // Any negative id means a popup, which Dump also writes without a number.
    out += r.id < 0 ? std::string("POPUP") : std::to_string(r.id);
    out += std::string(" \"") + (japanese ? r.ja : r.en) + "\"" + r.flags + "\n";
  }
  return out;
}

// Both languages are checked against the same rows, with only the text column changing, so ids,
// nesting and flags have to agree with the table in each.
TEST(Menus, PictureMenuIsExactInBothLanguages) {
  EXPECT_EQ(Expected(kMenu1, false), Dump(Menu("MENU_1")));
  EXPECT_EQ(Expected(kMenu1, true), Dump(Menu("MENU_1J")));
}

// Item 104 is also in the picture menu but reads "&Save" here, which is why each menu has a table
// of its own.
TEST(Menus, CatalogMenuIsExactInBothLanguages) {
  EXPECT_EQ(Expected(kMenuCtlg, false), Dump(Menu("MENU_CTLG")));
  EXPECT_EQ(Expected(kMenuCtlg, true), Dump(Menu("MENU_CTLGJ")));
}

// Checks MENU_D and MENU_DJ in full, including the separators that end some of the popups.
TEST(Menus, BrowserMenuIsExactInBothLanguages) {
  EXPECT_EQ(Expected(kMenuD, false), Dump(Menu("MENU_D")));
  EXPECT_EQ(Expected(kMenuD, true), Dump(Menu("MENU_DJ")));
}

// The menu without a picture is the picture menu with what needs a picture grayed, the
// Magnific popup as a grayed item 65535, Image and Document as grayed items with id 0, and
// the last View item "Aspect" grayed.
std::vector<rc::MenuItem> WithoutPicture(std::vector<rc::MenuItem> menu, const char* aspect) {
  // Ids are listed once and serve both languages. The menu is taken by value, so these edits
  // change a copy and leave the shared Script as it was parsed.
  const std::set<long> gray = {102, 104, 109, 113, 124, 125, 126};
  for (auto& top : menu) {
    // Popups have no id to recognise them by, so the top-level ones are found by their exact text
    // in either language. A renamed title in the resources must be renamed here too.
    if (top.text == "&Image" || top.text == "画像(&I)" || top.text == "&Document" ||
        top.text == "ﾄﾞｷｭﾒﾝﾄ(&D)") {
      // As an Item with id 0 the entry is dumped with its number, where a popup would show POPUP.
      top.kind = rc::MenuItem::Item;
      top.id = 0;
      top.flags.insert("GRAYED");
      top.children.clear();
      // The children are gone, so there is nothing left to gray below this entry.
      continue;
    }
    for (auto& m : top.children) {
      // Flags are a set, so an item that is already grayed stays the same.
      if (gray.count(m.id) && m.kind == rc::MenuItem::Item) m.flags.insert("GRAYED");
      // Also matched by text, for the same lack of an id. After the change it is dumped as one
      // line with 65535, and its zoom steps disappear from the text.
      if (m.kind == rc::MenuItem::Popup && (m.text == "Magnific" || m.text == "倍率設定")) {
        m.kind = rc::MenuItem::Item;
        m.id = 65535;
        m.flags.insert("GRAYED");
        m.children.clear();
      }
      if (m.id == 128) {
        // The text is replaced as well: "Aspect.." in the picture menu becomes the caller's
        // "Aspect", without the dots.
        m.text = aspect;
        m.flags.insert("GRAYED");
      }
    }
  }
  return menu;
}

// Derives the expected menu from the one already checked by table, so MENU_2 and MENU_2J need no
// tables and a new picture menu item must show up in them too.
TEST(Menus, MenuWithoutPictureFollowsThePictureMenu) {
  EXPECT_EQ(Dump(WithoutPicture(Menu("MENU_1"), "Aspect")), Dump(Menu("MENU_2")));
  EXPECT_EQ(Dump(WithoutPicture(Menu("MENU_1J"), "アスペクト比変更")), Dump(Menu("MENU_2J")));
}

TEST(Accelerators, TableIsExact) {
  auto& acc = Resources().accelerators;
  // Exactly one table is allowed, so a second one under another name fails here.
  ASSERT_EQ(1u, acc.size());
  ASSERT_TRUE(acc.count("MENU_1"));
  using F = std::set<std::string>;
  // Shared flag sets for the common cases. The order of options in the script does not matter,
  // since the parser collects them in sets.
  const F alt = {"VIRTKEY", "ALT"}, ctrl = {"VIRTKEY", "CONTROL"};
  // Order matters, as entries are compared by index. Some commands have two keys: 111 is reached
  // by Ctrl+Z and Alt+Backspace, and 112 by Alt+Z and Alt+Shift+Backspace.
  const std::vector<rc::Accel> expected = {
      {"X", 24310, alt},          {"Q", 109, alt},
      {"C", 102, ctrl},           {"O", 101, ctrl},
      {"S", 104, ctrl},           {"Z", 111, ctrl},
      {"VK_BACK", 111, alt},      {"Z", 112, alt},
      {"VK_BACK", 112, {"VIRTKEY", "ALT", "SHIFT"}},
      {"VK_INSERT", 113, ctrl},   {"F", 131, ctrl},
      {"M", 132, ctrl},           {"VK_ADD", 125, alt},
      {"VK_SUBTRACT", 126, alt},  {"VK_TAB", 224, ctrl},
      {"VK_TAB", 1024, {"VIRTKEY", "CONTROL", "SHIFT"}},
  };
  auto& got = acc.at("MENU_1");
  // Stops the test on a different length, because the loop below uses one index for both vectors.
  ASSERT_EQ(expected.size(), got.size());
  for (size_t i = 0; i < got.size(); ++i)
    EXPECT_TRUE(expected[i] == got[i]) << "entry " << i << ": " << got[i].key << " -> " << got[i].id
                                       << Flags(got[i].flags);
}

// The whole string table.  Every id is here; an id missing from the table must be absent.
const std::map<long, std::string> kStrings = {
    {1024, "Tovix"},
    {1026, "Tovix.ini"},
    {1030, "Can't open '%s'."},
    {1032, "Cannot write '%s'."},
    {1034, "Now loading.."},
    {1046, "CAUTION!"},
    {1048, "Tovix requires 256 colors or more"},
    {1049, "Tovixは256色以上表示できる環境を必要とします。"},
    {1050, "MMMMMMMM.MMM"},
    {1052, "Extracting from the archive.."},
    {1054, "Tovix.hlp"},
    {1056, "Menu"}, {1057, "メニュー"},
    {1058, "ToolBar"}, {1059, "ツールバー"},
    {1060, "Drag & Drop"}, {1061, "ドラッグアンドドロップ"},
    {1062, "Text Browser"}, {1063, "テキストブラウザ"},
    {1064, "Window"}, {1065, "ウインドウ"},
    {1066, "Catalog"}, {1067, "カタログ"},
    {1160, "Display:%dx%dx%dbit caps:%04xh"},
    {1162, "DOC;TXT;HED;Q4D"},
    {1164, "notepad.exe"},
    {1166, "MS Sans Serif"}, {1167, "ＭＳ Ｐゴシック"},
    {1168, "10"}, {1169, "10"},
    {1170, "Tovix Help: Contents"}, {1171, "Tovix ヘルプ: 目次"},
    {1172, "Tovix Help: How to use help"}, {1173, "Tovix ヘルプ: ヘルプの使い方"},
    {1174, "Tovix Help: Setting"}, {1175, "Tovix ヘルプ: 設定"},
    {1176, "Tovix Help: Concatenation"}, {1177, "Tovix ヘルプ: 画像の接続"},
    {1280, "All files (*.*)"}, {1281, "すべてのFile (*.*)"},
    {1282, "All graphic data"}, {1283, "すべての画像File"},
    {1284, "File open"},
    {1286, "Save as.."},
    {1288, "Error occurred #%ld"}, {1289, "エラー #%ld が発生しました"},
    {1290, "noname%02d"},
    {1294, "Executables (*.EXE)"}, {1295, "実行形式 (*.EXE)"},
    {1304, "The clipboard is in use by another program. Try again in a moment."},
    {1305, "クリップボードは他のプログラムが使用中です。少し待ってからもう一度試してください。"},
    {1306, "No editor window appeared. The text was not handed to the editor; the browser stays open."},
    {1307, "エディタのウィンドウが現れませんでした。テキストは渡していません。"},
    {1416, "Bitmap(1-24bit)"}, {1420, "*.bmp;*.rle"},
    {1426, "True-color raw data"}, {1430, "*.q0;*.rgb"},
    {1428, "PBMPLUS(PPM)"}, {1432, "*.ppm"},
    {1536, "*.plg"},
    {1540, "_thumbnl.tvx"},
    {1542, "TVXCAT"},
    {1584, "Undo \tAlt+BS"}, {1585, "取り消し\tAlt+BS"},
    {1586, "Undo %s\tAlt+BS"}, {1587, "%sの取り消し\tAlt+BS"},
    {1588, "Redo\tAlt+Shift+BS"}, {1589, "やり直し\tAlt+Shift+BS"},
    {1590, "Redo %s\tAlt+Shift+BS"}, {1591, "%sのやり直し\tAlt+Shift+BS"},
    {1592, "Included Doc."}, {1593, "内蔵DOC"},
    {1600, "--"},
    {1602, "Aspect"}, {1603, "アスペクト比変更"},
    {1604, "Flip"}, {1605, "上下反転"},
    {1606, "Mirror"}, {1607, "左右反転"},
    {1608, "ClockWise"}, {1609, "時計回り回転"},
    {1610, "CounterCWise"}, {1611, "反時計回り回転"},
    {1612, "Concate"}, {1613, "接続"},
    {1728, "STOP"}, {1729, "一時停止"},
    {1730, "START"}, {1731, "再開"},
    {1732, "CANCEL"}, {1733, "取り消し"},
    {1734, "CANCEL ALL"}, {1735, "全て取り消し"},
    {1736, "STEP"}, {1737, "一つ表示"},
    {1738, "FIRST"}, {1739, "優先"},
    {1741, "接続の方向"}, {1743, "上下"}, {1745, "左右"},
    {1746, "OPEN"}, {1747, "開く"},
    {1748, "OPEN ALL"}, {1749, "全て開く"},
    {1750, "OPENasTEXT"}, {1751, "テキスト"},
    {1752, "CLOSE"}, {1753, "閉じる"},
    {1754, "Catalog.."}, {1756, "Stop"},
    {2046, "NotSupported:"}, {2047, "未対応の機能:"},
    {2048, "            :"},
    {2050, "UserAborted :"}, {2051, "キャンセル  :"},
    {2052, "UnknownType :"}, {2053, "未知の形式  :"},
    {2054, "BrokenFile  :"}, {2055, "破損ファイル:"},
    {2056, "MemoryEmpty :"}, {2057, "メモリー不足:"},
    {2058, "MemoryError :"}, {2059, "メモリｰエラｰ:"},
    {2060, "ReadError   :"}, {2061, "読込みエラー:"},
    {2062, "WindowError :"}, {2063, "窓が開けない:"},
    {2064, "InternalErr :"}, {2065, "内部エラー  :"},
    {2066, "WriteError  :"}, {2067, "書込みエラー:"},
    {2068, "EndOfFile   :"}, {2069, "ファイル終端:"},
    {2070, "D0:"}, {2072, "D1:"}, {2074, "D2:"}, {2076, "D3:"}, {2078, "D4:"}, {2080, "D5:"},
};

// Compares in both directions: the first loop finds missing or changed texts, the second finds ids
// that the expected table does not have.
TEST(Strings, TableIsExactAndCompleteWithNoStrayIds) {
  auto& got = Resources().strings;
  for (auto& [id, text] : kStrings) {
    auto it = got.find(id);
    if (it == got.end()) {
      // Records the failure and goes on, so one run lists every missing text.
      ADD_FAILURE() << "text " << id << " missing";
      continue;
    }
    EXPECT_EQ(text, it->second) << "text " << id;
  }
  for (auto& [id, text] : got) EXPECT_TRUE(kStrings.count(id)) << "stray text " << id << " \"" << text << "\"";
  // The English lookup of a Japanese-only text finds nothing; the load errors -1..10 are
  // twelve characters and a colon.
  for (long id : {1740, 1742, 1744, 1601, 2049}) EXPECT_FALSE(got.count(id)) << id;
  // Steps by 2 from 2046 to 2068, which visits the even, English ids. The odd Japanese ones are
  // left out because size() counts bytes, and their characters take more than one byte in UTF-8.
  for (long id = IDS_LOADERROR(-1); id <= IDS_LOADERROR(10); id += 2) {
    // Must stop the test when the id is absent, since at() would throw in the lines below.
    ASSERT_TRUE(got.count(id));
    EXPECT_EQ(13u, got.at(id).size()) << id;
    EXPECT_EQ(':', got.at(id).back()) << id;
  }
}

// Japanese texts reach the program through the A functions in code page 932: a character
// that has no CP932 form would arrive as '?'.
bool FitsCp932(const std::string& utf8) {
  // The target encoding comes first and the source second.
  iconv_t cd = iconv_open("CP932", "UTF-8");
  // A missing converter throws, so it can't be mistaken for a text that does not fit.
  if (cd == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("no CP932 converter");
  // Two bytes per input byte is more than enough: a CP932 character takes at most two, and no
  // UTF-8 character takes less than one. The conversion therefore can't stop for lack of room.
  std::string out(utf8.size() * 2 + 4, '\0');
  // iconv takes a pointer to non-const input but only reads the bytes. It moves this pointer and
  // lowers inLeft as it converts.
  char* in = const_cast<char*>(utf8.data());
  size_t inLeft = utf8.size(), outLeft = out.size();
  char* o = &out[0];
  size_t r = iconv(cd, &in, &inLeft, &o, &outLeft);
  iconv_close(cd);
  // True only if no error was reported and the whole input was used. An empty text passes.
  return r != static_cast<size_t>(-1) && inLeft == 0;
}

// Follows children at any depth and passes the menu's name along, so a failure in a nested item
// still says which menu it is in.
void CheckCp932(const std::vector<rc::MenuItem>& items, const std::string& menu) {
  for (auto& m : items) {
    EXPECT_TRUE(FitsCp932(m.text)) << menu << ": \"" << m.text << "\"";
    CheckCp932(m.children, menu);
  }
}

// Covers the string table and the menus. Texts in both languages go through the same check.
TEST(Strings, AllTextsHaveCp932Forms) {
  for (auto& [id, text] : Resources().strings) EXPECT_TRUE(FitsCp932(text)) << id;
  for (auto& [name, items] : Resources().menus) CheckCp932(items, name);
  EXPECT_FALSE(FitsCp932("\xE2\x82\xAC"));  // the euro sign has none: the check can fail
}

// ---- graphic resources -------------------------------------------------------------------

uint32_t U32(const std::string& b, size_t at) {
  // Checked before the bytes are read, so a short file gives a clear error. The last valid start
  // is size() - 4.
  if (at + 4 > b.size()) throw std::runtime_error("file too short");
  // Little-endian: the bytes 28 00 00 00 give 40. The casts to uint8_t stop a char with its top
  // bit set from spreading ones over the result, and the top byte is widened to unsigned before
  // being shifted by 24.
  return uint8_t(b[at]) | uint8_t(b[at + 1]) << 8 | uint8_t(b[at + 2]) << 16 | uint32_t(uint8_t(b[at + 3])) << 24;
}
// The same for two bytes, lowest first: 04 00 gives 4.
uint16_t U16(const std::string& b, size_t at) {
  if (at + 2 > b.size()) throw std::runtime_error("file too short");
  return uint16_t(uint8_t(b[at]) | uint8_t(b[at + 1]) << 8);
}

// Keeps the whole file in data and reads pixels and colours from it on demand; LoadBmp fills the
// fields after checking the headers.
struct Bmp {
  int w = 0, h = 0, bpp = 0;
  std::string data;
  size_t bits = 0;  // offset of the pixel rows
  // Returns a palette index, not a colour. It is meant for depths up to 8 bits, where a pixel lies
  // within one byte; x and y must be inside the image.
  int Pixel(int x, int y) const {  // y from the top
    // Rows are padded to a multiple of 4 bytes. For 30 pixels of 4 bits, (120 + 31) / 32 is 4, so
    // a row takes 16 bytes.
    size_t stride = ((size_t(w) * bpp + 31) / 32) * 4;
    // Rows are stored from the bottom up, so y = 0 is the last one in the file.
    size_t at = bits + stride * size_t(h - 1 - y) + size_t(x) * bpp / 8;
    // The leftmost pixel is in the highest bits. With 4 bits, x = 0 is shifted by 4 and x = 1 by
    // 0; with 1 bit, x = 10 is in the second byte, shifted by 5.
    int shift = 8 - bpp - (x * bpp) % 8;
    return (uint8_t(data.at(at)) >> shift) & ((1 << bpp) - 1);
  }
  // The palette follows the 14-byte file header and the 40-byte info header. Entries are 4 bytes
  // in the order blue, green, red and unused, so the result reads 0xRRGGBB once the mask has
  // removed the last one. Entry 1 starts at offset 58.
  uint32_t Colour(int index) const { return U32(data, 14 + 40 + 4 * index) & 0xFFFFFF; }
};

// Throws on a file it can't use, so the tests never look at half-read data.
Bmp LoadBmp(const std::string& file) {
  Bmp b;
  b.data = rc::ReadWholeFile(kDir + "/" + file);
  if (b.data.compare(0, 2, "BM") != 0) throw std::runtime_error(file + ": not a BMP");
  // Colour counts on a header of exactly 40 bytes to find the palette, so other sizes are refused.
  if (U32(b.data, 14) != 40) throw std::runtime_error(file + ": not a Windows 3 header");
  b.w = int(U32(b.data, 18));
  b.h = int(U32(b.data, 22));
  b.bpp = U16(b.data, 28);
  b.bits = U32(b.data, 10);
  // The same row length as in Pixel. A picture of 324 x 163 with 4 bits has rows of 164 bytes, so
  // 26732 bytes must follow the start of the pixels.
  size_t stride = ((size_t(b.w) * b.bpp + 31) / 32) * 4;
  if (b.bits + stride * b.h > b.data.size()) throw std::runtime_error(file + ": truncated");
  return b;
}

// Finds the file behind a resource name. Icons named through a number must be asked for by that
// number in decimal, since that is how the parser stores them.
std::string FileOf(const std::string& name, const std::string& type) {
  auto& files = Resources().files;
  auto it = files.find(name);
  if (it == files.end()) throw std::runtime_error("no resource " + name);
  // Names share one map for all types, so the type is checked to keep a cursor from being read as
  // a bitmap.
  if (it->second.type != type) throw std::runtime_error(name + " is not a " + type);
  return it->second.file;
}

// A wrong size or depth is noted and the loop goes on, while a missing resource or unreadable file
// throws and ends the test.
TEST(Graphics, BitmapsHaveTheSizesAndDepthsTheWindowsExpect) {
  struct { const char* name; int w, h, bpp; } expected[] = {
      {"bmTitle", 324, 163, 4}, {"bmTitle1", 324, 163, 4}, {"bmTitleMask", 324, 163, 1},
      {"bmEye", 48, 16, 4},     {"bmEyeSmall", 30, 6, 4},  {"bmOpen", 20, 16, 4},     {"bmClose", 20, 16, 4},
      {"bmCw", 18, 14, 4},      {"bmCcw", 18, 14, 4},      {"bmZoomUp", 24, 17, 4},
      {"bmZoomDown", 12, 8, 4}, {"bmMenu", 8, 8, 4},       {"bmArchive", 56, 64, 1},
  };
  for (auto& e : expected) {
    Bmp b = LoadBmp(FileOf(e.name, "BITMAP"));
    EXPECT_EQ(e.w, b.w) << e.name;
    EXPECT_EQ(e.h, b.h) << e.name;
    EXPECT_EQ(e.bpp, b.bpp) << e.name;
  }
}

// The title window ANDs the mask onto the screen and then ORs the picture: both pictures must
// be black wherever the mask is white, and the mask must be black (0) and white (1).
TEST(Graphics, TitlePicturesAreBlackWhereTheMaskIsTransparent) {
  Bmp mask = LoadBmp(FileOf("bmTitleMask", "BITMAP"));
  // These two checks give the mask's indices their meaning: below, index 1 can be read as white
  // without looking at the palette again.
  ASSERT_EQ(0x000000u, mask.Colour(0));
  ASSERT_EQ(0xFFFFFFu, mask.Colour(1));
  for (const char* name : {"bmTitle", "bmTitle1"}) {
    Bmp pic = LoadBmp(FileOf(name, "BITMAP"));
    // The same x and y are used for both images, so differing sizes must stop the test before the
    // loops.
    ASSERT_EQ(mask.w, pic.w);
    ASSERT_EQ(mask.h, pic.h);
    int transparent = 0, wrong = 0;
    for (int y = 0; y < pic.h; ++y)
      for (int x = 0; x < pic.w; ++x)
        if (mask.Pixel(x, y) == 1) {
          ++transparent;
          // Looks the index up in the picture's own palette, so any entry that is black will do,
          // whatever its number. The comparison adds 1 for each pixel that is not black.
          wrong += pic.Colour(pic.Pixel(x, y)) != 0;
        }
    EXPECT_EQ(0, wrong) << name;
    // A mask without white pixels would give zero wrong ones too, so this makes sure something was
    // compared.
    EXPECT_GT(transparent, 0) << name << ": the title window is meant to be shaped";
  }
}

// Size and depth come from the image header, the last two values from the directory entry, where
// an icon file keeps other data.
struct IconImage {
  int w, h, bpp;
  int hotX, hotY;  // cursors only
};

// Icon and cursor files share one layout and differ in the type word at offset 2, which must equal
// kind: 1 for icons, 2 for cursors. Images are returned in directory order.
std::vector<IconImage> LoadIconFile(const std::string& file, int kind) {
  std::string d = rc::ReadWholeFile(kDir + "/" + file);
  if (U16(d, 0) != 0 || U16(d, 2) != kind) throw std::runtime_error(file + ": wrong kind");
  std::vector<IconImage> out;
  for (int i = 0, n = U16(d, 4); i < n; ++i) {
    // Entries are 16 bytes each and follow a 6-byte header, so the second one starts at 22.
    size_t e = 6 + 16 * size_t(i);
    uint32_t size = U32(d, e + 8), at = U32(d, e + 12);
    // Checked before the image header is read through at, so the stored offset can't lead outside
    // the data unnoticed.
    if (size_t(at) + size > d.size()) throw std::runtime_error(file + ": image outside the file");
    // The height in the header covers the colour rows and the mask below them, so it is halved: a
    // stored 64 means an icon 32 high.
    IconImage img{int(U32(d, at + 4)), int(U32(d, at + 8)) / 2, U16(d, at + 14), U16(d, e + 4),
                  U16(d, e + 6)};
    // The directory entry agrees with the image it points at.
    EXPECT_EQ(img.w, uint8_t(d[e])) << file;
    // The directory keeps width and height in one byte each; the cast keeps values above 127 from
    // turning negative.
    EXPECT_EQ(img.h, uint8_t(d[e + 1])) << file;
    // Colour rows and the AND mask must both fit in the stored size.
    size_t stride = ((size_t(img.w) * img.bpp + 31) / 32) * 4, maskStride = ((size_t(img.w) + 31) / 32) * 4;
    // The sum is header, palette and both sets of rows. For 32 x 32 with 4 bits it is 40 + 64 +
    // (16 + 4) * 32 = 744 bytes. The stored size may be larger but not smaller.
    EXPECT_GE(size, 40 + 4u * (1u << img.bpp) + (stride + maskStride) * img.h) << file;
    out.push_back(img);
  }
  return out;
}

TEST(Graphics, IconsAndCursors) {
  // Looked up by number, because the parser replaces the name from resource.h with its value.
  auto main = LoadIconFile(FileOf(std::to_string(IDI_TOVIX), "ICON"), 1);
  // 32 x 32 in 16 and 2 colours, and 16 x 16 drawn for the caption and the task bar.
  ASSERT_EQ(3u, main.size());
  // Width, height and depth of each image are put in one list, so a single comparison checks all
  // three images and their order in the file.
  EXPECT_EQ((std::vector<int>{32, 32, 4, 32, 32, 1, 16, 16, 4}),
            (std::vector<int>{main[0].w, main[0].h, main[0].bpp, main[1].w, main[1].h, main[1].bpp,
                              main[2].w, main[2].h, main[2].bpp}));
  auto browser = LoadIconFile(FileOf(std::to_string(IDI_BROWSER), "ICON"), 1);
  // The size has to be known before the first element is used.
  ASSERT_EQ(1u, browser.size());
  EXPECT_EQ((std::vector<int>{32, 32, 4}), (std::vector<int>{browser[0].w, browser[0].h, browser[0].bpp}));
  for (const char* name : {"HandCursor", "GripCursor"}) {
    // Cursors are found by name, as they have no number, and need type 2 in the file.
    auto c = LoadIconFile(FileOf(name, "CURSOR"), 2);
    ASSERT_EQ(1u, c.size()) << name;
    // The last two numbers are the hot spot, so redrawing a cursor with its active point elsewhere
    // fails here.
    EXPECT_EQ((std::vector<int>{32, 32, 1, 7, 7}),
              (std::vector<int>{c[0].w, c[0].h, c[0].bpp, c[0].hotX, c[0].hotY}))
        << name;
  }
}

}  // namespace

TEST(Dialogs, ProgressDialogTemplate) {
  const auto& dialogs = Resources().dialogs;
  auto it = dialogs.find("PROGRESS_DLG");
  // Stops before the iterator is dereferenced if the dialog is missing.
  ASSERT_NE(it, dialogs.end());
  const rc::Dialog& d = it->second;
  EXPECT_EQ(std::vector<long>({d.w, d.h}), std::vector<long>({142, 48}));
  // Checks the CAPTION statement and the style separately, as either could be present without the
  // other.
  EXPECT_FALSE(d.hasCaption);
  EXPECT_EQ(d.style.count("WS_CAPTION"), 0u);
  EXPECT_EQ(d.style.count("WS_POPUP"), 1u);
  EXPECT_EQ(d.fontSize, 10);
  EXPECT_EQ(d.fontFace, "\xEF\xBC\xAD\xEF\xBC\xB3 \xEF\xBC\xB0\xE3\x82\xB4\xE3\x82\xB7\xE3\x83\x83\xE3\x82\xAF");
  // The table below is matched by position, so the count must be right first, and reordering the
  // controls in the script counts as a change.
  ASSERT_EQ(d.controls.size(), 3u);
  struct Want {
    const char* kind;
    const char* text;
    long id, x, y, w, h;
  } want[] = {
      {"PUSHBUTTON", "Cancel", IDC_PROGRESS_CANCEL, 94, 31, 44, 14},
      {"LTEXT", "Progress..", IDC_PROGRESS_TEXT, 3, 3, 136, 15},
      {"CONTROL", "", IDC_PROGRESS_BAR, 3, 21, 135, 6},
  };
  for (size_t i = 0; i < 3; ++i) {
    const rc::DialogControl& c = d.controls[i];
    EXPECT_EQ(c.kind, want[i].kind);
    EXPECT_EQ(c.text, want[i].text);
    // All numbers of a control are compared as one list, so a failure shows the id and the whole
    // rectangle together.
    EXPECT_EQ(std::vector<long>({c.id, c.x, c.y, c.w, c.h}),
              std::vector<long>({want[i].id, want[i].x, want[i].y, want[i].w, want[i].h}))
        << c.kind;
  }
  EXPECT_EQ(d.controls[2].windowClass, "Static");
  EXPECT_EQ(d.controls[2].style, std::set<std::string>{"SS_BLACKFRAME"});
  // The table uses the names from resource.h, and so does a script written with them, so a changed
  // value would go unnoticed above. These lines fix the numbers themselves.
  EXPECT_EQ(IDC_PROGRESS_CANCEL, 256);
  EXPECT_EQ(IDC_PROGRESS_TEXT, 257);
  EXPECT_EQ(IDC_PROGRESS_BAR, 258);
}

namespace {
// Like Menu, throws with the name when there is no such dialog, and returns a reference into the
// shared Script.
const rc::Dialog& DialogNamed(const std::string& name) {
  auto& dialogs = Resources().dialogs;
  auto it = dialogs.find(name);
  if (it == dialogs.end()) throw rc::ParseError("no dialog " + name);
  return it->second;
}

// A dialog without its texts and font: what the program's code and the system dialog rely on.
std::string Shape(const rc::Dialog& d) {
  // The first line describes the dialog and each further line one control in script order. A
  // button 256 at 94,31 sized 44x14 with no class or style gives "PUSHBUTTON 256  94,31 44x14",
  // with two spaces where the class would be.
  std::string out = std::to_string(d.x) + "," + std::to_string(d.y) + " " + std::to_string(d.w) +
                    "x" + std::to_string(d.h) + Flags(d.style) + (d.hasCaption ? " caption" : "") + "\n";
  for (auto& c : d.controls)
    out += c.kind + " " + std::to_string(c.id) + " " + c.windowClass + " " + std::to_string(c.x) + "," +
           std::to_string(c.y) + " " + std::to_string(c.w) + "x" + std::to_string(c.h) + Flags(c.style) + "\n";
  return out;
}
}  // namespace

TEST(Dialogs, EveryJapaneseDialogMirrorsItsEnglishTwin) {
  auto& dialogs = Resources().dialogs;
  for (auto& [name, d] : dialogs) {
    // Starts from the Japanese names only, because some dialogs, such as PROGRESS_DLG, exist in a
    // single form.
    if (name.back() != 'J') continue;
    std::string twin = name.substr(0, name.size() - 1);
    ASSERT_TRUE(dialogs.count(twin)) << name << " has no English twin";
    // Position, size, styles, ids and control order must be equal; a translated text that needs
    // more room can't be given it in one language alone.
    EXPECT_EQ(Shape(dialogs.at(twin)), Shape(d)) << twin << " vs " << name;
    // Texts may differ, but a control must have one in both languages or in neither. The loop
    // stops at the shorter list, since the check above records a difference without ending the
    // test.
    for (size_t i = 0; i < d.controls.size() && i < dialogs.at(twin).controls.size(); ++i)
      EXPECT_EQ(d.controls[i].text.empty(), dialogs.at(twin).controls[i].text.empty())
          << name << " control " << d.controls[i].id;
  }
  // Makes sure the loop had at least this dialog to compare.
  EXPECT_TRUE(dialogs.count("OPENDLGJ"));
}

// Checks the program's own controls to the unit, but lets the others move as long as they stay
// inside the dialog.
TEST(Dialogs, OpenDialogTemplate) {
  const rc::Dialog& d = DialogNamed("OPENDLG");
  EXPECT_EQ(std::vector<long>({d.w, d.h}), std::vector<long>({279, 129}));
  EXPECT_EQ(d.caption, "Open");
  // The program's controls at their places; the system dialog's controls with the ids its code
  // looks for, each once. Help lies beyond the right edge.
  struct Want {
    // Rows are found by id, so their order here need not follow the script. A null text means the
    // text is not compared, while an empty one must really be empty.
    long id;
    const char* kind;
    const char* text;
    long x, y, w, h;  // x -1: any place inside the dialog, -2: anywhere (hidden)
  } want[] = {
      {IDC_OPEN_PREVIEW, "AUTOCHECKBOX", "Preview", 205, 101, 61, 9},
      {IDC_OPEN_BOX, "CONTROL", "", 199, 33, 71, 65},
      {IDC_OPEN_CATALOG, "PUSHBUTTON", "C&atalog", 211, 112, 53, 14},
      {IDC_OPEN_OK, "DEFPUSHBUTTON", "&OK", -1, 0, 0, 0},
      {IDC_OPEN_CANCEL, "PUSHBUTTON", "&Cancel", -1, 0, 0, 0},
      {IDC_OPEN_NAME, "EDITTEXT", "", -1, 0, 0, 0},
      {IDC_OPEN_NAMELABEL, "LTEXT", nullptr, -1, 0, 0, 0},
      {IDC_OPEN_FILELIST, "LISTBOX", "", -1, 0, 0, 0},
      {IDC_OPEN_DIRTEXT, "LTEXT", "", -1, 0, 0, 0},
      {IDC_OPEN_DIRLIST, "LISTBOX", "", -1, 0, 0, 0},
      {IDC_OPEN_TYPELABEL, "LTEXT", nullptr, -1, 0, 0, 0},
      {IDC_OPEN_TYPES, "COMBOBOX", "", -1, 0, 0, 0},
      {IDC_OPEN_DRIVELABEL, "LTEXT", nullptr, -1, 0, 0, 0},
      {IDC_OPEN_DRIVES, "COMBOBOX", "", -1, 0, 0, 0},
      {IDC_OPEN_READONLY, "AUTOCHECKBOX", nullptr, -2, 0, 0, 0},
  };
  for (const Want& w : want) {
    // Collects every control with the id, so that one used twice is noticed as well as one that is
    // missing.
    std::vector<const rc::DialogControl*> found;
    for (auto& c : d.controls)
      if (c.id == w.id) found.push_back(&c);
    ASSERT_EQ(found.size(), 1u) << "control " << w.id;
    const rc::DialogControl& c = *found[0];
    EXPECT_EQ(c.kind, w.kind) << w.id;
    if (w.text) EXPECT_EQ(c.text, w.text) << w.id;
    // Three cases: an exact rectangle, a place inside the dialog, or, for -2, no check of the
    // position at all.
    if (w.x >= 0) {
      EXPECT_EQ(std::vector<long>({c.x, c.y, c.w, c.h}), std::vector<long>({w.x, w.y, w.w, w.h})) << w.id;
    } else if (w.x == -1) {
      // A combo box's height includes its drop-down list.
      long h = c.kind == "COMBOBOX" ? 12 : c.h;
      // Touching the right or bottom edge is allowed. A list at x 100 with width 179 would just
      // fit the dialog's 279 units.
      EXPECT_TRUE(c.x >= 0 && c.y >= 0 && c.x + c.w <= d.w && c.y + h <= d.h) << w.id << " outside";
    }
  }
  for (auto& c : d.controls)
    if (c.id == IDC_OPEN_HELP) EXPECT_GE(c.x, d.w) << "Help must lie outside the dialog";
  for (auto& c : d.controls)
    if (c.id == IDC_OPEN_BOX) EXPECT_EQ(c.style, std::set<std::string>{"SS_GRAYFRAME"});
}

// The setting dialog: one frame of 205 x 131 units for six pages, the same controls in both
// templates, the English texts and their Japanese forms (the same where there is none).
TEST(Dialogs, SettingDialogTemplates) {
  // Both templates are held at once, so the language of a control can be told from which dialog it
  // came from.
  const rc::Dialog& en = DialogNamed("SETTING_DLG");
  const rc::Dialog& ja = DialogNamed("SETTING_DLGJ");
  for (const rc::Dialog* d : {&en, &ja}) {
    EXPECT_EQ(std::vector<long>({d->w, d->h}), std::vector<long>({205, 131}));
    EXPECT_EQ(d->caption, "Setting");
  }
  // The fonts differ by language, and Shape leaves them out, so the mirror test does not cover
  // them.
  EXPECT_EQ(en.fontSize, 8);
  EXPECT_EQ(en.fontFace, "MS Sans Serif");
  EXPECT_EQ(ja.fontSize, 10);
  EXPECT_EQ(ja.fontFace, "ＭＳ Ｐゴシック");
  // From control id to the English and then the Japanese text. Controls that are not listed here
  // are left to the checks on kinds below.
  const std::map<long, std::pair<std::string, std::string>> texts = {
      {262, {"Menu", "画像ウインドウのメニュー"}}, {263, {"None", "表示しない"}},
      {264, {"Only maximized Window", "最大化時のみ表示"}}, {265, {"All Window", "すべて表示する"}},
      {266, {"Smart Menu", "スマートメニュー"}}, {267, {"Common menu bar", "コモンメニューバーを表示する"}},
      {271, {"Toolbar", "ツールバーを表示する"}}, {272, {"Stay", "位置固定"}}, {273, {"Homing", "追尾式"}},
      {274, {"Vertical", "縦型"}}, {275, {"Horizontal", "横型"}}, {276, {"Init.Position", "位置初期化"}},
      {278, {"Pull down delay", "プルダウン遅延"}}, {279, {"msec", "msec"}},
      {290, {"Drop to window", "画像へのドロップ"}}, {291, {"Drop", "ドロップ"}},
      {292, {"Ctrl+Drop", "Ctrl+ドロップ"}}, {293, {"Archive file", "書庫ファイル"}}, {294, {"Drop", "ドロップ"}},
      {295, {"Ctrl+Drop", "Ctrl+ドロップ"}}, {296, {"Rise to foreground on D&&D", "D&&DでTovixをフォアグラウンドへ"}},
      {297, {"to concate", "で接続"}}, {298, {"to open all files", "ですべてオープン"}},
      {301, {"A", "A"}}, {302, {"B", "B"}}, {303, {"C", "C"}},
      {304, {"Adjust colors on inactive window", "非アクティブウインドウの色調整をする"}},
      {305, {"Redraw for update color", "再描画で色あわせする"}},
      {306, {"Queue dialog stay top most", "Queueウインドウは最前面"}}, {308, {"English", "English"}},
      {309, {"Japanese", "Japanese"}}, {310, {"Use Ctl3D", "ダイアログの立体化"}},
      {311, {"Redraw mode", "再描画方法"}}, {312, {"Language", "表示言語"}},
      {322, {"List up all document file(s) in an archive", "書庫内のドキュメントはすべて付属とみなす"}},
      {323, {"Open all document with a picture", "画像と同時に付属ドキュメントを開く"}},
      {324, {"Hide documents of inactive picture", "非アクティブな画像のドキュメントは隠す"}},
      {326, {"Browse..", "Browse.."}}, {327, {"&Font", "&Font"}}, {328, {"Width:", "折り返し幅:"}},
      {329, {"column", "桁"}}, {330, {"Extensions of Document file:", "ドキュメント拡張子:"}},
      {331, {"Editor:", "エディタ:"}}, {340, {"8bit", "8bit"}}, {341, {"16bit(default)", "16bit(default)"}},
      {342, {"24bit", "24bit"}}, {343, {"&Font", "&Font"}}, {344, {"Thumbnail", "サムネール"}},
      {1, {"&OK", "&OK"}}, {2, {"&Cancel", "&Cancel"}}, {404, {"&Help", "&Help"}},
  };
  // Gathers the ids seen in either template with their kinds. That both have the same controls is
  // established by the mirror test, which compares their shapes.
  std::map<long, std::string> kinds;
  for (const rc::Dialog* d : {&en, &ja})
    for (const rc::DialogControl& c : d->controls) {
      auto t = texts.find(c.id);
      // The address tells which of the two dialogs is being read and so which half of the pair
      // applies.
      if (t != texts.end()) EXPECT_EQ(c.text, d == &en ? t->second.first : t->second.second) << c.id;
      kinds[c.id] = c.kind;
    }
  // The loop above looks only at controls that exist, so a listed one that is absent has to be
  // found here.
  for (auto& [id, text] : texts) EXPECT_TRUE(kinds.count(id)) << "control " << id << " missing";
  // The combo box, the edits with no text, the three group boxes without one.
  EXPECT_EQ(kinds[261], "COMBOBOX");
  // An id that is absent gives an empty kind, which fails the comparison.
  for (long id : {277, 320, 321, 325}) EXPECT_EQ(kinds[id], "EDITTEXT") << id;
  for (long id : {270, 300, 307}) EXPECT_EQ(kinds[id], "GROUPBOX") << id;
  // Every page is an unbroken run of ids from its first one.
  for (auto [first, last] : {std::pair{262, 267}, {270, 279}, {290, 298}, {320, 331}, {300, 312}, {340, 344}}) {
    // Each pair holds the first and last id of a page, both included: 262 to 267 is six controls.
    for (long id = first; id <= last; ++id) EXPECT_TRUE(kinds.count(id)) << "page from " << first << ": " << id;
    // The id after the last must be free, so a control added to the end of a page fails until its
    // range here is extended.
    EXPECT_FALSE(kinds.count(last + 1)) << "page from " << first << " runs on";
  }
}

TEST(Dialogs, AboutBoxTemplate) {
  const rc::Dialog& d = DialogNamed("ABOUT_DLG");
  EXPECT_EQ(std::vector<long>({d.w, d.h}), std::vector<long>({166, 147}));
  EXPECT_EQ(d.caption, "About Tovix");
  std::map<long, const rc::DialogControl*> byId;
  // Controls with a negative id can't be told apart by number, so they are kept as text in script
  // order, as kind, text and position.
  std::vector<std::string> labels;
  for (const rc::DialogControl& c : d.controls) {
    if (c.id >= 0) byId[c.id] = &c;
    else labels.push_back(c.kind + " " + c.text + " " + std::to_string(c.x) + "," + std::to_string(c.y));
  }
  // Must come before the pointers are used, because looking up an absent id would give a null one.
  ASSERT_TRUE(byId.count(1) && byId.count(259) && byId.count(260));
  EXPECT_EQ(byId[1]->kind, "DEFPUSHBUTTON");
  EXPECT_EQ(std::vector<long>({byId[1]->x, byId[1]->y, byId[1]->w, byId[1]->h}), std::vector<long>({63, 131, 40, 14}));
  EXPECT_EQ(byId[260]->kind, "LISTBOX");
  EXPECT_EQ(std::vector<long>({byId[260]->x, byId[260]->y, byId[260]->w, byId[260]->h}),
            std::vector<long>({3, 49, 160, 67}));
  // Each count is 0 or 1, so a sum of 3 means all three styles are there; further styles are
  // allowed.
  EXPECT_EQ(byId[260]->style.count("LBS_NOTIFY") + byId[260]->style.count("LBS_USETABSTOPS") +
                byId[260]->style.count("LBS_NOINTEGRALHEIGHT"),
            3u);
  EXPECT_EQ(byId[259]->kind, "CTEXT");
  EXPECT_EQ(std::vector<long>({byId[259]->x, byId[259]->y, byId[259]->w, byId[259]->h}),
            std::vector<long>({15, 119, 136, 11}));
  // The version label appears as the name TOVIX_ABOUT_VERSION, because the parser keeps a control
  // text given as a bare word unexpanded. The icon's text is likewise its name, not its number.
  EXPECT_EQ(labels, (std::vector<std::string>{"ICON IDI_TOVIX 24,8", "LTEXT Tovix 53,13", "LTEXT TOVIX_ABOUT_VERSION 100,13",
                                               "LTEXT Plug-ins: 4,40"}));
}
