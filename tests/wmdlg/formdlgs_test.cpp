// The overlay form dialogs driven as a person does: Overlay Information on
// host form files (its list, information text, import, delete and the
// choice it keeps), and on forms kept in the device with Overlay Form file
// Management (the device's forms beside the driver's list, moving, new
// entries held until they are unique, OK and Cancel).
#include "wmdlg_host.h"
#include "formdlg/formdlgs.h"
#include "stores/formlist.h"
#include "formdlg/formfiledlg.h"
#include "pageframe/dlmanager.h"
#include "dlminstall.h"
#include "pdplat/testapi_comdlg.h"
#include "pdplat/testapi_controls.h"
#include "pdplat/testapi_kernel.h"
#include "pdplat/testapi_user.h"
#include <commctrl.h>
#include <commdlg.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>
#include "res/pdresid.h"
#include "layoutcheck.h"
#include "../platform_common/uifixture.h"

namespace formdlgs_test {

// A form file's header: name, paper in 0.1 mm, colour, orientation, dpi.
std::string FormFile(const char *name, const char16_t *wide, int32_t w, int32_t h, uint16_t colour,
                     uint16_t orient, uint16_t dpi)
{
    std::string b(224, '\0');
    memcpy(&b[0], "ZFO1", 4);
    b[4] = 2;
    b[6] = (char)224;
    strncpy(&b[16], name, 63);
    memcpy(&b[80], &w, 4);
    memcpy(&b[84], &h, 4);
    memcpy(&b[88], &colour, 2);
    memcpy(&b[90], &orient, 2);
    memcpy(&b[92], &dpi, 2);
    for (int i = 0; wide && wide[i] && i < 63; i++)
        memcpy(&b[96 + 2 * i], &wide[i], 2);
    return b + std::string(64, 'x');
}

void WriteFile(const char16_t *winPath, const std::string &bytes)
{
    char path[1024];
    ASSERT_TRUE(PdToLinuxPath((LPCWSTR)winPath, path, sizeof path));
    FILE *f = fopen(path, "wb");
    ASSERT_NE(f, nullptr);
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
}

// The device's stored forms, as PDDEVDEP answers them.
struct DeviceForm {
    const char *file, *form, *where;
};
std::vector<DeviceForm> g_device;
int g_requests;

BOOL WINAPI DeviceModelOk(void *)
{
    return TRUE;
}
OVERLAYINFO *WINAPI DeviceOverlays(char *, INT)
{
    g_requests++;
    size_t n = g_device.size();
    BYTE *block = (BYTE *)calloc(1, 16 + n * sizeof(OVERLAYENTRY));
    OVERLAYINFO *info = (OVERLAYINFO *)block;
    info->nCount = (DWORD)n;
    info->pEntries = (OVERLAYENTRY *)(block + 16);
    for (size_t i = 0; i < n; i++) {
        strncpy(info->pEntries[i].szComment, g_device[i].form, 127);
        strncpy(info->pEntries[i].szName, g_device[i].file, 127);
        strncpy(info->pEntries[i].szLocation, g_device[i].where, 31);
    }
    return info;
}
void WINAPI DeviceFree(OVERLAYINFO *p)
{
    free(p);
}

class FormDialogs : public MarkDialogTest {
protected:
    void SetUp() override
    {
        MarkDialogTest::SetUp();
        PdSandboxReset();
        PdMessageBoxReset();
        PdTestFileDialogReset();
        CreateDirectoryW(u"C:\\Forms", nullptr);
        caps_ = PdModule()->Model.pFeatureSet->caps;
        dd_ = ui_->DDProc;
        g_device.clear();
        g_requests = 0;
        g_open = OpenOverlayInfoDlg;
    }
    void TearDown() override
    {
        if (sheet_) {
            SHEETWORK *w = Work();
            if (w->pFormList) {
                if (PdModule()->Model.pFeatureSet->caps.bOverlay_DlgType)
                    FreeFormFileList((FORMFILELIST *)w->pFormList);
                else
                    FreePrnFormList((PRNFORMLIST *)w->pFormList);
            }
            w->pFormList = w->pSelForm = nullptr;
        }
        PdModule()->Model.pFeatureSet->caps = caps_;
        ui_->DDProc = dd_;
        PdTestFileDialogReset();
        PdMessageBoxReset();
        MarkDialogTest::TearDown();
    }
    void Values(const std::vector<std::u16string> &values)
    {
        HKEY k = nullptr;
        ASSERT_EQ(RegCreateKeyW(HKEY_CURRENT_USER, UserKey().c_str(), &k), ERROR_SUCCESS);
        DWORD n = (DWORD)values.size();
        RegSetValueExW(k, u"FormCount", 0, REG_DWORD, (BYTE *)&n, 4);
        for (size_t i = 0; i < values.size(); i++) {
            std::u16string name = u"Form" + std::u16string(1, (char16_t)(u'1' + i));
            RegSetValueExW(k, name.c_str(), 0, REG_SZ, (BYTE *)values[i].c_str(),
                           (DWORD)((values[i].size() + 1) * 2));
        }
        RegCloseKey(k);
    }
    std::u16string Value(const char16_t *name)
    {
        HKEY k = nullptr;
        WCHAR buf[300] = {};
        DWORD cb = sizeof buf - 2, type = 0;
        if (RegOpenKeyW(HKEY_CURRENT_USER, UserKey().c_str(), &k) != ERROR_SUCCESS)
            return u"<none>";
        LONG r = RegQueryValueExW(k, name, nullptr, &type, (BYTE *)buf, &cb);
        RegCloseKey(k);
        if (r != ERROR_SUCCESS)
            return u"<none>";
        if (type == REG_DWORD) {
            DWORD v;
            memcpy(&v, buf, 4);
            return std::u16string(1, (char16_t)(u'0' + v));
        }
        return buf;
    }
    // The sheet with the stored list of the model's kind.
    void SheetWithList()
    {
        NewSheet();
        SHEETWORK *w = Work();
        if (PdModule()->Model.pFeatureSet->caps.bOverlay_DlgType)
            w->pFormList = LoadFormFileList(nullptr, WM_PRINTER, WM_DRIVER);
        else
            w->pFormList = LoadPrnFormList(WM_PRINTER, WM_DRIVER);
        ASSERT_NE(w->pFormList, nullptr);
    }
    void PrinterForms()
    {
        PdModule()->Model.pFeatureSet->caps.bOverlay_DlgType = 0;
        // A printer on a network port, whose device answers through the stubs.
        PdSpoolReset();
        ASSERT_TRUE(PdAddPort(u"IP_192.0.2.7", u"Standard TCP/IP Port", u"192.0.2.7", nullptr));
        PDPRINTERSETUP setup = {};
        setup.pName = WM_PRINTER;
        setup.pPortName = u"IP_192.0.2.7";
        setup.pDriverName = WM_DRIVER;
        setup.Attributes = PRINTER_ATTRIBUTE_LOCAL;
        setup.bAdminAllowed = TRUE;
        ASSERT_TRUE(PdAddPrinterEx(&setup));
        ui_->DDProc.MIB_IsModelOK = DeviceModelOk;
        ui_->DDProc.MIB_OverlayRequest = DeviceOverlays;
        ui_->DDProc.MIB_FreeOverlayInfo = DeviceFree;
    }
    static std::vector<std::u16string> ListItems(HWND h, int id)
    {
        std::vector<std::u16string> out;
        int n = (int)SendDlgItemMessageW(h, id, LB_GETCOUNT, 0, 0);
        for (int i = 0; i < n; i++) {
            WCHAR t[300] = {};
            SendDlgItemMessageW(h, id, LB_GETTEXT, i, (LPARAM)t);
            out.push_back(t);
        }
        return out;
    }
    // The rows of a list view: "file|form|location".
    static std::vector<std::u16string> Rows(HWND h, int id)
    {
        std::vector<std::u16string> out;
        HWND lv = GetDlgItem(h, id);
        int n = (int)SendMessageW(lv, LVM_GETITEMCOUNT, 0, 0);
        for (int i = 0; i < n; i++) {
            std::u16string row;
            for (int s = 0; s < 3; s++) {
                WCHAR t[100] = {};
                LVITEMW it = {};
                it.iSubItem = s;
                it.pszText = t;
                it.cchTextMax = 100;
                SendMessageW(lv, LVM_GETITEMTEXTW, i, (LPARAM)&it);
                row += (s ? u"|" : u"") + std::u16string(t);
            }
            out.push_back(row);
        }
        return out;
    }
    // What a person sees of the dialog, measured (tests/support/layoutcheck.h).
    static std::vector<std::string> Layout(HWND h, const char *where)
    {
        layoutcheck::Counts counts;
        return layoutcheck::Check(h, where, true, nullptr, &counts);
    }
    static void ClickRow(HWND h, int id, int i)
    {
        HWND lv = GetDlgItem(h, id);
        RECT rc = {};
        rc.left = LVIR_BOUNDS;
        ASSERT_TRUE(SendMessageW(lv, LVM_GETITEMRECT, i, (LPARAM)&rc));
        ASSERT_TRUE(PdTestClick(lv, rc.left + 30, (rc.top + rc.bottom) / 2));
        PdTestPump();
    }
    static void Type(HWND h, int id, const char16_t *text)
    {
        ASSERT_TRUE(PdTestClickControl(GetDlgItem(h, id)));
        PdTestKey(VK_END, 0);
        PdTestKey(VK_HOME, PDKEY_SHIFT);
        PdTestType(text);
        PdTestPump();
    }
    // A person picks a file in the import dialog.
    static void ImportNext(const char16_t *path)
    {
        PdTestOnNextDialog(
            [](HWND hDlg, void *p) {
                Type(hDlg, edt1, (const char16_t *)p);
                PdTestPump();
                ASSERT_TRUE(PdTestClickControl(GetDlgItem(hDlg, IDOK)));
                PdTestPump();
            },
            (void *)path);
    }
    // What the captured icon place of the dialog (its box in dialog units) shows.
    static uifx::IconPlace ReadIconPlace(const char *png, HWND h, RECT units)
    {
        MapDialogRect(h, &units);
        MapWindowPoints(h, nullptr, (POINT *)&units, 2);
        const uifx::PngRegion icon(png, h, units);
        EXPECT_TRUE(icon.Loaded()) << png;
        return icon.Loaded() ? uifx::ReadIconPlace(icon) : uifx::IconPlace();
    }
    // The download manager installed as the description names it, and removed.
    void InstallDLManager()
    {
        ASSERT_TRUE(dlminstall::Install(ui_->szDLManagerFile));
    }
    void RemoveDLManager() { dlminstall::Remove(ui_->szDLManagerFile); }
    FEATURECAPS caps_;
    DDPROCTABLE dd_;
};

// The text lines of the captured information field: for each line, where
// its label's ink ends and where the ink after the widest blank run (the
// tab's) starts, in pixels.
std::vector<std::pair<int, int>> InfoColumns(const char *png, HWND dlg)
{
    std::vector<std::pair<int, int>> out;
    // The field's text area: its client area, without the scroll bar.
    HWND field = GetDlgItem(dlg, IDC_INFORMATION);
    RECT text = {};
    GetClientRect(field, &text);
    MapWindowPoints(field, nullptr, (POINT *)&text, 2);
    const uifx::PngRegion pic(png, dlg, text);
    if (!pic.Loaded())
        return out;
    const int in = 1;
    auto dark = [&](int x, int y) {
        const COLORREF c = pic.At(x, y);
        return GetRValue(c) + GetGValue(c) + GetBValue(c) < 300;
    };
    auto rowInk = [&](int y) {
        for (int x = in; x < pic.W() - in; x++)
            if (dark(x, y))
                return true;
        return false;
    };
    for (int y = in; y < pic.H() - in;) {
        while (y < pic.H() - in && !rowInk(y))
            y++;
        const int top = y;
        while (y < pic.H() - in && rowInk(y))
            y++;
        if (y - top < 5 || y >= pic.H() - in)
            continue; // no whole line of text
        std::vector<int> cols;
        for (int x = in; x < pic.W() - in; x++)
            for (int yy = top; yy < y; yy++)
                if (dark(x, yy)) {
                    cols.push_back(x);
                    break;
                }
        std::pair<int, int> widest = {0, 0};
        for (size_t k = 1; k < cols.size(); k++)
            if (cols[k] - cols[k - 1] > widest.second - widest.first)
                widest = {cols[k - 1], cols[k]};
        out.push_back(widest);
    }
    return out;
}

TEST_F(FormDialogs, OverlayInformationShowsImportsDeletesAndKeepsTheChoice)
{
    WriteFile(u"C:\\Forms\\letter.zfo", FormFile("Letterhead", nullptr, 2100, 2970, 2, 1, 600));
    WriteFile(u"C:\\Forms\\wide.zfo", FormFile("", u"Wide Form", 1234, 999, 1, 2, 300));
    WriteFile(u"C:\\Forms\\third.zfo", FormFile("Third", nullptr, 2100, 2970, 1, 1, 600));
    Values({u"C:\\Forms\\letter.zfo", u"C:\\Forms\\wide.zfo"});
    SheetWithList();
    Oem()->bOverlay = 1;
    Oem()->nFormListPos = 1;
    Oem()->nOverlay = 2;
    Oem()->nFormLaying = 0;
    // The page's current form is the second.
    Work()->pSelForm = ((FORMFILELIST *)Work()->pFormList)->pLast;
    struct Seen {
        std::vector<std::u16string> items, after;
        std::vector<std::pair<int, int>> columns;
        std::u16string info1, info2;
        bool placementOn = false, importOn = false, manageThere = true;
    } seen;
    static Seen *s;
    s = &seen;
    INT_PTR r = RunDialog([](HWND h) {
        s->items = ListItems(h, IDC_OVERLAY_LIST);
        s->placementOn = On(h, IDC_PLACEMENT);
        s->importOn = On(h, IDC_IMPORT);
        s->manageThere = GetDlgItem(h, IDC_MANAGE_FORM_FILE) != nullptr;
        s->info2 = Text(h, IDC_INFORMATION);
        EXPECT_TRUE(PdTestCaptureWindow(h, WMDLG_PICTURE_DIR "/dlg119.png"));
        s->columns = InfoColumns(WMDLG_PICTURE_DIR "/dlg119.png", h);
        ASSERT_TRUE(PdTestPickListIndex(GetDlgItem(h, IDC_OVERLAY_LIST), 0));
        PdTestPump();
        s->info1 = Text(h, IDC_INFORMATION);
        // Importing a listed file in other letters selects it.
        ImportNext(u"C:\\FORMS\\WIDE.ZFO");
        Press(h, IDC_IMPORT);
        EXPECT_EQ(SendDlgItemMessageW(h, IDC_OVERLAY_LIST, LB_GETCURSEL, 0, 0), 1);
        // A new file joins the list, chosen.
        ImportNext(u"C:\\Forms\\third.zfo");
        Press(h, IDC_IMPORT);
        EXPECT_EQ(SendDlgItemMessageW(h, IDC_OVERLAY_LIST, LB_GETCURSEL, 0, 0), 2);
        // The first one is deleted (the question answered Yes).
        ASSERT_TRUE(PdTestPickListIndex(GetDlgItem(h, IDC_OVERLAY_LIST), 0));
        PdQueueMessageBoxAnswer(IDYES);
        Press(h, IDC_FORM_LIST_DELETE);
        s->after = ListItems(h, IDC_OVERLAY_LIST);
        Pick(h, IDC_PAGES, 4);
        Pick(h, IDC_PLACEMENT, 1);
        ASSERT_TRUE(PdTestPickListIndex(GetDlgItem(h, IDC_OVERLAY_LIST), 1));
        Press(h, IDOK);
    });
    EXPECT_EQ(r, 1);
    EXPECT_EQ(seen.items, (std::vector<std::u16string>{u"letter.zfo (Letterhead)", u"wide.zfo (Wide Form)"}));
    EXPECT_TRUE(seen.placementOn);
    EXPECT_TRUE(seen.importOn);
    EXPECT_FALSE(seen.manageThere) << "template 119 has no management button";
    // The labels are the description's.
    EXPECT_EQ(seen.info1, u"Overlay Name:\tLetterhead\r\nFile Name:\tletter.zfo\r\nLocation:\tC:\\Forms\r\n\r\n"
                          u"Paper Size:\tA4\r\nOrientation:\tPortrait\r\nColour:\tColor\r\nPrint Resolution:\t600 dpi");
    EXPECT_EQ(seen.info2, u"Overlay Name:\tWide Form\r\nFile Name:\twide.zfo\r\nLocation:\tC:\\Forms\r\n\r\n"
                          u"Paper Size:\tCustom Size\r\nOrientation:\tLandscape\r\nColour:\tGrayscale\r\n"
                          u"Print Resolution:\t300 dpi");
    // On the screen each value stands apart from its label, the values
    // of the lines one below the other (the first three lines: each label
    // is shorter than the widest, "Print Resolution:").
    ASSERT_GE(seen.columns.size(), 3u);
    for (size_t i = 0; i < 3; i++) {
        EXPECT_GE(seen.columns[i].second - seen.columns[i].first, 6) << "line " << i << ": the label runs into its value";
        EXPECT_NEAR(seen.columns[i].second, seen.columns[0].second, 1) << "line " << i << ": values out of line";
    }
    EXPECT_EQ(seen.after, (std::vector<std::u16string>{u"wide.zfo (Wide Form)", u"third.zfo (Third)"}));
    EXPECT_EQ(Oem()->nFormListPos, 1);
    EXPECT_EQ(Oem()->nOverlay, 4);
    EXPECT_EQ(Oem()->nFormLaying, 1);
    EXPECT_EQ(Value(u"FormCount"), u"2");
    EXPECT_EQ(Value(u"Form1"), u"C:\\Forms\\wide.zfo");
    EXPECT_EQ(Value(u"Form2"), u"C:\\Forms\\third.zfo");
    EXPECT_EQ(Value(u"Form3"), u"<none>");
    EXPECT_EQ(PdGetMessageBoxCount(), 1u);
}

// Cancel answers 2 and puts the record back when no form changed; after a
// change it answers 1, the record back but its form following the list.
// A stored choice whose file is gone falls back to the first form, and
// without forms the overlay goes off; deleting the last form disables the
// list's controls.
TEST_F(FormDialogs, CancelAndAStoredChoiceThatIsGone)
{
    WriteFile(u"C:\\Forms\\one.zfo", FormFile("One", nullptr, 2100, 2970, 2, 1, 600));
    WriteFile(u"C:\\Forms\\two.zfo", FormFile("Two", nullptr, 2100, 2970, 2, 1, 600));
    Values({u"C:\\Forms\\one.zfo", u"C:\\Forms\\two.zfo"});
    SheetWithList();
    Oem()->bOverlay = 1;
    Oem()->nFormListPos = 1;
    Oem()->nOverlay = 2;
    INT_PTR r = RunDialog([](HWND h) {
        Pick(h, IDC_PAGES, 5);
        Press(h, IDCANCEL);
    });
    EXPECT_EQ(r, 2);
    EXPECT_EQ(Oem()->nOverlay, 2);
    EXPECT_EQ(Oem()->nFormListPos, 1);

    // The second file goes away: opening chooses the first.
    char path[1024];
    ASSERT_TRUE(PdToLinuxPath((LPCWSTR)u"C:\\Forms\\two.zfo", path, sizeof path));
    remove(path);
    static bool offAfter;
    r = RunDialog([](HWND h) {
        EXPECT_EQ(SendDlgItemMessageW(h, IDC_OVERLAY_LIST, LB_GETCOUNT, 0, 0), 2) << "the entry stays listed";
        EXPECT_EQ(SendDlgItemMessageW(h, IDC_OVERLAY_LIST, LB_GETCURSEL, 0, 0), -1);
        Pick(h, IDC_PAGES, 3);
        for (int i = 0; i < 2; i++) {
            ASSERT_TRUE(PdTestPickListIndex(GetDlgItem(h, IDC_OVERLAY_LIST), 0));
            PdQueueMessageBoxAnswer(IDYES);
            Press(h, IDC_FORM_LIST_DELETE);
        }
        offAfter = !On(h, IDC_OVERLAY_LIST) && !On(h, IDC_FORM_LIST_DELETE) && !On(h, IDC_PAGES) && !On(h, IDC_PLACEMENT);
        Press(h, IDCANCEL);
    });
    EXPECT_EQ(r, 1) << "the list changed";
    EXPECT_TRUE(offAfter);
    EXPECT_EQ(Oem()->nFormListPos, -1);
    EXPECT_EQ(Oem()->nOverlay, 2) << "Cancel puts the pages back";
    EXPECT_EQ(Value(u"FormCount"), u"0");
}

// "No form chosen" (-1) stays so while the dialog is open: no form is
// selected for the person, and OK or Cancel without a pick keeps -1.
TEST_F(FormDialogs, NoFormChosenStaysSoUntilThePersonPicks)
{
    WriteFile(u"C:\\Forms\\one.zfo", FormFile("One", nullptr, 2100, 2970, 2, 1, 600));
    WriteFile(u"C:\\Forms\\two.zfo", FormFile("Two", nullptr, 2100, 2970, 2, 1, 600));
    Values({u"C:\\Forms\\one.zfo", u"C:\\Forms\\two.zfo"});
    SheetWithList();
    Oem()->bOverlay = 1;
    Oem()->nFormListPos = -1;
    for (int button : {IDCANCEL, IDOK}) {
        SCOPED_TRACE(button);
        static int press;
        static LRESULT sel;
        press = button;
        INT_PTR r = RunDialog([](HWND h) {
            sel = SendDlgItemMessageW(h, IDC_OVERLAY_LIST, LB_GETCURSEL, 0, 0);
            Press(h, press);
        });
        EXPECT_EQ(r, button == IDOK ? 1 : 2);
        EXPECT_EQ(sel, -1) << "nothing selected for the person";
        EXPECT_EQ(Oem()->nFormListPos, -1);
    }
    // A pick is stored.
    INT_PTR r = RunDialog([](HWND h) {
        ASSERT_TRUE(PdTestPickListIndex(GetDlgItem(h, IDC_OVERLAY_LIST), 1));
        PdTestPump();
        Press(h, IDOK);
    });
    EXPECT_EQ(r, 1);
    EXPECT_EQ(Oem()->nFormListPos, 1);
}

// Windows NT 4 keeps the host form-file list and the last folder of the
// form dialog in VTFORM.INI of the Windows folder, in the printer's
// section; the registry is not touched.
TEST_F(FormDialogs, OnWindowsNt4TheListAndTheFolderLiveInTheIniFile)
{
    PdSetVersion(4, 0, 1381, VER_PLATFORM_WIN32_NT);
    struct Back {
        ~Back() { PdSetVersion(10, 0, 19045, VER_PLATFORM_WIN32_NT); }
    } back;
    WriteFile(u"C:\\Forms\\one.zfo", FormFile("One", nullptr, 2100, 2970, 2, 1, 600));
    WriteFile(u"C:\\Forms\\two.zfo", FormFile("Two", nullptr, 2100, 2970, 2, 1, 600));
    WCHAR ini[MAX_PATH];
    FormListIniPath(ini);
    EXPECT_NE(std::u16string((const char16_t *)ini).find(u"\\VTFORM.INI"), std::u16string::npos);
    WritePrivateProfileStringW(WM_PRINTER, u"FormCount", u"1", ini);
    WritePrivateProfileStringW(WM_PRINTER, u"Form1", u"C:\\Forms\\one.zfo", ini);
    SheetWithList();
    EXPECT_TRUE(((FORMFILELIST *)Work()->pFormList)->bIniFile);
    Oem()->bOverlay = 1;
    Oem()->nFormListPos = 0;
    static std::vector<std::u16string> shown;
    INT_PTR r = RunDialog([](HWND h) {
        shown = ListItems(h, IDC_OVERLAY_LIST);
        ImportNext(u"C:\\Forms\\two.zfo");
        Press(h, IDC_IMPORT);
        Press(h, IDOK);
    });
    EXPECT_EQ(r, 1);
    EXPECT_EQ(shown, (std::vector<std::u16string>{u"one.zfo (One)"}));
    auto iniText = [&](const char16_t *key) {
        WCHAR buf[300] = {};
        GetPrivateProfileStringW(WM_PRINTER, key, u"<none>", buf, 300, ini);
        return std::u16string((const char16_t *)buf);
    };
    EXPECT_EQ(iniText(u"FormCount"), u"2");
    EXPECT_EQ(iniText(u"Form2"), u"C:\\Forms\\two.zfo");
    EXPECT_EQ(Value(u"FormCount"), u"<none>") << "the registry is not used";
    // The folder of the form dialog.
    WriteFormInitialDir(PdModule()->Model.szMakerName, WM_PRINTER, WM_DRIVER, u"C:\\Forms\\");
    EXPECT_EQ(iniText(u"FormInitialDir"), u"C:\\Forms\\");
    WCHAR dir[260] = {};
    ReadFormInitialDir(PdModule()->Model.szMakerName, WM_PRINTER, WM_DRIVER, dir);
    EXPECT_EQ(std::u16string((const char16_t *)dir), u"C:\\Forms\\");
}

// Forms kept in the device: the management dialog shows the device's forms
// beside the driver's list, holds a new entry until its name is unique
// with its location, and OK makes the sheet's list again.
TEST_F(FormDialogs, ManagementMovesDeviceFormsAndChecksNewEntries)
{
    PrinterForms();
    g_device = {{"FORMA", "Alpha", "OvlForm_HDD"}, {"FORMB", "Beta", "OvlForm_Memory"}};
    Values({u"FORMA,Alpha,4"});
    SheetWithList();
    LONG srcBefore = Oem()->dwOvlSrcType;
    struct Seen {
        std::vector<std::u16string> items, availRows, driverRows, finalRows, itemsAfter;
        bool okEmpty = true, okDup = true, okUnique = false, listsWhileEmpty = true, fileOfDevice = true;
        bool formOfDevice = false, whereOn = false;
        std::vector<std::string> layout;
    } seen;
    static Seen *s;
    s = &seen;
    INT_PTR r = RunDialog([](HWND h) {
        s->items = ListItems(h, IDC_OVERLAY_LIST);
        EXPECT_EQ(GetDlgItem(h, IDC_IMPORT), nullptr) << "template 195 imports no files";
        EXPECT_TRUE(PdTestCaptureWindow(h, WMDLG_PICTURE_DIR "/dlg195.png"));
        {
            // No download manager: the stop sign beside Download Manager...;
            // the icon place beside Manage Form File... is bare, not black.
            const uifx::IconPlace stop = ReadIconPlace(WMDLG_PICTURE_DIR "/dlg195.png", h, {108, 106, 118, 116});
            EXPECT_TRUE(stop.sign) << "the download manager's stop sign";
            EXPECT_FALSE(stop.black);
            const uifx::IconPlace other = ReadIconPlace(WMDLG_PICTURE_DIR "/dlg195.png", h, {172, 88, 182, 98});
            EXPECT_FALSE(other.anyRed);
            EXPECT_FALSE(other.black);
        }
        PdTestOnNextDialog(
            [](HWND m, void *) {
                s->availRows = Rows(m, IDC_AVAILABLE_FORM_FILES);
                s->driverRows = Rows(m, IDC_DRIVER_FORM_LIST);
                // A device form keeps its file name and location.
                ClickRow(m, IDC_DRIVER_FORM_LIST, 0);
                s->fileOfDevice = On(m, IDC_EDIT_FILE_NAME);
                s->formOfDevice = On(m, IDC_OVERLAY_FORM_NAME);
                // A new entry holds everything but its fields until it is
                // named uniquely.
                Press(m, IDC_NEW);
                s->okEmpty = On(m, IDOK);
                s->listsWhileEmpty = On(m, IDC_AVAILABLE_FORM_FILES) || On(m, IDC_DRIVER_FORM_LIST) || On(m, IDC_NEW) || On(m, IDC_ADD_ALL);
                s->whereOn = On(m, IDC_LOCATION);
                Type(m, IDC_EDIT_FILE_NAME, u"forma");
                s->okDup = On(m, IDOK);
                Type(m, IDC_EDIT_FILE_NAME, u"FORMC");
                Type(m, IDC_OVERLAY_FORM_NAME, u"Gamma");
                s->okUnique = On(m, IDOK);
                Press(m, IDC_ADD_ALL);
                EXPECT_TRUE(PdTestCaptureWindow(m, WMDLG_PICTURE_DIR "/dlg127.png"));
                {
                    // The forms the device holds show the printer icon at the
                    // left of their row; the new form, not yet sent, none.
                    HWND lv = GetDlgItem(m, IDC_DRIVER_FORM_LIST);
                    const int n = (int)SendMessageW(lv, LVM_GETITEMCOUNT, 0, 0);
                    int withIcon = 0;
                    for (int i = 0; i < n; i++) {
                        WCHAR name[100] = {};
                        LVITEMW it = {};
                        it.pszText = name;
                        it.cchTextMax = 100;
                        SendMessageW(lv, LVM_GETITEMTEXTW, (WPARAM)i, (LPARAM)&it);
                        RECT row = {};
                        row.left = LVIR_BOUNDS;
                        SendMessageW(lv, LVM_GETITEMRECT, (WPARAM)i, (LPARAM)&row);
                        RECT icon = {row.left, row.top, row.left + 16, row.bottom};
                        MapWindowPoints(lv, nullptr, (POINT *)&icon, 2);
                        const uifx::PngRegion pic(WMDLG_PICTURE_DIR "/dlg127.png", m, icon);
                        long dark = 0;
                        for (int y = 0; y < pic.H(); y++)
                            for (int x = 0; x < pic.W(); x++)
                                dark += GetRValue(pic.At(x, y)) + GetGValue(pic.At(x, y)) + GetBValue(pic.At(x, y)) < 200;
                        const bool sent = std::u16string((const char16_t *)name) != u"FORMC";
                        EXPECT_EQ(dark >= 10, sent) << "row " << i << " " << dark;
                        withIcon += dark >= 10;
                    }
                    EXPECT_EQ(withIcon, n - 1);
                }
                s->layout = Layout(m, "management with the device's list");
                s->finalRows = Rows(m, IDC_DRIVER_FORM_LIST);
                Press(m, IDOK);
            },
            nullptr);
        Press(h, IDC_MANAGE_FORM_FILE);
        s->itemsAfter = ListItems(h, IDC_OVERLAY_LIST);
        ASSERT_TRUE(PdTestPickListIndex(GetDlgItem(h, IDC_OVERLAY_LIST), 2));
        Press(h, IDOK);
    });
    EXPECT_EQ(r, 1);
    EXPECT_EQ(g_requests, 1);
    EXPECT_EQ(seen.items, (std::vector<std::u16string>{u"FORMA (Alpha) Hard Disk"}));
    EXPECT_EQ(seen.availRows, (std::vector<std::u16string>{u"FORMB|Beta|Printer Memory"}));
    EXPECT_EQ(seen.driverRows, (std::vector<std::u16string>{u"FORMA|Alpha|Hard Disk"}));
    EXPECT_FALSE(seen.fileOfDevice);
    EXPECT_TRUE(seen.formOfDevice);
    EXPECT_FALSE(seen.okEmpty);
    EXPECT_FALSE(seen.listsWhileEmpty);
    EXPECT_TRUE(seen.whereOn) << "a hand-made entry's location can be chosen";
    EXPECT_FALSE(seen.okDup) << "same name and location in other letters";
    EXPECT_TRUE(seen.okUnique);
    EXPECT_EQ(seen.finalRows, (std::vector<std::u16string>{u"FORMA|Alpha|Hard Disk", u"FORMC|Gamma|Hard Disk",
                                                            u"FORMB|Beta|Printer Memory"}));
    EXPECT_EQ(seen.itemsAfter, (std::vector<std::u16string>{u"FORMA (Alpha) Hard Disk", u"FORMC (Gamma) Hard Disk",
                                                             u"FORMB (Beta) Printer Memory"}));
    EXPECT_EQ(Value(u"FormCount"), u"3");
    EXPECT_EQ(Value(u"Form2"), u"FORMC,Gamma,4");
    EXPECT_EQ(Value(u"Form3"), u"FORMB,Beta,3");
    EXPECT_EQ(Oem()->nFormListPos, 2);
    EXPECT_STREQ(Oem()->szOvlFname_PS, "FORMB");
    EXPECT_EQ(Oem()->dwOvlSrcType, 3);
    (void)srcBefore;
    // The lists' headers and cells, the labels and the location fit.
    EXPECT_EQ(seen.layout, std::vector<std::string>{});
}

// With the download manager installed its button is the person's: the stop
// icon's place beside it is bare.
TEST_F(FormDialogs, WithTheDownloadManagerInstalledNoStopIconShows)
{
    PrinterForms();
    InstallDLManager();
    g_device = {{"FORMA", "Alpha", "OvlForm_HDD"}};
    Values({u"FORMA,Alpha,4"});
    SheetWithList();
    static uifx::IconPlace seen;
    seen = uifx::IconPlace();
    seen.anyRed = seen.black = true;
    RunDialog([](HWND h) {
        EXPECT_TRUE(PdTestCaptureWindow(h, WMDLG_PICTURE_DIR "/dlg195_dlmanager.png"));
        seen = ReadIconPlace(WMDLG_PICTURE_DIR "/dlg195_dlmanager.png", h, {108, 106, 118, 116});
        Press(h, IDCANCEL);
    });
    RemoveDLManager();
    EXPECT_FALSE(seen.anyRed) << "no stop sign beside Download Manager...";
    EXPECT_FALSE(seen.black);
}

// Cancel in the driver-list-only dialog: the device forms not in the
// driver's list leave the sheet's list, the registered one stays marked as
// in the device, and the document's location is not touched.
TEST_F(FormDialogs, ManagementCancelKeepsTheList)
{
    PrinterForms();
    PdModule()->Model.pFeatureSet->caps.nPrinterOverlay_MgrType = 2;
    g_device = {{"FORMA", "Alpha", "OvlForm_HDD"}, {"FORMB", "Beta", "NoSuchPlace"}};
    Values({u"FORMA,Alpha,4"});
    SheetWithList();
    Oem()->dwOvlSrcType = 3;
    static std::vector<std::u16string> rows;
    static std::vector<std::string> layout;
    static std::u16string hint;
    INT_PTR r = RunDialog([](HWND h) {
        PdTestOnNextDialog(
            [](HWND m, void *) {
                EXPECT_EQ(GetDlgItem(m, IDC_AVAILABLE_FORM_FILES), nullptr);
                rows = Rows(m, IDC_DRIVER_FORM_LIST);
                // The hint speaks of the driver's list, which holds a form.
                WCHAR t[300] = {};
                if (IsWindowVisible(GetDlgItem(m, IDC_HINTTEXT)))
                    GetDlgItemTextW(m, IDC_HINTTEXT, t, 300);
                hint = (const char16_t *)t;
                ClickRow(m, IDC_DRIVER_FORM_LIST, 0);
                layout = Layout(m, "management with the driver's list only");
                EXPECT_TRUE(PdTestCaptureWindow(m, WMDLG_PICTURE_DIR "/dlg194.png"));
                Press(m, IDCANCEL);
            },
            nullptr);
        Press(h, IDC_MANAGE_FORM_FILE);
        Press(h, IDCANCEL);
    });
    EXPECT_EQ(r, 2);
    EXPECT_EQ(rows, (std::vector<std::u16string>{u"FORMA|Alpha|Hard Disk"}));
    EXPECT_EQ(hint, u"Select a form file to delete it or to see its details.");
    EXPECT_EQ(layout, std::vector<std::string>{});
    PRNFORMLIST *list = (PRNFORMLIST *)Work()->pFormList;
    ASSERT_NE(list->pFirst, nullptr);
    EXPECT_EQ(list->pFirst, list->pLast);
    EXPECT_STREQ(list->pFirst->szFname, "FORMA");
    EXPECT_TRUE(list->pFirst->bInDevice);
    EXPECT_EQ(Oem()->dwOvlSrcType, 3);
}

} // namespace formdlgs_test
