/* Input rules of the Initialize page and its dialogs. */
#pragma once
#include "pdbase.h"

/* TRUE for an empty address, else when it holds exactly one at sign that is
 * neither its first nor its last byte.  A double-byte character (lead byte
 * of the ANSI code page and the byte after it) is one character and never an
 * at sign, also when its trail byte has the value 0x40. */
BOOL IsValidMailAddress(LPCSTR pszAddress);
/* The length an address typed into the e-mail field is cut to: 127 bytes
 * (what the record keeps before its terminator and the job carries), or 126
 * when the 127th byte would be the lead byte of a double-byte character.
 * cb: the address's length in bytes. */
size_t CutMailAddressLength(LPCSTR pszAddress, size_t cb);
/* The access number of the Initialize page: empty, or four characters whose
 * leading digits make a value from 2 to 9999. */
BOOL IsValidAccessNumber(LPCSTR pszNumber);
