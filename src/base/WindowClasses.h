// The names of the program's window classes: each class registers under its name, and the
// searches over the program's own windows (OwnWindows.h) take them, or a leading part, as prefix.
#pragma once

constexpr char kOwnClassPrefix[] = "Tovix";    // the program's own frame, picture and file windows
constexpr char kMainClass[] = "TOXMAINWIN";     // the main window
constexpr char kSmartClass[] = "TovixSMW";      // smart-menu windows; a prefix of the three below
constexpr char kPictureClass[] = "TovixSMWPic"; // picture windows
constexpr char kBrowserClass[] = "TovixSMWDoc"; // text browser windows
constexpr char kFileClass[] = "TovixFile";      // picture file objects (hidden) and catalog windows
constexpr char kQueueClass[] = "TovixQueue";    // the load queue
constexpr char kNoticeClass[] = "OXNoticeDlg";  // the notice window
constexpr char kMenuBarClass[] = "TOXMENUWIN";  // the common menu bar
constexpr char kArcDlgClass[] = "OXArcDlg";     // the archive dialog
constexpr char kToolbarClass[] = "OXToolbar";   // the toolbar
constexpr char kTitleClass[] = "TovixTitle";    // the title picture at start-up
constexpr char kCtlgProgClass[] = "OXCtlgProgWin";  // the catalog's scan window
