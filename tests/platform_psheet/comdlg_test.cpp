// The file dialogs: a hook's child dialog from the caller's template with
// its notifications and CDM_* questions, the checks OK makes against the
// platform's files, scripted answers and CommDlgExtendedError.
#include "sheet_fixture.h"

#include <commdlg.h>

#include <cstdio>
#include <string>
#include <vector>

using Log = std::vector<std::string>;

namespace {

// Records what the hook sees. The members are static because the hook is a plain callback with no
// object behind it. The fixture clears the log and the answer before each test; the other members
// keep their last values.
struct HookRec {
    static inline Log log;
    static inline LRESULT fileOkAnswer = 0;
    static inline std::u16string pathAtFileOk, specAtFileOk, folderAtFileOk;
    static inline LPARAM initParam = 0;

    static std::u16string Ask(HWND hook, UINT msg)
    {
        WCHAR buf[260] = {};
        // The hook's window is a child of the file dialog, so the CDM_ questions go to its parent.
        // The 260 is the buffer size in characters and must match buf.
        SendMessageW(GetParent(hook), msg, 260, (LPARAM)buf);
        return buf;
    }
    static UINT_PTR CALLBACK Proc(HWND hwnd, UINT msg, WPARAM, LPARAM lp)
    {
        if (msg == WM_INITDIALOG) {
            log.push_back("WM_INITDIALOG");
            // With this message lp points to the caller's OPENFILENAMEW, which the test compares
            // with its own structure.
            initParam = lp;
            return TRUE;
        }
        if (msg != WM_NOTIFY)
            return FALSE;
        const OFNOTIFYW *n = (const OFNOTIFYW *)lp;
        switch (n->hdr.code) {
        case CDN_INITDONE: log.push_back("CDN_INITDONE"); break;
        case CDN_SELCHANGE: log.push_back("CDN_SELCHANGE"); break;
        case CDN_FILEOK:
            log.push_back("CDN_FILEOK");
            // The questions have to be asked now, while the dialog is still open; once the call
            // has returned there is no window left to answer.
            pathAtFileOk = Ask(hwnd, CDM_GETFILEPATH);
            specAtFileOk = Ask(hwnd, CDM_GETSPEC);
            folderAtFileOk = Ask(hwnd, CDM_GETFOLDERPATH);
            // A dialog procedure hands back its answer through DWLP_MSGRESULT, and returning TRUE
            // makes it count. A nonzero answer refuses the name and keeps the dialog open.
            SetWindowLongPtrW(hwnd, DWLP_MSGRESULT, fileOkAnswer);
            return TRUE;
        default: return FALSE;
        }
        return FALSE;
    }
};

// A child template with one static text (id 900).
std::vector<BYTE> HookTemplate()
{
    std::vector<BYTE> t;
    // The template is built as bytes in memory: words and double words with the low byte first,
    // strings as UTF-16 with a terminator.
    auto w = [&](WORD v) { t.push_back((BYTE)v); t.push_back((BYTE)(v >> 8)); };
    auto d = [&](DWORD v) { w((WORD)v); w((WORD)(v >> 16)); };
    auto sz = [&](const char16_t *s) { for (; *s; ++s) w(*s); w(0); };
    // DS_SETFONT obliges the header to end with a point size and a font name, and WS_CHILD is
    // needed because the window is placed inside the file dialog.
    d(DS_SETFONT | DS_CONTROL | WS_CHILD | WS_CLIPSIBLINGS);
    d(0);
    // The number of controls; it must agree with the items written below.
    w(1);
    w(0); w(0); w(280); w(30);
    w(0); w(0); sz(u"");
    w(8); sz(u"MS Shell Dlg");
    while (t.size() % 4) t.push_back(0);
    // Each item must start on a four-byte boundary, which the loop above provides. The header
    // happens to be 52 bytes long, so no padding is added now, but another font name could make it
    // necessary.
    d(WS_CHILD | WS_VISIBLE);
    d(0);
    w(7); w(8); w(200); w(10); w(900);
    // 0xFFFF announces a predefined window class by number, and 0x0082 is the static control.
    w(0xFFFF); w(0x0082); sz(u"Settings file of the printer");
    w(0);
    return t;
}

class FileDialog : public ::testing::Test {
protected:
    WCHAR file[260] = {};
    WCHAR title[64] = {};
    // ofn holds a bare pointer to these bytes, so the template is a member and lives as long as
    // the structure that refers to it.
    std::vector<BYTE> tmpl = HookTemplate();
    OPENFILENAMEW ofn = {};

    void SetUp() override
    {
        PdTestDialogReset();
        PdTestFileDialogReset();
        PdMessageBoxReset();
        HookRec::log.clear();
        HookRec::fileOkAnswer = 0;
        CreateDirectoryW(u"C:\\Data", nullptr);
        // This file gives the must-exist and overwrite checks something to find. CREATE_ALWAYS
        // also works when an earlier test has already made it.
        HANDLE f = CreateFileW(u"C:\\Data\\old.pds", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        CloseHandle(f);
        ofn.lStructSize = sizeof ofn;
        // With OFN_ENABLETEMPLATEHANDLE this field holds the template in memory and not a module
        // handle.
        ofn.hInstance = (HINSTANCE)tmpl.data();
        // Pairs of label and pattern, each ended by a null. The written final null and the
        // literal's own one together close the list.
        ofn.lpstrFilter = u"Settings (*.pds)\0*.pds\0All files\0*.*\0";
        ofn.nFilterIndex = 1;
        ofn.lpstrFile = file;
        ofn.nMaxFile = 260;
        ofn.lpstrFileTitle = title;
        ofn.nMaxFileTitle = 64;
        ofn.lpstrInitialDir = u"C:\\Data";
        ofn.lpstrDefExt = u"pds";
        ofn.Flags = OFN_EXPLORER | OFN_ENABLEHOOK | OFN_ENABLETEMPLATEHANDLE;
        ofn.lpfnHook = HookRec::Proc;
        ofn.lCustData = 55;
    }
};

TEST_F(FileDialog, HookDialogFromTheTemplateHearsTheDialogAndAsksIt)
{
    // The answer is queued first because the call below does not return until its dialog has
    // closed.
    PdTestQueueFileDialogAnswer(u"new");
    ASSERT_TRUE(GetSaveFileNameW(&ofn));
    EXPECT_EQ(std::u16string(u"C:\\Data\\new.pds"), std::u16string(file));
    EXPECT_EQ(std::u16string(u"new.pds"), std::u16string(title));
    // "C:\Data\" has 8 characters, so the name starts at index 8; "new." takes four more, so the
    // extension starts at 12.
    EXPECT_EQ(8, ofn.nFileOffset);
    EXPECT_EQ(12, ofn.nFileExtension);
    EXPECT_EQ((LPARAM)&ofn, HookRec::initParam);
    // Typing into the field may repeat CDN_SELCHANGE: runs of one notice count once.
    Log seen;
    for (const std::string &l : HookRec::log)
        if (seen.empty() || seen.back() != l)
            seen.push_back(l);
    EXPECT_EQ((Log{"WM_INITDIALOG", "CDN_INITDONE", "CDN_SELCHANGE", "CDN_FILEOK"}), seen);
    EXPECT_EQ(std::u16string(u"C:\\Data\\new.pds"), HookRec::pathAtFileOk);
    // The spec is the text as it was typed, while the path already carries the folder and the
    // default extension.
    EXPECT_EQ(std::u16string(u"new"), HookRec::specAtFileOk);
    EXPECT_EQ(std::u16string(u"C:\\Data"), HookRec::folderAtFileOk);
    EXPECT_EQ(0u, CommDlgExtendedError());
}

// What OK does with a name, by the flags and the answers given; the log
// keeps what each dialog gave (a refused name gives nothing: the dialog
// stays open and is then cancelled).
TEST_F(FileDialog, OkChecksTheNameAsTheFlagsAsk)
{
    // 3,003 characters, far beyond the 260 of the result buffer.
    static const std::u16string kLongPath = u"C:\\" + std::u16string(3000, u'a');
    struct Case {
        const char *name;
        bool save;
        DWORD flags;
        const char16_t *answer;
        int messageBoxAnswer;  // 0: none expected
        LRESULT fileOk;
        BOOL expect;
        DWORD expectBoxes;
        const char16_t *logged;
    } cases[] = {
        {"open existing", false, OFN_FILEMUSTEXIST, u"old.pds", 0, 0, TRUE, 0, u"C:\\Data\\old.pds"},
        {"open missing", false, OFN_FILEMUSTEXIST, u"gone.pds", IDOK, 0, FALSE, 1, u""},
        {"missing folder", false, OFN_PATHMUSTEXIST, u"C:\\Nowhere\\a.pds", IDOK, 0, FALSE, 1, u""},
        {"overwrite yes", true, OFN_OVERWRITEPROMPT, u"old", IDYES, 0, TRUE, 1, u"C:\\Data\\old.pds"},
        {"overwrite no", true, OFN_OVERWRITEPROMPT, u"old", IDNO, 0, FALSE, 1, u""},
        {"hook refuses", true, 0, u"other", 0, 1, FALSE, 0, u""},
        // A path longer than any path of the system is no file name.
        {"path too long", false, OFN_PATHMUSTEXIST, kLongPath.c_str(), IDOK, 0, FALSE, 1, u""},
        {"cancel", false, 0, nullptr, 0, 0, FALSE, 0, u""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The message box count starts from zero in every row, so expectBoxes is the number for
        // this row alone.
        PdMessageBoxReset();
        PdTestDialogReset();
        // The buffer is input as well as output: a path left by the previous row would be taken as
        // the initial name.
        file[0] = 0;
        ofn.Flags = OFN_EXPLORER | OFN_ENABLEHOOK | OFN_ENABLETEMPLATEHANDLE | c.flags;
        HookRec::fileOkAnswer = c.fileOk;
        if (c.messageBoxAnswer)
            PdQueueMessageBoxAnswer(c.messageBoxAnswer);
        // A null answer stands for cancelling the dialog.
        PdTestQueueFileDialogAnswer(c.answer);
        // The dialog log is not reset between rows, so the old count serves as the index of the
        // entry this row adds.
        const DWORD logged = PdTestGetFileDialogCount();
        BOOL r = c.save ? GetSaveFileNameW(&ofn) : GetOpenFileNameW(&ofn);
        EXPECT_EQ(c.expect, r);
        EXPECT_EQ(c.expectBoxes, PdGetMessageBoxCount());
        // A cancelled or refused dialog returns FALSE without an error code, and that is how a
        // caller tells it from a real failure.
        EXPECT_EQ(0u, CommDlgExtendedError());
        PDFILEDIALOGLOG d = {};
        ASSERT_EQ(logged + 1, PdTestGetFileDialogCount());
        ASSERT_TRUE(PdTestGetFileDialog(logged, &d));
        EXPECT_EQ(std::u16string(c.logged), std::u16string(d.pPath));
        EXPECT_EQ(c.save, d.bSave != FALSE);
        EXPECT_EQ(std::u16string(c.save ? u"Save As" : u"Open"), std::u16string(d.pTitle));
    }
    // Valid indexes end at the count minus one, so the count itself must be refused.
    EXPECT_FALSE(PdTestGetFileDialog(PdTestGetFileDialogCount(), nullptr));
    PdTestFileDialogReset();
    EXPECT_EQ(0u, PdTestGetFileDialogCount());
}

TEST_F(FileDialog, Errors)
{
    struct Case {
        const char *name;
        DWORD structSize, flags;
        bool hook;
        DWORD expect;
    } cases[] = {
        {"size", 20, 0, false, CDERR_STRUCTSIZE},
        {"hook missing", sizeof(OPENFILENAMEW), OFN_ENABLEHOOK, false, CDERR_NOHOOK},
        {"template missing", sizeof(OPENFILENAMEW), OFN_ENABLETEMPLATE, false, CDERR_FINDRESFAILURE},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        OPENFILENAMEW o = ofn;
        o.lStructSize = c.structSize;
        // The flags replace those of the fixture, so each row turns on just the one feature whose
        // part is missing.
        o.Flags = c.flags;
        o.lpfnHook = c.hook ? HookRec::Proc : nullptr;
        o.hInstance = GetModuleHandleW(nullptr);
        // The program has no dialog resource with this number, so the template lookup fails when
        // the flags ask for it.
        o.lpTemplateName = MAKEINTRESOURCEW(4242);
        // No answer is queued, since these calls must fail before any dialog waits for one.
        EXPECT_FALSE(GetOpenFileNameW(&o));
        EXPECT_EQ(c.expect, CommDlgExtendedError());
    }
    // A buffer too small for the path.
    OPENFILENAMEW o = ofn;
    WCHAR tiny[4] = {};
    o.lpstrFile = tiny;
    o.nMaxFile = 4;
    // Here the dialog opens and accepts the name; the failure comes when the full path does not
    // fit into four characters.
    PdTestQueueFileDialogAnswer(u"longer-name");
    EXPECT_FALSE(GetSaveFileNameW(&o));
    EXPECT_EQ((DWORD)FNERR_BUFFERTOOSMALL, CommDlgExtendedError());
}

TEST_F(FileDialog, DrivenLikeAnyDialogAndCaptured)
{
    // The function is registered beforehand and runs once the dialog is up, since the test itself
    // is held inside the modal call.
    PdTestOnNextDialog(
        [](HWND dlg, void *) {
            EXPECT_TRUE(PdTestCaptureWindow(dlg, PSHEET_OUT_DIR "/file_dialog.png"));
            // Typed text goes to the window with the focus, so the name field must get it first.
            SetFocus(GetDlgItem(dlg, edt1));
            PdTestType(u"typed.pds");
            PdTestClickControl(GetDlgItem(dlg, IDOK));
        },
        nullptr);
    ASSERT_TRUE(GetSaveFileNameW(&ofn));
    // The typed name already has an extension, so the default one is not added a second time.
    EXPECT_EQ(std::u16string(u"C:\\Data\\typed.pds"), std::u16string(file));
}

}  // namespace
