/* PDUIPROC's composition root: the module's process attach and detach (the
 * entry glue calls them).  Attach builds the model into the module context
 * and wires the steps the upper floors lend the lower ones; detach undoes
 * it. */
#pragma once
#include "pdbase.h"

BOOL UiProcAttach(void);
void UiProcDetach(void);

/* The dialogs' own built-in icon rules into the list the constraint check
 * asks (attach calls it; a test that builds the model itself calls it
 * too). */
void WireConstrIconSteps(void);
