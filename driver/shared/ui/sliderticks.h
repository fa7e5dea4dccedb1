/* Where a slider draws its ticks.  A slider that draws its own
 * (TBS_AUTOTICKS) puts one at every step unless told otherwise, and over a
 * long scale they run together into a bar: its dialog sets the step
 * between them (TBM_SETTICFREQ) to TickStep of its range. */
#pragma once
#include "pdbase.h"

/* The step between the ticks of a slider over nMin..nMax: every step of a
 * scale of up to 20 steps; a longer one every 2, 5, 10, 20, 25, 50, 100,
 * 200... steps, the first of these that leaves at most 20 intervals
 * (-100..+100: every 10th step). */
LONG TickStep(LONG nMin, LONG nMax);
