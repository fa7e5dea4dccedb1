/* Queries of the system and the user's locale that the pages, the settings
 * model and the renderer share: the locale's country and measuring system
 * (its default paper is in feature/localepaper.h), the host program and
 * Windows version, the device address of a printer, a TrueType face lookup and the ANSI to UTF-8 conversion.
 * Each reports failure through its result and shows nothing. */
#pragma once
#include "pdbase.h"
#include "devmode/devoption.h"

/* The country code (LOCALE_ICOUNTRY) of the user's default locale, 0 when
 * it cannot be read. */
LONG GetUserLocaleCountry(void);
/* LOCALE_ICOUNTRY of the user's default locale; 0 when it cannot be read. */
LONG GetLocaleCountryCode(void);
/* TRUE when the user's locale measures in inches (LOCALE_IMEASURE 1). */
BOOL IsLocaleInchUnit(void);
/* TRUE when the calling program is EXCEL.EXE (without regard to case). */
BOOL IsExcelProcess(void);
/* The system's version (GetVersionExW, the one place the driver asks it);
 * FALSE when it cannot be read. */
BOOL GetSystemVersion(OSVERSIONINFOW *pvi);
/* TRUE on a Windows NT system of major version 6 or later (Vista on); FALSE
 * on an older one or when the version cannot be read. */
BOOL IsNt6OrLater(void);
/* 0 Windows NT 4, 1 Windows 2000, 2 XP, 3 Server 2003 and XP x64, 4 later
 * versions, -1 anything else. */
int GetOSVersionKind(void);

/* The device address of a printer into pszOut (63 bytes, ANSI), by the
 * installed options' address source: 0 the address of the printer's port
 * (zero-filled when there is none), 2 the address the user typed; any other
 * source leaves pszOut as it is. */
#define DEVADDR_TEXT_BYTES 63
void GetDevAddressText(HANDLE hPrinter, const DEVOPTION *pDevOpt, LPSTR pszOut);

/* TRUE when a TrueType face of that name (at most 31 characters) exists on
 * the device context; its LOGFONTW, with width, weight, italic, underline,
 * strike-out and character set cleared, goes to pOut.  A plain face of the
 * exact name is preferred over any other TrueType face of that name. */
BOOL FindTrueTypeFont(HDC hdc, LPCWSTR pszFace, LOGFONTW *pOut);

/* cbAnsi bytes of ANSI text as NUL-terminated UTF-8 in at most cbOut bytes;
 * FALSE for a missing or empty output, without memory, or when the text
 * does not convert or fit.  An empty input leaves the output unchanged and
 * answers TRUE. */
BOOL ConvAnsiToUtf8(int cbAnsi, LPSTR pszOut, int cbOut, LPCSTR pszAnsi);
