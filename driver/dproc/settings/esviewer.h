/* The settings viewer of the Edit Easy Set dialog: a tab per document page
 * (IDC_SETTING_LIST_TAB) and a report list (IDC_COMMENT_LIST) of the selected
 * preset's settings, one row per setting: a label of the description's
 * "Easy_ShowSetting" entry, an optional check-box picture and up to two value
 * texts. */
#pragma once
#include "pdbase.h"
#include "zpd/zpdfile.h"
#include "ui/pagectx.h"
#include "stores/settingbundle.h"

typedef struct tagEASYSETLABEL {
    char szKey[260];
    WCHAR szText[260];
} EASYSETLABEL;

/* The label table from PDUIPROC's PDDEVDEP.ZPD (process-wide). */
void LoadEasySetLabels(void);
/* The same from a description the caller holds. */
void LoadEasySetLabelsFrom(ZPDFILE *pDesc);
void FreeEasySetLabels(void);
/* The label of a key (case ignored), empty without one. */
void GetEasySetLabel(LPCSTR pszKey, WCHAR szOut[260]);

void InitSettingTabs(HWND hTab);
void InitSettingListColumns(HWND hList);
/* Fills the list view of the dialog with the rows of the selected tab for
 * the bundle; without a bundle the list is emptied. */
void ShowEasySetSettingTab(HWND hDlg, const PAGECTX *pCtx, const SETTINGBUNDLE *pBundle);

/* Row pieces. */
int InsertSettingRow(HWND hList, LPCSTR pszKey, int nIndent, BOOL bHasBox, LONG nBox, int nRow);
int InsertSeparatorRow(HWND hList, int nRow);
void FillSeparatorRows(HWND hList);
void AutoSizeListColumns(HWND hList);

/* The fillers by tab parameter (1 Basic ... 7 Other). */
void FillBasicTab(const PAGECTX *pCtx, HWND hList, const SETTINGBUNDLE *pBundle);
void FillQualityTab(const PAGECTX *pCtx, HWND hList, const SETTINGBUNDLE *pBundle);
void FillWatermarksFormsTab(const PAGECTX *pCtx, HWND hList, const SETTINGBUNDLE *pBundle);
void FillLayoutTab(const PAGECTX *pCtx, HWND hList, const SETTINGBUNDLE *pBundle);
void FillFinisherTab(const PAGECTX *pCtx, HWND hList, const SETTINGBUNDLE *pBundle);
void FillCoverPageTab(const PAGECTX *pCtx, HWND hList, const SETTINGBUNDLE *pBundle);
void FillOtherTab(const PAGECTX *pCtx, HWND hList, const SETTINGBUNDLE *pBundle);
/* "%s (%sx%smm)"-style texts: value / nScale with the decimals it needs
 * and no trailing zeros. */
void FormatTrimmedDecimal(LONG nValue, LONG nScale, WCHAR *pszOut, int cchOut);
