// The host of the module's dialogs in tests: a page of the module's own
// page skeleton (RunPageProc) on one of its templates, whose buttons open
// the dialogs under test through their openers, as the driver's pages open
// theirs.  The page runs in a property sheet of the platform (or on its own,
// as a modeless window); a button is clicked as a person clicks it, and the
// test's script runs inside the dialog the click shows.
//
// One host page is live at a time: a HostPage set up by the test, whose
// buttons the test names with On().
#pragma once
#include "model/uistart.h"
#include "uiproc.h"
#include "pageframe/pageskel.h"
#include "pdmodule.h"
#include "pdplat/testapi.h"
#include "pdplat/testapi_psheet.h"
#include <prsht.h>

#include <functional>
#include <initializer_list>
#include <map>

namespace dlghost {

// The template module's code linked into the test, attached beside the
// build's modules in `binDir` as the loader attaches the module: with the
// anchor module's handle, the module context of the UI rules, then the
// module's start-up.
inline HMODULE &AttachedAnchor()
{
    static HMODULE h;
    return h;
}
inline void AttachModuleCode(const char *binDir)
{
    PdSetDriverDir(binDir);
    AttachedAnchor() = LoadLibraryW((LPCWSTR)u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\PDJPEGLB.DLL");
    PdModuleAttach(AttachedAnchor(), PDMODULE_UIRULES);
    UiProcAttach();
}
inline void DetachModuleCode()
{
    UiProcDetach();
    PdModuleDetach();
    if (AttachedAnchor())
        FreeLibrary(AttachedAnchor());
    AttachedAnchor() = nullptr;
}

// What a button of the host page does: opens a dialog from the page with
// the page's context and answers the dialog's result.
using Opener = std::function<INT_PTR(HWND hPage, PAGECTX *pCtx)>;

// The page's own part: its template, kind, control texts and Help topic.
struct PageKind {
    LONG nTemplateId;
    LONG nKind;
    int nTextTable = -1;
    DWORD dwHelpContext = 0;
    // After an opener answers 1 the sheet is told of the change, as a page
    // of the driver tells it.
    bool bNotifyOnOk = false;
};

// The Layout tab of the document sheet, with its Style button.
inline PageKind LayoutTab()
{
    return {IDD_LAYOUTPAGE, PAGEKIND_DOCUMENT, CTRLTEXT_LAYOUT, 2000};
}

class HostPage;
inline HostPage *&Live()
{
    static HostPage *p;
    return p;
}

class HostPage {
public:
    explicit HostPage(const PageKind &kind) { Reset(kind); }
    HostPage(const PageKind &kind, std::initializer_list<std::pair<const int, Opener>> buttons)
    {
        Reset(kind);
        openers_.insert(buttons);
    }
    ~HostPage()
    {
        if (Live() == this)
            Live() = nullptr;
    }
    HostPage(const HostPage &) = delete;
    HostPage &operator=(const HostPage &) = delete;

    // The page of another kind; the buttons are forgotten.
    void Reset(const PageKind &kind)
    {
        kind_ = kind;
        openers_.clear();
        def_ = PAGEDEF{.nTemplateId = kind.nTemplateId, .nKind = kind.nKind, .nTextTable = kind.nTextTable,
                       .dwHelpContext = kind.dwHelpContext, .pszClipName = (LPCWSTR)u"Host",
                       .pfnCommand = Command};
        Live() = this;
    }
    // What a button of the page opens (replacing what it opened before).
    HostPage &On(int button, Opener open)
    {
        openers_[button] = std::move(open);
        return *this;
    }
    const PAGEDEF *Def() const { return &def_; }
    // The answer of the last opener a button ran; `none` before any.
    INT_PTR Result() const { return result_; }
    void ForgetResult(INT_PTR none) { result_ = none; }

    static INT_PTR CALLBACK Proc(HWND h, UINT m, WPARAM w, LPARAM l)
    {
        return RunPageProc(Live()->Def(), h, m, w, l);
    }

    // The page alone: a modeless window of its template with the sheet's
    // context (`lParam` as a page of a sheet receives it), shown.
    HWND Create(HINSTANCE hRes, LPARAM lParam)
    {
        Live() = this;
        HWND h = CreateDialogParamW(hRes, MAKEINTRESOURCEW(kind_.nTemplateId), NULL, Proc, lParam);
        if (h) {
            ShowWindow(h, SW_SHOW);
            PdTestPump();
        }
        return h;
    }
    // Clicks a button of the page made by Create; the script runs in the
    // dialog the click shows.  Answers whether it ran.
    bool Click(HWND hPage, int button, std::function<void(HWND)> script)
    {
        Script s{&script};
        PdTestOnNextDialog(RunScript, &s);
        PdTestClickControl(GetDlgItem(hPage, button));
        return s.ran;
    }

    // The page in a property sheet of the platform (`lParam` is the page's
    // lParam, as the sheet hands it to the page): the button is clicked,
    // the script runs in the dialog the click shows, then the sheet is
    // cancelled.  Answers whether the script ran.
    bool RunInSheet(HINSTANCE hRes, LPARAM lParam, int button, std::function<void(HWND)> script,
                    const char16_t *title = u"Host", const char16_t *caption = u"Printing Preferences")
    {
        Live() = this;
        PROPSHEETPAGEW page = {};
        page.dwSize = sizeof page;
        page.dwFlags = PSP_USETITLE;
        page.hInstance = hRes;
        page.pszTemplate = MAKEINTRESOURCEW(kind_.nTemplateId);
        page.pszTitle = (LPCWSTR)title;
        page.pfnDlgProc = Proc;
        page.lParam = lParam;
        PROPSHEETHEADERW h = {};
        h.dwSize = sizeof h;
        h.dwFlags = PSH_PROPSHEETPAGE;
        h.pszCaption = (LPCWSTR)caption;
        h.nPages = 1;
        h.ppsp = &page;
        SheetRun run{button, {&script}};
        PdTestOnNextDialog(
            [](HWND hSheet, void *p) {
                SheetRun *r = (SheetRun *)p;
                HWND hPage = PropSheet_GetCurrentPageHwnd(hSheet);
                PdTestOnNextDialog(RunScript, &r->script);
                PdTestClickControl(GetDlgItem(hPage, r->button));
                PdTestSheetPressButton(hSheet, IDCANCEL);
            },
            &run);
        PropertySheetW(&h);
        return run.script.ran;
    }

private:
    struct Script {
        std::function<void(HWND)> *fn;
        bool ran = false;
    };
    struct SheetRun {
        int button;
        Script script;
    };
    static void RunScript(HWND hDlg, void *p)
    {
        Script *s = (Script *)p;
        s->ran = true;
        (*s->fn)(hDlg);
    }
    static BOOL Command(HWND hDlg, PAGECTX *pCtx, WPARAM wParam)
    {
        HostPage *self = Live();
        auto it = self->openers_.find((int)wParam);
        if (it == self->openers_.end() || !it->second)
            return FALSE;
        self->result_ = it->second(hDlg, pCtx);
        if (self->kind_.bNotifyOnOk && self->result_ == 1)
            NotifyPageChanged(hDlg, &self->def_, pCtx);
        return TRUE;
    }

    PageKind kind_{};
    PAGEDEF def_{};
    std::map<int, Opener> openers_;
    INT_PTR result_ = 0;
};

}  // namespace dlghost
