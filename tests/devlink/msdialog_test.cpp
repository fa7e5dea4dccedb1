// The middle-server dialog as a person meets it: built from the cached set,
// answered through the test API, confirmed or cancelled; and its template
// read back whole by the dialog manager.
#include "lnkfixture.h"
#include "auth/msdialog.h"
#include "pdplat/testapi_controls.h"

#include <functional>
#include <iterator>
#include <memory>
#include "res/pdresid.h"

namespace {

class MsDialog : public DevLink {
protected:
    void SetUp() override
    {
        DevLink::SetUp();
        PdTestDialogReset();
        oem_.reset(new OEMDEV());
        memset(oem_.get(), 0, sizeof(OEMDEV));
        oem_->nUserType = 1;
    }
    void TearDown() override
    {
        PdTestDialogReset();
        DevLink::TearDown();
    }
    // A set of one text (required), one number, one two-way choice, one date
    // and time, one static text and a list of three entries.
    static std::vector<BYTE> MixedSet()
    {
        std::vector<BYTE> s(CIX_BYTES);
        strcpy((char *)s.data() + CIX_LANGUAGE, "En");
        strcpy((char *)s.data() + CIX_INTERIM, "SCREEN7");
        auto item = [&](int i, BYTE kind, const char *label, const char *ctrl, BYTE rule) {
            BYTE *it = s.data() + CIX_ITEMS + i * CIX_ITEM_BYTES;
            it[CII_KIND] = kind;
            strcpy((char *)it + CII_LABEL, label);
            strcpy((char *)it + CII_CTRLID, ctrl);
            it[CII_DISPLAY] = 1;
            it[CII_INPUT] = rule;
            return it;
        };
        BYTE *it = item(0, 1, "Account", "acct", 3);
        it[CII_K1_STYLE] = 1;
        it[CII_K1_CLASS] = 3;
        it = item(1, 2, "Copies", "copies", 0);
        it[CII_K2_STYLE] = 1;
        LONG seven = 7;
        memcpy(it + CII_K2_DEFAULT, &seven, 4);
        it = item(2, 3, "Colour", "colour", 0);
        it[CII_K3_DEFAULT] = 1;
        strcpy((char *)it + CII_K3_FIRST, "Yes");
        strcpy((char *)it + CII_K3_SECOND, "No");
        it = item(3, 4, "Release at", "when", 0);
        SHORT year = 2026;
        memcpy(it + CII_K4_YEAR, &year, 2);
        strcpy((char *)it + CII_K4_FIELDS, "5");
        strcpy((char *)it + CII_K4_FIELDS + 8, "17");
        strcpy((char *)it + CII_K4_FIELDS + 16, "9");
        strcpy((char *)it + CII_K4_FIELDS + 24, "30");
        strcpy((char *)it + CII_K4_ZONEH, "-9");
        strcpy((char *)it + CII_K4_ZONEM, "20");
        it[CII_K4_SHOWN] = 4;
        it = item(4, 5, "Answer every question.", "note", 0);
        strcpy((char *)it + CII_K5_TEXT, "note text");
        it = item(5, 6, "Tray", "tray", 0);
        it[CII_K6_COUNT] = 3;
        const char *vals[3] = {"t1", "t2", "t3"}, *texts[3] = {"Upper tray", "Lower tray", "Bypass"};
        for (int e = 0; e < 3; e++) {
            strcpy((char *)it + CII_K6_ENTRIES + e * CII_ENTRY_BYTES, vals[e]);
            strcpy((char *)it + CII_K6_ENTRIES + e * CII_ENTRY_BYTES + CII_ENTRY_TEXT, texts[e]);
        }
        strcpy((char *)it + CII_K6_DEFAULT, "T2");
        WORD n = 6;
        memcpy(s.data() + CIX_COUNT, &n, 2);
        return s;
    }
    // Opens the dialog with a script run once it is shown.
    INT_PTR Run(std::function<void(HWND)> script)
    {
        static std::function<void(HWND)> *pending;
        pending = &script;
        PdTestOnNextDialog([](HWND h, void *) { (*pending)(h); }, nullptr);
        return ShowMiddleServerAuthenticDlg(NULL, oem_.get(), nullptr, h_);
    }
    static void TypeInto(HWND hDlg, LONG id, const char16_t *text)
    {
        HWND e = GetDlgItem(hDlg, id);
        ASSERT_NE(e, nullptr) << id;
        PdTestClickControl(e);
        PdTestKey(VK_END, 0);
        for (int i = 0; i < 8; i++)
            PdTestKey(VK_BACK, 0);
        PdTestType(text);
    }
    static std::string Dump(HWND h)
    {
        std::vector<char> buf(65536);
        PdTestDumpWindowTree(h, buf.data(), (DWORD)buf.size());
        return buf.data();
    }
    BYTE *Answer(int i) { return (BYTE *)&oem_->MSAuthInput.Item[i]; }
    std::unique_ptr<OEMDEV> oem_;
};

// The template of a mixed set: sized from its texts, read back by the dialog
// manager with every control in place.
TEST_F(MsDialog, TemplateReadBackWhole)
{
    std::vector<BYTE> set = MixedSet();
    std::vector<MSNODE> nodes;
    BuildMiddleServerNodes(set.data(), &nodes);
    ASSERT_EQ(nodes.size(), 6u);
    EXPECT_EQ(nodes[0].nInputId, MSDLG_TEXT_FIRST);
    EXPECT_EQ(nodes[0].nLabelId, 1000);
    EXPECT_EQ(nodes[0].label, WStr(u"Account *"));
    EXPECT_EQ(nodes[1].nInputId, MSDLG_NUMBER_FIRST);
    EXPECT_EQ(nodes[2].nInputId, MSDLG_CHOICE_FIRST);
    EXPECT_EQ(nodes[2].nGroupId, 1003);
    EXPECT_EQ(nodes[3].nInputId, MSDLG_DATE_FIRST);
    EXPECT_EQ(nodes[3].nLabelId, 1004);
    EXPECT_EQ(nodes[3].nGroupId, 1008);
    EXPECT_EQ(nodes[4].nInputId, 0);
    EXPECT_EQ(nodes[5].nInputId, MSDLG_LIST_FIRST);
    EXPECT_EQ(nodes[5].nLabelId, 1010);

    DWORD cb = 0;
    HGLOBAL t = BuildMiddleServerTemplate(nodes, &cb);
    ASSERT_NE(t, nullptr);
    // The fixed part alone (caption, font, "Public user", OK, "CANCEL") is
    // larger than the 94 bytes a count of controls would allow.
    EXPECT_GT(cb, 94u + 210u * 0u);
    EXPECT_EQ(GlobalSize(t), (SIZE_T)cb);
    WORD count;
    memcpy(&count, (BYTE *)t + 8, 2);
    EXPECT_EQ(count, 1 + 2 + 2 + 4 + 12 + 1 + 2 + 2);
    // The same bytes are opened on a real dialog manager by the wine test
    // (data/rdlg/msdialog-mixed.dlgt; PD_UPDATE_REFERENCE=1 rewrites it).
    {
        const std::string ref = PD_SOURCE_DIR "/data/rdlg/msdialog-mixed.dlgt";
        std::string built((const char *)t, cb);
        if (getenv("PD_UPDATE_REFERENCE"))
            std::ofstream(ref, std::ios::binary) << built;
        std::ifstream in(ref, std::ios::binary);
        std::string stored((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_TRUE(stored == built) << "the wine test's copy of the template is out of date";
    }
    // A copy of exactly that size: any read past it is caught.
    std::unique_ptr<BYTE[]> exact(new BYTE[cb]);
    memcpy(exact.get(), (BYTE *)t, cb);
    GlobalFree(t);
    HWND h = CreateDialogIndirectParamW(PdModuleHandle(), (LPCDLGTEMPLATEW)exact.get(), NULL,
                                        [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return FALSE; }, 0);
    ASSERT_NE(h, nullptr);
    int children = 0;
    for (HWND c = GetWindow(h, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        children++;
    EXPECT_EQ(children, count);
    for (LONG id : {MSDLG_PUBLICUSER, IDOK, IDCANCEL, IDC_PAPERSIZE, MSDLG_TEXT_FIRST, MSDLG_NUMBER_FIRST, MSDLG_CHOICE_FIRST,
                    MSDLG_CHOICE_FIRST + 1, MSDLG_DATE_FIRST, MSDLG_DATE_FIRST + 6, IDC_TONERSAVE, MSDLG_LIST_FIRST})
        EXPECT_NE(GetDlgItem(h, id), nullptr) << id;
    WCHAR text[32] = {};
    GetDlgItemTextW(h, IDCANCEL, text, 32);
    EXPECT_EQ(WStr(text), WStr(u"CANCEL"));
    GetWindowTextW(h, text, 32);
    EXPECT_EQ(WStr(text), WStr(u"???"));
    DestroyWindow(h);
}

TEST_F(MsDialog, AnsweredAndConfirmed)
{
    std::vector<BYTE> set = MixedSet();
    SaveControlInfo(h_, 7, set.data());
    INT_PTR r = Run([&](HWND d) {
        std::string tree = Dump(d);
        EXPECT_NE(tree.find("Account *"), std::string::npos);
        PdTestCaptureWindow(d, DEVLINK_OUT "/msdialog.png");
        // The defaults are shown: number 7, first choice, offset minutes 30.
        WCHAR buf[16];
        GetDlgItemTextW(d, MSDLG_NUMBER_FIRST, buf, 16);
        EXPECT_EQ(WStr(buf), WStr(u"7"));
        EXPECT_EQ(IsDlgButtonChecked(d, MSDLG_CHOICE_FIRST), (UINT)BST_CHECKED);
        GetDlgItemTextW(d, MSDLG_DATE_FIRST + 6, buf, 16);
        EXPECT_EQ(WStr(buf), WStr(u"30"));
        // The list shows the default's entry (value compared without case).
        EXPECT_EQ(SendDlgItemMessageW(d, MSDLG_LIST_FIRST, CB_GETCURSEL, 0, 0), 1);
        // The required text left empty: OK is refused with the warning.
        PdTestClickControl(GetDlgItem(d, IDOK));
        EXPECT_EQ(PdGetMessageBoxCount(), 1u);
        TypeInto(d, MSDLG_TEXT_FIRST, u"Acct42");
        TypeInto(d, MSDLG_NUMBER_FIRST, u"");
        TypeInto(d, MSDLG_DATE_FIRST + 1, u"13");
        TypeInto(d, MSDLG_DATE_FIRST + 6, u"50");
        PdTestClickControl(GetDlgItem(d, MSDLG_CHOICE_FIRST + 1));
        PdTestPickComboIndex(GetDlgItem(d, MSDLG_LIST_FIRST), 2);
        PdTestClickControl(GetDlgItem(d, IDOK));
    });
    EXPECT_EQ(r, 1);
    EXPECT_EQ(oem_->MSAuthInput.nSettingId, 7);
    EXPECT_EQ(oem_->MSAuthInput.nItemCount, 6);
    EXPECT_STREQ(oem_->MSAuthInput.szInterimScreenId, "SCREEN7");
    EXPECT_EQ(oem_->nUserType, 1);
    EXPECT_EQ(ReadMiddleServerAnswer(h_, Answer(0), 0), "Acct42");
    EXPECT_EQ(ReadMiddleServerAnswer(h_, Answer(1), 0), "7");  // empty, rule 0: the default
    EXPECT_EQ(ReadMiddleServerAnswer(h_, Answer(2), 0), "0");
    EXPECT_EQ(ReadMiddleServerAnswer(h_, Answer(3), 1), "12");  // month 13 clamped
    EXPECT_EQ(ReadMiddleServerAnswer(h_, Answer(3), 6), "0");   // offset minutes 50
    EXPECT_EQ(ReadMiddleServerAnswer(h_, Answer(5), 0), "t3");
    // Stored enciphered only.
    std::string raw((const char *)&oem_->MSAuthInput, sizeof(MSAUTHINPUT));
    EXPECT_EQ(raw.find("Acct42"), std::string::npos);
    HKEY key;
    ASSERT_TRUE(OpenMiddleServerKey(h_, &key));
    DWORD flag = 0, cb = 4, type;
    EXPECT_EQ(RegQueryValueExW(key, u"ResetFlag", NULL, &type, (BYTE *)&flag, &cb), (LONG)ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_EQ(flag, 1u);
}

TEST_F(MsDialog, CancelPublicUserAndRefusals)
{
    std::vector<BYTE> set = MixedSet();
    SaveControlInfo(h_, 7, set.data());
    std::vector<BYTE> before((BYTE *)oem_.get(), (BYTE *)oem_.get() + sizeof(OEMDEV));
    // Ticking "Public user" with the required text empty is refused; Cancel
    // after typing leaves the record as it was.
    INT_PTR r = Run([&](HWND d) {
        PdTestClickControl(GetDlgItem(d, MSDLG_PUBLICUSER));
        EXPECT_EQ(IsDlgButtonChecked(d, MSDLG_PUBLICUSER), (UINT)BST_UNCHECKED);
        EXPECT_EQ(PdGetMessageBoxCount(), 1u);
        TypeInto(d, MSDLG_TEXT_FIRST, u"x");
        PdTestClickControl(GetDlgItem(d, MSDLG_PUBLICUSER));
        EXPECT_EQ(IsDlgButtonChecked(d, MSDLG_PUBLICUSER), (UINT)BST_CHECKED);
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, MSDLG_TEXT_FIRST)));
        PdTestClickControl(GetDlgItem(d, IDCANCEL));
    });
    EXPECT_EQ(r, 2);
    EXPECT_EQ(memcmp(before.data(), oem_.get(), sizeof(OEMDEV)), 0);

    // More than ten items: no dialog.
    WORD eleven = 11;
    memcpy(set.data() + CIX_COUNT, &eleven, 2);
    SaveControlInfo(h_, 7, set.data());
    DWORD modal = PdTestGetModalCount();
    EXPECT_EQ(ShowMiddleServerAuthenticDlg(NULL, oem_.get(), nullptr, h_), 2);
    EXPECT_EQ(PdTestGetModalCount(), modal);

    // No cache: the message, no dialog.
    DeleteControlInfo(h_);
    PdMessageBoxReset();
    EXPECT_EQ(ShowMiddleServerAuthenticDlg(NULL, oem_.get(), nullptr, h_), 2);
    EXPECT_EQ(PdTestGetModalCount(), modal);
    EXPECT_EQ(PdGetMessageBoxCount(), 1u);
}

}  // namespace
