#include <windows.h>
#include <htmlhelp.h>

#include <cstdio>
#include <string>

#include "HelpTopics.h"
#include "PathName.h"
#include "OwnWindows.h"
#include "Settings.h"
#include "Texts.h"
#include "resource.h"

namespace {
// HTML help comes with the system's hhctrl.ocx, loaded when first asked for.
using THtmlHelp = HWND(WINAPI*)(HWND, LPCSTR, UINT, DWORD_PTR);
THtmlHelp HtmlHelpEntry(bool load) {
  static bool tried = false;
  static THtmlHelp entry = nullptr;
  if (!tried && load) {
    tried = true;
    if (HMODULE module = LoadLibraryA("hhctrl.ocx"))
      entry = reinterpret_cast<THtmlHelp>(reinterpret_cast<void*>(GetProcAddress(module, "HtmlHelpA")));
  }
  return entry;
}

bool IsFile(const std::string& path) {
  const DWORD a = GetFileAttributesA(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

// Shows the page in the HTML help window, its caption naming the page; false when the help
// window could not be opened.
bool ShowHtmlHelp(const std::string& file, const THelpTopic& topic) {
  THtmlHelp help = HtmlHelpEntry(true);
  if (!help) return false;
  const std::string address = file + "::" + HelpPageAddress(topic, Settings.Japanese);
  HWND window = help(MainWindowHandle(), address.c_str(), HH_DISPLAY_TOPIC, 0);
  if (!window) return false;
  char caption[128] = "";
  LoadText(topic.title, caption, sizeof caption);
  SetWindowTextA(window, caption);
  return true;
}
}  // namespace

void ShowHelp(unsigned command, unsigned long data) {
  char program[kPathBytes] = "";
  GetModuleFileNameA(nullptr, program, sizeof program);
  const std::string html = HelpFileBeside(program, kHtmlHelpFile);
  if (IsFile(html) && ShowHtmlHelp(html, HelpTopicFor(command, data))) return;
  char name[16] = "";
  LoadText(IDS_HELPFILE, name, sizeof name);
  const std::string classic = HelpFileBeside(program, name);
  if (IsFile(classic)) {
    WinHelpA(MainWindowHandle(), classic.c_str(), command, data);
    return;
  }
  // Neither file: say so once, rather than leave the system's viewer waiting on its own box.
  char format[64] = "", text[kPathBytes + 64] = "";
  LoadText(IDS_CANTOPEN, format, sizeof format);
  std::snprintf(text, sizeof text, format, html.c_str());
  ShowCaution(text);
}

void CloseHelp() {
  if (THtmlHelp help = HtmlHelpEntry(false)) help(nullptr, nullptr, HH_CLOSE_ALL, 0);
}
