// Fuzz target: a dialog template read from a module's resources.  The
// template is the last resource of the module's image, so the dialog manager
// has only the size the image gives it; a template that claims more items,
// longer texts or creation data than its bytes hold must be refused, and a
// dialog made from any template must come down again.
#include "resfuzz.h"

namespace {

INT_PTR CALLBACK Proc(HWND, UINT msg, WPARAM, LPARAM)
{
    return msg == WM_INITDIALOG;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 1 << 16)
        return 0;
    // The dialog is made hidden: what is read is the same, and a template
    // of the largest size is not painted on every input.
    std::vector<uint8_t> t(data, data + size);
    const size_t style = size >= 4 && t[0] == 1 && t[1] == 0 && t[2] == 0xFF && t[3] == 0xFF ? 12 : 0;
    if (size >= style + 4)
        t[style + 3] &= (uint8_t)~(WS_VISIBLE >> 24);
    resfuzz::Image image({{5 /* RT_DIALOG */, 1, t.data(), t.size()}});
    image.Install();
    HWND dlg = CreateDialogParamW(GetModuleHandleW(NULL), MAKEINTRESOURCEW(1), NULL, Proc, 0);
    if (dlg)
        DestroyWindow(dlg);
    return 0;
}

extern "C" void PdFuzzSeeds(std::vector<std::vector<uint8_t>> *seeds)
{
    // The driver's own templates, a spread of sizes.
    resfuzz::SeedsFromResFile(PD_DLGRES_RES, 5, 3000, 8, seeds);
}
