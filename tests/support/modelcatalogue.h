// The other models the description format makes, each the sample
// description with a few lines changed, as the sweep from each control to
// the job and the layout check of the sheets cover them:
//   - fully equipped finishing: the finishing features the sample leaves
//     out (perfect binding, tab image shift, centre erase, trim, divided
//     output, pile mode, tandem, the per-page staple and punch dialogs) and
//     the punch kit installed;
//   - ICC profiles: the colour adjustment's ICC-profile tab;
//   - device forms: overlay forms kept in the printer, managed beside the
//     device's own list of forms;
//   - printer forms: overlay forms kept in the printer, managed in the
//     driver's own list only;
//   - first-generation PJL: the device speaks the first generation of the
//     stamp, numbering and copy-protect commands (numbering in place of the
//     header/footer settings, the copy-protect string and pattern dialog,
//     no date/time and page-number stamps);
//   - no optional trays: trays 3 and 4 are not installed;
//   - rules in dialogs: the sample with rules whose lists live in the
//     dialogs (one within the colour adjustment, one from the Layout page
//     to the header/footer dialog).
// A test program using it defines PD_BIN_DIR, PD_SOURCE_DIR and ZPDC_PATH.
#pragma once
#include "modelvariant.h"

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace modelcatalogue {

struct Model {
    const char *name;    // as the tests report it
    const char *folder;  // its folder in the test process's temporary folder
    modelvariant::LineEdit edit;
    std::string rules = {};  // constraint rules added to the sample's
};

// Moves an option list's default ("*" before the keyword) from one choice
// to another.
inline void MoveDefault(std::string &line, const char *from, const char *to)
{
    const std::string star = std::string("*") + from;
    if (line.rfind(star, 0) == 0 && (line.size() == star.size() || line[star.size()] == ' '))
        line = line.substr(1);
    else if (line.rfind(to, 0) == 0 && (line.size() == strlen(to) || line[strlen(to)] == ' '))
        line = "*" + line;
}

// Adds capabilities after the feature section's heading.
inline void AddFeatures(const std::string &line, std::ostream &after, const char *rows)
{
    if (line == "[FeatureSetting] : pairs")
        after << rows;
}

inline const std::vector<Model> &Models()
{
    static const std::vector<Model> kModels = {
        {"fully equipped finishing", "model-finishing",
         [](std::string &line, std::ostream &after) {
             MoveDefault(line, "DisOpPunchKit", "EnaOpPunchKit");
             AddFeatures(line, after,
                         "CenterErase = Enable\nTrim = Enable\nDivideOutput = Enable\nPileMode = Enable\n"
                         "Tandem = Enable\nPerfectBinding = Enable\nTABImageShift = Enable\n"
                         "PPS_StapleSetting = Enable\nPPS_PunchSetting = Enable\n");
         }},
        {"ICC profiles", "model-icc",
         [](std::string &line, std::ostream &after) { AddFeatures(line, after, "ColorAdjustIccProf = Enable\n"); }},
        {"device forms", "model-device-forms",
         [](std::string &line, std::ostream &) {
             if (line == "Overlay_DlgType = SoftOverlay")
                 line = "Overlay_DlgType = HardOverlay";
         }},
        {"printer forms", "model-printer-forms",
         [](std::string &line, std::ostream &after) {
             if (line == "Overlay_DlgType = SoftOverlay")
                 line = "Overlay_DlgType = HardOverlay";
             AddFeatures(line, after, "PrinterOverlay_MgrType = TYPE2\n");
         }},
        {"first-generation PJL", "model-pjl1",
         [](std::string &line, std::ostream &) {
             // The first generation of the stamp commands: stamps and
             // numbering under the header/footer words, the copy-protect
             // string and pattern without composition, and no date/time
             // and page-number stamps of their own.
             if (line == "VTPJLVer = 2")
                 line = "VTPJLVer = 1";
             else if (line == "HeaderFooterNumber = HeaderFooter")
                 line = "HeaderFooterNumber = Number";
             else if (line == "CopyProtect_DlgType = TYPE1")
                 line = "CopyProtect_DlgType = TYPE3";
             else if (line == "DateTimePage = Enable")
                 line = "DateTimePage = Disable";
         }},
        {"no optional trays", "model-no-trays",
         [](std::string &line, std::ostream &) {
             MoveDefault(line, "EnaOpInTray3", "DisOpInTray3");
             MoveDefault(line, "EnaOpInTray4", "DisOpInTray4");
         }},
        {"rules in dialogs", "model-dialog-rules",
         [](std::string &line, std::ostream &after) {
             if (line.rfind("Chg160 = ", 0) == 0)
                 after << "Chg161 = \"Photographs are screened for gradation.\"\n"
                          "Chg162 = \"A booklet numbers all its pages.\"\n";
         },
         "rule depend   subject=ColAdj_Screen target=OT_ScreenGrad if ColAdj_ColorMatchType == CM_TypePhoto do "
         "change(161)\n"
         "rule depend   subject=HF_PagetoPrint target=NumAllPages if DoubleSides == Booklet do change(162)\n"},
    };
    return kModels;
}

inline const Model &Named(const char *name)
{
    for (const Model &m : Models())
        if (strcmp(m.name, name) == 0)
            return m;
    ADD_FAILURE() << "no model " << name;
    return Models().front();
}

// The sample printer added afresh on the model's description (empty path
// when it cannot be made).
inline std::filesystem::path Install(const Model &m)
{
    return modelvariant::Install(m.folder, m.edit, m.rules);
}

}  // namespace modelcatalogue
