// The staple and punch codes and their words, and the binding codes.
#include "devmode/finishcodes.h"

namespace {

// Mode 8 staples in the centre: the job's mode writes no staple word for it
// (the centre staple is written from the fold setting), a per-page entry
// writes "CENTER".  Modes 1 and 2 (per-page codes 257 and 258) name no
// option of the description and write no staple word.
const STAPLECODE kStaples[] = {
    {1, 257, NULL, "OFF", "OFF", "FinishNone"},
    {2, 258, NULL, "OFF", "OFF", "FinishNone"},
    {3, 261, "OneStapleLeftTop", "LEFT1POINT", "LEFT1POINT", "FinishLeft1Point"},
    {4, 262, "OneStapleRightTop", "RIGHT1POINT", "RIGHT1POINT", "FinishRight1Point"},
    {5, 263, "TwoStaplesLeft", "ANY2POINT", "ANY2POINT", "FinishAny2Point"},
    {6, 264, "TwoStaplesRight", "ANY2POINT", "ANY2POINT", "FinishAny2Point"},
    {7, 265, "TwoStaplesTop", "ANY2POINT", "ANY2POINT", "FinishAny2Point"},
    {8, 266, "CenterStaple", "OFF", "CENTER", "CenterStaple"},
};

// Codes 1-3 give the number of holes; codes 4-12 give the edge too, and the
// edge is written by the binding words: every code prints its number of
// holes, as its option row shows it.
const PUNCHCODE kPunches[] = {
    {1, "TwoHoles", "TwoHoles", "2"},
    {2, "ThreeHoles", "ThreeHoles", "3"},
    {3, "FourHoles", "FourHoles", "4"},
    {4, "TwoHolesLeft", "TwoHoles", "2"},
    {5, "TwoHolesRight", "TwoHoles", "2"},
    {6, "TwoHolesTop", "TwoHoles", "2"},
    {7, "ThreeHolesLeft", "ThreeHoles", "3"},
    {8, "ThreeHolesRight", "ThreeHoles", "3"},
    {9, "ThreeHolesTop", "ThreeHoles", "3"},
    {10, "FourHolesLeft", "FourHoles", "4"},
    {11, "FourHolesRight", "FourHoles", "4"},
    {12, "FourHolesTop", "FourHoles", "4"},
};

} // namespace

const STAPLECODE *StapleByMode(LONG nMode)
{
    for (const STAPLECODE &r : kStaples)
        if (r.nMode == nMode)
            return &r;
    return NULL;
}

const STAPLECODE *StapleByEntry(LONG nEntry)
{
    for (const STAPLECODE &r : kStaples)
        if (r.nEntry == nEntry)
            return &r;
    return NULL;
}

const PUNCHCODE *PunchByCode(LONG nCode)
{
    for (const PUNCHCODE &r : kPunches)
        if (r.nCode == nCode)
            return &r;
    return NULL;
}

BOOL IsRightBinding(LONG nBinding)
{
    return nBinding == OEMDEV_BIND_LONG_RIGHT || nBinding == OEMDEV_BIND_SHORT_RIGHT || nBinding == OEMDEV_BIND_RIGHT;
}

BOOL IsTopBinding(LONG nBinding)
{
    return nBinding == OEMDEV_BIND_LONG_TOP || nBinding == OEMDEV_BIND_SHORT_TOP || nBinding == OEMDEV_BIND_TOP;
}
