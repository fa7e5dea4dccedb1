// The DEVMODE envelope of the printer-interface core.
#include "pdbase.h"
#include "envelope.h"
#include "uicore.h"
#include "userreg/credstore.h"
#include "pdmodule.h"
#include "pdtext.h"
#include "settings/settingsvc.h"
#include "devmode/devmodecheck.h"
#include <string.h>

namespace {


// Builds, checks and merges the DRVDEVMODE image around the settings, leaving their meaning to
// services looked up through UIProc(). A merge loads the printer's stored image, or defaults when
// that fails its checks, into a work buffer, takes over the private record of a valid input,
// normalizes it, merges the public fields and copies the result out by the flags. The private
// record carries a checksum, so code that changes it for a caller must end by computing that
// again. A per-user registry value, read under a key named after maker, driver and printer,
// decides whether duplex is withheld from the spreadsheet program.
const FEATURESET *FeatureSet(void)
{
    return PdModule()->Model.pFeatureSet;
}

void HeaderRule(DRVDEVMODE *img, HANDLE hPrinter)
{
    DEVMODEW *pdm = &img->dm.dmPublic;
    pdm->dmSpecVersion = DRVDM_SPECVERSION;
    pdm->dmDriverVersion = GetDriverVersion();
    pdm->dmSize = DRVDM_PUBLIC_SIZE;
    pdm->dmDriverExtra = DRVDM_DRIVER_EXTRA;
    pdm->dmFields = DRVDM_FIELDS;
    const FEATURESET *fs = FeatureSet();
    // With a copy maximum of 1, collation is declared as a field but held at 0: 0x2003F0F gains
    // DM_COLLATE (0x8000) and becomes 0x200BF0F.
    if (fs && fs->nCopiesMax == 1) {
        pdm->dmCollate = 0;
        pdm->dmFields = DRVDM_FIELDS_COLLATE;
    }
    // The program test comes first, so other programs cost no registry or spooler access. A job
    // control of 1 takes DM_DUPLEX (0x1000) out of the fields: 0x2003F0F becomes 0x2002F0F.
    if (IsExcelProgram() && GetExcelJobCtrlOrDefault(hPrinter) == 1)
        pdm->dmFields &= ~(DWORD)DM_DUPLEX;
    img->dm.oem.hPrinter = hPrinter;
}

void SetImageTrailer(DRVDEVMODE *img)
{
    img->dm.dwSignature = DRVDEVMODE_SIGNATURE;
    memset(img->dm.dmReserved2, 0, sizeof img->dm.dmReserved2);
    // Computed after the record is filled; a later change to oem needs a new checksum or
    // validation refuses the image.
    SetOEMDevChecksum(&img->dm.oem);
}

// The length of a name inside a spooler record: it ends at its terminator
// or at the end of the record.
size_t NameLen(const BYTE *rec, DWORD cb, LPCWSTR name)
{
    // The pointer comes out of the record itself, so it is checked against the record's bounds
    // before anything is read through it. (size_t)-1 means no usable name, which keeps it apart
    // from an empty name of length 0.
    if (!name || (const BYTE *)name < rec || (const BYTE *)name >= rec + cb)
        return (size_t)-1;
    // The limit is the rest of the record in whole characters: a name at byte 16 of a 40-byte
    // record may have at most 12.
    return PdTextLen(name, (size_t)(rec + cb - (const BYTE *)name) / sizeof(WCHAR));
}

// "Software\<maker>\<driver>\<printer>" of the per-user spreadsheet job
// control, in a new local block (LocalFree it) as long as the names are:
// the driver name of DRIVER_INFO_1 and the printer name of PRINTER_INFO_1
// without its leading backslashes.  Null when a name cannot be read.
LPWSTR JobCtrlKeyPath(HANDLE hPrinter)
{
    if (!hPrinter)
        return NULL;
    DWORD cbDrv = 0, cbPrn = 0;
    BYTE *drv = ReadDriverRecord(hPrinter, 1, sizeof(DRIVER_INFO_1W), &cbDrv);
    BYTE *prn = drv ? ReadPrinterRecord(hPrinter, 1, sizeof(PRINTER_INFO_1W), &cbPrn) : NULL;
    LPWSTR path = NULL;
    if (drv && prn) {
        LPCWSTR driver = ((const DRIVER_INFO_1W *)drv)->pName;
        LPCWSTR printer = ((const PRINTER_INFO_1W *)prn)->pName;
        size_t nDrv = NameLen(drv, cbDrv, driver), nPrn = NameLen(prn, cbPrn, printer);
        if (nDrv != (size_t)-1 && nPrn != (size_t)-1) {
            // Only the leading backslashes go. "\\srv\p1" becomes "srv\p1", and the backslash left
            // inside makes one more key level in the registry.
            while (nPrn && *printer == '\\') {
                printer++;
                nPrn--;
            }
            LPCWSTR maker = PdMakerName();
            const struct {
                LPCWSTR text;
                size_t n;
            } parts[] = {{WSTR("Software\\"), 9}, {maker, PdTextLen(maker, 260)}, {WSTR("\\"), 1},
                         {driver, nDrv},           {WSTR("\\"), 1},               {printer, nPrn}};
            // Starts at 1 for the terminator, which LPTR's zero fill supplies. With a maker of 4
            // characters, a driver of 5 and a printer of 6 the sum is 1+9+4+1+5+1+6 = 27
            // characters.
            size_t total = 1;
            for (const auto &p : parts)
                total += p.n;
            path = (LPWSTR)LocalAlloc(LPTR, total * sizeof(WCHAR));
            // A failed allocation leaves path null; the loop condition then skips the copying and
            // the function returns null.
            for (size_t at = 0, i = 0; path && i < sizeof parts / sizeof parts[0]; at += parts[i].n, i++)
                memcpy(path + at, parts[i].text, parts[i].n * sizeof(WCHAR));
        }
    }
    if (drv)
        LocalFree(drv);
    if (prn)
        LocalFree(prn);
    // The names point into the two records, so these are freed only after the path has been put
    // together.
    return path;
}

// The program's executable file name (with extension).
DWORD ExePath(WCHAR (&path)[MAX_PATH], DWORD *pBase)
{
    DWORD n = GetModuleFileNameW(NULL, path, MAX_PATH);
    // A return of MAX_PATH means the path was cut, so it counts as a failure and not as a shorter
    // name.
    if (n == 0 || n >= MAX_PATH)
        return 0;
    DWORD base = 0;
    // Ends with the index after the last separator: "C:\Office\EXCEL.EXE" has 19 characters and
    // base 10, which leaves the 9 of the file name.
    for (DWORD i = 0; i < n; i++)
        if (path[i] == '\\' || path[i] == '/' || path[i] == ':')
            base = i + 1;
    *pBase = base;
    return n;
}

// A public DEVMODE of an application, copied into a zeroed 220-byte record:
// only the bytes it holds and declares are read, and dmSize tells the merge
// which fields it has.
BOOL CopyPublic(const DEVMODEW *in, SIZE_T cbIn, DEVMODEW *out)
{
    memset(out, 0, sizeof *out);
    // The 72 bytes up to and including dmDriverExtra are the least that is accepted; sizeof does
    // not evaluate its operand, so a null input is still only tested on the next line.
    const SIZE_T head = offsetof(DEVMODEW, dmDriverExtra) + sizeof in->dmDriverExtra;
    if (!in || cbIn < head)
        return FALSE;
    // The copy is the smallest of dmSize, the structure's size and the bytes held: a dmSize of 156
    // in a 300-byte buffer copies 156 and leaves the later fields zero.
    SIZE_T n = in->dmSize;
    if (n > sizeof *out)
        n = sizeof *out;
    if (n > cbIn)
        n = cbIn;
    if (n < head)
        return FALSE;
    memcpy(out, in, n);
    out->dmSize = (WORD)n;
    return TRUE;
}

} // namespace

WORD GetDriverVersion(void)
{
    PFN_Prc_GetDriverVersion f = UIProc()->Prc_GetDriverVersion;
    return f ? f() : 0;
}

BOOL ValidateDrvDevModeEx(const DEVMODEW *pdm, SIZE_T cbAvail)
{
    return CheckDrvDevModeForCore(pdm, cbAvail, GetDriverVersion());
}

BOOL ValidateDrvDevMode(const DEVMODEW *pdm)
{
    return ValidateDrvDevModeEx(pdm, (SIZE_T)-1);
}

// Without a readable path the name stays empty and the version 0; the checksum is renewed in
// either case.
void StampAppInfo(OEMDEV *poem)
{
    if (!poem)
        return;
    WCHAR path[MAX_PATH];
    DWORD base = 0, n = ExePath(path, &base);
    WCHAR name[16];
    memset(name, 0, sizeof name);
    if (n)
        PdCopyText(name, 16, path + base, n - base);
    memcpy(poem->szAppName, name, sizeof name);
    DWORD version = 0, handle = 0;
    DWORD cb = n ? GetFileVersionInfoSizeW(path, &handle) : 0;
    if (cb) {
        BYTE *block = (BYTE *)LocalAlloc(LMEM_FIXED, cb);
        VS_FIXEDFILEINFO *fixed = NULL;
        UINT len = 0;
        // The high word of the product version is its major number: 16.0 is held as 0x00100000 and
        // gives 16. fixed points into block, so it is read before the block is freed.
        if (block && GetFileVersionInfoW(path, 0, cb, block) &&
            VerQueryValueW(block, WSTR("\\"), (LPVOID *)&fixed, &len) && fixed && len >= sizeof *fixed)
            version = HIWORD(fixed->dwProductVersionMS);
        if (block)
            LocalFree(block);
    }
    poem->dwAppVersion = version;
    SetOEMDevChecksum(poem);
}

BOOL IsExcelProgram(void)
{
    return IsSpreadsheetProgram();
}

// The result tells whether the user has a stored value. *pValue is set even on FALSE, to the
// model's default or to 0 without a feature set, and GetExcelJobCtrlOrDefault relies on that.
BOOL ReadExcelJobCtrl(HANDLE hPrinter, LONG *pValue)
{
    const FEATURESET *fs = FeatureSet();
    LONG v = fs ? fs->nExcelJobCtrl : 0;
    BOOL ok = FALSE;
    HKEY key = NULL;
    LPWSTR path = JobCtrlKeyPath(hPrinter);
    if (path && RegOpenKeyExW(HKEY_CURRENT_USER, path, 0, KEY_READ, &key) == ERROR_SUCCESS) {
        DWORD type = 0, data = 0, cb = sizeof data;
        // A value of another type or size is treated as absent, so the default stays in v.
        ok = RegQueryValueExW(key, WSTR("ExcelJobCtrl"), NULL, &type, (LPBYTE)&data, &cb) == ERROR_SUCCESS &&
             type == REG_DWORD && cb == sizeof data;
        RegCloseKey(key);
        if (ok)
            v = (LONG)data;
    }
    if (path)
        LocalFree(path);
    if (pValue)
        *pValue = v;
    return ok;
}

LONG GetExcelJobCtrlOrDefault(HANDLE hPrinter)
{
    LONG v = 0;
    ReadExcelJobCtrl(hPrinter, &v);
    return v;
}

BOOL WriteExcelJobCtrl(HANDLE hPrinter, LONG nValue)
{
    LPWSTR path = JobCtrlKeyPath(hPrinter);
    HKEY key;
    // Creates the missing levels of the key path. key is set only when this succeeds, so nothing
    // below may use it before the test of made.
    BOOL made = path && RegCreateKeyExW(HKEY_CURRENT_USER, path, 0, NULL, 0, KEY_READ | KEY_WRITE, NULL, &key,
                                        NULL) == ERROR_SUCCESS;
    if (path)
        LocalFree(path);
    if (!made)
        return FALSE;
    DWORD data = (DWORD)nValue;
    BOOL ok = RegSetValueExW(key, WSTR("ExcelJobCtrl"), 0, REG_DWORD, (const BYTE *)&data, sizeof data) ==
              ERROR_SUCCESS;
    RegCloseKey(key);
    return ok;
}

BOOL _UdcResetSelfDMode(DRVDEVMODE *img, HANDLE hPrinter, LPCWSTR pszPrinterName)
{
    if (!img)
        return FALSE;
    // Only the public part is cleared here; the private record and device block are left to the
    // reset services. The header rule runs first, so the document service receives a header with
    // sizes, versions and fields filled in.
    memset(&img->dm.dmPublic, 0, sizeof img->dm.dmPublic);
    HeaderRule(img, hPrinter);
    PFN_Prc_ResetDocDMode resetDoc = UIProc()->Prc_ResetDocDMode;
    if (!resetDoc)
        return FALSE;
    BOOL r = resetDoc(&img->dm.dmPublic, &img->dm.oem, NULL, pszPrinterName);
    PFN_Prc_ResetDevDMode resetDev = UIProc()->Prc_ResetDevDMode;
    // The device block is reset only after the document part succeeded; without that service the
    // document's result stands.
    if (r && resetDev)
        return resetDev(&img->devDMode, NULL, pszPrinterName);
    return r;
}

void UpdateCmnArea(DRVDEVMODE *img, HANDLE hPrinter, LPCWSTR pszPrinterName)
{
    if (!img)
        return;
    // Sets the header's sizes, versions and fields again but, unlike the reset, does not clear the
    // other public values first.
    HeaderRule(img, hPrinter);
    PFN_Prc_UpdateCmnDModeArea update = UIProc()->Prc_UpdateCmnDModeArea;
    if (update)
        update(&img->dm.dmPublic, &img->dm.oem, &img->devDMode, NULL, pszPrinterName);
}

void NormalizeDrvDevMode(DRVDEVMODE *img, HANDLE hPrinter, LPCWSTR pszPrinterName)
{
    if (!img)
        return;
    img->dm.oem.hPrinter = hPrinter;
    PFN_Prc_NormalizeDMode normalize = UIProc()->Prc_NormalizeDMode;
    if (normalize)
        normalize(&img->dm.dmPublic, &img->dm.oem, NULL, pszPrinterName);
    // Collation and duplex are settled after the service has run, so they hold whatever it left in
    // the fields. Here the collate bit is added to the existing dmFields, where HeaderRule
    // replaces the whole mask.
    const FEATURESET *fs = FeatureSet();
    if (fs && fs->nCopiesMax == 1) {
        img->dm.dmPublic.dmFields |= DM_COLLATE;
        img->dm.dmPublic.dmCollate = 0;
    }
    if (IsExcelProgram() && GetExcelJobCtrlOrDefault(hPrinter) == 1)
        img->dm.dmPublic.dmFields &= ~(DWORD)DM_DUPLEX;
}

BOOL LoadPrinterDrvDevMode(DRVDEVMODE *img, HANDLE hPrinter, LPCWSTR pszPrinterName)
{
    if (!img)
        return TRUE;
    memset(img, 0, DRVDM_SIZE);
    DWORD need = 0;
    SIZE_T got = 0;
    if (BYTE *buf = ReadPrinterRecord(hPrinter, 2, sizeof(PRINTER_INFO_2W), &need)) {
        const DEVMODEW *dm = ((PRINTER_INFO_2W *)buf)->pDevMode;
        const BYTE *at = (const BYTE *)dm;
        // The DEVMODE must lie inside what the spooler returned.
        if (dm && at >= buf && at + offsetof(DEVMODEW, dmDriverExtra) + 2 <= buf + need) {
            SIZE_T room = (SIZE_T)(buf + need - at);
            WORD cb = (WORD)(dm->dmSize + dm->dmDriverExtra);
            got = cb < DRVDM_SIZE ? cb : DRVDM_SIZE;
            // If the DEVMODE starts at byte 1,500 of a 12,000-byte record, at most 10,500 bytes
            // are copied; validation then sees fewer than 10,808 and the defaults are used.
            if (got > room)
                got = room;
            memcpy(img, dm, got);
        }
        LocalFree(buf);
    }
    // The public header, the private record and the device block must all be good. One failure
    // discards the whole image, so stored and default parts are never mixed.
    if (got && img->dm.dmPublic.dmSpecVersion == DRVDM_SPECVERSION && ValidateDrvDevModeEx(&img->dm.dmPublic, got) &&
        ReadPrinterDevDMode(hPrinter, &img->devDMode) == ERROR_SUCCESS)
        return TRUE;
    memset(img, 0, sizeof *img);
    _UdcResetSelfDMode(img, hPrinter, pszPrinterName);
    // Follows the reset, which leaves signature and checksum to its caller. The reset's result is
    // not looked at: even without the services the image gets its header and trailer.
    SetImageTrailer(img);
    return TRUE;
}

// Writes the device block alone; the public and private parts of the image are not stored here.
BOOL SavePrinterDevDMode(const DRVDEVMODE *img, HANDLE hPrinter)
{
    return img && WritePrinterDevDMode(hPrinter, &img->devDMode) == ERROR_SUCCESS;
}

BOOL MergeDrvDevModeEx(DRVDEVMODE *pOut, const DEVMODEW *pIn, SIZE_T cbIn, HANDLE hPrinter, LPCWSTR pszPrinterName,
                       DWORD dwFlags)
{
    // All work is done in a separate image and pOut is written only after the last read of pIn, so
    // both may be the same buffer.
    DRVDEVMODE *work = (DRVDEVMODE *)GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, sizeof(DRVDEVMODE));
    if (!work)
        return FALSE;
    LoadPrinterDrvDevMode(work, hPrinter, pszPrinterName);
    if ((dwFlags & MERGE_INPUT) && pIn) {
        if (cbIn == (SIZE_T)-1) {
            const SIZE_T head = offsetof(DEVMODEW, dmDriverExtra) + sizeof pIn->dmDriverExtra;
            // A DEVMODE the spooler checked: it holds what its header declares.
            cbIn = (SIZE_T)pIn->dmSize + pIn->dmDriverExtra;
            if (cbIn < head)
                cbIn = head;
        }
        // The size test comes first because dmSpecVersion lies just before dmDriverVersion and
        // must be held before it is read.
        BOOL valid = cbIn >= offsetof(DEVMODEW, dmDriverVersion) && pIn->dmSpecVersion == DRVDM_SPECVERSION &&
                     ValidateDrvDevModeEx(pIn, cbIn);
        if (valid) {
            // A valid input replaces the private record and trailer whole. Its public fields are
            // not copied here but go through the merge below.
            const OEMDEVMODE *in = (const OEMDEVMODE *)pIn;
            memcpy(&work->dm.oem, &in->oem, sizeof work->dm.oem);
            memcpy(&work->dm.dwSignature, &in->dwSignature, 8);
        }
        NormalizeDrvDevMode(work, hPrinter, pszPrinterName);
        work->dm.oem.hPrinter = hPrinter;
        DEVMODEW pub;
        // Runs for an input that failed validation as well, so another driver's DEVMODE still
        // contributes its public fields.
        if (CopyPublic(pIn, cbIn, &pub)) {
            PFN_Prc_MergeDMode merge = UIProc()->Prc_MergeDMode;
            if (merge)
                merge(&work->dm.dmPublic, &work->dm.oem, NULL, &pub, pszPrinterName, &work->devDMode.DevOption);
        }
    } else {
        NormalizeDrvDevMode(work, hPrinter, pszPrinterName);
    }
    if ((dwFlags & MERGE_COPYOUT) && pOut) {
        // After an input that is not this driver's, the private part is the
        // printer's own: the output buffer's old bytes never pass for
        // settings.
        memcpy(&pOut->dm.dmPublic, &work->dm.dmPublic, sizeof pOut->dm.dmPublic);
        memcpy(&pOut->dm.oem, &work->dm.oem, sizeof pOut->dm.oem);
        memcpy(&pOut->dm.dwSignature, &work->dm.dwSignature, 8);
    }
    // MERGE_COPYOUT leaves the device block of pOut alone; this flag copies the entire image,
    // device block included.
    if ((dwFlags & MERGE_COPYALL) && pOut)
        memcpy(pOut, work, sizeof *pOut);
    GlobalFree((HGLOBAL)work);
    // Comes after the copies, which would overwrite the stamp, and renews the checksum over
    // settings that normalizing and merging may have changed.
    if (pOut)
        StampAppInfo(&pOut->dm.oem);
    return TRUE;
}

BOOL MergeDrvDevMode(DRVDEVMODE *pOut, const DEVMODEW *pIn, HANDLE hPrinter, LPCWSTR pszPrinterName, DWORD dwFlags)
{
    return MergeDrvDevModeEx(pOut, pIn, (SIZE_T)-1, hPrinter, pszPrinterName, dwFlags);
}
