// The colour-setting dialog family: one engine driven by a table per member.
#include "colordlg.h"
#include "devdlg.h"
#include "drawitem.h"
#include "ddtables.h"
#include "pdmodule.h"
#include "ui/dlgstate.h"
#include "iface/pduiproc_iface.h"
#include <stddef.h>
#include <string.h>
#include "res/pdresid.h"

namespace {

// ---- roles ----------------------------------------------------------------

enum Kind { K_PLAIN, K_COMMONRGB, K_RGB, K_CMYK, K_SIM, K_DEST, K_CHECK, K_RADIO };

// A control of the family: its combo list (index into the colour lists, -1
// none), the field it writes, the profile record beside it, the object
// (0 text, 1 image, 2 graphics; for RGB sources also the short table).
struct Role {
    // The key by which RoleOf finds the row.
    int ctrl;
    Kind kind;
    int list;
    // A byte offset into OEMDEV, so that one pair of accessors can serve all the fields.
    size_t field;
    // 1 or 2 bytes. GetField reads one byte as unsigned and two bytes as signed.
    int width;
    // Offset of a PROFINFO. Since 0 means none, a record at the very start of OEMDEV could not be
    // named here.
    size_t prof;  // 0: none
    // Used as an array index by TableOf for RGB sources and for destinations without a list, so
    // those rows must hold 0 to 2; -1 suits the others.
    int obj;
};

#define OFS(f) offsetof(OEMDEV, f)
// Each of the three fields is used as bytes in one order: colour matching at +0, halftone at +1,
// gray treatment at +2. StoreRadio relies on the same order.
const size_t kImg = OFS(ColorImage), kChar = OFS(ColorChar), kGraph = OFS(ColorGraphics);

// One row for each control the engine can fill, select or store, whatever the member. The two
// radio buttons share the field nColorGraphics, so either id leads to the same value.
const Role kRoles[] = {
    {IDC_RGBPROF, K_COMMONRGB, DDCOLOR_RGBPROF, OFS(nCommonRGBColor), 2, 0, -1},
    {IDC_RGB_SOURCE, K_RGB, DDCOLOR_IMG_RGBPROF, OFS(nImageRGBColor), 2, OFS(ImageRGBSc), 1},
    {IDC_IMAGE_COLOR_MATCHING, K_PLAIN, DDCOLOR_IMG_COLORMATCH, kImg + 0, 1, 0, 1},
    {IDC_IMAGE_GRAY_TREATMENT, K_PLAIN, DDCOLOR_IMG_GRAY, kImg + 2, 1, 0, 1},
    {IDC_IMAGE_DESTINATION_PROFILE, K_DEST, -1, OFS(nImageDestColor), 2, OFS(ImageDestSc), 1},
    {IDC_IMAGE_HALFTONE, K_PLAIN, DDCOLOR_IMG_HALFTONE, kImg + 1, 1, 0, 1},
    {IDC_EDGE_ENHANCEMENT, K_CHECK, -1, OFS(nImgEdge), 1, 0, 1},
    {IDC_TEXT_RGB_SOURCE, K_RGB, DDCOLOR_TEXT_RGBPROF, OFS(nCharRGBColor), 2, OFS(CharRGBSc), 0},
    {IDC_TEXT_COLOR_MATCHING, K_PLAIN, DDCOLOR_TEXT_COLORMATCH, kChar + 0, 1, 0, 0},
    {IDC_TEXT_GRAY_TREATMENT, K_PLAIN, DDCOLOR_TEXT_GRAY, kChar + 2, 1, 0, 0},
    {IDC_TEXT_DESTINATION_PROFILE, K_DEST, -1, OFS(nCharDestColor), 2, OFS(CharDestSc), 0},
    {IDC_TEXT_HALFTONE, K_PLAIN, DDCOLOR_TEXT_HALFTONE, kChar + 1, 1, 0, 0},
    {IDC_TEXT_EDGE_ENHANCEMENT, K_CHECK, -1, OFS(nTextEdge), 1, 0, 0},
    {IDC_GRAPHICS_RGB_SOURCE, K_RGB, DDCOLOR_GRAPH_RGBPROF, OFS(nGraphicsRGBColor), 2, OFS(GraphRGBSc), 2},
    {IDC_GRAPHICS_COLOR_MATCHING, K_PLAIN, DDCOLOR_GRAPH_COLORMATCH, kGraph + 0, 1, 0, 2},
    {IDC_GRAPHICS_GRAY_TREATMENT, K_PLAIN, DDCOLOR_GRAPH_GRAY, kGraph + 2, 1, 0, 2},
    {IDC_GRAPHICS_DESTINATION_PROFILE, K_DEST, -1, OFS(nGraphDestColor), 2, OFS(GraphDestSc), 2},
    {IDC_GRAPHICS_HALFTONE, K_PLAIN, DDCOLOR_GRAPH_HALFTONE, kGraph + 1, 1, 0, 2},
    {IDC_GRAPHICS_EDGE_ENHANCEMENT, K_CHECK, -1, OFS(nGraphEdge), 1, 0, 2},
    {IDC_GRAPHICS_SAME_AS_IMAGE, K_RADIO, -1, OFS(nColorGraphics), 1, 0, -1},
    {IDC_GRAPHICS_SAME_AS_TEXT, K_RADIO, -1, OFS(nColorGraphics), 1, 0, -1},
    {IDC_SIMULATION_PROFILE, K_SIM, DDCOLOR_SIMULATION, OFS(nSimProfileMode), 2, OFS(SimProfile), -1},
    {IDC_MATCH_PAPER_COLOR, K_CHECK, -1, OFS(bMatchPaperColor), 1, 0, -1},
    {IDC_CMYK_GRAY_TREATMENT, K_CMYK, DDCOLOR_SIMU_CMYKGRAY, OFS(nSimCMYKGray), 2, 0, -1},
    {IDC_DESTINATION_PROFILE, K_DEST, DDCOLOR_DESTINATION, OFS(nDestProfileMode), 2, OFS(DestProfile), -1},
};

const Role *RoleOf(int ctrl)
{
    // A linear search that gives null for labels, buttons and other controls without a field.
    // MemberProc uses that to pass over their commands.
    for (const Role &r : kRoles)
        if (r.ctrl == ctrl)
            return &r;
    return NULL;
}

// Help contexts of the family's controls; -1 marks a control without help.
const DWORD kHelpCtx[][2] = {
    {IDC_IMAGE_GROUP, 6640}, {IDC_RGB_SOURCE_LABEL, 6650}, {IDC_RGB_SOURCE, 6650}, {IDC_IMAGE_COLOR_MATCHING_LABEL, 6660}, {IDC_IMAGE_COLOR_MATCHING, 6660}, {IDC_IMAGE_GRAY_TREATMENT_LABEL, 6670}, {IDC_IMAGE_GRAY_TREATMENT, 6670},
    {IDC_IMAGE_HALFTONE_LABEL, 6675}, {IDC_IMAGE_HALFTONE, 6675}, {IDC_EDGE_ENHANCEMENT, 6677}, {IDC_TEXT_GROUP, 6680}, {IDC_TEXT_RGB_SOURCE_LABEL, 6690}, {IDC_TEXT_RGB_SOURCE, 6690}, {IDC_TEXT_COLOR_MATCHING_LABEL, 6700},
    {IDC_TEXT_COLOR_MATCHING, 6700}, {IDC_TEXT_GRAY_TREATMENT_LABEL, 6710}, {IDC_TEXT_GRAY_TREATMENT, 6710}, {IDC_HALFTONE_LABEL, 6720}, {IDC_TEXT_HALFTONE, 6720}, {IDC_TEXT_EDGE_ENHANCEMENT, 6721}, {IDC_GRAPHICS_GROUP, 6730},
    {IDC_GRAPHICS_RGB_SOURCE_LABEL, 6740}, {IDC_GRAPHICS_RGB_SOURCE, 6740}, {IDC_GRAPHICS_COLOR_MATCHING_LABEL, 6750}, {IDC_GRAPHICS_COLOR_MATCHING, 6750}, {IDC_GRAPHICS_GRAY_TREATMENT_LABEL, 6760}, {IDC_GRAPHICS_GRAY_TREATMENT, 6760}, {IDC_GRAPHICS_HALFTONE_LABEL, 6770},
    {IDC_GRAPHICS_HALFTONE, 6770}, {IDC_GRAPHICS_EDGE_ENHANCEMENT, 6771}, {IDC_GRAPHICS_SAME_AS_IMAGE, 6780}, {IDC_GRAPHICS_SAME_AS_TEXT, 6790}, {IDC_SIMULATION_PROFILE_LABEL, 6810}, {IDC_SIMULATION_PROFILE, 6810}, {IDC_DESTINATION_PROFILE_LABEL, 6820},
    {IDC_DESTINATION_PROFILE, 6820}, {IDC_MATCH_PAPER_COLOR, 6830}, {IDC_DOWNLOAD_MANAGER, 6840}, {IDC_MANAGE_PROFILES, 6850}, {IDC_CMYK_GRAY_TREATMENT_LABEL, 6855}, {IDC_CMYK_GRAY_TREATMENT, 6855}, {IDC_IMAGE_DESTINATION_PROFILE_LABEL, 6860},
    {IDC_IMAGE_DESTINATION_PROFILE, 6860}, {IDC_TEXT_DESTINATION_PROFILE_LABEL, 6865}, {IDC_TEXT_DESTINATION_PROFILE, 6865}, {IDC_GRAPHICS_DESTINATION_PROFILE_LABEL, 6870}, {IDC_GRAPHICS_DESTINATION_PROFILE, 6870}, {IDC_RGBPROF_LABEL, 6634}, {IDC_RGBPROF_ICON, 6634},
    {IDC_RGBPROF, 6634}, {IDC_DEFAULT, 9510}, {IDC_SIMULATION_GROUP, 0xFFFFFFFF}, {IDC_DESTINATION_GROUP, 0xFFFFFFFF}, {IDC_SEPARATOR, 0xFFFFFFFF},
};

// ---- members ----------------------------------------------------------------

enum Activate { A_NONE, A_RESELECT, A_REFILL, A_RESELECT_HALFTONES };

// A piece of OEMDEV to copy; a list of them ends at size 0.
struct FieldSpan {
    size_t ofs, size;
};
// sizeof does not evaluate its operand, so the null pointer is never followed.
#define SPAN(f) {OFS(f), sizeof(((OEMDEV *)0)->f)}

// What sets one dialog of the family apart. The engine has no code per dialog, only tests of these
// fields. All id lists end with 0.
struct Member {
    UINT nTemplate;
    // Handed to the hint function after each change, full check and opening.
    LONG nHintId;
    // The help page opened by the dialog's button with id 9.
    DWORD dwHelp;
    bool bProfiles;      // lists with the sheet's profiles, Manage Profiles and Download Manager
    const int *pFill;    // combos in filling order
    const int *pSelect;  // controls in selecting order (IDC_GRAPHICS_SAME_AS_IMAGE stands for the radio
                         // pair); OK stores the same
    const FieldSpan *pDefault;
    // What activation of the window does after the full constraint check: nothing at all, select
    // again, or fill and select again.
    Activate activate;
    bool bRefreshMsg;       // WM_USER + 100
    // After a refresh the graphics fields are derived again from the controls; it has effect only
    // together with bRefreshMsg.
    bool bRefreshStoresRadio;
    bool bEdgeHandled;      // the edge boxes have change handling
    // The controls handed over for disabling when the sheet cannot be edited.
    const int *pReadOnly;
};

// The lists of dialogs with the radio pair name nColorGraphics but not the ColorGraphics bytes.
// StoreRadio derives those from the controls when OK is pressed.
const FieldSpan kDef123[] = {SPAN(nImageRGBColor), SPAN(ImageRGBSc), SPAN(ColorImage), SPAN(nCharRGBColor),
                             SPAN(CharRGBSc),      SPAN(ColorChar),   SPAN(nColorGraphics), {0, 0}};
const FieldSpan kDef125[] = {SPAN(nCommonRGBColor), SPAN(ColorImage), SPAN(ColorChar), SPAN(nColorGraphics), {0, 0}};
const FieldSpan kDef2506[] = {SPAN(nImageRGBColor), SPAN(ImageRGBSc), SPAN(ColorImage),    SPAN(nImgEdge),
                              SPAN(nCharRGBColor),  SPAN(CharRGBSc),  SPAN(ColorChar),     SPAN(nTextEdge),
                              SPAN(nGraphicsRGBColor), SPAN(GraphRGBSc), SPAN(ColorGraphics), SPAN(GraphDestSc),
                              SPAN(nGraphEdge),     {0, 0}};
// The fields are copied whole, so Default also puts back the colour matching and gray bytes that
// this dialog does not show.
const FieldSpan kDef2529[] = {SPAN(ColorImage), SPAN(ColorChar), SPAN(ColorGraphics), {0, 0}};
const FieldSpan kDef122[] = {SPAN(nImageRGBColor), SPAN(ImageRGBSc),  SPAN(ColorImage),      SPAN(nCharRGBColor),
                             SPAN(CharRGBSc),      SPAN(ColorChar),   SPAN(nColorGraphics),  SPAN(nSimProfileMode),
                             SPAN(SimProfile),     SPAN(bMatchPaperColor), SPAN(nSimCMYKGray), SPAN(nDestProfileMode),
                             SPAN(DestProfile),    {0, 0}};
const FieldSpan kDef124[] = {SPAN(nImageRGBColor), SPAN(ImageRGBSc),  SPAN(ColorImage),     SPAN(nCharRGBColor),
                             SPAN(CharRGBSc),      SPAN(ColorChar),   SPAN(nColorGraphics), SPAN(nSimProfileMode),
                             SPAN(SimProfile),     SPAN(bMatchPaperColor), SPAN(nSimCMYKGray), {0, 0}};
// The fields common to two dialogs; kDef2505 adds the three edge fields to them.
#define DEF128_FIELDS                                                                                          \
    SPAN(nImageRGBColor), SPAN(ImageRGBSc), SPAN(ColorImage), SPAN(nImageDestColor), SPAN(ImageDestSc),        \
        SPAN(nCharRGBColor), SPAN(CharRGBSc), SPAN(ColorChar), SPAN(nCharDestColor), SPAN(CharDestSc),         \
        SPAN(nGraphicsRGBColor), SPAN(GraphRGBSc), SPAN(ColorGraphics), SPAN(nGraphDestColor),                 \
        SPAN(GraphDestSc), SPAN(nSimProfileMode), SPAN(SimProfile), SPAN(bMatchPaperColor), SPAN(nSimCMYKGray)
const FieldSpan kDef128[] = {DEF128_FIELDS, {0, 0}};
const FieldSpan kDef2505[] = {DEF128_FIELDS, SPAN(nImgEdge), SPAN(nTextEdge), SPAN(nGraphEdge), {0, 0}};

// A filling list has a second use: MemberProc measures and draws only the combo boxes named in it.
// An owner-drawn combo box left out of its member's list would get neither.
const int kFill123[] = {IDC_RGB_SOURCE, IDC_IMAGE_COLOR_MATCHING, IDC_IMAGE_GRAY_TREATMENT, IDC_IMAGE_HALFTONE, IDC_TEXT_RGB_SOURCE, IDC_TEXT_COLOR_MATCHING, IDC_TEXT_GRAY_TREATMENT, IDC_TEXT_HALFTONE, 0};
// The radio pair appears once, through its first button, because Select and Store treat both
// buttons in one step.
const int kSel123[] = {IDC_RGB_SOURCE, IDC_IMAGE_COLOR_MATCHING, IDC_IMAGE_GRAY_TREATMENT, IDC_IMAGE_HALFTONE, IDC_TEXT_RGB_SOURCE, IDC_TEXT_COLOR_MATCHING, IDC_TEXT_GRAY_TREATMENT, IDC_TEXT_HALFTONE, IDC_GRAPHICS_SAME_AS_IMAGE, 0};
// This list leaves group boxes and labels enabled; kRo123b, for the same template, names them as
// well.
const int kRo123a[] = {IDC_RGB_SOURCE, IDC_IMAGE_COLOR_MATCHING, IDC_IMAGE_GRAY_TREATMENT, IDC_IMAGE_HALFTONE, IDC_TEXT_RGB_SOURCE, IDC_TEXT_COLOR_MATCHING, IDC_TEXT_GRAY_TREATMENT, IDC_TEXT_HALFTONE, IDC_GRAPHICS_SAME_AS_IMAGE, IDC_GRAPHICS_SAME_AS_TEXT, IDC_DEFAULT, 0};
const int kRo123b[] = {IDC_IMAGE_GROUP, IDC_RGB_SOURCE_LABEL, IDC_RGB_SOURCE, IDC_IMAGE_COLOR_MATCHING_LABEL, IDC_IMAGE_COLOR_MATCHING, IDC_IMAGE_GRAY_TREATMENT_LABEL, IDC_IMAGE_GRAY_TREATMENT, IDC_IMAGE_HALFTONE_LABEL, IDC_IMAGE_HALFTONE, IDC_TEXT_GROUP, IDC_TEXT_RGB_SOURCE_LABEL,
                       IDC_TEXT_RGB_SOURCE, IDC_TEXT_COLOR_MATCHING_LABEL, IDC_TEXT_COLOR_MATCHING, IDC_TEXT_GRAY_TREATMENT_LABEL, IDC_TEXT_GRAY_TREATMENT, IDC_HALFTONE_LABEL, IDC_TEXT_HALFTONE, IDC_GRAPHICS_GROUP, IDC_GRAPHICS_SAME_AS_IMAGE, IDC_GRAPHICS_SAME_AS_TEXT, IDC_DEFAULT, 0};
// Here one common RGB combo box replaces the source per object, and the image part has no gray
// treatment; kFill2508 is the same list with it.
const int kFill125[] = {IDC_RGBPROF, IDC_IMAGE_COLOR_MATCHING, IDC_IMAGE_HALFTONE, IDC_TEXT_COLOR_MATCHING, IDC_TEXT_GRAY_TREATMENT, IDC_TEXT_HALFTONE, 0};
const int kSel125[] = {IDC_RGBPROF, IDC_IMAGE_COLOR_MATCHING, IDC_IMAGE_HALFTONE, IDC_TEXT_COLOR_MATCHING, IDC_TEXT_GRAY_TREATMENT, IDC_TEXT_HALFTONE, IDC_GRAPHICS_SAME_AS_IMAGE, 0};
const int kRo125[] = {IDC_RGBPROF_LABEL, IDC_RGBPROF, IDC_IMAGE_GROUP, IDC_IMAGE_COLOR_MATCHING_LABEL, IDC_IMAGE_COLOR_MATCHING, IDC_IMAGE_HALFTONE_LABEL, IDC_IMAGE_HALFTONE, IDC_TEXT_GROUP, IDC_TEXT_COLOR_MATCHING_LABEL,
                      IDC_TEXT_COLOR_MATCHING, IDC_TEXT_GRAY_TREATMENT_LABEL, IDC_TEXT_GRAY_TREATMENT, IDC_HALFTONE_LABEL, IDC_TEXT_HALFTONE, IDC_GRAPHICS_GROUP, IDC_GRAPHICS_SAME_AS_IMAGE, IDC_GRAPHICS_SAME_AS_TEXT, IDC_DEFAULT, 0};
const int kFill2508[] = {IDC_RGBPROF, IDC_IMAGE_COLOR_MATCHING, IDC_IMAGE_GRAY_TREATMENT, IDC_IMAGE_HALFTONE, IDC_TEXT_COLOR_MATCHING, IDC_TEXT_GRAY_TREATMENT, IDC_TEXT_HALFTONE, 0};
const int kSel2508[] = {IDC_RGBPROF, IDC_IMAGE_COLOR_MATCHING, IDC_IMAGE_GRAY_TREATMENT, IDC_IMAGE_HALFTONE, IDC_TEXT_COLOR_MATCHING, IDC_TEXT_GRAY_TREATMENT, IDC_TEXT_HALFTONE, IDC_GRAPHICS_SAME_AS_IMAGE, 0};
const int kRo2508[] = {IDC_RGBPROF_LABEL, IDC_RGBPROF, IDC_IMAGE_GROUP, IDC_IMAGE_COLOR_MATCHING_LABEL, IDC_IMAGE_COLOR_MATCHING, IDC_IMAGE_GRAY_TREATMENT_LABEL, IDC_IMAGE_GRAY_TREATMENT, IDC_IMAGE_HALFTONE_LABEL, IDC_IMAGE_HALFTONE, IDC_TEXT_GROUP,
                       IDC_TEXT_COLOR_MATCHING_LABEL, IDC_TEXT_COLOR_MATCHING, IDC_TEXT_GRAY_TREATMENT_LABEL, IDC_TEXT_GRAY_TREATMENT, IDC_HALFTONE_LABEL, IDC_TEXT_HALFTONE, IDC_GRAPHICS_GROUP, IDC_GRAPHICS_SAME_AS_IMAGE, IDC_GRAPHICS_SAME_AS_TEXT, IDC_DEFAULT, 0};
const int kFill2506[] = {IDC_RGB_SOURCE, IDC_IMAGE_COLOR_MATCHING, IDC_IMAGE_GRAY_TREATMENT, IDC_IMAGE_HALFTONE, IDC_TEXT_RGB_SOURCE, IDC_TEXT_COLOR_MATCHING, IDC_TEXT_GRAY_TREATMENT, IDC_TEXT_HALFTONE, IDC_GRAPHICS_RGB_SOURCE, IDC_GRAPHICS_COLOR_MATCHING, IDC_GRAPHICS_GRAY_TREATMENT, IDC_GRAPHICS_HALFTONE, 0};
const int kSel2506[] = {IDC_RGB_SOURCE, IDC_IMAGE_COLOR_MATCHING, IDC_IMAGE_GRAY_TREATMENT, IDC_IMAGE_HALFTONE, IDC_EDGE_ENHANCEMENT, IDC_TEXT_RGB_SOURCE, IDC_TEXT_COLOR_MATCHING, IDC_TEXT_GRAY_TREATMENT, IDC_TEXT_HALFTONE, IDC_TEXT_EDGE_ENHANCEMENT, IDC_GRAPHICS_RGB_SOURCE, IDC_GRAPHICS_COLOR_MATCHING, IDC_GRAPHICS_GRAY_TREATMENT, IDC_GRAPHICS_HALFTONE, IDC_GRAPHICS_EDGE_ENHANCEMENT, 0};
const int kRo2506[] = {IDC_IMAGE_GROUP, IDC_RGB_SOURCE_LABEL, IDC_RGB_SOURCE, IDC_IMAGE_COLOR_MATCHING_LABEL, IDC_IMAGE_COLOR_MATCHING, IDC_IMAGE_GRAY_TREATMENT_LABEL, IDC_IMAGE_GRAY_TREATMENT, IDC_IMAGE_HALFTONE_LABEL, IDC_IMAGE_HALFTONE, IDC_EDGE_ENHANCEMENT, IDC_TEXT_GROUP, IDC_TEXT_RGB_SOURCE_LABEL, IDC_TEXT_RGB_SOURCE, IDC_TEXT_COLOR_MATCHING_LABEL, IDC_TEXT_COLOR_MATCHING, IDC_TEXT_GRAY_TREATMENT_LABEL,
                       IDC_TEXT_GRAY_TREATMENT, IDC_HALFTONE_LABEL, IDC_TEXT_HALFTONE, IDC_TEXT_EDGE_ENHANCEMENT, IDC_GRAPHICS_GROUP, IDC_GRAPHICS_RGB_SOURCE_LABEL, IDC_GRAPHICS_RGB_SOURCE, IDC_GRAPHICS_COLOR_MATCHING_LABEL, IDC_GRAPHICS_COLOR_MATCHING, IDC_GRAPHICS_GRAY_TREATMENT_LABEL, IDC_GRAPHICS_GRAY_TREATMENT, IDC_GRAPHICS_HALFTONE_LABEL, IDC_GRAPHICS_HALFTONE, IDC_GRAPHICS_EDGE_ENHANCEMENT, IDC_DEFAULT, 0};
// Serves as both filling and selecting list, since the dialog has nothing but these three combo
// boxes.
const int kFill2529[] = {IDC_IMAGE_HALFTONE, IDC_TEXT_HALFTONE, IDC_GRAPHICS_HALFTONE, 0};
const int kRo2529[] = {IDC_IMAGE_GROUP, IDC_IMAGE_HALFTONE_LABEL, IDC_IMAGE_HALFTONE, IDC_TEXT_GROUP, IDC_HALFTONE_LABEL, IDC_TEXT_HALFTONE, IDC_GRAPHICS_GROUP, IDC_GRAPHICS_HALFTONE_LABEL, IDC_GRAPHICS_HALFTONE, IDC_DEFAULT, 0};
const int kFill122[] = {IDC_RGB_SOURCE, IDC_IMAGE_COLOR_MATCHING, IDC_IMAGE_GRAY_TREATMENT, IDC_IMAGE_HALFTONE, IDC_TEXT_RGB_SOURCE, IDC_TEXT_COLOR_MATCHING, IDC_TEXT_GRAY_TREATMENT, IDC_TEXT_HALFTONE, IDC_SIMULATION_PROFILE, IDC_CMYK_GRAY_TREATMENT, IDC_DESTINATION_PROFILE, 0};
const int kSel122[] = {IDC_RGB_SOURCE, IDC_IMAGE_COLOR_MATCHING, IDC_IMAGE_GRAY_TREATMENT, IDC_IMAGE_HALFTONE, IDC_TEXT_RGB_SOURCE, IDC_TEXT_COLOR_MATCHING, IDC_TEXT_GRAY_TREATMENT, IDC_TEXT_HALFTONE, IDC_GRAPHICS_SAME_AS_IMAGE, IDC_SIMULATION_PROFILE, IDC_MATCH_PAPER_COLOR, IDC_CMYK_GRAY_TREATMENT, IDC_DESTINATION_PROFILE, 0};
const int kRo122[] = {IDC_IMAGE_GROUP, IDC_RGB_SOURCE_LABEL, IDC_RGB_SOURCE, IDC_IMAGE_COLOR_MATCHING_LABEL, IDC_IMAGE_COLOR_MATCHING, IDC_IMAGE_GRAY_TREATMENT_LABEL, IDC_IMAGE_GRAY_TREATMENT, IDC_IMAGE_HALFTONE_LABEL, IDC_IMAGE_HALFTONE, IDC_TEXT_GROUP, IDC_TEXT_RGB_SOURCE, IDC_TEXT_COLOR_MATCHING_LABEL, IDC_TEXT_COLOR_MATCHING, IDC_TEXT_GRAY_TREATMENT_LABEL, IDC_TEXT_GRAY_TREATMENT, IDC_HALFTONE_LABEL,
                      IDC_TEXT_HALFTONE, IDC_GRAPHICS_GROUP, IDC_GRAPHICS_SAME_AS_IMAGE, IDC_GRAPHICS_SAME_AS_TEXT, IDC_SIMULATION_GROUP, IDC_SIMULATION_PROFILE_LABEL, IDC_SIMULATION_PROFILE, IDC_MATCH_PAPER_COLOR, IDC_CMYK_GRAY_TREATMENT_LABEL, IDC_CMYK_GRAY_TREATMENT, IDC_DESTINATION_GROUP, IDC_DESTINATION_PROFILE_LABEL, IDC_DESTINATION_PROFILE, IDC_MANAGE_PROFILES, IDC_DOWNLOAD_MANAGER, IDC_DEFAULT, 0};
// Image gray treatment is absent here as well; kFill2507 adds it.
const int kFill124[] = {IDC_RGB_SOURCE, IDC_IMAGE_COLOR_MATCHING, IDC_IMAGE_HALFTONE, IDC_TEXT_RGB_SOURCE, IDC_TEXT_COLOR_MATCHING, IDC_TEXT_GRAY_TREATMENT, IDC_TEXT_HALFTONE, IDC_SIMULATION_PROFILE, IDC_CMYK_GRAY_TREATMENT, 0};
const int kSel124[] = {IDC_RGB_SOURCE, IDC_IMAGE_COLOR_MATCHING, IDC_IMAGE_HALFTONE, IDC_TEXT_RGB_SOURCE, IDC_TEXT_COLOR_MATCHING, IDC_TEXT_GRAY_TREATMENT, IDC_TEXT_HALFTONE, IDC_GRAPHICS_SAME_AS_IMAGE, IDC_SIMULATION_PROFILE, IDC_MATCH_PAPER_COLOR, IDC_CMYK_GRAY_TREATMENT, 0};
const int kRo124[] = {IDC_IMAGE_GROUP, IDC_RGB_SOURCE_LABEL, IDC_RGB_SOURCE, IDC_IMAGE_COLOR_MATCHING_LABEL, IDC_IMAGE_COLOR_MATCHING, IDC_IMAGE_HALFTONE_LABEL, IDC_IMAGE_HALFTONE, IDC_TEXT_GROUP, IDC_TEXT_RGB_SOURCE_LABEL, IDC_TEXT_RGB_SOURCE, IDC_TEXT_COLOR_MATCHING_LABEL, IDC_TEXT_COLOR_MATCHING, IDC_TEXT_GRAY_TREATMENT_LABEL, IDC_TEXT_GRAY_TREATMENT,
                      IDC_HALFTONE_LABEL, IDC_TEXT_HALFTONE, IDC_GRAPHICS_GROUP, IDC_GRAPHICS_SAME_AS_IMAGE, IDC_GRAPHICS_SAME_AS_TEXT, IDC_SIMULATION_GROUP, IDC_SIMULATION_PROFILE_LABEL, IDC_SIMULATION_PROFILE, IDC_MATCH_PAPER_COLOR, IDC_CMYK_GRAY_TREATMENT_LABEL, IDC_CMYK_GRAY_TREATMENT, IDC_MANAGE_PROFILES, IDC_DOWNLOAD_MANAGER, IDC_DEFAULT, 0};
const int kFill2507[] = {IDC_RGB_SOURCE, IDC_IMAGE_COLOR_MATCHING, IDC_IMAGE_GRAY_TREATMENT, IDC_IMAGE_HALFTONE, IDC_TEXT_RGB_SOURCE, IDC_TEXT_COLOR_MATCHING, IDC_TEXT_GRAY_TREATMENT, IDC_TEXT_HALFTONE, IDC_SIMULATION_PROFILE, IDC_CMYK_GRAY_TREATMENT, 0};
const int kSel2507[] = {IDC_RGB_SOURCE, IDC_IMAGE_COLOR_MATCHING, IDC_IMAGE_GRAY_TREATMENT, IDC_IMAGE_HALFTONE, IDC_TEXT_RGB_SOURCE, IDC_TEXT_COLOR_MATCHING, IDC_TEXT_GRAY_TREATMENT, IDC_TEXT_HALFTONE, IDC_GRAPHICS_SAME_AS_IMAGE, IDC_SIMULATION_PROFILE, IDC_MATCH_PAPER_COLOR, IDC_CMYK_GRAY_TREATMENT, 0};
const int kRo2507[] = {IDC_IMAGE_GROUP, IDC_RGB_SOURCE_LABEL, IDC_RGB_SOURCE, IDC_IMAGE_COLOR_MATCHING_LABEL, IDC_IMAGE_COLOR_MATCHING, IDC_IMAGE_GRAY_TREATMENT_LABEL, IDC_IMAGE_GRAY_TREATMENT, IDC_IMAGE_HALFTONE_LABEL, IDC_IMAGE_HALFTONE, IDC_TEXT_GROUP, IDC_TEXT_RGB_SOURCE_LABEL, IDC_TEXT_RGB_SOURCE, IDC_TEXT_COLOR_MATCHING_LABEL, IDC_TEXT_COLOR_MATCHING, IDC_TEXT_GRAY_TREATMENT_LABEL,
                       IDC_TEXT_GRAY_TREATMENT, IDC_HALFTONE_LABEL, IDC_TEXT_HALFTONE, IDC_GRAPHICS_GROUP, IDC_GRAPHICS_SAME_AS_IMAGE, IDC_GRAPHICS_SAME_AS_TEXT, IDC_SIMULATION_GROUP, IDC_SIMULATION_PROFILE_LABEL, IDC_SIMULATION_PROFILE, IDC_MATCH_PAPER_COLOR, IDC_CMYK_GRAY_TREATMENT_LABEL, IDC_CMYK_GRAY_TREATMENT, IDC_MANAGE_PROFILES, IDC_DOWNLOAD_MANAGER, IDC_DEFAULT, 0};
const int kFill128[] = {IDC_RGB_SOURCE, IDC_IMAGE_COLOR_MATCHING, IDC_IMAGE_GRAY_TREATMENT, IDC_IMAGE_DESTINATION_PROFILE, IDC_IMAGE_HALFTONE, IDC_TEXT_RGB_SOURCE, IDC_TEXT_COLOR_MATCHING, IDC_TEXT_GRAY_TREATMENT, IDC_TEXT_DESTINATION_PROFILE, IDC_TEXT_HALFTONE, IDC_GRAPHICS_RGB_SOURCE, IDC_GRAPHICS_COLOR_MATCHING, IDC_GRAPHICS_GRAY_TREATMENT, IDC_GRAPHICS_DESTINATION_PROFILE, IDC_GRAPHICS_HALFTONE,
                        IDC_SIMULATION_PROFILE, IDC_CMYK_GRAY_TREATMENT, 0};
// Longer than kFill128 by the paper-colour check box, which has a state to select and store but no
// rows to fill.
const int kSel128[] = {IDC_RGB_SOURCE, IDC_IMAGE_COLOR_MATCHING, IDC_IMAGE_GRAY_TREATMENT, IDC_IMAGE_DESTINATION_PROFILE, IDC_IMAGE_HALFTONE, IDC_TEXT_RGB_SOURCE, IDC_TEXT_COLOR_MATCHING, IDC_TEXT_GRAY_TREATMENT, IDC_TEXT_DESTINATION_PROFILE, IDC_TEXT_HALFTONE, IDC_GRAPHICS_RGB_SOURCE, IDC_GRAPHICS_COLOR_MATCHING, IDC_GRAPHICS_GRAY_TREATMENT, IDC_GRAPHICS_DESTINATION_PROFILE, IDC_GRAPHICS_HALFTONE,
                       IDC_SIMULATION_PROFILE, IDC_MATCH_PAPER_COLOR, IDC_CMYK_GRAY_TREATMENT, 0};
// kSel128 with the three edge boxes. They are not among the combo boxes, so the member keeps
// kFill128 for filling.
const int kSel2505[] = {IDC_RGB_SOURCE, IDC_IMAGE_COLOR_MATCHING, IDC_IMAGE_GRAY_TREATMENT, IDC_IMAGE_DESTINATION_PROFILE, IDC_IMAGE_HALFTONE, IDC_EDGE_ENHANCEMENT, IDC_TEXT_RGB_SOURCE, IDC_TEXT_COLOR_MATCHING, IDC_TEXT_GRAY_TREATMENT, IDC_TEXT_DESTINATION_PROFILE, IDC_TEXT_HALFTONE, IDC_TEXT_EDGE_ENHANCEMENT,
                        IDC_GRAPHICS_RGB_SOURCE, IDC_GRAPHICS_COLOR_MATCHING, IDC_GRAPHICS_GRAY_TREATMENT, IDC_GRAPHICS_DESTINATION_PROFILE, IDC_GRAPHICS_HALFTONE, IDC_GRAPHICS_EDGE_ENHANCEMENT, IDC_SIMULATION_PROFILE, IDC_MATCH_PAPER_COLOR, IDC_CMYK_GRAY_TREATMENT, 0};
const int kRo128[] = {IDC_IMAGE_GROUP, IDC_RGB_SOURCE_LABEL, IDC_RGB_SOURCE, IDC_IMAGE_COLOR_MATCHING_LABEL, IDC_IMAGE_COLOR_MATCHING, IDC_IMAGE_GRAY_TREATMENT_LABEL, IDC_IMAGE_GRAY_TREATMENT, IDC_IMAGE_DESTINATION_PROFILE_LABEL, IDC_IMAGE_DESTINATION_PROFILE, IDC_IMAGE_HALFTONE_LABEL, IDC_IMAGE_HALFTONE, IDC_TEXT_GROUP, IDC_TEXT_RGB_SOURCE_LABEL, IDC_TEXT_RGB_SOURCE,
                      IDC_TEXT_COLOR_MATCHING_LABEL, IDC_TEXT_COLOR_MATCHING, IDC_TEXT_GRAY_TREATMENT_LABEL, IDC_TEXT_GRAY_TREATMENT, IDC_TEXT_DESTINATION_PROFILE_LABEL, IDC_TEXT_DESTINATION_PROFILE, IDC_HALFTONE_LABEL, IDC_TEXT_HALFTONE, IDC_GRAPHICS_GROUP, IDC_GRAPHICS_RGB_SOURCE_LABEL, IDC_GRAPHICS_RGB_SOURCE, IDC_GRAPHICS_COLOR_MATCHING_LABEL, IDC_GRAPHICS_COLOR_MATCHING, IDC_GRAPHICS_GRAY_TREATMENT_LABEL,
                      IDC_GRAPHICS_GRAY_TREATMENT, IDC_GRAPHICS_DESTINATION_PROFILE_LABEL, IDC_GRAPHICS_DESTINATION_PROFILE, IDC_GRAPHICS_HALFTONE_LABEL, IDC_GRAPHICS_HALFTONE, IDC_SIMULATION_GROUP, IDC_SIMULATION_PROFILE_LABEL, IDC_SIMULATION_PROFILE, IDC_MATCH_PAPER_COLOR, IDC_CMYK_GRAY_TREATMENT_LABEL, IDC_CMYK_GRAY_TREATMENT, IDC_DOWNLOAD_MANAGER, IDC_MANAGE_PROFILES, IDC_DEFAULT, 0};
const int kRo2505[] = {IDC_IMAGE_GROUP, IDC_RGB_SOURCE_LABEL, IDC_RGB_SOURCE, IDC_IMAGE_COLOR_MATCHING_LABEL, IDC_IMAGE_COLOR_MATCHING, IDC_IMAGE_GRAY_TREATMENT_LABEL, IDC_IMAGE_GRAY_TREATMENT, IDC_IMAGE_DESTINATION_PROFILE_LABEL, IDC_IMAGE_DESTINATION_PROFILE, IDC_IMAGE_HALFTONE_LABEL, IDC_IMAGE_HALFTONE, IDC_EDGE_ENHANCEMENT, IDC_TEXT_GROUP, IDC_TEXT_RGB_SOURCE_LABEL, IDC_TEXT_RGB_SOURCE,
                       IDC_TEXT_COLOR_MATCHING_LABEL, IDC_TEXT_COLOR_MATCHING, IDC_TEXT_GRAY_TREATMENT_LABEL, IDC_TEXT_GRAY_TREATMENT, IDC_TEXT_DESTINATION_PROFILE_LABEL, IDC_TEXT_DESTINATION_PROFILE, IDC_HALFTONE_LABEL, IDC_TEXT_HALFTONE, IDC_TEXT_EDGE_ENHANCEMENT, IDC_GRAPHICS_GROUP, IDC_GRAPHICS_RGB_SOURCE_LABEL, IDC_GRAPHICS_RGB_SOURCE, IDC_GRAPHICS_COLOR_MATCHING_LABEL, IDC_GRAPHICS_COLOR_MATCHING, IDC_GRAPHICS_GRAY_TREATMENT_LABEL,
                       IDC_GRAPHICS_GRAY_TREATMENT, IDC_GRAPHICS_DESTINATION_PROFILE_LABEL, IDC_GRAPHICS_DESTINATION_PROFILE, IDC_GRAPHICS_HALFTONE_LABEL, IDC_GRAPHICS_HALFTONE, IDC_GRAPHICS_EDGE_ENHANCEMENT, IDC_SIMULATION_GROUP, IDC_SIMULATION_PROFILE_LABEL, IDC_SIMULATION_PROFILE, IDC_MATCH_PAPER_COLOR, IDC_CMYK_GRAY_TREATMENT_LABEL, IDC_CMYK_GRAY_TREATMENT, IDC_DOWNLOAD_MANAGER, IDC_MANAGE_PROFILES, IDC_DEFAULT, 0};

// ColorSettingProcOf picks rows by position, so a row inserted before the end shifts every later
// one and the switch there has to follow.
const Member kMembers[] = {
    // template, hint, help, profiles, fill, select, default, activate, refresh msg, radio on refresh, edge handled, read-only
    {122, 122, 6610, true, kFill122, kSel122, kDef122, A_REFILL, true, true, true, kRo122},
    {123, 123, 6621, false, kFill123, kSel123, kDef123, A_RESELECT, false, false, true, kRo123a},
    {123, 123, 6600, false, kFill123, kSel123, kDef123, A_RESELECT, false, false, true, kRo123b},
    {124, 124, 6630, true, kFill124, kSel124, kDef124, A_REFILL, true, true, true, kRo124},
    {125, 125, 6620, false, kFill125, kSel125, kDef125, A_RESELECT, false, false, true, kRo125},
    {128, 128, 6631, true, kFill128, kSel128, kDef128, A_REFILL, true, false, true, kRo128},
    {2505, 128, 6633, true, kFill128, kSel2505, kDef2505, A_NONE, true, false, false, kRo2505},
    {2506, 123, 6632, false, kFill2506, kSel2506, kDef2506, A_NONE, false, false, true, kRo2506},
    {2507, 124, 6630, true, kFill2507, kSel2507, kDef124, A_REFILL, true, true, true, kRo2507},
    {2508, 125, 6620, false, kFill2508, kSel2508, kDef125, A_RESELECT, false, false, true, kRo2508},
    {2529, 125, 6636, false, kFill2529, kFill2529, kDef2529, A_RESELECT_HALFTONES, false, false, true, kRo2529},
    {2530, 125, 6636, false, kFill2529, kFill2529, kDef2529, A_RESELECT_HALFTONES, false, false, true, kRo2529},
};

// Counts up to the first empty keyword; a null table has no rows. Select and Store take this count
// as the combo row where the profiles begin.
int Rows(const OPTROW144 *table)
{
    int n = 0;
    for (; table && table[n].szKeyword[0]; n++)
        ;
    return n;
}

bool Has(const int *ids, int id)
{
    // The list ends at 0, so 0 itself is never found.
    for (; *ids; ids++)
        if (*ids == id)
            return true;
    return false;
}

// ---- the module's state of an open dialog, on the dialog's window -------------

struct OpenState {
    // Created before the first constraint check, which takes it as an argument; null when the
    // library offers no such function.
    HWND hTool;
    // Null when PDUIPROC could not be bound. Changes are then stored without any check.
    PFN_DoConstraints pfnDoConstraints;
    PFN_DispHintControl pfnDispHint;
    LONG nHintId;
    PduiprocApi ui;  // holds the load of PDUIPROC
    // Bound from the module that ui has loaded, so its pointers are valid only until ui is freed.
    PduiprocConstraintApi cons;
    // Room for 64 pairs and the closing zero pair.
    DWORD help[2 * 64 + 2];
};

// Null until InitDialog has stored the page context. Windows sends some messages to a dialog
// before that, so the users of this value allow for null.
PAGECTX *CtxOf(HWND hDlg) { return (PAGECTX *)GetWindowLongPtrW(hDlg, DWLP_USER); }

// The core's sheet layout (first byte 0) takes the short RGB-source tables.
bool IsCoreLayout(const PAGECTX *ctx)
{
    return ctx && ctx->lParam && *(const BYTE *)ctx->lParam == 0;
}

const OPTROW144 *TableOf(const Role *r, const PAGECTX *ctx)
{
    // Three sources, tried in order: the destination table of an object, nothing for controls
    // without a list, and the colour lists, which the core layout replaces by short ones for RGB
    // sources.
    DDTABLES *t = DDProcTables();
    if (r->kind == K_DEST && r->list < 0) {
        // Maps the role's object number to its table; at present the two orders are the same.
        static const int kDestIndex[3] = {0, 1, 2};  // text, image, graphics
        return t->Dest[kDestIndex[r->obj]];
    }
    if (r->list < 0)
        return NULL;
    if (r->kind == K_RGB && IsCoreLayout(ctx)) {
        // Indexed by object in the order text, image, graphics, like Role::obj.
        static const int kShort[3] = {DDSHORT_TEXT, DDSHORT_IMG, DDSHORT_GRAPH};
        return t->Short[kShort[r->obj]];
    }
    return t->Colour[r->list];
}

// One of the sheet's three profile lists (0 RGB sources, 1 simulation,
// 2 destinations); *pCount its number of entries.
const PROFINFO *ProfileList(const PAGECTX *ctx, int which, LONG *pCount)
{
    *pCount = 0;
    SHEETWORK *w = ctx ? GetPageWork(ctx) : NULL;
    if (!w)
        return NULL;
    BYTE *p = which == 0 ? w->pRgbProfiles : which == 1 ? w->pSimProfiles : w->pDestProfiles;
    LONG n = which == 0 ? w->nRgbProfiles : which == 1 ? w->nSimProfiles : w->nDestProfiles;
    // A pointer without entries and a count without a pointer are both treated as no list, so a
    // caller that gets a pointer has at least one entry.
    if (!p || n <= 0)
        return NULL;
    *pCount = n;
    return (const PROFINFO *)p;
}

const PROFINFO *ProfileAt(const PAGECTX *ctx, int which, LONG i)
{
    // The index comes from combo data or a row number less its base. It is checked against the
    // current list, which may be shorter than when the combo box was filled.
    LONG n;
    const PROFINFO *list = ProfileList(ctx, which, &n);
    return list && i >= 0 && i < n ? &list[i] : NULL;
}

// ---- fields --------------------------------------------------------------------

BYTE *FieldPtr(OEMDEV *oem, size_t ofs) { return (BYTE *)oem + ofs; }

LONG GetField(OEMDEV *oem, const Role *r)
{
    // One byte gives 0 to 255; the two-byte case below keeps its sign.
    if (r->width == 1)
        return *FieldPtr(oem, r->field);
    SHORT v;
    // Copied bytewise, so the offset need not be aligned for a SHORT.
    memcpy(&v, FieldPtr(oem, r->field), 2);
    return v;
}

void SetField(OEMDEV *oem, const Role *r, LONG v)
{
    // The value is cut to the field's width; a profile number of 256 or more needs a two-byte
    // field.
    if (r->width == 1) {
        *FieldPtr(oem, r->field) = (BYTE)v;
        return;
    }
    SHORT s = (SHORT)v;
    memcpy(FieldPtr(oem, r->field), &s, 2);
}

void SetProf(OEMDEV *oem, size_t ofs, const PROFINFO *p)
{
    // Without a profile the record is zeroed, so a profile chosen earlier cannot stay behind
    // beside a new value.
    if (p)
        memcpy(FieldPtr(oem, ofs), p, sizeof(PROFINFO));
    else
        memset(FieldPtr(oem, ofs), 0, sizeof(PROFINFO));
}

// A zero record with the display text of the table row of id as its name.
void SetProfName(OEMDEV *oem, size_t ofs, const OPTROW144 *table, LONG id)
{
    // Cleared first, so an id without a table row leaves a zero record and not the old name.
    SetProf(oem, ofs, NULL);
    for (const OPTROW144 *row = table; row && row->szKeyword[0]; row++)
        if (row->nId == id) {
            PROFINFO p = {};
            // 40 characters are copied and the 41st is set to zero, which ends the name even when
            // the row's text fills all 40.
            memcpy(p.szProfileName, row->szName, 40 * sizeof(WCHAR));
            p.szProfileName[40] = 0;
            SetProf(oem, ofs, &p);
            return;
        }
}

// ---- combo helpers ---------------------------------------------------------------

int FindData(HWND hCombo, LONG data)
{
    // The search goes by item data, not by text. -1 means not found; an empty or failed combo box
    // gives it too, because the loop does not run.
    int n = (int)SendMessageW(hCombo, CB_GETCOUNT, 0, 0);
    for (int i = 0; i < n; i++)
        if ((LONG)SendMessageW(hCombo, CB_GETITEMDATA, (WPARAM)i, 0) == data)
            return i;
    return -1;
}

void AddEntry(HWND hCombo, LPCWSTR text, LONG data)
{
    // The data is attached at the index the control returns, which in a sorted list need not be
    // the end. A negative index is a failed insertion and gets no data.
    LRESULT i = SendMessageW(hCombo, CB_ADDSTRING, 0, (LPARAM)text);
    if (i >= 0)
        SendMessageW(hCombo, CB_SETITEMDATA, (WPARAM)i, (LPARAM)data);
}

void AddProfiles(HWND hCombo, const PAGECTX *ctx, int which, LONG base)
{
    LONG n;
    // Entry i gets base + i as its data, so the third simulation profile (i = 2, base 128) is
    // stored as 130. Store and EntryOf subtract the same bases again.
    const PROFINFO *list = ProfileList(ctx, which, &n);
    for (LONG i = 0; list && i < n; i++) {
        WCHAR text[200];
        FormatProfileDispName(&list[i], text, 200);
        AddEntry(hCombo, text, base + i);
    }
}

// ---- the engine ---------------------------------------------------------------------

class Engine {
public:
    // An engine is built for each message and keeps nothing between them; what must last is in
    // OpenState. The context is read from the window, so DWLP_USER must be set before.
    Engine(const Member &m, HWND hDlg) : m_(m), h_(hDlg), ctx_(CtxOf(hDlg)), oem_(GetPageOEMDev(ctx_)) {}

    void Fill(int id)
    {
        // An id without a role, or a control this template does not have, is passed over.
        const Role *r = RoleOf(id);
        HWND c = GetDlgItem(h_, id);
        if (!r || !c)
            return;
        // Emptied first, so that filling again on activation or refresh does not double the rows.
        // This also drops the selection, so a Select has to follow.
        SendMessageW(c, CB_RESETCONTENT, 0, 0);
        for (const OPTROW144 *row = TableOf(r, ctx_); row && row->szKeyword[0]; row++)
            AddEntry(c, row->szName, row->nId);
        if (!m_.bProfiles)
            return;
        // The core layout gets its short table alone. Elsewhere profiles follow the table rows,
        // numbered from 256 for RGB sources and from 128 for simulation and destination.
        if (r->kind == K_RGB && ctx_ && !IsCoreLayout(ctx_))
            AddProfiles(c, ctx_, 0, 256);
        else if (r->kind == K_SIM)
            AddProfiles(c, ctx_, 1, 128);
        else if (r->kind == K_DEST)
            AddProfiles(c, ctx_, 2, 128);
    }
    void FillAll()
    {
        for (const int *p = m_.pFill; *p; p++)
            Fill(*p);
    }

    // Row i of a combo, or the first row, stored in the record, when the
    // list has no such row.
    void SelectRowOrFirst(int id, HWND c, int i)
    {
        // A search result of -1 also takes the second branch.
        if (i >= 0 && i < (int)SendMessageW(c, CB_GETCOUNT, 0, 0)) {
            SendMessageW(c, CB_SETCURSEL, (WPARAM)i, 0);
        } else {
            SendMessageW(c, CB_SETCURSEL, 0, 0);
            // Stored at once, so the record agrees with the row now shown. If the combo box is
            // empty the selection fails too, and Store then changes nothing.
            Store(id);
        }
    }

    void Select(int id)
    {
        const Role *r = RoleOf(id);
        HWND c = GetDlgItem(h_, id);
        // Nothing can be shown without a record. The messages sent below cause no CBN_SELENDOK or
        // BN_CLICKED, so selecting does not run Change.
        if (!r || !c || !oem_)
            return;
        LONG v = GetField(oem_, r);
        switch (r->kind) {
        case K_PLAIN:
            // A value without a row gives -1, which clears the selection and leaves the record as
            // it is. The other combo kinds fall back to the first row and store that.
            SendMessageW(c, CB_SETCURSEL, (WPARAM)FindData(c, v), 0);
            break;
        case K_COMMONRGB:
        case K_RGB:
        case K_CMYK:
            SelectRowOrFirst(id, c, FindData(c, v));
            break;
        case K_SIM: {
            int i = FindData(c, v);
            // The profiles stand after the built-in rows the list holds.
            if (i < 0) {
                // The number is not in the list, so the profile is looked up by the name in its
                // record. With 3 built-in rows, a profile found at index 1 stands at row 4.
                i = FindByName(1, r->prof);
                if (i >= 0)
                    i += Rows(TableOf(r, ctx_));
            }
            SelectRowOrFirst(id, c, i);
            break;
        }
        case K_DEST: {
            // Store writes 128 for every destination profile, so the number cannot tell which one
            // it was; only the name in the record can. 0 is always the first row.
            int i = v == 0 ? 0 : FindByName(2, r->prof);
            if (v != 0 && i >= 0)
                i += Rows(TableOf(r, ctx_));
            // A profile no longer in the list arrives here as -1 and is replaced by the first row.
            SelectRowOrFirst(id, c, i);
            break;
        }
        case K_CHECK:
            CheckDlgButton(h_, id, v ? BST_CHECKED : BST_UNCHECKED);
            break;
        case K_RADIO:
            // Only the value 1 means same as image; every other value checks the text button. One
            // of the two is checked in each case.
            CheckDlgButton(h_, IDC_GRAPHICS_SAME_AS_IMAGE, v == 1 ? BST_CHECKED : BST_UNCHECKED);
            CheckDlgButton(h_, IDC_GRAPHICS_SAME_AS_TEXT, v == 1 ? BST_UNCHECKED : BST_CHECKED);
            break;
        }
    }
    void SelectAll()
    {
        for (const int *p = m_.pSelect; *p; p++)
            Select(*p);
    }

    // Writes the control into the live record.  A combo box without a
    // selection keeps the field as it is.
    void Store(int id)
    {
        const Role *r = RoleOf(id);
        HWND c = GetDlgItem(h_, id);
        if (!r || !c || !oem_)
            return;
        if (r->kind == K_CHECK) {
            // A box in the undetermined state also counts as 0.
            SetField(oem_, r, IsDlgButtonChecked(h_, id) == BST_CHECKED ? 1 : 0);
            return;
        }
        if (r->kind == K_RADIO) {
            StoreRadio();
            return;
        }
        LRESULT sel = SendMessageW(c, CB_GETCURSEL, 0, 0);
        // CB_GETCURSEL gives -1 when nothing is selected.
        if (sel < 0)
            return;
        LONG data = (LONG)SendMessageW(c, CB_GETITEMDATA, (WPARAM)sel, 0);
        switch (r->kind) {
        case K_RGB:
            SetField(oem_, r, data);
            // Members without profiles leave the record beside the field untouched.
            if (m_.bProfiles)
                StoreRgbProf(r->prof, data, TableOf(r, ctx_));
            break;
        case K_SIM:
            SetField(oem_, r, data);
            // Data from 128 on is a profile, so 130 is entry 2. Below that it is a table id, whose
            // text becomes the name in the record.
            if (data > 127)
                SetProf(oem_, r->prof, ProfileAt(ctx_, 1, data - 128));
            else
                SetProfName(oem_, r->prof, TableOf(r, ctx_), data);
            break;
        case K_DEST: {
            // Entries after the built-in ones name profiles; an index the
            // profile list does not hold stores the automatic choice.
            int builtin = Rows(TableOf(r, ctx_));
            // The row number decides here, not the item data. With 2 built-in rows, row 3 is
            // profile 1 and stores 128 with its record, while row 1 stores 0 and a zero record.
            const PROFINFO *p = sel >= builtin ? ProfileAt(ctx_, 2, (LONG)sel - builtin) : NULL;
            SetField(oem_, r, p ? 128 : 0);
            SetProf(oem_, r->prof, p);
            break;
        }
        default:
            SetField(oem_, r, data);
            break;
        }
    }
    void StoreAll()
    {
        // Runs at OK even though each change has been stored already. It walks the same list as
        // SelectAll, so what was shown is what is written.
        for (const int *p = m_.pSelect; *p; p++)
            Store(*p);
    }

    // The graphics fields follow the image (IDC_GRAPHICS_SAME_AS_IMAGE) or the text controls.
    void StoreRadio()
    {
        // The values come from the controls, not from the record, so the source combo boxes must
        // be filled and selected before this runs.
        BOOL asImage = IsDlgButtonChecked(h_, IDC_GRAPHICS_SAME_AS_IMAGE) == BST_CHECKED;
        SetField(oem_, RoleOf(IDC_GRAPHICS_SAME_AS_IMAGE), asImage ? 1 : 0);
        int rgb = asImage ? 1504 : 1509;
        // In the order of the ColorGraphics bytes: matching, halftone, gray. Another order here
        // would put the values into the wrong bytes.
        const int src[3] = {asImage ? IDC_IMAGE_COLOR_MATCHING : IDC_TEXT_COLOR_MATCHING, asImage ? IDC_IMAGE_HALFTONE : IDC_TEXT_HALFTONE, asImage ? IDC_IMAGE_GRAY_TREATMENT : IDC_TEXT_GRAY_TREATMENT};
        BYTE *g = FieldPtr(oem_, kGraph);
        for (int k = 0; k < 3; k++)
            g[k] = (BYTE)SelectedData(src[k]);
        // Where the filling list does not hold id 1504, nGraphicsRGBColor and its profile record
        // stay as they are.
        if (Has(m_.pFill, 1504)) {
            LONG v = SelectedData(rgb);
            SetField(oem_, RoleOf(IDC_GRAPHICS_RGB_SOURCE), v);
            if (m_.bProfiles)
                StoreRgbProf(OFS(GraphRGBSc), v, TableOf(RoleOf(IDC_GRAPHICS_RGB_SOURCE), ctx_));
        }
    }

    // A change of control id: kept field, store, constraint check, hint.
    void Change(int id)
    {
        const Role *r = RoleOf(id);
        if (!r || !oem_)
            return;
        // The old value is read before Store overwrites it, and the profile record with it,
        // because for some kinds Store writes both.
        LONG kept = GetField(oem_, r);
        PROFINFO keptProf = {};
        if (r->prof)
            memcpy(&keptProf, FieldPtr(oem_, r->prof), sizeof keptProf);
        Store(id);
        const OpenState *st = GetDlgState<OpenState>(h_);
        if (st && st->pfnDoConstraints) {
            // The check is called after the store, with the new value already in the live record.
            LONG res = st->pfnDoConstraints(0, h_, st->hTool, id, -1);
            if (IsConstraintUndone(res)) {
                // An undone change puts back field and profile record, then selects the control
                // again so that the dialog shows the old value.
                SetField(oem_, r, kept);
                if (r->prof)
                    memcpy(FieldPtr(oem_, r->prof), &keptProf, sizeof keptProf);
                Select(id);
            }
        }
        // The hint is renewed whether the change was kept or undone.
        Hint();
    }

    void Hint()
    {
        const OpenState *st = GetDlgState<OpenState>(h_);
        if (st && st->pfnDispHint)
            st->pfnDispHint(h_, (struct _PAGECTX *)ctx_, st->nHintId);
    }
    void CheckAll()
    {
        const OpenState *st = GetDlgState<OpenState>(h_);
        // Control id 0 takes the place of the changed control when no single one is meant.
        // Default, which copies many fields at once, ends in this call.
        if (st && st->pfnDoConstraints)
            st->pfnDoConstraints(0, h_, st->hTool, 0, -1);
        Hint();
    }

    void Default()
    {
        OEMDEV *def = GetDefaultOEMDev(ctx_);
        FocusItem(IDC_DEFAULT);
        // Only the member's own fields are copied, so settings of the record that belong to other
        // dialogs keep their values.
        if (def && oem_)
            for (const FieldSpan *s = m_.pDefault; s->size; s++)
                memcpy(FieldPtr(oem_, s->ofs), FieldPtr(def, s->ofs), s->size);
        // The check comes before the selection, so the controls show the record as the check left
        // it.
        CheckAll();
        SelectAll();
    }

    OEMDEV *Oem() const { return oem_; }
    PAGECTX *Ctx() const { return ctx_; }

    // The text and icon of a combo entry.
    bool EntryOf(int id, LONG data, WCHAR *text, int cch, UINT *pIcon)
    {
        const Role *r = RoleOf(id);
        *pIcon = 0;
        // The text is emptied before the first exit, so cch must be at least 1.
        text[0] = 0;
        if (!r)
            return false;
        for (const OPTROW144 *row = TableOf(r, ctx_); row && row->szKeyword[0]; row++)
            if (row->nId == data) {
                // Only rows marked unavailable carry an icon; for the others and for profiles it
                // stays 0.
                if (row->nUnavailable)
                    *pIcon = row->wMarker;
                // Copies the smaller of the row's text field and the caller's buffer, so neither
                // is overrun; the last character is then set to zero.
                memcpy(text, row->szName, sizeof row->szName < (size_t)cch * sizeof(WCHAR) ? sizeof row->szName
                                                                                             : (size_t)cch * sizeof(WCHAR));
                text[cch - 1] = 0;
                return true;
            }
        // No table row has this number, so it is taken as a profile. For an RGB source 258 is
        // entry 2; a number past the current list finds nothing and returns false.
        const PROFINFO *p = NULL;
        if (r->kind == K_RGB && data >= 256)
            p = ProfileAt(ctx_, 0, data - 256);
        else if (r->kind == K_SIM && data >= 128)
            p = ProfileAt(ctx_, 1, data - 128);
        else if (r->kind == K_DEST && data >= 128)
            p = ProfileAt(ctx_, 2, data - 128);
        if (!p)
            return false;
        FormatProfileDispName(p, text, cch);
        return true;
    }

private:
    LONG SelectedData(int id)
    {
        // A control the template does not have and a combo box without a selection both count as
        // 0, so StoreRadio writes 0 for them.
        HWND c = GetDlgItem(h_, id);
        if (!c)
            return 0;
        LRESULT sel = SendMessageW(c, CB_GETCURSEL, 0, 0);
        return sel < 0 ? 0 : (LONG)SendMessageW(c, CB_GETITEMDATA, (WPARAM)sel, 0);
    }
    void StoreRgbProf(size_t ofs, LONG v, const OPTROW144 *table)
    {
        // Profile numbers of RGB sources start at 256, the base used by Fill. Below that the
        // number is a table id and only its display text is recorded.
        if (v >= 256)
            SetProf(oem_, ofs, ProfileAt(ctx_, 0, v - 256));
        else
            SetProfName(oem_, ofs, table, v);
    }
    int FindByName(int which, size_t ofs)
    {
        LONG n;
        // The comparison uses the download name, not the profile name that SetProfName fills in.
        const PROFINFO *list = ProfileList(ctx_, which, &n);
        const PROFINFO *cur = (const PROFINFO *)FieldPtr(oem_, ofs);
        WCHAR want[41];
        memcpy(want, cur->szDownloadName, sizeof want);
        // Both names are copied into local buffers and ended by force after 40 characters, so a
        // record without a terminator is not read past its field.
        want[40] = 0;
        for (LONG i = 0; list && i < n; i++) {
            WCHAR name[41];
            memcpy(name, list[i].szDownloadName, sizeof name);
            name[40] = 0;
            // Letter case is ignored, and the first entry of that name is taken.
            if (lstrcmpiW(name, want) == 0)
                return (int)i;
        }
        return -1;
    }
    void FocusItem(int id)
    {
        // WM_NEXTDLGCTL lets the dialog manager move the focus, so the default-button border
        // follows it; SetFocus alone would not do that.
        if (HWND c = GetDlgItem(h_, id))
            SendMessageW(h_, WM_NEXTDLGCTL, (WPARAM)c, TRUE);
    }

    const Member &m_;
    HWND h_;
    PAGECTX *ctx_;
    OEMDEV *oem_;
};

// The help table of the open dialog: one pair per control of its template
// that has a context, in template order.
struct HelpCollect {
    DWORD *out;
    // n counts DWORDs, not pairs, so it grows by two for each control.
    int n, cap;
};
BOOL CALLBACK CollectHelp(HWND hChild, LPARAM l)
{
    HelpCollect *hc = (HelpCollect *)l;
    int id = GetDlgCtrlID(hChild);
    for (const auto &p : kHelpCtx)
        if ((int)p[0] == id && hc->n + 2 < hc->cap) {
            hc->out[hc->n++] = p[0];
            hc->out[hc->n++] = p[1];
            break;
        }
    // TRUE keeps the enumeration going; a control without a help entry is just skipped.
    return TRUE;
}

void BuildHelpTable(HWND hDlg, OpenState &st)
{
    HelpCollect hc = {st.help, 0, (int)(sizeof st.help / sizeof st.help[0])};
    EnumChildWindows(hDlg, CollectHelp, (LPARAM)&hc);
    // WinHelp-style id tables end with a zero pair, and CollectHelp has left room for it.
    st.help[hc.n] = st.help[hc.n + 1] = 0;
}

void ReleaseUiProc(HWND hDlg)
{
    OpenState *st = GetDlgState<OpenState>(hDlg);
    if (!st)
        return;
    // Freed before the state is cleared, since the clearing wipes the handle. Afterwards the
    // function pointers are null, and later calls skip the checks and hints.
    PdIfaceFree(&st->ui);
    *st = OpenState{};
}

INT_PTR InitDialog(const Member &m, HWND hDlg, LPARAM lParam)
{
    // Comes first because each Engine built below reads its context from this slot.
    SetWindowLongPtrW(hDlg, DWLP_USER, lParam);
    // If the window already has state, its library is let go before the new binding overwrites the
    // handle.
    ReleaseUiProc(hDlg);
    OpenState *pst = GetDlgState<OpenState>(hDlg);
    if (!pst)
        pst = NewDlgState<OpenState>(hDlg);
    // Without the state block nothing is filled and the dialog comes up empty.
    if (!pst)
        return 0;
    OpenState &st = *pst;
    st.nHintId = m.nHintId;
    PAGECTX *ctx = (PAGECTX *)lParam;
    // The dialog also works when this fails: lists, selection and storing go on, only replaced
    // texts, constraints and hints are left out.
    if (PdIfaceBind(&st.ui, PdModuleHandle())) {
        PdIfaceBindLoaded(&st.cons, st.ui.hModule);
        DDTABLES *t = DDProcTables();
        if (st.ui.ReplaceDlgDispStringCmnItem)
            st.ui.ReplaceDlgDispStringCmnItem(hDlg, (const struct tagCTRLTEXTTABLE *)t->CtrlText[DDCTRL_PROPERTY0]);
        if (st.ui.ReplaceDlgDispString)
            st.ui.ReplaceDlgDispString(hDlg, (const struct tagCTRLTEXTTABLE *)t->CtrlText[DDCTRL_COLORSETTING]);
        // The tool window precedes the first constraint check, because its handle is an argument
        // of it.
        if (st.cons.CreateToolWnd)
            st.hTool = st.cons.CreateToolWnd(hDlg);
        if (st.cons.StoreStopIconRectExp)
            st.cons.StoreStopIconRectExp(hDlg);
        st.pfnDoConstraints = st.cons.DoConstraints;
        // Checked before the controls are set, so SelectAll shows the record as the check left it.
        if (st.pfnDoConstraints)
            st.pfnDoConstraints(0, hDlg, st.hTool, 0, -1);
        st.pfnDispHint = st.cons.DispHintControl;
        if (st.pfnDispHint)
            st.pfnDispHint(hDlg, (struct _PAGECTX *)ctx, st.nHintId);
    }
    Engine e(m, hDlg);
    // Filling must precede selecting, because a value is found only among the rows present.
    e.FillAll();
    e.SelectAll();
    // The button is disabled only on a definite no. When the function is not bound the button is
    // left alone.
    if (m.bProfiles && st.ui.IsInstalledDLManager && !st.ui.IsInstalledDLManager())
        EnableWindow(GetDlgItem(hDlg, IDC_DOWNLOAD_MANAGER), FALSE);
    // Done after filling and selecting, so a sheet that cannot be edited still shows its current
    // values.
    if (!IsDevDlgEditable(ctx))
        DisableReadOnlyDlgItems(hDlg, m.pReadOnly);
    BuildHelpTable(hDlg, st);
    return 0;
}

void DrawCombo(const Member &m, HWND hDlg, const DRAWITEMSTRUCT *dis)
{
    // An itemID of -1 means that the combo box is empty. There is then no entry to draw, only the
    // focus rectangle below.
    if (dis->itemID != (UINT)-1 && (dis->itemAction & (ODA_DRAWENTIRE | ODA_SELECT))) {
        DrawItemBackground(dis);
        Engine e(m, hDlg);
        WCHAR text[200];
        UINT icon = 0;
        // An entry without text is still drawn, so its background gets painted.
        if (!e.EntryOf((int)dis->CtlID, (LONG)dis->itemData, text, 200, &icon))
            text[0] = 0;
        DrawItemIconText(dis, icon, text);
    }
    // The rectangle is drawn on a focus change, and again after a redraw of a focused item,
    // because the background has just covered it.
    if ((dis->itemAction & ODA_FOCUS) ||
        ((dis->itemState & ODS_FOCUS) && GetFocus() == dis->hwndItem))
        DrawItemFocusRect(dis);
}

// *pbHandled is set only for messages taken here and is not touched for others, so the caller must
// set it to FALSE beforehand.
INT_PTR MemberProc(const Member &m, HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL *pbHandled)
{
    auto handled = [&]() {
        if (pbHandled)
            *pbHandled = TRUE;
    };
    switch (uMsg) {
    case WM_INITDIALOG:
        handled();
        return InitDialog(m, hDlg, lParam);
    case WM_COMMAND: {
        int id = LOWORD(wParam);
        int code = HIWORD(wParam);
        Engine e(m, hDlg);
        switch (id) {
        case IDOK:
            // The controls are read before the dialog is ended, while they still hold their
            // selections.
            e.StoreAll();
            handled();
            EndDialog(hDlg, 1);
            return 0;
        case IDCANCEL: {
            handled();
            // Nothing is put back here, although Change writes into the live record as the user
            // goes. Result 2 is what tells the caller that the dialog was cancelled.
            EndDialog(hDlg, 2);
            return 0;
        }
        case 9:
            DevShowDrvHelp(hDlg, HELP_CONTEXT, m.dwHelp);
            handled();
            return 0;
        case IDC_DEFAULT:
            e.Default();
            handled();
            return 0;
        case IDC_MANAGE_PROFILES:
        case IDC_DOWNLOAD_MANAGER:
            // The host manages profiles and starts the download manager.
            return m.bProfiles ? 1 : 0;
        default:
            break;
        }
        const Role *r = RoleOf(id);
        if (!r || !GetDlgItem(hDlg, id))
            return 0;
        // All kinds but the check box and the radio button are combo boxes.
        bool combo = r->kind != K_CHECK && r->kind != K_RADIO;
        // CBN_SELENDOK comes when a choice is accepted, so moving through an open list does not
        // store or check each row passed.
        if (combo ? code != CBN_SELENDOK : code != BN_CLICKED)
            return 0;
        // With bEdgeHandled off, a click on one of these boxes is not stored or checked at once.
        // The edge boxes are in that member's selecting list, so OK stores them.
        if (!combo && r->kind == K_CHECK && id >= 2509 && id <= 2511 && !m.bEdgeHandled)
            return 0;
        e.Change(id);
        handled();
        return 0;
    }
    case WM_ACTIVATE: {
        // Activation can arrive before WM_INITDIALOG, when there is no context yet.
        if (LOWORD(wParam) == WA_INACTIVE || m.activate == A_NONE || !CtxOf(hDlg))
            return 0;
        Engine e(m, hDlg);
        // The record is checked before the controls are selected from it again.
        e.CheckAll();
        // Filling again takes in the sheet's profile lists as they are now.
        if (m.activate == A_REFILL)
            e.FillAll();
        if (m.activate == A_RESELECT_HALFTONES) {
            e.Select(IDC_IMAGE_HALFTONE);
            e.Select(IDC_TEXT_HALFTONE);
        } else {
            e.SelectAll();
        }
        handled();
        return 0;
    }
    case WM_COLORDLG_REFRESH: {
        if (!m.bRefreshMsg)
            return 0;
        Engine e(m, hDlg);
        // Filling drops the selections, so SelectAll has to come after it.
        e.FillAll();
        e.SelectAll();
        // Last, because StoreRadio reads the combo selections that were just made.
        if (m.bRefreshStoresRadio)
            e.StoreRadio();
        handled();
        return 0;
    }
    case WM_MEASUREITEM: {
        MEASUREITEMSTRUCT *mis = (MEASUREITEMSTRUCT *)lParam;
        // Windows may ask for the height before WM_INITDIALOG, so this uses only the member's
        // table and needs no context or state.
        if (!mis || mis->CtlType != ODT_COMBOBOX || !Has(m.pFill, (int)mis->CtlID))
            return 0;
        mis->itemHeight = 16;
        handled();
        return TRUE;
    }
    case WM_DRAWITEM: {
        const DRAWITEMSTRUCT *dis = (const DRAWITEMSTRUCT *)lParam;
        if (!dis)
            return 0;
        if (dis->CtlType == ODT_BUTTON) {
            const OpenState *st = GetDlgState<OpenState>(hDlg);
            // Without the library the message is left unhandled. The module handle is tested
            // first, since the function pointer means nothing without it.
            if (!st || !st->ui.hModule || !st->cons.ReqDrawStopInfoIconExp)
                return 0;
            st->cons.ReqDrawStopInfoIconExp(hDlg, (LONG)dis->CtlID, dis);
            handled();
            return TRUE;
        }
        if (dis->CtlType != ODT_COMBOBOX || !Has(m.pFill, (int)dis->CtlID))
            return 0;
        DrawCombo(m, hDlg, dis);
        handled();
        return TRUE;
    }
    case WM_HELP: {
        const HELPINFO *hi = (const HELPINFO *)lParam;
        const OpenState *st = GetDlgState<OpenState>(hDlg);
        // The pointer to the help table goes to the help function together with the control's
        // window. Without state no help is shown, but the message still counts as handled.
        if (hi && st)
            DevShowDrvHelp((HWND)hi->hItemHandle, HELP_WM_HELP, (ULONG_PTR)st->help);
        handled();
        return 0;
    }
    case WM_CONTEXTMENU:
        if (const OpenState *st = GetDlgState<OpenState>(hDlg))
            DevShowDrvHelp((HWND)wParam, HELP_CONTEXTMENU, (ULONG_PTR)st->help);
        handled();
        return 0;
    case WM_DESTROY:
        // The library is released while the window still exists. The state block itself remains
        // until WM_NCDESTROY, so messages in between find null functions and not freed memory.
        ReleaseUiProc(hDlg);
        handled();
        return 0;
    case WM_NCDESTROY:
        // The page module sees it too and frees the rest of the window's state.
        DeleteDlgState<OpenState>(hDlg);
        return 0;
    default:
        return 0;
    }
}

// The procedure's signature has no place for the member, so the row number is built into the
// function. Each row used gets its own small procedure.
template <int I> INT_PTR WINAPI ProcOf(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL *pbHandled)
{
    return MemberProc(kMembers[I], hDlg, uMsg, wParam, lParam, pbHandled);
}

}  // namespace

DDDLGPROC ColorSettingProcOf(DDROUTE r)
{
    // The numbers are positions in kMembers: DDROUTE_COLOR_2507 gives ProcOf<8>, the row of
    // template 2507. The two DDROUTE_COLORSETTING routes share template 123 but differ in help
    // page and read-only list. A route outside the family gives null.
    switch (r) {
    case DDROUTE_COLOR_122: return ProcOf<0>;
    case DDROUTE_COLORSETTING_1: return ProcOf<1>;
    case DDROUTE_COLORSETTING_2: return ProcOf<2>;
    case DDROUTE_COLOR_124: return ProcOf<3>;
    case DDROUTE_COLOR_125: return ProcOf<4>;
    case DDROUTE_COLOR_128: return ProcOf<5>;
    case DDROUTE_COLOR_2505: return ProcOf<6>;
    case DDROUTE_COLOR_2506: return ProcOf<7>;
    case DDROUTE_COLOR_2507: return ProcOf<8>;
    case DDROUTE_COLOR_2508: return ProcOf<9>;
    case DDROUTE_COLOR_2529: return ProcOf<10>;
    case DDROUTE_COLOR_2530: return ProcOf<11>;
    default: return nullptr;
    }
}
