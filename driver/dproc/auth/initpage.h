/* The Initialize page (template 161) with its dialogs: Attestation Setting
 * (158), Department Setting (160) and Email Setting (159).  The page's
 * procedure is an export the printer-interface module binds by name. */
#pragma once
#include "pdbase.h"
#include "iface/pduiproc_iface.h"
