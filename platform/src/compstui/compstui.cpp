// The common property sheet UI.  A sheet is a tree: the caller's
// PFNPROPSHEETUI at the root, nested ones added with
// CPSFUNC_ADD_PFNPROPSHEETUIW below it, and the pages each one adds.  The
// root hears PROPSHEETUI_REASON_INIT (where it and its children add their
// pages), GET_INFO_HEADER (the sheet's title and flags), then the sheet runs
// through PropertySheetW; CPSFUNC_SET_RESULT hands a result to the owner of
// a page or group and, while the owners answer 1 or more, up to the root,
// whose result the caller gets; at the end every node hears DESTROY,
// children before their parents.
#include <windows.h>
#include <commctrl.h>
#include <compstui.h>

#include "comctl32/propsheet.h"
#include "compstui/compstui_title.h"

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

struct Node;

// One entry in a node's list: a page or a nested group, in the order added.
struct Entry {
    HPROPSHEETPAGE page = nullptr;  // a page ...
    Node *child = nullptr;          // ... or a nested group
    Node *owner = nullptr;
};

struct Node {
    PFNPROPSHEETUI pfn = nullptr;
    PROPSHEETUI_INFO info = {};
    Node *parent = nullptr;
    std::vector<Entry *> entries;
    bool inited = false;
};

// What one CommonPropertySheetUIW call keeps while it runs.
struct Sheet {
    Node *root = nullptr;
    HWND hwnd = nullptr;  // while the sheet is shown
    Entry *startPage = nullptr;
    std::set<void *> nodes;    // every live group
    std::set<void *> entries;  // every live page or group entry
};

thread_local std::vector<Sheet *> t_sheets;  // nested calls run on their own records
thread_local std::u16string t_fallbackTitle;  // the printer's name while the spooler opens a sheet

LONG_PTR CALLBACK ComPropSheet(HANDLE hComPropSheet, UINT Function, LPARAM lParam1, LPARAM lParam2);

Sheet *SheetOf(const void *h)
{
    for (auto it = t_sheets.rbegin(); it != t_sheets.rend(); ++it)
        if ((*it)->nodes.count(const_cast<void *>(h)) || (*it)->entries.count(const_cast<void *>(h)))
            return *it;
    return nullptr;
}

LONG Call(Node *n, WORD reason, LPARAM lParam)
{
    n->info.Reason = reason;
    return n->pfn(&n->info, lParam);
}

Node *NewNode(Sheet &s, Node *parent, PFNPROPSHEETUI pfn, LPARAM lParamInit)
{
    Node *n = new Node;
    n->pfn = pfn;
    n->parent = parent;
    n->info.cbSize = sizeof(PROPSHEETUI_INFO);
    n->info.Version = PROPSHEETUI_INFO_VERSION;
    n->info.Flags = PSUIINFO_UNICODE;
    n->info.hComPropSheet = (HANDLE)n;
    n->info.pfnComPropSheet = ComPropSheet;
    n->info.lParamInit = lParamInit;
    s.nodes.insert(n);
    return n;
}

// DESTROY to a node's groups (last added first), then to the node; frees
// the pages no sheet took.
void DestroyNode(Sheet &s, Node *n, LPARAM closedByButton, bool pagesTaken)
{
    for (auto it = n->entries.rbegin(); it != n->entries.rend(); ++it) {
        Entry *e = *it;
        if (e->child)
            DestroyNode(s, e->child, closedByButton, pagesTaken);
        else if (!pagesTaken)
            DestroyPropertySheetPage(e->page);
        s.entries.erase(e);
        delete e;
    }
    n->entries.clear();
    if (n->inited)
        Call(n, PROPSHEETUI_REASON_DESTROY, closedByButton);
    s.nodes.erase(n);
    delete n;
}

void CollectPages(Node *n, std::vector<Entry *> &out)
{
    for (Entry *e : n->entries) {
        if (e->child)
            CollectPages(e->child, out);
        else
            out.push_back(e);
    }
}

bool Contains(Node *n, Entry *target)
{
    for (Entry *e : n->entries)
        if (e == target || (e->child && Contains(e->child, target)))
            return true;
    return false;
}

LONG_PTR AddPage(Sheet &s, Node *n, HPROPSHEETPAGE page)
{
    if (!page)
        return 0;
    Entry *e = new Entry;
    e->page = page;
    e->owner = n;
    n->entries.push_back(e);
    s.entries.insert(e);
    if (s.hwnd)
        SendMessageW(s.hwnd, PSM_ADDPAGE, 0, (LPARAM)page);
    return (LONG_PTR)e;
}

// The group that holds an entry directly.
Node *OwnerOf(Sheet &s, void *h)
{
    if (s.entries.count(h))
        return static_cast<Entry *>(h)->owner;
    if (s.nodes.count(h))
        return static_cast<Node *>(h)->parent;
    return nullptr;
}

// The result of a page or group goes to its owner (hComPropSheet when the
// handle is not one of the sheet's) and, while the owners accept it (an
// answer of 1 or more), on up the tree.
LONG_PTR SetResult(Sheet &s, Node *n, HANDLE hSet, LRESULT result)
{
    if (Node *owner = OwnerOf(s, hSet))
        n = owner;
    SETRESULT_INFO sri = {sizeof(SETRESULT_INFO), 0, hSet, result};
    for (Node *cur = n; cur;) {
        sri.hSetResult = hSet;
        sri.Result = result;
        if (Call(cur, PROPSHEETUI_REASON_SET_RESULT, (LPARAM)&sri) < 1)
            break;
        hSet = (HANDLE)cur;
        result = (LRESULT)cur->info.Result;
        cur = cur->parent;
    }
    return 1;
}

LONG_PTR CALLBACK ComPropSheet(HANDLE hComPropSheet, UINT Function, LPARAM lParam1, LPARAM lParam2)
{
    Sheet *sp = SheetOf(hComPropSheet);
    if (!sp)
        return ERR_CPSUI_INVALID_PDATA;
    Sheet &s = *sp;
    // hComPropSheet names a group; pages are reached through it.
    if (!s.nodes.count(hComPropSheet))
        return ERR_CPSUI_INVALID_PDATA;
    Node *n = static_cast<Node *>(hComPropSheet);

    switch (Function) {
    case CPSFUNC_ADD_HPROPSHEETPAGE:
        return AddPage(s, n, (HPROPSHEETPAGE)lParam1);
    case CPSFUNC_ADD_PROPSHEETPAGEW: {
        HPROPSHEETPAGE page = CreatePropertySheetPageW((LPCPROPSHEETPAGEW)lParam1);
        LONG_PTR r = AddPage(s, n, page);
        if (!r && page)
            DestroyPropertySheetPage(page);
        return r;
    }
    case CPSFUNC_ADD_PFNPROPSHEETUIW: {
        PFNPROPSHEETUI pfn = (PFNPROPSHEETUI)lParam1;
        if (!pfn)
            return 0;
        Node *c = NewNode(s, n, pfn, lParam2);
        Entry *e = new Entry;
        e->child = c;
        e->owner = n;
        n->entries.push_back(e);
        s.entries.insert(e);
        c->inited = true;
        if (Call(c, PROPSHEETUI_REASON_INIT, lParam2) < 1) {
            n->entries.pop_back();
            s.entries.erase(e);
            delete e;
            DestroyNode(s, c, 0, false);
            return 0;
        }
        return (LONG_PTR)c;
    }
    case CPSFUNC_DELETE_HCOMPROPSHEET: {
        // lParam1: a page or a nested group of the sheet.
        void *h = (void *)lParam1;
        Node *owner = OwnerOf(s, h);
        if (!owner)
            return 0;
        for (size_t i = 0; i < owner->entries.size(); ++i) {
            Entry *e = owner->entries[i];
            if (e != h && e->child != h)
                continue;
            owner->entries.erase(owner->entries.begin() + i);
            if (e->child)
                DestroyNode(s, e->child, 0, false);
            else if (s.hwnd)
                SendMessageW(s.hwnd, PSM_REMOVEPAGE, 0, (LPARAM)e->page);
            else
                DestroyPropertySheetPage(e->page);
            if (s.startPage == e)
                s.startPage = nullptr;
            s.entries.erase(e);
            delete e;
            return 1;
        }
        return 0;
    }
    case CPSFUNC_SET_HSTARTPAGE: {
        Entry *e = (Entry *)lParam1;
        if (!s.entries.count(e) || !e->page || !Contains(n, e))
            return 0;
        s.startPage = e;
        if (s.hwnd)
            SendMessageW(s.hwnd, PSM_SETCURSEL, 0, (LPARAM)e->page);
        return 1;
    }
    case CPSFUNC_GET_PAGECOUNT: {
        std::vector<Entry *> pages;
        CollectPages(n, pages);
        return (LONG_PTR)pages.size();
    }
    case CPSFUNC_GET_HPSUIPAGES: {
        std::vector<Entry *> pages;
        CollectPages(n, pages);
        HANDLE *out = (HANDLE *)lParam1;
        size_t cnt = std::min<size_t>((size_t)lParam2, pages.size());
        if (!out)
            return 0;
        for (size_t i = 0; i < cnt; ++i)
            out[i] = (HANDLE)pages[i];
        return (LONG_PTR)cnt;
    }
    case CPSFUNC_SET_RESULT:
        return SetResult(s, n, (HANDLE)lParam1, (LRESULT)lParam2);
    case CPSFUNC_ADD_PCOMPROPSHEETUIW:
    case CPSFUNC_ADD_PCOMPROPSHEETUIA:
        // The tree-view pages of option items are not drawn here.
        return ERR_CPSUI_FUNCTION_NOT_IMPLEMENTED;
    default:
        return ERR_CPSUI_FUNCTION_NOT_IMPLEMENTED;
    }
}

}  // namespace

namespace compstui {

SheetTitleScope::SheetTitleScope(const std::u16string &title) : prev_(t_fallbackTitle)
{
    t_fallbackTitle = title;
}

SheetTitleScope::~SheetTitleScope()
{
    t_fallbackTitle = prev_;
}

}  // namespace compstui

PDAPI LONG WINAPI CommonPropertySheetUIW(HWND hWndOwner, PFNPROPSHEETUI pfnPropSheetUI, LPARAM lParam,
                                         LPDWORD pResult)
{
    if (pResult)
        *pResult = CPSUI_CANCEL;
    if (!pfnPropSheetUI)
        return ERR_CPSUI_INVALID_PDATA;
    Sheet s;
    t_sheets.push_back(&s);
    struct Pop {
        ~Pop() { t_sheets.pop_back(); }
    } pop;

    s.root = NewNode(s, nullptr, pfnPropSheetUI, lParam);
    s.root->inited = true;
    if (Call(s.root, PROPSHEETUI_REASON_INIT, lParam) < 1) {
        DestroyNode(s, s.root, 0, false);
        return ERR_CPSUI_GETLASTERROR;
    }

    PROPSHEETUI_INFO_HEADER hdr = {};
    hdr.cbSize = sizeof hdr;
    hdr.hWndParent = hWndOwner;
    if (Call(s.root, PROPSHEETUI_REASON_GET_INFO_HEADER, (LPARAM)&hdr) < 1) {
        DestroyNode(s, s.root, 0, false);
        return ERR_CPSUI_GETLASTERROR;
    }

    std::vector<Entry *> pages;
    CollectPages(s.root, pages);
    if (pages.empty()) {
        DestroyNode(s, s.root, 0, false);
        return ERR_CPSUI_NO_PROPSHEETPAGE;
    }

    // The caption: the header's text (or "Properties for <text>"); an empty
    // title or a system string id gives the caption the spooler set for the
    // printer's sheet ("<printer> Printing Preferences", "<printer>
    // Properties"), which stands as it is.
    std::u16string title;
    if (hdr.pTitle && !IS_INTRESOURCE(hdr.pTitle))
        title = hdr.pTitle;
    const bool spoolerTitle = title.empty() && !t_fallbackTitle.empty();
    if (title.empty())
        title = t_fallbackTitle;
    if ((hdr.Flags & PSUIHDRF_DEFTITLE) && !(hdr.Flags & PSUIHDRF_EXACT_PTITLE))
        title = u"Default " + title;
    std::vector<HPROPSHEETPAGE> hpages;
    UINT start = 0;
    for (size_t i = 0; i < pages.size(); ++i) {
        hpages.push_back(pages[i]->page);
        if (pages[i] == s.startPage)
            start = (UINT)i;
    }
    PROPSHEETHEADERW psh = {};
    psh.dwSize = sizeof psh;
    psh.dwFlags = PSH_MODELESS;
    if ((hdr.Flags & PSUIHDRF_PROPTITLE) && !(hdr.Flags & PSUIHDRF_EXACT_PTITLE) && !spoolerTitle)
        psh.dwFlags |= PSH_PROPTITLE;
    if (hdr.Flags & PSUIHDRF_NOAPPLYNOW)
        psh.dwFlags |= PSH_NOAPPLYNOW;
    psh.hwndParent = hWndOwner;
    psh.hInstance = hdr.hInst;
    psh.pszCaption = title.c_str();
    psh.nPages = (UINT)hpages.size();
    psh.nStartPage = start;
    psh.phpage = hpages.data();

    // The sheet runs modelessly so that pages added or removed while it is
    // shown reach it; the modal loop below is the same one a modal sheet
    // runs.
    INT_PTR r = PdRunPropertySheetModal(&psh, &s.hwnd);
    s.hwnd = nullptr;

    LONG answer;
    if (r < 0)
        answer = ERR_CPSUI_GETLASTERROR;
    else if (r == ID_PSREBOOTSYSTEM)
        answer = CPSUI_REBOOTSYSTEM;
    else if (r == ID_PSRESTARTWINDOWS)
        answer = CPSUI_RESTARTWINDOWS;
    else
        answer = r > 0 ? CPSUI_OK : CPSUI_CANCEL;
    if (pResult)
        *pResult = (DWORD)s.root->info.Result;
    DestroyNode(s, s.root, r >= 0 ? 1 : 0, true);
    return answer;
}
