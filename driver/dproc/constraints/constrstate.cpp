// Control states, stop icons, option availability and the built-in checks
// of the constraint check.
#include "pdbase.h"
#include "constraints/constrint.h"
#include "model/uistart.h"
#include "devmode/sheetrules.h"
#include "devmode/finishcodes.h"
#include "feature/optiontable.h"
#include "ui/pagehelp.h"
#include "system/sysquery.h"
#include "res/pdresid.h"
#include "pdmodule.h"
#include "pdtext.h"
#include <string.h>
#include <initializer_list>

namespace {

// Null without a model; the callers test the result before they read the capabilities.
const FEATURESET *Fs(const CONSTRCALL *c)
{
    return c->pModel ? c->pModel->pFeatureSet : NULL;
}

// Tells the reserved position values, which name no single option, from real indexes into an
// option table. ApplyCtrlEnable switches a whole radio group for them.
BOOL IsSpecialPos(LONG pos)
{
    return pos == (LONG)CONSTR_VAL_DEFAULTPAPER || (pos >= (LONG)CONSTR_VAL_EMPTYSET && pos <= (LONG)CONSTR_VAL_NONE);
}

// Casts each unit to CHAR without a code page, which keeps plain ASCII keywords intact. The output
// needs room for 32 characters: at most 31 and the terminator.
void NarrowKey(CHAR *out, const WCHAR *in)
{
    int n = 0;
    for (; n < 31 && in[n]; n++)
        out[n] = (CHAR)in[n];
    out[n] = 0;
}

// Ids of zero or below stand for no control and are skipped. The last argument tells the host
// whether this is the control the check was called for.
void EnableCtrl(CONSTRCALL *c, LONG id, BOOL bEnable)
{
    if (id <= 0)
        return;
    c->pHost->pfnEnable(c->pHost->pHost, id, bEnable, id == c->nCtrlId);
}

// The row that shows option keyword opt of the radio group of row.
LONG RadioRowOf(const CTRLTABLE *t, const CTRLITEM &row, const CHAR *opt)
{
    for (LONG i = 0; i < t->nRows; i++) {
        const CTRLITEM &o = t->pRows[i];
        // The whole keyword field is compared, including the bytes behind its terminator, so rows
        // of one group must hold identical fields.
        if (o.nKind != CTRL_RADIO || memcmp(o.szKeyword, row.szKeyword, sizeof o.szKeyword) != 0)
            continue;
        CHAR k[32];
        NarrowKey(k, o.szOption);
        if (PdNameEqualI(k, opt))
            return i;
    }
    return -1;
}

} // namespace

// A rule whose subject names a value has its last condition left out of the state evaluation: 3
// conditions count as 2. A rule without conditions stays at 0.
LONG StateCondCount(const CONSTRCALL *c, LONG nRule)
{
    const CONSTRRULE &rule = c->rules->pRules[nRule];
    LONG n = rule.nConds;
    if (rule.subject.szValue[0] && n > 0)
        n--;
    return n;
}

// The return value says whether the evaluation could be completed, *pTruth whether the rule holds.
// Callers have to test both, since *pTruth means nothing after FALSE.
BOOL EvaluateStateRule(CONSTRCALL *c, LONG nRule, LONG nCount, BOOL *pTruth)
{
    if (c->rules->pRules[nRule].nType == CONSTR_RULE_PERPAGE && HasPerPageCond(c, nRule))
        return EvaluatePerPageRule(c, nRule, nCount, pTruth);
    return EvaluateRule(&c->ev, nRule, nCount, FALSE, NULL, pTruth) == CONSTR_EVAL_DONE;
}

// Passes the row's stored bDisabled on to the controls on screen and evaluates no rule itself.
// ComputeCtrlStates is what sets bDisabled, so it has to run before this for a fresh state.
void ApplyCtrlEnable(CONSTRCALL *c, LONG nRow, LONG nPos)
{
    if (nRow < 0 || nRow >= c->t->nRows)
        return;
    const CTRLITEM &row = c->t->pRows[nRow];
    const BOOL enable = !row.bDisabled;
    if (row.nKind != CTRL_RADIO) {
        EnableCtrl(c, row.nCtrlId, enable);
    } else if (IsSpecialPos(nPos)) {
        // A reserved position picks out no button, so each radio button with the row's keyword
        // gets the state.
        for (LONG i = 0; i < c->t->nRows; i++) {
            const CTRLITEM &o = c->t->pRows[i];
            if (o.nKind == CTRL_RADIO && memcmp(o.szKeyword, row.szKeyword, sizeof o.szKeyword) == 0)
                EnableCtrl(c, o.nCtrlId, enable);
        }
    } else if (row.pOptions && row.cbOptionRow && nPos >= 0) {
        // Option rows are read as raw bytes with the row's own stride: with a stride of 100,
        // position 2 starts at byte 200 and its keyword at szKeyword's offset from there. nPos has
        // to lie within the option table.
        CHAR opt[33];
        PdCopyText(opt, sizeof opt,
                   (const CHAR *)(row.pOptions + (SIZE_T)row.cbOptionRow * (SIZE_T)nPos + offsetof(OPTIONITEM, szKeyword)),
                   32);
        LONG target = RadioRowOf(c->t, row, opt);
        if (target >= 0)
            EnableCtrl(c, c->t->pRows[target].nCtrlId, enable);
    }
    // Dependent controls follow the row in all three cases above. Their list ends at the first
    // zero id or after 10 entries.
    for (int k = 0; k < 10 && row.nSubCtrlId[k]; k++)
        EnableCtrl(c, row.nSubCtrlId[k], enable);
}

// Runs the actions in their stored order. The three outputs are written only by an EVALUATE
// action, so the caller has to preset them. FALSE means that an evaluation could not be completed;
// actions ahead of it have already taken effect.
BOOL RunRuleActions(CONSTRCALL *c, LONG nRule, LONG nSubjectRow, LONG nPos, BOOL *pEvaluated, BOOL *pTruth,
                    LONG *pFirstRow)
{
    const CONSTRRULE &rule = c->rules->pRules[nRule];
    for (BYTE a = 0; a < rule.nActions; a++) {
        switch (rule.pActions[a].nAction) {
        case CONSTR_ACT_DISABLE:
            ApplyCtrlEnable(c, nSubjectRow, nPos);
            break;
        case CONSTR_ACT_EVALUATE: {
            BOOL truth = FALSE;
            LONG first = -1;
            // All conditions count here, unlike in the state evaluation, which may leave the last
            // one out through StateCondCount.
            if (EvaluateRule(&c->ev, nRule, rule.nConds, FALSE, &first, &truth) != CONSTR_EVAL_DONE)
                return FALSE;
            if (pEvaluated)
                *pEvaluated = TRUE;
            if (pTruth)
                *pTruth = truth;
            if (pFirstRow)
                *pFirstRow = first;
            break;
        }
        // Stop icon actions fall through to here; ComputeCtrlStates and BuildStopIconTips deal
        // with them.
        default:
            break;
        }
    }
    return TRUE;
}

// Works in three passes: clear the dialog's icons, collect the outcome of the rules in temporary
// flags, then write the flags to rows and icons. It has to run before BuildStopIconTips, which
// adds text only to icons already shown and relies on the tips being emptied here.
void ComputeCtrlStates(CONSTRCALL *c)
{
    STOPICONINFO *icons = c->pHost->pfnIcons(c->pHost->pHost);
    // The icon array ends at a zero control id. Icons of other dialogs keep their state and tip.
    for (STOPICONINFO *s = icons; s && s->nCtrlId; s++)
        if (CtrlInDialog(c, s->nCtrlId)) {
            s->bShown = 0;
            s->nHeader = 0;
            s->nTipRows = 0;
            s->szTip[0] = 0;
        }
    const LONG n = c->t->nRows;
    BYTE *flags = (BYTE *)LocalAlloc(LPTR, (SIZE_T)n * 2 + 2);
    LONG *rows = (LONG *)LocalAlloc(LPTR, sizeof(LONG) * ((SIZE_T)n + 1));
    // Without memory the rows keep the states of an earlier pass, while the icons stay cleared.
    if (!flags || !rows) {
        if (flags)
            LocalFree(flags);
        if (rows)
            LocalFree(rows);
        return;
    }
    // One zeroed block serves both flag arrays: with 3 rows, bytes 0 to 2 are the disable flags
    // and bytes 3 to 5 the stop flags. The 2 extra bytes keep the size above zero for an empty
    // table.
    BYTE *disable = flags, *stop = flags + n;
    LONG nRows = 0;
    CHAR optKw[33] = {0};
    // When the call names a device option, its keyword is looked up here; further down, only rows
    // with that keyword can receive a disable or stop flag.
    if (c->nOptionId >= 0 && c->pModel) {
        for (const DEVOPTIONITEM *o = c->pModel->pDevOptionTable; o && o->szKeyword[0]; o++)
            if (o->nIndex == c->nOptionId) {
                PdCopyText(optKw, sizeof optKw, o->szKeyword, 32);
                break;
            }
    }
    // Prohibit rules are left out because they concern single options of a control, not the
    // control as a whole. Their tips come from BuildStopIconTips.
    for (DWORD type : {(DWORD)CONSTR_RULE_DEPEND, (DWORD)CONSTR_RULE_PERPAGE}) {
        const CONSTRGROUP *g = RuleGroup(c, type);
        for (LONG k = 0; g && k < g->nRules; k++) {
            const LONG r = g->pRules[k];
            const CONSTRRULE &rule = c->rules->pRules[r];
            BOOL wanted = FALSE;
            // Rules with neither action are dropped before the subject is looked up and the
            // conditions are evaluated.
            for (BYTE a = 0; a < rule.nActions; a++)
                wanted |= rule.pActions[a].nAction == CONSTR_ACT_DISABLE || rule.pActions[a].nAction == CONSTR_ACT_STOPICON;
            if (!wanted)
                continue;
            const LONG s = GetSubjectCtrlRow(c->index, c->t, c->bDevSheet, r);
            if (s < 0 || !CtrlInDialog(c, c->t->pRows[s].nCtrlId))
                continue;
            // The row is listed before the rule's outcome is known, so that a row whose rules no
            // longer hold is written back as enabled. Listing it once keeps nRows within the
            // table's row count.
            LONG i = 0;
            while (i < nRows && rows[i] != s)
                i++;
            if (i == nRows)
                rows[nRows++] = s;
            BOOL truth = FALSE;
            if (!EvaluateStateRule(c, r, StateCondCount(c, r), &truth) || !truth)
                continue;
            // This comparison is case-sensitive, unlike the PdNameEqualI used for radio options.
            if (optKw[0]) {
                CHAR kw[32];
                NarrowKey(kw, c->t->pRows[s].szKeyword);
                if (strcmp(kw, optKw) != 0)
                    continue;
            }
            // Flags are only ever set: one rule that holds is enough, and a later rule that fails
            // does not undo it.
            for (BYTE a = 0; a < rule.nActions; a++) {
                if (rule.pActions[a].nAction == CONSTR_ACT_DISABLE)
                    disable[s] = 1;
                if (rule.pActions[a].nAction == CONSTR_ACT_STOPICON)
                    stop[s] = 1;
            }
        }
    }
    // Rows may share an icon (a check box and the list it switches on): it
    // shows while a rule holds for any of them.
    for (LONG i = 0; i < nRows; i++) {
        CTRLITEM &row = c->t->pRows[rows[i]];
        row.bDisabled = disable[rows[i]];
        // Records which dialog the state was worked out for.
        row.nStateDlgId = c->nDlgId;
        // The icon is only switched on here, since clearing it for one row would hide it for
        // another row that shares it. The clearing was done for the whole dialog at the start.
        for (STOPICONINFO *s = icons; s && s->nCtrlId; s++)
            if (row.nIconCtrlId && s->nCtrlId == row.nIconCtrlId && stop[rows[i]])
                s->bShown = 1;
    }
    LocalFree(flags);
    LocalFree(rows);
}

// ---- tips -----------------------------------------------------------------------------

namespace {

// Appends a message row to a stop icon's tip: the header row first.
void AppendIconTipRow(CONSTRCALL *c, STOPICONINFO *s, LONG nRow)
{
    // Two rules that give the same message add it once. The list remembers 20 rows while nTipRows
    // counts on beyond that, which is why the loop is bounded by both.
    for (LONG i = 0; i < s->nTipRows && i < 20; i++)
        if (s->aTipRows[i] == nRow)
            return;
    if (s->nTipRows < 20)
        s->aTipRows[s->nTipRows] = nRow;
    s->nTipRows++;
    WCHAR row[MSGTABLE_ROW_CCH];
    CopyMessageRow(c->pUi, MSGTABLE_TOOLTIP, nRow, row, MSGTABLE_ROW_CCH);
    // An empty tip starts with tooltip row 1 as its header, and the message is copied directly
    // behind it into the space that remains. Later messages are added as lines of their own.
    if (!s->szTip[0]) {
        WCHAR head[MSGTABLE_ROW_CCH];
        CopyMessageRow(c->pUi, MSGTABLE_TOOLTIP, 1, head, MSGTABLE_ROW_CCH);
        ConvNewlineMark(head);
        PdCopyText(s->szTip, CONSTR_TIP_CCH, head);
        size_t n = PdTextLen(s->szTip, CONSTR_TIP_CCH);
        PdCopyText(s->szTip + n, CONSTR_TIP_CCH - n, row);
        // Bit 1 marks the header written here; ShowBuiltinIcon uses bit 2 for its own, so the two
        // do not block each other.
        s->nHeader |= 1;
    } else {
        AppendTextLine(s->szTip, CONSTR_TIP_CCH, row);
    }
}

// Keeps one tip for each pair of control and option value. A second message for the same pair
// becomes a further line of that tip instead of a second node.
void AppendItemTip(CONSTRCALL *c, LONG nCtrlId, LONG nValue, LONG nRow)
{
    ITEMTIPNODE **head = c->pHost->pfnItemTips(c->pHost->pHost);
    if (!head)
        return;
    ITEMTIPNODE *node = *head;
    while (node && !(node->nCtrlId == nCtrlId && node->nValue == nValue))
        node = node->pNext;
    if (!node) {
        node = (ITEMTIPNODE *)LocalAlloc(LPTR, sizeof(ITEMTIPNODE));
        if (!node)
            return;
        node->pszTip = (WCHAR *)LocalAlloc(LPTR, sizeof(WCHAR) * (CONSTR_TIP_CCH + 1));
        if (!node->pszTip) {
            LocalFree(node);
            return;
        }
        // The node joins the host's list only after both allocations have succeeded, so nodes
        // added here come with a text buffer. The zeroed buffer is an empty text to append to.
        node->nCtrlId = nCtrlId;
        node->nValue = nValue;
        node->pNext = *head;
        *head = node;
    }
    WCHAR row[MSGTABLE_ROW_CCH];
    CopyMessageRow(c->pUi, MSGTABLE_TOOLTIP, nRow, row, MSGTABLE_ROW_CCH);
    AppendTextLine(node->pszTip, CONSTR_TIP_CCH + 1, row);
}

} // namespace

// Adds the reasons to the icons that ComputeCtrlStates has switched on, then lets
// SetBuiltinStopIcons add the fixed rules. The order of the types is also the order of the lines
// in a tip that several rules share.
BOOL BuildStopIconTips(CONSTRCALL *c)
{
    STOPICONINFO *icons = c->pHost->pfnIcons(c->pHost->pHost);
    for (DWORD type : {(DWORD)CONSTR_RULE_DEPEND, (DWORD)CONSTR_RULE_PROHIBIT, (DWORD)CONSTR_RULE_PERPAGE}) {
        const CONSTRGROUP *g = RuleGroup(c, type);
        for (LONG k = 0; g && k < g->nRules; k++) {
            const LONG r = g->pRules[k];
            const CONSTRRULE &rule = c->rules->pRules[r];
            for (BYTE a = 0; a < rule.nActions; a++) {
                if (rule.pActions[a].nAction != CONSTR_ACT_STOPICON)
                    continue;
                const LONG s = GetSubjectCtrlRow(c->index, c->t, c->bDevSheet, r);
                if (s < 0 || !CtrlInDialog(c, c->t->pRows[s].nCtrlId))
                    continue;
                const CTRLITEM &row = c->t->pRows[s];
                // A prohibit rule is evaluated with all its conditions. The other types use the
                // same reduced count as ComputeCtrlStates, so that icon and tip agree.
                const LONG count = type == CONSTR_RULE_PROHIBIT ? rule.nConds : StateCondCount(c, r);
                BOOL truth = FALSE;
                if (!EvaluateStateRule(c, r, count, &truth) || !truth)
                    continue;
                const LONG nRow = (LONG)rule.pActions[a].nParam;
                if (type == CONSTR_RULE_PROHIBIT) {
                    // The tip of the forbidden option the rule names.
                    const LONG pos = ValueTextToPos(&row, rule.target.szValue);
                    // Only a real option that is currently marked gets a tip. Unknown values give
                    // a negative position, and the reserved positions lie at or above
                    // CONSTR_VAL_DEFAULTPAPER.
                    if (pos < 0 || pos >= (LONG)CONSTR_VAL_DEFAULTPAPER || !IsOptionMarked(c->t, s, pos))
                        continue;
                    // Item tips are keyed by the option's value, not by its position in the table,
                    // hence the conversion.
                    AppendItemTip(c, row.nCtrlId, PosToValue(&row, pos, c->pModel), nRow);
                    continue;
                }
                // A dialog that shows the setting's control without its
                // icon (a dialog of its own for a setting a page shows) says
                // the icon's reason in its hint area.
                if (!CtrlInDialog(c, row.nIconCtrlId)) {
                    c->pHost->pfnAddHint(c->pHost->pHost, c->pUi, c->nDlgId, CONSTR_HINT_TIPROW | nRow);
                    continue;
                }
                // An icon that is not shown gets no text, even though its rule holds:
                // ComputeCtrlStates may have passed the row over because of the device option
                // filter.
                for (STOPICONINFO *i = icons; i && i->nCtrlId; i++)
                    if (i->nCtrlId == row.nIconCtrlId && i->bShown)
                        AppendIconTipRow(c, i, nRow);
            }
        }
    }
    return SetBuiltinStopIcons(c);
}

// ---- built-in stop icons -----------------------------------------------------------------

namespace {

// A missing setting or option counts as not marked, so a model without a booklet option passes for
// one whose booklet is free.
BOOL IsOptionMarkedByKey(CONSTRCALL *c, const char *kw, const char *opt)
{
    LONG r = FindRowByKeyword(c->t, kw);
    if (r < 0)
        return FALSE;
    LONG pos = FindOptionPos(&c->t->pRows[r], opt);
    return pos >= 0 && IsOptionMarked(c->t, r, pos);
}

} // namespace

// Shows the icon and adds one line to its tip, behind any text the rules have put there. With
// bOnlyWithText an empty message row leaves the icon untouched, so the test has to come before
// bShown is set.
void ShowBuiltinIcon(CONSTRCALL *c, STOPICONINFO *s, LONG nRow, BOOL bHeader, BOOL bOnlyWithText)
{
    WCHAR row[MSGTABLE_ROW_CCH];
    CopyMessageRow(c->pUi, MSGTABLE_TOOLTIP, nRow, row, MSGTABLE_ROW_CCH);
    if (bOnlyWithText && !row[0])
        return;
    s->bShown = 1;
    // Bit 2 of nHeader lets the header in once for each icon, however many built-in messages
    // follow.
    if (bHeader && !(s->nHeader & 2)) {
        WCHAR head[MSGTABLE_ROW_CCH];
        CopyMessageRow(c->pUi, MSGTABLE_TOOLTIP, 1, head, MSGTABLE_ROW_CCH);
        size_t n = PdTextLen(head, MSGTABLE_ROW_CCH);
        // Cuts the last two units off the header before it is added as a line: 12 units become 10,
        // and a header of one unit or none becomes empty.
        head[n >= 2 ? n - 2 : 0] = 0;
        AppendTextLine(s->szTip, CONSTR_TIP_CCH, head);
        s->nHeader |= 2;
    }
    AppendTextLine(s->szTip, CONSTR_TIP_CCH, row);
}

namespace {


} // namespace

// A keyword without a row counts as not disabled.
BOOL IsConstraintRowDisabled(const CONSTRCALL *c, const char *kw)
{
    LONG r = FindRowByKeyword(c->t, kw);
    return r >= 0 && c->t->pRows[r].bDisabled;
}

// Held at module level and not in CONSTRCALL, so all calls see the same flags. SetBuiltinStopIcons
// reads them for the copy protection, header and footer, page number and date icons.
DEVSTAMPFLAGS g_DevStampFlags;

// The switch below only shows icons and adds text; it hides none, so the icons must have been
// cleared by ComputeCtrlStates first. The result is TRUE in each case, also when there is no
// feature set, device data or icon array to work on.
BOOL SetBuiltinStopIcons(CONSTRCALL *c)
{
    const FEATURESET *fs = Fs(c);
    const OEMDEV *p = c->pOem;
    STOPICONINFO *icons = c->pHost->pfnIcons(c->pHost->pHost);
    if (!fs || !p || !icons)
        return TRUE;
    const FEATURECAPS &caps = fs->caps;
    const BOOL emf = c->pDev && c->pDev->nEMFSpool != 0;
    const BOOL bookletFree = !IsOptionMarkedByKey(c, "DoubleSides", "Booklet");
    // All five parts are needed. If the system is a new one, or the sheet is not the device's own,
    // the message 304 cases below stay silent.
    const BOOL oldConnEmf = c->bOwnSheet && caps.bEMFSpool && !c->bNewSys && c->bConnection && emf;
    for (STOPICONINFO *s = icons; s->nCtrlId; s++) {
        if (!CtrlInDialog(c, s->nCtrlId))
            continue;
        // The dialog's own rules first: the icons whose rule reads the
        // dialog or a record only its family knows.
        if (c->pHost->pfnDialogIcon(c->pHost->pHost, c, s))
            continue;
        switch (s->nCtrlId) {
        // The icon needs both the tray capability and a default source other than automatic.
        case IDC_MEDIATYPEDETAIL_ICON:
            if (caps.bPaperSourceTraySetting && p->nDefaultSource != OEMDEV_TRAY_AUTO)
                ShowBuiltinIcon(c, s, 40, FALSE, FALSE);
            break;
        case IDC_QUALITY_COLOR_MODE_ICON:
            if (p->nColorMatch != 8)
                ShowBuiltinIcon(c, s, 252, FALSE, FALSE);
            break;
        case IDC_BCOVERTRAY:
            // Both covers have to be on; one cover alone, or a marked booklet option, leaves the
            // icon hidden.
            if (caps.bBCoverPrint && bookletFree && p->nDuplex == 3 && p->bFrontCover && p->bBackCover)
                ShowBuiltinIcon(c, s, 131, FALSE, FALSE);
            break;
        case IDC_STOP_INFO_ICON:
            // The first match wins: with nDuplex at 1 and bBindingSame set, only message 91
            // appears. The back side icon chooses between 101 and 100 in the same way.
            if (p->nDuplex == 1)
                ShowBuiltinIcon(c, s, 91, FALSE, FALSE);
            else if (p->bBindingSame)
                ShowBuiltinIcon(c, s, 90, FALSE, FALSE);
            break;
        case IDC_BACK_SIDE_ICON:
            if (p->nDuplex == 1)
                ShowBuiltinIcon(c, s, 101, FALSE, FALSE);
            else if (p->bImgShiftBackAuto)
                ShowBuiltinIcon(c, s, 100, FALSE, FALSE);
            break;
        case IDC_PER_PAGE_SETTING_ICON:
        case IDC_VERIFIED_ATTESTATION_BEFORE_PRINT_ICON:
        case IDC_POPUP_ATTESTATION_DIALOG_IN_PRINT_ICON:
            // The message comes with a header, and the icon stays hidden when the text table has
            // nothing in row 304.
            if (oldConnEmf)
                ShowBuiltinIcon(c, s, 304, TRUE, TRUE);
            break;
        case IDC_SOFTOVERLAY:
            if (oldConnEmf && caps.bOverlay)
                ShowBuiltinIcon(c, s, 304, TRUE, TRUE);
            break;
        case 2220:
            if (caps.b2Color && p->nColorMode != 2)
                ShowBuiltinIcon(c, s, 250, FALSE, FALSE);
            break;
        case IDC_QUORIDECK_ICON:
            // Both records have to be present, and the device address has to be empty, before the
            // icon can appear.
            if (c->pDev && c->pDev->byQuorideck == 0 && c->pWork && !c->pWork->szDevAddress[0])
                ShowBuiltinIcon(c, s, 282, FALSE, FALSE);
            break;
        case IDC_BINDING_ICON:
        case IDC_BINDING_MARGIN_ICON:
            // The two icons share one condition and differ in their message: 73 for the binding,
            // 74 for the margin.
            if (bookletFree && p->nDuplex == 3 && caps.bBookletPrint == 1)
                ShowBuiltinIcon(c, s, s->nCtrlId == IDC_BINDING_ICON ? 73 : 74, FALSE, FALSE);
            break;
        case IDC_COPY_PROTECT_ICON:
            if (g_DevStampFlags.bCopyProtect)
                ShowBuiltinIcon(c, s, 160, FALSE, FALSE);
            break;
        case IDC_HEADER_FOOTER_ICON:
            if (g_DevStampFlags.bHeaderFooter)
                ShowBuiltinIcon(c, s, 66, FALSE, FALSE);
            break;
        case IDC_PAGENUMBER_ICON:
        case IDC_DPE_PAGENUMBER_ICON:
            if (g_DevStampFlags.bPageNo)
                ShowBuiltinIcon(c, s, 162, FALSE, FALSE);
            break;
        case IDC_DATE_TIME_ICON:
        case IDC_DPE_DATETIME_ICON:
            if (g_DevStampFlags.bDate)
                ShowBuiltinIcon(c, s, 161, FALSE, FALSE);
            break;
        case IDC_DELETE_ICON:
            // Appears once the custom paper list is full: a count one below CUSTOMPAPER_MAX does
            // not show it.
            if (c->pWork && c->pWork->CustomPaper.PaperCount >= CUSTOMPAPER_MAX)
                ShowBuiltinIcon(c, s, 292, FALSE, FALSE);
            break;
        case IDC_PRINT_SETTINGS_GROUP_ICON:
            // Gives the same message as the download manager icon, but only for models without
            // bOverlay_DlgType.
            if (!caps.bOverlay_DlgType && !c->pHost->pfnDLManagerInstalled(c->pHost->pHost))
                ShowBuiltinIcon(c, s, 205, FALSE, FALSE);
            break;
        case IDC_DOWNLOAD_MANAGER_ICON:
            if (!c->pHost->pfnDLManagerInstalled(c->pHost->pHost))
                ShowBuiltinIcon(c, s, 205, FALSE, FALSE);
            break;
        case IDC_SMOOTHING_ICON:
            if (p->ColorAdjustMFP.nMatchSettings == 1 && p->ColorAdjustMFP.nMatchType == 0)
                ShowBuiltinIcon(c, s, 270, FALSE, FALSE);
            break;
        case IDC_OVERLAYFORPPT_ICON:
            // This icon and the next have no condition: they show whenever they belong to the
            // dialog and the dialog has not dealt with them itself.
            ShowBuiltinIcon(c, s, 303, FALSE, FALSE);
            break;
        case IDC_EXCELJOBCTRL_ICON:
            ShowBuiltinIcon(c, s, 302, FALSE, FALSE);
            break;
        case IDC_WATERMARK_OP:
            // Applies to a connection without its own sheet, the reverse of the bOwnSheet part of
            // oldConnEmf. Without a text in row 311 the icon stays hidden.
            if (c->bConnection && !c->bOwnSheet)
                ShowBuiltinIcon(c, s, 311, FALSE, TRUE);
            break;
        case IDC_LIST_NAME_ICON:
            if (caps.bPerPageSetting && caps.bPPS_TabPaper && c->bNewSys && c->bConnection && !c->bOwnSheet)
                ShowBuiltinIcon(c, s, 311, FALSE, TRUE);
            break;
        default:
            break;
        }
    }
    return TRUE;
}

// ---- built-in conflicts ----------------------------------------------------------------

BOOL IsBindingAffectingCtrl(const CONSTRCALL *c, LONG nCtrlId)
{
    // With bBindingEdge set, or without a feature set, no control counts as affecting the binding,
    // not even those in the list below.
    const FEATURESET *fs = Fs(c);
    if (!fs || fs->caps.bBindingEdge)
        return FALSE;
    static const LONG ids[] = {IDC_PAPERSIZE, IDC_ORIENTATION, IDC_LANDSCAPE, IDC_NUP, IDC_OUTPAPERSIZE, IDC_BINDING, IDC_LAYOUT, IDC_PAGES_PER_SHEET_N};
    for (LONG id : ids)
        if (id == nCtrlId)
            return TRUE;
    return FALSE;
}

namespace {

const char *const kPosters[] = {"2x2", "3x3", "4x4"};

// Sets or clears the marks of the poster options and, with bBooklet, of the booklet option.
// Settings and options the table lacks are skipped, so it can run for any model.
void MarkSpoolOptions(CONSTRCALL *c, BOOL bMark, BOOL bBooklet)
{
    LONG nup = FindRowByKeyword(c->t, "Nup_op");
    for (const char *o : kPosters)
        if (nup >= 0) {
            LONG pos = FindOptionPos(&c->t->pRows[nup], o);
            if (pos >= 0)
                SetOptionMark(c->t, nup, pos, bMark);
        }
    if (bBooklet) {
        LONG ds = FindRowByKeyword(c->t, "DoubleSides");
        LONG pos = ds >= 0 ? FindOptionPos(&c->t->pRows[ds], "Booklet") : -1;
        if (pos >= 0)
            SetOptionMark(c->t, ds, pos, bMark);
    }
}

// Turns the staple code of a per-page entry into the mode that the staple option rows are searched
// by. An unknown code gives -1, which the caller takes as nothing to check.
LONG MapPerPageStapleCode(LONG code)
{
    const STAPLECODE *r = StapleByEntry(code);
    return r ? r->nMode : -1;
}

// The staple (or punch) option row with that id, or null.
const OPTROW288 *FindFinishRow(const OPTROW288 *list, LONG id)
{
    // The list ends at a row with an empty keyword; a null list simply finds nothing.
    for (const OPTROW288 *r = list; r && r->szKeyword[0]; r++)
        if (r->nId == id)
            return r;
    return NULL;
}

} // namespace

// Clears the booklet mark as well, although CheckBuiltinConflicts marks only the poster options.
void ClearSpoolOptionMarks(CONSTRCALL *c)
{
    MarkSpoolOptions(c, FALSE, TRUE);
}

// Finds the binding edge, picks the staple or punch option that the changed control refers to, and
// reads that option's conflict cell for the edge. TRUE means that a conflict text was added to
// pText.
BOOL CheckStaplePunchForBinding(CONSTRCALL *c, CONSTRTEXT *pText)
{
    const FEATURESET *fs = Fs(c);
    if (!fs || !c->pOem)
        return FALSE;
    const int code = GetBindingEdge(fs, c->pOem->nOrientation, c->pOem);
    LONG mode = -1;
    const OPTROW288 *list = fs->pStaple;
    // The mode stays at -1 for any other control, and for a per-page change whose kind is not 3,
    // which ends the check further down.
    if (c->nCtrlId == IDC_STAPLE_POS) {
        mode = c->pOem->nStapleMode;
    } else if (c->nCtrlId == IDC_HOLEPUNCH) {
        mode = c->pOem->nPunchNum;
        list = fs->pHolePunch;
    } else if (c->nCtrlId == CONSTR_CTRL_PERPAGECHANGE && c->ev.nPerPageKind == 3) {
        const BYTE *e = PerPageWorkingCopy(c);
        if (!e)
            return FALSE;
        // The entry is handled as raw bytes, so the field is copied out instead of being read
        // through a pointer that might be misaligned.
        SHORT staple;
        memcpy(&staple, e + offsetof(PERPAGEENTRY, nStaple), sizeof staple);
        mode = MapPerPageStapleCode(staple);
    }
    // The edge code has to carry a group before FINISHPOS_INDEX may turn it into a cell index.
    if (mode < 0 || !FINISHPOS_HAS_GROUP(code))
        return FALSE;
    const OPTROW288 *row = FindFinishRow(list, mode);
    if (!row)
        return FALSE;
    // The cell is flag and message number in one: 0 means no conflict, while 45 would mean a
    // conflict explained by row 45 of the conflict table.
    const LONG msg = row->nPosition[FINISHPOS_INDEX(code, FINISHPOS_CONFLICT_ROW)];
    if (msg == 0)
        return FALSE;
    AddConstrTextRow(c->pUi, pText, MSGTABLE_CONFLICT, msg);
    return TRUE;
}

// Reports conflicts that are fixed in code and marks the poster options on the way. The result
// tells only whether a message was found; the marks are set even when it is FALSE, and
// ClearSpoolOptionMarks takes them off again.
BOOL CheckBuiltinConflicts(CONSTRCALL *c, CONSTRTEXT *pText, BOOL bMessages)
{
    const FEATURESET *fs = Fs(c);
    if (!fs || !c->pOem)
        return FALSE;
    // For these controls the outcome is nothing but a text, so without bMessages or pText the
    // check is skipped. They return before any option is marked.
    if (((c->nCtrlId == IDC_STAPLE_POS || c->nCtrlId == IDC_HOLEPUNCH) && !fs->caps.bBindingEdge) ||
        c->nCtrlId == CONSTR_CTRL_PERPAGECHANGE)
        return bMessages && pText ? CheckStaplePunchForBinding(c, pText) : FALSE;
    // Raw-only output and automatic scaling both end the check here, ahead of the marking below.
    if (c->bRawOnly)
        return FALSE;
    if (c->pOem->bScaleAuto)
        return FALSE;
    BOOL found = FALSE;
    // The range includes both ends: values 7, 8 and 9 give message 72, while 6 and 10 do not.
    if (bMessages && pText && c->nCtrlId == IDC_NUP && c->pOem->bNup && c->pOem->nNup >= 7 && c->pOem->nNup <= 9 &&
        fs->caps.bPoster) {
        AddConstrTextRow(c->pUi, pText, MSGTABLE_CONFLICT, 72);
        found = TRUE;
    }
    MarkSpoolOptions(c, TRUE, FALSE);
    return found;
}

// ---- built-in change lists ----------------------------------------------------------------

namespace {

// The allocation adds one zeroed entry to this number, so even a full list ends with a control id
// of 0, which is what the loops stop at.
#define BUILTIN_ITEMS 16

// Allocates the list on first use and returns the existing one afterwards, or null when memory
// runs out. Nothing here frees it, so it belongs to the caller who supplied pp.
BUILTINCHANGE *NewList(BUILTINCHANGE **pp)
{
    if (!*pp)
        *pp = (BUILTINCHANGE *)LocalAlloc(LPTR, sizeof(BUILTINCHANGE) * (BUILTIN_ITEMS + 1));
    return *pp;
}

// Only notes the change; ApplyBuiltinChanges writes it later. The entry keeps the row index and
// the value pointer, so the control table must stay in place until then. A missing row, a row
// without a value or a full list drops the change.
void AddItem(CONSTRCALL *c, BUILTINCHANGE **pp, LONG nCtrlId, const char *kw, LONG nValue)
{
    BUILTINCHANGE *list = NewList(pp);
    LONG row = FindRowByKeyword(c->t, kw);
    if (!list || row < 0 || !c->t->pRows[row].pValue)
        return;
    int n = 0;
    while (n < BUILTIN_ITEMS && list[n].nCtrlId)
        n++;
    if (n == BUILTIN_ITEMS)
        return;
    list[n].nCtrlId = nCtrlId;
    list[n].pValue = c->t->pRows[row].pValue;
    list[n].nValueType = c->t->pRows[row].nValueType;
    list[n].nValue = nValue;
    list[n].nRow = row;
}

// Looks at the job's own punch setting first and searches the per-page entries only if that is
// off.
BOOL IsPunchInUse(CONSTRCALL *c)
{
    const OEMDEV *p = c->pOem;
    if (p->bPunch)
        return TRUE;
    const FEATURESET *fs = Fs(c);
    // The list counts only when the model supports per-page settings and per-page punching and the
    // job uses them.
    if (!fs || !fs->caps.bPerPageSetting || !fs->caps.bPPS_HolePunch || !p->CoverMFP.bUsePerPageSet)
        return FALSE;
    PERPAGELIST *list = GetPagePerPageList(c->pCtx, p->CoverMFP.nPerPageList);
    // Entries lie PERPAGE_ENTRY_SIZE bytes apart: entry 2 starts at twice that size. A missing
    // list or one without entries ends the loop at once.
    for (DWORD i = 0; list && list->pEntries && i < list->nCount; i++) {
        SHORT punch;
        memcpy(&punch, list->pEntries + (SIZE_T)i * PERPAGE_ENTRY_SIZE + offsetof(PERPAGEENTRY, nHolePunch),
               sizeof punch);
        if (punch == 1 || (punch == 255 && p->bPunch))
            return TRUE;
    }
    return FALSE;
}

} // namespace

// Gathers the settings that have to change along with the one just changed. The result says
// whether a text was added, not whether the list has entries: a staple position can be put in the
// list without any message.
BOOL CollectBuiltinChanges(CONSTRCALL *c, BUILTINCHANGE **ppList, CONSTRTEXT *pText)
{
    const FEATURESET *fs = Fs(c);
    const OEMDEV *p = c->pOem;
    if (!fs || !p)
        return FALSE;
    BOOL added = FALSE;
    // A binding value of 14 runs this part whichever control was changed.
    if (c->nCtrlId == IDC_BINDING || p->nBinding == 14) {
        const int code = GetBindingEdge(fs, p->nOrientation, p);
        if (FINISHPOS_HAS_GROUP(code)) {
            // Start of the edge's group of cells in nPosition. The variant flag, the variant and
            // the message row are read at fixed offsets from it.
            const int base = FINISHPOS_INDEX(code, 0);
            const LONG stapleRow = c->t->nSpecial[CTRLROW_STAPLE_OP];
            const LONG punchRow = c->t->nSpecial[CTRLROW_HOLEPUNCH_OP];
            const OPTROW288 *s = FindFinishRow(fs->pStaple, p->nStapleMode);
            // The position is replaced only when the row has nothing pending and the option has a
            // variant for this edge.
            if (s && stapleRow >= 0 && c->t->pRows[stapleRow].nPending == -1 && s->nPosition[base + FINISHPOS_HAS_VARIANT]) {
                // The user is told only if stapling is on, but the position is moved either way,
                // so that switching it on later starts from the variant. The punch part below
                // works alike.
                if (p->bStaple)
                    added |= AddConstrTextRow(c->pUi, pText, MSGTABLE_CHANGE, s->nPosition[base + FINISHPOS_CHANGE_ROW]);
                AddItem(c, ppList, IDC_STAPLE_POS, "Staple_op", s->nPosition[base + FINISHPOS_VARIANT]);
            }
            const OPTROW288 *h = FindFinishRow(fs->pHolePunch, p->nPunchNum);
            if (h && punchRow >= 0 && c->t->pRows[punchRow].nPending == -1 && h->nPosition[base + FINISHPOS_HAS_VARIANT]) {
                if (IsPunchInUse(c))
                    added |= AddConstrTextRow(c->pUi, pText, MSGTABLE_CHANGE, h->nPosition[base + FINISHPOS_CHANGE_ROW]);
                AddItem(c, ppList, IDC_HOLEPUNCH, "HolePunch_op", h->nPosition[base + FINISHPOS_VARIANT]);
            }
        }
    }
    if (c->bConnection && c->bOwnSheet && c->pDev) {
        const BOOL emf = c->pDev->nEMFSpool != 0;
        if (c->bNewSys) {
            if (c->nCtrlId == IDC_USE_EMF_SPOOLING && emf)
                added |= AddConstrTextRow(c->pUi, pText, MSGTABLE_CHANGE, 153);
            // Overlay gives way when a watermark or per-page tab paper is in use together with it.
            if ((c->nCtrlId == IDC_WATERMARK || c->nCtrlId == CONSTR_CTRL_PERPAGECHANGE || c->nCtrlId == CONSTR_CTRL_UNPLACED) && p->bOverlay &&
                (p->bWmk || IsPerPageTabPaperUsed(c->pCtx))) {
                added |= AddConstrTextRow(c->pUi, pText, MSGTABLE_CHANGE, 160);
                AddItem(c, ppList, IDC_OVERLAY, "Overlay", 0);
            }
        } else if (c->nCtrlId == IDC_USE_EMF_SPOOLING && emf && c->pModel) {
            const DEVOPTIONITEM *tbl = c->pModel->pDevOptionTable;
            // Any one of the three authentication methods counts.
            const BOOL auth = IsDevOptionChoice(c->pDev, tbl, "DevUserAuthentication", "DevUserAuthentic_Engin") ||
                              IsDevOptionChoice(c->pDev, tbl, "DevUserAuthentication", "DevUserAuthentic_GeneralSV") ||
                              IsDevOptionChoice(c->pDev, tbl, "DevUserAuthentication", "DevUserAuthentic_InterSV");
            const BOOL track = IsDevOptionChoice(c->pDev, tbl, "DevAccountTrack", "DevAccountTrack_Ena");
            const BOOL verify = c->pDev->nVerifyAuthentic != 0, popup = c->pDev->nPopupAuthenticDlg != 0;
            // Rows 152 to 154 come first for any of the four, followed by one row for each that is
            // on. Account tracking with the pop-up dialog, for example, gives 152, 153, 154, 156
            // and 158.
            if (auth || track || verify || popup) {
                for (LONG r : {152L, 153L, 154L})
                    added |= AddConstrTextRow(c->pUi, pText, MSGTABLE_CHANGE, r);
                if (auth)
                    added |= AddConstrTextRow(c->pUi, pText, MSGTABLE_CHANGE, 155);
                if (track)
                    added |= AddConstrTextRow(c->pUi, pText, MSGTABLE_CHANGE, 156);
                if (verify)
                    added |= AddConstrTextRow(c->pUi, pText, MSGTABLE_CHANGE, 157);
                if (popup)
                    added |= AddConstrTextRow(c->pUi, pText, MSGTABLE_CHANGE, 158);
                AddItem(c, ppList, IDC_CREATE_NEW_OVERLAY, "Ovl_Create", 0);
                AddItem(c, ppList, IDC_OVERLAY, "Overlay", 0);
                AddItem(c, ppList, IDC_PER_PAGE_SETTING, "PerPageSetting", 0);
                AddItem(c, ppList, IDC_VERIFIED_ATTESTATION_BEFORE_PRINT, "VerifyAuthentic", 0);
                AddItem(c, ppList, IDC_POPUP_ATTESTATION_DIALOG_IN_PRINT, "PopupAuthenticDlg", 0);
                // The device's own authentication goes off with them; it
                // is written only when the user confirms.
                BUILTINCHANGE *list = NewList(ppList);
                // Looks for the free entry itself, because AddItem accepts only settings that have
                // a row in the control table.
                if (list) {
                    int n = 0;
                    while (n < BUILTIN_ITEMS && list[n].nCtrlId)
                        n++;
                    if (n < BUILTIN_ITEMS) {
                        // The id -1 is not zero, so the loops over the list do not take it for the
                        // end. ApplyBuiltinChanges handles it before it tests the row, which is -1
                        // as well.
                        list[n].nCtrlId = -1; // device authentication off
                        list[n].nRow = -1;
                    }
                }
            }
        }
    }
    return added;
}

// Notes the settings to switch off while EMF spooling is on, without any text. The result is TRUE
// whenever *ppList is set, also when the caller handed in a list that already existed.
BOOL CollectBuiltinChanges2(CONSTRCALL *c, BUILTINCHANGE **ppList)
{
    const FEATURESET *fs = Fs(c);
    if (!fs || !fs->caps.bEMFSpool || !c->pDev || !c->pDev->nEMFSpool || !c->bOwnSheet)
        return FALSE;
    // An older system with a connection loses all three settings, a newer one with a connection
    // only the overlay, an older one without a connection only the per-page setting. A newer
    // system without a connection loses nothing.
    if (!c->bNewSys && c->bConnection) {
        AddItem(c, ppList, IDC_PER_PAGE_SETTING, "PerPageSetting", 0);
        AddItem(c, ppList, IDC_CREATE_NEW_OVERLAY, "Ovl_Create", 0);
        AddItem(c, ppList, IDC_OVERLAY, "Overlay", 0);
    } else if (c->bNewSys && c->bConnection) {
        AddItem(c, ppList, IDC_OVERLAY, "Overlay", 0);
    } else if (!c->bConnection && !c->bNewSys) {
        AddItem(c, ppList, IDC_PER_PAGE_SETTING, "PerPageSetting", 0);
    }
    return *ppList != NULL;
}

// Writes the noted changes in list order, to the bound values and to the controls. It needs the
// control table the list was collected from: an entry whose row lies outside the table ends the
// pass.
void ApplyBuiltinChanges(CONSTRCALL *c, const BUILTINCHANGE *pList)
{
    for (const BUILTINCHANGE *i = pList; i && i->nCtrlId; i++) {
        if (i->nCtrlId == -1) {
            if (c->pDev && c->pModel) {
                // One marker entry switches off both user authentication and account tracking on
                // the device.
                SetDevOptionChoice(c->pDev, c->pModel->pDevOptionTable, "DevUserAuthentication", "DevUserAuthentic_Dis");
                SetDevOptionChoice(c->pDev, c->pModel->pDevOptionTable, "DevAccountTrack", "DevAccountTrack_Dis");
            }
            continue;
        }
        if (i->nRow < 0 || i->nRow >= c->t->nRows)
            break;
        const CTRLITEM &row = c->t->pRows[i->nRow];
        switch (i->nCtrlId) {
        case IDC_STAPLE_POS:
        case IDC_HOLEPUNCH:
        case IDC_SETTING_COMBO: {
            // The bound value is written through the pointer stored in the entry, then the host
            // selects the matching item so that the dialog agrees with the data.
            WriteBoundValue(&row, i->pValue, i->nValue);
            c->pHost->pfnSelectItem(c->pHost->pHost, i->nCtrlId, i->nValue);
            break;
        }
        case IDC_PER_PAGE_SETTING:
        case IDC_OVERLAY:
        case IDC_CREATE_NEW_OVERLAY:
        case IDC_VERIFIED_ATTESTATION_BEFORE_PRINT:
        case IDC_POPUP_ATTESTATION_DIALOG_IN_PRINT:
        case IDC_USE_EMF_SPOOLING:
            // The value is written even if its control belongs to another dialog; only the check
            // mark depends on the control being in this one.
            WriteBoundValue(&row, i->pValue, i->nValue);
            if (CtrlInDialog(c, i->nCtrlId))
                c->pHost->pfnCheck(c->pHost->pHost, i->nCtrlId, i->nValue != 0);
            break;
        default:
            break;
        }
    }
}
