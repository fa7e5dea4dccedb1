// Fuzz target: the rule-file reader over arbitrary bytes.  A file it takes
// must hold only rules whose arrays lie inside what it read and whose
// expressions evaluate within the stack.
#include "pdbase.h"
#include "constraints/constr.h"
#include "constraints/constreval.h"

#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // An exact-size copy, so the sanitizer sees a read one byte too far.
    std::vector<uint8_t> copy(data, data + size);
    ZPDFILE f;
    ZpdAttachBuffer(&f, copy.empty() ? nullptr : copy.data(), (DWORD)copy.size());
    CONSTRFILE m;
    memset(&m, 0, sizeof m);
    if (ReadConstraintFile(&f, &m) == CONSTR_FILE_OK) {
        static BYTE ones[256];
        memset(ones, 1, sizeof ones);
        for (LONG k = 0; k < m.Header.nRules; k++) {
            const CONSTRRULE &r = m.pRules[k];
            volatile WCHAR c = 0;
            for (int i = 0; i < r.nConds; i++)
                c = c + r.pConds[i].szFeature[31] + r.pConds[i].szValue[31];
            for (int i = 0; i < r.nActions; i++)
                c = c + (WCHAR)r.pActions[i].nParam;
            EvalPostfix(r.pTokens, r.nTokens, ones, r.nConds);
        }
        for (const CONSTRGROUP &g : m.Group)
            for (LONG i = 0; i < g.nRules; i++)
                if (g.pRules[i] < 0 || g.pRules[i] >= m.Header.nRules)
                    __builtin_trap();
    }
    FreeConstraintFile(&m);
    return 0;
}
