// The reference jobs' table: each row a sequence of what a person does on
// the sheet and with the tools, ending in the printed job kept as its
// reference.  A row's name is its reference's file name (ref/<name>.txt);
// a row added, or one whose job is meant to change, takes its listing
// with PD_REFJOBS_UPDATE=1 (README.md).
#include "sequences.h"

namespace refjobs {

namespace {

// Email Notification ticked with an address, on the Other page, and the
// copies typed on the Basic page: what a favourite chosen after them keeps
// or erases.
const char kEmailAndCopies[] = R"~(page "Other"; check "Email Notification"; type 1880 "ann@example.org"; )~"
                               R"~(page "Basic"; type "Copies" "2"; )~";

// The same shipped favourite chosen after them.
std::string EmailThen(const char *favourite)
{
    // kEmailAndCopies already ends in "; " with the Basic page open, so the select follows it
    // without a separator or a page of its own. For "Greyscale" the script ends: type "Copies"
    // "2"; select "Favourite Settings" "Greyscale". The favourite comes last because the rows
    // record what choosing it does to values already set; moved ahead of them, it would have
    // nothing to keep or erase. The name goes in unescaped between the two quotes, so it must hold
    // no double quote itself. The result has no closing "; ", so a caller that adds to it must
    // bring one.
    return std::string(kEmailAndCopies) + R"~(select "Favourite Settings" ")~" + favourite + "\"";
}

// A personal favourite saved with Save... (A5 landscape, two copies,
// Tray 2), with or without its "Original Document Size, Orientation"
// restore item (the Easy Set option, ticked on the Edit Favourites
// dialog's Option...).
std::string SavePersonal(bool restorePaper)
{
    // The values are set before Save... is clicked, since the favourite is to be saved with them.
    // Each differs from what kChangeThenPersonal sets later: A5 against Legal, landscape against
    // portrait, 2 copies against 5, Tray 2 against Tray 1. So the job's listing can show, value by
    // value, whether the favourite brought its own back or left the later one; keep the two
    // scripts different when changing either. The name "A5 pair" is also written in the Edit...
    // part below and in kChangeThenPersonal, and must be the same in all three.
    std::string s = R"~(page "Basic"; select "Original Size" "A5"; click "Landscape"; type "Copies" "2"; )~"
                    R"~(select "Paper Tray" "Tray 2"; click "Save..."; type "Name" "A5 pair"; ok)~";
    // The script so far stops at ok with no separator, hence the "; " that opens this part. The
    // favourite has to be saved already, since it is picked by name in the Edit Favourites list
    // before Option... is clicked for it. The two ok at the end close two dialogs, the inner
    // Option... first and then Edit Favourites; with one alone the edit would still be open when
    // the script ends. The rows PersonalRestoringPaper and PersonalKeepingPaper differ in this
    // part only, so a difference between their listings comes from the restore item.
    if (restorePaper)
        s += R"~(; click "Edit..."; select 1907 "A5 pair"; click "Option..."; )~"
             R"~(check "Original Document Size, Orientation"; ok; ok)~";
    // Either way the script ends in ok without a separator and is a whole printprefs run by
    // itself. The rows give kChangeThenPersonal to a second Prefs step, so the favourite has to
    // come back from the state folder, which RunSequence passes to both runs as the same --state.
    // Joining the two scripts into one run would no longer exercise that reading back.
    return s;
}

// Later the paper and more are changed, then the favourite chosen.
const char kChangeThenPersonal[] = R"~(page "Basic"; select "Original Size" "Legal"; click "Portrait"; )~"
                                   R"~(type "Copies" "5"; select "Paper Tray" "Tray 1"; )~"
                                   R"~(page "Watermark/Overlay"; check "Watermark"; )~"
                                   R"~(page "Basic"; select "Favourite Settings" "A5 pair")~";

// The steps of an overlay form made by printing (Create... ticked, the
// letterhead printed into letterhead.zfo, Create... unticked again), then
// more.
std::vector<Step> WithForm(std::vector<Step> then)
{
    // The order matters, because each step is a run of its own and only the state folder carries
    // the Create... tick from one to the next. The tick must be stored before printhost prints
    // form.page, and taken away afterwards, or the row's real job would be printed with Create...
    // still on. The form is printed by a Host step and not a Print step: RunSequence then adds no
    // "-o job.prn" and does not count it as the sequence's job.
    std::vector<Step> s = {
        Prefs(R"~(page "Watermark/Overlay"; check "Create...")~"),
        Host({"--form-file", "letterhead.zfo", "--form-name", "Letterhead", "form.page"}),
        Prefs(R"~(page "Watermark/Overlay"; uncheck "Create...")~"),
    };
    // The row's own steps follow the three above in the order given, so the form exists before the
    // first of them runs. They must end in a Print step: the three above hold none, and
    // RunSequence fails a sequence that prints no job or whose last step is another kind.
    // FormBehind, for example, passes Prefs and Print and gets five steps: tick, print the form,
    // untick, choose the overlay, print one.page. An empty list would give three steps and a
    // failing test.
    s.insert(s.end(), then.begin(), then.end());
    // Each row that calls this gets its own copy of the steps and so makes the form anew.
    // RunSequence empties and refills a work folder for each sequence, so a letterhead.zfo made by
    // one row cannot serve another, and the rows can be run alone or in any order.
    return s;
}

// The form laid under the pages (or over them) by the Overlay page.
std::string Overlay(const char *placement)
{
    // The script opens its own page first, so it can follow a script that left the sheet on any
    // other page, as after PerSheet or a choice on the Basic page. Overlay is ticked before its
    // Information dialog is opened, and the final ok takes the sheet back out of that dialog. With
    // "In Front of Document" the script ends: select "Placement" "In Front of Document"; ok. It
    // names no form, so it belongs inside WithForm, where the row has made exactly one. Callers
    // put "; " before it, as it brings no separator.
    return std::string(R"~(page "Watermark/Overlay"; check "Overlay"; click "Overlay Information..."; )~"
                       R"~(select "Placement" ")~") +
           placement + "\"; ok";
}

// Custom Size typed in its dialog, in millimetres.
std::string CustomSize(const char *width, const char *length)
{
    // Choosing "Custom Size" brings up the dialog that the next commands work in. Millimetres is
    // clicked before the numbers are typed, so that they are entered in that unit. The numbers are
    // passed as text and go in as written: "150" and "250" give type "Width" "150"; type "Length"
    // "250"; ok. After ok the Basic page is still open, which CustomSizeThenGreyscale relies on
    // when it goes straight on to choose a favourite. The row CustomSize of the Papers group
    // spells the same script out by hand, so a change made here does not reach it.
    return std::string(R"~(page "Basic"; select "Original Size" "Custom Size"; click "Millimetres"; type "Width" ")~") +
           width + R"~("; type "Length" ")~" + length + "\"; ok";
}

// Many values of the sheet set at once, each to other than its default:
// the paper and its orientation, the copies, the paper type Tray 2 holds
// and the tray, the layout, a staple, a watermark and the date, the
// resolution, and Email Notification with an address.
const char kManyValues[] =
    R"~(page "Basic"; select "Original Size" "A4"; click "Landscape"; type "Copies" "3"; )~"
    R"~(click "Paper Settings..."; select 1848 "Tray 2"; select "Media Type" "Thick"; ok; )~"
    R"~(select "Paper Tray" "Tray 2"; page "Layout"; check "Pages per Sheet"; select "Pages per Sheet" "2 in 1"; )~"
    R"~(page "Finishing"; check "Staple"; select "Staple" "1 Staple (Top Left)"; )~"
    R"~(page "Watermark/Overlay"; check "Watermark"; select "Watermark" "DRAFT"; check "Date / Time"; )~"
    R"~(page "Quality"; select "Print Resolution" "600 dpi"; )~"
    R"~(page "Other"; check "Email Notification"; type 1880 "ann@example.org"; )~";

// It ticks the watermark without choosing one; rows that need a certain one go on with "; " and a
// select "Watermark", which works because the page is left open. It has no separator at either
// end, so callers write "; " on the sides where something joins. As it is a char array, it cannot
// be added to a string literal: one side of the + must already be a std::string, which is why
// several rows wrap it in std::string(...) while those starting from PerSheet need not.
const char kWatermark[] = R"~(page "Watermark/Overlay"; check "Watermark")~";

// A layout of the Layout page's Pages per Sheet.
std::string PerSheet(const char *layout)
{
    // The same label is used twice on purpose: check turns the option on, and select then picks
    // from the list of that name. The posters are in this list too, so PerSheet("Poster 2 x 2")
    // gives check "Pages per Sheet"; select "Pages per Sheet" "Poster 2 x 2". The Layout page
    // stays open afterwards, and rows such as Layout4In1 count on it when they add "; " and a
    // Print Type without naming the page again. A row that needs another page must name it.
    return std::string(R"~(page "Layout"; check "Pages per Sheet"; select "Pages per Sheet" ")~") + layout + "\"";
}

}  // namespace

// The table is built inside the function, on the first call, because that call comes from the test
// file's kRegistered while static objects are still being set up, and the order of that between
// two source files is not fixed. The scripts above are plain char arrays for which no code has to
// run, so they are ready by then. A std::string or other constructed object at namespace scope,
// used by a row, might not be: keep such pieces as char arrays or build them in functions, as
// EmailThen and PerSheet do.
const std::vector<Sequence> &Sequences()
{
    // A row gives the suite, the name, what it shows, the model (nullptr passes no --driver-dir)
    // and the steps. The name must be unique over all suites, not just within its own, as
    // RunSequence names the work folder and the reference by it alone. Steps start with the state
    // folder "state", which does not exist yet unless a step makes it. Use switches the later
    // steps to another folder but leaves the files in place: ExportReadOnFreshPrinter writes
    // settings.txt under "state" and reads it under "fresh". upgrade/state is a copy in the work
    // folder, so printing with it leaves the kept original as it was.
    static const std::vector<Sequence> kTable = {
        // ---- the README's examples -------------------------------------------------------
        // The README prints the sample document; after its own job, the
        // smaller documents of docs/ keep the references short.
        {"Readme", "ReadmeJob", "the README's job: the sample document on a printer the run installs", nullptr,
         {Print({"sample.page"})}},
        {"Readme", "ReadmeBookletWatermarkFavourite",
         "the README's session: booklet, a watermark PRIVATE made in the watermark dialog, all saved as a favourite",
         nullptr,
         {Prefs(R"~(page "Layout"; select "Print Type" "Booklet"; page "Watermark/Overlay"; check "Watermark"; )~"
                R"~(click "Add / Edit..."; click "New Add"; type "Watermark Name" "PRIVATE"; )~"
                R"~(type "String" "PRIVATE"; ok; click "Save..."; type "Name" "Booklet mark"; ok)~"),
          Print({"four.page"})}},
        {"Readme", "ReadmeCopiesDevMode",
         "the README's script: three copies, landscape, stored and written as a DEVMODE printed with --devmode",
         nullptr,
         {Prefs(R"~(page "Basic"; type "Copies" "3"; click "Landscape")~", "prefs.dm"),
          Print({"--devmode", "prefs.dm", "one.page"})}},
        // The watermark is known by its key (WM_001, CONFIDENTIAL), which
        // the edited text keeps: the job prints CONFIDENTIAL, not DRAFT.
        {"Readme", "ReadmeFourUpSettingsText",
         "the README's settings text: exported, edited to 4 in 1 in colour with the watermark DRAFT, read back",
         nullptr,
         {Host({"--export-settings", "printer.txt"}),
          Edit("printer.txt", "fourup.txt",
               {{"bNup", "1"}, {"nNup", "2"}, {"nColorMode", "0"}, {"bWmk", "1"}, {"WmkInfo.szKey", "\"WM_003\""}}),
          Print({"--settings", "fourup.txt", "four.page"})}},

        // ---- favourites: what choosing one keeps of a person's settings ----------------------
        {"Favourites", "EmailAndCopies", "Email Notification with an address and two copies, no favourite chosen",
         nullptr,
         {Prefs(std::string(kEmailAndCopies) + R"~(page "Other")~"), Print({"one.page"})}},
        {"Favourites", "EmailThenDefault", "Email Notification and two copies, then the favourite Default", nullptr,
         {Prefs(EmailThen("Default")), Print({"one.page"})}},
        {"Favourites", "EmailThenStandardColour",
         "Email Notification and two copies, then the favourite Standard colour", nullptr,
         {Prefs(EmailThen("Standard colour")), Print({"one.page"})}},
        {"Favourites", "EmailThenGreyscale", "Email Notification and two copies, then the favourite Greyscale", nullptr,
         {Prefs(EmailThen("Greyscale")), Print({"one.page"})}},
        {"Favourites", "EmailThenTwoSided", "Email Notification and two copies, then the favourite 2-sided", nullptr,
         {Prefs(EmailThen("2-sided")), Print({"four.page"})}},
        {"Favourites", "EmailThenFourPerSheet",
         "Email Notification and two copies, then the favourite 4 pages per sheet", nullptr,
         {Prefs(EmailThen("4 pages per sheet")), Print({"four.page"})}},
        {"Favourites", "PersonalRestoringPaper",
         "a favourite of A5 landscape saved with its paper restored, chosen after Legal portrait and more were set",
         nullptr,
         {Prefs(SavePersonal(true)), Prefs(kChangeThenPersonal), Print({"one.page"})}},
        {"Favourites", "PersonalKeepingPaper",
         "a favourite of A5 landscape saved without its paper restored, chosen after Legal portrait and more were set",
         nullptr,
         {Prefs(SavePersonal(false)), Prefs(kChangeThenPersonal), Print({"one.page"})}},

        // A favourite that does not restore the paper leaves the person's
        // Custom Size as they typed it; one saved on another Custom Size
        // brings that size only when it restores the paper.
        {"Favourites", "CustomSizeThenGreyscale",
         "Custom Size of 150 x 250 mm typed, then the favourite Greyscale (which does not restore the paper)", nullptr,
         {Prefs(CustomSize("150", "250") + R"~(; select "Favourite Settings" "Greyscale")~"), Print({"one.page"})}},
        {"Favourites", "CustomSizeThenPersonal",
         "a favourite saved on Custom Size 100 x 150 mm without its paper restored, chosen after 150 x 250 mm was "
         "typed",
         nullptr,
         {Prefs(CustomSize("100", "150") + R"~(; type "Copies" "2"; click "Save..."; type "Name" "Card"; ok)~"),
          Prefs(CustomSize("150", "250") + R"~(; select "Favourite Settings" "Card")~"), Print({"one.page"})}},
        {"Favourites", "ManyValuesThenGreyscale",
         "many values set on every page (paper, copies, a tray's paper type, layout, staple, watermark, resolution, "
         "Email Notification), then the favourite Greyscale",
         nullptr,
         {Prefs(std::string(kManyValues) + R"~(page "Basic"; select "Favourite Settings" "Greyscale")~"),
          Print({"four.page"})}},

        // ---- settings texts and saved DEVMODEs ---------------------------------------------
        {"SettingsTexts", "ExportReadOnFreshPrinter",
         "2 in 1, Tray 2, three copies and the watermark exported as a settings text, read on a fresh printer",
         nullptr,
         {Prefs(PerSheet("2 in 1") + R"~(; page "Basic"; select "Paper Tray" "Tray 2"; type "Copies" "3"; )~" +
                kWatermark),
          Host({"--export-settings", "settings.txt"}), Use("fresh"),
          Print({"--settings", "settings.txt", "four.page"})}},
        {"SettingsTexts", "ExportReadAfterRestoreDefaults",
         "A4 landscape stapled exported as a settings text, Restore Defaults on the sheet, the text read back", nullptr,
         {Prefs(R"~(page "Basic"; select "Original Size" "A4"; click "Landscape"; page "Finishing"; check "Staple"; )~"
                R"~(select "Staple" "1 Staple (Top Left)")~"),
          Host({"--export-settings", "settings.txt"}), Prefs(R"~(page "Basic"; click "Restore Defaults")~"),
          Print({"--settings", "settings.txt", "one.page"})}},
        {"SettingsTexts", "SavedDevMode",
         "a document's DEVMODE (A4, 2-sided, 2 in 1) saved from the document sheet, printed over a stored Legal "
         "default",
         nullptr,
         {Prefs(R"~(page "Basic"; select "Original Size" "Legal"; type "Copies" "2")~"),
          Document("doc.dm", R"~(page "Basic"; select "Original Size" "A4"; page "Layout"; )~"
                             R"~(select "Print Type" "2-sided"; check "Pages per Sheet"; )~"
                             R"~(select "Pages per Sheet" "2 in 1")~"),
          Print({"--devmode", "doc.dm", "four.page"})}},
        {"SettingsTexts", "SavedDevModeOnFreshPrinter",
         "a document's DEVMODE (Envelope #10 from the bypass tray, the watermark) printed on a fresh printer", nullptr,
         {Document("doc.dm", R"~(page "Basic"; select "Original Size" "Envelope #10"; )~"
                             R"~(select "Paper Tray" "Bypass Tray"; )~" +
                                 std::string(kWatermark)),
          Use("fresh"), Print({"--devmode", "doc.dm", "one.page"})}},

        // ---- overlay forms and watermarks -----------------------------------------------
        {"FormsWatermarks", "FormBehind", "an overlay form made by printing, laid behind a 1-in-1 document", nullptr,
         WithForm({Prefs(Overlay("Behind Document")), Print({"one.page"})})},
        {"FormsWatermarks", "FormInFront", "an overlay form made by printing, laid in front of a 1-in-1 document",
         nullptr, WithForm({Prefs(Overlay("In Front of Document")), Print({"one.page"})})},
        // The form made on Letter, under a document fitted to an output
        // paper of another size.
        {"FormsWatermarks", "FormOutputSmaller", "a Letter form under a Letter document printed on A5", nullptr,
         WithForm({Prefs(R"~(page "Basic"; select "Output Paper Size" "A5"; )~" + Overlay("Behind Document")),
                   Print({"one.page"})})},
        {"FormsWatermarks", "FormA5DocumentOnLetter", "a Letter form under an A5 document printed on Letter", nullptr,
         WithForm({Prefs(R"~(page "Basic"; select "Original Size" "A5"; select "Output Paper Size" "Letter"; )~" +
                         Overlay("Behind Document")),
                   Print({"one.page"})})},
        {"FormsWatermarks", "FormA4DocumentOnLetter", "a Letter form under an A4 document printed on Letter", nullptr,
         WithForm({Prefs(R"~(page "Basic"; select "Original Size" "A4"; select "Output Paper Size" "Letter"; )~" +
                         Overlay("In Front of Document")),
                   Print({"one.page"})})},
        {"FormsWatermarks", "WatermarkLetter", "the watermark CONFIDENTIAL on Letter", nullptr,
         {Prefs(std::string(kWatermark) + R"~(; select "Watermark" "CONFIDENTIAL")~"), Print({"one.page"})}},
        {"FormsWatermarks", "WatermarkEnvelope", "the watermark CONFIDENTIAL on Envelope #10", nullptr,
         {Prefs(R"~(page "Basic"; select "Original Size" "Envelope #10"; )~" + std::string(kWatermark) +
                R"~(; select "Watermark" "CONFIDENTIAL")~"),
          Print({"one.page"})}},

        // ---- each layout with what the sheet adds -------------------------------------------
        {"Layouts", "Layout1In1", "1 in 1 with the watermark, the date, page numbers and header/footer", nullptr,
         {Prefs(std::string(kWatermark) + R"~(; select "Watermark" "DRAFT"; check "Date / Time"; )~"
                                          R"~(check "Page Number"; )~"
                                          R"~(check "Header / Footer")~"),
          Print({"four.page"})}},
        {"Layouts", "Layout2In1", "2 in 1 turned by Rotate 180 Degrees, with the overlay form and the watermark",
         nullptr,
         WithForm({Prefs(PerSheet("2 in 1") + R"~(; check "Rotate 180 Degrees"; )~" + kWatermark + "; " +
                         Overlay("Behind Document")),
                   Print({"four.page"})})},
        {"Layouts", "Layout4In1", "4 in 1, 2-sided with a binding margin and an image shift, and the watermark",
         nullptr,
         {Prefs(PerSheet("4 in 1") + R"~(; select "Print Type" "2-sided"; check "Binding Margin"; )~"
                                     R"~(click "Binding Margin..."; click "Millimetres"; type "Front" "15"; ok; )~"
                                     R"~(check "Image Shift"; click "Image Shift..."; click "Millimetres"; )~"
                                     R"~(type 1258 "10"; type 1269 "10"; ok; )~" +
                kWatermark),
          Print({"four.page"})}},
        {"Layouts", "Layout6In1", "6 in 1 with the overlay form and the watermark", nullptr,
         WithForm({Prefs(PerSheet("6 in 1") + "; " + kWatermark + "; " + Overlay("Behind Document")),
                   Print({"four.page"})})},
        {"Layouts", "Layout9In1", "9 in 1 with header/footer, page numbers and the watermark", nullptr,
         {Prefs(PerSheet("9 in 1") + "; " + kWatermark + R"~(; check "Page Number"; check "Header / Footer")~"),
          Print({"four.page"})}},
        {"Layouts", "Layout16In1Landscape", "16 in 1 landscape with page numbers and the watermark", nullptr,
         {Prefs(R"~(page "Basic"; click "Landscape"; )~" + PerSheet("16 in 1") + "; " + kWatermark +
                R"~(; check "Page Number")~"),
          Print({"four.page"})}},
        {"Layouts", "LayoutBooklet", "a booklet with the overlay form and the watermark", nullptr,
         WithForm({Prefs(R"~(page "Layout"; select "Print Type" "Booklet"; )~" + std::string(kWatermark) + "; " +
                         Overlay("Behind Document")),
                   Print({"four.page"})})},
        {"Layouts", "LayoutPoster", "a poster of 2 x 2 sheets with the watermark", nullptr,
         {Prefs(PerSheet("Poster 2 x 2") + "; " + kWatermark), Print({"one.page"})}},

        {"Layouts", "Layout4In1Form", "4 in 1 with the overlay form behind each page", nullptr,
         WithForm({Prefs(PerSheet("4 in 1") + "; " + Overlay("Behind Document")), Print({"four.page"})})},
        {"Layouts", "Layout9In1FormInFront", "9 in 1 with the overlay form in front of each page", nullptr,
         WithForm({Prefs(PerSheet("9 in 1") + "; " + Overlay("In Front of Document")), Print({"four.page"})})},
        {"Layouts", "LayoutPosterForm", "a poster of 2 x 2 sheets with the overlay form", nullptr,
         WithForm({Prefs(PerSheet("Poster 2 x 2") + "; " + Overlay("Behind Document")), Print({"one.page"})})},

        // ---- papers, trays, media, output size, colour and quality, output mode --------------
        {"Papers", "A4LandscapeTwoSidedTwoCopies", "A4 landscape, 2-sided, two copies", nullptr,
         {Prefs(R"~(page "Basic"; select "Original Size" "A4"; click "Landscape"; type "Copies" "2"; )~"
                R"~(page "Layout"; select "Print Type" "2-sided")~"),
          Print({"four.page"})}},
        {"Papers", "Tray2Thick", "Tray 2 holding Thick paper (Paper Settings...), chosen as the paper tray", nullptr,
         {Prefs(R"~(page "Basic"; click "Paper Settings..."; select 1848 "Tray 2"; select "Media Type" "Thick"; ok; )~"
                R"~(select "Paper Tray" "Tray 2")~"),
          Print({"one.page"})}},
        {"Papers", "BypassEnvelope", "Envelope #10 from the bypass tray holding envelopes", nullptr,
         {Prefs(R"~(page "Basic"; select "Original Size" "Envelope #10"; click "Paper Settings..."; )~"
                R"~(select 1848 "Bypass Tray"; select "Media Type" "Envelope"; ok; )~"
                R"~(select "Paper Tray" "Bypass Tray")~"),
          Print({"one.page"})}},
        {"Papers", "CustomPaper", "a custom paper Photo (150 x 200 mm) made in the printer properties, chosen",
         nullptr,
         {Properties(R"~(page "Settings"; click "Custom Paper..."; click "Add"; click "Millimetres"; )~"
                     R"~(type "Name" "Photo"; type "Width" "150"; type "Length" "200"; ok)~"),
          Prefs(R"~(page "Basic"; select "Original Size" "Photo")~"), Print({"one.page"})}},
        {"Papers", "CustomSize", "Custom Size of 150 x 250 mm typed in its dialog", nullptr,
         {Prefs(R"~(page "Basic"; select "Original Size" "Custom Size"; click "Millimetres"; type "Width" "150"; )~"
                R"~(type "Length" "250"; ok)~"),
          Print({"one.page"})}},
        {"Papers", "OutputSmaller", "a Letter document printed on A5 (Output Paper Size)", nullptr,
         {Prefs(R"~(page "Basic"; select "Output Paper Size" "A5")~"), Print({"one.page"})}},
        {"Papers", "OutputLarger", "an A5 document printed on A3 (Output Paper Size)", nullptr,
         {Prefs(R"~(page "Basic"; select "Original Size" "A5"; select "Output Paper Size" "A3")~"),
          Print({"one.page"})}},
        {"Papers", "GreyscaleQuality",
         "the favourite Greyscale, then 600 dpi, quality priority, smoothing type 2 and Print with Black", nullptr,
         {Prefs(R"~(page "Quality"; select "Favourite Settings" "Greyscale"; select "Print Resolution" "600 dpi"; )~"
                R"~(select "Image Compression" "Quality Priority"; check "Smoothing"; select "Smoothing" "Type 2"; )~"
                R"~(check "Print with Black"; select "Print with Black" "All")~"),
          Print({"one.page"})}},
        {"Papers", "SecurePrint", "Secure Print with the ID and password given in User Setting", nullptr,
         {Prefs(R"~(page "Basic"; click "User Setting..."; type "ID" "1234"; type "Password" "5678"; ok; )~"
                R"~(select "Output Mode" "Secure Print")~"),
          Print({"one.page"})}},
        {"Papers", "TextStapled", "a text file stapled into the finisher's first tray, face up", nullptr,
         {Prefs(R"~(page "Finishing"; check "Staple"; select "Staple" "2 Staples (Left)"; )~"
                R"~(select "Output Tray" "Finisher Tray 1"; select "Output Order" "Face Up (1 to N)")~"),
          Print({"note.txt"})}},

        // ---- the fully equipped finishing model ---------------------------------------------
        {"Finishing", "FinishingStaplePunchTray", "staples, holes and the finisher's second tray on 2-sided pages",
         "fully equipped finishing",
         {Prefs(R"~(page "Layout"; select "Print Type" "2-sided"; page "Finishing"; check "Staple"; )~"
                R"~(select "Staple" "2 Staples (Left)"; check "Hole Punch"; select "Hole Punch" "2 Holes (Left)"; )~"
                R"~(select "Output Tray" "Finisher Tray 2")~"),
          Print({"four.page"})}},
        {"Finishing", "FinishingFold", "a half fold", "fully equipped finishing",
         {Prefs(R"~(page "Finishing"; check "Fold"; select "Fold" "Half Fold")~"), Print({"one.page"})}},
        {"Finishing", "FinishingTextOnFreshPrinter",
         "staples and holes exported as a settings text and read on a fresh printer of the model",
         "fully equipped finishing",
         {Prefs(R"~(page "Finishing"; check "Staple"; select "Staple" "1 Staple (Top Left)"; check "Hole Punch"; )~"
                R"~(select "Hole Punch" "4 Holes (Left)")~"),
          Host({"--export-settings", "settings.txt"}), Use("fresh"),
          Print({"--settings", "settings.txt", "one.page"})}},
        {"Finishing", "FinishingFavouriteAfterStaple", "a staple chosen, then the favourite 4 pages per sheet",
         "fully equipped finishing",
         {Prefs(R"~(page "Finishing"; check "Staple"; select "Staple" "1 Staple (Top Left)"; )~"
                R"~(select "Favourite Settings" "4 pages per sheet")~"),
          Print({"four.page"})}},

        // ---- what an earlier build wrote, read by this one ------------------------------------
        // The files and the state folder of upgrade/ (its README says how
        // they were made, and by which build).
        {"Upgrade", "UpgradeSettingsText",
         "a settings text an earlier build exported (2 in 1, Tray 2, three copies, a staple, DRAFT, Email "
         "Notification), read on a fresh printer",
         nullptr, {Print({"--settings", "upgrade/settings.txt", "four.page"})}},
        {"Upgrade", "UpgradeFavouriteFile",
         "a favourite an earlier build exported (A4 landscape, 2-sided, three copies, CONFIDENTIAL, its author's "
         "Email Notification), imported with Edit Favourites on a fresh printer and chosen",
         nullptr,
         {Prefs(R"~(page "Basic"; click "Edit..."; click "Import..."; type "File name" "upgrade/favourite.zsf"; )~"
                R"~(type 1901 "Team"; click "Open"; ok; select "Favourite Settings" "Team")~"),
          Print({"four.page"})}},
        {"Upgrade", "UpgradeDevMode",
         "a document's DEVMODE an earlier build saved (A4, 2-sided, 2 in 1, two copies, CONFIDENTIAL), printed on a "
         "fresh printer",
         nullptr, {Print({"--devmode", "upgrade/document.dm", "four.page"})}},
        {"Upgrade", "UpgradeState",
         "the state an earlier build left (Custom Size 150 x 250 mm, three copies, Email Notification), printed with "
         "as it is",
         nullptr, {Use("upgrade/state"), Print({"one.page"})}},
        {"Upgrade", "UpgradeStateRestoringFavourite",
         "the earlier build's state, its favourite AllA chosen (every item restored: the custom paper Photo, Tray 2 "
         "Thick, two copies, 2-sided, a personal watermark)",
         nullptr,
         {Use("upgrade/state"), Prefs(R"~(page "Basic"; select "Favourite Settings" "AllA")~"),
          Print({"four.page"})}},
        {"Upgrade", "UpgradeStatePlainFavourite",
         "the earlier build's state, its favourite Plain chosen (saved on A5 with four copies, nothing restored)",
         nullptr,
         {Use("upgrade/state"), Prefs(R"~(page "Basic"; select "Favourite Settings" "Plain")~"),
          Print({"one.page"})}},
        {"Upgrade", "UpgradeStateShippedFavourite",
         "the earlier build's state, the shipped favourite 2-sided chosen over its Custom Size", nullptr,
         {Use("upgrade/state"), Prefs(R"~(page "Basic"; select "Favourite Settings" "2-sided")~"),
          Print({"four.page"})}},
    };
    // Callers get the one table and not a copy. The registered tests depend on it: each factory
    // captures a reference to its row, and RefJob keeps one until its body runs, long after the
    // loop that registered it has ended. Returned by value, the rows would be gone by then. For
    // the same reason the table is const and must not grow or be reordered once built, since a
    // vector that moves its rows would leave those references pointing at nothing.
    return kTable;
}

}  // namespace refjobs
