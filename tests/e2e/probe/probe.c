/* probe: a Win32 console tool the end-to-end tests use to look at and drive another program's
 * windows from outside. One subcommand per run; output is machine-readable lines, fields
 * separated by tabs, window handles in hex (0x...), texts in UTF-8. stdout is binary, so lines
 * end in LF only. Exit code 0 means success, 1 "not found / refused", 2 a usage error, 3 a
 * failure of the platform call.
 *
 *   find CLASS [TITLEPREFIX]            top-level windows:   HWND pid tid
 *   titles CLASS [TITLEPREFIX]          like find, each line ending in the window's caption
 *   wait CLASS [TITLEPREFIX] [MS]       like find, waiting up to MS (default 10000) for one
 *   children HWND [CLASS]               descendants:         HWND ctrlid class caption
 *   caption HWND                        the window text
 *   rect HWND                           window L T R B / client L T R B (screen coordinates)
 *   info HWND                           key value lines: class pid tid visible iconic ...
 *   post HWND MSG WPARAM LPARAM [...]   PostMessage (each group of four in turn); prints 1 or 0
 *   send HWND MSG WPARAM LPARAM [MS]    SendMessageTimeout; prints the result (decimal)
 *   command HWND ID [send]              WM_COMMAND ID, posted (or sent)
 *   dde SERVICE TOPIC ITEM DATA...      pokes each DATA as CF_TEXT; "hex:..." gives raw bytes,
 *                                       "file:PATH" a file's bytes, "list:PATH" one poke per
 *                                       line of the file; a zero is appended.
 *                                       connect 1|0, then poke N ack 1|0 result-hex error-hex;
 *                                       exit 0 when all acked, 1 when one was not, 4 no
 *                                       conversation
 *   clip formats | clip text | clip dib FILE | clip hold MS (keeps it open MS ms, after "held")
 *   listbox HWND                        count N, sel ..., item i selected text
 *   screen                              bits planes rastercaps palette width height of the screen
 *   menu HWND [sys|sysinit]             the menu tree, read inside the window's own thread
 *                                       (sysinit: after the window's WM_INITMENUPOPUP handling)
 *                                       by the hook DLL probehook.dll beside this exe
 *   scroll HWND                         horz|vert pos min max page, read the same way
 *   counts HWND                         key value lines: the GDI objects (by type), windows,
 *                                       menus and private bytes of HWND's process, counted
 *                                       inside it the same way (probehook.c says how)
 *   counts HWND blocks [SIZE]           "size count" of the busy blocks of its heaps; with
 *                                       SIZE the address and bytes (hex) of each such block
 *   gui HWND                            the window's thread: capture, menuowner, active, focus
 *                                       (HWNDs), flags (hex), then cursor (the current cursor
 *                                       handle) and classcursor (the window class's)
 *   metrics                             key value lines: frame, scroll bar, caption, minimum
 *                                       window sizes and the work area (SystemParametersInfo)
 *   move HWND X Y W H                   SetWindowPos without Z order change or activation
 *   foreground HWND                     SetForegroundWindow; prints 1 or 0
 *   combo HWND                          count N, sel ..., item i text (a combo box's list)
 *   settext HWND TEXT [MS]              WM_SETTEXT, sent (waits up to MS, default 5000)
 *   type HWND TEXT                      selects the edit's text (EM_SETSEL) and posts one WM_CHAR
 *                                       per byte, back to back (a double-byte character as two)
 *                                       TEXT of both is taken from the wide command line and
 *                                       sent in the system's code page, the program's
 *   press CLASS CTRLID [MS]             waits up to MS (default 10000) for a top-level window
 *                                       of CLASS with a child control CTRLID, then posts it the
 *                                       control's BN_CLICKED; prints the window's handle. One
 *                                       process polling every 10 ms, so a short-lived dialog
 *                                       (a progress window) is caught while it is up.
 */
#include <windows.h>
#include <shellapi.h>
#include <ddeml.h>
#include <fcntl.h>
#include <io.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#define PROBE_MENU_MESSAGE "TovixProbeMenuDump"

static int usage(void)
{
    fputs("usage: probe find|titles|wait|children|caption|rect|info|post|send|command|dde|clip|listbox|menu|scroll|counts|\n"
          "gui|metrics|move|dpichanged|foreground|press|combo|settext|type ...\n",
          stderr);
    return 2;
}

static HWND parse_hwnd(const char *s) { return (HWND)(UINT_PTR)_strtoui64(s, NULL, 0); }
static long long parse_num(const char *s) { return _strtoi64(s, NULL, 0); }

/* Writes a wide string as UTF-8, tabs and line breaks replaced by blanks so that one field
 * never splits a line. */
static void put_utf8(const WCHAR *w)
{
    int n = WideCharToMultiByte(CP_UTF8, 0, w, -1, NULL, 0, NULL, NULL);
    if (n <= 0)
        return;
    char *b = malloc(n);
    if (!b)
        return;
    WideCharToMultiByte(CP_UTF8, 0, w, -1, b, n, NULL, NULL);
    for (char *p = b; *p; ++p)
        if (*p == '\t' || *p == '\r' || *p == '\n')
            *p = ' ';
    fputs(b, stdout);
    free(b);
}

static void put_caption(HWND h)
{
    WCHAR buf[1024];
    buf[0] = 0;
    /* Timed so that a hung target never hangs the probe. */
    DWORD_PTR r = 0;
    if (!SendMessageTimeoutW(h, WM_GETTEXT, 1024, (LPARAM)buf, SMTO_ABORTIFHUNG, 3000, &r))
        GetWindowTextW(h, buf, 1024);
    buf[1023] = 0;
    put_utf8(buf);
}

/* ---- find / wait ---------------------------------------------------------------------- */

struct find_ctx {
    const char *cls, *title;
    int found;
    int captions;  /* "titles": each line ends in the window's caption */
};

static BOOL CALLBACK find_cb(HWND h, LPARAM lp)
{
    struct find_ctx *c = (struct find_ctx *)lp;
    char cls[256], title[512];
    if (!GetClassNameA(h, cls, sizeof cls) || lstrcmpiA(cls, c->cls) != 0)
        return TRUE;
    if (c->title) {
        GetWindowTextA(h, title, sizeof title);
        if (strncmp(title, c->title, strlen(c->title)) != 0)
            return TRUE;
    }
    DWORD pid = 0, tid = GetWindowThreadProcessId(h, &pid);
    printf("0x%llx\t%lu\t%lu", (unsigned long long)(UINT_PTR)h, pid, tid);
    if (c->captions) {
        putchar('\t');
        put_caption(h);
    }
    putchar('\n');
    c->found++;
    return TRUE;
}

static int cmd_find(int argc, char **argv, int wait, int captions)
{
    if (argc < 1)
        return usage();
    struct find_ctx c = {argv[0], argc > 1 && argv[1][0] ? argv[1] : NULL, 0, captions};
    DWORD limit = wait && argc > 2 ? (DWORD)parse_num(argv[2]) : 10000;
    DWORD start = GetTickCount();
    for (;;) {
        EnumWindows(find_cb, (LPARAM)&c);
        if (c.found || !wait || GetTickCount() - start >= limit)
            break;
        Sleep(100);
    }
    return c.found ? 0 : 1;
}

/* ---- children ------------------------------------------------------------------------- */

static BOOL CALLBACK child_cb(HWND h, LPARAM lp)
{
    const char *want = (const char *)lp;
    char cls[256];
    GetClassNameA(h, cls, sizeof cls);
    if (want && lstrcmpiA(cls, want) != 0)
        return TRUE;
    printf("0x%llx\t%d\t%s\t", (unsigned long long)(UINT_PTR)h, GetDlgCtrlID(h), cls);
    put_caption(h);
    putchar('\n');
    return TRUE;
}

static int cmd_children(int argc, char **argv)
{
    if (argc < 1)
        return usage();
    HWND h = parse_hwnd(argv[0]);
    if (!IsWindow(h))
        return 1;
    EnumChildWindows(h, child_cb, (LPARAM)(argc > 1 ? argv[1] : NULL));
    return 0;
}

/* ---- caption, rect, info -------------------------------------------------------------- */

static int cmd_caption(int argc, char **argv)
{
    if (argc < 1)
        return usage();
    HWND h = parse_hwnd(argv[0]);
    if (!IsWindow(h))
        return 1;
    put_caption(h);
    putchar('\n');
    return 0;
}

static int cmd_rect(int argc, char **argv)
{
    if (argc < 1)
        return usage();
    HWND h = parse_hwnd(argv[0]);
    RECT w, c;
    if (!IsWindow(h) || !GetWindowRect(h, &w) || !GetClientRect(h, &c))
        return 1;
    POINT a = {c.left, c.top}, b = {c.right, c.bottom};
    ClientToScreen(h, &a);
    ClientToScreen(h, &b);
    printf("window\t%ld\t%ld\t%ld\t%ld\n", w.left, w.top, w.right, w.bottom);
    printf("client\t%ld\t%ld\t%ld\t%ld\n", a.x, a.y, b.x, b.y);
    return 0;
}

static int cmd_info(int argc, char **argv)
{
    if (argc < 1)
        return usage();
    HWND h = parse_hwnd(argv[0]);
    if (!IsWindow(h))
        return 1;
    char cls[256];
    GetClassNameA(h, cls, sizeof cls);
    DWORD pid = 0, tid = GetWindowThreadProcessId(h, &pid);
    printf("class\t%s\n", cls);
    printf("pid\t%lu\ntid\t%lu\n", pid, tid);
    printf("visible\t%d\niconic\t%d\nzoomed\t%d\nenabled\t%d\n", IsWindowVisible(h) ? 1 : 0,
           IsIconic(h) ? 1 : 0, IsZoomed(h) ? 1 : 0, IsWindowEnabled(h) ? 1 : 0);
    printf("style\t0x%lx\nexstyle\t0x%lx\n", (unsigned long)GetWindowLongA(h, GWL_STYLE),
           (unsigned long)GetWindowLongA(h, GWL_EXSTYLE));
    printf("owner\t0x%llx\nparent\t0x%llx\n", (unsigned long long)(UINT_PTR)GetWindow(h, GW_OWNER),
           (unsigned long long)(UINT_PTR)GetAncestor(h, GA_PARENT));
    printf("foreground\t%d\n", GetForegroundWindow() == h ? 1 : 0);
    return 0;
}

static int cmd_screen(void)
{
    HDC dc = GetDC(NULL);
    if (!dc)
        return 3;
    int caps = GetDeviceCaps(dc, RASTERCAPS);
    printf("bits\t%d\nplanes\t%d\nrastercaps\t0x%x\npalette\t%d\n", GetDeviceCaps(dc, BITSPIXEL),
           GetDeviceCaps(dc, PLANES), caps, caps & RC_PALETTE ? 1 : 0);
    printf("width\t%d\nheight\t%d\n", GetDeviceCaps(dc, HORZRES), GetDeviceCaps(dc, VERTRES));
    ReleaseDC(NULL, dc);
    return 0;
}

/* ---- messages ------------------------------------------------------------------------- */

/* Several groups of four post one message after the other, so that they queue in that order
 * with nothing of the target's own between them. */
static int cmd_post(int argc, char **argv)
{
    if (argc < 4 || argc % 4 != 0)
        return usage();
    BOOL all = TRUE;
    for (int i = 0; i < argc; i += 4) {
        BOOL ok = PostMessageA(parse_hwnd(argv[i]), (UINT)parse_num(argv[i + 1]),
                               (WPARAM)parse_num(argv[i + 2]), (LPARAM)parse_num(argv[i + 3]));
        printf("%d\n", ok ? 1 : 0);
        all = all && ok;
    }
    return all ? 0 : 1;
}

static int send_msg(HWND h, UINT msg, WPARAM wp, LPARAM lp, UINT ms)
{
    DWORD_PTR r = 0;
    if (!SendMessageTimeoutA(h, msg, wp, lp, SMTO_NORMAL, ms, &r)) {
        printf("timeout\n");
        return 1;
    }
    printf("%lld\n", (long long)(LONG_PTR)r);
    return 0;
}

static int cmd_send(int argc, char **argv)
{
    if (argc < 4)
        return usage();
    return send_msg(parse_hwnd(argv[0]), (UINT)parse_num(argv[1]), (WPARAM)parse_num(argv[2]),
                    (LPARAM)parse_num(argv[3]), argc > 4 ? (UINT)parse_num(argv[4]) : 5000);
}

static int cmd_command(int argc, char **argv)
{
    if (argc < 2)
        return usage();
    HWND h = parse_hwnd(argv[0]);
    WPARAM id = (WPARAM)(parse_num(argv[1]) & 0xffff);
    if (argc > 2 && strcmp(argv[2], "send") == 0)
        return send_msg(h, WM_COMMAND, id, 0, 5000);
    BOOL ok = PostMessageA(h, WM_COMMAND, id, 0);
    printf("%d\n", ok ? 1 : 0);
    return ok ? 0 : 1;
}

/* ---- DDE client ----------------------------------------------------------------------- */

static HDDEDATA CALLBACK dde_cb(UINT t, UINT f, HCONV c, HSZ a, HSZ b, HDDEDATA d, ULONG_PTR x,
                                ULONG_PTR y)
{
    (void)t; (void)f; (void)c; (void)a; (void)b; (void)d; (void)x; (void)y;
    return 0;
}

static int hexval(int ch)
{
    if (ch >= '0' && ch <= '9') return ch - '0';
    if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
    return -1;
}

/* The bytes of one poke argument, with a terminating zero added; NULL when unreadable. */
static unsigned char *poke_bytes(const char *arg, DWORD *len)
{
    unsigned char *b;
    size_t n;
    if (strncmp(arg, "hex:", 4) == 0) {
        const char *h = arg + 4;
        n = strlen(h) / 2;
        if (!(b = malloc(n + 1)))
            return NULL;
        for (size_t i = 0; i < n; ++i) {
            int hi = hexval(h[2 * i]), lo = hexval(h[2 * i + 1]);
            if (hi < 0 || lo < 0) {
                free(b);
                return NULL;
            }
            b[i] = (unsigned char)(hi * 16 + lo);
        }
    } else if (strncmp(arg, "file:", 5) == 0) {
        FILE *f = fopen(arg + 5, "rb");
        if (!f)
            return NULL;
        fseek(f, 0, SEEK_END);
        long sz = ftell(f);
        fseek(f, 0, SEEK_SET);
        if (sz < 0 || !(b = malloc((size_t)sz + 1))) {
            fclose(f);
            return NULL;
        }
        n = fread(b, 1, (size_t)sz, f);
        fclose(f);
    } else {
        n = strlen(arg);
        if (!(b = malloc(n + 1)))
            return NULL;
        memcpy(b, arg, n);
    }
    b[n] = 0;
    *len = (DWORD)n + 1;
    return b;
}

/* Pokes one block and prints its line; a refused poke makes *rc 1. */
static void poke_one(DWORD inst, HCONV conv, HSZ item, unsigned char *data, DWORD len, int n, int *rc)
{
    DWORD result = 0;
    HDDEDATA r = DdeClientTransaction(data, len, conv, item, CF_TEXT, XTYP_POKE, 5000, &result);
    /* The acknowledgement is the DDE_FACK bit of the result. Windows fails a refused poke
     * with DMLERR_NOTPROCESSED; Wine lets the transaction succeed with a result of 0. */
    int ack = r && (result & DDE_FACK) ? 1 : 0;
    printf("poke\t%d\tack\t%d\t0x%lx\t0x%x\n", n, ack, (unsigned long)result, r ? 0 : DdeGetLastError(inst));
    if (!ack && *rc == 0)
        *rc = 1;
}

static int cmd_dde(int argc, char **argv)
{
    if (argc < 3)
        return usage();
    DWORD inst = 0;
    if (DdeInitializeA(&inst, dde_cb, APPCMD_CLIENTONLY, 0) != DMLERR_NO_ERROR) {
        printf("init\t0\n");
        return 3;
    }
    HSZ svc = DdeCreateStringHandleA(inst, argv[0], CP_WINANSI);
    HSZ top = DdeCreateStringHandleA(inst, argv[1], CP_WINANSI);
    HSZ item = DdeCreateStringHandleA(inst, argv[2], CP_WINANSI);
    HCONV conv = DdeConnect(inst, svc, top, NULL);
    int rc = 0;
    printf("connect\t%d\n", conv ? 1 : 0);
    if (!conv) {
        printf("error\t0x%x\n", DdeGetLastError(inst));
        rc = 4;
    }
    int n = 0;
    for (int i = 3; conv && i < argc; ++i) {
        if (strncmp(argv[i], "list:", 5) == 0) {
            FILE *f = fopen(argv[i] + 5, "rb");
            if (!f) {
                printf("poke\t%d\tbad-argument\n", n++);
                rc = 2;
                continue;
            }
            char line[4096];
            while (fgets(line, sizeof line, f)) {
                line[strcspn(line, "\r\n")] = 0;
                poke_one(inst, conv, item, (unsigned char *)line, (DWORD)strlen(line) + 1, n++, &rc);
            }
            fclose(f);
            continue;
        }
        DWORD len = 0;
        unsigned char *data = poke_bytes(argv[i], &len);
        if (!data) {
            printf("poke\t%d\tbad-argument\n", n++);
            rc = 2;
            continue;
        }
        poke_one(inst, conv, item, data, len, n++, &rc);
        free(data);
    }
    if (conv)
        DdeDisconnect(conv);
    DdeFreeStringHandle(inst, svc);
    DdeFreeStringHandle(inst, top);
    DdeFreeStringHandle(inst, item);
    DdeUninitialize(inst);
    return rc;
}

/* ---- clipboard ------------------------------------------------------------------------ */

static BOOL open_clipboard(void)
{
    for (int i = 0; i < 50; ++i) {
        if (OpenClipboard(NULL))
            return TRUE;
        Sleep(100);
    }
    return FALSE;
}

static int cmd_clip(int argc, char **argv)
{
    if (argc < 1)
        return usage();
    if (!open_clipboard()) {
        printf("open\t0\n");
        return 3;
    }
    int rc = 0;
    if (strcmp(argv[0], "formats") == 0) {
        for (UINT f = EnumClipboardFormats(0); f; f = EnumClipboardFormats(f)) {
            char name[256] = "";
            GetClipboardFormatNameA(f, name, sizeof name);
            printf("%u\t%s\n", f, name);
        }
    } else if (strcmp(argv[0], "text") == 0) {
        HANDLE h = GetClipboardData(CF_TEXT);
        const char *p = h ? GlobalLock(h) : NULL;
        if (p) {
            /* The raw bytes in the clipboard's code page, up to the terminating zero. */
            fwrite(p, 1, strnlen(p, GlobalSize(h)), stdout);
            GlobalUnlock(h);
        } else
            rc = 1;
    } else if (strcmp(argv[0], "empty") == 0) {
        rc = EmptyClipboard() ? 0 : 3;
    } else if (strcmp(argv[0], "hold") == 0 && argc > 1) {
        /* Keeps the clipboard open, as another program may, for MS milliseconds. */
        printf("held\t1\n");
        fflush(stdout);
        Sleep((DWORD)parse_num(argv[1]));
    } else if (strcmp(argv[0], "dib") == 0 && argc > 1) {
        HANDLE h = GetClipboardData(CF_DIB);
        const void *p = h ? GlobalLock(h) : NULL;
        if (p) {
            SIZE_T n = GlobalSize(h);
            FILE *f = fopen(argv[1], "wb");
            if (f && fwrite(p, 1, n, f) == n) {
                printf("dib\t%llu\n", (unsigned long long)n);
            } else
                rc = 3;
            if (f)
                fclose(f);
            GlobalUnlock(h);
        } else
            rc = 1;
    } else
        rc = usage();
    CloseClipboard();
    return rc;
}

/* ---- list box ------------------------------------------------------------------------- */

/* Only the wide messages carry another process's list box lines under Wine. */
/* The lines of a list box or of a combo box's list: "item i [selected] text" each. */
static int print_items(HWND h, LRESULT n, UINT len_msg, UINT text_msg, UINT sel_msg)
{
    for (LRESULT i = 0; i < n; ++i) {
        LRESULT len = SendMessageW(h, len_msg, (WPARAM)i, 0);
        WCHAR *buf = calloc((size_t)(len > 0 ? len : 0) + 1, sizeof(WCHAR));
        if (!buf)
            return 3;
        if (len > 0)
            SendMessageW(h, text_msg, (WPARAM)i, (LPARAM)buf);
        printf("item\t%lld\t", (long long)i);
        if (sel_msg)
            printf("%d\t", SendMessageW(h, sel_msg, (WPARAM)i, 0) > 0 ? 1 : 0);
        put_utf8(buf);
        putchar('\n');
        free(buf);
    }
    return 0;
}

/* count, sel (and top for a list box), then the items. */
static int list_lines(int argc, char **argv, BOOL combo)
{
    if (argc < 1)
        return usage();
    HWND h = parse_hwnd(argv[0]);
    if (!IsWindow(h))
        return 1;
    LRESULT n = SendMessageW(h, combo ? CB_GETCOUNT : LB_GETCOUNT, 0, 0);
    if (n < 0)
        return 3;
    printf("count\t%lld\n", (long long)n);
    printf("sel\t%lld\n", (long long)SendMessageW(h, combo ? CB_GETCURSEL : LB_GETCURSEL, 0, 0));
    if (combo)
        return print_items(h, n, CB_GETLBTEXTLEN, CB_GETLBTEXT, 0);
    printf("top\t%lld\n", (long long)SendMessageW(h, LB_GETTOPINDEX, 0, 0));
    return print_items(h, n, LB_GETTEXTLEN, LB_GETTEXT, LB_GETSEL);
}

static int cmd_listbox(int argc, char **argv) { return list_lines(argc, argv, FALSE); }
static int cmd_combo(int argc, char **argv) { return list_lines(argc, argv, TRUE); }

/* Argument I of the probe's command line as the system's ANSI code page, the program's: taken
 * from the wide command line, since the narrow argv is already in that code page under Wine
 * and no longer UTF-8. NULL when there is no such argument. */
static char *ansi_arg(int i)
{
    int n = 0;
    WCHAR **w = CommandLineToArgvW(GetCommandLineW(), &n);
    char *a = NULL;
    if (w && i < n) {
        int len = WideCharToMultiByte(CP_ACP, 0, w[i], -1, NULL, 0, NULL, NULL);
        a = calloc((size_t)(len > 0 ? len : 1), 1);
        if (a && len > 0)
            WideCharToMultiByte(CP_ACP, 0, w[i], -1, a, len, NULL, NULL);
    }
    LocalFree(w);
    return a;
}

/* settext HWND TEXT: TEXT is the probe's argument 3 (after the program and the subcommand). */
static int cmd_settext(int argc, char **argv)
{
    if (argc < 2)
        return usage();
    char *text = ansi_arg(3);
    if (!text)
        return 3;
    DWORD_PTR r = 0;
    UINT ms = argc > 2 ? (UINT)parse_num(argv[2]) : 5000;
    BOOL ok = SendMessageTimeoutA(parse_hwnd(argv[0]), WM_SETTEXT, 0, (LPARAM)text, SMTO_NORMAL, ms, &r) != 0;
    free(text);
    printf("%d\n", ok ? 1 : 0);
    return ok ? 0 : 1;
}

/* One WM_CHAR per byte, as an ANSI program gets a double-byte character: lead byte, then trail. */
static int cmd_type(int argc, char **argv)
{
    if (argc < 2)
        return usage();
    HWND h = parse_hwnd(argv[0]);
    char *text = ansi_arg(3);
    if (!text)
        return 3;
    BOOL ok = PostMessageA(h, EM_SETSEL, 0, -1);
    for (const unsigned char *c = (const unsigned char *)text; *c && ok; ++c)
        ok = PostMessageA(h, WM_CHAR, *c, 1);
    free(text);
    printf("%d\n", ok ? 1 : 0);
    return ok ? 0 : 1;
}

/* ---- menu ----------------------------------------------------------------------------- */

/* The hook DLL runs in the target's GUI thread, walks the menu there and sends the dump back
 * as WM_COPYDATA to this hidden window. */
static char *menu_dump;
static BOOL menu_done;

static LRESULT CALLBACK reply_proc(HWND h, UINT m, WPARAM wp, LPARAM lp)
{
    if (m == WM_COPYDATA) {
        const COPYDATASTRUCT *cd = (const COPYDATASTRUCT *)lp;
        free(menu_dump);
        menu_dump = malloc(cd->cbData + 1);
        if (menu_dump) {
            memcpy(menu_dump, cd->lpData, cd->cbData);
            menu_dump[cd->cbData] = 0;
        }
        menu_done = TRUE;
        return TRUE;
    }
    return DefWindowProcA(h, m, wp, lp);
}

/* Asks the hook in TARGET's thread for dump KIND (0 menu, 1 system menu, 2 scroll bars, 3 the
 * system menu brought up to date by the window). */
static int hook_query(HWND target, int kind);

static int cmd_menu(int argc, char **argv)
{
    if (argc < 1)
        return usage();
    int kind = argc > 1 && strcmp(argv[1], "sys") == 0 ? 1 : argc > 1 && strcmp(argv[1], "sysinit") == 0 ? 3 : 0;
    int rc = hook_query(parse_hwnd(argv[0]), kind);
    if (rc)
        return rc;
    fputs(menu_dump ? menu_dump : "", stdout);
    return menu_dump && strncmp(menu_dump, "menu\t0x0\t", 9) != 0 ? 0 : 1;
}

static int cmd_scroll(int argc, char **argv)
{
    if (argc < 1)
        return usage();
    int rc = hook_query(parse_hwnd(argv[0]), 2);
    if (rc)
        return rc;
    fputs(menu_dump ? menu_dump : "", stdout);
    return 0;
}

static int cmd_counts(int argc, char **argv)
{
    if (argc < 1)
        return usage();
    int kind = 4;
    if (argc > 1 && strcmp(argv[1], "blocks") == 0)
        kind = argc > 2 ? 0x10000 + (int)parse_num(argv[2]) : 5;
    int rc = hook_query(parse_hwnd(argv[0]), kind);
    if (rc)
        return rc;
    fputs(menu_dump ? menu_dump : "", stdout);
    return menu_dump ? 0 : 1;
}

static int hook_query(HWND target, int kind)
{
    DWORD tid = GetWindowThreadProcessId(target, NULL);
    if (!tid)
        return 1;

    char path[MAX_PATH];
    DWORD n = GetModuleFileNameA(NULL, path, sizeof path);
    char *slash = strrchr(path, '\\');
    if (!n || !slash || (size_t)(slash - path) + 16 > sizeof path)
        return 3;
    strcpy(slash + 1, "probehook.dll");
    HMODULE dll = LoadLibraryA(path);
    HOOKPROC proc = dll ? (HOOKPROC)(void *)GetProcAddress(dll, "ProbeGetMsgHook") : NULL;
    if (!proc) {
        fprintf(stderr, "probe: cannot load %s\n", path);
        return 3;
    }

    WNDCLASSA wc = {0};
    wc.lpfnWndProc = reply_proc;
    wc.hInstance = GetModuleHandleA(NULL);
    wc.lpszClassName = "TovixProbeReply";
    RegisterClassA(&wc);
    HWND reply = CreateWindowA(wc.lpszClassName, "", 0, 0, 0, 0, 0, HWND_MESSAGE, NULL, wc.hInstance, NULL);
    HHOOK hook = SetWindowsHookExA(WH_GETMESSAGE, proc, dll, tid);
    if (!reply || !hook) {
        fprintf(stderr, "probe: hook failed (%lu)\n", GetLastError());
        return 3;
    }
    UINT msg = RegisterWindowMessageA(PROBE_MENU_MESSAGE);
    PostMessageA(target, msg, (WPARAM)reply, kind);

    DWORD start = GetTickCount();
    while (!menu_done && GetTickCount() - start < 10000) {
        MSG m;
        while (PeekMessageA(&m, NULL, 0, 0, PM_REMOVE)) {
            TranslateMessage(&m);
            DispatchMessageA(&m);
        }
        if (!menu_done)
            MsgWaitForMultipleObjects(0, NULL, FALSE, 100, QS_ALLINPUT);
    }
    UnhookWindowsHookEx(hook);
    DestroyWindow(reply);
    if (!menu_done) {
        printf("timeout\n");
        return 3;
    }
    return 0;
}

/* ---- input state, placement ------------------------------------------------------------ */

static int cmd_gui(int argc, char **argv)
{
    if (argc < 1)
        return usage();
    HWND h = parse_hwnd(argv[0]);
    DWORD tid = GetWindowThreadProcessId(h, NULL);
    GUITHREADINFO gi;
    memset(&gi, 0, sizeof gi);
    gi.cbSize = sizeof gi;
    if (!tid || !GetGUIThreadInfo(tid, &gi))
        return 1;
    printf("capture\t0x%llx\nmenuowner\t0x%llx\nactive\t0x%llx\nfocus\t0x%llx\nflags\t0x%lx\n",
           (unsigned long long)(UINT_PTR)gi.hwndCapture, (unsigned long long)(UINT_PTR)gi.hwndMenuOwner,
           (unsigned long long)(UINT_PTR)gi.hwndActive, (unsigned long long)(UINT_PTR)gi.hwndFocus,
           (unsigned long)gi.flags);
    CURSORINFO ci;
    memset(&ci, 0, sizeof ci);
    ci.cbSize = sizeof ci;
    GetCursorInfo(&ci);
    printf("cursor\t0x%llx\nclasscursor\t0x%llx\n", (unsigned long long)(UINT_PTR)ci.hCursor,
           (unsigned long long)GetClassLongPtrA(h, GCLP_HCURSOR));
    return 0;
}

static int cmd_metrics(void)
{
    static const struct { const char *name; int index; } m[] = {
        {"cxframe", SM_CXSIZEFRAME}, {"cyframe", SM_CYSIZEFRAME}, {"cxvscroll", SM_CXVSCROLL},
        {"cyhscroll", SM_CYHSCROLL},  {"cycaption", SM_CYCAPTION}, {"cxmin", SM_CXMIN},
        {"cymin", SM_CYMIN},          {"cymenu", SM_CYMENU},       {"cyborder", SM_CYBORDER},
    };
    for (size_t i = 0; i < sizeof m / sizeof m[0]; ++i)
        printf("%s\t%d\n", m[i].name, GetSystemMetrics(m[i].index));
    RECT w;
    if (SystemParametersInfoA(SPI_GETWORKAREA, 0, &w, 0))
        printf("workarea\t%ld\t%ld\t%ld\t%ld\n", w.left, w.top, w.right, w.bottom);
    return 0;
}

static int cmd_move(int argc, char **argv)
{
    if (argc < 5)
        return usage();
    BOOL ok = SetWindowPos(parse_hwnd(argv[0]), NULL, (int)parse_num(argv[1]), (int)parse_num(argv[2]),
                           (int)parse_num(argv[3]), (int)parse_num(argv[4]), SWP_NOZORDER | SWP_NOACTIVATE);
    return ok ? 0 : 3;
}

/* dpichanged HWND DPI LEFT TOP RIGHT BOTTOM: sends WM_DPICHANGED as the system does when a
 * window reaches a display of another resolution, the suggested rectangle placed in the
 * window's process. Prints the result. */
static int cmd_dpichanged(int argc, char **argv)
{
    if (argc < 6)
        return usage();
    HWND h = parse_hwnd(argv[0]);
    const WORD dpi = (WORD)parse_num(argv[1]);
    RECT r = {(LONG)parse_num(argv[2]), (LONG)parse_num(argv[3]), (LONG)parse_num(argv[4]), (LONG)parse_num(argv[5])};
    DWORD pid = 0;
    GetWindowThreadProcessId(h, &pid);
    HANDLE proc = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_WRITE, FALSE, pid);
    if (!proc)
        return 3;
    void *remote = VirtualAllocEx(proc, NULL, sizeof r, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    int rc = 3;
    if (remote && WriteProcessMemory(proc, remote, &r, sizeof r, NULL)) {
        DWORD_PTR result = 0;
        if (SendMessageTimeoutA(h, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), (LPARAM)remote, SMTO_NORMAL, 10000, &result)) {
            printf("%lld\n", (long long)result);
            rc = 0;
        }
    }
    if (remote)
        VirtualFreeEx(proc, remote, 0, MEM_RELEASE);
    CloseHandle(proc);
    return rc;
}

static int cmd_foreground(int argc, char **argv)
{
    if (argc < 1)
        return usage();
    BOOL ok = SetForegroundWindow(parse_hwnd(argv[0]));
    printf("%d\n", ok ? 1 : 0);
    return ok ? 0 : 1;
}

struct press_ctx {
    const char *cls;
    int id;
    HWND dialog, control;
};

static BOOL CALLBACK press_cb(HWND h, LPARAM lp)
{
    struct press_ctx *c = (struct press_ctx *)lp;
    char cls[256];
    if (!GetClassNameA(h, cls, sizeof cls) || lstrcmpiA(cls, c->cls) != 0)
        return TRUE;
    HWND ctl = GetDlgItem(h, c->id);
    if (!ctl)
        return TRUE;
    c->dialog = h;
    c->control = ctl;
    return FALSE;
}

static int cmd_press(int argc, char **argv)
{
    if (argc < 2)
        return usage();
    struct press_ctx c = {argv[0], (int)parse_num(argv[1]), NULL, NULL};
    DWORD limit = argc > 2 ? (DWORD)parse_num(argv[2]) : 10000;
    DWORD start = GetTickCount();
    for (;;) {
        EnumWindows(press_cb, (LPARAM)&c);
        if (c.dialog || GetTickCount() - start >= limit)
            break;
        Sleep(10);
    }
    if (!c.dialog)
        return 1;
    if (!PostMessageA(c.dialog, WM_COMMAND, MAKEWPARAM(c.id, BN_CLICKED), (LPARAM)c.control))
        return 3;
    printf("0x%llx\n", (unsigned long long)(UINT_PTR)c.dialog);
    return 0;
}

int main(int argc, char **argv)
{
    _setmode(_fileno(stdout), _O_BINARY);
    if (argc < 2)
        return usage();
    const char *c = argv[1];
    argc -= 2;
    argv += 2;
    int rc;
    if (!strcmp(c, "find")) rc = cmd_find(argc, argv, 0, 0);
    else if (!strcmp(c, "titles")) rc = cmd_find(argc, argv, 0, 1);
    else if (!strcmp(c, "wait")) rc = cmd_find(argc, argv, 1, 0);
    else if (!strcmp(c, "children")) rc = cmd_children(argc, argv);
    else if (!strcmp(c, "caption")) rc = cmd_caption(argc, argv);
    else if (!strcmp(c, "rect")) rc = cmd_rect(argc, argv);
    else if (!strcmp(c, "info")) rc = cmd_info(argc, argv);
    else if (!strcmp(c, "screen")) rc = cmd_screen();
    else if (!strcmp(c, "post")) rc = cmd_post(argc, argv);
    else if (!strcmp(c, "send")) rc = cmd_send(argc, argv);
    else if (!strcmp(c, "command")) rc = cmd_command(argc, argv);
    else if (!strcmp(c, "dde")) rc = cmd_dde(argc, argv);
    else if (!strcmp(c, "clip")) rc = cmd_clip(argc, argv);
    else if (!strcmp(c, "listbox")) rc = cmd_listbox(argc, argv);
    else if (!strcmp(c, "menu")) rc = cmd_menu(argc, argv);
    else if (!strcmp(c, "scroll")) rc = cmd_scroll(argc, argv);
    else if (!strcmp(c, "counts")) rc = cmd_counts(argc, argv);
    else if (!strcmp(c, "gui")) rc = cmd_gui(argc, argv);
    else if (!strcmp(c, "metrics")) rc = cmd_metrics();
    else if (!strcmp(c, "move")) rc = cmd_move(argc, argv);
    else if (!strcmp(c, "foreground")) rc = cmd_foreground(argc, argv);
    else if (!strcmp(c, "dpichanged")) rc = cmd_dpichanged(argc, argv);
    else if (!strcmp(c, "press")) rc = cmd_press(argc, argv);
    else if (!strcmp(c, "combo")) rc = cmd_combo(argc, argv);
    else if (!strcmp(c, "settext")) rc = cmd_settext(argc, argv);
    else if (!strcmp(c, "type")) rc = cmd_type(argc, argv);
    else rc = usage();
    fflush(stdout);
    return rc;
}
