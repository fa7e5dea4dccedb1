/* The renderer's own copy of a job's settings: the 12,064-byte image
 * DRVDEVMODE that becomes the PDEV's dmImage.  It starts from the printer's
 * DEVMODE and printer-wide block (printer data "Private DevMode01" and
 * "Private DevMode02"), or from the defaults PDUICORE computes when those
 * are missing or invalid; takes the application's private settings when its
 * DEVMODE is valid; merges the public fields the application set with the
 * renderer's rules; and writes the public fields back from the private
 * settings so that both halves agree. */
#pragma once
#include "control/xlcontrol.h"

/* Flags of BuildRenderSettings. */
#define RENDSET_SAVE_DEVBLOCK 0x0001 /* write the printer-wide block back */
#define RENDSET_COPY_PARTS 0x0002    /* public part, and the private part unless rejected */
#define RENDSET_MERGE_APP 0x0008     /* validate and merge the application's DEVMODE */
#define RENDSET_COPY_ALL 0x1000      /* the whole image */
#define RENDSET_MERGE_APP2 0x2000    /* as RENDSET_MERGE_APP */
#define RENDSET_PDEV (RENDSET_COPY_ALL | RENDSET_MERGE_APP2)

/* A driver DEVMODE (or image) whole and of this driver: dmSpecVersion
 * 0x401, dmSize 220, dmDriverExtra 10,588, the signature at 10,800, the
 * private record's size, owner "ZUDRO", PDL "PCLXL" and checksum.  Reads no
 * byte past the 10,808 a DEVMODE of those sizes holds. */
BOOL CheckDevModeImage(const DEVMODEW *pdm);

/* Fills a whole image from the printer: its DEVMODE and printer-wide block
 * when both are there and valid, else PDUICORE's defaults.  Without
 * PDUICORE (or when its defaults do not come out valid) a valid printer
 * DEVMODE is kept with the model's default block; when there is none
 * either, FALSE with ERROR_MOD_NOT_FOUND: the image is never handed on with
 * settings nobody built.  FALSE with ERROR_INVALID_PARAMETER for a null
 * image. */
BOOL LoadPrinterDevModeImage(DRVDEVMODE *pImage, HANDLE hPrinter, LPCWSTR pszPrinterName);

/* Builds the image for pdmApp (null: none) by the flags into pTarget (null:
 * nothing copied); the target's checksum is recomputed.  FALSE when the
 * working image cannot be had or loaded.  pCuts, when given, is cleared and
 * notes what keeping the settings to the printer took away: the settings
 * of units and trays not installed, a custom paper or form, a watermark or
 * overlay form no longer in its list. */
BOOL BuildRenderSettings(DRVDEVMODE *pTarget, const DEVMODEW *pdmApp, HANDLE hPrinter, LPCWSTR pszPrinterName,
                         DWORD dwFlags, SETTINGCUTS *pCuts = NULL);

/* The printer-wide block as "Private DevMode01" (1,024 bytes) and "Private
 * DevMode02" (220 bytes); FALSE at the first write refused. */
BOOL SavePrinterDevBlock(HANDLE hPrinter, const DRVDEVMODE *pImage);

/* The application's public fields (those its dmFields names) into the
 * private settings, then the write-back.  The Excel job control comes from
 * the user's registry, else the model's default. */
void MergePublicFields(DRVDEVMODE *pImage, const DEVMODEW *pdmApp, HANDLE hPrinter, LPCWSTR pszPrinterName);
/* The public fields from the private settings. */
void UpdatePublicFields(DRVDEVMODE *pImage, LPCWSTR pszPrinterName);

/* The same steps against a given model (the feature set, its device-option
 * table) and Excel job control. */
void MergePublicFieldsWith(DRVDEVMODE *pImage, const DEVMODEW *pdmApp, LPCWSTR pszPrinterName, FEATURESET *pfs,
                           const DEVOPTIONITEM *pDevOptTable, LONG nExcelJobCtrl);
void UpdatePublicFieldsWith(DRVDEVMODE *pImage, LPCWSTR pszPrinterName, const FEATURESET *pfs);

/* The printer's name (PRINTER_INFO_2) into pszOut; FALSE when it cannot be
 * read. */
BOOL GetPrinterNameOf(HANDLE hPrinter, LPWSTR pszOut, DWORD cchOut);

/* The job owner's registry and the printer queries. */
#include "control/ownerreg.h"
