// The network device's options and trays through the bidirectional library.
#include "bidiclient.h"

#include "bidiapi.h"
#include "usbstatus.h"
#include "devaddr/devaddr.h"
#include "iface/ifacebind.h"
#include "pdmodule.h"
#include "pdtext.h"

#include <string.h>

namespace {

// The one table of exports is expanded twice, here with the typedef macro and next in the binder,
// so a function added to PDBIDICM_EXPORTS reaches both together.
PDBIDICM_EXPORTS(PD_IFACE_TYPEDEF_ROW)
PD_IFACE_BINDER(BidiApi, PDBIDICM_EXPORTS, WSTR("PDBIDICM.DLL"))

// The library's binding block: its module and its 22 functions.
const SIZE_T kBindingBytes = 256;
// LoadBidiLibrary allocates a block of this fixed size and uses it as a BidiApi. A table that
// outgrew 256 bytes would be written past the block's end, so the build stops first.
static_assert(sizeof(BidiApi) <= kBindingBytes, "the binding block holds the library's functions");

// Each getter starts from a fresh local copy of this value, so the status returned by one call
// never becomes the input of the next.
const DWORD kInitialStatus = 1;
const char kCommunity[] = "public";

// One kind of counted answer: its records and how many.
struct Records {
    // A LocalAlloc buffer owned by the context; null until its getter succeeds.
    BYTE *p;
    // Stays 0 while p is null, so loops that run up to n need no null test of their own.
    DWORD n;
};

// Everything one call learns from the device.
struct BidiContext {
    // The movable block that pLib points into. It stays locked as long as pLib is in use.
    HGLOBAL hBinding;
    BidiApi *pLib;
    // The rows of szList1, which are compared with the first model text of the name block; nList2
    // and szList2 serve the second text.
    DWORD nList1;
    char szList1[BIDI_MODEL_COUNT][256];
    DWORD nList2;
    char szList2[BIDI_MODEL_COUNT][64];
    DWORD dwStatus[3];
    char szAddress[64];
    char szEmpty[64];
    char szCommunity[32];
    BYTE device[BDC_DEVICE_BYTES];
    BYTE version[BDC_VERSION_BYTES];
    BYTE comm[BDC_COMM_BYTES];
    BYTE name[BDC_NAME_BYTES];
    Records firmware, memory, option, inTray, outTray;
    BYTE *pMediaPath;
    Records finisher;
    // The status of the last getter that succeeded; a failed one leaves it as it was.
    DWORD dwLastStatus;
    // Set only on success. While bName is FALSE the model check fails and no family or name bit is
    // computed.
    BOOL bVersion, bComm, bName;
};

// The answers are plain byte buffers, so fields are copied out with memcpy and no DWORD pointer is
// laid over them.
DWORD ReadDword(const BYTE *p)
{
    DWORD v;
    memcpy(&v, p, sizeof v);
    return v;
}

WORD ReadWord(const BYTE *p)
{
    WORD v;
    memcpy(&v, p, sizeof v);
    return v;
}

void WriteDword(BYTE *p, DWORD v) { memcpy(p, &v, sizeof v); }

// A text of a fixed field equal to a name, as whole texts.
BOOL FieldEquals(const BYTE *field, size_t cb, const char *name, BOOL bAnyCase)
{
    // The length is taken within the field's cb bytes. "Tray3" against a field holding "Tray30"
    // gives lengths 5 and 6, so a common beginning is not a match.
    size_t n = PdTextLen((const char *)field, cb);
    size_t m = strlen(name);
    if (bAnyCase)
        return PdTextEqualI((const char *)field, n, name, m);
    return n == m && memcmp(field, name, n) == 0;
}

// Results 0 and 2 count as success, 1 and -1 as failure. GetVersion does not use this test,
// because there only a negative result fails.
BOOL Succeeded(INT r) { return r >= 0 && r != 1; }

// ---- the library ---------------------------------------------------------

// Loads the library from this module's own folder (never through the search
// path: a library of that name elsewhere must not run here) and binds its 22
// functions; null when it or one of them is missing.
HGLOBAL LoadBidiLibrary(BidiApi **ppLib)
{
    *ppLib = NULL;
    // The block starts zeroed, so the handle and the function pointers are null until the binding
    // below fills them.
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, kBindingBytes);
    if (!h)
        return NULL;
    BidiApi *lib = (BidiApi *)GlobalLock(h);
    WCHAR path[MAX_PATH];
    HMODULE hm = NULL;
    // A failed lock, a path that cannot be built and a failed load all leave hm null and share the
    // one cleanup below.
    if (lib && BuildSiblingPath(PdModuleHandle(), WSTR("PDBIDICM.DLL"), path, MAX_PATH))
        hm = LoadLibraryW(path);
    if (hm) {
        // The binder's count of absent exports is kept, because a single absent function makes the
        // whole library unusable here.
        lib->missing = PdBindExports(hm, BidiApi::Names(), BidiApi::kCount, lib);
        lib->hModule = hm;
    }
    // lib->missing is read only when hm is set, and hm is set only after the lock succeeded, so
    // lib is not null at that point.
    if (!hm || lib->missing) {
        if (hm)
            FreeLibrary(hm);
        if (lib)
            GlobalUnlock(h);
        GlobalFree(h);
        return NULL;
    }
    *ppLib = lib;
    // The block is returned locked; FreeBidiLibrary does the matching unlock.
    return h;
}

void FreeBidiLibrary(HGLOBAL h, BidiApi *lib)
{
    if (!h)
        return;
    // The module handle lives inside the block, so the module is released before the block is
    // unlocked and freed.
    if (lib && lib->hModule)
        FreeLibrary(lib->hModule);
    GlobalUnlock(h);
    GlobalFree(h);
}

// ---- the device context ---------------------------------------------------

void FreeRecords(Records *r)
{
    if (r->p)
        LocalFree(r->p);
    // Pointer and count are cleared together, so a second call finds nothing to free and no loop
    // runs over freed records.
    r->p = NULL;
    r->n = 0;
}

void CloseContext(HGLOBAL hCtx)
{
    if (!hCtx)
        return;
    // The context is still locked from OpenContext: its address stays.
    BidiContext *ctx = (BidiContext *)GlobalLock(hCtx);
    // The GlobalLock above raised the lock count to two. This takes off the extra lock; the one
    // from OpenContext goes after the buffers are freed, so ctx stays valid in between.
    GlobalUnlock(hCtx);
    if (ctx) {
        FreeRecords(&ctx->firmware);
        FreeRecords(&ctx->memory);
        FreeRecords(&ctx->option);
        FreeRecords(&ctx->inTray);
        FreeRecords(&ctx->outTray);
        FreeRecords(&ctx->finisher);
        if (ctx->pMediaPath)
            LocalFree(ctx->pMediaPath);
        FreeBidiLibrary(ctx->hBinding, ctx->pLib);
    }
    GlobalUnlock(hCtx);
    GlobalFree(hCtx);
}

// A new context for the device at pszAddress with the library loaded; null
// when the library cannot be had or the address does not fit its field.
HGLOBAL OpenContext(LPCSTR pszAddress, BidiContext **ppCtx)
{
    *ppCtx = NULL;
    size_t nAddress = PdTextLen(pszAddress, 64);
    // The longest address accepted is 63 characters, since the 64-byte fields also need a
    // terminator. The check comes before anything is allocated.
    if (nAddress >= 64) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return NULL;
    }
    // Zeroing matters beyond tidiness: it terminates the copied texts and leaves each answer empty
    // until its getter succeeds.
    HGLOBAL hCtx = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(BidiContext));
    if (!hCtx)
        return NULL;
    BidiContext *ctx = (BidiContext *)GlobalLock(hCtx);
    if (!ctx) {
        GlobalFree(hCtx);
        return NULL;
    }
    // On failure the block is freed here, directly, because there are no records for CloseContext
    // to release yet.
    ctx->hBinding = LoadBidiLibrary(&ctx->pLib);
    if (!ctx->hBinding) {
        GlobalUnlock(hCtx);
        GlobalFree(hCtx);
        return NULL;
    }
    ctx->nList1 = BIDI_MODEL_COUNT;
    ctx->nList2 = BIDI_MODEL_COUNT;
    for (int i = 0; i < BIDI_MODEL_COUNT; i++) {
        PdCopyText(ctx->szList1[i], sizeof ctx->szList1[i], g_BidiModelNames[i]);
        PdCopyText(ctx->szList2[i], sizeof ctx->szList2[i], g_BidiModelNames[i]);
    }
    ctx->dwStatus[0] = kInitialStatus;
    ctx->dwStatus[1] = 1;
    ctx->dwStatus[2] = 1;
    // nAddress does not count the terminator; the zeroed block supplies it here and in the device
    // block.
    memcpy(ctx->szAddress, pszAddress, nAddress);
    PdCopyText(ctx->szCommunity, sizeof ctx->szCommunity, kCommunity);
    WriteDword(ctx->device + 0, 1);
    WriteDword(ctx->device + 4, 1);
    // The address field covers bytes 8 to 71 of the device block. The DWORD at 72 stays 0 until
    // GetComm fills it.
    memcpy(ctx->device + BDC_DEV_ADDRESS, ctx->szAddress, nAddress);
    // sizeof includes the terminator, so 7 bytes are copied for "public".
    memcpy(ctx->device + BDC_DEV_COMMUNITY, kCommunity, sizeof kCommunity);
    *ppCtx = ctx; // stays locked until CloseContext
    return hCtx;
}

BOOL GetVersion(BidiContext *ctx)
{
    DWORD st = ctx->dwStatus[0];
    if (ctx->pLib->BdcGetLibVersion(&st, ctx->version) < 0)
        return FALSE;
    ctx->dwLastStatus = st;
    return ctx->bVersion = TRUE;
}

BOOL GetComm(BidiContext *ctx)
{
    DWORD st = ctx->dwStatus[0];
    if (!Succeeded(ctx->pLib->BdcGetDevCommInfo(ctx->szAddress, &st, ctx->comm)))
        return FALSE;
    ctx->dwLastStatus = st;
    // This completes the device block, which is why GetComm has to run before the getters that are
    // handed that block.
    memcpy(ctx->device + BDC_DEV_COMM72, ctx->comm + BDC_COMM_FIELD, sizeof(DWORD));
    return ctx->bComm = TRUE;
}

BOOL GetName(BidiContext *ctx)
{
    DWORD st = ctx->dwStatus[0];
    if (!Succeeded(ctx->pLib->BdcGetDevNameEx(ctx->device, BDC_LEVEL, &st, ctx->name)))
        return FALSE;
    ctx->dwLastStatus = st;
    return ctx->bName = TRUE;
}

// One counted getter: the count, then the records.  A count of 0 or above
// BIDI_MAX_RECORDS is a failure; a second count above the first keeps the
// first.
template <class Call> BOOL GetCounted(BidiContext *ctx, DWORD cbRecord, Records *out, Call call)
{
    DWORD n = 0;
    DWORD st = ctx->dwStatus[0];
    INT r = call(&n, &st, (BYTE *)NULL);
    // The count is limited before the multiplication below: 256 records of the largest kind, 144
    // bytes, come to 36864 bytes.
    if (r < 0 || n == 0 || n > BIDI_MAX_RECORDS)
        return FALSE;
    BYTE *buf = (BYTE *)LocalAlloc(LPTR, (SIZE_T)n * cbRecord);
    if (!buf)
        return FALSE;
    // The second call is told the room in the buffer through got and may lower it. The status word
    // is set back too, since the first call wrote to it.
    DWORD got = n;
    st = ctx->dwStatus[0];
    if (!Succeeded(call(&got, &st, buf))) {
        LocalFree(buf);
        return FALSE;
    }
    ctx->dwLastStatus = st;
    // The buffer passes to the context only after success; on every earlier exit it has been freed
    // or was never allocated.
    out->p = buf;
    out->n = got < n ? got : n;
    return TRUE;
}

BOOL GetMediaPath(BidiContext *ctx)
{
    // There is one fixed record, so no counting call is needed. The context takes the buffer over
    // only when the call succeeds.
    BYTE *buf = (BYTE *)LocalAlloc(LPTR, BDC_MEDIAPATH_BYTES);
    if (!buf)
        return FALSE;
    DWORD st = ctx->dwStatus[0];
    if (!Succeeded(ctx->pLib->BdcGetDevMediaPathInfo(ctx->device, &st, buf))) {
        LocalFree(buf);
        return FALSE;
    }
    ctx->dwLastStatus = st;
    ctx->pMediaPath = buf;
    return TRUE;
}

// Every answer, each part on its own: a failed getter leaves its part empty.
void GatherAll(BidiContext *ctx)
{
    BidiApi *lib = ctx->pLib;
    BYTE *dev = ctx->device;
    // The results are ignored on purpose of the rule above, but the order counts: GetComm writes a
    // DWORD into the device block that the later calls receive.
    GetVersion(ctx);
    GetComm(ctx);
    GetName(ctx);
    GetCounted(ctx, BDC_FIRMWARE_BYTES, &ctx->firmware,
               [&](DWORD *n, DWORD *st, BYTE *b) { return lib->BdcGetDevFirmwareVersion(dev, n, st, b); });
    GetCounted(ctx, BDC_MEMORY_BYTES, &ctx->memory,
               [&](DWORD *n, DWORD *st, BYTE *b) { return lib->BdcGetDevMemoryCapacity(dev, n, st, b); });
    GetCounted(ctx, BDC_OPTION_BYTES, &ctx->option,
               [&](DWORD *n, DWORD *st, BYTE *b) { return lib->BdcGetDevOptionInfo(dev, n, st, b); });
    GetCounted(ctx, BDC_INTRAY_BYTES, &ctx->inTray, [&](DWORD *n, DWORD *st, BYTE *b) {
        return lib->BdcGetDevInputTrayInfoEx(dev, n, BDC_LEVEL, st, b);
    });
    GetCounted(ctx, BDC_OUTTRAY_BYTES, &ctx->outTray,
               [&](DWORD *n, DWORD *st, BYTE *b) { return lib->BdcGetDevOutputTrayInfo(dev, n, st, b); });
    GetMediaPath(ctx);
    GetCounted(ctx, BDC_FINISHER_BYTES, &ctx->finisher,
               [&](DWORD *n, DWORD *st, BYTE *b) { return lib->BdcGetDevFinisherInfo(dev, n, st, b); });
}

// Both model names of the name block are supported ones.
BOOL IsSupportedModel(const BidiContext *ctx)
{
    if (!ctx->bName)
        return FALSE;
    // The two texts are looked up separately. Both must be in the list, but they need not be the
    // same entry.
    BOOL one = FALSE, two = FALSE;
    for (DWORD i = 0; i < ctx->nList1 && !one; i++)
        one = FieldEquals(ctx->name + BDC_NAME_MODEL, BDC_NAME_MODEL_BYTES, ctx->szList1[i], FALSE);
    for (DWORD i = 0; i < ctx->nList2 && !two; i++)
        two = FieldEquals(ctx->name + BDC_NAME_MODEL2, BDC_NAME_MODEL2_BYTES, ctx->szList2[i], FALSE);
    return one && two;
}

// ---- device bits -------------------------------------------------------------

struct OptionRow {
    DWORD dwKind;
    const char *pszName;
    DWORD dwBit;
};
// Kind and name must both match: "Punch Kit" counts only in a record of kind 6. The bits are those
// tested by the dwOption column of kOptionRules.
const OptionRow kOptionRows[] = {
    {3, "Tray3", 0x1},          {3, "Tray4", 0x2},         {3, "LCT", 0x4},
    {6, "Job Separator", 0x8},  {5, "Finisher", 0x10},     {6, "Punch Kit", 0x20},
    {6, "Output Tray", 0x40},   {6, "Mail Bin Kit", 0x80}, {6, "Saddle Kit", 0x100},
    {7, "Duplex", 0x200},       {8, "ADF", 0x400},
};

struct FinisherRow {
    DWORD dwMask;
    DWORD dwBit;
};
// One capability can set two device bits. A word of 0x30 sets 0x4 and 0x20 through mask 0x10, and
// 0x8 and 0x40 through mask 0x20, giving 0x6C.
const FinisherRow kFinisherRows[] = {{0x10, 0x4}, {0x20, 0x8}, {0x40, 0x10}, {0x10, 0x20}, {0x20, 0x40}, {0x40, 0x80}};

void ComputeDeviceBits(const BidiContext *ctx, BIDIDEVBITS *bits)
{
    memset(bits, 0, sizeof *bits);
    if (ctx->bName) {
        WORD oid[BDC_NAME_OID_MAX];
        size_t n = 0;
        // The list ends at a zero word or after 256 words. The latter is exactly the block's end:
        // 324 + 2 * 256 = 836 bytes.
        while (n < BDC_NAME_OID_MAX) {
            WORD w = ReadWord(ctx->name + BDC_NAME_OID + n * 2);
            if (!w)
                break;
            oid[n++] = w;
        }
        bits->dwFamily = BidiFamilyBit(oid, n);
        // The C and M models of one number share a bit: VT-C3520 at index 0 and VT-M3520 at index
        // 3 both give 0x1, and index 5 gives 0x4. Letter case is ignored here, unlike in
        // IsSupportedModel.
        for (int i = 0; i < BIDI_MODEL_COUNT; i++)
            if (FieldEquals(ctx->name + BDC_NAME_MODEL, BDC_NAME_MODEL_BYTES, g_BidiModelNames[i], TRUE))
                bits->dwName |= 1u << (i % 3);
    }
    for (const OptionRow &row : kOptionRows) {
        DWORD count = 0;
        for (DWORD i = 0; i < ctx->option.n; i++) {
            const BYTE *rec = ctx->option.p + (SIZE_T)i * BDC_OPTION_BYTES;
            if (ReadDword(rec + BDC_OPTION_KIND) == row.dwKind &&
                FieldEquals(rec + BDC_OPTION_NAME, BDC_OPTION_NAME_BYTES, row.pszName, TRUE))
                count++;
        }
        // The bit means exactly one matching record; with none or with two it stays clear.
        if (count == 1)
            bits->dwOption |= row.dwBit;
    }
    for (const FinisherRow &row : kFinisherRows)
        for (DWORD i = 0; i < ctx->finisher.n; i++) {
            DWORD caps = ReadDword(ctx->finisher.p + (SIZE_T)i * BDC_FINISHER_BYTES + BDC_FINISHER_CAPS);
            if ((caps & row.dwMask) == row.dwMask)
                bits->dwFinisher |= row.dwBit;
        }
    // Memory records of kind 3 are counted, and as with the options only a count of exactly one
    // sets the bit.
    DWORD disks = 0;
    for (DWORD i = 0; i < ctx->memory.n; i++)
        if (ReadDword(ctx->memory.p + (SIZE_T)i * BDC_MEMORY_BYTES + BDC_MEMORY_KIND) == 3)
            disks++;
    bits->dwDisk = disks == 1 ? 1 : 0;
    if (ctx->pMediaPath) {
        DWORD v = ReadDword(ctx->pMediaPath + BDC_MEDIAPATH_VALUE);
        // Value 0 gives 0x1 and value 1 gives 0x2; any other value sets no bit, and neither does a
        // failed getter.
        bits->dwMediaPath = v == 0 ? 0x1 : v == 1 ? 0x2 : 0;
    }
}

// ---- option rules ------------------------------------------------------------

struct OptionRule {
    const char *pszKey;
    // One mask per device word. A rule matches when each of its six masks does, and a mask of 0
    // puts no condition on its word.
    DWORD dwFamily, dwName, dwOption, dwFinisher, dwDisk, dwMediaPath;
    const char *pszAnswer;
};
// The first matching rule of a keyword wins, so order is meaning. With Tray3 and LCT both present
// dwOption is 0x5 and the 0x4 row answers OpInTrayUnit3. The all-zero rows match anything and must
// stay last for their keyword.
const OptionRule kOptionRules[] = {
    {"OpMachinePhase", 0x1, 0, 0, 0, 0, 0, "OpMPhase1"},
    {"OpMachinePhase", 0x10, 0, 0, 0, 0, 0, "OpMPhase1"},
    {"OpMachinePhase", 0x100, 0, 0, 0, 0, 0, "OpMPhase1"},
    {"OpMachinePhase", 0x2, 0, 0, 0, 0, 0, "OpMPhase2"},
    {"OpMachinePhase", 0x20, 0, 0, 0, 0, 0, "OpMPhase2"},
    {"OpMachinePhase", 0x200, 0, 0, 0, 0, 0, "OpMPhase2"},
    {"OpMachinePhase", 0x4, 0, 0, 0, 0, 0, "OpMPhase3"},
    {"OpMachinePhase", 0x40, 0, 0, 0, 0, 0, "OpMPhase3"},
    {"OpMachinePhase", 0x400, 0, 0, 0, 0, 0, "OpMPhase3"},
    {"OpMachinePhase", 0x8, 0, 0, 0, 0, 0, "OpMPhase3"},
    {"OpMachinePhase", 0x80, 0, 0, 0, 0, 0, "OpMPhase3"},
    {"OpMachinePhase", 0x800, 0, 0, 0, 0, 0, "OpMPhase3"},
    {"OpMachine", 0, 0x1, 0, 0, 0, 0, "OpMachine1"},
    {"OpMachine", 0, 0x2, 0, 0, 0, 0, "OpMachine1"},
    {"OpMachine", 0, 0x4, 0, 0, 0, 0, "OpMachine1"},
    {"OpInTrayUnit", 0, 0, 0x4, 0, 0, 0, "OpInTrayUnit3"},
    {"OpInTrayUnit", 0, 0, 0x2, 0, 0, 0, "OpInTrayUnit2"},
    {"OpInTrayUnit", 0, 0, 0x1, 0, 0, 0, "OpInTrayUnit1"},
    {"OpInTrayUnit", 0, 0, 0, 0, 0, 0, "DisOpInTrayUnit"},
    {"OpOutTrayUnit", 0, 0, 0x10, 0, 0, 0, "EnaOpOutTrayUnit"},
    {"OpOutTrayUnit", 0, 0, 0, 0, 0, 0, "DisOpOutTrayUnit"},
    {"OpMailBinKit", 0, 0, 0x80, 0, 0, 0, "EnaOpMailBinKit"},
    {"OpMailBinKit", 0, 0, 0, 0, 0, 0, "DisOpMailBinKit"},
    {"OpSaddleKit", 0, 0, 0x100, 0, 0, 0, "EnaSaddleKit"},
    {"OpSaddleKit", 0, 0, 0, 0, 0, 0, "DisSaddleKit"},
    {"OpPunchKit", 0, 0, 0x20, 0, 0, 0, "EnaOpPunchKit"},
    {"OpPunchKit", 0, 0, 0, 0, 0, 0, "DisOpPunchKit"},
    {"OpDuplex", 0, 0, 0x200, 0, 0, 0, "EnaOpDuplex"},
    {"OpDuplex", 0, 0, 0, 0, 0, 0x2, "EnaOpDuplex"},
    {"OpDuplex", 0, 0, 0, 0, 0, 0, "DisOpDuplex"},
    {"OpHDD", 0, 0, 0, 0, 1, 0, "EnaOpHDD"},
    {"OpHDD", 0, 0, 0, 0, 0, 0, "DisOpHDD"},
};

// One common bit is enough; the device need not have all bits of the mask.
BOOL MaskMatches(DWORD mask, DWORD bits) { return mask == 0 || (mask & bits) != 0; }

// ---- trays --------------------------------------------------------------------

struct PaperRow {
    DWORD dwCode;
    const char *pszKeyword;
};
const PaperRow kPaperRows[] = {
    {0x103, "A3"},          {0x104, "A4"},          {0x105, "A5"},          {0x106, "A6"},
    {0x204, "B4_JIS"},      {0x205, "B5_JIS"},      {0x206, "B6"},          {0x604, "12x18inch"},
    {0x605, "11x17inch"},   {0x60B, "8half14"},     {0x60F, "8half11"},     {0x617, "7qtr10half"},
    {0x618, "5half8half"},  {0x803, "8K"},          {0x804, "16K"},         {0x305, "B5_ISO"},
    {0x405, "EnvelopeC5"},  {0xB0A, "EnvelopeDL"},  {0xC01, "EnvelopeMonarch"}, {0xC02, "Envelope10"},
    {0xE03, "JpnPostcard"}, {0xE12, "4x6PostCard"}, {0x614, "8x13"},        {0x611, "8qtr13"},
    {0x60D, "8half13"},     {0x505, "220330mm"},    {0x612, "8hq13qtr"},    {0x2103, "A3W"},
    {0x2104, "A4W"},        {0x2105, "A5W"},        {0x2204, "B4W"},        {0x2205, "B5W"},
    {0x2605, "11x17W"},     {0x260F, "8half11W"},   {0x2618, "5half8halfW"}, {0x304, "B4_ISO"},
    {0x1, "Other"},
};

struct TrayName {
    const char *pszTray;
    DWORD dwId;
};
const TrayName kTrayNames[] = {{"InTray1", 1}, {"InTray2", 2},   {"InTray3", 3},
                               {"InTray4", 4}, {"InTrayLCT", 5}, {"InTrayManual", 6}};

// The media-type keyword of a tray record; null when no rule matches.
LPCSTR MediaTypeOf(DWORD media, DWORD color)
{
    // Media 1 is plain only with colour 0. With another colour it falls through the switch and
    // ends without a keyword.
    if (media == 1 && color == 0)
        return "Plain";
    switch (media) {
    case 40:
        return "Envelope";
    case 65:
        return "OHP";
    case 225:
        return "Thick";
    case 209:
        return "Thin";
    }
    return NULL;
}

void FillTray(const BidiContext *ctx, TRAYSTATUS *item)
{
    ResetTrayStatus(item);
    // The tray name is read after the reset, so the reset has to leave szTray alone.
    size_t nTray = PdTextLen(item->szTray, sizeof item->szTray);
    DWORD id = 0;
    for (const TrayName &t : kTrayNames)
        if (PdTextEqualI(item->szTray, nTray, t.pszTray, strlen(t.pszTray)))
            id = t.dwId;
    // An unknown tray name leaves the item in its reset state.
    if (!id)
        return;
    for (DWORD i = 0; i < ctx->inTray.n; i++) {
        const BYTE *rec = ctx->inTray.p + (SIZE_T)i * BDC_INTRAY_BYTES;
        // The first record with this id fills the item and ends the search; later records of the
        // same id are not looked at.
        if (ReadDword(rec + BDC_TRAY_ID) != id)
            continue;
        SetTrayStatusField(item->szPaperSize, BidiPaperKeyword(ReadWord(rec + BDC_TRAY_PAPER)));
        DWORD orient = ReadDword(rec + BDC_TRAY_ORIENT);
        SetTrayStatusField(item->szOrientation, orient == 2   ? "MediaTypeList_Portrait"
                                      : orient == 3 ? "MediaTypeList_Landscape"
                                                    : NULL);
        SetTrayStatusField(item->szMediaType, MediaTypeOf(ReadDword(rec + BDC_TRAY_MEDIA), ReadDword(rec + BDC_TRAY_COLOR)));
        SetTrayStatusField(item->szMediaWeight, NULL);
        SetTrayStatusField(item->szMediaColor, NULL);
        SetTrayStatusField(item->szPrePunched, NULL);
        item->dwReserved = ReadWord(rec + BDC_TRAY_FLAG); // the tray flag
        return;
    }
}

// Asks the device at the address everything it answers and, when it is a
// supported model, hands the answers to fill; FALSE (last error set) without
// an address or items, FALSE when the device cannot be asked or is another
// model.
template <class Fill> BOOL AskSupportedDevice(LPCSTR pszAddress, const void *pItems, Fill fill)
{
    if (!pszAddress || !pItems) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    BidiContext *ctx;
    HGLOBAL h = OpenContext(pszAddress, &ctx);
    if (!h)
        return FALSE;
    // The results of the single getters are not checked here. A failed name getter still ends in
    // FALSE, because IsSupportedModel needs the name block.
    GatherAll(ctx);
    BOOL ok = IsSupportedModel(ctx);
    // fill reads buffers owned by the context, so it has to finish before CloseContext. For
    // another model the items are not touched.
    if (ok)
        fill(ctx);
    CloseContext(h);
    return ok;
}

}  // namespace

const char *const g_BidiModelNames[BIDI_MODEL_COUNT] = {"VT-C3520", "VT-C4520", "VT-C5520",
                                                        "VT-M3520", "VT-M4520", "VT-M5520"};

DWORD BidiFamilyBit(const WORD *pOid, size_t n)
{
    // 1.3.6.1.4.1.52107.1.2.1.2.1.F.M, then optionally one more arc 1-3.
    static const WORD kHead[] = {1, 3, 6, 1, 4, 1, 52107, 1, 2, 1, 2, 1};
    const size_t h = sizeof kHead / sizeof kHead[0];
    // The length is tested first, so memcmp reads its 12 words only from an identifier of 14 or
    // 15.
    if ((n != h + 2 && n != h + 3) || memcmp(pOid, kHead, sizeof kHead) != 0)
        return 0;
    WORD f = pOid[h], m = pOid[h + 1];
    // Both arcs must be in range, but m does not enter the result: models 3 to 5 of one family
    // share their bits.
    if (f < 6 || f > 8 || m < 3 || m > 5)
        return 0;
    DWORD v = 0;
    if (n == h + 3) {
        v = pOid[h + 2];
        if (v < 1 || v > 3)
            return 0;
    }
    // Each family has four bits: the first for no extra arc, the others for arcs 1 to 3. F = 7
    // with a last arc of 2 gives 1 << (4 + 2) = 0x40, which the rules answer with OpMPhase3.
    return 1u << (4 * (f - 6) + v);
}

LPCSTR BidiOptionAnswer(LPCSTR pszKey, const BIDIDEVBITS *b)
{
    for (const OptionRule &r : kOptionRules) {
        if (!PdNameEqualI(pszKey, r.pszKey))
            continue;
        // All six words are tested together; when one fails, the search goes on to the next rule
        // of the same keyword.
        if (MaskMatches(r.dwFamily, b->dwFamily) && MaskMatches(r.dwName, b->dwName) &&
            MaskMatches(r.dwOption, b->dwOption) && MaskMatches(r.dwFinisher, b->dwFinisher) &&
            MaskMatches(r.dwDisk, b->dwDisk) && MaskMatches(r.dwMediaPath, b->dwMediaPath))
            return r.pszAnswer;
    }
    return NULL;
}

LPCSTR BidiPaperKeyword(DWORD dwCode)
{
    for (const PaperRow &r : kPaperRows)
        if (r.dwCode == dwCode)
            return r.pszKeyword;
    return NULL;
}

// ---- exports ------------------------------------------------------------------

BOOL WINAPI DDProc_IsEnableBdcLib(void)
{
    BidiApi *lib;
    HGLOBAL h = LoadBidiLibrary(&lib);
    if (!h)
        return FALSE;
    BOOL ok = TRUE;
    static const LPCWSTR kSystem[] = {WSTR("KERNEL32.DLL"), WSTR("WS2_32.DLL"), WSTR("WSOCK32.DLL")};
    // Each system library is loaded only to see that it can be, and released at once. The loop
    // does not stop at the first failure.
    for (LPCWSTR name : kSystem) {
        HMODULE m = LoadLibraryW(name);
        if (m)
            FreeLibrary(m);
        else
            ok = FALSE;
    }
    FreeBidiLibrary(h, lib);
    return ok;
}

BOOL WINAPI DDProc_IsCommunicateDevice(char *pszAddress, INT *pbSupported)
{
    // The answer is set before the first exit, so every failure leaves 0 in it.
    if (pbSupported)
        *pbSupported = 0;
    if (!pszAddress) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    BidiContext *ctx;
    HGLOBAL h = OpenContext(pszAddress, &ctx);
    if (!h)
        return FALSE;
    // The chain stops at the first failure, and GetComm must precede GetName because it completes
    // the device block. TRUE only says that the device answered; whether its model is supported
    // goes to *pbSupported.
    BOOL ok = GetVersion(ctx) && GetComm(ctx) && GetName(ctx);
    if (ok && pbSupported)
        *pbSupported = IsSupportedModel(ctx) ? 1 : 0;
    CloseContext(h);
    return ok;
}

BOOL WINAPI DDProc_OptionRequest(char *pszAddress, UINT nCount, OPTREQITEM *pItems)
{
    return AskSupportedDevice(pszAddress, pItems, [&](const BidiContext *ctx) {
        BIDIDEVBITS bits;
        // The bits are computed once and serve all the items of the request.
        ComputeDeviceBits(ctx, &bits);
        for (UINT i = 0; i < nCount; i++) {
            OPTREQITEM *item = &pItems[i];
            // An item whose keyword has no matching rule keeps this empty answer.
            memset(item->szAnswer, 0, sizeof item->szAnswer);
            // The extra byte leaves room for a terminator when the keyword fills its whole field.
            CHAR key[sizeof item->szKeyword + 1];
            PdCopyText(key, sizeof key, item->szKeyword, sizeof item->szKeyword);
            LPCSTR answer = BidiOptionAnswer(key, &bits);
            if (answer)
                PdCopyText(item->szAnswer, sizeof item->szAnswer, answer);
        }
    });
}

BOOL WINAPI DDProc_InputTrayStatus(char *pszAddress, UINT nCount, TRAYSTATUS *pItems)
{
    return AskSupportedDevice(pszAddress, pItems, [&](const BidiContext *ctx) {
        for (UINT i = 0; i < nCount; i++)
            FillTray(ctx, &pItems[i]);
    });
}

BOOL WINAPI DDProc_GetPrinterIPAddress(WCHAR *pszPrinterName, DEVOPTION *pDevOption, char *pszOut, UINT cbOut,
                                       DWORD *pcbNeeded)
{
    if (!pDevOption)
        return FALSE;
    // Without a customized destination the address comes from the printer's port; otherwise the
    // text stored in the device options is used.
    if (pDevOption->byDestCustomize == 0)
        return GetPrinterPortIPAddress(pszPrinterName, pszOut, cbOut, pcbNeeded);
    int n = (int)PdTextLen(pDevOption->szAcquisitionDest, DEVOPTION_DEST_CHARS);
    if (n == 0)
        return FALSE;
    int cb = WideCharToMultiByte(GetACP(), 0, pDevOption->szAcquisitionDest, n, NULL, 0, NULL, NULL);
    if (cb <= 0)
        return FALSE;
    // n leaves out the terminator, so cb does too: a text of 8 single-byte characters needs 9
    // bytes.
    DWORD needed = (DWORD)cb + 1;
    if (!pszOut || cbOut < needed) {
        // The size is reported on this path only, when the buffer is absent or too small.
        if (pcbNeeded)
            *pcbNeeded = needed;
        return FALSE;
    }
    WideCharToMultiByte(GetACP(), 0, pDevOption->szAcquisitionDest, n, pszOut, cb, NULL, NULL);
    pszOut[cb] = 0;
    return TRUE;
}

void *WINAPI DDProc_FeatureNameItemTable(LPCSTR) { return NULL; }

void *WINAPI DDProc_FeatureNameValuePtr(LPCSTR, OEMDEV *, DEVOPTION *, DWORD *) { return NULL; }
