// The modal loop dialogs run in, for the platform's own modal windows
// (property sheets, file dialogs).
#pragma once
#include <windows.h>

// Disables the owner, shows the dialog and runs the calling thread's
// messages (through IsDialogMessageW) until EndDialog ends it, the window
// is destroyed, or the test script leaves it idle (then it ends with the
// default answer).  Enables the owner again and answers EndDialog's value;
// -1 when the loops are nested too deep.  The dialog is not destroyed.
INT_PTR PdRunModalLoop(HWND hDlg, HWND hOwner);
