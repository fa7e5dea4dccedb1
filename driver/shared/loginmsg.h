/* The login-result messages: 22 rows that turn the result code and error
 * word of a device login into a text of the description's "MessageStr"
 * section.  Each module that logs in holds its own table, filled with its
 * model (at process attach, or at the model's first use: the readers below
 * ask for it, base/pdmodbase.h) and freed at detach. */
#pragma once
#include "pdbase.h"
#include "zpd/zpdfile.h"

#define LOGINRESULT_ROWS 22
/* The caption of the login-result message box. */
#define LOGINRESULT_CAPTION_MSG 8

/* Fills the rows' texts from "MessageStr": each entry whose key's first
 * number is a row's message number gives that row its own copy (at most 289
 * characters, backslash-n turned into a blank and a line feed).  FALSE, the
 * table empty, without the file, the section or memory. */
BOOL LoadMessageStrTable(ZPDFILE *pFile);
void FreeMessageStrTable(void);
/* The text of the first row that takes the result code and error word (a
 * row may ask for either, both or neither; error words compare without
 * regard to case, whole words only).  Null when the row found has no text
 * or no row takes them. */
const WCHAR *FindMessageStr(LONG nResult, LPCSTR pszError);
/* The text of message 8, or null. */
const WCHAR *GetMessageStrCaption(void);
/* The text of the first row with message number nMsg, or null. */
const WCHAR *GetLoginMessageText(LONG nMsg);
