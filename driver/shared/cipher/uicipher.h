/* Stored-password cipher: the choice of cipher from the description, the key
 * material, the DES and AES-256-CBC framing of stored texts and the wrappers
 * the rest of the driver calls.
 *
 * An enciphered text is raw bytes with its enciphered length beside it.  DES
 * output is always 72 bytes (64 characters filled with '+', one pad block);
 * AES output is the text length rounded up to the next multiple of 16 with at
 * least one padding byte.  When the description names no cipher, texts are
 * kept in the sealed form: four check bytes, then the text enciphered at its
 * own length (so a field keeps a text four bytes shorter than itself), and a
 * value that does not carry its check under this printer's key reads as an
 * error and an empty text.  The same code is linked into PDUIPROC, PDUICORE
 * and PDXLREND so that what one enciphers another deciphers.
 *
 * Layers: the functions taking a UIENCSETTINGS and a key text are plain (no
 * system calls); EncryptUIString and the other wrappers taking a printer
 * handle fetch the module's settings and the printer's key text and call
 * them.  Secrets are never logged; key schedules and copies are wiped. */
#pragma once
#include "pdbase.h"
#include <stddef.h>

struct _ZPDFILE;

/* ---- settings from the description ("UI_Encryption") -------------------- */
#define UIENC_NONE 0
#define UIENC_DES 1
#define UIENC_AES 2

typedef struct _UIENCSETTINGS {
    LONG nMode;     /* UIENC_NONE, UIENC_DES or UIENC_AES */
    LONG nKeyId;    /* "EncKeyID": 0 = key text of the printer */
    LONG nModelId;  /* "ModelID" */
} UIENCSETTINGS;

/* Defaults: no cipher named, key id 0, model id 0. */
void ResetUIEncryptionSettings(UIENCSETTINGS *pSet);
/* One entry of the section: "Encryption" = "AES"/"DES"/other, "EncKeyID" and
 * "ModelID" decimal; keys and values without regard to case, unknown keys
 * ignored, a later entry overrides an earlier one. */
void ApplyUIEncryptionEntry(UIENCSETTINGS *pSet, LPCSTR pszKey, LPCSTR pszValue);
/* Reads "UI_Encryption" of an open description file into the module's
 * settings (defaults when the section is missing).  Start-up only. */
void LoadUIEncryptionInfo(struct _ZPDFILE *pFile);
/* The module's settings (written at start-up, read-only afterwards). */
const UIENCSETTINGS *GetUIEncryptionSettings(void);
void SetUIEncryptionSettings(const UIENCSETTINGS *pSet);

/* ---- key material ------------------------------------------------------- */
#define CIPHER_DES_ROWS 18
#define CIPHER_AES_ROWS 17
#define CIPHER_KEYTEXT_LEN 20
#define CIPHER_KEYFILE_NAME "PDCIPHER.DAT"

#pragma pack(push, 1)
typedef struct _DESKEYROW {
    LONG nKeyId;     /* -1 in the terminator row */
    LONG nModelId;
    BYTE key[8];
} DESKEYROW;
typedef struct _AESKEYROW {
    LONG nKeyId;     /* -1 in the terminator row */
    LONG nModelId;
    CHAR text[CIPHER_KEYTEXT_LEN];
} AESKEYROW;
#pragma pack(pop)

/* Machine key tables: the code name of a device family and the key id and
 * model id the device expects, one table for devices that take AES values
 * and one for devices that take the 64-character block form. */
#define CIPHER_AES_MACHINES 18
#define CIPHER_DES_MACHINES 20
#define CIPHER_MACHINE_NAME_LEN 31

typedef struct _MACHINEKEYROW {
    CHAR szCode[CIPHER_MACHINE_NAME_LEN + 1];
    LONG nKeyId;
    LONG nModelId;
} MACHINEKEYROW;

/* The tables as the key file gives them: the rows in file order, each table
 * ended by its terminator row (key id -1) holding the key of every id or
 * model that is not listed; the default key text; the machine tables (rows
 * in file order, their counts beside them). */
typedef struct _CIPHERKEYS {
    DESKEYROW des[CIPHER_DES_ROWS + 1];
    AESKEYROW aes[CIPHER_AES_ROWS + 1];
    CHAR szDefaultKeyText[CIPHER_KEYTEXT_LEN + 1];
    MACHINEKEYROW aesMachine[CIPHER_AES_MACHINES];
    DWORD nAesMachines;
    MACHINEKEYROW desMachine[CIPHER_DES_MACHINES];
    DWORD nDesMachines;
} CIPHERKEYS;

/* Machine rows: AesMachine=<code name>,<key id>,<model id> (at most 18) and
 * DesMachine=... (at most 20); a code name of 1 to 31 characters. */
/* Parses the text of the key file.  FALSE (nothing usable) when a line is
 * malformed, a table is too long, or a default is missing. */
BOOL ParseCipherKeys(const char *pText, size_t cbText, CIPHERKEYS *pOut);
/* The module's key material: read from the key file beside the module at
 * first use; null when the file is missing or damaged (every operation that
 * needs it then fails).  SetCipherKeys installs a set (null: read the file
 * again at the next use). */
const CIPHERKEYS *GetCipherKeys(void);
void SetCipherKeys(const CIPHERKEYS *pKeys);
/* Reads the key file beside the module into pOut (the system part). */
BOOL LoadCipherKeyFile(CIPHERKEYS *pOut);

/* Row chosen for key id and model id: the first row with the key id (model
 * id 0), or the first row of that key id's run with the model id; otherwise
 * the terminator.  Index into the table. */
DWORD ChooseDesKeyRow(const CIPHERKEYS *pKeys, LONG nKeyId, LONG nModelId);
DWORD ChooseAesKeyRow(const CIPHERKEYS *pKeys, LONG nKeyId, LONG nModelId);

/* The DES key of key id / model id in this driver's byte order; the
 * default key text.  FALSE without key material. */
BOOL GetDesKeyById(LONG nKeyId, LONG nModelId, BYTE key[8]);
BOOL GetDefaultKeyText(CHAR szOut[CIPHER_KEYTEXT_LEN + 1]);

/* ---- key texts ---------------------------------------------------------- */
/* The table's key text for key id and model id (as stored, not rearranged);
 * FALSE without key material. */
BOOL GetAesKeyTextById(LONG nKeyId, LONG nModelId, CHAR szOut[CIPHER_KEYTEXT_LEN + 1]);
/* The fixed rearrangement of the 20 positions applied to table texts. */
void PermuteAesKeyText(CHAR szOut[CIPHER_KEYTEXT_LEN + 1], LPCSTR pszKeyText);
/* Key text of a printer from its seed: for i = 0..9 the byte sum of seed
 * bytes i and L-1-i as two upper-case hex digits.  FALSE below 42 bytes. */
BOOL DerivePrinterKeyText(const BYTE *pSeed, DWORD cbSeed, CHAR szOut[CIPHER_KEYTEXT_LEN + 1]);
/* Printer data value holding the seed, and the shortest seed used. */
#define CIPHER_SEED_VALUE WSTR("InitDataBackup")
#define CIPHER_SEED_SIZE 64
#define CIPHER_SEED_MIN 42
/* The key text of this printer (its own seed, read on every call); FALSE
 * when the module's key id is not 0 or the printer has no usable seed. */
BOOL GetPrinterKeyText(HANDLE hPrinter, CHAR szOut[CIPHER_KEYTEXT_LEN + 1]);

/* ---- framing ------------------------------------------------------------ */
/* DES-ECB in place with the table key of key id / model id.  With bPad the
 * r trailing bytes get 8 - r bytes of value 8 - r (a whole block when r is
 * 0); the padded length must fit cbCapacity.  Without bPad a partial tail
 * stays clear.  FALSE without key material or room. */
BOOL DesEncryptByKeyId(BYTE *pData, DWORD cbData, DWORD cbCapacity, BOOL bPad, DWORD *pcbOut,
                       LONG nKeyId, LONG nModelId);
/* Deciphers the whole blocks in place; with bPad a last byte b of 1-8 puts a
 * 0 at b bytes before the end (never before the start). */
BOOL DesDecryptByKeyId(BYTE *pData, DWORD cbData, BOOL bPad, LONG nKeyId, LONG nModelId);
/* AES-256-CBC in place with key and IV from a key text (SHA-256 of its
 * characters 1-10 and 11-20; a shorter text counts as filled with zero
 * bytes).  Enciphering pads n bytes to P = (n / 16 + 1) * 16 with P - n bytes
 * of value P - n - 1; P must fit cbCapacity. */
BOOL AesEncryptByKeyText(BYTE *pData, DWORD cbData, DWORD cbCapacity, LPCSTR pszKeyText, DWORD *pcbOut);
/* Deciphering checks the length (whole blocks, at least one) and the last
 * byte (a pad of at most 16 bytes; with bStrict every pad byte must equal
 * it) before anything is written; a refused text leaves the data as it was.
 * The pad bytes are set to 0; *pcbOut is the text length. */
BOOL AesDecryptByKeyText(BYTE *pData, DWORD cbData, LPCSTR pszKeyText, BOOL bStrict, DWORD *pcbOut);
/* The same with the key text chosen by key id: non-zero ids take the table's
 * text rearranged; id 0 takes pszKeyText, or the default key text when it is
 * null. */
BOOL AesEncryptByKeyId(BYTE *pData, DWORD cbData, DWORD cbCapacity, LPCSTR pszKeyText, DWORD *pcbOut,
                       LONG nKeyId, LONG nModelId);
BOOL AesDecryptByKeyId(BYTE *pData, DWORD cbData, LPCSTR pszKeyText, DWORD *pcbOut,
                       LONG nKeyId, LONG nModelId);

/* Stored texts.  DES: the text (up to its first 0, at most 64 characters)
 * filled with '+' to 64, enciphered with the pad block: 72 bytes, or 0 when
 * the buffer is below 72 or there is no key material (the text is then left
 * as it was).  Reading it back takes at most 64 characters, removes the
 * trailing '+' fill and zeroes the buffer from the end of the text. */
DWORD DesEncryptUIString(BYTE *pBuf, DWORD cbBuf);
DWORD DesDecryptUIString(BYTE *pBuf, DWORD cbEnc, DWORD cbBuf);
/* The same with the table key of key id / model id (the two above take the
 * module's settings).  Reading refuses a length that is not whole blocks or
 * does not fit the buffer, and fails without key material; a length of 0 is
 * the empty text.  The ...UIText form tells a refusal (FALSE) from the empty
 * text (TRUE, *pcchText 0). */
DWORD DesEncryptUIStringKey(BYTE *pBuf, DWORD cbBuf, LONG nKeyId, LONG nModelId);
DWORD DesDecryptUIStringKey(BYTE *pBuf, DWORD cbEnc, DWORD cbBuf, LONG nKeyId, LONG nModelId);
BOOL DesDecryptUITextKey(BYTE *pBuf, DWORD cbEnc, DWORD cbBuf, LONG nKeyId, LONG nModelId, DWORD *pcchText);
/* AES: 0 when the padded length does not fit the buffer; reading gives 0 for
 * an empty or refused text, else the length with a 0 behind the text when it
 * fits (the ...UIText form tells the two apart). */
DWORD AesEncryptUIString(BYTE *pBuf, DWORD cbBuf, LPCSTR pszKeyText, LONG nKeyId, LONG nModelId);
DWORD AesDecryptUIString(BYTE *pBuf, DWORD cbEnc, DWORD cbBuf, LPCSTR pszKeyText, LONG nKeyId,
                         LONG nModelId);
BOOL AesDecryptUIText(BYTE *pBuf, DWORD cbEnc, DWORD cbBuf, LPCSTR pszKeyText, LONG nKeyId, LONG nModelId,
                      DWORD *pcchText);

/* The sealed form, kept when the description names no cipher: a 4-byte check
 * of the text (the first bytes of its HMAC-SHA-256) followed by the text
 * enciphered with AES-256 in counter mode, the counter block starting with
 * the check.  Both keys are drawn from the key text that key id / model id
 * stand for (as for AES).  A text of n characters takes n + 4 bytes, the empty
 * text none; a text that does not fit the buffer, or no key material, gives
 * 0 and leaves the text as it was.  Reading checks the text against its
 * check: a value stored under another key, damaged, cut or without key
 * material is refused (FALSE); a length of 0 is the empty text. */
#define UISEAL_CHECK_LEN 4
DWORD SealUIString(BYTE *pBuf, DWORD cbBuf, LPCSTR pszKeyText, LONG nKeyId, LONG nModelId);
BOOL UnsealUIString(BYTE *pBuf, DWORD cbEnc, DWORD cbBuf, LPCSTR pszKeyText, LONG nKeyId, LONG nModelId,
                    DWORD *pcchText);

/* ---- wrappers ----------------------------------------------------------- */
/* Plain forms: settings and the printer's key text (null: the default key
 * text) given.  A text is never kept in clear: without a cipher named in the
 * description the sealed form serves.  Enciphering gives the stored length,
 * 0 on failure (or for the empty text in the sealed form), and never changes
 * the caller's text when it fails. */
DWORD EncryptUIStringWith(const UIENCSETTINGS *pSet, LPCSTR pszPrinterKey, BYTE *pBuf, DWORD cbBuf);
DWORD DecryptUIStringWith(const UIENCSETTINGS *pSet, LPCSTR pszPrinterKey, BYTE *pBuf, DWORD cbEnc,
                          DWORD cbBuf);
/* AES also when DES is configured (then with key id 1, model id 0). */
DWORD EncryptUIStringAesWith(const UIENCSETTINGS *pSet, LPCSTR pszPrinterKey, BYTE *pBuf, DWORD cbBuf);
DWORD DecryptUIStringAesWith(const UIENCSETTINGS *pSet, LPCSTR pszPrinterKey, BYTE *pBuf, DWORD cbEnc,
                             DWORD cbBuf);
/* Deciphering with its outcome (bAesForm: as DecryptUIStringAesWith).  TRUE
 * with the text length (a stored length of 0 is the empty text); FALSE when
 * the stored bytes are not a text of this cipher and key (another printer's
 * key, damaged, no key material): the whole buffer is then zeroed, so the
 * caller reads an empty secret and never the stored bytes. */
BOOL DecipherUIStringWith(const UIENCSETTINGS *pSet, LPCSTR pszPrinterKey, BOOL bAesForm, BYTE *pBuf, DWORD cbEnc,
                          DWORD cbBuf, DWORD *pcchText);
/* The longest text that a stored field of cbField bytes keeps with these
 * settings: 64 for DES (from 72 bytes), 16 x (cbField / 16) - 1 for AES, and
 * cbField - 4 for the sealed form (the password edits of the dialogs take the
 * smaller of this and their rule's maximum). */
DWORD UIStringLongestText(const UIENCSETTINGS *pSet, BOOL bAesForm, DWORD cbField);
/* True when a cipher operation with these settings needs the printer's key
 * text (the AES choice with key id 0). */
BOOL UIStringNeedsPrinterKey(const UIENCSETTINGS *pSet, BOOL bAesForm);

/* With the module's settings and the printer's key text.  Enciphering:
 * enciphered length, 0 on failure; a 0 is written behind the bytes when
 * there is room.  Deciphering: text length, 0 terminated when there is room;
 * the last error is ERROR_SUCCESS when the text was read (also the empty
 * one) and ERROR_INVALID_DATA when the stored bytes were refused (the buffer
 * then reads empty). */
DWORD EncryptUIString(HANDLE hPrinter, BYTE *pBuf, DWORD cbBuf);
DWORD DecryptUIString(HANDLE hPrinter, BYTE *pBuf, DWORD cbEnc, DWORD cbBuf);
DWORD EncryptUIStringAes(HANDLE hPrinter, BYTE *pBuf, DWORD cbBuf);
DWORD DecryptUIStringAes(HANDLE hPrinter, BYTE *pBuf, DWORD cbEnc, DWORD cbBuf);

/* PDUIPROC's export "SetUIAesKeyInfo" as its callers bind it: gives the
 * printer a seed of its key text unless it has one (key id 0 only). */
typedef BOOL(WINAPI *PFN_SETUIAESKEYINFO)(HANDLE hPrinter);
