// Presets chosen in the preset group of the real printing preferences
// replace the sheet's companion lists as their restore flags say (the stores
// the sheet writes on OK are read back), with and without the printer's
// administrator rights; the sample description's factory presets.
#include "prefsheet.h"
#include "uifixture.h"
#include "sandboxfile.h"
#include "stores/easyset.h"
#include "stores/esfactory.h"
#include "model/uimodel.h"
#include "zpdtest.h"
#include "stores/settingbundle.h"
#include "stores/settingdoc.h"
#include "stores/settingmeaning.h"
#include "stores/formlist.h"
#include "stores/wmstore.h"
#include "model/helpers.h"
#include "userreg/perpagelist.h"
#include "stores/perpagelist.h"
#include "pdmodule.h"
#include "res/pdresid.h"
#include "settings/esdlg.h"
#include "pdplat/testapi_spool.h"

#include <fstream>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace esapply_test {

typedef std::u16string W;

const WCHAR *Driver()
{
    return (const WCHAR *)u"PCL XL Driver";
}

WMARKINFO Watermark(const char16_t *title)
{
    WMARKINFO w;
    memset(&w, 0, sizeof w);
    for (int i = 0; title[i] && i < 31; i++) {
        w.szWmkTitle[i] = title[i];
        w.szWmkStr[i] = title[i];
    }
    memcpy(w.szFontName, u"Arial", 12);
    w.nStyle = 1;
    w.wFrame = 1; // no frame, as the watermark dialog stores it
    w.wSize = 48;
    w.nAngle = 45;
    return w;
}

// A form file: its magic, version 1 and room for the header.
std::string FormFile()
{
    std::string b(300, 'Z');
    memcpy(&b[0], "ZFO1", 4);
    b[4] = 1;
    b[5] = 0;
    b[6] = 96;
    b[7] = 0;
    return b;
}

// The watermark order as "public?title" texts.
std::vector<W> OrderTexts(const WMORDER *o, int n)
{
    std::vector<W> out;
    for (int i = 0; i < n; i++)
        out.push_back((o[i].bPublic ? u"pub:" : u"priv:") + W((const char16_t *)o[i].szName));
    return out;
}

std::string Narrow(const W &w)
{
    return std::string(w.begin(), w.end());
}

class PresetApply : public UiModelTest {
protected:
    // The module runs on the sample model, as the sheet's copy does: the
    // stores are keyed by its maker.
    void SetUp() override
    {
        UiModelTest::SetUp();
        LoadSample();
        savedUi_ = PdModule()->pUi;
        memcpy(&savedModel_, &PdModule()->Model, sizeof(PDMODEL));
        PdModule()->pUi = ui_;
        memcpy(&PdModule()->Model, &model_, sizeof(PDMODEL));
    }
    void TearDown() override
    {
        PdSpoolReset();
        PdModule()->pUi = savedUi_;
        memcpy(&PdModule()->Model, &savedModel_, sizeof(PDMODEL));
        UiModelTest::TearDown();
    }
    LPCWSTR Vendor() { return PdModule()->Model.szMakerName; }
    LPCWSTR Printer() { return prefsheet::PrinterName(); }

    // The lists a person had before: one form, one watermark of each kind,
    // per-page list 1 named "Old"; the factory presets count as installed.
    void SeedStores(HANDLE h)
    {
        DWORD one = 1;
        ASSERT_EQ(SetPrinterDataW(h, (LPWSTR)u"SetEasySetPreset", REG_DWORD, (LPBYTE)&one, 4), (DWORD)ERROR_SUCCESS);
        WMARKINFO pub = Watermark(u"Old public"), priv = Watermark(u"Old private");
        ASSERT_TRUE(SavePublicWMarkList(Printer(), &pub, 1));
        ASSERT_TRUE(SavePrivateWMarkList(Vendor(), Printer(), Driver(), &priv, 1));
        PERPAGELIST pl;
        memset(&pl, 0, sizeof pl);
        memcpy(pl.szName, u"Old", 8);
        ASSERT_TRUE(SetRegInterSheetList(Vendor(), Printer(), Driver(), 1, &pl));
        CreateDirectoryW((LPCWSTR)u"C:\\Forms", nullptr);
        settingtest::PutFile((LPCWSTR)u"C:\\Forms\\old.zfo", FormFile());
        FORMFILELIST *forms = LoadFormFileList(nullptr, Printer(), Driver());
        ASSERT_NE(forms, nullptr);
        ASSERT_NE(AddFormFileItem((LPCWSTR)u"C:\\Forms\\old.zfo", forms), nullptr);
        ASSERT_TRUE(SaveFormFileList(forms));
        FreeFormFileList(forms);
    }

    // The person's overlay form list, as the sheet loads it.
    void StoreForms(std::initializer_list<const char16_t *> paths)
    {
        FORMFILELIST *forms = LoadFormFileList(nullptr, Printer(), Driver());
        ASSERT_NE(forms, nullptr);
        while (forms->pFirst)
            RemoveFormFileItem(forms, forms->pFirst);
        CreateDirectoryW((LPCWSTR)u"C:\\Forms", nullptr);
        for (const char16_t *path : paths) {
            settingtest::PutFile((LPCWSTR)path, FormFile());
            ASSERT_NE(AddFormFileItem((LPCWSTR)path, forms), nullptr);
        }
        ASSERT_TRUE(SaveFormFileList(forms));
        FreeFormFileList(forms);
    }

    // A preset saved from the sheet with Save Easy Set while the person's
    // form list holds only "C:\Forms\<name>.zfo": its stored header and
    // text.  The store the dialog wrote is cleared again.
    void SavePresetThroughTheDialog(const W &name, EASYSETHEADER *pHeader, std::vector<BYTE> *pText)
    {
        ASSERT_TRUE(prefsheet::InstallSamplePrinter());
        HANDLE h = prefsheet::OpenSamplePrinter();
        ASSERT_NE(h, nullptr);
        SeedStores(h);
        const W path = u"C:\\Forms\\" + name + u".zfo";
        StoreForms({path.c_str()});
        PdSetPrinterAdmin(Printer(), TRUE);
        static W s_name;
        s_name = name;
        prefsheet::Result r = OpenPreferences([&](HWND sheet) {
            HWND page = prefsheet::ShowPage(sheet, u"Other");
            ASSERT_NE(page, nullptr);
            // A change makes the settings "Untitled", which may be saved.
            PdTestClickControl(GetDlgItem(page, IDC_RECTOUTMODE));
            ASSERT_TRUE(IsWindowEnabled(GetDlgItem(page, IDC_EASYSETSAVE)));
            PdTestOnNextDialog(
                [](HWND d, void *) {
                    SetFocus(GetDlgItem(d, IDC_SAVEEASY_NAME_EDIT));
                    PdTestType((LPCWSTR)s_name.c_str());
                    PdTestClickControl(GetDlgItem(d, IDOK));
                },
                nullptr);
            PdTestClickControl(GetDlgItem(page, IDC_EASYSETSAVE));
            PdTestSheetPressButton(sheet, IDCANCEL);
        });
        EXPECT_EQ(r.rc, IDCANCEL);
        EASYSETLIST l = {};
        ASSERT_TRUE(LoadSharedEasySets(h, &l));
        const EASYSETPRESET *p = FindEasySet(&l, (LPCWSTR)name.c_str(), FALSE);
        ASSERT_NE(p, nullptr);
        *pHeader = p->Header;
        pText->assign((const BYTE *)p->pText, (const BYTE *)p->pText + p->Header.cbText);
        ClearEasySetList(&l);
        StoreForms({});
        ClosePrinter(h);
    }

    // A preset of the template's settings whose lists carry its name:
    // per-page list 1, the form "C:\Forms\<name>.zfo", a public and a
    // private watermark and their order (private first); its restore flags
    // as given.
    void AddPreset(EASYSETLIST *l, const W &name, std::initializer_list<int> flags)
    {
        OEMDEV *rec = new OEMDEV();
        memcpy(rec, &PdModule()->Model.Template, sizeof(OEMDEV)); // the description's defaults
        SETTINGBUNDLE b;
        memset(&b, 0, sizeof b);
        memcpy(b.Header.byMagic, EASYSET_MAGIC, 4);
        b.Header.dwVersion = EASYSET_FORMAT;
        memcpy(b.Header.szName, name.c_str(), name.size() * 2);
        memcpy(b.Header.szModel, u"PCL XL Driver", 28);
        memset(b.Header.byRestore, 1, RESTORE_FLAGS);
        b.pOEMDev = rec;
        b.bSoftOverlay = TRUE;
        PERPAGELIST pl;
        memset(&pl, 0, sizeof pl);
        memcpy(pl.szName, name.c_str(), name.size() * 2);
        b.apPerPageList[0] = &pl;
        FORMENTRY form;
        memset(&form, 0, sizeof form);
        const W path = u"C:\\Forms\\" + name + u".zfo";
        settingtest::PutFile((LPCWSTR)path.c_str(), FormFile());
        memcpy(form.szPath, path.c_str(), path.size() * 2);
        b.pFormList = &form;
        b.nFormCount = 1;
        WMARKINFO pub = Watermark((name + u" public").c_str()), priv = Watermark((name + u" private").c_str());
        WMORDER order[2];
        SetWMarkOrderEntry(&order[0], &priv, FALSE);
        SetWMarkOrderEntry(&order[1], &pub, TRUE);
        b.pWmPublic = &pub;
        b.nWmPublicCount = 1;
        b.pWmPrivate = &priv;
        b.nWmPrivateCount = 1;
        b.pWmOrder = order;
        b.nWmOrderCount = 2;
        SETTINGDOC *doc = CreateSettingDoc();
        ASSERT_NE(doc, nullptr);
        ASSERT_TRUE(ExchangePresetSections(SETTING_DIR_WRITE, doc, &b));
        DWORD cb = 0;
        HGLOBAL text = SerializeSettingDoc(doc, &cb);
        FreeSettingDoc(doc);
        delete rec;
        ASSERT_NE(text, nullptr);
        EASYSETHEADER hdr = b.Header;
        memset(hdr.byRestore, 0, RESTORE_FLAGS);
        for (int f : flags)
            hdr.byRestore[f] = 1;
        EASYSETPRESET *p = NewEasySetPreset(&hdr, (const char16_t *)GlobalLock(text), cb);
        GlobalUnlock(text);
        GlobalFree(text);
        ASSERT_NE(p, nullptr);
        ASSERT_TRUE(AppendEasySet(l, p, FALSE));
    }

    // What the sheet stored: form paths, public and private watermark
    // titles, the order, the name of per-page list 1.
    struct Stored {
        std::vector<W> forms, pub, priv, order;
        W perPage;
    };
    Stored ReadStores(HANDLE h)
    {
        Stored s;
        FORMFILELIST *forms = LoadFormFileList(nullptr, Printer(), Driver());
        for (FORMFILEITEM *i = forms ? forms->pFirst : nullptr; i; i = i->pNext)
            s.forms.push_back((const char16_t *)i->pszPath);
        if (forms)
            FreeFormFileList(forms);
        WMARKINFO *pub = nullptr, *priv = nullptr;
        int np = LoadPublicWMarkList(h, &pub);
        int nq = LoadPrivateWMarkList(Vendor(), Printer(), Driver(), &priv);
        for (int i = 0; i < np; i++)
            s.pub.push_back((const char16_t *)pub[i].szWmkTitle);
        for (int i = 0; i < nq; i++)
            s.priv.push_back((const char16_t *)priv[i].szWmkTitle);
        WMORDER *order = nullptr;
        int no = LoadWMarkOrder(Vendor(), Printer(), Driver(), np, pub, nq, priv, &order);
        s.order = OrderTexts(order, no);
        if (order)
            LocalFree(order);
        if (pub)
            LocalFree(pub);
        if (priv)
            LocalFree(priv);
        PERPAGELIST *pl = GetRegInterSheetList(Vendor(), Printer(), Driver(), 1);
        if (pl) {
            s.perPage = (const char16_t *)pl->szName;
            FreePerPageList(pl);
        }
        return s;
    }

    // The printing preferences opened as an application opens them, with
    // the rights the printer gives the user.
    prefsheet::Result OpenPreferences(std::function<void(HWND sheet)> script)
    {
        prefsheet::Result r;
        HANDLE h = nullptr;
        if (!OpenPrinterW((LPWSTR)Printer(), &h, nullptr))
            return r;
        LONG size = DocumentPropertiesW(nullptr, h, (LPWSTR)Printer(), nullptr, nullptr, 0);
        if (size > 0) {
            r.devmode.assign((size_t)size, 0);
            prefsheet::detail::Script() = &script;
            PdTestOnNextDialog(prefsheet::detail::OnSheet, nullptr);
            r.rc = DocumentPropertiesW(nullptr, h, (LPWSTR)Printer(), (DEVMODEW *)r.devmode.data(), nullptr,
                                       DM_IN_PROMPT | DM_OUT_BUFFER);
            prefsheet::detail::Script() = nullptr;
        }
        ClosePrinter(h);
        return r;
    }

    PDUIMODEL *savedUi_ = nullptr;
    PDMODEL savedModel_;
};

// Flag 3 takes the preset's forms, 4 its per-page lists, 5 its private
// watermarks and order, 5 and 6 the public watermarks too, but only for the
// printer's administrator; with no flag the lists stay the person's.  Each
// preset's lists carry its name (the form-carrying one was saved from the
// sheet with Save Easy Set): a user picks every preset in turn, and what
// the sheet stores names the last preset allowed to replace each list; the
// administrator's pick of the last preset replaces the public watermarks.
TEST_F(PresetApply, RestoreFlagsDecideWhichListsThePresetReplaces)
{
    struct Case {
        const char *name;
        BOOL admin;
        std::vector<W> picks;
        std::vector<W> forms, pub, priv, order;
        W perPage;
    } cases[] = {
        {"user",
         FALSE,
         {u"None", u"Forms", u"Pages", u"Private", u"All marks"},
         {u"C:\\Forms\\Forms.zfo"},
         {u"Old public"},
         {u"All marks private"},
         {u"priv:All marks private", u"pub:Old public"},
         u"Pages"},
        {"administrator",
         TRUE,
         {u"All marks"},
         {u"C:\\Forms\\old.zfo"},
         {u"All marks public"},
         {u"All marks private"},
         {u"priv:All marks private", u"pub:All marks public"},
         u"Old"},
    };
    // The form-carrying preset is the one a person saved from the sheet.
    EASYSETHEADER formsHeader;
    std::vector<BYTE> formsText;
    SavePresetThroughTheDialog(u"Forms", &formsHeader, &formsText);
    ASSERT_FALSE(formsText.empty());
    memset(formsHeader.byRestore, 0, RESTORE_FLAGS);
    formsHeader.byRestore[3] = 1;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(prefsheet::InstallSamplePrinter());
        HANDLE h = prefsheet::OpenSamplePrinter();
        ASSERT_NE(h, nullptr);
        SeedStores(h);
        EASYSETLIST l = {};
        AddPreset(&l, u"None", {});
        EASYSETPRESET *saved = NewEasySetPreset(&formsHeader, formsText.data(), (DWORD)formsText.size());
        ASSERT_NE(saved, nullptr);
        ASSERT_TRUE(AppendEasySet(&l, saved, FALSE));
        AddPreset(&l, u"Pages", {4});
        AddPreset(&l, u"Private", {5});
        AddPreset(&l, u"All marks", {5, 6});
        ASSERT_TRUE(SaveSharedEasySets(&l, h));
        ClearEasySetList(&l);
        PdSetPrinterAdmin(Printer(), c.admin);

        size_t picked = 0;
        prefsheet::Result r = OpenPreferences([&](HWND sheet) {
            HWND page = prefsheet::ShowPage(sheet, u"Other");
            ASSERT_NE(page, nullptr);
            for (const W &p : c.picks)
                picked += PdTestPickComboText(GetDlgItem(page, IDC_EASYSETLIST), (LPCWSTR)p.c_str()) != FALSE;
            PdTestSheetPressButton(sheet, IDOK);
        });
        EXPECT_EQ(picked, c.picks.size());
        EXPECT_EQ(r.rc, IDOK);
        if (r.rc == IDOK) {
            const OEMDEV *o = &((const OEMDEVMODE *)r.devmode.data())->oem;
            EXPECT_EQ(o->nEasySetKind, 1);
            EXPECT_EQ(W((const char16_t *)o->szEasySetName), c.picks.back());
        }
        PdSetPrinterAdmin(Printer(), TRUE);
        Stored s = ReadStores(h);
        EXPECT_EQ(s.forms, c.forms);
        EXPECT_EQ(s.perPage, c.perPage);
        EXPECT_EQ(s.priv, c.priv);
        EXPECT_EQ(s.pub, c.pub);
        EXPECT_EQ(s.order, c.order);
        ClosePrinter(h);
    }
}

// ---- presets picked and recognised -------------------------------------------------

// The text of the sample's "Standard colour" preset as the printer stores
// it once initialised, and the same text with one key given another value.
W StoredStandardColour(HANDLE h, EASYSETHEADER *pHeader)
{
    EASYSETLIST l = {};
    EXPECT_TRUE(LoadSharedEasySets(h, &l));
    const EASYSETPRESET *p = FindEasySet(&l, (LPCWSTR)u"Standard colour", FALSE);
    W text;
    if (p) {
        text.assign((const char16_t *)p->pText, p->Header.cbText / 2);
        *pHeader = p->Header;
    }
    ClearEasySetList(&l);
    EXPECT_FALSE(text.empty());
    return text;
}

W WithKey(W text, const W &key, const W &value)
{
    const size_t at = text.find(u"\r\n" + key + u"=");
    EXPECT_NE(at, W::npos) << std::string(key.begin(), key.end());
    if (at != W::npos)
        text.replace(at + 2, text.find(u"\r\n", at + 2) - at - 2, key + u"=" + value);
    return text;
}

// "line N" of the key's line in a text.
std::string LineOf(const W &text, const W &key)
{
    const size_t at = text.find(u"\r\n" + key + u"=");
    return "line " + std::to_string(std::count(text.begin(), text.begin() + (ptrdiff_t)at, u'\n') + 2);
}

EASYSETPRESET *NamedPreset(EASYSETHEADER hdr, const char16_t *name, const W &text)
{
    memset(hdr.szName, 0, sizeof hdr.szName);
    memcpy(hdr.szName, name, std::char_traits<char16_t>::length(name) * 2);
    hdr.wBuiltIn = 0;
    return NewEasySetPreset(&hdr, text.data(), (DWORD)(text.size() * 2));
}

std::vector<W> PresetNames(const EASYSETLIST &l)
{
    std::vector<W> out;
    for (const EASYSETPRESET *p = l.pFirst; p; p = p->pNext)
        out.push_back((const char16_t *)p->Header.szName);
    return out;
}

// The favourite the preset group names when the sheet opens on the
// document given, read on the page given; the sheet is then cancelled.
W ShownFavourite(const std::vector<BYTE> &doc, const char16_t *pageName)
{
    W shown;
    prefsheet::OpenPrintingPreferences(
        [&](HWND sheet) {
            HWND page = prefsheet::ShowPage(sheet, pageName);
            ASSERT_NE(page, nullptr);
            WCHAR t[100] = {};
            GetWindowTextW(GetDlgItem(page, IDC_EASYSETLIST), t, 100);
            shown = (const char16_t *)t;
            PdTestSheetPressButton(sheet, IDCANCEL);
        },
        &doc);
    return shown;
}

// A favourite stored in the printer's data or the user's key whose settings
// the printer would refuse (a value no resolution of it; a text saved by a
// version without nDuplex, which reads as 0) is not offered: the sheet
// says which and why when it opens, Edit Favourites still lists them and
// counts them against the favourites that can be saved, and no other
// favourite may take their names.  A document marked with one opens as
// "Untitled".  The stores keep them.
TEST_F(PresetApply, AStoredFavouriteThePrinterWouldRefuseIsNotOfferedAndIsNamed)
{
    ASSERT_TRUE(prefsheet::InstallSamplePrinter());
    ASSERT_TRUE(prefsheet::InitialiseSamplePrinter());
    HANDLE h = prefsheet::OpenSamplePrinter();
    ASSERT_NE(h, nullptr);
    EASYSETHEADER hdr;
    const W good = StoredStandardColour(h, &hdr);
    const W bad = WithKey(good, u"nResoV", u"7");
    // A stored favourite has no lines a person sees: the box names the
    // setting as the page does.
    const std::string named = "it was saved with a value of \"Print Resolution\" that this printer does not offer: "
                              "600 x 7 dpi is no resolution of this printer";
    W older = good;
    const size_t duplex = older.find(u"\r\nnDuplex=");
    ASSERT_NE(duplex, W::npos);
    older.erase(duplex, older.find(u"\r\n", duplex + 2) - duplex);
    EASYSETLIST shared = {};
    ASSERT_TRUE(LoadSharedEasySets(h, &shared));
    ASSERT_TRUE(AppendEasySet(&shared, NamedPreset(hdr, u"Crisp shared", bad), FALSE));
    ASSERT_TRUE(SaveSharedEasySets(&shared, h));
    ClearEasySetList(&shared);
    EASYSETLIST mine = {};
    ASSERT_TRUE(AppendEasySet(&mine, NamedPreset(hdr, u"Crisp personal", bad), TRUE));
    ASSERT_TRUE(AppendEasySet(&mine, NamedPreset(hdr, u"Older personal", older), TRUE));
    ASSERT_TRUE(AppendEasySet(&mine, NamedPreset(hdr, u"Good personal", good), TRUE));
    ASSERT_TRUE(SavePersonalEasySets(&mine, Vendor(), Printer(), Driver()));
    ClearEasySetList(&mine);
    PdSetPrinterAdmin(Printer(), TRUE);

    static std::vector<W> s_offered, s_listed, s_saveBoxes;
    static W s_count, s_heldHint, s_crispHint, s_goodHint;
    s_offered.clear();
    s_listed.clear();
    s_saveBoxes.clear();
    s_heldHint.clear();
    s_goodHint.clear();
    s_crispHint.clear();
    PdMessageBoxReset();
    prefsheet::Result r = OpenPreferences([](HWND sheet) {
        HWND page = prefsheet::ShowPage(sheet, u"Basic");
        ASSERT_NE(page, nullptr);
        HWND combo = GetDlgItem(page, IDC_EASYSETLIST);
        for (LRESULT i = 0, n = SendMessageW(combo, CB_GETCOUNT, 0, 0); i < n; i++) {
            WCHAR t[64] = {};
            SendMessageW(combo, CB_GETLBTEXT, (WPARAM)i, (LPARAM)t);
            s_offered.push_back((const char16_t *)t);
        }
        // Edit Favourites lists them and counts them; its OK stores both
        // lists again.
        PdTestOnNextDialog(
            [](HWND edit, void *) {
                HWND list = GetDlgItem(edit, IDC_EDITEASY_NUM_LIST);
                for (LRESULT i = 0, n = SendMessageW(list, LB_GETCOUNT, 0, 0); i < n; i++) {
                    WCHAR t[64] = {};
                    SendMessageW(list, LB_GETTEXT, (WPARAM)i, (LPARAM)t);
                    s_listed.push_back((const char16_t *)t);
                }
                WCHAR t[100] = {};
                GetDlgItemTextW(edit, IDC_EDITEASY_NUM, t, 100);
                s_count = (const char16_t *)t;
                // A held favourite selected: the hint says it is not offered
                // and why, in the words of the box; an offered one's does not.
                auto hintOf = [&](const char16_t *name) {
                    LRESULT at = SendMessageW(list, LB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM)name);
                    EXPECT_NE(at, LB_ERR) << Narrow(name);
                    PdTestPickListIndex(list, (int)at);
                    PdTestPump(); // the dialog takes a selection once it is posted
                    // What the hint area shows (nothing while it has no room).
                    WCHAR hint[2048] = {};
                    RECT area = {};
                    GetWindowRect(GetDlgItem(edit, IDC_HINTTEXT), &area);
                    if (IsWindowVisible(GetDlgItem(edit, IDC_HINTTEXT)) && area.right > area.left)
                        GetDlgItemTextW(edit, IDC_HINTTEXT, hint, 2048);
                    return W((const char16_t *)hint);
                };
                s_heldHint = hintOf(u"Older personal");
                PdTestCaptureWindow(edit, STORES_PICTURE_DIR "/edit_favourites_held.png");
                s_crispHint = hintOf(u"Crisp personal");
                PdTestCaptureWindow(edit, STORES_PICTURE_DIR "/edit_favourites_held_value.png");
                s_goodHint = hintOf(u"Good personal");
                PdTestClickControl(GetDlgItem(edit, IDOK));
            },
            nullptr);
        PdTestClickControl(GetDlgItem(page, IDC_EASYSETEDIT));
        // A personal favourite saved under a held one's name is refused.
        HWND other = prefsheet::ShowPage(sheet, u"Other");
        ASSERT_NE(other, nullptr);
        PdTestClickControl(GetDlgItem(other, IDC_RECTOUTMODE));
        PdTestOnNextDialog(
            [](HWND d, void *) {
                SetFocus(GetDlgItem(d, IDC_SAVEEASY_NAME_EDIT));
                PdTestType((LPCWSTR)u"Older personal");
                if (IsDlgButtonChecked(d, IDC_SAVEEASY_SHARING) == BST_CHECKED)
                    PdTestClickControl(GetDlgItem(d, IDC_SAVEEASY_SHARING));
                const DWORD before = PdGetMessageBoxCount();
                PdTestClickControl(GetDlgItem(d, IDOK));
                for (DWORD i = before; i < PdGetMessageBoxCount(); i++) {
                    PDMESSAGEBOXLOG b;
                    if (PdGetMessageBox(i, &b))
                        s_saveBoxes.push_back(W((const char16_t *)b.pText));
                }
                if (IsWindow(d))
                    PdTestClickControl(GetDlgItem(d, IDCANCEL));
            },
            nullptr);
        PdTestClickControl(GetDlgItem(other, IDC_EASYSETSAVE));
        PdTestSheetPressButton(sheet, IDOK);
    });
    ASSERT_EQ(r.rc, IDOK);
    EXPECT_EQ(s_offered, (std::vector<W>{u"Default", u"Standard colour", u"Greyscale", u"2-sided",
                                         u"4 pages per sheet", u"Good personal"}));
    // The box of the sheet's opening names each, with its reason.
    ASSERT_GE(PdGetMessageBoxCount(), 1u);
    PDMESSAGEBOXLOG b;
    ASSERT_TRUE(PdGetMessageBox(0, &b));
    const std::string said = Narrow((const char16_t *)b.pText);
    EXPECT_NE(said.find("These favourite settings are not offered: the printer would refuse their settings."),
              std::string::npos)
        << said;
    EXPECT_NE(said.find("\"Crisp shared\" (shared): " + named), std::string::npos) << said;
    EXPECT_NE(said.find("\"Crisp personal\" (personal): " + named), std::string::npos) << said;
    EXPECT_NE(said.find("\"Older personal\" (personal): it was saved without the setting \"Print Type\", which "
                        "this printer needs"),
              std::string::npos)
        << said;
    EXPECT_EQ(said.find("line "), std::string::npos) << said;
    EXPECT_EQ(said.find("nDuplex"), std::string::npos) << said;
    EXPECT_EQ(said.find("Good personal"), std::string::npos) << said;
    EXPECT_EQ(s_listed, (std::vector<W>{u"Default", u"Standard colour", u"Greyscale", u"2-sided",
                                        u"4 pages per sheet", u"Good personal", u"Crisp shared", u"Crisp personal",
                                        u"Older personal"}));
    // (30 - 6 shared) + (20 - 3 personal)
    EXPECT_NE(s_count.find(u"41"), W::npos) << Narrow(s_count);
    EXPECT_EQ(Narrow(s_heldHint), "Not offered: the printer would refuse its settings.\r\nIt was saved without the "
                                  "setting \"Print Type\".");
    EXPECT_NE(Narrow(s_crispHint).find("\r\nIt was saved with a value of \"Print Resolution\" that this printer does "
                                       "not offer."),
              std::string::npos)
        << Narrow(s_crispHint);
    EXPECT_EQ(Narrow(s_goodHint).find("not offered"), std::string::npos) << Narrow(s_goodHint);
    ASSERT_EQ(s_saveBoxes.size(), 1u);
    EXPECT_NE(Narrow(s_saveBoxes[0]).find("\"Older personal\" already exists"), std::string::npos)
        << Narrow(s_saveBoxes[0]);

    // The stores still hold them, behind the favourites the sheet offers.
    ASSERT_TRUE(LoadSharedEasySets(h, &shared));
    EXPECT_EQ(PresetNames(shared), (std::vector<W>{u"Standard colour", u"Greyscale", u"2-sided",
                                                   u"4 pages per sheet", u"Crisp shared"}));
    ClearEasySetList(&shared);
    ASSERT_TRUE(LoadPersonalEasySets(Vendor(), Printer(), Driver(), &mine));
    EXPECT_EQ(PresetNames(mine), (std::vector<W>{u"Good personal", u"Crisp personal", u"Older personal"}));
    ClearEasySetList(&mine);

    // A document saved with the favourite before it was refused shows it is
    // no longer one of the favourites.
    std::vector<BYTE> doc = r.devmode;
    OEMDEV *o = &((OEMDEVMODE *)doc.data())->oem;
    o->nEasySetKind = 2;
    memset(o->szEasySetName, 0, sizeof o->szEasySetName);
    memcpy(o->szEasySetName, u"Crisp personal", 28);
    SetOEMDevChecksum(o);
    EXPECT_EQ(ShownFavourite(doc, u"Basic"), u"Untitled");
    ClosePrinter(h);
}

// A stored favourite that brings its per-page lists is held to what the
// Per Page Setting dialog and the dialogs it opens take, as a settings
// file is: one whose tab paper has 20 tabs is not offered, and the box
// names the setting as its dialog does; one whose page text the dialog
// would turn round ("5-3") is offered, and once chosen the sheet stores the
// list in the form the dialog writes, which the job carries.
TEST_F(PresetApply, AStoredFavouritesPerPageListIsHeldToItsDialogs)
{
    ASSERT_TRUE(prefsheet::InstallSamplePrinter());
    ASSERT_TRUE(prefsheet::InitialiseSamplePrinter());
    HANDLE h = prefsheet::OpenSamplePrinter();
    ASSERT_NE(h, nullptr);
    EASYSETHEADER hdr;
    const W good = StoredStandardColour(h, &hdr);
    hdr.byRestore[RESTORE_PERPAGE] = 1;
    auto withList = [&](const W &pages, const W &tabs) {
        W t = WithKey(good, u"CoverMFP.bUsePerPageSet", u"1") + u"\r\n[InterSheet1]\r\nInterSheetListName=\"Tabs\"\r\n"
              u"ISPerPageNum=1\r\n";
        const std::pair<const char16_t *, W> rows[] = {
            {u"szPageNumber", u"\"" + pages + u"\""}, {u"nPrintType", u"1"}, {u"nPaperSource", u"32767"},
            {u"nStaple", u"255"}, {u"nHolePunch", u"255"}, {u"fgStapleEnd", u"0"}, {u"fgUseTabPaper", u"1"},
            {u"TabText.szText", u"\"Chapter A\""}, {u"TabText.nTabPos", u"0"}, {u"TabText.nOrient", u"0"},
            {u"TabText.nPositionV", u"1"}, {u"TabText.nPositionH", u"1"}, {u"TabText.szFontName", u"\"Arial\""},
            {u"TabText.nStyle", u"0"}, {u"TabText.dwSize", u"12"}, {u"TabText.nRealTabPos", u"1"}, {u"nIndex", u"1"}};
        for (const auto &r : rows)
            t += u"ISPerPage1." + W(r.first) + u"=" + r.second + u"\r\n";
        const std::pair<const char16_t *, W> tab[] = {
            {u"nPaperSize", u"1"}, {u"sizPaper.cx", u"2222"}, {u"sizPaper.cy", u"2794"}, {u"ofsHorzTab", u"2159"},
            {u"nNumberOfTab", tabs}, {u"nSpaceAbove", u"15"}, {u"nSpaceBelow", u"15"}, {u"nGap", u"5"},
            {u"nTextPosition", u"0"}};
        for (const auto &r : tab)
            t += u"TabPaper." + W(r.first) + u"=" + r.second + u"\r\n";
        return t;
    };
    EASYSETLIST mine = {};
    ASSERT_TRUE(AppendEasySet(&mine, NamedPreset(hdr, u"Twenty tabs", withList(u"2", u"20")), TRUE));
    ASSERT_TRUE(AppendEasySet(&mine, NamedPreset(hdr, u"Reversed", withList(u"5-3", u"5")), TRUE));
    ASSERT_TRUE(SavePersonalEasySets(&mine, Vendor(), Printer(), Driver()));
    ClearEasySetList(&mine);
    PdMessageBoxReset();
    static std::vector<W> s_pickBoxes;
    s_pickBoxes.clear();
    prefsheet::Result r = OpenPreferences([](HWND sheet) {
        HWND page = prefsheet::ShowPage(sheet, u"Basic");
        ASSERT_NE(page, nullptr);
        const DWORD before = PdGetMessageBoxCount();
        PdTestPickComboText(GetDlgItem(page, IDC_EASYSETLIST), (LPCWSTR)u"Reversed");
        for (DWORD i = before; i < PdGetMessageBoxCount(); i++) {
            PDMESSAGEBOXLOG b;
            if (PdGetMessageBox(i, &b))
                s_pickBoxes.push_back(W((const char16_t *)b.pText));
        }
        PdTestSheetPressButton(sheet, IDOK);
    });
    ASSERT_EQ(r.rc, IDOK);
    ASSERT_GE(PdGetMessageBoxCount(), 1u);
    PDMESSAGEBOXLOG b;
    ASSERT_TRUE(PdGetMessageBox(0, &b));
    const std::string said = Narrow((const char16_t *)b.pText);
    EXPECT_NE(said.find("\"Twenty tabs\" (personal): it was saved with a value of \"Number of Tabs\" in per-page list "
                        "1 that this printer does not offer: 20 tabs is not a number of tabs the Index Paper Setting "
                        "dialog offers (2, 3, 4"),
              std::string::npos)
        << said;
    EXPECT_EQ(said.find("Reversed"), std::string::npos) << said;
    EXPECT_TRUE(s_pickBoxes.empty()) << Narrow(s_pickBoxes[0]);
    PERPAGELIST *stored = GetRegInterSheetList(Vendor(), Printer(), Driver(), 1);
    ASSERT_NE(stored, nullptr);
    ASSERT_EQ(stored->nCount, 1u);
    EXPECT_EQ(W((const char16_t *)PerPageEntryAt(stored, 0)->szPageNumber), u"3-5");
    FreePerPageList(stored);
    std::string why;
    const std::string job = prefsheet::PrintJob(r.devmode, u"tabs", [](HDC hdc) {
        for (int i = 0; i < 6; i++) {
            StartPage(hdc);
            EndPage(hdc);
        }
    }, &why);
    ASSERT_FALSE(job.empty()) << why;
    const size_t at = job.find("PERPAGE=");
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(job.substr(at, job.find_first_of("\"\r\n", at) - at),
              "PERPAGE=1,PRINT,LEFT,OFF,AUTO,PLAIN,NOSETTING,NOSETTING,OFF,TAB5,OFF,OFF,CONT,3-5");
    ClosePrinter(h);
}

// A favourite chosen in the preset group whose settings the printer would
// refuse (the Default one, which the list always offers, from a damaged
// "DefaultEasySet": a value no resolution of the printer, a key missing, a
// text longer than its field) is not taken: the box names it with the line at fault,
// the group goes back to the favourite before, and no setting changes.
TEST_F(PresetApply, AChosenFavouriteThePrinterWouldRefuseChangesNoSettingAndSaysWhy)
{
    ASSERT_TRUE(prefsheet::InstallSamplePrinter());
    ASSERT_TRUE(prefsheet::InitialiseSamplePrinter());
    HANDLE h = prefsheet::OpenSamplePrinter();
    ASSERT_NE(h, nullptr);
    EASYSETHEADER hdr;
    const W good = StoredStandardColour(h, &hdr);
    // The last ANSI text of the record every favourite reads, longer than
    // its field.
    DWORD nRows = 0;
    const OEMDEVKEY *rows = GetOEMDevKeyTable(&nRows);
    std::string last;
    for (DWORD i = 0; i < nRows; i++)
        if (rows[i].byKind == PDFK_TEXTA && rows[i].rule.byUse == PDKEY_EVERY)
            last = rows[i].szKey;
    ASSERT_FALSE(last.empty());
    const W longKey(last.begin(), last.end());
    struct Case {
        W text;
        std::string words;
    };
    W older = good;
    const size_t duplex = older.find(u"\r\nnDuplex=");
    ASSERT_NE(duplex, W::npos);
    older.erase(duplex, older.find(u"\r\n", duplex + 2) - duplex);
    const Case cases[] = {
        {WithKey(good, u"nResoV", u"7"), "\nit was saved with a value of \"Print Resolution\" that this printer does "
                                         "not offer: 600 x 7 dpi is no resolution of this printer"},
        // A text without a key its writer writes.
        {older, "\nit was saved without the setting \"Print Type\", which this printer needs"},
        // A text that is not whole is named by its line.
        {WithKey(WithKey(good, u"nCopies", u"9"), longKey, u"\"" + W(1000, u'a') + u"\""),
         ": " + last + ": the text is longer than the field allows"},
    };
    prefsheet::Result before = OpenPreferences([](HWND sheet) { PdTestSheetPressButton(sheet, IDOK); });
    ASSERT_EQ(before.rc, IDOK);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.words);
        ASSERT_EQ(SetPrinterDataW(h, (LPWSTR)u"DefaultEasySet", REG_BINARY, (LPBYTE)c.text.data(),
                                  (DWORD)(c.text.size() * 2)),
                  (DWORD)ERROR_SUCCESS);
        static W s_after;
        static std::vector<W> s_boxes;
        s_after.clear();
        s_boxes.clear();
        prefsheet::Result r = OpenPreferences([](HWND sheet) {
            HWND page = prefsheet::ShowPage(sheet, u"Other");
            ASSERT_NE(page, nullptr);
            PdMessageBoxReset();
            // The pick does not stay: the box says why.
            PdTestPickComboText(GetDlgItem(page, IDC_EASYSETLIST), (LPCWSTR)u"Default");
            for (DWORD i = 0; i < PdGetMessageBoxCount(); i++) {
                PDMESSAGEBOXLOG b;
                if (PdGetMessageBox(i, &b))
                    s_boxes.push_back(W((const char16_t *)b.pText));
            }
            WCHAR t[100] = {};
            GetWindowTextW(GetDlgItem(page, IDC_EASYSETLIST), t, 100);
            s_after = (const char16_t *)t;
            PdTestSheetPressButton(sheet, IDOK);
        });
        ASSERT_EQ(r.rc, IDOK);
        ASSERT_EQ(s_boxes.size(), 1u);
        const std::string box = Narrow(s_boxes[0]);
        EXPECT_NE(box.find("The favourite setting \"Default\" cannot be used: the printer would refuse its settings."),
                  std::string::npos)
            << box;
        EXPECT_NE(box.find(c.words), std::string::npos) << box;
        EXPECT_EQ(s_after, u"Standard colour");
        const OEMDEV *a = &((const OEMDEVMODE *)before.devmode.data())->oem;
        const OEMDEV *b = &((const OEMDEVMODE *)r.devmode.data())->oem;
        std::set<std::string> changed = prefsheet::ChangedOemFields(*a, *b);
        changed.erase("dwCheckSum"); // the sheet's handle of the moment is in it
        EXPECT_EQ(changed, std::set<std::string>());
        EXPECT_EQ(b->nEasySetKind, a->nEasySetKind);
        EXPECT_EQ(W((const char16_t *)b->szEasySetName), u"Standard colour");
    }
    ClosePrinter(h);
}

// A preset whose watermark position lies beyond the printer's watermarks
// (saved from the sheet, its position then edited) is taken with the
// position brought into the list, and the sheet opened again on the
// settings it made names it, not "Untitled".
TEST_F(PresetApply, APresetWithAFarWatermarkPositionIsRecognisedAgain)
{
    EASYSETHEADER hdr;
    std::vector<BYTE> saved;
    SavePresetThroughTheDialog(u"Far mark", &hdr, &saved);
    ASSERT_FALSE(saved.empty());
    W text((const char16_t *)saved.data(), saved.size() / 2);
    const size_t at = text.find(u"\r\nwWmkListPos=");
    ASSERT_NE(at, W::npos);
    const size_t end = text.find(u"\r\n", at + 2);
    text.replace(at, end - at, u"\r\nwWmkListPos=40");
    memset(hdr.byRestore, 0, RESTORE_FLAGS);
    ASSERT_TRUE(prefsheet::InstallSamplePrinter());
    HANDLE h = prefsheet::OpenSamplePrinter();
    ASSERT_NE(h, nullptr);
    DWORD one = 1;
    ASSERT_EQ(SetPrinterDataW(h, (LPWSTR)u"SetEasySetPreset", REG_DWORD, (LPBYTE)&one, 4), (DWORD)ERROR_SUCCESS);
    EASYSETLIST l = {};
    EASYSETPRESET *p = NewEasySetPreset(&hdr, text.data(), (DWORD)(text.size() * 2));
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(AppendEasySet(&l, p, FALSE));
    ASSERT_TRUE(SaveSharedEasySets(&l, h));
    ClearEasySetList(&l);
    prefsheet::Result r = OpenPreferences([](HWND sheet) {
        HWND page = prefsheet::ShowPage(sheet, u"Other");
        ASSERT_NE(page, nullptr);
        ASSERT_TRUE(PdTestPickComboText(GetDlgItem(page, IDC_EASYSETLIST), (LPCWSTR)u"Far mark"));
        PdTestSheetPressButton(sheet, IDOK);
    });
    ASSERT_EQ(r.rc, IDOK);
    const OEMDEV *o = &((const OEMDEVMODE *)r.devmode.data())->oem;
    EXPECT_LT(o->wWmkListPos, 40);
    EXPECT_EQ(W((const char16_t *)o->szEasySetName), u"Far mark");
    EXPECT_EQ(ShownFavourite(r.devmode, u"Other"), u"Far mark");
    // A document whose form and watermark choices the sheet no longer holds
    // (the form list is empty, the watermarks fewer) reopens on its preset:
    // the sheet's own copy is brought inside its lists too.
    std::vector<BYTE> doc = r.devmode;
    OEMDEV *live = &((OEMDEVMODE *)doc.data())->oem;
    live->nFormListPos = 3;
    live->wWmkListPos = 40;
    SetOEMDevChecksum(live);
    EXPECT_EQ(ShownFavourite(doc, u"Other"), u"Far mark");
    ClosePrinter(h);
}

// A favourite whose restore flags take its watermark order puts the
// person's watermarks back in that order: the description's standard
// watermarks (stored with their keys) keep their places before the
// person's own one, as the favourite was saved.
TEST_F(PresetApply, AFavouriteKeepsTheOrderOfTheStandardWatermarks)
{
    ASSERT_TRUE(prefsheet::InstallSamplePrinter());
    ASSERT_TRUE(prefsheet::InitialiseSamplePrinter());
    HANDLE h = prefsheet::OpenSamplePrinter();
    ASSERT_NE(h, nullptr);
    // The standard watermarks, then the person's own one last.
    const WMARKINFO mine = Watermark(u"PRIVMARK");
    ASSERT_TRUE(SavePrivateWMarkList(Vendor(), Printer(), Driver(), &mine, 1));
    Stored start = ReadStores(h);
    ASSERT_EQ(start.order, (std::vector<W>{u"pub:CONFIDENTIAL", u"pub:COPY", u"pub:DRAFT", u"pub:URGENT",
                                           u"priv:PRIVMARK"}));
    PdSetPrinterAdmin(Printer(), TRUE);
    prefsheet::Result saved = OpenPreferences([](HWND sheet) {
        HWND page = prefsheet::ShowPage(sheet, u"Other");
        ASSERT_NE(page, nullptr);
        PdTestClickControl(GetDlgItem(page, IDC_RECTOUTMODE));
        PdTestOnNextDialog(
            [](HWND d, void *) {
                SetFocus(GetDlgItem(d, IDC_SAVEEASY_NAME_EDIT));
                PdTestType((LPCWSTR)u"Marks");
                PdTestClickControl(GetDlgItem(d, IDOK));
            },
            nullptr);
        PdTestClickControl(GetDlgItem(page, IDC_EASYSETSAVE));
        PdTestSheetPressButton(sheet, IDCANCEL);
    });
    ASSERT_EQ(saved.rc, IDCANCEL);
    // The favourite takes its private watermarks and their order.
    EASYSETLIST l = {};
    ASSERT_TRUE(LoadSharedEasySets(h, &l));
    EASYSETPRESET *p = FindEasySet(&l, (LPCWSTR)u"Marks", FALSE);
    ASSERT_NE(p, nullptr);
    p->Header.byRestore[RESTORE_WATERMARK] = 1;
    ASSERT_TRUE(SaveSharedEasySets(&l, h));
    ClearEasySetList(&l);
    prefsheet::Result r = OpenPreferences([](HWND sheet) {
        HWND page = prefsheet::ShowPage(sheet, u"Other");
        ASSERT_NE(page, nullptr);
        ASSERT_TRUE(PdTestPickComboText(GetDlgItem(page, IDC_EASYSETLIST), (LPCWSTR)u"Marks"));
        PdTestSheetPressButton(sheet, IDOK);
    });
    ASSERT_EQ(r.rc, IDOK);
    EXPECT_EQ(ReadStores(h).order, start.order);
    ClosePrinter(h);
}

// ---- the sample's factory presets ----------------------------------------------------

// The sample description's presets, installed by the driver from the files
// beside its modules, are the printer's shared presets in the description's
// order with its names; its default one, "Standard colour", keeps the
// printer's document defaults as they were (in colour, the mode the
// description marks its default), with the locale's paper and units kept.
TEST_F(PresetApply, TheSampleInstallsItsPresetsAndStartsInColour)
{
    ASSERT_TRUE(prefsheet::InstallSamplePrinter());
    HANDLE h = prefsheet::OpenSamplePrinter();
    ASSERT_NE(h, nullptr);
    auto defaults = [&]() {
        std::vector<BYTE> dm((size_t)DocumentPropertiesW(nullptr, h, (LPWSTR)Printer(), nullptr, nullptr, 0), 0);
        EXPECT_GE(dm.size(), sizeof(OEMDEVMODE));
        dm.resize(std::max(dm.size(), sizeof(OEMDEVMODE)));
        EXPECT_EQ(DocumentPropertiesW(nullptr, h, (LPWSTR)Printer(), (DEVMODEW *)dm.data(), nullptr, DM_OUT_BUFFER),
                  IDOK);
        OEMDEV o;
        memcpy(&o, &((const OEMDEVMODE *)dm.data())->oem, sizeof o);
        return o;
    };
    const OEMDEV before = defaults();
    HMODULE ui = LoadLibraryW((LPCWSTR)u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\PDUIPROC.DLL");
    ASSERT_NE(ui, nullptr);
    typedef BOOL(WINAPI * PFN_Install)(LPCWSTR);
    PFN_Install install = (PFN_Install)(void *)GetProcAddress(ui, "SetEasySetPreset");
    ASSERT_NE(install, nullptr);
    EXPECT_TRUE(install(Printer()));
    FreeLibrary(ui);
    const OEMDEV after = defaults();

    EASYSETLIST l = {};
    ASSERT_TRUE(LoadSharedEasySets(h, &l));
    std::vector<W> names, comments;
    for (const EASYSETPRESET *p = l.pFirst; p; p = p->pNext) {
        names.push_back((const char16_t *)p->Header.szName);
        comments.push_back((const char16_t *)p->Header.szComment);
        EXPECT_EQ(p->Header.wBuiltIn, 1);
    }
    ClearEasySetList(&l);
    EXPECT_EQ(names, (std::vector<W>{u"Standard colour", u"Greyscale", u"2-sided", u"4 pages per sheet"}));
    ASSERT_EQ(comments.size(), 4u);
    EXPECT_EQ(comments[1], u"Black and white printing of every page,\r\nalso of colour pages.");

    EXPECT_EQ(before.nColorMode, 0);
    EXPECT_EQ(after.nColorMode, 0);
    EXPECT_EQ(after.nEasySetKind, 1);
    EXPECT_EQ(W((const char16_t *)after.szEasySetName), u"Standard colour");
    // Nothing else changed.
    std::string keys;
    DWORD nRows = 0;
    const OEMDEVKEY *rows = GetOEMDevKeyTable(&nRows);
    for (DWORD k = 0; k < nRows; k++)
        if (strcmp(rows[k].szKey, "nColorMode") &&
            memcmp((const BYTE *)&before + rows[k].dwOffset, (const BYTE *)&after + rows[k].dwOffset, rows[k].cbSize))
            keys += std::string(rows[k].szKey) + " ";
    EXPECT_EQ(keys, "");
    ClosePrinter(h);
}

// The installation is exported on an open printer as well: the module's
// export installs the sample's presets through the handle, once.
TEST_F(PresetApply, ThePresetsInstallThroughAnOpenPrinter)
{
    ASSERT_TRUE(prefsheet::InstallSamplePrinter());
    HANDLE h = prefsheet::OpenSamplePrinter();
    ASSERT_NE(h, nullptr);
    HMODULE ui = LoadLibraryW((LPCWSTR)u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\PDUIPROC.DLL");
    ASSERT_NE(ui, nullptr);
    typedef BOOL(WINAPI * PFN_ByHandle)(HANDLE);
    PFN_ByHandle byHandle = (PFN_ByHandle)(void *)GetProcAddress(ui, "SetEasySetPresetByHandle");
    ASSERT_NE(byHandle, nullptr);
    EXPECT_FALSE(byHandle(nullptr));
    EXPECT_TRUE(byHandle(h));
    // The device login with its message is exported beside the hidden one.
    EXPECT_NE(GetProcAddress(ui, "LAPI_StartupAndConnect"), nullptr);
    FreeLibrary(ui);
    EASYSETLIST l = {};
    ASSERT_TRUE(LoadSharedEasySets(h, &l));
    size_t n = 0;
    for (const EASYSETPRESET *p = l.pFirst; p; p = p->pNext)
        n++;
    ClearEasySetList(&l);
    EXPECT_EQ(n, 4u);
    ClosePrinter(h);
}

// A factory file without its own name and comment is from this
// installation: a standard watermark of it takes this installation's texts.
TEST_F(PresetApply, AFactoryPresetTakesTheStandardWatermarkTexts)
{
    std::unique_ptr<PDUIMODEL> ui(new PDUIMODEL());
    PDUIMODEL *saved = PdModule()->pUi;
    memcpy(ui->WmkTable[0].szKey, "WM_Draft", 9);
    memcpy(ui->WmkTable[0].szWmkTitle, u"Entwurf", 16);
    memcpy(ui->WmkTable[0].szWmkStr, u"ENTWURF", 16);
    memcpy(ui->WmkTable[0].szFontName, u"Arial", 12);
    PdModule()->pUi = ui.get();
    PdSandboxReset();
    CreateDirectoryW((LPCWSTR)u"C:\\drv", nullptr);
    // The driver's own preset file with a standard watermark of another
    // installation's texts.
    std::ifstream in(PD_DATA_DIR "/easyset/STDCOLOR.ZSF", std::ios::binary);
    std::string record((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_NE(record.find("[OEMDEV]\r\n"), std::string::npos);
    record = record.substr(record.find("[OEMDEV]\r\n"));
    auto setKey = [&](const std::string &key, const std::string &value) {
        size_t at = record.find("\n" + key + "=");
        ASSERT_NE(at, std::string::npos) << key;
        record.replace(at + 1, record.find("\r\n", at) - at - 1, key + "=" + value);
    };
    setKey("nCopies", "2");
    setKey("WmkInfo.szKey", "\"wm_draft\"");
    setKey("WmkInfo.szWmkTitle", "\"Draft\"");
    setKey("WmkInfo.szWmkStr", "\"DRAFT\"");
    setKey("WmkInfo.szFontName", "\"Courier New\"");
    settingtest::PutFile((LPCWSTR)u"C:\\drv\\draft.zsf",
                         "\xEF\xBB\xBF[DriverInfo]\r\nversionnum=1\r\n[EasySetName]\r\nname=\"\"\r\n" + record);
    EASYSETNAMETABLE table = {};
    EASYSETNAMEROW row = {};
    memcpy(row.szKey, "Draft", 6);
    memcpy(row.szName, u"Draft copies", 26);
    table.nCount = 1;
    table.pRows = &row;
    EASYSETPRESET *p = BuildFactoryEasySet((LPCWSTR)u"C:\\drv\\draft.zsf", &table, "draft");
    PdModule()->pUi = saved;
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(W((const char16_t *)p->Header.szName), u"Draft copies");
    SETTINGDOC *doc = ParseSettingDoc(p->pText, p->Header.cbText / sizeof(WCHAR));
    ASSERT_NE(doc, nullptr);
    OEMDEV *rec = new OEMDEV();
    static const BYTE kAll[RESTORE_FLAGS] = {1, 1, 1, 1, 1, 1, 1, 1};
    EXPECT_TRUE(ExchangeOEMDEVSection(SETTING_DIR_READ, doc, FALSE, rec, kAll));
    WMARKINFO w;
    memcpy(&w, &rec->WmkInfo, sizeof w);
    EXPECT_EQ(W((const char16_t *)w.szWmkTitle), u"Entwurf");
    EXPECT_EQ(W((const char16_t *)w.szWmkStr), u"ENTWURF");
    EXPECT_EQ(W((const char16_t *)w.szFontName), u"Arial");
    EXPECT_EQ(rec->nCopies, 2);
    delete rec;
    FreeSettingDoc(doc);
    FreeEasySetPreset(p);
}


// ---- importing a favourite through Edit Favourites ----------------------------------

namespace {

struct ImportCase {
    const char *key, *value; // the line of the preset file changed
    const char *name;        // typed into the import's name field
    std::vector<const char *> words; // of the one box shown, in order
};

struct ImportRun {
    const ImportCase *c;
    std::vector<W> boxes;
};

// The Import dialog: the file and the name typed as a person types them,
// Open pressed, the boxes it shows read, then Cancel.
void OnImportDialog(HWND file, void *p)
{
    ImportRun *run = (ImportRun *)p;
    HWND panel = FindWindowExW(file, nullptr, nullptr, nullptr);
    for (; panel && !GetDlgItem(panel, IDC_SAVEEASY_NAME_EDIT); panel = FindWindowExW(file, panel, nullptr, nullptr)) {
    }
    ASSERT_NE(panel, nullptr);
    SetFocus(GetDlgItem(file, IDC_BBACKCOVER)); // the file-name field
    PdTestType((LPCWSTR)u"C:\\IMPORT.ZSF");
    SetFocus(GetDlgItem(panel, IDC_SAVEEASY_NAME_EDIT));
    SendDlgItemMessageW(panel, IDC_SAVEEASY_NAME_EDIT, EM_SETSEL, 0, -1);
    if (run->c->name[0]) PdTestType((LPCWSTR)settingtest::U(run->c->name).c_str());
    else SetDlgItemTextW(panel, IDC_SAVEEASY_NAME_EDIT, (LPCWSTR)u"");
    PdMessageBoxReset();
    PdTestClickControl(GetDlgItem(file, IDOK));
    for (DWORD i = 0; i < PdGetMessageBoxCount(); i++) {
        PDMESSAGEBOXLOG b;
        if (PdGetMessageBox(i, &b)) run->boxes.push_back(W((const char16_t *)b.pText));
    }
    if (IsWindow(file)) PdTestClickControl(GetDlgItem(file, IDCANCEL));
}

} // namespace

// Each refusal of a favourite file says what is wrong with it, in words
// that fit the situation; a file whose settings the printer would refuse is
// refused with the line at fault, as a settings file is.
TEST_F(PresetApply, EditFavouritesImportRefusesWithItsReason)
{
    ASSERT_TRUE(prefsheet::InstallSamplePrinter());
    std::ifstream in(PD_DATA_DIR "/easyset/STDCOLOR.ZSF", std::ios::binary);
    std::string preset((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A favourite exported on this computer names its display language.
    const size_t lang = preset.find("\r\nlanguage=");
    ASSERT_NE(lang, std::string::npos);
    preset.replace(lang + 2, preset.find("\r\n", lang + 2) - lang - 2, "language=\"EN\"");
    ASSERT_NE(preset.find("\r\nnResoV="), std::string::npos);
    auto lineOf = [&](const char *key) {
        const size_t at = preset.find(std::string("\r\n") + key + "=");
        return std::to_string(std::count(preset.begin(), preset.begin() + (ptrdiff_t)at, '\n') + 2);
    };
    const std::string resoLine = "line " + lineOf("nResoV") + ": nResoV: 600 x 7 dpi is no resolution of this printer";
    // A custom output size stands within the Custom Size dialog's range.
    // (The document's own size, its Custom Size too, is not read: an
    // imported favourite restores no paper until its options say so, and
    // is checked then.)
    const std::string customLine = "line " + lineOf("sizOutUserDefPaperMM.cx") +
                                   ": sizOutUserDefPaperMM.cx: a custom width of 899 tenths of a millimetre is "
                                   "outside what the Custom Size dialog takes";
    const ImportCase cases[] = {
        {"nResoV", "7", "Fine", {"cannot be imported: the printer would refuse its settings", resoLine.c_str()}},
        {"sizOutUserDefPaperMM.cx", "899", "Fine",
         {"cannot be imported: the printer would refuse its settings", customLine.c_str()}},
        {"language", "\"FR\"", "Fine", {"The file cannot be imported: it is not a favourite setting file of this driver, or it was made for another display language."}},
        {"model", "\"Other Driver\"", "Fine", {"made for another printer model (Other Driver)", "driver is PCL XL Driver"}},
        {"system", "\"Windows 11 arm64\"", "Fine", {"made on another system (Windows 11 arm64)", "runs on Windows NT x64"}},
        {"version", "\"9.9.9\"", "Fine", {"made with driver version 9.9.9; this driver is version", "Do you want to import it?"}},
        {"nCopies", "1", "", {"Enter a name for the imported favourite setting."}},
    };
    for (const ImportCase &c : cases) {
        SCOPED_TRACE(c.key);
        std::string text = preset;
        const size_t at = text.find(std::string("\r\n") + c.key + "=");
        ASSERT_NE(at, std::string::npos);
        text.replace(at + 2, text.find("\r\n", at + 2) - at - 2, std::string(c.key) + "=" + c.value);
        settingtest::PutFile((LPCWSTR)u"C:\\IMPORT.ZSF", text);
        static ImportRun s_run;
        s_run = ImportRun{&c, {}};
        OpenPreferences([](HWND sheet) {
            HWND page = prefsheet::ShowPage(sheet, u"Other");
            ASSERT_NE(page, nullptr);
            PdTestOnNextDialog(
                [](HWND edit, void *) {
                    PdTestOnNextDialog(OnImportDialog, &s_run);
                    PdTestClickControl(GetDlgItem(edit, IDC_EDITEASY_IMPORT));
                    PdTestClickControl(GetDlgItem(edit, IDCANCEL));
                },
                nullptr);
            PdTestClickControl(GetDlgItem(page, IDC_EASYSETEDIT));
            PdTestSheetPressButton(sheet, IDCANCEL);
        });
        ASSERT_EQ(s_run.boxes.size(), 1u);
        for (const char *w : c.words)
            EXPECT_NE(s_run.boxes[0].find(settingtest::U(w)), W::npos)
                << w << " / " << std::string(s_run.boxes[0].begin(), s_run.boxes[0].end());
    }
}

// ---- the favourite dialogs as a person reads them ------------------------------------

namespace {

// Everything a dialog shows in words: its caption, its controls' texts and
// the entries of its combo boxes.
std::vector<W> ShownTexts(HWND dlg)
{
    std::vector<W> out;
    WCHAR t[300] = {};
    GetWindowTextW(dlg, t, 300);
    out.push_back((const char16_t *)t);
    for (HWND c = GetWindow(dlg, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        if (!IsWindowVisible(c))
            continue;
        for (const W &w : ShownTexts(c))
            if (!w.empty())
                out.push_back(w);
        WCHAR cls[64] = {};
        GetClassNameW(c, cls, 64);
        if (W((const char16_t *)cls) == u"ComboBox" && (GetWindowLongW(c, GWL_STYLE) & CBS_HASSTRINGS))
            for (LRESULT i = 0, n = SendMessageW(c, CB_GETCOUNT, 0, 0); i < n; i++) {
                WCHAR e[300] = {};
                SendMessageW(c, CB_GETLBTEXT, (WPARAM)i, (LPARAM)e);
                out.push_back((const char16_t *)e);
            }
    }
    return out;
}

// Whether one of the texts reads `text` as shown: the & that marks a
// mnemonic is not shown (the letter after it is underlined).
bool Shows(const std::vector<W> &texts, const W &text)
{
    for (const W &t : texts) {
        W seen;
        for (size_t i = 0; i < t.size(); i++) {
            if (t[i] == u'&' && i + 1 < t.size())
                i++;
            seen += t[i];
        }
        if (seen == text)
            return true;
    }
    return false;
}

// The index of the preset of that name in the Edit dialog's list.
int EditListIndex(HWND edit, const W &name)
{
    HWND list = GetDlgItem(edit, IDC_EDITEASY_NUM_LIST);
    for (LRESULT i = 0, n = SendMessageW(list, LB_GETCOUNT, 0, 0); i < n; i++) {
        const EASYSETLISTITEM *it = (const EASYSETLISTITEM *)SendMessageW(list, LB_GETITEMDATA, (WPARAM)i, 0);
        if (it && it->pPreset && W((const char16_t *)it->pPreset->Header.szName) == name)
            return (int)i;
    }
    return -1;
}

// The index of the personal or the shared preset of that name.
int EditListIndex(HWND edit, const W &name, bool personal)
{
    HWND list = GetDlgItem(edit, IDC_EDITEASY_NUM_LIST);
    for (LRESULT i = 0, n = SendMessageW(list, LB_GETCOUNT, 0, 0); i < n; i++) {
        const EASYSETLISTITEM *it = (const EASYSETLISTITEM *)SendMessageW(list, LB_GETITEMDATA, (WPARAM)i, 0);
        if (it && it->pPreset && W((const char16_t *)it->pPreset->Header.szName) == name &&
            !it->pPreset->bPersonal == !personal)
            return (int)i;
    }
    return -1;
}

// The message boxes shown since the last reset, by their text.
std::vector<W> BoxTexts()
{
    std::vector<W> out;
    for (DWORD i = 0; i < PdGetMessageBoxCount(); i++) {
        PDMESSAGEBOXLOG b;
        if (PdGetMessageBox(i, &b))
            out.push_back((const char16_t *)b.pText);
    }
    return out;
}

} // namespace

// Naming a personal favourite with the name another personal favourite has,
// offered or held back, is refused by a statement that says so, with only
// OK; nothing is renamed, saved or imported.  The name of a shared favourite
// is taken, as a new name is: the store tells a personal and a shared
// favourite of one name apart, and the preset group offers both.  Save...
// and Import... keep the rule a rename in Edit Favourites keeps (an import
// is personal; the person saves with Sharing unticked).
TEST_F(PresetApply, NamingAFavouriteWithANameInUseOfItsKindIsRefused)
{
    enum Way { kRename, kSave, kImport };
    struct Case {
        Way way;
        const char16_t *typed;
        const char *refusal;     // what the one box says, or null when the name is taken
        std::vector<W> personal; // the store after the dialog and the sheet's OK
        size_t listed;           // how often the preset group lists the typed name
    } const cases[] = {
        {kRename, u"A1", "Another favourite setting is already named \"A1\". Enter another name.",
         {u"A1", u"B3", u"Held"}, 1},
        {kRename, u"Held", "Another favourite setting is already named \"Held\". Enter another name.",
         {u"A1", u"B3", u"Held"}, 0}, // held back: not offered
        {kRename, u"Greyscale", nullptr, {u"A1", u"Greyscale", u"Held"}, 2}, // the shared factory favourite's name
        {kRename, u"C5", nullptr, {u"A1", u"C5", u"Held"}, 1},
        {kSave, u"A1", "A favourite setting named \"A1\" already exists.", {u"A1", u"B3", u"Held"}, 1},
        {kSave, u"Held", "A favourite setting named \"Held\" already exists.", {u"A1", u"B3", u"Held"}, 0},
        {kSave, u"Greyscale", nullptr, {u"A1", u"B3", u"Greyscale", u"Held"}, 2},
        {kImport, u"A1", "A favourite setting of this name already exists.", {u"A1", u"B3", u"Held"}, 1},
        {kImport, u"Greyscale", nullptr, {u"A1", u"B3", u"Greyscale", u"Held"}, 2},
    };
    const char *const kWays[] = {"rename", "Save", "Import"};
    // The file Import reads: the sample's colour favourite, exported here.
    std::ifstream in(PD_DATA_DIR "/easyset/STDCOLOR.ZSF", std::ios::binary);
    std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t lang = file.find("\r\nlanguage=");
    ASSERT_NE(lang, std::string::npos);
    file.replace(lang + 2, file.find("\r\n", lang + 2) - lang - 2, "language=\"EN\"");
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(kWays[c.way]) + " " + Narrow(c.typed));
        ASSERT_TRUE(prefsheet::InstallSamplePrinter());
        ASSERT_TRUE(prefsheet::InitialiseSamplePrinter());
        HANDLE h = prefsheet::OpenSamplePrinter();
        ASSERT_NE(h, nullptr);
        settingtest::PutFile((LPCWSTR)u"C:\\IMPORT.ZSF", file);
        EASYSETHEADER hdr;
        const W good = StoredStandardColour(h, &hdr);
        EASYSETLIST mine = {};
        ASSERT_TRUE(AppendEasySet(&mine, NamedPreset(hdr, u"A1", good), TRUE));
        ASSERT_TRUE(AppendEasySet(&mine, NamedPreset(hdr, u"B3", good), TRUE));
        // One held back: its text lacks a key its writer writes.
        W older = good;
        const size_t duplex = older.find(u"\r\nnDuplex=");
        ASSERT_NE(duplex, W::npos);
        older.erase(duplex, older.find(u"\r\n", duplex + 2) - duplex);
        ASSERT_TRUE(AppendEasySet(&mine, NamedPreset(hdr, u"Held", older), TRUE));
        ASSERT_TRUE(SavePersonalEasySets(&mine, Vendor(), Printer(), Driver()));
        ClearEasySetList(&mine);
        static const Case *s_case;
        static std::vector<PDMESSAGEBOXLOG> s_boxes;
        static std::vector<W> s_texts, s_offered;
        static W s_field;
        static bool s_stayed;
        s_case = &c;
        s_boxes.clear();
        s_texts.clear();
        s_offered.clear();
        s_field.clear();
        s_stayed = false;
        // The boxes shown since the last reset, then the name field as the
        // dialog keeps it after them.
        static auto s_read = [](HWND dlg, HWND name) {
            for (DWORD i = 0; i < PdGetMessageBoxCount(); i++) {
                PDMESSAGEBOXLOG b;
                if (PdGetMessageBox(i, &b)) {
                    s_boxes.push_back(b);
                    s_texts.push_back((const char16_t *)b.pText);
                }
            }
            s_stayed = IsWindow(dlg) && IsWindowVisible(dlg);
            WCHAR t[64] = {};
            if (s_stayed)
                GetWindowTextW(name, t, 64);
            s_field = (const char16_t *)t;
            PdMessageBoxReset();
        };
        static auto s_type = [](HWND field, const char16_t *text) {
            SetFocus(field);
            SendMessageW(field, EM_SETSEL, 0, -1);
            PdTestType((LPCWSTR)text);
        };
        prefsheet::Result r = OpenPreferences([](HWND sheet) {
            HWND page = prefsheet::ShowPage(sheet, u"Other");
            ASSERT_NE(page, nullptr);
            PdMessageBoxReset(); // the box naming the held favourite at the sheet's opening
            if (s_case->way == kSave) {
                // A change makes the settings "Untitled", which may be saved.
                PdTestClickControl(GetDlgItem(page, IDC_RECTOUTMODE));
                PdTestOnNextDialog(
                    [](HWND d, void *) {
                        if (IsDlgButtonChecked(d, IDC_SAVEEASY_SHARING) == BST_CHECKED)
                            PdTestClickControl(GetDlgItem(d, IDC_SAVEEASY_SHARING));
                        s_type(GetDlgItem(d, IDC_SAVEEASY_NAME_EDIT), s_case->typed);
                        PdTestClickControl(GetDlgItem(d, IDOK));
                        s_read(d, GetDlgItem(d, IDC_SAVEEASY_NAME_EDIT));
                        if (IsWindow(d))
                            PdTestClickControl(GetDlgItem(d, IDCANCEL));
                    },
                    nullptr);
                PdTestClickControl(GetDlgItem(page, IDC_EASYSETSAVE));
            } else {
                PdTestOnNextDialog(
                    [](HWND edit, void *) {
                        HWND list = GetDlgItem(edit, IDC_EDITEASY_NUM_LIST);
                        if (s_case->way == kImport) {
                            PdTestOnNextDialog(
                                [](HWND file, void *) {
                                    HWND panel = FindWindowExW(file, nullptr, nullptr, nullptr);
                                    while (panel && !GetDlgItem(panel, IDC_SAVEEASY_NAME_EDIT))
                                        panel = FindWindowExW(file, panel, nullptr, nullptr);
                                    ASSERT_NE(panel, nullptr);
                                    SetFocus(GetDlgItem(file, IDC_BBACKCOVER)); // the file-name field
                                    PdTestType((LPCWSTR)u"C:\\IMPORT.ZSF");
                                    s_type(GetDlgItem(panel, IDC_SAVEEASY_NAME_EDIT), s_case->typed);
                                    PdTestClickControl(GetDlgItem(file, IDOK));
                                    s_read(file, GetDlgItem(panel, IDC_SAVEEASY_NAME_EDIT));
                                    if (IsWindow(file))
                                        PdTestClickControl(GetDlgItem(file, IDCANCEL));
                                },
                                nullptr);
                            PdTestClickControl(GetDlgItem(edit, IDC_EDITEASY_IMPORT));
                        } else {
                            const int b3 = EditListIndex(edit, u"B3");
                            ASSERT_GE(b3, 0);
                            ASSERT_TRUE(PdTestPickListIndex(list, b3));
                            HWND name = GetDlgItem(edit, IDC_SAVEEASY_NAME_EDIT);
                            s_type(name, s_case->typed);
                            // Another row picked: the name is taken or refused.
                            ASSERT_TRUE(PdTestPickListIndex(list, EditListIndex(edit, u"A1")));
                            s_read(edit, name);
                            // The person stays on the favourite being renamed.
                            if (s_case->refusal) {
                                EXPECT_EQ((int)SendMessageW(list, LB_GETCURSEL, 0, 0), b3);
                            }
                        }
                        PdTestClickControl(GetDlgItem(edit, IDOK));
                        // A name still refused keeps the dialog open: it is
                        // left without storing.
                        if (IsWindow(edit))
                            PdTestClickControl(GetDlgItem(edit, IDCANCEL));
                    },
                    nullptr);
                PdTestClickControl(GetDlgItem(page, IDC_EASYSETEDIT));
            }
            HWND combo = GetDlgItem(page, IDC_EASYSETLIST);
            for (LRESULT i = 0, n = SendMessageW(combo, CB_GETCOUNT, 0, 0); i < n; i++) {
                WCHAR t[64] = {};
                SendMessageW(combo, CB_GETLBTEXT, (WPARAM)i, (LPARAM)t);
                s_offered.push_back((const char16_t *)t);
            }
            PdTestSheetPressButton(sheet, IDOK);
        });
        ASSERT_EQ(r.rc, IDOK);
        EXPECT_EQ((size_t)std::count(s_offered.begin(), s_offered.end(), W(c.typed)), c.listed);
        std::vector<W> once = s_offered;
        std::sort(once.begin(), once.end());
        once.erase(std::remove(once.begin(), once.end(), W(c.typed)), once.end());
        EXPECT_EQ(std::unique(once.begin(), once.end()), once.end()) << "a text listed twice";
        if (c.refusal) {
            ASSERT_EQ(s_texts.size(), 1u);
            const std::string box = Narrow(s_texts[0]);
            EXPECT_NE(box.find(c.refusal), std::string::npos) << box;
            EXPECT_EQ(box.find("Replace"), std::string::npos) << box;
            EXPECT_EQ(s_boxes[0].uType & (MB_TYPEMASK | MB_ICONMASK), (UINT)(MB_OK | MB_ICONWARNING));
            // The dialog stays, the name typed still in its field.
            EXPECT_TRUE(s_stayed);
            EXPECT_EQ(s_field, W(c.typed));
        } else {
            EXPECT_EQ(s_texts, std::vector<W>());
        }
        EASYSETLIST back = {};
        ASSERT_TRUE(LoadPersonalEasySets(Vendor(), Printer(), Driver(), &back));
        EXPECT_EQ(PresetNames(back), c.personal);
        ClearEasySetList(&back);
        ClosePrinter(h);
    }
}

// A personal and a shared favourite of one name (the administrator saved the
// shared "Office" after the person saved their own) are two favourites:
// Edit Favourites leaves either entry for the other and for a third without
// a word, takes OK and stores both under their name.  Renaming another personal
// favourite to that name is still refused, by the personal "Office".
TEST_F(PresetApply, APersonalAndASharedFavouriteOfOneNameCanBeLeftAndConfirmed)
{
    struct Case {
        const char *what;
        bool startPersonal;       // the "Office" chosen first
        const char16_t *typed;    // typed over A1's name, or null
        bool refused;
    } const cases[] = {
        {"the personal one left for the shared one, then for A1", true, nullptr, false},
        {"the shared one left for the personal one, then for A1", false, nullptr, false},
        {"A1 renamed to the pair's name", true, u"Office", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(prefsheet::InstallSamplePrinter());
        ASSERT_TRUE(prefsheet::InitialiseSamplePrinter());
        HANDLE h = prefsheet::OpenSamplePrinter();
        ASSERT_NE(h, nullptr);
        EASYSETHEADER hdr;
        const W good = StoredStandardColour(h, &hdr);
        EASYSETLIST shared = {};
        ASSERT_TRUE(LoadSharedEasySets(h, &shared));
        ASSERT_TRUE(AppendEasySet(&shared, NamedPreset(hdr, u"Office", good), FALSE));
        ASSERT_TRUE(SaveSharedEasySets(&shared, h));
        const std::vector<W> sharedBefore = PresetNames(shared);
        ClearEasySetList(&shared);
        EASYSETLIST mine = {};
        ASSERT_TRUE(AppendEasySet(&mine, NamedPreset(hdr, u"Office", good), TRUE));
        ASSERT_TRUE(AppendEasySet(&mine, NamedPreset(hdr, u"A1", good), TRUE));
        ASSERT_TRUE(SavePersonalEasySets(&mine, Vendor(), Printer(), Driver()));
        ClearEasySetList(&mine);
        static const Case *s_case;
        static std::vector<W> s_boxes, s_refusal;
        static std::vector<int> s_expected, s_selected;
        s_case = &c;
        s_boxes.clear();
        s_refusal.clear();
        s_expected.clear();
        s_selected.clear();
        prefsheet::Result r = OpenPreferences([](HWND sheet) {
            HWND page = prefsheet::ShowPage(sheet, u"Basic");
            ASSERT_NE(page, nullptr);
            PdTestOnNextDialog(
                [](HWND edit, void *) {
                    HWND list = GetDlgItem(edit, IDC_EDITEASY_NUM_LIST);
                    const int first = EditListIndex(edit, u"Office", s_case->startPersonal);
                    const int other = EditListIndex(edit, u"Office", !s_case->startPersonal);
                    const int a1 = EditListIndex(edit, u"A1", true);
                    ASSERT_GE(first, 0);
                    ASSERT_GE(other, 0);
                    ASSERT_GE(a1, 0);
                    PdMessageBoxReset();
                    if (s_case->typed) {
                        ASSERT_TRUE(PdTestPickListIndex(list, a1));
                        HWND name = GetDlgItem(edit, IDC_SAVEEASY_NAME_EDIT);
                        SetFocus(name);
                        SendMessageW(name, EM_SETSEL, 0, -1);
                        PdTestType((LPCWSTR)s_case->typed);
                        PdTestPickListIndex(list, first);
                        s_expected = {a1};
                        s_selected = {(int)SendMessageW(list, LB_GETCURSEL, 0, 0)};
                        s_refusal = BoxTexts();
                        // Named back, the dialog goes on.
                        SetFocus(name);
                        SendMessageW(name, EM_SETSEL, 0, -1);
                        PdTestType((LPCWSTR)u"A1");
                    } else {
                        for (int to : {first, other, a1}) {
                            PdTestPickListIndex(list, to);
                            s_expected.push_back(to);
                            s_selected.push_back((int)SendMessageW(list, LB_GETCURSEL, 0, 0));
                        }
                    }
                    // A comment for A1, which only the dialog's OK stores.
                    HWND comment = GetDlgItem(edit, IDC_COMMENT);
                    SetFocus(comment);
                    SendMessageW(comment, EM_SETSEL, 0, -1);
                    PdTestType((LPCWSTR)u"confirmed");
                    PdTestClickControl(GetDlgItem(edit, IDOK));
                    s_boxes = BoxTexts();
                    if (s_case->typed)
                        s_boxes.erase(s_boxes.begin(), s_boxes.begin() + s_refusal.size());
                    if (IsWindow(edit) && IsWindowVisible(edit))
                        PdTestClickControl(GetDlgItem(edit, IDCANCEL));
                },
                nullptr);
            PdMessageBoxReset(); // nothing held here, but the opening's boxes are not the dialog's
            PdTestClickControl(GetDlgItem(page, IDC_EASYSETEDIT));
            PdTestSheetPressButton(sheet, IDOK);
        });
        ASSERT_EQ(r.rc, IDOK);
        EXPECT_EQ(s_selected, s_expected) << "each entry is left as the person picks";
        EXPECT_EQ(s_boxes, std::vector<W>()) << "no box for a name nobody typed";
        if (c.refused) {
            ASSERT_EQ(s_refusal.size(), 1u);
            EXPECT_NE(Narrow(s_refusal[0]).find("Another favourite setting is already named \"Office\"."),
                      std::string::npos)
                << Narrow(s_refusal[0]);
        }
        EASYSETLIST back = {};
        ASSERT_TRUE(LoadPersonalEasySets(Vendor(), Printer(), Driver(), &back));
        EXPECT_EQ(PresetNames(back), (std::vector<W>{u"Office", u"A1"}));
        const EASYSETPRESET *a1 = FindEasySet(&back, (LPCWSTR)u"A1", TRUE);
        ASSERT_NE(a1, nullptr);
        EXPECT_EQ(W((const char16_t *)a1->Header.szComment), u"confirmed") << "OK took the list";
        ClearEasySetList(&back);
        ASSERT_TRUE(LoadSharedEasySets(h, &back));
        EXPECT_EQ(PresetNames(back), sharedBefore);
        ClearEasySetList(&back);
        ClosePrinter(h);
    }
}

// The favourite dialogs say "favourite" for a favourite setting wherever a
// person reads them: the captions and labels of Save, Edit, Options, Import
// and Export, the file type of the file dialogs, and one word, "Comment",
// for the comment in both Save and Edit.  No text says "Easy Set".
TEST_F(PresetApply, TheFavouriteDialogsSayFavourite)
{
    ASSERT_TRUE(prefsheet::InstallSamplePrinter());
    ASSERT_TRUE(prefsheet::InitialiseSamplePrinter());
    HANDLE h = prefsheet::OpenSamplePrinter();
    ASSERT_NE(h, nullptr);
    EASYSETHEADER hdr;
    const W good = StoredStandardColour(h, &hdr);
    EASYSETLIST mine = {};
    EASYSETPRESET *office = NamedPreset(hdr, u"Office", good);
    ASSERT_NE(office, nullptr);
    memcpy(office->Header.szComment, u"for the team", 26);
    ASSERT_TRUE(AppendEasySet(&mine, office, TRUE));
    ASSERT_TRUE(SavePersonalEasySets(&mine, Vendor(), Printer(), Driver()));
    ClearEasySetList(&mine);
    static std::map<std::string, std::vector<W>> s_shown;
    s_shown.clear();
    OpenPreferences([](HWND sheet) {
        HWND page = prefsheet::ShowPage(sheet, u"Basic");
        ASSERT_NE(page, nullptr);
        // Save, from settings that belong to no favourite.
        PdTestClickControl(GetDlgItem(page, IDC_LANDSCAPE));
        PdTestOnNextDialog(
            [](HWND save, void *) {
                s_shown["save"] = ShownTexts(save);
                PdTestClickControl(GetDlgItem(save, IDCANCEL));
            },
            nullptr);
        PdTestClickControl(GetDlgItem(page, IDC_EASYSETSAVE));
        PdTestOnNextDialog(
            [](HWND edit, void *) {
                ASSERT_TRUE(PdTestPickListIndex(GetDlgItem(edit, IDC_EDITEASY_NUM_LIST), EditListIndex(edit, u"Office")));
                s_shown["edit"] = ShownTexts(edit);
                for (const char *which : {"options", "export", "import"}) {
                    static std::string s_which;
                    s_which = which;
                    PdTestOnNextDialog(
                        [](HWND d, void *) {
                            s_shown[s_which] = ShownTexts(d);
                            PdTestClickControl(GetDlgItem(d, IDCANCEL));
                        },
                        nullptr);
                    const int button = s_which == "options"  ? IDC_EDITEASY_OPTION
                                       : s_which == "export" ? IDC_EDITEASY_EXPORT
                                                             : IDC_EDITEASY_IMPORT;
                    ASSERT_TRUE(PdTestClickControl(GetDlgItem(edit, button))) << s_which;
                }
                PdTestClickControl(GetDlgItem(edit, IDCANCEL));
            },
            nullptr);
        PdTestClickControl(GetDlgItem(page, IDC_EASYSETEDIT));
        PdTestSheetPressButton(sheet, IDCANCEL);
    });
    struct Situation {
        const char *dialog;
        std::vector<W> reads; // texts shown, each whole
    } const situations[] = {
        {"save", {u"Save Favourite", u"Name:", u"Comment:", u"Sharing"}},
        {"edit", {u"Edit Favourites", u"Favourite Settings", u"Name:", u"Comment:", u"Office", u"for the team"}},
        {"options",
         {u"Favourite Setting Options", u"Restore Items (The Items Below Can Be Selected)",
          u"Original Document Size, Orientation", u"Copies", u"Watermark [Text List Information]", u"Select All"}},
        {"export",
         {u"Export Favourite Setting", u"Name:", u"Comment:", u"Office", u"for the team",
          u"Favourites (*.ZSF)"}},
        {"import", {u"Import Favourite Setting", u"Name:", u"Comment:", u"Favourites (*.ZSF)"}},
    };
    for (const Situation &sit : situations) {
        SCOPED_TRACE(sit.dialog);
        const std::vector<W> &shown = s_shown[sit.dialog];
        ASSERT_FALSE(shown.empty()) << "the dialog was not shown";
        EXPECT_EQ(shown[0], sit.reads[0]) << "its caption";
        std::string all;
        for (const W &t : shown) {
            all += Narrow(t) + " | ";
            W lower = t;
            for (char16_t &ch : lower)
                ch = ch >= u'A' && ch <= u'Z' ? (char16_t)(ch + 32) : ch;
            EXPECT_EQ(lower.find(u"easy"), W::npos) << Narrow(t);
        }
        for (const W &r : sit.reads)
            EXPECT_TRUE(Shows(shown, r)) << Narrow(r) << " is not shown; shown: " << all;
    }
    ClosePrinter(h);
}

// Edit Favourites shows a favourite's comment whole (the sample's
// "Standard colour" takes two lines) and the settings viewer at least ten
// rows of a tab at once.
TEST_F(PresetApply, EditFavouritesShowsTheWholeCommentAndTenViewerRows)
{
    ASSERT_TRUE(prefsheet::InstallSamplePrinter());
    ASSERT_TRUE(prefsheet::InitialiseSamplePrinter());
    static int s_lines, s_roomLines, s_firstShown, s_rowsShown;
    s_lines = s_roomLines = s_firstShown = s_rowsShown = -1;
    OpenPreferences([](HWND sheet) {
        HWND page = prefsheet::ShowPage(sheet, u"Basic");
        ASSERT_NE(page, nullptr);
        PdTestOnNextDialog(
            [](HWND edit, void *) {
                const int at = EditListIndex(edit, u"Standard colour");
                ASSERT_GE(at, 0);
                ASSERT_TRUE(PdTestPickListIndex(GetDlgItem(edit, IDC_EDITEASY_NUM_LIST), at));
                PdTestPump();
                HWND comment = GetDlgItem(edit, IDC_COMMENT);
                s_lines = (int)SendMessageW(comment, EM_GETLINECOUNT, 0, 0);
                s_firstShown = (int)SendMessageW(comment, EM_GETFIRSTVISIBLELINE, 0, 0);
                HDC dc = GetDC(comment);
                HGDIOBJ old = SelectObject(dc, (HGDIOBJ)SendMessageW(comment, WM_GETFONT, 0, 0));
                TEXTMETRICW tm = {};
                GetTextMetricsW(dc, &tm);
                SelectObject(dc, old);
                ReleaseDC(comment, dc);
                RECT rc = {};
                GetClientRect(comment, &rc);
                s_roomLines = tm.tmHeight > 0 ? (int)rc.bottom / tm.tmHeight : 0;
                HWND viewer = GetDlgItem(edit, IDC_COMMENT_LIST);
                if (!IsWindowVisible(viewer))
                    PdTestClickControl(GetDlgItem(edit, IDC_SETTING_LIST));
                s_rowsShown = (int)SendMessageW(viewer, LVM_GETCOUNTPERPAGE, 0, 0);
                PdTestCaptureWindow(edit, STORES_PICTURE_DIR "/edit_favourites_comment.png");
                PdTestClickControl(GetDlgItem(edit, IDCANCEL));
            },
            nullptr);
        PdTestClickControl(GetDlgItem(page, IDC_EASYSETEDIT));
        PdTestSheetPressButton(sheet, IDCANCEL);
    });
    EXPECT_EQ(s_lines, 2) << "the sample's comment of Standard colour";
    EXPECT_EQ(s_firstShown, 0);
    EXPECT_GE(s_roomLines, s_lines) << "the comment field cuts its lines";
    EXPECT_GE(s_rowsShown, 10) << "the viewer shows too few rows";
}

// ---- a favourite file cut short ------------------------------------------------------

namespace {

struct CutRun {
    std::vector<W> importBoxes, pickBoxes;
    bool imported = false;
    W shown;
};

// Edit Favourites > Import of C:\CUT.ZSF (the name its header gives, or
// "Cut" typed when it gives none); OK when the favourite came in, then the
// favourite chosen in the group and the sheet's OK.
void ImportAndChooseCut(HWND sheet, CutRun *run)
{
    HWND page = prefsheet::ShowPage(sheet, u"Basic");
    ASSERT_NE(page, nullptr);
    static CutRun *s_run;
    s_run = run;
    PdTestOnNextDialog(
        [](HWND edit, void *) {
            PdTestOnNextDialog(
                [](HWND file, void *) {
                    HWND panel = FindWindowExW(file, nullptr, nullptr, nullptr);
                    for (; panel && !GetDlgItem(panel, IDC_SAVEEASY_NAME_EDIT);
                         panel = FindWindowExW(file, panel, nullptr, nullptr)) {
                    }
                    ASSERT_NE(panel, nullptr);
                    SetFocus(GetDlgItem(file, IDC_BBACKCOVER)); // the file-name field
                    PdTestType((LPCWSTR)u"C:\\CUT.ZSF");
                    if (GetWindowTextLengthW(GetDlgItem(panel, IDC_SAVEEASY_NAME_EDIT)) == 0) {
                        SetFocus(GetDlgItem(panel, IDC_SAVEEASY_NAME_EDIT));
                        PdTestType((LPCWSTR)u"Cut");
                    }
                    PdMessageBoxReset();
                    PdTestClickControl(GetDlgItem(file, IDOK));
                    for (DWORD i = 0; i < PdGetMessageBoxCount(); i++) {
                        PDMESSAGEBOXLOG b;
                        if (PdGetMessageBox(i, &b))
                            s_run->importBoxes.push_back(W((const char16_t *)b.pText));
                    }
                    if (IsWindow(file))
                        PdTestClickControl(GetDlgItem(file, IDCANCEL));
                },
                nullptr);
            PdTestClickControl(GetDlgItem(edit, IDC_EDITEASY_IMPORT));
            HWND list = GetDlgItem(edit, IDC_EDITEASY_NUM_LIST);
            s_run->imported = SendMessageW(list, LB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM)u"Cut") != LB_ERR;
            PdTestClickControl(GetDlgItem(edit, s_run->imported ? IDOK : IDCANCEL));
        },
        nullptr);
    PdTestClickControl(GetDlgItem(page, IDC_EASYSETEDIT));
    if (run->imported) {
        PdMessageBoxReset();
        PdTestPickComboText(GetDlgItem(page, IDC_EASYSETLIST), (LPCWSTR)u"Cut");
        for (DWORD i = 0; i < PdGetMessageBoxCount(); i++) {
            PDMESSAGEBOXLOG b;
            if (PdGetMessageBox(i, &b))
                run->pickBoxes.push_back(W((const char16_t *)b.pText));
        }
        WCHAR t[100] = {};
        GetWindowTextW(GetDlgItem(page, IDC_EASYSETLIST), t, 100);
        run->shown = (const char16_t *)t;
    }
    PdTestSheetPressButton(sheet, IDOK);
}

} // namespace

// The printer's own export of a favourite ("2-sided", which sets 2-sided
// printing), cut after its line ends and imported through Edit
// Favourites: each cut is refused with a box that names its line, or it
// comes in, is chosen without a word, and the sheet then stores the record
// the whole favourite makes and prints its job (a page with text, so that
// the fonts the favourite names show).  A favourite is written whole: a cut
// that lacks a key of its record is refused, whatever that key's 0 would
// mean.
TEST_F(PresetApply, AFavouriteFileCutAtAnyLineEndIsRefusedWithItsLineOrPrints)
{
    ASSERT_TRUE(prefsheet::InstallSamplePrinter());
    ASSERT_TRUE(prefsheet::InitialiseSamplePrinter());
    // Some two hundred sheets and jobs: the modules stay loaded between them.
    const prefsheet::DriverKeptLoaded kept;
    ASSERT_EQ(kept.Held(), 8u);
    PdSetPrinterAdmin(Printer(), FALSE);
    // The export, as a person makes it.
    OpenPreferences([](HWND sheet) {
        HWND page = prefsheet::ShowPage(sheet, u"Basic");
        ASSERT_NE(page, nullptr);
        PdTestOnNextDialog(
            [](HWND edit, void *) {
                HWND list = GetDlgItem(edit, IDC_EDITEASY_NUM_LIST);
                LRESULT at = SendMessageW(list, LB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM)u"2-sided");
                ASSERT_NE(at, LB_ERR);
                SendMessageW(list, LB_SETCURSEL, (WPARAM)at, 0);
                SendMessageW(edit, WM_COMMAND, MAKEWPARAM(IDC_EDITEASY_NUM_LIST, LBN_SELCHANGE), (LPARAM)list);
                PdTestQueueFileDialogAnswer((LPCWSTR)u"C:\\DUP.ZSF");
                PdTestClickControl(GetDlgItem(edit, IDC_EDITEASY_EXPORT));
                PdTestClickControl(GetDlgItem(edit, IDCANCEL));
            },
            nullptr);
        PdTestClickControl(GetDlgItem(page, IDC_EASYSETEDIT));
        PdTestSheetPressButton(sheet, IDCANCEL);
    });
    std::string file = settingtest::GetFile((LPCWSTR)u"C:\\DUP.ZSF");
    ASSERT_NE(file.find("\r\nnDuplex=2\r\n"), std::string::npos);
    const size_t name = file.find("\r\nname=\"2-sided\"");
    ASSERT_NE(name, std::string::npos);
    file.replace(name + 2, 14, "name=\"Cut\"");
    const size_t record = file.find("[OEMDEV]");
    std::vector<size_t> ends;
    for (size_t at = file.find("\r\n"); at != std::string::npos; at = file.find("\r\n", at + 2))
        ends.push_back(at + 2);
    int refused = 0, taken = 0;
    const size_t recordLine = (size_t)std::count(file.begin(), file.begin() + (ptrdiff_t)record, '\n');
    const size_t fonts = (size_t)std::count(file.begin(), file.begin() + (ptrdiff_t)file.find("\r\nnFontDownLoad="), '\n');
    auto print = [](const std::vector<BYTE> &devmode, std::string *why) {
        std::string job = prefsheet::PrintJob(devmode, u"cut", [](HDC hdc) {
            StartPage(hdc);
            TextOutW(hdc, 300, 300, (LPCWSTR)u"Sample document", 15);
            EndPage(hdc);
        }, why);
        // The driver's job id is new for every job.
        const std::string key = "DRIVERJOBID=\"";
        for (size_t at = job.find(key); at != std::string::npos; at = job.find(key, at + 1))
            for (size_t i = at + key.size(); i < job.size() && job[i] != '"'; i++)
                job[i] = 'x';
        return job;
    };
    // The whole favourite, imported and chosen the same way.
    std::string whole, why;
    std::vector<BYTE> wholeDevmode;
    {
        settingtest::PutFile((LPCWSTR)u"C:\\CUT.ZSF", file);
        CutRun run;
        prefsheet::Result r = OpenPreferences([&](HWND sheet) { ImportAndChooseCut(sheet, &run); });
        ASSERT_EQ(r.rc, IDOK);
        ASSERT_TRUE(run.imported);
        wholeDevmode = r.devmode;
        whole = print(r.devmode, &why);
        ASSERT_FALSE(whole.empty()) << why;
    }
    for (size_t n = 0; n < ends.size(); n++) {
        // Every line end up to twenty lines into the record, every fifth,
        // every one around the font keys and the last ones (each cut is a
        // sheet opened twice over).
        if (n > recordLine + 20 && n % 5 && n + 3 < ends.size() && (n + 5 < fonts || n > fonts + 5))
            continue;
        const std::string cut = file.substr(0, ends[n]);
        SCOPED_TRACE("cut after line " + std::to_string(n + 1));
        settingtest::PutFile((LPCWSTR)u"C:\\CUT.ZSF", cut);
        // No favourite of that name is left from the cut before.
        EASYSETLIST none = {};
        ASSERT_TRUE(SavePersonalEasySets(&none, Vendor(), Printer(), Driver()));
        CutRun run;
        prefsheet::Result r = OpenPreferences([&](HWND sheet) { ImportAndChooseCut(sheet, &run); });
        ASSERT_EQ(r.rc, IDOK);
        if (!run.imported) {
            refused++;
            ASSERT_EQ(run.importBoxes.size(), 1u);
            const std::string box = Narrow(run.importBoxes[0]);
            // Once the record's section has begun, the box names a line.
            if (ends[n] > record + 10) {
                EXPECT_NE(box.find("\nline "), std::string::npos) << box;
            }
            continue;
        }
        taken++;
        EXPECT_TRUE(run.importBoxes.empty()) << Narrow(run.importBoxes[0]);
        EXPECT_TRUE(run.pickBoxes.empty()) << Narrow(run.pickBoxes[0]);
        EXPECT_EQ(run.shown, u"Cut");
        SETTINGFAULT fault;
        EXPECT_TRUE(CheckDevModeForPrinting((const DEVMODEW *)r.devmode.data(), r.devmode.size(),
                                            PdModule()->Model.pFeatureSet, &fault))
            << fault.szMsg;
        std::set<std::string> changed = prefsheet::ChangedOemFields(((const OEMDEVMODE *)wholeDevmode.data())->oem,
                                                                    ((const OEMDEVMODE *)r.devmode.data())->oem);
        changed.erase("dwCheckSum");
        EXPECT_EQ(changed, std::set<std::string>());
        const std::string job = print(r.devmode, &why);
        EXPECT_FALSE(job.empty()) << why;
        EXPECT_TRUE(job == whole) << "the job differs from the whole favourite's";
    }
    // Both happen: a cut inside the record is refused, the cuts after it
    // are taken.
    EXPECT_GT(refused, 0);
    EXPECT_GT(taken, 0);
}

}  // namespace esapply_test
