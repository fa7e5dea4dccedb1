/* The page-list rules live with the module's model, where the settings
 * gate reads them too. */
#pragma once
#include "model/pagelist.h"
