// The Initialize page in a property sheet of the platform and its three
// dialogs, driven as a person does: the access number checked when the page
// is left, the notification address, the registered user and the
// department, with the secrets stored enciphered.
#include "lnkfixture.h"
#include "auth/initpage.h"
#include "auth/authwarn.h"
#include "feature/optiontable.h"
#include "pageframe/pageskel.h"
#include "res/pdresid.h"
#include "ui/pagectx.h"
#include "ui/dlgfont.h"
#include "userreg/credstore.h"
#include "pdplat/testapi_controls.h"
#include "pdplat/testapi_psheet.h"
#include "layoutcheck.h"

#include <prsht.h>

#include <functional>
#include <memory>

namespace {

// Opens the Initialize page in a real property sheet, works its controls with simulated clicks and
// keys, and then checks the settings record behind it. Sheet owns that record, and InitPage builds
// one over the printer opened by the base fixture. RunSheet and OnDialog each take a script and
// run it inside the window they open, so a dialog's script nests in the sheet's script. A script
// has to close its window before the call can return; the checks on the stored record come after
// that. The model's capabilities are shared by the tests, so a test may change them and TearDown
// puts them back.
typedef std::basic_string<WCHAR> WStr;

// Serves edit fields as well as labels. The zeroed buffer makes a control that yields no text
// compare as empty, and a text beyond 299 characters comes back cut.
WStr LabelText(HWND hDlg, int id)
{
    WCHAR t[300] = {};
    GetDlgItemTextW(hDlg, id, t, 300);
    return t;
}


// Holds the sheet's state as zeroed raw bytes of SHEETSTATE_SIZE and the device-mode image that
// the state points to. Both belong to this object, so it has to outlive the property sheet that
// works on them.
struct Sheet {
    std::vector<BYTE> state = std::vector<BYTE>(SHEETSTATE_SIZE);
    std::unique_ptr<DRVDEVMODE> image{new DRVDEVMODE()};
    Sheet(HANDLE hPrinter)
    {
        memset(image.get(), 0, sizeof(DRVDEVMODE));
        // The record and the options are copies of the model's own, so a test edits its own image
        // and leaves the module's template as it was.
        memcpy(&image->dm.oem, &PdModule()->Model.Template, sizeof(OEMDEV));
        memcpy(&image->devDMode.DevOption, &PdModule()->Model.DefaultDevOption, sizeof(DEVOPTION));
        SHEETSTATE *s = State();
        s->hPrinter = hPrinter;
        s->nSheetMode = SHEETMODE_USERDEFAULT;
        s->bEditable = TRUE;
        // A plain pointer into the image owned above; the state does not free it through this
        // struct.
        s->pImage = image.get();
    }
    // The vector is not resized after construction, so the pointer stays good for the life of the
    // Sheet.
    SHEETSTATE *State() { return (SHEETSTATE *)state.data(); }
    OEMDEV *Oem() { return &image->dm.oem; }
};

// Sets the capabilities that let the page offer its three choices and gives each test a fresh
// Sheet. Tests run against one module attached for the whole suite, which is why the capabilities
// are saved and restored here.
class InitPage : public DevLink {
protected:
    void SetUp() override
    {
        // The base comes first because it opens h_, which the Sheet below takes.
        DevLink::SetUp();
        PdTestDialogReset();
        PdTestSheetLogReset();
        caps_ = PdModule()->Model.pFeatureSet->caps;
        PdModule()->Model.pFeatureSet->caps.bEmailNotify = TRUE;
        PdModule()->Model.pFeatureSet->caps.bUserAuthentication = TRUE;
        PdModule()->Model.pFeatureSet->caps.bAccountTrackSetting = TRUE;
        // With FALSE the page offers the access number field. Tests of the department dialog set
        // it to TRUE before they open a sheet.
        PdModule()->Model.pFeatureSet->caps.bMultiDepartmentMng = FALSE;
        sheet_.reset(new Sheet(h_));
    }
    void TearDown() override
    {
        // The whole structure goes back, so a capability changed in the middle of a test does not
        // reach the next one.
        PdModule()->Model.pFeatureSet->caps = caps_;
        PdTestDialogReset();
        DevLink::TearDown();
    }
    // Runs a sheet of the Initialize page; the script gets the sheet and the
    // page.
    INT_PTR RunSheet(std::function<void(HWND, HWND)> script)
    {
        PROPSHEETPAGEW page = {};
        page.dwSize = sizeof page;
        page.dwFlags = PSP_USETITLE;
        page.hInstance = PdModule()->pUi->hDlgRes;
        page.pszTemplate = MAKEINTRESOURCEW(IDD_INITIALIZEPAGE);
        // The page in the system's GUI font, as the sheets put their pages:
        // the whole page, its Default button included, fits the sheet.
        std::unique_ptr<void, HGLOBAL (*)(HGLOBAL)> guiFont(PdAllocTemplateGuiFont(page.hInstance, IDD_INITIALIZEPAGE),
                                                            GlobalFree);
        // pResource shares a union with pszTemplate, so this replaces the resource id set above;
        // without the flag the pointer would be read as a template name. If no memory template was
        // made, the id stays in use. guiFont is freed when this function ends, after the sheet has
        // closed.
        if (guiFont) {
            page.dwFlags |= PSP_DLGINDIRECT;
            page.pResource = (LPCDLGTEMPLATEW)guiFont.get();
        }
        page.pszTitle = u"Initialize";
        page.pfnDlgProc = Prc_DocInitializeProc;
        // The page gets the state itself, not a copy, which is how its changes reach
        // sheet_->Oem().
        page.lParam = (LPARAM)sheet_->State();
        PROPSHEETHEADERW h = {};
        h.dwSize = sizeof h;
        h.dwFlags = PSH_PROPSHEETPAGE;
        h.pszCaption = u"Printing Preferences";
        h.nPages = 1;
        h.ppsp = &page;
        // The hook is a lambda without captures, so the script can reach it only through a static.
        // The pointer refers to this call's parameter and is good only until RunSheet returns.
        static std::function<void(HWND, HWND)> *pending;
        pending = &script;
        // Registered before PropertySheetW, because that call is modal and comes back only once
        // the script has closed the sheet.
        PdTestOnNextDialog([](HWND s, void *) { (*pending)(s, PropSheet_GetCurrentPageHwnd(s)); }, nullptr);
        return PropertySheetW(&h);
    }
    // Opens a dialog from the page's button and runs the script in it.
    static void OnDialog(HWND page, int button, std::function<void(HWND)> script)
    {
        // A static of its own, apart from the one in RunSheet, since this runs while the sheet's
        // script is still under way.
        static std::function<void(HWND)> *pending;
        pending = &script;
        PdTestOnNextDialog([](HWND d, void *) { (*pending)(d); }, nullptr);
        // A disabled button ends OnDialog here without a click. The assertion leaves only this
        // function, so the calling script goes on with its next line.
        ASSERT_TRUE(IsWindowEnabled(GetDlgItem(page, button))) << button;
        PdTestClickControl(GetDlgItem(page, button));
    }
    static void TypeInto(HWND hDlg, int id, const char16_t *text)
    {
        HWND e = GetDlgItem(hDlg, id);
        PdTestClickControl(e);
        // End followed by 140 backspaces empties a field of up to 140 characters, more than the
        // 127 the longest field here takes. Going through keys rather than setting the text makes
        // the field's own limit and change notices take part.
        PdTestKey(VK_END, 0);
        for (int i = 0; i < 140; i++)
            PdTestKey(VK_BACK, 0);
        PdTestType(text);
    }
    // Deciphers a copy, so the record stays enciphered for later checks. The size cb must not
    // exceed the 128 bytes of buf, and len is the length stored beside the field.
    std::string Clear(const BYTE *field, size_t cb, SHORT len)
    {
        BYTE buf[128] = {};
        memcpy(buf, field, cb);
        DecryptUIString(h_, buf, (DWORD)len, (DWORD)cb);
        return (const char *)buf;
    }
    FEATURECAPS caps_;
    std::unique_ptr<Sheet> sheet_;
};

TEST_F(InitPage, AccessNumberCheckedWhenThePageIsLeft)
{
    // The cases sit on both sides of the lower edge: 0001 is refused and 0002 accepted. Two digits
    // are refused too, while an empty number passes.
    struct Case {
        const char16_t *typed;
        bool accepted;
    } cases[] = {{u"", true},      {u"0001", false}, {u"12", false},
                 {u"0000", false}, {u"0002", true},  {u"9999", true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.typed, c.typed + std::char_traits<char16_t>::length(c.typed)));
        PdMessageBoxReset();
        // The same record serves each round of the loop, so tracking goes off and the number is
        // cleared; otherwise the click below would switch tracking off in the round after an
        // accepted case.
        sheet_->Oem()->bAccountTracking = 0;
        memset(sheet_->Oem()->szAccessNumber, 0, sizeof sheet_->Oem()->szAccessNumber);
        bool stayed = false;
        RunSheet([&](HWND s, HWND page) {
            PdTestClickControl(GetDlgItem(page, IDC_ACCOUNTTRACK));
            ASSERT_TRUE(IsWindowEnabled(GetDlgItem(page, IDC_ACCESS_NUMBER)));
            TypeInto(page, IDC_ACCESS_NUMBER, c.typed);
            PdTestSheetPressButton(s, IDOK);
            // A refusal needs both signs: the sheet is still open after OK and a message was
            // shown.
            stayed = IsWindowVisible(s) && PdGetMessageBoxCount() > 0;
            if (stayed) {
                EXPECT_EQ(GetFocus(), GetDlgItem(page, IDC_ACCESS_NUMBER));
                // The refused sheet is still open, and RunSheet would not return unless it is
                // cancelled.
                PdTestSheetPressButton(s, IDCANCEL);
            }
        });
        EXPECT_EQ(stayed, !c.accepted);
        EXPECT_EQ(PdGetMessageBoxCount(), c.accepted ? 0u : 1u);
        // Only accepted input is compared with the record, for instance 0002 as the four
        // characters "0002" and an empty field as an empty string.
        if (c.accepted) {
            std::u16string t(c.typed);
            EXPECT_EQ(std::string(sheet_->Oem()->szAccessNumber), std::string(t.begin(), t.end()));
        }
    }
}

TEST_F(InitPage, EmailAddressDialog)
{
    // The refused cases are an empty address, nothing before the at sign, two at signs and nothing
    // after it.
    struct Case {
        const char16_t *typed;
        bool accepted;
    } cases[] = {
        {u"user@example.com", true}, {u"", false}, {u"@example.com", false}, {u"a@b@c", false}, {u"x@", false},
    };
    for (const Case &c : cases) {
        std::u16string t(c.typed);
        SCOPED_TRACE(std::string(t.begin(), t.end()));
        PdMessageBoxReset();
        // A known earlier address lets the final check tell a refused entry, which must leave it
        // alone, from an accepted one.
        strcpy(sheet_->Oem()->szEmailAddress, "old@example.com");
        sheet_->Oem()->bEmailNotify = 0;
        INT_PTR result = 0;
        RunSheet([&](HWND s, HWND page) {
            // The button follows the notification choice: it is disabled while the choice is off,
            // and the click on the box makes it available.
            EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, IDC_EMAILNOTIFICATIONSETTING)));
            PdTestClickControl(GetDlgItem(page, IDC_EMAILNOTIFY));
            OnDialog(page, IDC_EMAILNOTIFICATIONSETTING, [&](HWND d) {
                TypeInto(d, IDC_EMAIL_ADDRESS, c.typed);
                if (c.accepted)
                    PdTestCaptureWindow(d, DEVLINK_OUT "/email.png");
                PdTestClickControl(GetDlgItem(d, IDOK));
                // A dialog still visible after OK has refused the address, and the focus should be
                // back in the field to correct it.
                if (IsWindowVisible(d)) {
                    EXPECT_EQ(GetFocus(), GetDlgItem(d, IDC_EMAIL_ADDRESS));
                    // Refused: Cancel puts back the address read by OK.
                    PdTestClickControl(GetDlgItem(d, IDCANCEL));
                    // The result is this test's own code: 1 for taken, 2 for refused. It stays 0
                    // if the dialog's script did not run, which fails in both kinds of case.
                    result = 2;
                } else {
                    result = 1;
                }
            });
            // The sheet is cancelled even after an accepted address, yet the record is expected to
            // hold it: the dialog's own OK stores it, without waiting for the sheet's OK.
            PdTestSheetPressButton(s, IDCANCEL);
        });
        EXPECT_EQ(result, c.accepted ? 1 : 2);
        EXPECT_EQ(PdGetMessageBoxCount(), c.accepted ? 0u : 1u);
        EXPECT_EQ(std::string(sheet_->Oem()->szEmailAddress),
                  c.accepted ? std::string(t.begin(), t.end()) : std::string("old@example.com"));
    }
}

// A long address is cut where the record keeps it with its terminator and
// the job carries it whole: 127 bytes, the same in the field and the record.
TEST_F(InitPage, LongNotificationAddressKeepsWhatTheJobCarries)
{
    // Five characters plus 135 make 140, which is 13 more than the field takes.
    const std::string typed = "user@" + std::string(135, 'e');
    const std::u16string typed16(typed.begin(), typed.end());
    sheet_->Oem()->bEmailNotify = 0;
    std::string shown;
    LRESULT limit = 0;
    RunSheet([&](HWND s, HWND page) {
        PdTestClickControl(GetDlgItem(page, IDC_EMAILNOTIFY));
        OnDialog(page, IDC_EMAILNOTIFICATIONSETTING, [&](HWND d) {
            limit = SendDlgItemMessageW(d, IDC_EMAIL_ADDRESS, EM_GETLIMITTEXT, 0, 0);
            // The label takes the description's text; the field holds the address.
            EXPECT_EQ(LabelText(d, IDC_EMAILADDRESS_LABEL), WStr(u"Email Address"));
            EXPECT_EQ(LabelText(d, IDC_EMAIL_ADDRESS), WStr(u""));
            TypeInto(d, IDC_EMAIL_ADDRESS, typed16.c_str());
            WCHAR t[300] = {};
            GetDlgItemTextW(d, IDC_EMAIL_ADDRESS, t, 300);
            // Narrowing each character by a cast is enough here because the typed text is plain
            // ASCII.
            for (const WCHAR *c = t; *c; c++)
                shown += (char)*c;
            PdTestClickControl(GetDlgItem(d, IDOK));
        });
        PdTestSheetPressButton(s, IDCANCEL);
    });
    EXPECT_EQ(limit, 127);
    // What remains is "user@" and 122 of the 135 letters.
    EXPECT_EQ(shown, typed.substr(0, 127));
    const OEMDEV *o = sheet_->Oem();
    // Fatal on purpose: without a terminator in the last of the 128 bytes, building the string
    // below would read past the field.
    ASSERT_EQ(o->szEmailAddress[127], 0) << "the field keeps its terminator";
    EXPECT_EQ(std::string(o->szEmailAddress), shown);
}

TEST_F(InitPage, RegisteredUserAndDepartmentStoredEnciphered)
{
    OEMDEV *o = sheet_->Oem();
    // Type 0 is the public user, so the dialog opens with name and password disabled until the
    // other choice is clicked.
    o->nUserType = 0;
    RunSheet([&](HWND s, HWND page) {
        PdTestCaptureWindow(s, DEVLINK_OUT "/initpage.png");
        PdTestClickControl(GetDlgItem(page, IDC_USERAUTHENTICATION));
        OnDialog(page, IDC_USERAUTHENTICATIONSETTING, [&](HWND d) {
            // A public user: name and password are disabled.
            EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, IDC_USER_NAME)));
            PdTestClickControl(GetDlgItem(d, IDC_RECIPIENTUSER));
            EXPECT_TRUE(IsWindowEnabled(GetDlgItem(d, IDC_RECIPIENTPASSWORD)));
            TypeInto(d, IDC_USER_NAME, u"alice");
            TypeInto(d, IDC_RECIPIENTPASSWORD, u"Secret-1");
            // The password's label takes the description's text.
            EXPECT_EQ(LabelText(d, IDC_SECPASSWORD), WStr(u"Password"));
            PdTestCaptureWindow(d, DEVLINK_OUT "/attestation.png");
            PdTestClickControl(GetDlgItem(d, IDOK));
        });
        OnDialog(page, IDC_USERAUTHENTICATIONSETTING, [&](HWND d) {
            // The stored password comes back deciphered into its field.
            WCHAR t[64] = {};
            GetDlgItemTextW(d, IDC_RECIPIENTPASSWORD, t, 64);
            EXPECT_EQ(WStr(t), WStr(u"Secret-1"));
            // Typed only to be cancelled; the name checked after the sheet closes must still be
            // alice.
            TypeInto(d, IDC_USER_NAME, u"changed");
            PdTestClickControl(GetDlgItem(d, IDCANCEL));
        });
        // Meant for the second sheet below, whose page has to offer the department button.
        PdModule()->Model.pFeatureSet->caps.bMultiDepartmentMng = TRUE;
        PdTestSheetPressButton(s, IDCANCEL);
    });
    EXPECT_EQ(o->nUserType, 1);
    EXPECT_EQ(WStr((const WCHAR *)o->szUserName), WStr(u"alice"));
    EXPECT_GT(o->nUserPassLen, 0);
    // Built with an explicit size, since enciphered bytes may contain zeros that would end a C
    // string early.
    std::string raw((const char *)o->byUserPass, sizeof o->byUserPass);
    EXPECT_EQ(raw.find("Secret"), std::string::npos);
    EXPECT_EQ(Clear(o->byUserPass, sizeof o->byUserPass, o->nUserPassLen), "Secret-1");

    // With several departments the page shows the department dialog's
    // button instead of the access number.
    RunSheet([&](HWND s, HWND page) {
        EXPECT_FALSE(IsWindowVisible(GetDlgItem(page, IDC_ACCESS_NUMBER)));
        EXPECT_TRUE(IsWindowVisible(GetDlgItem(page, IDC_ACCOUNTTRACKSETTING)));
        // Account tracking has to be on before its button can be clicked.
        PdTestClickControl(GetDlgItem(page, IDC_ACCOUNTTRACK));
        OnDialog(page, IDC_ACCOUNTTRACKSETTING, [&](HWND d) {
            TypeInto(d, IDC_DEPARTMENTNAME, u"0042");
            TypeInto(d, IDC_PASSWORD, u"12345678");
            EXPECT_EQ(LabelText(d, IDC_SECPASSWORD), WStr(u"Password"));
            PdTestCaptureWindow(d, DEVLINK_OUT "/department.png");
            PdTestClickControl(GetDlgItem(d, IDOK));
        });
        PdTestSheetPressButton(s, IDCANCEL);
    });
    // The department name is kept in single bytes, unlike the user name, which is compared as wide
    // characters above.
    EXPECT_STREQ(o->szDepartmentName, "0042");
    EXPECT_EQ(Clear(o->byDepartmentPass, sizeof o->byDepartmentPass, o->nDepartmentPassLen), "12345678");
}

// The printer's defaults as an administrator stored them: a registered
// user with a password, a department with its password, a notification
// address, the page's three choices and an access number.
void StoreDefaults(HANDLE hPrinter, OEMDEV *def)
{
    // Starting from the template gives the fields not set below the model's values.
    memcpy(def, &PdModule()->Model.Template, sizeof *def);
    def->nUserType = 1;
    // Four letters and the terminator make five wide characters, which is 10 bytes.
    memcpy(def->szUserName, u"dora", 10);
    def->nUserPassLen = DevLink::Encipher("Def-Pass", def->byUserPass, sizeof def->byUserPass);
    strcpy(def->szDepartmentName, "0007");
    def->nDepartmentPassLen = DevLink::Encipher("7777", def->byDepartmentPass, sizeof def->byDepartmentPass);
    strcpy(def->szEmailAddress, "def@example.com");
    def->bUserAuthentication = 0;
    def->bAccountTracking = 1;
    def->bEmailNotify = 0;
    strcpy(def->szAccessNumber, "2468");
    // The record is stored whole as one binary value under the printer. A failure here ends only
    // this function, so callers wrap it in ASSERT_NO_FATAL_FAILURE to stop the test as well.
    ASSERT_EQ(SetPrinterDataW(hPrinter, (LPWSTR)u"DefaultOEMDEV", REG_BINARY, (BYTE *)def, sizeof(OEMDEV)),
              (DWORD)ERROR_SUCCESS);
}

// Default in each of the page's dialogs: what the person typed or picked
// goes, the printer's defaults show (a password deciphered into its field)
// and OK stores them, the passwords enciphered.
TEST_F(InitPage, DefaultInEachDialogShowsAndStoresThePrintersDefaults)
{
    // Set before the sheet opens, because the department row needs the button that this capability
    // brings.
    PdModule()->Model.pFeatureSet->caps.bMultiDepartmentMng = TRUE;
    std::unique_ptr<OEMDEV> def(new OEMDEV());
    ASSERT_NO_FATAL_FAILURE(StoreDefaults(h_, def.get()));
    OEMDEV *o = sheet_->Oem();
    o->nUserType = 1;
    // Cleared first because only 12 bytes are copied: five letters and the terminator, two bytes
    // each.
    memset(o->szUserName, 0, sizeof o->szUserName);
    memcpy(o->szUserName, u"alice", 12);
    o->nUserPassLen = Encipher("Secret-1", o->byUserPass, sizeof o->byUserPass);
    strcpy(o->szDepartmentName, "0042");
    o->nDepartmentPassLen = Encipher("12345678", o->byDepartmentPass, sizeof o->byDepartmentPass);
    strcpy(o->szEmailAddress, "old@example.com");
    // All three start off, so the single click in each row turns the choice on and enables its
    // button.
    o->bUserAuthentication = o->bAccountTracking = o->bEmailNotify = 0;
    // The credentials as an earlier sheet stored them for this user: the
    // sheet reads them when it opens.
    ASSERT_TRUE(WriteAuthRegValues(h_, o));
    // One field at three stages: the text on opening, what the person types over it, and what
    // Default puts there. The three differ in each row, so a step that does nothing is noticed.
    struct Field {
        int id;
        const char16_t *before, *typed, *shown;
    };
    const struct Row {
        const char *name;
        int check, button;
        std::vector<Field> fields;
    } rows[] = {
        {"attestation", IDC_USERAUTHENTICATION, IDC_USERAUTHENTICATIONSETTING,
         {{IDC_USER_NAME, u"alice", u"mallory", u"dora"}, {IDC_RECIPIENTPASSWORD, u"Secret-1", u"Typed-9", u"Def-Pass"}}},
        {"department", IDC_ACCOUNTTRACK, IDC_ACCOUNTTRACKSETTING,
         {{IDC_DEPARTMENTNAME, u"0042", u"0099", u"0007"}, {IDC_PASSWORD, u"12345678", u"99999999", u"7777"}}},
        {"email", IDC_EMAILNOTIFY, IDC_EMAILNOTIFICATIONSETTING,
         {{IDC_EMAIL_ADDRESS, u"old@example.com", u"new@example.com", u"def@example.com"}}},
    };
    RunSheet([&](HWND s, HWND page) {
        // The rows run one after another in a single sheet, so each dialog's result has to survive
        // the ones opened after it.
        for (const Row &r : rows) {
            SCOPED_TRACE(r.name);
            PdTestClickControl(GetDlgItem(page, r.check));
            OnDialog(page, r.button, [&](HWND d) {
                for (const Field &f : r.fields) {
                    EXPECT_EQ(LabelText(d, f.id), WStr(f.before)) << f.id;
                    TypeInto(d, f.id, f.typed);
                }
                if (r.button == IDC_USERAUTHENTICATIONSETTING) {
                    // The person makes the user public: name and password go grey.
                    PdTestClickControl(GetDlgItem(d, IDC_PUBLICUSER));
                    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, IDC_USER_NAME)));
                }
                PdTestClickControl(GetDlgItem(d, IDC_DEFAULT));
                for (const Field &f : r.fields) {
                    EXPECT_EQ(LabelText(d, f.id), WStr(f.shown)) << f.id;
                    // In the first dialog the fields were just greyed by the public user choice.
                    // The stored defaults have user type 1, so Default must enable them again as
                    // well as fill them.
                    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(d, f.id))) << f.id;
                }
                if (r.button == IDC_USERAUTHENTICATIONSETTING) {
                    EXPECT_EQ(IsDlgButtonChecked(d, IDC_RECIPIENTUSER), (UINT)BST_CHECKED);
                    EXPECT_EQ(IsDlgButtonChecked(d, IDC_PUBLICUSER), (UINT)BST_UNCHECKED);
                }
                PdTestClickControl(GetDlgItem(d, IDOK));
                EXPECT_FALSE(IsWindowVisible(d)) << "OK takes the defaults";
            });
        }
        // OK rather than Cancel, so the page's own check on leaving runs too; the count below
        // expects it to raise no message.
        PdTestSheetPressButton(s, IDOK);
    });
    EXPECT_EQ(PdGetMessageBoxCount(), 0u);
    EXPECT_EQ(o->nUserType, 1);
    EXPECT_EQ(WStr((const WCHAR *)o->szUserName), WStr(u"dora"));
    EXPECT_EQ(Clear(o->byUserPass, sizeof o->byUserPass, o->nUserPassLen), "Def-Pass");
    EXPECT_STREQ(o->szDepartmentName, "0007");
    EXPECT_EQ(Clear(o->byDepartmentPass, sizeof o->byDepartmentPass, o->nDepartmentPassLen), "7777");
    EXPECT_STREQ(o->szEmailAddress, "def@example.com");
    // The search covers the whole record, not just the password fields. It includes the passwords
    // typed before Default was pressed, which should leave no trace.
    const std::string raw((const char *)o, sizeof(OEMDEV));
    for (const char *clear : {"Def-Pass", "7777", "Typed-9", "99999999"})
        EXPECT_EQ(raw.find(clear), std::string::npos) << clear << " in the clear";
}

// The page's own Default: its three choices and the access number as the
// printer's defaults have them, the buttons they open following, and the
// sheet told of the change so that Apply can store it.
TEST_F(InitPage, PageDefaultPutsBackItsChoicesAndAccessNumberAndTellsTheSheet)
{
    std::unique_ptr<OEMDEV> def(new OEMDEV());
    ASSERT_NO_FATAL_FAILURE(StoreDefaults(h_, def.get()));
    OEMDEV *o = sheet_->Oem();
    // Each value is the opposite of the stored default, and 1357 stands against 2468, so a Default
    // that skips one of them is caught.
    o->bUserAuthentication = 1;
    o->bAccountTracking = 0;
    o->bEmailNotify = 1;
    strcpy(o->szAccessNumber, "1357");
    DWORD toldAtDefault = 0;
    RunSheet([&](HWND s, HWND page) {
        // Checks the choices together with the controls that depend on them. With tracking on the
        // number field is enabled; with the other two off their buttons are not.
        auto shows = [&](const char *when) {
            SCOPED_TRACE(when);
            EXPECT_EQ(IsDlgButtonChecked(page, IDC_USERAUTHENTICATION), (UINT)BST_UNCHECKED);
            EXPECT_EQ(IsDlgButtonChecked(page, IDC_ACCOUNTTRACK), (UINT)BST_CHECKED);
            EXPECT_EQ(IsDlgButtonChecked(page, IDC_EMAILNOTIFY), (UINT)BST_UNCHECKED);
            EXPECT_EQ(LabelText(page, IDC_ACCESS_NUMBER), WStr(u"2468"));
            EXPECT_TRUE(IsWindowEnabled(GetDlgItem(page, IDC_ACCESS_NUMBER)));
            EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, IDC_USERAUTHENTICATIONSETTING)));
            EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, IDC_EMAILNOTIFICATIONSETTING)));
        };
        // Straight after opening: nothing the person did tells the sheet.
        PdTestSheetLogReset();
        PdTestClickControl(GetDlgItem(page, IDC_DEFAULT));
        toldAtDefault = PdTestSheetGetChangedCount();
        shows("at once");
        // The person changes everything again; Default undoes it all.
        PdTestClickControl(GetDlgItem(page, IDC_USERAUTHENTICATION));
        PdTestClickControl(GetDlgItem(page, IDC_EMAILNOTIFY));
        // Typed while account tracking is still on from the first Default. The next click turns
        // tracking off, and the field is enabled only while it is on.
        TypeInto(page, IDC_ACCESS_NUMBER, u"9999");
        PdTestClickControl(GetDlgItem(page, IDC_ACCOUNTTRACK));
        PdTestClickControl(GetDlgItem(page, IDC_DEFAULT));
        shows("after changes");
        PdTestCaptureWindow(s, DEVLINK_OUT "/initpage-default.png");
        // Every text the page shows is whole, its buttons' longer labels
        // from the description included.
        layoutcheck::Counts counts;
        const std::vector<std::string> faults = layoutcheck::Check(page, "Initialize", true, nullptr, &counts);
        EXPECT_TRUE(faults.empty()) << ::testing::PrintToString(faults);
        PdTestSheetPressButton(s, IDOK);
    });
    // At least one rather than exactly one, as the page may report the change more than once for a
    // single click.
    EXPECT_GE(toldAtDefault, 1u) << "Default changed the page without telling the sheet";
    EXPECT_EQ(PdGetMessageBoxCount(), 0u);
    EXPECT_EQ(o->bUserAuthentication, 0);
    EXPECT_EQ(o->bAccountTracking, 1);
    EXPECT_EQ(o->bEmailNotify, 0);
    EXPECT_STREQ(o->szAccessNumber, "2468");
}

TEST_F(InitPage, MissingUserWarnedOncePerSheet)
{
    // A warning is expected for type 1 without a name under the first choice, and for type 2 under
    // the last choice even with a name. A given name, the public type 0 or the Dis choice each
    // keeps the page quiet.
    struct Case {
        const char *choice;
        BYTE type;
        const char16_t *name;
        bool warn;
    } cases[] = {
        {"DevUserAuthentic_Engin", 1, u"", true},      {"DevUserAuthentic_Engin", 1, u"bob", false},
        {"DevUserAuthentic_Engin", 0, u"", false},     {"DevUserAuthentic_Dis", 1, u"", false},
        {"DevUserAuthentic_GeneralSV", 2, u"x", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.choice);
        // A new Sheet for each case, so a warning given in one case cannot silence the next.
        sheet_.reset(new Sheet(h_));
        ASSERT_TRUE(SetDevOptionChoice(&sheet_->image->devDMode.DevOption, PdModule()->Model.pDevOptionTable,
                                       "DevUserAuthentication", c.choice));
        sheet_->Oem()->nUserType = c.type;
        memset(sheet_->Oem()->szUserName, 0, sizeof sheet_->Oem()->szUserName);
        // Copies the characters without a terminator; the cleared field above supplies it.
        for (size_t i = 0; c.name[i]; i++)
            sheet_->Oem()->szUserName[i] = c.name[i];
        // The user's credentials as an earlier sheet stored them: the page
        // reads them when it loads the sheet's lists.
        ASSERT_TRUE(WriteAuthRegValues(h_, sheet_->Oem()));
        PdMessageBoxReset();
        // Both openings use the same state, and the count after them must be 1 and not 2.
        for (int open = 0; open < 2; open++)
            RunSheet([&](HWND s, HWND) { PdTestSheetPressButton(s, IDCANCEL); });
        EXPECT_EQ(PdGetMessageBoxCount(), c.warn ? 1u : 0u);
    }
}

}  // namespace
