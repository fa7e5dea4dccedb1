// The USB device's options and trays through a PJL status job.
#include "usbstatus.h"

#include "pdtext.h"

#include <string.h>

// Asks a printer for its installed options and tray contents with a raw PJL job and turns the
// answer into driver keywords. DDProc_GetPrinterStatus_USB sends the job, waits for the answer
// file and reads its section into a PRNSTATUSLIST. The caller passes that list to the support,
// option and tray queries, which look keys up with UsbStatusValue and translate the values through
// the constant tables, and then frees it with DDProc_DeletePrinterStatus_USB. The queries send
// nothing to the device, so one list can serve several of them.
void SetTrayStatusField(CHAR *field, LPCSTR text) { PdCopyText(field, 32, text ? text : ""); }

void ResetTrayStatus(TRAYSTATUS *item)
{
    // Clears from szPaperSize to the end of the struct, so whatever lies before it, the tray name
    // the caller filled in, survives and can still be matched in FillTray.
    memset(item->szPaperSize, 0, sizeof *item - offsetof(TRAYSTATUS, szPaperSize));
    SetTrayStatusField(item->szPaperSize, "MediaTypeList_Size_Unknown");
    SetTrayStatusField(item->szOrientation, "MediaTypeList_Orient_Unknown");
    SetTrayStatusField(item->szMediaType, "MediaTypeList_Type_Unknown");
    SetTrayStatusField(item->szMediaWeight, "MediaTypeList_Weight_Unknown");
    SetTrayStatusField(item->szMediaColor, "MediaTypeList_Color_Unknown");
    SetTrayStatusField(item->szPrePunched, "MediaTypeList_Hole_Unknown");
}

namespace {

const char kSection[] = "PrinterStatus";

// Model and accessory identifiers of the supported machines.
const char kModelCode[] = "VT-C3520";
const char kFeedUnit1[] = "PF-701";
const char kFeedUnit2[] = "PF-702";
const char kFeedUnit3[] = "PF-703";
const char kOutUnit1[] = "FS-801";
const char kOutUnit2[] = "FS-801+OT-601";
const char kOutUnit3[] = "FS-802";
const char kOutUnit4[] = "JS-901";
// The answers do not follow the order of these names: in kRules the PK-501 kits give OpPunchKit4
// to 6 and the PK-502 kits OpPunchKit1 to 3.
const char kPunchA2[] = "PK-501(2H)";
const char kPunchA3[] = "PK-501(3H)";
const char kPunchA4[] = "PK-501(4H)";
const char kPunchB2[] = "PK-502(2H)";
const char kPunchB3[] = "PK-502(3H)";
const char kPunchB4[] = "PK-502(4H)";

// One option rule: the status key must hold the value (no key: always).
struct UsbRule {
    // Compared with the requested keyword by PdNameEqualI; several rows may name the same option.
    const char *pszOption;
    // Null only in rows whose pszValue is null too: PatternMatches then returns before the key is
    // used, and UsbStatusValue cannot take a null key.
    const char *pszStatusKey;
    const char *pszValue;
    const char *pszAnswer;
};

// Macros rather than arrays, so that kRules and g_UsbSeriesNames are built from the same literals
// and stay in step.
#define SERIES1 "VT-C3500SERIES"
#define SERIES2 "VT-C4500SERIES"
#define SERIES3 "VT-C5500SERIES"

// Order matters: for one option the first matching row wins, so a row without a key is the default
// and must come last in its group. Without a MACHINEPHASE key, OpMachinePhase becomes OpMPhase3;
// with "2.0" it becomes OpMPhase2. OpMachine, OpBody and OpMemory have no default row, so a value
// not listed leaves their answer empty.
const UsbRule kRules[] = {
    {"OpMachinePhase", "MACHINEPHASE", "1.0", "OpMPhase1"},
    {"OpMachinePhase", "MACHINEPHASE", "2.0", "OpMPhase2"},
    {"OpMachinePhase", "MACHINEPHASE", "2.5", "OpMPhase3"},
    {"OpMachinePhase", "MACHINEPHASE", "3.0", "OpMPhase3"},
    {"OpMachinePhase", NULL, NULL, "OpMPhase3"},
    {"OpMachine", "MODEL", kModelCode, "OpMachine1"},
    {"OpMachine", "MODEL", SERIES1, "OpMachine1"},
    {"OpMachine", "MODEL", SERIES2, "OpMachine1"},
    {"OpMachine", "MODEL", SERIES3, "OpMachine1"},
    {"OpBody", "TYPE", "MFP", "OpBodyMFP"},
    {"OpBody", "TYPE", "PRINTER", "OpBodyPrinter"},
    {"OpMemory", "RAMSIZE", "128", "128MB"},
    {"OpMemory", "RAMSIZE", "192", "192MB"},
    {"OpMemory", "RAMSIZE", "256", "256MB"},
    {"OpMemory", "RAMSIZE", "384", "384MB"},
    {"OpMemory", "RAMSIZE", "512", "512MB"},
    {"OpMemory", "RAMSIZE", "640", "640MB"},
    {"OpMemory", "RAMSIZE", "768", "768MB"},
    {"OpMemory", "RAMSIZE", "896", "896MB"},
    {"OpMemory", "RAMSIZE", "1024", "1024MB"},
    {"OpMemoryCard1", "MEMCARD", "ENABLE", "EnaOpMemoryCard1"},
    {"OpMemoryCard1", "MEMCARDSIZE", "256", "EnaOpMemoryCard1CNG"},
    {"OpMemoryCard1", "MEMCARDSIZE", "1024", "EnaOpMemoryCard1COK"},
    {"OpMemoryCard1", "MEMCARD", "DISABLE", "DisOpMemoryCard1"},
    {"OpMemoryCard1", NULL, NULL, "DisOpMemoryCard1"},
    {"OpHDD", "HDD", "ENABLE", "EnaOpHDD"},
    {"OpHDD", NULL, NULL, "DisOpHDD"},
    {"OpManualFeed", NULL, NULL, "EnaOpManualFeed"},
    {"OpDuplex", "DUPLEXUNIT", "ENABLE", "EnaOpDuplex"},
    {"OpDuplex", NULL, NULL, "DisOpDuplex"},
    {"OpInTrayUnit", "INTRAY", "ENABLE", "EnaOpInTrayUnit"},
    {"OpInTrayUnit", "INTRAY", kFeedUnit1, "OpInTrayUnit1"},
    {"OpInTrayUnit", "INTRAY", kFeedUnit2, "OpInTrayUnit2"},
    {"OpInTrayUnit", "INTRAY", kFeedUnit3, "OpInTrayUnit3"},
    {"OpInTrayUnit", NULL, NULL, "DisOpInTrayUnit"},
    {"OpOutTrayUnit", "OUTTRAY", "ENABLE", "EnaOpOutTrayUnit"},
    {"OpOutTrayUnit", "OUTTRAY", kOutUnit1, "OpOutTrayUnit1"},
    {"OpOutTrayUnit", "OUTTRAY", kOutUnit2, "OpOutTrayUnit2"},
    {"OpOutTrayUnit", "OUTTRAY", kOutUnit3, "OpOutTrayUnit3"},
    {"OpOutTrayUnit", "OUTTRAY", kOutUnit4, "OpOutTrayUnit4"},
    {"OpOutTrayUnit", NULL, NULL, "DisOpOutTrayUnit"},
    {"OpMailBinKit", "MAILBIN", "ENABLE", "EnaOpMailBinKit"},
    {"OpMailBinKit", NULL, NULL, "DisOpMailBinKit"},
    {"OpPunchKit", "PUNCHKIT", "ENABLE", "EnaOpPunchKit"},
    {"OpPunchKit", "PUNCHKIT", kPunchA2, "OpPunchKit4"},
    {"OpPunchKit", "PUNCHKIT", kPunchA3, "OpPunchKit5"},
    {"OpPunchKit", "PUNCHKIT", kPunchA4, "OpPunchKit6"},
    {"OpPunchKit", "PUNCHKIT", kPunchB2, "OpPunchKit1"},
    {"OpPunchKit", "PUNCHKIT", kPunchB3, "OpPunchKit2"},
    {"OpPunchKit", "PUNCHKIT", kPunchB4, "OpPunchKit3"},
    {"OpPunchKit", NULL, NULL, "DisOpPunchKit"},
    {"OpSaddleKit", "SADDLEKIT", "ENABLE", "EnaSaddleKit"},
    {"OpSaddleKit", NULL, NULL, "DisSaddleKit"},
};

struct SizeRow {
    const char *pszValue;
    const char *pszKeyword;
};
// Matched whole and case-sensitively. "B5" is the ISO size and "JISB5" the JIS one, so neither may
// be shortened to the other. FillTray runs through all rows without a break, so if a value were
// listed twice the last row would win.
const SizeRow kSizes[] = {
    {"A3", "A3"},
    {"A4", "A4"},
    {"A5", "A5"},
    {"A6", "A6"},
    {"JISB4", "B4_JIS"},
    {"JISB5", "B5_JIS"},
    {"JISB6", "B6"},
    {"B5", "B5_ISO"},
    {"C5", "EnvelopeC5"},
    {"P220MMX330MM", "220330mm"},
    {"P12X18", "12x18inch"},
    {"LEDGER", "11x17inch"},
    {"LEGAL", "8half14"},
    {"8HALFX13", "8half13"},
    {"LETTER", "8half11"},
    {"P8QUATX13", "8qtr13"},
    {"8EIGHTHX13QUAT", "8hq13qtr"},
    {"P8X13", "8x13"},
    {"EXECUTIVE", "7qtr10half"},
    {"INVOICE", "5half8half"},
    {"ROC8K", "8K"},
    {"ROC16K", "16K"},
    {"DL", "EnvelopeDL"},
    {"MONARCH", "EnvelopeMonarch"},
    {"COM10", "Envelope10"},
    {"JPOST", "JpnPostcard"},
    {"POST4X6", "4x6PostCard"},
    {"WIDEA3", "A3W"},
    {"WIDEA4", "A4W"},
    {"WIDEA5", "A5W"},
    {"WIDEJISB4", "B4W"},
    {"WIDEJISB5", "B5W"},
    {"WIDEP11X17", "11x17W"},
    {"WIDEP8HALFX11", "8half11W"},
    {"WIDEP5HALFX8HALF", "5half8halfW"},
};

// Media rules on (paper type, paper colour, second side); null: any value,
// the key present or not.
struct MediaRule {
    // Holds a value of the TRAYnPAPERTYPE key; the next two fields are matched against
    // TRAYnPAPERCOLOR and TRAYnPAPERSECONDSIDE.
    const char *pszType;
    const char *pszColor;
    const char *pszSecondSide;
    const char *pszKeyword;
};
// The first match wins, so rows with more conditions stand before the general row of the same
// type. PAPER with colour ON gives "Color" even when the second side is ON as well; THICK with the
// second side ON gives "Thick1_2nd", and with any other value or no key "Thick1".
const MediaRule kMedia[] = {
    {"PAPER", "ON", NULL, "Color"},
    {"PAPER", NULL, "ON", "PlainPaper2nd"},
    {"PAPER", NULL, NULL, "Plain"},
    {"SPECIAL", NULL, NULL, "Special"},
    {"ENVELOPE", NULL, NULL, "Envelope"},
    {"LETTERHEAD", NULL, NULL, "Letterhead"},
    {"SINGLESIDEDONLY", NULL, NULL, "SingleSided"},
    {"THICK", NULL, "ON", "Thick1_2nd"},
    {"THICK", NULL, NULL, "Thick1"},
    {"THICK2", NULL, "ON", "Thick2_2nd"},
    {"THICK2", NULL, NULL, "Thick2"},
    {"THICK3", NULL, "ON", "Thick3_2nd"},
    {"THICK3", NULL, NULL, "Thick3"},
    {"THICK4", NULL, "ON", "Thick4_2nd"},
    {"THICK4", NULL, NULL, "Thick4"},
    {"TRANSPARENCY", NULL, NULL, "OHP"},
};

struct TrayRow {
    const char *pszTray;
    int nStatusTray;
};
// Two names can share one device number: InTrayLCT reads the same keys as InTray5, and
// InTrayManual the same as InTray6.
const TrayRow kTrays[] = {{"InTray1", 1}, {"InTray2", 2},   {"InTray3", 3},      {"InTray4", 4},
                          {"InTray5", 5}, {"InTray6", 6},   {"InTrayLCT", 5},    {"InTrayManual", 6}};

// A pattern matches the key's value: no pattern matches anything; a
// pattern needs the key and the same value.
BOOL PatternMatches(const PRNSTATUSLIST *pList, LPCSTR pszKey, LPCSTR pszPattern)
{
    if (!pszPattern)
        return TRUE;
    LPCSTR v = UsbStatusValue(pList, pszKey);
    // A missing key fails here, so a rule with a value never matches on absence.
    return v && strcmp(v, pszPattern) == 0;
}

void FillTray(const PRNSTATUSLIST *pList, TRAYSTATUS *item)
{
    ResetTrayStatus(item);
    // With an empty list, or a name not in kTrays, the tray keeps the "unknown" keywords that
    // ResetTrayStatus has just set.
    if (pList->nCount == 0)
        return;
    // The length is bounded by the field, so a name that fills szTray without a terminator is not
    // read past its end.
    size_t nName = PdTextLen(item->szTray, sizeof item->szTray);
    int n = 0;
    for (const TrayRow &t : kTrays)
        if (!n && PdTextEqualI(item->szTray, nName, t.pszTray, strlen(t.pszTray)))
            n = t.nStatusTray;
    if (!n)
        return;
    // wsprintfA takes no buffer size, so the keys must fit by length: the longest,
    // "TRAY6PAPERSECONDSIDE", needs 21 of the 32 bytes. "InTrayLCT" gives n = 5 and so
    // "TRAY5PAPERSIZE".
    char key[32];
    wsprintfA(key, "TRAY%dPAPERSIZE", n);
    LPCSTR size = UsbStatusValue(pList, key);
    LPCSTR sizeKeyword = NULL;
    for (const SizeRow &r : kSizes)
        if (size && strcmp(size, r.pszValue) == 0)
            sizeKeyword = r.pszKeyword;
    // A size that is missing or not in kSizes leaves sizeKeyword null, which empties the field.
    // Once a tray is mapped, its "unknown" keyword is therefore replaced in either case; direction
    // and media type behave the same way.
    SetTrayStatusField(item->szPaperSize, sizeKeyword);

    wsprintfA(key, "TRAY%dPAPERDIRECTION", n);
    LPCSTR dir = UsbStatusValue(pList, key);
    SetTrayStatusField(item->szOrientation, !dir                     ? NULL
                                  : strcmp(dir, "LEF") == 0 ? "MediaTypeList_Portrait"
                                  : strcmp(dir, "SEF") == 0 ? "MediaTypeList_Landscape"
                                                            : NULL);

    char typeKey[32], colorKey[32], sideKey[32];
    wsprintfA(typeKey, "TRAY%dPAPERTYPE", n);
    wsprintfA(colorKey, "TRAY%dPAPERCOLOR", n);
    wsprintfA(sideKey, "TRAY%dPAPERSECONDSIDE", n);
    LPCSTR type = NULL;
    for (const MediaRule &r : kMedia)
        if (PatternMatches(pList, typeKey, r.pszType) && PatternMatches(pList, colorKey, r.pszColor) &&
            PatternMatches(pList, sideKey, r.pszSecondSide)) {
            type = r.pszKeyword;
            break;
        }
    SetTrayStatusField(item->szMediaType, type);
    // Weight, colour and holes are not reported: each map has one row that
    // matches any value.
    SetTrayStatusField(item->szMediaWeight, "NoSettingW");
    SetTrayStatusField(item->szMediaColor, "ColorNoSet");
    SetTrayStatusField(item->szPrePunched, "Punch_OFF");
    item->dwReserved = 1; // the tray flag
}

// The key names of the answer's section into a new local block (zero
// terminated list); null when the file has more than the limit.
char *ReadKeyNames(LPCSTR pszFile, DWORD *pcb)
{
    // Starts small and doubles up to USBSTAT_MAX_NAMES_BYTES, so the size of the answer decides
    // the allocation but cannot push it past the limit.
    DWORD size = 128;
    for (;;) {
        char *buf = (char *)LocalAlloc(LPTR, size);
        if (!buf)
            return NULL;
        DWORD r = GetPrivateProfileStringA(kSection, NULL, "", buf, size, pszFile);
        // When a list of key names does not fit, the API cuts it and returns the size less two.
        // With 128 bytes a result of 126 therefore means "try 256"; any other result is the whole
        // list.
        if (r != size - 2) {
            *pcb = r;
            return buf;
        }
        LocalFree(buf);
        // Tested after the read, so a buffer of the full 65536 bytes is still tried before the
        // answer is refused.
        if (size >= USBSTAT_MAX_NAMES_BYTES)
            return NULL;
        size *= 2;
    }
}

PRNSTATUSLIST *ReadAnswer(LPCSTR pszFile)
{
    DWORD cb = 0;
    char *names = ReadKeyNames(pszFile, &cb);
    if (!names)
        return NULL;
    DWORD count = 0;
    // Steps from name to name over each terminator: for "MODEL" and "HDD" i goes 0, 6, 10 and the
    // loop ends.
    for (DWORD i = 0; i < cb; i += (DWORD)strlen(names + i) + 1)
        if (names[i])
            count++;
    // Refuses the whole answer instead of cutting it; the cap also keeps the size computed for
    // GlobalAlloc small.
    if (count > USBSTAT_MAX_KEYS) {
        LocalFree(names);
        return NULL;
    }
    // Header and entries share one block, so a single GlobalFree releases both and pEntries must
    // never be freed by itself.
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(PRNSTATUSLIST) + (SIZE_T)count * sizeof(PRNSTATUSENTRY));
    PRNSTATUSLIST *list = h ? (PRNSTATUSLIST *)GlobalLock(h) : NULL;
    if (!list) {
        if (h)
            GlobalFree(h);
        LocalFree(names);
        return NULL;
    }
    list->pEntries = (PRNSTATUSENTRY *)(list + 1);
    list->nCount = count;
    DWORD k = 0;
    // Repeats the walk of the counting loop with the same skip of empty names, so k ends at count
    // and every entry is filled.
    for (DWORD i = 0; i < cb && k < count; i += (DWORD)strlen(names + i) + 1) {
        if (!names[i])
            continue;
        PRNSTATUSENTRY *e = &list->pEntries[k++];
        PdCopyText(e->szKey, sizeof e->szKey, names + i);
        // Looks the value up by the full name from the list, not by szKey, which may have been cut
        // to its field.
        GetPrivateProfileStringA(kSection, names + i, "", e->szValue, sizeof e->szValue, pszFile);
    }
    LocalFree(names);
    // The block is returned locked; the matching GlobalUnlock is in
    // DDProc_DeletePrinterStatus_USB. A section without keys gives a list with nCount 0, not null.
    return list;
}

}  // namespace

// USBSTAT_SERIES_COUNT must equal the number of names: raising it alone would leave a null pointer
// that DDProc_IsSupportModel_USB passes to strcmp.
const char *const g_UsbSeriesNames[USBSTAT_SERIES_COUNT] = {SERIES1, SERIES2, SERIES3};

PRNSTATUSLIST *ReadUsbStatusAnswer(LPCSTR pszFile)
{
    return pszFile ? ReadAnswer(pszFile) : NULL;
}

DWORD BuildUsbStatusJob(LPCSTR pszFile, char *pOut, DWORD cbOut)
{
    static const char kHead[] = "\x1b%-12345X@PJL \r\n@PJL INFO VTOPTSTATUS\r\n@PJL COMMENT = \"";
    static const char kTail[] = "\"\r\n\x1b%-12345X";
    size_t nFile = strlen(pszFile);
    size_t n = (sizeof kHead - 1) + nFile + (sizeof kTail - 1);
    // The extra byte is for the terminator, which is written but not counted in the result.
    if (!pOut || n + 1 > cbOut)
        return 0;
    memcpy(pOut, kHead, sizeof kHead - 1);
    memcpy(pOut + sizeof kHead - 1, pszFile, nFile);
    // Uses sizeof kTail without the -1, unlike the head, so this copy also brings the terminator.
    memcpy(pOut + sizeof kHead - 1 + nFile, kTail, sizeof kTail);
    return (DWORD)n;
}

LPCSTR UsbStatusValue(const PRNSTATUSLIST *pList, LPCSTR pszKey)
{
    if (!pList || !pList->pEntries)
        return NULL;
    for (ULONGLONG i = 0; i < pList->nCount; i++) {
        const PRNSTATUSENTRY *e = &pList->pEntries[i];
        // Equal lengths are required before comparing, so a key that is only the beginning of
        // another does not match. Both calls stop at the end of the field.
        if (PdTextLen(e->szKey, sizeof e->szKey) == strlen(pszKey) && strncmp(e->szKey, pszKey, sizeof e->szKey) == 0) {
            // A value fills at most its field less the terminator.
            return PdTextLen(e->szValue, sizeof e->szValue) < sizeof e->szValue ? e->szValue : NULL;
        }
    }
    return NULL;
}

PRNSTATUSLIST *WINAPI DDProc_GetPrinterStatus_USB(HANDLE hPrinter)
{
    char dir[MAX_PATH + 1];
    char file[MAX_PATH + 1];
    DWORD n = GetTempPathA(MAX_PATH, dir);
    // A result of MAX_PATH or more is the size the API would need, and dir then holds no usable
    // path.
    if (n == 0 || n >= MAX_PATH)
        return NULL;
    // With 0 as the number, the API picks an unused name and creates the file to reserve it, which
    // is why it has to be deleted next.
    if (!GetTempFileNameA(dir, "dat", 0, file))
        return NULL;
    // The file's return is the answer: it must not be there now.
    DeleteFileA(file);

    // The fixed text takes 55 bytes before the file name and 12 after it, plus a terminator, so 96
    // bytes beyond MAX_PATH are enough.
    char job[MAX_PATH + 96];
    DWORD cbJob = BuildUsbStatusJob(file, job, sizeof job);
    if (!cbJob)
        return NULL;
    DOC_INFO_1W di;
    di.pDocName = (LPWSTR)WSTR("Printer Configuration");
    di.pOutputFile = NULL;
    // RAW makes the spooler pass the PJL bytes on unchanged.
    di.pDatatype = (LPWSTR)WSTR("RAW");
    if (!StartDocPrinterW(hPrinter, 1, (LPBYTE)&di))
        return NULL;
    DWORD written = 0;
    // A partial write counts as a failure too, since the device would get a broken request; the
    // document still has to be ended.
    if (!WritePrinter(hPrinter, job, cbJob, &written) || written != cbJob) {
        EndDocPrinter(hPrinter);
        return NULL;
    }
    EndDocPrinter(hPrinter);

    BOOL answered = FALSE;
    for (int attempt = 0; attempt < USBSTAT_ATTEMPTS && !answered; attempt++) {
        // Share mode 0 makes the open fail while another process holds the file, so an answer
        // still being written counts as not yet there.
        HANDLE f = CreateFileA(file, GENERIC_READ, 0, NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
        if (f != INVALID_HANDLE_VALUE) {
            CloseHandle(f);
            answered = TRUE;
        } else if (attempt + 1 < USBSTAT_ATTEMPTS) {
            // No wait follows the last attempt: five attempts mean at most four sleeps, about four
            // seconds during which the calling thread is blocked.
            Sleep(1000);
        }
    }
    if (!answered)
        return NULL;
    PRNSTATUSLIST *list = ReadAnswer(file);
    DeleteFileA(file);
    return list;
}

void WINAPI DDProc_DeletePrinterStatus_USB(PRNSTATUSLIST *pList)
{
    if (!pList)
        return;
    // Callers hold only the pointer, so the handle GlobalFree needs is recovered from it.
    HGLOBAL h = GlobalHandle(pList);
    if (h) {
        GlobalUnlock(h);
        GlobalFree(h);
    }
}

BOOL WINAPI DDProc_IsSupportModel_USB(LPVOID, PRNSTATUSLIST *pList)
{
    if (!pList || pList->nCount == 0)
        return FALSE;
    LPCSTR model = UsbStatusValue(pList, "MODEL");
    if (!model)
        return FALSE;
    // The whole value must match, including case; a MODEL that merely starts like a series name is
    // not supported.
    for (const char *s : g_UsbSeriesNames)
        if (strcmp(model, s) == 0)
            return TRUE;
    return FALSE;
}

BOOL WINAPI DDProc_OptionRequest_USB(LPVOID, PRNSTATUSLIST *pList, UINT nCount, OPTREQITEM *pItems)
{
    if (!DDProc_IsSupportModel_USB(NULL, pList))
        return FALSE;
    // Tested before pItems, so a null array is accepted when no items are asked for.
    if (nCount == 0)
        return TRUE;
    if (!pItems)
        return FALSE;
    for (UINT i = 0; i < nCount; i++) {
        OPTREQITEM *item = &pItems[i];
        // Cleared first, so an unknown keyword or an option without a matching rule comes back
        // empty; the call still returns TRUE.
        memset(item->szAnswer, 0, sizeof item->szAnswer);
        // One byte longer than the field, so a keyword that fills szKeyword without a terminator
        // can be copied whole and terminated.
        CHAR key[sizeof item->szKeyword + 1];
        PdCopyText(key, sizeof key, item->szKeyword, sizeof item->szKeyword);
        for (const UsbRule &r : kRules) {
            if (!PdNameEqualI(key, r.pszOption))
                continue;
            if (PatternMatches(pList, r.pszStatusKey, r.pszValue)) {
                PdCopyText(item->szAnswer, sizeof item->szAnswer, r.pszAnswer);
                break;
            }
        }
    }
    return TRUE;
}

BOOL WINAPI DDProc_InputTrayStatus_USB(LPVOID, PRNSTATUSLIST *pList, UINT nCount, TRAYSTATUS *pItems)
{
    if (!DDProc_IsSupportModel_USB(NULL, pList))
        return FALSE;
    if (nCount == 0)
        return TRUE;
    if (!pItems)
        return FALSE;
    for (UINT i = 0; i < nCount; i++)
        FillTray(pList, &pItems[i]);
    // TRUE says only that the model is supported and the items were processed; a tray that is not
    // recognised shows it in its own "unknown" fields.
    return TRUE;
}
