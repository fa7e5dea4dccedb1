// Printer DCs of the platform's gdi32 over a recording driver and a
// recording printer-interface DLL: the DDI calls and document events of a
// whole document, the engine's simulations in place of calls the surface
// does not hook or the driver refuses, AbortDoc, ResetDC, escapes, the
// translation of GDI objects, font mapping and coordinate transforms.
#include "recdrv/recorder.h"

#include <windows.h>
#include <winddiui.h>
#include <winspool.h>

#include "pdplat/testapi.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// The fixture loads both DLLs from this directory by full path. The configuration set through
// those handles has to reach the modules the printer DC uses, so the path must name the driver
// files the spooler installs.
const WCHAR kDriverDir[] = u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\";
const WCHAR kPrinter[] = u"Rec Printer";

// Both modules write into this one vector, which is what lets a test assert that, say, "event
// STARTDOC" comes before "DrvStartDoc". Two vectors would lose that order.
std::vector<std::string> g_rec;   // driver and printer-interface DLL, in call order
std::vector<std::string> g_host;  // what the printer DC reports

// The sink handed to both DLLs in SetUp. It copies the line into a string, so the caller's buffer
// need not outlive the call.
void RecLine(const char *line)
{
    g_rec.emplace_back(line);
}

// The listener given to PdGdiSetDdiListener. It shows which path a drawing call took, such as
// "DrvFillPath" followed by "EngFillPath" when the driver refused.
void HostLine(HDC, const char *line, void *)
{
    g_host.emplace_back(line);
}

std::string Join(const std::vector<std::string> &v)
{
    std::string s;
    for (const std::string &l : v)
        s += l + "\n";
    return s;
}

// The first word of each line ("event X" keeps its event).
std::vector<std::string> Names(const std::vector<std::string> &v)
{
    // Drops the arguments so that a call sequence can be compared without them: "DrvEndDoc 1"
    // becomes "DrvEndDoc", and "event CREATEDCPRE (no DC)" becomes "event CREATEDCPRE". When no
    // space follows, find gives npos and substr keeps the whole line.
    std::vector<std::string> out;
    for (const std::string &l : v) {
        size_t sp = l.find(' ');
        if (l.compare(0, 6, "event ") == 0)
            sp = l.find(' ', 6);
        out.push_back(l.substr(0, sp));
    }
    return out;
}

// The recorded lines that begin with a prefix.
std::vector<std::string> Lines(const std::string &prefix)
{
    // The match is plain text, so a trailing space in the prefix matters: "DrvQueryFont " leaves
    // out the "DrvQueryFontTree" lines, which "DrvQueryFont" would include.
    std::vector<std::string> out;
    for (const std::string &l : g_rec)
        if (l.compare(0, prefix.size(), prefix) == 0)
            out.push_back(l);
    return out;
}

// A DEVMODE that asks for one thing. With DM_ORIENTATION alone in dmFields, the other members stay
// zero and are marked as not set. The name is copied with its terminator, since sizeof counts it.
DEVMODEW Orientation(SHORT o)
{
    DEVMODEW dm = {};
    memcpy(dm.dmDeviceName, kPrinter, sizeof kPrinter);
    dm.dmSpecVersion = DM_SPECVERSION;
    dm.dmSize = sizeof dm;
    dm.dmFields = DM_ORIENTATION;
    dm.dmOrientation = o;
    return dm;
}

// Gives each test a fresh registry and spooler with one printer on the recording driver, and holds
// the two configurations the tests vary. Changing dcfg or ucfg does nothing until Apply hands them
// to the DLLs. Settings the driver reports when its PDEV is enabled must be applied before the DC
// is created, while answers to later calls can be changed on an open DC.
class PrinterDc : public ::testing::Test {
protected:
    HMODULE drv = nullptr, ui = nullptr;
    decltype(&RecDrvConfigure) drvConfigure = nullptr;
    decltype(&RecUiConfigure) uiConfigure = nullptr;
    decltype(&RecDrvPixel) pixel = nullptr;
    RecDriverConfig dcfg = {};
    RecUiConfig ucfg = {};

    void SetUp() override
    {
        // The driver directory and the resets come first, because the driver files and the printer
        // are then registered in the emptied state. A reset after PdAddPrinter would undo it.
        PdSetDriverDir(REC_MOD_DIR);
        PdRegistryReset();
        PdSpoolReset();
        PdSetDriverFiles(u"Recording Driver", u"RECDRV.DLL", u"REC.DAT", u"RECUI.DLL", u"");
        ASSERT_TRUE(PdAddPrinter(kPrinter, u"LPT1:", u"Recording Driver", TRUE));
        // The fixture keeps its own reference to each DLL. The modules therefore stay loaded, with
        // their configuration and sinks, when a DC is deleted and the driver is disabled.
        drv = LoadLibraryW((std::u16string(kDriverDir) + u"RECDRV.DLL").c_str());
        ui = LoadLibraryW((std::u16string(kDriverDir) + u"RECUI.DLL").c_str());
        ASSERT_NE(drv, nullptr);
        ASSERT_NE(ui, nullptr);
        // GetProcAddress returns a generic function pointer. Going through void * avoids the
        // warning a direct cast between unlike function types would raise.
        drvConfigure = (decltype(drvConfigure))(void *)GetProcAddress(drv, "RecDrvConfigure");
        uiConfigure = (decltype(uiConfigure))(void *)GetProcAddress(ui, "RecUiConfigure");
        pixel = (decltype(pixel))(void *)GetProcAddress(drv, "RecDrvPixel");
        ((decltype(&RecDrvSetSink))(void *)GetProcAddress(drv, "RecDrvSetSink"))(RecLine);
        ((decltype(&RecUiSetSink))(void *)GetProcAddress(ui, "RecUiSetSink"))(RecLine);
        // By default the surface hooks the drawing calls listed here, so a test sees the driver's
        // own entry points. Tests about the engine's fallback take hooks away.
        dcfg.hooks = HOOK_BITBLT | HOOK_STRETCHBLT | HOOK_TEXTOUT | HOOK_PAINT | HOOK_STROKEPATH | HOOK_FILLPATH |
                     HOOK_STROKEANDFILLPATH | HOOK_LINETO | HOOK_COPYBITS | HOOK_STRETCHBLTROP | HOOK_GRADIENTFILL;
        dcfg.gcaps = GCAPS_BEZIERS | GCAPS_ALTERNATEFILL | GCAPS_WINDINGFILL | GCAPS_HALFTONE | GCAPS_OPAQUERECT;
        // At 100 dots per inch the page comes out as 850 x 1100 pixels, which keeps the expected
        // coordinates and sizes easy to work out.
        dcfg.dpi = 100;
        Apply();
        // Loading and configuring may have left records, so they are dropped here and a test can
        // compare g_rec from its first DC onwards.
        g_rec.clear();
        g_host.clear();
        PdGdiSetDdiListener(HostLine, nullptr);
    }
    void TearDown() override
    {
        // Runs even when an ASSERT ended the test or SetUp early. That is why the absent flags are
        // put back here as well as in the tests, and why each module is tested for null before it
        // is released.
        PdGdiSetDdiListener(nullptr, nullptr);
        PdSetModuleAbsent(u"RECUI.DLL", FALSE);
        PdSetModuleAbsent(u"RECDRV.DLL", FALSE);
        PdSetExportAbsent(u"RECUI.DLL", "DrvDocumentEvent", FALSE);
        if (drv) {
            ((decltype(&RecDrvSetSink))(void *)GetProcAddress(drv, "RecDrvSetSink"))(nullptr);
            FreeLibrary(drv);
        }
        if (ui) {
            ((decltype(&RecUiSetSink))(void *)GetProcAddress(ui, "RecUiSetSink"))(nullptr);
            FreeLibrary(ui);
        }
        PdSpoolReset();
    }
    // Passes both structures each time, so a change to one also sends the current state of the
    // other.
    void Apply()
    {
        drvConfigure(&dcfg);
        uiConfigure(&ucfg);
    }
    // One bit per DDI index in 32-bit words: index 35 sets bit 3 of word 1. Bits add up over
    // calls, so a test that moves on to another handler has to clear dcfg.failing first, and Apply
    // must follow.
    void Fail(ULONG index) { dcfg.failing[index / 32] |= 1u << (index % 32); }

    HDC Create(const DEVMODEW *dm = nullptr) { return CreateDCW(u"WINSPOOL", kPrinter, nullptr, dm); }
    // A DC with a document and a page open; the records start empty.
    HDC OpenPage()
    {
        // The checks are EXPECT because the ASSERT macros return without a value and cannot be
        // used in a function that returns an HDC. The records are emptied last, so creation,
        // StartDoc and StartPage do not show up in what a test compares.
        HDC dc = Create();
        EXPECT_NE(dc, nullptr);
        DOCINFOW di = {sizeof di, u"test"};
        EXPECT_GT(StartDocW(dc, &di), 0);
        EXPECT_GT(StartPage(dc), 0);
        g_rec.clear();
        g_host.clear();
        return dc;
    }
    // The bytes of the index-th job in the spooler, copied into a string. It gives an empty string
    // when the spooler has no bytes for that job, so a comparison fails in the test instead of
    // reading a null pointer.
    std::string Job(DWORD index = 0)
    {
        const BYTE *p = nullptr;
        size_t cb = 0;
        if (!PdGetJobBytes(PdGetJobId(index), &p, &cb))
            return "";
        return std::string((const char *)p, cb);
    }
};

// A 4 x 2 24-bit DIB: red, green, blue, white over four greys.
struct Dib {
    // The rows need no padding: 4 pixels of 3 bytes make 12, already a multiple of the 4 bytes a
    // DIB row is aligned to.
    BITMAPINFO bmi = {};
    BYTE bits[2][12];
    Dib()
    {
        bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        bmi.bmiHeader.biWidth = 4;
        // A negative height makes the DIB top-down, so bits[0] is the upper row. With +2 the
        // coloured row would be at the bottom.
        bmi.bmiHeader.biHeight = -2;
        bmi.bmiHeader.biPlanes = 1;
        bmi.bmiHeader.biBitCount = 24;
        // DIB pixels are stored blue, green, red, so 0, 0, 255 is red.
        const BYTE top[12] = {0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255};
        memcpy(bits[0], top, 12);
        // i / 3 is the pixel's number, so the four pixels get the grey levels 0, 40, 80 and 120 in
        // all three channels.
        for (int i = 0; i < 12; ++i)
            bits[1][i] = (BYTE)(40 * (i / 3));
    }
};

}  // namespace

// Follows one document from CreateDC to DeleteDC and compares the complete call sequence, then the
// arguments, then the spooled bytes. A call added, dropped or moved anywhere in the life of a DC
// shows up here.
TEST_F(PrinterDc, TwoPageDocumentMakesTheExpectedCalls)
{
    HDC dc = Create();
    ASSERT_NE(dc, nullptr) << GetLastError();
    EXPECT_EQ(GetDeviceCaps(dc, TECHNOLOGY), DT_RASPRINTER);
    EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 850);
    // The unprintable margin in pixels: a quarter of an inch at 100 dots per inch.
    EXPECT_EQ(GetDeviceCaps(dc, PHYSICALOFFSETX), 25);
    DOCINFOW di = {sizeof di, u"Two pages"};
    int job = StartDocW(dc, &di);
    ASSERT_GT(job, 0);
    ASSERT_GT(StartPage(dc), 0);
    // A negative height asks for the character height without internal leading, here 20 pixels.
    HFONT font = CreateFontW(-20, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, u"Arial");
    HGDIOBJ oldFont = SelectObject(dc, font);
    EXPECT_TRUE(TextOutW(dc, 100, 100, u"Hello", 5));
    EXPECT_TRUE(Rectangle(dc, 100, 200, 300, 300));
    // MoveToEx changes the DC's current position and makes no driver call. The position appears
    // later as the first point of DrvLineTo.
    EXPECT_TRUE(MoveToEx(dc, 100, 400, nullptr));
    EXPECT_TRUE(LineTo(dc, 400, 400));
    ASSERT_GT(EndPage(dc), 0);
    ASSERT_GT(StartPage(dc), 0);
    Dib dib;
    // The return value counts source scan lines, so it is 2 for the 4 x 2 picture although 100
    // lines are covered on the page.
    EXPECT_EQ(StretchDIBits(dc, 100, 100, 200, 100, 0, 0, 4, 2, dib.bits, &dib.bmi, DIB_RGB_COLORS, SRCCOPY), 2);
    HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
    HGDIOBJ oldBrush = SelectObject(dc, blue);
    EXPECT_TRUE(Ellipse(dc, 400, 400, 500, 460));
    ASSERT_GT(EndPage(dc), 0);
    ASSERT_GT(EndDoc(dc), 0);
    // The old objects go back before the DC and the new ones are deleted, because GDI does not
    // free an object that is still selected.
    SelectObject(dc, oldFont);
    SelectObject(dc, oldBrush);
    EXPECT_TRUE(DeleteDC(dc));
    DeleteObject(font);
    DeleteObject(blue);

    // Rectangle and Ellipse both arrive as DrvStrokeAndFillPath, since GDI turns them into paths.
    // DrvDestroyFont falls between the DELETEDC event and DrvDisableSurface, so the driver can
    // still reach its PDEV when it frees what it kept for the font.
    const std::vector<std::string> expected = {
        "event CREATEDCPRE", "DrvEnablePDEV",    "DrvCompletePDEV",  "DrvEnableSurface", "event CREATEDCPOST",
        "event STARTDOC",    "DrvStartDoc",      "event STARTDOCPOST", "event STARTPAGE", "DrvStartPage",
        "DrvGetGlyphMode",   "DrvTextOut",       "DrvStrokeAndFillPath", "DrvLineTo",     "event ENDPAGE",
        "DrvSendPage",       "event STARTPAGE",  "DrvStartPage",     "DrvStretchBlt",    "DrvStrokeAndFillPath",
        "event ENDPAGE",     "DrvSendPage",      "event ENDDOC",     "DrvEndDoc",        "event ENDDOCPOST",
        "event DELETEDC",    "DrvDestroyFont",   "DrvDisableSurface", "DrvDisablePDEV",  "DrvDisableDriver"};
    EXPECT_EQ(Names(g_rec), expected) << Join(g_rec);

    // What the handlers were given, in device pixels.
    std::string text = Lines("DrvTextOut")[0];
    // The vertical place is left open after its first digit. Text is aligned by its top at y =
    // 100, so the baseline the driver gets is 100 plus the font's ascent, which depends on the
    // font file.
    EXPECT_NE(text.find("\"Hello\" truetype \"Arial\" 400 glyphs 5 at (100,1"), std::string::npos) << text;
    EXPECT_NE(text.find("brush solid 000000"), std::string::npos) << text;
    std::vector<std::string> shapes = Lines("DrvStrokeAndFillPath");
    // GDI leaves out the right and bottom edges, so Rectangle to (300,300) gives a path whose far
    // corner is (299,299).
    EXPECT_NE(shapes[0].find("cosmetic fill solid FFFFFF stroke solid 000000 clip trivial (100,200)(299,200)(299,299)"),
              std::string::npos)
        << shapes[0];
    // The recorder writes colours as red, green, blue, so RGB(0, 0, 255) reads 0000FF, although
    // the COLORREF itself holds blue in its high byte.
    EXPECT_NE(shapes[1].find("fill solid 0000FF"), std::string::npos) << shapes[1];
    EXPECT_EQ(Lines("DrvLineTo")[0], "DrvLineTo (100,400)-(400,400) brush solid 000000");
    // The target is an exclusive rectangle: 100 + 200 = 300 and 100 + 100 = 200. Mode 1 is
    // BLACKONWHITE, the stretch mode a DC starts with.
    EXPECT_EQ(Lines("DrvStretchBlt")[0], "DrvStretchBlt 4x2 to (100,100)-(300,200) mode 1");
    EXPECT_EQ(Lines("DrvStartDoc")[0], "DrvStartDoc \"Two pages\"");

    // The job: the driver's bytes, two pages.
    EXPECT_EQ((DWORD)job, PdGetJobId(0));
    EXPECT_EQ(PdGetJobPages(job), 2u);
    EXPECT_TRUE(PdGetJobStatus(job) & JOB_STATUS_PRINTED);
    std::string bytes = Job();
    EXPECT_EQ(bytes.compare(0, 14, "DOC Two pages\n"), 0) << bytes;
    EXPECT_NE(bytes.find("PAGE 2 850x1100"), std::string::npos) << bytes;
    EXPECT_EQ(bytes.substr(bytes.size() - 4), "END\n");
}

// A call the surface does not hook, or one whose handler answers FALSE, is
// drawn by the engine on the surface: it reads the page back through
// DrvCopyBits, draws and hands it back.
TEST_F(PrinterDc, UnhookedAndRefusedCallsReachTheEngine)
{
    // In the first case the surface hooks nothing and in the second the hooked handler answers
    // FALSE. Both must end in the same engine drawing, with the same write-back and pixels. The
    // difference is the refused DrvFillPath recorded before it.
    struct Case {
        const char *name;
        FLONG hooks;
        ULONG failing;  // INDEX_ of a handler that answers FALSE, or 0
        std::vector<std::string> driver, host;
    } cases[] = {
        {"unhooked", 0, 0, {"DrvCopyBits read", "DrvCopyBits write 53x33"}, {"EngFillPath"}},
        {"refused", HOOK_FILLPATH | HOOK_COPYBITS, INDEX_DrvFillPath,
         {"DrvFillPath", "DrvCopyBits read", "DrvCopyBits write 53x33"}, {"DrvFillPath", "EngFillPath"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        dcfg.hooks = c.hooks;
        // dcfg lives as long as the test, so a failing bit set for one case would otherwise carry
        // over to the next.
        memset(dcfg.failing, 0, sizeof dcfg.failing);
        if (c.failing)
            Fail(c.failing);
        Apply();
        HDC dc = OpenPage();
        HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
        HGDIOBJ oldBrush = SelectObject(dc, red);
        // Without an outline the rectangle becomes a plain fill, DrvFillPath. With the default pen
        // it would be DrvStrokeAndFillPath and neither case would test what it names.
        HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
        EXPECT_TRUE(Rectangle(dc, 50, 60, 101, 91));
        // DrvFillPath's record carries its path and brush, which are of no interest here, so it is
        // cut to its name. The DrvCopyBits lines are compared whole because their size matters.
        std::vector<std::string> drv;
        for (const std::string &l : g_rec)
            drv.push_back(l.compare(0, 11, "DrvFillPath") == 0 ? "DrvFillPath" : l);
        EXPECT_EQ(drv, c.driver) << Join(g_rec);
        EXPECT_EQ(Names(g_host), c.host) << Join(g_host);
        // The rectangle's inside (one pixel smaller without a pen) is red.
        EXPECT_EQ(pixel(50, 60), RGB(255, 0, 0));
        // The fill covers x 50 to 99 and y 60 to 89, so (98,88) is inside, while (100,90) and
        // (49,60) lie just beyond it and show that the write-back kept the white page around it.
        EXPECT_EQ(pixel(98, 88), RGB(255, 0, 0));
        EXPECT_EQ(pixel(100, 90), RGB(255, 255, 255));
        EXPECT_EQ(pixel(49, 60), RGB(255, 255, 255));
        SelectObject(dc, oldBrush);
        SelectObject(dc, oldPen);
        DeleteObject(red);
        // Text the surface does not hook: glyph images by the engine.
        HFONT font = CreateFontW(-30, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, u"Arial");
        HGDIOBJ oldFont = SelectObject(dc, font);
        SetBkMode(dc, TRANSPARENT);
        g_host.clear();
        EXPECT_TRUE(TextOutW(dc, 200, 200, u"MMM", 3));
        // Neither case sets HOOK_TEXTOUT, so the engine's name is expected in both. The last
        // report is the one compared, which leaves room for others made before it.
        EXPECT_EQ(Names(g_host).back(), c.hooks & HOOK_TEXTOUT ? "DrvTextOut" : "EngTextOut") << Join(g_host);
        // Counts the pixels that are not white in an 80 x 40 box at the text's origin. The low
        // bound proves that glyphs were drawn without fixing their exact shapes.
        int ink = 0;
        for (int y = 200; y < 240; ++y)
            for (int x = 200; x < 280; ++x)
                ink += pixel(x, y) != RGB(255, 255, 255);
        EXPECT_GT(ink, 100);
        SelectObject(dc, oldFont);
        DeleteObject(font);
        EXPECT_TRUE(DeleteDC(dc));
    }
}

// Checks both ways a document can end early, by AbortDoc and by deleting the DC. In each case the
// driver's DrvEndDoc is called, so that it can release what it holds, and the job is marked as
// deleted.
TEST_F(PrinterDc, AbortDocEndsTheDocumentAndAbortsTheJob)
{
    HDC dc = OpenPage();
    EXPECT_TRUE(Rectangle(dc, 10, 10, 50, 50));
    g_rec.clear();
    EXPECT_GT(AbortDoc(dc), 0);
    // The argument 1 is ED_ABORTDOC, which tells the driver that the document was cancelled. The
    // open page is dropped: there is no ENDPAGE event and no DrvSendPage.
    EXPECT_EQ(g_rec, (std::vector<std::string>{"event ABORTDOC", "DrvEndDoc 1"}));
    DWORD job = PdGetJobId(0);
    EXPECT_TRUE(PdGetJobStatus(job) & JOB_STATUS_DELETED);
    // The document is over: its calls fail and reach nobody.
    g_rec.clear();
    EXPECT_EQ(EndPage(dc), SP_ERROR);
    EXPECT_EQ(EndDoc(dc), SP_ERROR);
    // Unlike EndPage and EndDoc, drawing outside a document still reports success. The empty
    // record shows that it went nowhere.
    EXPECT_TRUE(Rectangle(dc, 10, 10, 50, 50));
    EXPECT_TRUE(g_rec.empty()) << Join(g_rec);
    EXPECT_TRUE(DeleteDC(dc));

    // A DC deleted with its document open aborts it.
    dc = OpenPage();
    EXPECT_TRUE(DeleteDC(dc));
    // The abort comes before the DELETEDC event and before the surface and PDEV are disabled,
    // because DrvEndDoc needs both.
    EXPECT_EQ(Names(g_rec), (std::vector<std::string>{"event ABORTDOC", "DrvEndDoc", "event DELETEDC",
                                                       "DrvDisableSurface", "DrvDisablePDEV", "DrvDisableDriver"}));
    // Index 1, because the job aborted first is still listed in the spooler at index 0.
    EXPECT_TRUE(PdGetJobStatus(PdGetJobId(1)) & JOB_STATUS_DELETED);
}

// Walks one document through four pages: two in portrait, one after a successful reset to
// landscape, and one after a reset the driver refuses.
TEST_F(PrinterDc, ResetDcBetweenPagesChangesThePdev)
{
    HDC dc = OpenPage();
    ASSERT_GT(EndPage(dc), 0);
    DEVMODEW land = Orientation(DMORIENT_LANDSCAPE);
    // Inside a page a reset is refused and nothing reaches the driver.
    ASSERT_GT(StartPage(dc), 0);
    g_rec.clear();
    EXPECT_EQ(ResetDCW(dc, &land), nullptr);
    EXPECT_TRUE(g_rec.empty()) << Join(g_rec);
    ASSERT_GT(EndPage(dc), 0);

    g_rec.clear();
    // On success ResetDCW returns the same handle, so the document and its job carry on. Null
    // means that the DC was left as it was.
    EXPECT_EQ(ResetDCW(dc, &land), dc);
    // The new PDEV is enabled before the old one goes, because DrvResetPDEV needs both to carry
    // the document's state across. The two disable calls that follow belong to the old PDEV.
    EXPECT_EQ(Names(g_rec), (std::vector<std::string>{"event RESETDCPRE", "DrvEnablePDEV", "DrvResetPDEV",
                                                       "DrvCompletePDEV", "DrvEnableSurface", "DrvDisableSurface",
                                                       "DrvDisablePDEV", "event RESETDCPOST"}))
        << Join(g_rec);
    EXPECT_EQ(g_rec[1], "DrvEnablePDEV Rec Printer orientation 2");
    // The 850 x 1100 page turned on its side: the device caps now come from the new PDEV.
    EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 1100);
    EXPECT_EQ(GetDeviceCaps(dc, VERTRES), 850);
    ASSERT_GT(StartPage(dc), 0);
    EXPECT_TRUE(Rectangle(dc, 900, 10, 1000, 100));
    ASSERT_GT(EndPage(dc), 0);

    // A driver that refuses the reset keeps the PDEV it has.
    dcfg.resetFails = TRUE;
    Apply();
    DEVMODEW port = Orientation(DMORIENT_PORTRAIT);
    g_rec.clear();
    EXPECT_EQ(ResetDCW(dc, &port), nullptr);
    // The refused PDEV is disabled at once, without DrvCompletePDEV or a surface. RESETDCPOST is
    // still sent, so the printer-interface DLL hears the end of each reset it was told about.
    EXPECT_EQ(Names(g_rec), (std::vector<std::string>{"event RESETDCPRE", "DrvEnablePDEV", "DrvResetPDEV",
                                                       "DrvDisablePDEV", "event RESETDCPOST"}));
    EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 1100);
    ASSERT_GT(StartPage(dc), 0);
    ASSERT_GT(EndPage(dc), 0);
    ASSERT_GT(EndDoc(dc), 0);
    EXPECT_TRUE(DeleteDC(dc));
    std::string bytes = Job();
    // Pages 1 and 2 came before the reset. Page 4, printed after the refused one, is still
    // landscape, which shows that the old PDEV went on working.
    EXPECT_NE(bytes.find("PAGE 1 850x1100"), std::string::npos) << bytes;
    EXPECT_NE(bytes.find("PAGE 3 1100x850"), std::string::npos) << bytes;
    EXPECT_NE(bytes.find("PAGE 4 1100x850"), std::string::npos) << bytes;
    EXPECT_EQ(PdGetJobPages(PdGetJobId(0)), 4u);
}

// Changes the printer-interface DLL's answers step by step, mostly on one open DC. The order of
// the steps matters, since each one starts from the state the last one left.
TEST_F(PrinterDc, DocumentEventsAreHonoured)
{
    // A refused CREATEDCPRE: no DC, and the driver is not enabled.
    ucfg.answers[DOCUMENTEVENT_CREATEDCPRE] = DOCUMENTEVENT_FAILURE;
    Apply();
    EXPECT_EQ(Create(), nullptr);
    // The event is raised before a DC exists, hence "(no DC)". After a refusal no CREATEDCPOST
    // follows, unlike a creation that fails later in the driver.
    EXPECT_EQ(g_rec, (std::vector<std::string>{"event CREATEDCPRE (no DC)"}));

    // A DEVMODE handed back at CREATEDCPRE is the one the PDEV gets.
    ucfg = RecUiConfig();
    ucfg.orientation = DMORIENT_LANDSCAPE;
    ucfg.escapeAtStartDoc = TRUE;
    ucfg.drawAtEndPage = TRUE;
    Apply();
    g_rec.clear();
    // The caller asks for portrait and the DLL hands back landscape, so the orientation 2 recorded
    // below can come from the DLL alone.
    DEVMODEW port = Orientation(DMORIENT_PORTRAIT);
    HDC dc = Create(&port);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(Lines("DrvEnablePDEV")[0], "DrvEnablePDEV Rec Printer orientation 2");
    EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 1100);

    // STARTDOC's escape reaches DrvEscape before the document starts; the
    // frame drawn at ENDPAGE lands on the page before it is sent.
    g_rec.clear();
    DOCINFOW di = {sizeof di, u"events"};
    ASSERT_GT(StartDocW(dc, &di), 0);
    ASSERT_GT(StartPage(dc), 0);
    ASSERT_GT(EndPage(dc), 0);
    EXPECT_EQ(Names(g_rec), (std::vector<std::string>{"event STARTDOC", "event ESCAPE", "DrvEscape", "DrvStartDoc",
                                                       "event STARTDOCPOST", "event STARTPAGE", "DrvStartPage",
                                                       "event ENDPAGE", "DrvStrokePath", "DrvSendPage"}))
        << Join(g_rec);
    // The test itself draws nothing on this page, so the ink found in the job is the frame the DLL
    // drew at ENDPAGE. It also proves that the frame was there before DrvSendPage.
    EXPECT_NE(Job().find("PAGE 1 1100x850 ink 196"), std::string::npos) << Job();

    // A refused STARTPAGE or ENDPAGE fails the call; the driver does not hear of it.
    ucfg.drawAtEndPage = FALSE;
    ucfg.answers[DOCUMENTEVENT_STARTPAGE] = DOCUMENTEVENT_FAILURE;
    Apply();
    g_rec.clear();
    EXPECT_EQ(StartPage(dc), SP_ERROR);
    // Zero takes the refusal away again, so the second StartPage opens the page whose EndPage is
    // then refused.
    ucfg.answers[DOCUMENTEVENT_STARTPAGE] = 0;
    ucfg.answers[DOCUMENTEVENT_ENDPAGE] = DOCUMENTEVENT_FAILURE;
    Apply();
    ASSERT_GT(StartPage(dc), 0);
    EXPECT_EQ(EndPage(dc), SP_ERROR);
    // There are two STARTPAGE events but one DrvStartPage, and no DrvSendPage after the refused
    // ENDPAGE.
    EXPECT_EQ(Names(g_rec), (std::vector<std::string>{"event STARTPAGE", "event STARTPAGE", "DrvStartPage",
                                                       "event ENDPAGE"}));
    ucfg.answers[DOCUMENTEVENT_ENDPAGE] = 0;
    Apply();
    // The document can still be ended although its last page was never sent.
    ASSERT_GT(EndDoc(dc), 0);
    EXPECT_TRUE(DeleteDC(dc));

    // A refused STARTDOC: no job.
    ucfg = RecUiConfig();
    ucfg.answers[DOCUMENTEVENT_STARTDOC] = DOCUMENTEVENT_FAILURE;
    Apply();
    dc = Create();
    g_rec.clear();
    EXPECT_EQ(StartDocW(dc, &di), SP_ERROR);
    EXPECT_EQ(g_rec, (std::vector<std::string>{"event STARTDOC"}));
    // The one job counted is that of the document above. The refused STARTDOC came before the
    // spooler was asked for a job.
    EXPECT_EQ(PdGetJobCount(), 1u);
    EXPECT_TRUE(DeleteDC(dc));
}

// The document events are optional for a printer: a missing export and a missing DLL must both
// leave printing working, with the driver's calls unchanged.
TEST_F(PrinterDc, WithoutTheDocumentEventExportTheDcPrintsAlone)
{
    // The first pass hides the export and the second the whole module. The second pass gives FALSE
    // for the export, so the two conditions are tested apart.
    for (int absent = 0; absent < 2; ++absent) {
        SCOPED_TRACE(absent ? "module absent" : "export absent");
        PdSetExportAbsent(u"RECUI.DLL", "DrvDocumentEvent", !absent);
        PdSetModuleAbsent(u"RECUI.DLL", absent);
        g_rec.clear();
        HDC dc = OpenPage();
        ASSERT_NE(dc, nullptr);
        ASSERT_GT(EndPage(dc), 0);
        ASSERT_GT(EndDoc(dc), 0);
        EXPECT_TRUE(DeleteDC(dc));
        // OpenPage emptied the records, so the lines looked at here run from EndPage to the end of
        // DeleteDC.
        for (const std::string &l : g_rec)
            EXPECT_NE(l.compare(0, 6, "event "), 0) << l;
        EXPECT_EQ(g_rec.back(), "DrvDisableDriver");
        PdSetExportAbsent(u"RECUI.DLL", "DrvDocumentEvent", FALSE);
        PdSetModuleAbsent(u"RECUI.DLL", FALSE);
    }
}

// Tells apart the query gdi32 answers itself, the escapes it passes on, and the calls it turns
// away. The one long comparison in the middle relies on g_rec not being cleared in between.
TEST_F(PrinterDc, EscapesGoToTheDriver)
{
    HDC dc = Create();
    ASSERT_NE(dc, nullptr);
    DWORD q = QUERYESCSUPPORT;
    g_rec.clear();
    EXPECT_EQ(ExtEscape(dc, QUERYESCSUPPORT, 4, (LPCSTR)&q, 0, nullptr), 1);
    EXPECT_TRUE(g_rec.empty());  // gdi32 knows that one itself
    // A query about another escape is passed on as QUERYESCSUPPORT, which is 8, so the record
    // reads "DrvEscape 8". The driver answers 1 for 0x1234 and 0 for 99.
    q = 0x1234;
    EXPECT_EQ(ExtEscape(dc, QUERYESCSUPPORT, 4, (LPCSTR)&q, 0, nullptr), 1);
    q = 99;
    EXPECT_EQ(ExtEscape(dc, QUERYESCSUPPORT, 4, (LPCSTR)&q, 0, nullptr), 0);
    // Zeroed and larger than the reply, so the 4 bytes copied into it are followed by a terminator
    // and can be compared as a string.
    char out[8] = {};
    EXPECT_EQ(ExtEscape(dc, 0x1234, 4, "abcd", 8, out), 4);
    EXPECT_STREQ(out, "abcd");
    // Escape has no parameter for the output size, so the driver cannot be told how much room
    // there is. The call still returns 3, and out keeps the earlier reply.
    EXPECT_EQ(Escape(dc, 0x1234, 3, "xyz", out), 3);  // no output size: nothing copied
    EXPECT_STREQ(out, "abcd");
    EXPECT_EQ(ExtEscape(dc, 77, 0, nullptr, 0, nullptr), 0);
    // The printer-interface DLL hears of each one that goes to the driver.
    EXPECT_EQ(g_rec, (std::vector<std::string>{"event ESCAPE", "DrvEscape 8", "event ESCAPE", "DrvEscape 8",
                                               "event ESCAPE", "DrvEscape 4660", "event ESCAPE", "DrvEscape 4660",
                                               "event ESCAPE", "DrvEscape 77"}));
    // A negative input size is answered with an error, a value below zero, which differs from the
    // 0 that means an escape is not supported.
    EXPECT_LT(ExtEscape(dc, 0x1234, -1, "abcd", 0, nullptr), 0);
    EXPECT_TRUE(DeleteDC(dc));
    // Other DCs know no escape.
    HDC mem = CreateCompatibleDC(nullptr);
    q = QUERYESCSUPPORT;
    EXPECT_EQ(ExtEscape(mem, QUERYESCSUPPORT, 4, (LPCSTR)&q, 0, nullptr), 0);
    DeleteDC(mem);
}

// Makes creation fail at successively different points and checks how far each got. The later the
// failure, the more has to be undone, and the final count shows that no DC object is left.
TEST_F(PrinterDc, CreateFailuresLeaveNothingBehind)
{
    SetLastError(0);
    // The printer's name is looked up first, so neither the driver nor the printer-interface DLL
    // hears of this attempt.
    EXPECT_EQ(CreateDCW(u"WINSPOOL", u"No Such Printer", nullptr, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PRINTER_NAME);
    EXPECT_TRUE(g_rec.empty());

    PdSetModuleAbsent(u"RECDRV.DLL", TRUE);
    EXPECT_EQ(Create(), nullptr);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_MOD_NOT_FOUND);
    // The DLL was told of the attempt, so it is also told of the end, both times without a DC. No
    // driver call appears, because the driver could not be loaded.
    EXPECT_EQ(g_rec, (std::vector<std::string>{"event CREATEDCPRE (no DC)", "event CREATEDCPOST (no DC)"}));
    PdSetModuleAbsent(u"RECDRV.DLL", FALSE);

    Fail(INDEX_DrvEnablePDEV);
    Apply();
    g_rec.clear();
    EXPECT_EQ(Create(), nullptr);
    // The driver was loaded and enabled before its DrvEnablePDEV failed, so DrvDisableDriver must
    // balance that. There is no PDEV to disable.
    EXPECT_EQ(Names(g_rec), (std::vector<std::string>{"event CREATEDCPRE", "DrvEnablePDEV", "event CREATEDCPOST",
                                                       "DrvDisableDriver"}));
    // A DEVMODE of no size a DEVMODE has.
    DEVMODEW bad = Orientation(DMORIENT_PORTRAIT);
    // Twelve bytes would end inside the device name, so the structure cannot be read as a DEVMODE
    // of any kind.
    bad.dmSize = 12;
    EXPECT_EQ(Create(&bad), nullptr);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER);
    EXPECT_EQ(PdGdiObjectCount(OBJ_DC), 0u);
}

// An information DC has a PDEV to answer questions but no surface to draw on.
TEST_F(PrinterDc, AnInformationDcAsksButDoesNotDraw)
{
    HDC ic = CreateICW(u"WINSPOOL", kPrinter, nullptr, nullptr);
    ASSERT_NE(ic, nullptr);
    // The sequence of a printer DC without DrvEnableSurface, and accordingly the deletion below
    // has no DrvDisableSurface.
    EXPECT_EQ(Names(g_rec), (std::vector<std::string>{"event CREATEDCPRE", "DrvEnablePDEV", "DrvCompletePDEV",
                                                       "event CREATEDCPOST"}));
    EXPECT_EQ(GetDeviceCaps(ic, LOGPIXELSX), 100);
    DOCINFOW di = {sizeof di, u"no"};
    EXPECT_EQ(StartDocW(ic, &di), SP_ERROR);
    DWORD q = 0x1234;
    // Escapes need the PDEV and no surface, so the query still reaches the driver.
    EXPECT_EQ(ExtEscape(ic, QUERYESCSUPPORT, 4, (LPCSTR)&q, 0, nullptr), 1);
    g_rec.clear();
    // Drawing succeeds and is dropped, so a program that measures with the same code it prints
    // with meets no error.
    EXPECT_TRUE(Rectangle(ic, 0, 0, 10, 10));
    EXPECT_TRUE(g_rec.empty());
    EXPECT_TRUE(DeleteDC(ic));
    EXPECT_EQ(Names(g_rec), (std::vector<std::string>{"event DELETEDC", "DrvDisablePDEV", "DrvDisableDriver"}));
}

// GDI's objects as the driver receives them.
TEST_F(PrinterDc, ObjectsBecomeTheEngineObjectsOfTheCalls)
{
    // Each row gives the drawing and the start of every record it must cause. A row with fewer or
    // more records than the drawing makes fails as a whole.
    struct Case {
        const char *name;
        FLONG gcaps;  // 0: the default
        std::function<void(HDC)> draw;
        std::vector<std::string> expect;  // the records' beginnings
    };
    // An L-shaped line shared by several rows. With a pen 5 wide the outline lies 2.5 to each
    // side, so its inner edge runs along y = 20 + 2.5 = 22.5 to x = 110 - 2.5 = 107.5, then down
    // to y = 70: the numbers expected of the widened pen.
    POINT line[3] = {{10, 20}, {110, 20}, {110, 70}};
    // Takes over the pen: after the drawing it is deselected, which must come first, and then
    // deleted. The background mode decides whether the gaps of a styled line are painted.
    auto withPen = [](HDC dc, HPEN pen, int bk, std::function<void(HDC)> f) {
        HGDIOBJ old = SelectObject(dc, pen);
        SetBkMode(dc, bk);
        f(dc);
        SelectObject(dc, old);
        DeleteObject(pen);
    };
    // Selects no pen, so that the shapes arrive as fills without a stroke. It takes over the brush
    // as withPen does the pen.
    auto withBrush = [](HDC dc, HBRUSH br, std::function<void(HDC)> f) {
        HGDIOBJ old = SelectObject(dc, br);
        HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
        f(dc);
        SelectObject(dc, old);
        SelectObject(dc, oldPen);
        DeleteObject(br);
    };
    // Rows that repeat a drawing with other gcaps show what GDI does when the device lacks an
    // ability: a wide pen is stroked by the driver, filled as an outline in winding mode, or
    // painted through a complex clip. With opaque gaps a dotted pen takes two strokes, first a
    // solid one in the white background colour and then the dots.
    const Case cases[] = {
        {"hatch brush", 0,
         [&](HDC dc) { withBrush(dc, CreateHatchBrush(HS_CROSS, RGB(0, 128, 0)), [](HDC d) { Rectangle(d, 0, 0, 50, 50); }); },
         {"DrvRealizeBrush hatch 4 pattern 8x8", "DrvFillPath alternate mix 0D0D brush pattern"}},
        {"transparent hatch", 0,
         [&](HDC dc) {
             // A mix holds the foreground operation in its low byte and the background one in its
             // high byte. Transparent turns the background from 0D, copy, to 0B, leave alone, so
             // 0D0D becomes 0B0D.
             SetBkMode(dc, TRANSPARENT);
             withBrush(dc, CreateHatchBrush(HS_CROSS, RGB(0, 128, 0)), [](HDC d) { Rectangle(d, 0, 0, 50, 50); });
         },
         {"DrvRealizeBrush hatch 4", "DrvFillPath alternate mix 0B0D"}},
        {"pattern brush", 0,
         [&](HDC dc) {
             // CreateBitmap's rows are padded to 16 bits, so each WORD holds one row of 8 pixels
             // in its low byte, and the alternating values make a checkerboard. The expected hatch
             // number 6 lies past the standard hatch styles, which run from 0 to 5.
             const WORD rows[8] = {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55};
             HBITMAP bm = CreateBitmap(8, 8, 1, 1, rows);
             withBrush(dc, CreatePatternBrush(bm), [](HDC d) { Rectangle(d, 0, 0, 50, 50); });
             DeleteObject(bm);
         },
         {"DrvRealizeBrush hatch 6 pattern 8x8", "DrvFillPath"}},
        {"winding polygon", 0,
         [&](HDC dc) {
             // Polygon closes the figure itself, so the three points are enough. The fill mode is
             // recorded with the path because the driver has to apply it.
             SetPolyFillMode(dc, WINDING);
             withBrush(dc, CreateSolidBrush(RGB(1, 2, 3)), [&](HDC d) { Polygon(d, line, 3); });
         },
         {"DrvFillPath winding mix 0D0D brush solid 010203 clip trivial (10,20)(110,20)(110,70)"}},
        {"dashed pen, transparent gaps", 0,
         [&](HDC dc) { withPen(dc, CreatePen(PS_DASH, 0, RGB(255, 0, 0)), TRANSPARENT, [&](HDC d) { Polyline(d, line, 3); }); },
         {"DrvStrokePath cosmetic styled [6,2] brush solid FF0000"}},
        {"dotted pen, opaque gaps", 0,
         [&](HDC dc) { withPen(dc, CreatePen(PS_DOT, 0, RGB(255, 0, 0)), OPAQUE, [&](HDC d) { Polyline(d, line, 3); }); },
         {"DrvStrokePath cosmetic brush solid FFFFFF", "DrvStrokePath cosmetic styled [1,1] brush solid FF0000"}},
        {"wide pen, widened by the host", 0,
         [&](HDC dc) { withPen(dc, CreatePen(PS_SOLID, 5, RGB(0, 0, 255)), OPAQUE, [&](HDC d) { Polyline(d, line, 3); }); },
         {"DrvFillPath winding mix 0D0D brush solid 0000FF clip trivial (10,22.5)(107.5,22.5)(107.5,70)"}},
        {"wide pen, no winding fill: its pixels", GCAPS_BEZIERS | GCAPS_ALTERNATEFILL,
         [&](HDC dc) { withPen(dc, CreatePen(PS_SOLID, 5, RGB(0, 0, 255)), OPAQUE, [&](HDC d) { Polyline(d, line, 3); }); },
         {"DrvPaint mix 0D0D brush solid 0000FF clip complex"}},
        {"wide pen, the driver's own", GCAPS_GEOMETRICWIDE | GCAPS_BEZIERS | GCAPS_ALTERNATEFILL | GCAPS_WINDINGFILL,
         [&](HDC dc) { withPen(dc, CreatePen(PS_SOLID, 5, RGB(0, 0, 255)), OPAQUE, [&](HDC d) { Polyline(d, line, 3); }); },
         {"DrvStrokePath geometric 5 brush solid 0000FF"}},
        {"curves flattened", GCAPS_ALTERNATEFILL | GCAPS_WINDINGFILL,
         [&](HDC dc) {
             // The driver has no curves, so GDI sends line segments in sixteenths of a pixel. At t
             // = 1/32 the curve is at x = 10 + 300t(1 - t) = 19.08 and y = 10.29, which round to
             // the expected 19.0625 and 10.3125.
             POINT bz[4] = {{10, 10}, {110, 10}, {110, 110}, {10, 110}};
             PolyBezier(dc, bz, 4);
         },
         {"DrvStrokePath cosmetic brush solid 000000 clip trivial (10,10)(19.0625,10.3125)"}},
        {"winding fill without the device's winding mode", GCAPS_ALTERNATEFILL,
         [&](HDC dc) {
             // The same polygon as in the winding row, but this device fills in alternate mode
             // alone. The shape is therefore worked out as a region and painted through it.
             SetPolyFillMode(dc, WINDING);
             withBrush(dc, CreateSolidBrush(RGB(1, 2, 3)), [&](HDC d) { Polygon(d, line, 3); });
         },
         {"DrvPaint mix 0D0D brush solid 010203 clip complex"}},
        {"PatBlt", 0, [](HDC dc) { PatBlt(dc, 10, 10, 20, 20, PATCOPY); },
         {"DrvBitBlt rop F0F0 src no mask no brush solid FFFFFF clip trivial"}},
        {"BitBlt copy", 0,
         [](HDC dc) {
             // Three transfers take three entry points: a plain copy of equal size, one with
             // another raster operation, and one that also stretches. The operation recorded is
             // the byte of the GDI code written twice, so SRCINVERT, 66, reads 6666 and SRCAND,
             // 88, reads 8888.
             HDC mem = CreateCompatibleDC(dc);
             HBITMAP bm = CreateCompatibleBitmap(dc, 16, 16);
             HGDIOBJ old = SelectObject(mem, bm);
             BitBlt(dc, 5, 5, 16, 16, mem, 0, 0, SRCCOPY);
             BitBlt(dc, 5, 5, 16, 16, mem, 0, 0, SRCINVERT);
             StretchBlt(dc, 5, 5, 32, 32, mem, 0, 0, 16, 16, SRCAND);
             SelectObject(mem, old);
             DeleteObject(bm);
             DeleteDC(mem);
         },
         {"DrvCopyBits write 16x16", "DrvBitBlt rop 6666 src yes mask no brush none", "DrvStretchBltROP rop 8888"}},
        {"gradient", 0,
         [](HDC dc) {
             // Vertex colours have 16 bits a channel, so 0xFF00 is full intensity. The
             // GRADIENT_RECT names its two corners by their index in the array.
             TRIVERTEX v[2] = {{0, 0, 0xFF00, 0, 0, 0}, {100, 50, 0, 0, 0xFF00, 0}};
             GRADIENT_RECT r = {0, 1};
             GradientFill(dc, v, 2, &r, 1, GRADIENT_FILL_RECT_H);
         },
         {"DrvGradientFill 2 vertices mode 0"}},
        {"region", 0,
         [](HDC dc) {
             // FillRgn has no path to offer, so the ellipse reaches the driver as the clip of a
             // DrvPaint.
             HRGN rgn = CreateEllipticRgn(0, 0, 40, 40);
             HBRUSH br = CreateSolidBrush(RGB(9, 9, 9));
             FillRgn(dc, rgn, br);
             DeleteObject(br);
             DeleteObject(rgn);
         },
         {"DrvPaint mix 0D0D brush solid 090909 clip complex"}},
        {"clipped shape", 0,
         [](HDC dc) {
             // The first rectangle crosses the clip's edge at 30 and keeps its full path, with the
             // clip passed beside it. The second lies wholly outside, and the single expected
             // record proves that it was dropped.
             IntersectClipRect(dc, 0, 0, 30, 30);
             Rectangle(dc, 10, 10, 50, 50);
             Rectangle(dc, 60, 60, 70, 70);  // outside the clip: no call
             SelectClipRgn(dc, nullptr);
         },
         {"DrvStrokeAndFillPath cosmetic fill solid FFFFFF stroke solid 000000 clip rect"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A row's gcaps replace the default set and are not added to it. They are applied before
        // OpenPage, because a driver states its capabilities when the PDEV is enabled.
        dcfg.gcaps = c.gcaps ? c.gcaps : GCAPS_BEZIERS | GCAPS_ALTERNATEFILL | GCAPS_WINDINGFILL | GCAPS_HALFTONE;
        Apply();
        HDC dc = OpenPage();
        c.draw(dc);
        // ASSERT, because the loop below indexes g_rec by the expected count. Equal sizes also
        // show that no further call reached the driver.
        ASSERT_EQ(g_rec.size(), c.expect.size()) << Join(g_rec);
        for (size_t i = 0; i < c.expect.size(); ++i)
            EXPECT_EQ(g_rec[i].compare(0, c.expect[i].size(), c.expect[i]), 0) << g_rec[i];
        // The document is still open here, so deleting the DC aborts it and the next row starts
        // with a new one.
        EXPECT_TRUE(DeleteDC(dc));
    }
}

// The font a logical font maps to on a printer with four device fonts:
// "Courier" regular (offering bold and italic simulations) and bold,
// "Mincho" (Shift-JIS) and "Line Printer" (bitmaps, 10 + 2 pixels).
TEST_F(PrinterDc, FontMappingTable)
{
    // A positive height asks for the cell and a negative one for the characters. "Line Printer"
    // has 10-pixel characters with 2 of leading, so 12 and -10 both fit it, 0 accepts any size,
    // and 30 falls back to TrueType because the bitmaps are not scaled.
    struct Row {
        const char16_t *face;
        LONG height, weight;
        BYTE italic, charset, outPrecision;
        const char *expect;  // how DrvTextOut's font object reads
    } rows[] = {
        {u"Courier", -20, FW_NORMAL, 0, ANSI_CHARSET, 0, "device 1"},
        {u"courier", -20, FW_NORMAL, 0, DEFAULT_CHARSET, 0, "device 1"},
        {u"Courier", 30, FW_BOLD, 0, ANSI_CHARSET, 0, "device 2"},
        {u"Courier", -20, FW_NORMAL, 1, ANSI_CHARSET, 0, "device 1 sim italic"},
        {u"Courier", -20, FW_BOLD, 1, ANSI_CHARSET, 0, "device 2"},
        {u"Courier", -20, FW_NORMAL, 0, SHIFTJIS_CHARSET, 0, "truetype"},
        {u"Courier", -20, FW_NORMAL, 0, ANSI_CHARSET, OUT_TT_ONLY_PRECIS, "truetype"},
        {u"Mincho", -20, FW_NORMAL, 0, SHIFTJIS_CHARSET, 0, "device 3"},
        {u"Mincho", -20, FW_NORMAL, 0, DEFAULT_CHARSET, 0, "device 3"},
        {u"Mincho", -20, FW_NORMAL, 0, ANSI_CHARSET, 0, "truetype"},
        {u"Line Printer", 12, FW_NORMAL, 0, ANSI_CHARSET, 0, "device 4"},
        {u"Line Printer", -10, FW_NORMAL, 0, ANSI_CHARSET, 0, "device 4"},
        {u"Line Printer", 0, FW_NORMAL, 0, ANSI_CHARSET, 0, "device 4"},
        {u"Line Printer", 30, FW_NORMAL, 0, ANSI_CHARSET, 0, "truetype"},
        {u"Arial", -20, FW_BOLD, 0, ANSI_CHARSET, 0, "truetype \"Arial\" 700"},
        {u"Times New Roman", -20, FW_NORMAL, 0, ANSI_CHARSET, 0, "truetype \"Times New Roman\" 400"},
        {u"", -20, FW_NORMAL, 0, ANSI_CHARSET, 0, "truetype"},
    };
    // Applied before the DC is created, since the number of device fonts is part of what the
    // driver reports with its PDEV. The rows then share that one DC.
    dcfg.cFonts = 4;
    Apply();
    HDC dc = OpenPage();
    bool first = true;
    for (const Row &r : rows) {
        SCOPED_TRACE(std::string(r.face, r.face + std::char_traits<char16_t>::length(r.face)) + " " +
                     std::to_string(r.height));
        HFONT f = CreateFontW(r.height, 0, 0, 0, r.weight, r.italic, 0, 0, r.charset, r.outPrecision, 0, 0, 0, r.face);
        HGDIOBJ old = SelectObject(dc, f);
        // Cleared after the font is selected, so that the records hold what TextOutW alone causes.
        // The driver's fonts are thus seen to be queried at the first text output.
        g_rec.clear();
        EXPECT_TRUE(TextOutW(dc, 50, 50, u"Ab?", 3));
        std::vector<std::string> text = Lines("DrvTextOut");
        ASSERT_EQ(text.size(), 1u) << Join(g_rec);
        // Only the beginning is compared, so a bare "truetype" accepts whichever outline face GDI
        // chose, while the last rows also fix the face and weight.
        std::string want = std::string("DrvTextOut \"Ab?\" ") + r.expect;
        EXPECT_EQ(text[0].compare(0, want.size(), want), 0) << text[0];
        if (first) {
            // The device's fonts are asked for once.
            EXPECT_EQ(Lines("DrvQueryFont ").size(), 4u) << Join(g_rec);
            EXPECT_EQ(Lines("DrvQueryFontTree").size(), 4u);
            first = false;
        }
        SelectObject(dc, old);
        DeleteObject(f);
    }
    // Device-font text keeps the positions gdi32 measured.
    HFONT f = CreateFontW(-20, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, u"Courier");
    HGDIOBJ old = SelectObject(dc, f);
    // With baseline alignment the point given is the one the driver receives, so (50,70) can be
    // expected exactly, whatever the font's ascent.
    SetTextAlign(dc, TA_BASELINE);
    g_rec.clear();
    EXPECT_TRUE(TextOutW(dc, 50, 70, u"Ab", 2));
    EXPECT_NE(Lines("DrvTextOut")[0].find("glyphs 2 at (50,70)"), std::string::npos) << Join(g_rec);
    SelectObject(dc, old);
    DeleteObject(f);
    EXPECT_TRUE(DeleteDC(dc));
}

// The bitmap faces ("Courier", "System", the DC's first font) reach a driver
// only when its text caps take bitmap fonts (TC_RA_ABLE); for any other the
// printer DC maps them to the outline face nearest them, which measures the
// line and names the face as it prints.  A memory DC keeps them.
TEST_F(PrinterDc, BitmapFacesOnlyForADriverThatTakesThem)
{
    // The same three faces twice, without and with TC_RA_ABLE. The two expectations differ in
    // form: one is the font the driver gets, the other the name the application is told, and they
    // must agree.
    struct Row {
        const char16_t *face;  // null: the DC's first font
        FLONG textCaps;
        const char *expect;    // how DrvTextOut's font object reads
        const char16_t *named; // GetTextFaceW
    } rows[] = {
        {u"Courier", 0, "truetype \"Courier New\" 400", u"Courier New"},
        {u"System", 0, "truetype \"Arial\" 400", u"Arial"},
        {nullptr, 0, "truetype \"Arial\" 700", u"Arial"},
        {u"Courier", TC_RA_ABLE, "raster \"Courier\" 400", u"Courier"},
        {u"System", TC_RA_ABLE, "raster \"System\" 400", u"System"},
        {nullptr, TC_RA_ABLE, "raster \"System\" 700", u"System"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(std::string(r.face ? "face " + std::string(r.face, r.face + std::char_traits<char16_t>::length(r.face))
                                        : "the first font") +
                     (r.textCaps ? ", bitmap fonts taken" : ""));
        // Text caps are reported with the PDEV, so each row needs its own DC, created after Apply.
        dcfg.textCaps = r.textCaps;
        Apply();
        HDC dc = OpenPage();
        // For the row without a face nothing is selected, and the DC keeps the font it was created
        // with. Its weight of 700 shows that the replacement takes over the weight too.
        HFONT f = r.face ? CreateFontW(-20, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, r.face) : nullptr;
        HGDIOBJ old = f ? SelectObject(dc, f) : nullptr;
        g_rec.clear();
        SIZE extent = {};
        // Measuring comes before printing and must add no DrvTextOut of its own, as the count of 1
        // below confirms.
        EXPECT_TRUE(GetTextExtentPoint32W(dc, u"Ab?", 3, &extent));
        EXPECT_TRUE(TextOutW(dc, 50, 50, u"Ab?", 3));
        std::vector<std::string> text = Lines("DrvTextOut");
        ASSERT_EQ(text.size(), 1u) << Join(g_rec);
        std::string want = std::string("DrvTextOut \"Ab?\" ") + r.expect;
        EXPECT_EQ(text[0].compare(0, want.size(), want), 0) << text[0];
        WCHAR name[LF_FACESIZE] = {};
        EXPECT_GT(GetTextFaceW(dc, LF_FACESIZE, name), 0);
        EXPECT_EQ(std::u16string((const char16_t *)name), r.named);
        if (f) {
            SelectObject(dc, old);
            DeleteObject(f);
        }
        EXPECT_TRUE(DeleteDC(dc));
    }
    // A memory DC without a printer is the counterpart: the names come back as they were asked
    // for.
    HDC mem = CreateCompatibleDC(nullptr);
    for (const char16_t *face : {u"Courier", u"System"}) {
        HFONT f = CreateFontW(-20, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, face);
        HGDIOBJ old = SelectObject(mem, f);
        WCHAR name[LF_FACESIZE] = {};
        EXPECT_GT(GetTextFaceW(mem, LF_FACESIZE, name), 0);
        EXPECT_EQ(std::u16string((const char16_t *)name), face);
        SelectObject(mem, old);
        DeleteObject(f);
    }
    DeleteDC(mem);
}

// TrueType text reaches the driver with the glyphs and places gdi32 laid the
// line out with: the printed page shows, pixel for pixel, what a memory DC
// draws for the same calls, for plain, accented, turned and Japanese text, a
// character beyond the basic plane and one the font lacks, and for a line
// given the font's own advances as its spacing array.
TEST_F(PrinterDc, TrueTypeTextLooksAsOnAMemoryDc)
{
    // escapement is in tenths of a degree, so 300 is a turn of 30 degrees, counter-clockwise.
    struct Row {
        const char16_t *face;
        LONG escapement;
        std::u16string text;
    } rows[] = {
        {u"Arial", 0, u"Hello, world"},
        {u"Times New Roman", 0, u"Caf\u00e9 na\u00efve \u00c5ngstr\u00f6m"},
        {u"Courier New", 0, u"x\U0001F600y \u4e00z"},  // a pair and a character the font lacks
        {u"MS Gothic", 0, u"\u65e5\u672c\u8a9e\u30c6\u30ad\u30b9\u30c8"},
        {u"Arial", 300, u"Turned 30"},
    };
    // The band is as wide as the page. A baseline at 200 of 300 leaves the turned line room to
    // rise above it.
    const LONG kW = 850, kH = 300, kBase = 200;
    // The memory DC: a white 24-bit page of the band the lines take.
    HDC mem = CreateCompatibleDC(nullptr);
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = kW;
    // Top-down, so that row y of the bitmap is line y of the page and the two can be compared with
    // the same coordinates.
    bi.bmiHeader.biHeight = -kH;
    bi.bmiHeader.biPlanes = 1;
    // At 32 bits each pixel is one DWORD and rows have no padding, which the index y * kW + x
    // further down relies on.
    bi.bmiHeader.biBitCount = 32;
    void *bits = nullptr;
    HBITMAP bm = CreateDIBSection(mem, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_TRUE(bm);
    HGDIOBJ oldBm = SelectObject(mem, bm);
    HDC dc = OpenPage();
    for (const Row &r : rows) {
        for (bool spaced : {false, true}) {
            SCOPED_TRACE(std::string(r.face, r.face + std::char_traits<char16_t>::length(r.face)) +
                         (spaced ? " with its advances" : ""));
            // One page and one bitmap serve all the passes, so both bands are wiped first.
            // Otherwise the ink of the line before would be compared again.
            RECT band = {0, 0, kW, kH};
            FillRect(dc, &band, (HBRUSH)GetStockObject(WHITE_BRUSH));
            FillRect(mem, &band, (HBRUSH)GetStockObject(WHITE_BRUSH));
            HFONT f = CreateFontW(-40, 0, r.escapement, r.escapement, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0,
                                  0, r.face);
            HGDIOBJ oldPrinted = SelectObject(dc, f), oldShown = SelectObject(mem, f);
            SetTextAlign(dc, TA_BASELINE);
            SetTextAlign(mem, TA_BASELINE);
            const int n = (int)r.text.size();
            // The font's own advance of each code unit: the width of the
            // line to its end, less that of the line to its start (a pair's
            // second unit gets none).
            std::vector<INT> dx(n, 0);
            LONG before = 0;
            for (int i = 0; i < n; ++i) {
                // The first half of a surrogate pair is measured together with its second. In the
                // text with the emoji at units 1 and 2, i = 1 measures 3 units: dx[1] gets the
                // whole character's width, dx[2] stays 0, and the loop goes on at 3.
                bool pair = r.text[i] >= 0xD800 && r.text[i] < 0xDC00;
                SIZE sz = {0, 0};
                ASSERT_TRUE(GetTextExtentPoint32W(mem, r.text.c_str(), i + (pair ? 2 : 1), &sz));
                dx[i] = sz.cx - before;
                before = sz.cx;
                if (pair)
                    ++i;
            }
            // Null lets GDI space the line itself. The array holds those same advances, so both
            // passes must look alike on the two DCs.
            for (HDC on : {dc, mem})
                EXPECT_TRUE(ExtTextOutW(on, 40, kBase, 0, nullptr, r.text.c_str(), (UINT)n,
                                        spaced ? dx.data() : nullptr));
            int inked = 0, differ = 0;
            for (LONG y = 0; y < kH; ++y)
                for (LONG x = 0; x < kW; ++x) {
                    // A COLORREF keeps red in its low byte and a DIB pixel keeps blue there. The
                    // comparison asks whether each pixel is white or not, so the order does not
                    // matter, and the mask drops the unused high byte.
                    COLORREF printed = pixel(x, y) & 0xFFFFFF;
                    DWORD shown = ((const DWORD *)bits)[y * kW + x] & 0xFFFFFF;
                    inked += printed != RGB(255, 255, 255);
                    differ += (printed == RGB(255, 255, 255)) != (shown == 0xFFFFFF);
                }
            // Without this, two blank bands would count as equal.
            EXPECT_GT(inked, 100);
            EXPECT_EQ(differ, 0);
            SelectObject(dc, oldPrinted);
            SelectObject(mem, oldShown);
            DeleteObject(f);
        }
    }
    EXPECT_TRUE(DeleteDC(dc));
    SelectObject(mem, oldBm);
    DeleteObject(bm);
    DeleteDC(mem);
}

// Map modes and world transforms are applied before the driver sees points.
TEST_F(PrinterDc, TransformTable)
{
    // points is what the driver must receive for the same three logical points. Null means that
    // the numbers depend on the device's size and are worked out in the loop.
    struct Row {
        const char *name;
        std::function<void(HDC)> setup;
        const char *points;
    } rows[] = {
        {"MM_TEXT", [](HDC) {}, "(10,20)(110,20)(110,70)"},
        {"MM_ANISOTROPIC",
         [](HDC dc) {
             // The window of 1000 maps to 500 pixels across and 250 upwards, from the origin
             // (100,600). So (10,20) becomes 100 + 5 = 105 and 600 - 5 = 595, and y = 70 gives
             // 582.5: half pixels survive, as the driver's coordinates have fractions.
             SetMapMode(dc, MM_ANISOTROPIC);
             SetWindowExtEx(dc, 1000, 1000, nullptr);
             SetViewportExtEx(dc, 500, -250, nullptr);
             SetViewportOrgEx(dc, 100, 600, nullptr);
         },
         "(105,595)(155,595)(155,582.5)"},
        {"MM_LOMETRIC",
         [](HDC dc) {
             SetMapMode(dc, MM_LOMETRIC);
             SetViewportOrgEx(dc, 0, 500, nullptr);
         },
         nullptr},
        {"rotated world transform",
         [](HDC dc) {
             // SetWorldTransform fails unless the DC is in advanced mode, so this comes first. The
             // matrix is a quarter turn: x' = 400 - y and y' = 100 + x, which takes (10,20) to
             // (380,110).
             SetGraphicsMode(dc, GM_ADVANCED);
             XFORM x = {0, 1, -1, 0, 400, 100};
             SetWorldTransform(dc, &x);
         },
         "(380,110)(380,210)(330,210)"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        HDC dc = OpenPage();
        r.setup(dc);
        POINT pts[3] = {{10, 20}, {110, 20}, {110, 70}};
        EXPECT_TRUE(Polyline(dc, pts, 3));
        std::vector<std::string> s = Lines("DrvStrokePath");
        ASSERT_EQ(s.size(), 1u) << Join(g_rec);
        std::string want = r.points ? r.points : "";
        if (!r.points) {
            // Tenths of a millimetre, y up from the viewport origin: the
            // device's size in millimetres against its pixels, to the
            // sixteenth of a pixel.
            double sx = GetDeviceCaps(dc, HORZRES) / (GetDeviceCaps(dc, HORZSIZE) * 10.0);
            double sy = GetDeviceCaps(dc, VERTRES) / (GetDeviceCaps(dc, VERTSIZE) * 10.0);
            for (const POINT &p : pts) {
                char b[64];
                // Adding a half and taking the floor rounds to the nearest sixteenth, the unit of
                // the driver's fixed-point coordinates. %g drops trailing zeros, as the recorded
                // points do.
                snprintf(b, sizeof b, "(%g,%g)", std::floor(p.x * sx * 16 + 0.5) / 16,
                         std::floor((500 - p.y * sy) * 16 + 0.5) / 16);
                want += b;
            }
        }
        EXPECT_NE(s[0].find(want), std::string::npos) << s[0] << " / " << want;
        EXPECT_TRUE(DeleteDC(dc));
    }
}

// Drawing at the ends of the 32-bit coordinate range, directly and through
// transforms that carry ordinary numbers there, neither overflows nor fails
// the page: every shape, line, text and picture call comes back.
TEST_F(PrinterDc, CoordinatesAtTheLimits)
{
    // The distance between the two is 4294967295, which does not fit in a signed 32-bit integer,
    // so a width computed as right minus left would overflow.
    const int lo = INT_MIN, hi = INT_MAX;
    struct Case {
        const char *name;
        std::function<void(HDC)> draw;
    } cases[] = {
        {"rectangle", [&](HDC dc) { Rectangle(dc, lo, lo, hi, hi); }},
        {"ellipse", [&](HDC dc) { Ellipse(dc, lo + 1, 10, hi, 20); }},
        {"wide lines", [&](HDC dc) {
             // Widening moves the outline 20 units beyond points that are already at the limits,
             // and the lines between them are longer than the range.
             HPEN pen = CreatePen(PS_SOLID, 40, RGB(0, 0, 0));
             HGDIOBJ old = SelectObject(dc, pen);
             POINT pts[3] = {{lo, lo}, {hi, 0}, {0, hi}};
             Polyline(dc, pts, 3);
             MoveToEx(dc, 10, 10, nullptr);
             LineTo(dc, hi, 10);
             SelectObject(dc, old);
             DeleteObject(pen);
         }},
        {"text", [&](HDC dc) {
             // The text starts 5 units before the limit, so the glyphs and their advances run past
             // it.
             TextOutW(dc, hi - 5, hi - 5, u"Wide", 4);
             TextOutW(dc, lo, lo, u"Wide", 4);
             // Four advances of INT_MAX add up to about 8.6 thousand million, so the sum overflows
             // although each value is valid.
             INT dx[4] = {hi, hi, hi, hi};
             RECT box = {lo, lo, hi, hi};
             ExtTextOutW(dc, 100, 100, ETO_OPAQUE, &box, u"Wide", 4, dx);
         }},
        {"picture", [&](HDC dc) {
             BITMAPINFO bi = {};
             bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
             bi.bmiHeader.biWidth = 2;
             bi.bmiHeader.biHeight = 2;
             bi.bmiHeader.biPlanes = 1;
             bi.bmiHeader.biBitCount = 24;
             // Two pixels of 3 bytes make 6, padded to 8 for each row, and two rows need 16 bytes.
             uint8_t px[16] = {};
             // The first picture's far corner is INT_MIN + INT_MAX = -1, which is valid but
             // reached through a huge size. The second starts next to the limit and its far corner
             // lies beyond it.
             StretchDIBits(dc, lo, lo, hi, hi, 0, 0, 2, 2, px, &bi, DIB_RGB_COLORS, SRCCOPY);
             StretchDIBits(dc, hi - 1, 0, hi, 10, 0, 0, 2, 2, px, &bi, DIB_RGB_COLORS, SRCCOPY);
         }},
        {"scaled far out", [&](HDC dc) {
             SetGraphicsMode(dc, GM_ADVANCED);
             // Ordinary numbers are carried out of range by the scale: 5000 times a million is
             // 5e9, above the limit of 2147483647. The text's start, 2000, becomes 2e9 and stays
             // just inside.
             XFORM xf = {1e6f, 0, 0, 1e6f, 0, 0};
             SetWorldTransform(dc, &xf);
             Rectangle(dc, -5000, -5000, 5000, 5000);
             Ellipse(dc, 0, 0, 3000, 3000);
             TextOutW(dc, 2000, 2000, u"Far", 3);
             // MWT_IDENTITY resets the transform and ignores the matrix argument, so null is
             // accepted.
             ModifyWorldTransform(dc, nullptr, MWT_IDENTITY);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        HDC dc = OpenPage();
        // What the drawing calls return is not checked, since a shape out of range may be drawn or
        // dropped. The test is that each one comes back and that the page can still be ended.
        c.draw(dc);
        EXPECT_GT(EndPage(dc), 0);
        EXPECT_TRUE(DeleteDC(dc));
    }
}
