// The colour-setting dialogs run from a host dialog that offers every
// message to the device hook first, as the host contract asks; a person
// picks entries, clicks boxes and buttons.  The stand-in PDUIPROC answers
// the constraint check as each test sets.
#include "ddfixture.h"
#include "colordlg.h"
#include "iface/pddevdep_iface.h"
#include "pdplat/testapi.h"
#include "pdplat/testapi_controls.h"
#include "ui/hostsheet.h"

#include <string.h>
#include "res/pdresid.h"

namespace {

UINT g_template;
int g_hostClicks;

// The host: the hook first; Manage Profiles and Download Manager are its own.
INT_PTR CALLBACK ColourHost(HWND h, UINT m, WPARAM w, LPARAM l)
{
    BOOL handled = FALSE;
    INT_PTR r = DDProc_DlgProc(g_template, h, m, w, l, &handled);
    if (handled)
        return r;
    if (m == WM_COMMAND && (LOWORD(w) == 1528 || LOWORD(w) == 1393)) {
        g_hostClicks++;
        return TRUE;
    }
    return FALSE;
}

class ColourDialogTest : public DDDialogTest {
protected:
    // Opens template tmpl over the sheet; the script runs once the dialog
    // is shown and ends it.  Answers the dialog's end value.
    INT_PTR Run(UINT tmpl, TestSheet &sheet, std::function<void(HWND)> script)
    {
        g_template = tmpl;
        g_hostClicks = 0;
        static std::function<void(HWND)> *pending;
        pending = &script;
        bool ran = false;
        PdTestOnNextDialog(
            [](HWND h, void *p) {
                *(bool *)p = true;
                (*pending)(h);
            },
            &ran);
        INT_PTR r = DialogBoxParamW(DDProcDlgResModule(), MAKEINTRESOURCEW(tmpl), NULL, ColourHost,
                                    (LPARAM)sheet.Ctx());
        EXPECT_TRUE(ran);
        return r;
    }
    static void Pick(HWND h, int id, int index) { PdTestPickComboIndex(GetDlgItem(h, id), index); }
    static void Click(HWND h, int id) { PdTestClickControl(GetDlgItem(h, id)); }
    static ULONG_PTR LastHelpContext()
    {
        DWORD n = PdGetShellCallCount();
        PDSHELLCALL c = {};
        return n && PdGetShellCall(n - 1, &c) ? c.dwData : 0;
    }
};

// ---- opening --------------------------------------------------------------------------

TEST_F(ColourDialogTest, Template123TakesItsProcedureFromTheColourDialogType)
{
    struct Case {
        LONG type;
        ULONG_PTR help;
        bool labelsFollowPermission;
    } cases[] = {{3, 6621, false}, {1, 6600, true}, {0, 6600, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        Features()->caps.nDlg_ColorSetting = c.type;
        TestSheet sheet(FALSE);
        PdShellReset();
        Run(123, sheet, [&](HWND h) {
            // A sheet the user may not change: the combos, radio buttons and
            // Default are off; the first procedure leaves labels and groups.
            for (int id : {IDC_RGB_SOURCE, IDC_IMAGE_COLOR_MATCHING, IDC_IMAGE_GRAY_TREATMENT, IDC_IMAGE_HALFTONE, IDC_TEXT_RGB_SOURCE, IDC_TEXT_COLOR_MATCHING, IDC_TEXT_GRAY_TREATMENT, IDC_TEXT_HALFTONE, IDC_GRAPHICS_SAME_AS_IMAGE, IDC_GRAPHICS_SAME_AS_TEXT, IDC_DEFAULT})
                EXPECT_FALSE(Enabled(h, id)) << id;
            EXPECT_EQ(Enabled(h, 1502), !c.labelsFollowPermission);
            EXPECT_EQ(Enabled(h, 1501), !c.labelsFollowPermission);
            EXPECT_TRUE(Enabled(h, IDOK));
            Click(h, 9);
            EXPECT_EQ(LastHelpContext(), c.help);
            Click(h, IDCANCEL);
        });
    }
}

TEST_F(ColourDialogTest, OpeningSavesTheRecordBindsTheHelpersAndShowsTheStoredChoices)
{
    TestSheet sheet;
    OEMDEV *oem = sheet.Oem();
    oem->ColorImage.nColorChg = 1;
    oem->ColorChar.nMkBlack = 2;
    // The description's text halftone (Detail): this module's own record
    // template keeps the built-in UltraDetail, which the lists do not offer.
    oem->ColorChar.nScreen = 1;
    oem->nColorGraphics = 1;
    memset(&sheet.State()->SavedOEMDev, 0xAB, sizeof(OEMDEV));
    FakeUi()->nConstraintCalls = FakeUi()->nHintCalls = FakeUi()->nTextCalls = 0;
    Run(2508, sheet, [&](HWND h) {
        EXPECT_EQ(Bytes(&sheet.State()->SavedOEMDev, sizeof(OEMDEV)), Bytes(oem, sizeof(OEMDEV)));
        EXPECT_EQ(FakeUi()->nTextCalls, 2);
        // Once at opening and once when the dialog became active.
        EXPECT_EQ(FakeUi()->nConstraintCalls, 2);
        EXPECT_EQ(FakeUi()->nLastHintId, 125);
        EXPECT_EQ(ComboData(h, 1354, ComboSel(h, 1354)), 1);
        EXPECT_EQ(ComboData(h, 1334, ComboSel(h, 1334)), 2);
        // Every list of the dialog shows a choice.
        for (int id : {IDC_RGBPROF, IDC_IMAGE_COLOR_MATCHING, IDC_IMAGE_GRAY_TREATMENT, IDC_IMAGE_HALFTONE, IDC_TEXT_COLOR_MATCHING, IDC_TEXT_GRAY_TREATMENT, IDC_TEXT_HALFTONE})
            EXPECT_GE(ComboSel(h, id), 0) << id;
        EXPECT_EQ(ComboData(h, 1330, ComboSel(h, 1330)), 1);
        EXPECT_EQ(IsDlgButtonChecked(h, IDC_GRAPHICS_SAME_AS_IMAGE), BST_CHECKED);
        EXPECT_EQ(IsDlgButtonChecked(h, IDC_GRAPHICS_SAME_AS_TEXT), BST_UNCHECKED);
        EXPECT_TRUE(PdTestCaptureWindow(h, DDCOLOR_PICTURES "/colour_2508.png"));
        Click(h, IDCANCEL);
    });
}

TEST_F(ColourDialogTest, TheCoreLayoutShowsTheShortRgbListsAndTheSimulationProfiles)
{
    TestSheet sheet;
    sheet.SetProfiles(0, {Profile(u"a", u"A"), Profile(u"b", u"B"), Profile(u"c", u"C")});
    sheet.SetProfiles(1, {Profile(u"swop2", u"SW2"), Profile(u"", u"Plain")});
    Run(124, sheet, [&](HWND h) {
        EXPECT_EQ(ComboCount(h, 1504), 2);
        EXPECT_EQ(ComboCount(h, 1509), 2);
        int builtin = 0;
        for (const OPTROW144 *r = DDProcTables()->Colour[DDCOLOR_SIMULATION]; r->szKeyword[0]; r++)
            builtin++;
        ASSERT_EQ(ComboCount(h, 1524), builtin + 2);
        EXPECT_EQ(ComboData(h, 1524, builtin), 128);
        EXPECT_EQ(ComboText(h, 1524, builtin), u"SW2 (swop2) ");
        EXPECT_EQ(ComboText(h, 1524, builtin + 1), u"Plain ");
        Click(h, IDCANCEL);
    });
}

TEST_F(ColourDialogTest, ThePlugInLayoutShowsTheLongRgbListsWithTheSheetsProfiles)
{
    std::vector<BYTE> doc(sizeof(HOSTDOCSHEET));
    HOSTDOCSHEET *d = (HOSTDOCSHEET *)doc.data();
    HOSTUIPSPARAM uips = {};
    OEMDEV oem;
    memcpy(&oem, &PdModule()->Model.Template, sizeof oem);
    d->byLayout = 1;
    d->byKind = HOSTSHEET_DOCUMENT;
    d->pUips = &uips;
    uips.pPrivateDM = &oem;
    std::vector<PROFINFO> rgb = {Profile(u"Adobe", u"ADB", 0)};
    d->Work.pRgbProfiles = (BYTE *)rgb.data();
    d->Work.nRgbProfiles = 1;
    PAGECTX ctx = {};
    ctx.lParam = (LPARAM)d;
    int longRows = 0;
    for (const OPTROW144 *r = DDProcTables()->Colour[DDCOLOR_IMG_RGBPROF]; r->szKeyword[0]; r++)
        longRows++;
    // The host's permission flag of the document sheet: read-only first.
    struct Visit {
        int rows;
        bool readOnly;
    } v{longRows, true};
    for (DWORD flags : {(DWORD)HOSTFLAG_DOC_NOPERMISSION, 0u}) {
        uips.dwFlags = flags;
        v.readOnly = flags != 0;
        g_template = 124;
        PdTestOnNextDialog(
            [](HWND h, void *p) {
                Visit *v = (Visit *)p;
                EXPECT_EQ(ComboCount(h, 1504), v->rows + 1);
                EXPECT_EQ(ComboData(h, 1504, v->rows), 256);
                EXPECT_EQ(Enabled(h, 1504), !v->readOnly);
                if (!v->readOnly)
                    PdTestPickComboIndex(GetDlgItem(h, IDC_RGB_SOURCE), v->rows);
                PdTestClickControl(GetDlgItem(h, IDOK));
            },
            &v);
        DialogBoxParamW(DDProcDlgResModule(), MAKEINTRESOURCEW(124), NULL, ColourHost, (LPARAM)&ctx);
    }
    EXPECT_EQ(oem.nImageRGBColor, 256);
    EXPECT_EQ(std::u16string(oem.ImageRGBSc.szDownloadName), u"ADB");
}

// ---- profile choices ---------------------------------------------------------------------

TEST_F(ColourDialogTest, ProfileChoicesAreFoundAgainByTheirDownloadName)
{
    TestSheet sheet;
    sheet.SetProfiles(1, {Profile(u"Press", u"PRESS")});
    sheet.SetProfiles(2, {Profile(u"d0", u"D0"), Profile(u"d1", u"D1"), Profile(u"d2", u"D2")});
    OEMDEV *oem = sheet.Oem();
    oem->nSimProfileMode = 130;
    oem->SimProfile = Profile(u"Press", u"press");
    oem->nImageDestColor = 128;
    oem->ImageDestSc = Profile(u"x", u"d2");
    oem->nCharDestColor = 128;
    oem->CharDestSc = Profile(u"gone", u"GONE");
    Run(128, sheet, [&](HWND h) {
        int builtinSim = ComboCount(h, 1524) - 1;
        EXPECT_EQ(ComboSel(h, 1524), builtinSim);
        EXPECT_EQ(oem->nSimProfileMode, 130) << "kept until stored";
        EXPECT_EQ(ComboSel(h, 1599), 3);
        // A profile that is gone falls back to the automatic entry at once.
        EXPECT_EQ(ComboSel(h, 1592), 0);
        EXPECT_EQ(oem->nCharDestColor, 0);
        EXPECT_EQ(Bytes(&oem->CharDestSc, sizeof(PROFINFO)), std::vector<BYTE>(sizeof(PROFINFO), 0));
        Click(h, IDOK);
    });
    EXPECT_EQ(oem->nSimProfileMode, 128);
    EXPECT_EQ(std::u16string(oem->SimProfile.szDownloadName), u"PRESS");
    EXPECT_EQ(oem->nImageDestColor, 128);
    EXPECT_EQ(std::u16string(oem->ImageDestSc.szDownloadName), u"D2");
}

TEST_F(ColourDialogTest, TheRefreshMessageRefillsAndDropsARemovedProfile)
{
    TestSheet sheet;
    sheet.SetProfiles(2, {Profile(u"d0", u"D0"), Profile(u"d1", u"D1")});
    OEMDEV *oem = sheet.Oem();
    oem->nCharDestColor = 128;
    oem->CharDestSc = Profile(u"d1", u"D1");
    Run(128, sheet, [&](HWND h) {
        EXPECT_EQ(ComboSel(h, 1592), 2);
        sheet.SetProfiles(2, {Profile(u"d0", u"D0")});
        SendMessageW(h, WM_COLORDLG_REFRESH, 0, 0);
        EXPECT_EQ(ComboCount(h, 1592), 2);
        EXPECT_EQ(ComboSel(h, 1592), 0);
        EXPECT_EQ(oem->nCharDestColor, 0);
        EXPECT_EQ(oem->CharDestSc.szDownloadName[0], 0);
        Click(h, IDCANCEL);
    });
}

TEST_F(ColourDialogTest, ManageProfilesAndDownloadManagerAreTheHostsAndOffWithoutTheManager)
{
    TestSheet sheet;
    FakeUi()->bDLManager = FALSE;
    Run(2507, sheet, [&](HWND h) {
        EXPECT_FALSE(Enabled(h, 1393));
        Click(h, 1528);
        EXPECT_EQ(g_hostClicks, 1);
        Click(h, IDCANCEL);
    });
    FakeUi()->bDLManager = TRUE;
    Run(122, sheet, [&](HWND h) {
        EXPECT_TRUE(Enabled(h, 1393));
        Click(h, 1393);
        EXPECT_EQ(g_hostClicks, 1);
        Click(h, IDCANCEL);
    });
}

// ---- changes, OK, Cancel, Default ---------------------------------------------------------------

TEST_F(ColourDialogTest, ARefusedChangeIsTakenBackWithItsProfileRecord)
{
    struct Case {
        LONG result;
        bool kept;
    } cases[] = {{100, false}, {101, false}, {199, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.result);
        TestSheet sheet;
        sheet.SetProfiles(2, {Profile(u"d0", u"D0")});
        FakeUi()->nRefuseCtrl = 1599;
        FakeUi()->nRefuseResult = c.result;
        OEMDEV *oem = sheet.Oem();
        Run(128, sheet, [&](HWND h) {
            Pick(h, 1599, 1);
            EXPECT_EQ(FakeUi()->nLastConstraintCtrl, 1599);
            EXPECT_EQ(oem->nImageDestColor, c.kept ? 128 : 0);
            EXPECT_EQ(oem->ImageDestSc.szDownloadName[0], c.kept ? u'D' : 0);
            EXPECT_EQ(ComboSel(h, 1599), c.kept ? 1 : 0);
            Click(h, IDCANCEL);
        });
    }
}

TEST_F(ColourDialogTest, CancelPutsBackTheRecordByteForByte)
{
    TestSheet sheet;
    sheet.SetProfiles(1, {Profile(u"s", u"S")});
    std::vector<BYTE> before = Bytes(sheet.Oem(), sizeof(OEMDEV));
    EXPECT_EQ(Run(128, sheet,
                  [&](HWND h) {
                      Pick(h, 1354, 0);
                      Pick(h, 1524, ComboCount(h, 1524) - 1);
                      Pick(h, 1330, 1);
                      Click(h, 1526);
                      EXPECT_NE(Bytes(sheet.Oem(), sizeof(OEMDEV)), before);
                      Click(h, IDCANCEL);
                  }),
              2);
    EXPECT_EQ(Bytes(sheet.Oem(), sizeof(OEMDEV)), before);
}

TEST_F(ColourDialogTest, GraphicsAsImageTakeTheImageFieldsAndNoGrayWithoutItsControl)
{
    TestSheet sheet;
    OEMDEV *oem = sheet.Oem();
    oem->nColorGraphics = 0;
    oem->ColorChar.nMkBlack = 1;
    EXPECT_EQ(Run(125, sheet,
                  [&](HWND h) {
                      Click(h, 1477);
                      EXPECT_EQ(FakeUi()->nLastConstraintCtrl, 1477);
                      Click(h, IDOK);
                  }),
              1);
    EXPECT_EQ(oem->nColorGraphics, 1);
    EXPECT_EQ(oem->ColorGraphics.nMkBlack, 0);
    EXPECT_EQ(oem->ColorGraphics.nColorChg, oem->ColorImage.nColorChg);
    EXPECT_EQ(oem->ColorGraphics.nScreen, oem->ColorImage.nScreen);
}

TEST_F(ColourDialogTest, OkKeepsAValueTheListDoesNotHold)
{
    TestSheet sheet;
    sheet.Oem()->ColorImage.nMkBlack = 7;
    Run(2507, sheet, [&](HWND h) {
        EXPECT_EQ(ComboSel(h, 1335), -1);
        Click(h, IDOK);
    });
    EXPECT_EQ(sheet.Oem()->ColorImage.nMkBlack, 7);
}

TEST_F(ColourDialogTest, DefaultCopiesTheMembersFieldsOnly)
{
    const OEMDEV &tmpl = PdModule()->Model.Template;
    {
        // 2506: the graphics destination record comes back although no
        // control shows it; its mode stays.  An RGB source the list lacks
        // falls back to entry 0.
        TestSheet sheet;
        OEMDEV *oem = sheet.Oem();
        oem->GraphDestSc = Profile(u"x", u"X");
        oem->nGraphDestColor = 128;
        oem->nGraphicsRGBColor = 5;
        oem->nSimCMYKGray = 2;
        Run(2506, sheet, [&](HWND h) {
            EXPECT_EQ(ComboSel(h, 1513), 0);
            EXPECT_EQ(oem->nGraphicsRGBColor, ComboData(h, 1513, 0));
            Click(h, 1032);
            Click(h, IDOK);
        });
        EXPECT_EQ(Bytes(&oem->GraphDestSc, sizeof(PROFINFO)), Bytes(&tmpl.GraphDestSc, sizeof(PROFINFO)));
        EXPECT_EQ(oem->nGraphDestColor, 128);
        EXPECT_EQ(oem->nSimCMYKGray, 2);
    }
    {
        // 2529: all three groups, although only the halftones are shown.
        TestSheet sheet;
        OEMDEV *oem = sheet.Oem();
        memset(&oem->ColorImage, 9, 12);
        Run(2529, sheet, [&](HWND h) {
            Click(h, 1032);
            Click(h, IDOK);
        });
        EXPECT_EQ(Bytes(&oem->ColorImage, 12), Bytes(&tmpl.ColorImage, 12));
    }
}

TEST_F(ColourDialogTest, EdgeBoxesOf2505WaitForOk)
{
    TestSheet sheet;
    OEMDEV *oem = sheet.Oem();
    oem->nTextEdge = 0;
    FakeUi()->nConstraintCalls = 0;
    Run(2505, sheet, [&](HWND h) {
        Click(h, 2510);
        EXPECT_EQ(IsDlgButtonChecked(h, IDC_TEXT_EDGE_ENHANCEMENT), BST_CHECKED);
        EXPECT_EQ(oem->nTextEdge, 0);
        EXPECT_EQ(FakeUi()->nConstraintCalls, 1) << "only the opening check";
        // Activating again refills nothing in this member.
        Click(h, IDCANCEL);
    });
    EXPECT_EQ(oem->nTextEdge, 0);
    Run(2505, sheet, [&](HWND h) {
        Click(h, 2510);
        Click(h, IDOK);
    });
    EXPECT_EQ(oem->nTextEdge, 1);
}

TEST_F(ColourDialogTest, AReadOnlySheetLeavesOnlyTheTextSourceLabelAndTheButtonsOn)
{
    TestSheet sheet(FALSE);
    Run(122, sheet, [&](HWND h) {
        for (int id : {IDC_IMAGE_GROUP, IDC_RGB_SOURCE_LABEL, IDC_RGB_SOURCE, IDC_IMAGE_COLOR_MATCHING, IDC_IMAGE_GRAY_TREATMENT, IDC_IMAGE_HALFTONE, IDC_TEXT_RGB_SOURCE, IDC_TEXT_COLOR_MATCHING, IDC_TEXT_GRAY_TREATMENT, IDC_TEXT_HALFTONE, IDC_GRAPHICS_SAME_AS_IMAGE, IDC_GRAPHICS_SAME_AS_TEXT, IDC_SIMULATION_PROFILE, IDC_MATCH_PAPER_COLOR, IDC_CMYK_GRAY_TREATMENT,
                       IDC_DESTINATION_PROFILE, IDC_MANAGE_PROFILES, IDC_DOWNLOAD_MANAGER, IDC_DEFAULT})
            EXPECT_FALSE(Enabled(h, id)) << id;
        for (int id : {IDC_TEXT_RGB_SOURCE_LABEL, IDOK, IDCANCEL, 9})
            EXPECT_TRUE(Enabled(h, id)) << id;
        EXPECT_TRUE(PdTestCaptureWindow(h, DDCOLOR_PICTURES "/colour_122_readonly.png"));
        Click(h, IDCANCEL);
    });
}

TEST_F(ColourDialogTest, WithoutTheInterfaceModuleTheDialogStillWorks)
{
    PdSetModuleAbsent(u"PDUIPROC.DLL", TRUE);
    TestSheet sheet;
    OEMDEV *oem = sheet.Oem();
    oem->nImgEdge = 0;
    FakeUi()->nConstraintCalls = FakeUi()->nTextCalls = 0;
    Run(2506, sheet, [&](HWND h) {
        Click(h, 2509);
        EXPECT_EQ(oem->nImgEdge, 1);
        Click(h, IDOK);
    });
    EXPECT_EQ(FakeUi()->nConstraintCalls, 0);
    EXPECT_EQ(FakeUi()->nTextCalls, 0);
}

}  // namespace
