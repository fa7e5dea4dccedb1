// DrvEscape: the printer escapes of the renderer. The printer-interface
// core hands the renderer its job values through the private escapes (the
// codes of xlesc.h) and reads the PDEV back; applications ask for the
// Windows escapes QUERYESCSUPPORT and SETCOPYCOUNT and for the settings-file
// escapes, which are passed to PDUIPROC's settings-file functions; the
// printing host asks what the job's settings could not have
// (XLESC_GETSETTINGSNOTE), which the renderer says without PDUIPROC.
//
// Every block is checked against its size before a byte of it is read or
// written: a block shorter than its minimum, or an absent one, answers 0
// and changes nothing. Longer blocks are taken; only their first bytes
// count.
#include "pdbase.h"
#include "control/ddihandlers.h"
#include "control/escape.h"
#include "control/jobseq.h"
#include "control/xlcontrol.h"
#include "iface/pduiproc_iface.h"
#include "pdmodule.h"
#include "userreg/credstore.h"
#include "xlesc.h"
#include "xlout/xltext.h"
#include "devmode/installed.h"
#include "devmode/settingcuts.h"
#include "zpd/zpdfile.h"

#include <string>

#include <string.h>

#ifndef QUERYESCSUPPORT
#define QUERYESCSUPPORT 8
#endif
#ifndef SETCOPYCOUNT
#define SETCOPYCOUNT 17
#endif

namespace {

bool IsSettingsFileCode(DWORD code)
{
    return code >= XLESC_SETTINGEXPORT && code <= XLESC_GETERRORMSG;
}

DWORD ReadU32(const void *pv, DWORD at = 0)
{
    DWORD v;
    memcpy(&v, (const BYTE *)pv + at, sizeof v);
    return v;
}

void WriteU32(void *pv, DWORD v)
{
    memcpy(pv, &v, sizeof v);
}

// A block of at least cbMin bytes that is there.
bool HasBlock(const void *pv, ULONG cb, ULONG cbMin)
{
    return pv && cb >= cbMin && cb != 0;
}

// ---- the settings-file bridge ----------------------------------------------------

// PDUIPROC's settings-file functions from this module's folder, loaded for
// one call and freed after it.
typedef PdSiblingCall<PduiprocSettingsFileApi> UiProc;

// The function of a settings-file escape: the list is in the order of the
// codes.
FARPROC SettingsFileProc(const UiProc &ui, DWORD code)
{
    return PdIfaceSlot(ui.operator->(), (int)(code - XLESC_SETTINGEXPORT));
}

// One field of the settings-file input, cut inside its 4,096 bytes: the
// sender need not end it with a zero.
void CopyField(CHAR (&out)[XLESC_SETTINGS_FIELD], const BYTE *pField)
{
    memcpy(out, pField, XLESC_SETTINGS_FIELD);
    out[XLESC_SETTINGS_FIELD - 1] = 0;
}

ULONG SettingsFileEscape(DWORD code, ULONG cjIn, const void *pvIn, ULONG cjOut, void *pvOut)
{
    if (code == XLESC_GETERRORMSG) {
        if (!HasBlock(pvIn, cjIn, 4) || !HasBlock(pvOut, cjOut, 1))
            return 0;
        UiProc ui(PdModuleHandle());
        if (!ui->SPRINST_GetErrorMsg)
            return 0;
        LPCSTR psz = ui->SPRINST_GetErrorMsg(ReadU32(pvIn));
        memset(pvOut, 0, cjOut);
        if (psz) {
            size_t n = strnlen(psz, cjOut - 1);
            memcpy(pvOut, psz, n);
        }
        return 1;
    }
    if (!HasBlock(pvIn, cjIn, XLESC_SETTINGS_IN) || !HasBlock(pvOut, cjOut, 4))
        return 0;
    UiProc ui(PdModuleHandle());
    PFN_SPRINST_SettingExport pfn = NULL;   // the four file functions share one type
    switch (code) {
    case XLESC_SETTINGEXPORT: pfn = ui->SPRINST_SettingExport; break;
    case XLESC_SETTINGIMPORT: pfn = ui->SPRINST_SettingImport; break;
    case XLESC_PERSONALINFOIMPORT: pfn = ui->SPRINST_PersonalInfoImport; break;
    case XLESC_DEFAULTSETTING: pfn = ui->SPRINST_DefaultSetting; break;
    }
    if (!pfn)
        return 0;
    // The path first, the printer name behind it.
    CHAR path[XLESC_SETTINGS_FIELD], printer[XLESC_SETTINGS_FIELD];
    CopyField(path, (const BYTE *)pvIn);
    CopyField(printer, (const BYTE *)pvIn + XLESC_SETTINGS_FIELD);
    WriteU32(pvOut, pfn(printer, path));
    return 1;
}

// QUERYESCSUPPORT for a settings-file code: whether PDUIPROC is there and
// exports its function.
ULONG SettingsFileSupported(DWORD code)
{
    UiProc ui(PdModuleHandle());
    return SettingsFileProc(ui, code) ? 1 : 0;
}

// ---- the job's byte sink ----------------------------------------------------------

XLENC *Enc(XLPDEV *pdev) { return PdevEnc(pdev); }

// The per-page drawing state of the encoder: what the page has drawn so far
// and the clip it has last set.
void ResetPageDrawState(XLPDEV *pdev)
{
    XLENC *pe = Enc(pdev);
    pe->dwContentFlags = 0;
    XL_ForgetClip(pe);
    pdev->bPageDrawn = 0;
}

// ---- the per-page list ------------------------------------------------------------------

void FreePerPageList(XLPDEV *pdev)
{
    XlFreeMem(pdev->pPerPageList);
    pdev->pPerPageList = NULL;
}

// A copy of the list header and its entries; the copy's entries pointer
// points at its own entries. The size is worked out in 64 bits: a count
// whose entries would not fit the input (or 32 bits) is a short input.
ULONG SetPerPageList(XLPDEV *pdev, ULONG cjIn, const void *pvIn)
{
    if (!HasBlock(pvIn, cjIn, PERPAGELIST_HEADER_SIZE))
        return 0;
    ULONGLONG cb = PERPAGELIST_HEADER_SIZE + (ULONGLONG)PERPAGEENTRY_SIZE * ReadU32(pvIn, PERPAGELIST_COUNT_AT);
    if (cb > cjIn)
        return 0;
    BYTE *copy = (BYTE *)XlAllocMem((SIZE_T)cb, TRUE);
    if (!copy)
        return 0;
    memcpy(copy, pvIn, (size_t)cb);
    BYTE *entries = copy + PERPAGELIST_HEADER_SIZE;
    static_assert(sizeof entries == 8, "the entries pointer is 8 bytes");
    memcpy(copy + PERPAGELIST_ENTRIES_AT, &entries, sizeof entries);
    // No entry asks for a tray, staples or holes the printer does not have.
    KeepPerPageToInstalledOptions(entries, ReadU32(pvIn, PERPAGELIST_COUNT_AT), pdev->pRun->pDevOptionTable,
                                  &pdev->pSettings->devDMode.DevOption);
    FreePerPageList(pdev);
    pdev->pPerPageList = copy;
    return 1;
}

// ---- credentials ---------------------------------------------------------------------------

// The credentials go into the private settings as they are (enciphered
// passwords stay enciphered).
void SetAuthInfo(XLPDEV *pdev, const BYTE *pb)
{
    OEMDEV *o = PdevOem(pdev);
    struct Move {
        size_t from;
        void *to;
        size_t cb;
    };
    const Move moves[] = {
        {offsetof(AUTHINFO, nUserType), &o->nUserType, 1},
        {offsetof(AUTHINFO, szUserName), o->szUserName, 162},
        {offsetof(AUTHINFO, byUserPass), o->byUserPass, 81},
        {offsetof(AUTHINFO, nUserPassLen), &o->nUserPassLen, 2},
        {offsetof(AUTHINFO, szDepartmentName), o->szDepartmentName, 9},
        {offsetof(AUTHINFO, byDepartmentPass), o->byDepartmentPass, 73},
        {offsetof(AUTHINFO, nDepartmentPassLen), &o->nDepartmentPassLen, 2},
        {offsetof(AUTHINFO, nServerSetting), &o->nServerSetting, 2},
        {offsetof(AUTHINFO, szSecurePrintId), o->szSecurePrintId, 17},
        {offsetof(AUTHINFO, bySecurePrintPass), o->bySecurePrintPass, 73},
        {offsetof(AUTHINFO, nSecurePrintPassLen), &o->nSecurePrintPassLen, 2},
    };
    for (const Move &m : moves)
        memcpy(m.to, pb + m.from, m.cb);
}

// ---- what the settings could not have -------------------------------------------------

// The lines naming what the job's settings were kept without when the PDEV
// was made, and what its job kept on the device lacks now (the credentials
// the printer-interface core gave at the document's start included), one
// line a thing, each ended by a line feed; UTF-16, zero-filled and cut to
// the block.  The texts are the description's, read for this call only:
// a job that lacks nothing reads no file.
void WriteSettingsNote(XLPDEV *pdev, void *pvOut, ULONG cjOut)
{
    memset(pvOut, 0, cjOut);
    SETTINGCUTS cuts = pdev->pRun->cuts;
    const OEMDEV *oem = PdevOem(pdev);
    cuts.dwStoredJobLacks = StoredJobLacks(oem, pdev->pRun->pFeatureSet);
    cuts.nMethod = oem->nOutputMethod;
    if (!AnySettingCut(&cuts))
        return;
    ZPDFILE *f = OpenModuleZpdFile(PdModuleHandle(), WSTR("PDDEVDEP.ZPD"));
    std::u16string text;
    for (const std::u16string &line : SettingCutLinesFromFile(&cuts, pdev->pRun->pFeatureSet, f))
        text += line + u"\n";
    CloseZpdFile(f);
    const size_t cch = cjOut / sizeof(WCHAR);
    if (cch)
        memcpy(pvOut, text.data(), (text.size() < cch - 1 ? text.size() : cch - 1) * sizeof(WCHAR));
}

// ---- the private escapes ------------------------------------------------------------------

// The byte of the tab mark in a page's settings snapshot.
const size_t kTabMarkAt = 515;
static_assert(sizeof(((XLPDEV *)0)->abPageSnapshot) == 516, "a page snapshot is 516 bytes");

ULONG PrivateEscape(XLPDEV *pdev, DWORD code, ULONG cjIn, const void *pvIn, ULONG cjOut, void *pvOut)
{
    const BYTE *in = (const BYTE *)pvIn;
    XLENC *pe = Enc(pdev);
    switch (code) {
    case XLESC_GETPDEV:
        if (!HasBlock(pvOut, cjOut, sizeof(XLPDEV)))
            return 0;
        memcpy(pvOut, pdev, sizeof(XLPDEV));
        return 1;
    case XLESC_GETSETTINGSNOTE:
        if (!HasBlock(pvOut, cjOut, sizeof(WCHAR)))
            return 0;
        WriteSettingsNote(pdev, pvOut, cjOut);
        return 1;
    case XLESC_SETWMKDRAW:
    case XLESC_SETTABDRAW:
    case XLESC_SETTABINDEX:
    case XLESC_SETTABAFTERPAGE:
    case XLESC_SETTABDEFINED: {
        if (!HasBlock(pvIn, cjIn, 4))
            return 0;
        DWORD v = ReadU32(in);
        if (code == XLESC_SETWMKDRAW)
            pdev->bWmkDrawing = v, pe->bWatermarkDraw = v;
        else if (code == XLESC_SETTABDRAW)
            pdev->bTabDrawing = v, pe->bTabDraw = v;
        else if (code == XLESC_SETTABINDEX)
            pdev->nLastTabIndex = v;
        else if (code == XLESC_SETTABAFTERPAGE)
            pdev->bTabAfterPage = v;
        else
            pdev->bTabDefined = v;
        return 1;
    }
    case XLESC_SETPAGEORIGIN: {
        if (!HasBlock(pvIn, cjIn, 4))
            return 0;
        SHORT xy[2];
        memcpy(xy, in, sizeof xy);
        pdev->ptPageOrigin[0] = xy[0];
        pdev->ptPageOrigin[1] = xy[1];
        pe->sOriginX = xy[0];
        pe->sOriginY = xy[1];
        XL_SetPageOrigin(pe);
        return 1;
    }
    case XLESC_SETPERPAGELIST:
        return SetPerPageList(pdev, cjIn, pvIn);
    case XLESC_SETPAGESNAPFLAG:
    {
        // A page already captured keeps its snapshot with the capture and
        // is marked there; any other index marks the current page.
        if (!HasBlock(pvIn, cjIn, XLESC_PAGESNAPFLAG_SIZE))
            return 0;
        DWORD index;
        memcpy(&index, in, 4);
        XLJOBSTATE &j = pdev->pRun->job;
        if (index < pdev->nPages && j.pPages)
            j.pPages[index].snap.byTabMark = in[4];
        else
            pdev->abPageSnapshot[kTabMarkAt] = in[4];
        return 1;
    }
    case XLESC_FREEPERPAGELIST:
        FreePerPageList(pdev);
        return 1;
    case XLESC_SETAUTHINFO:
        if (!HasBlock(pvIn, cjIn, sizeof(AUTHINFO)))
            return 0;
        SetAuthInfo(pdev, in);
        pdev->pRun->fFromCore |= XLCORE_CREDENTIALS;
        return 1;
    case XLESC_HASPERPAGELIST:
        if (!HasBlock(pvOut, cjOut, 4))
            return 0;
        WriteU32(pvOut, pdev->pPerPageList ? 1 : 0);
        return 1;
    case XLESC_SETPAGEDEFAULTCTM:
        XL_WriteOperator(pe, XLOP_SetPageDefaultCTM);
        return 1;
    case XLESC_SETCLIPTOPAGE:
        XL_WriteOperator(pe, XLOP_SetClipToPage);
        return 1;
    case XLESC_BEGINTABCAPTURE:
        return BeginTabCapture(pdev) ? 1 : 0;
    case XLESC_ENDTABCAPTURE:
        EndTabCapture(pdev);
        return 1;
    case XLESC_INSERTTABSHEET:
        InsertTabSheet(pdev);
        return 1;
    case XLESC_SETDRIVERJOBID:
        if (!HasBlock(pvIn, cjIn, XLESC_DRIVERJOBID_SIZE))
            return 0;
        memcpy(pdev->szDriverJobId, in, XLESC_DRIVERJOBID_SIZE);
        pdev->szDriverJobId[XLESC_DRIVERJOBID_SIZE - 1] = 0;
        pdev->pRun->fFromCore |= XLCORE_DRIVERJOBID;
        return 1;
    case XLESC_RESETPAGEDRAWSTATE:
        ResetPageDrawState(pdev);
        return 1;
    case XLESC_RESETPAGEGS:
        XL_GraphicsStateReset(pdev);
        return 1;
    case XLESC_REMOVESOFTFONTS:
        RemoveSoftFonts(pdev);
        return 1;
    case XLESC_MERGECAPTURE:
        MergePageCapture(pdev);
        return 1;
    case XLESC_SETDATESTAMP:
        if (!HasBlock(pvIn, cjIn, XLESC_DATESTAMP_SIZE))
            return 0;
        memcpy(pdev->szDateStamp, in, XLESC_DATESTAMP_SIZE);
        pdev->szDateStamp[XLESC_DATESTAMP_SIZE - 1] = 0;
        return 1;
    case XLESC_SETFORMFILE:
        if (!HasBlock(pvIn, cjIn, sizeof pdev->hFormFile))
            return 0;
        memcpy(&pdev->hFormFile, in, sizeof pdev->hFormFile);
        return 1;
    case XLESC_DISCARDOUTPUT:
        pdev->bDiscardOutput = 1;
        return 1;
    case XLESC_QUERYDISCARD:
        if (!HasBlock(pvOut, cjOut, 4))
            return 0;
        WriteU32(pvOut, pdev->bDiscardOutput);
        return 1;
    case XLESC_SETOEMDEV:
        if (!HasBlock(pvIn, cjIn, sizeof(OEMDEV)))
            return 0;
        memcpy(PdevOem(pdev), in, sizeof(OEMDEV));
        pdev->pRun->fFromCore |= XLCORE_CREDENTIALS;
        return 1;
    case XLESC_SETDEVOPTION:
        if (!HasBlock(pvIn, cjIn, sizeof(DEVOPTION)))
            return 0;
        memcpy(&pdev->pSettings->devDMode.DevOption, in, sizeof(DEVOPTION));
        return 1;
    case XLESC_NOOP_30008:
    case XLESC_NOOP_30009:
    case XLESC_NOOP_3000A:
    case XLESC_NOOP_3000F:
    case XLESC_NOOP_30010:
        return 1;
    default:
        return 0;
    }
}

}  // namespace

void FreeEscapeState(XLPDEV *pdev)
{
    if (!pdev)
        return;
    FreePerPageList(pdev);
}

ULONG APIENTRY DrvEscape(SURFOBJ *pso, ULONG iEsc, ULONG cjIn, PVOID pvIn, ULONG cjOut, PVOID pvOut)
{
    XLPDEV *pdev = PdevOfSurface(pso);
    if (!IsValidPDEV(pdev)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (iEsc == QUERYESCSUPPORT) {
        // The code asked about is 16 bits wide: the private codes above
        // 0xFFFF are never reported.
        if (!HasBlock(pvIn, cjIn, 2))
            return 0;
        WORD asked;
        memcpy(&asked, pvIn, sizeof asked);
        if (asked == QUERYESCSUPPORT || asked == SETCOPYCOUNT)
            return 1;
        return IsSettingsFileCode(asked) ? SettingsFileSupported(asked) : 0;
    }
    if (iEsc == SETCOPYCOUNT) {
        // The count is optional in both directions; a block that is there
        // must hold it.
        if ((pvIn && cjIn && cjIn < 4) || (pvOut && cjOut && cjOut < 4))
            return 0;
        if (HasBlock(pvIn, cjIn, 4))
            pdev->nCopies = ReadU32(pvIn);
        if (HasBlock(pvOut, cjOut, 4))
            WriteU32(pvOut, pdev->nCopies);
        return 1;
    }
    if (IsSettingsFileCode(iEsc))
        return SettingsFileEscape(iEsc, cjIn, pvIn, cjOut, pvOut);
    return PrivateEscape(pdev, iEsc, cjIn, pvIn, cjOut, pvOut);
}
