/* PDUIPROC's composition root: the module's process attach and detach (the
 * entry glue calls them).  Attach names the builder of the model, which the
 * first read of the module context runs (PdSetModelBuilder,
 * base/pdmodbase.h), and wires the steps the upper floors lend the lower
 * ones; detach frees the model when it was built. */
#pragma once
#include "pdbase.h"

BOOL UiProcAttach(void);
void UiProcDetach(void);

/* The model's build: the module's tables into the context and the whole
 * model with its rules (constraints/constrstart.h), in the start-up order
 * of that build.  Runs once, at the first read after attach. */
void BuildUiProcModel(void);
/* How often the process built the model (a print job leaves it as it was). */
LONG CountUiProcModelBuilds(void);

/* The dialogs' own built-in icon rules into the list the constraint check
 * asks (attach calls it; a test that builds the model itself calls it
 * too). */
void WireConstrIconSteps(void);
/* The steps the copy-protect dialog borrows from the stamp dialogs (date
 * sample, date format dialog) and the device link (the registered stamps);
 * attach calls it, as does a test that builds the model itself. */
void WireCopyProtectSteps(void);

/* Every hook, function pointer and step-table entry a lower floor leaves for
 * a higher one (or for the module's start-up) to fill, after attach: its
 * name, whether it is set, and for one that may stay null the reason (null
 * for one the module must set).  Answers how many it wrote (at most nMax;
 * with pOut null, how many there are). */
typedef struct tagUIPROCSEAM {
    const char *pszName;
    BOOL bSet;
    const char *pszOptional;
} UIPROCSEAM;
int ListUiProcSeams(UIPROCSEAM *pOut, int nMax);
