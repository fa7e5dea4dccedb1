// The job-start commands: the groups of "PJL_StartCommand" walked in the
// order of the file; for each group this code knows, the variants that the
// job's settings choose are expanded.  Groups it does not know, and
// variants the file lacks, emit nothing.
#include "jobcmdint.h"
#include "pdtext.h"
#include "feature/paperid.h"
#include "devmode/finishcodes.h"

#include <stdio.h>
#include <string.h>
#include <initializer_list>

namespace {

// Carries what a group's rule needs through one walk of the start groups. WriteJobStartCommands
// fills the context, settings, capabilities and colour-mode table once, then points v and g at
// each group in turn before it looks for a rule. A rule reads the settings, picks a variant name
// and hands it to Emit, so the file's order decides the order of the output. Rules get the Job as
// const, yet c points to a context they may change; that is how the current item or copy count
// reaches the code that expands the text.
struct Job {
    JOBCMDCTX *c;
    const OEMDEV *o;
    // Null when the context has no feature set, so go through Cap or V1, or test it first as the
    // OutPaperSize rule does.
    const FEATURECAPS *caps;
    const CMDVARIANT *v;        // the group's variants
    const char *g;              // the group's name
    const COLORCMDROW *modes;   // the colour-mode table, or null

    // The lookup is confined to v, the variants of the current group. A rule therefore can't send
    // a word that belongs to another group, even if that group is in the same file.
    void Emit(const char *name) const { EmitCommandVariant(c, v, name); }
    // Whether the group has a variant of that name.
    bool Has(const char *name) const
    {
        // An index alone is not enough: a row with an empty name counts as absent. The LowDensity
        // rule relies on this to fall back to level 6 when the file has no variant for the wanted
        // level.
        int i = FindCommandVariant(v, name);
        return i >= 0 && v[i].szName[0];
    }
    // The group's name followed by a word.
    void EmitSuffix(const char *word) const
    {
        // The group "ColorSeparation" with the word "ON" gives "ColorSeparationON". A name longer
        // than 79 characters would be cut by snprintf and so would no longer match its variant.
        char name[80];
        snprintf(name, sizeof name, "%s%s", g, word);
        Emit(name);
    }
    // The settings are mostly BYTE or BOOL fields; the bool parameter makes any nonzero value
    // count as ON.
    void OnOff(bool on) const { EmitSuffix(on ? "ON" : "OFF"); }
    // False without capabilities, so such a job is treated as the later generation and the rules
    // guarded by !V1() do run.
    bool V1() const { return caps && caps->nVTPJLVer == 1; }
    // The colour-mode table's variant for this group; false without a table.
    bool ColorMode() const
    {
        // False means only that there is no table. The edge rules use it to choose their own
        // default, while the CUSTOM_OR_MODE rules ignore it and send nothing in that case.
        if (!modes)
            return false;
        // The group's name is the key into the table, and the row's value is the variant name to
        // send, so the table can steer a group without a rule that knows its words.
        int i = FindColorSettingRow(modes, g);
        char name[33];
        PdCopyText(name, sizeof name, modes[i].szValue, sizeof modes[i].szValue);
        Emit(name);
        return true;
    }
};

// A plain function pointer. Only lambdas without captures convert to it, so a rule has to get
// everything it uses from the Job or from constants.
typedef void (*RULE)(const Job &j);

// Takes a pointer to member so that one null test covers every capability. Missing capabilities
// read as false, which makes a negated test true: with nDuplex 3 and no feature set, the Duplex
// rule sends "DuplexOFF" and the Layout rule may send "LayoutBooklet4in1".
bool Cap(const Job &j, LONG FEATURECAPS::*f) { return j.caps && j.caps->*f; }

const char *Pick(LONG v, const char *const *words, int n, const char *other)
{
    // Negative values, values past the list and NULL slots all end in other, so stored settings
    // need no range check beforehand. With {NULL, "CM_TypeVivid", "CM_TypePhoto", "CM_TypeColor"}
    // and n = 4, the value 2 gives "CM_TypePhoto", while 0 and 7 both give "CM_TypeAuto". n must
    // not exceed the length of the list.
    return (v >= 0 && v < n && words[v]) ? words[v] : other;
}

bool CopyProtectActive(const OEMDEV *o)
{
    // The main switch alone does not count: at least one item to print must be ticked too. With
    // bCopyProtect set and no item, the CopyProtect rule sends "CopyProtectOFF".
    return o->bCopyProtect && (o->bStamp || o->bTimeDate || o->bSerialNo || o->bDistributionNumber || o->bJobNumber);
}

bool HeaderFooterEnabled(const Job &j)
{
    // With this capability the job's header and footer switch decides. Without it the numbering
    // capability decides alone and the switch is ignored. With neither, or without capabilities,
    // the result is false and the DateStamp and Numbering rules send their "None" words.
    if (Cap(j, &FEATURECAPS::bHeaderFooterNumber_HF))
        return j.o->bHeadFooter != 0;
    return Cap(j, &FEATURECAPS::bHeaderFooterNumber_Num);
}

// ---- user authentication ---------------------------------------------------------

void UserAuthentication(const Job &j)
{
    // The context is needed besides the settings because the kind of authentication and of user
    // come from there, and because the loop below reports its position through it.
    JOBCMDCTX *c = j.c;
    const OEMDEV *o = j.o;
    LONG kind = c->nAuthKind;
    // Two cases end here: authentication is disabled, or the middle kind is chosen on a model
    // without the capability for it. From here on, the middle kind implies that capability.
    if (kind == JOBAUTH_DISABLED || (kind == JOBAUTH_MIDDLE && !Cap(j, &FEATURECAPS::bInterimAuthenticSetting))) {
        // For output methods 3, 9 and 10 not even the OFF word is sent, so the group stays silent.
        // These are the methods for which the OutputMethod rule sends "SecurePrint", "WaitMode"
        // and "ProofAndPrint".
        if (o->nOutputMethod != 3 && o->nOutputMethod != 9 && o->nOutputMethod != 10)
            j.Emit("UserAuthenticationOFF");
        return;
    }
    // Any user kind other than 1 is sent as the public user, whichever authentication kind is set,
    // and no name, password or server follows.
    if (c->nAuthUserKind != 1) {
        j.Emit("PublicUser");
        j.Emit("UserAuthSVType_None");
        return;
    }
    j.Emit("RecipientUser");
    // The middle kind identifies the user by the list of input items below, so the fixed name and
    // password are left out for it.
    if (kind != JOBAUTH_MIDDLE) {
        j.Emit("RecipientUserName");
        j.Emit("RecipientPassword");
    }
    // The three branches exclude each other. A kind that is none of them has sent the recipient's
    // name and password by now but gets no server type.
    if (kind == JOBAUTH_DEVICE) {
        j.Emit("UserAuthSVType_None");
    } else if (kind == JOBAUTH_SERVER) {
        j.Emit("UserAuthSVType_Numb");
        j.Emit("ServerSetting");
    } else if (kind == JOBAUTH_MIDDLE) {
        j.Emit("Interim_SelectType_Flex");
        j.Emit("Interim_ControlCount");
        // The count comes from the stored settings and is clamped before it bounds the loop: -1
        // becomes 0, and anything above MSAUTH_MAX_ITEMS becomes that maximum. With 0 only the
        // words around the loop are sent.
        LONG n = o->MSAuthInput.nItemCount;
        n = n < 0 ? 0 : n > MSAUTH_MAX_ITEMS ? MSAUTH_MAX_ITEMS : n;
        for (LONG i = 0; i < n; i++) {
            const MSAUTHITEM &it = o->MSAuthInput.Item[i];
            // Emit takes nothing but a variant name, so the current item is announced through the
            // context. It has to be set before the first Emit of the item, or that variant would
            // be expanded with the previous index.
            c->nMsItem = i;
            if (it.nKind == MSAUTH_KIND_STATIC) {
                // A static item is counted but sends nothing, while i still moves on. For a static
                // item followed by a text and a number, the text has nMsItem 1 and the number 2,
                // both with nMsSkipped 1; the difference, 0 and 1, numbers the items really sent.
                c->nMsSkipped++;
                continue;
            }
            // ID and type go out before the kind is looked at, so an item of a kind the switch
            // does not know still sends these two, but no value.
            j.Emit("Interim_ControlID");
            j.Emit("Interim_ControlType");
            switch (it.nKind) {
            // The three text kinds share one variant; what tells them apart can only come from the
            // item itself, found through nMsItem.
            case MSAUTH_KIND_TEXT: case MSAUTH_KIND_TEXTREC: case MSAUTH_KIND_TEXTREC2: j.Emit("Interim_String"); break;
            case MSAUTH_KIND_NUMBER: j.Emit("Interim_Numeric"); break;
            case MSAUTH_KIND_BOOL: j.Emit("Interim_Toggle"); break;
            case MSAUTH_KIND_SELECT: j.Emit("Interim_Select"); break;
            case MSAUTH_KIND_DATETIME: {
                static const char *const date[] = {"Interim_Year", "Interim_Month", "Interim_Day"};
                static const char *const time[] = {"Interim_Hour", "Interim_Minute"};
                // The form selects the parts: 1 is date and time, 2 date only, 3 time only, and 4
                // date, time and time zone. Any other form sends none of them. The parts always go
                // out in the order year, month, day, hour, minute, zone.
                BYTE form = it.Value.DateTime.nSubKind;
                if (form == 1 || form == 2 || form == 4)
                    for (const char *w : date)
                        j.Emit(w);
                if (form == 1 || form == 3 || form == 4)
                    for (const char *w : time)
                        j.Emit(w);
                if (form == 4) {
                    j.Emit("Interim_TimeZoneHour");
                    j.Emit("Interim_TimeZoneMinute");
                }
                break;
            }
            default: break;
            }
        }
        // Sent once after all items, even when there were none. nMsItem still holds the last index
        // here; WriteJobStartCommands puts it back to -1 after the walk.
        j.Emit("Interim_ScreenID");
    }
}

// ---- colour adjustment with text and photo values ---------------------------------

void MatchWords(const Job &j, const char *const *w, int n, const char *other, BYTE all, BYTE text, BYTE photo,
                bool textToo = true)
{
    // This setting chooses between one value for the whole page (0) and separate values for text
    // and photo (1). Any other value sends nothing, whereas the brightness, contrast and
    // saturation rules take every nonzero value as separate.
    BYTE m = j.o->ColorAdjustMFP.nMatchSettings;
    char name[64];
    if (m == 0) {
        // The common value uses the bare word, without a digit.
        j.Emit(Pick(all, w, n, other));
    } else if (m == 1) {
        // False for a group that has no text value. Smoothing is the one that uses it: it passes 0
        // for text and sends only the photo word.
        if (textToo) {
            // The digit marks the part: 1 for text, 2 for photo. Text value 1 and photo value 3 of
            // the match type give "CM_TypeVivid1" and "CM_TypeColor2". The fallback gets the digit
            // as well, so text value 0 gives "CM_TypeAuto1".
            snprintf(name, sizeof name, "%s1", Pick(text, w, n, other));
            j.Emit(name);
        }
        snprintf(name, sizeof name, "%s2", Pick(photo, w, n, other));
        j.Emit(name);
    }
}

// Endings of variant names, indexed by the stored colour. Slots 0 and 1 are NULL so that Pick
// returns the caller's "Black" for them, as it does for values past 7. The rules put their own
// prefix in front: 2 in the date colour gives "DPE_DateTimeRed".
const char *const kColorWords[] = {NULL, NULL, "Red", "Green", "Blue", "Yellow", "Magenta", "Cyan"};
// Same scheme for positions: 0, 1 and values past 9 fall back to the caller's "TopLeft", and 3
// gives "TopRight". The order of the entries is the numbering of the stored setting, so a word may
// not be moved or inserted in between.
const char *const kPositionWords[] = {NULL,   NULL,    "Top",        "TopRight", "Left",
                                      "Center", "Right", "BottomLeft", "Bottom",   "BottomRight"};

// ---- the rule table ------------------------------------------------------------------

struct GroupRule {
    // Compared with strcmp, so it has to match the group's name in the command file exactly,
    // including upper and lower case.
    const char *name;
    RULE rule;
};

// Turns a rule body into a lambda with the settings at hand as o. The variadic parameter lets a
// body contain commas, as in initializer lists and argument lists. The cast keeps bodies that
// never use o free of warnings. A return inside a body leaves that rule only, not the walk.
#define R(...) [](const Job &j) { const OEMDEV *o = j.o; (void)o; __VA_ARGS__; }
// Colour match 8, the "Color_Custom" place in the ColorSetting list, takes the user's own detailed
// settings. Every other match takes the variant from the colour-mode table, and without a table
// the group sends nothing.
#define CUSTOM_OR_MODE(...) R(if (o->nColorMatch == 8) { __VA_ARGS__; } else j.ColorMode())

// The order of the rows has no effect on the output, because the walk follows the groups of the
// file and looks each one up here. The first row with a matching name wins, so a second row of the
// same name would never run. To support another group, add a row whose words are the variant names
// of that group. A rule may send several variants or none, and many send an explicit OFF word so
// that the setting is stated either way.
const GroupRule kRules[] = {
    // job and output
    {"NonUI1", R(for (const char *w : {"StartJob", "Comment", "UserName", "VTCOE", "DriverJobId", "StringCodeSet", "DateStamp"}) j.Emit(w))},
    {"JobName", R(j.Emit("JobNameAuto"))},
    {"VtDriver", R(if (!j.V1()) j.Emit("VtDriver"))},
    // The box methods are 7 and 8 in the output-method words and the
    // description's rows, and 5 and 6 in settings of earlier versions: both
    // hold the job in the box.
    {"JobRetention", R(static const char *const w[] = {"NormalPrint", "StoreJob", "PrintHold", "SecurePrint", "ProofPrint", "SaveBox", "SaveBoxAndPrint", "SaveBox", "SaveBoxAndPrint"};
                       j.Emit(Pick(o->nOutputMethod, w, 9, NULL)))},
    {"OutputMethod", R(switch (o->nOutputMethod) {
                           // This group and JobRetention read the same setting but use different
                           // words. JobRetention's list ends at 8, so methods 9, 10 and 11 get a
                           // word only from this one.
                           case 0: j.Emit("NormalPrint"); break;
                           // Three variants go out in this order for one setting: the method, then
                           // the id, then the password.
                           case 3: j.Emit("SecurePrint"); j.Emit("SecurePrintId"); j.Emit("SecPassword"); break;
                           // The box number and file name are not sent here; the BoxHold rule
                           // sends them for methods 7 and 8, at the place where the file has that
                           // group.
                           case 7: j.Emit("SaveBox"); break;
                           case 8: j.Emit("SaveBoxAndPrint"); break;
                           case 9: j.Emit("WaitMode"); break;
                           case 10: j.Emit("ProofAndPrint"); break;
                           case 11: j.Emit("TouchAndPrint"); break;
                           // Methods without a case, such as 1 and 2, send nothing from this
                           // group, while JobRetention has the words "StoreJob" and "PrintHold"
                           // for them.
                           default: break;
                       })},
    {"BoxHold", R(if (o->nOutputMethod == 7 || o->nOutputMethod == 8) { j.Emit("BoxNum"); j.Emit("BoxFileName"); })},
    {"HostName", R(j.Emit("HostName"))},
    {"EmailNotify", R(j.Emit(o->bEmailNotify ? "EmailNotifyON" : "EmailNotifyOFF"))},
    {"AccessNumber", R(if (Cap(j, &FEATURECAPS::bAccountTrackSetting) && !Cap(j, &FEATURECAPS::bMultiDepartmentMng)) j.Emit("AccessNumber"))},
    {"Collate", R(if (o->bCollate) { j.Emit("CollateON"); j.c->nCollatedCopies = o->nCopies; } else j.Emit("CollateOFF"))},
    {"UserAuthentication", UserAuthentication},
    {"AccountTrack", R(if (!j.c->bAccountTrackOff) { j.Emit("DepartmentName"); j.Emit("DepartmentPassword"); })},
    {"NonUI2", R(j.Emit("OsType64bit"); j.Emit("DrvVersion");
                 static const struct { LONG id; const char *w; } langs[] = {
                     {5, "DrvLanguageCzech"}, {7, "DrvLanguageGerman"}, {9, "DrvLanguageUSA"}, {10, "DrvLanguageSpanish"},
                     {12, "DrvLanguageFrench"}, {16, "DrvLanguageItalian"}, {17, "DrvLanguageJapanese"},
                     {18, "DrvLanguageKorean"}, {19, "DrvLanguageDutch"}, {22, "DrvLanguagePortuguese"},
                     {25, "DrvLanguageRussian"}, {1028, "DrvLanguageChinese_tw"}, {2052, "DrvLanguageChinese"}};
                 for (auto &l : langs) if (l.id == j.c->nLanguageId) j.Emit(l.w);
                 j.Emit("EnterLang"))},
    // colour and quality
    {"SelectColor", R(j.Emit(o->nColorMode == 0 || o->nColorMode == 2 ? "FullColor" : "GrayScale"))},
    {"SelectColorMFP", R(j.Emit(o->nColorMode == 0 ? "FullColor" : o->nColorMode == 2 ? "2Color" : "GrayScale"))},
    {"TwoColors", R(static const char *const w[] = {NULL, "BlackGreen", "BlackBlue", "BlackCyan", "BlackMagenta", "BlackYellow"};
                    if (o->nColorMode == 2) j.Emit(Pick(o->nSelectTwoColors, w, 6, "BlackRed")))},
    {"Resolution", R(j.Emit(o->byResolution ? "600dpi_1bit" : "600dpi_4bit"))},
    {"ColorSeparation", R(j.OnOff(o->bColorSeparation))},
    {"TonerSave", R(j.Emit(o->bTonerSave ? "TonerSaveON" : o->bDraftPrint ? "DraftPrintON" : "TonerSaveOFF"))},
    {"Point4Character", R(j.OnOff(o->bPoint4Char))},
    {"DiminBarcode", R(j.OnOff(o->bDiminBarcode))},
    {"ColorSetting", R(static const char *const w[] = {"Color_Auto", "Color_Doc", "Color_Photo", "Color_Presen", "Color_DTP", "Color_Web", "Color_CAD", "Color_ICM", "Color_Custom", "Color_Disable"};
                       j.Emit(Pick(o->nColorMatch, w, 10, NULL)))},
    {"ColAdj_Brightness", R(if (o->ColorAdjustMFP.nMatchSettings) { j.EmitSuffix("Text"); j.EmitSuffix("Photo"); } else j.Emit(j.g))},
    {"ColAdj_Contrast", R(if (o->ColorAdjustMFP.nMatchSettings) { j.EmitSuffix("Text"); j.EmitSuffix("Photo"); } else j.Emit(j.g))},
    {"ColAdj_Saturation", R(if (o->ColorAdjustMFP.nMatchSettings) { j.EmitSuffix("Text"); j.EmitSuffix("Photo"); } else j.Emit(j.g))},
    {"ColAdj_Cyan", R(if (o->ColorAdjustMFP.nMatchSettings == 1) { j.EmitSuffix("Text"); j.EmitSuffix("Photo"); } else j.Emit(j.g))},
    {"ColAdj_Magenta", R(if (o->ColorAdjustMFP.nMatchSettings == 1) { j.EmitSuffix("Text"); j.EmitSuffix("Photo"); } else j.Emit(j.g))},
    {"ColAdj_Yellow", R(if (o->ColorAdjustMFP.nMatchSettings == 1) { j.EmitSuffix("Text"); j.EmitSuffix("Photo"); } else j.Emit(j.g))},
    {"ColAdj_Black", R(if (o->ColorAdjustMFP.nMatchSettings == 1) { j.EmitSuffix("Text"); j.EmitSuffix("Photo"); } else j.Emit(j.g))},
    {"QualityAdjustMode", R(j.Emit(o->ColorAdjustMFP.nMatchSettings == 1 ? "QAM_Detail" : "QAM_Simple"))},
    {"ColAdj_ColorMatchType", R(static const char *const w[] = {NULL, "CM_TypeVivid", "CM_TypePhoto", "CM_TypeColor"};
                                const COLORADJUSTMFP &a = o->ColorAdjustMFP;
                                MatchWords(j, w, 4, "CM_TypeAuto", a.MatchAll.nType, a.EachText.Match.nType, a.EachPhoto.Match.nType))},
    {"ColAdj_PureBlack", R(static const char *const w[] = {NULL, "OT_PureBlack_OFF", "OT_PureBlack_ON"};
                           const COLORADJUSTMFP &a = o->ColorAdjustMFP;
                           MatchWords(j, w, 3, "OT_Auto", a.OthersAll.nPureBlack, a.EachText.Others.nPureBlack, a.EachPhoto.Others.nPureBlack))},
    {"ColAdj_Screen", R(static const char *const w[] = {NULL, "OT_ScreenGrad", "OT_ScreenReso", "OT_ScreenHiRes"};
                        const COLORADJUSTMFP &a = o->ColorAdjustMFP;
                        MatchWords(j, w, 4, "OT_ScreenAuto", a.OthersAll.nScreen, a.EachText.Others.nScreen, a.EachPhoto.Others.nScreen))},
    {"ColAdj_Smoothing", R(static const char *const w[] = {NULL, "OT_Smooth_OFF", "OT_SmoothDark", "OT_SmoothMedium", "OT_SmoothLight"};
                           const COLORADJUSTMFP &a = o->ColorAdjustMFP;
                           MatchWords(j, w, 5, "OT_SmoothAuto", a.OthersAll.nSmoothing, 0, a.EachPhoto.Others.nSmoothing, false))},
    {"ColAdj_MatchBalance", R(BYTE v = o->ColorAdjustMFP.EachEtc.nMatchBalance;
                              if (o->ColorAdjustMFP.nMatchSettings == 1) j.Emit(v == 1 ? "Each_MB_Auto" : v == 3 ? "Each_MB_Photo" : "Each_MB_Text"))},
    {"ColAdj_ScreenSmooth", R(BYTE v = o->ColorAdjustMFP.EachEtc.nScreenSmooth;
                              if (o->ColorAdjustMFP.nMatchSettings == 1) j.Emit(v == 1 ? "Each_SS_Auto" : v == 3 ? "Each_SS_Photo" : "Each_SS_Text"))},
    {"HPProfile", R(BYTE m = o->nColorMatch;
                    if (m == 0 || m == 2 || m == 3) j.Emit("HPProfile_sRGB");
                    else if (m == 8) j.Emit(o->nCommonRGBColor ? "HPProfile_sRGB" : "HPProfile_None"))},
    {"Img_RGBProf", CUSTOM_OR_MODE(j.Emit(o->nImageRGBColor ? "Img_sRGB" : "Img_DeviceRGB"))},
    {"Text_RGBProf", CUSTOM_OR_MODE(j.Emit(o->nCharRGBColor ? "Text_sRGB" : "Text_DeviceRGB"))},
    {"Graph_RGBProf", CUSTOM_OR_MODE(j.Emit(o->nGraphicsRGBColor ? "Graph_sRGB" : "Graph_DeviceRGB"))},
    {"Img_RGBColorMatch", CUSTOM_OR_MODE(j.Emit(o->ColorImage.nColorChg ? "Img_Photographic" : "Img_Vivid"))},
    {"Text_RGBColorMatch", CUSTOM_OR_MODE(j.Emit(o->ColorChar.nColorChg ? "Text_Photographic" : "Text_Vivid"))},
    {"Graph_RGBColorMatch", CUSTOM_OR_MODE(j.Emit(o->ColorGraphics.nColorChg ? "Graph_Photographic" : "Graph_Vivid"))},
    {"Img_RGBGray", CUSTOM_OR_MODE(BYTE k = o->ColorImage.nMkBlack; j.Emit(k == 0 ? "Img_4Color" : k == 1 ? "Img_BandG" : "Img_BlackOnly"))},
    {"Text_RGBGray", CUSTOM_OR_MODE(BYTE k = o->ColorChar.nMkBlack; j.Emit(k == 0 ? "Text_4Color" : k == 1 ? "Text_BandG" : "Text_BlackOnly"))},
    {"Graph_RGBGray", CUSTOM_OR_MODE(BYTE k = o->ColorGraphics.nMkBlack; j.Emit(k == 0 ? "Graph_4Color" : k == 1 ? "Graph_BandG" : "Graph_BlackOnly"))},
    {"Img_Halftone", CUSTOM_OR_MODE(BYTE k = o->ColorImage.nScreen; j.Emit(k == 0 ? "Img_UltraDetail" : k == 1 ? "Img_Detail" : "Img_Smooth"))},
    {"Text_Halftone", CUSTOM_OR_MODE(BYTE k = o->ColorChar.nScreen; j.Emit(k == 0 ? "Text_UltraDetail" : k == 1 ? "Text_Detail" : "Text_Smooth"))},
    {"Graph_Halftone", CUSTOM_OR_MODE(BYTE k = o->ColorGraphics.nScreen; j.Emit(k == 0 ? "Graph_UltraDetail" : k == 1 ? "Graph_Detail" : "Graph_Smooth"))},
    {"Graphics", CUSTOM_OR_MODE(j.Emit(o->nColorGraphics ? "Graph_MatchImage" : "Graph_MatchText"))},
    {"Img_Edge", R(if (o->nColorMatch == 8) j.OnOff(o->nImgEdge); else if (!j.ColorMode()) j.Emit("Img_EdgeOFF"))},
    {"Text_Edge", R(if (o->nColorMatch == 8) j.OnOff(o->nTextEdge); else if (!j.ColorMode()) j.OnOff(o->bTonerSave))},
    {"Graph_Edge", R(if (o->nColorMatch == 8) j.OnOff(o->nGraphEdge); else if (!j.ColorMode()) j.OnOff(o->bTonerSave))},
    {"EdgeType_op", R(if (Cap(j, &FEATURECAPS::bEdgeType_op)) j.Emit(!o->bEdgeType ? "EdgeA" : o->nEdgeType == 1 ? "EdgeC" : o->nEdgeType == 2 ? "EdgeD" : "EdgeB"))},
    // Each density has its own level, density + 6: -5 is level 1, 0 level 6
    // and 1 level 7, and the levels go on past them for a description whose
    // range is wider (the sample's +2 and +3 are levels 8 and 9).  A density
    // whose level the file lacks sends level 6, the device's middle density.
    {"LowDensity", R(char name[32];
                     snprintf(name, sizeof name, "LowDensityLevel%d", (signed char)o->nMonoDensity + 6);
                     j.Emit(j.Has(name) ? name : "LowDensityLevel6"))},
    {"Smoothing", R(static const char *const w[] = {NULL, "SmoothingType1", "SmoothingType2", "SmoothingType3"};
                    j.Emit(o->bSmoothing ? Pick(o->nSmoothing, w, 4, "SmoothingOFF") : "SmoothingOFF"))},
    {"GlossyMode", R(if (Cap(j, &FEATURECAPS::bGlossyMode)) j.OnOff(o->bGlossyMode))},
    // paper, trays and media
    {"PaperOption1", R(if (Cap(j, &FEATURECAPS::bPaperOption1)) j.OnOff(o->bPaperOption1))},
    {"WithHeaderPage", R((void)j)},
    {"TrayChain", R(j.Emit(o->nDefaultSource == OEMDEV_TRAY_AUTO ? "TrayChainYES" : "TrayChainNO"))},
    {"TrayMapping", R(j.Emit("TrayMappingOFF"))},
    {"Orientation", R(j.Emit(o->nOrientation == 2 ? "Landscape" : "Portrait"))},
    {"OutPaperSize", R(LONG id = j.c->nOutPaperId;
                       bool custom = id == OEMDEV_PAPER_USER || (id >= OEMDEV_PAPER_CUSTOM_FIRST && id <= OEMDEV_PAPER_CUSTOM_LAST) || (id & OEMDEV_PAPER_FORM);
                       if (!custom) j.Emit("OutPaperSize");
                       else if (j.caps && j.caps->nDlg_ColorSetting == 2) j.Emit("OutPaperCustomXYI");
                       else j.Emit(o->byUnitInUserDefPaper ? "OutPaperCustomI" : "OutPaperCustomM"))},
    {"PrintPositionSetting", R(if (Cap(j, &FEATURECAPS::bPrintPosition) && j.c->bPrintPositionPaper)
                                   j.Emit(o->nPrintPosition == 1 ? "PrnPos_Center" : o->nPrintPosition == 2 ? "PrnPos_BackEdge" : "PrnPos_TopEdge"))},
    {"InTray", R(j.Emit(j.g))},
    {"MediaType", R(j.Emit(j.g))},
    {"MediaWeight", R(j.Emit(j.g))},
    {"MediaColor", R(j.Emit(j.g))},
    {"OutputTray", R(j.Emit(j.g))},
    {"MediaType_cb", R(const FEATURESET *fs = j.c->pfs;
                       int i = 0;
                       if (fs && GetTrayMediaIndex(fs, o, &i)) { char k[33]; PdCopyText(k, sizeof k, fs->pMediaType[i].szKeyword, 32); j.Emit(k); })},
    {"MediaPrepunched", R(if (Cap(j, &FEATURECAPS::bMediaTypeDetail)) { const PTINFO *m = GetTrayMediaEntry(o, o->nDefaultSource); j.Emit(m && m->nPaperPrePunched ? "Punch_ON" : "Punch_OFF"); })},
    {"PaperArrangement", R(if (Cap(j, &FEATURECAPS::bPaperArrangement)) j.Emit("PaperArrangement"))},
    // layout and finishing
    {"Nup", R(static const char *const w[] = {NULL, "2up", "4up", "6up", "9up", "16up"};
              if (o->bNup) j.Emit(Pick(o->nNup, w, 6, NULL)))},
    {"BindingEdge", R(LONG b = o->nBinding == OEMDEV_BIND_AUTO ? j.c->nAutoBinding : o->nBinding;
                      j.Emit(IsRightBinding(b) ? "RightBinding" : IsTopBinding(b) ? "TopBinding" : "LeftBinding"))},
    {"Duplex", R(bool off = o->nDuplex == 1 || (o->nDuplex == 3 && !Cap(j, &FEATURECAPS::bBookletPrint));
                 j.Emit(off ? "DuplexOFF" : "DuplexON"))},
    {"Layout", R(static const char *const w[] = {NULL, "LayoutRpt2in1", "TwoRepeatR_L", "TwoRepeatR_R", "TwoRepeatR_U", "TwoRepeatR_D"};
                 if (o->bLayout) j.Emit(Pick(o->nLayoutMode, w, 6, "LayoutNormal2in1"));
                 else if (o->nDuplex == 3 && !Cap(j, &FEATURECAPS::bBookletPrint)) j.Emit("LayoutBooklet4in1");
                 else j.Emit(o->bMusenToji ? "LayoutAdhesive" : "LayoutNormal"))},
    {"Staple", R(const OPTROW288 *r = NULL;
                 if (o->bStaple && j.c->pfs)
                     for (const OPTROW288 *s = j.c->pfs->pStaple; s && s->szKeyword[0]; s++)
                         if (s->nId == o->nStapleMode) { r = s; break; }
                 if (r) { char k[33]; PdCopyText(k, sizeof k, r->szKeyword, 32); j.Emit(k); } else j.Emit("StapleOFF"))},
    {"Finish", R(const STAPLECODE *m = StapleByMode(o->nStapleMode);
                 if (o->bStaple) j.Emit(m ? m->pszFinish : "FinishNone");
                 else j.Emit(o->bCenterStapleFold ? "CenterStaple" : "FinishNone"))},
    {"HolePunch", R(const PUNCHCODE *p = o->bPunch ? PunchByCode(o->nPunchNum) : NULL;
                    j.Emit(p ? p->pszJobWord : "HolePunchOFF"))},
    {"Trim", R(j.OnOff(o->bTrim))},
    {"PileMode", R(j.OnOff(o->bPileMode))},
    {"JobOffset", R(j.OnOff(o->bJobOffset))},
    {"OutputOrder", R(static const char *const w[] = {NULL, "FaceDownNOne", "FaceUpNOne", "FaceUpOneN"};
                      j.Emit(Pick(o->nOutputMode, w, 4, "FaceDownOneN")))},
    {"CenterErase", R(j.Emit(o->bCenterErase == 1 ? "CenterEraseON" : "CenterEraseOFF"))},
    {"Folding", R(static const char *const w[] = {NULL, "Z_Fold2", "Z_Fold1", "FoldCntrFoldIn", "HalfFoldOut", "LetterFoldIn", "LetterFoldOut", "ZigzagFoldIn", "ZigzagFoldOut", "DParallelFoldIn", "DParallelFoldOut", "GateFoldIn", "GateFoldOut", "MLetterFoldIn", "MLetterFoldOut", "MHalfFold"};
                  // Mode 0 is the list's "Off" row: ticked on it, nothing is folded.
                  if (o->bFolding && o->nFoldingMode != 0) j.Emit(Pick(o->nFoldingMode, w, 16, "HalfFoldIn"));
                  else j.Emit(o->bCenterStapleFold ? "FoldCntrFoldIn" : "FoldingOFF"))},
    {"FrontCover", R(if (!o->bFrontCover || Cap(j, &FEATURECAPS::bFCoverPrint)) j.Emit("FrontCoverOFF");
                     else j.Emit(o->nFrontCoverMode == 4 ? "Blank_Fcover_PJL" : o->nFrontCoverMode == 5 ? "Print_Fcover_PJL" : "FrontCoverOFF"))},
    {"BackCover", R(if (!o->bBackCover || Cap(j, &FEATURECAPS::bBCoverPrint)) j.Emit("BackCoverOFF");
                    else j.Emit(o->nBackCoverMode == 4 ? "Blank_Bcover_PJL" : o->nBackCoverMode == 5 ? "Print_Bcover_PJL" : "BackCoverOFF"))},
    {"PIFrontCover", R(if (o->CoverMFP.bPIFCover) j.Emit(o->CoverMFP.nPIFCoverTray == 1002 ? "PIFTray2" : "PIFTray1"); else j.Emit("PIFrontCoverOFF"))},
    {"PIBackCover", R(if (o->CoverMFP.bPIBCover) j.Emit(o->CoverMFP.nPIBCoverTray == 1002 ? "PIBTray2" : "PIBTray1"); else j.Emit("PIBackCoverOFF"))},
    {"OHP_Interleave", R(if (!o->bOHP || Cap(j, &FEATURECAPS::bOHPPrint)) j.Emit("OHP_InterleaveOFF");
                         else j.Emit(o->nOHPMode == 1 ? "Blank_OHPInt" : o->nOHPMode == 2 ? "Duplicate_OHPInt" : "OHP_InterleaveOFF"))},
    {"Chapter", R(if (o->bChapterMode && o->szChapterPage[0]) j.Emit("ChapterON"); else j.Emit("ChapterOFF"))},
    {"ImageShift", R(if (Cap(j, &FEATURECAPS::bImageShiftPrint)) return;
                     if (!o->bImgShift) j.Emit("ImageShiftOFF");
                     else if (Cap(j, &FEATURECAPS::bImageShift_SwitchSetup) && o->nImgShiftSetting == 1) j.Emit("ImgShiftMFP_Printer");
                     else j.Emit("ImgShiftMFP_Driver"))},
    {"Tandem", R(j.OnOff(o->bTandem))},
    {"DivideFinish", R(if (o->bPageLoop) j.Emit("DivideFinish"))},
    {"PerfectBindMode", R(j.Emit(o->bPerfectBinding ? "PBMode_ON" : "PBMode_OFF"))},
    {"TABImageShift", R(j.Emit(o->bTabImageShift ? "TABImageShift_ON" : "TABImageShift_OFF"))},
    {"RectOutMode", R(j.OnOff(o->bRectOutMode))},
    // stamps, numbering, copy protection, header and footer
    // The date stamp and the numbering have no words of their own in the
    // later generation: the command file's groups are written in every
    // generation, as the page stamp of the same dialog is.
    {"DateStamp", R(if (!HeaderFooterEnabled(j) || !o->bDateStamp) j.Emit("DateStampNone");
                    else j.Emit(o->nDateStampMode == 2 ? "DateStampFrntCvr" : "DateStampAllPages"))},
    {"Numbering", R(if (!HeaderFooterEnabled(j) || !o->bNumbering) j.Emit("NumberingNone");
                    else if (o->nNumberingType) j.Emit("WatermarkNumber");
                    else j.Emit(o->nNumberingMode == 1 ? "NumberingFrntCvr" : "NumberingAllPages"))},
    {"PageStamp", R(if (o->bHeadFooter && o->bPageStamp) j.Emit(o->nPageStampMode == 1 ? "PageStampNoFrntCvr" : o->nPageStampMode == 2 ? "PageStampNoCvr" : "PageStampAllPages");
                    else if (!j.V1()) j.Emit("PageStampNone"))},
    {"DPE_DateTime", R(if (!j.V1()) j.OnOff(o->DateTimePageNo.bDateTime))},
    {"DPE_DateTimeDate", R(if (!j.V1() && o->DateTimePageNo.bDateTime) j.Emit(j.g))},
    {"DPE_DateTimeTime", R(if (!j.V1() && o->DateTimePageNo.bDateTime) j.Emit(j.g))},
    {"DPE_DateTimePagetoPrint", R(if (!j.V1() && o->DateTimePageNo.bDateTime) j.Emit(o->DateTimePageNo.nDT_PagetoPrint == 2 ? "DPE_DateTime1stPageOnly" : "DPE_DateTimeAllPages"))},
    {"DPE_DateTimePosition", R(if (!j.V1() && o->DateTimePageNo.bDateTime) { char n[64]; snprintf(n, sizeof n, "DPE_DateTime%s", Pick(o->DateTimePageNo.nDT_Position, kPositionWords, 10, "TopLeft")); j.Emit(n); })},
    {"DPE_DateTimeColor", R(if (!j.V1() && o->DateTimePageNo.bDateTime) { char n[64]; snprintf(n, sizeof n, "DPE_DateTime%s", Pick(o->DateTimePageNo.nDT_Color, kColorWords, 8, "Black")); j.Emit(n); })},
    {"DPE_PageNumber", R(const DATETIMEPAGENO &d = o->DateTimePageNo;
                         if (d.bPageNo) j.Emit(d.bPN_PrintCoverCK ? (d.nPN_PrintCover == 2 ? "DPE_PageNumPrintBCover" : "DPE_PageNumPrintFBCover") : "DPE_PageNumPrintNotCover");
                         else if (!j.V1()) j.Emit("DPE_PageNumberOFF"))},
    {"DPE_PageNumPosition", R(if (!j.V1() && o->DateTimePageNo.bPageNo) { char n[64]; snprintf(n, sizeof n, "DPE_PageNum%s", Pick(o->DateTimePageNo.nPN_PrintNumPos, kPositionWords, 10, "TopLeft")); j.Emit(n); })},
    {"DPE_PageNumColor", R(if (!j.V1() && o->DateTimePageNo.bPageNo) { char n[64]; snprintf(n, sizeof n, "DPE_PageNum%s", Pick(o->DateTimePageNo.nPN_PrintNumColor, kColorWords, 8, "Black")); j.Emit(n); })},
    {"CopyProtect", R(j.Emit(CopyProtectActive(o) ? "CopyProtectON" : "CopyProtectOFF"))},
    {"CPE_CompositeMethod", R(if (!j.V1() && CopyProtectActive(o)) j.Emit(o->bCompositeMethod ? "CPE_CopyProtect" : "CPE_Stamp"))},
    {"CP_Pattern", R(if (CopyProtectActive(o) || j.V1()) j.Emit("CP_PatternON"))},
    {"CP_PatternIndex", R(if ((o->bCopyProtect && o->bStamp) || j.V1()) j.Emit("CP_PatternIndex"))},
    {"CP_DateTime", R(if (o->bCopyProtect && o->bTimeDate) j.Emit("CP_DateTimeON"); else if (j.V1()) j.Emit("CP_DateTimeOFF"))},
    {"StartNumber", R(if (!j.V1() && o->bCopyProtect && o->bDistributionNumber) j.Emit(o->bDigit ? "StartNumberRequireDigit" : "StartNumber8DigitFix"))},
    {"CP_StampText", R(if (CopyProtectActive(o)) j.Emit("CP_StampTextON"); else if (j.V1()) j.Emit("CP_StampTextOFF"))},
    {"CPE_CP_Pattern", R(if (!j.V1() && CopyProtectActive(o) && o->bCompositeMethod) { char n[32]; BYTE p = o->nBackPattern; snprintf(n, sizeof n, "CPE_CP_Pattern%d", (p >= 2 && p <= 8) ? p : 1); j.Emit(n); })},
    {"HeaderFooter", R(if (!j.V1()) j.OnOff(o->bHeadFooter))},
    {"HFE_SelectDevSetting", R(if (!j.V1() && o->bHeadFooter) j.Emit("HFE_SelectDevSetting"))},
    {"HFE_HeadDistNum", R(if (!j.V1() && o->bHeadFooter) j.Emit(o->bHFE_PrintHeader ? (o->bHFE_Digit ? "HFE_HeadDistNumNumOnly" : "HFE_HeadDistNumFixed") : "HFE_HeadDistNumOFF"))},
    {"HFE_HeadStartNum", R(if (!j.V1() && o->bHeadFooter && o->bHFE_PrintHeader) j.Emit("HFE_HeadStartNum"))},
    {"HFE_FootDistNum", R(if (!j.V1() && o->bHeadFooter) j.Emit(o->bHFE_PrintFooter ? (o->bHFE_Digit ? "HFE_FootDistNumNumOnly" : "HFE_FootDistNumFixed") : "HFE_FootDistNumOFF"))},
    {"HFE_FootStartNum", R(if (!j.V1() && o->bHeadFooter && o->bHFE_PrintFooter) j.Emit("HFE_FootStartNum"))},
    {"HFE_PagetoPrint", R(if (!j.V1() && o->bHeadFooter) j.Emit(o->nHFE_PagetoPrint == 1 ? "HFE_PagetoPrintFirstPage" : "HFE_PagetoPrintAllPages"))},
    {"HFE_TextColor", R(if (!j.V1() && o->bHeadFooter) { char n[64]; snprintf(n, sizeof n, "HFE_TextColor%s", Pick(o->nHFE_TextColor, kColorWords, 8, "Black")); j.Emit(n); })},
};

#undef R
#undef CUSTOM_OR_MODE

// Hooks 1 and 2 of an "Embeded_N" group: the group's "PerPageSet" variant
// once per entry of the job's per-page list, when the cover settings use
// one; hooks 3-10 emit nothing.
void PerPageHook(JOBCMDCTX *c, LONG n, const CMDVARIANT *v)
{
    // All conditions must hold: hook 1 or 2, a list with at least one entry, and cover settings
    // that ask for it. Leaving here does not touch bPageListExpanded, so a later hook that does
    // nothing can't undo what an earlier one recorded.
    if ((n != 1 && n != 2) || !c->pPerPage || c->nPerPage <= 0 || !c->pOem->CoverMFP.bUsePerPageSet)
        return;
    // Entries past JOBCMD_PERPAGE_MAX are dropped without a sign to the caller.
    LONG count = c->nPerPage < JOBCMD_PERPAGE_MAX ? c->nPerPage : JOBCMD_PERPAGE_MAX;
    for (LONG i = 0; i < count; i++) {
        // Set before the variant is expanded, since the same variant name is sent for every entry
        // and only this index differs between them.
        c->nPerPageIndex = i;
        EmitCommandVariant(c, v, "PerPageSet");
    }
    // Tells later code that the list has gone out. The walk does not clear it; only the memset in
    // InitJobCmdContext does, so it survives a second walk with the same context.
    c->bPageListExpanded = count > 0;
    // Back to "no entry", since 0 would be a valid index for whatever is expanded next.
    c->nPerPageIndex = -1;
}

// "Embeded" ... "_N" with N 1-10: N, else 0.
LONG EmbeddedHook(const char *name)
{
    // The spelling with one "d" is the one compared, so correcting it here would stop the hooks
    // from being recognised.
    if (strncmp(name, "Embeded", 7) != 0)
        return 0;
    // The last underscore counts, so a name with several still yields its final number:
    // "Embeded_A_2" is hook 2. A name that has no underscore or ends in one is no hook.
    const char *u = strrchr(name, '_');
    if (!u || !u[1])
        return 0;
    LONG n = 0;
    for (const char *p = u + 1; *p; p++) {
        // Every character after the underscore must be a digit, so "Embeded_2a" is no hook. The
        // test on n stops long numbers before they can overflow: for "1000", n is 100 when the
        // last digit comes up, and 0 is returned.
        if (*p < '0' || *p > '9' || n > 10)
            return 0;
        n = n * 10 + (*p - '0');
    }
    // Numbers that pass the loop can still be out of range: "0", "11" and "100" all end as 0 here.
    // Leading zeros do no harm, so "07" is 7.
    return (n >= 1 && n <= 10) ? n : 0;
}

} // namespace

// Prepares a context for the two write functions below and must run before them. It stores the
// pointers it is given without copying what they point to, so command set, features and settings
// have to outlive the writing. Fields that the rules read but this function does not fill, such as
// nAuthKind, nLanguageId, nOutPaperId, pColorModes and the per-page list, are zeroed here; a
// caller that needs them must set them after this call, not before.
void InitJobCmdContext(JOBCMDCTX *pCtx, const CMDSET *pCmds, const FEATURESET *pfs, const OEMDEV *pOem,
                       const DEVOPTION *pDevOpt, PFN_JOBCMDWRITE pfnWrite, void *pvWrite)
{
    if (!pCtx)
        return;
    memset(pCtx, 0, sizeof *pCtx);
    pCtx->pfnWrite = pfnWrite;
    pCtx->pvWrite = pvWrite;
    pCtx->pCmds = pCmds;
    pCtx->pfs = pfs;
    pCtx->pOem = pOem;
    pCtx->pDevOpt = pDevOpt;
    // Without a command set the key id becomes 1, not the 0 that the memset left; the model id
    // stays 0.
    pCtx->nEncKeyId = pCmds ? pCmds->nEncKeyId : 1;
    pCtx->nEncModelId = pCmds ? pCmds->nEncModelId : 0;
    // Both indexes start at -1 because 0 already names the first entry.
    pCtx->nPerPageIndex = -1;
    pCtx->nMsItem = -1;
    // These values depend on the job's settings, so without settings they keep the zeros from
    // above. They are worked out once here: a later change to the paper or orientation in pOem
    // does not reach them.
    if (pOem) {
        LONG paper = GetOutPaperId(pfs, pOem->nPaperSize, pOem->nOutPaperSize);
        // The edge to use when the binding is left on automatic. The BindingEdge rule reads it
        // only for OEMDEV_BIND_AUTO; any other stored binding goes first.
        pCtx->nAutoBinding = GetPageAutoBindingEdge(pfs, paper, pOem->nOrientation, pOem);
        // One of two conditions for the PrintPositionSetting rule, the other being the model's
        // capability. If either is missing, that group sends nothing.
        pCtx->bPrintPositionPaper = IsPrintPositionPaper(pfs, pOem->nPaperSize, pOem->nOutPaperSize);
    }
}

void WriteJobStartCommands(JOBCMDCTX *pCtx)
{
    // Commands and settings are required, since the rules read the settings without testing the
    // pointer. The feature set may be missing and is handled on its own below.
    if (!pCtx || !pCtx->pCmds || !pCtx->pCmds->pStart || !pCtx->pOem)
        return;
    Job j = {};
    j.c = pCtx;
    j.o = pCtx->pOem;
    j.caps = pCtx->pfs ? &pCtx->pfs->caps : NULL;
    BYTE m = j.o->nColorMatch;
    // Four tables are available, chosen by colour match: 2 takes table 1, 3 takes table 2, 9 takes
    // table 3, and all others table 0. Match 8 gets table 0 too, but the rules that use the table
    // test for 8 first and don't consult it. A null entry leaves the job without a table.
    j.modes = pCtx->pColorModes[m == 2 ? 1 : m == 3 ? 2 : m == 9 ? 3 : 0];
    // Only the Collate rule sets this, and only for a collated job. Without the reset a second
    // walk with the same context could keep the copy count of the first.
    pCtx->nCollatedCopies = 0;
    // UserAuthentication only ever adds to this count, so it has to start at 0 for the numbering
    // of the items to be right.
    pCtx->nMsSkipped = 0;
    // The list ends at the first empty name or after CMD_MAX_GROUPS rows, so a completely filled
    // array needs no closing empty row.
    for (LONG i = 0; i < CMD_MAX_GROUPS && pCtx->pCmds->pStart[i].szName[0]; i++) {
        const CMDGROUP &g = pCtx->pCmds->pStart[i];
        // Both must be set before the rule runs: v is where Emit looks for variants, and g
        // supplies the name for EmitSuffix and for the colour-mode lookup.
        j.v = g.pVariants;
        j.g = g.szName;
        // Hooks are tested first and finish the group in any case. Numbers 3 to 10 are thus
        // consumed without output instead of being searched for in the rule table. A 0 means an
        // ordinary group.
        if (LONG hook = EmbeddedHook(g.szName)) {
            PerPageHook(pCtx, hook, g.pVariants);
            continue;
        }
        // A plain search through the whole table for each group. When no row matches, the loop
        // simply ends and the group is passed over, which lets a command file contain groups this
        // code has no rule for.
        for (const GroupRule &r : kRules)
            if (strcmp(r.name, g.szName) == 0) {
                r.rule(j);
                break;
            }
    }
    // The authentication rule leaves the index at its last item. Resetting it keeps anything
    // expanded later with this context, such as the trailer, from seeing a current item.
    pCtx->nMsItem = -1;
}

// Works without the rule table: the end of the job is one fixed variant that depends on no setting
// here, which is why pOem is not tested as it is for the start commands. It uses the context as
// the start commands left it, including nCollatedCopies and nMsSkipped.
void WriteJobEndCommands(JOBCMDCTX *pCtx)
{
    if (!pCtx || !pCtx->pCmds)
        return;
    EmitCommandVariant(pCtx, FindCommandGroup(pCtx->pCmds->pEnd, "Trailer"), "EndJob");
}
