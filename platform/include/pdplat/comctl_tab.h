/* The tab control ("SysTabControl32"): its messages, notifications and
 * item record.  Included by commctrl.h. */
#pragma once
#include "pdplat/basetypes.h"

#define WC_TABCONTROLW u"SysTabControl32"

/* ---- styles ---------------------------------------------------------------- */
#define TCS_SCROLLOPPOSITE 0x0001
#define TCS_BOTTOM 0x0002
/* Shares its bit with TCS_BOTTOM. TCS_VERTICAL decides the reading: with it the tabs stand on the
   right, without it at the bottom. */
#define TCS_RIGHT 0x0002
#define TCS_MULTISELECT 0x0004
#define TCS_FLATBUTTONS 0x0008
#define TCS_FORCEICONLEFT 0x0010
#define TCS_FORCELABELLEFT 0x0020
#define TCS_HOTTRACK 0x0040
#define TCS_VERTICAL 0x0080
/* Zero, like TCS_SINGLELINE and TCS_RIGHTJUSTIFY: a default that holds when the opposite bit is
   absent, so & can't detect it. */
#define TCS_TABS 0x0000
#define TCS_BUTTONS 0x0100
#define TCS_SINGLELINE 0x0000
#define TCS_MULTILINE 0x0200
#define TCS_RIGHTJUSTIFY 0x0000
#define TCS_FIXEDWIDTH 0x0400
#define TCS_RAGGEDRIGHT 0x0800
#define TCS_FOCUSONBUTTONDOWN 0x1000
#define TCS_OWNERDRAWFIXED 0x2000
#define TCS_TOOLTIPS 0x4000
#define TCS_FOCUSNEVER 0x8000

/* ---- messages --------------------------------------------------------------- */
#define TCM_FIRST 0x1300
#define TCM_GETIMAGELIST (TCM_FIRST + 2)
#define TCM_SETIMAGELIST (TCM_FIRST + 3)
#define TCM_GETITEMCOUNT (TCM_FIRST + 4)
/* The wide item messages sit at offsets 60 to 62, apart from the rest of the run: this one is
   0x133C. */
#define TCM_GETITEMW (TCM_FIRST + 60)
#define TCM_SETITEMW (TCM_FIRST + 61)
#define TCM_INSERTITEMW (TCM_FIRST + 62)
#define TCM_DELETEITEM (TCM_FIRST + 8)
#define TCM_DELETEALLITEMS (TCM_FIRST + 9)
#define TCM_GETITEMRECT (TCM_FIRST + 10)
#define TCM_GETCURSEL (TCM_FIRST + 11)
#define TCM_SETCURSEL (TCM_FIRST + 12)
#define TCM_HITTEST (TCM_FIRST + 13)
#define TCM_SETITEMEXTRA (TCM_FIRST + 14)
#define TCM_ADJUSTRECT (TCM_FIRST + 40)
#define TCM_SETITEMSIZE (TCM_FIRST + 41)
#define TCM_REMOVEIMAGE (TCM_FIRST + 42)
#define TCM_SETPADDING (TCM_FIRST + 43)
#define TCM_GETROWCOUNT (TCM_FIRST + 44)
#define TCM_GETTOOLTIPS (TCM_FIRST + 45)
#define TCM_SETTOOLTIPS (TCM_FIRST + 46)
#define TCM_GETCURFOCUS (TCM_FIRST + 47)
#define TCM_SETCURFOCUS (TCM_FIRST + 48)
#define TCM_SETMINTABWIDTH (TCM_FIRST + 49)
#define TCM_DESELECTALL (TCM_FIRST + 50)
#define TCM_HIGHLIGHTITEM (TCM_FIRST + 51)
#define TCM_SETEXTENDEDSTYLE (TCM_FIRST + 52)
#define TCM_GETEXTENDEDSTYLE (TCM_FIRST + 53)
#define TCM_GETITEM TCM_GETITEMW
#define TCM_SETITEM TCM_SETITEMW
#define TCM_INSERTITEM TCM_INSERTITEMW

/* ---- items -------------------------------------------------------------------- */
#define TCIF_TEXT 0x0001
#define TCIF_IMAGE 0x0002
#define TCIF_RTLREADING 0x0004
#define TCIF_PARAM 0x0008
#define TCIF_STATE 0x0010

#define TCIS_BUTTONPRESSED 0x0001
#define TCIS_HIGHLIGHTED 0x0002

/* 40 bytes. */
typedef struct tagTCITEMW {
    /* TCIF_ bits that say which members count. Members whose bit is missing are not meant to be
       read or filled in. */
    UINT mask;
    DWORD dwState;
    DWORD dwStateMask;
    LPWSTR pszText;
    /* Capacity of pszText in characters when text is fetched; it has no role when an item is set. */
    int cchTextMax;
    int iImage;
    LPARAM lParam;
} TCITEMW, *LPTCITEMW;
typedef TCITEMW TCITEM, *LPTCITEM;
typedef TCITEMW TC_ITEMW;

/* Where TCM_HITTEST looks, and what it found. */
#define TCHT_NOWHERE 0x0001
#define TCHT_ONITEMICON 0x0002
#define TCHT_ONITEMLABEL 0x0004
/* Tests for a hit on any part of a tab: flags & TCHT_ONITEM is non-zero for the icon (2) as well
   as the label (4). */
#define TCHT_ONITEM (TCHT_ONITEMICON | TCHT_ONITEMLABEL)

typedef struct tagTCHITTESTINFO {
    POINT pt;
    UINT flags;
} TCHITTESTINFO, *LPTCHITTESTINFO;

/* ---- notifications (WM_NOTIFY to the parent) ----------------------------------- */
#define TCN_FIRST (0U - 550U)
/* Codes count down from an unsigned wrap: 0U - 550U is 4294966746, and TCN_SELCHANGE is one less.
   Compare them as UINT; widened to a signed 64-bit type they would not equal -550. */
#define TCN_KEYDOWN (TCN_FIRST - 0)
#define TCN_SELCHANGE (TCN_FIRST - 1)
#define TCN_SELCHANGING (TCN_FIRST - 2) /* a non-zero answer keeps the current tab */
#define TCN_GETOBJECT (TCN_FIRST - 3)
#define TCN_FOCUSCHANGE (TCN_FIRST - 4)

#ifndef NM_CLICK
/* The whole NM_ group hangs on NM_CLICK alone, so a header that defines NM_CLICK earlier must
   supply the others too. */
#define NM_FIRST (0U - 0U)
#define NM_OUTOFMEMORY (NM_FIRST - 1)
#define NM_CLICK (NM_FIRST - 2)
#define NM_DBLCLK (NM_FIRST - 3)
#define NM_RETURN (NM_FIRST - 4)
#define NM_RCLICK (NM_FIRST - 5)
#define NM_RDBLCLK (NM_FIRST - 6)
#define NM_SETFOCUS (NM_FIRST - 7)
#define NM_KILLFOCUS (NM_FIRST - 8)
#endif

#pragma pack(push, 1)
/* TCN_KEYDOWN: the key and the flags of its WM_KEYDOWN. */
typedef struct tagTCKEYDOWN {
    NMHDR hdr;
    WORD wVKey;
    /* Under the 1-byte packing this follows directly after the 2-byte wVKey. Normal alignment
       would insert two bytes, and sender and receiver would disagree on where the flags are. */
    UINT flags;
} NMTCKEYDOWN;
#pragma pack(pop)
