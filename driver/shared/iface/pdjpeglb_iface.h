/* PDJPEGLB's one export: the JPEG encoder over a parameter block. */
#pragma once
#include "iface/ifacebind.h"
#include "jpegparam.h"

#define PDJPEGLB_EXPORTS(X) X(Jpeg_EncodeStart, WORD, WINAPI, (JPEGPARAM * pParam, DWORD dwMode))

PD_IFACE_DECLARE(PDJPEGLB_EXPORTS)
PD_IFACE_BINDER(PdjpeglbApi, PDJPEGLB_EXPORTS, WSTR("PDJPEGLB.DLL"))

#include <type_traits>
static_assert(std::is_same<PFN_JPEG_ENCODESTART, PFN_Jpeg_EncodeStart>::value,
              "the encoder's pointer type of jpegparam.h is its list row");
