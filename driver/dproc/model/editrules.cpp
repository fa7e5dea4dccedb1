// The edit fields' input rules and the document tabs' tool tips.
#include "pdbase.h"
#include "model/editrules.h"
#include "pdtext.h"
#include "res/pdresid.h"
#include <string.h>

namespace {

struct EditKeyDef {
    const char *key;
    LONG id;
};

// The array size is fixed, so a removed row without a lower EDITKEY_ROWS leaves a null key for
// InitEditKeyTable to copy. Order matters too: FindEditRuleIn answers with the first row of a
// control id.
const EditKeyDef kEditKeys[EDITKEY_ROWS] = {
    {"Paper_Name", IDC_NAME_EDIT}, {"UserPaper_Width", IDC_SETTING_WIDTH}, {"UserPaper_Length", IDC_SETTING_LENGTH},
    {"Copies", IDC_COPIES},             {"SecurePrintId", IDC_ID},       {"SecPassword", IDC_SECPASSWORD_EDIT},
    {"BoxFileName", IDC_FILE_NAME}, {"BoxNum", IDC_BOX_NUMBER}, {"BindShift_Front", IDC_UNIT_FRONT_SIDE},
    {"BindShift_Back", IDC_UNIT_BACK_SIDE}, {"ImgShiftPrn_FrontH", IDC_FRONT_SIDE_EDIT},
    {"ImgShiftPrn_FrontV", IDC_FRONT_HORIZONTAL_AMOUNT_EDIT},
    {"ImgShiftPrn_BackH", IDC_BACK_SIDE_EDIT}, {"ImgShiftPrn_BackV", IDC_BACK_HORIZONTAL_AMOUNT_EDIT},
    {"OvlForm_FileName", IDC_EDIT_FILE_NAME},
    {"PBSpinWidth", IDC_SPINE_WIDTH_SHIFT_FIELD}, {"RecipientUserName", IDC_USER_NAME},
    {"RecipientPassword", IDC_RECIPIENTPASSWORD},
    {"DepartmentName", IDC_DEPARTMENTNAME}, {"DepartmentPassword", IDC_PASSWORD},
    {"PerPageEditListName", IDC_THE_LIST_NAME},
    {"PerPageNumber", IDC_PAGE_NUMBERS},      {"PerPageCaption", IDC_CAPTION},      {"WM_String", IDC_WMKSTR},
    {"SaveEasy_Name", IDC_SAVEEASY_NAME_EDIT}, {"SaveEasy_Comment", IDC_COMMENT}, {"DestPrinterName", IDC_IPADDRESS},
    {"EncryptionKey_op", IDC_ENCRYPTION_KEY_EDIT},   {"Prof_FileName", 1543},       {"Prof_ProfName", 1545},
    {"OvlForm_FormName", IDC_OVERLAY_FORM_NAME},   {"TABImageShiftValue", IDC_THE_SHIFT_FIELD},
};

struct TabHintDef {
    const char *section, *key, *hint;
};

// Each row names the section and the key of the tab's caption, then the section whose entries make
// up its hint.
const TabHintDef kTabHints[TABHINT_ROWS] = {
    {"Property_1", "Prop_Basic", "Tab_Prop_Basic"},
    {"Property_2", "Prop_Layout", "Tab_Prop_Layout"},
    {"Property_12", "Prop_Finisher", "Tab_Prop_FinishingPage"},
    {"Property_3", "Prop_CoverPage", "Tab_Prop_CoverPage"},
    {"Property_4", "Prop_WatermarksForms", "Tab_Prop_WatermarksForms"},
    {"Property_6", "Prop_Quality", "Tab_Prop_Quality"},
    {"Property_Other", "Prop_Other", "Tab_Prop_Other"},
    {"Property_13", "Prop_Initialize", "Tab_Prop_Initialize"},
};

// A filter longer than this is no filter of characters: the section is
// damaged.
const DWORD kMaxFilterBytes = 0x10000;

// Also takes a half-read rule: ReadRule allocates it zeroed, so filters it did not reach have null
// pointers and are passed over.
void FreeRule(EDITRULE *r)
{
    if (!r)
        return;
    for (EDITFILTER &f : r->filter)
        if (f.pChars)
            GlobalFree(f.pChars);
    GlobalFree(r);
}

// The rule of the section at dwSection, or null.
EDITRULE *ReadRule(ZPDFILE *pFile, DWORD dwSection)
{
    EDITRULE *r = (EDITRULE *)GlobalAlloc(GPTR, sizeof(EDITRULE));
    if (!r)
        return NULL;
    // Offsets are summed in 64 bits so that a damaged section offset cannot wrap: 0xFFFFFFF0 + 64
    // is 0x100000030 and is refused, where 32 bits would read at 0x30. For a section at 0x1000 the
    // 48-byte head is read at 0x1040 and the first filter at 0x1070.
    unsigned long long at = (unsigned long long)dwSection + 64;
    BOOL ok = at + sizeof r->head <= 0xFFFFFFFFull && ReadZpdBlock(pFile, (DWORD)at, sizeof r->head, &r->head);
    at += sizeof r->head;
    for (int i = 0; ok && i < 4; i++) {
        ZPDEDITFILTER f;
        // The byte count comes from the file, so it is checked against the maximum before anything
        // is allocated by it.
        ok = at + sizeof f <= 0xFFFFFFFFull && ReadZpdBlock(pFile, (DWORD)at, sizeof f, &f) &&
             f.cbChars <= kMaxFilterBytes;
        if (!ok)
            break;
        // Each filter's bytes follow its own header directly, so the position of the next filter
        // is known only after this one has been read.
        at += sizeof f;
        r->filter[i].dwMode = f.dwMode;
        r->filter[i].cbChars = f.cbChars;
        if (f.cbChars) {
            r->filter[i].pChars = (BYTE *)GlobalAlloc(GMEM_FIXED, f.cbChars);
            // The pointer is already in the rule when the read is tried, so FreeRule releases the
            // block if the read fails.
            ok = r->filter[i].pChars && at + f.cbChars <= 0xFFFFFFFFull &&
                 ReadZpdBlock(pFile, (DWORD)at, f.cbChars, r->filter[i].pChars);
        }
        at += f.cbChars;
    }
    // The two 20-byte checks lie back to back after the last filter's bytes; both must fit before
    // either is read.
    ok = ok && at + 2 * sizeof(ZPDEDITCHECK) <= 0xFFFFFFFFull &&
         ReadZpdBlock(pFile, (DWORD)at, sizeof r->typing, &r->typing) &&
         ReadZpdBlock(pFile, (DWORD)(at + sizeof r->typing), sizeof r->length, &r->length);
    // A rule is kept whole or not at all, so callers never meet one with some filters missing.
    if (!ok) {
        FreeRule(r);
        return NULL;
    }
    return r;
}

} // namespace

// Rule pointers are overwritten, not freed, so a table that already holds rules must go through
// FreeEditRules first. The cleared extra row is the end mark on which the other loops stop.
void InitEditKeyTable(EDITKEYROW *pRows)
{
    if (!pRows)
        return;
    memset(pRows, 0, sizeof(EDITKEYROW) * (EDITKEY_ROWS + 1));
    for (int i = 0; i < EDITKEY_ROWS; i++) {
        PdCopyText(pRows[i].szKeyword, sizeof pRows[i].szKeyword, kEditKeys[i].key);
        pRows[i].nCtrlId = kEditKeys[i].id;
    }
}

void LoadEditRules(ZPDFILE *pFile, EDITKEYROW *pRows)
{
    if (!pFile || !pRows)
        return;
    for (EDITKEYROW *row = pRows; row->szKeyword[0]; row++) {
        DWORD s = FindZpdSection(pFile, row->szKeyword);
        // A section that is not found leaves the row as it was, including a rule from an earlier
        // load.
        if (!s)
            continue;
        // The old rule goes before the new one is read, so a failed read leaves the row with null
        // rather than the earlier rule.
        FreeRule(row->pRule);
        row->pRule = ReadRule(pFile, s);
    }
}

void FreeEditRules(EDITKEYROW *pRows)
{
    if (!pRows)
        return;
    for (EDITKEYROW *row = pRows; row->szKeyword[0]; row++) {
        FreeRule(row->pRule);
        // The null lets this run twice and lets LoadEditRules fill the same table again, since the
        // keywords stay.
        row->pRule = NULL;
    }
}

const EDITRULE *FindEditRuleIn(const EDITKEYROW *pRows, LONG nCtrlId)
{
    for (const EDITKEYROW *row = pRows; row && row->szKeyword[0]; row++)
        if (row->nCtrlId == nCtrlId)
            return row->pRule;
    // Null has two meanings for the caller, no row with this id or a row without a rule; the
    // search does not go on past a matching row that has none.
    return NULL;
}

void InitTabHintTable(TABHINTROW *pRows)
{
    if (!pRows)
        return;
    memset(pRows, 0, sizeof(TABHINTROW) * (TABHINT_ROWS + 1));
    for (int i = 0; i < TABHINT_ROWS; i++) {
        PdCopyText(pRows[i].szSection, sizeof pRows[i].szSection, kTabHints[i].section);
        PdCopyText(pRows[i].szKey, sizeof pRows[i].szKey, kTabHints[i].key);
        PdCopyText(pRows[i].szHintSection, sizeof pRows[i].szHintSection, kTabHints[i].hint);
    }
}

// The table must come fresh from InitTabHintTable: hints are appended to what the row holds, so a
// second load over the same rows would add the texts again.
void LoadPropTabHints(ZPDFILE *pFile, TABHINTROW *pRows)
{
    if (!pFile || !pRows)
        return;
    // Captions: the entry of the row's section whose key is the row's key
    // (keys compared over 31 characters).
    for (TABHINTROW *row = pRows; row->szSection[0]; row++) {
        WalkZpdSection(pFile, row->szSection, 32, [&](const ZPDENTRY &e, LPCSTR key) {
            // The callback answers TRUE to go on to the next entry and FALSE to end the walk, here
            // once the caption has been read.
            if (!PdTextEqualI(key, PdTextLen(key, 31), row->szKey, PdTextLen(row->szKey, 31)))
                return TRUE;
            ReadZpdStringW(pFile, e.dwText, row->szCaption, TABHINT_CAPTION_CCH);
            return FALSE;
        });
    }
    // Hints: the non-empty texts of every entry of the hint section.
    for (TABHINTROW *row = pRows; row->szSection[0]; row++) {
        WCHAR *hint = row->szHint;
        WalkZpdSection(pFile, row->szHintSection, 32, [&](const ZPDENTRY &e, LPCSTR) {
            WCHAR text[ZPD_MAX_STRING + 1];
            if (!ReadZpdStringW(pFile, e.dwText, text, ZPD_MAX_STRING + 1) || !text[0])
                return TRUE;
            size_t n = PdTextLen(hint, TABHINT_TEXT_CCH);
            if (n) {
                // Room is needed for CR, LF and the end mark. At 509 characters they take places
                // 509 to 511 and just fit; from 510 on the walk ends and the hint stays as it is.
                if (n + 2 >= TABHINT_TEXT_CCH)
                    return FALSE;
                hint[n++] = '\r';
                hint[n++] = '\n';
                hint[n] = 0;
            }
            // For the first text n is 0, so it starts the hint without a line break before it.
            PdCopyText(hint + n, TABHINT_TEXT_CCH - n, text);
            return TRUE;
        });
    }
}
