// The Help button the paper dialogs share.
#include "pdbase.h"
#include "paperdlg/paperdlg.h"
#include "pageframe/cliptest.h"
#include "pageframe/dispstr.h"

// Answers a Help button: with the clip test on for the page's printer it runs the caller's
// pfnClipTest in that mode, which must then not be NULL; otherwise it opens the help topic.
void ShowPaperDlgHelp(HWND hDlg, PAGECTX *pCtx, DWORD dwHelpContext, void (*pfnClipTest)(HWND hDlg, DWORD dwMode))
{
    DWORD mode = IsClipTestOn(NULL, GetPagePrinter(pCtx));
    if (mode)
        pfnClipTest(hDlg, mode);
    else
        ShowDrvHelp(hDlg, HELP_CONTEXT, dwHelpContext);
}
