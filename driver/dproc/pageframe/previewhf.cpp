// The device's own header/footer settings: read from the device over the
// device link when a document tab opens, kept process-wide for the settings
// icon panel of the preview.
#include "pageframe/preview.h"
#include "auth/lnkapi.h"
#include "pdmodule.h"
#include "pdtext.h"

#include <string.h>

DEVHFSETTING g_DevHFSetting[DEVHF_ENTRIES];
BOOL g_bDevHFFetched;
BOOL g_bDevHFNoEntries;

namespace {

// An entry of the answer is 1,000 bytes; the texts are NUL-terminated
// inside their fields (a field without its NUL ends at the field's end).
const size_t kEntryAt = 4;
const size_t kEntryBytes = 1000;
const size_t kUseAt = 0, kSwitchBytes = 32;
const size_t kNameAt = 34, kNameBytes = 326;
const size_t kDateAt = 360, kTimeAt = 392;
const size_t kHeaderAt = 424, kTextBytes = 160;
const size_t kHeaderItemsAt = 584;
const size_t kFooterAt = 712;
const size_t kFooterItemsAt = 872;

// A switch or format text compared whole, its terminating NUL included.
bool FieldIs(const BYTE *p, const char *text)
{
    const size_t n = strlen(text) + 1;
    return n <= kSwitchBytes && memcmp(p, text, n) == 0;
}

void Utf8Field(const BYTE *p, size_t cb, WCHAR *out, int cch)
{
    out[0] = 0;
    const size_t len = PdTextLen((const CHAR *)p, cb);
    if (!len)
        return;
    WCHAR wide[kNameBytes + 1];
    int n = MultiByteToWideChar(CP_UTF8, 0, (LPCSTR)p, (int)len, wide, (int)kNameBytes);
    if (n < 0)
        n = 0;
    wide[n] = 0;
    PdCopyText(out, cch, wide, n + 1);
}

void ReadEntry(const BYTE *e, DEVHFSETTING *d)
{
    memset(d, 0, sizeof *d);
    if (!FieldIs(e + kUseAt, "On"))
        return;
    d->bPresent = 1;
    Utf8Field(e + kNameAt, kNameBytes, d->szName, DEVHF_NAME_CCH);
    static const char *const dates[] = {"Date1", "Date2", "Date3", "Date4", "Date5"};
    for (WORD i = 0; i < 5; i++)
        if (FieldIs(e + kDateAt, dates[i]))
            d->nDateFormat = i;
    if (FieldIs(e + kTimeAt, "Time1"))
        d->nTimeFormat = 1;
    else if (FieldIs(e + kTimeAt, "Time2"))
        d->nTimeFormat = 2;
    Utf8Field(e + kHeaderAt, kTextBytes, d->szHeader, DEVHF_TEXT_CCH);
    Utf8Field(e + kFooterAt, kTextBytes, d->szFooter, DEVHF_TEXT_CCH);
    for (size_t i = 0; i < 4; i++) {
        d->bHeaderItem[i] = FieldIs(e + kHeaderItemsAt + i * kSwitchBytes, "On") ? 1 : 0;
        d->bFooterItem[i] = FieldIs(e + kFooterItemsAt + i * kSwitchBytes, "On") ? 1 : 0;
    }
}

} // namespace

void ReadDevHFReply(const BYTE *pReply)
{
    SHORT count;
    memcpy(&count, pReply, sizeof count);
    g_bDevHFNoEntries = count <= 0;
    for (int i = 0; i < count && i < DEVHF_ENTRIES; i++)
        ReadEntry(pReply + kEntryAt + (size_t)i * kEntryBytes, &g_DevHFSetting[i]);
}

BOOL GetDevHeaderFooterSetting(BYTE *pConn)
{
    g_bDevHFFetched = FALSE;
    g_bDevHFNoEntries = FALSE;
    BYTE *reply = (BYTE *)LocalAlloc(LPTR, DEVHF_REPLY_BYTES);
    if (!reply)
        return FALSE;
    const LnkApi *api = GetLAPITable();
    LONG r = -1;
    if (api && api->LAPIGetDevicePermanentSetting) {
        void *access;
        memcpy(&access, pConn + LAPIS_ACCESS, sizeof access);
        r = api->LAPIGetDevicePermanentSetting(access, DEVHF_KIND, reply);
        memcpy(pConn + LAPIS_RESULT, &r, sizeof r);
    }
    if (r == LAPI_OK)
        ReadDevHFReply(reply);
    LocalFree(reply);
    g_bDevHFFetched = r == LAPI_OK;
    return g_bDevHFFetched;
}

BOOL LoadDevHeaderFooterSetting(HWND hPage, PAGECTX *pCtx)
{
    // The pane has looked the address up once for the sheet already.
    SHEETWORK *w = GetPageWork(pCtx);
    if (w && !w->szDevAddress[0])
        LoadPageDevAddress(pCtx);
    OEMDEV *pOem = GetPageOEMDev(pCtx);
    if (!w || !pOem || !w->szDevAddress[0])
        return FALSE;
    CHAR address[SHEETWORK_DEVADDR_BYTES + 1];
    PdCopyText(address, sizeof address, w->szDevAddress, SHEETWORK_DEVADDR_BYTES);
    BYTE *conn = LAPI_StartupAndConnect(hPage, GetPagePrinter(pCtx), pOem, address, FALSE);
    if (!conn)
        return FALSE;
    const BOOL ok = GetDevHeaderFooterSetting(conn);
    LAPI_Cleanup(conn);
    return ok;
}
