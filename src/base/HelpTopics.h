// The program's help: which page of the HTML help answers a request of the help viewer, and
// where the help files lie (beside the program). ShowHelp opens the HTML help "Tovix.chm" on that
// page when the file is there, else hands the request to the system's help viewer with
// "Tovix.hlp".
#pragma once

#include <string>

// The help viewer's commands the program sends.
constexpr unsigned kHelpContext = 1;  // data: a context number
constexpr unsigned kHelpIndex = 3;
constexpr unsigned kHelpOnHelp = 4;

// The HTML help file, beside the program.
constexpr const char* kHtmlHelpFile = "Tovix.chm";

// A page of the HTML help: its file name inside the help file's language folder and the text of
// the help window's caption while it is shown.
struct THelpTopic {
  const char* page;
  unsigned title;
};

// The page for a command and its data: the index for the index and for a context the help does
// not know, the page on using the help for help on help, a dialog's page for its context.
THelpTopic HelpTopicFor(unsigned command, unsigned long data);

// The page's address inside the help file, in the interface language: "/en/index.html".
std::string HelpPageAddress(const THelpTopic& topic, bool japanese);

// fileName in the folder of programPath (its name part, after the last '\', replaced).
std::string HelpFileBeside(const char* programPath, const char* fileName);

#ifdef _WIN32
// Opens the help for the command and data (the help viewer's commands above), owned by the main
// window. When neither help file exists, one message says so and nothing waits for a viewer.
void ShowHelp(unsigned command, unsigned long data);
// Closes every help window the program opened (at exit).
void CloseHelp();
#endif
