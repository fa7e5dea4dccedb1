/* The middle-server authentication dialog: a modal dialog built at run time
 * from the cached control items of the device, whose answers go into the
 * private DEVMODE's MSAuthInput, enciphered.  "Public user" lets the user
 * print without answering. */
#pragma once
#include "pdbase.h"
#include "devmode/oemdev.h"
#include "devmode/devoption.h"

#include <string>
#include <vector>

typedef std::basic_string<WCHAR> WStr;

/* Control ids of the dialog. */
#define MSDLG_PUBLICUSER 999
#define MSDLG_LABEL_FIRST 1000
#define MSDLG_TEXT_FIRST 1500
#define MSDLG_NUMBER_FIRST 2000
#define MSDLG_CHOICE_FIRST 2500
#define MSDLG_DATE_FIRST 3000
#define MSDLG_LIST_FIRST 3500
#define MSDLG_REC9_FIRST 4500
#define MSDLG_REC10_FIRST 5000

/* One node per cached item, in item order. */
typedef struct tagMSNODE {
    LONG nKind;
    LONG nInputId;       /* first input control; 0 when the item has none */
    LONG nLabelId;       /* label (kind 5: the static text); 0 when none */
    LONG nGroupId;       /* kinds 3 and 4 */
    LONG nSepId[3];      /* kind 4: "/", "/", ":" */
    WStr label;    /* as shown (" *" behind a required item's label) */
    BYTE *pItem;         /* the item of the set */
} MSNODE;

/* The dialog's context (DWLP_USER). */
typedef struct tagMSDLGCTX {
    HANDLE hPrinter;
    OEMDEV *pOem;
    OEMDEV *pSaved;
    BYTE *pSet;          /* CONTROLINFOEX */
    BOOL bReuse;
    BOOL bOwner;
    LONG nSettingId;
    std::vector<MSNODE> nodes;
} MSDLGCTX;

/* Builds the item list of a set (ids by their counters). */
void BuildMiddleServerNodes(BYTE *pSet, std::vector<MSNODE> *pNodes);
/* The dialog template of the list in one GlobalAlloc block, sized from
 * its texts; null without memory.  *pcb: its size. */
HGLOBAL BuildMiddleServerTemplate(const std::vector<MSNODE> &nodes, DWORD *pcb);

/* 1 when the user confirmed, 2 otherwise. */
INT_PTR ShowMiddleServerAuthenticDlg(HWND hOwner, OEMDEV *pOem, const DEVOPTION *pDevOption, HANDLE hPrinter);

/* ---- the answers (MSAuthInput) ---------------------------------------------- */
void ResetMiddleServerAnswers(MSDLGCTX *pCtx);
/* The stored answer of the item's kind and control id, or null. */
BYTE *FindMiddleServerAnswer(const BYTE *pItem, MSAUTHINPUT *pInput);
/* A number text: digits with an optional leading '-', within [nMin, nMax]
 * when bRange. */
BOOL IsNumberText(LPCWSTR psz, BOOL bRange, LONGLONG nMin, LONGLONG nMax);
void FillMiddleServerControls(HWND hDlg, MSDLGCTX *pCtx);
BOOL CheckMiddleServerItems(HWND hDlg, MSDLGCTX *pCtx);
BOOL CheckMiddleServerLists(HWND hDlg, MSDLGCTX *pCtx);
BOOL CollectMiddleServerAnswers(HWND hDlg, MSDLGCTX *pCtx, BOOL bStore);
void ShowMiddleServerInputWarning(HWND hDlg, LPCWSTR pszLabel);
/* The clear text of one stored answer (UTF-8): kinds 1-3, 5, 6, 9, 10 the
 * value, kind 4 field k (0-6).  Empty when there is none. */
std::string ReadMiddleServerAnswer(HANDLE hPrinter, const BYTE *pAnswer, int nField);
