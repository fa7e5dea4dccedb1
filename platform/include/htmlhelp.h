/* HtmlHelpW: recorded, never shown (pdplat/testapi_shell.h). */
#pragma once
#include <windows.h>

#define HH_DISPLAY_TOPIC 0x0000
/* Same value as HH_DISPLAY_TOPIC, so the two names select one command and can't both be case
   labels in a single switch. */
#define HH_HELP_FINDER 0x0000
#define HH_DISPLAY_TOC 0x0001
#define HH_DISPLAY_INDEX 0x0002
#define HH_DISPLAY_SEARCH 0x0003
#define HH_SET_WIN_TYPE 0x0004
#define HH_GET_WIN_TYPE 0x0005
#define HH_GET_WIN_HANDLE 0x0006
#define HH_KEYWORD_LOOKUP 0x000D
#define HH_DISPLAY_TEXT_POPUP 0x000E
#define HH_HELP_CONTEXT 0x000F
#define HH_TP_HELP_CONTEXTMENU 0x0010
#define HH_TP_HELP_WM_HELP 0x0011
#define HH_CLOSE_ALL 0x0012
#define HH_ALINK_LOOKUP 0x0013
#define HH_INITIALIZE 0x001C
#define HH_UNINITIALIZE 0x001D

/* Answers the configured window (a non-null stand-in by default). */
PDAPI HWND WINAPI HtmlHelpW(HWND hwndCaller, LPCWSTR pszFile, UINT uCommand, DWORD_PTR dwData);
/* Just the wide form exists here, so a caller of HtmlHelp must pass UTF-16 text for the file. */
#define HtmlHelp HtmlHelpW
