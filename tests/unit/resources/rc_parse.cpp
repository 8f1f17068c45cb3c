/*
 * Turns a resource script into a Script in two passes: Lex cuts the whole text into tokens with
 * line numbers, then Parser walks them once by recursive descent, looking one token ahead.
 * ParseFile joins the two, and the map made by ReadDefines supplies the values of names used as
 * ids. Problems are reported by throwing ParseError, so a Script being filled when that happens
 * may hold part of a file. Results are added to the caller's Script, so several files can share
 * one and ids repeated between them are noticed.
 */
#include "rc_parse.h"

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace rc {
namespace {

// Numbers are Word tokens too; Term tells them from names by the first character. A String's text
// has no quotes and its escapes are already resolved.
struct Token {
  enum Kind { Word, String, Punct, End } kind = End;
  std::string text;
  int line = 0;
};

// The result ends with exactly one End token, even for empty input; the parser needs it to know
// where to stop.
std::vector<Token> Lex(const std::string& s, const std::string& path) {
  std::vector<Token> out;
  size_t i = 0;
  int line = 1;
  bool lineStart = true;
  auto fail = [&](const std::string& what) {
    throw ParseError(path + ":" + std::to_string(line) + ": " + what);
  };
  while (i < s.size()) {
    char c = s[i];
    if (c == '\n') { ++line; ++i; lineStart = true; continue; }
    if (isspace(static_cast<unsigned char>(c))) { ++i; continue; }
    // Leading blanks leave lineStart set, so an indented directive is skipped too. A '#' after
    // other text on the line reaches the unexpected-character error.
    if (lineStart && c == '#') {  // preprocessor line: skipped
      while (i < s.size() && s[i] != '\n') ++i;
      continue;
    }
    lineStart = false;
    if (c == '/' && i + 1 < s.size() && s[i + 1] == '/') {
      while (i < s.size() && s[i] != '\n') ++i;
      continue;
    }
    if (c == '/' && i + 1 < s.size() && s[i + 1] == '*') {
      size_t e = s.find("*/", i + 2);
      if (e == std::string::npos) fail("unterminated comment");
      // Newlines inside the comment are counted here because the jump to e + 2 passes over them;
      // without this later errors would name too small a line.
      for (size_t k = i; k < e; ++k) line += s[k] == '\n';
      i = e + 2;
      continue;
    }
    Token t;
    t.line = line;
    if (c == '"') {
      t.kind = Token::String;
      ++i;
      for (;;) {
        // A string must close on the line it starts on, so a lost quote is reported there and does
        // not swallow the following lines.
        if (i >= s.size() || s[i] == '\n') fail("unterminated string");
        char d = s[i++];
        if (d == '"') {
          // A doubled quote stands for one quote character: "a""b" gives a"b. Only a quote not
          // followed by another ends the string.
          if (i < s.size() && s[i] == '"') { t.text += '"'; ++i; continue; }
          break;
        }
        if (d == '\\') {
          if (i >= s.size()) fail("bad escape");
          char e = s[i++];
          switch (e) {
            case 't': t.text += '\t'; break;
            case 'n': t.text += '\n'; break;
            case '\\': t.text += '\\'; break;
            case '"': t.text += '"'; break;
            default: fail(std::string("escape \\") + e + " not handled");
          }
          continue;
        }
        t.text += d;
      }
    } else if (isalnum(static_cast<unsigned char>(c)) || c == '_') {
      // Letters, digits and underscores run together, so 0x10 and VK_BACK are one token each.
      t.kind = Token::Word;
      while (i < s.size() && (isalnum(static_cast<unsigned char>(s[i])) || s[i] == '_')) t.text += s[i++];
    } else if (c == ',' || c == '+' || c == '-' || c == '{' || c == '}' || c == '|') {
      // The minus sign is a token of its own: -1 arrives as "-" and "1", and Term puts them
      // together.
      t.kind = Token::Punct;
      t.text = c;
      ++i;
    } else {
      fail(std::string("unexpected character '") + c + "'");
    }
    out.push_back(t);
  }
  // The End token carries the last line number, so an unexpected end of file is reported with a
  // useful position.
  Token end;
  end.line = line;
  out.push_back(end);
  return out;
}

class Parser {
 public:
  // The tokens and path are moved in, but defs is kept by reference and must outlive the parser.
  Parser(std::vector<Token> toks, const std::map<std::string, long>& defs, std::string path)
      : t_(std::move(toks)), defs_(defs), path_(std::move(path)) {}

  // Most definitions start with a name followed by a type, so two tokens are read before choosing.
  // STRINGTABLE and LANGUAGE have no name and are handled after the first one.
  void Run(Script* out) {
    while (Peek().kind != Token::End) {
      Token first = Next();
      if (first.kind != Token::Word) Fail(first, "resource name expected");
      if (first.text == "STRINGTABLE") { StringTable(out); continue; }
      if (first.text == "LANGUAGE") { Number(); Expect(","); Number(); continue; }
      Token type = Next();
      if (type.text == "MENU") {
        if (out->menus.count(first.text)) Fail(first, "menu defined twice");
        out->menus[first.text] = Items();
        // The menus map sorts by name, so the order of definition has to be recorded separately.
        out->menuOrder.push_back(first.text);
      } else if (type.text == "DIALOG") {
        if (out->dialogs.count(first.text)) Fail(first, "dialog defined twice");
        out->dialogs[first.text] = DialogTemplate();
      } else if (type.text == "ACCELERATORS") {
        out->accelerators[first.text] = Accelerators();
      } else if (type.text == "BITMAP" || type.text == "ICON" || type.text == "CURSOR") {
        Token file = Next();
        if (file.kind != Token::String) Fail(file, "file name expected");
        std::string name = first.text;
        // A name with a numeric value is stored under that number in decimal: a name defined as 5
        // is found as "5". A name without a value keeps its spelling.
        auto d = defs_.find(name);
        if (d != defs_.end()) name = std::to_string(d->second);
        if (out->files.count(name)) Fail(first, "resource defined twice");
        out->files[name] = {type.text, file.text};
      } else {
        Fail(type, "resource type not handled");
      }
    }
  }

 private:
  const Token& Peek() const { return t_[pos_]; }
  // End is never consumed, so pos_ stays a valid index and Peek needs no bounds check.
  Token Next() {
    if (t_[pos_].kind == Token::End) Fail(t_[pos_], "unexpected end of file");
    return t_[pos_++];
  }
  [[noreturn]] void Fail(const Token& t, const std::string& what) const {
    throw ParseError(path_ + ":" + std::to_string(t.line) + ": " + what + " (at '" + t.text + "')");
  }
  bool IsWord(const char* w) const { return Peek().kind == Token::Word && Peek().text == w; }
  bool IsPunct(const char* p) const { return Peek().kind == Token::Punct && Peek().text == p; }
  void Expect(const char* p) {
    Token t = Next();
    if (t.text != p) Fail(t, std::string("'") + p + "' expected");
  }
  void Begin() {
    if (IsWord("BEGIN") || IsPunct("{")) { Next(); return; }
    Fail(Peek(), "BEGIN expected");
  }
  bool AtEnd() const { return IsWord("END") || IsPunct("}"); }

  // One operand: a number, a defined name, or either with minus signs before it, handled by
  // recursion.
  long Term() {
    if (IsPunct("-")) {
      Next();
      return -Term();
    }
    Token t = Next();
    if (t.kind != Token::Word) Fail(t, "number or name expected");
    if (isdigit(static_cast<unsigned char>(t.text[0]))) {
      char* e = nullptr;
      // Base 0 accepts decimal, 0x and octal forms: 0x10 is 16 and 010 is 8. Characters left over,
      // as in 12ab, are an error.
      long v = strtol(t.text.c_str(), &e, 0);
      if (*e) Fail(t, "bad number");
      return v;
    }
    auto d = defs_.find(t.text);
    if (d == defs_.end()) Fail(t, "name not defined in resource.h");
    return d->second;
  }
  // Adds terms from left to right, so a name worth 1584 followed by + 1 gives 1585. Only plus
  // joins terms; a minus after a term is left for the caller.
  long Number() {
    long v = Term();
    while (IsPunct("+")) { Next(); v += Term(); }
    return v;
  }

  void StringTable(Script* out) {
    Begin();
    while (!AtEnd()) {
      // Copied before Number moves on, so a duplicate is reported at the line of its id.
      Token at = Peek();
      long id = Number();
      // The comma between id and text is optional.
      if (IsPunct(",")) Next();
      Token s = Next();
      if (s.kind != Token::String) Fail(s, "string expected");
      if (out->strings.count(id)) Fail(at, "string id " + std::to_string(id) + " defined twice");
      out->strings[id] = s.text;
    }
    Next();
  }

  // Reads options for as long as a comma comes next, and returns an empty set if none does. Being
  // a set, it drops their order and repeats.
  std::set<std::string> Flags() {
    std::set<std::string> f;
    while (IsPunct(",")) {
      Next();
      Token w = Next();
      if (w.kind != Token::Word) Fail(w, "option expected");
      f.insert(w.text);
    }
    return f;
  }

  // Reads one BEGIN..END block. A POPUP calls this again for its own block, so the nesting of the
  // script becomes the nesting of children.
  std::vector<MenuItem> Items() {
    Begin();
    std::vector<MenuItem> items;
    while (!AtEnd()) {
      Token kw = Next();
      MenuItem m;
      if (kw.text == "MENUITEM") {
        if (IsWord("SEPARATOR")) {
          Next();
          m.kind = MenuItem::Separator;
        } else {
          Token s = Next();
          if (s.kind != Token::String) Fail(s, "item text expected");
          m.text = s.text;
          Expect(",");
          m.id = Number();
          m.flags = Flags();
        }
      } else if (kw.text == "POPUP") {
        Token s = Next();
        if (s.kind != Token::String) Fail(s, "popup text expected");
        m.kind = MenuItem::Popup;
        m.text = s.text;
        m.flags = Flags();
        m.children = Items();
      } else {
        Fail(kw, "MENUITEM or POPUP expected");
      }
      items.push_back(m);
    }
    Next();
    return items;
  }

  // NAME | NAME | ... (words only).
  std::set<std::string> Styles() {
    std::set<std::string> f;
    for (;;) {
      Token w = Next();
      if (w.kind != Token::Word) Fail(w, "style name expected");
      f.insert(w.text);
      // At least one name is required, and a trailing '|' fails because another name must follow
      // it.
      if (!IsPunct("|")) return f;
      Next();
    }
  }
  std::string Text() {
    Token s = Next();
    if (s.kind != Token::String) Fail(s, "text expected");
    return s.text;
  }
  // A control's text: a string, or the name of a text the build #defines in a generated header
  // (the version), kept as that name.
  std::string ControlText() {
    if (Peek().kind == Token::Word) return Next().text;
    return Text();
  }
  // Leaves any comma after the height unread, so callers can test it to see whether a style list
  // follows.
  void Rect(long* x, long* y, long* w, long* h) {
    *x = Number(); Expect(",");
    *y = Number(); Expect(",");
    *w = Number(); Expect(",");
    *h = Number();
  }

  Dialog DialogTemplate() {
    Dialog d;
    Rect(&d.x, &d.y, &d.w, &d.h);
    // These header statements may come in any order or be absent; the first other token ends the
    // loop and must open the block.
    for (;;) {
      if (IsWord("STYLE")) { Next(); d.style = Styles(); }
      else if (IsWord("CAPTION")) { Next(); d.hasCaption = true; d.caption = Text(); }
      else if (IsWord("FONT")) { Next(); d.fontSize = Number(); Expect(","); d.fontFace = Text(); }
      else break;
    }
    Begin();
    while (!AtEnd()) {
      Token kw = Next();
      DialogControl c;
      c.kind = kw.text;
      // CONTROL gives its class and style before the rectangle, while the other kinds have an
      // optional style after it.
      if (kw.text == "CONTROL") {
        c.text = Text(); Expect(",");
        c.id = Number(); Expect(",");
        c.windowClass = Text(); Expect(",");
        c.style = Styles(); Expect(",");
        Rect(&c.x, &c.y, &c.w, &c.h);
      } else if (kw.text == "EDITTEXT" || kw.text == "LISTBOX" || kw.text == "COMBOBOX") {
        c.id = Number(); Expect(",");
        Rect(&c.x, &c.y, &c.w, &c.h);
        if (IsPunct(",")) { Next(); c.style = Styles(); }
      } else if (kw.text == "PUSHBUTTON" || kw.text == "DEFPUSHBUTTON" || kw.text == "LTEXT" ||
                 kw.text == "CTEXT" || kw.text == "RTEXT" || kw.text == "GROUPBOX" ||
                 kw.text == "AUTOCHECKBOX" || kw.text == "AUTORADIOBUTTON") {
        c.text = ControlText(); Expect(",");
        c.id = Number(); Expect(",");
        Rect(&c.x, &c.y, &c.w, &c.h);
        if (IsPunct(",")) { Next(); c.style = Styles(); }
      } else if (kw.text == "ICON") {
        // Takes any token, since an icon may be given as a word, a number or a string.
        c.text = Next().text;  // the icon's name or id
        Expect(",");
        c.id = Number(); Expect(",");
        Rect(&c.x, &c.y, &c.w, &c.h);
      } else {
        Fail(kw, "dialog control not handled");
      }
      d.controls.push_back(c);
    }
    Next();
    return d;
  }

  std::vector<Accel> Accelerators() {
    Begin();
    std::vector<Accel> out;
    while (!AtEnd()) {
      Token k = Next();
      Accel a;
      // Only the text is kept, so a quoted "X" and a bare VK_BACK both become plain keys.
      a.key = k.text;
      Expect(",");
      a.id = Number();
      a.flags = Flags();
      out.push_back(a);
    }
    Next();
    return out;
  }

  std::vector<Token> t_;
  const std::map<std::string, long>& defs_;
  std::string path_;
  size_t pos_ = 0;
};

}  // namespace

std::string ReadWholeFile(const std::string& path) {
  // Binary mode keeps the bytes as stored, which the bitmap and icon tests need.
  std::ifstream f(path, std::ios::binary);
  if (!f) throw ParseError("cannot open " + path);
  std::ostringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

// Lines that don't fit the pattern are passed over without an error. If a name is defined twice,
// the later value stays.
std::map<std::string, long> ReadDefines(const std::string& headerPath) {
  std::map<std::string, long> defs;
  std::istringstream in(ReadWholeFile(headerPath));
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream ls(line);
    std::string hash, name, value;
    if (!(ls >> hash >> name >> value) || hash != "#define") continue;
    if (name.find('(') != std::string::npos) continue;  // function-like
    char* e = nullptr;
    long v = strtol(value.c_str(), &e, 0);
    // Stores the name only when the whole word is a number; a value such as "text" or (5) is
    // ignored.
    if (e != value.c_str() && *e == 0) defs[name] = v;
  }
  return defs;
}

void ParseFile(const std::string& path, const std::map<std::string, long>& defines, Script* out) {
  Parser(Lex(ReadWholeFile(path), path), defines, path).Run(out);
}

}  // namespace rc
