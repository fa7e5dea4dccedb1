// PDUIPROC's DEVMODE services and the per-page record pool.
#include "settings/settingsvc.h"
#include "pdbase.h"
#include "feature/localepaper.h"
#include "model/dmservices.h"
#include "model/paperindex.h"
#include "sheet/paperlists.h"
#include "model/uitexts.h"
#include "devmode/sheetrules.h"
#include "feature/paperid.h"
#include "system/prnquery.h"
#include "userreg/credstore.h"
#include "pdmodule.h"
#include "pdtext.h"
#include <string.h>

namespace {

// A printer opened by name for the length of a step.
struct PrinterByName {
    // NULL whenever no printer is open: for a null or empty name and after a failed open. Users
    // test it before use, and the destructor closes it only when set.
    HANDLE h = NULL;
    explicit PrinterByName(LPCWSTR name)
    {
        if (name && name[0] && !OpenPrinterW((LPWSTR)name, &h, NULL))
            h = NULL;
    }
    ~PrinterByName()
    {
        if (h)
            ClosePrinter(h);
    }
};

// Takes the printer's own setting when the printer can be opened by name, otherwise the model's
// value, or 0 without a feature set.
LONG ExcelJobCtrlOf(const PDMODEL *m, LPCWSTR printer)
{
    PrinterByName p(printer);
    if (p.h)
        return GetExcelJobCtrl(m, p.h);
    return m->pFeatureSet ? m->pFeatureSet->nExcelJobCtrl : 0;
}

// Where a public field ends, for the size check of an incoming DEVMODE.
#define DM_END(f) (offsetof(DEVMODEW, f) + sizeof(((DEVMODEW *)0)->f))

// The dmFields bits of pdmIn whose fields lie inside its dmSize.
DWORD FieldsInside(const DEVMODEW *pdmIn)
{
    // Each bit is paired with the end of the last field its merge step reads. DM_PAPERSIZE
    // therefore reaches to dmPaperWidth, since MergePaper also reads the length and width. A
    // dmSize of 80 keeps DM_ORIENTATION, which ends at 78, but drops DM_PAPERSIZE, which ends at
    // 84. Bits without a row here are dropped too.
    static const struct {
        DWORD bit;
        size_t end;
    } fields[] = {{DM_ORIENTATION, DM_END(dmOrientation)},   {DM_PAPERSIZE, DM_END(dmPaperWidth)},
                  {DM_COPIES, DM_END(dmCopies)},             {DM_DEFAULTSOURCE, DM_END(dmDefaultSource)},
                  {DM_PRINTQUALITY, DM_END(dmPrintQuality)}, {DM_DUPLEX, DM_END(dmDuplex)},
                  {DM_YRESOLUTION, DM_END(dmYResolution)},   {DM_MEDIATYPE, DM_END(dmMediaType)}};
    size_t size = pdmIn->dmSize < sizeof(DEVMODEW) ? pdmIn->dmSize : sizeof(DEVMODEW);
    DWORD bits = 0;
    for (const auto &f : fields)
        if (f.end <= size)
            bits |= f.bit;
    return pdmIn->dmFields & bits;
}

// The tolerance works both ways and includes 3: 2100 matches 2097 to 2103, but not 2104.
BOOL Within3(LONG a, LONG b)
{
    return a - b <= 3 && b - a <= 3;
}

// The first model paper row within 3 (0.1 mm) of a size: its index, or -1.
int MatchPaperRow(const FEATURESET *fs, LONG cx, LONG cy)
{
    int i = 0;
    for (const PAPERSIZEITEM *row = fs->pPaperSize; row && row->nId; row++, i++)
        if (Within3(row->nPaperWidth, cx) && Within3(row->nPaperLength, cy))
            return i;
    return -1;
}

// In the paper list the model's rows come first, so MergePaper uses this count to tell whether a
// list index is also an index into pPaperSize.
int ModelPaperRows(const FEATURESET *fs)
{
    int n = 0;
    for (const PAPERSIZEITEM *row = fs->pPaperSize; row && row->nId; row++)
        n++;
    return n;
}

LONG Clamp(LONG v, LONG lo, LONG hi)
{
    return v < lo ? lo : (v > hi ? hi : v);
}

// Moves the incoming paper into the private record together with what depends on it: extent,
// margins, automatic scale and an output size that follows the paper. The record stays untouched
// when the paper has no index in the list.
void MergePaper(PDMODEL *m, OEMDEV *poem, const DEVMODEW *in, const DEVDMODE *image)
{
    const FEATURESET *fs = m->pFeatureSet;
    int index = -1, matched = -1;
    // A dmPaperSize of 0 means that the paper is given by its size alone. An incoming 2102 x 2968
    // finds a 2100 x 2970 row and takes that row's id; a size near no row becomes the user-defined
    // paper.
    if (in->dmPaperSize == 0)
        index = matched = MatchPaperRow(fs, in->dmPaperWidth, in->dmPaperLength);
    if (matched < 0)
        index = PaperIndexOf(m, poem, image, in->dmPaperSize ? in->dmPaperSize : OEMDEV_PAPER_USER);
    if (index < 0)
        return;
    // The same paper again changes nothing. User-defined paper goes on, because its size may
    // differ under the same id.
    if (in->dmPaperSize == poem->nPaperSize && in->dmPaperSize != OEMDEV_PAPER_USER)
        return;
    LONG id = in->dmPaperSize;
    if (id == 0)
        id = matched >= 0 ? fs->pPaperSize[matched].nId : OEMDEV_PAPER_USER;
    poem->nPaperSize = (SHORT)id;
    // Starts with the record's current extent, so the array holds defined values before
    // PaperExtentAt is called.
    LONG size[2] = {poem->sizPaper.cx, poem->sizPaper.cy};
    PaperExtentAt(m, poem, image, index, size);
    // User-defined paper takes the incoming size, held inside the model's range. With a width
    // range of 900 to 3200, a width of 5000 becomes 3200.
    if (id == OEMDEV_PAPER_USER) {
        size[0] = Clamp(in->dmPaperWidth, fs->nUserWidthMin, fs->nUserWidthMax);
        size[1] = Clamp(in->dmPaperLength, fs->nUserLengthMin, fs->nUserLengthMax);
    }
    poem->sizPaper.cx = (SHORT)size[0];
    poem->sizPaper.cy = (SHORT)size[1];
    // An index past the model's own rows has no row in pPaperSize, so the margins of user-defined
    // paper serve for it.
    RECT r = fs->rcUserPaperMargin;
    if (index < ModelPaperRows(fs))
        r = fs->pPaperSize[index].rcPaperMargin;
    poem->rcMargin.left = (SHORT)r.left;
    poem->rcMargin.top = (SHORT)r.top;
    poem->rcMargin.right = (SHORT)r.right;
    poem->rcMargin.bottom = (SHORT)r.bottom;
    // Has to follow the new size and margins, because CalcFitPaperZoom works from the record.
    if (poem->bScaleAuto)
        poem->nScale = (SHORT)CalcFitPaperZoom(m, poem);
    if (poem->nOutPaperSize == OEMDEV_OUTSIZE_SAME1 || poem->nOutPaperSize == OEMDEV_OUTSIZE_SAME2) {
        poem->sizOutPaper.cx = poem->sizPaper.cx;
        poem->sizOutPaper.cy = poem->sizPaper.cy;
    }
}

// Applies a resolution only when a model row has exactly this horizontal and vertical pair;
// otherwise the record keeps its own.
void MergeResolution(const FEATURESET *fs, OEMDEV *poem, const DEVMODEW *in)
{
    const RESOLUTIONITEM *first = NULL, *last = NULL;
    for (const RESOLUTIONITEM *row = fs->pResolution; row && row->szKeyword[0]; row++)
        if (row->nResoH == in->dmPrintQuality && row->nResoV == in->dmYResolution) {
            // Several rows may share one pair. The first supplies nResoHV and the last supplies
            // the id stored in byResolution.
            if (!first)
                first = row;
            last = row;
        }
    // A record already at this resolution is left alone, which keeps its byResolution when that
    // names another row with the same pair.
    if (!first || (poem->nResoH == in->dmPrintQuality && poem->nResoV == in->dmYResolution))
        return;
    poem->nResoH = in->dmPrintQuality;
    poem->nResoV = in->dmYResolution;
    poem->nResoHV = first->nResoHV;
    poem->byResolution = (BYTE)last->nId;
}

BOOL AppIsExcel(const OEMDEV *poem)
{
    WCHAR name[16];
    memcpy(name, poem->szAppName, sizeof name);
    return IsSpreadsheetAppName(name);
}

// One pool for the whole module, all zero at load. AllocPerPagePool fills it, PerPagePoolList
// hands out its lists and FreePerPagePool returns it to zero. A null handle marks a slot without
// memory.
PERPAGEPOOLENTRY s_PerPagePool[PERPAGE_POOL_LISTS][PERPAGE_POOL_ENTRIES];

} // namespace

WORD Prc_GetDriverVersion(void)
{
    return PRC_DRIVER_VERSION;
}

// The model's value goes along as the default for the printer's setting; it is 0 when there is no
// model or feature set.
LONG GetExcelJobCtrl(const PDMODEL *m, HANDLE hPrinter)
{
    return GetUserExcelJobCtrl(hPrinter, (m && m->pFeatureSet) ? m->pFeatureSet->nExcelJobCtrl : 0);
}

void CopyTemplateForLocale(const PDMODEL *m, OEMDEV *pOut)
{
    memcpy(pOut, &m->Template, sizeof *pOut);
    if (m->pFeatureSet)
        SetDefaultPaperByLocale(m->pFeatureSet, pOut);
}

// Builds the default record in layers, each able to override the one before: the model's template,
// the locale's paper, grey for a mono driver, and last the record stored with the printer. The
// public DEVMODE is then filled from the result. A null poem returns TRUE and leaves pdm untouched
// as well.
BOOL DmResetDocDMode(PDMODEL *m, DEVMODEW *pdm, OEMDEV *poem, LPCWSTR printer)
{
    if (!poem)
        return TRUE;
    // The copy takes this computer's paper and units; the model's template
    // is never written after its build (jobs and sheets on other threads
    // read it).
    CopyTemplateForLocale(m, poem);
    if (IsMonoDriver(NULL, printer))
        poem->nColorMode = OEMDEV_COLOR_GREY;
    PrinterByName p(printer);
    if (p.h) {
        // The stored record is read into a separate buffer and copied only if the read succeeds
        // with exactly OEMDEV_SIZE bytes. A missing value, a failed read or another size leaves
        // the record built above whole.
        BYTE *buf = (BYTE *)LocalAlloc(LMEM_FIXED, OEMDEV_SIZE);
        DWORD type = 0, got = 0;
        if (buf && GetPrinterDataW(p.h, (LPWSTR)WSTR("EasySetFirstOEMDev"), &type, buf, OEMDEV_SIZE, &got) ==
                       ERROR_SUCCESS &&
            got == OEMDEV_SIZE)
            memcpy(poem, buf, OEMDEV_SIZE);
        if (buf)
            LocalFree(buf);
    }
    // Comes last, so that the public fields show the stored record when there is one.
    if (pdm)
        DmUpdateCmnDModeArea(m, pdm, poem, NULL, printer);
    return TRUE;
}

// Copies one way, from the private record to the public DEVMODE. The record is only read, and
// dmFields is not set here. Returns 0 when either pointer is null, otherwise 1.
int DmUpdateCmnDModeArea(PDMODEL *m, DEVMODEW *pdm, OEMDEV *poem, const DEVDMODE *image, LPCWSTR printer)
{
    if (!pdm || !poem)
        return 0;
    const FEATURESET *fs = m->pFeatureSet;
    // Without a printer name the device name already in the DEVMODE stays. With one, the field is
    // cleared first so that no tail of a longer old name remains.
    if (printer) {
        memset(pdm->dmDeviceName, 0, sizeof pdm->dmDeviceName);
        PdCopyText(pdm->dmDeviceName, 32, printer);
    }
    int index = PaperIndexOf(m, poem, image, poem->nPaperSize);
    pdm->dmOrientation = poem->nOrientation;
    pdm->dmPaperSize = poem->nPaperSize;
    pdm->dmPaperLength = poem->sizPaper.cy;
    pdm->dmPaperWidth = poem->sizPaper.cx;
    // The public scale is fixed at 100; the record's own nScale is not passed on.
    pdm->dmScale = 100;
    pdm->dmCopies = (SHORT)poem->nCopies;
    pdm->dmDefaultSource = poem->nDefaultSource;
    pdm->dmPrintQuality = poem->nResoH;
    // The colour field follows the model and not the record: a record set to grey still reports
    // DMCOLOR_COLOR unless the model's byDmColor is 2.
    pdm->dmColor = (fs && fs->byDmColor == 2) ? DMCOLOR_MONOCHROME : DMCOLOR_COLOR;
    // Both must hold: job control switched on and this process being Excel. UpdateCmnDuplex then
    // gets the model's template as well, otherwise NULL.
    BOOL excel = ExcelJobCtrlOf(m, printer) != 0 && IsExcelProcess();
    UpdateCmnDuplex(fs, pdm, poem, excel ? &m->Template : NULL);
    pdm->dmYResolution = poem->nResoV;
    // Any other nTTFont leaves dmTTOption as it was.
    if (poem->nTTFont == 0)
        pdm->dmTTOption = DMTT_SUBDEV;
    else if (poem->nTTFont == 1)
        pdm->dmTTOption = DMTT_DOWNLOAD;
    // Widens with the sign, so a negative id such as -1 becomes 0xFFFFFFFF. DmMergeDMode casts its
    // row ids to DWORD for the comparison, so ids written here match again on the way back.
    pdm->dmMediaType = (DWORD)(LONG)poem->nMediaType;
    pdm->dmICMMethod = poem->ColorICM.nMethod;
    pdm->dmICMIntent = poem->ColorICM.nIntent;
    WCHAR name[64];
    // The form name is replaced only when the paper has a name. The name is fetched into 64
    // characters and limited to the 32 of dmFormName.
    if (PaperNameAt(m, poem, image, index, name, 64)) {
        memset(pdm->dmFormName, 0, sizeof pdm->dmFormName);
        PdCopyText(pdm->dmFormName, 32, name);
    }
    return 1;
}

// Brings an application's DEVMODE into the private record, then writes the record back to pdmOut.
// Fields are taken only if flagged and inside dmSize, and values the model does not know leave the
// record as it was. With a null input the adjusting steps and the write-back still run. Returns 0
// for a null record, otherwise what DmUpdateCmnDModeArea returns.
int DmMergeDMode(PDMODEL *m, DEVMODEW *pdmOut, OEMDEV *poem, const DEVMODEW *in, LPCWSTR printer,
                 const DEVOPTION *pDevOption)
{
    if (!poem)
        return 0;
    // Without a feature set only the steps that need no model row run.
    const FEATURESET *fs = m->pFeatureSet;
    // A temporary device block that carries just the installed options, because the paper steps
    // take a whole block. It stays zero without pDevOption and is NULL if the allocation fails. It
    // must live until the last DmUpdateCmnDModeArea call and is freed after it.
    DEVDMODE *image = (DEVDMODE *)LocalAlloc(LMEM_FIXED | LMEM_ZEROINIT, sizeof(DEVDMODE));
    if (image && pDevOption)
        memcpy(&image->DevOption, pDevOption, sizeof image->DevOption);
    DWORD fields = in ? FieldsInside(in) : 0;
    if (fields & DM_ORIENTATION)
        if (in->dmOrientation == 1 || in->dmOrientation == 2)
            poem->nOrientation = (BYTE)in->dmOrientation;
    // The paper, media, copies, tray and resolution steps read fs directly, so their bits must be
    // cleared when it is null.
    if (!fs)
        fields &= DM_ORIENTATION | DM_DUPLEX;
    if (fields & DM_PAPERSIZE)
        MergePaper(m, poem, in, image);
    if (fields & DM_MEDIATYPE)
        for (const OPTROW240 *row = fs->pMediaType; row && row->szKeyword[0]; row++)
            if ((DWORD)row->nId == in->dmMediaType) {
                poem->nMediaType = (SHORT)row->nId;
                break;
            }
    if (fields & DM_COPIES) {
        // The upper limit comes first and the floor of 1 last, so the result is at least 1 even
        // for a model whose limit is 0. With a limit of 999, 5000 gives 999 and 0 gives 1.
        LONG c = in->dmCopies < fs->nCopiesMax ? in->dmCopies : fs->nCopiesMax;
        poem->nCopies = (WORD)(c < 1 ? 1 : c);
    }
    if (fields & DM_DEFAULTSOURCE)
        for (const INTRAYITEM *row = fs->pInTray; row && row->szKeyword[0]; row++)
            if (row->nId == in->dmDefaultSource) {
                poem->nDefaultSource = (SHORT)row->nId;
                break;
            }
    if (fields & (DM_PRINTQUALITY | DM_YRESOLUTION))
        MergeResolution(fs, poem, in);
    PrinterByName p(printer);
    const BOOL followsOrient = IsBindingFollowsOrient(fs, poem);
    // For a record that names Excel on a printer with job control on, the incoming duplex value is
    // ignored. The record keeps its own duplex setting, and only its binding is adjusted where it
    // follows the orientation.
    if (p.h && GetExcelJobCtrl(m, p.h) != 0 && AppIsExcel(poem)) {
        if (followsOrient)
            AdjustBindingForOrient(poem);
    } else if (fields & DM_DUPLEX) {
        // Only 2 (long edge) and 3 (short edge) ask for duplex; any other value, 0 included,
        // counts as 1, simplex.
        int d = (in->dmDuplex == 2 || in->dmDuplex == 3) ? in->dmDuplex : 1;
        if (followsOrient) {
            if (d == 1)
                poem->nDuplex = OEMDEV_DUPLEX_SIMPLEX;
            else
                AdjustBindingForOrientation(poem, in->dmOrientation);
        } else if (poem->nDuplex != OEMDEV_DUPLEX_BOOKLET) {
            // Reached only when the record is not set to booklet, which a public duplex value
            // cannot express and would otherwise overwrite. The edge is then settled by the
            // binding step that suits the model.
            poem->nDuplex = (BYTE)(d == 1 ? OEMDEV_DUPLEX_SIMPLEX : OEMDEV_DUPLEX_DUPLEX);
            if (fs && fs->caps.bBindingEdge)
                MergeCmnDuplexFourBind(poem, d);
            else if (d != 1)
                MergeCmnDuplexBinding(fs, poem, d, in->dmOrientation);
        }
    }
    // These steps run even if no field was merged, and they stand before the write-back so that
    // pdmOut shows the adjusted record. The DEVMODE returned may therefore differ from the one
    // passed in.
    ConvertBindingPos(fs, poem);
    AdjustNupLayout(poem);
    AdjustBookletOrder(poem);
    AdjustLayoutMode(fs, poem);
    int r = DmUpdateCmnDModeArea(m, pdmOut, poem, image, printer);
    if (image)
        LocalFree(image);
    return r;
}

// This export and the two after it only supply the module's own model; the Dm functions take the
// model as an argument, so they work for any model.
BOOL Prc_ResetDocDMode(DEVMODEW *pdm, OEMDEV *poem, LPVOID, LPCWSTR pszPrinterName)
{
    return DmResetDocDMode(&PdModule()->Model, pdm, poem, pszPrinterName);
}

int Prc_UpdateCmnDModeArea(DEVMODEW *pdm, OEMDEV *poem, DEVDMODE *pDevDMode, LPVOID, LPCWSTR pszPrinterName)
{
    return DmUpdateCmnDModeArea(&PdModule()->Model, pdm, poem, pDevDMode, pszPrinterName);
}

int Prc_MergeDMode(DEVMODEW *pdmOut, OEMDEV *poem, LPVOID, const DEVMODEW *pdmIn, LPCWSTR pszPrinterName,
                   const DEVOPTION *pDevOption)
{
    return DmMergeDMode(&PdModule()->Model, pdmOut, poem, pdmIn, pszPrinterName, pDevOption);
}

void Prc_NormalizeDMode(DEVMODEW *, OEMDEV *, LPVOID, LPCWSTR)
{
}

// ---- paper geometry --------------------------------------------------------

BOOL GetHalfSheetArea(const PDMODEL *m, LONG id, BOOL bOutput, const OEMDEV *poem, HALFSHEETAREA *pArea)
{
    const FEATURESET *fs = m->pFeatureSet;
    HALFSHEETAREA a;
    memset(&a, 0, sizeof a);
    const PAPERSIZEITEM *row;
    // Custom and form papers have no row of their own, so the row of user-defined paper supplies
    // their margins. A model without that row cannot give an area.
    if (id == OEMDEV_PAPER_USER || IsCustomOrFormPaperId(id)) {
        row = FindPaperRow(fs, OEMDEV_PAPER_USER);
        if (!row)
            return FALSE;
        // User-defined paper reads the sizes kept for it in the record; custom and form papers
        // read the record's current paper. bOutput picks the output side of either pair.
        const SIZE16 &s = id == OEMDEV_PAPER_USER ? (bOutput ? poem->sizOutUserDefPaperMM : poem->sizInUserDefPaperMM)
                                                  : (bOutput ? poem->sizOutPaper : poem->sizPaper);
        // The sheet is halved along its length and the half turned upright: a sheet 2100 wide and
        // 2970 long gives 1485 x 2100.
        a.cx = s.cy / 2;
        a.cy = s.cx;
    } else {
        row = FindPaperRow(fs, id);
        // Of the model's own papers, only rows marked bCustomDefined carry layout values for a
        // half sheet; the others return FALSE.
        if (!row || !row->bCustomDefined)
            return FALSE;
        a.cx = row->nLayoutValues[1];
        a.cy = row->nLayoutValues[2];
    }
    a.left = row->rcPaperMargin.left;
    a.top = row->rcPaperMargin.top;
    a.right = row->rcPaperMargin.right;
    a.bottom = row->rcPaperMargin.bottom;
    memcpy(a.ResMargin, row->PaperResMargin, sizeof a.ResMargin);
    a.rcExtra = row->rcPaperExtra;
    // pArea may be null when a caller only wants to know whether the area exists.
    if (pArea)
        *pArea = a;
    return TRUE;
}

// Answers only when the record puts two pages on a sheet: printer booklet, bLayout or bMusenToji.
// FALSE also means that the paper has no half-sheet area, and CalcFitPaperZoom then goes on with
// the whole sheet.
BOOL GetTwoPageArea(const PDMODEL *m, const OEMDEV *poem, HALFSHEETAREA *pArea)
{
    const FEATURESET *fs = m->pFeatureSet;
    if (!(IsPrinterBooklet(fs, poem) || poem->bLayout || poem->bMusenToji))
        return FALSE;
    LONG out = poem->nOutPaperSize;
    // The same-size and double-size codes are not papers chosen by the user, so the area comes
    // from the record's input side for them.
    BOOL bOutput = out != OEMDEV_OUTSIZE_SAME1 && out != OEMDEV_OUTSIZE_SAME2 && out != OEMDEV_OUTSIZE_DOUBLE;
    return GetHalfSheetArea(m, GetOutPaperId(fs, poem->nPaperSize, out), bOutput, poem, pArea);
}

// The largest percentage at which the printable area of the page fits that of the output. Each
// case below fills out with width and length, and outM with left, top, right and bottom. 100 is
// the answer whenever no zoom can be worked out or none applies.
int CalcFitPaperZoom(const PDMODEL *m, const OEMDEV *poem)
{
    const FEATURESET *fs = m->pFeatureSet;
    LONG in[2], inM[4], out[2], outM[4];
    if (!fs || !GetPaperDimension(m, poem, poem->nPaperSize, FALSE, in, inM))
        return 100;
    LONG code = poem->nOutPaperSize;
    HALFSHEETAREA a;
    if (GetTwoPageArea(m, poem, &a)) {
        // The device puts two pages on the double-size sheet at their size.
        if (code == OEMDEV_OUTSIZE_DOUBLE)
            return 100;
        out[0] = a.cx;
        out[1] = a.cy;
        outM[0] = a.left;
        outM[1] = a.top;
        outM[2] = a.right;
        outM[3] = a.bottom;
    } else if (code == OEMDEV_OUTSIZE_DOUBLE) {
        // The page is printed on the double-size sheet (the renderer's
        // rule): the table's partner of the paper, or a size of the user's
        // turned with its length doubled while the custom range holds it.
        const LONG id = GetOutPaperId(fs, poem->nPaperSize, code);
        const bool own = id == OEMDEV_PAPER_USER || IsCustomOrFormPaperId(id);
        LONG unused[2];
        // An id equal to the input paper means that the table has no double-size partner for it.
        // Sizes of the user's own are exempt, as they keep their id and are doubled by extent.
        if (id == poem->nPaperSize && !own)
            return 100;
        // The extent comes from GetOutPaperExtent; GetPaperDimension is called just for the
        // margins, so its size goes to unused.
        if (!GetOutPaperExtent(fs, poem, out) || !GetPaperDimension(m, poem, id, FALSE, unused, outM))
            return 100;
        if (own && (out[0] < fs->nUserWidthMin || out[0] > fs->nUserWidthMax || out[1] < fs->nUserLengthMin ||
                    out[1] > fs->nUserLengthMax))
            return 100;
    } else if (code == OEMDEV_OUTSIZE_SAME1 || code == OEMDEV_OUTSIZE_SAME2 ||
               !GetPaperDimension(m, poem, code, TRUE, out, outM)) {
        return 100;
    }
    // Differences of two 32-bit values: computed in 64 bits, then scaled
    // by MulDiv's 64-bit product.
    long long ow = (long long)out[0] - outM[2] - outM[0], iw = (long long)in[0] - inM[2] - inM[0];
    long long ol = (long long)out[1] - outM[3] - outM[1], il = (long long)in[1] - inM[3] - inM[1];
    // The bounds keep the casts to LONG below exact; a difference outside them gives 100.
    auto fits = [](long long v) { return v >= -0x7FFFFFFFLL && v <= 0x7FFFFFFFLL; };
    if (!fits(ow) || !fits(iw) || !fits(ol) || !fits(il))
        return 100;
    // Each direction is scaled by itself and the smaller zoom wins, so that both fit. Input 2100 x
    // 2970 and output 1485 x 2100, all margins 50: the width gives 1385 * 100 / 2000, about 69,
    // the length 2000 * 100 / 2870, about 70, so the zoom is 69.
    LONG zw = PdMulDiv((LONG)ow, 100, (LONG)iw), zl = PdMulDiv((LONG)ol, 100, (LONG)il);
    LONG z = zw < zl ? zw : zl;
    // A zoom outside the model's range is not moved to the nearest limit but replaced by 100.
    if (z < fs->nZoomMin || z > fs->nZoomMax)
        return 100;
    return z;
}

// ---- the per-page record pool ------------------------------------------------

void AllocPerPagePool(const PDMODEL *m, DWORD nRules)
{
    const FEATURESET *fs = m ? m->pFeatureSet : NULL;
    for (int l = 0; l < PERPAGE_POOL_LISTS; l++)
        for (int e = 0;; e++) {
            // The model sets how many lines each list has, or 20 when it gives no positive number.
            // The loop also stops at the array's size, so a larger model value cannot run past it.
            LONG lines = (fs && fs->caps.nPPS_LVEditLines > 0) ? fs->caps.nPPS_LVEditLines : 20;
            if (e >= lines || e >= PERPAGE_POOL_ENTRIES)
                break;
            PERPAGEPOOLENTRY &p = s_PerPagePool[l][e];
            // The state is reset on every call, but memory is allocated only where the slot has
            // none, so a repeated call reuses the blocks instead of leaking them.
            p.dwChanged = 0;
            p.nMessages = 0;
            if (!p.hEntry)
                p.hEntry = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, PERPAGE_ENTRY_BYTES);
            // The array keeps the size of the call that made it. A call with a larger rule count
            // needs FreePerPagePool first.
            if (!p.pMessages && nRules)
                p.pMessages = (DWORD *)GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, (SIZE_T)nRules * sizeof(DWORD));
        }
}

void FreePerPagePool(void)
{
    // Walks every slot and not just the model's lines, so it needs no model. Unused slots are zero
    // and are skipped.
    for (auto &list : s_PerPagePool)
        for (PERPAGEPOOLENTRY &p : list) {
            if (p.hEntry)
                GlobalFree(p.hEntry);
            if (p.pMessages)
                GlobalFree((HGLOBAL)p.pMessages);
            // Clearing the slot lets AllocPerPagePool fill it again and makes a second free do
            // nothing.
            memset(&p, 0, sizeof p);
        }
}

// Returns the first entry of list i, or NULL for an index out of range. Entries past the model's
// line count have a null hEntry, so callers must check it before use.
PERPAGEPOOLENTRY *PerPagePoolList(int i)
{
    PdEnsureModel();   // the pool is made with the model
    return (i >= 0 && i < PERPAGE_POOL_LISTS) ? s_PerPagePool[i] : NULL;
}
