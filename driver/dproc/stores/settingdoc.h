/* The settings text document: sections opened by "[name]" header lines,
 * holding "key=value" lines and comment lines that begin with ';'.
 *
 * The document keeps every line's text as it was read, so loading and saving
 * keeps comments, blank lines, keys nobody reads and the order of lines;
 * only header lines are rewritten.  Files are UTF-8 with a byte-order mark,
 * lines end with CR LF.  Every node is one GlobalAlloc block holding the
 * node and its texts; FreeSettingDoc frees them all.
 *
 * Functions return a BOOL or a pointer; on failure the last error says why
 * (ERROR_INVALID_PARAMETER for refused arguments).  Section and key names
 * are compared exactly. */
#pragma once
#include "pdbase.h"

#define SETTINGDOC_MAX_SECTION 255 /* characters of a section name */
#define SETTINGDOC_MAX_FIELD 1023  /* characters of a key or a value */
#define SETTINGDOC_STRING_CCH 1024 /* buffer a string value is read through */
#define SETTINGDOC_INT_CCH 64      /* buffer an integer value is read through */

#define SETTINGLINE_COMMENT 0
#define SETTINGLINE_KEY 1
#define SETTINGLINE_NOKEY 2 /* empty line, or a line that starts with '=' */

typedef struct tagSETTINGLINE {
    WCHAR *pszText;  /* the raw line, without its line end */
    DWORD nKind;     /* SETTINGLINE_* */
    WCHAR *pszKey;   /* null for a comment */
    WCHAR *pszValue; /* null for a comment */
    struct tagSETTINGLINE *pPrevLine;
    struct tagSETTINGLINE *pNextLine;
    DWORD nLineNo;   /* 1-based line of the parsed text; 0 for a line put later */
} SETTINGLINE;

typedef struct tagSETTINGSECT {
    WCHAR *pszName; /* empty for the lines before the first header */
    SETTINGLINE *pFirstLine;
    SETTINGLINE *pLastLine;
    struct tagSETTINGSECT *pPrevSect;
    struct tagSETTINGSECT *pNextSect;
    DWORD nLineNo; /* line of the header; 0 when none */
    void *pIndex;  /* the key lookup of a long section: owned by the document, made on demand */
} SETTINGSECT;

typedef struct tagSETTINGDOC {
    SETTINGSECT *pFirstSect;
    SETTINGSECT *pLastSect;
} SETTINGDOC;

/* An ASCII section or key name as the document's UTF-16 text, cut to
 * cch - 1 characters and terminated. */
static inline void SettingKeyW(const char *pszName, WCHAR *pszOut, size_t cch)
{
    size_t i = 0;
    for (; pszName[i] && i + 1 < cch; i++)
        pszOut[i] = (WCHAR)(unsigned char)pszName[i];
    pszOut[i] = 0;
}

SETTINGDOC *CreateSettingDoc(void);
/* A document of the text's lines; null text or length 0 is refused. */
SETTINGDOC *ParseSettingDoc(const WCHAR *pszText, DWORD cchText);
/* The bytes of a file read whole, once, into a new LocalAlloc block (a
 * byte past them holds 0), at most cbMax of them; their count in *pcb.  A
 * pipe or a device is read to its end as a file is.  Null with the
 * system's error: ERROR_DIRECTORY for a folder, ERROR_FILE_TOO_LARGE for
 * more than cbMax bytes (a file's size is asked before it is read). */
BYTE *ReadSettingFileBytes(const WCHAR *pszPath, DWORD cbMax, DWORD *pcb);
/* A document of UTF-8 bytes (an optional byte-order mark is skipped;
 * ill-formed sequences become U+FFFD). */
SETTINGDOC *ParseSettingBytes(const BYTE *pBytes, DWORD cb);
/* A document read from a UTF-8 file, as ParseSettingBytes reads it. */
SETTINGDOC *LoadSettingDoc(const WCHAR *pszPath);
/* A new GlobalAlloc block with the document as UTF-16 text (no terminator);
 * its size in bytes in *pcb. */
HGLOBAL SerializeSettingDoc(const SETTINGDOC *pDoc, DWORD *pcb);
/* Writes the document as UTF-8 with a byte-order mark, whole in the file's
 * place as the driver writes a person's files (base/pdfile.h). */
BOOL SaveSettingDoc(const SETTINGDOC *pDoc, const WCHAR *pszPath);
void FreeSettingDoc(SETTINGDOC *pDoc);

/* The first section of that name, or null.  A document searched past a few
 * sections keeps an index from name to first section, kept in step as
 * sections are appended (the same rules as the line index below), and
 * remembers the section its last lookup found. */
SETTINGSECT *FindSettingSect(const SETTINGDOC *pDoc, const WCHAR *pszSection);
/* The first key line of that key in the section, or null.  A section
 * searched past a few dozen lines keeps an index from key to first line,
 * kept in step by the functions here: lines are only changed through them,
 * and one document is not searched by two threads at once. */
SETTINGLINE *FindSettingLine(const SETTINGSECT *pSect, const WCHAR *pszKey);

/* Copies the value (or pszDefault, null meaning empty) into pszOut,
 * at most cchOut - 1 characters; an absent key is no failure. */
BOOL GetDocValue(const SETTINGDOC *pDoc, const WCHAR *pszSection, const WCHAR *pszKey, const WCHAR *pszDefault,
                 WCHAR *pszOut, DWORD cchOut);
/* Sets the raw value of a key (the line becomes "key=value"). */
BOOL PutDocValue(SETTINGDOC *pDoc, const WCHAR *pszSection, const WCHAR *pszKey, const WCHAR *pszValue);
/* Quoted and escaped texts: LF \n, CR \r, " \", ' \', \ \\. */
BOOL PutDocString(SETTINGDOC *pDoc, const WCHAR *pszSection, const WCHAR *pszKey, const WCHAR *pszText);
BOOL PutDocStringA(SETTINGDOC *pDoc, const WCHAR *pszSection, const WCHAR *pszKey, const CHAR *pszText);
/* An absent or empty value leaves pszOut as it was. */
BOOL GetDocString(const SETTINGDOC *pDoc, const WCHAR *pszSection, const WCHAR *pszKey, WCHAR *pszOut, DWORD cchOut);
/* An absent or empty value gives the empty text; a text that does not fit
 * cbOut bytes fails with the conversion's error. */
BOOL GetDocStringA(const SETTINGDOC *pDoc, const WCHAR *pszSection, const WCHAR *pszKey, CHAR *pszOut, DWORD cbOut);
BOOL PutDocInt(SETTINGDOC *pDoc, const WCHAR *pszSection, const WCHAR *pszKey, LONG nValue);
/* Leading blanks, an optional sign, digits up to the first other character;
 * no digits (an absent key, a quoted number) give 0. */
BOOL GetDocInt(const SETTINGDOC *pDoc, const WCHAR *pszSection, const WCHAR *pszKey, LONG *pnValue);
