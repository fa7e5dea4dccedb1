/* What a modal dialog opened with, for its Cancel: the private record and
 * the public DEVMODE of its context, and the stores of the sheet a dialog
 * edits in place (the ten per-page lists, the lists the Per Page Setting
 * dialog works on while its dialogs are open, the watermark lists with their
 * order), copied as they stood before the dialog set itself up.
 *
 * The one runner of modal dialogs over a page context (MyPageDialogBox,
 * pageframe/dispstr.h)
 * keeps the copy while the dialog is open and puts it back when the dialog
 * ends with Cancel (2); a dialog keeps none of its own.  Each open dialog
 * has its copy, so a dialog opened from another never touches its
 * opener's; the sheet's own saved copy (GetPageSavedOEMDev) is the
 * sheet's alone.
 *
 * The overlay form list is not in the copy: every change to it is written
 * to its store at once (Overlay Information's Add and Delete, Manage's OK),
 * and the form a Cancel leaves chosen follows the list as it is then. */
#pragma once
#include "pdbase.h"
#include "ui/pagectx.h"

class DialogOpening {
public:
    /* Copies the context's records and stores and becomes the innermost open
     * copy of this thread (modal dialogs open one inside the other). */
    explicit DialogOpening(PAGECTX *pCtx);
    ~DialogOpening();
    DialogOpening(const DialogOpening &) = delete;
    DialogOpening &operator=(const DialogOpening &) = delete;

    /* The context's records and stores as they were copied. */
    void PutBack();
    /* The copy taken again from the context as it is now. */
    void Retake();
    /* The copied private record; null when the context had none. */
    const OEMDEV *Record() const;

    struct Copy;

private:
    PAGECTX *m_pCtx;
    Copy *m_pCopy;
    DialogOpening *m_pOuter;
};

/* For the dialog whose code runs (the innermost open one of the thread):
 * the copy taken again after its set-up, so that a correction the dialog
 * made while opening stays when it is cancelled; */
void RetakeDialogOpeningRecord(HWND hDlg);
/* the private record it opened with (a dialog may read it to build its
 * own result), null when it keeps none; */
const OEMDEV *GetDialogOpeningRecord(HWND hDlg);
/* everything it opened with put back now (a dialog that only borrows the
 * record, whatever button ends it); FALSE when it keeps none. */
BOOL PutBackDialogOpeningRecord(HWND hDlg);
