// The credential dialogs as a person meets them: User Setting by output
// method and box saving, Authentication / Department Setting in page and
// print-time modes with the scripted device's answers and Verify, the
// Authentication Server Setting dialog with the device's server list, and
// the device's header/footer settings read from its reply.
#include "lnkfixture.h"
#include "auth/authdlgs.h"
#include "auth/devhf.h"
#include "feature/optiontable.h"
#include "loginmsg.h"
#include "model/uimodel.h"
#include "res/pdresid.h"
#include "ui/pagectx.h"
#include "pdplat/testapi_controls.h"
#include "pdplat/testapi_user.h"
#include "../platform_common/uifixture.h"
#include "wintext.h"

#include <functional>
#include <memory>

namespace authdlg_test {

typedef std::basic_string<WCHAR> WStr;

struct Sheet {
    std::vector<BYTE> state = std::vector<BYTE>(SHEETSTATE_SIZE);
    std::unique_ptr<DRVDEVMODE> image{new DRVDEVMODE()};
    PAGECTX ctx = {};
    Sheet(HANDLE hPrinter)
    {
        memset(image.get(), 0, sizeof(DRVDEVMODE));
        memcpy(&image->dm.oem, &PdModule()->Model.Template, sizeof(OEMDEV));
        memcpy(&image->devDMode.DevOption, &PdModule()->Model.DefaultDevOption, sizeof(DEVOPTION));
        SHEETSTATE *s = (SHEETSTATE *)state.data();
        s->hPrinter = hPrinter;
        s->nSheetMode = SHEETMODE_USERDEFAULT;
        s->bEditable = TRUE;
        s->pImage = image.get();
        ctx.lParam = (LPARAM)s;
    }
    OEMDEV *Oem() { return &image->dm.oem; }
    DEVOPTION *Opt() { return &image->devDMode.DevOption; }
};

class AuthDlg : public DevLink {
protected:
    void SetUp() override
    {
        DevLink::SetUp();
        PdTestDialogReset();
        caps_ = Caps();
        Caps().bAuthenticationServerSetting = TRUE;
        Caps().bAuthenticationVerify = TRUE;
        Caps().bPublicUserAuthentication = TRUE;
        Caps().bTreeDomainName = TRUE;
        Caps().bExpenseCode = TRUE;
        Caps().bExpenseCodePassword = TRUE;
        sheet_.reset(new Sheet(h_));
    }
    void TearDown() override
    {
        Caps() = caps_;
        PdTestDialogReset();
        DevLink::TearDown();
    }
    static FEATURECAPS &Caps() { return PdModule()->Model.pFeatureSet->caps; }
    // Runs the script in the next dialog that opens.
    static void OnNextDialog(std::function<void(HWND)> script)
    {
        static std::function<void(HWND)> *pending;
        pending = new std::function<void(HWND)>(std::move(script));
        PdTestOnNextDialog(
            [](HWND d, void *) {
                std::unique_ptr<std::function<void(HWND)>> run(pending);
                (*run)(d);
            },
            nullptr);
    }
    static void TypeInto(HWND hDlg, int id, const char16_t *text)
    {
        PdTestClickControl(GetDlgItem(hDlg, id));
        PdTestKey(VK_END, 0);
        for (int i = 0; i < 100; i++)
            PdTestKey(VK_BACK, 0);
        PdTestType(text);
    }
    std::string Clear(const BYTE *field, size_t cb, SHORT len)
    {
        if (len <= 0)
            return "";
        BYTE buf[128] = {};
        memcpy(buf, field, cb);
        DecryptUIString(h_, buf, (DWORD)len, (DWORD)cb);
        return (const char *)buf;
    }
    static bool Usable(HWND hDlg, int id)
    {
        HWND h = GetDlgItem(hDlg, id);
        return h && IsWindowVisible(h) && IsWindowEnabled(h);
    }
    void Choose(const char *option, const char *choice)
    {
        ASSERT_TRUE(SetDevOptionChoice(sheet_->Opt(), PdModule()->Model.pDevOptionTable, option, choice))
            << option << " " << choice;
    }
    FEATURECAPS caps_;
    std::unique_ptr<Sheet> sheet_;
};

// ---- User Setting ------------------------------------------------------------

TEST_F(AuthDlg, UserSettingByOutputMethodAndBoxSaving)
{
    struct Row {
        BYTE method;
        LONG boxSave;
        bool secretUsable, boxUsable, boxShown, storesSecret, storesBox;
    } const rows[] = {
        {3, 1, true, false, true, true, false},  {7, 1, false, true, true, false, true},
        {8, 1, false, true, true, false, true},  {0, 1, true, true, true, true, true},
        {3, 0, true, false, false, true, false}, {7, 0, true, false, false, true, false},
        {0, 0, true, false, false, true, false},
    };
    LONG fullHeight = 0;
    for (const Row &r : rows) {
        SCOPED_TRACE(std::to_string(r.method) + " box " + std::to_string(r.boxSave));
        Caps().bBoxSave = r.boxSave;
        OEMDEV *o = sheet_->Oem();
        o->nOutputMethod = r.method;
        strcpy(o->szSecurePrintId, "11111111");
        o->nSecurePrintPassLen = Encipher("22222222", o->bySecurePrintPass, sizeof o->bySecurePrintPass);
        memset(o->szBoxFileName, 0, sizeof o->szBoxFileName);
        memcpy(o->szBoxFileName, u"Old", 6);
        strcpy(o->szBoxNum, "333");
        LONG height = 0;
        PdMessageBoxReset();
        OnNextDialog([&](HWND d) {
            RECT rc;
            GetWindowRect(d, &rc);
            height = rc.bottom - rc.top;
            EXPECT_EQ(Text(d, IDC_SECPASSWORD_EDIT), WStr(u"22222222"));
            for (int id : {IDC_ID, IDC_SECPASSWORD_EDIT})
                EXPECT_EQ(Usable(d, id), r.secretUsable) << id;
            for (int id : {IDC_FILE_NAME, IDC_BOX_NUMBER}) {
                EXPECT_EQ(Usable(d, id), r.boxUsable) << id;
                EXPECT_EQ(IsWindowVisible(GetDlgItem(d, id)) != 0, r.boxShown) << id;
            }
            if (r.secretUsable) {
                TypeInto(d, IDC_ID, u"44444444");
                TypeInto(d, IDC_SECPASSWORD_EDIT, u"55555555");
            }
            if (r.boxUsable) {
                TypeInto(d, IDC_FILE_NAME, u"Report");
                TypeInto(d, IDC_BOX_NUMBER, u"4321");
            }
            if (r.method == 0 && r.boxSave) {
                ASSERT_TRUE(PdTestCaptureWindow(d, DEVLINK_OUT "/usersetting.png"));
                // The hint beside the buttons starts with its information
                // icon: a blue sign over most of the icon's box.
                const uifx::PngRegion icon(DEVLINK_OUT "/usersetting.png", d, GetDlgItem(d, IDC_HINTICON));
                ASSERT_TRUE(icon.Loaded());
                const RECT blue = icon.BoxOf([](COLORREF c) { return GetBValue(c) > 150 && GetRValue(c) < 100 && GetBValue(c) > GetGValue(c) + 40; });
                EXPECT_GE((blue.right - blue.left) * 2, icon.W());
                EXPECT_GE((blue.bottom - blue.top) * 2, icon.H());
            }
            if (r.method == 3 && !r.boxSave)
                PdTestCaptureWindow(d, DEVLINK_OUT "/usersetting-nobox.png");
            PdTestClickControl(GetDlgItem(d, IDOK));
            EXPECT_EQ(PdGetMessageBoxCount(), 0u);
        });
        EXPECT_EQ(OpenUserSettingDlg(NULL, &sheet_->ctx), 1);
        if (r.boxShown) {
            fullHeight = height;
        } else if (fullHeight) {
            EXPECT_LT(height, fullHeight);
        }
        EXPECT_STREQ(o->szSecurePrintId, r.storesSecret ? "44444444" : "11111111");
        EXPECT_EQ(Clear(o->bySecurePrintPass, sizeof o->bySecurePrintPass, o->nSecurePrintPassLen),
                  r.storesSecret ? "55555555" : "22222222");
        std::string raw((const char *)o->bySecurePrintPass, sizeof o->bySecurePrintPass);
        EXPECT_EQ(raw.find("5555"), std::string::npos);
        EXPECT_EQ(WStr((const WCHAR *)o->szBoxFileName), WStr(r.storesBox ? u"Report" : u"Old"));
        EXPECT_STREQ(o->szBoxNum, r.storesBox ? "4321" : "333");
    }
}

TEST_F(AuthDlg, UserSettingCancelRestoresAndDefaultTakesTheDefaults)
{
    Caps().bBoxSave = TRUE;
    OEMDEV *o = sheet_->Oem();
    o->nOutputMethod = 0;
    strcpy(o->szSecurePrintId, "12345678");
    strcpy(o->szBoxNum, "87654321");
    std::unique_ptr<OEMDEV> before(new OEMDEV(*o));
    OnNextDialog([&](HWND d) {
        TypeInto(d, IDC_ID, u"99999999");
        TypeInto(d, IDC_FILE_NAME, u"Changed");
        PdTestClickControl(GetDlgItem(d, IDCANCEL));
    });
    EXPECT_EQ(OpenUserSettingDlg(NULL, &sheet_->ctx), 2);
    EXPECT_EQ(memcmp(o, before.get(), sizeof(OEMDEV)), 0);

    OnNextDialog([&](HWND d) {
        PdTestClickControl(GetDlgItem(d, IDC_DEFAULT));
        EXPECT_EQ(Text(d, IDC_ID), WStr(u""));
        EXPECT_EQ(Text(d, IDC_BOX_NUMBER), WStr(u""));
        PdTestClickControl(GetDlgItem(d, IDOK));
    });
    EXPECT_EQ(OpenUserSettingDlg(NULL, &sheet_->ctx), 1);
    EXPECT_STREQ(o->szSecurePrintId, "");
    EXPECT_STREQ(o->szBoxNum, "");
}

// ---- Authentication / Department Setting -----------------------------------

TEST_F(AuthDlg, FieldsFollowTheDevicesAnswerOrTheInstalledOptions)
{
    struct Row {
        const char *name;
        const char *script;
        short autoAcq;
        const char *authChoice;
        bool radios, dept, server, verify;
    } const rows[] = {
        {"device authentication", "authtype Device\ntracktype None\n", 1, "DevUserAuthentic_Dis", true, false, false,
         true},
        {"external server, track by password", "authtype Server\ntracktype Password\n", 1, "DevUserAuthentic_Dis",
         true, false, true, true},
        {"middle server, account password", "authtype MiddleServer\ntracktype AccountPassword\n", 1,
         "DevUserAuthentic_Engin", false, true, false, true},
        {"middle server, with user authentication", "authtype MiddleServer\ntracktype OnWithUserAuthentication\n", 1,
         "DevUserAuthentic_Dis", false, false, false, true},
        {"no authentication, password", "authtype None\ntracktype Password\n", 1, "DevUserAuthentic_Dis", false, true,
         false, true},
        {"no answer: the installed options", "noaccess\n", 1, "DevUserAuthentic_GeneralSV", true, true, true, false},
        {"answer not used without acquisition", "authtype None\ntracktype None\n", 0, "DevUserAuthentic_Engin", true,
         true, false, true},
    };
    Choose("DevAccountTrack", "DevAccountTrack_Ena");
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        Script(r.script);
        sheet_->Opt()->bAutoAcquisition = r.autoAcq;
        Choose("DevUserAuthentication", r.authChoice);
        sheet_->Oem()->nUserType = 1;
        OnNextDialog([&](HWND d) {
            EXPECT_EQ(Usable(d, IDC_PUBLICUSER), r.radios);
            EXPECT_EQ(Usable(d, IDC_USER_NAME), r.radios);
            EXPECT_EQ(Usable(d, IDC_DEPARTMENTNAME), r.dept);
            EXPECT_EQ(Usable(d, IDC_PASSWORD), r.dept);
            EXPECT_EQ(Usable(d, IDC_AUTHENTICATIONSVSETTING), r.server);
            EXPECT_EQ(Usable(d, IDC_VERIFY), r.verify);
            PdTestClickControl(GetDlgItem(d, IDCANCEL));
        });
        EXPECT_EQ(OpenAuthenticationSettingDlg(NULL, &sheet_->ctx), 2);
    }
    // A model without public users: no radio buttons, a registered user, the
    // user name where the public-user radio button was.
    Caps().bPublicUserAuthentication = FALSE;
    Script("authtype Device\n");
    sheet_->Opt()->bAutoAcquisition = 1;
    sheet_->Oem()->nUserType = 0;
    OnNextDialog([&](HWND d) {
        EXPECT_FALSE(IsWindowVisible(GetDlgItem(d, IDC_PUBLICUSER)));
        EXPECT_FALSE(IsWindowVisible(GetDlgItem(d, IDC_RECIPIENTUSER)));
        EXPECT_TRUE(Usable(d, IDC_USER_NAME));
        RECT name, group, dept, deptGroup;
        GetWindowRect(GetDlgItem(d, IDC_RECIPIENTUSERNAME), &name);
        GetWindowRect(GetDlgItem(d, IDC_USERAUTHENTICATION_M), &group);
        GetWindowRect(GetDlgItem(d, IDC_DEPARTMENTNAME_LABEL), &dept);
        GetWindowRect(GetDlgItem(d, IDC_ACCOUNTTRACK_M), &deptGroup);
        EXPECT_EQ(name.top - group.top, dept.top - deptGroup.top);
        TypeInto(d, IDC_USER_NAME, u"erin");
        TypeInto(d, IDC_RECIPIENTPASSWORD, u"Pass1234");
        PdTestCaptureWindow(d, DEVLINK_OUT "/authentication-nopublic.png");
        PdTestClickControl(GetDlgItem(d, IDOK));
    });
    EXPECT_EQ(OpenAuthenticationSettingDlg(NULL, &sheet_->ctx), 1);
    EXPECT_EQ(sheet_->Oem()->nUserType, 1);
}

TEST_F(AuthDlg, VerifyShowsTheDevicesAnswerAndCancelUndoesIt)
{
    Script("authtype Device\ntracktype None\naccount alice Secret-1\naccount bob pw locked\n");
    sheet_->Opt()->bAutoAcquisition = 1;
    sheet_->Opt()->byDestCustomize = DEVOPTION_DEST_TYPED;
    memset(sheet_->Opt()->szAcquisitionDest, 0, sizeof sheet_->Opt()->szAcquisitionDest);
    memcpy(sheet_->Opt()->szAcquisitionDest, u"10.0.0.5", 16);
    OEMDEV *o = sheet_->Oem();
    o->nUserType = 0;
    std::unique_ptr<OEMDEV> before(new OEMDEV(*o));
    struct Try {
        const char16_t *user, *pass;
        const char *word;  // what the device answers, none for success
    } const tries[] = {{u"alice", u"Secret-1", nullptr},
                       {u"alice", u"wrong", "AuthIllegalPassword"},
                       {u"bob", u"pw", "AuthAccessDenied"}};
    OnNextDialog([&](HWND d) {
        PdTestClickControl(GetDlgItem(d, IDC_RECIPIENTUSER));
        for (const Try &t : tries) {
            PdMessageBoxReset();
            TypeInto(d, IDC_USER_NAME, t.user);
            TypeInto(d, IDC_RECIPIENTPASSWORD, t.pass);
            PdTestClickControl(GetDlgItem(d, IDC_VERIFY));
            ASSERT_EQ(PdGetMessageBoxCount(), 1u);
            PDMESSAGEBOXLOG box;
            ASSERT_TRUE(PdGetMessageBox(0, &box));
            CHAR word[260] = {};
            if (t.word)
                strcpy(word, t.word);
            const WCHAR *want = FindMessageStr(t.word ? 4 : 0, word);
            ASSERT_NE(want, nullptr);
            EXPECT_EQ(WStr(box.pText), WStr(want));
            EXPECT_TRUE(IsWindow(d));
        }
        EXPECT_EQ(o->nUserType, 1);  // the radio button sets it at once
        PdTestCaptureWindow(d, DEVLINK_OUT "/authentication.png");
        PdTestClickControl(GetDlgItem(d, IDCANCEL));
    });
    EXPECT_EQ(OpenAuthenticationSettingDlg(NULL, &sheet_->ctx), 2);
    EXPECT_EQ(memcmp(o, before.get(), sizeof(OEMDEV)), 0);
    // The log holds the logins, never a password.
    EXPECT_EQ(Log().find("Secret-1"), std::string::npos);
}

TEST_F(AuthDlg, PrintTimePopupAsksForThePasswordsAgain)
{
    Script("authtype Device\ntracktype None\n");
    sheet_->Opt()->bAutoAcquisition = 1;
    OEMDEV *o = sheet_->Oem();
    o->nUserType = 1;
    memcpy(o->szUserName, u"carol", 12);
    o->nUserPassLen = Encipher("OldUserPass", o->byUserPass, sizeof o->byUserPass);
    strcpy(o->szDepartmentName, "0042");
    o->nDepartmentPassLen = Encipher("DeptPass", o->byDepartmentPass, sizeof o->byDepartmentPass);
    HANDLE printer = h_;
    AUTHPOPUPPARAM param = {o, sheet_->Opt(), &printer};
    OnNextDialog([&](HWND d) {
        EXPECT_EQ(Text(d, IDC_USER_NAME), WStr(u"carol"));
        EXPECT_EQ(Text(d, IDC_RECIPIENTPASSWORD), WStr(u""));
        EXPECT_EQ(Text(d, IDC_PASSWORD), WStr(u""));
        // The title names the driver.
        WCHAR title[300] = {};
        GetWindowTextW(d, title, 300);
        EXPECT_EQ(WStr(title).find(u"PD Driver "), 0u);
        // The department part is not needed by this device.
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, IDC_PASSWORD)));
        TypeInto(d, IDC_RECIPIENTPASSWORD, u"NewUserPass");
        PdTestCaptureWindow(d, DEVLINK_OUT "/authentication-popup.png");
        PdTestClickControl(GetDlgItem(d, IDOK));
    });
    EXPECT_EQ(Popup_UserAuthenticDlg(&param), 1);
    EXPECT_EQ(Clear(o->byUserPass, sizeof o->byUserPass, o->nUserPassLen), "NewUserPass");
    // The department's password, which could not be typed, is kept.
    EXPECT_EQ(Clear(o->byDepartmentPass, sizeof o->byDepartmentPass, o->nDepartmentPassLen), "DeptPass");
    EXPECT_STREQ(o->szDepartmentName, "0042");

    // Cancel leaves the job's record as it was.
    std::unique_ptr<OEMDEV> before(new OEMDEV(*o));
    OnNextDialog([&](HWND d) {
        TypeInto(d, IDC_USER_NAME, u"mallory");
        PdTestClickControl(GetDlgItem(d, IDCANCEL));
    });
    EXPECT_EQ(Popup_UserAuthenticDlg(&param), 2);
    EXPECT_EQ(memcmp(o, before.get(), sizeof(OEMDEV)), 0);
    // Without cached middle-server items the middle-server popup answers 2.
    EXPECT_EQ(Popup_MiddleServerAuthenticDlg(&param), 2);
}

// ---- Authentication Server Setting -----------------------------------------

TEST_F(AuthDlg, ServerListFromTheDevice)
{
    sheet_->Opt()->bAutoAcquisition = 1;
    Choose("DevUserAuthentication", "DevUserAuthentic_GeneralSV");
    OEMDEV *o = sheet_->Oem();
    o->nServerSetting = 5;
    strcpy(o->szTreeDomainName, "corp");
    auto items = [](HWND d) {
        std::vector<WStr> out;
        HWND c = GetDlgItem(d, IDC_SERVER_SETTING);
        for (LRESULT i = 0, n = SendMessageW(c, CB_GETCOUNT, 0, 0); i < n; i++) {
            WCHAR t[64] = {};
            SendMessageW(c, CB_GETLBTEXT, (WPARAM)i, (LPARAM)t);
            out.push_back(t);
        }
        return out;
    };
    // Servers 2 and 5 named by the device, 3 registered without a name.
    Script("authtype Server\nserver 2 Alpha\nserver 3 ~\nserver 5 Beta\n");
    OnNextDialog([&](HWND d) {
        OnNextDialog([&](HWND s) {
            std::vector<WStr> list = items(s);
            ASSERT_EQ(list.size(), 19u);
            EXPECT_EQ(list[1], WStr(u"*Alpha"));
            EXPECT_EQ(list[2], WStr(u"Server 4"));
            EXPECT_EQ(list[3], WStr(u"*Beta"));
            EXPECT_EQ(SendDlgItemMessageW(s, IDC_SERVER_SETTING, CB_GETCURSEL, 0, 0), 3);
            // Without a middle server the other fields are shown but disabled.
            EXPECT_TRUE(IsWindowVisible(GetDlgItem(s, IDC_TREE_DOMAIN_NAME)));
            EXPECT_FALSE(IsWindowEnabled(GetDlgItem(s, IDC_TREE_DOMAIN_NAME)));
            EXPECT_EQ(Text(s, IDC_TREE_DOMAIN_NAME), WStr(u"corp"));
            PdTestCaptureWindow(s, DEVLINK_OUT "/authserver.png");
            PdTestPickComboIndex(GetDlgItem(s, IDC_SERVER_SETTING), 1);
            PdTestClickControl(GetDlgItem(s, IDOK));
        });
        PdTestClickControl(GetDlgItem(d, IDC_AUTHENTICATIONSVSETTING));
        PdTestClickControl(GetDlgItem(d, IDOK));
    });
    EXPECT_EQ(OpenAuthenticationSettingDlg(NULL, &sheet_->ctx), 1);
    EXPECT_EQ(o->nServerSetting, 2);
    EXPECT_STREQ(o->szTreeDomainName, "corp");

    // Another device with no servers: the first one's names are gone; a
    // setting naming no row shows no selection and OK keeps it.
    Script("authtype Server\n");
    o->nServerSetting = 40;
    Caps().bExpenseCode = FALSE;
    OnNextDialog([&](HWND d) {
        OnNextDialog([&](HWND s) {
            std::vector<WStr> list = items(s);
            ASSERT_EQ(list.size(), 20u);
            EXPECT_EQ(list[1], WStr(u"Server 2"));
            EXPECT_EQ(SendDlgItemMessageW(s, IDC_SERVER_SETTING, CB_GETCURSEL, 0, 0), CB_ERR);
            EXPECT_FALSE(IsWindowVisible(GetDlgItem(s, IDC_EXPENSE_CODE)));
            PdTestClickControl(GetDlgItem(s, IDOK));
        });
        PdTestClickControl(GetDlgItem(d, IDC_AUTHENTICATIONSVSETTING));
        PdTestClickControl(GetDlgItem(d, IDCANCEL));
    });
    EXPECT_EQ(OpenAuthenticationSettingDlg(NULL, &sheet_->ctx), 2);
    EXPECT_EQ(o->nServerSetting, 40);  // Cancel of the outer dialog undoes the inner OK
}

// ---- the device's header/footer settings -----------------------------------

TEST_F(AuthDlg, HeaderFooterSettingsFromTheReply)
{
    DWORD cbRow = 0;
    const BYTE *rows = GetDevHeaderFooterRows(&cbRow);
    ASSERT_NE(rows, nullptr);
    ASSERT_EQ(cbRow, sizeof(DEVREGITEM));
    auto rowName = [&](int i) {
        DEVREGITEM r;
        memcpy(&r, rows + i * cbRow, sizeof r);
        return std::make_pair(WStr(r.szName), r.bRegistered);
    };
    const WStr desc0 = rowName(0).first, desc1 = rowName(1).first;
    auto entry = [](std::vector<BYTE> &reply, int i, const char *use, const char *name, const char *date,
                    const char *time) {
        BYTE *e = reply.data() + 4 + 1000 * i;
        strcpy((char *)e, use);
        strcpy((char *)e + 34, name);
        strcpy((char *)e + 360, date);
        strcpy((char *)e + 392, time);
        strcpy((char *)e + 424, "Head");
        strcpy((char *)e + 584 + 32, "On");
        strcpy((char *)e + 712, "Foot");
        strcpy((char *)e + 872 + 96, "On");
    };
    struct Row {
        const char *name;
        SHORT count;
        bool noEntries;
    } const cases[] = {{"no entries", 0, true}, {"three", 3, false}, {"25 reported", 25, false}};
    for (const Row &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<BYTE> reply(DEVHF_REPLY_BYTES, 0);
        memcpy(reply.data(), &c.count, 2);
        for (int i = 0; i < 20; i++)
            entry(reply, i, "On", "Dept\xC3\xA9 form", "Date3", "Time2");
        entry(reply, 1, "Off", "Hidden", "Date9", "Time1");
        entry(reply, 2, "On", "Plain", "Date", "Time3");
        memset(g_DevHFSetting, 0xEE, sizeof g_DevHFSetting);
        ReadDevHeaderFooterReply(reply.data());
        EXPECT_EQ(g_bDevHFNoEntries, c.noEntries ? TRUE : FALSE);
        if (c.count == 0) {
            EXPECT_EQ(rowName(0).first, desc0);
            EXPECT_EQ(rowName(0).second, 0);
            continue;
        }
        EXPECT_EQ(g_DevHFSetting[0].bPresent, 1);
        EXPECT_EQ(WStr(g_DevHFSetting[0].szName), WStr(u"Dept\u00e9 form"));
        EXPECT_EQ(g_DevHFSetting[0].nDateFormat, 2);
        EXPECT_EQ(g_DevHFSetting[0].nTimeFormat, 2);
        EXPECT_EQ(WStr(g_DevHFSetting[0].szHeader), WStr(u"Head"));
        EXPECT_EQ(g_DevHFSetting[0].bHeaderItem[1], 1);
        EXPECT_EQ(g_DevHFSetting[0].bHeaderItem[0], 0);
        EXPECT_EQ(g_DevHFSetting[0].bFooterItem[3], 1);
        EXPECT_EQ(rowName(0), std::make_pair(WStr(u"Dept\u00e9 form"), (BYTE)1));
        // Not in use: no entry, the row keeps the description's name.
        EXPECT_EQ(g_DevHFSetting[1].bPresent, 0);
        EXPECT_EQ(rowName(1), std::make_pair(desc1, (BYTE)0));
        // Formats other than the known ones.
        EXPECT_EQ(g_DevHFSetting[2].nDateFormat, 0);
        EXPECT_EQ(g_DevHFSetting[2].nTimeFormat, 0);
        // Only 20 entries are ever read.
        EXPECT_EQ(g_DevHFSetting[19].bPresent, c.count >= 20 ? 1 : 0xEE);
    }
    // Through the stand-in: a failed read leaves the fetched flag clear.
    Script("perm 5 4\n");
    BYTE *s = LAPI_StartupAndGetAuth(h_, "");
    ASSERT_NE(s, nullptr);
    EXPECT_FALSE(GetDevHeaderFooterSetting(s));
    EXPECT_FALSE(g_bDevHFFetched);
    LAPI_Cleanup(s);
    ClearDevHeaderFooterFlags();
}

}  // namespace authdlg_test
