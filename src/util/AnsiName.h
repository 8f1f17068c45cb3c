// How a Windows name (UTF-16) becomes a name for the ANSI functions of this program and of the
// plug-ins. A conversion never guesses: a character the ANSI code page cannot hold exactly makes
// it fail, where a best-fit conversion would turn "Łódź.jpg" into "Lodz.jpg" (another file) and
// a plain one "写真.jpg" into "??.jpg" (a wildcard). Such a name is taken by its short (8.3)
// alias when the alias survives the code page both ways, and is otherwise not held at all.
#pragma once

#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

// The code page a name is converted to: both directions exact or failing.
struct TAnsiCodePage {
  bool (*toAnsi)(const std::u16string& wide, std::string* out);
  bool (*toWide)(const std::string& ansi, std::u16string* out);
};

enum class TAnsiNameKind { Exact, ShortAlias, NotHeld };

// The ANSI name of name, or of its short alias (empty when the file system has none), in *out.
inline TAnsiNameKind AnsiNameOf(const std::u16string& name, const std::u16string& shortAlias,
                                const TAnsiCodePage& cp, std::string* out) {
  out->clear();
  if (name.empty()) return TAnsiNameKind::NotHeld;
  if (cp.toAnsi(name, out)) return TAnsiNameKind::Exact;
  std::string alias;
  std::u16string back;
  if (!shortAlias.empty() && cp.toAnsi(shortAlias, &alias) && cp.toWide(alias, &back) && back == shortAlias) {
    *out = alias;
    return TAnsiNameKind::ShortAlias;
  }
  out->clear();
  return TAnsiNameKind::NotHeld;
}

// The ANSI form of a path whose short form (every component shortened where the file system has
// an alias) is shortPath: each component by its own name where the code page holds it, by its
// alias where only that survives the code page both ways; NotHeld otherwise.
inline TAnsiNameKind AnsiPathFrom(const std::u16string& path, const std::u16string& shortPath,
                                  const TAnsiCodePage& cp, std::string* out) {
  out->clear();
  if (path.empty()) return TAnsiNameKind::NotHeld;
  if (cp.toAnsi(path, out)) return TAnsiNameKind::Exact;
  auto split = [](const std::u16string& p) {
    std::vector<std::u16string> parts(1);
    for (char16_t c : p) {
      if (c == u'\\' || c == u'/')
        parts.emplace_back();
      else
        parts.back() += c;
    }
    return parts;
  };
  const std::vector<std::u16string> longParts = split(path), shortParts = split(shortPath);
  if (shortPath.empty() || longParts.size() != shortParts.size()) {
    out->clear();
    return TAnsiNameKind::NotHeld;
  }
  std::string result, part;
  for (size_t i = 0; i < longParts.size(); ++i) {
    if (i) result += '\\';
    if (AnsiNameOf(longParts[i], shortParts[i], cp, &part) == TAnsiNameKind::NotHeld && !longParts[i].empty()) {
      out->clear();
      return TAnsiNameKind::NotHeld;
    }
    result += part;
  }
  *out = result;
  return TAnsiNameKind::ShortAlias;
}

#ifdef _WIN32
namespace ansi_name_detail {
inline const wchar_t* W(const std::u16string& s) { return reinterpret_cast<const wchar_t*>(s.c_str()); }

inline bool SystemToAnsi(const std::u16string& wide, std::string* out) {
  out->clear();
  if (wide.empty()) return true;
  const int wn = static_cast<int>(wide.size());
  BOOL lossy = FALSE;
  int n = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, W(wide), wn, nullptr, 0, nullptr, &lossy);
  if (n <= 0 || lossy) return false;
  out->assign(static_cast<size_t>(n), '\0');
  n = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, W(wide), wn, &(*out)[0], n, nullptr, &lossy);
  return n > 0 && !lossy && out->find('\0') == std::string::npos;
}

inline bool SystemToWide(const std::string& ansi, std::u16string* out) {
  out->clear();
  if (ansi.empty()) return true;
  const int an = static_cast<int>(ansi.size());
  int n = MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, ansi.data(), an, nullptr, 0);
  if (n <= 0) return false;
  out->assign(static_cast<size_t>(n), u'\0');
  return MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, ansi.data(), an, reinterpret_cast<wchar_t*>(&(*out)[0]),
                             n) == n;
}
}  // namespace ansi_name_detail

// The system's ANSI code page (CP_ACP), without best fit.
inline const TAnsiCodePage& SystemAnsiCodePage() {
  static const TAnsiCodePage cp{ansi_name_detail::SystemToAnsi, ansi_name_detail::SystemToWide};
  return cp;
}

// An ANSI name (a search pattern, say) as the wide functions take it; empty when it is no text of
// the code page.
inline std::wstring WideOfAnsi(const char* ansi) {
  std::u16string w;
  if (!ansi || !SystemAnsiCodePage().toWide(ansi, &w)) return std::wstring();
  return std::wstring(reinterpret_cast<const wchar_t*>(w.c_str()), w.size());
}

// A name of a directory listing: the long name, or the listing's short alias.
inline TAnsiNameKind AnsiNameOf(const wchar_t* name, const wchar_t* shortAlias, std::string* out) {
  return AnsiNameOf(std::u16string(reinterpret_cast<const char16_t*>(name)),
                    std::u16string(reinterpret_cast<const char16_t*>(shortAlias ? shortAlias : L"")),
                    SystemAnsiCodePage(), out);
}

// A path (of a drop, the command line): the path, or the path with the components the code page
// cannot hold replaced by their short aliases (the file must exist for those).
inline TAnsiNameKind AnsiPathOf(const std::u16string& path, std::string* out) {
  if (SystemAnsiCodePage().toAnsi(path, out)) return TAnsiNameKind::Exact;
  std::u16string shortPath;
  const DWORD need = GetShortPathNameW(ansi_name_detail::W(path), nullptr, 0);
  if (need > 0 && need < 32768) {
    std::wstring buf(need, L'\0');
    const DWORD got = GetShortPathNameW(ansi_name_detail::W(path), &buf[0], need);
    if (got > 0 && got < need) shortPath.assign(reinterpret_cast<const char16_t*>(buf.c_str()), got);
  }
  return AnsiPathFrom(path, shortPath, SystemAnsiCodePage(), out);
}

// The name as the user may be shown it when it cannot be held: every character the code page
// lacks as '?'. Never a name to open.
inline std::string ShownAnsiName(const std::u16string& wide) {
  if (wide.empty()) return std::string();
  const int wn = static_cast<int>(wide.size());
  int n = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, ansi_name_detail::W(wide), wn, nullptr, 0, nullptr,
                              nullptr);
  if (n <= 0) return std::string();
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, ansi_name_detail::W(wide), wn, &out[0], n, nullptr, nullptr);
  return out;
}
#endif
