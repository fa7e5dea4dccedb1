// The sweep from each control to the job.  On the sample printer and on each
// other model the description makes (tests/support/modelcatalogue.h),
// installed as the spooler installs it, every document page of the printing
// preferences is read as it is shown: each visible combo box, list box,
// check box, radio button, slider and number field with an up-down (a
// control that a check box, radio button or list row of its window enables
// is reached through it), on every tab of a dialog, and the same in each
// dialog a button of the page opens, in the dialogs such a dialog's buttons
// open, and in each dialog a row of a page's list opens (a custom size, an
// ID).  Each row of each list, the other state of each check box and radio
// button and both ends of each number's and slider's range is then chosen as
// a person chooses it (in the dialog, then its OK), the sheet's OK is
// pressed and a short document is printed through the build's rendering
// module; the job is read against the command file:
//   - a row whose keyword names variants of the command file must show that
//     variant in each of their groups the job writes, not another's; a row
//     whose keyword ends as variants of a group end ("DPE_DTPos_BottomRight",
//     "DPE_DateTimeBottomRight") must show one of them where the choice
//     changed that group;
//   - a row of a list whose group prints the list's value must print the
//     description's device word of the row;
//   - a check box whose field names a group with ON and OFF variants must
//     show the one of its state;
//   - a choice the settings keep must change the job, and a row that does
//     not show its own words must not print another row's job; a row of a
//     list or a number typed in a dialog, or in a field a box enables, is
//     held against the settings with only the way to it set (the box that
//     opens the dialog, the box that enables the field), which may change
//     the job on their own (in the dialogs whose frames the run walks);
//   - a dialog's frame (its group box) takes a state from each choice of
//     its check boxes, radio buttons and lists; in each state every number
//     field and list of the frame the dialog shows enabled is set to another
//     value than it shows, and the job must change where the settings do,
//     and a number the job prints in one state must print in every state
//     that leaves its field enabled (a start page typed must print whether
//     or not the covers are numbered), or the control is greyed with a stop
//     or information icon saying why;
//   - the media type of each tray of Paper Settings per Tray is chosen with
//     that tray as Paper Tray, and must print as its device word;
//   - a check box that needs a text (a page list, an address) is ticked
//     with the text typed, and the job must print it;
//   - the job's stream must be well formed, and each page must say of its
//     paper, tray, media type, orientation, sides and copies what the
//     job's PJL says (the stream checker's reading of the command file);
//   - no job the sweep prints, whatever its choice, may set a PJL variable
//     twice in its header (the device takes the last, so the earlier word
//     is lost);
//   - two rows of one list that change the paper view to the same picture
//     must print on the same paper;
//   - a choice that prints the untouched settings' job must leave the
//     settings icon panel as the untouched settings show it;
//   - a choice that asks a Yes/No question must give other settings for
//     No than for Yes;
//   - a row of a tray or option the model's printer has not installed must
//     not be taken;
//   - a dialog left with OK untouched must leave the job as it was, and the
//     settings byte for byte, and must take its own values;
//   - a length field (its range label reads "<unit> [<low>...<high>]") is
//     typed at both ends in each unit its window offers: the two ends print
//     two jobs, the same end in mm and in inches one;
//   - for each rule of the constraint file that ties a list to a row of
//     another list (on a page or in a dialog), the two rows are chosen one
//     after the other, in both orders, and the sheet opened again on the
//     result must show rows whose words the job prints; a list the rule
//     moved to its Off row must not keep its check box ticked;
//   - each row of the per-page Staple and Punch Setting dialogs (reached
//     through Per Page Setting, its entry made with Add and its pages typed)
//     prints in the per-page entry the position the job prints, and the
//     sheet opened again shows it;
//   - each row of the per-page entry's own Staple and Punch lists prints
//     what it says: Off, the job's position, or the position of the same
//     name that the job prints from the Finishing page; where a rule of the
//     entry switches the row off, the list shows what the entry keeps.
// A run may start from settings chosen first (the Greyscale preset), with
// custom papers registered in the printer properties or overlay forms made
// (one printed with Create ticked, one imported) before it, and may take
// only the paired choices of its rules (a model with rules on the lists of
// its dialogs).  Settings only the preview or the device uses, and faults
// not mended yet, stand in one reviewed table (kExceptions), each row naming
// the test that holds its control elsewhere.  The counts of
// pages, dialogs, controls and rows are printed for each run;
// PD_SWEEP_VERBOSE=1 lists every choice with the lines its job adds, and
// PD_SWEEP_JOBS=<folder> keeps every job printed.  Each model is a test
// suite of its own, so that ctest runs them side by side.
#include <gtest/gtest.h>

#include "boxwords.h"
#include "cmdwords.h"
#include "prefsheet.h"
#include "layoutwalk.h"
#include "modelcatalogue.h"
#include "proctemp.h"
#include "jobfacts.h"
#include "stopicons.h"
#include "xlcheck.h"
#include "res/pdresid.h"
#include "pdplat/testapi_comdlg.h"
#include "pdplat/testapi_controls.h"
#include "pdplat/testapi_psheet.h"
#include "pdplat/testapi_spool.h"
#include "pdplat/testapi_user.h"
#include "pdplat/winddiui.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <sstream>

namespace {

using namespace sweep;

// ---- what the sweep covers and what it leaves -----------------------------------

// A choice the sweep does not hold against the job, with its reason.  A
// reason starting "fault:" is a fault not mended yet: the sweep expects that
// case to fail and fails when it passes, so that its row is taken out here
// once the fault is mended.  Page null: any page; keyword null: any row of
// the control; a number field's rows are the typed texts (a slider's "low"
// and "high"), and the keyword "untouched" with a dialog's button stands for
// the dialog left with OK untouched; "after:<keyword>" is the second choice
// of a pair, after the row of that keyword.  Model null: any model (the
// names of the sweep's runs below).
struct Exception {
    const char16_t *page;
    int ctrl;
    const char *keyword;
    const char *reason;
    const char *model = nullptr;
};

// Shared reasons of several rows.
const char kNoProfileWord[] =
    "the ICC-profile tab's RGB source profile, destination, simulation, paper-colour matching and CMYK grey are "
    "kept in the settings for the device's own colour profiles (each named by its download name and where the "
    "device stores it); the job header has no group for any of them, and a group it does not know prints "
    "nothing, so no job word carries them (only the colour-setting dialog's custom mode prints an RGB source, "
    "and only as sRGB or device RGB); held by tests/copyprot/copyprot_test.cpp "
    "ColorFrameTest.ProfilePanelStoresPerObjectOnly (each kind's profile stored) and "
    "tests/pages/choicejob_test.cpp ColourProfiles.AnUntouchedFrameKeepsAProfileItsListsDoNotOffer";
const char kUnitOnly[] =
    "the unit changes how a length is shown and typed; each length is typed at both ends in both units by this "
    "file's Sweep.EveryChoiceOfEveryDocumentPageReachesTheJob (the length rows: the two ends print two jobs, the "
    "same end in mm and in inches one)";
const char kPerPageList[] =
    "the sample's per-page lists hold no entry until one is made in the Per Page Setting dialog, and an empty "
    "list prints nothing; held by tests/perpage/perpagedlg_test.cpp "
    "PerPageDialogTest.AListMadeInTheDialogIsPrintedEntryByEntry (a list made, chosen and printed entry by "
    "entry), tests/printhost/storedlist_test.cpp "
    "StoredPerPageList.IsHeldToTheDialogsCheckWhenPrintedAndWhenTheSheetOpens and this file's "
    "SweepPerPage.EveryRowOfThePerPageStapleAndPunchDialogsReachesTheEntryInTheJob";

// Each row names the test that holds its control to the job elsewhere.
const Exception kExceptions[] = {
    {nullptr, IDC_EASYSETLIST, nullptr,
     "a favourite sets many controls at once, each of them swept on its own; tests/printhost/shownjob_test.cpp "
     "FavouriteColourJob.EachFavouritePrintsInTheColourModeItNames prints every favourite of the list and reads "
     "its job, and this file's SweepGreyscale.EveryChoiceUnderGreyscaleReachesTheJob sweeps every control after "
     "the Greyscale favourite"},
    {u"Basic", IDC_OUTPAPERSIZE, "8half11",
     "the untouched settings print on Letter, so an output size of Letter prints the same job; "
     "tests/printhost/shownjob_test.cpp OutputSizeJob.LetterFromAnA4OriginalPrintsOnLetterReduced prints it"},
    {u"Basic", IDC_OUTPAPERSIZE, "DoubleSize",
     "the untouched Letter's double-size sheet is Ledger, so Double Size prints the Ledger row's job; "
     "tests/pages/printedpaper_test.cpp PrintedPaper.DoubleSizePrintsOnTheSheetThePreviewShows holds each "
     "double-size sheet against the sheet chosen by its name"},
    {u"Layout", IDC_BINDING_MARGIN, nullptr,
     "ticked alone its width is 0, which moves nothing on the page; this file's "
     "Sweep.EveryChoiceOfEveryDocumentPageReachesTheJob types the Binding Margin Setting dialog's widths at both "
     "ends with the box ticked and holds each against the box ticked alone"},
    {u"Watermark/Overlay", IDC_CREATE_NEW_OVERLAY, nullptr,
     "the print makes the document an overlay form instead of a job; tests/printhost/printjob_test.cpp "
     "PrintJob.AnOverlayFormMadeByPrintingIsListedAndPrintedUnderALaterJob and this file's "
     "SweepPapersAndForms.EveryOverlayFormMadeOrImportedReachesTheJob make a form by printing with it ticked"},
    {u"Cover Page", IDC_PERPAGESETTING_COMBO, nullptr, kPerPageList},
    {u"Cover Page", IDC_PERPAGELISTNAME_COMBO, nullptr, kPerPageList},
    {u"Cover Page", IDC_PER_PAGE_SETTING, nullptr, kPerPageList},
    {u"Watermark/Overlay", IDC_DPE_DATETIME, nullptr,
     "cleared with the page's Date/Time box ticked no date prints, as with the untouched settings, whose job "
     "says DATETIMEPRINT=OFF in every run; tests/pages/choicejob_test.cpp "
     "ChoiceJob.DateAndPageStampsPrintAsTheDialogShowsThem holds the box ticked to the job"},
    {u"Quality", IDC_PRNFONT, nullptr,
     "a printer font substitutes only text in the TrueType face chosen in the dialog's table, which the short "
     "document does not use; tests/wmdlg/fontdlg_test.cpp FontSetting.FacesPrinterFontsAndTheTableOnOk holds "
     "the font chosen to the table the settings keep, and tests/xltext/textout_test.cpp "
     "TextOut.TheSubstitutionTable prints each face of the table as its printer font"},
    {u"Quality", IDC_SUBSTPRINTERFONT, nullptr,
     "substitution acts only on text in the faces of the table, which the short document does not use; "
     "tests/xltext/textout_test.cpp TextOut.SettingsAndBadRowsTurnSubstitutionOff prints the table's faces "
     "downloaded with substitution off"},
    {u"Quality", IDC_FONTDOWNLOAD, nullptr,
     "the download form acts on TrueType text the device does not substitute, which the short document does not "
     "print; tests/xltext/textout_test.cpp TextOut.SettingsAndBadRowsTurnSubstitutionOff prints such text as "
     "bitmap glyphs when the settings ask for them, and tests/wmdlg/fontdlg_test.cpp "
     "FontSetting.StoredEntriesNotUseAndCancel holds the dialog's choice to the settings"},
    {u"Basic", IDC_MANUAL, nullptr,
     "Manual alone keeps the zoom at 100 %, the zoom Auto gives the untouched paper; this file's "
     "Sweep.EveryChoiceOfEveryDocumentPageReachesTheJob types the zoom field, which Manual enables, at both ends "
     "and holds each against Manual alone"},
    {nullptr, IDC_MM, nullptr, kUnitOnly},
    {nullptr, IDC_INCH, nullptr, kUnitOnly},
    {u"Quality", IDC_MANAGE_PROFILES_LIST, nullptr,
     "picks the kind of writing whose values the dialog shows and edits; alone it changes nothing that prints; "
     "tests/copyprot/copyprot_test.cpp ColorFrameTest.MatchPanelWritesTheSelectedGroupWithinItsRange holds the "
     "kind picked to the values written"},
    {u"Quality", IDC_COMPRESSMODE, "Comp_DeltaRow",
     "in greyscale the renderer sends pictures as grey rows, which go delta-row compressed whatever the setting "
     "(photographs go as JPEG only in colour); the colour runs of this file "
     "(Sweep.EveryChoiceOfEveryDocumentPageReachesTheJob) hold the row to the job",
     "sample, Greyscale"},
    {u"Cover Page", IDC_STAPLE_POS, nullptr,
     "the per-page Staple Setting dialog sets the document's staple position, the one a per-page entry set to "
     "staple prints, and edits no entry; the job's own staple word follows Staple on the Finishing page, so with "
     "no entry made and Staple off the job prints STAPLE=OFF as the untouched settings do; this file's "
     "SweepPerPage.EveryRowOfThePerPageStapleAndPunchDialogsReachesTheEntryInTheJob holds the rows with an entry "
     "made"},
    {u"Cover Page", IDC_HOLEPUNCH, nullptr,
     "the per-page Punch Setting dialog sets the document's punch position, the one a per-page entry set to "
     "punch prints, and edits no entry; the job's own punch word follows Punch on the Finishing page, so with no "
     "entry made and Punch off nothing is punched, as with the untouched settings; this file's "
     "SweepPerPage.EveryRowOfThePerPageStapleAndPunchDialogsReachesTheEntryInTheJob holds the rows with an entry "
     "made"},
    {u"Watermark/Overlay", IDC_CPE_PATTERNCOMBO, nullptr,
     "the first generation of the copy-protect commands prints the device's own pattern and has no word for the "
     "background pattern, which only the second generation's composition prints; tests/copyprot/copyprot_test.cpp "
     "CopyProtectFrameTest.AJobCarriesThePatternAndTextChosenInTheDialog and this file's sample run hold it there",
     "first-generation PJL"},
    {u"Quality", IDC_RGB_SOURCE_PROFILE, nullptr, kNoProfileWord},
    {u"Quality", IDC_COLADJ_DESTINATIONPROF_COMBO, nullptr, kNoProfileWord},
    {u"Quality", IDC_COLADJ_SIMULATIONPROF_COMBO, nullptr, kNoProfileWord},
    {u"Quality", IDC_COLADJ_MATCHPAPERCOLOR, nullptr, kNoProfileWord},
    {u"Quality", IDC_CMYK_GRAY, nullptr, kNoProfileWord},
    {u"Quality", IDC_PRINTBLACK_COMBO, nullptr,
     "the renderer turns colours black in its greyscale path only, and these models print in colour; this file's "
     "SweepGreyscale.EveryChoiceUnderGreyscaleReachesTheJob holds the rows to the job, and "
     "tests/pages/quality_test.cpp QualityPage.PrintWithBlackIsUsableOnlyInGreyscale the box greyed in colour",
     "!sample, Greyscale"},
};

const char *g_model = "sample";  // the run being swept (an exception's model)

// Whether an exception's model names the run being swept ("!" before the
// name: every run but that one).
bool ForModel(const char *model)
{
    if (!model)
        return true;
    return model[0] == '!' ? strcmp(model + 1, g_model) != 0 : strcmp(model, g_model) == 0;
}

const Exception *FindException(const std::u16string &page, int ctrl, const std::string &keyword)
{
    for (const Exception &e : kExceptions)
        if ((!e.page || page == e.page) && e.ctrl == ctrl && (!e.keyword || keyword == e.keyword) && ForModel(e.model))
            return &e;
    return nullptr;
}

bool IsFault(const Exception *e)
{
    return e && strncmp(e->reason, "fault:", 6) == 0;
}

// ---- the printer and its jobs ---------------------------------------------------------

std::string Narrow(const std::u16string &s)
{
    std::string out;
    for (char16_t c : s)
        out += c < 128 ? (char)c : '?';
    return out;
}

// The settings every session of the sheet opens with (empty: the printer's
// own), as an application passes its document's settings.
std::vector<BYTE> g_start;

// One word per setting: every job the sweep prints is noted with the choice
// being printed (empty: none named), and each PJL variable its header sets
// twice is a fault of the run.
OneWordCheck g_oneWord;
std::string g_choice;
size_t g_printed = 0;  // jobs printed by the run

// Every box a choice shows is read as a person reads it against the message
// rows of the description of the run's model (BoxFaults): its faults, each
// with the choice that showed the box, are faults of the run.
MessageRows g_rows;
std::vector<std::string> g_boxFaults;
DWORD g_boxesRead = 0;  // of the boxes logged since the last reset

// Reads the description's rows of the model installed from that folder.
void LoadRows(const std::filesystem::path &dir)
{
    std::string err;
    if (!g_rows.Load((dir / "messages.zpds").string(), err))
        ADD_FAILURE() << err;
}

// Reads the boxes logged since the last one read.
void ReadBoxes()
{
    for (; g_boxesRead < PdGetMessageBoxCount(); g_boxesRead++) {
        PDMESSAGEBOXLOG b = {};
        if (!PdGetMessageBox(g_boxesRead, &b))
            continue;
        const std::u16string caption = b.pCaption ? (const char16_t *)b.pCaption : u"Error";
        const std::u16string text = b.pText ? (const char16_t *)b.pText : u"";
        for (const std::string &f : BoxFaults(caption, text, g_rows)) {
            // The text on one line, its line breaks shown as "|".
            std::string shown;
            for (char c : Narrow(text))
                if (c != '\r')
                    shown += c == '\n' ? '|' : c;
            g_boxFaults.push_back((g_choice.empty() ? std::string("(no choice)") : g_choice) + ": the box \"" +
                                  Narrow(caption) + "\" " + f + ": \"" + shown + "\"");
        }
    }
}

// The message-box log emptied, its boxes read first.
void ResetBoxes()
{
    ReadBoxes();
    PdMessageBoxReset();
    g_boxesRead = 0;
}

// Names the choice whose sheet is open and whose job is printed, until the
// end of the scope.
class Choosing {
public:
    explicit Choosing(std::string what) : was_(std::move(g_choice)) { g_choice = std::move(what); }
    ~Choosing() { g_choice = std::move(was_); }

private:
    std::string was_;
};

prefsheet::Result OpenSheet(std::function<void(HWND sheet)> script, const std::vector<BYTE> *in = nullptr)
{
    return prefsheet::OpenPrintingPreferences(std::move(script), in ? in : g_start.empty() ? nullptr : &g_start);
}

// A 24-bit picture of w x h with a pattern of colours.
void DrawPicture(HDC hdc, int x, int y, int w, int hgt)
{
    std::vector<BYTE> bits((size_t)(w * 3 + 3) / 4 * 4 * hgt);
    const size_t stride = (size_t)(w * 3 + 3) / 4 * 4;
    for (int r = 0; r < hgt; r++)
        for (int c = 0; c < w; c++) {
            BYTE *px = &bits[(size_t)r * stride + (size_t)c * 3];
            px[0] = (BYTE)(c * 2);
            px[1] = (BYTE)(r * 2);
            px[2] = (BYTE)((c * 7 + r * 13) % 256);
        }
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = w;
    bi.bmiHeader.biHeight = hgt;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 24;
    bi.bmiHeader.biCompression = BI_RGB;
    StretchDIBits(hdc, x, y, w, hgt, 0, 0, w, hgt, bits.data(), &bi, DIB_RGB_COLORS, SRCCOPY);
}

// A short document printed with that DEVMODE; the job's bytes.
std::string PrintShortDocument(const std::vector<BYTE> &dm)
{
    std::string job = prefsheet::PrintJob(dm, u"sweep", [](HDC hdc) {
        // Black and coloured text, a coloured shape, a small picture and
        // one wider than the width from which pictures are compressed as
        // photographs, so that the colour, black-print and compression
        // settings have something to act on; then two blank pages, for the
        // settings that act on blank pages and those that tell the first,
        // the odd and the even pages apart.
        StartPage(hdc);
        Rectangle(hdc, 300, 300, 1500, 900);
        TextOutW(hdc, 400, 500, (LPCWSTR)u"Sweep", 5);
        SetTextColor(hdc, RGB(200, 30, 30));
        TextOutW(hdc, 400, 700, (LPCWSTR)u"Colour", 6);
        HBRUSH blue = CreateSolidBrush(RGB(40, 60, 220));
        HGDIOBJ old = SelectObject(hdc, blue);
        Ellipse(hdc, 1600, 300, 2200, 900);
        SelectObject(hdc, old);
        DeleteObject(blue);
        DrawPicture(hdc, 300, 1000, 128, 128);
        DrawPicture(hdc, 300, 1300, 1400, 120);
        EndPage(hdc);
        for (int blank = 0; blank < 2; blank++) {
            StartPage(hdc);
            EndPage(hdc);
        }
    });
    g_oneWord.Note(job, g_choice);
    g_printed++;
    return job;
}

bool InstallInitialised(std::string &err)
{
    if (!prefsheet::InstallSamplePrinter()) {
        err = "the sample printer cannot be added";
        return false;
    }
    return prefsheet::InitialiseSamplePrinter(&err);
}

// ---- the pages as they are shown -------------------------------------------------------

struct Row {
    std::u16string text;
    std::string keyword;  // the option row's keyword, when the row is one of the model's option rows
    int unit = 0;         // a typed length: the unit button clicked before typing (0: none)
    int end = -1;         // a number: 0 the low end of its range, 1 the high end
};

// One step from a window into a dialog: the window's tab shown first, a
// check box ticked or radio button clicked that enables the opener, then
// a push button clicked or a row of a list chosen.
struct Step {
    int tab = -1;            // -1: the tab the window opens on
    int gate = 0;            // a check box or radio button of the window
    int button = 0;          // the push button that opens the dialog
    int list = 0, row = -1;  // or the list and its row
    std::u16string caption;  // the dialog's
};

struct Control {
    std::u16string page;
    std::vector<Step> path;  // the dialogs the control lies in, from the page
    int tab = -1;            // the tab of its window it lies on (-1: the one shown first)
    int id = 0;
    bool combo = false;   // rows are the list's rows (a combo box, or a list box with listBox)
    bool listBox = false;
    bool number = false;  // rows are the two ends of the field's range, as typed (or a slider's, moved)
    bool slider = false;
    bool length = false;  // a number typed as a length, in each unit the window offers
    bool radio = false;   // a radio button: clicked
    int gate = 0;      // a check box (or radio button, with gateRadio) of the window to set first
    bool gateRadio = false;
    int gateList = -1, gateRow = -1;  // a number field: a list and its row that enable the field
    int current = -1;  // list: the row shown; check box: 1 when ticked; slider: 0 or 1 at an end of its range
    std::u16string shownText;  // a number field: its text as the window opens
    std::u16string group;      // the frame (group box) it lies in, by its place; empty: none
    // A list that edits the entry of the row a list view of its window
    // selects: that row clicked first, and the page's list that feeds from
    // the entry set to the row of the entry's name (Paper Tray for the
    // media type of a tray).
    int entryList = 0, entryRow = -1;
    int pageList = 0;
    std::u16string pageRow;
    std::vector<Row> rows;

    bool InDialog() const { return !path.empty(); }
    std::u16string Dialog() const { return path.empty() ? u"" : path.back().caption; }
};

std::u16string Id16(int id)
{
    std::string s = std::to_string(id);
    return std::u16string(s.begin(), s.end());
}

// The dialog a control lies in, as a key: its page and the steps into it.
std::u16string DialogKey(const Control &c)
{
    std::u16string k = c.page;
    for (const Step &s : c.path)
        k += u"#" + Id16(s.tab) + u"/" + Id16(s.gate) + u"/" + Id16(s.button) + u"/" + Id16(s.list) + u"/" +
             Id16(s.row);
    return k;
}

// The id an exception names a dialog by: the page's button that opens it
// first, else the list.
int OpenerId(const Control &c)
{
    return c.path.empty() ? 0 : c.path.front().button ? c.path.front().button : c.path.front().list;
}

std::u16string ClassOf(HWND h)
{
    WCHAR buf[64] = {};
    GetClassNameW(h, buf, 64);
    return (const char16_t *)buf;
}

LONG ButtonType(HWND h)
{
    return GetWindowLongW(h, GWL_STYLE) & 0x0F;
}

bool IsCheckBox(HWND h)
{
    return ClassOf(h) == u"Button" && (ButtonType(h) == BS_CHECKBOX || ButtonType(h) == BS_AUTOCHECKBOX);
}

bool IsRadio(HWND h)
{
    return ClassOf(h) == u"Button" && (ButtonType(h) == BS_RADIOBUTTON || ButtonType(h) == BS_AUTORADIOBUTTON);
}

bool IsCombo(HWND h)
{
    return ClassOf(h) == u"ComboBox";
}

// A list box a person picks one row of.
bool IsListBox(HWND h)
{
    return ClassOf(h) == u"ListBox" &&
           !(GetWindowLongW(h, GWL_STYLE) & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL | LBS_NOSEL));
}

bool IsUpDown(HWND h)
{
    return ClassOf(h) == u"msctls_updown32";
}

bool IsSlider(HWND h)
{
    return ClassOf(h) == u"msctls_trackbar32";
}

bool Usable(HWND h)
{
    return IsWindowVisible(h) && IsWindowEnabled(h);
}

bool Checked(HWND h)
{
    return SendMessageW(h, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

// The keyword of a list row whose data is one of the model's option rows
// (their record starts with its size and the keyword).
std::string RowKeyword(HWND list, int i)
{
    LRESULT data = SendMessageW(list, IsListBox(list) ? LB_GETITEMDATA : CB_GETITEMDATA, (WPARAM)i, 0);
    if (data == CB_ERR || (ULONG_PTR)data < 0x10000)
        return "";
    const BYTE *p = (const BYTE *)data;
    DWORD cb = 0;
    memcpy(&cb, p, sizeof cb);
    if (cb < 64 || cb > 1024)
        return "";
    std::string k;
    for (int n = 0; n < 32 && p[4 + n]; n++) {
        char c = (char)p[4 + n];
        if (c < 0x21 || c > 0x7E)
            return "";
        k += c;
    }
    return k;
}

std::u16string ListText(HWND list, int i)
{
    WCHAR t[256] = {};
    if (IsListBox(list)) {
        if (i >= 0 && SendMessageW(list, LB_GETTEXTLEN, (WPARAM)i, 0) < 255)
            SendMessageW(list, LB_GETTEXT, (WPARAM)i, (LPARAM)t);
    } else if (i >= 0 && SendMessageW(list, CB_GETLBTEXTLEN, (WPARAM)i, 0) < 255) {
        SendMessageW(list, CB_GETLBTEXT, (WPARAM)i, (LPARAM)t);
    }
    return (const char16_t *)t;
}

int ListCount(HWND list)
{
    return (int)SendMessageW(list, IsListBox(list) ? LB_GETCOUNT : CB_GETCOUNT, 0, 0);
}

int ListSel(HWND list)
{
    return (int)SendMessageW(list, IsListBox(list) ? LB_GETCURSEL : CB_GETCURSEL, 0, 0);
}

bool PickRow(HWND list, int i)
{
    return (IsListBox(list) ? PdTestPickListIndex(list, i) : PdTestPickComboIndex(list, i)) != FALSE;
}

std::vector<Row> RowsOf(HWND list)
{
    std::vector<Row> rows;
    const int n = ListCount(list);
    for (int i = 0; i < n; i++)
        rows.push_back({ListText(list, i), RowKeyword(list, i)});
    return rows;
}

// The controls of a window and of the dialogs inside it (the pages of a
// dialog made as a property sheet, a page's panels), in order.
void AddDescendants(HWND w, std::vector<HWND> &out)
{
    for (HWND c = GetWindow(w, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        out.push_back(c);
        if (ClassOf(c) == u"#32770" || ClassOf(c) == u"SysTabControl32")
            AddDescendants(c, out);
    }
}
std::vector<HWND> Descendants(HWND w)
{
    std::vector<HWND> out;
    AddDescendants(w, out);
    return out;
}

// A shown control of that id in the window or a dialog inside it.
HWND FindControl(HWND w, int id)
{
    HWND hidden = nullptr;
    for (HWND c : Descendants(w))
        if (GetDlgCtrlID(c) == id) {
            if (IsWindowVisible(c))
                return c;
            hidden = hidden ? hidden : c;
        }
    return hidden;
}

// The tab control of a dialog (not the sheet's own), or null.
HWND DialogTab(HWND w)
{
    for (HWND c : Descendants(w))
        if (ClassOf(c) == u"SysTabControl32" && IsWindowVisible(c))
            return c;
    return nullptr;
}

// Shows a tab of the window's tab control as a person does, with a click
// on it; whether it is shown now.
bool ClickTab(HWND w, int index)
{
    HWND tab = DialogTab(w);
    return tab && prefsheet::ClickTab(tab, index);
}

// The range label of an edit: a static text of the window, on the edit's
// row and to its right, that reads "<unit> [<low>...<high>]"; the nearest
// one gives the two ends as the window shows them.
bool RangeLabel(HWND w, HWND edit, std::u16string &lo, std::u16string &hi)
{
    RECT re = {};
    GetWindowRect(edit, &re);
    LONG best = -1;
    for (HWND c : Descendants(w)) {
        if (ClassOf(c) != u"Static" || !IsWindowVisible(c))
            continue;
        RECT rc = {};
        GetWindowRect(c, &rc);
        if (rc.top >= re.bottom || rc.bottom <= re.top || rc.left < re.right)
            continue;
        WCHAR t[128] = {};
        GetWindowTextW(c, t, 128);
        const std::u16string s = (const char16_t *)t;
        const size_t a = s.find(u'['), d = s.find(u"..."), b = s.find(u']');
        if (a == std::u16string::npos || d == std::u16string::npos || b == std::u16string::npos || a > d || d > b)
            continue;
        if (best >= 0 && rc.left - re.right >= best)
            continue;
        best = rc.left - re.right;
        lo = s.substr(a + 1, d - a - 1);
        hi = s.substr(d + 3, b - d - 3);
    }
    return best >= 0;
}

// The radio button of a group that is checked now (its group: the radio
// buttons after the last WS_GROUP before it up to the next WS_GROUP).
HWND CheckedInGroup(HWND r)
{
    HWND parent = GetParent(r);
    HWND first = r;
    for (HWND p = r; p && IsRadio(p); p = GetWindow(p, GW_HWNDPREV)) {
        first = p;
        if (GetWindowLongW(p, GWL_STYLE) & WS_GROUP)
            break;
    }
    for (HWND p = first; p && GetParent(p) == parent && IsRadio(p); p = GetWindow(p, GW_HWNDNEXT)) {
        if (p != first && (GetWindowLongW(p, GWL_STYLE) & WS_GROUP))
            break;
        if (Checked(p))
            return p;
    }
    return nullptr;
}

// Sets a gate as a person does: a check box ticked, a radio button clicked;
// what puts it back (the box cleared, the radio button that was checked
// clicked), or null when it was set already.
std::function<void()> SetGate(HWND g)
{
    if (Checked(g))
        return nullptr;
    if (IsRadio(g)) {
        HWND was = CheckedInGroup(g);
        PdTestClickControl(g);
        PdTestPump();
        return [was] {
            if (was) {
                PdTestClickControl(was);
                PdTestPump();
            }
        };
    }
    PdTestToggleCheck(g, nullptr);
    PdTestPump();
    return [g] {
        if (Checked(g))
            PdTestToggleCheck(g, nullptr);
        PdTestPump();
    };
}

void Gate(HWND w, int id)
{
    HWND g = FindControl(w, id);
    if (g && !Checked(g)) {
        if (IsRadio(g))
            PdTestClickControl(g);
        else
            PdTestToggleCheck(g, nullptr);
    }
    PdTestPump();
}

void Tick(HWND w, int id, bool on)
{
    HWND g = FindControl(w, id);
    if (g && Checked(g) != on)
        PdTestToggleCheck(g, nullptr);
    PdTestPump();
}

// The check boxes and radio buttons of a window that a person may set to
// enable a control: shown, usable and not set.
std::vector<HWND> GateCandidates(HWND w, const std::set<HWND> &among)
{
    std::vector<HWND> out;
    for (HWND c : Descendants(w))
        if ((IsCheckBox(c) || IsRadio(c)) && Usable(c) && !Checked(c) && GetDlgCtrlID(c) > 0 &&
            (among.empty() || among.count(c)))
            out.push_back(c);
    return out;
}

// The gate that makes a control usable, found by setting each candidate in
// turn (and putting it back); null when none does.
HWND FindGate(HWND w, HWND target, const std::set<HWND> &among)
{
    for (HWND g : GateCandidates(w, among)) {
        std::function<void()> undo = SetGate(g);
        const bool opens = Usable(target);
        if (undo)
            undo();
        if (opens)
            return g;
    }
    return nullptr;
}

// A list of a dialog that edits the entry of the row a list view of the
// dialog selects, and the page's list that feeds from that entry: the
// media type of each tray prints where Paper Tray names the tray.
struct EntryList {
    int list, selector, pageList;
};
const EntryList kEntryLists[] = {{IDC_PAPER_SELECT, IDC_TRAY_SETTINGS_LIST, IDC_DEFAULTSOURCE}};

std::u16string ListViewText(HWND lv, int row)
{
    WCHAR t[128] = {};
    LVITEMW it = {};
    it.iSubItem = 0;
    it.pszText = t;
    it.cchTextMax = 128;
    SendMessageW(lv, LVM_GETITEMTEXTW, (WPARAM)row, (LPARAM)&it);
    return (const char16_t *)t;
}

// Clicks a row of a list view as a person does; whether it is selected now.
bool ClickListViewRow(HWND lv, int row)
{
    RECT rc = {};
    rc.left = LVIR_BOUNDS;
    if (!SendMessageW(lv, LVM_GETITEMRECT, (WPARAM)row, (LPARAM)&rc))
        return false;
    PdTestClick(lv, rc.left + 10, (rc.top + rc.bottom) / 2);
    PdTestPump();
    return (int)SendMessageW(lv, LVM_GETNEXTITEM, (WPARAM)-1, LVNI_SELECTED) == row;
}

// The frame (group box) of the window that a control lies in, the smallest
// that holds its middle, named by its place; empty when it lies in none.
std::u16string GroupOf(HWND w, HWND c)
{
    RECT rc = {};
    GetWindowRect(c, &rc);
    const LONG x = (rc.left + rc.right) / 2, y = (rc.top + rc.bottom) / 2;
    std::u16string best;
    LONG area = -1;
    for (HWND g : Descendants(w)) {
        if (ClassOf(g) != u"Button" || ButtonType(g) != BS_GROUPBOX || !IsWindowVisible(g))
            continue;
        RECT rg = {};
        GetWindowRect(g, &rg);
        const LONG a = (rg.right - rg.left) * (rg.bottom - rg.top);
        if (x < rg.left || x >= rg.right || y < rg.top || y >= rg.bottom || (area >= 0 && a >= area))
            continue;
        area = a;
        best = Id16(rg.left) + u"," + Id16(rg.top) + u"," + Id16(rg.right) + u"," + Id16(rg.bottom);
    }
    return best;
}

// The controls of a page or dialog shown now (those in `seen` were read
// already, on another tab; the ones read here are added to it), appended to
// out with that page and path.  A control that a check box or radio button
// of the window enables is read with it set, then it is put back.
void ReadControls(HWND w, const Control &where, std::vector<Control> &out, std::set<HWND> &seen)
{
    std::vector<HWND> lists, checks, radios, spins, sliders;
    std::set<HWND> shown, visible;  // shown: the controls read here; visible: every control shown
    for (HWND c : Descendants(w)) {
        if (!IsWindowVisible(c) || GetDlgCtrlID(c) <= 0)
            continue;
        visible.insert(c);
        if (seen.count(c))
            continue;
        shown.insert(c);
        if (IsCombo(c) || IsListBox(c))
            lists.push_back(c);
        else if (IsCheckBox(c))
            checks.push_back(c);
        else if (IsRadio(c))
            radios.push_back(c);
        else if (IsUpDown(c))
            spins.push_back(c);
        else if (IsSlider(c))
            sliders.push_back(c);
    }
    seen.insert(shown.begin(), shown.end());
    // The unit buttons of a window that shows lengths in mm or in inches.
    HWND mm = FindControl(w, IDC_MM), inch = FindControl(w, IDC_INCH);
    const bool units = mm && inch && Usable(mm) && Usable(inch);
    for (HWND sp : spins) {
        // Its field: its buddy, or, where the window gave it none, the edit
        // before it (a person types the number there all the same).
        HWND edit = (HWND)SendMessageW(sp, UDM_GETBUDDY, 0, 0);
        if (!edit) {
            HWND prev = GetWindow(sp, GW_HWNDPREV);
            edit = prev && ClassOf(prev) == u"Edit" ? prev : nullptr;
        }
        if (!edit || !IsWindowVisible(edit) || GetDlgCtrlID(edit) <= 0)
            continue;
        // A field that a check box or radio button enables is read with it
        // set; one of a dialog that a row of a list of the dialog enables,
        // with that row chosen (and the list put back afterwards).
        std::function<void()> undoGate;
        HWND gate = nullptr;
        if (!(Usable(edit) && Usable(sp))) {
            gate = FindGate(w, edit, visible);
            if (gate)
                undoGate = SetGate(gate);
        }
        HWND gateList = nullptr;
        int gateRow = -1, gateWas = -1;
        for (size_t i = 0; !where.path.empty() && i < lists.size() && !(Usable(edit) && Usable(sp)); i++) {
            if (!Usable(lists[i]) || IsListBox(lists[i]))
                continue;
            const int was = ListSel(lists[i]);
            const int n = ListCount(lists[i]);
            for (int r = 0; r < n && !(Usable(edit) && Usable(sp)); r++) {
                PickRow(lists[i], r);
                PdTestPump();
                if (Usable(edit) && Usable(sp)) {
                    gateList = lists[i];
                    gateRow = r;
                    gateWas = was;
                }
            }
            if (!gateList && was >= 0) {
                PickRow(lists[i], was);
                PdTestPump();
            }
        }
        auto restore = [&] {
            if (gateList && gateWas >= 0) {
                PickRow(gateList, gateWas);
                PdTestPump();
            }
            if (undoGate)
                undoGate();
        };
        if (!Usable(edit) || !Usable(sp)) {
            restore();
            continue;
        }
        Control k = where;
        if (gateList) {
            k.gateList = GetDlgCtrlID(gateList);
            k.gateRow = gateRow;
        }
        if (gate) {
            k.gate = GetDlgCtrlID(gate);
            k.gateRadio = IsRadio(gate);
        }
        k.id = GetDlgCtrlID(edit);
        k.number = true;
        k.group = GroupOf(w, edit);
        {
            WCHAR t[64] = {};
            GetWindowTextW(edit, t, 64);
            k.shownText = (const char16_t *)t;
        }
        std::u16string lo16, hi16;
        const bool buddyInt = (GetWindowLongW(sp, GWL_STYLE) & UDS_SETBUDDYINT) != 0;
        if (RangeLabel(w, edit, lo16, hi16) && (units || !buddyInt)) {
            // A length: the ends its range label shows, typed in each unit.
            k.length = true;
            if (!units) {
                k.rows.push_back({lo16, "", 0, 0});
                k.rows.push_back({hi16, "", 0, 1});
            } else {
                const HWND was = Checked(inch) ? inch : mm;
                for (HWND u : {mm, inch}) {
                    PdTestClickControl(u);
                    PdTestPump();
                    if (RangeLabel(w, edit, lo16, hi16)) {
                        k.rows.push_back({lo16, "", GetDlgCtrlID(u), 0});
                        k.rows.push_back({hi16, "", GetDlgCtrlID(u), 1});
                    }
                }
                PdTestClickControl(was);
                PdTestPump();
            }
            out.push_back(k);
            restore();
            continue;
        }
        // Otherwise only a field whose text is the up-down's number: where
        // the window writes the text itself the up-down counts in units of
        // its own.
        if (buddyInt) {
            int lo = 0, hi = 0;
            SendMessageW(sp, UDM_GETRANGE32, (WPARAM)&lo, (LPARAM)&hi);
            if (lo != hi) {
                int end = 0;
                for (int v : {lo < hi ? lo : hi, lo < hi ? hi : lo}) {
                    std::string t = std::to_string(v);
                    k.rows.push_back({std::u16string(t.begin(), t.end()), "", 0, end++});
                }
                out.push_back(k);
            }
        }
        restore();
    }
    // A slider moved to both ends of its range with the keys.
    for (HWND s : sliders) {
        Control k = where;
        k.id = GetDlgCtrlID(s);
        std::function<void()> undoGate;
        if (!Usable(s)) {
            HWND gate = FindGate(w, s, visible);
            if (!gate)
                continue;
            k.gate = GetDlgCtrlID(gate);
            k.gateRadio = IsRadio(gate);
        }
        const LRESULT lo = SendMessageW(s, TBM_GETRANGEMIN, 0, 0), hi = SendMessageW(s, TBM_GETRANGEMAX, 0, 0);
        if (lo == hi)
            continue;
        const LRESULT pos = SendMessageW(s, TBM_GETPOS, 0, 0);
        k.current = pos == lo ? 0 : pos == hi ? 1 : -1;
        k.group = GroupOf(w, s);
        k.number = k.slider = true;
        k.rows.push_back({u"low", "", 0, 0});
        k.rows.push_back({u"high", "", 0, 1});
        out.push_back(k);
    }
    // Each check box; one that a check box of a dialog enables, with it
    // ticked (the cover box of page numbering).
    for (HWND c : checks) {
        Control k = where;
        k.id = GetDlgCtrlID(c);
        k.group = GroupOf(w, c);
        if (!IsWindowEnabled(c)) {
            HWND gate = where.path.empty() ? nullptr : FindGate(w, c, visible);
            if (!gate || IsRadio(gate))
                continue;
            std::function<void()> undo = SetGate(gate);
            k.gate = GetDlgCtrlID(gate);
            k.current = Checked(c);
            if (undo)
                undo();
        } else {
            k.current = Checked(c);
        }
        out.push_back(k);
    }
    // Each radio button not checked now (one that a check box enables,
    // with it ticked).
    for (HWND c : radios) {
        if (Checked(c))
            continue;
        Control k = where;
        k.id = GetDlgCtrlID(c);
        k.radio = true;
        k.group = GroupOf(w, c);
        if (!IsWindowEnabled(c)) {
            HWND gate = FindGate(w, c, visible);
            if (!gate || IsRadio(gate))
                continue;
            k.gate = GetDlgCtrlID(gate);
        }
        out.push_back(k);
    }
    for (HWND c : lists) {
        Control k = where;
        k.id = GetDlgCtrlID(c);
        k.group = GroupOf(w, c);
        k.combo = true;
        k.listBox = IsListBox(c);
        if (!IsWindowEnabled(c)) {
            HWND gate = FindGate(w, c, visible);
            if (!gate)
                continue;
            std::function<void()> undo = SetGate(gate);
            k.gate = GetDlgCtrlID(gate);
            k.gateRadio = IsRadio(gate);
            k.rows = RowsOf(c);
            k.current = ListSel(c);
            if (undo)
                undo();
        } else {
            k.rows = RowsOf(c);
            k.current = ListSel(c);
        }
        if (k.rows.size() < 2)
            continue;
        // A list that edits the entry a list view selects: one control for
        // each entry, the list's rows as that entry shows it.
        const EntryList *el = nullptr;
        for (const EntryList &e : kEntryLists)
            el = e.list == k.id && !where.path.empty() ? &e : el;
        HWND lv = el ? FindControl(w, el->selector) : nullptr;
        if (!lv) {
            out.push_back(k);
            continue;
        }
        const int was = (int)SendMessageW(lv, LVM_GETNEXTITEM, (WPARAM)-1, LVNI_SELECTED);
        for (int r = 0, n = (int)SendMessageW(lv, LVM_GETITEMCOUNT, 0, 0); r < n; r++) {
            if (!ClickListViewRow(lv, r))
                continue;
            Control e = k;
            e.entryList = el->selector;
            e.entryRow = r;
            e.pageList = el->pageList;
            e.pageRow = ListViewText(lv, r);
            e.current = ListSel(c);
            out.push_back(e);
        }
        if (was >= 0)
            ClickListViewRow(lv, was);
    }
}

// The page's list that feeds from the entry a control edits set to the
// entry's row; whether it shows it.
bool SetPageRow(HWND page, const Control &c)
{
    if (!c.pageList)
        return true;
    HWND l = FindControl(page, c.pageList);
    const bool ok = l && PdTestPickComboText(l, (LPCWSTR)c.pageRow.c_str());
    PdTestPump();
    return ok;
}

bool IsPushButton(HWND h)
{
    return ClassOf(h) == u"Button" && (ButtonType(h) == BS_PUSHBUTTON || ButtonType(h) == BS_DEFPUSHBUTTON);
}

// Buttons that open no settings dialog of their own: the sheet's, a
// dialog's OK, Cancel and Help, the preset group's, a page's or dialog's
// Default, the web link and the view switch.
bool OpensNoSettings(int id)
{
    static const int kIds[] = {IDOK, IDCANCEL, IDC_HELPBUTTON, IDC_DEFAULT, IDC_EASYSETSAVE, IDC_EASYSETEDIT, IDC_WEBBUTTON,
                               IDC_VIEWTOGGLE};
    return std::find(std::begin(kIds), std::end(kIds), id) != std::end(kIds);
}

// A modal script's context: the function it runs and whether it ran.
struct DialogRun {
    std::function<void(HWND)> fn;
    bool ran = false;
};
void RunDialog(HWND dlg, void *p)
{
    DialogRun *r = (DialogRun *)p;
    r->ran = true;
    r->fn(dlg);
}

// Clicks the per-page entry an earlier choice saved: the list's row between
// the two document rows.
void ClickSavedEntry(HWND lv)
{
    RECT rc = {};
    rc.left = LVIR_BOUNDS;
    SendMessageW(lv, LVM_GETITEMRECT, 1, (LPARAM)&rc);
    PdTestClick(lv, rc.left + 30, (rc.top + rc.bottom) / 2);
}

// Clicks a button of the window with a script for the dialog it opens;
// whether a dialog ran it.  A script no dialog took is forgotten.
bool ClickIntoDialog(HWND w, int button, std::function<void(HWND)> fn)
{
    DialogRun run{std::move(fn)};
    PdTestOnNextDialog(RunDialog, &run);
    PdTestClickControl(FindControl(w, button));
    PdTestPump();
    if (!run.ran)
        PdTestDialogReset();
    return run.ran;
}

// Chooses a row of a list of the window with a script for the dialog the
// row opens; whether a dialog ran it.
bool PickIntoDialog(HWND w, int list, int row, std::function<void(HWND)> fn)
{
    DialogRun run{std::move(fn)};
    PdTestOnNextDialog(RunDialog, &run);
    HWND l = FindControl(w, list);
    if (l)
        PickRow(l, row);
    PdTestPump();
    if (!run.ran)
        PdTestDialogReset();
    return run.ran;
}

// What a person answers a dialog that a choice opens to ask for input (an
// ID, a box number): each empty field gets the sweep's number.
const char16_t kTypedInput[] = u"1357";
void FillAsked(HWND dlg)
{
    for (HWND c : Descendants(dlg)) {
        if (ClassOf(c) != u"Edit" || !Usable(c) || (GetWindowLongW(c, GWL_STYLE) & ES_READONLY) ||
            GetWindowTextLengthW(c) != 0)
            continue;
        PdTestClickControl(c);
        PdTestType((LPCWSTR)kTypedInput);
    }
    PdTestPump();
}
struct AskedRun {
    bool ran = false;
};
void AnswerAsked(HWND dlg, void *p)
{
    ((AskedRun *)p)->ran = true;
    FillAsked(dlg);
    PdTestClickControl(GetDlgItem(dlg, IDOK));
    PdTestPump();
}

// The dialogs of the document pages and what they hold, read in sessions of
// the sheet that end with Cancel.
struct Reading {
    std::vector<Control> controls;
    std::vector<Control> dialogs;  // one per dialog reached (its path), in order
};

// A push button's text ends with "...": it opens a dialog.
bool OpensDialog(HWND b)
{
    WCHAR t[128] = {};
    GetWindowTextW(b, t, 128);
    const std::u16string s = (const char16_t *)t;
    return s.size() > 3 && s.compare(s.size() - 3, 3, u"...") == 0;
}

void ReadWindow(HWND w, const Control &where, int depth, Reading &rd);

// The system's file dialog (its file-name field).
bool IsFileDialog(HWND dlg)
{
    HWND e = GetDlgItem(dlg, 0x480);
    return e && ClassOf(e) == u"Edit";
}

// The dialogs the window's push buttons open (a page's every button that
// may open settings, a dialog's buttons that say they open a dialog), each
// read with ReadWindow; a button that a check box or radio button of the
// window enables, with it set.
void ReadButtons(HWND w, const Control &where, int depth, Reading &rd, std::set<HWND> &seen)
{
    std::vector<HWND> buttons;
    if (where.path.empty()) {
        for (HWND c = GetWindow(w, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
            if (IsPushButton(c) && IsWindowVisible(c) && GetDlgCtrlID(c) > 0 && !OpensNoSettings(GetDlgCtrlID(c)))
                buttons.push_back(c);
    } else {
        for (HWND c : Descendants(w))
            if (IsPushButton(c) && IsWindowVisible(c) && GetDlgCtrlID(c) > 0 && !seen.count(c) &&
                !OpensNoSettings(GetDlgCtrlID(c)) && OpensDialog(c))
                buttons.push_back(c);
    }
    for (HWND b : buttons) {
        seen.insert(b);
        Control in = where;
        in.tab = -1;
        Step step;
        step.tab = where.tab;
        step.button = GetDlgCtrlID(b);
        std::function<void()> undo;
        if (!IsWindowEnabled(b)) {
            HWND g = FindGate(w, b, {});
            if (!g)
                continue;
            step.gate = GetDlgCtrlID(g);
            undo = SetGate(g);
        }
        ClickIntoDialog(w, step.button, [&](HWND dlg) {
            WCHAR caption[128] = {};
            GetWindowTextW(dlg, caption, 128);
            step.caption = (const char16_t *)caption;
            in.path.push_back(step);
            // A dialog without OK (a version box) holds no settings, and a
            // file dialog only names a file.
            if (FindControl(dlg, IDOK) && !IsFileDialog(dlg)) {
                rd.dialogs.push_back(in);
                ReadWindow(dlg, in, depth + 1, rd);
            }
            PdTestClickControl(GetDlgItem(dlg, IDCANCEL));
            PdTestPump();
        });
        if (undo)
            undo();
    }
}

// A window's controls, tab by tab, and the dialogs its buttons open (to
// two dialogs deep).
void ReadWindow(HWND w, const Control &where, int depth, Reading &rd)
{
    // A dialog with a tab control may open on another tab than the one it
    // was left on: each control is reached on its own tab, shown first.
    HWND tab = where.path.empty() ? nullptr : DialogTab(w);
    const int first = tab ? (int)SendMessageW(tab, TCM_GETCURSEL, 0, 0) : -1;
    const int n = tab ? (int)SendMessageW(tab, TCM_GETITEMCOUNT, 0, 0) : 0;
    std::set<HWND> seen, buttonsSeen;
    Control at = where;
    at.tab = first;
    ReadControls(w, at, rd.controls, seen);
    if (depth < 3)
        ReadButtons(w, at, depth, rd, buttonsSeen);
    for (int t = 0; t < n; t++) {
        if (t == first || !ClickTab(w, t))
            continue;
        at.tab = t;
        ReadControls(w, at, rd.controls, seen);
        if (depth < 3)
            ReadButtons(w, at, depth, rd, buttonsSeen);
    }
    if (tab)
        ClickTab(w, first);
}

// The document pages' controls and those of the dialogs their buttons open,
// read in one session of the sheet (Cancel at its end); then, in a session
// of each page, the dialogs that rows of the page's lists open.
Reading ReadPages(std::vector<std::u16string> &titles, const char16_t *onlyPage)
{
    Reading rd;
    OpenSheet([&](HWND sheet) {
        titles = prefsheet::PageTitles(sheet);
        for (const std::u16string &title : titles) {
            if (onlyPage && title != onlyPage)
                continue;
            HWND page = prefsheet::ShowPage(sheet, title.c_str());
            if (!page)
                continue;
            Control where;
            where.page = title;
            ReadWindow(page, where, 0, rd);
        }
    });
    std::vector<Control> pageLists;
    for (const Control &c : rd.controls)
        if (c.combo && !c.listBox && !c.InDialog() && !c.gate)
            pageLists.push_back(c);
    for (const std::u16string &title : titles) {
        if (onlyPage && title != onlyPage)
            continue;
        OpenSheet([&](HWND sheet) {
            HWND page = prefsheet::ShowPage(sheet, title.c_str());
            if (!page)
                return;
            for (const Control &l : pageLists) {
                if (l.page != title || l.id == IDC_EASYSETLIST)
                    continue;
                HWND h = FindControl(page, l.id);
                for (int r = 0; h && r < (int)l.rows.size(); r++) {
                    if (r == l.current || !Usable(h))
                        continue;
                    Control in = l;
                    in.combo = false;
                    Step step;
                    step.list = l.id;
                    step.row = r;
                    PickIntoDialog(page, l.id, r, [&](HWND dlg) {
                        WCHAR caption[128] = {};
                        GetWindowTextW(dlg, caption, 128);
                        step.caption = (const char16_t *)caption;
                        Control where;
                        where.page = title;
                        where.path.push_back(step);
                        if (FindControl(dlg, IDOK) && !IsFileDialog(dlg)) {
                            rd.dialogs.push_back(where);
                            ReadWindow(dlg, where, 1, rd);
                        }
                        PdTestClickControl(GetDlgItem(dlg, IDCANCEL));
                        PdTestPump();
                    });
                    if (ListSel(h) != l.current && l.current >= 0) {
                        PickRow(h, l.current);
                        PdTestPump();
                    }
                }
            }
        });
    }
    return rd;
}

// ---- one choice -------------------------------------------------------------------------

struct Outcome {
    bool shown = false;   // the sheet and page were shown and the control took the choice
    bool ok = false;      // the sheet answered OK
    std::vector<BYTE> devmode;
    std::string job;
    std::vector<std::string> lines;
    std::string body;     // the job after the language switch
    int checked = -1;     // check box: its state after the click
    bool refused = false; // the dialog stayed open on its OK
    bool asked = false;   // the choice opened a dialog asking for input, answered with kTypedInput
    // The page's paper view and settings icon panel before the choice and
    // after it (PNG bytes; empty where the page has none).
    std::string viewBefore, viewAfter, iconsBefore, iconsAfter;
    std::vector<std::u16string> questions;  // the Yes/No questions the choice asked
    std::string file;  // where the job was kept (PD_SWEEP_JOBS)
};

std::string BodyOf(const std::string &job)
{
    size_t at = job.find("@PJL ENTER LANGUAGE");
    return at == std::string::npos ? job : job.substr(at);
}

// The sheet's answer kept in the outcome and, after OK, the short document
// printed with the DEVMODE it gave.
Outcome &Printed(Outcome &o, const prefsheet::Result &r)
{
    ReadBoxes();
    o.ok = r.rc == IDOK;
    o.devmode = r.devmode;
    if (o.ok) {
        o.job = PrintShortDocument(o.devmode);
        // PD_SWEEP_JOBS=<folder> keeps every job printed there, numbered
        // in the order printed.
        if (const char *dir = getenv("PD_SWEEP_JOBS")) {
            static int n = 0;
            o.file = std::string(dir) + "/" + std::to_string(++n) + ".prn";
            std::ofstream(o.file, std::ios::binary) << o.job;
        }
        o.lines = JobHeaderLines(o.job);
        o.body = BodyOf(o.job);
    }
    return o;
}

// The pixels of a control of the page as a picture (empty when the page
// has no such control shown).
std::string Picture(HWND page, int id)
{
    HWND h = page ? FindControl(page, id) : nullptr;
    if (!h || !IsWindowVisible(h))
        return "";
    PdTestPump();
    const std::string path = (proctemp::Dir() / "control.png").string();
    if (!PdTestCaptureWindow(h, path.c_str()))
        return "";
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

void PicturesBefore(HWND page, Outcome &o)
{
    o.viewBefore = Picture(page, IDC_PREVIEW);
    o.iconsBefore = Picture(page, IDC_SETTING_ICON_PANEL);
}
void PicturesAfter(HWND page, Outcome &o)
{
    o.viewAfter = Picture(page, IDC_PREVIEW);
    o.iconsAfter = Picture(page, IDC_SETTING_ICON_PANEL);
}

// The Yes/No questions among the boxes shown since the last reset.
std::vector<std::u16string> Questions()
{
    std::vector<std::u16string> out;
    for (DWORD i = 0; i < PdGetMessageBoxCount(); i++) {
        PDMESSAGEBOXLOG b = {};
        if (!PdGetMessageBox(i, &b))
            continue;
        const UINT kind = b.uType & MB_TYPEMASK;
        if (kind == MB_YESNO || kind == MB_YESNOCANCEL)
            out.push_back(b.pText ? (const char16_t *)b.pText : u"");
    }
    return out;
}

// A text a check box needs typed when it is ticked, and the words the job
// must print for it.
struct TypedField {
    const char16_t *page;
    int box, edit;
    const char16_t *text;
    const char *job;
};
const TypedField kTypedFields[] = {
    {u"Layout", IDC_CHAPTERMODE, IDC_CHAPTERPAGE, u"7,1-3", "@PJL SET CHAPTERPAGES=1,2,3,7"},
    {u"Other", IDC_EMAILNOTIFY, IDC_EMAIL_ADDRESS, u"sweep@example.com",
     "@PJL SET NOTIFYADDRESS=\"sweep@example.com\""},
};

const TypedField *FindTyped(const Control &c)
{
    for (const TypedField &t : kTypedFields)
        if (!c.InDialog() && c.page == t.page && c.id == t.box)
            return &t;
    return nullptr;
}

// Replaces an edit's text with keys.
void TypeInto(HWND h, const std::u16string &text)
{
    PdTestClickControl(h);
    PdTestKey(VK_END, 0);
    for (int i = 0; i < 64; i++)
        PdTestKey(VK_BACK, 0);
    PdTestType((LPCWSTR)text.c_str());
}

// The choice made in the page or dialog w as a person makes it; whether the
// control took it.
bool Act(HWND w, const Control &c, int row, Outcome &o)
{
    HWND h = FindControl(w, c.id);
    if (!h)
        return false;
    if (c.gate)
        Gate(w, c.gate);
    if (c.entryList) {
        HWND lv = FindControl(w, c.entryList);
        if (!lv || !ClickListViewRow(lv, c.entryRow))
            return false;
    }
    bool took = false;
    if (c.combo) {
        took = PickRow(h, row);
    } else if (c.slider) {
        // The slider takes the focus with a click and is moved to the end
        // with the keys.
        took = Usable(h) && PdTestClickControl(h);
        PdTestKey(c.rows[row].end ? VK_END : VK_HOME, 0);
    } else if (c.number) {
        // The row that enables the field, the unit, then the field's text
        // replaced with keys.
        if (c.gateList >= 0) {
            HWND g = FindControl(w, c.gateList);
            if (!g || !PickRow(g, c.gateRow))
                return false;
            PdTestPump();
        }
        if (c.rows[row].unit) {
            HWND u = FindControl(w, c.rows[row].unit);
            if (!u || !Usable(u))
                return false;
            PdTestClickControl(u);
            PdTestPump();
        }
        took = Usable(h);
        TypeInto(h, c.rows[row].text);
    } else if (c.radio) {
        took = Usable(h) && PdTestClickControl(h);
        PdTestPump();
        took = took && Checked(h);
    } else {
        UINT st = 0;
        took = PdTestToggleCheck(h, &st) != FALSE;
        o.checked = st == BST_CHECKED;
        if (const TypedField *t = FindTyped(c); t && o.checked) {
            HWND e = FindControl(w, t->edit);
            took = took && e && Usable(e);
            if (took)
                TypeInto(e, t->text);
        }
    }
    PdTestPump();
    return took;
}

// Walks from the window along the control's path (each step's tab, gate
// and opener, a dialog a row opens given its asked input first) and runs fn
// in the control's own window, on its tab; each dialog is then left with
// OK (or Cancel), the innermost one's refusal kept.  With openLast false
// the last dialog is not opened: only its gate is set.  Whether fn ran.
bool Reach(HWND w, const Control &c, size_t i, const std::function<void(HWND)> &fn, bool ok, bool *refused,
           bool openLast = true)
{
    if (i == c.path.size()) {
        if (c.tab >= 0 && !ClickTab(w, c.tab))
            return false;
        fn(w);
        return true;
    }
    const Step &s = c.path[i];
    if (s.tab >= 0 && !ClickTab(w, s.tab))
        return false;
    if (s.gate)
        Gate(w, s.gate);
    if (!openLast && i + 1 == c.path.size())
        return true;
    bool ran = false;
    auto inner = [&](HWND dlg) {
        if (s.list)
            FillAsked(dlg);
        ran = Reach(dlg, c, i + 1, fn, ok, refused, openLast);
        PdTestClickControl(GetDlgItem(dlg, ok ? IDOK : IDCANCEL));
        PdTestPump();
        if (i + 1 == c.path.size() && refused)
            *refused = IsWindow(dlg) && IsWindowVisible(dlg);
    };
    if (s.button)
        ClickIntoDialog(w, s.button, inner);
    else
        PickIntoDialog(w, s.list, s.row, inner);
    return ran;
}

// Chooses a row (or, for a check box or radio button, clicks it) as a
// person does, in its page or in the dialog it lies in (then OK there),
// presses the sheet's OK and prints with the sheet's DEVMODE.  With `no`,
// every question the choice asks is answered No.
std::string Describe(const Control &c, int row);
std::string DescribePath(const Control &c);

Outcome Choose(const Control &c, int row, bool no = false)
{
    const Choosing what(Describe(c, row) + (no ? ", every question answered No" : ""));
    Outcome o;
    ResetBoxes();
    for (int i = 0; no && i < 8; i++)
        PdQueueMessageBoxAnswer(IDNO);
    prefsheet::Result r = OpenSheet([&](HWND sheet) {
        HWND page = prefsheet::ShowPage(sheet, c.page.c_str());
        if (!page)
            return;
        PicturesBefore(page, o);
        if (!SetPageRow(page, c))
            return;
        if (!c.InDialog()) {
            AskedRun asked;
            PdTestOnNextDialog(AnswerAsked, &asked);
            o.shown = Act(page, c, row, o);
            if (!asked.ran)
                PdTestDialogReset();
            o.asked = asked.ran;
        } else {
            Reach(page, c, 0, [&](HWND dlg) { o.shown = Act(dlg, c, row, o); }, true, &o.refused);
        }
        PicturesAfter(page, o);
        PdTestSheetPressButton(sheet, IDOK);
    });
    o.questions = Questions();
    return Printed(o, r);
}

// Two choices made one after the other in one session of the sheet, as a
// person changes one setting and then another (two controls of one dialog
// in one visit of it); then OK and the print.
Outcome ChoosePair(const Control &a, int ra, const Control &b, int rb, bool no = false)
{
    const Choosing what("pair: " + Describe(a, ra) + " then " + Describe(b, rb) +
                        (no ? ", every question answered No" : ""));
    Outcome o;
    ResetBoxes();
    for (int i = 0; no && i < 8; i++)
        PdQueueMessageBoxAnswer(IDNO);
    prefsheet::Result r = OpenSheet([&](HWND sheet) {
        o.shown = true;
        if (a.InDialog() && a.page == b.page && DialogKey(a) == DialogKey(b) && a.tab == b.tab) {
            HWND page = prefsheet::ShowPage(sheet, a.page.c_str());
            Outcome ignored;
            o.shown = page && SetPageRow(page, a) && SetPageRow(page, b) && Reach(page, a, 0, [&](HWND dlg) {
                          o.shown = Act(dlg, a, ra, ignored) && Act(dlg, b, rb, ignored);
                      }, true, &o.refused) && o.shown;
        } else {
            for (const auto &step : {std::make_pair(&a, ra), std::make_pair(&b, rb)}) {
                HWND page = prefsheet::ShowPage(sheet, step.first->page.c_str());
                Outcome ignored;
                bool took = false;
                if (!page || !SetPageRow(page, *step.first)) {
                } else if (!step.first->InDialog()) {
                    AskedRun asked;
                    PdTestOnNextDialog(AnswerAsked, &asked);
                    took = Act(page, *step.first, step.second, ignored);
                    if (!asked.ran)
                        PdTestDialogReset();
                } else {
                    Reach(page, *step.first, 0, [&](HWND dlg) { took = Act(dlg, *step.first, step.second, ignored); },
                          true, nullptr);
                }
                o.shown = took && o.shown;
            }
        }
        PdTestSheetPressButton(sheet, IDOK);
    });
    o.questions = Questions();
    return Printed(o, r);
}

// What a list shows when the sheet opens on some settings.
struct Shown {
    int row = -1;         // -1: no row, or the list's check box is clear, so that the list is not in force
    bool gateSet = false; // the list's check box is ticked
};

// What each list shows when the sheet opens on those settings.
std::vector<Shown> ShownRows(const std::vector<BYTE> &devmode, const std::vector<const Control *> &lists)
{
    std::vector<Shown> out(lists.size());
    OpenSheet(
        [&](HWND sheet) {
            for (size_t i = 0; i < lists.size(); i++) {
                const Control &l = *lists[i];
                HWND page = prefsheet::ShowPage(sheet, l.page.c_str());
                if (!page)
                    continue;
                auto read = [&](HWND w) {
                    HWND h = FindControl(w, l.id);
                    HWND g = l.gate ? FindControl(w, l.gate) : nullptr;
                    out[i].gateSet = g && Checked(g);
                    if (h && (!l.gate || out[i].gateSet))
                        out[i].row = ListSel(h);
                };
                if (!l.InDialog())
                    read(page);
                else
                    Reach(page, l, 0, read, false, nullptr);
            }
            PdTestSheetPressButton(sheet, IDCANCEL);
        },
        &devmode);
    return out;
}

// A dialog reached (the check boxes before it set) and left with OK
// untouched, or, with open false, the gates alone; then the sheet's OK and
// the print.
Outcome OpenUntouched(const Control &c, bool open)
{
    const Choosing what(DescribePath(c) + (open ? ", OK untouched" : ", the check boxes before it alone"));
    Outcome o;
    ResetBoxes();
    prefsheet::Result r = OpenSheet([&](HWND sheet) {
        HWND page = prefsheet::ShowPage(sheet, c.page.c_str());
        if (!page)
            return;
        Control d = c;
        d.tab = -1;
        o.shown = Reach(page, d, 0, [](HWND) {}, true, &o.refused, open);
        PdTestSheetPressButton(sheet, IDOK);
    });
    return Printed(o, r);
}

// The page and dialogs a control lies in.
std::string DescribePath(const Control &c)
{
    std::ostringstream s;
    s << "page \"" << Narrow(c.page) << "\"";
    for (const Step &st : c.path) {
        s << ", dialog \"" << Narrow(st.caption) << "\" (";
        if (st.button)
            s << "button " << st.button;
        else
            s << "row " << st.row << " of " << st.list;
        if (st.gate)
            s << " with " << st.gate << " set";
        if (st.tab >= 0)
            s << " on tab " << st.tab;
        s << ")";
    }
    return s.str();
}

std::string Describe(const Control &c, int row)
{
    std::ostringstream s;
    s << DescribePath(c);
    if (c.tab >= 0)
        s << ", tab " << c.tab;
    s << ", control " << c.id;
    if (c.slider)
        s << ", moved to its " << (c.rows[row].end ? "high" : "low") << " end";
    else if (c.number)
        s << ", typed " << Narrow(c.rows[row].text)
          << (c.rows[row].unit == IDC_MM ? " in mm" : c.rows[row].unit == IDC_INCH ? " in inches" : "");
    else if (c.combo && row >= 0 && row < (int)c.rows.size())
        s << ", row " << row << " \"" << Narrow(c.rows[row].text) << "\""
          << (c.rows[row].keyword.empty() ? "" : " (" + c.rows[row].keyword + ")");
    else if (c.radio)
        s << ", radio button clicked";
    else if (!c.combo)
        s << ", check box " << (c.current ? "cleared" : "ticked");
    if (c.gate)
        s << " (with " << c.gate << (c.gateRadio ? " clicked)" : " ticked)");
    if (c.gateList >= 0)
        s << " (with row " << c.gateRow << " of " << c.gateList << ")";
    if (c.entryList)
        s << " (for row " << c.entryRow << " \"" << Narrow(c.pageRow) << "\" of " << c.entryList << ", chosen in "
          << c.pageList << ")";
    return s.str();
}

std::string JoinLines(const std::vector<std::string> &v)
{
    std::string s;
    for (const std::string &l : v)
        s += (s.empty() ? "" : " | ") + l;
    return s.empty() ? "(none)" : s;
}

std::vector<std::string> Added(const std::vector<std::string> &a, const std::vector<std::string> &base)
{
    std::vector<std::string> out;
    for (const std::string &l : a)
        if (std::find(base.begin(), base.end(), l) == base.end())
            out.push_back(l);
    return out;
}

// Whether a job line gives that word as a value ("=WORD" or ",WORD", ended
// by the line's end or a comma).
bool GivesWord(const std::string &line, const std::string &word)
{
    for (size_t at = line.find(word); at != std::string::npos; at = line.find(word, at + 1)) {
        const size_t end = at + word.size();
        if (at > 0 && (line[at - 1] == '=' || line[at - 1] == ',') &&
            (end == line.size() || line[end] == ',' || line[end] == '"'))
            return true;
    }
    return false;
}

// The names of the private record's fields two DEVMODEs differ in.
std::string ChangedFields(const std::vector<BYTE> &a, const std::vector<BYTE> &b)
{
    std::string out;
    for (const std::string &f :
         prefsheet::ChangedOemFields(((const OEMDEVMODE *)a.data())->oem, ((const OEMDEVMODE *)b.data())->oem))
        out += (out.empty() ? "" : ",") + f;
    if (memcmp(a.data(), b.data(), sizeof(DEVMODEW) - sizeof(WCHAR) * CCHDEVICENAME) != 0 && out.empty())
        out = "public";
    return out.empty() ? "(none)" : out;
}

// Two DEVMODEs hold the same settings byte for byte: only the sheet's
// printer handle, which every session opens anew, the checksum over it and
// the preset selection (a dialog's OK marks the preset "Untitled") may
// differ.
bool SameSettings(const std::vector<BYTE> &a, const std::vector<BYTE> &b)
{
    if (a.size() != b.size())
        return false;
    const size_t oem = offsetof(OEMDEVMODE, oem);
    for (size_t i = 0; i < a.size(); i++) {
        if (a[i] == b[i])
            continue;
        const size_t o = i - oem;
        if (i < oem || !((o >= offsetof(OEMDEV, hPrinter) && o < offsetof(OEMDEV, nOrientation)) ||
                         prefsheet::IsPresetSelection(o) ||
                         (o >= offsetof(OEMDEV, dwCheckSum) && o < offsetof(OEMDEV, dwCheckSum) + sizeof(DWORD))))
            return false;
    }
    return true;
}

// What a choice verified of its job against the command file.
struct Verdict {
    std::vector<std::string> faults;
    bool ownWords = false;  // the job shows the words the command file gives the choice
};

// The variants of each group whose name ends with the last part of a row's
// keyword ("DPE_DTPos_BottomRight": "...BottomRight"), for groups the choice
// changed against a reference job: the job must show one of them.
void CheckKeywordTail(const CmdWords &words, const std::string &k, const Outcome &o, const Outcome &ref, Verdict &v)
{
    const size_t us = k.rfind('_');
    const std::string tail = us == std::string::npos ? "" : k.substr(us + 1);
    if (tail.size() < 4)
        return;
    for (const std::string &g : words.Groups()) {
        std::vector<std::string> cand;
        for (const Variant *var : words.Group(g))
            if (var->name.size() > tail.size() &&
                var->name.compare(var->name.size() - tail.size(), tail.size(), tail) == 0)
                cand.push_back(var->name);
        if (cand.empty())
            continue;
        std::vector<std::string> lines;
        const std::set<std::string> shown = words.Shown(g, o.lines, &lines);
        if (shown.empty() || shown == words.Shown(g, ref.lines))
            continue;
        bool hit = false;
        for (const std::string &n : cand)
            hit = hit || shown.count(n);
        if (hit) {
            v.ownWords = true;
        } else {
            std::string want;
            for (const std::string &n : cand)
                want += (want.empty() ? "" : " or ") + words.Group(g).front()->group + "." + n;
            v.faults.push_back("group " + g + " prints " + JoinLines(lines) + " where the row names " + want);
        }
    }
}

// The command file's words, the description's device words and what the
// stream checker makes of both on a page.
struct JobWords {
    CmdWords words;
    std::map<std::string, DeviceWord> devWords;
    xlcheck::FactWords facts;
};

// The value of a job line "@PJL SET <name>=", or "" when the job has none.
std::string PjlValue(const std::vector<std::string> &lines, const std::string &name)
{
    const std::string head = "@PJL SET " + name + "=";
    for (const std::string &l : lines)
        if (l.rfind(head, 0) == 0)
            return l.substr(head.size());
    return "";
}

// The job's stream is well formed, and each page says of its paper, tray,
// media type, orientation, sides and copies what the job's PJL says.
void CheckPageSetup(const JobWords &jw, const Outcome &o, Verdict &v)
{
    xlcheck::Options opt;
    opt.keepPath = opt.keepRasters = opt.keepRows = false;
    opt.maxErrors = 1;
    opt.listing = [](const std::string &) {};
    const xlcheck::Result r = xlcheck::CheckJob((const uint8_t *)o.job.data(), o.job.size(), opt);
    if (!r.errors.empty()) {
        v.faults.push_back("the job's stream is not well formed: " + r.errors.front());
        return;
    }
    for (const xlcheck::FactClash &c : xlcheck::FindFactClashes(r, jw.facts))
        if (v.faults.size() < 4)
            v.faults.push_back(c.Describe());
}

// The untouched settings as a session of the sheet gives them now, pressed
// OK and printed.
Outcome Untouched()
{
    const Choosing what("the untouched settings");
    Outcome o;
    return Printed(o, OpenSheet([](HWND sheet) { PdTestSheetPressButton(sheet, IDOK); }));
}

// The settings with only the way to a control set (the check boxes that
// enable the buttons into its dialog, the dialogs opened and left with OK,
// its own check box ticked, radio button clicked or list's row chosen),
// the control left as shown, pressed OK and printed: what a choice of a
// control of a dialog, or of one that something enables, is held against.
// One job for each such way of the run; each way's job printed says each
// fact the same way in its header and on its pages (faults added to v).
std::map<std::u16string, Outcome> g_gateRefs;

Outcome WayJob(const JobWords &jw, const Control &c, Verdict &v);

const Outcome &GateRef(const JobWords &jw, const Control &c, Verdict &v)
{
    const std::u16string key = DialogKey(c) + u"#" + Id16(c.tab) + u"#" + Id16(c.gate) + u"#" + Id16(c.gateList) +
                               u"#" + Id16(c.gateRow) + u"#" + Id16(c.entryList) + u"#" + Id16(c.entryRow) + u"#" +
                               Id16(c.pageList) + u"#" + c.pageRow;
    auto it = g_gateRefs.find(key);
    return it != g_gateRefs.end() ? it->second : g_gateRefs[key] = WayJob(jw, c, v);
}

// The job of the way to the control as the settings are now (the user's
// lists and credentials earlier choices kept may have changed it).
Outcome WayJob(const JobWords &jw, const Control &c, Verdict &v)
{
    const Choosing what(DescribePath(c) + ", only the way to control " + std::to_string(c.id) + " set");
    Outcome o;
    ResetBoxes();
    auto set = [&](HWND w) {
        if (c.gate)
            Gate(w, c.gate);
        o.shown = true;
        if (c.gateList >= 0) {
            HWND g = FindControl(w, c.gateList);
            o.shown = g && PickRow(g, c.gateRow);
            PdTestPump();
        }
        if (c.entryList) {
            HWND lv = FindControl(w, c.entryList);
            o.shown = o.shown && lv && ClickListViewRow(lv, c.entryRow);
        }
    };
    prefsheet::Result r = OpenSheet([&](HWND sheet) {
        HWND page = prefsheet::ShowPage(sheet, c.page.c_str());
        if (!page || !SetPageRow(page, c))
            return;
        if (!c.InDialog()) {
            AskedRun asked;
            PdTestOnNextDialog(AnswerAsked, &asked);
            set(page);
            if (!asked.ran)
                PdTestDialogReset();
        } else {
            Reach(page, c, 0, set, true, &o.refused);
        }
        PdTestSheetPressButton(sheet, IDOK);
    });
    Printed(o, r);
    Verdict facts;
    if (o.ok && !o.job.empty())
        CheckPageSetup(jw, o, facts);
    for (const std::string &f : facts.faults)
        v.faults.push_back("with only the way to control " + std::to_string(c.id) + " set: " + f);
    return o;
}

void CheckCustomPaper(const Control &c, int row, const Outcome &o, Verdict &v);

// The run being swept, for the rules that hold only in the dialogs it
// walks (null: every dialog).
struct SweepRun;
const SweepRun *g_run = nullptr;
bool WalksFrames(const SweepRun &run, const Control &c);

Verdict Check(const JobWords &jw, const Control &c, int row, bool isGate, const Outcome &o, const Outcome &base,
              const Outcome *ref)
{
    const CmdWords &words = jw.words;
    Verdict v;
    if (o.refused) {
        v.faults.push_back("the dialog refused the choice on OK");
        return v;
    }
    if (!o.ok || o.job.empty()) {
        v.faults.push_back(o.ok ? "nothing was printed" : "the sheet did not end with OK");
        return v;
    }
    CheckPageSetup(jw, o, v);
    CheckCustomPaper(c, row, o, v);
    if (!c.combo && !c.number && !c.radio && o.checked >= 0) {
        // The check box's field names a group of the command file with ON
        // and OFF variants.  A check box that opens a list leaves the words
        // to the list's row when ticked.
        const OEMDEV &a = ((const OEMDEVMODE *)base.devmode.data())->oem;
        const OEMDEV &b = ((const OEMDEVMODE *)o.devmode.data())->oem;
        for (const std::string &f : prefsheet::ChangedOemFields(a, b)) {
            if (f.size() < 2 || f[0] != 'b' || !words.HasGroup(f.substr(1)))
                continue;
            const std::string g = f.substr(1);
            std::vector<std::string> lines;
            std::set<std::string> shown = words.Shown(g, o.lines, &lines);
            const std::string on = g + "ON", off = g + "OFF";
            const bool hasOn = !words.Named(on).empty(), hasOff = !words.Named(off).empty();
            if (o.checked && !isGate) {
                if (shown.count(off) || (hasOn && !shown.count(on) && !shown.empty()))
                    v.faults.push_back("ticked, the job says " + JoinLines(lines));
                else if (shown.count(on))
                    v.ownWords = true;
            }
            if (!o.checked && hasOff) {
                if (!shown.count(off) && !shown.empty())
                    v.faults.push_back("cleared, the job says " + JoinLines(lines));
                else if (shown.count(off))
                    v.ownWords = true;
            }
        }
        if (o.checked && isGate)
            v.ownWords = true;  // its list's rows are swept with it ticked
        // A text typed with the box must reach the job.
        if (const TypedField *t = FindTyped(c); t && o.checked) {
            if (std::find(o.lines.begin(), o.lines.end(), t->job) == o.lines.end())
                v.faults.push_back(std::string("ticked with ") + Narrow(t->text) + " typed, the job lacks " + t->job);
            else
                v.ownWords = true;
        }
    }
    if (c.combo) {
        const std::string &k = c.rows[row].keyword;
        for (const Variant *var : k.empty() ? std::vector<const Variant *>() : words.Named(k)) {
            std::vector<std::string> lines;
            std::set<std::string> shown = words.Shown(var->group, o.lines, &lines);
            if (shown.empty()) {
                // The group the untouched job writes must not vanish.
                if (ref && !words.Shown(var->group, ref->lines).empty())
                    v.faults.push_back("group " + var->group + " vanishes from the job (the command file gives " +
                                       var->line + ")");
                continue;
            }
            // The same choice for one kind of writing (the colour
            // adjustment set per kind) is the keyword with the kind's digit.
            bool own = shown.count(k) != 0;
            for (const std::string &n : shown)
                own = own || (n.size() > k.size() && n.compare(0, k.size(), k) == 0 &&
                              n.find_first_not_of("0123456789", k.size()) == std::string::npos);
            if (!own)
                v.faults.push_back("group " + var->group + " prints another value: " + JoinLines(lines) +
                                   " (the command file gives " + var->line + ")");
            else
                v.ownWords = true;
        }
        if (ref && !k.empty() && words.Named(k).empty())
            CheckKeywordTail(words, k, o, *ref, v);
        // A group that prints its own single variant with the value of a
        // list (its template carries the placeholder) prints the
        // description's device word of the row chosen.
        auto dw = k.empty() ? jw.devWords.end() : jw.devWords.find(k);
        if (dw != jw.devWords.end()) {
            const std::string &g = dw->second.section;
            std::vector<const Variant *> own = words.Group(g);
            if (own.size() == 1 && own[0]->name == g && !own[0]->fixed) {
                std::vector<std::string> lines;
                words.Shown(g, o.lines, &lines);
                bool gives = false;
                for (const std::string &l : lines)
                    gives = gives || GivesWord(l, dw->second.word);
                if (!lines.empty() && !gives)
                    v.faults.push_back("group " + g + " prints " + JoinLines(lines) + " where the description's word is " +
                                       dw->second.word);
                else if (gives)
                    v.ownWords = true;
            }
        }
    }
    // A choice the settings keep reaches the job, unless the job already
    // shows the choice's own words.
    const bool kept = !prefsheet::ChangedDevModeParts(base.devmode, o.devmode, {}).empty();
    const bool sameJob = o.lines == base.lines && o.body == base.body;
    // A length typed in another unit keeps the unit too, which no job word
    // shows: its ends are held against each other instead (RunSweep).
    if (kept && !v.ownWords && !c.length && sameJob) {
        // The user's own lists and credentials, which earlier choices keep
        // for the next sheet, may have changed the untouched settings since:
        // the choice is held against them as they are now.
        const Outcome now = Untouched();
        if (!prefsheet::ChangedDevModeParts(now.devmode, o.devmode, {}).empty() && o.lines == now.lines &&
            o.body == now.body)
            v.faults.push_back("the settings changed (" + ChangedFields(now.devmode, o.devmode) +
                               ") but the job did not");
    } else if (kept && !v.ownWords && !c.length && (c.combo || c.number) &&
               (c.InDialog() || c.gate || c.gateList >= 0 || c.pageList) && (!g_run || WalksFrames(*g_run, c))) {
        // A list or number field of a dialog, or one that something
        // enables, is held against the settings with only the way to it
        // set: the box that opens the dialog or enables the field changes
        // the job already, so the untouched job cannot tell whether the
        // choice reached it (a start number typed beside a ticked box).  A
        // check box or radio button is a state of its frame instead: what
        // it changes may show only with the frame's values (a direction of
        // a shift of 0).
        // A dialog's own control (nothing of its window enables it) is held
        // against the dialog left with OK untouched.
        // A fault is confirmed against the way as the settings are now.
        // Like the frames, only in the dialogs the run walks: a run whose
        // dialogs are the sample's prints the sample run's ways again.
        auto same = [&](const Outcome &g) {
            return g.ok && !g.refused && !prefsheet::ChangedDevModeParts(g.devmode, o.devmode, {}).empty() &&
                   o.lines == g.lines && o.body == g.body;
        };
        if (same(ref && c.InDialog() && !c.gate && c.gateList < 0 && !c.pageList ? *ref : GateRef(jw, c, v))) {
            const Outcome now = WayJob(jw, c, v);
            if (same(now))
                v.faults.push_back("the settings changed (" + ChangedFields(now.devmode, o.devmode) +
                                   ") but the job is the one of only the way to the control set");
        }
    }
    // The settings icon panel sums up what prints: a choice that prints
    // the untouched job shows the untouched panel.
    if (sameJob && !o.iconsBefore.empty() && !o.iconsAfter.empty() && o.iconsBefore != o.iconsAfter)
        v.faults.push_back("the settings icon panel changes, but the job prints as the untouched settings do");
    // A question whose two answers give the same settings asks nothing.
    if (!o.questions.empty()) {
        const Outcome no = Choose(c, row, true);
        if (no.ok && SameSettings(no.devmode, o.devmode))
            v.faults.push_back("it asks \"" + Narrow(o.questions.front()) +
                               "\", and Yes and No give the same settings");
    }
    return v;
}

// ---- a value shown is sent, in every state of its frame --------------------------

// A frame of a dialog: its group box on its tab, or the tab's controls
// outside any group box.  Its check boxes, radio buttons and lists give it
// its states: each choice the sweep makes of one of them is a state.  In
// each state every number field and list of the frame that the dialog
// shows enabled is set to a value other than the one it shows, and the job
// must change where the settings do; or the control is greyed, and then a
// stop or information icon on its row or on the row of the list whose row
// greys it says why (a box that switches it off is its own reason).  The
// values of one state are set together and printed once: a value with
// words of its own (a number typed, a row's command or device word) must
// show them in that job, or it is printed alone and must change the job;
// the others (a slider, a length, a watermark's look) are held together,
// and each alone in the dialog's first state, where the sweep chooses it
// against the way to it.
bool SameFrame(const Control &a, const Control &b)
{
    return a.InDialog() && b.InDialog() && DialogKey(a) == DialogKey(b) && a.tab == b.tab && a.group == b.group;
}

// A control set in each state of its frame: a number field or a list (not
// one that edits the entry a list view selects: each entry is swept).
bool SetInFrames(const Control &c)
{
    return c.InDialog() && (c.combo || c.number) && !c.entryList;
}

// A control whose choices are states of its frame.
bool GivesFrameStates(const Control &c)
{
    return c.InDialog() && !c.number && !c.entryList;
}

// A control of a frame as set in one state: a copy whose chosen row is the
// value (for a whole number, the text typed).
struct FrameSet {
    Control x;
    int row = -1;
    bool set = false;     // the control took the value
    bool greyed = false;  // the control is greyed in the state
    bool boxed = false;   // greyed by the state's box, or by the row or box that enables it
    std::string reason;   // the tip beside it that says why
};

// The value a control is set to in the n-th state of its frame (for the
// k-th whole-number field of the frame): a row of a list other than the one
// shown, a different one in each state; a slider's or length's end it does
// not show; a whole number k below the high end of its range, so that the
// fields of one job print apart.  False when the control has no other
// value.
bool FrameValue(const Control &x, int n, int k, FrameSet &f)
{
    f.x = x;
    if (x.combo) {
        std::vector<int> rows;
        for (int r = 0; r < (int)x.rows.size(); r++) {
            const Exception *e = FindException(x.page, x.id, x.rows[r].keyword);
            if (r != x.current && !(e && !IsFault(e)))
                rows.push_back(r);
        }
        f.row = rows.empty() ? -1 : rows[(size_t)n % rows.size()];
        return f.row >= 0;
    }
    if (x.slider) {
        f.row = x.current == 1 ? 0 : 1;
        return true;
    }
    if (x.length) {
        // The high end in the first unit the window offers, else its low end.
        for (int end : {1, 0})
            for (int r = 0; r < (int)x.rows.size() && f.row < 0; r++)
                if (x.rows[r].unit == x.rows[0].unit && x.rows[r].end == end && x.rows[r].text != x.shownText)
                    f.row = r;
        return f.row >= 0;
    }
    long long lo = 0, hi = 0, shown = 0;
    try {
        lo = std::stoll(Narrow(x.rows.front().text));
        hi = std::stoll(Narrow(x.rows.back().text));
        shown = x.shownText.empty() ? lo - 1 : std::stoll(Narrow(x.shownText));
    } catch (...) {
        return false;
    }
    long long v = hi - k;
    if (v == shown)
        v--;
    if (v < lo)
        v = lo == shown ? lo + 1 : lo;
    if (v > hi || v == shown)
        return false;
    const std::string t = std::to_string(v);
    f.x.rows = {{std::u16string(t.begin(), t.end()), "", 0, 1}};
    f.row = 0;
    return true;
}

// The tip of a stop or information icon on the row of either control.
std::string ReasonBeside(HWND a, HWND b)
{
    for (HWND h : {a, b})
        for (const std::u16string &t : h ? stopicons::RowTips(GetParent(h), h) : std::vector<std::u16string>())
            if (!t.empty() && t != u"<no tip>")
                return Narrow(t);
    return "";
}

// One state of a frame (the row or click of s) and the frame's values set
// in it, as a person sets them in one visit of the dialog; then OK, the
// sheet's OK and the print.
Outcome ChooseInState(const Control &s, int rs, std::vector<FrameSet> &sets)
{
    std::string what = Describe(s, rs) + ", then";
    for (const FrameSet &f : sets)
        what += " control " + std::to_string(f.x.id) + (f.x.number ? " typed " + Narrow(f.x.rows[f.row].text) : "");
    const Choosing choosing(what);
    Outcome o;
    ResetBoxes();
    prefsheet::Result r = OpenSheet([&](HWND sheet) {
        HWND page = prefsheet::ShowPage(sheet, s.page.c_str());
        if (!page || !SetPageRow(page, s))
            return;
        Reach(page, s, 0, [&](HWND dlg) {
            o.shown = Act(dlg, s, rs, o);
            for (FrameSet &f : sets) {
                Control x = f.x;
                // What enables the control, unless the state is that very
                // box or list.
                const bool ownGate = x.gate && x.gate == s.id, ownList = x.gateList >= 0 && x.gateList == s.id;
                if (x.gate && !ownGate)
                    Gate(dlg, x.gate);
                if (x.gateList >= 0 && !ownList) {
                    if (HWND g = FindControl(dlg, x.gateList))
                        PickRow(g, x.gateRow);
                    PdTestPump();
                }
                x.gate = 0;
                x.gateList = -1;
                // A control the state hides shows no value.
                HWND h = FindControl(dlg, x.id);
                if (!h || !IsWindowVisible(h))
                    continue;
                if (!IsWindowEnabled(h)) {
                    f.greyed = true;
                    f.boxed = ownGate || ownList || !s.combo;
                    if (!f.boxed)
                        f.reason = ReasonBeside(h, FindControl(dlg, s.id));
                    continue;
                }
                Outcome ignored;
                f.set = Act(dlg, x, f.row, ignored);
            }
        }, true, &o.refused);
        PdTestSheetPressButton(sheet, IDOK);
    });
    o.questions = Questions();
    return Printed(o, r);
}

// The whole-number fields whose number, typed in the dialog's first state
// or in any state of its frame, the job's header printed (true) or did not
// (false: the number acts on the page, as a watermark's angle does), by
// DialogKey, tab and id.
std::map<std::u16string, bool> g_numberShown;

// The numbers typed in a state of their frame whose job did not print
// them, each with its key and the state and value: once the run is done,
// one whose number printed in the first state or in another state of the
// frame is a fault (a start page typed prints with the covers unnumbered,
// so it must print with them numbered too).
std::vector<std::pair<std::u16string, std::string>> g_numberUnshown;

std::u16string NumberKey(const Control &c)
{
    return DialogKey(c) + u"#" + Id16(c.tab) + u"#" + Id16(c.id);
}

// Whether a value has words of its own the job can show: a whole number
// the header printed in the dialog's first state (one not yet typed
// there counts as one), or a list row the command file or the description
// names.
bool HasOwnWords(const JobWords &jw, const FrameSet &f)
{
    if (f.x.number) {
        auto it = g_numberShown.find(NumberKey(f.x));
        return !f.x.slider && !f.x.length && (it == g_numberShown.end() || it->second);
    }
    const std::string &k = f.x.rows[f.row].keyword;
    return !k.empty() && (!jw.words.Named(k).empty() || jw.devWords.count(k));
}

// Whether the job shows a value's own words where the state's job does not:
// a whole number typed, or a list row's command or device word.
bool ShowsValue(const JobWords &jw, const FrameSet &f, const Outcome &job, const Outcome &state)
{
    const std::vector<std::string> added = Added(job.lines, state.lines);
    auto gives = [&](const std::string &w) {
        for (const std::string &l : added)
            if (GivesWord(l, w))
                return true;
        return false;
    };
    if (f.x.number)
        return !f.x.slider && !f.x.length && gives(Narrow(f.x.rows[f.row].text));
    const std::string &k = f.x.rows[f.row].keyword;
    if (k.empty())
        return false;
    for (const Variant *var : jw.words.Named(k))
        if (jw.words.Shown(var->group, job.lines).count(k) && !jw.words.Shown(var->group, state.lines).count(k))
            return true;
    auto dw = jw.devWords.find(k);
    return dw != jw.devWords.end() && gives(dw->second.word);
}

// The frame of s in the state of its row rs, held against the state's own
// job.  The states of frames with values to set and the jobs printed are
// counted in states and jobs.
void CheckFrame(const JobWords &jw, const std::vector<Control> &controls, const Control &s, int rs,
                const Outcome &state, std::vector<std::string> &failures, size_t &states, size_t &jobs, bool verbose)
{
    const int n = (int)states;
    // The lists first: a list's row may put the fields of its frame to its
    // own values (a colour matching's contrast), which the numbers typed
    // after it replace; then the sliders, each of which may move the number
    // field beside it, so that the number typed there is the one sent.
    std::vector<const Control *> order;
    for (int pass : {0, 1, 2})
        for (const Control &x : controls)
            if ((pass == 0 && x.combo) || (pass == 1 && x.slider) || (pass == 2 && !x.combo && !x.slider))
                order.push_back(&x);
    std::vector<FrameSet> sets;
    int k = 0;
    for (const Control *xp : order) {
        const Control &x = *xp;
        if (x.id == s.id || !SetInFrames(x) || !SameFrame(x, s))
            continue;
        const Exception *e = FindException(x.page, x.id, "");
        if (e && !e->keyword && !IsFault(e))
            continue;
        FrameSet f;
        if (FrameValue(x, n, x.number && !x.slider && !x.length ? k : 0, f)) {
            k += x.number && !x.slider && !x.length;
            sets.push_back(f);
        }
    }
    if (sets.empty())
        return;
    states++;
    const std::string where = "in the state " + Describe(s, rs) + ", ";
    const Outcome all = ChooseInState(s, rs, sets);
    jobs++;
    // Each job of the frame says each fact the same way in its header and
    // on its pages.
    auto facts = [&](const Outcome &o, const std::string &what) {
        Verdict v;
        if (o.ok && !o.job.empty())
            CheckPageSetup(jw, o, v);
        for (const std::string &f : v.faults)
            failures.push_back(where + what + ": " + f);
    };
    facts(all, "the frame's values set together");
    for (const FrameSet &f : sets)
        if (f.greyed && !f.boxed && f.reason.empty())
            failures.push_back(where + "control " + std::to_string(f.x.id) +
                               " is greyed, and no icon beside it or beside the list says why");
    if (!all.ok || all.refused || all.job.empty()) {
        failures.push_back(where + "the frame's values set together: " +
                           (all.refused ? "the dialog refused them on OK" : "the sheet did not end with OK"));
        return;
    }
    // A value whose words can show (a whole number, a row with a command or
    // device word) must show them; the others are held together, and one by
    // one only where the job stayed the state's while the settings moved.
    const bool moved = !prefsheet::ChangedDevModeParts(state.devmode, all.devmode, {}).empty();
    const bool still = all.lines == state.lines && all.body == state.body;
    for (const FrameSet &f : sets) {
        const bool shows = f.set && ShowsValue(jw, f, all, state);
        if (f.set && f.x.number && !f.x.slider && !f.x.length) {
            if (shows)
                g_numberShown[NumberKey(f.x)] = true;
            else
                g_numberUnshown.push_back({NumberKey(f.x), where + Describe(f.x, f.row)});
        }
        if (!f.set || shows || (!HasOwnWords(jw, f) && !(moved && still)))
            continue;
        // Not seen among the others: printed alone.
        std::vector<FrameSet> one{f};
        one[0].set = one[0].greyed = false;
        const Outcome alone = ChooseInState(s, rs, one);
        jobs++;
        facts(alone, Describe(f.x, f.row));
        const bool kept = !prefsheet::ChangedDevModeParts(state.devmode, alone.devmode, {}).empty();
        std::string fault;
        if (!alone.ok || alone.refused)
            fault = "the dialog refused it on OK or the sheet did not end with OK";
        else if (one[0].set && kept && alone.lines == state.lines && alone.body == state.body)
            fault = "the settings changed (" + ChangedFields(state.devmode, alone.devmode) + ") but the job did not";
        if (verbose)
            printf("sweep: %s%s: %s\n", where.c_str(), Describe(f.x, f.row).c_str(),
                   fault.empty() ? JoinLines(Added(alone.lines, state.lines)).c_str() : fault.c_str());
        if (!fault.empty())
            failures.push_back(where + Describe(f.x, f.row) + ": " + fault);
    }
    if (verbose)
        printf("sweep: %sthe frame's values together: %s\n", where.c_str(), JoinLines(Added(all.lines, state.lines)).c_str());
}

// A rule of the description's constraint file that ties a list to another
// list's row: its subject list, the row it moves the subject to or forbids
// there, and the rows "Feature == Row" its condition names.
struct PairRule {
    std::string text, target;
    std::vector<std::string> condRows;
    bool moves = false;  // a rule that moves its subject ("depend") on one condition "A == B"
};

std::vector<PairRule> ReadPairRules(const std::string &path)
{
    std::vector<PairRule> out;
    std::ifstream f(path);
    std::string line;
    while (std::getline(f, line)) {
        if (line.rfind("rule depend", 0) != 0 && line.rfind("rule prohibit", 0) != 0)
            continue;
        PairRule r;
        r.text = line;
        const size_t t = line.find(" target="), c = line.find(" if "), d = line.find(" do ");
        if (t == std::string::npos || c == std::string::npos || d == std::string::npos)
            continue;
        r.target = line.substr(t + 8, line.find(' ', t + 8) - t - 8);
        std::istringstream cond(line.substr(c + 4, d - c - 4));
        std::vector<std::string> w{std::istream_iterator<std::string>(cond), std::istream_iterator<std::string>()};
        r.moves = line.rfind("rule depend", 0) == 0 && w.size() == 3 && w[1] == "==";
        for (size_t i = 1; i + 1 < w.size(); i++)
            if (w[i] == "==") {
                std::string v = w[i + 1];
                while (!v.empty() && v.back() == ')')
                    v.pop_back();
                r.condRows.push_back(v);
            }
        out.push_back(r);
    }
    return out;
}

// The row of a list with that keyword, or -1.
int RowOf(const Control &c, const std::string &keyword)
{
    for (size_t i = 0; i < c.rows.size(); i++)
        if (c.rows[i].keyword == keyword)
            return (int)i;
    return -1;
}

// One run of the sweep: a model, the settings its sessions open with, and
// what its printer has not installed.
struct SweepRun {
    const char *name;        // the run's name (an exception's model)
    const char *model;       // the model of the catalogue, or null for the sample
    const char16_t *page;    // one page only, or null
    // Choices made through the sheet and pressed OK before the sweep, whose
    // settings every session then opens with (as the document an
    // application prints holds them); and a change to those settings that
    // no session can make (as a document made on another computer holds).
    std::function<void(HWND sheet)> start;
    std::function<void(OEMDEV &)> stored;
    // The option rows of the trays and options the model's printer has not
    // installed: none may be taken.
    std::vector<std::string> absent;
    // Custom papers registered in the printer properties before the sweep.
    bool papers = false;
    // Overlay forms made before the sweep: one by printing with Create
    // ticked, one imported in the Overlay Information dialog.
    bool forms = false;
    // Only the paired choices of the rules (the controls are read, not
    // chosen one by one).
    bool pairsOnly = false;
    // The constraint rules the pairs come from.
    std::string rules = PD_DATA_DIR "/pduicore.zpds";
    // The dialogs whose frames are walked (each state of a frame, its values
    // set in it), by a page's title, a dialog's caption or the caption of
    // the dialog a page's button opens; "*" every dialog.  A run walks the
    // dialogs it shows otherwise than the sample's own run (none where they
    // are the sample's).
    std::vector<std::u16string> frames = {u"*"};
};

// A custom paper as registered: its name and the width and length typed,
// in mm or inches.
struct TypedPaper {
    std::u16string name;
    bool inch = false;
    std::u16string width, length;
};
std::vector<TypedPaper> g_papers;

// Registers custom papers as a person does in the printer properties: the
// Settings page's Custom Paper Setting..., then for each paper Add, its
// name, its unit and the ends of the width's and the length's ranges as
// their labels read (the low ends in mm, the high ends in inches), and OK.
std::vector<TypedPaper> RegisterCustomPapers()
{
    std::vector<TypedPaper> out;
    prefsheet::OpenPrinterProperties([&](HWND sheet) {
        HWND page = prefsheet::ShowPage(sheet, u"Settings");
        if (!page)
            return;
        ClickIntoDialog(page, IDC_CUSTOM_PAPER_SETTING, [&](HWND dlg) {
            for (bool high : {false, true}) {
                TypedPaper tp;
                tp.name = high ? u"Sweep Largest" : u"Sweep Smallest";
                tp.inch = high;
                PdTestClickControl(FindControl(dlg, IDC_ADD));
                PdTestPump();
                TypeInto(FindControl(dlg, IDC_NAME_EDIT), tp.name);
                PdTestClickControl(FindControl(dlg, high ? IDC_INCH : IDC_MM));
                PdTestPump();
                for (int id : {IDC_SETTING_WIDTH, IDC_SETTING_LENGTH}) {
                    HWND e = FindControl(dlg, id);
                    std::u16string lo, hi;
                    if (!e || !RangeLabel(dlg, e, lo, hi))
                        return;
                    TypeInto(e, high ? hi : lo);
                    (id == IDC_SETTING_WIDTH ? tp.width : tp.length) = high ? hi : lo;
                }
                PdTestPump();
                out.push_back(tp);
            }
            PdTestClickControl(GetDlgItem(dlg, IDOK));
            PdTestPump();
        });
        PdTestSheetPressButton(sheet, IDOK);
    });
    return out;
}

// Overlay forms as a person makes them: the Watermark/Overlay page's
// Create ticked and a document printed, answering the file dialog the
// print asks with a form file's name; that file copied as another form
// file and imported through the Overlay Information dialog's Import.
// Whether both were made.
bool MakeOverlayForms()
{
    CreateDirectoryW((LPCWSTR)u"C:\\SweepForms", nullptr);
    const char16_t *made = u"C:\\SweepForms\\Printed.ZFO", *imported = u"C:\\SweepForms\\Imported.ZFO";
    prefsheet::Result r = OpenSheet([](HWND sheet) {
        if (HWND page = prefsheet::ShowPage(sheet, u"Watermark/Overlay"))
            Tick(page, IDC_CREATE_NEW_OVERLAY, true);
        PdTestSheetPressButton(sheet, IDOK);
    });
    if (r.rc != IDOK)
        return false;
    PdTestQueueFileDialogAnswer((LPCWSTR)made);
    PrintShortDocument(r.devmode);
    PdTestFileDialogReset();
    if (GetFileAttributesW((LPCWSTR)made) == INVALID_FILE_ATTRIBUTES ||
        !CopyFileW((LPCWSTR)made, (LPCWSTR)imported, FALSE))
        return false;
    bool listed = false;
    OpenSheet([&](HWND sheet) {
        HWND page = prefsheet::ShowPage(sheet, u"Watermark/Overlay");
        if (!page)
            return;
        ClickIntoDialog(page, IDC_OVERLAY_INFORMATION, [&](HWND dlg) {
            PdTestQueueFileDialogAnswer((LPCWSTR)imported);
            PdTestClickControl(FindControl(dlg, IDC_IMPORT));
            PdTestPump();
            PdTestFileDialogReset();
            HWND list = FindControl(dlg, IDC_OVERLAY_LIST);
            listed = list && ListCount(list) >= 2;
            PdTestClickControl(GetDlgItem(dlg, IDOK));
            PdTestPump();
        });
        PdTestSheetPressButton(sheet, IDOK);
    });
    return listed;
}

// A row of a paper list that names a registered custom paper prints the
// paper as custom with the size typed for it (in the job's own unit,
// within its step).
void CheckCustomPaper(const Control &c, int row, const Outcome &o, Verdict &v)
{
    if (!c.combo || row < 0 || row >= (int)c.rows.size())
        return;
    for (const TypedPaper &tp : g_papers) {
        if (c.rows[row].text.rfind(tp.name, 0) != 0)
            continue;
        const std::string unit = PjlValue(o.lines, "PAPERUNIT");
        if (PjlValue(o.lines, "PAPER") != "CUSTOM" || (unit != "MM10" && unit != "MIL")) {
            v.faults.push_back("the custom paper " + Narrow(tp.name) + " prints as " + JoinLines(o.lines));
            return;
        }
        for (const auto &[word, typed] :
             {std::make_pair("PAPERWIDTH", tp.width), std::make_pair("PAPERLENGTH", tp.length)}) {
            const double value = std::stod(Narrow(typed));
            // mm to tenths, inches to thousandths, and across; the paper is
            // kept in tenths of a millimetre, so an inch size may lose up to
            // that step (4 thousandths).
            const double want = unit == "MM10" ? (tp.inch ? value * 254 : value * 10)
                                               : (tp.inch ? value * 1000 : value * 1000 / 25.4);
            const std::string got = PjlValue(o.lines, word);
            if (got.empty() || std::abs(std::stod(got) - want) > (unit == "MIL" ? 4.5 : 1.0))
                v.faults.push_back("the custom paper " + Narrow(tp.name) + " registered with " + Narrow(typed) +
                                   (tp.inch ? " in" : " mm") + " prints " + word + "=" +
                                   (got.empty() ? "(none)" : got) + " " + unit);
        }
        v.ownWords = true;
    }
}

struct Figures {
    size_t pages = 0, dialogs = 0, controls = 0, dialogControls = 0, rows = 0, pairs = 0, excepted = 0,
           refused = 0;
    size_t faultRows = 0;  // of the rows excepted, those of a fault not mended yet
    size_t frameStates = 0, frameJobs = 0;  // the states of dialogs' frames, and the jobs printed in them
    double secs = 0;
};

// Whether the run walks the frames of the control's dialog.
bool WalksFrames(const SweepRun &run, const Control &c)
{
    for (const std::u16string &f : run.frames)
        if (f == u"*" || f == c.page || (c.InDialog() && (f == c.path.front().caption || f == c.Dialog())))
            return true;
    return false;
}

// Sweeps the document pages of the printer installed now (or one page).
Figures RunSweep(const JobWords &jw, const SweepRun &run)
{
    Figures fig;
    const auto t0 = std::chrono::steady_clock::now();
    g_model = run.name;
    g_start.clear();
    g_papers.clear();
    g_run = &run;
    struct RunGone {
        ~RunGone() { g_run = nullptr; }
    } runGone;
    g_gateRefs.clear();
    g_numberShown.clear();
    g_numberUnshown.clear();
    g_printed = 0;
    if (run.papers) {
        g_papers = RegisterCustomPapers();
        EXPECT_EQ(g_papers.size(), 2u) << "the custom papers were not registered";
    }
    if (run.forms) {
        EXPECT_TRUE(MakeOverlayForms()) << "the overlay forms were not made and imported";
    }
    if (run.start || run.stored) {
        prefsheet::Result r = OpenSheet([&](HWND sheet) {
            if (run.start)
                run.start(sheet);
            PdTestSheetPressButton(sheet, IDOK);
        });
        EXPECT_EQ(r.rc, IDOK) << "the run's own settings were not taken";
        if (r.rc != IDOK)
            return fig;
        if (run.stored) {
            OEMDEV &oem = ((OEMDEVMODE *)r.devmode.data())->oem;
            run.stored(oem);
            SetOEMDevChecksum(&oem);
        }
        g_start = r.devmode;
    }
    std::vector<std::u16string> titles;
    const Reading rd = ReadPages(titles, run.page);
    const std::vector<Control> &controls = rd.controls;
    EXPECT_FALSE(titles.empty());
    EXPECT_FALSE(controls.empty());
    if (titles.empty() || controls.empty())
        return fig;

    // The untouched settings, pressed OK and printed.
    Outcome base;
    {
        const Choosing what("the untouched settings");
        prefsheet::Result r = OpenSheet([](HWND sheet) { PdTestSheetPressButton(sheet, IDOK); });
        EXPECT_EQ(r.rc, IDOK);
        Printed(base, r);
        EXPECT_FALSE(base.lines.empty());
        // The same settings print the same bytes (the sweep compares jobs).
        EXPECT_EQ(BodyOf(PrintShortDocument(base.devmode)), base.body);
        Verdict v;
        CheckPageSetup(jw, base, v);
        for (const std::string &f : v.faults)
            ADD_FAILURE() << run.name << ", the untouched settings: " << f;
    }

    // The check boxes that open a list of their window.
    std::set<std::u16string> gates;
    for (const Control &c : controls)
        if (c.gate)
            gates.insert(DialogKey(c) + u"#" + Id16(c.gate));

    // Each dialog left with OK untouched: the job its choices are read
    // against.
    // Each is read before any choice is made, with the check boxes before
    // it alone first: the choices below keep watermarks, credentials and
    // lists in the user's settings, which the next sheet reads.
    std::map<std::u16string, Outcome> dialogRef, dialogBefore;
    for (const Control &d : rd.dialogs) {
        // A dialog a row opens asks for the row's input; the row's choice
        // with the input given is its reference.
        if (d.path.front().list)
            continue;
        dialogBefore[DialogKey(d)] = OpenUntouched(d, false);
        dialogRef[DialogKey(d)] = OpenUntouched(d, true);
    }

    // PD_SWEEP_VERBOSE=1 lists every choice with what its job adds.
    const bool verbose = getenv("PD_SWEEP_VERBOSE") != nullptr;
    std::set<std::u16string> pages;
    std::vector<std::string> failures, mended;
    // One row chosen: its faults are given once every row of its control
    // was chosen (two rows of a list may find a fault together).
    struct Done {
        int row;
        const Exception *e;
        std::vector<std::string> faults;
        std::string added;
        bool ownWords;
        std::string file;
    };
    for (const Control &c : controls) {
        pages.insert(c.page);
        const int n = c.combo || c.number ? (int)c.rows.size() : 1;
        std::vector<Done> done;
        // A list's printed headers, with the row that printed each and its settings.
        std::map<std::string, std::pair<int, std::vector<BYTE>>> jobs;
        // A list's paper views that differ from the untouched one, with the
        // rows that showed each (their place in done) and the paper each
        // printed on.
        std::map<std::string, std::vector<std::pair<size_t, std::string>>> views;
        // A length's jobs by row (empty: not printed), and the unit each
        // names.
        std::vector<std::string> printed(n), unitWord(n);
        for (int i = 0; i < n && !run.pairsOnly; i++) {
            if (c.combo && i == c.current && !c.gate)
                continue;
            // An entry's list (a tray's media type): one row other than its
            // own, a different one for each entry.
            if (c.entryList && i != (c.current + 1 + c.entryRow) % n)
                continue;
            fig.rows++;
            const std::string keyword = c.combo    ? c.rows[i].keyword
                                        : c.number ? Narrow(c.rows[i].text)
                                                   : "";
            const Exception *e = FindException(c.page, c.id, keyword);
            if (e && !IsFault(e)) {
                fig.excepted++;
                continue;
            }
            Outcome o = Choose(c, i);
            std::vector<std::string> faults;
            const bool absent = c.combo && std::find(run.absent.begin(), run.absent.end(), c.rows[i].keyword) !=
                                               run.absent.end();
            if (!o.shown) {
                // A row the list offers disabled (a rule of the model forbids
                // it with the untouched settings), or one whose choice opens a
                // dialog asking for input (an ID, a box, a size), which the
                // sweep leaves with its default answer.
                fig.refused++;
                if (verbose)
                    printf("sweep: %s: not taken\n", Describe(c, i).c_str());
                if (!e || !absent)
                    continue;
            }
            if (absent && o.shown && o.ok)
                faults.push_back("the printer has no " + c.rows[i].keyword + " installed, but the row is taken and "
                                 "prints " + JoinLines(Added(o.lines, base.lines)));
            const Outcome *ref = c.InDialog() ? (c.path.front().list ? nullptr : &dialogRef[DialogKey(c)])
                                 : c.gate     ? nullptr
                                              : &base;
            bool ownWords = false;
            if (o.shown) {
                const Verdict v = Check(jw, c, i, gates.count(DialogKey(c) + u"#" + Id16(c.id)) != 0, o, base, ref);
                ownWords = v.ownWords;
                faults.insert(faults.end(), v.faults.begin(), v.faults.end());
                // A number typed other than shown: whether the header printed it.
                if (c.number && !c.slider && !c.length && c.rows[i].text != c.shownText && o.ok) {
                    bool shown = false;
                    for (const std::string &l : Added(o.lines, base.lines))
                        shown = shown || GivesWord(l, Narrow(c.rows[i].text));
                    g_numberShown[NumberKey(c)] = g_numberShown[NumberKey(c)] || shown;
                }
                // The choice is a state of its frame: the frame's values set
                // in it reach the job.
                if (!e && o.ok && !o.refused && GivesFrameStates(c) && WalksFrames(run, c))
                    CheckFrame(jw, controls, c, i, o, failures, fig.frameStates, fig.frameJobs, verbose);
                if (c.combo && o.ok && prefsheet::ChangedDevModeParts(base.devmode, o.devmode, {}).size()) {
                    // A row that does not show its own words must not print
                    // another row's job.
                    std::string key = JoinLines(o.lines) + "#" + o.body;
                    auto it = jobs.find(key);
                    if (it == jobs.end())
                        jobs[key] = {i, o.devmode};
                    else if (!v.ownWords && prefsheet::ChangedDevModeParts(o.devmode, it->second.second, {}).size())
                        faults.push_back("prints the same job as row " + std::to_string(it->second.first));
                }
                if (c.combo && o.ok && !o.viewAfter.empty() && o.viewAfter != o.viewBefore)
                    views[o.viewAfter].push_back({done.size(), PjlValue(o.lines, "PAPER")});
            }
            if (c.length && o.ok && !o.refused) {
                // The two ends of a length's range print two jobs, and the same
                // end typed in mm and in inches prints one.
                printed[i] = JoinLines(o.lines) + "#" + o.body;
                unitWord[i] = PjlValue(o.lines, "PAPERUNIT");
                for (int j = 0; j < i; j++) {
                    if (printed[j].empty())
                        continue;
                    const Row &a = c.rows[j], &b = c.rows[i];
                    if (a.unit == b.unit && a.end != b.end && printed[j] == printed[i])
                        faults.push_back("prints the same job as the other end of its range (" +
                                         Narrow(a.text) + ")");
                    // A size the job prints in the unit it was typed in
                    // (its unit word) prints its own words in each unit.
                    if (a.unit != b.unit && a.end == b.end && printed[j] != printed[i] &&
                        unitWord[j] == unitWord[i])
                        faults.push_back("prints another job than the same end typed in the other unit (" +
                                         Narrow(a.text) + "): " + JoinLines(Added(o.lines, base.lines)));
                }
            }
            done.push_back({i, e, faults, JoinLines(Added(o.lines, base.lines)), ownWords, o.file});
        }
        // Two rows that show the same paper print on the same paper: where
        // they do not, the row that does not print its own words is held to
        // the other's paper.
        auto paperOf = [](const std::string &p) { return p.empty() ? std::string("(none)") : p; };
        for (const auto &[view, shown] : views) {
            for (size_t a = 1; a < shown.size(); a++) {
                const size_t x = shown.front().first, y = shown[a].first;
                const std::string &px = shown.front().second, &py = shown[a].second;
                if (px == py)
                    continue;
                // The row whose paper is the untouched one's shows a paper
                // it does not print.
                const std::string untouched = PjlValue(base.lines, "PAPER");
                const bool blameFirst = px == untouched && py != untouched;
                const size_t b = blameFirst ? x : y, other = blameFirst ? y : x;
                done[b].faults.push_back("shows the same paper view as row " + std::to_string(done[other].row) +
                                         ", which prints PAPER=" + paperOf(blameFirst ? py : px) +
                                         ", but prints PAPER=" + paperOf(blameFirst ? px : py));
            }
        }
        // A fault held for every row of the control (no keyword) is mended
        // when every row passes: a row that differs from no other passes
        // alone.
        std::map<const Exception *, bool> allPass;
        for (const Done &d : done)
            if (d.e && !d.e->keyword)
                allPass[d.e] = allPass.count(d.e) ? allPass[d.e] && d.faults.empty() : d.faults.empty();
        for (const Done &d : done) {
            if (verbose)
                printf("sweep: %s: %s%s\n", Describe(c, d.row).c_str(),
                       d.faults.empty() ? d.added.c_str() : d.faults[0].c_str(),
                       d.file.empty() ? "" : (" [" + d.file + "]").c_str());
            if (d.e) {
                fig.excepted++;
                fig.faultRows += IsFault(d.e);
                if (d.faults.empty() && (d.e->keyword || allPass[d.e])) {
                    mended.push_back(Describe(c, d.row) + ": passes now; take its row out of the exceptions (" +
                                     d.e->reason + ")");
                    allPass[d.e] = false;  // once for the control
                }
                continue;
            }
            for (const std::string &f : d.faults)
                failures.push_back(Describe(c, d.row) + ": " + f + "; job adds " + d.added);
        }
    }
    // Paired choices.  For each rule of the constraint file that moves a
    // list of the pages or their dialogs to a row of its own (or forbids
    // one) when another list shows a row: that row chosen first and the
    // subject list changed after it, and the subject list chosen first and
    // the condition's row after it.  The sheet opened again on the settings
    // must show rows whose words the job prints, and a list the rule moved
    // to its Off row must not keep its check box ticked.
    for (const PairRule &rule : ReadPairRules(run.rules)) {
        for (const std::string &cond : rule.condRows) {
            for (const Control &a : controls) {
                const int ra = a.combo && !(a.InDialog() && a.path.front().list) && !a.entryList ? RowOf(a, cond) : -1;
                if (ra < 0 || FindException(a.page, a.id, cond))
                    continue;
                for (const Control &b : controls) {
                    if (!b.combo || (b.InDialog() && b.path.front().list) || b.entryList ||
                        (b.page == a.page && b.id == a.id && DialogKey(a) == DialogKey(b)) ||
                        RowOf(b, rule.target) < 0)
                        continue;
                    // The subject's row: one the condition names, else the
                    // first that is not the rule's own.
                    int rb = -1;
                    for (const std::string &k : rule.condRows)
                        rb = rb < 0 ? RowOf(b, k) : rb;
                    for (size_t i = 0; rb < 0 && i < b.rows.size(); i++)
                        if (b.rows[i].keyword != rule.target && (int)i != b.current)
                            rb = (int)i;
                    if (rb < 0 || FindException(b.page, b.id, b.rows[rb].keyword))
                        continue;
                    for (bool condFirst : {true, false}) {
                        fig.rows++;
                        fig.pairs++;
                        const Outcome o = condFirst ? ChoosePair(a, ra, b, rb) : ChoosePair(b, rb, a, ra);
                        const std::string what = "pair: " + (condFirst ? Describe(a, ra) + " then " + Describe(b, rb)
                                                                        : Describe(b, rb) + " then " + Describe(a, ra)) +
                                                 " (" + rule.text + ")";
                        // A second row the rule forbids is not taken; the sheet
                        // must still show what prints.
                        std::vector<std::string> faults;
                        if (!o.ok || o.job.empty()) {
                            faults.push_back("the sheet did not end with OK or nothing printed");
                        } else {
                            const std::vector<Shown> shown = ShownRows(o.devmode, {&a, &b});
                            for (size_t k = 0; k < 2; k++) {
                                const Control &x = k ? b : a;
                                if (shown[k].row < 0 || shown[k].row >= (int)x.rows.size())
                                    continue;
                                Outcome shownJob = o;
                                shownJob.questions.clear();
                                for (const std::string &f :
                                     Check(jw, x, shown[k].row, false, shownJob, base, &base).faults)
                                    faults.push_back("the sheet shows " + Describe(x, shown[k].row) + ", but " + f);
                            }
                            // A rule that moves its subject on one condition has
                            // moved it where the condition's row shows.
                            // A rule that moves its subject on one condition has
                            // moved it where the condition's row shows, and the
                            // condition's row, chosen, stands.
                            if (rule.moves && shown[0].row == ra && shown[1].row >= 0 &&
                                b.rows[shown[1].row].keyword != rule.target)
                                faults.push_back("the rule does not act: the sheet shows " + Describe(a, ra) +
                                                 " and " + Describe(b, shown[1].row));
                            if (rule.moves && shown[0].row != ra)
                                faults.push_back("the rule's condition, chosen, does not stand: the sheet shows " +
                                                 (shown[0].row >= 0 ? Describe(a, shown[0].row) : DescribePath(a)) +
                                                 " and the job adds " + JoinLines(Added(o.lines, base.lines)));
                            const std::string &off = b.rows[RowOf(b, rule.target)].keyword;
                            if (b.gate && shown[1].gateSet && shown[1].row == RowOf(b, rule.target) &&
                                off.size() > 3 && off.compare(off.size() - 3, 3, "OFF") == 0)
                                faults.push_back("the rule moved " + Describe(b, shown[1].row) +
                                                 ", but its check box stays ticked beside it");
                            if (!o.questions.empty()) {
                                const Outcome no =
                                    condFirst ? ChoosePair(a, ra, b, rb, true) : ChoosePair(b, rb, a, ra, true);
                                if (no.ok && SameSettings(no.devmode, o.devmode))
                                    faults.push_back("it asks \"" + Narrow(o.questions.front()) +
                                                     "\", and Yes and No give the same settings");
                            }
                        }
                        if (verbose)
                            printf("sweep: %s: %s\n", what.c_str(),
                                   faults.empty() ? JoinLines(Added(o.lines, base.lines)).c_str() : faults[0].c_str());
                        // A pair's exception: the second list with "after:" and
                        // the first row's keyword.
                        const Control &second = condFirst ? b : a;
                        const Exception *e = FindException(
                            second.page, second.id, "after:" + (condFirst ? a.rows[ra] : b.rows[rb]).keyword);
                        if (e) {
                            fig.excepted++;
                            fig.faultRows += IsFault(e);
                            if (faults.empty())
                                mended.push_back(what + ": passes now; take its row out of the exceptions (" +
                                                 e->reason + ")");
                            continue;
                        }
                        for (const std::string &f : faults)
                            failures.push_back(what + ": " + f);
                    }
                }
            }
        }
    }
    // The staple and punch positions the binding edge refuses: each row of
    // the binding edge list chosen, then each staple and punch position
    // (on the Finishing page and in the per-page dialogs); the box of a
    // refused position is read with every other box the sweep meets, so
    // that each refusal the positions give shows its reason.
    for (const Control &a : controls) {
        if (a.id != IDC_BINDING || !a.combo || a.InDialog() || run.pairsOnly)
            continue;
        for (int ra = 0; ra < (int)a.rows.size(); ra++)
            for (const Control &b : controls) {
                if (!b.combo || (b.id != IDC_STAPLE_POS && b.id != IDC_HOLEPUNCH) ||
                    (b.InDialog() && b.path.front().list))
                    continue;
                for (int rb = 0; rb < (int)b.rows.size(); rb++) {
                    if (rb == b.current)
                        continue;
                    fig.rows++;
                    fig.pairs++;
                    const Outcome o = ChoosePair(a, ra, b, rb);
                    if (!o.ok)
                        failures.push_back("pair: " + Describe(a, ra) + " then " + Describe(b, rb) +
                                           ": the sheet did not end with OK");
                }
            }
    }
    // A dialog left with OK untouched changes nothing that prints.
    for (const Control &c : rd.dialogs) {
        // A dialog a row opens asks for the row's input: the row's own
        // choice holds it.
        if (c.path.front().list || run.pairsOnly)
            continue;
        fig.rows++;
        const Exception *e = FindException(c.page, OpenerId(c), "untouched:" + Narrow(c.Dialog()));
        if (!e)
            e = c.path.size() == 1 ? FindException(c.page, OpenerId(c), "untouched") : nullptr;
        if (e && !IsFault(e)) {
            fig.excepted++;
            continue;
        }
        const Outcome &before = dialogBefore[DialogKey(c)];
        const Outcome &after = dialogRef[DialogKey(c)];
        std::string fault;
        if (after.refused)
            fault = "the dialog refuses its own untouched values on OK";
        else if (!after.shown || !after.ok || !before.ok)
            fault = "the dialog or the sheet did not end with OK";
        else if (!SameSettings(after.devmode, before.devmode) || after.lines != before.lines || after.body != before.body)
            fault = "OK untouched changes the settings (" + ChangedFields(before.devmode, after.devmode) +
                    ") and the job: it adds " + JoinLines(Added(after.lines, before.lines)) + " and drops " +
                    JoinLines(Added(before.lines, after.lines));
        const std::string what = DescribePath(c) + ", OK untouched";
        if (verbose)
            printf("sweep: %s: %s\n", what.c_str(), fault.empty() ? "(same job)" : fault.c_str());
        if (e) {
            fig.excepted++;
            fig.faultRows += IsFault(e);
            if (fault.empty())
                mended.push_back(what + ": passes now; take its row out of the exceptions (" + e->reason + ")");
        } else if (!fault.empty()) {
            failures.push_back(what + ": " + fault);
        }
    }

    fig.secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::set<std::u16string> dialogs;
    for (const Control &c : controls)
        fig.dialogControls += c.InDialog();
    for (const Control &c : rd.dialogs)
        dialogs.insert(DialogKey(c));
    fig.pages = pages.size();
    fig.dialogs = dialogs.size();
    fig.controls = controls.size();
    printf("sweep: %s: %zu pages, %zu dialogs, %zu controls (%zu of them in dialogs), %zu rows chosen (%zu of them "
           "paired choices, %zu in the exceptions, %zu of those a fault not mended yet, %zu not taken: disabled, or "
           "opening a dialog that asks for input), %zu states of dialogs' frames with %zu jobs of their values, "
           "%zu jobs of the way to a control, %zu jobs in all, %.1f s\n",
           run.name, fig.pages, fig.dialogs, fig.controls, fig.dialogControls, fig.rows, fig.pairs, fig.excepted,
           fig.faultRows, fig.refused, fig.frameStates, fig.frameJobs, g_gateRefs.size(), g_printed, fig.secs);
    for (const Control &c : rd.dialogs) {
        std::string path;
        // The opener tells apart a dialog several buttons or rows open.
        for (const Step &s : c.path)
            path += " > " + Narrow(s.caption) +
                    (s.button ? " (button " + std::to_string(s.button) + ")"
                              : " (list " + std::to_string(s.list) + ", row " + std::to_string(s.row) + ")");
        printf("sweep: %s: dialog %s%s\n", run.name, Narrow(c.page).c_str(), path.c_str());
    }
    // A number typed that the job printed in one state of its frame must
    // print in every state that shows its field enabled.
    for (const auto &[key, what] : g_numberUnshown)
        if (g_numberShown[key])
            failures.push_back(what + ": the number typed prints in another state of its frame, but not in this one");
    for (const std::string &f : failures)
        ADD_FAILURE() << run.name << ": " << f;
    for (const std::string &m : mended)
        ADD_FAILURE() << run.name << ": " << m;
    return fig;
}

// The sweep on a model: the sample printer installed as the spooler
// installs it, or the model of the catalogue on a printer of its own.
class SweepModel : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_oneWord.Clear();
        std::string err;
        ASSERT_TRUE(InstallInitialised(err)) << err;
        ASSERT_TRUE(jw.words.Load(PD_DATA_DIR "/pdcmdset.zpds", err)) << err;
        jw.devWords = ReadDeviceWords(PD_DATA_DIR "/pddevdep");
        ASSERT_FALSE(jw.devWords.empty());
        ASSERT_TRUE(jw.facts.LoadData(PD_DATA_DIR, &err)) << err;
        LoadRows(PD_DATA_DIR "/pddevdep");
        ResetBoxes();
        g_boxFaults.clear();
    }
    void TearDown() override
    {
        // Every job of the test, whatever its choice, sets each variable once.
        for (const std::string &f : g_oneWord.Faults())
            ADD_FAILURE() << g_model << ": " << f;
        g_oneWord.Clear();
        // Every box a choice showed gave its reasons.
        ResetBoxes();
        for (const std::string &f : g_boxFaults)
            ADD_FAILURE() << g_model << ": " << f;
        g_boxFaults.clear();
        g_start.clear();
        g_papers.clear();
        g_model = "sample";
        PdSpoolReset();
        PdSetDriverDir(PD_BIN_DIR);
    }
    void Run(const SweepRun &run)
    {
        if (run.model) {
            const std::filesystem::path dir = modelcatalogue::Install(modelcatalogue::Named(run.model));
            ASSERT_FALSE(dir.empty());
            LoadRows(dir);
            std::string err;
            ASSERT_TRUE(prefsheet::InitialiseSamplePrinter(&err)) << err;
        }
        RunSweep(jw, run);
    }
    JobWords jw;
};

// The layout check over every page and dialog of a model of the catalogue,
// with its own texts.
void CheckModelLayout(const char *model)
{
    ASSERT_FALSE(modelcatalogue::Install(modelcatalogue::Named(model)).empty());
    std::string err;
    ASSERT_TRUE(prefsheet::InitialiseSamplePrinter(&err)) << err;
    layoutwalk::Walk walk;
    const std::string name = std::string("model ") + modelcatalogue::Named(model).folder;
    auto r = prefsheet::OpenPrintingPreferences(
        [&](HWND sheet) { layoutwalk::WalkSheet(walk, sheet, name + " preferences"); });
    ASSERT_TRUE(r.scriptRan);
    auto p = prefsheet::OpenPrinterProperties(
        [&](HWND sheet) { layoutwalk::WalkSheet(walk, sheet, name + " properties"); });
    ASSERT_TRUE(p.scriptRan);
    layoutwalk::Report(walk, (std::string(model) + " model").c_str());
    EXPECT_GE(walk.seen.size(), 10u);
}

// Each model is a suite of its own (ctest runs them side by side).
class SweepPapersAndForms : public SweepModel {};
class SweepDialogRules : public SweepModel {};
class Sweep : public SweepModel {};
class SweepGreyscale : public SweepModel {};
class SweepFinishingModel : public SweepModel {};
class SweepIccModel : public SweepModel {};
class SweepFormModels : public SweepModel {};
class SweepFirstGenerationModel : public SweepModel {};
class SweepTraylessModel : public SweepModel {};
class SweepPerPage : public SweepModel {};
class SweepBoxes : public SweepModel {};

TEST_F(Sweep, EveryChoiceOfEveryDocumentPageReachesTheJob)
{
    Run({"sample", nullptr, nullptr, nullptr, nullptr, {}});
}

// The sample with the Greyscale preset chosen first: the controls and the
// colour adjustment (density) that greyscale printing shows.
TEST_F(SweepGreyscale, EveryChoiceUnderGreyscaleReachesTheJob)
{
    SweepRun run{"sample, Greyscale", nullptr, nullptr,
                 [](HWND sheet) {
                     HWND page = prefsheet::ShowPage(sheet, u"Quality");
                     HWND l = page ? FindControl(page, IDC_EASYSETLIST) : nullptr;
                     ASSERT_TRUE(l && PdTestPickComboText(l, (LPCWSTR)u"Greyscale"));
                     PdTestPump();
                 },
                 nullptr,
                 {}};
    // Greyscale changes what the colour dialogs show; the other dialogs'
    // frames are the colour run's.
    run.frames = {u"Quality"};
    Run(run);
}

// The Basic page with two custom papers registered in the printer
// properties at the ends of the custom paper's ranges, one in each unit:
// each prints as the custom paper of its size.
TEST_F(SweepPapersAndForms, EveryCustomPaperRegisteredReachesTheJob)
{
    SweepRun run{"sample, custom papers", nullptr, u"Basic", nullptr, nullptr, {}};
    run.papers = true;
    run.frames.clear();  // the sample's own dialogs
    Run(run);
}

// Overlay forms made as a person makes them (one printed with Create
// ticked, one imported through the Overlay Information dialog), the
// overlay then ticked: the Watermark/Overlay page's overlay list and the
// Overlay Information dialog's choices reach the job.
TEST_F(SweepPapersAndForms, EveryOverlayFormMadeOrImportedReachesTheJob)
{
    SweepRun run{"sample, overlay forms", nullptr, u"Watermark/Overlay",
                 [](HWND sheet) {
                     // The overlay in force, so that the dialog's choices
                     // print.
                     if (HWND page = prefsheet::ShowPage(sheet, u"Watermark/Overlay"))
                         Tick(page, IDC_OVERLAY, true);
                 },
                 nullptr,
                 {}};
    run.forms = true;
    run.frames = {u"Overlay Information"};  // with forms listed; the page's other dialogs are the sample's
    Run(run);
}

// Rules whose lists live in dialogs (within one dialog, on two of its
// tabs; from a page to a dialog) act where their lists are chosen: the
// paired choices through the real dialogs.
TEST_F(SweepDialogRules, EveryRuleActsWhereItsListsAreChosen)
{
    SweepRun run{"rules in dialogs", "rules in dialogs", nullptr, nullptr, nullptr, {}};
    run.pairsOnly = true;
    run.rules = (proctemp::Dir() / modelcatalogue::Named("rules in dialogs").folder / "pduicore.zpds").string();
    Run(run);
}

TEST_F(SweepFinishingModel, EveryChoiceOfAFullyEquippedModelReachesTheJob)
{
    SweepRun run{"fully equipped finishing", "fully equipped finishing", nullptr, nullptr, nullptr, {}};
    // The dialogs of its units; the others are the sample's.
    run.frames = {u"Staple Setting", u"Punch Setting", u"Perfect Binding Setting", u"TABImageShift setting"};
    Run(run);
}

TEST_F(SweepFinishingModel, EveryPageAndDialogOfAFullyEquippedModelFits)
{
    CheckModelLayout("fully equipped finishing");
}

TEST_F(SweepIccModel, EveryChoiceOfAModelWithTheProfileTabReachesTheJob)
{
    SweepRun run{"ICC profiles", "ICC profiles", nullptr, nullptr, nullptr, {}};
    run.frames = {u"Colour Adjustment"};  // its profile tab; the other dialogs are the sample's
    Run(run);
}

TEST_F(SweepIccModel, EveryPageAndDialogOfAModelWithTheProfileTabFits)
{
    CheckModelLayout("ICC profiles");
}

// The colour adjustment set per kind of writing, with profiles the lists
// of this computer do not offer (a document's settings made where they
// were downloaded): the dialog's untouched OK keeps them.
TEST_F(SweepIccModel, ProfilesTheListsDoNotOfferSurviveTheColourAdjustment)
{
    SweepRun run{"ICC profiles, profiles not listed", "ICC profiles", u"Quality",
                 [](HWND sheet) {
                     HWND page = prefsheet::ShowPage(sheet, u"Quality");
                     ASSERT_TRUE(page);
                     ClickIntoDialog(page, IDC_COLORADJUSTMENT, [](HWND dlg) {
                         Gate(dlg, IDC_PER_WRITING_SETTING);
                         PdTestClickControl(GetDlgItem(dlg, IDOK));
                         PdTestPump();
                     });
                 },
                 [](OEMDEV &o) {
                     o.nCharRGBColor = o.nImageRGBColor = o.nGraphicsRGBColor = 300;
                 },
                 {}};
    run.frames.clear();  // the profile tab's frames are walked by the model's own run
    Run(run);
}

TEST_F(SweepFormModels, EveryChoiceOfTheDeviceFormModelReachesTheJob)
{
    SweepRun run{"device forms", "device forms", nullptr, nullptr, nullptr, {}};
    run.frames = {u"Overlay Information"};  // its overlay dialogs; the others are the sample's
    Run(run);
}

TEST_F(SweepFormModels, EveryPageAndDialogOfTheDeviceFormModelFits)
{
    CheckModelLayout("device forms");
}

TEST_F(SweepFormModels, EveryChoiceOfThePrinterFormModelReachesTheJob)
{
    SweepRun run{"printer forms", "printer forms", nullptr, nullptr, nullptr, {}};
    run.frames = {u"Overlay Information"};  // its overlay dialogs; the others are the sample's
    Run(run);
}

TEST_F(SweepFormModels, EveryPageAndDialogOfThePrinterFormModelFits)
{
    CheckModelLayout("printer forms");
}

TEST_F(SweepFirstGenerationModel, EveryChoiceOfAFirstGenerationPjlModelReachesTheJob)
{
    SweepRun run{"first-generation PJL", "first-generation PJL", nullptr, nullptr, nullptr, {}};
    // Its stamp and copy-protect dialogs; the others are the sample's.
    run.frames = {u"Copy Protect Detail", u"Numbering"};
    Run(run);
}

TEST_F(SweepFirstGenerationModel, EveryPageAndDialogOfAFirstGenerationPjlModelFits)
{
    CheckModelLayout("first-generation PJL");
}

TEST_F(SweepTraylessModel, NoChoiceFeedsFromATrayTheModelHasNotInstalled)
{
    SweepRun run{"no optional trays", "no optional trays", nullptr, nullptr, nullptr, {"InTray3", "InTray4"}};
    run.frames.clear();  // the sample's own dialogs
    Run(run);
}

// The sweep reads the boxes it meets: a description that lacks the row of a
// refusal (the sample without its text for one staple at the top right under
// the left binding edge) fails the sweep of the Finishing page, naming the
// choice and the box.
TEST_F(SweepBoxes, ARefusalWhoseRowTheDescriptionLacksFailsTheSweep)
{
    const std::filesystem::path dir = modelvariant::Install("sweep-lost-row", [](std::string &line, std::ostream &) {
        if (line.rfind("Cst111 = ", 0) == 0)
            line = "; " + line;
    });
    ASSERT_FALSE(dir.empty());
    LoadRows(dir);
    std::string err;
    ASSERT_TRUE(prefsheet::InitialiseSamplePrinter(&err)) << err;
    SweepRun run{"sample without row 111", nullptr, u"Finishing", nullptr, nullptr, {}};
    run.frames.clear();  // the boxes are what this run reads
    RunSweep(jw, run);
    ResetBoxes();
    std::vector<std::string> named;
    for (const std::string &f : g_boxFaults)
        if (f.find("\"1 Staple (Top Right)\"") != std::string::npos)
            named.push_back(f);
    ASSERT_EQ(named.size(), 1u) << ::testing::PrintToString(g_boxFaults);
    EXPECT_NE(named[0].find("the box \"Conflict\" ends on a colon, and no reason follows it"), std::string::npos)
        << named[0];
    g_boxFaults.clear();
}

TEST_F(SweepTraylessModel, EveryPageAndDialogOfAModelWithoutOptionalTraysFits)
{
    CheckModelLayout("no optional trays");
}

// ---- the per-page Staple and Punch Setting dialogs ----------------------------------

// The value of a job line "@PJL SET <name>=", or "OFF" when the job has none.
std::string SetValue(const std::vector<std::string> &lines, const std::string &name)
{
    const std::string head = "@PJL SET " + name + "=";
    for (const std::string &l : lines)
        if (l.rfind(head, 0) == 0)
            return l.substr(head.size());
    return "OFF";
}

// The fields of the job's per-page entry for the pages "1" (empty when the
// job has none): index, sheet, binding, sides, tray, media, weight, colour,
// punched, tab, staple, punch, stapling, pages.
std::vector<std::string> PerPageEntry(const std::vector<std::string> &lines)
{
    const std::string head = "@PJL SET PERPAGE=";
    for (const std::string &l : lines) {
        if (l.rfind(head, 0) != 0)
            continue;
        std::vector<std::string> f;
        std::stringstream ss(l.substr(head.size()));
        for (std::string w; std::getline(ss, w, ',');)
            f.push_back(w);
        if (f.size() >= 14 && f.back() == "1")
            return f;
    }
    return {};
}

// One of the two dialogs: the Finishing page's check box that puts the
// setting in the job, the Per Page Setting dialog's button that opens the
// dialog, its list, the job's word for the setting and the entry's field.
struct PerPageFinishing {
    const char *name;
    int check, button, list;
    const char *word;
    size_t field;
};
const PerPageFinishing kPerPageFinishing[] = {
    {"Staple Setting", IDC_STAPLE, IDC_PPS_STAPLESETTING, IDC_STAPLE_POS, "STAPLE", 10},
    {"Punch Setting", IDC_PUNCH, IDC_PPS_PUNCHSETTING, IDC_HOLEPUNCH, "PUNCH", 11},
};

// What one row chosen in a per-page finishing dialog did.
struct PerPageChoice {
    bool added = false;   // the entry was made in this session (else it was there)
    bool button = false;  // the dialog's button was usable once the entry's pages were typed
    bool taken = false;   // the dialog's list was usable and took the row
    std::u16string text;  // the row's text
    int rows = 0;         // the list's row count
    Outcome o;
};

std::u16string ComboText(HWND cb, int i)
{
    WCHAR t[256] = {};
    if (i >= 0 && SendMessageW(cb, CB_GETLBTEXTLEN, (WPARAM)i, 0) < 255)
        SendMessageW(cb, CB_GETLBTEXT, (WPARAM)i, (LPARAM)t);
    return (const char16_t *)t;
}

// As a person does it: the Finishing page's check box ticked, the Cover
// Page's Per Page Setting ticked and its list opened, Add with the pages
// "1" typed, the dialog's button, the row chosen and OK, the Per Page
// Setting dialog's OK, the sheet's OK and the print.
PerPageChoice ChoosePerPage(const PerPageFinishing &k, int row)
{
    const Choosing what(std::string("per-page ") + k.name + " dialog, row " + std::to_string(row));
    PerPageChoice c;
    ResetBoxes();
    prefsheet::Result r = prefsheet::OpenPrintingPreferences([&](HWND sheet) {
        HWND fin = prefsheet::ShowPage(sheet, u"Finishing");
        if (fin)
            Tick(fin, k.check, true);
        HWND cover = prefsheet::ShowPage(sheet, u"Cover Page");
        if (!cover)
            return;
        Tick(cover, IDC_PER_PAGE_SETTING, true);
        ClickIntoDialog(cover, IDC_SET_LIST_EDIT, [&](HWND pps) {
            // The list keeps the entry an earlier choice made (the user's
            // settings hold it): its row, between the two document rows,
            // is clicked; else the entry is made.
            HWND lv = GetDlgItem(pps, IDC_PERPAGE_LIST);
            if (SendMessageW(lv, LVM_GETITEMCOUNT, 0, 0) > 2) {
                ClickSavedEntry(lv);
                c.added = false;
            } else {
                PdTestClickControl(GetDlgItem(pps, IDC_LIST_ADD));
                PdTestPump();
                PdTestClickControl(GetDlgItem(pps, IDC_PAGE_NUMBERS));
                PdTestType((LPCWSTR)u"1");
                c.added = true;
            }
            PdTestPump();
            HWND b = GetDlgItem(pps, k.button);
            c.button = b && Usable(b);
            if (c.button)
                ClickIntoDialog(pps, k.button, [&](HWND d) {
                    HWND cb = GetDlgItem(d, k.list);
                    c.rows = (int)SendMessageW(cb, CB_GETCOUNT, 0, 0);
                    c.text = ComboText(cb, row);
                    c.taken = Usable(cb) && row < c.rows && PdTestPickComboIndex(cb, row) &&
                              SendMessageW(cb, CB_GETCURSEL, 0, 0) == row;
                    PdTestPump();
                    PdTestClickControl(GetDlgItem(d, IDOK));
                    PdTestPump();
                });
            PdTestClickControl(GetDlgItem(pps, IDOK));
            PdTestPump();
        });
        PdTestSheetPressButton(sheet, IDOK);
    });
    Printed(c.o, r);
    return c;
}

// The text the Finishing page's list shows when the sheet opens on those
// settings.
std::u16string ShownOnFinishing(const std::vector<BYTE> &devmode, int list)
{
    std::u16string shown;
    prefsheet::OpenPrintingPreferences(
        [&](HWND sheet) {
            HWND fin = prefsheet::ShowPage(sheet, u"Finishing");
            HWND cb = fin ? FindControl(fin, list) : nullptr;
            if (cb)
                shown = ComboText(cb, (int)SendMessageW(cb, CB_GETCURSEL, 0, 0));
            PdTestSheetPressButton(sheet, IDCANCEL);
        },
        &devmode);
    return shown;
}

// Each row of the per-page Staple and Punch Setting dialogs, reached as a
// person reaches them, reaches the job: the per-page entry prints the
// position the job prints for the same setting (Off for the list's Off
// row, a position for the others), and the sheet opened again shows the
// row on the Finishing page.  Rows the rules forbid with these settings
// (a staple or holes away from the binding edge) or a list the rules
// disable are counted as not taken.
void RunPerPageSweep(const char *model)
{
    const auto t0 = std::chrono::steady_clock::now();
    size_t chosen = 0, notTaken = 0;
    bool made = false;
    const bool verbose = getenv("PD_SWEEP_VERBOSE") != nullptr;
    Outcome base;
    Printed(base, prefsheet::OpenPrintingPreferences([](HWND sheet) { PdTestSheetPressButton(sheet, IDOK); }));
    for (const PerPageFinishing &k : kPerPageFinishing) {
        SCOPED_TRACE(k.name);
        const PerPageChoice first = ChoosePerPage(k, 0);
        ASSERT_TRUE(first.button) << "the dialog's button is not usable once an entry is current";
        ASSERT_GE(first.rows, 2);
        for (int row = 0; row < first.rows; row++) {
            const PerPageChoice c = row ? ChoosePerPage(k, row) : first;
            made = made || c.added;
            const std::string what = std::string(model) + ", " + k.name + ", row " + std::to_string(row) + " \"" +
                                     Narrow(c.text) + "\"";
            if (!c.taken) {
                notTaken++;
                if (verbose)
                    printf("sweep: %s: not taken\n", what.c_str());
                continue;
            }
            chosen++;
            if (verbose)
                printf("sweep: %s: %s\n", what.c_str(), JoinLines(Added(c.o.lines, base.lines)).c_str());
            ASSERT_TRUE(c.o.ok && !c.o.job.empty()) << what << ": the sheet did not end with OK or nothing printed";
            const std::vector<std::string> entry = PerPageEntry(c.o.lines);
            ASSERT_FALSE(entry.empty()) << what << ": the job has no per-page entry for page 1: "
                                        << JoinLines(c.o.lines);
            const std::string job = SetValue(c.o.lines, k.word);
            EXPECT_EQ(entry[k.field], job) << what << ": the entry and the job print different positions";
            EXPECT_EQ(entry[k.field] == "OFF", row == 0) << what << ": the entry prints " << entry[k.field];
            EXPECT_EQ(ShownOnFinishing(c.o.devmode, k.list), c.text)
                << what << ": the Finishing page opened again shows another row";
        }
    }
    const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    printf("sweep: %s: %zu rows chosen, %zu not taken (forbidden or disabled by the rules), "
           "%.1f s\n",
           model, chosen, notTaken, secs);
    EXPECT_TRUE(made) << "no session made the per-page entry with Add";
}

// ---- the per-page entry's own Staple and Punch rows ---------------------------------

// A setting of the per-page entry: the Per Page Setting dialog's item, the
// Finishing page's check box and list of the same setting, the job's word
// and the entry's field.
struct PerPageItem {
    const char *name;
    const char16_t *item;
    int check, list;
    const char *word;
    size_t field;
};
const PerPageItem kPerPageItems[] = {
    {"entry Staple", u"Staple\t", IDC_STAPLE, IDC_STAPLE_POS, "STAPLE", 10},
    {"entry Punch", u"Punch\t", IDC_PUNCH, IDC_HOLEPUNCH, "PUNCH", 11},
};

// What one row chosen for the entry did.
struct PerPageRowChoice {
    bool taken = false;   // the value list was usable, took the row and the entry kept it
    bool named = false;   // the Finishing page's list has a row of the same text
    bool jobTook = false; // ... and took it
    bool off = false;     // the row says "not at all" (the Finishing list's Off)
    std::u16string text;  // the row's text
    int rows = 0;         // the value list's row count
    // After the choice (and any question of the entry's rules): the row the
    // value list shows and the value the entry's item says; and the list's
    // rows.
    std::u16string shows, says;
    std::vector<std::u16string> texts;
    bool asked = false;  // a rule asked a Yes/No question
    Outcome o;
};

// The item of the Per Page Setting dialog's setting list that starts with
// the label, chosen; its value list, or null.
HWND PickPerPageItem(HWND pps, const char16_t *label)
{
    HWND lb = GetDlgItem(pps, IDC_PERPAGEADDEDIT_LIST);
    const int n = (int)SendMessageW(lb, LB_GETCOUNT, 0, 0);
    for (int i = 0; i < n; i++) {
        WCHAR t[128] = {};
        SendMessageW(lb, LB_GETTEXT, (WPARAM)i, (LPARAM)t);
        if (std::u16string((const char16_t *)t).rfind(label, 0) == 0) {
            PdTestPickListIndex(lb, i);
            PdTestPump();
            return GetDlgItem(pps, IDC_PERPAGESETTINGCHANGE_COMBO);
        }
    }
    return nullptr;
}

// The setting item's text as the setting list shows it.
std::u16string PerPageItemText(HWND pps, const char16_t *label)
{
    HWND lb = GetDlgItem(pps, IDC_PERPAGEADDEDIT_LIST);
    const int n = (int)SendMessageW(lb, LB_GETCOUNT, 0, 0);
    for (int i = 0; i < n; i++) {
        WCHAR t[128] = {};
        SendMessageW(lb, LB_GETTEXT, (WPARAM)i, (LPARAM)t);
        if (std::u16string((const char16_t *)t).rfind(label, 0) == 0)
            return (const char16_t *)t;
    }
    return u"";
}

// As a person does it: the Finishing page's check box ticked and, when its
// list has a row of the same text, that row chosen (else its first
// position the rules allow); the Cover Page's Per
// Page Setting ticked and its list opened; the entry for the pages "1"
// (made with Add when the list has none) printed as the document, its
// setting item chosen and the row picked in the value list; OK, the
// sheet's OK and the print.  With a binding, the Layout page's binding
// edge is chosen first.
PerPageRowChoice ChoosePerPageRow(const PerPageItem &k, int row, const char16_t *binding = nullptr,
                                  LRESULT printType = 3)
{
    const Choosing what(std::string("per-page entry's ") + k.name + ", row " + std::to_string(row) +
                        (binding ? ", binding " + Narrow(binding) : ""));
    PerPageRowChoice c;
    ResetBoxes();
    prefsheet::Result r = prefsheet::OpenPrintingPreferences([&](HWND sheet) {
        if (binding) {
            HWND layout = prefsheet::ShowPage(sheet, u"Layout");
            HWND be = layout ? FindControl(layout, IDC_BINDING) : nullptr;
            if (!be || !PdTestPickComboText(be, (LPCWSTR)binding))
                return;
            PdTestPump();
        }
        HWND fin = prefsheet::ShowPage(sheet, u"Finishing");
        HWND cover = prefsheet::ShowPage(sheet, u"Cover Page");
        if (!fin || !cover)
            return;
        Tick(cover, IDC_PER_PAGE_SETTING, true);
        ClickIntoDialog(cover, IDC_SET_LIST_EDIT, [&](HWND pps) {
            // Only the row's text is read here: the Finishing page is set
            // first, as the rules of the entry read it.
            HWND lv = GetDlgItem(pps, IDC_PERPAGE_LIST);
            if (SendMessageW(lv, LVM_GETITEMCOUNT, 0, 0) > 2) {
                ClickSavedEntry(lv);
                PdTestPump();
                HWND cb = PickPerPageItem(pps, k.item);
                if (cb) {
                    c.rows = (int)SendMessageW(cb, CB_GETCOUNT, 0, 0);
                    c.text = ComboText(cb, row);
                }
            }
            PdTestClickControl(GetDlgItem(pps, IDCANCEL));
            PdTestPump();
        });
        prefsheet::ShowPage(sheet, u"Finishing");
        Tick(fin, k.check, true);
        HWND fl = FindControl(fin, k.list);
        const int frows = fl ? (int)SendMessageW(fl, CB_GETCOUNT, 0, 0) : 0;
        // Its row 0 is its own "Off": the entry's row of that text says
        // "not at all".
        c.off = frows > 0 && !c.text.empty() && ComboText(fl, 0) == c.text;
        for (int i = 1; i < frows && !c.text.empty(); i++)
            if (ComboText(fl, i) == c.text) {
                c.named = true;
                c.jobTook = Usable(fl) && PdTestPickComboIndex(fl, i) && SendMessageW(fl, CB_GETCURSEL, 0, 0) == i;
                PdTestPump();
            }
        // Else the job's first position the rules allow, so that "as the
        // job" has a position to print.
        for (int i = 1; i < frows && !c.named; i++)
            if (Usable(fl) && PdTestPickComboIndex(fl, i) && SendMessageW(fl, CB_GETCURSEL, 0, 0) == i)
                break;
        PdTestPump();
        prefsheet::ShowPage(sheet, u"Cover Page");
        ClickIntoDialog(cover, IDC_SET_LIST_EDIT, [&](HWND pps) {
            HWND lv = GetDlgItem(pps, IDC_PERPAGE_LIST);
            if (SendMessageW(lv, LVM_GETITEMCOUNT, 0, 0) > 2) {
                ClickSavedEntry(lv);
            } else {
                PdTestClickControl(GetDlgItem(pps, IDC_LIST_ADD));
                PdTestPump();
                PdTestClickControl(GetDlgItem(pps, IDC_PAGE_NUMBERS));
                PdTestType((LPCWSTR)u"1");
            }
            PdTestPump();
            // A new entry is a blank sheet, which the rules keep unstapled:
            // the entry prints its page as the document does.
            if (HWND pt = PickPerPageItem(pps, u"Print Type\t")) {
                const int n = (int)SendMessageW(pt, CB_GETCOUNT, 0, 0);
                for (int i = 0; i < n; i++)
                    if (SendMessageW(pt, CB_GETITEMDATA, (WPARAM)i, 0) == printType)
                        PdTestPickComboIndex(pt, i);
                PdTestPump();
            }
            HWND cb = PickPerPageItem(pps, k.item);
            if (cb) {
                c.rows = (int)SendMessageW(cb, CB_GETCOUNT, 0, 0);
                c.text = ComboText(cb, row);
                c.taken = Usable(cb) && row < c.rows && PdTestPickComboIndex(cb, row);
                PdTestPump();
                c.shows = ComboText(cb, (int)SendMessageW(cb, CB_GETCURSEL, 0, 0));
                for (int i = 0; i < c.rows; i++)
                    c.texts.push_back(ComboText(cb, i));
                c.says = PerPageItemText(pps, k.item).substr(std::u16string(k.item).size());
                c.taken = c.taken && c.says == c.text;
            }
            PdTestClickControl(GetDlgItem(pps, IDOK));
            PdTestPump();
        });
        PdTestSheetPressButton(sheet, IDOK);
    });
    c.asked = !Questions().empty();
    Printed(c.o, r);
    return c;
}

// Each row of the entry's own Staple and Punch lists prints what it says:
// "Off" prints OFF, "Same as Job" (and the punch's "On") the job's own
// position, and a position the word the job prints when the Finishing
// page chooses the position of the same name.  A row the rules refuse
// with the left binding is tried with the right and the top binding; one
// refused with all three (on the entry or on the Finishing page) is
// counted as not taken.
void RunPerPageEntrySweep(const char *model)
{
    const auto t0 = std::chrono::steady_clock::now();
    size_t chosen = 0, notTaken = 0, positions = 0;
    const bool verbose = getenv("PD_SWEEP_VERBOSE") != nullptr;
    for (const PerPageItem &k : kPerPageItems) {
        SCOPED_TRACE(k.name);
        const PerPageRowChoice first = ChoosePerPageRow(k, 0);
        ASSERT_GE(first.rows, 3) << "the entry's list offers too few rows";
        for (int row = 0; row < first.rows; row++) {
            PerPageRowChoice c = row ? ChoosePerPageRow(k, row) : first;
            // A position away from the binding edge, tried with the other
            // bindings.
            for (const char16_t *binding : {u"Right Binding", u"Top Binding"})
                if (!c.taken || (c.named && !c.jobTook))
                    c = ChoosePerPageRow(k, row, binding);
            const std::string what =
                std::string(model) + ", " + k.name + ", row " + std::to_string(row) + " \"" + Narrow(c.text) + "\"";
            if (!c.taken || (c.named && !c.jobTook)) {
                notTaken++;
                if (verbose)
                    printf("sweep: %s: not taken\n", what.c_str());
                continue;
            }
            chosen++;
            ASSERT_TRUE(c.o.ok && !c.o.job.empty()) << what << ": the sheet did not end with OK or nothing printed";
            const std::vector<std::string> entry = PerPageEntry(c.o.lines);
            ASSERT_FALSE(entry.empty()) << what << ": the job has no per-page entry for page 1";
            const std::string job = SetValue(c.o.lines, k.word);
            if (verbose)
                printf("sweep: %s: entry %s, job %s\n", what.c_str(), entry[k.field].c_str(), job.c_str());
            EXPECT_NE(job, "OFF") << what << ": the job's own setting is off";
            if (c.off) {
                EXPECT_EQ(entry[k.field], "OFF") << what << ": the entry prints a position";
                continue;
            }
            EXPECT_EQ(entry[k.field], job) << what << ": the entry and the job print different positions";
            positions += c.named;
        }
    }
    // On a blank sheet the entry's rule switches a position off (after its
    // question): the list shows what the entry keeps.
    size_t blank = 0;
    for (const PerPageItem &k : kPerPageItems) {
        const PerPageRowChoice first = ChoosePerPageRow(k, 0, nullptr, 0);
        for (int row = 0; row < first.rows; row++) {
            const PerPageRowChoice c = row ? ChoosePerPageRow(k, row, nullptr, 0) : first;
            blank++;
            const std::string what = std::string(model) + ", " + k.name + " on a blank sheet, row " +
                                     std::to_string(row) + " \"" + Narrow(c.text) + "\"";
            // Only a row the rule moved to Off (the list's second row) after
            // its question tells anything.
            if (!c.asked || c.says == c.text || c.texts.size() < 2 || c.says != c.texts[1])
                continue;
            const bool agree = c.shows == c.says;
            if (verbose)
                printf("sweep: %s: the list shows \"%s\", the entry says \"%s\"\n", what.c_str(),
                       Narrow(c.shows).c_str(), Narrow(c.says).c_str());
            const Exception *e = FindException(u"Cover Page", IDC_PERPAGESETTINGCHANGE_COMBO, "blank sheet");
            if (e && agree)
                ADD_FAILURE() << what << ": passes now; take its row out of the exceptions (" << e->reason << ")";
            else if (!e && !agree)
                ADD_FAILURE() << what << ": the list shows \"" << Narrow(c.shows) << "\" while the entry says \""
                              << Narrow(c.says) << "\"";
        }
    }
    const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    printf("sweep: %s: %zu entry rows chosen (%zu positions of the same name as the job's), %zu not taken, %zu "
           "chosen on a blank sheet, %.1f s\n",
           model, chosen, positions, notTaken, blank, secs);
    EXPECT_GE(positions, 1u) << "no staple position of the entry was compared with the job's";
}

// The sample leaves both dialogs out; a model that offers them, with the
// punch kit installed.
TEST_F(SweepPerPage, EveryRowOfThePerPageStapleAndPunchDialogsReachesTheEntryInTheJob)
{
    const std::filesystem::path dir =
        modelvariant::Install("sweep-perpage-finishing", [](std::string &line, std::ostream &after) {
            if (line.rfind("*DisOpPunchKit", 0) == 0)
                line = line.substr(1);
            else if (line.rfind("EnaOpPunchKit", 0) == 0)
                line = "*" + line;
            if (line == "[FeatureSetting] : pairs")
                after << "PPS_StapleSetting = Enable\nPPS_PunchSetting = Enable\n";
        });
    ASSERT_FALSE(dir.empty());
    LoadRows(dir);
    g_model = "per-page finishing dialogs";
    std::string err;
    ASSERT_TRUE(prefsheet::InitialiseSamplePrinter(&err)) << err;
    RunPerPageSweep("per-page finishing dialogs");
    RunPerPageEntrySweep("per-page finishing dialogs");
}

// ---- paired choices in the dialogs ----------------------------------------------

// A rule on a control of a dialog acts in that dialog, where the control
// lives: the rule file's rules that tie a list of a page to a list of a
// dialog a page's button opens (or one dialog's list to another's) are
// chosen as a person chooses them, each list in its own page or dialog.
// A forbidden row chosen in its dialog after the condition's row is
// refused there with the rule's reason and not kept; a row the rule moves
// is moved (after Yes to its question), in either order.  The sheet
// opened again shows what the job prints, as for the pages' pairs.

// What a pair session saw: its outcome (shown: the first row was taken),
// whether the second row was taken, and the texts of the boxes shown.
struct PairSession {
    Outcome o;
    bool secondTaken = false;
    std::vector<std::u16string> boxes;
};

// The choice made where the control lives: in its page, or in the dialog
// it lies in (that dialog left with OK; one that keeps itself open is
// cancelled).
bool ActWhereItLives(HWND sheet, const Control &c, int row, Outcome &o)
{
    HWND page = prefsheet::ShowPage(sheet, c.page.c_str());
    if (!page)
        return false;
    if (!c.InDialog())
        return Act(page, c, row, o);
    bool took = false;
    Reach(page, c, 0, [&](HWND dlg) { took = Act(dlg, c, row, o); }, true, nullptr);
    return took;
}

// Two rows chosen one after the other in one session of the sheet, each
// where its control lives; every question answered Yes; OK and the print.
PairSession ChoosePairAnywhere(const Control &a, int ra, const Control &b, int rb)
{
    const Choosing what("pair: " + Describe(a, ra) + " then " + Describe(b, rb));
    PairSession p;
    ResetBoxes();
    for (int i = 0; i < 8; i++)
        PdQueueMessageBoxAnswer(IDYES);
    prefsheet::Result r = prefsheet::OpenPrintingPreferences([&](HWND sheet) {
        Outcome ignored;
        p.o.shown = ActWhereItLives(sheet, a, ra, ignored);
        p.secondTaken = ActWhereItLives(sheet, b, rb, ignored);
        PdTestSheetPressButton(sheet, IDOK);
    });
    for (DWORD i = 0; i < PdGetMessageBoxCount(); i++) {
        PDMESSAGEBOXLOG box = {};
        if (PdGetMessageBox(i, &box) && box.pText)
            p.boxes.push_back((const char16_t *)box.pText);
    }
    ResetBoxes();
    Printed(p.o, r);
    return p;
}

// The row a list shows in the sheet opened on the settings, in its page or
// in its dialog (-1: none, or its check box is clear), and that row's
// keyword (a list whose rows follow another setting may hold other rows
// then than when it was read).
int ShownRowAnywhere(const std::vector<BYTE> &devmode, const Control &c, std::string *keyword = nullptr)
{
    int shown = -1;
    if (keyword)
        keyword->clear();
    prefsheet::OpenPrintingPreferences(
        [&](HWND sheet) {
            HWND page = prefsheet::ShowPage(sheet, c.page.c_str());
            auto read = [&](HWND w) {
                HWND h = FindControl(w, c.id);
                HWND g = c.gate ? FindControl(w, c.gate) : nullptr;
                if (h && (!c.gate || (g && Checked(g)))) {
                    shown = ListSel(h);
                    if (keyword && shown >= 0)
                        *keyword = RowKeyword(h, shown);
                }
            };
            if (page && !c.InDialog())
                read(page);
            else if (page)
                Reach(page, c, 0, read, false, nullptr);
            PdTestSheetPressButton(sheet, IDCANCEL);
        },
        &devmode);
    return shown;
}

// A rule's message rows as its actions name them: "Chg131" for change(131),
// "Cst30" for prohibit(30).
std::vector<std::string> RuleRows(const std::string &text)
{
    std::vector<std::string> rows;
    for (const auto &act : {std::make_pair("change(", "Chg"), std::make_pair("prohibit(", "Cst")})
        for (size_t at = text.find(act.first); at != std::string::npos; at = text.find(act.first, at + 1))
            rows.push_back(act.second + std::to_string(atoi(text.c_str() + at + strlen(act.first))));
    return rows;
}

// The change and refusal rows of a description's messages ("Chg131" its
// text up to a line break).
std::map<std::string, std::u16string> ReadRuleRowTexts(const std::string &path)
{
    std::map<std::string, std::u16string> out;
    std::ifstream f(path);
    for (std::string line; std::getline(f, line);) {
        if (line.size() < 4 || (line.compare(0, 3, "Chg") != 0 && line.compare(0, 3, "Cst") != 0))
            continue;
        const size_t eq = line.find(" = \""), end = line.rfind('"');
        if (eq == std::string::npos || end <= eq + 4)
            continue;
        std::string text = line.substr(eq + 4, end - eq - 4);
        text = text.substr(0, text.find('\\'));
        out[line.substr(0, 3) + std::to_string(atoi(line.c_str() + 3))] = std::u16string(text.begin(), text.end());
    }
    return out;
}

// A list the dialog pairs leave out: the exceptions' lists, and the lists
// of Paper Settings per Tray, which set the media of the tray the dialog's
// own list selects while the rules read the media of the tray the
// document feeds from; but the automatic tray's dialog is in, whose lists
// set the media Auto Select feeds from, which the rules read.
bool LeftOutOfDialogPairs(const Control &c, const std::string &keyword)
{
    if (c.InDialog() && c.path.front().list)
        return true;  // a dialog a row opens asks for that row's input
    if (c.InDialog() && c.Dialog() == u"Paper Settings - auto tray")
        return false;
    if (c.InDialog() && c.Dialog() == u"Paper Settings per Tray")
        return true;
    return FindException(c.page, c.id, keyword) != nullptr;
}

// The pairs of the rule file at rulesPath that have a list in a dialog, on
// the printer installed now; the message texts of the rules' rows from
// the description folder's messages.
void RunDialogPairs(const JobWords &jw, const std::string &rulesPath, const std::string &messagesPath)
{
    const std::map<std::string, std::u16string> rowTexts = ReadRuleRowTexts(messagesPath);
    const auto t0 = std::chrono::steady_clock::now();
    const bool verbose = getenv("PD_SWEEP_VERBOSE") != nullptr;
    std::vector<std::u16string> titles;
    const Reading rd = ReadPages(titles, nullptr);
    const std::vector<Control> &controls = rd.controls;
    ASSERT_FALSE(controls.empty());
    if (verbose)
        for (const Control &c : controls)
            if (c.combo) {
                std::string keys;
                for (const Row &r : c.rows)
                    keys += " " + (r.keyword.empty() ? "-" : r.keyword);
                printf("sweep: dialog pairs: list %s:%s\n", Describe(c, -1).c_str(), keys.c_str());
            }
    Outcome base;
    {
        prefsheet::Result r = prefsheet::OpenPrintingPreferences([](HWND sheet) { PdTestSheetPressButton(sheet, IDOK); });
        ASSERT_EQ(r.rc, IDOK);
        Printed(base, r);
    }
    size_t pairs = 0;
    std::set<std::string> rulesSeen;
    std::set<std::u16string> dialogsUsed;
    std::vector<std::string> failures;
    for (const PairRule &rule : ReadPairRules(rulesPath)) {
        const bool prohibit = rule.text.rfind("rule prohibit", 0) == 0;
        const std::vector<std::string> msgRows = RuleRows(rule.text);
        for (const std::string &cond : rule.condRows)
            for (const Control &a : controls) {
                const int ra = a.combo ? RowOf(a, cond) : -1;
                if (ra < 0 || LeftOutOfDialogPairs(a, cond))
                    continue;
                for (const Control &b : controls) {
                    if (!b.combo || (b.page == a.page && b.id == a.id && DialogKey(b) == DialogKey(a)) ||
                        (!a.InDialog() && !b.InDialog()))
                        continue;
                    const int target = RowOf(b, rule.target);
                    if (target < 0)
                        continue;
                    // The subject's row: the forbidden one, or for a rule
                    // that moves the list, a row other than the rule's own.
                    int rb = prohibit ? target : -1;
                    for (size_t i = 0; rb < 0 && i < b.rows.size(); i++)
                        if ((int)i != target)
                            rb = (int)i;
                    if (rb < 0 || LeftOutOfDialogPairs(b, b.rows[rb].keyword))
                        continue;
                    rulesSeen.insert(rule.text);
                    for (const Control *x : {&a, &b})
                        if (x->InDialog())
                            dialogsUsed.insert(x->page + u"#" + x->Dialog());
                    // A forbidden row is tried after the condition only: a
                    // prohibition holds against a choice, not against the
                    // setting already made.
                    for (bool condFirst : prohibit ? std::vector<bool>{true} : std::vector<bool>{true, false}) {
                        pairs++;
                        const PairSession ps = condFirst ? ChoosePairAnywhere(a, ra, b, rb) : ChoosePairAnywhere(b, rb, a, ra);
                        const std::string what = "dialog pair: " +
                                                 (condFirst ? Describe(a, ra) + " then " + Describe(b, rb)
                                                            : Describe(b, rb) + " then " + Describe(a, ra)) +
                                                 " (" + rule.text + ")";
                        std::vector<std::string> faults;
                        // The second row is refused when it is the forbidden
                        // one, or a row the rule would only move back: in its
                        // own dialog, as the choice is made.
                        if (!ps.o.shown || (!condFirst && !ps.secondTaken))
                            faults.push_back("a control did not take its row");
                        if (condFirst && ps.secondTaken)
                            faults.push_back("the list took the row the rule refuses: the rule did not act where the "
                                             "list lives");
                        if (!ps.o.ok || ps.o.job.empty()) {
                            faults.push_back("the sheet did not end with OK or nothing printed");
                        } else {
                            std::string shownKey;
                            const int shownB = ShownRowAnywhere(ps.o.devmode, b, &shownKey);
                            // The rule acted where its list lives.
                            if (prohibit && shownKey == rule.target)
                                faults.push_back("the forbidden row is kept: the rule did not act in its dialog");
                            if (!prohibit && shownKey != rule.target)
                                faults.push_back("the list shows " + (shownKey.empty() ? std::string("no row") : shownKey) +
                                                 ", not the rule's row: the rule did not act where the list lives");
                            // The rule's own reason, where the rule decides; a
                            // row the rule would move back may be refused
                            // first by another rule on the same list.
                            bool said = !prohibit && condFirst && !ps.boxes.empty();
                            for (const std::u16string &box : ps.boxes)
                                for (const std::string &row : msgRows)
                                    said = said || (rowTexts.count(row) && box.find(rowTexts.at(row)) != std::u16string::npos);
                            if (!said)
                                faults.push_back("no box gave the rule's reason (" + std::to_string(ps.boxes.size()) +
                                                 " boxes)");
                            // The sheet shows what prints.
                            for (const Control *x : {&a, &b}) {
                                std::string key;
                                const int shown = x == &b ? shownB : ShownRowAnywhere(ps.o.devmode, *x, &key);
                                if (x == &b)
                                    key = shownKey;
                                // A list that now holds other rows than when it
                                // was read is held to its row by keyword.
                                if (shown < 0 || shown >= (int)x->rows.size() || x->rows[shown].keyword != key)
                                    continue;
                                for (const std::string &f : Check(jw, *x, shown, false, ps.o, base, &base).faults)
                                    faults.push_back("the sheet shows " + Describe(*x, shown) + ", but " + f);
                            }
                        }
                        if (verbose)
                            printf("sweep: %s: %s\n", what.c_str(),
                                   faults.empty() ? JoinLines(Added(ps.o.lines, base.lines)).c_str() : faults[0].c_str());
                        for (const std::string &f : faults)
                            failures.push_back(what + ": " + f);
                    }
                }
            }
    }
    const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    printf("sweep: dialog pairs: %zu rules with a list in a dialog, %zu paired choices, %zu dialogs, %.1f s\n",
           rulesSeen.size(), pairs, dialogsUsed.size(), secs);
    for (const std::u16string &d : dialogsUsed)
        printf("sweep: dialog pairs: dialog %s\n", Narrow(d).c_str());
    for (const std::string &f : failures)
        ADD_FAILURE() << f;
    EXPECT_GT(pairs, 0u);
}

// The rules of the sample (the automatic tray's media) and of one list in
// each dialog whose constraint rows name that dialog (Page Layout,
// Watermarks, Header / Footer Detail), tied to the lists of the pages:
// each acts in the dialog that holds its list, and the Page Layout
// dialog's own pages-per-sheet list is the one the rules read.
TEST_F(SweepDialogRules, EveryRuleOnADialogsListActsInThatDialog)
{
    const std::filesystem::path dir = modelvariant::Install(
        "sweep-dialog-rules",
        [](std::string &line, std::ostream &after) {
            if (line.rfind("Cst130 = ", 0) == 0)
                after << "Cst140 = \"Right to left cannot be used with 2 pages per sheet.\"\n"
                         "Cst141 = \"A circle cannot frame a watermark in a booklet.\"\n"
                         "Cst142 = \"The date on the front cover only cannot be used with 2-sided printing.\"\n";
            if (line.rfind("Chg133 = ", 0) == 0)
                after << "Chg143 = \"The border becomes a line for 6 pages per sheet.\"\n"
                         "Chg144 = \"Page numbers leave out the front cover of a booklet.\"\n";
        },
        "rule prohibit subject=NupStyle target=RightToLeft if Nup_op == 2up do prohibit(140)\n"
        "rule prohibit subject=WM_Box target=WM_Circle if DoubleSides == Booklet do prohibit(141)\n"
        "rule prohibit subject=HF_DatePagetoPrint target=DateFCoverOnly if DoubleSides == Duplex do prohibit(142)\n"
        "rule depend subject=BorderLine_op target=BorderLine_Line if Nup_op == 6up do change(143)\n"
        "rule depend subject=HF_PrintPage target=PageNotFCover if DoubleSides == Booklet do change(144)\n");
    ASSERT_FALSE(dir.empty());
    LoadRows(dir);
    std::string err;
    ASSERT_TRUE(prefsheet::InitialiseSamplePrinter(&err)) << err;
    RunDialogPairs(jw, (dir / "pduicore.zpds").string(), (dir / "messages.zpds").string());
}

}  // namespace
