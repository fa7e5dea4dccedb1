// What the walks through the pages and their dialogs take as a way into a
// dialog: a push button that says it opens one ("..."), unless it is one of
// the buttons that open no settings.
#pragma once

#include <windows.h>

#include "res/pdresid.h"

#include <set>
#include <string>

namespace sweepreach {

// The window's own OK, Cancel, Help and Restore Defaults, the favourites'
// Save... and Edit..., the device's web page and the view switch.
inline bool OpensNoSettings(int id)
{
    static const std::set<int> kIds = {IDOK,            IDCANCEL,        IDC_HELPBUTTON, IDC_DEFAULT,
                                       IDC_EASYSETSAVE, IDC_EASYSETEDIT, IDC_WEBBUTTON,  IDC_VIEWTOGGLE};
    return kIds.count(id) != 0;
}

// A button's label that says it opens a dialog.
inline bool SaysItOpensADialog(const std::u16string &label)
{
    return label.size() > 3 && label.compare(label.size() - 3, 3, u"...") == 0;
}

} // namespace sweepreach
