/* PDXLREND's one export: the graphics-DDI function table. */
#pragma once
#include "iface/ifacebind.h"
#include "pdddi.h"

#define PDXLREND_EXPORTS(X) X(QueryFunctionTblPtr, ULONG, APIENTRY, (DRVFN * pdrvfn, ULONG cFn))

PD_IFACE_DECLARE(PDXLREND_EXPORTS)
PD_IFACE_BINDER(PdxlrendApi, PDXLREND_EXPORTS, WSTR("PDXLREND.DLL"))
