// The Other page of the document sheet (template 187).
#include "pdbase.h"
#include "iface/pduiproc_iface.h"
#include "pageframe/pageskel.h"
#include "res/pdresid.h"

namespace {

const PAGECTRL kOtherCtrls[] = {{0}};

const PAGEDEF kOtherPage = {
    IDD_OTHERPAGE, PAGEKIND_DOCUMENT, CTRLTEXT_OTHER, 0, 0, nullptr, nullptr, kOtherCtrls,
    WSTR("Other"), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
};

}  // namespace

INT_PTR CALLBACK Prc_DocOtherProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    return RunPageProc(&kOtherPage, hDlg, uMsg, wParam, lParam);
}
