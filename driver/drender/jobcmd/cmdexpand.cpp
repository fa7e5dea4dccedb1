// Expansion of one command template into one line.
//
// A stored template is an optional opening quote, the text with its escapes
// (\" \\ \n \r \xHH, any other \c gives c), the closing quote, and then
// optionally the marker "/OMIT".  Placeholders %s{SRC(Name),max,CODE,CIPHER}
// are replaced by their values; the first '%' that does not begin "%s{"
// makes the rest of the line literal.
#include "jobcmdint.h"
#include "pdtext.h"

#include <stdio.h>
#include <string.h>

namespace {

// Unquotes; *pEnd: where the stored text goes on behind the template (its
// closing quote), or null when the text ended without one.
DWORD Unquote(LPCSTR s, BYTE *out, DWORD cbOut, LPCSTR *pEnd)
{
    DWORD n = 0;
    const char *p = s;
    if (*p == '"')
        p++;
    *pEnd = NULL;
    while (*p && n < cbOut) {
        char c = *p++;
        if (c == '"') {
            *pEnd = p;
            break;
        }
        if (c != '\\') {
            out[n++] = (BYTE)c;
            continue;
        }
        char e = *p;
        if (!e)
            break;
        p++;
        switch (e) {
        case 'n': out[n++] = '\n'; break;
        case 'r': out[n++] = '\r'; break;
        case 'x': {
            // Two characters follow, both taken, a non-hex one counting as
            // 0.  A text that ends inside the escape ends there: no byte.
            if (!p[0] || !p[1])
                return n;
            int hi = PdHexDigit(*p++), lo = PdHexDigit(*p++);
            out[n++] = (BYTE)((hi < 0 ? 0 : hi) << 4 | (lo < 0 ? 0 : lo));
            break;
        }
        default: out[n++] = (BYTE)e; break;  // \" \\ and any other
        }
    }
    return n;
}

BOOL Append(BYTE *line, size_t *len, const BYTE *p, size_t n)
{
    if (*len + n + 1 > CMD_LINE_BYTES)
        return FALSE;
    memcpy(line + *len, p, n);
    *len += n;
    return TRUE;
}

} // namespace

DWORD UnquoteTemplate(LPCSTR pszStored, BYTE *pOut, DWORD cbOut)
{
    LPCSTR end;
    return (pszStored && pOut) ? Unquote(pszStored, pOut, cbOut, &end) : 0;
}

BOOL ParseCommandPlaceholder(const char *p, size_t n, CMDPLACEHOLDER *ph, size_t *pcbUsed)
{
    memset(ph, 0, sizeof *ph);
    if (n < 3 || memcmp(p, "%s{", 3) != 0)
        return FALSE;
    const char *end = p + n;
    const char *brace = (const char *)memchr(p, '}', n);
    const char *src = p + 3;
    const char *lp = (const char *)memchr(src, '(', (size_t)(end - src));
    if (!lp)
        return FALSE;
    ph->bApi = (lp - src >= 3) && PdTextEqualI(src, 3, "API", 3);
    const char *rp = (const char *)memchr(lp + 1, ')', (size_t)(end - lp - 1));
    if (!rp || rp - lp - 1 > 31)
        return FALSE;
    memcpy(ph->szName, lp + 1, (size_t)(rp - lp - 1));
    const char *c1 = (const char *)memchr(rp, ',', (size_t)(end - rp));
    if (!c1)
        return FALSE;
    const char *c2 = (const char *)memchr(c1 + 1, ',', (size_t)(end - c1 - 1));
    if (!c2 || c2 - c1 - 1 > 3)
        return FALSE;
    const char *c3 = (const char *)memchr(c2 + 1, ',', (size_t)(end - c2 - 1));
    if (!c3)
        return FALSE;
    const char *close = (const char *)memchr(c3 + 1, '}', (size_t)(end - c3 - 1));
    if (!close || !brace)
        return FALSE;
    // max: blanks, a sign, digits
    CHAR num[4] = {0};
    memcpy(num, c1 + 1, (size_t)(c2 - c1 - 1));
    ph->nMax = ParseIntA(num);
    ph->bUtf8 = (c3 - c2 - 1 >= 4) && PdTextEqualI(c2 + 1, 4, "UTF8", 4);
    size_t cl = (size_t)(end - c3 - 1) < 3 ? (size_t)(end - c3 - 1) : 3;
    if (cl == 3 && PdTextEqualI(c3 + 1, 3, "DES", 3)) {
        ph->byMark = CMDMARK_DES;
        ph->nMax = 72;
    } else if (cl == 3 && PdTextEqualI(c3 + 1, 3, "AES", 3)) {
        ph->byMark = CMDMARK_AES;
    }
    *pcbUsed = (size_t)(brace - p) + 1;
    return TRUE;
}

int ExpandCommandTemplate(JOBCMDCTX *pCtx, LPCSTR pszTemplate)
{
    if (!pszTemplate)
        return 0;
    if (!*pszTemplate)
        return 1;
    BYTE text[CMD_TEMPLATE_BYTES] = {0};
    LPCSTR rest;
    size_t n = Unquote(pszTemplate, text, sizeof text, &rest);
    BOOL omit = FALSE;
    if (rest) {
        const char *slash = strchr(rest, '/');
        omit = slash && strncmp(slash, "/OMIT", 5) == 0;
    }
    BYTE line[CMD_LINE_BYTES];
    size_t len = 0;
    size_t pos = 0;
    for (;;) {
        const BYTE *pct = (const BYTE *)memchr(text + pos, '%', n - pos);
        size_t at = pct ? (size_t)(pct - text) : n;
        if (!pct || n - at < 3 || memcmp(pct, "%s{", 3) != 0) {
            if (!Append(line, &len, text + pos, n - pos))
                return 0;
            break;
        }
        if (!Append(line, &len, text + pos, at - pos))
            return 0;
        BYTE value[CMD_VALUE_BYTES] = {0};
        ULONGLONG cb = 0;
        BYTE mark = 0;
        // The placeholder is read within the unquoted text (a zero byte
        // inside it ends it there).
        CHAR ph[CMD_TEMPLATE_BYTES + 1] = {0};
        memcpy(ph, text + at, n - at);
        if (!GetCommandValue(pCtx, ph, value, sizeof value, &cb, &mark))
            return 0;
        if (omit && cb == 0)
            return 1;
        if (!Append(line, &len, value, (size_t)cb))
            return 0;
        const BYTE *close = (const BYTE *)memchr(text + at, '}', n - at);
        pos = (size_t)(close - text) + 1;  // GetCommandValue found it
    }
    // The whole assembled line is written: an enciphered value may hold
    // zero bytes wherever it stands.
    if (len && pCtx && pCtx->pfnWrite)
        pCtx->pfnWrite(pCtx->pvWrite, line, (DWORD)len);
    return 1;
}

void EmitCommandVariant(JOBCMDCTX *pCtx, const CMDVARIANT *pVariants, LPCSTR pszVariant)
{
    if (!pVariants || !pszVariant || !*pszVariant)
        return;
    int i = FindCommandVariant(pVariants, pszVariant);
    if (i >= 0 && pVariants[i].szName[0])
        ExpandCommandTemplate(pCtx, pVariants[i].szText);
}

void MakePjlValueSafe(BYTE *pb, size_t n)
{
    for (size_t i = 0; i < n; i++) {
        if (pb[i] < 0x20 || pb[i] == 0x7F)
            pb[i] = ' ';
        else if (pb[i] == '"')
            pb[i] = '\'';
    }
}

int GetCommandValue(JOBCMDCTX *pCtx, LPCSTR pszPlaceholder, BYTE *pValue, DWORD cbCap, ULONGLONG *pcbValue,
                    BYTE *pbyMark)
{
    *pcbValue = 0;
    const char *pct = pszPlaceholder ? strchr(pszPlaceholder, '%') : NULL;
    if (!pct || strncmp(pct, "%s{", 3) != 0)
        return 1;
    CMDPLACEHOLDER ph;
    size_t used;
    if (!ParseCommandPlaceholder(pct, strlen(pct), &ph, &used))
        return 0;
    *pbyMark = ph.byMark;
    DWORD work = ((DWORD)ph.nMax < cbCap) ? (DWORD)ph.nMax : cbCap;
    CMDVALUEOUT out = {pValue, work, FALSE};
    int r = GetNamedValue(pCtx, ph, out);
    size_t len = PdTextLen(pValue, work);
    if (len < cbCap)
        memset(pValue + len, 0, cbCap - len);
    // The limit applies to the clear value; a cipher text is never cut.
    if (ph.nMax >= 0 && ph.nMax < (LONG)CMD_VALUE_BYTES && len > (size_t)ph.nMax) {
        len = (size_t)ph.nMax;
        memset(pValue + len, 0, cbCap - len);
    }
    LONG mode = ph.byMark ? GetDeviceEncryptionMode(pCtx) : CMDENC_NONE;
    if (out.bOutside && mode == CMDENC_NONE)
        MakePjlValueSafe(pValue, len);
    if (r && mode != CMDENC_NONE && len) {
        LONG enc = EncryptCommandValue(pCtx, pValue, cbCap);
        if (enc < 0) {
            OutputDebugStringA("job header: a secret does not fit the device's cipher; its line is left out\n");
            memset(pValue, 0, cbCap);
            return 0;
        }
        len = (size_t)enc;
        if (mode == CMDENC_AES) {
            if (len * 2 >= cbCap) {
                OutputDebugStringA("job header: an enciphered value is too long for its line; it is left out\n");
                memset(pValue, 0, cbCap);
                return 0;
            }
            BYTE hex[CMD_VALUE_BYTES];
            for (size_t i = 0; i < len; i++)
                snprintf((char *)hex + 2 * i, 3, "%02X", pValue[i]);
            memcpy(pValue, hex, len * 2);
            len *= 2;
            pValue[len] = 0;
        }
    }
    *pcbValue = len;
    return r;
}
