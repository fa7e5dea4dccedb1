// The check's decision without any window: a host over the Layout page's
// controls that records what the check asks, shows and enables, and
// answers its questions.
#include "dlgfixture.h"

namespace {

// Stands in for the dialog side of the constraint check: its callbacks write what the check does
// into plain containers, and questions get a preset answer. ConstraintAnswer fills a CONSTRCALL by
// hand, writes the picked print style into the sheet's settings and asks for the verdict. The test
// then compares verdict, settings and recorded calls for No and for Yes. The callbacks reach the
// recorder only through pHost, and its control table must be set before the check runs.
struct RecordingHost {
    LONG nTemplate = IDD_LAYOUTPAGE;
    const CTRLTABLE *t = nullptr;
    int nAnswer = IDYES;
    std::vector<std::u16string> asked;
    std::vector<UINT> askTypes;
    std::vector<std::pair<LONG, LONG>> shown;   // control, value
    std::map<LONG, BOOL> enabled;               // last state by control
    std::vector<std::pair<LONG, LONG>> hints;   // dialog, row
    STOPICONINFO icons[1] = {};                 // none: the end row alone
    CONSTRHOST host{};

    RecordingHost()
    {
        // The host keeps this object's address, so a copy of the recorder would still record into
        // the original.
        host.pHost = this;
        // A control exists when some row of the table has its id and lies on the current template;
        // while no table is set the answer is FALSE.
        host.pfnHasCtrl = [](void *p, LONG id) -> BOOL {
            const RecordingHost *h = (const RecordingHost *)p;
            for (LONG i = 0; h->t && i < h->t->nRows; i++)
                if (h->t->pRows[i].nCtrlId == id && RowOnTemplate(h->t->pRows[i], h->nTemplate))
                    return TRUE;
            return FALSE;
        };
        host.pfnAsk = [](void *p, LPCWSTR text, LPCWSTR caption, UINT type) -> int {
            RecordingHost *h = (RecordingHost *)p;
            // Caption and text are joined with a bar, so one comparison covers both.
            h->asked.push_back(std::u16string(caption) + u"|" + std::u16string(text));
            h->askTypes.push_back(type);
            return h->nAnswer;
        };
        host.pfnEnable = [](void *p, LONG id, BOOL on, BOOL) { ((RecordingHost *)p)->enabled[id] = on; };
        // Values, list selections and check marks all go into the same list, so a test need not
        // know which callback displayed a change.
        host.pfnShowValue = [](void *p, const CTRLTABLE *, const CTRLITEM *row, LONG v) -> BOOL {
            ((RecordingHost *)p)->shown.push_back({row->nCtrlId, v});
            return TRUE;
        };
        host.pfnSelectItem = [](void *p, LONG id, LONG v) { ((RecordingHost *)p)->shown.push_back({id, v}); };
        host.pfnCheck = [](void *p, LONG id, BOOL on) { ((RecordingHost *)p)->shown.push_back({id, on}); };
        host.pfnIcons = [](void *p) -> STOPICONINFO * { return ((RecordingHost *)p)->icons; };
        host.pfnFreeItemTips = [](void *) {};
        host.pfnItemTips = [](void *) -> ITEMTIPNODE ** { return nullptr; };
        // Clearing empties the record too, so hints holds just the rows added since the last
        // clearing.
        host.pfnClearHints = [](void *p, PDUIMODEL *) { ((RecordingHost *)p)->hints.clear(); };
        host.pfnAddHint = [](void *p, PDUIMODEL *, LONG dlg, LONG row) {
            ((RecordingHost *)p)->hints.push_back({dlg, row});
        };
        host.pfnDialogIcon = [](void *, CONSTRCALL *, STOPICONINFO *) -> BOOL { return FALSE; };
        host.pfnDLManagerInstalled = [](void *) -> BOOL { return FALSE; };
    }
};

class ConstraintAnswer : public ConstrDialogTest {
protected:
    // The user picks print style `style` on the sheet's Layout page; the
    // check answers through the host.
    LONG PickDuplex(TestSheet &sheet, RecordingHost &rec, const char *style)
    {
        CONSTRCALL c;
        memset(&c, 0, sizeof c);
        c.pHost = &rec.host;
        c.pCtx = &sheet.ctx;
        c.pModel = &PdModule()->Model;
        c.pUi = ui_;
        c.pOem = sheet.Oem();
        c.pDev = sheet.Dev();
        c.pWork = GetPageWork(&sheet.ctx);
        c.t = GetSheetCtrlTable(&sheet.ctx);
        c.rules = ui_->pConstr;
        c.index = ui_->pConstrIndex;
        c.nCtrlId = IDC_DUPLEX;
        c.nOptionId = -1;
        c.nDlgId = rec.nTemplate;
        c.bOwnSheet = TRUE;
        c.bNewSys = TRUE;
        c.bDisplayMsg = TRUE;
        c.bChanged = TRUE;
        // pfnHasCtrl searches this table, so it is handed over before the call is bound and
        // answered.
        rec.t = c.t;
        EXPECT_NE(c.t, nullptr);
        // A fatal gtest assertion cannot be used in a function that returns a value, so the null
        // case is reported above and left here by hand.
        if (!c.t)
            return -1;
        BindConstraintCall(&c);
        CTRLITEM *duplex = BoundRow(c.t, rec.nTemplate, IDC_DUPLEX);
        EXPECT_NE(duplex, nullptr);
        if (!duplex)
            return -1;
        // The new style is written first, because the check judges a change that is already in the
        // settings.
        WriteBoundValue(duplex, duplex->pValue, IdOf("DoubleSides", style));
        return AnswerConstraintChange(&c);
    }
};

TEST_F(ConstraintAnswer, ABookletOverNupIsAskedAndAnsweredThroughTheHostAlone)
{
    for (int answer : {IDNO, IDYES}) {
        SCOPED_TRACE(answer == IDNO ? "No" : "Yes");
        TestSheet sheet(model_);
        SetDevOptionChoice(sheet.Dev(), model_.pDevOptionTable, "OpDuplex", "EnaOpDuplex");
        // Two pages per sheet on one side is the state that picking Booklet conflicts with.
        sheet.Oem()->bNup = 1;
        sheet.Oem()->nNup = 2;
        sheet.Oem()->nDuplex = 1;
        RecordingHost rec;
        rec.nAnswer = answer;

        const LONG verdict = PickDuplex(sheet, rec, "Booklet");

        // One question, through the host; no window and no box of the system.
        EXPECT_EQ(PdGetMessageBoxCount(), 0u);
        // Fatal on a wrong count, since the lines below index the first entry.
        ASSERT_EQ(rec.asked.size(), 1u);
        // The text is the header, row 1, followed by the rule's own row 132; row 0 is the caption.
        EXPECT_EQ(rec.asked[0],
                  MsgRow(MSGTABLE_CHANGE, 0) + u"|" + Converted(MsgRow(MSGTABLE_CHANGE, 1) + MsgRow(MSGTABLE_CHANGE, 132)));
        EXPECT_EQ(rec.askTypes[0], (UINT)(MB_YESNO | MB_ICONQUESTION));
        if (answer == IDNO) {
            EXPECT_EQ(verdict, CONSTR_RESULT_REFUSED);
            EXPECT_EQ(sheet.Oem()->bNup, 1) << "nothing the question announced took effect";
            EXPECT_TRUE(rec.shown.empty());
            EXPECT_TRUE(rec.enabled.empty()) << "a refused change ends the pass";
        } else {
            EXPECT_EQ(verdict, CONSTR_RESULT_KEEP);
            EXPECT_EQ(sheet.Oem()->bNup, 0);
            // The dependent change shown on its check box, which the rules
            // then disable; the booklet hint is the page's own line, which
            // no rule repeats.
            EXPECT_NE(std::find(rec.shown.begin(), rec.shown.end(), std::make_pair((LONG)IDC_PAGES_PER_SHEET_N, (LONG)0)),
                      rec.shown.end());
            // The entry must exist before it is read: operator[] on the map would insert a FALSE
            // for a missing control, and the next check would pass without any call to pfnEnable.
            ASSERT_TRUE(rec.enabled.count(IDC_PAGES_PER_SHEET_N));
            EXPECT_FALSE(rec.enabled[IDC_PAGES_PER_SHEET_N]);
            EXPECT_EQ(std::find(rec.hints.begin(), rec.hints.end(), std::make_pair((LONG)IDD_LAYOUTPAGE, (LONG)75)),
                      rec.hints.end());
        }
        // PickDuplex obtained the control table for this pass's sheet, so it is released before
        // the sheet goes out of scope.
        ReleaseSheetCtrlTable(&sheet.ctx);
    }
}

} // namespace
