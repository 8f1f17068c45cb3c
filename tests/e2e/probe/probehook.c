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
 * no scroll information).
 *
 * Counts (lParam 4): what the process holds, one "key value" line each, for the soak runs that
 * look for leaks. GetGuiResources answers 0 under Wine, so the GDI objects are counted in the
 * process's own GDI handle table (the one the PEB points to, as on Windows), by type; the
 * windows of every thread of the process (top-level, children and message-only), the menus
 * (every USER handle value IsMenu takes), the private bytes and, beside
 * them, what GetGuiResources says:
 *   gdi N, gdi.dc N, gdi.bitmap N, ..., windows N, menus N, committed N (the committed private
 *   pages, bytes), heap N (bytes in use in the process's heaps), private N, workingset N,
 *   guiresources.gdi N, guiresources.user N */
#include <windows.h>
#include <psapi.h>
#include <tlhelp32.h>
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

/* One entry of the GDI handle table (the layout Windows and Wine share, 24 bytes). */
struct gdi_entry {
    unsigned long long object;
    unsigned long owner;
    unsigned short unique;
    unsigned char type;
    unsigned char flags;
    unsigned long long user;
};

static const struct {
    unsigned char type;
    const char *name;
} gdi_types[] = {
    {0x01, "dc"}, {0x04, "region"}, {0x05, "bitmap"}, {0x08, "palette"}, {0x0a, "font"},
    {0x10, "brush"}, {0x30, "pen"}, {0x50, "extpen"}, {0x41, "memdc"}, {0x09, "bitmap"},
};

static void put_count(struct buf *b, const char *key, unsigned long long n)
{
    char line[96];
    snprintf(line, sizeof line, "%s\t%llu\n", key, n);
    puts_(b, line);
}

static BOOL CALLBACK count_child(HWND h, LPARAM lp)
{
    (void)h;
    ++*(unsigned long *)lp;
    return TRUE;
}

static BOOL CALLBACK count_top(HWND h, LPARAM lp)
{
    ++*(unsigned long *)lp;
    EnumChildWindows(h, count_child, lp);
    return TRUE;
}

static unsigned long count_windows(void)
{
    unsigned long n = 0;
    DWORD pid = GetCurrentProcessId();
    HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snap == INVALID_HANDLE_VALUE)
        return 0;
    THREADENTRY32 te;
    te.dwSize = sizeof te;
    for (BOOL ok = Thread32First(snap, &te); ok; ok = Thread32Next(snap, &te))
        if (te.th32OwnerProcessID == pid)
            EnumThreadWindows(te.th32ThreadID, count_top, (LPARAM)&n);
    CloseHandle(snap);
    /* Message-only windows are not among a thread's windows. */
    for (HWND h = FindWindowExA(HWND_MESSAGE, NULL, NULL, NULL); h; h = FindWindowExA(HWND_MESSAGE, h, NULL, NULL)) {
        DWORD owner = 0;
        GetWindowThreadProcessId(h, &owner);
        if (owner == pid)
            ++n;
    }
    return n;
}

/* Blocks (lParam 5): "size count" of the busy blocks of the process's heaps, by size, so that
 * two dumps show which blocks a leak leaves behind. */
static int cmp_size(const void *a, const void *b)
{
    SIZE_T x = *(const SIZE_T *)a, y = *(const SIZE_T *)b;
    return x < y ? -1 : x > y;
}

static void dump_blocks(struct buf *b, SIZE_T only)
{
    size_t n = 0, cap = 1 << 16;
    SIZE_T *sizes = malloc(cap * sizeof *sizes);
    HANDLE heaps[64];
    DWORD nheaps = GetProcessHeaps(64, heaps);
    for (DWORD i = 0; sizes && i < nheaps && i < 64; ++i) {
        PROCESS_HEAP_ENTRY he;
        he.lpData = NULL;
        if (!HeapLock(heaps[i]))
            continue;
        while (HeapWalk(heaps[i], &he))
            if ((he.wFlags & PROCESS_HEAP_ENTRY_BUSY) && n < cap) {
                sizes[n++] = he.cbData;
                if (only && he.cbData == only) {
                    /* the block's bytes in hex, to tell whose it is */
                    char line[32];
                    snprintf(line, sizeof line, "%p\t", he.lpData);
                    puts_(b, line);
                    for (SIZE_T k = 0; k < he.cbData && k < 256; ++k) {
                        snprintf(line, sizeof line, "%02x", ((const unsigned char *)he.lpData)[k]);
                        puts_(b, line);
                    }
                    puts_(b, "\n");
                }
            }
        HeapUnlock(heaps[i]);
    }
    if (!sizes || only) {
        free(sizes);
        return;
    }
    qsort(sizes, n, sizeof *sizes, cmp_size);
    for (size_t i = 0; i < n;) {
        size_t j = i;
        while (j < n && sizes[j] == sizes[i])
            ++j;
        char line[64];
        snprintf(line, sizeof line, "%llu\t%llu\n", (unsigned long long)sizes[i], (unsigned long long)(j - i));
        puts_(b, line);
        i = j;
    }
    free(sizes);
}

static void dump_counts(struct buf *b)
{
    const unsigned char *teb = (const unsigned char *)NtCurrentTeb();
#ifdef _WIN64
    const unsigned char *peb = *(const unsigned char *const *)(teb + 0x60);
    const struct gdi_entry *table = *(const struct gdi_entry *const *)(peb + 0xf8);
#else
    const unsigned char *peb = *(const unsigned char *const *)(teb + 0x30);
    const struct gdi_entry *table = *(const struct gdi_entry *const *)(peb + 0x94);
#endif
    unsigned long by_type[sizeof gdi_types / sizeof gdi_types[0]] = {0};
    unsigned long total = 0, other = 0, stock = 0;
    for (unsigned i = 0; table && i < 0x10000; ++i) {
        const struct gdi_entry *e = &table[i];
        if (!e->type)
            continue;
        if (e->unique & 0x80) { /* a stock object: the system's, not the program's */
            ++stock;
            continue;
        }
        ++total;
        size_t t = 0;
        while (t < sizeof gdi_types / sizeof gdi_types[0] && gdi_types[t].type != e->type)
            ++t;
        if (t < sizeof gdi_types / sizeof gdi_types[0])
            ++by_type[t];
        else
            ++other;
    }
    put_count(b, "gdi", total);
    for (size_t t = 0; t < sizeof gdi_types / sizeof gdi_types[0]; ++t) {
        char key[32];
        snprintf(key, sizeof key, "gdi.%s.%02x", gdi_types[t].name, gdi_types[t].type);
        put_count(b, key, by_type[t]);
    }
    put_count(b, "gdi.other", other);
    put_count(b, "gdi.stock", stock);
    put_count(b, "windows", count_windows());
    /* A USER handle's low word alone names it (any generation): every even value from 0x20. */
    unsigned long menus = 0;
    for (unsigned v = 0x20; v < 0x10000; v += 2)
        if (IsMenu((HMENU)(UINT_PTR)v))
            ++menus;
    put_count(b, "menus", menus);
    /* What Windows calls the private bytes: the committed private pages (GetProcessMemoryInfo's
     * PrivateUsage is 0 under Wine), and the bytes in use in the process's heaps. */
    unsigned long long committed = 0, heap = 0;
    MEMORY_BASIC_INFORMATION mbi;
    for (const char *a = 0; VirtualQuery(a, &mbi, sizeof mbi) == sizeof mbi; a = (const char *)mbi.BaseAddress + mbi.RegionSize) {
        if (mbi.State == MEM_COMMIT && mbi.Type == MEM_PRIVATE)
            committed += mbi.RegionSize;
        if (!mbi.RegionSize)
            break;
    }
    HANDLE heaps[64];
    DWORD nheaps = GetProcessHeaps(64, heaps);
    for (DWORD i = 0; i < nheaps && i < 64; ++i) {
        PROCESS_HEAP_ENTRY he;
        he.lpData = NULL;
        if (!HeapLock(heaps[i]))
            continue;
        while (HeapWalk(heaps[i], &he))
            if (he.wFlags & PROCESS_HEAP_ENTRY_BUSY)
                heap += he.cbData;
        HeapUnlock(heaps[i]);
    }
    put_count(b, "committed", committed);
    put_count(b, "heap", heap);
    PROCESS_MEMORY_COUNTERS_EX pm;
    memset(&pm, 0, sizeof pm);
    pm.cb = sizeof pm;
    if (GetProcessMemoryInfo(GetCurrentProcess(), (PROCESS_MEMORY_COUNTERS *)&pm, sizeof pm)) {
        put_count(b, "private", pm.PrivateUsage);
        put_count(b, "workingset", pm.WorkingSetSize);
    }
    put_count(b, "guiresources.gdi", GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS));
    put_count(b, "guiresources.user", GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS));
}

__declspec(dllexport) LRESULT CALLBACK ProbeGetMsgHook(int code, WPARAM wp, LPARAM lp)
{
    static UINT msg;
    if (!msg)
        msg = RegisterWindowMessageA("TovixProbeMenuDump");
    MSG *m = (MSG *)lp;
    if (code == HC_ACTION && wp == PM_REMOVE && m && m->message == msg && m->hwnd) {
        HWND reply = (HWND)m->wParam;
        if (m->lParam == 4 || m->lParam == 5 || m->lParam >= 0x10000) {
            struct buf b = {0};
            if (m->lParam == 4)
                dump_counts(&b);
            else
                dump_blocks(&b, m->lParam == 5 ? 0 : (SIZE_T)m->lParam - 0x10000);
            COPYDATASTRUCT cd = {0x434e5453, (DWORD)b.len, b.p};
            DWORD_PTR r;
            SendMessageTimeoutA(reply, WM_COPYDATA, (WPARAM)m->hwnd, (LPARAM)&cd, SMTO_NORMAL, 5000, &r);
            free(b.p);
            m->message = WM_NULL;
            return CallNextHookEx(NULL, code, wp, lp);
        }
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
