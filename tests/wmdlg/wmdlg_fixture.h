// The sample model made the module's own (texts, option lists, default
// watermarks, rules), a clean registry and spooler, and one printer.
#pragma once
#include "dlgfixture.h"
#include "stores/wmstore.h"
#include "sheetstore/wmsheet.h"
#include "wmdlg/wmdlg.h"
#include "devmode/oemdev.h"
#include "pdplat/testapi.h"
#include "pdplat/testapi_spool.h"
#include "pdtext.h"
#include <winspool.h>

#include <string>
#include <vector>

// Gives each test one known printer and a way to its stored data that does not pass through the
// module's own stores. SetPrinterBytes plants a raw value, PrinterDword and PrinterValueSize read
// one back, and UserKey names the registry key of a printer's user settings. Derived fixtures call
// this SetUp before their own steps and this TearDown after them, so that the printer exists as
// long as they use it.
#define WM_PRINTER u"WM Printer"
// Must stay a string literal: UserKey joins it to its neighbours at compile time.
#define WM_DRIVER u"PCL XL Driver"

class MarkWmTest : public ConstrDialogTest {
protected:
    void SetUp() override
    {
        ConstrDialogTest::SetUp();
        PdRegistryReset();
        PdSpoolReset();
        ASSERT_TRUE(PdAddPrinter(WM_PRINTER, u"FILE:", WM_DRIVER, TRUE));
    }
    void TearDown() override
    {
        PdSpoolReset();
        PdRegistryReset();
        ConstrDialogTest::TearDown();
    }
    static HANDLE Open(const char16_t *name = WM_PRINTER)
    {
        HANDLE h = nullptr;
        // Use access is enough for reading; the caller closes the handle.
        PRINTER_DEFAULTSW pd = {nullptr, nullptr, PRINTER_ACCESS_USE};
        EXPECT_TRUE(OpenPrinterW((LPWSTR)name, &h, &pd));
        return h;
    }
    static WMARKINFO Wmk(const char *key, const char16_t *title, const char16_t *text = u"Text")
    {
        WMARKINFO w;
        // Clears padding and text tails too, so that records can be compared byte by byte.
        memset(&w, 0, sizeof w);
        PdCopyText(w.szKey, sizeof w.szKey, key);
        PdCopyText(w.szWmkTitle, 32, (const WCHAR *)title);
        PdCopyText(w.szWmkStr, 129, (const WCHAR *)text);
        PdCopyText(w.szFontName, 32, (const WCHAR *)u"Arial");
        w.nStyle = 1;
        w.wSize = 72;
        w.wFrame = 1;
        return w;
    }
    // The length is bounded by the field, so a title that fills all 32 characters needs no
    // terminator.
    static std::u16string Title(WMARKINFO w) { return std::u16string(w.szWmkTitle, PdTextLen(w.szWmkTitle, 32)); }
    static std::u16string Name(WMORDER o) { return std::u16string(o.szName, PdTextLen(o.szName, 32)); }
    static DWORD PrinterDword(const char16_t *value)
    {
        HANDLE h = Open();
        DWORD type = 0, v = 0xFFFFFFFF, cb = 0;
        // A value longer than four bytes fails as well, and a stored 0xFFFFFFFF looks the same as
        // a missing one.
        if (GetPrinterDataW(h, (LPWSTR)value, &type, (BYTE *)&v, sizeof v, &cb) != ERROR_SUCCESS)
            v = 0xFFFFFFFF;
        ClosePrinter(h);
        return v;
    }
    // The size of a printer-data value; -1 when missing.
    static long PrinterValueSize(const char16_t *value)
    {
        HANDLE h = Open();
        DWORD type = 0, cb = 0;
        // Values above 600 bytes also come back as -1.
        BYTE buf[600];
        long r = GetPrinterDataW(h, (LPWSTR)value, &type, buf, sizeof buf, &cb) == ERROR_SUCCESS ? (long)cb : -1;
        ClosePrinter(h);
        return r;
    }
    static void SetPrinterBytes(const char16_t *value, const void *p, DWORD cb, DWORD type = REG_BINARY)
    {
        PRINTER_DEFAULTSW pd = {nullptr, nullptr, PRINTER_ACCESS_ADMINISTER};
        HANDLE h = nullptr;
        ASSERT_TRUE(OpenPrinterW((LPWSTR)WM_PRINTER, &h, &pd));
        ASSERT_EQ(SetPrinterDataW(h, (LPWSTR)value, type, (BYTE *)p, cb), (DWORD)ERROR_SUCCESS);
        ClosePrinter(h);
    }
    std::u16string UserKey(const char16_t *printer = WM_PRINTER) const
    {
        // A leading backslash marks a network name, whose first two characters are dropped:
        // \\srv\p1 becomes srv\p1.
        return u"Software\\" + std::u16string(PdModule()->Model.szMakerName) + u"\\" WM_DRIVER u"\\" +
               std::u16string(printer[0] == u'\\' ? printer + 2 : printer);
    }
};
