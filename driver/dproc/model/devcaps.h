/* PDUIPROC's answers to DeviceCapabilities: PDDEVDEP's hook first, then the
 * feature set, the private record and the printer-wide device block. */
#pragma once
#include "pdbase.h"
#include "feature/model.h"
#include "devmode/devdmode.h"

/* The answer for a capability index over a given model (-1 for a null
 * DEVMODE or record and for indexes it does not answer).  pOutput may be
 * null for the list queries, which then give the count only. */
LONG DmDeviceCapabilities(const PDMODEL *pModel, const DEVMODEW *pdm, const OEMDEV *poem, const DEVDMODE *pDevDMode,
                          WORD wIndex, void *pOutput);

/* Prc_DeviceCapabilities is declared by its list (iface/pduiproc_iface.h). */
#include "iface/pduiproc_iface.h"
