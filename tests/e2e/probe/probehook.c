/* probehook.dll: loaded into the target program's GUI thread by the probe's WH_GETMESSAGE hook
 * (reading another process's menu items does not work under Wine). When the registered
 * message "TovixProbeMenuDump" reaches a window of that thread, the hook dumps the window's
 * menu (lParam 0; for a popup menu window of class "#32768" the popup it shows) or system menu
 * (lParam 1) as text, or its scroll bars (lParam 2), and sends it back with WM_COPYDATA to the
 * window in wParam. lParam 3 dumps the system menu after sending the window WM_INITMENUPOPUP for
 * each of its popups and the popups inside them, as the system does when they open: the states
 * the program gives them.
 *
 * Dump: a header line  "menu <HMENU> <count>", then one line per item, depth-first:
 *   <depth> <kind> <id> <state-hex> <type-hex> <text>     kind: item, popup or sep
 * fields separated by tabs, texts in UTF-8 (tabs in texts, as before accelerators, become
 * the two characters "\t", and a backslash, as in a path, becomes two).
 *
 * Scroll bars: one line per bar, "horz|vert <pos> <min> <max> <page>" (all 0 when the bar has
 * no scroll information). */
#include <windows.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

struct buf {
    char *p;
    size_t len, cap;
};

static void put(struct buf *b, const char *s, size_t n)
{
    if (b->len + n + 1 > b->cap) {
        size_t cap = (b->cap ? b->cap * 2 : 4096) + n;
        char *p = realloc(b->p, cap);
        if (!p)
            return;
        b->p = p;
        b->cap = cap;
    }
    memcpy(b->p + b->len, s, n);
    b->len += n;
    b->p[b->len] = 0;
}

static void puts_(struct buf *b, const char *s) { put(b, s, strlen(s)); }

static void put_text(struct buf *b, const WCHAR *w)
{
    char u[1024];
    int n = WideCharToMultiByte(CP_UTF8, 0, w, -1, u, sizeof u, NULL, NULL);
    if (n <= 0)
        return;
    for (char *p = u; *p; ++p) {
        if (*p == '\t')
            puts_(b, "\\t");
        else if (*p == '\\')
            puts_(b, "\\\\");
        else if (*p == '\n' || *p == '\r')
            puts_(b, " ");
        else
            put(b, p, 1);
    }
}

static void dump(struct buf *b, HMENU m, int depth)
{
    int n = GetMenuItemCount(m);
    for (int i = 0; i < n && depth < 16; ++i) {
        WCHAR text[512];
        text[0] = 0;
        MENUITEMINFOW mi;
        memset(&mi, 0, sizeof mi);
        mi.cbSize = sizeof mi;
        mi.fMask = MIIM_ID | MIIM_STATE | MIIM_FTYPE | MIIM_SUBMENU | MIIM_STRING;
        mi.dwTypeData = text;
        mi.cch = 511;
        if (!GetMenuItemInfoW(m, (UINT)i, TRUE, &mi))
            continue;
        text[511] = 0;
        const char *kind = mi.hSubMenu ? "popup" : (mi.fType & MFT_SEPARATOR) ? "sep" : "item";
        char line[128];
        snprintf(line, sizeof line, "%d\t%s\t%d\t0x%x\t0x%x\t", depth, kind,
                 mi.hSubMenu ? -1 : (int)mi.wID, mi.fState, mi.fType);
        puts_(b, line);
        if (!(mi.fType & (MFT_SEPARATOR | MFT_BITMAP)))
            put_text(b, text);
        puts_(b, "\n");
        if (mi.hSubMenu)
            dump(b, mi.hSubMenu, depth + 1);
    }
}

/* Sends the window WM_INITMENUPOPUP for each popup of menu, and for the popups inside them after
 * their own, as the system does when a user opens them one inside the other. */
static void init_popups(HWND hwnd, HMENU menu, int depth)
{
    int n = GetMenuItemCount(menu);
    for (int i = 0; i < n && depth < 16; ++i) {
        HMENU sub = GetSubMenu(menu, i);
        if (sub) {
            SendMessageA(hwnd, WM_INITMENUPOPUP, (WPARAM)sub, MAKELPARAM(i, FALSE));
            init_popups(hwnd, sub, depth + 1);
        }
    }
}

__declspec(dllexport) LRESULT CALLBACK ProbeGetMsgHook(int code, WPARAM wp, LPARAM lp)
{
    static UINT msg;
    if (!msg)
        msg = RegisterWindowMessageA("TovixProbeMenuDump");
    MSG *m = (MSG *)lp;
    if (code == HC_ACTION && wp == PM_REMOVE && m && m->message == msg && m->hwnd) {
        HWND reply = (HWND)m->wParam;
        if (m->lParam == 2) {
            struct buf b = {0};
            static const int bars[2] = {SB_HORZ, SB_VERT};
            for (int i = 0; i < 2; ++i) {
                SCROLLINFO si;
                memset(&si, 0, sizeof si);
                si.cbSize = sizeof si;
                si.fMask = SIF_ALL;
                if (!GetScrollInfo(m->hwnd, bars[i], &si))
                    memset(&si, 0, sizeof si);
                char line[128];
                snprintf(line, sizeof line, "%s\t%d\t%d\t%d\t%u\n", i ? "vert" : "horz", si.nPos,
                         si.nMin, si.nMax, si.nPage);
                puts_(&b, line);
            }
            COPYDATASTRUCT cd = {0x5343524c, (DWORD)b.len, b.p};
            DWORD_PTR r;
            SendMessageTimeoutA(reply, WM_COPYDATA, (WPARAM)m->hwnd, (LPARAM)&cd, SMTO_NORMAL, 5000, &r);
            free(b.p);
            m->message = WM_NULL;
            return CallNextHookEx(NULL, code, wp, lp);
        }
        HMENU menu;
        char cls[16];
        if (GetClassNameA(m->hwnd, cls, sizeof cls) && strcmp(cls, "#32768") == 0)
            menu = (HMENU)SendMessageA(m->hwnd, MN_GETHMENU, 0, 0);  /* a tracked popup */
        else
            menu = m->lParam ? GetSystemMenu(m->hwnd, FALSE) : GetMenu(m->hwnd);
        if (menu && m->lParam == 3)
            init_popups(m->hwnd, menu, 0);
        struct buf b = {0};
        char head[96];
        snprintf(head, sizeof head, "menu\t0x%llx\t%d\n", (unsigned long long)(UINT_PTR)menu,
                 menu ? GetMenuItemCount(menu) : 0);
        puts_(&b, head);
        if (menu)
            dump(&b, menu, 0);
        COPYDATASTRUCT cd = {0x4d454e55, (DWORD)b.len, b.p};
        DWORD_PTR r;
        SendMessageTimeoutA(reply, WM_COPYDATA, (WPARAM)m->hwnd, (LPARAM)&cd, SMTO_NORMAL, 5000, &r);
        free(b.p);
        m->message = WM_NULL;
    }
    return CallNextHookEx(NULL, code, wp, lp);
}

BOOL WINAPI DllMain(HINSTANCE h, DWORD reason, LPVOID r)
{
    (void)h; (void)reason; (void)r;
    return TRUE;
}
