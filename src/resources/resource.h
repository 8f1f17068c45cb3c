/* Every resource id of Tovix.
 *
 * Plain #defines only: this header is read by the resource compiler, by the Windows code and
 * by portable code (no <windows.h>).  Resources loaded by name ("MENU_1", "bmTitle",
 * "HandCursor", ...) are named in the .rc files and have no macro here, so that no macro can
 * rewrite a resource name in the .rc sources.
 *
 * Texts come in pairs: English at an even id, Japanese at id + 1 (see strings.rc).  The IDS_
 * names below are the even ids; the loader of texts picks the Japanese partner.
 */
#ifndef TOVIX_RESOURCE_H
#define TOVIX_RESOURCE_H

/* ---- Icons ------------------------------------------------------------------------------ */
#define IDI_TOVIX               1     /* program icon: main, notice, queue, archive windows   */
#define IDI_BROWSER             2     /* text browser windows                                 */

/* ---- String table (1024 .. 2080) -------------------------------------------------------- */
#define IDS_APPNAME             1024  /* "Tovix"                                              */
#define IDS_INIFILE             1026  /* "Tovix.ini"                                          */
#define IDS_CANTOPEN            1030  /* "Can't open '%s'."                                   */
#define IDS_CANTWRITE           1032  /* "Cannot write '%s'."                                 */
#define IDS_NOWLOADING          1034  /* progress text of every reader                        */
#define IDS_CAUTION             1046  /* caption of every caution box                         */
#define IDS_NEEDCOLORS          1048  /* display check                                        */
#define IDS_FILENAMESAMPLE      1050  /* "MMMMMMMM.MMM": width of a file-name column          */
#define IDS_EXTRACTING          1052  /* progress text of archive extraction                  */
#define IDS_HELPFILE            1054  /* "Tovix.hlp"                                          */
#define IDS_PAGE_MENU           1056  /* setting dialog pages ...                             */
#define IDS_PAGE_TOOLBAR        1058
#define IDS_PAGE_DRAGDROP       1060
#define IDS_PAGE_BROWSER        1062
#define IDS_PAGE_WINDOW         1064
#define IDS_PAGE_CATALOG        1066
#define IDS_ABOUTDISPLAY        1160  /* "Display:%dx%dx%dbit caps:%04xh"                     */
#define IDS_DEFDOCEXT           1162  /* default of Document/Extension                        */
#define IDS_DEFEDITOR           1164  /* default of Document/Editor                           */
#define IDS_UIFONTFACE          1166  /* face of the interface font                           */
#define IDS_UIFONTSIZE          1168  /* point size of the interface font                     */
#define IDS_HELPTITLE_INDEX     1170  /* captions of the help window, one per page ...        */
#define IDS_HELPTITLE_HOWTO     1172
#define IDS_HELPTITLE_SETTING   1174
#define IDS_HELPTITLE_CONCAT    1176
#define IDS_FILTER_ALL          1280  /* open dialog filters ...                              */
#define IDS_FILTER_GRAPHIC      1282
#define IDS_OPENTITLE           1284  /* "File open"                                          */
#define IDS_SAVEASTITLE         1286  /* "Save as.."                                          */
#define IDS_DLGERROR            1288  /* "Error occurred #%ld": common dialog failure         */
#define IDS_NONAME              1290  /* "noname%02d": title of a picture without path        */
#define IDS_FILTER_EXE          1294  /* editor browse dialog filter                          */
#define IDS_CLIPBOARDBUSY       1304  /* another program keeps the clipboard                 */
#define IDS_NOEDITORWINDOW      1306  /* Launch Editor: no editor window appeared             */
#define IDS_BMP_DESC            1416  /* built-in loaders: description and pattern texts      */
#define IDS_BMP_PATTERN         1420
#define IDS_Q0_DESC             1426
#define IDS_PPM_DESC            1428
#define IDS_Q0_PATTERN          1430
#define IDS_PPM_PATTERN         1432
#define IDS_PLUGINPATTERN       1536  /* "*.plg"                                              */
#define IDS_CATALOGFILE         1540  /* "_thumbnl.tvx"                                       */
#define IDS_CATALOGMAGIC        1542  /* "TVXCAT"                                             */
#define IDS_UNDO                1584  /* "Undo \tAlt+BS"                                      */
#define IDS_UNDO_FMT            1586  /* "Undo %s\tAlt+BS"                                    */
#define IDS_REDO                1588  /* "Redo\tAlt+Shift+BS"                                 */
#define IDS_REDO_FMT            1590  /* "Redo %s\tAlt+Shift+BS"                              */
#define IDS_INCLUDEDDOC         1592  /* document menu item for a picture's own text          */
#define IDS_STEP_NOP            1600  /* names of undo steps ...                              */
#define IDS_STEP_ASPECT         1602
#define IDS_STEP_FLIP           1604
#define IDS_STEP_MIRROR         1606
#define IDS_STEP_CW             1608
#define IDS_STEP_CCW            1610
#define IDS_STEP_CONCATE        1612
#define IDS_QUE_STOP            1728  /* load queue buttons ...                               */
#define IDS_QUE_START           1730
#define IDS_QUE_CANCEL          1732
#define IDS_QUE_CANCELALL       1734
#define IDS_QUE_STEP            1736
#define IDS_QUE_FIRST           1738
/* Concatenation dialog labels: Japanese only, at the odd ids 1741, 1743, 1745; the even ids
 * hold no text, so the English interface gets an empty text for them. */
#define IDS_CONCAT_DIRECTION    1740
#define IDS_CONCAT_VERTICAL     1742
#define IDS_CONCAT_HORIZONTAL   1744
#define IDS_ARC_OPEN            1746  /* archive dialog buttons ...                           */
#define IDS_ARC_OPENALL         1748
#define IDS_ARC_OPENASTEXT      1750
#define IDS_ARC_CLOSE           1752
#define IDS_CTLG_PROGRESS       1754  /* "Catalog..": caption of the catalog's scan window      */
#define IDS_CTLG_STOP           1756  /* "Stop": its button                                   */
/* Load error texts: code c (-1 .. 16) has its text at IDS_LOADERROR(c); each ends with a colon
 * and is followed directly by the file name. */
#define IDS_LOADERROR_BASE      2048
#define IDS_LOADERROR(c)        (IDS_LOADERROR_BASE + 2 * (c))
#define IDS_LOADERROR_FIRST     2046  /* code -1                                              */
#define IDS_LOADERROR_LAST      2080  /* code 16                                              */

/* ---- Menu commands ---------------------------------------------------------------------- */
/* File */
#define CM_FILEOPEN             101
#define CM_FILECLOSE            102
#define CM_FILESAVEAS           104
#define CM_SETTING              107
#define CM_CLOSEALL             109
#define CM_EXIT                 24310
#define CM_RECENTFIRST          768   /* recent file slot n = id - 768                        */
#define CM_RECENTLAST           777
/* Edit */
#define CM_UNDO                 111
#define CM_REDO                 112
#define CM_COPY                 113
#define CM_CLEARCLIPBOARD       115
#define CM_LAUNCHEDITOR         116   /* text browser: hand the text to the editor           */
/* View */
#define CM_MODESTANDARD         121   /* display mode = id - CM_MODESTANDARD                  */
#define CM_MODEDIFFUSION        122
#define CM_MODEOPTIMIZE         123
#define CM_REALSIZE             124
#define CM_ZOOMIN               125
#define CM_ZOOMOUT              126
#define CM_ASPECT               128
#define CM_ZOOMBASE             512   /* zoom n (half steps) = id - 512, up to 767            */
#define CM_ZOOMLAST             767
#define CM_ZOOM_X05             513   /* the Magnific popup ...                               */
#define CM_ZOOM_X10             514
#define CM_ZOOM_X15             515
#define CM_ZOOM_X20             516
#define CM_ZOOM_X30             518
#define CM_ZOOM_X40             520
#define CM_ZOOM_X50             522
#define CM_ZOOM_X60             524
#define CM_ZOOM_X80             528
#define CM_ZOOM_X025            1792  /* ... and the smaller ones after its items: x0.25     */
#define CM_ZOOM_X0125           1793  /*                                          x0.125    */
#define CM_MAGNIFICGRAYED       65535 /* grayed stand-in for the Magnific popup without picture */
/* Image */
#define CM_FLIP                 131
#define CM_MIRROR               132
#define CM_ROTATECCW            133
#define CM_ROTATECW             134
#define CM_CONCATE              143
/* Document */
#define CM_INCLUDEDDOC          256   /* the picture's own text                               */
#define CM_DOCFIRST             257   /* document n = id - 256, up to 511                     */
#define CM_DOCLAST              511
/* Window */
#define CM_AUTORESIZE           171
#define CM_ICONICALL            172
#define CM_RESTOREALL           173
#define CM_NEXTPICTURE          224   /* Ctrl+Tab                                             */
#define CM_WINDOWLISTFIRST      1024  /* window list entry n = id - 1024                      */
#define CM_WINDOWLISTLAST       1279
#define CM_CLOSELISTFIRST       1280  /* toolbar close list entry n = id - 1280              */
#define CM_CLOSELISTLAST        1535
#define CM_OWNWINDOWFIRST       1536  /* the picture's own windows, n = id - 1536            */
#define CM_OWNWINDOWLAST        1791
/* Help */
#define CM_HELPINDEX            181
#define CM_HELPONHELP           183
#define CM_ABOUT                184
/* Toolbar */
#define CM_CLOSETOOLBAR         255

/* Catalog window (MENU_CTLG, MENU_CTLGJ); Close, Save (CM_FILESAVEAS), Open and the rest are
 * the picture menu's ids */
#define CM_CTLGUPDATE           196   /* scan the directory again                              */
#define CM_CTLGPICTURES         197   /* View: show pictures (view mask bit 0)                 */
#define CM_CTLGARCHIVES         198   /* View: show archives (view mask bit 1)                 */
#define CM_CTLGSORTNAME         199   /* Sort: by file name; sort mode = id - CM_CTLGSORTNAME  */
#define CM_CTLGSORTEXT          200   /* Sort: by extension                                    */
#define CM_CTLGSORTDATE         201   /* Sort: by date, newest first                           */

/* Controls of the progress, notice, queue and archive windows */
#define IDC_PROGRESS_CANCEL     256   /* PROGRESS_DLG: Cancel button                          */
#define IDC_PROGRESS_TEXT       257   /* PROGRESS_DLG: status text                            */
#define IDC_PROGRESS_BAR        258   /* PROGRESS_DLG: the bar (black frame)                  */
#define IDC_CTLG_STOP           256   /* the catalog's scan window: Stop                      */
#define IDC_NOTICE_LIST         385   /* notice window: list of failed loads                  */
#define IDC_QUE_START           396   /* load queue: Start/Stop                               */
#define IDC_QUE_CANCEL          397   /* load queue: Cancel / Cancel all                      */
#define IDC_QUE_FIRST           398   /* load queue: First                                    */
#define IDC_QUE_LIST            399   /* load queue: the waiting names                        */
#define IDC_QUE_STEP            400   /* load queue: Step                                     */
#define IDC_ARC_OPENASTEXT      384   /* archive dialog: Open as Text                         */
#define IDC_ARC_LIST            401   /* archive dialog: the members                          */
#define IDC_ARC_OPEN            402   /* archive dialog: Open / Open all (default button)     */
#define IDC_ARC_CLOSE           403   /* archive dialog: Close                                */

/* Open dialog (OPENDLG, OPENDLGJ): the system file dialog's standard control ids, which its
 * code looks for, and the program's own controls */
#define IDC_OPEN_OK             1
#define IDC_OPEN_CANCEL         2
#define IDC_OPEN_HELP           1038
#define IDC_OPEN_PREVIEW        1039  /* check box: preview the selected file                 */
#define IDC_OPEN_READONLY       1040
#define IDC_OPEN_DIRTEXT        1088
#define IDC_OPEN_TYPELABEL      1089
#define IDC_OPEN_NAMELABEL      1090
#define IDC_OPEN_DRIVELABEL     1091
#define IDC_OPEN_FILELIST       1120
#define IDC_OPEN_DIRLIST        1121
#define IDC_OPEN_TYPES          1136
#define IDC_OPEN_DRIVES         1137
#define IDC_OPEN_NAME           1152
#define IDC_OPEN_BOX            394   /* the preview box (gray frame)                         */
#define IDC_OPEN_CATALOG        395   /* Catalog: open the current directory's catalog        */
#define IDC_CONCAT_OK           1     /* CONCATE_DLG: OK and Cancel                           */
#define IDC_CONCAT_CANCEL       2
#define IDC_CONCAT_VERTICAL     386   /* CONCATE_DLG: "Virtical" (one above the other)        */
#define IDC_CONCAT_HORIZONTAL   387   /* CONCATE_DLG: "Horizontal" (side by side)             */
#define IDC_CONCAT_FIRST        388   /* CONCATE_DLG: the first picture                       */
#define IDC_CONCAT_SECOND       389   /* CONCATE_DLG: the second picture, of the same depth   */
#define IDC_CONCAT_GROUP        390   /* CONCATE_DLG: the group box                           */
#define IDC_CONCAT_PREVIEW      391   /* CONCATE_DLG: the preview box (gray frame)            */
#define IDC_CONCAT_HELP         404   /* CONCATE_DLG: Help                                    */
#define IDC_CONCAT_DIRECTION    405   /* CONCATE_DLG: "Direction"                             */
#define IDC_ASPECT_OK           1     /* ASPECT_DLG: Ok and Cancel                            */
#define IDC_ASPECT_CANCEL       2
#define IDC_ASPECT_Y            392   /* ASPECT_DLG: first number (high byte of the pair)     */
#define IDC_ASPECT_X            393   /* ASPECT_DLG: second number (low byte)                 */

/* Setting dialog (SETTING_DLG, SETTING_DLGJ): the page combo, the pages' controls in runs of
 * consecutive ids (a page runs from its first id to the first id without a control), the
 * buttons. */
#define IDC_SET_OK              1
#define IDC_SET_CANCEL          2
#define IDC_SET_PAGE            261   /* combo box: the page shown                            */
#define IDC_SET_MENUGROUP       262   /* Menu page: group box "Menu"                          */
#define IDC_SET_MENUNONE        263   /* radios: None, Only maximized, All, Smart Menu        */
#define IDC_SET_MENUMAX         264
#define IDC_SET_MENUALL         265
#define IDC_SET_MENUSMART       266
#define IDC_SET_COMMONMENU      267   /* check box: Common menu bar                           */
#define IDC_SET_TBGROUP         270   /* ToolBar page: group box                              */
#define IDC_SET_TOOLBAR         271   /* check box: Toolbar                                   */
#define IDC_SET_STAY            272   /* radios: Stay, Homing                                 */
#define IDC_SET_HOMING          273
#define IDC_SET_VERTICAL        274   /* radios: Vertical, Horizontal                         */
#define IDC_SET_HORIZONTAL      275
#define IDC_SET_INITPOS         276   /* button: Init.Position                                */
#define IDC_SET_DELAY           277   /* edit: pull-down delay, ms                            */
#define IDC_SET_DELAYLABEL      278
#define IDC_SET_MSEC            279
#define IDC_SET_DROPGROUP       290   /* Drag & Drop page: group box "Drop to window"         */
#define IDC_SET_CONCDROP        291   /* radios: Drop, Ctrl+Drop to concatenate               */
#define IDC_SET_CONCCTRL        292
#define IDC_SET_ARCGROUP        293   /* group box "Archive file"                             */
#define IDC_SET_ARCDROP         294   /* radios: Drop, Ctrl+Drop to open all members          */
#define IDC_SET_ARCCTRL         295
#define IDC_SET_RISE            296   /* check box: Rise to foreground on D&D                 */
#define IDC_SET_CONCLABEL       297
#define IDC_SET_ARCLABEL        298
#define IDC_SET_REDRAWGROUP     300   /* Window page: group box of the redraw mode            */
#define IDC_SET_REDRAWA         301   /* radios: A, B, C                                      */
#define IDC_SET_REDRAWB         302
#define IDC_SET_REDRAWC         303
#define IDC_SET_ADJUST          304   /* check box: Adjust colors on inactive window          */
#define IDC_SET_REDRAWUPDATE    305   /* check box: Redraw for update color                   */
#define IDC_SET_QUETOP          306   /* check box: Queue dialog stay top most                */
#define IDC_SET_LANGGROUP       307   /* group box of the language                            */
#define IDC_SET_ENGLISH         308   /* radios: English, Japanese                            */
#define IDC_SET_JAPANESE        309
#define IDC_SET_CTL3D           310   /* check box: Use Ctl3D                                 */
#define IDC_SET_REDRAWLABEL     311
#define IDC_SET_LANGLABEL       312
#define IDC_SET_COLUMN          320   /* Text Browser page: edit, wrap column                 */
#define IDC_SET_EXTENSION       321   /* edit: document extensions                            */
#define IDC_SET_DOCLIST         322   /* check boxes: documents in archives, open all, hide   */
#define IDC_SET_OPENALL         323
#define IDC_SET_HIDEDOC         324
#define IDC_SET_EDITOR          325   /* edit: the editor                                     */
#define IDC_SET_BROWSE          326   /* button: Browse..                                     */
#define IDC_SET_BROWSERFONT     327   /* button: the text browser's font                      */
#define IDC_SET_WIDTHLABEL      328
#define IDC_SET_COLUMNLABEL     329
#define IDC_SET_EXTLABEL        330
#define IDC_SET_EDITORLABEL     331
#define IDC_SET_THUMB8          340   /* Catalog page: radios 8bit, 16bit, 24bit              */
#define IDC_SET_THUMB16         341
#define IDC_SET_THUMB24         342
#define IDC_SET_CATALOGFONT     343   /* button: the catalog's font                           */
#define IDC_SET_THUMBGROUP      344   /* group box "Thumbnail"                                */
#define IDC_SET_HELP            404   /* Help                                                 */
/* About box (ABOUT_DLG) */
#define IDC_ABOUT_OK            1
#define IDC_ABOUT_DISPLAY       259   /* the display line                                     */
#define IDC_ABOUT_PLUGINS       260   /* list box: one line per plug-in                       */
/* Help contexts of the dialogs' Help buttons */
#define HELPCTX_SETTING         1007
#define HELPCTX_CONCAT          1011

#endif
