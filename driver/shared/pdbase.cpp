// Common base of the driver's shared code.
#include "pdbase.h"
