/* The device's network address, derived from the printer's port: the port
 * monitor is asked first (XcvData "IPAddress"; WSD ports through the
 * device's registry entry), then the registry keys of the known port
 * monitors, and last the port name itself when the printer is a network
 * printer on an IPP or UNC port.  The answer is the host as ANSI text (an
 * IPv4 or IPv6 address or a host name).
 *
 * Result convention of the functions with an ANSI output (pszOut, cbOut,
 * pcbLength): TRUE with the address in the buffer and its length in
 * *pcbLength (terminator included for addresses from the monitor and its
 * keys, not included for hosts taken from a port name); or TRUE with an
 * empty buffer, the bytes needed in *pcbLength (terminator included) and the
 * last error ERROR_INSUFFICIENT_BUFFER when the buffer is null or too small
 * (callers treat an empty buffer as no address); FALSE when this way does
 * not apply or fails.  Every call opens and closes what it uses. */
#pragma once
#include "pdbase.h"

/* The address of a printer: PRINTER_INFO_5's port (passed on whole, also
 * when it lists several ports) through GetPortIPAddress. */
BOOL GetPrinterPortIPAddress(LPCWSTR pszPrinter, LPSTR pszOut, DWORD cbOut, LPDWORD pcbLength);
/* The address of one port: the monitor, its registry key, the port name. */
BOOL GetPortIPAddress(LPCWSTR pszPrinter, LPCWSTR pszPort, LPSTR pszOut, DWORD cbOut, LPDWORD pcbLength);

/* ",XcvPort " and the port name in a new zero-filled global block (GlobalFree
 * it); null when memory is short or there is no port name. */
LPWSTR MakeXcvPortName(LPCWSTR pszPort);
/* The monitor's answer to "IPAddress"; for a WSD port (which needs 0 bytes
 * for it) the host of the device's location. */
BOOL GetXcvIPAddress(LPCWSTR pszXcvName, LPSTR pszOut, DWORD cbOut, LPDWORD pcbLength);
/* The host of a WSD device's location URL, through the monitor's "DeviceID"
 * and the device's registry entry: before Windows 8 under
 * "SYSTEM\CurrentControlSet\Enum\<id>\UMB", from Windows 8 on under
 * "SYSTEM\CurrentControlSet\Enum\SWD\DAFWSDProvider\<id>".  cchOut in
 * UTF-16 units. */
BOOL GetWsdIPAddress(HANDLE hMonitor, LPWSTR pszOut, DWORD cchOut);
BOOL GetWsdIPAddress8(HANDLE hMonitor, LPWSTR pszOut, DWORD cchOut);
/* The address kept in the registry key of a known port monitor. */
BOOL GetMonitorIPAddress(LPCWSTR pszPrinter, LPCWSTR pszPort, LPSTR pszOut, DWORD cbOut, LPDWORD pcbLength);
/* The host named by the port name of a network printer (IPP, then UNC). */
BOOL GetNetPrinterHost(LPCWSTR pszPrinter, LPCWSTR pszPort, LPSTR pszOut, DWORD cbOut, LPDWORD pcbLength);
/* "http://host[:port]/ipp..." or "https://..." (no path at all also counts):
 * the host without its port. */
BOOL GetHttpPortHost(LPCWSTR pszPort, LPSTR pszOut, DWORD cbOut, LPDWORD pcbLength);
/* "\\server\queue": the server. */
BOOL GetUncPortHost(LPCWSTR pszPort, LPSTR pszOut, DWORD cbOut, LPDWORD pcbLength);

/* The host of a URL into cchOut UTF-16 units (cut to cchOut - 1): the
 * system's URL parser when it is there, else the URL's own reading
 * (GetUrlHostByHand).  FALSE without URL, output or size, or without a
 * host. */
BOOL GetUrlHostName(LPCWSTR pszUrl, LPWSTR pszOut, DWORD cchOut);
/* The host of a URL read by hand: the authority after the first "//" (up to
 * '/', '?' or '#'), without user information (up to the last '@') and port;
 * an IPv6 address without its brackets.  FALSE when there is no "//", the
 * host is empty or a bracket is not closed. */
BOOL GetUrlHostByHand(LPCWSTR pszUrl, LPWSTR pszOut, DWORD cchOut);
