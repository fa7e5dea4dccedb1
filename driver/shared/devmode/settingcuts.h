/* What a job's settings could not have whole, and the lines that name it.
 *
 * Settings come to the printer by several ways: a favourite the person
 * chooses on the sheet, a settings file, the stored default, an
 * application's saved DEVMODE.  Each way keeps the record to what the
 * printer has (the installed units and trays, its custom papers, the
 * watermark and overlay form lists) and so may take a setting away.  Every
 * way notes what it took in one SETTINGCUTS, and the same lines name it,
 * each by the text the person sees on the page (the control's label in the
 * description), never by a field's name: the sheet shows them in its box
 * when a favourite is chosen, the renderer hands them to the printing host
 * (XLESC_GETSETTINGSNOTE).
 *
 * A job kept on the device (Secure Print, Save in User Box) also needs what
 * no settings file or favourite carries: the ID and password, the box
 * number.  StoredJobLacks is the one test of it; the Basic page asks for
 * what is missing, the renderer names it. */
#pragma once
#include "pdbase.h"
#include "devmode/oemdev.h"
#include "feature/featureset.h"

#include <string>
#include <vector>

/* Output methods of the record (nOutputMethod). */
#define OEMDEV_METHOD_PRINT 0
#define OEMDEV_METHOD_SECURE 3   /* Secure Print: held until its ID and password are typed there */
#define OEMDEV_METHOD_BOX 7      /* Save in User Box */
#define OEMDEV_METHOD_BOXPRINT 8 /* Save in User Box and Print */

/* What a job kept on the device lacks (bits). */
#define STOREDJOB_NO_ID 0x1u
#define STOREDJOB_NO_PASSWORD 0x2u
#define STOREDJOB_NO_BOXNUMBER 0x4u

/* What the record's output method needs and the record does not hold:
 * Secure Print its ID and its password, a box method (on a model with box
 * saving, pfs's "BoxSave") its box number; 0 for every other record and
 * for a record that holds them.  The box's file name may stay empty. */
DWORD StoredJobLacks(const OEMDEV *pOem, const FEATURESET *pfs);

/* ---- what a keep step took ---------------------------------------------------- */

#define SETTINGCUTS_MAX 32
/* A setting a tray or unit governs that a keep step changed while it
 * counted: the keyword of the control that shows it (devmode/installed.h,
 * ForEachGovernedSetting) and whether a tray governs it. */
typedef struct tagSETTINGCUT {
    CHAR szControl[32];
    BYTE bTray;
} SETTINGCUT;
typedef struct tagSETTINGCUTS {
    /* The settings taken, in the order of the trays and the unit table,
     * one a control. */
    int nSettings;
    SETTINGCUT aSetting[SETTINGCUTS_MAX];
    /* The document's (0) and output (1) paper: a custom paper or form the
     * printer no longer has, its size (0.1 mm) and the paper used now. */
    BYTE bPaperGone[2];
    SHORT nPaperNow[2];
    LONG aPaperWas[2][2];
    /* The watermark and overlay form no longer in their lists: their names
     * (empty: none was taken). */
    WCHAR szWatermark[33];
    WCHAR szForm[41];
    /* What the job kept on the device lacks (STOREDJOB_ bits) and its
     * output method. */
    DWORD dwStoredJobLacks;
    BYTE nMethod;
} SETTINGCUTS;

/* The settings a unit or tray governs, as KeepToInstalledOptions keeps
 * them (the trays and the unit table of the module's model): each changed
 * from pBefore to pAfter while its switch was on in pBefore is added to
 * *pCuts (a setting shown by one control once). */
void NoteInstalledCuts(const OEMDEV *pBefore, const OEMDEV *pAfter, SETTINGCUTS *pCuts);
/* A custom paper or form id of pBefore (document and output paper) that
 * pAfter no longer names; a custom paper that pAfter names by another slot
 * at the size pBefore had (sizPaper, sizOutPaper) is the same paper. */
void NotePaperCuts(const OEMDEV *pBefore, const OEMDEV *pAfter, SETTINGCUTS *pCuts);
/* A watermark or overlay form on in pBefore and off in pAfter: taken away
 * with its list entry (KeepToPrinterWatermarks, KeepToPrinterForms). */
void NoteListCuts(const OEMDEV *pBefore, const OEMDEV *pAfter, SETTINGCUTS *pCuts);
/* TRUE when anything was taken or is lacking. */
BOOL AnySettingCut(const SETTINGCUTS *pCuts);

/* Where the texts of the lines come from: a row of the description's
 * "MessageStr" table and the label of a control by its keyword (the
 * page's text, without its "&" and a closing ":"), each into cch units;
 * FALSE when there is none. */
typedef struct tagCUTTEXTS {
    void *pContext;
    BOOL (*pfnMessage)(void *pContext, int nRow, WCHAR *pszOut, DWORD cch);
    BOOL (*pfnLabel)(void *pContext, LPCSTR pszKeyword, WCHAR *pszOut, DWORD cch);
} CUTTEXTS;

/* Message rows of the lines. */
#define SETTINGCUT_MSG_WATERMARK 96 /* its watermark "%s" */
#define SETTINGCUT_MSG_TRAY 97      /* its setting "%s", whose tray is not installed */
#define SETTINGCUT_MSG_UNIT 98      /* its setting "%s", which needs a unit that is not installed */
#define SETTINGCUT_MSG_FORM 99      /* its overlay form "%s" */
#define SETTINGCUT_MSG_PAPER 101    /* its setting "%s", whose custom paper (%s) ...: %s is used */
#define SETTINGCUT_MSG_SECURE 102   /* what its setting "%s" (%s) needs: ... no %s */
#define SETTINGCUT_MSG_BOX 103      /* what its setting "%s" (%s) needs: ... no %s */

/* One line a thing taken or lacking, in the order of the pages: the
 * settings, the papers, the watermark, the overlay form, then what the job
 * kept on the device lacks (with the output method's name from pfs). */
std::vector<std::u16string> SettingCutLines(const SETTINGCUTS *pCuts, const FEATURESET *pfs, const CUTTEXTS *pTexts);

/* A message row's text with each "%s" replaced by the next of nArgs texts
 * (an empty text past the last). */
std::u16string FillMessageRow(const WCHAR *pszRow, const WCHAR *const *ppArgs, int nArgs);

/* The same lines with their texts read from an open device description
 * (its "MessageStr" rows and the control texts of its pages and of the
 * User Setting dialog): for a module that holds no text tables. */
struct _ZPDFILE;
std::vector<std::u16string> SettingCutLinesFromFile(const SETTINGCUTS *pCuts, const FEATURESET *pfs,
                                                    struct _ZPDFILE *pFile);
