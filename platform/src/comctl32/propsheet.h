// Internal interface of the property sheet for the platform's own callers
// (the common property sheet UI).
#pragma once
#include <windows.h>
#include <commctrl.h>

// Runs a sheet modally like PropertySheetW (PSH_MODELESS is ignored) and
// keeps *pHwnd set to the sheet's window while it is shown, so that the
// caller can reach it (pages added or removed meanwhile).
INT_PTR PdRunPropertySheetModal(LPCPROPSHEETHEADERW header, HWND *pHwnd);
