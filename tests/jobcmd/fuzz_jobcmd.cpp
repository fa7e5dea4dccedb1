// The command file read from damaged bytes, then every template of it
// expanded and the job header composed: nothing is read or written out of
// bounds and every line stays within 1,023 bytes.
#include "pdbase.h"
#include "jobcmd.h"

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

namespace {

BOOL Check(void *, const void *, DWORD cb)
{
    if (cb == 0 || cb >= CMD_LINE_BYTES)
        abort();
    return TRUE;
}

void ExpandAll(JOBCMDCTX *ctx, const CMDGROUP *groups)
{
    for (const CMDGROUP *g = groups; g && g->szName[0]; g++)
        for (const CMDVARIANT *v = g->pVariants; v && v->szName[0]; v++)
            ExpandCommandTemplate(ctx, v->szText);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    ZPDFILE f;
    ZpdAttachBuffer(&f, data, (DWORD)size);
    CMDSET set;
    LoadCommandSet(&f, &set);
    static OEMDEV oem;
    static DEVOPTION dev;
    static FEATURESET fs;
    memset(&oem, 0, sizeof oem);
    oem.nCopies = 2;
    oem.bCollate = 1;
    strcpy(oem.szEmailAddress, "user@example.test");
    JOBCMDCTX ctx;
    InitJobCmdContext(&ctx, &set, &fs, &oem, &dev, Check, NULL);
    static const WCHAR doc[] = {'d', 'o', 'c', 0};
    ctx.pszDocName = doc;
    ExpandAll(&ctx, set.pBeginPage);
    ExpandAll(&ctx, set.pStart);
    ExpandAll(&ctx, set.pEnd);
    WriteJobStartCommands(&ctx);
    WriteJobEndCommands(&ctx);
    FreeCommandSet(&set);
    return 0;
}
