/* Test API: registry, security, printers, printer data, forms, jobs. */
#pragma once
#include <windows.h>
