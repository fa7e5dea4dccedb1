/* The system headers of the Windows build, read once and precompiled for
 * every library of the driver.  The lean <windows.h> leaves out OLE, RPC,
 * cryptography, sockets and the multimedia headers, which no driver file
 * uses; they made up half of the precompiled header's size, and every
 * compile maps the whole header.  A file that needs the sockets header
 * reads the system headers itself (it is compiled without this one). */
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#include <commctrl.h>
#include <commdlg.h>
#include <prsht.h>
#include <shellapi.h>
#include <winspool.h>
#include <compstui.h>
#include <winver.h>
