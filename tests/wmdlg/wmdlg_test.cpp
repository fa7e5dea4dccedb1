// The Watermark Setting dialog as a person meets it: opened from a page of
// a platform property sheet by the page's button, driven by clicks and
// typing, its preview drawn, and a watermark made there printed through
// printhost with the real modules.
#include "wmdlg_host.h"
#include "pageframe/pageskel.h"
#include "pageframe/wmpreview.h"
#include "stampdlg/dtfmtdlg.h"
#include "stampdlg/numdlg.h"
#include "pdplat/testapi_psheet.h"
#include "pdplat/testapi_gdi.h"
#include "res/pdresid.h"
#include "xlcheck.h"
#include "../platform_common/uifixture.h"
#include <prsht.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <algorithm>
#include <set>
#include <sstream>
#include <vector>
#include <sys/wait.h>

namespace {

class WatermarkDialog : public MarkDialogTest {};

// ---- the watermark made in the dialog -----------------------------------------------------

std::string Slurp(const std::string &p)
{
    std::ifstream f(p, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

std::string Utf8(const WCHAR *s, size_t cch)
{
    std::string out;
    for (size_t i = 0; i < cch && s[i]; i++)
        out += (char)s[i];  // the tests' names are ASCII
    return out;
}

int RunQuiet(const std::string &cmd, const std::string &err)
{
    int st = std::system((cmd + " 2>'" + err + "'").c_str());
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

// The printer of a fresh printhost state with the watermark in its public
// list, as a sheet stores it (a job prints the lists' watermark of the
// record's identity): the state's settings exported, the watermark added to
// the file's public list, and the file made the printer's settings.
std::string StateWithWatermark(const WMARKINFO &w)
{
    const std::string dir = WMDLG_WORK_DIR, state = dir + "/wmstate";
    std::system(("rm -rf '" + state + "'").c_str());
    const std::string tool = std::string("'") + PRINTHOST_PATH + "' --state '" + state + "'";
    EXPECT_EQ(RunQuiet(tool + " --export-settings '" + dir + "/wm.txt'", dir + "/wm.err"), 0) << Slurp(dir + "/wm.err");
    std::string text = Slurp(dir + "/wm.txt");
    const size_t section = text.find("[Watermark_Public]");
    const size_t count = text.find("WMInfoCnt=", section);
    EXPECT_NE(count, std::string::npos);
    if (count == std::string::npos)
        return state;
    const size_t eol = text.find("\r\n", count);
    const int n = std::atoi(text.c_str() + count + 10) + 1;
    text.replace(count, eol - count, "WMInfoCnt=" + std::to_string(n));
    const std::string at = "WMInfo" + std::to_string(n) + ".";
    std::ostringstream e;
    e << at << "szKey=\"" << std::string(w.szKey, strnlen(w.szKey, sizeof w.szKey)) << "\"\r\n"
      << at << "szWmkTitle=\"" << Utf8(w.szWmkTitle, 32) << "\"\r\n"
      << at << "szWmkStr=\"" << Utf8(w.szWmkStr, 129) << "\"\r\n"
      << at << "szFontName=\"" << Utf8(w.szFontName, 32) << "\"\r\n"
      << at << "nStyle=" << w.nStyle << "\r\n" << at << "wSize=" << w.wSize << "\r\n"
      << at << "crColor=" << w.crColor << "\r\n" << at << "nAngle=" << w.nAngle << "\r\n"
      << at << "ptWmkPos.x=" << w.ptWmkPos.x << "\r\n" << at << "ptWmkPos.y=" << w.ptWmkPos.y << "\r\n"
      << at << "ptStrPOS.x=" << w.ptStrPOS.x << "\r\n" << at << "ptStrPOS.y=" << w.ptStrPOS.y << "\r\n"
      << at << "wFrame=" << w.wFrame << "\r\n" << at << "bBkGrnd=" << (int)w.bBkGrnd << "\r\n"
      << at << "bFstPg=" << (int)w.bFstPg << "\r\n" << at << "bMultiStamp=" << (int)w.bMultiStamp << "\r\n";
    const size_t next = text.find("\r\n[", section);
    text.insert(next + 2, e.str());
    std::ofstream(dir + "/wm.txt", std::ios::binary) << text;
    EXPECT_EQ(RunQuiet(tool + " -q --settings '" + dir + "/wm.txt' -o /dev/null '" + dir + "/blank.page'",
                       dir + "/wm.err"),
              0)
        << Slurp(dir + "/wm.err");
    return state;
}

// printhost prints a one-page script with the watermark of a record on a
// monochrome setting, on a printer whose lists hold the watermark; the job
// as the stream checker reads it.
xlcheck::Result PrintWith(const WMARKINFO &w)
{
    std::vector<BYTE> buf(sizeof(OEMDEVMODE), 0);
    OEMDEVMODE *dm = (OEMDEVMODE *)buf.data();
    dm->dmPublic.dmSpecVersion = 0x401;
    dm->dmPublic.dmDriverVersion = 0x0100;
    dm->dmPublic.dmCopies = 1;
    dm->dmPublic.dmSize = sizeof(DEVMODEW);
    dm->dmPublic.dmDriverExtra = (WORD)(sizeof(OEMDEVMODE) - sizeof(DEVMODEW));
    memcpy(dm->dmPublic.dmDeviceName, u"XL Sample", 20);
    dm->dmPublic.dmFields = DM_COLOR;
    dm->dmPublic.dmColor = DMCOLOR_MONOCHROME;
    BuildOEMDevTemplate(&dm->oem);
    // The text's screen and black codes as the sample defaults them: printhost
    // takes a DEVMODE only with settings the printer offers.
    dm->oem.ColorChar.nScreen = 1;
    dm->oem.ColorChar.nMkBlack = 2;
    dm->oem.nColorMode = 1;
    // A4's margins and the custom size's inch twins in the sample's unit
    // (thousandths), as the sample's defaults hold them: the template's are
    // no values of its paper and unit.
    dm->oem.rcMargin.left = dm->oem.rcMargin.top = dm->oem.rcMargin.right = dm->oem.rcMargin.bottom = 42;
    dm->oem.sizInUserDefPaperIN.cx = dm->oem.sizOutUserDefPaperIN.cx = 8268;
    dm->oem.sizInUserDefPaperIN.cy = dm->oem.sizOutUserDefPaperIN.cy = 11693;
    dm->oem.bWmk = 1;
    memcpy(&dm->oem.WmkInfo, &w, sizeof w);
    SetOEMDevChecksum(&dm->oem);
    dm->dwSignature = DRVDEVMODE_SIGNATURE;
    std::string dir = WMDLG_WORK_DIR;
    std::ofstream(dir + "/wm.dm", std::ios::binary).write((const char *)buf.data(), (std::streamsize)buf.size());
    std::ofstream(dir + "/blank.page") << "page\n";
    const std::string state = StateWithWatermark(w);
    std::string cmd = std::string("'") + PRINTHOST_PATH + "' --state '" + state + "' -q -o '" + dir +
                      "/wm.prn' --devmode '" + dir + "/wm.dm' '" + dir + "/blank.page' 2>'" + dir + "/wm.err'";
    int st = std::system(cmd.c_str());
    EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << Slurp(dir + "/wm.err");
    std::string job = Slurp(dir + "/wm.prn");
    return xlcheck::CheckJob((const uint8_t *)job.data(), job.size());
}

std::string OpText(const xlcheck::Op &op)
{
    const xlcheck::Attr *data = op.name == "Text" ? op.find(0xAB) : nullptr;
    std::string s;
    for (size_t k = 0; data && k < data->v.size(); ++k)
        s += (char)data->v.integer(k);
    return s;
}

TEST_F(WatermarkDialog, AWatermarkMadeHereIsStoredShownAndPrinted)
{
    ASSERT_TRUE(Prc_RegDefWMarkW(WM_PRINTER));
    NewSheet();
    const int n = Defaults();
    ASSERT_EQ(Work()->nWmOrder, n);
    INT_PTR r = RunDialog([&](HWND h) {
        EXPECT_EQ(ListCount(h), n);
        EXPECT_FALSE(IsWindowVisible(GetDlgItem(h, IDC_WM_COLOR_COMBO)));
        Press(h, IDC_ADD_A_WATERMARK);
        ASSERT_EQ(ListCount(h), n + 1);
        EXPECT_EQ(GetFocus(), GetDlgItem(h, IDC_WMKTITLE));
        PdTestType(u"Mine");
        PdTestPump();
        // The list shows the name as it is typed.
        WCHAR item[64] = {};
        SendDlgItemMessageW(h, IDC_DISPLAY_ORDER, LB_GETTEXT, n, (LPARAM)item);
        EXPECT_EQ(std::u16string(item), u"Mine");
        Retype(h, IDC_WMKSTR, u"Hello Mark");
        Retype(h, IDC_SIZE_EDIT, u"96");
        Retype(h, IDC_ANGLE, u"30");
        Retype(h, IDC_WATERMARK_X, u"20");
        Retype(h, IDC_WATERMARK_Y, u"-10");
        EXPECT_EQ(SendDlgItemMessageW(h, IDC_HORIZONTAL_POSITION, TBM_GETPOS, 0, 0), 20);
        EXPECT_EQ(SendDlgItemMessageW(h, IDC_SHARING_SLIDER, TBM_GETPOS, 0, 0), 10) << "shown inverted";
        Pick(h, IDC_STYLE, 3);
        Pick(h, IDC_WATERMARK_FRAME, 3);
        ASSERT_TRUE(PdTestPickComboText(GetDlgItem(h, IDC_FONTNAME), u"Arial"));
        PdTestPump();
        // The preview follows the record at once.
        EXPECT_EQ(std::u16string(Oem()->WmkInfo.szWmkStr), u"Hello Mark");
        EXPECT_EQ(Oem()->WmkInfo.nAngle, 30);
        EXPECT_TRUE(PdTestCaptureWindow(h, WMDLG_PICTURE_DIR "/dlg111_new.png"));
        {
            // The preview: the sheet (its black outline) upright in the
            // middle of the white box, the mark in grey on it, slanted (wider
            // than high) and moved right of the sheet's centre.
            const uifx::PngRegion pv(WMDLG_PICTURE_DIR "/dlg111_new.png", h, GetDlgItem(h, IDC_SHARING_ICON));
            ASSERT_TRUE(pv.Loaded());
            const RECT sheet = pv.BoxOf([](COLORREF c) { return c == RGB(0, 0, 0); }, {3, 3, pv.W() - 3, pv.H() - 3});
            ASSERT_FALSE(IsRectEmpty(&sheet)) << "no sheet in the preview";
            EXPECT_GT(sheet.bottom - sheet.top, sheet.right - sheet.left);
            EXPECT_NEAR((sheet.left + sheet.right) / 2, pv.W() / 2, 4);
            EXPECT_EQ(pv.At(pv.W() / 2, 4), RGB(255, 255, 255)) << "the white round the sheet";
            const RECT inner = {sheet.left + 2, sheet.top + 2, sheet.right - 2, sheet.bottom - 2};
            const RECT mark = pv.BoxOf([](COLORREF c) { return c != RGB(255, 255, 255) && c != RGB(0, 0, 0); }, inner);
            ASSERT_FALSE(IsRectEmpty(&mark)) << "no mark on the sheet";
            EXPECT_GT(mark.right - mark.left, mark.bottom - mark.top) << "a 30 degree slant";
            EXPECT_GT((mark.right - mark.left) * 3, sheet.right - sheet.left) << "a mark across the sheet";
            EXPECT_LT(pv.SolidBoxShare(RGB(0, 0, 0)), 5) << "no black box";
            // The list row of the new watermark is selected and shows its
            // icon at the left: a patch of another colour on the highlight.
            HWND list = GetDlgItem(h, IDC_DISPLAY_ORDER);
            RECT row = {};
            SendMessageW(list, LB_GETITEMRECT, n, (LPARAM)&row);
            MapWindowPoints(list, nullptr, (POINT *)&row, 2);
            const uifx::PngRegion sel(WMDLG_PICTURE_DIR "/dlg111_new.png", h, row);
            const COLORREF hl = GetSysColor(COLOR_HIGHLIGHT);
            EXPECT_EQ(sel.At(sel.W() - 2, sel.H() / 2), hl) << "the selected row";
            const RECT icon = sel.BoxOf([hl](COLORREF c) { return c != hl && c != RGB(255, 255, 255); });
            EXPECT_GE(icon.right - icon.left, 8) << "the row's icon";
            EXPECT_LT(icon.right, sel.H() + 4) << "the icon at the row's left";
        }
        Press(h, IDOK);
        // The sheet's lists, while its page holds them: an administrator's
        // new watermark is public; the order ends with it.  The sheet
        // stores them as it does when applied.
        ASSERT_EQ(Work()->nPublicWmarks, n + 1);
        EXPECT_EQ(Work()->nWmOrder, n + 1);
        EXPECT_EQ(Name(((WMORDER *)Work()->pWmOrder)[n]), u"Mine");
        EXPECT_TRUE(SaveSheetWMarkLists(&sheet_->ctx));
    });
    (void)r;
    const WMARKINFO &w = Oem()->WmkInfo;
    EXPECT_EQ(Title(w), u"Mine");
    EXPECT_EQ(std::u16string(w.szWmkStr), u"Hello Mark");
    EXPECT_EQ(w.wSize, 96);
    EXPECT_EQ(w.nAngle, 30);
    EXPECT_EQ(w.ptWmkPos.x, 20);
    EXPECT_EQ(w.ptWmkPos.y, -10);
    EXPECT_EQ(w.nStyle, 3);
    EXPECT_EQ(w.wFrame, 3);
    EXPECT_EQ(std::u16string(w.szFontName), u"Arial");
    EXPECT_EQ(w.szKey[0], 0);
    EXPECT_EQ(Oem()->wWmkListPos, n);

    // Stored, and read back by the next sheet.
    HANDLE hp = Open();
    WMARKINFO *pub = nullptr;
    ASSERT_EQ(LoadPublicWMarkList(hp, &pub), n + 1);
    EXPECT_EQ(memcmp(&pub[n], &w, sizeof w), 0);
    LocalFree(pub);
    ClosePrinter(hp);

    // Printed: the text at its angle, in grey on the monochrome setting.
    struct Row {
        COLORREF colour;
        int grey;
    } rows[] = {{(COLORREF)w.crColor, (GetGValue(w.crColor) * 59 + GetBValue(w.crColor) * 11 + GetRValue(w.crColor) * 30) / 100},
                {RGB(255, 0, 0), 76}};
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << "colour " << std::hex << row.colour);
        WMARKINFO p = w;
        p.crColor = row.colour;
        xlcheck::Result job = PrintWith(p);
        EXPECT_TRUE(job.errors.empty()) << (job.errors.empty() ? "" : job.errors.front());
        const xlcheck::Op *text = nullptr, *angle = nullptr, *brush = nullptr;
        for (const xlcheck::Op &op : job.ops) {
            if (OpText(op) == "Hello Mark") {
                text = &op;
                break;
            }
            if (op.name == "SetCharAngle")
                angle = &op;
            if (op.name == "SetBrushSource")
                brush = &op;
        }
        ASSERT_NE(text, nullptr) << "the watermark's text is not in the job";
        ASSERT_NE(angle, nullptr);
        EXPECT_NEAR(angle->find(0xA1)->v.at(0), 30.0, 0.01);
        ASSERT_NE(brush, nullptr);
        const xlcheck::Attr *grey = brush->find(0x09);
        ASSERT_NE(grey, nullptr) << "the text is drawn in grey";
        EXPECT_NEAR(grey->v.at(0), row.grey, 1.0);
    }
}

TEST_F(WatermarkDialog, AnEmptyListStartsFromTheNewWatermark)
{
    NewSheet();
    ASSERT_EQ(Work()->nWmOrder, 0);
    RunDialog([&](HWND h) {
        EXPECT_EQ(ListCount(h), 0);
        for (int id : {IDC_WMKTITLE, IDC_WMKSTR, IDC_FONTNAME, IDC_STYLE, IDC_SIZE_EDIT, IDC_ANGLE, IDC_WATERMARK_FRAME,
                       IDC_WATERMARK_X, IDC_CENTER, IDC_WATERMARK_LIST_DELETE, IDC_BKGRND, IDC_FSTPG, IDC_MULTISTAMP,
                       IDC_DEFAULT, IDC_PUBLIC})
            EXPECT_FALSE(On(h, id)) << id;
        EXPECT_TRUE(On(h, IDC_ADD_A_WATERMARK));
        EXPECT_EQ(Text(h, IDC_SIZE_EDIT), u"72");
        EXPECT_TRUE(PdTestCaptureWindow(h, WMDLG_PICTURE_DIR "/dlg111_empty.png"));
        {
            // The preview: the upright sheet with nothing on it.
            const uifx::PngRegion pv(WMDLG_PICTURE_DIR "/dlg111_empty.png", h, GetDlgItem(h, IDC_SHARING_ICON));
            ASSERT_TRUE(pv.Loaded());
            const RECT sheet = pv.BoxOf([](COLORREF c) { return c == RGB(0, 0, 0); }, {3, 3, pv.W() - 3, pv.H() - 3});
            EXPECT_GT(sheet.bottom - sheet.top, sheet.right - sheet.left) << "no upright sheet";
            const RECT inner = {sheet.left + 2, sheet.top + 2, sheet.right - 2, sheet.bottom - 2};
            const RECT mark = pv.BoxOf([](COLORREF c) { return c != RGB(255, 255, 255) && c != RGB(0, 0, 0); }, inner);
            EXPECT_TRUE(IsRectEmpty(&mark)) << "a mark without a watermark";
        }
        // Deleting the only entry leaves empty lists on OK.
        Press(h, IDC_ADD_A_WATERMARK);
        PdTestType(u"Only");
        Retype(h, IDC_WMKSTR, u"Only");
        PdQueueMessageBoxAnswer(IDYES);
        Press(h, IDC_WATERMARK_LIST_DELETE);
        EXPECT_EQ(ListCount(h), 0);
        Press(h, IDOK);
    });
    EXPECT_EQ(Work()->nPublicWmarks, 0);
    EXPECT_EQ(Work()->nPrivateWmarks, 0);
    EXPECT_EQ(Work()->nWmOrder, 0);
}

// OK pressed without a change leaves the private record and the sheet's
// watermarks as they were: a watermark colour that is no grey (the density
// slider shows its red part) is kept unless the slider is moved.
TEST_F(WatermarkDialog, OkUntouchedLeavesTheRecordAsItWas)
{
    ASSERT_TRUE(Prc_RegDefWMarkW(WM_PRINTER));
    for (COLORREF colour : {(COLORREF)0, RGB(200, 30, 30)}) {
        SCOPED_TRACE(testing::Message() << "colour " << std::hex << colour);
        NewSheet();
        ASSERT_GT(Work()->nPublicWmarks, 0);
        // A first OK makes the record the list's current watermark, as the
        // page keeps it.
        RunDialog([&](HWND h) { Press(h, IDOK); });
        WMARKINFO *pub = Work()->pPublicWmarks;
        if (colour) {
            // The colour in the sheet's list and in the record alike.
            for (LONG i = 0; i < Work()->nPublicWmarks; i++)
                pub[i].crColor = colour;
            Oem()->WmkInfo.crColor = colour;
        }
        const std::vector<BYTE> before((const BYTE *)Oem(), (const BYTE *)Oem() + sizeof(OEMDEV));
        const std::vector<WMARKINFO> list(pub, pub + Work()->nPublicWmarks);
        EXPECT_EQ(RunDialog([&](HWND h) { Press(h, IDOK); }), 1);
        EXPECT_TRUE(std::vector<BYTE>((const BYTE *)Oem(), (const BYTE *)Oem() + sizeof(OEMDEV)) == before)
            << "the record changed";
        ASSERT_EQ(Work()->nPublicWmarks, (LONG)list.size());
        EXPECT_EQ(memcmp(Work()->pPublicWmarks, list.data(), list.size() * sizeof(WMARKINFO)), 0);
        if (colour) {
            // Moved, the slider gives its grey.
            RunDialog([&](HWND h) {
                PdTestClickControl(GetDlgItem(h, IDC_LIGHT));
                PdTestKey(VK_HOME, 0);
                PdTestPump();
                Press(h, IDOK);
            });
            EXPECT_EQ((COLORREF)Oem()->WmkInfo.crColor, RGB(255, 255, 255));
        }
    }
}

TEST_F(WatermarkDialog, RightsDecideWhatMayChange)
{
    ASSERT_TRUE(Prc_RegDefWMarkW(WM_PRINTER));
    ASSERT_TRUE(PdSetPrinterAdmin(WM_PRINTER, FALSE));
    NewSheet();
    const int n = Defaults();
    RunDialog([&](HWND h) {
        // A public watermark of someone who may not administer the printer.
        EXPECT_FALSE(On(h, IDC_WMKTITLE));
        EXPECT_FALSE(On(h, IDC_SIZE_EDIT));
        EXPECT_FALSE(On(h, IDC_PUBLIC));
        EXPECT_FALSE(On(h, IDC_WATERMARK_LIST_DELETE));
        EXPECT_TRUE(On(h, IDC_ADD_A_WATERMARK));
        EXPECT_FALSE(IsStopIconHidden(h, IDC_WATERMARK_LIST_PUBLIC_ICON)) << "Sharing says why";
        Press(h, IDC_ADD_A_WATERMARK);
        EXPECT_TRUE(On(h, IDC_WMKTITLE)) << "a private watermark is the user's own";
        EXPECT_TRUE(On(h, IDC_WATERMARK_LIST_DELETE));
        PdTestType(u"Private");
        Retype(h, IDC_WMKSTR, u"Mine");
        Press(h, IDOK);
        // The sheet's lists, while its page holds them.
        EXPECT_EQ(Work()->nPublicWmarks, n);
        EXPECT_EQ(Work()->nPrivateWmarks, 1);
        EXPECT_EQ(((WMORDER *)Work()->pWmOrder)[n].bPublic, 0u);
    });
}

// The new, delete and sharing icons carry the rows of the lists' state, and
// the dialog's checks after a change keep them: for someone who may not
// administer the printer, a public built-in watermark cannot be deleted nor
// shared; a watermark of the user's own can be deleted but not shared.
TEST_F(WatermarkDialog, TheIconsTellWhatTheListsAllow)
{
    ASSERT_TRUE(Prc_RegDefWMarkW(WM_PRINTER));
    ASSERT_TRUE(PdSetPrinterAdmin(WM_PRINTER, FALSE));
    NewSheet();
    Oem()->wWmkListPos = 0;
    auto tip = [](HWND h, LONG id) -> std::u16string {
        STOPICONINFO *s = FindStopIconRow(GetStopIconTable(h, FALSE), id);
        return s && s->bShown ? std::u16string(s->szTip) : u"<hidden>";
    };
    RunDialog([&](HWND h) {
        const struct {
            const char *what;
            int rowNew, rowDelete, rowSharing;
        } steps[] = {
            {"a public built-in watermark", 0, 185, 20},
            {"a new watermark of the user's own", 0, 0, 20},
        };
        for (const auto &st : steps) {
            SCOPED_TRACE(st.what);
            if (&st != steps) {
                Press(h, IDC_ADD_A_WATERMARK);
                PdTestType(u"Own");
                Retype(h, IDC_WMKSTR, u"Own text");
            }
            const struct {
                LONG id;
                int row;
            } icons[] = {{IDC_ADD_A_WATERMARK_ICON, st.rowNew}, {IDC_PUBLIC_ICON, st.rowDelete},
                         {IDC_WATERMARK_LIST_PUBLIC_ICON, st.rowSharing}};
            for (const auto &i : icons) {
                if (i.row) {
                    ASSERT_FALSE(MsgRow(MSGTABLE_TOOLTIP, i.row).empty());
                    EXPECT_EQ(tip(h, i.id), Converted(MsgRow(MSGTABLE_TOOLTIP, i.row))) << i.id;
                } else {
                    EXPECT_EQ(tip(h, i.id), u"<hidden>") << i.id;
                }
            }
            // The icon beside Delete says why the watermark cannot be
            // deleted.
            if (st.rowDelete) {
                EXPECT_NE(tip(h, IDC_PUBLIC_ICON).find(u"deleted"), std::u16string::npos)
                    << std::string(tip(h, IDC_PUBLIC_ICON).begin(), tip(h, IDC_PUBLIC_ICON).end());
            }
        }
        Press(h, IDCANCEL);
    });
}

TEST_F(WatermarkDialog, ABuiltInWatermarkStaysAndDefaultRestoresIt)
{
    ASSERT_TRUE(Prc_RegDefWMarkW(WM_PRINTER));
    NewSheet();
    Oem()->wWmkListPos = 0;
    WMARKINFO builtin = ui_->WmkTable[0];
    RunDialog([&](HWND h) {
        EXPECT_EQ(Text(h, IDC_WMKTITLE), Title(builtin));
        EXPECT_TRUE(On(h, IDC_WMKTITLE)) << "an administrator edits it";
        EXPECT_FALSE(On(h, IDC_WATERMARK_LIST_DELETE));
        EXPECT_FALSE(On(h, IDC_PUBLIC));
        EXPECT_FALSE(IsStopIconHidden(h, IDC_PUBLIC_ICON));
        Retype(h, IDC_SIZE_EDIT, u"333");
        Retype(h, IDC_WMKTITLE, u"Renamed");
        EXPECT_EQ(Oem()->WmkInfo.wSize, 333);
        Press(h, IDC_DEFAULT);
        EXPECT_EQ(memcmp(&Oem()->WmkInfo, &builtin, sizeof builtin), 0) << "the built-in record comes back whole";
        std::string sz = std::to_string(builtin.wSize);
        EXPECT_EQ(Text(h, IDC_SIZE_EDIT), std::u16string(sz.begin(), sz.end()));
        Press(h, IDCANCEL);
    });
}

TEST_F(WatermarkDialog, NamesAreUniqueWithTheirCase)
{
    ASSERT_TRUE(Prc_RegDefWMarkW(WM_PRINTER));
    NewSheet();
    std::u16string taken = Title(ui_->WmkTable[0]);
    std::u16string variant = taken;
    for (auto &c : variant)
        if (c >= u'A' && c <= u'Z')
            c = (char16_t)(c - u'A' + u'a');
    ASSERT_NE(variant, taken);
    RunDialog([&](HWND h) {
        Press(h, IDC_ADD_A_WATERMARK);
        PdTestType(taken.c_str());
        Retype(h, IDC_WMKSTR, u"x");
        DWORD boxes = PdGetMessageBoxCount();
        PdQueueMessageBoxAnswer(IDOK);
        Press(h, IDOK);
        ASSERT_EQ(PdGetMessageBoxCount(), boxes + 1);
        EXPECT_NE(BoxText(boxes).find(taken), std::u16string::npos);
        EXPECT_TRUE(IsWindow(h));
        EXPECT_EQ(GetFocus(), GetDlgItem(h, IDC_WMKTITLE));
        Retype(h, IDC_WMKTITLE, variant.c_str());
        Press(h, IDOK);
    });
    EXPECT_EQ(Title(Oem()->WmkInfo), variant);
}

TEST_F(WatermarkDialog, PositionControlsAndOrder)
{
    ASSERT_TRUE(Prc_RegDefWMarkW(WM_PRINTER));
    NewSheet();
    const int n = Defaults();
    ASSERT_GE(n, 2);
    WMORDER first = ((WMORDER *)Work()->pWmOrder)[0];
    Oem()->wWmkListPos = 0;
    OEMDEV before = *Oem();
    RunDialog([&](HWND h) {
        // The vertical trackbar at its top is y = +100, the up-down the opposite of it.
        HWND tb = GetDlgItem(h, IDC_SHARING_SLIDER);
        ASSERT_TRUE(PdTestClickControl(tb));
        PdTestKey(VK_HOME, 0);
        PdTestPump();
        EXPECT_EQ(SendMessageW(tb, TBM_GETPOS, 0, 0), -100);
        EXPECT_EQ(Text(h, IDC_WATERMARK_Y), u"100");
        EXPECT_EQ(Oem()->WmkInfo.ptWmkPos.y, 100);
        Press(h, IDC_CENTER);
        EXPECT_EQ(Oem()->WmkInfo.ptWmkPos.y, 0);
        EXPECT_EQ(SendMessageW(tb, TBM_GETPOS, 0, 0), 0);
        // Cancel: the record as it was, the lists untouched.
        Press(h, IDC_DISPLAY_ORDER_DOWN);
        Press(h, IDCANCEL);
    });
    EXPECT_EQ(memcmp(Oem(), &before, sizeof before), 0);
    EXPECT_EQ(Name(((WMORDER *)Work()->pWmOrder)[0]), Name(first));
    RunDialog([&](HWND h) {
        Press(h, IDC_DISPLAY_ORDER_DOWN);
        EXPECT_EQ(SendDlgItemMessageW(h, IDC_DISPLAY_ORDER, LB_GETCURSEL, 0, 0), 1);
        Press(h, IDOK);
    });
    EXPECT_EQ(Name(((WMORDER *)Work()->pWmOrder)[1]), Name(first)) << "moving down changes only the order";
    EXPECT_EQ(Work()->nWmOrder, n);
    EXPECT_EQ(Oem()->wWmkListPos, 1);
}

// The buttons that move the chosen watermark up and down the list show
// solid arrows as wide as a third of the button: the one that can move it
// in the text colour, the other grey.
TEST_F(WatermarkDialog, TheOrderArrowsAreSolid)
{
    ASSERT_TRUE(Prc_RegDefWMarkW(WM_PRINTER));
    NewSheet();
    ASSERT_GE(Defaults(), 2);
    Oem()->wWmkListPos = 0;
    RunDialog([&](HWND h) {
        ASSERT_EQ(SendDlgItemMessageW(h, IDC_DISPLAY_ORDER, LB_GETCURSEL, 0, 0), 0);
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(h, IDC_DISPLAY_ORDER_UP)));
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(h, IDC_DISPLAY_ORDER_DOWN)));
        const std::string png = WMDLG_PICTURE_DIR "/dlg111_arrows.png";
        ASSERT_TRUE(PdTestCaptureWindow(h, png.c_str()));
        const uifx::PngRegion up(png, h, GetDlgItem(h, IDC_DISPLAY_ORDER_UP));
        const uifx::PngRegion down(png, h, GetDlgItem(h, IDC_DISPLAY_ORDER_DOWN));
        ASSERT_TRUE(up.Loaded() && down.Loaded());
        const COLORREF text = GetSysColor(COLOR_BTNTEXT), grey = GetSysColor(COLOR_GRAYTEXT);
        const RECT arrow = down.BoxOf([&](COLORREF c) { return c == text; }, {3, 3, down.W() - 3, down.H() - 3});
        EXPECT_GE(down.Count(text), 20) << "the down arrow is a thin mark";
        EXPECT_GE(arrow.right - arrow.left, down.W() / 3) << "the down arrow is narrow";
        EXPECT_GE(up.Count(grey), 20) << "the disabled up arrow is not a grey arrow";
        EXPECT_LT(up.Count(text), 5) << "the disabled up arrow looks enabled";
        Press(h, IDCANCEL);
    });
}

// The sliders show their ticks apart, a person counting them along each
// scale: the position's -100 to +100, across and up, a tick every tenth
// step; the font density's 256 steps a tick every 32nd, as before.
TEST_F(WatermarkDialog, SlidersShowTheirTicksApart)
{
    NewSheet();
    RunDialog([&](HWND h) {
        const std::string png = WMDLG_PICTURE_DIR "/dlg111_ticks.png";
        ASSERT_TRUE(PdTestCaptureWindow(h, png.c_str()));
        const struct {
            int slider;
            bool vertical;
            int ticks;
        } sliders[] = {{IDC_HORIZONTAL_POSITION, false, 21}, {IDC_SHARING_SLIDER, true, 21}, {IDC_LIGHT, false, 8}};
        for (const auto &s : sliders) {
            SCOPED_TRACE(s.slider);
            const uifx::PngRegion r(png, h, GetDlgItem(h, s.slider));
            ASSERT_TRUE(r.Loaded());
            const uifx::SliderTicks t = uifx::ReadSliderTicks(r, GetSysColor(COLOR_BTNTEXT), s.vertical);
            EXPECT_EQ(t.marks, s.ticks);
            EXPECT_LE(t.longest, 2) << "ticks run together into a bar";
        }
        Press(h, IDCANCEL);
    });
}

// The font list holds each installed TrueType family once, in alphabetical
// order (letter case aside), whatever order the system enumerates them in.
TEST_F(WatermarkDialog, FontListIsTheInstalledTrueTypeFamiliesInOrder)
{
    NewSheet();
    std::set<std::u16string> expected;
    std::vector<std::u16string> enumerated;
    HDC dc = CreateDCW(u"DISPLAY", nullptr, nullptr, nullptr);
    EnumFontFamiliesW(
        dc, nullptr,
        (FONTENUMPROCW)[](const LOGFONTW *lf, const TEXTMETRICW *, DWORD type, LPARAM p)->int {
            if ((type & TRUETYPE_FONTTYPE) && !(type & DEVICE_FONTTYPE) && lf->lfFaceName[0] != u'@')
                ((std::vector<std::u16string> *)p)->push_back(lf->lfFaceName);
            return 1;
        },
        (LPARAM)&enumerated);
    DeleteDC(dc);
    expected.insert(enumerated.begin(), enumerated.end());
    ASSERT_GT(expected.size(), 2u);
    auto before = [](const std::u16string &a, const std::u16string &b) {
        return lstrcmpiW((LPCWSTR)a.c_str(), (LPCWSTR)b.c_str()) < 0;
    };
    // The system's own order is not the list's: the list sorts.
    ASSERT_FALSE(std::is_sorted(enumerated.begin(), enumerated.end(), before));
    RunDialog([&](HWND h) {
        std::vector<std::u16string> shown;
        int n = (int)SendDlgItemMessageW(h, IDC_FONTNAME, CB_GETCOUNT, 0, 0);
        for (int i = 0; i < n; i++) {
            WCHAR face[64] = {};
            SendDlgItemMessageW(h, IDC_FONTNAME, CB_GETLBTEXT, i, (LPARAM)face);
            shown.push_back(face);
        }
        EXPECT_EQ(std::set<std::u16string>(shown.begin(), shown.end()), expected);
        EXPECT_EQ((size_t)n, expected.size()) << "each family once";
        EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end(), before));
        Press(h, IDCANCEL);
    });
}

// ---- the date/time format dialog ------------------------------------------------------

TEST(DateTimeFormat, SampleLine)
{
    struct Case {
        const char16_t *date, *time;
        BOOL on;
        const char16_t *sample;
    } cases[] = {
        {u"'YY/MM/DD'", u"'HH:MM'", TRUE, u"YY/MM/DD HH:MM"},
        {u"'YY/MM/DD'", u"'HH:MM'", FALSE, u"YY/MM/DD"},
        {u"YY/MM/DD", u"H:MM", TRUE, u"YY/MM/DD H:MM"},
        {u"\"DD MMM YYYY\"", nullptr, TRUE, u"DD MMM YYYY"},
        {nullptr, u"HH:MM", FALSE, u""},
        {u"''", u"'HH:MM'", TRUE, u"HH:MM"},
    };
    for (const Case &c : cases) {
        WCHAR out[140];
        MakeDateTimeSample(c.date, c.time, c.on, out, 140);
        EXPECT_EQ(std::u16string(out), c.sample) << (c.date ? std::string(c.date, c.date + 2) : "null");
    }
}

INT_PTR OpenDatePage(HWND h, PAGECTX *p)
{
    return OpenDateTimeFormatDlg(h, p, DTFORMAT_TARGET_DATEPAGE);
}
INT_PTR OpenCopyProtect(HWND h, PAGECTX *p)
{
    return OpenDateTimeFormatDlg(h, p, DTFORMAT_TARGET_COPYPROTECT);
}

TEST_F(WatermarkDialog, DateTimeFormatEditsOnlyItsGroup)
{
    NewSheet();
    Oem()->DPE_DateTime.wDateFormat = 0;
    Oem()->DPE_DateTime.bTimeFormat = 0;
    Oem()->DPE_DateTime.wTimeFormat = 1;
    DATETIMEFORMAT cp = Oem()->CP_DateTime;
    g_open = OpenDatePage;
    INT_PTR r = RunDialog([&](HWND h) {
        EXPECT_FALSE(On(h, IDC_PRINT_THE_TIME_COMBO)) << "no time printed: its format waits";
        EXPECT_EQ(Text(h, IDC_SAMPLE_LINE), u"YY/MM/DD");
        Pick(h, IDC_DATE_FORMAT, 4);
        Press(h, IDC_PRINT_THE_TIME);
        EXPECT_TRUE(On(h, IDC_PRINT_THE_TIME_COMBO));
        Pick(h, IDC_PRINT_THE_TIME_COMBO, 2);
        EXPECT_EQ(Text(h, IDC_SAMPLE_LINE), u"DD/MM/YY HH:MM");
        EXPECT_TRUE(PdTestCaptureWindow(h, WMDLG_PICTURE_DIR "/dlg2083.png"));
        Press(h, IDOK);
    });
    EXPECT_EQ(r, IDOK);
    EXPECT_EQ(Oem()->DPE_DateTime.wDateFormat, 4);
    EXPECT_EQ(Oem()->DPE_DateTime.bTimeFormat, 1);
    EXPECT_EQ(Oem()->DPE_DateTime.wTimeFormat, 2);
    EXPECT_EQ(memcmp(&Oem()->CP_DateTime, &cp, sizeof cp), 0);

    // The copy-protect group: Default then Cancel leaves it as it was; a
    // format no row carries holds OK on the date list.
    Oem()->CP_DateTime.wDateFormat = 77;
    OEMDEV before = *Oem();
    g_open = OpenCopyProtect;
    r = RunDialog([&](HWND h) {
        EXPECT_EQ(SendDlgItemMessageW(h, IDC_DATE_FORMAT, CB_GETCURSEL, 0, 0), CB_ERR);
        Press(h, IDOK);
        EXPECT_TRUE(IsWindow(h));
        EXPECT_EQ(GetFocus(), GetDlgItem(h, IDC_DATE_FORMAT));
        Press(h, IDC_DEFAULT);
        EXPECT_NE(Oem()->CP_DateTime.wDateFormat, 77);
        Press(h, IDCANCEL);
    });
    EXPECT_EQ(r, IDCANCEL);
    EXPECT_EQ(memcmp(Oem(), &before, sizeof before), 0);
}

// ---- the numbering dialog ------------------------------------------------------------

TEST_F(WatermarkDialog, NumberingStartNumberAndLists)
{
    NewSheet();
    FEATURESET *fs = PdModule()->Model.pFeatureSet;
    ASSERT_NE(fs, nullptr);
    // A range whose top is not all nines, so a number above it fits the field.
    const SHORT saved = fs->nStartNumberMax;
    fs->nStartNumberMax = 500;
    const SHORT lo = fs->nStartNumberMin, hi = fs->nStartNumberMax;
    ASSERT_LT(lo, hi);
    Oem()->nNumberingColor = 5;
    Oem()->nNumberingStartNum = lo;
    g_open = OpenNumberingDlg;
    INT_PTR r = RunDialog([&](HWND h) {
        std::string digits = std::to_string(hi > -lo ? hi : lo);
        EXPECT_EQ(SendDlgItemMessageW(h, IDC_PRINT_START_NUMBER, EM_GETLIMITTEXT, 0, 0), (LRESULT)digits.size());
        std::u16string label = Text(h, IDC_NUMBERING_START_RANGE);
        std::string his = std::to_string(hi);
        EXPECT_NE(label.find(std::u16string(his.begin(), his.end())), std::u16string::npos) << "the limits in the label";
        EXPECT_FALSE(IsWindowVisible(GetDlgItem(h, IDC_NUMBERINGCOLOR)));
        // The labels carry the description's texts.
        EXPECT_EQ(Text(h, IDC_NUMBERINGMODE_LABEL), u"Pages to Print");
        EXPECT_EQ(Text(h, IDC_NUMBERINGDENSITY), u"Density");
        EXPECT_EQ(Text(h, IDC_NUMBERINGSTARTNUM), u"Start Number");
        // Letters go as they are typed; a number above the range holds OK.
        Retype(h, IDC_PRINT_START_NUMBER, u"12a3");
        EXPECT_EQ(Text(h, IDC_PRINT_START_NUMBER), u"123");
        std::string above = std::to_string((int)hi + 1);
        Retype(h, IDC_PRINT_START_NUMBER, std::u16string(above.begin(), above.end()).c_str());
        Press(h, IDOK);
        EXPECT_TRUE(IsWindow(h));
        EXPECT_EQ(GetFocus(), GetDlgItem(h, IDC_PRINT_START_NUMBER));
        EXPECT_TRUE(PdTestCaptureWindow(h, WMDLG_PICTURE_DIR "/dlg193.png"));
        Press(h, IDC_DEFAULT);
        Retype(h, IDC_PRINT_START_NUMBER, u"12");
        Press(h, IDOK);
    });
    EXPECT_EQ(r, 1);
    EXPECT_EQ(Oem()->nNumberingStartNum, 12);
    EXPECT_EQ(Oem()->nNumberingColor, 5) << "Default leaves the colour";
    fs->nStartNumberMax = saved;
}

// ---- the preview's pieces ---------------------------------------------------------------

TEST(WatermarkPreview, DrawingRecordAndPlace)
{
    EXPECT_EQ(WmkDegreeCos(0), 1000000);
    EXPECT_EQ(WmkDegreeCos(180), -1000000);
    EXPECT_EQ(WmkDegreeCos(-180), -1000000);
    EXPECT_EQ(WmkDegreeSin(-45), -707106);
    EXPECT_EQ(WmkDegreeCos(-45), 707106);
    EXPECT_EQ(WmkDegreeSin(90), 1000000);

    // Red is grey 76; lightened as a background text first.
    EXPECT_EQ(WmkPreviewGrey(RGB(255, 0, 0), FALSE), 76);
    EXPECT_EQ(WmkPreviewGrey(RGB(0, 0, 0), TRUE), 125);

    WMKDRAWINFO d = {};
    WMARKINFO w = {};
    memcpy(w.szFontName, u"Courier", 16);
    memcpy(w.szWmkStr, u"Draft", 12);
    w.nStyle = 4;
    w.wSize = 48;
    w.nAngle = -45;
    w.wFrame = 2;
    w.ptWmkPos.x = 10;
    MakeWmkDrawInfo(&d, &w);
    EXPECT_EQ(std::u16string(d.lfFont.lfFaceName), u"Courier New");
    EXPECT_EQ(d.lfFont.lfHeight, 48);
    EXPECT_EQ(d.lfFont.lfEscapement, -450);
    EXPECT_EQ(d.lfFont.lfWeight, FW_BOLD);
    EXPECT_TRUE(d.lfFont.lfItalic);
    EXPECT_EQ(d.lfFont.lfOutPrecision, OUT_TT_ONLY_PRECIS);
    EXPECT_EQ(d.nFrame, 2);
    EXPECT_EQ(d.nPosX, 10);
    SetWmkFontStyle(&d, 7);
    EXPECT_EQ(d.lfFont.lfWeight, FW_BOLD) << "another style changes nothing";

    // A landscape page in a client 120 pixels wide: 80 % of the width, centred.
    HWND host = CreateWindowExW(0, u"Static", u"", WS_POPUP, 0, 0, 120, 90, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(host, nullptr);
    SetRect(&d.rcPaper, 0, 0, 842, 595);
    CalcWmkPreviewRect(&d, host);
    EXPECT_EQ(d.rcPreview.right - d.rcPreview.left, 96);
    EXPECT_EQ(d.rcPreview.left, 12);
    EXPECT_EQ(d.rcPreview.bottom - d.rcPreview.top, (LONG)(595 * (96.0f / 842.0f)));
    DestroyWindow(host);
}

// On a palette screen the preview realises a palette that holds the
// watermark's colour before its bits go out: a grey text in that colour
// shows in it exactly, not as the nearest system colour.
TEST(WatermarkPreview, APaletteScreenShowsTheWatermarksColourExactly)
{
    PdGdiSetDisplay(640, 480, 8);
    HWND host = CreateWindowExW(0, u"Static", u"", WS_POPUP | WS_VISIBLE, 0, 0, 160, 160, nullptr, nullptr, nullptr, nullptr);
    HWND ctrl = CreateWindowExW(0, u"Static", u"", WS_CHILD | WS_VISIBLE, 0, 0, 140, 140, host,
                                (HMENU)(INT_PTR)IDC_SHARING_ICON, nullptr, nullptr);
    ASSERT_NE(ctrl, nullptr);
    OEMDEV oem = {};
    memcpy(oem.WmkInfo.szFontName, u"Arial", 10);
    memcpy(oem.WmkInfo.szWmkStr, u"MMMM", 8);
    oem.WmkInfo.wSize = 300;
    oem.WmkInfo.nStyle = 3;
    oem.WmkInfo.crColor = RGB(100, 100, 100);
    oem.WmkInfo.bMultiStamp = 1;
    WMKDRAWINFO d = {};
    MakeWmkDrawInfo(&d, &oem.WmkInfo);
    SetRect(&d.rcPaper, 0, 0, 2100, 2970);
    SetRect(&d.rcPage, 0, 0, 595, 842);
    // The control's own DC on the screen, as the dialog draws it.
    HDC screen = GetDC(ctrl);
    ASSERT_EQ(GetDeviceCaps(screen, BITSPIXEL), 8);
    PdGdiClearCallLog(screen);
    DrawWmkPreview(&d, host, screen, &oem, nullptr);
    const std::string calls = PdGdiCallLog(screen) ? PdGdiCallLog(screen) : "";
    const size_t realised = calls.find("RealizePalette"), copied = calls.find("StretchDIBits");
    ASSERT_NE(realised, std::string::npos) << calls;
    ASSERT_NE(copied, std::string::npos) << calls;
    EXPECT_LT(realised, copied) << "the palette is realised before the bits go out";
    // The system palette now holds the colour and its background tint.
    PALETTEENTRY sys[256] = {};
    ASSERT_EQ(GetSystemPaletteEntries(screen, 0, 256, sys), 256u);
    bool colour = false, tint = false;
    for (const PALETTEENTRY &e : sys) {
        colour |= e.peRed == 100 && e.peGreen == 100 && e.peBlue == 100;
        tint |= e.peRed == 175 && e.peGreen == 175 && e.peBlue == 175;
    }
    EXPECT_TRUE(colour);
    EXPECT_TRUE(tint);
    int exact = 0;
    for (int y = 0; y < 140; y++)
        for (int x = 0; x < 140; x++)
            exact += PdGdiGetPixel(screen, x, y) == RGB(100, 100, 100);
    ReleaseDC(ctrl, screen);
    DestroyWindow(host);
    PdGdiSetDisplay(1920, 1080, 32);
    EXPECT_GT(exact, 20) << "the text in the watermark's own grey";
}

// The preview of a record drawn into a 200 x 280 pixel control, as the
// dialog paints it, and read back pixel by pixel: an A4 page, "MMMM" at
// 120 points in a red that shows as grey 60.
struct PreviewPicture {
    static const int kW = 200, kH = 280;
    std::vector<COLORREF> px;
    RECT page = {}; // the sheet in the control (rcPreview)
    COLORREF At(int x, int y) const
    {
        return x >= 0 && y >= 0 && x < kW && y < kH ? px[(size_t)y * kW + x] : RGB(255, 255, 255);
    }
    // Ink: anything drawn on the sheet that is neither the paper nor its
    // black outline.
    bool Ink(int x, int y) const
    {
        COLORREF c = At(x, y);
        return c != RGB(255, 255, 255) && c != RGB(0, 0, 0) && c != RGB(0x80, 0x80, 0x80);
    }
    bool InkNear(int x, int y, int r = 2) const
    {
        for (int dy = -r; dy <= r; dy++)
            for (int dx = -r; dx <= r; dx++)
                if (Ink(x + dx, y + dy))
                    return true;
        return false;
    }
    // The box round every ink pixel inside the sheet's outline.
    RECT InkBox() const
    {
        RECT b = {kW, kH, -1, -1};
        for (int y = page.top + 1; y < page.bottom - 1; y++)
            for (int x = page.left + 1; x < page.right - 1; x++)
                if (Ink(x, y)) {
                    b.left = std::min<LONG>(b.left, x);
                    b.top = std::min<LONG>(b.top, y);
                    b.right = std::max<LONG>(b.right, x + 1);
                    b.bottom = std::max<LONG>(b.bottom, y + 1);
                }
        return b;
    }
    // The middles of the runs of ink down column x of the sheet.
    std::vector<int> InkRunsDown(int x) const
    {
        std::vector<int> mids;
        int start = -1;
        for (int y = page.top + 1; y <= page.bottom - 1; y++) {
            bool ink = false;
            for (int dx = -4; dx <= 4 && y < page.bottom - 1; dx++)
                ink = ink || Ink(x + dx, y);
            if (ink && start < 0)
                start = y;
            if (!ink && start >= 0) {
                mids.push_back((start + y - 1) / 2);
                start = -1;
            }
        }
        return mids;
    }
};

PreviewPicture DrawPreview(WORD frame, bool repeat, bool overlay, SHORT angle = 0)
{
    PreviewPicture pic;
    HWND host = CreateWindowExW(0, u"Static", u"", WS_POPUP, 0, 0, 240, 320, nullptr, nullptr, nullptr, nullptr);
    HWND ctrl = CreateWindowExW(0, u"Static", u"", WS_CHILD | WS_VISIBLE, 0, 0, PreviewPicture::kW,
                                PreviewPicture::kH, host, (HMENU)(INT_PTR)IDC_SHARING_ICON, nullptr, nullptr);
    EXPECT_NE(ctrl, nullptr);
    OEMDEV oem = {};
    memcpy(oem.WmkInfo.szFontName, u"Arial", 10);
    memcpy(oem.WmkInfo.szWmkStr, u"MMMM", 8);
    oem.WmkInfo.wSize = 120;
    oem.WmkInfo.nStyle = 1;
    oem.WmkInfo.nAngle = angle;
    oem.WmkInfo.crColor = RGB(200, 0, 0);
    oem.WmkInfo.wFrame = frame;
    oem.WmkInfo.bMultiStamp = repeat;
    oem.bOverlay = overlay;
    WMKDRAWINFO d = {};
    MakeWmkDrawInfo(&d, &oem.WmkInfo);
    SetRect(&d.rcPaper, 0, 0, 2100, 2970);
    SetRect(&d.rcPage, 0, 0, 595, 842);
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = PreviewPicture::kW;
    bi.bmiHeader.biHeight = -PreviewPicture::kH;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void *bits = nullptr;
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bmp = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(dc, bmp);
    DrawWmkPreview(&d, host, dc, &oem, nullptr);
    pic.page = d.rcPreview;
    const DWORD *p = (const DWORD *)bits;
    for (int i = 0; i < PreviewPicture::kW * PreviewPicture::kH; i++)
        pic.px.push_back(RGB((p[i] >> 16) & 0xFF, (p[i] >> 8) & 0xFF, p[i] & 0xFF));
    SelectObject(dc, old);
    DeleteObject(bmp);
    DeleteDC(dc);
    DestroyWindow(host);
    return pic;
}

// The frames: a box and a circle stand round the text with room on every
// side; the box reaches its corners, the circle does not; both turn with
// the text.
TEST(WatermarkPreview, FramesStandRoundTheText)
{
    const PreviewPicture none = DrawPreview(0, false, false), box = DrawPreview(3, false, false),
                         circle = DrawPreview(2, false, false);
    const RECT t = none.InkBox(), b = box.InkBox(), c = circle.InkBox();
    ASSERT_LT(t.left, t.right) << "no text drawn";
    EXPECT_LT(t.right - t.left, (none.page.right - none.page.left) * 3 / 4) << "the text fits the sheet";
    for (const RECT *f : {&b, &c}) {
        SCOPED_TRACE(f == &b ? "box" : "circle");
        EXPECT_LT(f->left, t.left - 2);
        EXPECT_GT(f->right, t.right + 2);
        EXPECT_LT(f->top, t.top - 1);
        EXPECT_GT(f->bottom, t.bottom + 1);
        // Centred on the text.
        EXPECT_NEAR(f->left + f->right, t.left + t.right, 4);
        EXPECT_NEAR(f->top + f->bottom, t.top + t.bottom, 4);
        // A line round the text, not a filled patch: paper between the two.
        EXPECT_FALSE((f == &b ? box : circle).Ink((f->left + t.left) / 2, (t.top + t.bottom) / 2));
    }
    // The box's four corners carry ink; the circle leaves them empty but
    // reaches the middle of each side.
    for (POINT corner : {POINT{b.left, b.top}, POINT{b.right - 1, b.top}, POINT{b.left, b.bottom - 1},
                         POINT{b.right - 1, b.bottom - 1}})
        EXPECT_TRUE(box.InkNear(corner.x, corner.y, 1)) << corner.x << "," << corner.y;
    for (POINT corner : {POINT{c.left, c.top}, POINT{c.right - 1, c.top}, POINT{c.left, c.bottom - 1},
                         POINT{c.right - 1, c.bottom - 1}})
        EXPECT_FALSE(circle.InkNear(corner.x, corner.y, 1)) << corner.x << "," << corner.y;
    EXPECT_TRUE(circle.InkNear(c.left, (c.top + c.bottom) / 2, 1));
    EXPECT_TRUE(circle.InkNear((c.left + c.right) / 2, c.top, 1));
    // Turned with a 90 degree text: the box is taller than wide.
    const RECT up = DrawPreview(3, false, false, 90).InkBox();
    EXPECT_GT(up.bottom - up.top, up.right - up.left);
    EXPECT_GT(b.right - b.left, b.bottom - b.top);
}

// Repeat tiles the stamp over the sheet at even steps, one stamp on the
// centre; without it there is one stamp, on the centre.
TEST(WatermarkPreview, RepeatTilesTheStampAtEvenSteps)
{
    const PreviewPicture one = DrawPreview(0, false, false), tiled = DrawPreview(0, true, false);
    const int cx = (one.page.left + one.page.right) / 2, cy = (one.page.top + one.page.bottom) / 2;
    const std::vector<int> single = one.InkRunsDown(cx), runs = tiled.InkRunsDown(cx);
    ASSERT_EQ(single.size(), 1u);
    EXPECT_NEAR(single[0], cy, 2);
    ASSERT_GE(runs.size(), 3u) << "stamps down the sheet";
    const int step = runs[1] - runs[0];
    EXPECT_GT(step, 5);
    for (size_t i = 1; i < runs.size(); i++)
        EXPECT_NEAR(runs[i] - runs[i - 1], step, 2) << i;
    bool centred = false;
    for (int y : runs)
        centred |= std::abs(y - cy) <= 2;
    EXPECT_TRUE(centred) << "one stamp on the centre";
    // Across the sheet too: stamps run on to both edges of a row, where
    // the single stamp leaves paper.
    const int tenth = (one.page.right - one.page.left) / 10;
    auto edgeInk = [&](const PreviewPicture &pic, int y, bool left) {
        for (int x = 0; x < tenth; x++)
            for (int dy = -4; dy <= 4; dy++)
                if (pic.Ink(left ? pic.page.left + 1 + x : pic.page.right - 2 - x, y + dy))
                    return true;
        return false;
    };
    EXPECT_TRUE(edgeInk(tiled, runs[0], true));
    EXPECT_TRUE(edgeInk(tiled, runs[0], false));
    EXPECT_FALSE(edgeInk(one, single[0], true));
    EXPECT_FALSE(edgeInk(one, single[0], false));
}

// An overlay form in use: a grey bracket 5 and 8 pixels inside each corner
// of the sheet; none without it.
TEST(WatermarkPreview, AnOverlayFormMarksTheSheetsCorners)
{
    const PreviewPicture with = DrawPreview(0, false, true), without = DrawPreview(0, false, false);
    const RECT &p = with.page;
    const COLORREF grey = RGB(0x80, 0x80, 0x80);
    struct Corner {
        int x, y, dx, dy; // the bracket's corner and the way its arms go
    } const corners[] = {{p.left + 5, p.top + 8, 1, 1},
                         {p.right - 5, p.top + 8, -1, 1},
                         {p.left + 5, p.bottom - 8, 1, -1},
                         {p.right - 5, p.bottom - 8, -1, -1}};
    for (const Corner &k : corners) {
        SCOPED_TRACE(testing::Message() << k.x << "," << k.y);
        for (int i = 0; i < 12; i++) {
            EXPECT_EQ(with.At(k.x + k.dx * i, k.y), grey) << "across, " << i;
            EXPECT_EQ(with.At(k.x, k.y + k.dy * i), grey) << "down, " << i;
        }
        EXPECT_NE(with.At(k.x + k.dx * 3, k.y + k.dy * 3), grey) << "an open bracket";
        EXPECT_NE(without.At(k.x + k.dx * 6, k.y), grey);
        EXPECT_NE(without.At(k.x, k.y + k.dy * 6), grey);
    }
}

} // namespace
