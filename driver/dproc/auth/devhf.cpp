// The device's own header/footer settings.
#include "pdbase.h"
#include "auth/devhf.h"
#include "auth/authdlgs.h"
#include "auth/lnkapi.h"
#include "model/uimodel.h"
#include "pdtext.h"
#include "feature/optiontable.h"
#include "pdmodule.h"

#include <initializer_list>
#include <limits.h>
#include <string.h>

namespace {

// Places in one 1,000-byte entry of the reply.
const size_t kUse = 0, kName = 34, kNameBytes = 326, kDate = 360, kTime = 392, kHeader = 424, kHeaderItems = 584,
             kFooter = 712, kFooterItems = 872, kTextBytes = 160, kSwitchBytes = 32;

// Switch and format texts compare whole, their terminator included.
bool Is(const BYTE *p, const char *text)
{
    // The extra byte compares the terminator, so "Date1" does not match a field that holds
    // "Date10".
    return memcmp(p, text, strlen(text) + 1) == 0;
}

// A UTF-8 text of the reply, read no further than its field, cut to cch - 1
// characters.
void ReadText(const BYTE *p, size_t cb, WCHAR *out, int cch)
{
    CHAR buf[400] = {};
    // At most 399 bytes are copied, which leaves a zero at the end even if the field has no
    // terminator. The name field of 326 bytes and the text fields of 160 fit whole.
    memcpy(buf, p, cb < sizeof buf - 1 ? cb : sizeof buf - 1);
    memset(out, 0, (size_t)cch * sizeof(WCHAR));
    WCHAR wide[400] = {};
    // UTF-8 never gives more UTF-16 units than it has bytes, so 400 units are enough for this
    // buffer.
    if (!MultiByteToWideChar(CP_UTF8, 0, buf, -1, wide, 400))
        wide[0] = 0;
    wide[399] = 0;
    // The cut is in UTF-16 units: with cch 32, a name of 40 units keeps its first 31, and the
    // cleared output supplies the terminator.
    for (int i = 0; i < cch - 1 && wide[i]; i++)
        out[i] = wide[i];
}

void ReadSwitches(const BYTE *p, BYTE out[4])
{
    // The four switches lie 32 bytes apart, so the third header switch is at 584 + 64 = 648 in its
    // entry.
    for (int k = 0; k < 4; k++)
        out[k] = Is(p + k * kSwitchBytes, "On") ? 1 : 0;
}

OPTLIST *Rows(int which)
{
    PDUIMODEL *pUi = PdModule()->pUi;
    if (!pUi)
        return NULL;
    OPTLIST *l = &pUi->OptList[which];
    // Callers reach into the raw rows with DEVREGITEM offsets, so a list with another row size
    // counts as absent.
    return l->pRows && l->cbRow == sizeof(DEVREGITEM) ? l : NULL;
}

// Every row's name and mark back to the description's (the list's copy).
void ResetRows()
{
    OPTLIST *rows = Rows(OPTLIST_HFE_SELECTDEV), *desc = Rows(OPTLIST_HFE_SELECTDEV2);
    if (!rows || !desc || desc->nCapacity != rows->nCapacity)
        return;
    // The <= takes in one row more than there are entries, when the list has it.
    for (DWORD i = 0; i < rows->nCapacity && i <= DEVHF_ENTRIES; i++) {
        BYTE *to = rows->pRows + i * rows->cbRow;
        const BYTE *from = desc->pRows + i * desc->cbRow;
        // Only the name and the mark are restored. The keyword is left alone, and the reply loop
        // relies on it to find the end of the rows.
        memcpy(to + offsetof(DEVREGITEM, szName), from + offsetof(DEVREGITEM, szName), sizeof(WCHAR) * 48);
        to[offsetof(DEVREGITEM, bRegistered)] = from[offsetof(DEVREGITEM, bRegistered)];
    }
}

}  // namespace

void ClearDevHeaderFooterFlags(void)
{
    g_bDevHFFetched = FALSE;
    g_bDevHFNoEntries = FALSE;
}

const BYTE *GetDevHeaderFooterRows(DWORD *pcbRow)
{
    OPTLIST *l = Rows(OPTLIST_HFE_SELECTDEV);
    if (pcbRow)
        *pcbRow = l ? l->cbRow : 0;
    return l ? l->pRows : NULL;
}

void ReadDevHeaderFooterReply(const BYTE *pReply)
{
    // Done before the new names go in, so rows that this reply does not fill lose the names of an
    // earlier one.
    ResetRows();
    SHORT count;
    // Copied bytewise because the reply is a plain byte pointer with no promise of alignment.
    memcpy(&count, pReply, sizeof count);
    g_bDevHFNoEntries = count <= 0;
    OPTLIST *rows = Rows(OPTLIST_HFE_SELECTDEV);
    BOOL naming = rows != NULL;
    for (int i = 0; i < count && i < DEVHF_ENTRIES; i++) {
        DEVHFSETTING &s = g_DevHFSetting[i];
        s.bPresent = 0;
        // Entries start after 4 bytes, although the count fills only 2. The entry at index 19
        // starts at 19004 and ends at 20004, the size of the reply.
        const BYTE *e = pReply + 4 + (size_t)i * DEVHF_ENTRY_BYTES;
        if (!Is(e + kUse, "On"))
            continue;
        memset(&s, 0, sizeof s);
        s.bPresent = 1;
        ReadText(e + kName, kNameBytes, s.szName, 32);
        static const char *const dates[] = {"Date1", "Date2", "Date3", "Date4", "Date5"};
        // The index is the format, so "Date3" gives 2. An unknown text keeps the 0 from the
        // memset, the same as "Date1".
        for (SHORT d = 0; d < 5; d++)
            if (Is(e + kDate, dates[d]))
                s.nDateFormat = d;
        // Here 0 stands for any other text, so unlike the dates the numbering starts at 1 with
        // "Time1".
        s.nTimeFormat = Is(e + kTime, "Time1") ? 1 : Is(e + kTime, "Time2") ? 2 : 0;
        ReadText(e + kHeader, kTextBytes, s.szHeader, 128);
        ReadSwitches(e + kHeaderItems, s.bHeaderItem);
        ReadText(e + kFooter, kTextBytes, s.szFooter, 128);
        ReadSwitches(e + kFooterItems, s.bFooterItem);
        if (!naming || (DWORD)i >= rows->nCapacity)
            continue;
        BYTE *row = rows->pRows + (size_t)i * rows->cbRow;
        // An empty keyword marks the end of the rows. Naming stops for good, but the loop goes on,
        // because the remaining settings still have to be read.
        if (!row[offsetof(DEVREGITEM, szKeyword)]) {
            naming = FALSE;
            continue;
        }
        // The row takes up to 47 characters where the setting keeps 31, so the name is read a
        // second time. It is copied as bytes since rows of 145 bytes do not keep wide characters
        // aligned.
        WCHAR name[48] = {};
        ReadText(e + kName, kNameBytes, name, 48);
        memcpy(row + offsetof(DEVREGITEM, szName), name, sizeof name);
        row[offsetof(DEVREGITEM, bRegistered)] = 1;
    }
}

BOOL GetDevHeaderFooterSetting(BYTE *pSession)
{
    // Cleared up front, so a return without memory or a failed read leaves the settings marked as
    // not fetched.
    g_bDevHFFetched = FALSE;
    g_bDevHFNoEntries = FALSE;
    // LPTR zero-fills the block, so parts the library does not write read as empty texts.
    BYTE *reply = (BYTE *)LocalAlloc(LPTR, DEVHF_REPLY_BYTES);
    if (!reply) {
            return FALSE;
    }
    const LnkApi *api = GetLAPITable();
    void *access = NULL;
    // Without a session the handle stays null, and the test below then skips the call.
    if (pSession)
        memcpy(&access, pSession + LAPIS_ACCESS, sizeof access);
    BOOL ok = FALSE;
    if (api && api->LAPIGetDevicePermanentSetting && access) {
        LONG r = api->LAPIGetDevicePermanentSetting(access, DEVHF_KIND, reply);
        // Stored before the test, so the connection record shows the code of a failed read too.
        memcpy(pSession + LAPIS_RESULT, &r, sizeof r);
        if (r == LAPI_OK) {
            ReadDevHeaderFooterReply(reply);
            ok = TRUE;
        }
    }
    LocalFree(reply);
    g_bDevHFFetched = ok;
    return ok;
}

BOOL GetPageDevAddressText(PAGECTX *pCtx, CHAR *pszOut, size_t cbOut)
{
    SHEETWORK *w = GetPageWork(pCtx);
    if (!w || !pszOut || !cbOut)
        return FALSE;
    // The pane has looked the address up once for the sheet already.
    if (!w->szDevAddress[0])
        LoadPageDevAddress(pCtx);
    if (!w->szDevAddress[0])
        return FALSE;
    PdCopyText(pszOut, cbOut, w->szDevAddress, SHEETWORK_DEVADDR_BYTES);
    return TRUE;
}

BOOL IsPageMiddleServerAuthentic(PAGECTX *pCtx)
{
    const PDMODEL &m = PdModule()->Model;
    const DEVOPTION *pOpt = GetPageDevOption(pCtx);
    // The order matters: each pointer is tested before it is used, and a missing one gives FALSE.
    return pOpt && m.pFeatureSet && m.pFeatureSet->caps.bInterimAuthenticSetting && m.pDevOptionTable &&
           IsDevOptionChoice(pOpt, m.pDevOptionTable, "DevUserAuthentication", "DevUserAuthentic_InterSV");
}

BOOL LoadDevHeaderFooterSetting(HWND hPage, PAGECTX *pCtx)
{
    OEMDEV *pOem = GetPageOEMDev(pCtx);
    CHAR address[SHEETWORK_DEVADDR_BYTES + 1];
    if (!pOem || !GetPageDevAddressText(pCtx, address, sizeof address))
        return FALSE;
    BYTE *s = LAPI_StartupAndConnect(hPage, GetPagePrinter(pCtx), pOem, address, IsPageMiddleServerAuthentic(pCtx));
    if (!s)
        return FALSE;
    BOOL ok = GetDevHeaderFooterSetting(s);
    // The connection is closed whether or not the read succeeded; the entries are in process-wide
    // data by then.
    LAPI_Cleanup(s);
    return ok;
}
