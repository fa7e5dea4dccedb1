/* Test API: graphics-DDI objects (paths, clip objects, surfaces). */
#pragma once
#include <winddi.h>
