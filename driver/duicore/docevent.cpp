// DrvDocumentEvent: the DEVMODE checks at CreateDC and ResetDC, and the
// print-time actions of each event of the printer DC, which reach the
// renderer of the same DC through its private escapes.
#include "printtime.h"
#include "envelope.h"
#include "formfile.h"
#include "jobid.h"
#include "printauth.h"
#include "tabsheet.h"
#include "uicore.h"
#include "watermark.h"
#include "pdmodule.h"
#include "system/prnquery.h"
#include "feature/featureset.h"

#include <winddiui.h>
#include <stdio.h>
#include <string.h>

namespace {

// The three tests of a DEVMODE handed to CreateDC or ResetDC.
BOOL AcceptableDevMode(const DEVMODEW *pdm)
{
    return pdm->dmSpecVersion == 0x401 && ValidateDrvDevMode(pdm) && pdm->dmCopies != 0;
}

void SendDateStamp(HDC hdc)
{
    SYSTEMTIME st;
    GetLocalTime(&st);
    char date[16];
    snprintf(date, sizeof date, "%04d%02d%02d", st.wYear % 10000, st.wMonth % 100, st.wDay % 100);
    SendXlEscape(hdc, XLESC_SETDATESTAMP, date, XLESC_DATESTAMP_SIZE);
}

// A job cancelled in the spooler, with its status text when one is given
// (what the person reads of the job).
void CancelJob(HANDLE hPrinter, DWORD jobId, LPCWSTR pszWhy)
{
    DWORD need = 0;
    GetPrinterW(hPrinter, 2, NULL, 0, &need);
    if (!need)
        return;
    BYTE *info = (BYTE *)LocalAlloc(LPTR, need);
    if (!info)
        return;
    if (GetPrinterW(hPrinter, 2, info, need, &need)) {
        const PRINTER_INFO_2W *p2 = (const PRINTER_INFO_2W *)info;
        HANDLE h = NULL;
        if (p2->pPrinterName && OpenPrinterW(p2->pPrinterName, &h, NULL)) {
            if (pszWhy) {
                JOB_INFO_1W ji;
                memset(&ji, 0, sizeof ji);
                ji.pStatus = (LPWSTR)pszWhy;
                ji.Priority = NO_PRIORITY;
                ji.Position = JOB_POSITION_UNSPECIFIED;
                SetJobW(h, jobId, 1, (LPBYTE)&ji, 0);
            }
            SetJobW(h, jobId, 0, NULL, JOB_CONTROL_CANCEL);
            ClosePrinter(h);
        }
    }
    LocalFree(info);
}

// A job the renderer was told to discard is cancelled in the spooler.
void CancelDiscardedJob(HANDLE hPrinter, HDC hdc, DWORD jobId)
{
    DWORD discard = 0;
    if (QueryXlEscapeDword(hdc, XLESC_QUERYDISCARD, &discard) && discard)
        CancelJob(hPrinter, jobId, NULL);
}

// A page start whose renderer has no per-page list yet (the settings
// turned the list on after the document began): the list goes to it, held
// to the same check as at the document's start.  A list the check refuses
// ends the job: nothing more reaches the device, and the job is cancelled
// with the reason as its status.
void SendListAtPageStart(HANDLE hPrinter, HDC hdc)
{
    DWORD has = 1;
    if (!QueryXlEscapeDword(hdc, XLESC_HASPERPAGELIST, &has) || has)
        return;
    CHAR why[512];
    if (SendJobPerPageList(hPrinter, hdc, why, sizeof why) >= 0)
        return;
    SendXlEscape(hdc, XLESC_DISCARDOUTPUT, NULL, 0);
    BYTE *copy = GetRendererCopy(hdc);
    DWORD jobId = copy ? (DWORD)CopyLong(copy, PDEVAT_JOBID) : 0;
    FreeRendererCopy(copy);
    WCHAR text[600];
    const char *lead = "the driver refused ";
    int n = MultiByteToWideChar(CP_UTF8, 0, lead, -1, text, 600);
    if (n <= 0 || !MultiByteToWideChar(CP_UTF8, 0, why, -1, text + n - 1, 600 - (n - 1)))
        text[0] = 0;
    if (jobId)
        CancelJob(hPrinter, jobId, text[0] ? text : NULL);
}

// The watermark of a page end: -1 when the bracket escapes fail.
INT EndPageWatermark(HDC hdc, BYTE *copy)
{
    OEMDEV *oem = CopyOem(copy);
    if (!oem->bWmk)
        return 1;
    const FEATURESET *pfs = PdModule()->Model.pFeatureSet;
    BOOL driverBooklet = oem->nDuplex == 3 && pfs && pfs->caps.bBookletPrint;
    BOOL first = (oem->bNup || driverBooklet) ? CopyWord(copy, PDEVAT_CELLCOUNTER) == 1
                                              : CopyLong(copy, PDEVAT_PAGESDONE) == 0;
    if (oem->WmkInfo.bFstPg && !first)
        return 1;
    if (!SendXlEscapeDword(hdc, XLESC_SETWMKDRAW, 1))
        return -1;
    LONG w = CopyLong(copy, PDEVAT_PAGEWIDTH), h = CopyLong(copy, PDEVAT_PAGEHEIGHT);
    if ((oem->bNup && (oem->nNup == 1 || oem->nNup == 3)) || driverBooklet) {
        LONG t = w;
        w = h;
        h = t;
    }
    DrawWatermark(hdc, PdModuleHandle(), oem, w, h);
    if (!SendXlEscapeDword(hdc, XLESC_SETWMKDRAW, 0))
        return -1;
    return 1;
}

}  // namespace

BYTE *GetRendererCopy(HDC hdc)
{
    BYTE *p = (BYTE *)GlobalAlloc(GPTR, XLPDEV_SIZE);
    if (!p)
        return NULL;
    if (ExtEscape(hdc, (int)XLESC_GETPDEV, 0, NULL, (int)XLPDEV_SIZE, (LPSTR)p) <= 0) {
        GlobalFree(p);
        return NULL;
    }
    return p;
}

void FreeRendererCopy(BYTE *pCopy)
{
    if (pCopy)
        GlobalFree(pCopy);
}

LONG CopyLong(const BYTE *p, DWORD at)
{
    LONG v;
    memcpy(&v, p + at, sizeof v);
    return v;
}

WORD CopyWord(const BYTE *p, DWORD at)
{
    WORD v;
    memcpy(&v, p + at, sizeof v);
    return v;
}

LONGLONG CopyLongLong(const BYTE *p, DWORD at)
{
    LONGLONG v;
    memcpy(&v, p + at, sizeof v);
    return v;
}

BOOL SendXlEscape(HDC hdc, DWORD dwCode, const void *pIn, DWORD cbIn)
{
    return ExtEscape(hdc, (int)dwCode, (int)cbIn, (LPCSTR)pIn, 0, NULL) > 0;
}

BOOL SendXlEscapeDword(HDC hdc, DWORD dwCode, DWORD dwValue)
{
    return SendXlEscape(hdc, dwCode, &dwValue, sizeof dwValue);
}

BOOL QueryXlEscapeDword(HDC hdc, DWORD dwCode, DWORD *pdwOut)
{
    DWORD v = 0;
    if (ExtEscape(hdc, (int)dwCode, 0, NULL, sizeof v, (LPSTR)&v) <= 0)
        return FALSE;
    *pdwOut = v;
    return TRUE;
}

BOOL GetPrinterAndDriverName(HANDLE hPrinter, LPWSTR pszPrinter, LPWSTR pszDriver)
{
    return QueryPrnName(hPrinter, pszPrinter, 260) && QueryPrnDriverName(hPrinter, pszDriver);
}

BOOL GetMakerName(LPWSTR pszOut)
{
    const PduiprocApi *ui = UIProc();
    if (!ui->GetCompanyName)
        return FALSE;
    memset(pszOut, 0, 260 * sizeof(WCHAR));
    ui->GetCompanyName(pszOut, 260);
    pszOut[259] = 0;
    return TRUE;
}

INT HandleDocumentEvent(HANDLE hPrinter, HDC hdc, INT iEvent, PVOID pvIn)
{
    switch (iEvent) {
    case DOCUMENTEVENT_STARTDOC: {
        // The per-page list the job prints, read once and held to the
        // check every list passes; a list the check refuses refuses the
        // document before anything of it starts (the tools name it by the
        // same check, SPRINST_CheckStoredPerPageList).
        PERPAGELIST *list = NULL;
        CHAR why[512];
        if (TakeJobPerPageList(hPrinter, hdc, &list, why, sizeof why) < 0) {
            SendXlEscape(hdc, XLESC_DISCARDOUTPUT, NULL, 0);
            return -1;
        }
        MakeDriverJobId(hPrinter, hdc);
        NotifyPrintStart(hPrinter);
        SendDateStamp(hdc);
        SendStoredCredentials(hPrinter, hdc);
        if (AuthenticateJob(hPrinter, hdc) == AUTH_CANCEL) {
            // A cancelled login: nothing of the job may reach the device,
            // and the document does not start.
            FreeJobInterSheetList(list);
            SendXlEscape(hdc, XLESC_DISCARDOUTPUT, NULL, 0);
            return -1;
        }
        RefreshJobEncryption(hPrinter, hdc);
        SaveJobAuthentication(hPrinter, hdc);
        // The list checked is the list sent.
        SendPerPageList(hdc, list);
        FreeJobInterSheetList(list);
        return 1;
    }
    case DOCUMENTEVENT_STARTDOCPOST: {
        DWORD jobId = pvIn ? *(const DWORD *)pvIn : 0;
        CancelDiscardedJob(hPrinter, hdc, jobId);
        BYTE *copy = GetRendererCopy(hdc);
        if (copy) {
            // A form this document makes goes to its own renderer now.
            BeginFormFile(hPrinter, hdc, CopyOem(copy));
            FreeRendererCopy(copy);
        }
        return 1;
    }
    case DOCUMENTEVENT_STARTPAGE: {
        SendListAtPageStart(hPrinter, hdc);
        BYTE *copy = GetRendererCopy(hdc);
        if (copy) {
            OpenFormFileForPage(hPrinter, hdc, copy);
            FreeRendererCopy(copy);
        }
        TabSheetStep(hPrinter, hdc, DOCUMENTEVENT_STARTPAGE);
        return 1;
    }
    case DOCUMENTEVENT_ENDPAGE: {
        BYTE *copy = GetRendererCopy(hdc);
        if (!copy)
            return -1;
        INT r = EndPageWatermark(hdc, copy);
        FreeRendererCopy(copy);
        TabSheetStep(hPrinter, hdc, DOCUMENTEVENT_ENDPAGE);
        return r;
    }
    case DOCUMENTEVENT_ENDDOC:
        TabSheetStep(hPrinter, hdc, DOCUMENTEVENT_ENDDOC);
        return 1;
    case DOCUMENTEVENT_ENDDOCPOST:
        // The renderer has written and closed the form the document began:
        // it reaches the chosen file when it is whole.
        FinishFormFile(hPrinter, hdc);
        return 1;
    case DOCUMENTEVENT_DELETEDC:
        DropFormFile(hdc);
        SendXlEscape(hdc, XLESC_FREEPERPAGELIST, NULL, 0);
        return 1;
    default:
        return 1;
    }
}

PDEXPORT int WINAPI DrvDocumentEvent(HANDLE hPrinter, HDC hdc, int iEsc, ULONG cbIn, PVOID pvIn, ULONG cbOut,
                                     PVOID pvOut)
{
    (void)cbOut;
    (void)pvOut;
    if (iEsc == DOCUMENTEVENT_CREATEDCPRE) {
        if (pvIn && cbIn >= sizeof(DOCEVENT_CREATEDCPRE)) {
            const DEVMODEW *pdm = ((const DOCEVENT_CREATEDCPRE *)pvIn)->pdm;
            if (pdm && !AcceptableDevMode(pdm))
                return DOCUMENTEVENT_FAILURE;
        }
        return DOCUMENTEVENT_SUCCESS;
    }
    if (iEsc == DOCUMENTEVENT_RESETDCPRE) {
        if (pvIn && cbIn >= sizeof(DEVMODEW *)) {
            const DEVMODEW *pdm = *(const DEVMODEW *const *)pvIn;
            if (pdm && !AcceptableDevMode(pdm))
                return DOCUMENTEVENT_FAILURE;
        }
        return DOCUMENTEVENT_SUCCESS;
    }
    if (!hdc)
        return DOCUMENTEVENT_SUCCESS;
    INT r = HandleDocumentEvent(hPrinter, hdc, iEsc, pvIn);
    // A refused login stops the document; every other step's outcome stays
    // with the driver.
    if (iEsc == DOCUMENTEVENT_STARTDOC && r < 0)
        return DOCUMENTEVENT_FAILURE;
    return DOCUMENTEVENT_SUCCESS;
}
