/* Graphics-DDI declarations of the rendering core, one include for both
 * builds: the platform's winddi.h on Linux, the SDK's winddi.h on Windows. */
#pragma once
#include "pdbase.h"
#include <winddi.h>
#include "ddilayout.h"
