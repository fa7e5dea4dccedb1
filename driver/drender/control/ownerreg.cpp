// The job owner's registry values and the printer queries (see ownerreg.h).
#include "pdbase.h"
#include "control/ownerreg.h"
#include "userreg/userkey.h"
#include "system/prnquery.h"
#include "pdmodule.h"
#include "pdtext.h"
#include "iface/pduiproc_iface.h"
#include "settings/settingsvc.h"

#include <string.h>
#include <memory>
#include <vector>

namespace {

// Looks up what the job's owner and the print queue have stored: sign-in settings, the driver job
// ID, the per-page list and fields of the printer record, plus two text conversions. The registry
// lookups share one path: the printer and driver names come from the printer handle, the sending
// machine from the job record, and GetRealPrinterName turns them into the key's last part. The key
// is then opened read-only and its values copied into the PDEV or returned as a list. Values the
// job's own escapes already supplied, as flagged in fFromCore, are not overwritten.
const DWORD kNameCch = 260;

// The machine a job was sent from, without leading backslashes; empty when
// the job cannot be read.
std::vector<WCHAR> JobMachine(HANDLE hPrinter, DWORD nJobId)
{
    // Starting with a lone terminator means data() is a valid empty string on the early returns
    // too.
    std::vector<WCHAR> out(1, 0);
    if (!hPrinter || !nJobId)
        return out;
    BYTE *buf = ReadJobRecord(hPrinter, nJobId, 1, sizeof(JOB_INFO_1W), NULL);
    if (!buf)
        return out;
    LPCWSTR m = ((const JOB_INFO_1W *)buf)->pMachineName;
    if (!m) {
        LocalFree(buf);
        return out;
    }
    while (*m == '\\')
        ++m;
    // pMachineName points into buf, so the text has to be copied out before LocalFree.
    size_t n = PdTextLen(m, kNameCch - 1);
    out.assign(m, m + n);
    out.push_back(0);
    LocalFree(buf);
    return out;
}

// "Software\<vendor>\<driver>\<printer part>".
BOOL BuildOwnerPath(LPCWSTR pszVendor, LPCWSTR pszDriver, LPCWSTR pszPart, LPWSTR pszOut, DWORD cchOut)
{
    // Each part must leave room for the terminator: the 9 characters of "Software\" need cchOut of
    // at least 10. On FALSE the output may hold a partial, unterminated path and must not be used.
    DWORD n = 0;
    LPCWSTR parts[] = {WSTR("Software\\"), pszVendor, WSTR("\\"), pszDriver, WSTR("\\"), pszPart};
    for (LPCWSTR s : parts) {
        size_t k = PdTextLen(s ? s : WSTR(""), 0x7FFF);
        if (n + k + 1 > cchOut)
            return FALSE;
        memcpy(pszOut + n, s, k * sizeof(WCHAR));
        n += (DWORD)k;
    }
    pszOut[n] = 0;
    return TRUE;
}

// A value of exactly cb bytes into pOut; FALSE (pOut untouched) otherwise.
BOOL ReadExact(HKEY hKey, LPCWSTR pszName, void *pOut, DWORD cb)
{
    // A longer value makes the query fail and a shorter one is caught by got != cb, so only the
    // size is enforced; the registry type is not looked at.
    std::vector<BYTE> buf(cb);
    DWORD type = 0, got = cb;
    if (RegQueryValueExW(hKey, pszName, NULL, &type, buf.data(), &got) != ERROR_SUCCESS || got != cb)
        return FALSE;
    memcpy(pOut, buf.data(), cb);
    return TRUE;
}

// Copies byte by byte because the record is packed: the last length sits at odd offset 495, where
// a direct SHORT read would be misaligned.
SHORT ReadShort(const BYTE *p)
{
    SHORT v;
    memcpy(&v, p, sizeof v);
    return v;
}

// A stored cipher length outside its field counts as no password.
SHORT BoundLength(SHORT n, SHORT cbField)
{
    return (n >= 0 && n <= cbField) ? n : 0;
}

// The stored "UserAuth" record (497 bytes) into the private settings: the
// user's kind, name, password and department, the authentication server and
// its tree/domain name, expense code and expense-code password, each into
// its own field, texts cut to their fields and terminated.
void TakeUserAuth(OEMDEV *p, const BYTE *r)
{
    // The offsets are the stored layout and must not move. Each password is followed by its 16-bit
    // length, for example 73 bytes at 255 and the length at 328, and the final length at 495 ends
    // the record at 497.
    p->nUserType = r[0];
    memcpy(p->szUserName, r + 1, sizeof p->szUserName);
    p->szUserName[80] = 0;
    memcpy(p->byUserPass, r + 163, sizeof p->byUserPass);
    p->nUserPassLen = BoundLength(ReadShort(r + 244), (SHORT)sizeof p->byUserPass);
    PdCopyText(p->szDepartmentName, sizeof p->szDepartmentName, (const CHAR *)r + 246, 9);
    memcpy(p->byDepartmentPass, r + 255, sizeof p->byDepartmentPass);
    p->nDepartmentPassLen = BoundLength(ReadShort(r + 328), (SHORT)sizeof p->byDepartmentPass);
    p->nServerSetting = ReadShort(r + 330);
    PdCopyText(p->szTreeDomainName, sizeof p->szTreeDomainName, (const CHAR *)r + 332, 81);
    PdCopyText(p->szExpenseCode, sizeof p->szExpenseCode, (const CHAR *)r + 413, 9);
    memcpy(p->byExpenseCodePass, r + 422, sizeof p->byExpenseCodePass);
    p->nExpenseCodePassLen = BoundLength(ReadShort(r + 495), (SHORT)sizeof p->byExpenseCodePass);
}

} // namespace

DWORD OpenUserPrinterKey(LPCWSTR pszSubKey, BOOL bCreate, PHKEY phKey)
{
    return bCreate ? CreateUserRegKey(pszSubKey, phKey) : OpenUserRegKey(pszSubKey, KEY_READ, phKey);
}

// A job sent from this very computer is treated as local: the machine name is dropped before the
// key part is built. If the computer name cannot be read, the given machine name stays in use. The
// result is a Windows error code.
DWORD GetRealPrinterName(LPCWSTR pszPrinterName, LPCWSTR pszMachine, LPWSTR pszOut, DWORD cchOut)
{
    if (pszMachine && *pszMachine) {
        WCHAR self[MAX_COMPUTERNAME_LENGTH + 1 + 240];
        DWORD n = ARRAYSIZE(self);
        size_t nm = PdTextLen(pszMachine, 0x7FFF);
        // Machine names are the same name in any letter case.
        if (GetComputerNameW(self, &n) && PdTextEqualI(self, n, pszMachine, nm))
            pszMachine = NULL;
    } else {
        pszMachine = NULL;
    }
    return BuildRegPrinterPart(pszPrinterName, pszMachine, pszOut, cchOut);
}

DWORD ReadJobUserAuth(XLPDEV *pdev)
{
    // A job whose own escapes gave both asks the registry nothing.
    const DWORD both = XLCORE_DRIVERJOBID | XLCORE_CREDENTIALS;
    // Both bits must be set to skip the lookup; with only one given, ReadJobUserAuthFor still
    // reads the other.
    if ((pdev->pRun->fFromCore & both) == both)
        return 0;
    WCHAR vendor[kNameCch] = {};
    {
        // PDUIPROC is loaded (inside the module's activation context) for
        // this question only and freed after it.
        PdSiblingCall<PduiprocApi> uiproc(PdModuleHandle());
        if (!uiproc || !uiproc->GetCompanyName)
            return ERROR_INVALID_HANDLE;
        uiproc->GetCompanyName(vendor, kNameCch);
    }
    vendor[kNameCch - 1] = 0;
    return ReadJobUserAuthFor(pdev, vendor);
}

// An error comes back only when the printer name cannot be resolved. A missing key, or a path too
// long for the buffer, returns 0 and leaves the settings as they were.
DWORD ReadJobUserAuthFor(XLPDEV *pdev, LPCWSTR vendor)
{
    WCHAR printer[kNameCch] = {}, driver[PRN_DRIVER_NAME_CCH] = {};
    QueryPrnName(pdev->hPrinter, printer, kNameCch);
    QueryPrnDriverName(pdev->hPrinter, driver);
    LPCWSTR name = printer;
    while (*name == '\\')
        ++name;
    std::vector<WCHAR> machine = JobMachine(pdev->hPrinter, pdev->nJobId);
    WCHAR part[REG_PRINTER_NAME_CCH];
    DWORD err = GetRealPrinterName(name, machine.data(), part, REG_PRINTER_NAME_CCH);
    if (err != ERROR_SUCCESS)
        return err;
    WCHAR path[3 * kNameCch + 16];
    HKEY key = NULL;
    if (!BuildOwnerPath(vendor, driver, part, path, ARRAYSIZE(path)) ||
        OpenUserPrinterKey(path, FALSE, &key) != ERROR_SUCCESS)
        return 0;
    OEMDEV *oem = PdevOem(pdev);
    const DWORD given = pdev->pRun->fFromCore;
    DWORD set = 0;
    // UserAuthSet must be a four-byte value other than zero, otherwise none of the stored
    // credentials are taken.
    if (!(given & XLCORE_CREDENTIALS) && ReadExact(key, WSTR("UserAuthSet"), &set, sizeof set) && set) {
        // Cleared before the read, so a UserAuth value of any size but 497 bytes does not leave
        // earlier contents here.
        memset(pdev->abOwnerAuth, 0, sizeof pdev->abOwnerAuth);
        BYTE rec[497];
        if (ReadExact(key, WSTR("UserAuth"), rec, sizeof rec))
            TakeUserAuth(oem, rec);
        memset(pdev->abOwnerServer, 0, sizeof pdev->abOwnerServer);
        ReadExact(key, WSTR("UserAuth_MiddleServer"), &oem->MSAuthInput, sizeof oem->MSAuthInput);
    }
    if (!(given & XLCORE_DRIVERJOBID)) {
        memset(pdev->szDriverJobId, 0, sizeof pdev->szDriverJobId);
        // Read into a local first: an ID longer than the field fails the query, and szDriverJobId
        // then stays empty.
        CHAR id[sizeof pdev->szDriverJobId] = {};
        DWORD type = 0, cb = sizeof id;
        if (RegQueryValueExW(key, WSTR("DriverJobId"), NULL, &type, (LPBYTE)id, &cb) == ERROR_SUCCESS) {
            // Registry strings need not be stored with a terminator, so one is forced.
            id[sizeof id - 1] = 0;
            memcpy(pdev->szDriverJobId, id, sizeof id);
        }
    }
    RegCloseKey(key);
    return 0;
}

// The caller owns the returned list and releases it with FreePerPageList.
PERPAGELIST *ReadUserPerPageList(LPCWSTR pszMachine, LPCWSTR pszVendor, LPCWSTR pszPrinter, LPCWSTR pszDriver,
                                 int nList)
{
    HKEY key = NULL;
    WCHAR part[REG_PRINTER_NAME_CCH];
    WCHAR path[3 * kNameCch + 64];
    if (pszPrinter && GetRealPrinterName(pszPrinter, pszMachine, part, REG_PRINTER_NAME_CCH) == ERROR_SUCCESS &&
        BuildInterSheetListPath(pszVendor, pszDriver, part, nList, path, ARRAYSIZE(path)) &&
        OpenUserPrinterKey(path, FALSE, &key) != ERROR_SUCCESS)
        key = NULL;
    // Called even without a key, so a failed lookup is also answered by ReadInterSheetListKey.
    PERPAGELIST *list = ReadInterSheetListKey(key, TRUE);
    if (key)
        RegCloseKey(key);
    return list;
}

BOOL HasTabTextEntry(const PERPAGELIST *pList)
{
    if (!pList || !pList->pEntries)
        return FALSE;
    for (DWORD i = 0; i < pList->nCount; i++) {
        // Widening i first keeps the product from wrapping at 32 bits in a 64-bit build. The
        // fields are then copied out with memcpy, which needs no alignment within the entry.
        const BYTE *e = pList->pEntries + (SIZE_T)i * PERPAGE_ENTRY_SIZE;
        DWORD tab;
        WCHAR first;
        memcpy(&tab, e + PERPAGE_ENTRY_TABFLAG, sizeof tab);
        memcpy(&first, e + PERPAGE_ENTRY_TABTEXT, sizeof first);
        if (tab && first)
            return TRUE;
    }
    return FALSE;
}

BOOL OwnerPerPageListHasTabText(const XLPDEV *pdev)
{
    WCHAR printer[kNameCch] = {}, driver[PRN_DRIVER_NAME_CCH] = {};
    if (!QueryPrnName(pdev->hPrinter, printer, kNameCch))
        return FALSE;
    QueryPrnDriverName(pdev->hPrinter, driver);
    LPCWSTR name = printer;
    while (*name == '\\')
        ++name;
    // Uses nJobIdKept, where ReadJobUserAuthFor uses nJobId.
    std::vector<WCHAR> machine = JobMachine(pdev->hPrinter, pdev->nJobIdKept);
    PERPAGELIST *list =
        ReadUserPerPageList(machine.data(), DescVendorName(), name, driver, PdevOem(pdev)->CoverMFP.nPerPageList);
    BOOL has = HasTabTextEntry(list);
    FreePerPageList(list);
    return has;
}

BOOL GetPrinterField(HANDLE hPrinter, LPVOID pOut, DWORD cbOut, int nSelector)
{
    if (!pOut)
        return FALSE;
    memset(pOut, 0, cbOut);
    DWORD cb = 0;
    // The record's strings and DEVMODE point into its own block.
    std::unique_ptr<BYTE, HLOCAL (*)(HLOCAL)> rec(ReadPrinterRecord(hPrinter, 2, sizeof(PRINTER_INFO_2W), &cb),
                                                 LocalFree);
    if (!rec)
        return FALSE;
    const BYTE *base = rec.get();
    const PRINTER_INFO_2W *pi = (const PRINTER_INFO_2W *)base;
    LPCWSTR text = NULL;
    switch (nSelector) {
    case PRNFIELD_DRIVER:
    case PRNFIELD_DRIVER2: text = pi->pDriverName; break;
    case PRNFIELD_PRINTPROCESSOR: text = pi->pPrintProcessor; break;
    case PRNFIELD_PORT: text = pi->pPortName; break;
    case PRNFIELD_NAME: text = pi->pPrinterName; break;
    case PRNFIELD_DEVMODE: {
        const DEVMODEW *dm = pi->pDevMode;
        const BYTE *at = (const BYTE *)dm, *end = base + cb;
        // The fixed part must reach through dmDriverExtra, 72 bytes in, before dmSize and
        // dmDriverExtra may be read.
        if (!dm || at < base || at + offsetof(DEVMODEW, dmDriverExtra) + sizeof dm->dmDriverExtra > end)
            return FALSE;
        // Total size is public plus driver part, cut to the caller's buffer and then to the end of
        // the record: 220 + 1000 with cbOut 600 copies 600 bytes.
        SIZE_T n = (SIZE_T)dm->dmSize + dm->dmDriverExtra;
        if (n > cbOut)
            n = cbOut;
        if (n > (SIZE_T)(end - at))
            n = (SIZE_T)(end - at);
        memcpy(pOut, dm, n);
        return TRUE;
    }
    case PRNFIELD_ATTRIBUTES:
        if (cbOut < sizeof(DWORD))
            return FALSE;
        memcpy(pOut, &pi->Attributes, sizeof(DWORD));
        return TRUE;
    default: return FALSE;
    }
    // A null string gives FALSE, while an empty one succeeds with empty text.
    if (!text || cbOut < sizeof(WCHAR))
        return FALSE;
    PdCopyText((LPWSTR)pOut, cbOut / sizeof(WCHAR), text);
    return TRUE;
}

// Code page -1 selects the system ANSI page. The last output byte is reserved for the terminator,
// which the API does not add when cchText is an explicit length without one.
int ConvWideToMultiByte(LPCWSTR pszText, int cchText, LPSTR pszOut, int cbOut, int nCodePage)
{
    if (!pszOut || cbOut <= 0)
        return 0;
    memset(pszOut, 0, (size_t)cbOut);
    int n = WideCharToMultiByte(nCodePage == -1 ? CP_ACP : (UINT)nCodePage, 0, pszText, cchText, pszOut, cbOut,
                                NULL, NULL);
    pszOut[cbOut - 1] = 0;
    return n;
}

int ConvMultiByteToWide(LPCSTR pszText, int cbText, LPWSTR pszOut, int cbOut)
{
    // cbOut is in bytes, so 7 leaves room for 3 characters, the last of them the terminator.
    int cch = cbOut / (int)sizeof(WCHAR);
    if (!pszOut || cch <= 0)
        return 0;
    memset(pszOut, 0, (size_t)cch * sizeof(WCHAR));
    int n = MultiByteToWideChar(CP_ACP, 0, pszText, cbText, pszOut, cch);
    pszOut[cch - 1] = 0;
    return n;
}
