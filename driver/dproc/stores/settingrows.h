/* Key rows of the companion sections, shared by the serialisers and the
 * strict check.  A row's key is pre + index + post for a row of a list
 * entry (index from 1), or pre alone. */
#pragma once
#include "stores/settingbundle.h"
#include "devmode/fielddesc.h"
#include <type_traits>

struct SETTINGROW {
    const char *pszPre;
    const char *pszPost; /* null: the key has no index */
    DWORD dwOffset;
    DWORD cbSize;
    BYTE byKind;
};

#define SETTING_MEMBER_T(R, m) std::remove_cv<std::remove_reference<decltype(((R *)nullptr)->m)>::type>::type
#define SETTING_ROW(R, m, pre, post) \
    {pre, post, (DWORD)offsetof(R, m), (DWORD)sizeof(((R *)nullptr)->m), PdKindOf<SETTING_MEMBER_T(R, m)>::kind}
/* A row of a list entry named after its member: pre%u.member */
#define SETTING_ENTRY_ROW(R, m, pre) SETTING_ROW(R, m, pre, "." #m)

/* A list section: its count key, its entry rows, the size of an entry. */
struct SETTINGLISTDESC {
    const char *pszCountKey;
    const SETTINGROW *pRows;
    DWORD nRows;
    DWORD cbEntry;
    DWORD nMax;
};

extern const SETTINGLISTDESC g_PerPageListDesc;   /* ISPerPageNum, ISPerPage%d.* */
extern const SETTINGROW g_PerPageHeadRows[1];     /* InterSheetListName */
extern const SETTINGROW g_TabPaperRows[9];        /* TabPaper.*, offsets in PERPAGELIST */
extern const SETTINGLISTDESC g_SoftFormListDesc;  /* FormListNum, Form%u.szPath */
extern const SETTINGLISTDESC g_PrnFormListDesc;   /* FormListNum, Form%u.szFname ... */
extern const SETTINGLISTDESC g_WmPublicListDesc;  /* WMInfoCnt, WMInfo%u.* (30) */
extern const SETTINGLISTDESC g_WmPrivateListDesc; /* the same (20) */
extern const SETTINGLISTDESC g_WmOrderListDesc;   /* WMOrderCnt, WMOrder%u.* */
extern const SETTINGLISTDESC g_OptionListDesc;    /* OptionCount, Option%u (offsets in DEVOPTION) */
extern const SETTINGLISTDESC g_CustomPaperListDesc; /* PaperCount, name%d ... (offsets in CUSTOMPAPER) */
extern const SETTINGROW g_SourceTrayRows[6];      /* PaperSize%d ... in TRAYINFO */
extern const SETTINGROW g_AcquisitionRows[3];     /* offsets in DEVOPTION */
extern const SETTINGROW g_InitialSettingRows[5];
extern const SETTINGROW g_QuorideckRows[1];
extern const SETTINGROW g_DriverInfoRows[5];      /* offsets in EASYSETHEADER */
extern const SETTINGROW g_EasySetNameRows[2];

/* Writes or reads one field of pBase under the key; UTF-16 texts keep
 * their value when the key is absent. */
BOOL ExchangeSettingField(int nDir, SETTINGDOC *pDoc, const WCHAR *pszSection, const char *pszKey, BYTE *pField,
                          BYTE byKind, DWORD cbField);
/* The key of a row, with the index when the row has one. */
void FormatSettingKey(const SETTINGROW *pRow, DWORD nIndex, char *pszOut, size_t cbOut);
