/* A bitmap resource of an image module read within its size: the module is
 * outside input, so its header, its colour table and its rows must lie
 * inside the resource before anything is drawn from it. */
#pragma once
#include "pdbase.h"

/* The most pixels a side of a resource bitmap may have. */
#define DIBRES_MAX_SIDE 4096

/* The DIB at p of cb bytes, with its bits in *ppBits: null unless the header
 * is a BITMAPINFOHEADER or larger, the size is 1 to 4,096 pixels a side, the
 * bit count is 1, 4, 8, 16, 24 or 32 uncompressed, and its colour table
 * (biClrUsed entries, else 2^bits up to 8 bits) and its rows end inside
 * cb. */
const BITMAPINFO *CheckDibResource(const void *p, DWORD cb, const void **ppBits);
