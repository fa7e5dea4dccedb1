// Option auto-acquisition through PDDEVDEP.
#include "pdbase.h"
#include "acquire.h"
#include "pdmodule.h"
#include "devaddr/devreach.h"
#include "iface/pddevdep_iface.h"
#include "iface/pduiproc_iface.h"
#include "sheet/trayrules.h"
#include <string.h>

namespace {

// The printer opened with the caller's default access, closed with the
// object.
struct OpenedPrinter {
    // Stays NULL when the open fails, so a caller tests h to learn whether it has a printer.
    HANDLE h = NULL;
    explicit OpenedPrinter(LPCWSTR name)
    {
        if (!OpenPrinterW((LPWSTR)name, &h, NULL))
            h = NULL;
    }
    ~OpenedPrinter()
    {
        if (h)
            ClosePrinter(h);
    }
    // Copying is barred because two objects holding one handle would close it twice.
    OpenedPrinter(const OpenedPrinter &) = delete;
    OpenedPrinter &operator=(const OpenedPrinter &) = delete;
};

// A text of the device (char[32]) as a terminated copy.
void Answer(const CHAR (&in)[32], CHAR (&out)[32])
{
    // The device may fill all 32 bytes without a terminator. Overwriting the last one leaves at
    // most 31 characters.
    memcpy(out, in, 32);
    out[31] = 0;
}

void CopyKeyword(CHAR (&out)[32], const CHAR *in)
{
    // Clearing first leaves zeros after a short keyword; lstrcpynA then stops at 31 characters and
    // terminates, even if the source fills its 32 bytes.
    memset(out, 0, sizeof out);
    lstrcpynA(out, in, (int)sizeof out);
}

// The arrays PDDEVDEP fills, freed at the end of the acquisition.
struct Work {
    OPTREQITEM *pOptions = NULL;
    TRAYSTATUS *pTrays = NULL;
    PRNSTATUSLIST *pUsbList = NULL;
    PFN_DDProc_DeletePrinterStatus_USB pfnDeleteUsb = NULL;
    // Runs on every return after the object is declared, including the early failures.
    // AcquireDeviceOptions declares it after the opened printer, so the arrays and the USB list
    // are released while the printer handle is still open.
    ~Work()
    {
        if (pOptions)
            LocalFree(pOptions);
        if (pTrays)
            LocalFree(pTrays);
        // The list was made by PDDEVDEP, so it goes back through that library's own export and not
        // through LocalFree.
        if (pUsbList && pfnDeleteUsb)
            pfnDeleteUsb(pUsbList);
    }
};

} // namespace

// Walks the rows up to the one with an empty keyword, and the first match wins. *pnId is written
// only on a match, so a caller must test the result before using the id.
BOOL FindOptionRowId(const OPTROW144 *pRows, LPCSTR pszKeyword, LONG *pnId)
{
    if (!pRows || !pszKeyword || !*pszKeyword)
        return FALSE;
    for (const OPTROW144 *r = pRows; r->szKeyword[0]; r++) {
        // A row keyword may fill all 32 bytes, so the copy has a 33rd for the terminator that
        // lstrcmpiA needs.
        CHAR key[33];
        memcpy(key, r->szKeyword, 32);
        key[32] = 0;
        if (lstrcmpiA(key, pszKeyword) == 0) {
            *pnId = r->nId;
            return TRUE;
        }
    }
    return FALSE;
}

ACQRESULT CheckDeviceReachable(BOOL bAllowUsb, HMODULE hDevDep, LPCWSTR pszPrinterName, DEVOPTION *pDevOption,
                               BOOL *pbUsb, CHAR szAddress[64])
{
    // Indexed by the DEVREACH answer, so the order must follow that enumeration; the assertion
    // below checks only the count. The first and last entries both give ACQ_DONE, for a network
    // and a USB device, and *pbUsb tells them apart.
    static const ACQRESULT kResult[] = {ACQ_DONE,         ACQ_NO_ARGUMENT, ACQ_NO_EXPORT, ACQ_NO_PRINTER,
                                        ACQ_NO_ADDRESS,   ACQ_USB_NO_BIDI, ACQ_OFFLINE,   ACQ_PAUSED,
                                        ACQ_JOBS_WAITING, ACQ_DONE};
    static_assert(sizeof kResult / sizeof kResult[0] == DEVREACH_USB_READY + 1, "one result per answer");
    CHAR address[DEVREACH_ADDRESS_BYTES];
    DEVREACH r = QueryDeviceAddress(hDevDep, pszPrinterName, pDevOption, bAllowUsb, address);
    // A USB printer is one whatever its queue answers.
    *pbUsb = r >= DEVREACH_USB_NO_BIDI;
    lstrcpynA(szAddress, address, 64);
    return kResult[r];
}

// Checks the arguments and exports, finds the path to the device, then asks for options and
// afterwards trays. Everything learned goes into a local copy of the record, so a failure at any
// later step also drops what the earlier steps found.
ACQRESULT AcquireDeviceOptions(BOOL bAllowUsb, HMODULE hDevDep, LPCWSTR pszPrinterName, const ACQTABLES *t,
                               HMODULE hUiProc, DEVOPTION *pDevOption, BOOL *pbOptions, BOOL *pbTrays)
{
    if (!hDevDep || !pszPrinterName || !t || !t->pFeatureSet || !t->pDevOptionTable || !t->pMediaTypeLists ||
        !pDevOption)
        return ACQ_NO_ARGUMENT;
    PddevdepApi dd;
    PdIfaceBindLoaded(&dd, hDevDep);
    // All ten exports are required whichever path is taken later, so a library lacking only a USB
    // export is refused for a network printer too.
    if (!dd.DDProc_GetPrinterIPAddress || !dd.DDProc_IsEnableBdcLib || !dd.DDProc_IsCommunicateDevice ||
        !dd.DDProc_OptionRequest || !dd.DDProc_InputTrayStatus || !dd.DDProc_GetPrinterStatus_USB ||
        !dd.DDProc_DeletePrinterStatus_USB || !dd.DDProc_IsSupportModel_USB || !dd.DDProc_OptionRequest_USB ||
        !dd.DDProc_InputTrayStatus_USB)
        return ACQ_NO_EXPORT;
    OpenedPrinter printer(pszPrinterName);
    if (!printer.h)
        return ACQ_NO_PRINTER;

    BOOL usb = FALSE;
    CHAR address[64];
    ACQRESULT r = CheckDeviceReachable(bAllowUsb, hDevDep, pszPrinterName, pDevOption, &usb, address);
    if (r != ACQ_DONE)
        return r;
    DEVOPTION work;
    memcpy(&work, pDevOption, sizeof work);
    Work w;
    // Set before the list is fetched, because the destructor frees the list only when it has this
    // function.
    w.pfnDeleteUsb = dd.DDProc_DeletePrinterStatus_USB;

    if (usb) {
        w.pUsbList = dd.DDProc_GetPrinterStatus_USB(printer.h);
        if (!w.pUsbList)
            return ACQ_NO_ANSWER;
        if (!dd.DDProc_IsSupportModel_USB(printer.h, w.pUsbList))
            return ACQ_NOT_TAKING_PART;
    } else {
        if (!dd.DDProc_IsEnableBdcLib())
            return ACQ_NO_BIDI_LIB;
        // Two different outcomes: a failed call means no answer, while a successful call that
        // leaves zero here means the device does not take part.
        INT takesPart = 0;
        if (!dd.DDProc_IsCommunicateDevice(address, &takesPart))
            return ACQ_NO_ANSWER;
        if (!takesPart)
            return ACQ_NOT_TAKING_PART;
    }

    // The installed options, named after the rows of the option table.
    BOOL options = FALSE, trays = FALSE;
    UINT n = 0;
    // Counts the rows before the one with an empty keyword. An empty table skips the option
    // request without making the acquisition fail.
    while (t->pDevOptionTable[n].szKeyword[0])
        n++;
    if (n > 0) {
        // The zeroed memory makes an answer that is never filled in read as empty, and the loop
        // below skips empty answers.
        w.pOptions = (OPTREQITEM *)LocalAlloc(LPTR, (SIZE_T)n * sizeof(OPTREQITEM));
        if (!w.pOptions)
            return ACQ_NO_MEMORY;
        for (UINT j = 0; j < n; j++)
            CopyKeyword(w.pOptions[j].szKeyword, t->pDevOptionTable[j].szKeyword);
        BOOL ok = usb ? dd.DDProc_OptionRequest_USB(printer.h, w.pUsbList, n, w.pOptions)
                      : dd.DDProc_OptionRequest(address, n, w.pOptions);
        if (!ok)
            return ACQ_OPTIONS_FAILED;
        for (UINT j = 0; j < n; j++) {
            // Request j was named after table row j, so the same index pairs the answer with its
            // row.
            const DEVOPTIONITEM &row = t->pDevOptionTable[j];
            // Only options with a slot in the record are kept: those past
            // the 64th have none.
            if (row.nIndex < 0 || row.nIndex >= DEVOPTION_MAX_OPTIONS || !row.pChoices)
                continue;
            CHAR answer[32];
            Answer(w.pOptions[j].szAnswer, answer);
            if (!answer[0])
                continue;
            // The value stored is the position of the choice, not an id: an answer equal to the
            // third choice's keyword stores 2. An answer that matches no choice leaves the slot as
            // it was.
            for (LONG k = 0; row.pChoices[k].szKeyword[0]; k++) {
                CHAR key[33];
                memcpy(key, row.pChoices[k].szKeyword, 32);
                key[32] = 0;
                if (lstrcmpiA(key, answer) != 0)
                    continue;
                if (work.nOptionValue[row.nIndex] != k) {
                    work.nOptionValue[row.nIndex] = k;
                    options = TRUE;
                }
                break;
            }
        }
    }

    // The device link's authentication options, for a network device.
    if (!usb && hUiProc) {
        PduiprocAcquireApi ui;
        PdIfaceBindLoaded(&ui, hUiProc);
        if (ui.LAPI_GetAuthDevOption) {
            // The export receives the flag found so far, and the value it leaves replaces options,
            // so a change already seen is handed in and not restarted from FALSE.
            INT changed = options;
            ui.LAPI_GetAuthDevOption(printer.h, address, &work, &changed);
            options = changed != 0;
        }
    }

    // The trays but the automatic one; the first ten are recorded.
    const INTRAYITEM *inTrays = t->pFeatureSet->pInTray;
    UINT rows = 0;
    if (inTrays)
        while (inTrays[rows].szKeyword[0])
            rows++;
    if (rows > 0) {
        w.pTrays = (TRAYSTATUS *)LocalAlloc(LPTR, (SIZE_T)rows * sizeof(TRAYSTATUS));
        if (!w.pTrays)
            return ACQ_NO_MEMORY;
        const LONG autoId = GetAutoTrayId();
        UINT count = 0;
        // count moves only for a kept tray, which keeps pTrays and TrayInfo in step. With rows A,
        // automatic, B, tray A takes index 0 and B takes index 1. The array has room for all rows,
        // so count cannot run past it.
        for (UINT i = 0; i < rows; i++) {
            if (inTrays[i].nId == autoId)
                continue;
            CopyKeyword(w.pTrays[count].szTray, inTrays[i].szKeyword);
            // Trays past the tenth are still asked about but have no place in the record: with 12
            // kept trays the request carries 12 and TrayInfo receives 10.
            if (count < 10) {
                TRAYINFO &ti = work.TrayInfo[count];
                CopyKeyword(ti.szKey, inTrays[i].szKeyword);
                ti.nTrayId = inTrays[i].nId;
            }
            count++;
        }
        if (count > 0) {
            BOOL ok = usb ? dd.DDProc_InputTrayStatus_USB(printer.h, w.pUsbList, count, w.pTrays)
                          : dd.DDProc_InputTrayStatus(address, count, w.pTrays);
            if (!ok)
                return ACQ_TRAYS_FAILED;
            // The first media type list serves to map the answers of every tray.
            const MEDIATYPELIST *m = t->pMediaTypeLists;
            for (UINT k = 0; k < count && k < 10; k++) {
                const TRAYSTATUS &a = w.pTrays[k];
                TRAYINFO &ti = work.TrayInfo[k];
                CHAR text[32];
                LONG id = 0;
                // Pairs each answer text with the rows that translate it and the SHORT field that
                // takes the id. The pre-punched field is a BYTE, so it is handled separately after
                // the loop.
                struct {
                    const CHAR (*answer)[32];
                    const OPTROW144 *rows;
                    SHORT *field;
                } shorts[] = {
                    {&a.szPaperSize, m->pPaperSize, &ti.nPaperSize},
                    {&a.szOrientation, m->pOrientation, &ti.nOrientation},
                    {&a.szMediaType, m->pMediaType, &ti.nMediaType},
                    {&a.szMediaWeight, m->pMediaWeight, &ti.nMediaWeight},
                    {&a.szMediaColor, m->pMediaColor, &ti.nMediaColor},
                };
                for (auto &f : shorts) {
                    Answer(*f.answer, text);
                    // An empty or unknown text finds no row, and the field keeps the value copied
                    // from the caller's record.
                    if (FindOptionRowId(f.rows, text, &id)) {
                        *f.field = (SHORT)id;
                        trays = TRUE;
                    }
                }
                Answer(a.szPrePunched, text);
                if (FindOptionRowId(m->pPrePunched, text, &id)) {
                    ti.nPrePunched = (BYTE)id;
                    trays = TRUE;
                }
            }
        }
    }

    // The flags are written only on success; after a failure the caller's variables hold whatever
    // they held before.
    if (pbOptions)
        *pbOptions = options;
    if (pbTrays)
        *pbTrays = trays;
    memcpy(pDevOption, &work, sizeof work);
    return ACQ_DONE;
}

// Hands out the model's own pointers without copying the tables. AcquireDeviceOptions answers
// ACQ_NO_ARGUMENT when one of them is null.
void GetModuleAcqTables(ACQTABLES *pOut)
{
    const PDMODEL &m = PdModule()->Model;
    pOut->pFeatureSet = m.pFeatureSet;
    pOut->pDevOptionTable = m.pDevOptionTable;
    pOut->pMediaTypeLists = m.pMediaTypeLists;
}
