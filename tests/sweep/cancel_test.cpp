// Cancel in every dialog the pages open, on one sheet of each model: every
// modal dialog a page's button opens (also a button a check box of the page
// enables, with the box ticked) and every dialog its own "..." buttons open,
// found as the no-silent-tick walk finds them (ticks_test.cpp).  Every
// control a person can change is changed, then Cancel.  What the sheet holds
// is read as the dialog opens and after it closes, byte for byte: the live
// private record, the public DEVMODE, the per-page lists (the sheet's and
// the ones Per Page Setting works on while its dialogs are open), the
// watermark lists with their order and the overlay form list.
#include <gtest/gtest.h>
#include <windows.h>

#include "modelcatalogue.h"
#include "modelvariant.h"
#include "prefsheet.h"
#include "pdplat/testapi_controls.h"
#include "pdplat/testapi_user.h"
#include "devmode/oemdev.h"
#include "ui/pagectx.h"
#include "res/pdresid.h"
#include "model/helpers.h"
#include "stores/formlist.h"
#include "reach.h"

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace cancel_test {

std::string Narrow(const std::u16string &s)
{
    std::string out;
    for (char16_t c : s)
        out += c < 128 ? (char)c : '?';
    return out;
}

// The live private record of the sheet a page belongs to.
OEMDEV Live(HWND page)
{
    const OEMDEV *o = GetPageOEMDev((const PAGECTX *)GetWindowLongPtrW(page, DWLP_USER));
    return o ? *o : OEMDEV();
}

// Bytes by name: what the sheet holds that a dialog may change.
using Held = std::map<std::string, std::vector<BYTE>>;

template <typename T> std::vector<BYTE> BytesOf(const T *p, size_t n = 1)
{
    return p ? std::vector<BYTE>((const BYTE *)p, (const BYTE *)p + n * sizeof(T)) : std::vector<BYTE>();
}

std::vector<BYTE> ListBytes(const BYTE *p)
{
    if (!p)
        return {};
    PERPAGELIST l;
    memcpy(&l, p, sizeof l);
    BYTE *entries = l.pEntries;
    l.pEntries = nullptr; // the entries' bytes follow, not their address
    std::vector<BYTE> out = BytesOf(&l);
    l.pEntries = entries;
    if (l.pEntries)
        out.insert(out.end(), l.pEntries, l.pEntries + (size_t)l.nCount * PERPAGE_ENTRY_SIZE);
    return out;
}

Held HeldBy(HWND page, bool printerForms)
{
    const PAGECTX *ctx = (const PAGECTX *)GetWindowLongPtrW(page, DWLP_USER);
    Held h;
    const OEMDEV *oem = GetPageOEMDev(ctx);
    h["record"] = BytesOf(oem);
    h["public DEVMODE"] = BytesOf(GetPagePublicDM(ctx));
    const SHEETWORK *w = GetPageWork(ctx);
    if (!w)
        return h;
    for (int k = 0; k < PERPAGE_LISTS; k++) {
        h["per-page list " + std::to_string(k + 1)] = ListBytes(w->pPerPageList[k]);
        h["working per-page list " + std::to_string(k + 1)] = ListBytes(w->pPerPageEdit[k]);
    }
    h["public watermarks"] = BytesOf(w->pPublicWmarks, (size_t)std::max<LONG>(w->nPublicWmarks, 0));
    h["private watermarks"] = BytesOf(w->pPrivateWmarks, (size_t)std::max<LONG>(w->nPrivateWmarks, 0));
    h["watermark order"] = BytesOf((const WMORDER *)w->pWmOrder, (size_t)std::max<LONG>(w->nWmOrder, 0));
    std::vector<BYTE> &forms = h["form list"];
    if (w->pFormList && printerForms) {
        for (const PRNFORMITEM *i = ((const PRNFORMLIST *)w->pFormList)->pFirst; i; i = i->pNext) {
            PRNFORMITEM one = *i;
            one.pPrev = one.pNext = nullptr;
            const std::vector<BYTE> b = BytesOf(&one);
            forms.insert(forms.end(), b.begin(), b.end());
        }
    } else if (w->pFormList) {
        for (const FORMFILEITEM *i = ((const FORMFILELIST *)w->pFormList)->pFirst; i; i = i->pNext) {
            const std::vector<BYTE> b = BytesOf(i->Header, sizeof i->Header);
            forms.insert(forms.end(), b.begin(), b.end());
            for (const WCHAR *c = i->pszPath; c && *c; c++)
                forms.push_back((BYTE)*c);
        }
    }
    return h;
}

// The names whose bytes Cancel left other than both what the sheet held
// before the dialog opened and what it held once the dialog had set itself
// up (a correction made while opening may stay): a record field by its name.
std::set<std::string> Changed(const Held &atClick, const Held &opened, const Held &after)
{
    std::set<std::string> out;
    for (const auto &[name, bytes] : after)
        if (name != "record" && bytes != atClick.at(name) && bytes != opened.at(name))
            out.insert(name);
    auto fields = [](const Held &a, const Held &b) {
        OEMDEV x = {}, y = {};
        memcpy(&x, a.at("record").data(), std::min(sizeof x, a.at("record").size()));
        memcpy(&y, b.at("record").data(), std::min(sizeof y, b.at("record").size()));
        return prefsheet::ChangedOemFields(x, y);
    };
    const std::set<std::string> fromClick = fields(atClick, after), fromOpened = fields(opened, after);
    for (const std::string &f : fromClick)
        if (fromOpened.count(f))
            out.insert("record field " + f);
    return out;
}

std::u16string TextOf(HWND h)
{
    WCHAR t[128] = {};
    GetWindowTextW(h, t, 128);
    return (const char16_t *)t;
}

std::u16string ClassName(HWND h)
{
    WCHAR c[64] = {};
    GetClassNameW(h, c, 64);
    return (const char16_t *)c;
}

bool Usable(HWND h)
{
    return IsWindowVisible(h) && IsWindowEnabled(h);
}

// The controls of a window and of the child panels it shows (a tab's page).
std::vector<HWND> ControlsOf(HWND w)
{
    std::vector<HWND> out;
    for (HWND c = GetWindow(w, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        if (ClassName(c) == u"#32770") {
            if (IsWindowVisible(c))
                for (HWND d : ControlsOf(c))
                    out.push_back(d);
            continue;
        }
        out.push_back(c);
    }
    return out;
}

LONG ButtonKind(HWND h)
{
    return GetWindowLongW(h, GWL_STYLE) & 0x0F;
}
bool IsPush(HWND h)
{
    return ClassName(h) == u"Button" && (ButtonKind(h) == BS_PUSHBUTTON || ButtonKind(h) == BS_DEFPUSHBUTTON);
}
bool IsBox(HWND h)
{
    const LONG k = ButtonKind(h);
    return ClassName(h) == u"Button" &&
           (k == BS_CHECKBOX || k == BS_AUTOCHECKBOX || k == BS_3STATE || k == BS_AUTO3STATE);
}
bool IsRadio(HWND h)
{
    const LONG k = ButtonKind(h);
    return ClassName(h) == u"Button" && (k == BS_RADIOBUTTON || k == BS_AUTORADIOBUTTON);
}

bool OpensNoSettings(int id)
{
    return sweepreach::OpensNoSettings(id);
}
bool SaysItOpensADialog(HWND b)
{
    return sweepreach::SaysItOpensADialog(TextOf(b));
}

// Every control a person can change, changed once: a box toggled, a radio
// button not chosen chosen, another row of a list, a digit typed into an
// edit.  Push buttons are left (they open dialogs, or act on a store).
void ChangeEveryControl(HWND dlg)
{
    for (HWND c : ControlsOf(dlg)) {
        if (!IsWindow(dlg))
            return;
        if (!IsWindow(c) || !Usable(c) || GetDlgCtrlID(c) <= 0)
            continue;
        const std::u16string cls = ClassName(c);
        if (IsBox(c) || (IsRadio(c) && SendMessageW(c, BM_GETCHECK, 0, 0) != BST_CHECKED)) {
            PdTestToggleCheck(c, nullptr);
        } else if (cls == u"ComboBox" && SendMessageW(c, CB_GETCOUNT, 0, 0) >= 2) {
            PdTestPickComboIndex(c, SendMessageW(c, CB_GETCURSEL, 0, 0) == 0 ? 1 : 0);
        } else if (cls == u"ListBox" && SendMessageW(c, LB_GETCOUNT, 0, 0) >= 2) {
            PdTestPickListIndex(c, SendMessageW(c, LB_GETCURSEL, 0, 0) == 0 ? 1 : 0);
        } else if (cls == u"Edit" && !(GetWindowLongW(c, GWL_STYLE) & ES_READONLY)) {
            PdTestClickControl(c);
            SendMessageW(c, EM_SETSEL, 0, -1);
            PdTestType((LPCWSTR)u"7");
        }
        PdTestPump();
    }
}

struct CancelWalk {
    HWND page;
    bool printerForms;
    std::vector<std::string> faults;
    std::set<std::u16string> dialogs;
};

// The dialog a button of the window opens: every control changed, its own
// "..." buttons' dialogs the same (one level more), then Cancel; once the
// dialog is gone, what the sheet holds compared with what it held as the
// dialog opened.
void CancelDialog(CancelWalk &cw, HWND button, const std::string &where, int depth)
{
    struct Run {
        std::function<void(HWND)> fn;
    } run;
    bool cancelled = false;
    std::string at;
    const Held atClick = HeldBy(cw.page, cw.printerForms);
    Held opened;
    run.fn = [&](HWND dlg) {
        if (!GetDlgItem(dlg, IDOK) || !GetDlgItem(dlg, IDCANCEL) || GetDlgItem(dlg, 0x480))
            return; // no settings (a version box), or the system's file dialog
        const std::u16string caption = TextOf(dlg);
        at = where + " > " + Narrow(caption);
        cw.dialogs.insert(caption);
        opened = HeldBy(cw.page, cw.printerForms);
        ChangeEveryControl(dlg);
        if (depth < 2 && IsWindow(dlg))
            for (HWND c : ControlsOf(dlg))
                if (IsWindow(c) && IsPush(c) && Usable(c) && GetDlgCtrlID(c) > 0 &&
                    !OpensNoSettings(GetDlgCtrlID(c)) && SaysItOpensADialog(c))
                    CancelDialog(cw, c, at, depth + 1);
        if (!IsWindow(dlg))
            return;
        cancelled = true;
        PdTestClickControl(GetDlgItem(dlg, IDCANCEL));
        PdTestPump();
    };
    PdTestOnNextDialog([](HWND dlg, void *p) { ((Run *)p)->fn(dlg); }, &run);
    PdTestClickControl(button);
    PdTestPump();
    PdTestDialogReset();
    if (!cancelled)
        return;
    for (const std::string &what : Changed(atClick, opened, HeldBy(cw.page, cw.printerForms)))
        cw.faults.push_back(at + ": Cancel leaves " + what + " changed");
}

// Each page's buttons, and those a box of the page makes usable with the box
// ticked.
void CancelEveryDialog(CancelWalk &cw, HWND sheet)
{
    for (const std::u16string &title : prefsheet::PageTitles(sheet)) {
        HWND page = prefsheet::ShowPage(sheet, title.c_str());
        if (!page)
            continue;
        cw.page = page;
        const std::string where = Narrow(title);
        std::set<int> opened;
        auto openUsable = [&] {
            for (HWND c : ControlsOf(page))
                if (IsPush(c) && Usable(c) && GetDlgCtrlID(c) > 0 && !OpensNoSettings(GetDlgCtrlID(c)) &&
                    opened.insert(GetDlgCtrlID(c)).second)
                    CancelDialog(cw, c, where, 1);
        };
        openUsable();
        std::vector<HWND> gates;
        for (HWND c : ControlsOf(page))
            if (IsBox(c) && Usable(c) && SendMessageW(c, BM_GETCHECK, 0, 0) != BST_CHECKED)
                gates.push_back(c);
        for (HWND g : gates) {
            if (!Usable(g) || SendMessageW(g, BM_GETCHECK, 0, 0) == BST_CHECKED)
                continue;
            PdTestToggleCheck(g, nullptr);
            PdTestPump();
            openUsable();
            if (SendMessageW(g, BM_GETCHECK, 0, 0) == BST_CHECKED)
                PdTestToggleCheck(g, nullptr);
            PdTestPump();
        }
    }
}

class CancelEverywhere : public ::testing::Test {
protected:
    void TearDown() override
    {
        PdSpoolReset();
        PdMessageBoxReset();
        PdSetDriverDir(PD_BIN_DIR);
    }

    // One sheet of the printer as it is installed; the captions of the
    // dialogs reached.
    std::set<std::u16string> Walk(bool printerForms)
    {
        CancelWalk cw{nullptr, printerForms, {}, {}};
        prefsheet::Result r = prefsheet::OpenPrintingPreferences([&](HWND sheet) {
            CancelEveryDialog(cw, sheet);
            PdTestSheetPressButton(sheet, IDCANCEL);
        });
        EXPECT_TRUE(r.scriptRan);
        for (const std::string &f : cw.faults)
            ADD_FAILURE() << f;
        return cw.dialogs;
    }
};

TEST_F(CancelEverywhere, EveryDialogTwoDeepGivesBackTheRecordTheDevmodeAndTheListsItOpenedWith)
{
    ASSERT_TRUE(prefsheet::InstallSamplePrinter());
    ASSERT_TRUE(prefsheet::InitialiseSamplePrinter());
    const std::set<std::u16string> sample = Walk(false);
    EXPECT_GE(sample.size(), 10u);
    // The per-page dialogs: Per Page Setting and the dialogs it opens, with
    // the tab paper's settings too.
    const modelcatalogue::Model &finishing = modelcatalogue::Named("fully equipped finishing");
    ASSERT_FALSE(modelvariant::Install("model-every-per-page-dialog", [&](std::string &line, std::ostream &after) {
                     finishing.edit(line, after);
                     modelcatalogue::AddFeatures(line, after, "PPS_TabPaperSetting = Enable\n");
                 }).empty());
    ASSERT_TRUE(prefsheet::InitialiseSamplePrinter());
    const std::set<std::u16string> perPage = Walk(false);
    for (const char16_t *c :
         {u"Per Page Setting", u"List Name Edit", u"Tab Paper Settings", u"Staple Setting", u"Punch Setting"})
        EXPECT_EQ(perPage.count(c), 1u) << Narrow(c);
    // The colour dialogs of the device module, with the profile tab.
    ASSERT_FALSE(modelcatalogue::Install(modelcatalogue::Named("ICC profiles")).empty());
    ASSERT_TRUE(prefsheet::InitialiseSamplePrinter());
    EXPECT_EQ(Walk(false).count(u"Colour Adjustment"), 1u);
    // The overlay forms kept in the printer.
    ASSERT_FALSE(modelcatalogue::Install(modelcatalogue::Named("device forms")).empty());
    ASSERT_TRUE(prefsheet::InitialiseSamplePrinter());
    Walk(true);
}

} // namespace cancel_test
