/* Overlay form files: one printed page kept as a file, a header followed by
 * the PCL XL operators of the page's content (without BeginPage and
 * EndPage).
 *
 *   byte 0   "ZFO1"
 *   byte 4   16-bit header version: 1 or 2
 *   byte 6   16-bit header size: 96 with version 1, 224 with version 2
 *   header size .. end of file: the page body
 *
 * The rest of the header belongs to the printer-interface core, which
 * creates form files; the renderer checks the header (userreg/formhead.h,
 * as every module does), loads a registered
 * form's body into a byte store for the overlay stream, and writes the
 * first captured page of a form-creating job behind the header of the file
 * that the core hands over (XLESC_SETFORMFILE), recording the page's length
 * in the header behind it.  Before a form is laid under a job's pages its
 * length is checked against the one recorded (when the header has one) and
 * its page read through: the encoder's grammar, and every image's data
 * decoded into its rows, as the device will read them. */
#pragma once
#include "control/xlcontrol.h"
#include "system/prnquery.h"
#include "userreg/formhead.h"

#define FORMFILE_HEADER_MAX FORMFILE_HEADER_SIZE
#define FORMFILE_HEADER_V1 FORMFILE_HEADER_V1_SIZE
#define FORMFILE_HEADER_V2 FORMFILE_HEADER_SIZE
#define FORMFILE_PIECE 65536u          /* bytes moved per read or write */
#define FORMFILE_PATH_CCH 260          /* "Form%d" values keep at most 259 characters */
#define FORMFILE_KEY_CCH 520

/* The byte store a form body is loaded into or a captured page is read
 * from: the capture store of the page sequencer stands behind it. */
class XlByteStore {
public:
    virtual ~XlByteStore() {}
    /* Writes cb bytes at dwOffset (growing the store); FALSE on failure. */
    virtual BOOL WriteAt(DWORD dwOffset, const void *pv, DWORD cb) = 0;
    /* Reads up to cb bytes from dwOffset; *pcbRead the count; FALSE on
     * failure. */
    virtual BOOL ReadAt(DWORD dwOffset, void *pv, DWORD cb, DWORD *pcbRead) = 0;
    virtual DWORD Length() const = 0;
    /* Drops the content (the store may keep its memory). */
    virtual void Empty() = 0;
};

/* One captured byte run. */
typedef struct _XLBYTERUN {
    XlByteStore *pStore;
    DWORD dwOffset;
    DWORD cbLength;
} XLBYTERUN;

/* 1 when the file has a valid, complete header: the header's bytes (its
 * size, at most 224) in pHeader. */
BOOL ReadFormHeader(LPCWSTR pszPath, BYTE pHeader[FORMFILE_HEADER_MAX]);

/* A registered form that could not be loaded: its file, the form's name
 * when the file's start still holds one, and what went wrong (FORMHEAD_OK:
 * the header was whole, and eBody tells what was wrong with the page
 * behind it: XLBODY_WHOLE when it could not be read). */
typedef struct _XLFORMFAULT {
    WCHAR szPath[FORMFILE_PATH_CCH + 1];   /* empty: no form is registered for the job's position */
    WCHAR szName[FORMFILE_NAME_CCH + 1];
    FORMHEADCHECK eCheck;
    XLBODYCHECK eBody;
    DWORD dwBodyAt;                        /* the file offset of the fault in the page */
} XLFORMFAULT;
/* What a person is told of such a form: the form named, why it cannot be
 * printed and that the document was not printed; cut to cchOut - 1. */
void FormFaultText(const XLFORMFAULT *pFault, WCHAR *pszOut, size_t cchOut);
/* The body behind cbHeader bytes into the store from its offset 0: 1 when
 * the whole body is there. */
BOOL LoadFormBody(LPCWSTR pszPath, WORD cbHeader, XlByteStore *pStore);
/* ReadFile until cb bytes are read or a call reads nothing: FALSE only when
 * a call fails. */
BOOL ReadFileFully(HANDLE hFile, void *pv, DWORD cb, DWORD *pcbRead);
/* The driver name of a printer (260 characters, zero-filled first). */
BOOL GetPrinterDriverName(LPCWSTR pszPrinter, WCHAR szOut[PRN_DRIVER_NAME_CCH]);
/* "Software\<vendor>\<driver>\<printer without leading backslashes>", cut at
 * 519 characters. */
void BuildUserKeyPath(LPCWSTR pszVendor, LPCWSTR pszDriver, LPCWSTR pszPrinter, WCHAR szOut[FORMFILE_KEY_CCH]);
/* The job owner's key of a printer (that user's overlay forms, watermark
 * list and order), opened for reading: the printer's name as the spooler
 * knows it (a client-side queue's resolved), its driver's name, and
 * BuildUserKeyPath under the owner's hive.  A Windows error code; *phKey
 * null unless ERROR_SUCCESS. */
DWORD OpenJobOwnerPrinterKey(LPCWSTR pszPrinterName, HKEY *phKey);

/* The form registered for the job's nFormListPos under the job owner's key
 * of the printer, loaded into the (emptied) store and its page read through
 * (XlCheckPageBody, once for the job): 1 when loaded whole.  When a form is
 * registered but its file cannot be opened, is no form file (its header
 * missing or damaged), holds no page, has a page cut short (shorter than
 * its header records) or garbled (longer), a picture whose data does not
 * decode, or cannot be read, *pFault (when given) names it; its szPath is empty on
 * every other path.  *pHeader (when given) gets the loaded form's header as
 * ParseFormFileHeader reads it (what a version-1 header lacks zero). */
BOOL LoadJobOverlayForm(XLPDEV *pdev, XlByteStore *pStore, XLFORMFAULT *pFault = NULL,
                        FORMFILEHEADER *pHeader = NULL);
/* The captured page (null: none) written behind the header of the form
 * file the core handed over, the file cut where the page ends, and the
 * page's length into the header; the file is closed and hFormFile becomes
 * -1.
 * On a failed read or write the file is cut to nothing (a form file whose
 * body was lost must not be taken for a form) and the result is FALSE. */
BOOL WriteFormFile(XLPDEV *pdev, const XLBYTERUN *pPage);
