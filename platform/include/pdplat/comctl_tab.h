/* The tab control ("SysTabControl32"): its messages, notifications and
 * item record.  Included by commctrl.h. */
#pragma once
