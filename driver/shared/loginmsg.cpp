// The login-result message table.
#include "pdbase.h"
#include "loginmsg.h"
#include "base/pdmodbase.h"
#include "pdtext.h"
#include <string.h>

namespace {

// Turns the outcome of a device login into a text through one fixed table that all functions here
// share. LoadMessageStrTable fills the rows' text pointers from the description, and
// FreeMessageStrTable releases them, also after a load that failed halfway. The readers call
// PdEnsureModel and then scan from the top, by result code and error word or by message number.
// The pointer they return still belongs to the table, so it must not be freed or kept past the
// next load or free.
enum { MATCH_RESULT = 1, MATCH_ERROR = 2 };

struct LoginResultMsg {
    BYTE flags;
    LONG nResult;
    const char *pszError;
    LONG nMsg;
    WCHAR *pText;
};

// The order matters to FindMessageStr: result 0 gives message 420 whatever the error word, while
// result 5 with "AuthServerBusy" passes the three result rows and stops at 433. The row of 422 has
// no flags and takes whatever is left, so the rows after it are reached only by number.
LoginResultMsg g_rows[LOGINRESULT_ROWS] = {
    {MATCH_RESULT, 0, NULL, 420, NULL},
    {MATCH_RESULT, 1, NULL, 424, NULL},
    {MATCH_RESULT, 6, NULL, 424, NULL},
    {MATCH_ERROR, 0, "AuthIllegalAccount", 425, NULL},
    {MATCH_ERROR, 0, "AuthAccessDenied", 426, NULL},
    {MATCH_ERROR, 0, "AuthIllegalPassword", 427, NULL},
    {MATCH_ERROR, 0, "AuthServerSettingError", 428, NULL},
    {MATCH_ERROR, 0, "AuthDnsServerError", 429, NULL},
    {MATCH_ERROR, 0, "AuthServerNotFound", 430, NULL},
    {MATCH_ERROR, 0, "AuthServerAuthFailure", 431, NULL},
    {MATCH_ERROR, 0, "AuthServerBusy", 433, NULL},
    {MATCH_ERROR, 0, "AuthServerError", 431, NULL},
    {MATCH_ERROR, 0, "AuthNotAllowedAuthSetting", 434, NULL},
    {MATCH_ERROR, 0, "AuthNotFoundTrack", 435, NULL},
    {MATCH_ERROR, 0, "AuthAccessDeniedTrack", 436, NULL},
    {MATCH_ERROR, 0, "AuthIllegalPasswordTrack", 437, NULL},
    {MATCH_ERROR, 0, "AuthNotAllowedFunctionTrack", 424, NULL},
    {MATCH_ERROR, 0, "AuthServerErrorTrack", 424, NULL},
    {0, 0, NULL, 422, NULL},
    {0, 0, NULL, 8, NULL},
    {0, 0, NULL, 442, NULL},
    {0, 0, NULL, 350, NULL},
};

// Room of a row's text block: 290 characters, the last one kept for the
// terminator.
const DWORD kTextChars = 290;

} // namespace

void FreeMessageStrTable(void)
{
    for (LoginResultMsg &r : g_rows)
        if (r.pText) {
            LocalFree(r.pText);
            r.pText = NULL;
        }
}

BOOL LoadMessageStrTable(ZPDFILE *pFile)
{
    if (!pFile)
        return FALSE;
    BOOL failed = FALSE;
    BOOL found = WalkZpdSection(pFile, "MessageStr", ZPD_MAX_STRING + 1, [&](const ZPDENTRY &e, LPCSTR key) {
        LONG n = GetFirstNumberA(key);
        for (LoginResultMsg &r : g_rows) {
            if (r.nMsg != n)
                continue;
            // Message numbers repeat (424 stands in four rows, 431 in two), so each row needs its
            // own block; a shared one would be freed twice.
            WCHAR *text = (WCHAR *)LocalAlloc(LMEM_FIXED | LMEM_ZEROINIT, kTextChars * sizeof(WCHAR));
            if (!text) {
                failed = TRUE;
                return FALSE;
            }
            ReadZpdStringW(pFile, e.dwText, text, kTextChars);
            // Two characters replace two, so the text keeps its length and is changed in place.
            for (WCHAR *p = text; *p; p++)
                if (p[0] == '\\' && p[1] == 'n') {
                    p[0] = ' ';
                    p[1] = '\n';
                }
            // When a number occurs again in the section, the later entry's text replaces the
            // earlier one.
            if (r.pText)
                LocalFree(r.pText);
            r.pText = text;
        }
        return TRUE;
    });
    if (!found || failed) {
        FreeMessageStrTable();
        return FALSE;
    }
    return TRUE;
}

const WCHAR *FindMessageStr(LONG nResult, LPCSTR pszError)
{
    PdEnsureModel();
    for (const LoginResultMsg &r : g_rows) {
        if ((r.flags & MATCH_RESULT) && r.nResult != nResult)
            continue;
        if ((r.flags & MATCH_ERROR) && !(pszError && PdNameEqualI(r.pszError, pszError)))
            continue;
        return r.pText;
    }
    return NULL;
}

const WCHAR *GetLoginMessageText(LONG nMsg)
{
    PdEnsureModel();
    for (const LoginResultMsg &r : g_rows)
        if (r.nMsg == nMsg)
            return r.pText;
    return NULL;
}

const WCHAR *GetMessageStrCaption(void)
{
    return GetLoginMessageText(LOGINRESULT_CAPTION_MSG);
}
