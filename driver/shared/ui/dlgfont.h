/* Dialog templates shown in the system's GUI font: a page or dialog of the
 * template module is made from a copy whose font (DS_SETFONT) is the
 * default GUI font's face and point size, so that its dialog units match
 * the property sheet's and the system's own dialogs. */
#pragma once
#include "pdbase.h"

/* Copies the template at pTemplate (cbTemplate bytes) with its font
 * replaced by the default GUI font.  A template without a font of its own,
 * or an extended one, is copied as it stands.  Answers the size the copy
 * needs (0 when the template is too short to be one); copies only when
 * pOut has room for it. */
DWORD PdCopyTemplateBytesGuiFont(const BYTE *pTemplate, size_t cbTemplate, BYTE *pOut, DWORD cbOut);

/* The same for the RT_DIALOG resource nTemplateId of hModule; 0 without the
 * resource. */
DWORD PdCopyTemplateGuiFont(HMODULE hModule, LONG nTemplateId, BYTE *pOut, DWORD cbOut);

/* A copy of template nTemplateId of hModule in the GUI font, allocated with
 * GlobalAlloc (zero-filled, DWORD-aligned); the caller frees it with
 * GlobalFree.  Null without the resource or the memory. */
void *PdAllocTemplateGuiFont(HMODULE hModule, LONG nTemplateId);
