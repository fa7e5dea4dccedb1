// A sheet and a page of the template module for the constraint check: the
// sample model made the module's own, the sample rules (or rules of the
// test), and a test page built from the Layout template whose procedure
// does what a page does: it writes the user's choice into its sheet, asks
// the check, undoes on a refusal and shows the hints and stop icons.
#pragma once
#include "constrtest.h"
#include "constraints/constrcheck.h"
#include "constraints/constrint.h"
#include "model/dmservices.h"
#include "pageframe/hints.h"
#include "ui/pagectx.h"
#include "uiproc.h"
#include "feature/optiontable.h"
#include "res/pdresid.h"
#include "pdplat/testapi_user.h"
#include "pdplat/testapi_controls.h"
#include "pdplat/testapi_kernel.h"
#include <commctrl.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

// One sheet: the core's sheet record with its DEVMODE image.
struct TestSheet {
    // Raw zeroed bytes of the size the core uses for a sheet; Sheet() views them as a SHEETSTATE.
    std::vector<BYTE> state = std::vector<BYTE>(SHEETSTATE_SIZE);
    std::unique_ptr<DRVDEVMODE> image{new DRVDEVMODE()};
    // Pages keep the address of this member in their window, so a sheet must stay where it is for
    // as long as its page handles commands.
    PAGECTX ctx{};
    // Builds the chain a page follows: ctx.lParam leads to the sheet state, and that to the image
    // with the settings. The settings are copies, so a choice made on one sheet reaches neither
    // the model nor another sheet.
    TestSheet(const PDMODEL &model, LONG mode = SHEETMODE_USERDEFAULT)
    {
        memset(image.get(), 0, sizeof(DRVDEVMODE));
        memcpy(&image->dm.oem, &model.Template, sizeof(OEMDEV));
        memcpy(&image->devDMode.DevOption, &model.DefaultDevOption, sizeof(DEVOPTION));
        // Set after the copy of the default options, which would overwrite it.
        image->devDMode.DevOption.nDisplayConstMsg = 1;
        SHEETSTATE *s = Sheet();
        s->byLayout = 0;
        s->hPrinter = NULL;
        s->nSheetMode = mode;
        s->pImage = image.get();
        ctx.lParam = (LPARAM)s;
    }
    SHEETSTATE *Sheet() { return (SHEETSTATE *)state.data(); }
    OEMDEV *Oem() { return &image->dm.oem; }
    DEVOPTION *Dev() { return &image->devDMode.DevOption; }
};

// What the test page remembers of its last check.
struct PageLog {
    std::vector<LONG> results;
};

// Lends the sample model to the module for one test. A test opens a page on a TestSheet, sends it
// user input, and reads the outcome from LastResult, the message box helpers and the controls.
// PageProc is static, so results travel through a static map and not through the fixture.
class ConstrDialogTest : public SampleTable {
protected:
    void SetUp() override
    {
        SampleTable::SetUp();
        PdSetDriverDir(PD_BIN_DIR);
        dlgRes_ = LoadLibraryW(u"PDDLGRES.DLL");
        ASSERT_NE(dlgRes_, nullptr);
        ui_->hImgRes = LoadLibraryW(u"PDIMGRES.DLL");
        ui_->hDlgRes = dlgRes_;
        AllocHintLists(ui_);
        UseRules(ReadBytes(std::string(PD_BIN_DIR) + "/PDUICORE.ZPD"));
        savedUi_ = PdModule()->pUi;
        // The model is copied byte for byte, so the module's copy and model_ share whatever their
        // pointers lead to. A flag changed through model_.pFeatureSet is seen by the module; a
        // plain member changed in model_ after this point is not.
        memcpy(&savedModel_, &PdModule()->Model, sizeof(PDMODEL));
        PdModule()->pUi = ui_;
        memcpy(&PdModule()->Model, &model_, sizeof(PDMODEL));
        PdMessageBoxReset();
        PdTestDialogReset();
        // The dialogs' own built-in icon rules, as the module's attach wires them.
        WireConstrIconSteps();
    }
    void TearDown() override
    {
        // Windows go first, while the tables and the module's model they work with still exist. A
        // test may have closed a page itself, hence IsWindow.
        for (HWND h : dialogs_)
            if (IsWindow(h))
                DestroyWindow(h);
        // The map outlives the test, and a later window may get the same handle; it must not find
        // an old result.
        Results().clear();
        FreeStopIconTables();
        FreeSheetCtrlTables();
        FreePerPagePool();
        // The module must let go of ui_ and the sample model before the base class tears them
        // down.
        PdModule()->pUi = savedUi_;
        memcpy(&PdModule()->Model, &savedModel_, sizeof(PDMODEL));
        DropRules();
        FreeHintLists(ui_);
        if (ui_->hImgRes)
            FreeLibrary(ui_->hImgRes);
        // ui_->hDlgRes is the same handle as dlgRes_, so it is just cleared here and the library
        // is freed once, through dlgRes_.
        ui_->hImgRes = ui_->hDlgRes = NULL;
        if (dlgRes_)
            FreeLibrary(dlgRes_);
        PdMessageBoxReset();
        PdTestDialogReset();
        SampleTable::TearDown();
    }
    // What was built from the rules is freed before the rule file itself. The null check and the
    // reset of pConstr allow a call with no rules loaded, as on the first UseRules and on repeated
    // calls.
    void DropRules()
    {
        FreeSheetCtrlTables();
        FreeConstraintIndex(ui_);
        FreeControlTable(ui_);
        if (ui_->pConstr) {
            FreeConstraintFile(ui_->pConstr);
            // The first call releases what the structure holds, the second the structure, which
            // UseRules took from GlobalAlloc.
            GlobalFree(ui_->pConstr);
            ui_->pConstr = nullptr;
        }
    }
    void UseRules(const std::vector<BYTE> &bytes)
    {
        DropRules();
        // The bytes are kept in a member, so the buffer read below stays alive until the next
        // UseRules, and by then DropRules has run.
        ruleBytes_ = bytes;
        ui_->pConstr = (CONSTRFILE *)GlobalAlloc(GPTR, sizeof(CONSTRFILE));
        ZPDFILE f;
        ZpdAttachBuffer(&f, ruleBytes_.data(), (DWORD)ruleBytes_.size());
        ASSERT_EQ(ReadConstraintFile(&f, ui_->pConstr), CONSTR_FILE_OK);
        BuildConstraintTables(&model_, ui_);
        ASSERT_NE(ui_->pConstrIndex, nullptr);
        // The pool is allocated with the number of rules, so it is made anew for each rule set.
        FreePerPagePool();
        AllocPerPagePool(&model_, (DWORD)ui_->pConstr->Header.nRules);
    }
    // CompileRules puts the @file line in front, so the text holds just the rules.
    void UseRuleText(const std::string &text) { UseRules(CompileRules(text).bytes); }

    // The Layout page of a sheet, modeless, shown.
    HWND OpenLayout(TestSheet &sheet) { return OpenPage(sheet, IDD_LAYOUTPAGE); }
    HWND OpenPage(TestSheet &sheet, LONG tpl)
    {
        // Must be set before the dialog is created: WM_INITDIALOG arrives inside
        // CreateDialogParamW, and its one parameter is already taken by the page context.
        NextTemplate() = tpl;
        HWND h = CreateDialogParamW(dlgRes_, MAKEINTRESOURCEW(tpl), NULL, PageProc, (LPARAM)&sheet.ctx);
        EXPECT_NE(h, nullptr);
        if (h) {
            ShowWindow(h, SW_SHOW);
            UpdateWindow(h);
            PdTestPump();
            dialogs_.push_back(h);
        }
        return h;
    }
    static std::map<HWND, LONG> &Results()
    {
        static std::map<HWND, LONG> m;
        return m;
    }
    // Gives -1 for a window with no recorded check. Asking count first keeps the lookup from
    // adding an entry.
    static LONG LastResult(HWND hDlg) { return Results().count(hDlg) ? Results()[hDlg] : -1; }

    // The text of a message box the check showed.
    static std::u16string BoxText(DWORD i)
    {
        PDMESSAGEBOXLOG log;
        return PdGetMessageBox(i, &log) && log.pText ? std::u16string(log.pText) : u"<no box>";
    }
    static std::u16string BoxCaption(DWORD i)
    {
        PDMESSAGEBOXLOG log;
        return PdGetMessageBox(i, &log) && log.pCaption ? std::u16string(log.pCaption) : u"<no box>";
    }
    // Gives 0 when there is no such box, which is also the value of MB_OK; BoxText tells the two
    // apart.
    static UINT BoxType(DWORD i)
    {
        PDMESSAGEBOXLOG log;
        return PdGetMessageBox(i, &log) ? log.uType : 0;
    }
    // Row r of a message table as the check takes it.
    std::u16string MsgRow(int t, int r) const
    {
        LPCWSTR p = LockMessageRow(ui_, t, r);
        // The text is copied before the table is unlocked, so the result does not depend on the
        // lock.
        std::u16string s = p ? std::u16string(p) : u"";
        UnlockMessageTable(ui_, t);
        return s;
    }
    // Turns each backslash followed by n into a space and a line feed. The length stays the same:
    // the four characters a, backslash, n, b become a, space, line feed, b. A lone backslash at
    // the end is kept.
    static std::u16string Converted(std::u16string s)
    {
        for (size_t i = 0; i + 1 < s.size(); i++)
            if (s[i] == u'\\' && s[i + 1] == u'n') {
                s[i] = u' ';
                s[i + 1] = u'\n';
            }
        return s;
    }
    static int ComboSel(HWND hDlg, int id) { return (int)SendDlgItemMessageW(hDlg, id, CB_GETCURSEL, 0, 0); }
    // Finds an item by its option id, since positions in the list need not match the option table.
    // Gives -1 if no item has the id.
    static int ComboIndexOfId(HWND hDlg, int id, LONG optionId)
    {
        int n = (int)SendDlgItemMessageW(hDlg, id, CB_GETCOUNT, 0, 0);
        for (int i = 0; i < n; i++)
            if (ItemDataOptionId(SendDlgItemMessageW(hDlg, id, CB_GETITEMDATA, i, 0)) == optionId)
                return i;
        return -1;
    }
    // The position of an option keyword in a row of the sample table.
    LONG Pos(const char *kw, const char *opt) const
    {
        LONG r = Row(kw);
        return r < 0 ? -1 : FindOptionPos(&table_->pRows[r], opt);
    }
    // Goes from keyword to row, from option to position, and from position to the stored value. A
    // missing row or option gives -1. Radio rows are not found, because Row() is asked for an
    // empty option.
    LONG IdOf(const char *kw, const char *opt) const
    {
        LONG r = Row(kw), p = Pos(kw, opt);
        return r < 0 || p < 0 ? -1 : PosToValue(&table_->pRows[r], p, &model_);
    }

    static INT_PTR CALLBACK PageProc(HWND hDlg, UINT msg, WPARAM wp, LPARAM lp);
    static LONG &NextTemplate()
    {
        static LONG id = IDD_LAYOUTPAGE;
        return id;
    }

    HMODULE dlgRes_ = nullptr;
    PDUIMODEL *savedUi_ = nullptr;
    PDMODEL savedModel_;
    std::vector<BYTE> ruleBytes_;
    std::vector<HWND> dialogs_;
};

// The test page: a template of the module whose combo boxes and check
// boxes are bound to the sheet through its control table, as the driver's
// pages bind theirs.  A choice is written into the setting, checked, and
// undone when the check refuses it.
inline bool RowOnTemplate(const CTRLITEM &row, LONG tpl)
{
    // The template list ends at its first 0 or after ten entries, whichever comes first.
    for (int k = 0; k < 10 && row.nTemplateIds[k]; k++)
        if (row.nTemplateIds[k] == tpl)
            return true;
    return false;
}

inline CTRLITEM *BoundRow(CTRLTABLE *t, LONG tpl, int id)
{
    // Returns the first row that fits, since several rows may share a control id. Rows without a
    // pointer are passed over, as callers read and write through it; a null table gives null.
    for (LONG i = 0; t && i < t->nRows; i++)
        if (t->pRows[i].nCtrlId == id && RowOnTemplate(t->pRows[i], tpl) && t->pRows[i].pValue &&
            (t->pRows[i].nKind == CTRL_COMBO || t->pRows[i].nKind == CTRL_CHECK))
            return &t->pRows[i];
    return nullptr;
}

inline void ShowRow(HWND hDlg, const CTRLITEM &row, LONG value)
{
    if (row.nKind == CTRL_CHECK) {
        CheckDlgButton(hDlg, row.nCtrlId, value ? BST_CHECKED : BST_UNCHECKED);
        return;
    }
    // A value that no item carries leaves the selection as it was. Setting the selection by
    // message sends no CBN_SELCHANGE, so showing a value does not start another check.
    for (int i = 0, n = (int)SendDlgItemMessageW(hDlg, row.nCtrlId, CB_GETCOUNT, 0, 0); i < n; i++)
        if (ItemDataOptionId(SendDlgItemMessageW(hDlg, row.nCtrlId, CB_GETITEMDATA, i, 0)) == value)
            SendDlgItemMessageW(hDlg, row.nCtrlId, CB_SETCURSEL, i, 0);
}

inline INT_PTR CALLBACK ConstrDialogTest::PageProc(HWND hDlg, UINT msg, WPARAM wp, LPARAM lp)
{
    HandleComboBoxMsg(hDlg, msg, wp, lp);
    PAGECTX *ctx = (PAGECTX *)GetWindowLongPtrW(hDlg, DWLP_USER);
    // The template is kept with each window, because NextTemplate() may have moved on to another
    // page by the time a command comes.
    const LONG tpl = (LONG)GetWindowLongPtrW(hDlg, GWLP_ID);
    switch (msg) {
    case WM_INITDIALOG: {
        ctx = (PAGECTX *)lp;
        // Stored before the first DoConstraints, which is given the window but not the context.
        SetWindowLongPtrW(hDlg, DWLP_USER, (LONG_PTR)ctx);
        SetWindowLongPtrW(hDlg, GWLP_ID, NextTemplate());
        DoConstraints(1, hDlg, NULL, 0, -1);
        CTRLTABLE *t = GetSheetCtrlTable(ctx);
        std::vector<LONG> filled;
        for (LONG r = 0; t && r < t->nRows; r++) {
            const CTRLITEM &row = t->pRows[r];
            // A control is filled from the very row that WM_COMMAND will later find for it, so
            // what is shown and what is written belong to the same field.
            CTRLITEM *bound = BoundRow(t, NextTemplate(), row.nCtrlId);
            if (bound != &row || std::find(filled.begin(), filled.end(), row.nCtrlId) != filled.end())
                continue;
            filled.push_back(row.nCtrlId);
            HWND h = GetDlgItem(hDlg, row.nCtrlId);
            if (!h)
                continue;
            if (row.nKind == CTRL_COMBO) {
                // The print style's items carry their ids, the others their
                // option rows.
                for (const BYTE *p = row.pOptions; p && p[offsetof(OPTIONITEM, szKeyword)]; p += row.cbOptionRow) {
                    WCHAR name[48];
                    GetRowName(p, name);
                    LRESULT i = SendMessageW(h, CB_ADDSTRING, 0, (LPARAM)name);
                    LONG id;
                    memcpy(&id, p + offsetof(OPTIONITEM, nId), sizeof id);
                    // The position returned by CB_ADDSTRING is used, as a sorted list may not
                    // append. Item data is either an id or a row pointer, and ItemDataOptionId
                    // reads both.
                    SendMessageW(h, CB_SETITEMDATA, (WPARAM)i, row.nCtrlId == IDC_DUPLEX ? (LPARAM)id : (LPARAM)p);
                }
            }
            // The items must be in the list before one of them can be selected.
            ShowRow(hDlg, row, ReadBoundValue(row.pValue, &row));
        }
        StoreStopIconRectExp(hDlg);
        CreateToolWnd(hDlg);
        // The check on opening is recorded but nothing is undone, as no choice has been made yet.
        Results()[hDlg] = DoConstraints(0, hDlg, NULL, 0, -1);
        DispHintControl(hDlg, ctx, NextTemplate());
        return TRUE;
    }
    case WM_MEASUREITEM: {
        MEASUREITEMSTRUCT *m = (MEASUREITEMSTRUCT *)lp;
        m->itemHeight = 14;
        return TRUE;
    }
    case WM_DRAWITEM: {
        const DRAWITEMSTRUCT *d = (const DRAWITEMSTRUCT *)lp;
        if (d->CtlType == ODT_BUTTON)
            return ReqDrawStopInfoIconExp(hDlg, (LONG)wp, d);
        // An item id of -1 means that the combo box has no item to draw, so there is no text to
        // fetch. The 64 characters below are enough for names that were filled in from a buffer of
        // 48.
        if (d->CtlType == ODT_COMBOBOX && d->itemID != (UINT)-1) {
            WCHAR text[64] = {0};
            SendMessageW(d->hwndItem, CB_GETLBTEXT, d->itemID, (LPARAM)text);
            RECT rc = d->rcItem;
            FillRect(d->hDC, &rc, GetSysColorBrush((d->itemState & ODS_SELECTED) ? COLOR_HIGHLIGHT : COLOR_WINDOW));
            SetBkMode(d->hDC, TRANSPARENT);
            TextOutW(d->hDC, rc.left + 2, rc.top + 1, text, (int)std::char_traits<char16_t>::length(text));
        }
        return TRUE;
    }
    case WM_COMMAND: {
        // Messages can arrive before WM_INITDIALOG has stored the context.
        if (!ctx)
            break;
        const int id = LOWORD(wp), code = HIWORD(wp);
        CTRLITEM *row = BoundRow(GetSheetCtrlTable(ctx), tpl, id);
        if (!row)
            break;
        LONG value;
        if (row->nKind == CTRL_COMBO && code == CBN_SELCHANGE &&
            !SendDlgItemMessageW(hDlg, id, CB_GETDROPPEDSTATE, 0, 0)) {
            // A choice counts once the list is closed.
            LRESULT sel = SendDlgItemMessageW(hDlg, id, CB_GETCURSEL, 0, 0);
            value = ItemDataOptionId(SendDlgItemMessageW(hDlg, id, CB_GETITEMDATA, (WPARAM)sel, 0));
        } else if (row->nKind == CTRL_CHECK && code == BN_CLICKED) {
            value = IsDlgButtonChecked(hDlg, id) == BST_CHECKED;
        } else {
            break;
        }
        void *field = row->pValue;
        // The row is copied and its pointer kept before the check, because binding again can point
        // a row to another field, as a change of unit does. The undo has to reach the field that
        // was written.
        const CTRLITEM saved = *row;
        const LONG old = ReadBoundValue(field, &saved);
        WriteBoundValue(&saved, field, value);
        // The new value is already in the sheet when the check runs. If the setting was 1 and the
        // user picks 3, a refusal writes 1 back and selects the item with id 1 again.
        LONG r = DoConstraints(0, hDlg, NULL, id, -1);
        // Recorded before the undo, so LastResult still tells of the refusal.
        Results()[hDlg] = r;
        if (IsConstraintUndone(r)) {
            // Undo: the setting and the control go back.
            WriteBoundValue(&saved, field, old);
            ShowRow(hDlg, saved, old);
        }
        // Comes after the undo, so the hints follow the setting that was kept.
        DispHintControl(hDlg, ctx, tpl);
        return TRUE;
    }
    default:
        break;
    }
    return FALSE;
}
