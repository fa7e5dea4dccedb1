// The step between a slider's ticks.
#include "pdbase.h"
#include "ui/sliderticks.h"

// Walks the step table scaled by 1, 100 and 10000 until 20 steps cover the span; past that it
// returns 1000000.
LONG TickStep(LONG nMin, LONG nMax)
{
    const long long span = nMax > nMin ? (long long)nMax - nMin : 0;
    static const LONG kSteps[] = {1, 2, 5, 10, 20, 25, 50};
    for (LONG scale = 1;; scale *= 100)
        for (LONG s : kSteps)
            if (span <= 20LL * s * scale || scale > 10000)
                return s * scale;
}
