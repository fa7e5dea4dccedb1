/* wininet names of the stand-in platform: only the URL record that a caller
 * of InternetCrackUrlW fills.  The platform's WININET.DLL has no exports, so
 * a caller that binds InternetCrackUrlW by name finds none and takes its own
 * way. */
#pragma once
#include <windows.h>

typedef WORD INTERNET_PORT;
typedef int INTERNET_SCHEME;

#define ICU_ESCAPE 0x80000000
#define ICU_DECODE 0x10000000

typedef struct _URL_COMPONENTSW {
    DWORD dwStructSize;
    LPWSTR lpszScheme;
    DWORD dwSchemeLength;
    INTERNET_SCHEME nScheme;
    LPWSTR lpszHostName;
    DWORD dwHostNameLength;
    INTERNET_PORT nPort;
    LPWSTR lpszUserName;
    DWORD dwUserNameLength;
    LPWSTR lpszPassword;
    DWORD dwPasswordLength;
    LPWSTR lpszUrlPath;
    DWORD dwUrlPathLength;
    LPWSTR lpszExtraInfo;
    DWORD dwExtraInfoLength;
} URL_COMPONENTSW, *LPURL_COMPONENTSW;
