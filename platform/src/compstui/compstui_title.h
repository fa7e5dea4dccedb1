// The caption the system's printer folder gives a printer's sheets: the
// printer's name followed by "Printing Preferences", "Document Properties"
// or "Properties".  The spooler's DocumentPropertiesW and PrinterPropertiesW
// set it around their CommonPropertySheetUIW call; the sheet takes it when
// the root's header leaves the title empty or names a string of the
// system's own (an integer id).
#pragma once
#include <string>

namespace compstui {

class SheetTitleScope {
public:
    explicit SheetTitleScope(const std::u16string &title);
    ~SheetTitleScope();
    SheetTitleScope(const SheetTitleScope &) = delete;
    SheetTitleScope &operator=(const SheetTitleScope &) = delete;

private:
    std::u16string prev_;
};

}  // namespace compstui
