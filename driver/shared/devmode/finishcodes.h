/* The staple and punch codes of a job (OEMDEV::nStapleMode, nPunchNum) and of
 * a per-page entry (PERPAGEENTRY::nStaple, nHolePunch), each with the words
 * the job header writes for it: one table, read by the renderer's placeholder
 * values and job-start commands and by the dialogs' rules, which take a
 * per-page entry's staple code for the staple mode of the same position.
 * Beside it the binding codes that decide the edge words and the layout of
 * the per-binding words of a staple or punch option row. */
#pragma once
#include <windows.h>
#include "devmode/oemdev.h"

typedef struct _STAPLECODE {
    LONG nMode;           /* OEMDEV::nStapleMode */
    LONG nEntry;          /* JOBPERPAGE::nStaple of the same position */
    LPCSTR pszName;       /* the description's option name; NULL for none */
    LPCSTR pszModeWord;   /* "Staple" value of the job's mode */
    LPCSTR pszEntryWord;  /* "Staple" value of a per-page entry's own code */
    LPCSTR pszFinish;     /* variant of the "Finish" group */
} STAPLECODE;

typedef struct _PUNCHCODE {
    LONG nCode;           /* OEMDEV::nPunchNum */
    LPCSTR pszName;       /* the description's option name */
    LPCSTR pszJobWord;    /* variant of the "HolePunch" job-start group */
    LPCSTR pszHoles;      /* "HolePunch" value: the number of holes, for the
                             job and for a per-page entry alike */
} PUNCHCODE;

/* The row of a job's staple mode or of a per-page entry's staple code;
 * NULL for none (no staple, or a code the table lacks).  A per-page entry's
 * staple mode is StapleByEntry(code)->nMode. */
const STAPLECODE *StapleByMode(LONG nMode);
const STAPLECODE *StapleByEntry(LONG nEntry);

/* The row of a punch code; NULL for none. */
const PUNCHCODE *PunchByCode(LONG nCode);

/* Right and top binding: the long-edge, short-edge and plain codes of
 * OEMDEV::nBinding for each side; every other code binds on the left. */
BOOL IsRightBinding(LONG nBinding);
BOOL IsTopBinding(LONG nBinding);

/* The last twelve words of a staple or punch option row (OPTROW288::nPosition)
 * hold one group of four words for each plain binding code: left, right and
 * top (OEMDEV_BIND_LEFT .. OEMDEV_BIND_TOP). */
#define FINISHPOS_HAS_VARIANT 0  /* 1 when the option has a variant for that binding */
#define FINISHPOS_CONFLICT_ROW 1 /* message row of the option's conflict with it */
#define FINISHPOS_VARIANT 2      /* the variant's option id */
#define FINISHPOS_CHANGE_ROW 3   /* message row of the change to the variant */
/* Whether the binding code has a group of words. */
#define FINISHPOS_HAS_GROUP(nBinding) ((nBinding) >= OEMDEV_BIND_LEFT && (nBinding) <= OEMDEV_BIND_TOP)
/* The index in nPosition of word nWord of the binding code's group. */
#define FINISHPOS_INDEX(nBinding, nWord) (((nBinding) - OEMDEV_BIND_LEFT) * 4 + (nWord))
