/* PDXLFONT's four exports: the resident font families. */
#pragma once
#include "iface/ifacebind.h"

/* Names each export once, with its result type, calling convention and parameters, so that the
   declarations and the binder for PDXLFONT.DLL below are made from one list and cannot disagree. */
#define PDXLFONT_EXPORTS(X)                                                                                    \
    X(InitXLFontData, BOOL, WINAPI, (int nKind))                                                               \
    X(GetXLFontCount, WORD, WINAPI, (void))                                                                    \
    X(GetXLFontData, BOOL, WINAPI, (WORD index, WORD * pFamily, void *pName, WORD cbName, WORD *pCharSet))     \
    X(TermXLFontData, void, WINAPI, (void))

PD_IFACE_DECLARE(PDXLFONT_EXPORTS)
PD_IFACE_BINDER(PdxlfontApi, PDXLFONT_EXPORTS, WSTR("PDXLFONT.DLL"))
