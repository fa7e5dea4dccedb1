/* Common-controls names of the stand-in platform: start-up, image lists,
 * the shared notification codes and records, and the list view, header,
 * up-down, trackbar, progress bar and tool tip classes.  Values and record
 * layouts are the system's (64-bit). */
#pragma once
#include <windows.h>

/* ---- start-up ------------------------------------------------------------- */
typedef struct tagINITCOMMONCONTROLSEX {
    DWORD dwSize; /* 8 */
    DWORD dwICC;  /* ICC_* classes to register */
} INITCOMMONCONTROLSEX, *LPINITCOMMONCONTROLSEX;

#define ICC_LISTVIEW_CLASSES 0x00000001
#define ICC_TREEVIEW_CLASSES 0x00000002
#define ICC_BAR_CLASSES 0x00000004
#define ICC_TAB_CLASSES 0x00000008
#define ICC_UPDOWN_CLASS 0x00000010
#define ICC_PROGRESS_CLASS 0x00000020
/* Covers the low eight bits, so it takes in the six classes above (0x01 to 0x20) in one value.
   ICC_STANDARD_CLASSES is 0x4000, outside this mask, and has to be or-ed in separately. */
#define ICC_WIN95_CLASSES 0x000000FF
#define ICC_STANDARD_CLASSES 0x00004000

/* The control classes always exist; the calls are only recorded for the
 * tests (pdplat/testapi_user.h). */
PDAPI void WINAPI InitCommonControls(void);
/* FALSE (ERROR_INVALID_PARAMETER) for a null record or a dwSize other
 * than 8. */
PDAPI BOOL WINAPI InitCommonControlsEx(const INITCOMMONCONTROLSEX *picce);

/* ---- image lists ----------------------------------------------------------- */
typedef struct _IMAGELIST *HIMAGELIST;

#define ILC_MASK 0x00000001
#define ILC_COLOR 0x00000000
/* Sets the whole colour field, bits 1 to 7, so a depth must be compared as a masked field and not
   tested bit by bit: 0xFE & ILC_COLOR32 is non-zero although the format is not 32 bits. The
   numbered formats hold their depth as the value, 0x18 being 24. */
#define ILC_COLORDDB 0x000000FE
#define ILC_COLOR4 0x00000004
#define ILC_COLOR8 0x00000008
#define ILC_COLOR16 0x00000010
#define ILC_COLOR24 0x00000018
#define ILC_COLOR32 0x00000020

/* Zero, so it cannot be found with a bit test; it is what remains when neither ILD_MASK nor
   ILD_IMAGE is set. */
#define ILD_NORMAL 0x00000000
#define ILD_TRANSPARENT 0x00000001
#define ILD_BLEND25 0x00000002
#define ILD_BLEND50 0x00000004
#define ILD_MASK 0x00000010
#define ILD_IMAGE 0x00000020
/* A four-bit number, not a flag: bits 8 to 11 hold the overlay number, and 0 there means no
   overlay. */
#define ILD_OVERLAYMASK 0x00000F00
#define ILD_FOCUS ILD_BLEND25
#define ILD_SELECTED ILD_BLEND50
#define ILD_BLEND ILD_BLEND50
/* Shifts the overlay number into ILD_OVERLAYMASK: 3 gives 0x0300. The argument is not masked, so
   16 would give 0x1000, outside the field. */
#define INDEXTOOVERLAYMASK(i) ((i) << 8)

#ifndef CLR_NONE
#define CLR_NONE 0xFFFFFFFFL
#endif
#ifndef CLR_DEFAULT
/* The top byte is non-zero here and in CLR_NONE, while a colour made by RGB() has a zero top byte,
   so neither marker can be mistaken for a real colour. */
#define CLR_DEFAULT 0xFF000000L
#endif

/* A list of images of cx by cy pixels, with a mask each when flags holds
 * ILC_MASK; room for cInitial images, growing by cGrow (at least one). */
PDAPI HIMAGELIST WINAPI ImageList_Create(int cx, int cy, UINT flags, int cInitial, int cGrow);
PDAPI BOOL WINAPI ImageList_Destroy(HIMAGELIST himl);
/* Adds the images of a bitmap (its width divided by cx, left to right) with
 * the mask bitmap's slices beside them (set mask bits are transparent);
 * answers the index of the first, -1 on failure. */
PDAPI int WINAPI ImageList_Add(HIMAGELIST himl, HBITMAP hbmImage, HBITMAP hbmMask);
/* The same with the mask made from the pixels of colour crMask, which
 * become black in the image. */
PDAPI int WINAPI ImageList_AddMasked(HIMAGELIST himl, HBITMAP hbmImage, COLORREF crMask);
/* Draws image i at (x, y): through its mask (ILD_NORMAL, ILD_TRANSPARENT),
 * its mask alone (ILD_MASK) or its image alone (ILD_IMAGE). */
PDAPI BOOL WINAPI ImageList_Draw(HIMAGELIST himl, int i, HDC hdcDst, int x, int y, UINT fStyle);
PDAPI int WINAPI ImageList_GetImageCount(HIMAGELIST himl);
PDAPI BOOL WINAPI ImageList_GetIconSize(HIMAGELIST himl, int *cx, int *cy);
/* Replaces image i (its mask too when hbmMask is given for a masked list). */
PDAPI BOOL WINAPI ImageList_Replace(HIMAGELIST himl, int i, HBITMAP hbmImage, HBITMAP hbmMask);
/* Removes image i, the later ones moving down; -1 removes them all. */
PDAPI BOOL WINAPI ImageList_Remove(HIMAGELIST himl, int i);
/* Relies on the -1 case of ImageList_Remove, so that case must stay if the function changes. */
#define ImageList_RemoveAll(himl) ImageList_Remove(himl, -1)
/* The colour behind masked images when drawn (CLR_NONE: the destination
 * shows through); the Set form answers the previous one. */
PDAPI COLORREF WINAPI ImageList_SetBkColor(HIMAGELIST himl, COLORREF clrBk);
PDAPI COLORREF WINAPI ImageList_GetBkColor(HIMAGELIST himl);
/* Draws image i scaled to dx by dy (0 for the image's own size) with a
 * background (CLR_NONE: transparent, CLR_DEFAULT: the list's) and a
 * foreground blended in by ILD_BLEND25/50 (CLR_DEFAULT: the highlight
 * colour).  An overlay image (ILD_OVERLAYMASK) is drawn over it. */
PDAPI BOOL WINAPI ImageList_DrawEx(HIMAGELIST himl, int i, HDC hdcDst, int x, int y, int dx, int dy,
                                   COLORREF rgbBk, COLORREF rgbFg, UINT fStyle);
/* The two bitmaps hold the images of the whole list, so a caller must cut out rcImage to get a
   single one, and must not delete the bitmaps. */
typedef struct _IMAGEINFO {
    HBITMAP hbmImage;
    HBITMAP hbmMask;
    int Unused1;
    int Unused2;
    RECT rcImage;
} IMAGEINFO, *LPIMAGEINFO;
/* The list's bitmaps (owned by the list) and image i's place in them. */
PDAPI BOOL WINAPI ImageList_GetImageInfo(HIMAGELIST himl, int i, IMAGEINFO *pImageInfo);
/* Sets the number of images: new ones are blank, extra ones dropped. */
PDAPI BOOL WINAPI ImageList_SetImageCount(HIMAGELIST himl, UINT uNewCount);
/* A new list with the same images, masks and background colour. */
PDAPI HIMAGELIST WINAPI ImageList_Duplicate(HIMAGELIST himl);
/* Makes image iImage overlay number iOverlay (1 to 15). */
PDAPI BOOL WINAPI ImageList_SetOverlayImage(HIMAGELIST himl, int iImage, int iOverlay);

/* ---- shared by the controls ----------------------------------------------- */
#define CCM_FIRST 0x2000
#define CCM_SETBKCOLOR (CCM_FIRST + 1)
#define CCM_SETUNICODEFORMAT (CCM_FIRST + 5)
#define CCM_GETUNICODEFORMAT (CCM_FIRST + 6)

/* The codes count down from zero in unsigned arithmetic to match the unsigned code field of NMHDR:
   NM_CLICK is 0U - 2, which wraps to 0xFFFFFFFE. Kept in a signed type wider than 32 bits, a code
   would no longer compare equal to a plain -2. */
#define NM_FIRST (0U - 0U)
#define NM_OUTOFMEMORY (NM_FIRST - 1)
#define NM_CLICK (NM_FIRST - 2)
#define NM_DBLCLK (NM_FIRST - 3)
#define NM_RETURN (NM_FIRST - 4)
#define NM_RCLICK (NM_FIRST - 5)
#define NM_RDBLCLK (NM_FIRST - 6)
#define NM_SETFOCUS (NM_FIRST - 7)
#define NM_KILLFOCUS (NM_FIRST - 8)
#define NM_CUSTOMDRAW (NM_FIRST - 12)
#define NM_HOVER (NM_FIRST - 13)

/* Each control's codes run downward from its own base, and the bases are far enough apart to keep
   the ranges separate: the list view codes here end at -178, the header's run from -320 to -328,
   the tool tip's reach -530 and the up-down's is -722. A new code must stay within its gap. */
#define LVN_FIRST (0U - 100U)
#define HDN_FIRST (0U - 300U)
#define TTN_FIRST (0U - 520U)
#define UDN_FIRST (0U - 721U)

/* Custom draw: the stages and the answers. */
#define CDDS_PREPAINT 0x00000001
#define CDDS_POSTPAINT 0x00000002
/* The stages are numbers, not bits: 3 is also CDDS_PREPAINT | CDDS_POSTPAINT. Compare the whole
   dwDrawStage, as in a switch, instead of testing single bits. */
#define CDDS_PREERASE 0x00000003
#define CDDS_POSTERASE 0x00000004
#define CDDS_ITEM 0x00010000
#define CDDS_ITEMPREPAINT (CDDS_ITEM | CDDS_PREPAINT)
#define CDDS_ITEMPOSTPAINT (CDDS_ITEM | CDDS_POSTPAINT)
/* Added to an item stage for one cell of a report row: CDDS_SUBITEM | CDDS_ITEMPREPAINT is
   0x00030001. */
#define CDDS_SUBITEM 0x00020000
#define CDRF_DODEFAULT 0x00000000
#define CDRF_NEWFONT 0x00000002
#define CDRF_SKIPDEFAULT 0x00000004
#define CDRF_NOTIFYPOSTPAINT 0x00000010
#define CDRF_NOTIFYITEMDRAW 0x00000020
/* Shares its value with CDRF_NOTIFYITEMDRAW; the stage being answered decides the meaning.
   Returned from CDDS_PREPAINT it asks for item stages, and returned from CDDS_ITEMPREPAINT it asks
   for subitem stages, so a handler that colours cells must return it at both. */
#define CDRF_NOTIFYSUBITEMDRAW 0x00000020
#define CDRF_NOTIFYPOSTERASE 0x00000040
#define CDIS_SELECTED 0x0001
#define CDIS_GRAYED 0x0002
#define CDIS_DISABLED 0x0004
#define CDIS_CHECKED 0x0008
#define CDIS_FOCUS 0x0010
#define CDIS_DEFAULT 0x0020
#define CDIS_HOT 0x0040

typedef struct tagNMCUSTOMDRAWINFO {
    /* Stands first so that the LPARAM of WM_NOTIFY can be read as an NMHDR, and then cast to this
       record once the code is known. The other notification records here depend on the same
       placement. */
    NMHDR hdr;
    DWORD dwDrawStage;
    HDC hdc;
    RECT rc;
    DWORD_PTR dwItemSpec; /* the item's index */
    UINT uItemState;      /* CDIS_* */
    LPARAM lItemlParam;
} NMCUSTOMDRAW, *LPNMCUSTOMDRAW; /* 80 bytes */

/* ---- list view -------------------------------------------------------------- */
#define WC_LISTVIEWW u"SysListView32"

#define LVS_ICON 0x0000
#define LVS_REPORT 0x0001
#define LVS_SMALLICON 0x0002
#define LVS_LIST 0x0003
/* The view is a two-bit number: LVS_LIST (3) has the bits of both LVS_REPORT and LVS_SMALLICON.
   Test for report view with (style & LVS_TYPEMASK) == LVS_REPORT. */
#define LVS_TYPEMASK 0x0003
#define LVS_SINGLESEL 0x0004
#define LVS_SHOWSELALWAYS 0x0008
#define LVS_SORTASCENDING 0x0010
#define LVS_SORTDESCENDING 0x0020
#define LVS_SHAREIMAGELISTS 0x0040
#define LVS_NOLABELWRAP 0x0080
#define LVS_AUTOARRANGE 0x0100
#define LVS_EDITLABELS 0x0200
#define LVS_OWNERDRAWFIXED 0x0400
#define LVS_ALIGNLEFT 0x0800
/* The control stores no item contents in this mode: the owner gives the count with
   LVM_SETITEMCOUNT and supplies text and images when LVN_GETDISPINFO asks for them. */
#define LVS_OWNERDATA 0x1000
#define LVS_NOSCROLL 0x2000
#define LVS_NOCOLUMNHEADER 0x4000
#define LVS_NOSORTHEADER 0x8000

/* These are not window styles and reuse the same bits (LVS_EX_GRIDLINES and LVS_REPORT are both
   1). They are set with LVM_SETEXTENDEDLISTVIEWSTYLE, not passed to CreateWindowEx. */
#define LVS_EX_GRIDLINES 0x00000001
#define LVS_EX_SUBITEMIMAGES 0x00000002
#define LVS_EX_CHECKBOXES 0x00000004
#define LVS_EX_TRACKSELECT 0x00000008
#define LVS_EX_HEADERDRAGDROP 0x00000010
#define LVS_EX_FULLROWSELECT 0x00000020
#define LVS_EX_ONECLICKACTIVATE 0x00000040
#define LVS_EX_TWOCLICKACTIVATE 0x00000080
#define LVS_EX_INFOTIP 0x00000400
#define LVS_EX_LABELTIP 0x00004000
#define LVS_EX_DOUBLEBUFFER 0x00010000

/* The list view messages named here reach LVM_FIRST + 116, or 0x1074, which stays below the
   header's block at 0x1200 and the shared CCM block at 0x2000. */
#define LVM_FIRST 0x1000
#define LVM_GETBKCOLOR (LVM_FIRST + 0)
#define LVM_SETBKCOLOR (LVM_FIRST + 1)
#define LVM_GETIMAGELIST (LVM_FIRST + 2)
#define LVM_SETIMAGELIST (LVM_FIRST + 3)
#define LVM_GETITEMCOUNT (LVM_FIRST + 4)
#define LVM_DELETEITEM (LVM_FIRST + 8)
#define LVM_DELETEALLITEMS (LVM_FIRST + 9)
#define LVM_GETCALLBACKMASK (LVM_FIRST + 10)
#define LVM_SETCALLBACKMASK (LVM_FIRST + 11)
#define LVM_GETNEXTITEM (LVM_FIRST + 12)
#define LVM_GETITEMRECT (LVM_FIRST + 14)
#define LVM_GETITEMPOSITION (LVM_FIRST + 16)
#define LVM_HITTEST (LVM_FIRST + 18)
#define LVM_ENSUREVISIBLE (LVM_FIRST + 19)
#define LVM_SCROLL (LVM_FIRST + 20)
#define LVM_REDRAWITEMS (LVM_FIRST + 21)
#define LVM_DELETECOLUMN (LVM_FIRST + 28)
#define LVM_GETCOLUMNWIDTH (LVM_FIRST + 29)
#define LVM_SETCOLUMNWIDTH (LVM_FIRST + 30)
#define LVM_GETHEADER (LVM_FIRST + 31)
#define LVM_GETTEXTCOLOR (LVM_FIRST + 35)
#define LVM_SETTEXTCOLOR (LVM_FIRST + 36)
#define LVM_GETTEXTBKCOLOR (LVM_FIRST + 37)
#define LVM_SETTEXTBKCOLOR (LVM_FIRST + 38)
#define LVM_GETTOPINDEX (LVM_FIRST + 39)
#define LVM_GETCOUNTPERPAGE (LVM_FIRST + 40)
#define LVM_GETORIGIN (LVM_FIRST + 41)
#define LVM_UPDATE (LVM_FIRST + 42)
/* wParam is the item index, with -1 applying the change to the whole list; state and stateMask are
   taken from the LVITEMW record. */
#define LVM_SETITEMSTATE (LVM_FIRST + 43)
#define LVM_GETITEMSTATE (LVM_FIRST + 44)
#define LVM_SETITEMCOUNT (LVM_FIRST + 47)
#define LVM_SORTITEMS (LVM_FIRST + 48)
#define LVM_GETSELECTEDCOUNT (LVM_FIRST + 50)
/* wParam is the mask of styles to change and lParam their new values. A zero mask replaces the
   whole set, so pass the mask to leave other styles alone. */
#define LVM_SETEXTENDEDLISTVIEWSTYLE (LVM_FIRST + 54)
#define LVM_GETEXTENDEDLISTVIEWSTYLE (LVM_FIRST + 55)
#define LVM_GETSUBITEMRECT (LVM_FIRST + 56)
#define LVM_SUBITEMHITTEST (LVM_FIRST + 57)
#define LVM_GETITEMW (LVM_FIRST + 75)
#define LVM_SETITEMW (LVM_FIRST + 76)
#define LVM_INSERTITEMW (LVM_FIRST + 77)
#define LVM_FINDITEMW (LVM_FIRST + 83)
#define LVM_GETSTRINGWIDTHW (LVM_FIRST + 87)
#define LVM_GETCOLUMNW (LVM_FIRST + 95)
#define LVM_SETCOLUMNW (LVM_FIRST + 96)
#define LVM_INSERTCOLUMNW (LVM_FIRST + 97)
#define LVM_GETITEMTEXTW (LVM_FIRST + 115)
#define LVM_SETITEMTEXTW (LVM_FIRST + 116)
/* The plain names map to the wide messages whether or not UNICODE is defined, so text passed
   through them must be UTF-16. */
#define LVM_GETITEM LVM_GETITEMW
#define LVM_SETITEM LVM_SETITEMW
#define LVM_INSERTITEM LVM_INSERTITEMW
#define LVM_FINDITEM LVM_FINDITEMW
#define LVM_GETSTRINGWIDTH LVM_GETSTRINGWIDTHW
#define LVM_GETCOLUMN LVM_GETCOLUMNW
#define LVM_SETCOLUMN LVM_SETCOLUMNW
#define LVM_INSERTCOLUMN LVM_INSERTCOLUMNW
#define LVM_GETITEMTEXT LVM_GETITEMTEXTW
#define LVM_SETITEMTEXT LVM_SETITEMTEXTW

#define LVIF_TEXT 0x00000001
#define LVIF_IMAGE 0x00000002
#define LVIF_PARAM 0x00000004
#define LVIF_STATE 0x00000008
#define LVIF_INDENT 0x00000010
#define LVIF_NORECOMPUTE 0x00000800
#define LVIF_DI_SETITEM 0x00001000

#define LVIS_FOCUSED 0x0001
#define LVIS_SELECTED 0x0002
#define LVIS_CUT 0x0004
#define LVIS_DROPHILITED 0x0008
#define LVIS_OVERLAYMASK 0x0F00
/* The state word packs three things: flags in the low byte, an overlay number in bits 8 to 11 and
   a state image number in bits 12 to 15. Put the matching mask in stateMask when changing one of
   them, or the others may be overwritten. */
#define LVIS_STATEIMAGEMASK 0xF000
/* State images count from 1, with 0 for none. With LVS_EX_CHECKBOXES, 1 is unchecked and 2
   checked, so a checked item has 0x2000 under LVIS_STATEIMAGEMASK. */
#define INDEXTOSTATEIMAGEMASK(i) ((i) << 12)

/* A marker pointer with every bit set, meaning that the text is to be asked for with
   LVN_GETDISPINFO. Compare against it before reading through pszText; the cast through LONG_PTR
   widens -1 to pointer size first. */
#define LPSTR_TEXTCALLBACKW ((LPWSTR)(LONG_PTR)-1)
#define LPSTR_TEXTCALLBACK LPSTR_TEXTCALLBACKW
#define I_IMAGECALLBACK (-1)
/* An item without an image needs this value, since -1 is taken as I_IMAGECALLBACK and makes the
   control ask the owner. */
#define I_IMAGENONE (-2)

typedef struct tagLVITEMW {
    /* LVIF_* bits naming the fields that count. On a set, fields not named are ignored; on a get,
       only those named are asked for, so a record left with mask 0 carries nothing either way. */
    UINT mask;
    int iItem;
    int iSubItem;
    UINT state;
    /* Limits which bits of state are changed or fetched: state 0 with stateMask LVIS_SELECTED
       clears the selection and leaves the focus bit as it is. */
    UINT stateMask;
    LPWSTR pszText;
    /* Size of the pszText buffer in characters, terminator included. It matters when text is
       fetched; when text is set, the terminator marks the end. */
    int cchTextMax;
    int iImage;
    LPARAM lParam;
    int iIndent;
    int iGroupId;
    UINT cColumns;
    PUINT puColumns;
    int *piColFmt;
    int iGroup;
} LVITEMW, *LPLVITEMW; /* 88 bytes */
typedef LVITEMW LVITEM;

#define LVCF_FMT 0x0001
#define LVCF_WIDTH 0x0002
#define LVCF_TEXT 0x0004
#define LVCF_SUBITEM 0x0008
#define LVCF_IMAGE 0x0010
#define LVCF_ORDER 0x0020
#define LVCFMT_LEFT 0x0000
#define LVCFMT_RIGHT 0x0001
#define LVCFMT_CENTER 0x0002
#define LVCFMT_JUSTIFYMASK 0x0003
#define LVCFMT_IMAGE 0x0800

typedef struct tagLVCOLUMNW {
    /* LVCF_* bits naming the valid fields. They are numbered differently from LVIF_* (text is
       0x0004 here and 0x0001 there), so the two sets must not be mixed. */
    UINT mask;
    int fmt;
    int cx;
    LPWSTR pszText;
    int cchTextMax;
    int iSubItem;
    int iImage;
    int iOrder;
    int cxMin;
    int cxDefault;
    int cxIdeal;
} LVCOLUMNW, *LPLVCOLUMNW; /* 56 bytes */
typedef LVCOLUMNW LVCOLUMN;

/* The automatic widths are negative so that they cannot be confused with a pixel width in
   LVM_SETCOLUMNWIDTH. */
#define LVSCW_AUTOSIZE (-1)
#define LVSCW_AUTOSIZE_USEHEADER (-2)

/* For LVM_GETNEXTITEM. The search begins after the given index, so a walk over the selection
   starts with -1, passes back each index returned with LVNI_SELECTED, and stops when the answer is
   -1. */
#define LVNI_ALL 0x0000
#define LVNI_FOCUSED 0x0001
#define LVNI_SELECTED 0x0002
#define LVNI_CUT 0x0004
#define LVNI_DROPHILITED 0x0008
#define LVNI_ABOVE 0x0100
#define LVNI_BELOW 0x0200
#define LVNI_TOLEFT 0x0400
#define LVNI_TORIGHT 0x0800

/* The caller stores one of these in the left member of the RECT before sending LVM_GETITEMRECT,
   and the answer overwrites it, so it must be set again before each call. */
#define LVIR_BOUNDS 0
#define LVIR_ICON 1
#define LVIR_LABEL 2
#define LVIR_SELECTBOUNDS 3

#define LVSIL_NORMAL 0
#define LVSIL_SMALL 1
#define LVSIL_STATE 2

#define LVHT_NOWHERE 0x0001
#define LVHT_ONITEMICON 0x0002
#define LVHT_ONITEMLABEL 0x0004
#define LVHT_ONITEMSTATEICON 0x0008
#define LVHT_ONITEM (LVHT_ONITEMICON | LVHT_ONITEMLABEL | LVHT_ONITEMSTATEICON)
/* Has the same value as LVHT_ONITEMSTATEICON, so this bit alone does not tell a point above the
   list from one on a check box. Look at iItem too, which is -1 when no item was hit. */
#define LVHT_ABOVE 0x0008
#define LVHT_BELOW 0x0010
#define LVHT_TORIGHT 0x0020
#define LVHT_TOLEFT 0x0040

typedef struct tagLVHITTESTINFO {
    /* Filled in by the caller, in the list view's client coordinates; the fields after it are
       results. */
    POINT pt;
    UINT flags;
    int iItem;
    int iSubItem;
    int iGroup;
} LVHITTESTINFO, *LPLVHITTESTINFO;

#define LVFI_PARAM 0x0001
#define LVFI_STRING 0x0002
#define LVFI_SUBSTRING 0x0004
#define LVFI_PARTIAL 0x0008
#define LVFI_WRAP 0x0020

typedef struct tagLVFINDINFOW {
    UINT flags;
    LPCWSTR psz;
    LPARAM lParam;
    POINT pt;
    UINT vkDirection;
} LVFINDINFOW, *LPFINDINFOW;

/* The first two arguments are the lParam values of the two items, not their indexes, and the third
   is the value passed with LVM_SORTITEMS. Items therefore need a useful lParam before sorting. A
   negative, zero or positive answer orders the first before, level with or after the second. */
typedef int(CALLBACK *PFNLVCOMPARE)(LPARAM, LPARAM, LPARAM);

/* Sent before the change, and answering TRUE prevents it; LVN_ITEMCHANGED comes afterwards and can
   only report. */
#define LVN_ITEMCHANGING (LVN_FIRST - 0)
#define LVN_ITEMCHANGED (LVN_FIRST - 1)
#define LVN_INSERTITEM (LVN_FIRST - 2)
#define LVN_DELETEITEM (LVN_FIRST - 3)
#define LVN_DELETEALLITEMS (LVN_FIRST - 4)
#define LVN_COLUMNCLICK (LVN_FIRST - 8)
#define LVN_ITEMACTIVATE (LVN_FIRST - 14)
#define LVN_KEYDOWN (LVN_FIRST - 55)
#define LVN_GETDISPINFOW (LVN_FIRST - 77)
#define LVN_SETDISPINFOW (LVN_FIRST - 78)
#define LVN_GETDISPINFO LVN_GETDISPINFOW

typedef struct tagNMLISTVIEW {
    NMHDR hdr;
    int iItem;
    int iSubItem;
    /* Compare with uOldState to find what changed: new 0x0003 and old 0x0001 differ by 0x0002, so
       the item has just become selected. The pair has meaning when uChanged holds LVIF_STATE. */
    UINT uNewState;
    UINT uOldState;
    UINT uChanged; /* LVIF_* */
    POINT ptAction;
    LPARAM lParam;
} NMLISTVIEW, *LPNMLISTVIEW; /* 64 bytes */

/* Repeats the fields of NMLISTVIEW in the same order and adds uKeyFlags at offset 64, so a handler
   that needs only the common part may read either record. */
typedef struct tagNMITEMACTIVATE {
    NMHDR hdr;
    int iItem;
    int iSubItem;
    UINT uNewState;
    UINT uOldState;
    UINT uChanged;
    POINT ptAction;
    LPARAM lParam;
    UINT uKeyFlags;
} NMITEMACTIVATE, *LPNMITEMACTIVATE; /* 72 bytes */

#pragma pack(push, 1)
typedef struct tagLVKEYDOWN {
    NMHDR hdr;
    WORD wVKey;
    /* Sits at offset 26 (24 for the header and 2 for the key) because of the byte packing; normal
       alignment would move it to 28 and make the record 32 bytes. Read it through the record,
       since a plain UINT pointer to it would be misaligned. */
    UINT flags;
} NMLVKEYDOWN, *LPNMLVKEYDOWN; /* 30 bytes, byte-packed */
#pragma pack(pop)

typedef struct tagLVDISPINFOW {
    NMHDR hdr;
    /* For LVN_GETDISPINFO the handler looks at item.mask and fills only the fields named there,
       for the iItem and iSubItem given. */
    LVITEMW item;
} NMLVDISPINFOW, *LPNMLVDISPINFOW;

typedef struct tagNMLVCUSTOMDRAW {
    NMCUSTOMDRAW nmcd;
    /* A handler may change this and clrTextBk at a prepaint stage, and the control then draws with
       the new colours if default drawing is not skipped. */
    COLORREF clrText;
    COLORREF clrTextBk;
    /* Has meaning only in the subitem stages, where it is the column being drawn. */
    int iSubItem;
    DWORD dwItemType;
    COLORREF clrFace;
    int iIconEffect;
    int iIconPhase;
    int iPartId;
    int iStateId;
    RECT rcText;
    UINT uAlign;
} NMLVCUSTOMDRAW, *LPNMLVCUSTOMDRAW; /* 136 bytes */

/* ---- header ----------------------------------------------------------------- */
#define WC_HEADERW u"SysHeader32"

#define HDS_HORZ 0x0000
#define HDS_BUTTONS 0x0002
#define HDS_HOTTRACK 0x0004
#define HDS_HIDDEN 0x0008
#define HDS_DRAGDROP 0x0040
#define HDS_FULLDRAG 0x0080

#define HDM_FIRST 0x1200
#define HDM_GETITEMCOUNT (HDM_FIRST + 0)
#define HDM_DELETEITEM (HDM_FIRST + 2)
#define HDM_LAYOUT (HDM_FIRST + 5)
#define HDM_HITTEST (HDM_FIRST + 6)
#define HDM_GETITEMRECT (HDM_FIRST + 7)
#define HDM_SETIMAGELIST (HDM_FIRST + 8)
#define HDM_GETIMAGELIST (HDM_FIRST + 9)
#define HDM_INSERTITEMW (HDM_FIRST + 10)
#define HDM_GETITEMW (HDM_FIRST + 11)
#define HDM_SETITEMW (HDM_FIRST + 12)
#define HDM_SETBITMAPMARGIN (HDM_FIRST + 20)
#define HDM_GETBITMAPMARGIN (HDM_FIRST + 21)
#define HDM_INSERTITEM HDM_INSERTITEMW
#define HDM_GETITEM HDM_GETITEMW
#define HDM_SETITEM HDM_SETITEMW

#define HDI_WIDTH 0x0001
/* Same bit as HDI_WIDTH because both refer to the one field cxy. */
#define HDI_HEIGHT HDI_WIDTH
#define HDI_TEXT 0x0002
#define HDI_FORMAT 0x0004
#define HDI_LPARAM 0x0008
#define HDI_BITMAP 0x0010
#define HDI_IMAGE 0x0020
#define HDI_ORDER 0x0080

#define HDF_LEFT 0x0000
#define HDF_RIGHT 0x0001
#define HDF_CENTER 0x0002
#define HDF_JUSTIFYMASK 0x0003
#define HDF_IMAGE 0x0800
#define HDF_BITMAP_ON_RIGHT 0x1000
#define HDF_BITMAP 0x2000
/* Tells the header to draw pszText and belongs in fmt, while HDI_TEXT in mask only says that
   pszText is valid. A text column needs both. */
#define HDF_STRING 0x4000
#define HDF_OWNERDRAW 0x8000

typedef struct _HD_ITEMW {
    UINT mask;
    int cxy;
    LPWSTR pszText;
    HBITMAP hbm;
    int cchTextMax;
    int fmt;
    LPARAM lParam;
    int iImage;
    int iOrder;
    UINT type;
    void *pvFilter;
    UINT state;
} HDITEMW, *LPHDITEMW; /* 72 bytes */
typedef HDITEMW HDITEM;

/* A forward declaration is enough here, as HDLAYOUT holds only a pointer to the record. */
struct tagWINDOWPOS;
typedef struct _HD_LAYOUT {
    RECT *prc;                  /* in: the space; out: what is left below the header */
    struct tagWINDOWPOS *pwpos; /* out: where the header goes */
} HDLAYOUT, *LPHDLAYOUT;

/* The header's hit codes are not those of the list view: above is 0x0100 here and 0x0008 in
   LVHT_ABOVE. */
#define HHT_NOWHERE 0x0001
#define HHT_ONHEADER 0x0002
#define HHT_ONDIVIDER 0x0004
#define HHT_ONDIVOPEN 0x0008
#define HHT_ABOVE 0x0100
#define HHT_BELOW 0x0200
#define HHT_TORIGHT 0x0400
#define HHT_TOLEFT 0x0800

typedef struct _HD_HITTESTINFO {
    POINT pt;
    UINT flags;
    int iItem;
} HDHITTESTINFO, *LPHDHITTESTINFO;

#define HDN_ITEMCHANGINGW (HDN_FIRST - 20)
#define HDN_ITEMCHANGEDW (HDN_FIRST - 21)
#define HDN_ITEMCLICKW (HDN_FIRST - 22)
#define HDN_ITEMDBLCLICKW (HDN_FIRST - 23)
#define HDN_DIVIDERDBLCLICKW (HDN_FIRST - 25)
#define HDN_BEGINTRACKW (HDN_FIRST - 26)
#define HDN_ENDTRACKW (HDN_FIRST - 27)
#define HDN_TRACKW (HDN_FIRST - 28)

typedef struct tagNMHEADERW {
    NMHDR hdr;
    int iItem;
    int iButton; /* 0 left, 1 right, 2 middle */
    HDITEMW *pitem;
} NMHEADERW, *LPNMHEADERW; /* 40 bytes */

/* ---- up-down ---------------------------------------------------------------- */
#define UPDOWN_CLASSW u"msctls_updown32"

#define UD_MAXVAL 0x7fff
/* Gives -32767, not -32768, so the limits are symmetric and both fit the 16-bit halves used by
   UDM_SETRANGE. */
#define UD_MINVAL (-UD_MAXVAL)

#define UDS_WRAP 0x0001
#define UDS_SETBUDDYINT 0x0002
#define UDS_ALIGNRIGHT 0x0004
#define UDS_ALIGNLEFT 0x0008
#define UDS_AUTOBUDDY 0x0010
#define UDS_ARROWKEYS 0x0020
#define UDS_HORZ 0x0040
#define UDS_NOTHOUSANDS 0x0080
#define UDS_HOTTRACK 0x0100

/* Packs both limits into lParam, the maximum in the low word and the minimum in the high word.
   UDM_SETRANGE32 takes the minimum in wParam and the maximum in lParam, at full width. */
#define UDM_SETRANGE (WM_USER + 101)
#define UDM_GETRANGE (WM_USER + 102)
#define UDM_SETPOS (WM_USER + 103)
#define UDM_GETPOS (WM_USER + 104)
#define UDM_SETBUDDY (WM_USER + 105)
#define UDM_GETBUDDY (WM_USER + 106)
#define UDM_SETACCEL (WM_USER + 107)
#define UDM_GETACCEL (WM_USER + 108)
#define UDM_SETBASE (WM_USER + 109)
#define UDM_GETBASE (WM_USER + 110)
#define UDM_SETRANGE32 (WM_USER + 111)
#define UDM_GETRANGE32 (WM_USER + 112)
#define UDM_SETPOS32 (WM_USER + 113)
#define UDM_GETPOS32 (WM_USER + 114)

/* UDM_SETACCEL takes an array of these in ascending order of nSec, so that a longer hold moves on
   to a later step. */
typedef struct _UDACCEL {
    UINT nSec; /* seconds held before this step applies */
    UINT nInc;
} UDACCEL, *LPUDACCEL;

/* Sent before the position moves: iPos is the current position and iDelta the proposed step. The
   handler may alter iDelta, or return non-zero to refuse the move. */
#define UDN_DELTAPOS (UDN_FIRST - 1)

typedef struct _NM_UPDOWN {
    NMHDR hdr;
    int iPos;
    int iDelta;
} NMUPDOWN, *LPNMUPDOWN; /* 32 bytes */

/* ---- trackbar --------------------------------------------------------------- */
#define TRACKBAR_CLASSW u"msctls_trackbar32"

#define TBS_AUTOTICKS 0x0001
#define TBS_VERT 0x0002
#define TBS_HORZ 0x0000
#define TBS_TOP 0x0004
#define TBS_BOTTOM 0x0000
/* Shares its value with TBS_TOP; TBS_VERT decides which is meant. TBS_BOTTOM and TBS_RIGHT are
   zero, the defaults for the two directions. */
#define TBS_LEFT 0x0004
#define TBS_RIGHT 0x0000
#define TBS_BOTH 0x0008
#define TBS_NOTICKS 0x0010
#define TBS_NOTHUMB 0x0080
#define TBS_REVERSED 0x0200
#define TBS_DOWNISLEFT 0x0400

/* Numbers based on WM_USER have a meaning only within one window class: WM_USER + 1 is
   TBM_GETRANGEMIN, PBM_SETRANGE and TTM_ACTIVATE. Sent to the wrong kind of control, a message is
   taken for a different one. */
#define TBM_GETPOS (WM_USER)
#define TBM_GETRANGEMIN (WM_USER + 1)
#define TBM_GETRANGEMAX (WM_USER + 2)
#define TBM_SETPOS (WM_USER + 5)
/* The minimum goes in the low word of lParam and the maximum in the high word, the reverse of
   UDM_SETRANGE. */
#define TBM_SETRANGE (WM_USER + 6)
#define TBM_SETRANGEMIN (WM_USER + 7)
#define TBM_SETRANGEMAX (WM_USER + 8)
#define TBM_GETNUMTICS (WM_USER + 16)
#define TBM_SETTICFREQ (WM_USER + 20)
#define TBM_SETPAGESIZE (WM_USER + 21)
#define TBM_GETPAGESIZE (WM_USER + 22)
#define TBM_SETLINESIZE (WM_USER + 23)
#define TBM_GETLINESIZE (WM_USER + 24)
#define TBM_GETTHUMBRECT (WM_USER + 25)
#define TBM_GETCHANNELRECT (WM_USER + 26)

/* These arrive in the low word of wParam with WM_HSCROLL or WM_VSCROLL. The high word carries the
   position only for TB_THUMBPOSITION and TB_THUMBTRACK; for the rest, ask with TBM_GETPOS. */
#define TB_LINEUP 0
#define TB_LINEDOWN 1
#define TB_PAGEUP 2
#define TB_PAGEDOWN 3
#define TB_THUMBPOSITION 4
#define TB_THUMBTRACK 5
#define TB_TOP 6
#define TB_BOTTOM 7
#define TB_ENDTRACK 8

/* ---- progress bar ------------------------------------------------------------ */
#define PROGRESS_CLASSW u"msctls_progress32"

#define PBS_SMOOTH 0x01
#define PBS_VERTICAL 0x04

#define PBM_SETRANGE (WM_USER + 1)
#define PBM_SETPOS (WM_USER + 2)
#define PBM_DELTAPOS (WM_USER + 3)
#define PBM_SETSTEP (WM_USER + 4)
#define PBM_STEPIT (WM_USER + 5)
#define PBM_SETRANGE32 (WM_USER + 6)
#define PBM_GETRANGE (WM_USER + 7)
#define PBM_GETPOS (WM_USER + 8)
#define PBM_SETBARCOLOR (WM_USER + 9)
/* Uses the shared message, 0x2001, and so lies outside the WM_USER run of the other progress bar
   messages. */
#define PBM_SETBKCOLOR CCM_SETBKCOLOR

typedef struct {
    int iLow;
    int iHigh;
} PBRANGE, *PPBRANGE;

/* ---- tool tips ---------------------------------------------------------------- */
#define TOOLTIPS_CLASSW u"tooltips_class32"

#define TTS_ALWAYSTIP 0x01
#define TTS_NOPREFIX 0x02
#define TTS_NOANIMATE 0x10
#define TTS_NOFADE 0x20
#define TTS_BALLOON 0x40

/* Makes uId a window handle instead of a number chosen by the owner; the tool is then that whole
   window and rect is not used. */
#define TTF_IDISHWND 0x0001
#define TTF_CENTERTIP 0x0002
#define TTF_RTLREADING 0x0004
/* Lets the tip watch the tool window's mouse messages itself. Without it the owner has to pass
   them on with TTM_RELAYEVENT, or the tip does not appear on its own. */
#define TTF_SUBCLASS 0x0010
#define TTF_TRACK 0x0020
#define TTF_ABSOLUTE 0x0080
#define TTF_TRANSPARENT 0x0100
#define TTF_DI_SETITEM 0x8000

#define TTDT_AUTOMATIC 0
#define TTDT_RESHOW 1
#define TTDT_AUTOPOP 2
#define TTDT_INITIAL 3

#define TTM_ACTIVATE (WM_USER + 1)
#define TTM_SETDELAYTIME (WM_USER + 3)
#define TTM_RELAYEVENT (WM_USER + 7)
#define TTM_GETTOOLCOUNT (WM_USER + 13)
#define TTM_WINDOWFROMPOINT (WM_USER + 16)
#define TTM_TRACKACTIVATE (WM_USER + 17)
#define TTM_TRACKPOSITION (WM_USER + 18)
#define TTM_SETTIPBKCOLOR (WM_USER + 19)
#define TTM_SETTIPTEXTCOLOR (WM_USER + 20)
#define TTM_GETDELAYTIME (WM_USER + 21)
#define TTM_GETTIPBKCOLOR (WM_USER + 22)
#define TTM_GETTIPTEXTCOLOR (WM_USER + 23)
/* Also needed for text of more than one line: until a width is set, line breaks do not split the
   tip. */
#define TTM_SETMAXTIPWIDTH (WM_USER + 24)
#define TTM_GETMAXTIPWIDTH (WM_USER + 25)
#define TTM_POP (WM_USER + 28)
#define TTM_UPDATE (WM_USER + 29)
#define TTM_SETTITLEW (WM_USER + 33)
#define TTM_POPUP (WM_USER + 34)
#define TTM_ADDTOOLW (WM_USER + 50)
#define TTM_DELTOOLW (WM_USER + 51)
#define TTM_NEWTOOLRECTW (WM_USER + 52)
#define TTM_GETTOOLINFOW (WM_USER + 53)
#define TTM_SETTOOLINFOW (WM_USER + 54)
#define TTM_HITTESTW (WM_USER + 55)
#define TTM_GETTEXTW (WM_USER + 56)
#define TTM_UPDATETIPTEXTW (WM_USER + 57)
#define TTM_ENUMTOOLSW (WM_USER + 58)
#define TTM_GETCURRENTTOOLW (WM_USER + 59)
#define TTM_ADDTOOL TTM_ADDTOOLW
#define TTM_DELTOOL TTM_DELTOOLW
#define TTM_NEWTOOLRECT TTM_NEWTOOLRECTW
#define TTM_GETTOOLINFO TTM_GETTOOLINFOW
#define TTM_SETTOOLINFO TTM_SETTOOLINFOW
#define TTM_GETTEXT TTM_GETTEXTW
#define TTM_UPDATETIPTEXT TTM_UPDATETIPTEXTW
#define TTM_ENUMTOOLS TTM_ENUMTOOLSW
#define TTM_GETCURRENTTOOL TTM_GETCURRENTTOOLW
#define TTM_SETTITLE TTM_SETTITLEW

typedef struct tagTOOLINFOW {
    /* Set by the caller before each use. It tells how much of the record is present, so code
       handling a 56-byte record must not touch lParam at offset 56 or lpReserved at 64. */
    UINT cbSize; /* 56 (up to lpszText), 64 (up to lParam) or 72 */
    UINT uFlags;
    HWND hwnd;
    /* Together with hwnd this identifies the tool, so later calls to update or delete it must give
       the same pair as when it was added. */
    UINT_PTR uId;
    RECT rect;
    HINSTANCE hinst;
    LPWSTR lpszText;
    LPARAM lParam;
    void *lpReserved;
} TTTOOLINFOW, TOOLINFOW, *LPTTTOOLINFOW, *LPTOOLINFOW; /* 72 bytes */
typedef TOOLINFOW TOOLINFO;
#define TTTOOLINFOW_V1_SIZE 56
#define TTTOOLINFOW_V2_SIZE 64
#define TTTOOLINFOW_V3_SIZE 72

typedef struct _TT_HITTESTINFOW {
    HWND hwnd;
    POINT pt;
    TTTOOLINFOW ti;
} TTHITTESTINFOW, *LPTTHITTESTINFOW;

#define TTN_GETDISPINFOW (TTN_FIRST - 10)
#define TTN_SHOW (TTN_FIRST - 1)
#define TTN_POP (TTN_FIRST - 2)
#define TTN_NEEDTEXTW TTN_GETDISPINFOW
#define TTN_GETDISPINFO TTN_GETDISPINFOW

typedef struct tagNMTTDISPINFOW {
    NMHDR hdr;
    LPWSTR lpszText;
    /* Holds 79 characters and a terminator. Longer text must be given through lpszText, in storage
       that outlives the handler. With two-byte characters the array takes 160 bytes, which puts
       hinst at offset 192. */
    WCHAR szText[80];
    HINSTANCE hinst;
    UINT uFlags;
    LPARAM lParam;
} NMTTDISPINFOW, *LPNMTTDISPINFOW; /* 216 bytes */
typedef NMTTDISPINFOW NMTTDISPINFO;

#include "pdplat/comctl_tab.h"
#include "pdplat/prsht.h"
