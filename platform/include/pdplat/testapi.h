/* Test-control API of the stand-in platform (Linux only): tests set up the
 * platform's state through these functions and read it back.  One header per
 * family; this one includes them all. */
#pragma once
#include <windows.h>
#include "pdplat/testapi_kernel.h"
#include "pdplat/testapi_spool.h"
#include "pdplat/testapi_ddi.h"
#include "pdplat/testapi_gdi.h"
#include "pdplat/testapi_user.h"
#include "pdplat/testapi_fonts.h"
#include "pdplat/testapi_shell.h"
#include "pdplat/testapi_psheet.h"
#include "pdplat/testapi_comdlg.h"
#include "pdplat/testapi_netbios.h"
