/* The Basics page of the document sheet (template 100): what its page
 * procedure (basicspage.cpp) and its control handlers (basicscmd.cpp)
 * share.  The page edits the document's paper, output size, zoom, tray,
 * paper type, copies and output method in the live private record and
 * keeps the public DEVMODE's paper, orientation, tray, media type, copies
 * and collation in step with it. */
#pragma once
#include "pdbase.h"
#include "pageframe/pageskel.h"
#include "sheet/paperlists.h"
#include "feature/featureset.h"

namespace basics {

/* What an open Basics page keeps beside its context, on its window (made
 * on first use; hDlg is the page's window). */
struct PageState {
    int nFilling = 0;       /* > 0 while the page writes its own controls */
    BOOL bValidating = FALSE; /* the range checks speak only while the page is left */
    BYTE nMethodBefore = 0; /* the output method before the one being chosen */
    BOOL bSecretAsked = FALSE; /* the missing Secure Print password was asked for */
};
PageState &StateOf(HWND hDlg);
void ForgetState(HWND hDlg);

extern const PAGEDEF kPage;

const FEATURECAPS *Caps();
const FEATURESET *Features();

/* The paper rows of the sheet's two lists (null when missing) and their
 * counts. */
const PAPERLISTITEM *InPaperList(const PAGECTX *pCtx, LONG *pnCount);
const PAPERLISTITEM *OutPaperList(const PAGECTX *pCtx, LONG *pnCount);

/* The id of the automatic tray. */
LONG AutoTrayId();
/* The paper type of the per-tray setting of a tray; FALSE when no entry
 * has that tray. */
BOOL TrayPaperType(const OEMDEV *pOem, LONG nTray, LONG *pnType);

/* ---- the page's steps (basicspage.cpp) ----------------------------------- */
/* The lists and every control from the record (the page's set-active). */
void FillPage(HWND hDlg, PAGECTX *pCtx);
/* One combo box again from its field. */
void SelectPaperCombo(HWND hDlg, PAGECTX *pCtx, BOOL bOutput);
void SelectRowCombo(HWND hDlg, int nCtrlId, LONG nValue);
void SelectMediaType(HWND hDlg, PAGECTX *pCtx);
/* The numbers of the zoom and copies fields (their up-downs too). */
void SetZoomField(HWND hDlg, LONG nValue);
void SetCopiesField(HWND hDlg, LONG nValue);
void SetOrientationRadios(HWND hDlg, const OEMDEV *pOem);
void SetZoomRadios(HWND hDlg, const OEMDEV *pOem);
void Refresh(HWND hDlg, PAGECTX *pCtx);
/* The page shown again: FillPage, the layout in line, the refresh. */
void SetActive(HWND hDlg, PAGECTX *pCtx);
/* The item heights of the page's owner-drawn combo boxes. */
BOOL MeasureItem(HWND hDlg, MEASUREITEMSTRUCT *pmis);
/* The orientation-dependent settings of the other pages; TRUE when one of
 * them changed (the sheet has then been told). */
BOOL NormaliseLayout(HWND hDlg, PAGECTX *pCtx);

/* ---- readers: FALSE leaves the field as it was ---------------------------- */
BOOL ReadPaperSize(HWND hDlg, PAGECTX *pCtx);
BOOL ReadOutPaperSize(HWND hDlg, PAGECTX *pCtx);
BOOL ReadZoom(HWND hDlg, PAGECTX *pCtx);
void ReadOrientation(HWND hDlg, PAGECTX *pCtx, BOOL bLeaving);
BOOL ReadMediaType(HWND hDlg, PAGECTX *pCtx);
BOOL ReadTray(HWND hDlg, PAGECTX *pCtx);
BOOL ReadCopies(HWND hDlg, PAGECTX *pCtx);
void ReadCollate(HWND hDlg, PAGECTX *pCtx);
BOOL ReadOutputMethod(HWND hDlg, PAGECTX *pCtx);
/* sizPaper, rcMargin and sizOutPaper from the two sizes, and the public
 * paper length and width from sizPaper. */
void RecalcPaperDimensions(PAGECTX *pCtx);

/* The row of a combo box's selection (item data), or null. */
const BYTE *SelectedRow(HWND hDlg, int nCtrlId);
LONG RowIdOf(const BYTE *pRow);

/* ---- handlers (basicscmd.cpp) --------------------------------------------- */
BOOL HandleCommand(HWND hDlg, PAGECTX *pCtx, WPARAM wParam);
/* The steps of the orientation's rows: the preview keeps the orientation
 * it showed while the rules ask; a new orientation brings the layout of
 * the other pages in line with it. */
void HoldOrientationView(HWND hDlg, PAGECTX *pCtx);
void ReleaseOrientationView(HWND hDlg, PAGECTX *pCtx);
BOOL OrientationStands(HWND hDlg, PAGECTX *pCtx);
/* The output method's rows and steps: a secret print without its ID, or a
 * box save without its box number, asks for them in User Setting, whose
 * Cancel takes the method chosen before back. */
const BYTE *OutputMethodRows(HWND hDlg, const PAGECTX *pCtx, DWORD *pcbRow);
void NoteOutputMethod(HWND hDlg, PAGECTX *pCtx);
void AskForTheMethodsFields(HWND hDlg, PAGECTX *pCtx);
/* The message the page posts itself, when first shown, to ask for what the
 * settings' output method needs and they lack (StoredJobLacks): Secure
 * Print's ID and password, Save in User Box's box number. */
const UINT WM_PD_ASKSECRET = WM_APP + 0x51;
/* Posts WM_PD_ASKSECRET once, when the settings need it. */
void NoteMissingSecret(HWND hDlg, PAGECTX *pCtx);
/* User Setting opened, in the output method's mode, for what is missing
 * (the page's answer to WM_PD_ASKSECRET). */
void AskForMissingSecret(HWND hDlg, PAGECTX *pCtx);
/* The openers of the User Setting and authentication buttons: 1 when the
 * dialog's OK changed the settings. */
INT_PTR OpenUserSettingButton(HWND hDlg, PAGECTX *pCtx);
INT_PTR OpenAuthenticationButton(HWND hDlg, PAGECTX *pCtx);
/* The fit-to-paper zoom written into the zoom field while "Auto" is on. */
void WriteFitZoom(HWND hDlg, PAGECTX *pCtx, BOOL bOnlyWhenDifferent);

}  // namespace basics
