// The window core: classes, creation and destruction messages, window longs
// and the extra bytes, subclassing, the dialog class's user slot.
#include <windows.h>

#include <gtest/gtest.h>

#include <stddef.h>

#include <atomic>
#include <thread>
#include <vector>

// These sizes hold for 8-byte pointers. WNDCLASSEXW has 24 bytes up to cbWndExtra and then seven
// pointer-sized fields, 24 + 56 = 80.
static_assert(sizeof(WNDCLASSEXW) == 80, "WNDCLASSEXW");
static_assert(sizeof(WNDCLASSW) == 72, "WNDCLASSW");
static_assert(sizeof(CREATESTRUCTW) == 80, "CREATESTRUCTW");
static_assert(offsetof(WNDCLASSEXW, cbClsExtra) == 16 && offsetof(WNDCLASSEXW, hIconSm) == 72, "WNDCLASSEXW");
// Four pointer-sized fields come before cy, hence 32. The 4-byte style at 48 is followed by
// padding, so that lpszName lands on 56.
static_assert(offsetof(CREATESTRUCTW, cy) == 32 && offsetof(CREATESTRUCTW, style) == 48 &&
                  offsetof(CREATESTRUCTW, lpszName) == 56 && offsetof(CREATESTRUCTW, dwExStyle) == 72,
              "CREATESTRUCTW");

namespace {

// Made-up values, not loaded modules. The tests only need two handles that differ, to tell whose
// class is whose.
const HINSTANCE kModule = (HINSTANCE)(ULONG_PTR)0x71000000;
const HINSTANCE kOtherModule = (HINSTANCE)(ULONG_PTR)0x72000000;

// The comparison lets a whole recorded sequence be checked against an expected vector in one
// EXPECT_EQ.
struct Event {
    HWND hwnd;
    UINT msg;
    bool operator==(const Event &o) const { return hwnd == o.hwnd && msg == o.msg; }
};

// What the recording procedure saw and how it answers.
struct Recorder {
    std::vector<Event> events;
    // The copies are shallow: name and class still point to the creator's strings, which must
    // outlive the check.
    std::vector<CREATESTRUCTW> creates; // copies of WM_NCCREATE's and WM_CREATE's records
    // Kept for comparing addresses only; the records themselves need not exist once creation is
    // over.
    std::vector<const CREATESTRUCTW *> createPtrs;
    // The default answers, TRUE and 0, let creation go ahead.
    LRESULT ncCreateAnswer = TRUE;
    LRESULT createAnswer = 0;
    bool destroyInCreate = false;
    bool destroyInDestroy = false;
    // Read back while the window is destroyed.
    LONG_PTR userDataAtDestroy = -1, userDataAtNcDestroy = -1;
    // True when the extra bytes read as zero in the first message, before anyone could have
    // written to them.
    bool extraZeroAtNcCreate = false;
};
// Shared by RecordingProc and the tests without a lock, so windows that use this procedure belong
// on the test's own thread.
Recorder g;

// Records the messages that matter here and answers like DefWindowProcW
// unless told otherwise.
LRESULT CALLBACK RecordingProc(HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
    // Only these four messages are recorded. Others the platform may send do not disturb the exact
    // sequences the tests expect.
    switch (msg) {
    case WM_NCCREATE:
    case WM_CREATE:
    case WM_DESTROY:
    case WM_NCDESTROY:
        g.events.push_back({h, msg});
        break;
    default:
        break;
    }
    if (msg == WM_NCCREATE || msg == WM_CREATE) {
        // The record is only sure to exist during the message, so its contents are copied now.
        g.creates.push_back(*(const CREATESTRUCTW *)lp);
        g.createPtrs.push_back((const CREATESTRUCTW *)lp);
    }
    if (msg == WM_NCCREATE) {
        g.extraZeroAtNcCreate = true;
        // Reads 8 bytes at each offset from 0 to 16, which covers the 24 bytes of PdTestWindow.
        // For a class with fewer bytes the failing reads answer 0 as well, so the flag means
        // nothing there.
        for (int i = 0; i + 8 <= 24; i++)
            g.extraZeroAtNcCreate &= GetWindowLongPtrW(h, i) == 0;
        return g.ncCreateAnswer;
    }
    if (msg == WM_CREATE) {
        // The window is destroyed while its own creation is still running, and the procedure then
        // answers as if nothing had happened.
        if (g.destroyInCreate)
            DestroyWindow(h);
        return g.createAnswer;
    }
    if (msg == WM_DESTROY) {
        g.userDataAtDestroy = GetWindowLongPtrW(h, GWLP_USERDATA);
        // The nested call is expected to succeed even though destruction is already under way.
        if (g.destroyInDestroy) {
            EXPECT_TRUE(DestroyWindow(h));
        }
    }
    // Read before the message is passed on, which is the last moment the procedure has with its
    // window.
    if (msg == WM_NCDESTROY)
        g.userDataAtNcDestroy = GetWindowLongPtrW(h, GWLP_USERDATA);
    return DefWindowProcW(h, msg, wp, lp);
}

// Answers the atom, or 0 on failure with the last error left for the caller to check.
ATOM Register(LPCWSTR name, int cbWndExtra, HINSTANCE module = kModule, UINT style = 0,
              WNDPROC proc = RecordingProc)
{
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof wc;
    wc.style = style;
    wc.lpfnWndProc = proc;
    wc.cbWndExtra = cbWndExtra;
    wc.hInstance = module;
    wc.lpszClassName = name;
    return RegisterClassExW(&wc);
}

// Fills in what most tests do not care about: no extended style, a fixed caption and a size of 100
// by 50.
HWND Create(LPCWSTR cls, DWORD style = WS_OVERLAPPED, HWND parent = NULL, HMENU menu = NULL,
            HINSTANCE module = kModule, LPVOID param = nullptr)
{
    return CreateWindowExW(0, cls, u"caption", style, 0, 0, 100, 50, parent, menu, module, param);
}

// Gives each test a fresh recorder and a class with 24 extra bytes, registered for kModule. Tests
// share the process, so other classes must be unregistered by the test that made them.
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The recorder is reset first, so answers and events from an earlier test cannot leak into
        // this one.
        g = Recorder();
        ASSERT_NE(Register(u"PdTestWindow", 24), 0);
    }
    void TearDown() override
    {
        // Unregistering fails while the class still has windows. This makes it a leak check as
        // well: a test that leaves a window behind fails here.
        EXPECT_TRUE(UnregisterClassW(u"PdTestWindow", kModule)) << "windows left: " << GetLastError();
    }
};

TEST_F(WindowTest, ClassRegistrationAndLookup)
{
    // A second class of the name in the same module fails, in any case of
    // letters; another module has a class of its own under the same atom.
    SetLastError(0);
    // The different number of extra bytes does not matter; the clash is about name and module.
    EXPECT_EQ(Register(u"pdtestWINDOW", 0), 0);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_CLASS_ALREADY_EXISTS);
    ATOM atom = Register(u"PdTestWindow", 0, kOtherModule);
    EXPECT_NE(atom, 0);
    // Removes only the other module's class, although the atom is the same. The fixture's class
    // must survive for TearDown to find it.
    EXPECT_TRUE(UnregisterClassW(MAKEINTRESOURCEW(atom), kOtherModule));

    // Bad records.
    WNDCLASSEXW good = {};
    // A record that would be accepted as it stands. Each entry below spoils one field of a copy,
    // so a refusal can only come from that field.
    good.cbSize = sizeof good;
    good.lpfnWndProc = RecordingProc;
    good.hInstance = kModule;
    good.lpszClassName = u"PdTestBad";
    struct {
        const char *what;
        void (*spoil)(WNDCLASSEXW &);
    } bad[] = {
        {"cbSize", [](WNDCLASSEXW &w) { w.cbSize = sizeof(WNDCLASSW); }},
        {"null name", [](WNDCLASSEXW &w) { w.lpszClassName = nullptr; }},
        {"empty name", [](WNDCLASSEXW &w) { w.lpszClassName = u""; }},
        {"negative window extra", [](WNDCLASSEXW &w) { w.cbWndExtra = -1; }},
        {"negative class extra", [](WNDCLASSEXW &w) { w.cbClsExtra = -8; }},
    };
    for (auto &b : bad) {
        SCOPED_TRACE(b.what);
        WNDCLASSEXW wc = good;
        b.spoil(wc);
        // The error is cleared before each call, so that the value checked below was set by this
        // call and not by the previous case.
        SetLastError(0);
        EXPECT_EQ(RegisterClassExW(&wc), 0);
        EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER);
    }

    // Unknown classes, and local classes of another module, are not found.
    SetLastError(0);
    EXPECT_EQ(Create(u"PdNoSuchClass"), nullptr);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_CANNOT_FIND_WND_CLASS);
    SetLastError(0);
    // kOtherModule's own class was removed above, and kModule's was registered without
    // CS_GLOBALCLASS, so neither serves here.
    EXPECT_EQ(Create(u"PdTestWindow", WS_OVERLAPPED, NULL, NULL, kOtherModule), nullptr);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_CANNOT_FIND_WND_CLASS);
    // Both failures come before a window exists, so the procedure has seen no message.
    EXPECT_TRUE(g.events.empty());

    // A global class serves every module; RegisterClassW and creation by
    // atom reach the same class.
    WNDCLASSW plain = {};
    plain.style = CS_GLOBALCLASS;
    plain.lpfnWndProc = RecordingProc;
    plain.hInstance = kModule;
    plain.lpszClassName = u"PdTestGlobal";
    ATOM global = RegisterClassW(&plain);
    ASSERT_NE(global, 0);
    // Global classes share one name space: the second registration fails although it comes from
    // another module.
    EXPECT_EQ(Register(u"PdTestGlobal", 0, kOtherModule, CS_GLOBALCLASS), 0);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_CLASS_ALREADY_EXISTS);
    // Tests two things at once, a name in other letters and a module that did not register the
    // class.
    HWND a = Create(u"pdtestglobal", WS_OVERLAPPED, NULL, NULL, kOtherModule);
    HWND b = Create(MAKEINTRESOURCEW(global));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);

    // A class with windows stays; unregistering is by the owning module.
    SetLastError(0);
    // Two windows, one of them created for the other module, still hold the class.
    EXPECT_FALSE(UnregisterClassW(u"PdTestGlobal", kModule));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_CLASS_HAS_WINDOWS);
    EXPECT_TRUE(DestroyWindow(a));
    EXPECT_TRUE(DestroyWindow(b));
    SetLastError(0);
    // kOtherModule could create windows of the global class, but it does not own it and cannot
    // remove it.
    EXPECT_FALSE(UnregisterClassW(u"PdTestGlobal", kOtherModule));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_CLASS_DOES_NOT_EXIST);
    EXPECT_TRUE(UnregisterClassW(u"PdTestGlobal", kModule));
    SetLastError(0);
    EXPECT_FALSE(UnregisterClassW(u"PdTestGlobal", kModule));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_CLASS_DOES_NOT_EXIST);
    // Once the class is gone its atom no longer leads to it.
    EXPECT_EQ(Create(MAKEINTRESOURCEW(global)), nullptr);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_CANNOT_FIND_WND_CLASS);

    // The system's dialog class belongs to no module.
    SetLastError(0);
    EXPECT_FALSE(UnregisterClassW(u"#32770", NULL));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_CLASS_DOES_NOT_EXIST);
}

// Follows one creation from the caller's arguments to the record the procedure receives. The
// address of param is all that matters; its value is never read.
TEST_F(WindowTest, CreateSendsNcCreateThenCreateWithOneCreateStruct)
{
    int param = 0;
    HWND h = CreateWindowExW(0x100, u"PdTestWindow", u"Title", WS_POPUP | WS_VISIBLE, 10, 20, 300, 200, NULL, NULL,
                             kModule, &param);
    ASSERT_NE(h, nullptr);
    EXPECT_TRUE(IsWindow(h));
    // WS_VISIBLE is set, yet among the recorded kinds just these two arrive, in this order.
    std::vector<Event> want = {{h, WM_NCCREATE}, {h, WM_CREATE}};
    EXPECT_EQ(g.events, want);
    ASSERT_EQ(g.creates.size(), 2u);
    // The same address in both messages shows that one record serves both, so a change made in
    // WM_NCCREATE would be visible in WM_CREATE.
    EXPECT_EQ(g.createPtrs[0], g.createPtrs[1]);
    // Index 1 is the copy taken in WM_CREATE, the later of the two.
    const CREATESTRUCTW &cs = g.creates[1];
    EXPECT_EQ(cs.lpCreateParams, &param);
    EXPECT_EQ(cs.hInstance, kModule);
    EXPECT_EQ(cs.hwndParent, nullptr);
    EXPECT_EQ(cs.x, 10);
    EXPECT_EQ(cs.y, 20);
    EXPECT_EQ(cs.cx, 300);
    EXPECT_EQ(cs.cy, 200);
    EXPECT_EQ((DWORD)cs.style, (DWORD)(WS_POPUP | WS_VISIBLE));
    EXPECT_EQ(cs.dwExStyle, 0x100u);
    EXPECT_EQ(std::u16string(cs.lpszName), u"Title");
    EXPECT_EQ(std::u16string(cs.lpszClass), u"PdTestWindow");
    EXPECT_TRUE(g.extraZeroAtNcCreate);
    EXPECT_EQ(GetWindowLongPtrW(h, GWLP_WNDPROC), (LONG_PTR)RecordingProc);
    EXPECT_TRUE(DestroyWindow(h));
}

// A refusal in WM_NCCREATE skips WM_DESTROY, because the window was never fully created; a later
// failure brings both destruction messages. In either case the caller gets NULL.
TEST_F(WindowTest, FailedCreationDestroysTheWindowAndAnswersNull)
{
    struct {
        const char *what;
        LRESULT ncCreate, create;
        bool destroyInCreate;
        std::vector<UINT> messages; // empty: the window is created
    } cases[] = {
        {"WM_NCCREATE answers FALSE", FALSE, 0, false, {WM_NCCREATE, WM_NCDESTROY}},
        {"WM_CREATE answers -1", TRUE, -1, false, {WM_NCCREATE, WM_CREATE, WM_DESTROY, WM_NCDESTROY}},
        {"destroyed from WM_CREATE", TRUE, 0, true, {WM_NCCREATE, WM_CREATE, WM_DESTROY, WM_NCDESTROY}},
        {"WM_CREATE answers another value", TRUE, 1, false, {}},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh recorder for each case makes events[0] the first message of this case's window.
        g = Recorder();
        g.ncCreateAnswer = c.ncCreate;
        g.createAnswer = c.create;
        g.destroyInCreate = c.destroyInCreate;
        HWND h = Create(u"PdTestWindow");
        ASSERT_FALSE(g.events.empty());
        // The handle comes from the recorded message, because the failing cases return NULL and
        // would leave nothing to compare with.
        HWND seen = g.events[0].hwnd;
        std::vector<Event> want;
        for (UINT m : c.messages)
            want.push_back({seen, m});
        // An empty list marks success. WM_CREATE answering 1 is such a case: of the answers tried
        // here, only -1 stops the creation.
        if (c.messages.empty()) {
            EXPECT_EQ(h, seen);
            EXPECT_TRUE(DestroyWindow(h));
        } else {
            EXPECT_EQ(h, nullptr);
            EXPECT_EQ(g.events, want);
            EXPECT_FALSE(IsWindow(seen));
        }
    }
}

TEST_F(WindowTest, DestroySendsDestroyThenNcDestroyAndLeavesAStaleHandle)
{
    HWND h = Create(u"PdTestWindow");
    ASSERT_NE(h, nullptr);
    // The value needs more than 32 bits, so a slot that kept only the low half would show up
    // below. The 0 is the slot's previous content.
    EXPECT_EQ(SetWindowLongPtrW(h, GWLP_USERDATA, 0x1234567890LL), 0);
    // Drops the creation messages, so that only the destruction is compared.
    g.events.clear();
    EXPECT_TRUE(DestroyWindow(h));
    std::vector<Event> want = {{h, WM_DESTROY}, {h, WM_NCDESTROY}};
    EXPECT_EQ(g.events, want);
    // The window's longs are readable to the last message.
    EXPECT_EQ(g.userDataAtDestroy, 0x1234567890LL);
    EXPECT_EQ(g.userDataAtNcDestroy, 0x1234567890LL);

    // Afterwards the handle names nothing, and nothing reaches the procedure.
    g.events.clear();
    // Each call below gets its error cleared first, to show that it reports the dead handle
    // itself.
    EXPECT_FALSE(IsWindow(h));
    SetLastError(0);
    EXPECT_EQ(GetWindowLongPtrW(h, GWLP_USERDATA), 0);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_WINDOW_HANDLE);
    SetLastError(0);
    EXPECT_EQ(SetWindowLongPtrW(h, GWLP_USERDATA, 1), 0);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_WINDOW_HANDLE);
    SetLastError(0);
    // WM_CREATE is a message the procedure would record, so the empty event list further down
    // proves that it was not delivered.
    EXPECT_EQ(SendMessageW(h, WM_CREATE, 0, 0), 0);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_WINDOW_HANDLE);
    SetLastError(0);
    EXPECT_FALSE(DestroyWindow(h));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_WINDOW_HANDLE);
    EXPECT_EQ(GetParent(h), nullptr);
    EXPECT_TRUE(g.events.empty());
    EXPECT_FALSE(IsWindow(NULL));

    // New windows never get the stale handle.
    for (int i = 0; i < 2000; i++) {
        // Destroying each window at once invites the platform to hand out the same slot again. A
        // handle that came back within 2000 rounds would make h valid for a stranger's window.
        HWND n = Create(u"PdTestWindow");
        ASSERT_NE(n, nullptr);
        ASSERT_NE(n, h);
        ASSERT_TRUE(DestroyWindow(n));
    }
    EXPECT_FALSE(IsWindow(h));

    // A procedure destroying its window again from WM_DESTROY gets no
    // second round of messages.
    h = Create(u"PdTestWindow");
    g.events.clear();
    // RecordingProc now calls DestroyWindow from inside WM_DESTROY. The outer call must still
    // finish and send WM_NCDESTROY once.
    g.destroyInDestroy = true;
    EXPECT_TRUE(DestroyWindow(h));
    want = {{h, WM_DESTROY}, {h, WM_NCDESTROY}};
    EXPECT_EQ(g.events, want);
}

// Treats the extra bytes as plain memory, addressed by byte offset. Bounds, alignment and the two
// access widths are checked against the 24 bytes of the class.
TEST_F(WindowTest, ExtraBytesByOffset)
{
    HWND h = Create(u"PdTestWindow"); // 24 extra bytes
    ASSERT_NE(h, nullptr);
    // Whole values, little-endian and at any alignment.
    EXPECT_EQ(SetWindowLongPtrW(h, 0, 0x1122334455667788LL), 0);
    // The low half comes first in memory: offset 0 reads 0x55667788 and offset 4 reads 0x11223344.
    EXPECT_EQ(GetWindowLongW(h, 0), 0x55667788);
    EXPECT_EQ(GetWindowLongW(h, 4), 0x11223344);
    EXPECT_EQ(SetWindowLongW(h, 4, -1), 0x11223344);
    // Only bytes 4 to 7 were overwritten with ones, so the low half is unchanged.
    EXPECT_EQ(GetWindowLongPtrW(h, 0), (LONG_PTR)0xFFFFFFFF55667788ULL);
    EXPECT_EQ(SetWindowLongPtrW(h, 13, -5), 0);
    EXPECT_EQ(GetWindowLongPtrW(h, 13), -5);
    // The 8 bytes at offset 13 end with byte 20. Of the four bytes read here the first is 0xFF,
    // from -5, and 21 to 23 are still zero.
    EXPECT_EQ(GetWindowLongW(h, 20), 0xFF);
    // Leaves 7 at offset 13. The check after the table relies on it to show that failed writes
    // changed nothing.
    EXPECT_EQ(SetWindowLongPtrW(h, 13, 7), -5);

    // The last valid offset depends on the width: 16 + 8 = 24 and 20 + 4 = 24 just fit, while 17
    // and 21 reach one byte too far. 0x7FFFFFFF would overflow a 32-bit sum of offset and width.
    struct {
        int index;
        bool wide; // the pointer-sized form
        bool ok;
    } cases[] = {
        {16, true, true},   {17, true, false},  {20, false, true},  {21, false, false}, {24, false, false},
        {-1, true, false},  {-2, false, false}, {-100, true, false}, {0x7FFFFFFF, true, false},
        {GWLP_USERDATA, true, true}, {GWLP_USERDATA, false, true}, {GWLP_ID, true, true},
        {GWLP_WNDPROC, true, true},
        // A procedure does not fit the 32-bit form.
        {GWLP_WNDPROC, false, false},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(::testing::Message() << c.index << (c.wide ? " pointer" : " 32-bit"));
        SetLastError(0);
        if (c.wide)
            GetWindowLongPtrW(h, c.index);
        else
            GetWindowLongW(h, c.index);
        // Only the error tells success from failure, since 0 is also a valid content. The values
        // read are therefore ignored.
        EXPECT_EQ(GetLastError(), c.ok ? 0u : (DWORD)ERROR_INVALID_INDEX);
        // Sets are tried on the failing indexes only. The procedure slot is left out, so this loop
        // never writes to it.
        if (c.ok || c.index == GWLP_WNDPROC)
            continue;
        // A failed set answers 0 and changes nothing.
        SetLastError(0);
        EXPECT_EQ(c.wide ? SetWindowLongPtrW(h, c.index, 99) : SetWindowLongW(h, c.index, 99), 0);
        EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_INDEX);
    }
    EXPECT_EQ(GetWindowLongPtrW(h, 13), 7);

    // The 32-bit forms of the window's own fields see the low half and
    // store a sign-extended value.
    SetWindowLongPtrW(h, GWLP_USERDATA, 0x100000002LL);
    // 0x100000002 has 2 in its low half. The set of -3 below then replaces all 64 bits, and the
    // old high half is gone.
    EXPECT_EQ(GetWindowLongW(h, GWLP_USERDATA), 2);
    EXPECT_EQ(SetWindowLongW(h, GWLP_USERDATA, -3), 2);
    EXPECT_EQ(GetWindowLongPtrW(h, GWLP_USERDATA), -3);

    // A class without extra bytes has none to offer.
    ASSERT_NE(Register(u"PdTestBare", 0), 0);
    // Offset 0 is already out of range for a class with no extra bytes.
    HWND bare = Create(u"PdTestBare");
    SetLastError(0);
    EXPECT_EQ(GetWindowLongW(bare, 0), 0);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_INDEX);
    EXPECT_TRUE(DestroyWindow(bare));
    // TearDown knows only PdTestWindow, so this class is removed here, after its window.
    EXPECT_TRUE(UnregisterClassW(u"PdTestBare", kModule));
    EXPECT_TRUE(DestroyWindow(h));
}

// A subclass that counts the messages it sees and passes them on.
WNDPROC g_previous;
// Counts all messages that reach the subclass, including those it answers itself.
int g_subclassed;
LRESULT CALLBACK CountingSubclass(HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
    g_subclassed++;
    // Answered without passing it on. The 77 can only have come from here, which shows that the
    // new procedure is in place.
    if (msg == WM_INITDIALOG)
        return 77;
    return CallWindowProcW(g_previous, h, msg, wp, lp);
}

TEST_F(WindowTest, SubclassingThroughTheProcedureLong)
{
    HWND h = Create(u"PdTestWindow");
    ASSERT_NE(h, nullptr);
    g_subclassed = 0;
    // The swap returns the procedure that was there before. It must be stored before the next
    // message arrives, because the subclass forwards to it.
    g_previous = (WNDPROC)SetWindowLongPtrW(h, GWLP_WNDPROC, (LONG_PTR)CountingSubclass);
    EXPECT_EQ(g_previous, RecordingProc);
    EXPECT_EQ(GetWindowLongPtrW(h, GWLP_WNDPROC), (LONG_PTR)CountingSubclass);
    EXPECT_EQ(SendMessageW(h, WM_INITDIALOG, 0, 0), 77);
    // Passed on to the class procedure, its answer coming back.
    g.events.clear();
    // An answer no default would give, to show that the class procedure's result travels back
    // through the subclass.
    g.ncCreateAnswer = 5;
    // RecordingProc copies the record behind lp for WM_NCCREATE, so the message needs a real one
    // even when sent by hand.
    CREATESTRUCTW cs = {};
    EXPECT_EQ(SendMessageW(h, WM_NCCREATE, 0, (LPARAM)&cs), 5);
    std::vector<Event> want = {{h, WM_NCCREATE}};
    EXPECT_EQ(g.events, want);
    // WM_INITDIALOG and WM_NCCREATE, one count each.
    EXPECT_EQ(g_subclassed, 2);
    g.ncCreateAnswer = TRUE;
    // The class keeps its procedure: a new window starts with it.
    HWND other = Create(u"PdTestWindow");
    // The swap changed one window, not the class. The new window does not run the subclass, so it
    // adds nothing to the count.
    EXPECT_EQ(GetWindowLongPtrW(other, GWLP_WNDPROC), (LONG_PTR)RecordingProc);
    EXPECT_TRUE(DestroyWindow(other));

    // The destruction messages reach the subclass, then the original.
    g.events.clear();
    EXPECT_TRUE(DestroyWindow(h));
    // The 2 from before plus WM_DESTROY and WM_NCDESTROY. The exact count also means that no other
    // message was sent to this window in between.
    EXPECT_EQ(g_subclassed, 4);
    want = {{h, WM_DESTROY}, {h, WM_NCDESTROY}};
    EXPECT_EQ(g.events, want);
}

// Builds a tree: child1 and child2 under top, grandchild under child1, and popup and owned as
// owned windows of top. Parents and identifiers are checked first, then the order in which the
// whole tree is destroyed.
TEST_F(WindowTest, ChildrenOwnedWindowsAndIdentifiers)
{
    HWND top = Create(u"PdTestWindow");
    ASSERT_NE(top, nullptr);
    // For a child window the menu argument carries its identifier, hence the cast.
    HWND child1 = Create(u"PdTestWindow", WS_CHILD, top, (HMENU)(ULONG_PTR)101);
    HWND child2 = Create(u"PdTestWindow", WS_CHILD | WS_VISIBLE, top, (HMENU)(ULONG_PTR)102);
    HWND grandchild = Create(u"PdTestWindow", WS_CHILD, child1, (HMENU)(ULONG_PTR)201);
    // A top-level window given a child as parent is owned by its top-level window.
    HWND popup = Create(u"PdTestWindow", WS_POPUP, grandchild);
    HWND owned = Create(u"PdTestWindow", WS_OVERLAPPED, top);
    ASSERT_TRUE(child1 && child2 && grandchild && popup && owned);
    // The last record is the WM_CREATE of the window just made; it names the owner, although
    // GetParent below answers NULL for the same window.
    EXPECT_EQ(g.creates.back().hwndParent, top);

    struct {
        HWND h;
        HWND parent;
        LONG_PTR id;
    } cases[] = {
        {top, NULL, 0}, {child1, top, 101}, {child2, top, 102}, {grandchild, child1, 201},
        {popup, top, 0}, {owned, NULL, 0}, // GetParent answers a popup's owner only
    };
    for (auto &c : cases) {
        EXPECT_EQ(GetParent(c.h), c.parent);
        EXPECT_EQ(GetWindowLongPtrW(c.h, GWLP_ID), c.id);
        EXPECT_EQ(GetWindowLongW(c.h, GWL_ID), (LONG)c.id);
    }
    // The set answers the old identifier, like the other window longs.
    EXPECT_EQ(SetWindowLongPtrW(child2, GWLP_ID, 103), 102);
    EXPECT_EQ(GetWindowLongPtrW(child2, GWLP_ID), 103);

    // Bad parents and menus.
    struct {
        // Each entry breaks one rule and expects its own error, so a check made in the wrong order
        // would be noticed.
        const char *what;
        DWORD style;
        HWND parent;
        HMENU menu;
        DWORD error;
    } bad[] = {
        {"child without parent", WS_CHILD, NULL, NULL, ERROR_TLW_WITH_WSCHILD},
        {"stale parent", WS_CHILD, (HWND)(ULONG_PTR)0x7FFFFFF2, NULL, ERROR_INVALID_WINDOW_HANDLE},
        {"menu of a top-level window", WS_POPUP, NULL, (HMENU)(ULONG_PTR)5, ERROR_INVALID_MENU_HANDLE},
    };
    for (auto &b : bad) {
        // These failures leave no window behind, so the tree above is unchanged when it is
        // destroyed.
        SCOPED_TRACE(b.what);
        SetLastError(0);
        EXPECT_EQ(Create(u"PdTestWindow", b.style, b.parent, b.menu), nullptr);
        EXPECT_EQ(GetLastError(), b.error);
    }

    // Owned windows go first; the window's WM_DESTROY comes before its
    // children's, its WM_NCDESTROY after theirs.
    g.events.clear();
    // One call takes down all six windows; the handles are checked one by one at the end.
    EXPECT_TRUE(DestroyWindow(top));
    // Children go depth first, and one subtree is finished before the next begins: child2 gets its
    // WM_DESTROY only after child1 and grandchild have had their WM_NCDESTROY. The owned windows
    // go in the order they were created.
    std::vector<Event> want = {
        {popup, WM_DESTROY},     {popup, WM_NCDESTROY},      {owned, WM_DESTROY},  {owned, WM_NCDESTROY},
        {top, WM_DESTROY},       {child1, WM_DESTROY},       {grandchild, WM_DESTROY},
        {grandchild, WM_NCDESTROY}, {child1, WM_NCDESTROY}, {child2, WM_DESTROY}, {child2, WM_NCDESTROY},
        {top, WM_NCDESTROY},
    };
    EXPECT_EQ(g.events, want);
    for (HWND h : {top, child1, child2, grandchild, popup, owned})
        EXPECT_FALSE(IsWindow(h));
}

// A page procedure: its context lives in the dialog's user slot and is
// freed on WM_DESTROY.
struct PageContext {
    // Points to a counter of the test, which outlives the context, so the release can still be
    // checked after the context is gone.
    int *freed;
};
// The dialog class's own procedure, taken from the swap in the test. PageProc passes every message
// on to it.
WNDPROC g_dialogProc;
LRESULT CALLBACK PageProc(HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == WM_DESTROY) {
        PageContext *ctx = (PageContext *)GetWindowLongPtrW(h, DWLP_USER);
        // The slot is empty if no context was stored or it has already been freed.
        if (ctx) {
            (*ctx->freed)++;
            delete ctx;
            // Cleared before the message is passed on, so that neither the dialog procedure nor a
            // later message finds the freed pointer.
            SetWindowLongPtrW(h, DWLP_USER, 0);
        }
    }
    return CallWindowProcW(g_dialogProc, h, msg, wp, lp);
}

TEST_F(WindowTest, DialogClassUserSlot)
{
    // By name and by atom.
    for (LPCWSTR cls : {(LPCWSTR)u"#32770", (LPCWSTR)MAKEINTRESOURCEW(32770)}) {
        HWND dlg = CreateWindowExW(0, cls, u"Page", WS_CHILD, 0, 0, 10, 10, NULL, NULL, NULL, NULL);
        EXPECT_EQ(dlg, nullptr); // a child needs a parent
        // The same call as a popup needs no parent, so it succeeds.
        dlg = CreateWindowExW(0, cls, u"Page", WS_POPUP, 0, 0, 10, 10, NULL, NULL, NULL, NULL);
        ASSERT_NE(dlg, nullptr);
        // DLGWINDOWEXTRA - 8 is the last offset where a pointer-sized value fits. One byte
        // further, tried below, it would run past the end.
        for (int slot : {DWLP_MSGRESULT, DWLP_DLGPROC, DWLP_USER, DLGWINDOWEXTRA - 8})
            EXPECT_EQ(GetWindowLongPtrW(dlg, slot), 0);
        SetLastError(0);
        EXPECT_EQ(GetWindowLongPtrW(dlg, DLGWINDOWEXTRA - 7), 0);
        EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_INDEX);

        int freed = 0;
        PageContext *ctx = new PageContext{&freed};
        // From here the window owns the context: it is released by PageProc, not by the test.
        EXPECT_EQ(SetWindowLongPtrW(dlg, DWLP_USER, (LONG_PTR)ctx), 0);
        EXPECT_EQ(GetWindowLongPtrW(dlg, DWLP_USER), (LONG_PTR)ctx);
        // Installed after the context is stored, and early enough to see WM_DESTROY.
        g_dialogProc = (WNDPROC)SetWindowLongPtrW(dlg, GWLP_WNDPROC, (LONG_PTR)PageProc);
        ASSERT_NE(g_dialogProc, nullptr);
        EXPECT_TRUE(DestroyWindow(dlg));
        // Exactly one release, although the destruction sends more than one message.
        EXPECT_EQ(freed, 1);
        EXPECT_FALSE(IsWindow(dlg));
    }
}

// Four threads make 300 windows each at the same time. They use the dialog class, so RecordingProc
// and its unlocked recorder stay out of it.
TEST_F(WindowTest, ThreadsCreateAndDestroyAtOnce)
{
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; t++) {
        // The thread number is captured by value because the loop goes on changing it. The counter
        // can be a reference, since all threads are joined before it goes out of scope.
        threads.emplace_back([&failures, t] {
            for (int i = 0; i < 300; i++) {
                HWND h = CreateWindowExW(0, u"#32770", nullptr, WS_POPUP, 0, 0, 1, 1, NULL, NULL, NULL, NULL);
                // Different for each thread and round: t = 2 and i = 5 give 0x200000005. A slot
                // mixed up with another thread's window would read back a wrong value.
                LONG_PTR v = (LONG_PTR)t << 32 | i;
                // Stops at the first step that fails, so one round adds at most one failure. The
                // order matters: IsWindow is asked only after the window has been destroyed.
                if (!h || SetWindowLongPtrW(h, DWLP_USER, v) != 0 || GetWindowLongPtrW(h, DWLP_USER) != v ||
                    !DestroyWindow(h) || IsWindow(h))
                    failures++;
            }
        });
    }
    for (auto &th : threads)
        th.join();
    // Checked on the test's thread after the joins, when the count is final.
    EXPECT_EQ(failures.load(), 0);
}

} // namespace
