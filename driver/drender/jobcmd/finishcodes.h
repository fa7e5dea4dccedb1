/* The staple and punch codes of a job (OEMDEV::nStapleMode, nPunchNum) and of
 * a per-page entry (JOBPERPAGE::nStaple, nHolePunch), each with the words the
 * job header writes for it: one table read by the placeholder values and the
 * job-start commands. */
#pragma once
#include <windows.h>

typedef struct _STAPLECODE {
    LONG nMode;           /* OEMDEV::nStapleMode */
    LONG nEntry;          /* JOBPERPAGE::nStaple of the same position */
    LPCSTR pszName;       /* the description's option name */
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
 * NULL for none (no staple, or a code the table lacks). */
const STAPLECODE *StapleByMode(LONG nMode);
const STAPLECODE *StapleByEntry(LONG nEntry);

/* The row of a punch code; NULL for none. */
const PUNCHCODE *PunchByCode(LONG nCode);
