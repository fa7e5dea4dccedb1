/* What the stand-in user-interface module is told and what it answers. */
#pragma once
#include "pdbase.h"

typedef struct tagFAKEUISTATE {
    /* Answers. */
    LONG nRefuseCtrl;     /* DoConstraints answers nRefuseResult for this control */
    LONG nRefuseResult;
    LONG bDLManager;      /* IsInstalledDLManager */
    /* Calls seen. */
    LONG nConstraintCalls;
    LONG nLastConstraintCtrl;
    LONG nHintCalls;
    LONG nLastHintId;
    LONG nTextCalls;      /* both text replacements */
    LONG nDialogs;        /* MyDialogBox */
    LONG nLastTemplate;
    LONG nIconDraws;
} FAKEUISTATE;

typedef FAKEUISTATE *(WINAPI *PFN_FakeUi_State)(void);
