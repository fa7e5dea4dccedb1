// The placeholder values: what each name of a command template stands for.
//
// Every name belongs to one source word: the system and job values exist
// only under "API", the settings values only under any other word; a name
// asked for under the wrong word drops its line.  Texts that come from the
// description files go through PutCommandValue; texts that come from
// outside (the document, the user, typed or imported settings, secrets)
// are converted as they stand and marked, so that the expansion makes them
// safe for a PJL line.
#include "jobcmdint.h"
#include "cipher/uicipher.h"
#include "pdtext.h"
#include "pagerange.h"
#include "devmode/finishcodes.h"

#include <stdio.h>
#include <string.h>

namespace {

// Turns a parsed placeholder into bytes in the caller's buffer. GetNamedValue looks the name up in
// kNames, checks the source word and calls the row's function, which reads the job context and its
// settings. A result of 0 drops the whole command line; 1 keeps it, even with an empty value. Word
// and Num write through PutCommandValue, while Outside and the direct users of PutWideValue also
// set bOutside, which GetCommandValue acts on afterwards. Per-page and item values depend on
// nPerPageIndex and nMsItem, which must be set before the expansion.
typedef int (*VALUEFN)(JOBCMDCTX *c, const CMDPLACEHOLDER &ph, CMDVALUEOUT &out);

// kApi and kSettings are enforced by GetNamedValue. kAny switches that check off, and the rows
// built with GATED then make their own.
enum Source { kApi, kSettings, kAny };

// ---- writing values ------------------------------------------------------------

int Word(CMDVALUEOUT &out, const CMDPLACEHOLDER &ph, LPCSTR text)
{
    // PutCommandValue turns double backslashes into CR LF, so this path suits fixed words and
    // description texts, not text a user typed.
    PutCommandValue(text, ph.bUtf8, out.pb, out.cbCap);
    return 1;
}

int Num(CMDVALUEOUT &out, const CMDPLACEHOLDER &ph, LONG v)
{
    // The longest result, -2147483648, takes 12 bytes with its terminator.
    CHAR buf[16];
    snprintf(buf, sizeof buf, "%d", (int)v);
    return Word(out, ph, buf);
}

// An ANSI text from outside: converted as it stands (no backslash rule).
int Outside(CMDVALUEOUT &out, BOOL bUtf8, const CHAR *text, size_t cchMax)
{
    // Set before anything can fail. GetCommandValue replaces control characters and double quotes
    // in a marked value, but only when the value goes out unenciphered.
    out.bOutside = TRUE;
    CHAR tmp[512];
    // cchMax bounds the copy, because the settings fields passed in here may be filled to their
    // last byte without a terminator.
    PdCopyText(tmp, sizeof tmp, text, cchMax);
    if (!bUtf8) {
        // A value that fills the capacity exactly gets no terminator; the reader has to work with
        // the capacity as its limit.
        size_t n = strlen(tmp);
        if (n > out.cbCap)
            n = out.cbCap;
        memcpy(out.pb, tmp, n);
        if (n < out.cbCap)
            out.pb[n] = 0;
        return 1;
    }
    WCHAR wide[512];
    int w = MultiByteToWideChar(GetACP(), 0, tmp, -1, wide, 512);
    // The result of PutWideValue is ignored on purpose: an empty text is a valid empty value here
    // and still returns 1, whereas UserName and JobName drop their line for it.
    if (w > 0)
        PutWideValue(wide, 511, TRUE, out.pb, out.cbCap);
    return 1;
}

// A stored secret deciphered with the stored-password cipher.
int Secret(JOBCMDCTX *c, CMDVALUEOUT &out, const CMDPLACEHOLDER &ph, const BYTE *stored, DWORD cbField, SHORT nLen,
           BOOL bAes)
{
    BYTE buf[512] = {0};
    DWORD len = 0;
    // A stored length outside 1 to cbField gives an empty value and keeps the line. cbField itself
    // must not exceed the 512 bytes of buf.
    if (nLen > 0 && (DWORD)nLen <= cbField) {
        // The whole field is copied, not just nLen bytes, because the deciphering call is told it
        // has cbField bytes to work in.
        memcpy(buf, stored, cbField);
        len = bAes ? DecryptUIStringAes(c->hPrinter, buf, (DWORD)nLen, cbField)
                   : DecryptUIString(c->hPrinter, buf, (DWORD)nLen, cbField);
        // A clear text must be shorter than its field. A length of cbField or more counts as a
        // failure and gives the empty text, which also keeps the terminator below inside buf.
        if (len >= cbField)
            len = 0;
        buf[len] = 0;
    }
    int r = Outside(out, ph.bUtf8, (const CHAR *)buf, len);
    // Done after Outside has taken the text over. SecureZeroMemory is used because a plain memset
    // on a buffer about to go out of scope may be optimised away.
    SecureZeroMemory(buf, sizeof buf);
    return r;
}

// ---- shared look-ups ---------------------------------------------------------

template <class ROW> const ROW *OptionRow(const ROW *rows, LONG id)
{
    if (!rows)
        return NULL;
    // An empty keyword ends the list. Where two rows share an id, the first one wins.
    for (const ROW *r = rows; r->szKeyword[0]; r++)
        if (r->nId == id)
            return r;
    return NULL;
}

// Device text of the row with that id; the end row's empty text, or
// pszMissing, when no row has it.
template <class ROW> LPCSTR OptionText(const ROW *rows, LONG id, LPCSTR pszMissing = "")
{
    // pszMissing stands in for a missing row or a missing list only; a row that is found with an
    // empty text still gives the empty text.
    const ROW *r = OptionRow(rows, id);
    return r ? r->szText : pszMissing;
}

// Finds the description's row for a tray id, or null when there is no list or no such tray.
// Callers differ in what null means: CoverTray drops the line, the per-page lists write an empty
// word.
const TRAYKEYINFO *TrayRow(const JOBCMDCTX *c, LONG id)
{
    if (!c->pTrays)
        return NULL;
    for (const TRAYKEYINFO *t = c->pTrays; t->szKeyword[0]; t++)
        if (t->nTrayId == id)
            return t;
    return NULL;
}

// True only when a feature set exists, so code behind this test may use c->pfs without checking it
// again.
BOOL MediaDetail(const JOBCMDCTX *c) { return c->pfs && c->pfs->caps.bMediaTypeDetail; }

// A mode the staple table does not know comes out as "OFF", the same word as no stapling.
LPCSTR StapleWord(LONG mode)
{
    const STAPLECODE *r = StapleByMode(mode);
    return r ? r->pszModeWord : "OFF";
}

// An automatic binding is first replaced by the edge kept in nAutoBinding. Whatever is then
// neither right nor top is reported as "LEFT", so unknown values end there too.
LPCSTR BindingWord(const JOBCMDCTX *c)
{
    LONG b = c->pOem->nBinding;
    if (b == OEMDEV_BIND_AUTO)
        b = c->nAutoBinding;
    if (IsRightBinding(b))
        return "RIGHT";
    if (IsTopBinding(b))
        return "TOP";
    return "LEFT";
}

// The words run one ahead of the setting: 1 gives "DATE2" and 4 gives "DATE5". 0 and anything out
// of range give "DATE1".
LPCSTR DateWord(LONG d)
{
    static const char *const w[] = {"DATE1", "DATE2", "DATE3", "DATE4", "DATE5"};
    return (d >= 1 && d <= 4) ? w[d] : w[0];
}

// Unlike in DateWord the number is not shifted: 1 gives "TIME1", 2 gives "TIME2", and any other
// value means no time.
LPCSTR TimeWord(LONG t) { return t == 1 ? "TIME1" : t == 2 ? "TIME2" : "OFF"; }

// Null whenever the index does not point into the per-page list, which is also how the functions
// below recognise a template expanded outside such a list.
const JOBPERPAGE *CurrentEntry(const JOBCMDCTX *c)
{
    if (!c->pPerPage || c->nPerPageIndex < 0 || c->nPerPageIndex >= c->nPerPage)
        return NULL;
    return &c->pPerPage[c->nPerPageIndex];
}

// The index is checked against the size of the array, not against nItemCount. The pointer leads
// into the settings, so it must not be freed or kept longer than they live.
const MSAUTHITEM *CurrentItem(const JOBCMDCTX *c)
{
    LONG i = c->nMsItem;
    return (i >= 0 && i < MSAUTH_MAX_ITEMS) ? &c->pOem->MSAuthInput.Item[i] : NULL;
}

// Forces the stored count into 0 to MSAUTH_MAX_ITEMS, so a loop up to it stays inside the Item
// array whatever the settings hold.
LONG ItemCount(const OEMDEV *o)
{
    LONG n = o->MSAuthInput.nItemCount;
    return n < 0 ? 0 : n > MSAUTH_MAX_ITEMS ? MSAUTH_MAX_ITEMS : n;
}

// An item value deciphered (AES form) into text[cb].
void ItemText(JOBCMDCTX *c, const BYTE *stored, DWORD cbField, SHORT nLen, CHAR *text, DWORD cb)
{
    memset(text, 0, cb);
    // The buffer must be at least one byte larger than the field, so that a terminator remains
    // behind the text. If it is not, or if the length is bad, the text stays empty.
    if (nLen <= 0 || (DWORD)nLen > cbField || cbField >= cb)
        return;
    memcpy(text, stored, cbField);
    DWORD len = DecryptUIStringAes(c->hPrinter, (BYTE *)text, (DWORD)nLen, cbField);
    // Clears everything behind the clear text. For a 16-byte field, a result of 5 keeps five
    // characters, while a result of 16 or more counts as failed and clears the whole buffer.
    memset(text + (len < cbField ? len : 0), 0, cb - (len < cbField ? len : 0));
}

// ---- system and job values ---------------------------------------------------

// The text equals an ASCII word exactly (case as written).
bool WideIs(const WCHAR *w, const char *a)
{
    // A shorter w differs at its terminator, so the loop does not read past its end. The final
    // test rejects a longer text that merely begins with the word.
    size_t i = 0;
    for (; a[i]; i++)
        if (w[i] != (WCHAR)(BYTE)a[i])
            return false;
    return w[i] == 0;
}

// Gives the account name the code runs under. If that is the system account or cannot be read, the
// owner of the print job is asked from the spooler instead. If neither yields a name, the line is
// dropped.
int UserName(JOBCMDCTX *c, const CMDPLACEHOLDER &ph, CMDVALUEOUT &out)
{
    out.bOutside = TRUE;
    WCHAR name[260] = {0};
    DWORD cch = 260;
    BOOL ok = GetUserNameW(name, &cch);
    // Exactly these two spellings count as the system account; any other mix of case is taken as a
    // user's name.
    if (!ok || cch == 0 || WideIs(name, "system") || WideIs(name, "SYSTEM")) {
        memset(name, 0, sizeof name);
        // nJobIdKept stands in when the current job id is 0.
        DWORD job = c->nJobId ? c->nJobId : c->nJobIdKept;
        DWORD need = 0;
        // This call has no buffer and is expected to fail; it only reports the size needed.
        GetJobW(c->hPrinter, job, 2, NULL, 0, &need);
        if (need) {
            BYTE *buf = (BYTE *)GlobalAlloc(GPTR, need);
            // The second call can still fail, for example when the job is gone by now. The name
            // then stays empty and the line is dropped.
            if (buf && GetJobW(c->hPrinter, job, 2, buf, need, &need) && ((JOB_INFO_2W *)buf)->pUserName)
                PdCopyText(name, 260, ((JOB_INFO_2W *)buf)->pUserName);
            if (buf)
                GlobalFree(buf);
        }
    }
    return name[0] && PutWideValue(name, 259, ph.bUtf8, out.pb, out.cbCap) ? 1 : 0;
}

int JobName(JOBCMDCTX *c, const CMDPLACEHOLDER &ph, CMDVALUEOUT &out)
{
    out.bOutside = TRUE;
    // PutWideValue returns the number of bytes written, so a document without a name gives 0 and
    // drops its line.
    return PutWideValue(c->pszDocName, 511, ph.bUtf8, out.pb, out.cbCap) ? 1 : 0;
}

int HostName(JOBCMDCTX *c, const CMDPLACEHOLDER &ph, CMDVALUEOUT &out)
{
    // At most 17 characters of the host name are used, and an empty one drops the line.
    out.bOutside = TRUE;
    return PutWideValue(c->pszHostName, 17, ph.bUtf8, out.pb, out.cbCap) ? 1 : 0;
}

// Never drops the line of any template that uses its name, whatever the source word. Empty, below,
// keeps the line and contributes nothing, unless the template carries /OMIT.
int Never(JOBCMDCTX *, const CMDPLACEHOLDER &, CMDVALUEOUT &) { return 0; }
int Empty(JOBCMDCTX *, const CMDPLACEHOLDER &, CMDVALUEOUT &) { return 1; }

int DateStamp(JOBCMDCTX *c, const CMDPLACEHOLDER &ph, CMDVALUEOUT &out)
{
    return Outside(out, ph.bUtf8, c->szDateStamp, 26);
}

int DriverJobId(JOBCMDCTX *c, const CMDPLACEHOLDER &ph, CMDVALUEOUT &out)
{
    // The table lists this name under kSettings, so a template that asks for it with API loses its
    // line, although the similar DateStamp needs exactly that word.
    return Outside(out, ph.bUtf8, c->szDriverJobId, 26);
}

// ---- paper, trays, finishing, colour -------------------------------------------

int OutPaperSize(JOBCMDCTX *c, const CMDPLACEHOLDER &ph, CMDVALUEOUT &out)
{
    // No feature set, no output paper or an unknown id all drop the line; a printer is not sent an
    // empty size.
    const PAPERSIZEITEM *r = c->pfs && c->nOutPaperId ? OptionRow(c->pfs->pPaperSize, c->nOutPaperId) : NULL;
    if (!r)
        return 0;
    CHAR text[136];
    // Full bleed: the size's full-bleed name.
    if (c->pOem->nFullBleed == 1) {
        // The prefix is replaced, not added to: "WIDEA4" becomes "WFBA4", while "A4" becomes
        // "FBA4".
        if (strncmp(r->szText, "WIDE", 4) == 0)
            snprintf(text, sizeof text, "WFB%s", r->szText + 4);
        else
            snprintf(text, sizeof text, "FB%s", r->szText);
    } else {
        PdCopyText(text, sizeof text, r->szText, sizeof r->szText);
    }
    return Word(out, ph, text);
}

DWORD Clamp(DWORD v, DWORD lo, DWORD hi) { return v < lo ? lo : v > hi ? hi : v; }
// Converts tenths of a millimetre to thousandths of an inch; 127 is half the divisor and rounds to
// nearest. 2100 gives (2100000 + 127) / 254 = 8268. The product is formed in 64 bits because it
// would overflow 32 bits for large lengths.
DWORD ToMils(LONG tenths) { return (DWORD)(((LONGLONG)tenths * 1000 + 127) / 254); }

// Writes the width or height of the output sheet, held within the limits of the description.
// Without a feature set the limits are 0 and the largest LONG, so an ordinary size passes
// unchanged.
int CustomSize(JOBCMDCTX *c, const CMDPLACEHOLDER &ph, CMDVALUEOUT &out, bool width, bool inch)
{
    const FEATURESET *fs = c->pfs;
    LONG v = width ? c->cxOutSheet : c->cyOutSheet;
    LONG lo = fs ? (width ? fs->nUserWidthMin : fs->nUserLengthMin) : 0;
    LONG hi = fs ? (width ? fs->nUserWidthMax : fs->nUserLengthMax) : 0x7FFFFFFF;
    // The limits go through the same conversion as the value, so a sheet exactly at a limit gives
    // exactly the converted limit, with no rounding difference.
    DWORD r = inch ? Clamp(ToMils(v), ToMils(lo), ToMils(hi)) : Clamp((DWORD)v, (DWORD)lo, (DWORD)hi);
    CHAR buf[16];
    snprintf(buf, sizeof buf, "%lu", (unsigned long)r);
    return Word(out, ph, buf);
}

int InTray(JOBCMDCTX *c, const CMDPLACEHOLDER &ph, CMDVALUEOUT &out)
{
    // A missing description or an unknown source gives an empty value and keeps the line, whereas
    // CoverTray drops it.
    return Word(out, ph, c->pfs ? OptionText(c->pfs->pInTray, c->pOem->nDefaultSource) : "");
}

// which selects the type (0), weight (1) or colour (2). Descriptions with media detail take it
// from the entry of the current input tray; without detail only the type exists, taken from the
// job's own media type, and weight and colour drop their lines.
int Media(JOBCMDCTX *c, const CMDPLACEHOLDER &ph, CMDVALUEOUT &out, int which)
{
    const OEMDEV *o = c->pOem;
    const PTINFO *m = GetTrayMediaEntry(o, o->nDefaultSource);
    if (which == 0 && !MediaDetail(c))
        return Word(out, ph, c->pfs ? OptionText(c->pfs->pMediaType, o->nMediaType) : "");
    // Also reached when the tray has no media entry, and then the type is dropped too. Behind this
    // test both c->pfs and m are known to be set.
    if (!MediaDetail(c) || !m)
        return 0;
    const FEATURESET *fs = c->pfs;
    if (which == 0)
        return Word(out, ph, OptionText(fs->pMediaType, m->nPaperType2));
    if (which == 1)
        return Word(out, ph, OptionText(fs->pMediaWeight, m->nPaperWeight));
    return Word(out, ph, OptionText(fs->pMediaColor, m->nPaperColor));
}

int OutputTray(JOBCMDCTX *c, const CMDPLACEHOLDER &ph, CMDVALUEOUT &out)
{
    const POPTROW272 rows = c->pfs ? c->pfs->pOutputTray : NULL;
    if (!rows)
        return 0;
    const OPTROW272 *r = rows;
    // Stops at the chosen tray, at the first row with id 0 or at the end row, whichever comes
    // first. A row with id 0 thus serves as the default, and rows behind it can never be chosen.
    while (r->nId != 0 && r->nId != c->pOem->nOutBin && r->szKeyword[0])
        r++;
    return Word(out, ph, r->szText);
}

int PaperArrangement(JOBCMDCTX *c, const CMDPLACEHOLDER &ph, CMDVALUEOUT &out)
{
    // Only a missing list drops the line; a setting without a row in it gives an empty value.
    if (!c->pfs || !c->pfs->pPaperArrangement)
        return 0;
    return Word(out, ph, OptionText(c->pfs->pPaperArrangement, c->pOem->bPaperArrangement));
}

int CoverTray(JOBCMDCTX *c, const CMDPLACEHOLDER &ph, CMDVALUEOUT &out, LONG tray, bool sameAsBody)
{
    // For the front and back cover 0x7FFF means the tray of the body pages. The transparency tray
    // passes false and gets no such translation, so there the number must match a row itself.
    if (sameAsBody && tray == 0x7FFF)
        tray = c->pOem->nDefaultSource;
    const TRAYKEYINFO *t = TrayRow(c, tray);
    return t ? Word(out, ph, t->szText) : 0;
}

// which selects type, weight, colour or, as 3, whether the paper is pre-punched. Unlike CoverTray
// this never drops the line: what cannot be found is written as "NOSET". The tray number is handed
// on untranslated, 0x7FFF included.
int CoverMedia(JOBCMDCTX *c, const CMDPLACEHOLDER &ph, CMDVALUEOUT &out, LONG tray, int which)
{
    const OEMDEV *o = c->pOem;
    const FEATURESET *fs = c->pfs;
    // Answered before the test of fs, because this word needs no option list from the description.
    if (which == 3)
        return Word(out, ph, GetTrayPrePunched(fs, tray, o) ? "ON" : "OFF");
    if (!fs)
        return Word(out, ph, "NOSET");
    if (which == 0)
        return Word(out, ph, OptionText(fs->pMediaType, GetTrayMediaType(fs, tray, o), "NOSET"));
    if (which == 1)
        return Word(out, ph, OptionText(fs->pMediaWeight, GetTrayMediaWeight(fs, tray, o), "NOSET"));
    return Word(out, ph, OptionText(fs->pMediaColor, GetTrayMediaColor(fs, tray, o), "NOSET"));
}

// Builds "tray,type,weight,color" for the perfect-binding cover. Only trays 1 to 8 have media
// settings to look up; for the others the last three words stay "NOSET".
int PBTray(JOBCMDCTX *c, const CMDPLACEHOLDER &ph, CMDVALUEOUT &out)
{
    const OEMDEV *o = c->pOem;
    LONG t = o->nPBCoverTray;
    CHAR tray[16], buf[4 * 130];
    LPCSTR type = "NOSET", weight = "NOSET", color = "NOSET";
    if (t >= 1 && t <= 8) {
        snprintf(tray, sizeof tray, "TRAY%d", (int)t);
        // Trays count from 1 and the array from 0, so tray 1 uses entry 0.
        const PTINFO &m = o->PTInfoEach[t - 1];
        if (c->pfs) {
            type = OptionText(c->pfs->pMediaType, m.nPaperType2, "NOSET");
            weight = OptionText(c->pfs->pMediaWeight, m.nPaperWeight, "NOSET");
            color = OptionText(c->pfs->pMediaColor, m.nPaperColor, "NOSET");
        }
    } else if (t >= 9 && t <= 13) {
        // The second group is numbered from 1 again: 9 gives "PITRAY1" and 13 gives "PITRAY5".
        snprintf(tray, sizeof tray, "PITRAY%d", (int)(t - 8));
    } else if (t >= 14) {
        snprintf(tray, sizeof tray, "PBTRAY");
    } else {
        // No tray chosen: nothing of the trays' media is read.
        snprintf(tray, sizeof tray, "NOSET");
    }
    snprintf(buf, sizeof buf, "%s,%s,%s,%s", tray, type, weight, color);
    return Word(out, ph, buf);
}

// Chapter pages: ascending page numbers, each once, from a page list of
// numbers and ranges ("1,5-7"), moved behind the tab sheets the job's
// per-page list inserts.  Written up to the working capacity; a range
// never makes more numbers than fit.
int Chapter(JOBCMDCTX *c, const CMDPLACEHOLDER &ph, CMDVALUEOUT &out)
{
    // One byte more than the field, which may be full without a terminator.
    CHAR list[sizeof c->pOem->szChapterPage + 1];
    PdCopyText(list, sizeof list, c->pOem->szChapterPage, sizeof c->pOem->szChapterPage);
    CHAR buf[512];
    // The list is built to the smaller of the two sizes, so the renumbering already knows the
    // final limit and Word does not have to cut a page number in half.
    DWORD cap = out.cbCap < sizeof buf ? out.cbCap : (DWORD)sizeof buf;
    // The tab sheets of the per-page list move the pages only when its
    // lines went into this header.
    const bool current = c->bPageListExpanded && c->pPageListEntries;
    RenumberPageListText(current ? c->pPageListEntries : NULL, current ? c->nPageListEntries : 0, list, buf, cap);
    return Word(out, ph, buf);
}

// ---- colour adjustment -----------------------------------------------------------

int Signed(CMDVALUEOUT &out, const CMDPLACEHOLDER &ph, CHAR v) { return Num(out, ph, (LONG)(signed char)v); }

// ---- stamps, numbering, copy protection -------------------------------------------

int Pattern(JOBCMDCTX *c, const CMDPLACEHOLDER &ph, CMDVALUEOUT &out, bool second)
{
    // Builds a fixed list of eight words, filled from the left and padded with "OFF". The second
    // form adds numbering and job id and uses its own time switch. At most six slots are ever
    // filled: stamp, date, time, serial number, numbering and job id.
    const OEMDEV *o = c->pOem;
    LPCSTR slot[8] = {"OFF", "OFF", "OFF", "OFF", "OFF", "OFF", "OFF", "OFF"};
    int k = 0;
    if (o->bStamp) {
        // With a stamp the first slot is taken even when its word is "OFF"; without one, the date
        // moves up to the first place. An arbitrary stamp with date and time gives
        // "ARBITRARY,DATE,TIME,OFF,OFF,OFF,OFF,OFF"; without the stamp it starts "DATE,TIME".
        slot[0] = o->nStampType == 1 ? "ARBITRARY" : o->bCopyProtect ? "FIXED" : "OFF";
        k = 1;
    }
    if (o->bTimeDate) {
        slot[k++] = "DATE";
        // A time is listed only together with a date, never alone.
        if (second ? o->CP_DateTime.bTimeFormat != 0 : o->nTimeFormat != 0)
            slot[k++] = "TIME";
    }
    if (o->bSerialNo)
        slot[k++] = "SERIALNUMBER";
    if (second && o->bDistributionNumber)
        slot[k++] = "NUMBERING";
    if (second && o->bJobNumber)
        slot[k++] = "JOBID";
    CHAR buf[128];
    snprintf(buf, sizeof buf, "%s,%s,%s,%s,%s,%s,%s,%s", slot[0], slot[1], slot[2], slot[3], slot[4], slot[5],
             slot[6], slot[7]);
    return Word(out, ph, buf);
}

// ---- per-page values ------------------------------------------------------------

// The per-page punch value of a punch code.
LPCSTR PunchWord(LONG n)
{
    // A code missing from the punch table reads as no punching.
    const PUNCHCODE *r = PunchByCode(n);
    return r ? r->pszHoles : "OFF";
}

// The tab-paper word of a per-page entry: "TAB", "TAB2" to "TAB15" by the
// list's tab count, else "NONE".
void EntryTabWord(const JOBCMDCTX *c, const JOBPERPAGE *e, CHAR *buf, size_t cb)
{
    snprintf(buf, cb, "NONE");
    if (e->fgUseTabPaper) {
        // An entry that asks for tab paper still gets "NONE" when the list's tab count is 0,
        // negative or above 15.
        if (c->nNumberOfTab == 1)
            snprintf(buf, cb, "TAB");
        else if (c->nNumberOfTab >= 2 && c->nNumberOfTab <= 15)
            snprintf(buf, cb, "TAB%d", (int)c->nNumberOfTab);
    }
}

// The staple word of a per-page entry (255: as the job).
LPCSTR EntryStapleWord(const OEMDEV *o, const JOBPERPAGE *e)
{
    switch (e->nStaple) {
    // Center stapling is tested before ordinary stapling. The job-wide "Staple" value tests them
    // the other way round, so with both switched on the two give different words.
    case 255: return o->bCenterStapleFold ? "CENTER" : o->bStaple ? StapleWord(o->nStapleMode) : "OFF";
    // 1 asks for stapling on this entry itself, so the job's mode is used even when the job's own
    // staple switch is off.
    case 1: return StapleWord(o->nStapleMode);
    default: {
        const STAPLECODE *r = StapleByEntry(e->nStaple);
        return r ? r->pszEntryWord : "OFF";
    }
    }
}

// The punch word of a per-page entry (255: as the job), "OFF" unless the
// description lets per-page entries punch.
LPCSTR EntryPunchWord(const JOBCMDCTX *c, const JOBPERPAGE *e)
{
    const OEMDEV *o = c->pOem;
    if (!c->pfs || !c->pfs->caps.bPPS_HolePunch)
        return "OFF";
    if (e->nHolePunch == 255)
        return o->bPunch ? PunchWord(o->nPunchNum) : "OFF";
    // As with the staple, 1 uses the job's punch setting without looking at the job's punch
    // switch.
    if (e->nHolePunch == 1)
        return PunchWord(o->nPunchNum);
    return "OFF";
}

// Describes the current per-page entry in 13 comma-separated words: sheet, binding, sides, tray,
// media type, weight, colour, pre-punched, tab, staple, punch, staple end and pages. The order is
// fixed by the format string below; media words come from the description's lists.
int PPSParam(JOBCMDCTX *c, const CMDPLACEHOLDER &ph, CMDVALUEOUT &out)
{
    const JOBPERPAGE *e = CurrentEntry(c);
    if (!e)
        return Word(out, ph, "");  // outside a list there is no entry to describe
    const OEMDEV *o = c->pOem;
    LPCSTR sheet = (e->nPrintType >= 1 && e->nPrintType <= 3) ? "PRINT" : "BLANK";
    // Print type 2 is two-sided in any case, 3 follows the job's duplex setting, and the others
    // are one-sided.
    LPCSTR sides = e->nPrintType == 2 ? "ON" : e->nPrintType == 3 ? (o->nDuplex == 1 ? "OFF" : "ON") : "OFF";
    // 0x7FFF means the tray of the job, so it is replaced before the tray's text and media are
    // looked up.
    LONG tray = e->nPaperSource == 0x7FFF ? o->nDefaultSource : e->nPaperSource;
    const TRAYKEYINFO *t = TrayRow(c, tray);
    LPCSTR trayText = t ? t->szText : "";
    // For 1001 and 1002 no media entry is asked for, so their media words stay "NOSET" and the
    // pre-punched word "OFF".
    const PTINFO *m = (tray == 1001 || tray == 1002) ? NULL : GetTrayMediaEntry(o, tray);
    const FEATURESET *fs = c->pfs;
    LPCSTR type = "NOSET", weight = "NOSET", color = "NOSET", punched = "OFF";
    if (m && fs) {
        type = OptionText(fs->pMediaType, m->nPaperType2, "NOSET");
        weight = OptionText(fs->pMediaWeight, m->nPaperWeight, "NOSET");
        color = OptionText(fs->pMediaColor, m->nPaperColor, "NOSET");
    }
    if (m && m->nPaperPrePunched)
        punched = "ON";
    CHAR tab[8];
    EntryTabWord(c, e, tab, sizeof tab);
    LPCSTR staple = EntryStapleWord(o, e);
    LPCSTR punch = EntryPunchWord(c, e);
    // The page text comes from outside: the whole list goes as an outside
    // text (no backslash rule, made safe for the line).
    CHAR pages[24];
    PdCopyText(pages, sizeof pages, e->szPages, sizeof e->szPages);
    CHAR buf[1024];
    // Outside passes the text through a 512-byte buffer, so at most 511 bytes of this list
    // survive, and fewer if the placeholder's capacity is smaller. The pages come last and are
    // what is lost first.
    snprintf(buf, sizeof buf, "%s,%s,%s,%s,%s,%s,%s,%s,%s,%s,%s,%s,%s", sheet, BindingWord(c), sides, trayText, type,
             weight, color, punched, tab, staple, punch, e->fgStapleEnd == 1 ? "END" : "CONT", pages);
    return Outside(out, ph.bUtf8, buf, sizeof buf);
}

// The built-in media table of the per-page commands: media keyword of the
// description's media-type list, then the media, weight, colour and
// second-side words.
struct PpsMediaRow {
    // The initialisers below depend on this order. secondSide is read by PPSMediaPrePrinted alone;
    // the 13-word list does not contain it.
    const char *keyword, *media, *weight, *color, *secondSide;
};
// Each second-side keyword repeats the words of its plain counterpart and differs only in the last
// column. Keywords are unique, so the order of the rows does not matter.
const PpsMediaRow kPpsMedia[] = {
    {"Plain", "PAPER", "NORMAL", "NONE", "OFF"},
    {"Special", "SPECIAL", "NORMAL", "NONE", "OFF"},
    {"Envelope", "ENVELOPE", "NORMAL", "NONE", "OFF"},
    {"Letterhead", "LETTERHEAD", "NORMAL", "NONE", "OFF"},
    {"OHP", "TRANSPARENCY", "NORMAL", "NONE", "OFF"},
    {"SingleSided", "SINGLESIDEDONLY", "NORMAL", "NONE", "OFF"},
    {"PlainPaper2nd", "PAPER", "NORMAL", "NONE", "ON"},
    {"Thick1", "PAPER", "THICK", "NONE", "OFF"},
    {"Thick2", "PAPER", "THICK2", "NONE", "OFF"},
    {"Thick3", "PAPER", "THICK3", "NONE", "OFF"},
    {"Thick4", "PAPER", "THICK4", "NONE", "OFF"},
    {"Thick1_2nd", "PAPER", "THICK", "NONE", "ON"},
    {"Thick2_2nd", "PAPER", "THICK2", "NONE", "ON"},
    {"Thick3_2nd", "PAPER", "THICK3", "NONE", "ON"},
    {"Thick4_2nd", "PAPER", "THICK4", "NONE", "ON"},
    {"Color", "PAPER", "NORMAL", "OTHER", "OFF"},
    {"Thick1Plus", "PAPER", "THICKPLUS", "NONE", "OFF"},
    {"Thick1Plus_2nd", "PAPER", "THICKPLUS", "NONE", "ON"},
};

// The built-in media row of the entry's tray: the first row of the
// description's media-type list with the tray's media type whose keyword
// the built-in table has; null when none.
const PpsMediaRow *PpsMedia(const JOBCMDCTX *c, const JOBPERPAGE *e)
{
    if (!c->pfs || !c->pfs->pMediaType)
        return NULL;
    // The entry's paper source goes in as stored, 0x7FFF included; PPSParam2 translates it only
    // for the tray's text.
    LONG id = GetTrayMediaType(c->pfs, e->nPaperSource, c->pOem);
    for (const OPTROW240 *r = c->pfs->pMediaType; r->szKeyword[0]; r++) {
        // Several rows may carry the same id. The search goes on past one whose keyword the
        // built-in table lacks, so a later row can still supply the media.
        if (r->nId != id)
            continue;
        // The comparison includes the terminator, so "Thick1" does not match "Thick1Plus"; its
        // length limit covers a keyword that fills its field.
        for (const PpsMediaRow &m : kPpsMedia)
            if (strncmp(r->szKeyword, m.keyword, sizeof r->szKeyword) == 0)
                return &m;
    }
    return NULL;
}

// The 13 words of the current per-page entry.
int PPSParam2(JOBCMDCTX *c, const CMDPLACEHOLDER &ph, CMDVALUEOUT &out)
{
    // Same layout as PPSParam, but the media words come from the built-in table instead of the
    // description's texts. Outside a per-page list the value is empty and the line stays.
    const JOBPERPAGE *e = CurrentEntry(c);
    if (!e)
        return Word(out, ph, "");
    const OEMDEV *o = c->pOem;
    const bool print = e->nPrintType >= 1 && e->nPrintType <= 3;
    LPCSTR sides = e->nPrintType == 2 ? "ON" : e->nPrintType == 3 ? (o->nDuplex == 1 ? "OFF" : "ON") : "OFF";
    LONG tray = e->nPaperSource == 0x7FFF ? o->nDefaultSource : e->nPaperSource;
    const TRAYKEYINFO *t = TrayRow(c, tray);
    const PpsMediaRow *m = PpsMedia(c, e);
    CHAR tab[8];
    EntryTabWord(c, e, tab, sizeof tab);
    LPCSTR staple = EntryStapleWord(o, e);
    LPCSTR punch = EntryPunchWord(c, e);
    CHAR pages[24];
    PdCopyText(pages, sizeof pages, e->szPages, sizeof e->szPages);
    CHAR buf[1024];
    // Without a built-in row the media falls back to "PAPER,NORMAL,NONE", where PPSParam would
    // write "NOSET". The eighth word is fixed at "OFF", whatever the tray's pre-punched setting
    // says.
    snprintf(buf, sizeof buf, "%s,%s,%s,%s,%s,%s,%s,%s,%s,%s,%s,%s,%s", print ? "PRINT" : "BLANK", BindingWord(c),
             sides, t ? t->szText : "", m ? m->media : "PAPER", m ? m->weight : "NORMAL", m ? m->color : "NONE",
             "OFF", tab, staple, punch, e->fgStapleEnd == 1 ? "END" : "CONT", pages);
    // The page text may come from the user, so the whole list is marked as outside text and double
    // backslashes in it are left alone.
    return Outside(out, ph.bUtf8, buf, sizeof buf);
}

// The second-side word of the current entry's media.
int PPSMediaPrePrinted(JOBCMDCTX *c, const CMDPLACEHOLDER &ph, CMDVALUEOUT &out)
{
    const JOBPERPAGE *e = CurrentEntry(c);
    // No entry and no built-in row are treated alike and give "OFF".
    const PpsMediaRow *m = e ? PpsMedia(c, e) : NULL;
    return Word(out, ph, m ? m->secondSide : "OFF");
}

int PPSIndex(JOBCMDCTX *c, const CMDPLACEHOLDER &ph, CMDVALUEOUT &out)
{
    // The digits behind the eight letters of "PPSIndex" are an offset counted from 1; none, or 0,
    // means 1. At index 4, "PPSIndex3" gives 4 + 3 = 7.
    DWORD k = ParseUIntA(ph.szName + 8);
    if (k == 0)
        k = 1;
    // Before or outside a list the index is negative and counts as 0, so a plain "PPSIndex" gives
    // 1.
    LONG i = c->nPerPageIndex < 0 ? 0 : c->nPerPageIndex;
    return Num(out, ph, (LONG)(SHORT)(i + (LONG)k));
}

// ---- middle-server answers ------------------------------------------------------

int InpControlType(JOBCMDCTX *c, const CMDPLACEHOLDER &ph, CMDVALUEOUT &out)
{
    // Without a current item the line is dropped here, whereas InpValue and InpDate give an empty
    // value and keep theirs.
    const MSAUTHITEM *it = CurrentItem(c);
    if (!it)
        return 0;
    switch (it->nKind) {
    case MSAUTH_KIND_TEXT: case MSAUTH_KIND_TEXTREC: case MSAUTH_KIND_TEXTREC2: return Word(out, ph, "STRING");
    case MSAUTH_KIND_NUMBER: return Word(out, ph, "NUMERIC");
    case MSAUTH_KIND_BOOL: return Word(out, ph, "TOGGLE");
    case MSAUTH_KIND_SELECT: return Word(out, ph, "STATICSELECT");
    case MSAUTH_KIND_DATETIME: {
        static const char *const w[] = {"DATEANDTIME1", "DATEANDTIME2", "DATEANDTIME3", "DATEANDTIME4"};
        // The sub-kind counts from 1, so 1 gives "DATEANDTIME1". Anything outside 1 to 4 drops the
        // line, as does a kind that has no case in this switch.
        BYTE k = it->Value.DateTime.nSubKind;
        return (k >= 1 && k <= 4) ? Word(out, ph, w[k - 1]) : 0;
    }
    default: return 0;
    }
}

// Date and time fields: 0 year, 1 month, 2 day, 3 hour, 4 minute, 5 zone
// hours, 6 zone minutes.
void DateField(JOBCMDCTX *c, const MSAUTHITEM *it, int f, CHAR *text, DWORD cb)
{
    const MSAUTHDATETIME &d = it->Value.DateTime;
    // The year has a field of its own shape; the other six share one type and are picked from the
    // table below.
    if (f == 0) {
        ItemText(c, d.byYear, sizeof d.byYear, d.nYearLen, text, cb);
        return;
    }
    // The order must match the field numbers: f 1 is the month, at position 0. f has to lie in 0
    // to 6, which the calls from the name table keep to.
    const MSAUTHNUMTEXT *t[] = {&d.Month, &d.Day, &d.Hour, &d.Minute, &d.ZoneHours, &d.ZoneMinutes};
    ItemText(c, t[f - 1]->byText, sizeof t[f - 1]->byText, t[f - 1]->nTextLen, text, cb);
}

// which follows from the placeholder's name: text (0), number (1), toggle (2) or selection (3).
// The item's kind is not compared with it, so the template has to be chosen to suit the item.
int InpValue(JOBCMDCTX *c, const CMDPLACEHOLDER &ph, CMDVALUEOUT &out, int which)
{
    const MSAUTHITEM *it = CurrentItem(c);
    CHAR text[512] = {0}, buf[32];
    int r = 1;
    // Even this empty value is marked as outside text, so it is treated like any other answer.
    if (!it)
        return Outside(out, FALSE, "", 0);
    const MSAUTHVALUE &v = it->Value;
    switch (which) {
    case 0: ItemText(c, v.Text.byText, sizeof v.Text.byText, v.Text.nTextLen, text, sizeof text); break;
    case 1:
        ItemText(c, v.Number.byText, sizeof v.Number.byText, v.Number.nTextLen, text, sizeof text);
        // The number is read and written again, which gives it a plain form: "007" becomes "7".
        snprintf(buf, sizeof buf, "%ld", (long)ParseIntA(text));
        PdCopyText(text, sizeof text, buf);
        break;
    case 2:
        ItemText(c, v.Number.byText, sizeof v.Number.byText, v.Number.nTextLen, text, sizeof text);
        // The stored toggle is a number: 0 becomes "false" and anything else "true".
        PdCopyText(text, sizeof text, ParseUIntA(text) ? "true" : "false");
        break;
    case 3: ItemText(c, v.Select.byText, sizeof v.Select.byText, v.Select.nTextLen, text, sizeof text); break;
    default: break;
    }
    // FALSE keeps the answer in the bytes it was stored in, even if the placeholder asks for UTF8.
    r = Outside(out, FALSE, text, sizeof text);
    SecureZeroMemory(text, sizeof text);
    return r;
}

// Writes one field of a date answer with leading zeros, the year with four digits and the rest
// with two. Only the time zone fields can carry a sign.
int InpDate(JOBCMDCTX *c, const CMDPLACEHOLDER &ph, CMDVALUEOUT &out, int f)
{
    const MSAUTHITEM *it = CurrentItem(c);
    CHAR text[64] = {0}, hour[64] = {0}, buf[16];
    if (!it)
        return Outside(out, FALSE, "", 0);
    DateField(c, it, f, text, sizeof text);
    if (f == 0) {
        snprintf(buf, sizeof buf, "%04lu", (unsigned long)ParseUIntA(text));
    } else if (f == 5) {
        DWORD v = ParseUIntA(text);
        // The digits are read again behind the minus sign, so that the zero goes between them:
        // "-5" is written "-05". A zero gets no sign.
        if (text[0] == '-' && v)
            snprintf(buf, sizeof buf, "-%02lu", (unsigned long)ParseUIntA(text + 1));
        else
            snprintf(buf, sizeof buf, "%02lu", (unsigned long)v);
    } else if (f == 6) {
        // The sign of a time zone is kept with its hours, so they are deciphered as well. With
        // hours "-3" and minutes "30" the result is "-30"; with hours "3" it is "30".
        DateField(c, it, 5, hour, sizeof hour);
        DWORD v = ParseUIntA(text);
        snprintf(buf, sizeof buf, hour[0] == '-' && v ? "-%02lu" : "%02lu", (unsigned long)v);
    } else {
        snprintf(buf, sizeof buf, "%02lu", (unsigned long)ParseUIntA(text));
    }
    (void)ph;
    return Outside(out, FALSE, buf, sizeof buf);
}

// ---- the name table ---------------------------------------------------------------

struct NameRow {
    // Compared exactly, case included, unlike the source word in front of it.
    const char *name;
    Source src;
    // A plain function pointer, so the lambdas in the table must not capture anything; what they
    // need reaches them through the three parameters.
    VALUEFN fn;
};

// Shorthand for the table alone, removed again behind it. It needs a parameter called c, and it
// may follow pOem unchecked because GetNamedValue has tested it.
#define O (c->pOem)
// Wraps one expression as a value function; being variadic, it accepts expressions that contain
// commas. The casts silence warnings where c or ph is not used.
#define V(...) [](JOBCMDCTX *c, const CMDPLACEHOLDER &ph, CMDVALUEOUT &out) -> int { (void)c; (void)ph; return __VA_ARGS__; }
// A gate that is shut gives the empty value before the source word counts.
#define GATED(gate, ...) [](JOBCMDCTX *c, const CMDPLACEHOLDER &ph, CMDVALUEOUT &out) -> int { \
        return !(gate) ? 1 : ph.bApi ? 0 : (__VA_ARGS__); }

// Searched from the top, so the first row with a name counts. The balance rows come in two sets
// whose gates exclude each other: nMatchSettings 0 opens the common values, 1 the separate text
// and photo values. A template can list both sets with /OMIT, and only the lines of the open set
// are written.
const NameRow kNames[] = {
    // the system and the job
    {"UserName", kApi, UserName},
    {"JobName", kApi, JobName},
    {"JobNameCustom", kAny, Never},
    {"DateStamp", kApi, DateStamp},
    {"HostName", kApi, HostName},
    {"DriverJobId", kSettings, DriverJobId},
    {"PPSInsertPage", kAny, Empty},
    // paper and input trays
    {"OutPaperSize", kSettings, OutPaperSize},
    {"CustomPaperWidthM", kSettings, V(CustomSize(c, ph, out, true, false))},
    {"CustomPaperHeightM", kSettings, V(CustomSize(c, ph, out, false, false))},
    {"CustomPaperWidthI", kSettings, V(CustomSize(c, ph, out, true, true))},
    {"CustomPaperHeightI", kSettings, V(CustomSize(c, ph, out, false, true))},
    {"InTray", kSettings, InTray},
    {"MediaType", kSettings, V(Media(c, ph, out, 0))},
    {"MediaWeight", kSettings, V(Media(c, ph, out, 1))},
    {"MediaColor", kSettings, V(Media(c, ph, out, 2))},
    {"OutputTray", kSettings, OutputTray},
    {"PaperArrangement", kSettings, PaperArrangement},
    // covers and transparency interleave
    {"FrontCoverTray", kSettings, V(CoverTray(c, ph, out, O->nFrontCoverTray, true))},
    {"BackCoverTray", kSettings, V(CoverTray(c, ph, out, O->nBackCoverTray, true))},
    {"OHPOpTray", kSettings, V(CoverTray(c, ph, out, O->nOHPTray, false))},
    {"FCTrayMediaType", kSettings, V(CoverMedia(c, ph, out, O->nFrontCoverTray, 0))},
    {"FCTrayMediaWeight", kSettings, V(CoverMedia(c, ph, out, O->nFrontCoverTray, 1))},
    {"FCTrayMediaColor", kSettings, V(CoverMedia(c, ph, out, O->nFrontCoverTray, 2))},
    {"FCTrayMediaPrePunched", kSettings, V(CoverMedia(c, ph, out, O->nFrontCoverTray, 3))},
    {"BCTrayMediaType", kSettings, V(CoverMedia(c, ph, out, O->nBackCoverTray, 0))},
    {"BCTrayMediaWeight", kSettings, V(CoverMedia(c, ph, out, O->nBackCoverTray, 1))},
    {"BCTrayMediaColor", kSettings, V(CoverMedia(c, ph, out, O->nBackCoverTray, 2))},
    {"BCTrayMediaPrePunched", kSettings, V(CoverMedia(c, ph, out, O->nBackCoverTray, 3))},
    // perfect binding and tab image shift (gated before the source word)
    {"PBMode", kAny, GATED(O->bPerfectBinding, Word(out, ph, O->nPBCoverMode == 2 ? "1IN1" : O->nPBCoverMode == 3 ? "2IN1" : O->nPBCoverMode == 4 ? "3IN1" : "BLANK"))},
    {"PBTray", kAny, GATED(O->bPerfectBinding, PBTray(c, ph, out))},
    {"PBDuplex", kAny, GATED(O->bPerfectBinding, Word(out, ph, O->bPBCoverDuplex ? "ON" : "OFF"))},
    {"PBTrim", kAny, GATED(O->bPerfectBinding, Word(out, ph, O->bPBCoverTriming ? "ON" : "OFF"))},
    {"PBSpin", kAny, GATED(O->bPerfectBinding, Num(out, ph, O->nPBSpineWidth))},
    {"TISInfo", kAny, GATED(O->bTabImageShift, Num(out, ph, O->nTabImageShift))},
    // finishing
    {"Duplex", kSettings, V(Word(out, ph, O->nDuplex == 1 ? "OFF" : O->nDuplex == 3 ? (c->pfs && c->pfs->caps.bBookletPrint ? "ON" : "OFF") : "ON"))},
    {"Binding", kSettings, V(Word(out, ph, BindingWord(c)))},
    {"Staple", kSettings, V(Word(out, ph, O->bStaple ? StapleWord(O->nStapleMode) : O->bCenterStapleFold ? "CENTER" : "OFF"))},
    {"HolePunch", kSettings, [](JOBCMDCTX *c, const CMDPLACEHOLDER &ph, CMDVALUEOUT &out) -> int {
         // A missing row covers both cases, punching switched off and a code the table does not
         // know.
         const PUNCHCODE *r = O->bPunch ? PunchByCode(O->nPunchNum) : NULL;
         return Word(out, ph, r ? r->pszHoles : "OFF");
     }},
    {"Chapter", kSettings, Chapter},
    {"DivideFinish", kSettings, V(Num(out, ph, O->nPageLoopNum))},
    {"Copies", kSettings, V(Num(out, ph, (LONG)O->nCopies))},
    // image shift
    {"ImgShiftMFP_FrontH", kSettings, V(Num(out, ph, O->ImgShiftFronSide.byHShift ? O->ImgShiftFronSide.nX : (SHORT)-O->ImgShiftFronSide.nX))},
    {"ImgShiftMFP_FrontV", kSettings, V(Num(out, ph, O->ImgShiftFronSide.byVShift ? O->ImgShiftFronSide.nY : (SHORT)-O->ImgShiftFronSide.nY))},
    {"ImgShiftMFP_FrontI", kSettings, V(Num(out, ph, O->ImgShiftFronSide.nInterval))},
    {"ImgShiftMFP_FrontO", kSettings, V(Num(out, ph, O->ImgShiftFronSide.nOffset))},
    {"ImgShiftMFP_BackH", kSettings, V(Num(out, ph, O->ImgShiftBackSide.byHShift ? O->ImgShiftBackSide.nX : (SHORT)-O->ImgShiftBackSide.nX))},
    {"ImgShiftMFP_BackV", kSettings, V(Num(out, ph, O->ImgShiftBackSide.byVShift ? O->ImgShiftBackSide.nY : (SHORT)-O->ImgShiftBackSide.nY))},
    {"ImgShiftMFP_BackI", kSettings, V(Num(out, ph, O->ImgShiftBackSide.nInterval))},
    {"ImgShiftMFP_BackO", kSettings, V(Num(out, ph, O->ImgShiftBackSide.nOffset))},
    // colour adjustment
    {"ColAdj_Brightness", kSettings, V(Signed(out, ph, O->nMonoBrightness))},
    {"ColAdj_Contrast", kSettings, V(Signed(out, ph, O->nMonoContrast))},
    {"ColAdj_Saturation", kSettings, V(Signed(out, ph, O->ColorAdjustMFP.MatchAll.nSaturation))},
    {"ColAdj_BrightnessText", kSettings, V(Signed(out, ph, O->ColorAdjustMFP.EachText.Match.nBrightness))},
    {"ColAdj_ContrastText", kSettings, V(Signed(out, ph, O->ColorAdjustMFP.EachText.Match.nContrast))},
    {"ColAdj_SaturationText", kSettings, V(Signed(out, ph, O->ColorAdjustMFP.EachText.Match.nSaturation))},
    {"ColAdj_BrightnessPhoto", kSettings, V(Signed(out, ph, O->ColorAdjustMFP.EachPhoto.Match.nBrightness))},
    {"ColAdj_ContrastPhoto", kSettings, V(Signed(out, ph, O->ColorAdjustMFP.EachPhoto.Match.nContrast))},
    {"ColAdj_SaturationPhoto", kSettings, V(Signed(out, ph, O->ColorAdjustMFP.EachPhoto.Match.nSaturation))},
    {"ColAdj_Cyan", kAny, GATED(O->ColorAdjustMFP.nMatchSettings == 0, Signed(out, ph, O->ColorAdjustMFP.BalanceAll.nCyan))},
    {"ColAdj_Magenta", kAny, GATED(O->ColorAdjustMFP.nMatchSettings == 0, Signed(out, ph, O->ColorAdjustMFP.BalanceAll.nMagenta))},
    {"ColAdj_Yellow", kAny, GATED(O->ColorAdjustMFP.nMatchSettings == 0, Signed(out, ph, O->ColorAdjustMFP.BalanceAll.nYellow))},
    {"ColAdj_Black", kAny, GATED(O->ColorAdjustMFP.nMatchSettings == 0, Signed(out, ph, O->ColorAdjustMFP.BalanceAll.nBlack))},
    {"ColAdj_CyanText", kAny, GATED(O->ColorAdjustMFP.nMatchSettings == 1, Signed(out, ph, O->ColorAdjustMFP.EachText.Balance.nCyan))},
    {"ColAdj_MagentaText", kAny, GATED(O->ColorAdjustMFP.nMatchSettings == 1, Signed(out, ph, O->ColorAdjustMFP.EachText.Balance.nMagenta))},
    {"ColAdj_YellowText", kAny, GATED(O->ColorAdjustMFP.nMatchSettings == 1, Signed(out, ph, O->ColorAdjustMFP.EachText.Balance.nYellow))},
    {"ColAdj_BlackText", kAny, GATED(O->ColorAdjustMFP.nMatchSettings == 1, Signed(out, ph, O->ColorAdjustMFP.EachText.Balance.nBlack))},
    {"ColAdj_CyanPhoto", kAny, GATED(O->ColorAdjustMFP.nMatchSettings == 1, Signed(out, ph, O->ColorAdjustMFP.EachPhoto.Balance.nCyan))},
    {"ColAdj_MagentaPhoto", kAny, GATED(O->ColorAdjustMFP.nMatchSettings == 1, Signed(out, ph, O->ColorAdjustMFP.EachPhoto.Balance.nMagenta))},
    {"ColAdj_YellowPhoto", kAny, GATED(O->ColorAdjustMFP.nMatchSettings == 1, Signed(out, ph, O->ColorAdjustMFP.EachPhoto.Balance.nYellow))},
    {"ColAdj_BlackPhoto", kAny, GATED(O->ColorAdjustMFP.nMatchSettings == 1, Signed(out, ph, O->ColorAdjustMFP.EachPhoto.Balance.nBlack))},
    // credentials and accounts
    {"SecurePrintId", kSettings, V(Outside(out, ph.bUtf8, O->szSecurePrintId, sizeof O->szSecurePrintId))},
    {"SecPassword", kSettings, V(Secret(c, out, ph, O->bySecurePrintPass, sizeof O->bySecurePrintPass, O->nSecurePrintPassLen, FALSE))},
    {"BoxNum", kSettings, V(Outside(out, ph.bUtf8, O->szBoxNum, sizeof O->szBoxNum))},
    {"BoxFileName", kSettings, V((out.bOutside = TRUE, PutWideValue(O->szBoxFileName, 31, ph.bUtf8, out.pb, out.cbCap) ? 1 : 0))},
    {"RecipientUserName", kSettings, V((out.bOutside = TRUE, PutWideValue(O->szUserName, 81, ph.bUtf8, out.pb, out.cbCap) ? 1 : 0))},
    {"RecipientPassword", kSettings, V(Secret(c, out, ph, O->byUserPass, sizeof O->byUserPass, O->nUserPassLen, FALSE))},
    {"PublicUser", kSettings, V(Word(out, ph, "Public"))},
    {"DepartmentName", kSettings, V(Outside(out, ph.bUtf8, O->szDepartmentName, sizeof O->szDepartmentName))},
    {"DepartmentPassword", kSettings, V(Secret(c, out, ph, O->byDepartmentPass, sizeof O->byDepartmentPass, O->nDepartmentPassLen, FALSE))},
    {"EmailAddress", kSettings, V(Outside(out, ph.bUtf8, O->szEmailAddress, sizeof O->szEmailAddress))},
    {"AccessNumber", kSettings, V(Outside(out, ph.bUtf8, O->szAccessNumber, sizeof O->szAccessNumber))},
    {"ServerSetting", kSettings, V(Num(out, ph, O->nServerSetting))},
    {"TreeDomainName", kSettings, V(Outside(out, ph.bUtf8, O->szTreeDomainName, sizeof O->szTreeDomainName))},
    {"ExpenseCode", kSettings, V(Outside(out, ph.bUtf8, O->szExpenseCode, sizeof O->szExpenseCode))},
    {"ExpenseCodePassword", kSettings, V(Secret(c, out, ph, O->byExpenseCodePass, sizeof O->byExpenseCodePass, O->nExpenseCodePassLen, FALSE))},
    // middle-server answers (never converted)
    {"InpControlCount", kSettings, [](JOBCMDCTX *c, const CMDPLACEHOLDER &ph, CMDVALUEOUT &out) -> int {
         LONG n = 0;
         // Static items only show something and take no answer, so they are left out. The
         // comparison adds 1 or 0: five items with two static ones give 3.
         for (LONG i = 0; i < ItemCount(O); i++)
             n += O->MSAuthInput.Item[i].nKind != MSAUTH_KIND_STATIC;
         CHAR b[16];
         snprintf(b, sizeof b, "%d", (int)n);
         (void)ph;
         // An empty placeholder leaves bUtf8 off, so the number is written without conversion,
         // like the other answers.
         return Word(out, CMDPLACEHOLDER{}, b);
     }},
    {"InpControlNumber", kSettings, V(Num(out, CMDPLACEHOLDER{}, c->nMsItem + 1))},
    {"InpControlID", kSettings, V(CurrentItem(c) ? Outside(out, FALSE, CurrentItem(c)->szControlId, 32) : 1)},
    {"InpControlType", kSettings, InpControlType},
    {"InpStringValue", kSettings, V(InpValue(c, ph, out, 0))},
    {"InpNumericValue", kSettings, V(InpValue(c, ph, out, 1))},
    {"InpToggleValue", kSettings, V(InpValue(c, ph, out, 2))},
    {"InpSelectionID", kSettings, V(InpValue(c, ph, out, 3))},
    {"InpDateTimeYear", kSettings, V(InpDate(c, ph, out, 0))},
    {"InpDateTimeMonth", kSettings, V(InpDate(c, ph, out, 1))},
    {"InpDateTimeDay", kSettings, V(InpDate(c, ph, out, 2))},
    {"InpDateTimeHour", kSettings, V(InpDate(c, ph, out, 3))},
    {"InpDateTimeMinute", kSettings, V(InpDate(c, ph, out, 4))},
    {"InpDateTimeTZHour", kSettings, V(InpDate(c, ph, out, 5))},
    {"InpDateTimeTZMinute", kSettings, V(InpDate(c, ph, out, 6))},
    {"InterimScreenID", kSettings, V(Outside(out, FALSE, O->MSAuthInput.szInterimScreenId, sizeof O->MSAuthInput.szInterimScreenId))},
    // date stamp, page stamp, numbering, header and footer
    {"DateStampType", kSettings, V(Word(out, ph, "TYPE1"))},
    {"DPE_DateTimeDate", kSettings, V(O->DateTimePageNo.bDateTime ? Word(out, ph, DateWord(O->DPE_DateTime.wDateFormat)) : 0)},
    {"DPE_DateTimeTime", kSettings, V(O->DateTimePageNo.bDateTime ? Word(out, ph, TimeWord(O->DPE_DateTime.bTimeFormat ? O->DPE_DateTime.wTimeFormat : 0)) : 0)},
    {"PageStampStartPage", kSettings, V(Num(out, ph, O->nPageStampStartPage))},
    {"PageStampStartNumber", kSettings, V(Num(out, ph, O->nPageStampStartNum))},
    {"DPE_PageNumStartPage", kSettings, V(Num(out, ph, O->DateTimePageNo.nPN_StartPage))},
    {"DPE_PageNumStartNum", kSettings, V(Num(out, ph, O->DateTimePageNo.nPN_StartNum))},
    {"NumberingDensity", kSettings, V(Num(out, ph, (BYTE)O->nNumberingDensity))},
    {"NumberingColor", kSettings, V(Word(out, ph, O->nNumberingColor == 1 ? "RED" : O->nNumberingColor == 2 ? "BLUE" : "BLACK"))},
    {"NumberingStartNumber", kSettings, V(Num(out, ph, O->nNumberingStartNum))},
    {"StartNumber", kSettings, V(Num(out, ph, O->dwStartNumber))},
    {"HFE_SelectDevSetting", kSettings, V(Num(out, ph, O->nHFE_DevSetting))},
    {"HFE_HeadStartNum", kSettings, V(Num(out, ph, O->dwHFE_StartNumber))},
    {"HFE_FootStartNum", kSettings, V(Num(out, ph, O->dwHFE_StartNumber))},
    // copy protection
    {"CP_Pattern", kSettings, V(Pattern(c, ph, out, false))},
    {"CP_Pattern2", kSettings, V(Pattern(c, ph, out, true))},
    {"CP_PatIdx", kSettings, [](JOBCMDCTX *c, const CMDPLACEHOLDER &ph, CMDVALUEOUT &out) -> int {
         // The index needs both copy protection and the stamp; otherwise it is 0. Stamp type 1
         // takes the recorded stamp's number, other types the fixed one's.
         LONG i = (O->bCopyProtect && O->bStamp) ? (O->nStampType == 1 ? O->nRecordStamp : O->nFixedStamp) : 0;
         CHAR b[40];
         // Eight numbers to go with the eight words of the pattern lists. Only the stamp, in the
         // first place, has an index, so the rest are 0.
         snprintf(b, sizeof b, "%d,0,0,0,0,0,0,0", (int)i);
         return Word(out, ph, b);
     }},
    {"CP_Date", kSettings, V(O->bTimeDate ? Word(out, ph, DateWord(O->nDateFormat)) : 0)},
    {"CP_Date2", kSettings, V(O->bTimeDate ? Word(out, ph, DateWord(O->CP_DateTime.wDateFormat)) : 0)},
    {"CP_Time", kSettings, V(O->bTimeDate ? Word(out, ph, TimeWord(O->nTimeFormat)) : 0)},
    {"CP_Time2", kSettings, V(O->bTimeDate ? Word(out, ph, O->CP_DateTime.bTimeFormat ? TimeWord(O->CP_DateTime.wTimeFormat) : "OFF") : 0)},
    {"CP_PatSize", kSettings, V(Word(out, ph, O->nPatternSize == 1 ? "NORMAL" : O->nPatternSize == 3 ? "LARGE" : "SMALL"))},
    {"CP_Effect", kSettings, V(Word(out, ph, O->nPattern == 1 ? "EFFECT2" : "EFFECT1"))},
    {"CP_Composition", kSettings, V(Word(out, ph, (O->bCompositeMethod ? O->nCPE_CP_Placement : O->nCPE_SS_Placement) == 1 ? "COMPOSITION2" : "COMPOSITION1"))},
    {"CP_Color", kSettings, [](JOBCMDCTX *c, const CMDPLACEHOLDER &ph, CMDVALUEOUT &out) -> int {
         // bCompositeMethod decides which of two parallel groups of settings applies; density and
         // composition follow the same switch.
         LONG v = O->bCompositeMethod ? O->nCPE_CP_Color : O->nCPE_SS_Color;
         return Word(out, ph, v == 6 ? "MAGENTA" : v == 7 ? "CYAN" : "BLACK");
     }},
    {"CP_Density", kSettings, [](JOBCMDCTX *c, const CMDPLACEHOLDER &ph, CMDVALUEOUT &out) -> int {
         // Only -1 and 1 have words of their own; other values count as normal density.
         LONG v = O->bCompositeMethod ? O->nCPE_CP_Density : O->nCPE_SS_Density;
         return Word(out, ph, v == -1 ? "DENSITYL1" : v == 1 ? "DENSITYD1" : "DENSITYN");
     }},
    {"CP_Contrast", kSettings, [](JOBCMDCTX *c, const CMDPLACEHOLDER &ph, CMDVALUEOUT &out) -> int {
         // Contrast has a setting only for the composite method; the other one always gives the
         // neutral word.
         LONG v = O->bCompositeMethod ? O->nCPE_CP_Contrast : 0;
         static const char *const w[] = {"CONTRASTM2", "CONTRASTM1", "CONTRASTN", "CONTRASTP1", "CONTRASTP2"};
         // Adding 2 moves the range -2 to 2 onto the positions 0 to 4: -2 gives "CONTRASTM2", 0
         // gives "CONTRASTN". Values outside are neutral.
         return Word(out, ph, (v >= -2 && v <= 2) ? w[v + 2] : "CONTRASTN");
     }},
    {"CP_Angle", kSettings, V(Word(out, ph, O->nAngle == 0 ? "45" : O->nAngle == 2 ? "315" : "0"))},
    // per-page values
    {"PPSParam", kSettings, PPSParam},
    {"PPSParam2", kSettings, PPSParam2},
    {"PPSMediaPrePrinted", kSettings, PPSMediaPrePrinted},
};

#undef V
#undef GATED
#undef O

} // namespace

// Returns the number of bytes written; 0 means nothing was written, and callers use that to drop a
// line. It does not mark the value as outside text, so callers that need the mark set bOutside
// themselves.
DWORD PutWideValue(const WCHAR *psz, size_t cchMax, BOOL bUtf8, BYTE *pDst, DWORD cbCap)
{
    if (!pDst || cbCap == 0)
        return 0;
    // Makes the value empty first, so an early return leaves no earlier text behind.
    pDst[0] = 0;
    WCHAR w[512];
    size_t n = PdCopyText(w, 512, psz, cchMax);
    if (n == 0)
        return 0;
    // Converted whole, then cut to the capacity (a multi-byte sequence may
    // be cut).
    char tmp[512 * 3 + 1];
    // The length is given without the terminator, so got counts text bytes only. Three bytes for
    // each UTF-16 unit are enough for UTF-8, as a surrogate pair takes four for two units.
    int got = WideCharToMultiByte(bUtf8 ? CP_UTF8 : GetACP(), 0, w, (int)n, tmp, (int)sizeof tmp - 1, NULL, NULL);
    if (got <= 0)
        return 0;
    DWORD len = (DWORD)got < cbCap ? (DWORD)got : cbCap;
    memcpy(pDst, tmp, len);
    // A value that fills the capacity has no terminator, so the returned length must be used.
    if (len < cbCap)
        pDst[len] = 0;
    return len;
}

int GetNamedValue(JOBCMDCTX *pCtx, const CMDPLACEHOLDER &ph, CMDVALUEOUT &out)
{
    // Without settings each name gives the empty value and keeps its line. This is also the one
    // check of pOem, on which the value functions rely.
    if (!pCtx || !pCtx->pOem)
        return 1;
    // Compared by its first eight letters, because an offset may follow the name; the exact
    // comparison of the table would not find "PPSIndex2". The source check is made here because
    // the table is bypassed.
    if (strncmp(ph.szName, "PPSIndex", 8) == 0)
        return ph.bApi ? 0 : PPSIndex(pCtx, ph, out);
    for (const NameRow &r : kNames) {
        if (strcmp(r.name, ph.szName) != 0)
            continue;
        // The wrong source word drops the line, while an unknown name only leaves its value empty.
        if ((r.src == kApi && !ph.bApi) || (r.src == kSettings && ph.bApi))
            return 0;
        return r.fn(pCtx, ph, out);
    }
    return 1;  // a name nobody knows: the empty value
}
