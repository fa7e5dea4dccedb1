// The locale, system and device-address queries.
#include "settings/settingsvc.h"
#include "pdbase.h"
#include "system/sysquery.h"
#include "devaddr/devaddr.h"
#include "system/prnquery.h"
#include "pdtext.h"
#include <string.h>

// Wraps Windows calls for locale, version, font and text conversion, and works out the address
// text of a printer. The version tests both go through GetSystemVersion, which prepares the
// structure for them. The address query picks its source from the options: the printer's port, by
// way of QueryPrnName, or the typed text. The font lookup hands a FaceSearch to an enumeration
// callback and reads the result back from it. Nothing is kept between calls.
LONG GetUserLocaleCountry(void)
{
    WCHAR buf[16] = {0};
    if (GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_ICOUNTRY, buf, 16) <= 0)
        return 0;
    LONG n = 0;
    // Stops at the first character that is not a digit: "49" gives 4, then 4 * 10 + 9 = 49.
    for (int i = 0; i < 15 && buf[i] >= '0' && buf[i] <= '9'; i++)
        n = n * 10 + (buf[i] - '0');
    return n;
}

LONG GetLocaleCountryCode(void)
{
    return GetUserLocaleCountry();
}

BOOL IsLocaleInchUnit(void)
{
    WCHAR text[4] = {0};
    // The text must be exactly "1"; a failed read answers FALSE, as a metric locale does.
    return GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_IMEASURE, text, 4) > 0 && text[0] == '1' && text[1] == 0;
}

BOOL IsExcelProcess(void)
{
    return IsSpreadsheetProgram();
}

BOOL GetSystemVersion(OSVERSIONINFOW *pvi)
{
    if (!pvi)
        return FALSE;
    memset(pvi, 0, sizeof *pvi);
    // GetVersionExW fails unless the size is set beforehand, so this must follow the memset.
    pvi->dwOSVersionInfoSize = sizeof *pvi;
    return GetVersionExW(pvi);
}

BOOL IsNt6OrLater(void)
{
    OSVERSIONINFOW vi;
    return GetSystemVersion(&vi) && vi.dwPlatformId == VER_PLATFORM_WIN32_NT && vi.dwMajorVersion > 5;
}

int GetOSVersionKind(void)
{
    OSVERSIONINFOW vi;
    if (!GetSystemVersion(&vi))
        return -1;
    if (vi.dwMajorVersion == 4)
        return vi.dwPlatformId == VER_PLATFORM_WIN32_NT ? 0 : -1;
    if (vi.dwMajorVersion == 5)
        return vi.dwMinorVersion <= 2 ? (int)vi.dwMinorVersion + 1 : 4;
    return vi.dwMajorVersion >= 6 ? 4 : -1;
}

void GetDevAddressText(HANDLE hPrinter, const DEVOPTION *pDevOpt, LPSTR pszOut)
{
    if (!pDevOpt || !pszOut)
        return;
    if (pDevOpt->byDestCustomize == DEVOPTION_DEST_PORT) {
        WCHAR name[MAX_PATH];
        DWORD len = 0;
        CHAR addr[DEVADDR_TEXT_BYTES];
        memset(addr, 0, sizeof addr);
        // The port is asked only once the name is known. On failure the buffer is cleared again,
        // so no partly written address gets out. All 63 bytes are then copied, so pszOut must hold
        // that many.
        if (!QueryPrnName(hPrinter, name, MAX_PATH) ||
            !GetPrinterPortIPAddress(name, addr, DEVADDR_TEXT_BYTES, &len))
            memset(addr, 0, sizeof addr);
        addr[DEVADDR_TEXT_BYTES - 1] = 0;
        memcpy(pszOut, addr, DEVADDR_TEXT_BYTES);
    } else if (pDevOpt->byDestCustomize == DEVOPTION_DEST_TYPED) {
        WCHAR dest[DEVOPTION_DEST_CHARS + 1];
        // The field need not be terminated, so it is copied into a buffer one character longer and
        // ended there.
        memcpy(dest, pDevOpt->szAcquisitionDest, sizeof pDevOpt->szAcquisitionDest);
        dest[DEVOPTION_DEST_CHARS] = 0;
        CHAR text[DEVADDR_TEXT_BYTES];
        memset(text, 0, sizeof text);
        // As many whole characters as fit 62 bytes.
        int len = (int)PdTextLen(dest, DEVOPTION_DEST_CHARS), n = 0;
        // The conversion fails as a whole when the text does not fit, so one character is dropped
        // at a time. With 35 characters of two bytes each, 70 bytes are too many and len falls to
        // 31, which fills 62.
        while (len > 0 && (n = WideCharToMultiByte(CP_ACP, 0, dest, len, text, DEVADDR_TEXT_BYTES - 1, NULL, NULL)) <= 0)
            len--;
        text[n > 0 ? n : 0] = 0;
        memcpy(pszOut, text, DEVADDR_TEXT_BYTES);
    }
}

namespace {

// Carries the request to AcceptFace and the result back. pszFace points into the caller's
// LOGFONTW, which must outlive the enumeration.
struct FaceSearch {
    const WCHAR *pszFace;
    BOOL bPlainOnly;
    BOOL bFound;
    LOGFONTW lf;
};

// Returning 1 goes on to the next font and 0 ends the enumeration, so the first match wins. The
// name comparison is exact, including case.
int CALLBACK AcceptFace(const LOGFONTW *plf, const TEXTMETRICW *, DWORD type, LPARAM lParam)
{
    FaceSearch *s = (FaceSearch *)lParam;
    if (!(type & TRUETYPE_FONTTYPE))
        return 1;
    if (PdTextLen(plf->lfFaceName, LF_FACESIZE) != PdTextLen(s->pszFace, LF_FACESIZE) ||
        memcmp(plf->lfFaceName, s->pszFace, PdTextLen(s->pszFace, LF_FACESIZE) * sizeof(WCHAR)) != 0)
        return 1;
    if (s->bPlainOnly && (plf->lfItalic || plf->lfUnderline || plf->lfStrikeOut || plf->lfCharSet))
        return 1;
    s->lf = *plf;
    s->bFound = TRUE;
    return 0;
}

} // namespace

BOOL FindTrueTypeFont(HDC hdc, LPCWSTR pszFace, LOGFONTW *pOut)
{
    if (!hdc || !pszFace || !pOut)
        return FALSE;
    LOGFONTW want;
    memset(&want, 0, sizeof want);
    // DEFAULT_CHARSET lists the face in every character set; the first pass then takes only set 0
    // without italic, underline or strike-out, and the second takes any TrueType match.
    want.lfCharSet = DEFAULT_CHARSET;
    PdCopyText(want.lfFaceName, LF_FACESIZE, pszFace);
    FaceSearch s;
    memset(&s, 0, sizeof s);
    s.pszFace = want.lfFaceName;
    for (int pass = 0; pass < 2 && !s.bFound; pass++) {
        s.bPlainOnly = pass == 0;
        EnumFontFamiliesExW(hdc, &want, (FONTENUMPROCW)AcceptFace, (LPARAM)&s, 0);
    }
    if (!s.bFound)
        return FALSE;
    s.lf.lfWidth = 0;
    s.lf.lfWeight = 0;
    s.lf.lfItalic = s.lf.lfUnderline = s.lf.lfStrikeOut = 0;
    s.lf.lfCharSet = 0;
    *pOut = s.lf;
    return TRUE;
}

BOOL ConvAnsiToUtf8(int cbAnsi, LPSTR pszOut, int cbOut, LPCSTR pszAnsi)
{
    if (!pszOut || cbOut <= 0)
        return FALSE;
    if (!pszAnsi || cbAnsi <= 0)
        return TRUE;
    // Each ANSI byte yields at most one UTF-16 unit, so cbAnsi units are enough for the step
    // between the two encodings.
    WCHAR *wide = (WCHAR *)LocalAlloc(LPTR, ((size_t)cbAnsi + 1) * sizeof(WCHAR));
    if (!wide)
        return FALSE;
    int nw = MultiByteToWideChar(CP_ACP, MB_PRECOMPOSED, pszAnsi, cbAnsi, wide, cbAnsi);
    int n = nw > 0 ? WideCharToMultiByte(CP_UTF8, 0, wide, nw, pszOut, cbOut - 1, NULL, NULL) : 0;
    LocalFree(wide);
    if (n <= 0)
        return FALSE;
    pszOut[n] = 0;
    return TRUE;
}
