// Built-in contents of PDUIPROC's tables: the control texts of the pages
// and dialogs, the option lists, the value limits, the watermarks and the
// labels.  These are what the user sees when the device description does
// not say otherwise; the description's sections replace them at attach.
#include "pdbase.h"
#include "model/uibuiltin.h"
#include "res/pdresid.h"

// Gives the two initialisers of a table entry, the array and its number of rows, so a row added to
// an array needs no count changed elsewhere. kUserPaper has six rows and expands to kUserPaper, 6.
// The argument must be the array itself: with a pointer, sizeof would yield a wrong count and
// still compile.
#define ROWS(a) a, (int)(sizeof(a) / sizeof(a[0]))

// ---- control texts ----------------------------------------------------------
// Row 0 is the caption with the template id (the common table has none);
// -1 marks a text row of no control.

namespace {

// IDC_VIEWTOGGLE stands in six rows, so the control id alone can't pick its text; the key has to.
// CopiesRange is a printf-style pattern with two integers, and a replacement must keep both %d.
// EasySetDefaults and EasySetUntitled have room for 47 characters here, while the model's
// szEasySetDefault and szEasySetUntitled hold 31 and the terminator. The & in "&Default" marks the
// access key, which is lost when a new text leaves it out.
const CtrlRowDef kCommon[] = {
    {{-1}, "Property_0", WSTR("")},
    {{IDOK}, "OK", WSTR("OK")},
    {{IDCANCEL}, "Cancel", WSTR("Cancel")},
    {{IDC_HELPBUTTON}, "Help", WSTR("Help")},
    {{IDC_DEFAULT}, "Default", WSTR("&Default")},
    {{IDC_VIEWTOGGLE}, "ViewPrinter", WSTR("Printer View")},
    {{IDC_VIEWTOGGLE}, "ViewPaper", WSTR("Paper View")},
    {{IDC_VIEWTOGGLE}, "ViewCover", WSTR("Cover View")},
    {{IDC_VIEWTOGGLE}, "ViewOverlay", WSTR("Overlay View")},
    {{IDC_VIEWTOGGLE}, "ViewWatermark", WSTR("Watermark View")},
    {{IDC_VIEWTOGGLE}, "ViewQuality", WSTR("Quality View")},
    {{IDC_WEBBUTTON}, "PrinterInfoBT", WSTR("Printer Information...")},
    {{IDC_FAVOURITE_SETTINGS_GROUP}, "EasySet", WSTR("Easy Set")},
    {{IDC_EASYSETSAVE}, "EasySetSave", WSTR("Save...")},
    {{IDC_EASYSETEDIT}, "EasySetEdit", WSTR("Edit...")},
    {{-1}, "EasySetDefaults", WSTR("Default")},
    {{-1}, "EasySetUntitled", WSTR("Untitled")},
    {{-1}, "CopiesRange", WSTR("[%d...%d]")},
};

// The name, icon, sharing and comment controls have the same ids in kEditEasySet, and name and
// comment also in the import and export tables, each time under other keys. A change to one of
// these ids therefore touches four tables, while a change to a text touches just the row it stands
// in.
const CtrlRowDef kSaveEasySet[] = {
    {{IDD_SAVEEASYSET}, "Dlg_SaveEasySet", WSTR("Save Easy Set")},
    {{IDC_SAVEEASY_NAME}, "SaveEasy_Name", WSTR("Name:")},
    {{IDC_SAVEEASY_ICON}, "SaveEasy_Icon", WSTR("Icon")},
    {{IDC_SAVEEASY_SHARING}, "SaveEasy_Sharing", WSTR("Sharing")},
    {{IDC_SAVEEASY_COMMENT}, "SaveEasy_Comment", WSTR("Comment:")},
};

// IDC_SETTING_LIST has two rows, one text for showing the list and one for hiding it, told apart
// by key. EditEasy_Num starts with an empty text, which is allowed: a table ends at a row whose
// first id is 0 and whose key is empty, and an empty text plays no part in that. The three rows
// with -1 at the end are texts without a control id.
const CtrlRowDef kEditEasySet[] = {
    {{IDD_EDITEASYSET}, "Dlg_EditEasySet", WSTR("Edit Easy Set")},
    {{IDC_EDITEASY_LIST}, "EditEasy_List", WSTR("List of Easy Set")},
    {{IDC_EDITEASY_NUM}, "EditEasy_Num", WSTR("")},
    {{IDC_EDITEASY_UP}, "EditEasy_Up", WSTR("Up")},
    {{IDC_EDITEASY_DOWN}, "EditEasy_Down", WSTR("Down")},
    {{IDC_EDITEASY_DEL}, "EditEasy_Del", WSTR("Delete")},
    {{IDC_EDITEASY_IMPORT}, "EditEasy_Import", WSTR("Import...")},
    {{IDC_EDITEASY_EXPORT}, "EditEasy_Export", WSTR("Export...")},
    {{IDC_SAVEEASY_NAME}, "EditEasy_Name", WSTR("Name:")},
    {{IDC_SAVEEASY_ICON}, "EditEasy_Icon", WSTR("Icon")},
    {{IDC_SAVEEASY_SHARING}, "EditEasy_Sharing", WSTR("Sharing")},
    {{IDC_SAVEEASY_COMMENT}, "EditEasy_Comment", WSTR("Comment:")},
    {{IDC_EDITEASY_OPTION}, "EditEasy_Option", WSTR("Option...")},
    {{IDC_SETTING_LIST}, "EditEasy_ShowSetting", WSTR("Setting List")},
    {{IDC_SETTING_LIST}, "EditEasy_HideSetting", WSTR("Hide List")},
    {{-1}, "EditEasy_Control", WSTR("Item")},
    {{-1}, "EditEasy_Value1", WSTR("Setting")},
    {{-1}, "EditEasy_Value2", WSTR("Detail")},
};

// The text of EasyOpt_CallItem is 47 characters long and fills its row completely, as a row has 48
// units with the terminator. One more character would no longer fit, so measure a longer wording
// before putting it here.
const CtrlRowDef kEasySetOpt[] = {
    {{IDD_EASYSETOPTIONSETTING}, "Dlg_EasySetOpt", WSTR("Easy Set Option Setting")},
    {{IDC_EASYOPT_CALLITEM}, "EasyOpt_CallItem", WSTR("Restore Items (The Items Below Can Be Selected)")},
    {{IDC_EASYOPT_PAPER}, "EasyOpt_Paper", WSTR("Original Document Size, Orientation")},
    {{IDC_EASYOPT_COPIES}, "EasyOpt_Copies", WSTR("Copies")},
    {{IDC_EASYOPT_PAPERTYPELIST}, "EasyOpt_PaperTypeList", WSTR("Paper Type Setting [List Information]")},
    {{IDC_EASYOPT_OVERLAYLIST}, "EasyOpt_OverlayList", WSTR("Overlay [File List Information]")},
    {{IDC_EASYOPT_PERPAGELIST}, "EasyOpt_PerPageList", WSTR("Per Page Setting [List Information]")},
    {{IDC_EASYOPT_WMLIST}, "EasyOpt_WMList", WSTR("Watermark [Text List Information]")},
    {{IDC_EASYOPT_WMPUB}, "EasyOpt_WMPub", WSTR("Sharing too.")},
    {{IDC_EASYOPT_COLORPROFILE}, "EasyOpt_ColorProfile", WSTR("Color profile List")},
    {{IDC_EASYOPT_SELECTALL}, "EasyOpt_SelectAll", WSTR("Select All")},
};

// The filter text is a run of pairs, a label and a pattern, with a bar after each part: two pairs
// make four bars, the last one at the very end. Keep that closing bar and the order within a pair
// when changing it. At 43 characters it leaves four more before the row's limit of 47, so a third
// file type would hardly fit.
const CtrlRowDef kImportEasySet[] = {
    {{IDD_EASYSETFILEPANEL}, "Dlg_ImportEasySet", WSTR("Import Easy Set")},
    {{IDC_SAVEEASY_NAME}, "EasySetFile_Name", WSTR("EasySet name(&E)")},
    {{IDC_SAVEEASY_COMMENT}, "EasySetFile_Comment", WSTR("Comment(&C)")},
    {{-1}, "ImportEasyFile_Filter", WSTR("Easy Set Files (*.ZSF)|*.ZSF|All Files|*.*|")},
};

// Has the same template id in row 0 as kImportEasySet, so the template can't tell the two tables
// apart; they have to be found by table name. Just the caption and the key of the filter row
// differ, and the name and comment rows repeat the import table's keys and texts. Change such a
// text in both arrays, or the two dialogs will read differently by default.
const CtrlRowDef kExportEasySet[] = {
    {{IDD_EASYSETFILEPANEL}, "Dlg_ExportEasySet", WSTR("Export Easy Set")},
    {{IDC_SAVEEASY_NAME}, "EasySetFile_Name", WSTR("EasySet name(&E)")},
    {{IDC_SAVEEASY_COMMENT}, "EasySetFile_Comment", WSTR("Comment(&C)")},
    {{-1}, "ExportEasyFile_Filter", WSTR("Easy Set Files (*.ZSF)|*.ZSF|All Files|*.*|")},
};

// The orientation label and the first orientation button have rows of their own: "Orientation"
// goes with IDC_ORIENTATION_LABEL, "Portrait" with IDC_ORIENTATION. The Zoom, UserSetting and
// UserAuthentication rows have -1, so filling controls by id passes over them and a reader has to
// fetch them by key.
const CtrlRowDef kBasic[] = {
    {{IDD_BASICSPAGE}, "Prop_Basic", WSTR("Basics")},
    {{IDC_ORIENTATION_LABEL}, "Orientation", WSTR("Orientation")},
    {{IDC_ORIENTATION}, "Portrait", WSTR("Portrait")},
    {{IDC_LANDSCAPE}, "Landscape", WSTR("Landscape")},
    {{IDC_PAPERSIZE_LABEL}, "PaperSize", WSTR("Original Document Size")},
    {{IDC_OUTPAPERSIZE_LABEL}, "OutPaperSize", WSTR("Output Paper Size")},
    {{-1}, "Zoom", WSTR("Zoom")},
    {{IDC_COPIES_LABEL}, "Copies", WSTR("Copies")},
    {{IDC_COLLATE}, "Collate", WSTR("Collate")},
    {{IDC_DEFAULTSOURCE_LABEL}, "InTray", WSTR("Paper Source")},
    {{IDC_PAPER_SETTING}, "MediaTypeSetting", WSTR("Paper Setting...")},
    {{IDC_MEDIATYPEDETAIL}, "MediaTypeAutoSetting", WSTR("Auto Paper Setting...")},
    {{IDC_OUTPUTMETHOD_LABEL}, "OutputMethod", WSTR("Output Method")},
    {{-1}, "UserSetting", WSTR("User Setting...")},
    {{-1}, "UserAuthentication", WSTR("Authentication / Department Setting...")},
};

// IDC_UNIT, IDC_MM and IDC_INCH come back in the binding margin, image shift and custom paper
// tables, under keys with other prefixes. A different wording for a unit therefore has to be
// entered in four tables to look the same in all four dialogs.
const CtrlRowDef kUserPaper[] = {
    {{IDD_USERDEFINEDPAPER}, "Dlg_UserPaper", WSTR("User Defined Paper")},
    {{IDC_WIDTH_LABEL}, "UserPaper_Width", WSTR("Width")},
    {{IDC_LENGTH_LABEL}, "UserPaper_Length", WSTR("Length")},
    {{IDC_UNIT}, "UserPaper_Unit", WSTR("Unit")},
    {{IDC_MM}, "UserPaper_MM", WSTR("mm")},
    {{IDC_INCH}, "UserPaper_Inch", WSTR("inch")},
};

// The five keys after the caption are keys of kMediaType too. A key doesn't say which table it
// belongs to, so a search has to start from the table, found by its name, and look for the key
// inside it.
const CtrlRowDef kMediaTypeAuto[] = {
    {{IDD_PAPERSETTINGSAUTOTRAY}, "Dlg_MediaTypeAuto", WSTR("Paper Settings - auto tray")},
    {{IDC_MEDIA_TYPE_INFO}, "MediaInfo", WSTR("Media Type Information")},
    {{IDC_PAPER_SELECT_LABEL}, "MediaType", WSTR("Media Type")},
    {{IDC_BASIC_WEIGHT}, "MediaWeight", WSTR("Basis Weight")},
    {{IDC_PAPER_COLOR}, "MediaColor", WSTR("Paper Color")},
    {{IDC_MEDIA_OPENING_LABEL}, "MediaPrePunched", WSTR("Pre-punched")},
};

// Repeats the five control rows of kMediaTypeAuto with the same ids, keys and texts and adds the
// settings group and the DevStatusCopy button. The two arrays share no storage, so a default text
// changed in one has to be changed in the other as well.
const CtrlRowDef kMediaType[] = {
    {{IDD_PAPERSETTING}, "Dlg_MediaType", WSTR("Paper Setting")},
    {{IDC_MEDIA_TYPE_INFO}, "MediaInfo", WSTR("Media Type Information")},
    {{IDC_TRAY_SETTINGS_GROUP}, "MediaSettings", WSTR("Paper Settings")},
    {{IDC_PAPER_SELECT_LABEL}, "MediaType", WSTR("Media Type")},
    {{IDC_BASIC_WEIGHT}, "MediaWeight", WSTR("Basis Weight")},
    {{IDC_PAPER_COLOR}, "MediaColor", WSTR("Paper Color")},
    {{IDC_MEDIA_OPENING_LABEL}, "MediaPrePunched", WSTR("Pre-punched")},
    {{IDC_COPY_THE_REPORTED_VALUES}, "DevStatusCopy", WSTR("DevStatus Copy")},
};

// The rows with "Range" in the key hold finished notes such as "8 digits", not patterns to be
// filled with numbers. Nothing in the table ties them to the length a field accepts: whoever
// changes such a length must change the note by hand.
const CtrlRowDef kUserSetting[] = {
    {{IDD_USERSETTING}, "Dlg_UserSetting", WSTR("User Setting")},
    {{IDC_SECUREPRINTSETTING}, "SecurePrintSetting", WSTR("Secret Print")},
    {{IDC_SECUREPRINTID}, "SecurePrintId", WSTR("ID")},
    {{IDC_SECUREPRINTRANGE}, "SecurePrintRange", WSTR("8 digits")},
    {{IDC_SECPASSWORD}, "SecPassword", WSTR("Password")},
    {{IDC_SECPASSWORDRANGE}, "SecPasswordRange", WSTR("8 digits")},
    {{IDC_BOXSAVE}, "BoxSave", WSTR("Save Box")},
    {{IDC_BOXFILENAME}, "BoxFileName", WSTR("File Name")},
    {{IDC_BOXFILERANGE}, "BoxFileRange", WSTR("Max Length 30")},
    {{IDC_BOXNUM}, "BoxNum", WSTR("Box Number")},
    {{IDC_BOXNUMRANGE}, "BoxNumRange", WSTR("8 digits")},
};

// PublicUser, RecipientUser and RecipientUserName have the same ids and texts in kUserAuthSetting.
// The password rows don't: RecipientPassword belongs to IDC_RECIPIENTPASSWORD_LABEL here and to
// IDC_SECPASSWORD there, so rows can't be copied blindly from one table to the other.
const CtrlRowDef kAuthentication[] = {
    {{IDD_AUTHENTICATIONDEPARTMENTSETTING}, "Dlg_AuthenticationSetting", WSTR("Authentication / Department Setting")},
    {{IDC_USERAUTHENTICATION_M}, "UserAuthentication_M", WSTR("User Authentication")},
    {{IDC_PUBLICUSER}, "PublicUser", WSTR("Public User")},
    {{IDC_RECIPIENTUSER}, "RecipientUser", WSTR("Record User")},
    {{IDC_RECIPIENTUSERNAME}, "RecipientUserName", WSTR("User Name")},
    {{IDC_RECIPIENTPASSWORD_LABEL}, "RecipientPassword", WSTR("Password")},
    {{IDC_AUTHENTICATIONSVSETTING}, "AuthenticationSVSetting", WSTR("Authentication Server Setting...")},
    {{IDC_ACCOUNTTRACK_M}, "AccountTrack_M", WSTR("Department")},
    {{IDC_DEPARTMENTNAME_LABEL}, "DepartmentName", WSTR("Department Name")},
    {{IDC_PASSWORD_LABEL}, "DepartmentPassword", WSTR("Password")},
    {{IDC_VERIFY}, "Verify", WSTR("Verify")},
};

// Row 0 carries the key Dlg_AuthenticationSVSetting, while the button that names this dialog in
// kAuthentication has the key AuthenticationSVSetting. Dialog captions mostly take the prefix
// "Dlg_" and page captions "Prop_", which keeps a caption apart from the control that bears the
// same word.
const CtrlRowDef kAuthServer[] = {
    {{IDD_AUTHENTICATIONSERVERSETTING}, "Dlg_AuthenticationSVSetting", WSTR("Authentication Server Setting")},
    {{IDC_SERVER_SETTING_LABEL}, "ServerSetting", WSTR("Server Setting")},
    {{IDC_TREE_DOMAIN_NAME_LABEL}, "TreeDomainName", WSTR("Tree / Domain Name")},
    {{IDC_EXPENSE_CODE_LABEL}, "ExpenseCode", WSTR("Expense Code")},
    {{IDC_EXPENSE_CODE_PASSWORD_LABEL}, "ExpenseCodePassword", WSTR("Expense Code Password")},
};

// Apart from the caption, these rows belong to no control id. Putting texts on controls by id
// would leave them all out, so the title and the two headings have to be read by key.
const CtrlRowDef kInterimAuth[] = {
    {{IDD_INTERIMAUTHSETTING}, "Dlg_InterimAuthenticSetting", WSTR("Middle Server Authentication")},
    {{-1}, "Interim_Title", WSTR("Enter the items that the server asks for.")},
    {{-1}, "Interim_Item", WSTR("Item")},
    {{-1}, "Interim_Value", WSTR("Value")},
};

// Many of these keys are also keywords in g_OptIndexDefs, for example Rotate180, Chapter and
// BindingEdge. There the word leads to the choices of the option, here to the text beside the
// control. The two tables are joined by spelling alone, so renaming a key in one leaves the other
// behind without any compiler message.
const CtrlRowDef kLayout[] = {
    {{IDD_LAYOUTPAGE}, "Prop_Layout", WSTR("Layout")},
    {{IDC_PAGES_PER_SHEET_N}, "Nup", WSTR("Pages per Sheet")},
    {{IDC_STYLE_SETTING}, "SetNupStyle", WSTR("Style Setting...")},
    {{IDC_LAYOUT}, "Combination", WSTR("Combination")},
    {{IDC_ROTATE180}, "Rotate180", WSTR("Rotate 180 Degrees")},
    {{IDC_STOPBLANKPAPER}, "SaveBlankPaper", WSTR("Skip Blank Pages")},
    {{IDC_CHAPTERMODE}, "Chapter", WSTR("Chapter")},
    {{IDC_DUPLEX_LABEL}, "DoubleSides", WSTR("Print Type")},
    {{IDC_MUSENTOJI}, "AdhesiveBind", WSTR("Adhesive Binding")},
    {{IDC_BINDING_LABEL}, "BindingEdge", WSTR("Binding Position")},
    {{IDC_MARGIN_SETTING}, "BindingShift", WSTR("Binding Margin...")},
    {{IDC_SHIFT_SETTING}, "ImageShift", WSTR("Image Shift...")},
    {{IDC_PRINT_POSITION_SETTING}, "PrintPosition", WSTR("Print Position Setting...")},
    {{IDC_BOOKLET_SETTING}, "BookletStyle", WSTR("Booklet Setting...")},
};

// The "Ct" in the name keeps this table apart from kNupStyle, the option list of page orders
// further down. Both sit in the file's unnamed namespace, where one name can't be declared twice.
// The Nup key is used in kLayout too, there for IDC_PAGES_PER_SHEET_N and here for
// IDC_PAGES_PER_SHEET.
const CtrlRowDef kCtNupStyle[] = {
    {{IDD_STYLESETTING}, "Dlg_SetNupStyle", WSTR("Style Setting")},
    {{IDC_PAGES_PER_SHEET}, "Nup", WSTR("Pages per Sheet")},
    {{IDC_PAGE_ORDER_LABEL}, "NupStyle", WSTR("Page Order")},
    {{IDC_PASTE_BORDER_CHECK}, "BorderLine", WSTR("Border Line")},
    {{IDC_PASTE_BORDER}, "PosterMarginLine", WSTR("Margin Line")},
};

// The texts here only label the fields. The choices for the opening direction come from the lists
// kBookletPort and kBookletLand, whose ids are 1 and 2 for left and right and 3 and 4 for top and
// bottom.
const CtrlRowDef kBookletStyle[] = {
    {{IDD_BOOKLETSETTING}, "Dlg_SetBookletStyle", WSTR("Booklet Setting")},
    {{IDC_DIRECTION_OPENING}, "BookletBinding", WSTR("Opening Direction")},
    {{IDC_BORDER_LINE}, "BookletBorder", WSTR("Border Line")},
};

// BindShift_Parallel and BindShift_Auto name the two margin modes, shifting the image or reducing
// it. BindShift_Mode, BindShift_Same and BindShift_Unit are at the same time switch keywords in
// g_OptIndexDefs, with an OFF and an ON row each. The built-in margin limits, 0 to 50, are in
// whole millimetres, unlike the image shifts, which count tenths.
const CtrlRowDef kBindShift[] = {
    {{IDD_BINDINGMARGINSETTING}, "Dlg_SetBindShift", WSTR("Binding Margin Setting")},
    {{IDC_SHIFT_MODE}, "BindShift_Mode", WSTR("Margin Mode")},
    {{IDC_PARALLEL}, "BindShift_Parallel", WSTR("Shift Image")},
    {{IDC_STRETCH}, "BindShift_Auto", WSTR("Reduce Image")},
    {{IDC_FRONT_SIDE_LABEL}, "BindShift_Front", WSTR("Front")},
    {{IDC_BACK_SIDE_LABEL}, "BindShift_Back", WSTR("Back")},
    {{IDC_SAME_AS_FRONT_SIDE}, "BindShift_Same", WSTR("Same for Front and Back")},
    {{IDC_UNIT}, "BindShift_Unit", WSTR("Unit")},
    {{IDC_MM}, "BindShift_MM", WSTR("mm")},
    {{IDC_INCH}, "BindShift_Inch", WSTR("inch")},
};

// The eight rows whose keys end in "Rng" start without text. They go by side and direction, as the
// eight device image-shift limits in g_LimitDefaults do: left/right, top/bottom, inside and
// outside, for the front and then for the back. An empty text doesn't end the table, because the
// key is still there. When editing, go by the key of a row to see which text it holds, not by the
// spelling of the control id.
const CtrlRowDef kImgShiftMFP[] = {
    {{IDD_IMAGESHIFTSETTING}, "Dlg_SetImgShiftMFP", WSTR("Image Shift Setting")},
    {{IDC_CHANGE_SETTING}, "ImgShiftMFP_Setup", WSTR("Setting Source")},
    {{IDC_USE_THE_DRIVER_S_SETTING}, "ImgShiftMFP_Driver", WSTR("Driver")},
    {{IDC_USE_THE_PRINTER_S_SETTING}, "ImgShiftMFP_Printer", WSTR("Printer")},
    {{IDC_FRONT_SIDE}, "ImgShiftMFP_Front", WSTR("Front Side")},
    {{IDC_FRONT_LEFT_RIGHT_SHIFT}, "ImgShiftMFP_FrontL", WSTR("Left")},
    {{IDC_FRONT_LEFT_RIGHT_SHIFT_RADIO}, "ImgShiftMFP_FrontR", WSTR("Right")},
    {{IDC_FRONT_HORIZONTAL_AMOUNT}, "ImgShiftMFP_FLRRng", WSTR("")},
    {{IDC_FRONT_UP_DOWN_SHIFT}, "ImgShiftMFP_FrontT", WSTR("Top")},
    {{IDC_FRONT_UP_DOWN_SHIFT_RADIO}, "ImgShiftMFP_FrontB", WSTR("Bottom")},
    {{IDC_FRONT_VERTICAL_AMOUNT_UNIT}, "ImgShiftMFP_FTBRng", WSTR("")},
    {{IDC_IMGSHIFTMFP_FRONT_INSIDE}, "ImgShiftMFP_FrontI", WSTR("Inside")},
    {{IDC_IMGSHIFTMFP_FRONTO}, "ImgShiftMFP_FIRng", WSTR("")},
    {{IDC_IMGSHIFTMFP_FORNG}, "ImgShiftMFP_FrontO", WSTR("Outside")},
    {{IDC_IMGSHIFTMFP_BACK}, "ImgShiftMFP_FORng", WSTR("")},
    {{IDC_BACK_SIDE}, "ImgShiftMFP_Back", WSTR("Back Side")},
    {{IDC_BACK_LEFT_RIGHT_SHIFT}, "ImgShiftMFP_BackL", WSTR("Left")},
    {{IDC_BACK_SHIFT_RIGHT}, "ImgShiftMFP_BackR", WSTR("Right")},
    {{IDC_BACK_HORIZONTAL_AMOUNT}, "ImgShiftMFP_BLRRng", WSTR("")},
    {{IDC_BACK_UP_DOWN_SHIFT}, "ImgShiftMFP_BackT", WSTR("Top")},
    {{IDC_BACK_SHIFT_DOWN}, "ImgShiftMFP_BackB", WSTR("Bottom")},
    {{IDC_BACK_VERTICAL_AMOUNT}, "ImgShiftMFP_BTBRng", WSTR("")},
    {{IDC_IMGSHIFTMFP_BIRNG}, "ImgShiftMFP_BackI", WSTR("Inside")},
    {{IDC_IMGSHIFTMFP_BACKO}, "ImgShiftMFP_BIRng", WSTR("")},
    {{IDC_IMGSHIFTMFP_BORNG}, "ImgShiftMFP_BackO", WSTR("Outside")},
    {{IDC_IMGSHIFTMFP_AUTO}, "ImgShiftMFP_BORng", WSTR("")},
    {{IDC_BACK_SIDE_AUTO_SETTING}, "ImgShiftMFP_Auto", WSTR("Same as Front Side")},
    {{IDC_UNIT}, "ImgShiftMFP_Unit", WSTR("Unit")},
    {{IDC_MM}, "ImgShiftMFP_MM", WSTR("mm")},
    {{IDC_INCH}, "ImgShiftMFP_Inch", WSTR("inch")},
};

// The three positions have one row each, and the last row labels the paper feed direction. The
// button that carries the key PrintPosition is in kLayout; the dialog's own caption has the key
// Dlg_PrintPosition, so the two texts can be changed independently.
const CtrlRowDef kPrintPosition[] = {
    {{IDD_PRINTPOSITIONSETTING}, "Dlg_PrintPosition", WSTR("Print Position Setting")},
    {{IDC_TOP_EDGE}, "PrnPos_TopEdge", WSTR("Top Edge")},
    {{IDC_CENTRE}, "PrnPos_Center", WSTR("Center")},
    {{IDC_BACK_EDGE}, "PrnPos_BackEdge", WSTR("Back Edge")},
    {{IDC_PAPER_DIRECTION_LABEL}, "PrnPos_Direction_ST", WSTR("Paper Feed Direction")},
};

// DivideFinish labels the number of sets and DivideFinishRange is the note beside it, empty by
// default. The built-in limit for that number runs from 1 to 9999. Staple, HolePunch and Folding
// are keywords in the option index too, where their choices come from sources of their own and not
// from one of the lists in this file.
const CtrlRowDef kFinishing[] = {
    {{IDD_FINISHPAGE}, "Prop_Finisher", WSTR("Finish")},
    {{IDC_STAPLE}, "Staple", WSTR("Staple")},
    {{IDC_PUNCH}, "HolePunch", WSTR("Punch")},
    {{IDC_CENTER_STAPLE}, "CenterStaple", WSTR("Center Staple")},
    {{IDC_CENTER_ERASE}, "CenterErase", WSTR("Center Erase")},
    {{IDC_FOLD}, "Folding", WSTR("Folding")},
    {{IDC_TRIM}, "Trim", WSTR("Trim")},
    {{IDC_DIVISION_FINISH}, "DivideOutput", WSTR("Divide Output")},
    {{IDC_DIVISION_CREDIT}, "DivideFinish", WSTR("Sets per Division")},
    {{IDC_DIVISION_CREDIT_RANGE}, "DivideFinishRange", WSTR("")},
    {{IDC_FINISH_TRAY}, "OutputTray", WSTR("Output Tray")},
    {{IDC_FINISH_TRAY_MODE}, "OutputOrder", WSTR("Output Order")},
    {{IDC_UPPER_LOAD_PERMISSION}, "PileMode", WSTR("Pile Mode")},
    {{IDC_TANDEM_MODE}, "Tandem", WSTR("Tandem")},
    {{IDC_PERFECT_BINDING}, "PerfectBinding", WSTR("Perfect Binding")},
    {{IDC_PERFECT_BINDING_SETTING}, "SetPerfectBinding", WSTR("Perfect Binding Setting...")},
    {{IDC_TAB_IMAGE_SHIFT}, "TABImageShift", WSTR("Tab Image Shift")},
    {{IDC_TAB_IMAGESHIFT_SETTING}, "SetTABImageShift", WSTR("Tab Image Shift Setting...")},
    {{IDC_PAPER_ARRANGEMENT_LABEL}, "PaperArrangement", WSTR("Paper Arrangement")},
};

// PBSpinWidthRange has no built-in text. The built-in limit of the spine width is 10 to 300 in
// tenths of a millimetre, that is 1.0 to 30.0 mm, so a note written here has to be converted
// before it is shown in millimetres.
const CtrlRowDef kPerfectBinding[] = {
    {{IDD_PERFECTBINDINGSETTING}, "Dlg_PerfectBinding", WSTR("Perfect Binding Setting")},
    {{IDC_COVER_PRINT_MODE_LABEL}, "PBCoverMode", WSTR("Cover Mode")},
    {{IDC_COVER_TRAY_LABEL}, "PBCoverTray", WSTR("Cover Tray")},
    {{IDC_COVER_DUPLEX}, "PBCoverDuplex", WSTR("2-sided Cover")},
    {{IDC_COVER_TRIMMING}, "PBCoverTriming", WSTR("Trim Cover")},
    {{IDC_BACK_COVER_SETTING_LABEL}, "PBBackcoverset", WSTR("Back Cover")},
    {{IDC_SPINE_WIDTH_LABEL}, "PBSpinWidth", WSTR("Spine Width")},
    {{IDC_SPINE_SHIFT_RANGE}, "PBSpinWidthRange", WSTR("")},
};

// The range row is empty by default. The tab image shift has the built-in limit 100 to 150 in
// tenths of a millimetre, which reads as 10.0 to 15.0 mm to the user.
const CtrlRowDef kTabImageShift[] = {
    {{IDD_TABIMAGESHIFTSETTING}, "Dlg_TABImageShift", WSTR("TABImageShift setting")},
    {{IDC_SHIFT_LABEL}, "TABImageShiftValue", WSTR("Shift Width")},
    {{IDC_TAB_SHIFT_RANGE}, "TABImageShiftRange", WSTR("")},
};

// For the front and the back cover the key names a switch, and the choice of blank or printed is a
// second option with "_op" after the keyword (FrontCover and FrontCover_op in g_OptIndexDefs).
// These rows give the text for the switch; the tray fields have rows of their own.
const CtrlRowDef kCoverPage[] = {
    {{IDD_COVERPAGEPAGE}, "Prop_CoverPage", WSTR("Cover Page")},
    {{IDC_FRONT_COVER_PAGE}, "FrontCover", WSTR("Front Cover")},
    {{IDC_FRONT_COVER_INPUT_TRAY}, "FCoverTray", WSTR("Front Cover Tray")},
    {{IDC_BACK_COVER_PAGE}, "BackCover", WSTR("Back Cover")},
    {{IDC_BACK_COVER_INPUT_TRAY}, "BCoverTray", WSTR("Back Cover Tray")},
    {{IDC_OHP_INTERLEAVE}, "OHP_Interleave", WSTR("Transparency Interleave")},
    {{IDC_OHP_INTERLEAVE_INPUT_TRAY}, "OHPIntTray", WSTR("Interleave Tray")},
    {{IDC_PER_PAGE_SETTING}, "PerPageSetting", WSTR("Per Page Setting")},
    {{IDC_SET_LIST_EDIT}, "PerPageEdit", WSTR("Edit...")},
    {{IDC_PI_FRONT_COVER}, "PIFrontCover", WSTR("Inserter Front Cover")},
    {{IDC_PI_BACK_COVER}, "PIBackCover", WSTR("Inserter Back Cover")},
};

// The arrow texts are written as hexadecimal escapes. Such an escape runs on as long as
// hexadecimal digits follow, so a letter from A to F or a digit placed right after \x2191 would
// become part of the number. The nine list headings near the end are found by key for the labels
// in g_PerPageColumnDefs, and that array, not the order of the rows here, sets the order of the
// columns.
const CtrlRowDef kPerPage[] = {
    {{IDD_PERPAGESETTING}, "Dlg_PerPageSetting", WSTR("Per Page Setting")},
    {{IDC_LIST_GROUP}, "PerPageSettingList", WSTR("List")},
    {{IDC_PERPAGELISTNAME_COMBO_LABEL}, "PerPageListName", WSTR("List Name")},
    {{IDC_EDIT_NAME}, "PerPageListNameEdit", WSTR("Edit Name...")},
    {{IDC_PERPAGE_UP}, "PerPageListUp", WSTR("\x2191")},   // the move-up button
    {{IDC_PERPAGE_DOWN}, "PerPageListDown", WSTR("\x2193")},       // the move-down button
    {{IDC_LIST_ADD}, "PerPageListAdd", WSTR("Add")},
    {{IDC_LIST_DELETE}, "PerPageListDelete", WSTR("Delete")}, // the delete button
    {{IDC_PPS_TABPAPERSETTING}, "PerPageTabPaperSetting", WSTR("Tab Paper Setting...")},
    {{IDC_ENTRY_GROUP}, "PerPageAddEdit", WSTR("Entry")},
    {{IDC_PPS_PUNCHSETTING}, "PerPagePunchSetting", WSTR("Punch Setting...")},
    {{IDC_PPS_STAPLESETTING}, "PerPageStapleSetting", WSTR("Staple Setting...")},
    {{IDC_PAGE_NUMBERS_LABEL}, "PerPageNumber", WSTR("Page Numbers")},
    {{IDC_PERPAGEADDEDIT_LIST_LABEL}, "PerPageNumExp", WSTR("e.g. 2,4,6-10")},
    {{IDC_PERPAGESETTINGCHANGE_COMBO_LABEL}, "PerPageSettingChange", WSTR("Setting Change")},
    {{IDC_PPS_TABPOSITION_LABEL}, "PerPageTabPosition", WSTR("Tab Position")},
    {{IDC_CAPTION_LABEL}, "PerPageCaption", WSTR("Caption")},
    {{IDC_CAPTION_DETAIL}, "PerPageCaptionDetail", WSTR("Caption Detail...")},
    {{-1}, "PerPageListNum", WSTR("Page")},
    {{-1}, "PerPageListPrintType", WSTR("Print Type")},
    {{-1}, "PerPageListPaperSrc", WSTR("Paper Source")},
    {{-1}, "PerPageListStaple", WSTR("Staple")},
    {{-1}, "PerPageListTabPaper", WSTR("Tab Paper")},
    {{-1}, "PerPageListHolePunch", WSTR("Punch")},
    {{-1}, "PerPageListStapleEnd", WSTR("Staple End")},
    {{-1}, "PerPageListCaption", WSTR("Caption")},
    {{-1}, "PerPageListCapPos", WSTR("Position")},
    {{-1}, "PPList_Blank", WSTR("Blank")},
    {{-1}, "PPList_Simplex", WSTR("1-sided")},
    {{-1}, "PPList_Duplex", WSTR("2-sided")},
    {{-1}, "PPList_AsDocument", WSTR("Same as Document")},
    {{-1}, "PPList_PrintTypeStart", WSTR("Start")},
    {{-1}, "PPList_PrintTypeEnd", WSTR("End")},
    {{-1}, "PPView_PrintType", WSTR("Print Type")},
    {{-1}, "PPView_TabPosition", WSTR("Tab Position")},
    {{-1}, "PPView_PageNumber", WSTR("Page Number")},
};

// The caption key is Dlg_PerPageListName and the label key PerPageEditListName, while kPerPage has
// PerPageListName and PerPageListNameEdit for its own controls. The four look alike but are
// separate texts, so check the whole key when changing one.
const CtrlRowDef kPerPageListName[] = {
    {{IDD_LISTNAMEEDIT}, "Dlg_PerPageListName", WSTR("List Name Edit")},
    {{IDC_LABEL_OF_THE_NAME_FIELD}, "PerPageEditListName", WSTR("List Name")},
};

// The key PerPagePunch labels the field in this dialog; the button in kPerPage uses
// PerPagePunchSetting and the list heading PerPageListHolePunch. A new word for punching needs a
// change in each of them.
const CtrlRowDef kPerPagePunch[] = {
    {{IDD_PUNCHSETTING}, "Dlg_PerPagePunch", WSTR("Punch Setting")},
    {{IDC_HOLEPUNCH_LABEL}, "PerPagePunch", WSTR("Punch")},
};

// Built like the punch dialog's table, with a caption and one label. The button in kPerPage that
// names the same setting has the key PerPageStapleSetting and keeps its own text.
const CtrlRowDef kPerPageStaple[] = {
    {{IDD_STAPLESETTING}, "Dlg_PerPageStaple", WSTR("Staple Setting")},
    {{IDC_STAPLE_LABEL}, "PerPageStaple", WSTR("Staple")},
};

// Some rows name two controls, a label and the field it belongs to, so one text serves both; the
// ids not given are zero, and the first zero ends the row's list of ids. TabPaperListName takes
// two strings through its two %s and PPView_TabPositionNUM one integer through %d, and
// replacements must keep them. The four TabPaperView rows have the keys of g_TabPaperViewDefs.
const CtrlRowDef kTabPaper[] = {
    {{IDD_INDEXPAPERSETTING}, "Dlg_TabPaperSettings", WSTR("Index Paper Setting")},
    {{IDC_TAB_PAPER_LIST_NAME}, "TabPaperListName", WSTR("%s  %s")},
    {{IDC_PAPER}, "TabPaperPaper", WSTR("Paper")},
    {{IDC_INDEX_PAPER_SIZE_LABEL, IDC_PAPERSIZE}, "TabPaperPaperSize", WSTR("Paper Size")},
    {{IDC_NUMBER_OF_TABS_LABEL, IDC_NUMBER_OF_TABS}, "TabPaperNumofTab", WSTR("Number of Tabs")},
    {{IDC_POSITIONING}, "TabPaperPositionAdj", WSTR("Position Adjustment")},
    {{IDC_SPACE_ABOVE}, "TabPaperSpaceAbove", WSTR("Space Above")},
    {{IDC_SPACE_ABOVE_RANGE}, "TabPaperSpAboveRange", WSTR("")},
    {{IDC_SPACE_BELOW}, "TabPaperSpaceBelow", WSTR("Space Below")},
    {{IDC_SPACE_BELOW_RANGE}, "TabPaperSpBelowRange", WSTR("")},
    {{IDC_GAP}, "TabPaperGap", WSTR("Gap")},
    {{IDC_GAP_RANGE}, "TabPaperGapRange", WSTR("")},
    {{IDC_TEXT_POSITION_LABEL}, "TabPaperTextPosition", WSTR("Text Position")},
    {{IDC_TEXT_POSITION_RANGE}, "TabPaperTextPosRange", WSTR("")},
    {{-1}, "TabPaperViewTopSpace", WSTR("TopSpace")},
    {{-1}, "TabPaperViewBtmSpace", WSTR("BottomSpace")},
    {{-1}, "TabPaperViewGap", WSTR("Gap")},
    {{-1}, "TabPaperViewTextPos", WSTR("TextPostion")},
    {{-1}, "PPView_TabPositionNUM", WSTR("Tab %d")},
};

// Up to three controls share a text here: the font size goes to the label, the number field and
// its spin control. A row has room for 15 ids, so more controls can be added to one without a new
// key, as long as no 0 stands between them.
const CtrlRowDef kTabText[] = {
    {{IDD_CAPTIONDETAIL}, "Dlg_TabTextDetails", WSTR("Caption Detail")},
    {{IDC_CAPTION_TEXT_GROUP}, "TabText", WSTR("Caption")},
    {{IDC_DIRECTION_LABEL, IDC_DIRECTION}, "TabTextOrientation", WSTR("Direction")},
    {{IDC_VERTICAL_POSITION_LABEL, IDC_VERTICAL_POSITION}, "TabTextPositionV", WSTR("Vertical Position")},
    {{IDC_HORIZONTAL_POSITION_LABEL, IDC_CAPTION_TEXT_HORIZONTAL_POSITION}, "TabTextPositionH", WSTR("Horizontal Position")},
    {{IDC_FONT_GROUP}, "TabTextFontSetting", WSTR("Font")},
    {{IDC_CAPTION_FONT_NAME_LABEL, IDC_CAPTION_FONT_NAME}, "TabTextFontName", WSTR("Font Name")},
    {{IDC_TABTEXTPOSITIONH_COMBO_LABEL, IDC_TABTEXTPOSITIONH_COMBO}, "TabTextFontStyle", WSTR("Style")},
    {{IDC_FONT_SIZE_LABEL, IDC_FONT_SIZE, IDC_FONT_SIZE_SPIN}, "TabTextFontSize", WSTR("Size")},
};

// Watermark, Overlay, CopyProtect, DateTime, PageNumber, HeaderFooter and Numbering label the
// check boxes' functions here and are switches in g_OptIndexDefs as well. The buttons that open
// the details have keys of their own, mostly the switch's key with "Detail". HeaderFooter_op has
// no built-in text.
const CtrlRowDef kWatermarksForms[] = {
    {{IDD_OVERLAYPAGE}, "Prop_WatermarksForms", WSTR("Overlay")},
    {{IDC_WATERMARK}, "Watermark", WSTR("Watermark")},
    {{IDC_EDIT_NEWADD}, "WM_AddEdit", WSTR("Add/Edit...")},
    {{IDC_OVERLAY}, "Overlay", WSTR("Overlay")},
    {{IDC_CREATE_NEW_OVERLAY}, "Ovl_Create", WSTR("Create...")},
    {{IDC_OVERLAY_INFORMATION}, "Ovl_Info", WSTR("Overlay Information...")},
    {{IDC_COPY_PROTECT}, "CopyProtect", WSTR("Copy Protect")},
    {{IDC_COPY_PROTECT_SETTING}, "CopyProtectDetail", WSTR("Copy Protect Detail...")},
    {{IDC_DATE_TIME}, "DateTime", WSTR("Date / Time")},
    {{IDC_PAGENUMBER}, "PageNumber", WSTR("Page Number")},
    {{IDC_DATE_TIME_SETTING}, "DateTimePageDetail", WSTR("Date / Time / Page Detail...")},
    {{IDC_HEADER_FOOTER}, "HeaderFooter", WSTR("Header / Footer")},
    {{IDC_HFE_DEVSETTING01}, "HeaderFooter_op", WSTR("")},
    {{IDC_HEADER_FOOTER_SETTING}, "HeaderFooterDetail", WSTR("Header / Footer Detail...")},
    {{IDC_NUMBERING_CHECK}, "Numbering", WSTR("Numbering")},
    {{IDC_NUMBERING_SETTING}, "NumberingDetail", WSTR("Numbering Detail...")},
};

// "Pages to Print" occurs three times, for numbering, date and page number, each with its own key
// and its own list of choices. The ids behind the words differ between those lists: "All Pages" is
// 0 for numbering and the page number but 1 for the date stamp. Don't let one list stand in for
// another because the labels agree.
const CtrlRowDef kHeaderFooter[] = {
    {{IDD_HEADERFOOTERDETAIL}, "Dlg_HeaderFooter", WSTR("Header / Footer Detail")},
    {{IDC_NUMBERING}, "HF_Numbering", WSTR("Numbering")},
    {{IDC_NUMBERINGTYPE}, "HF_Type", WSTR("Type")},
    {{IDC_NUMBERINGMODE_LABEL}, "HF_PagetoPrint", WSTR("Pages to Print")},
    {{IDC_NUMBERINGSTARTNUM}, "HF_StartNumber", WSTR("Start Number")},
    {{IDC_NUMBERINGCOLOR_LABEL}, "HF_Color", WSTR("Color")},
    {{IDC_DATESTAMP}, "HF_DateTime", WSTR("Date Stamp")},
    {{IDC_DATESTAMPMODE}, "HF_DatePagetoPrint", WSTR("Pages to Print")},
    {{IDC_PAGESTAMP}, "HF_PageNumber", WSTR("Page Number")},
    {{IDC_PAGESTAMPMODE}, "HF_PrintPage", WSTR("Pages to Print")},
    {{IDC_PAGESTAMPSTARTPAGE_LABEL}, "HF_StartPage", WSTR("Start Page")},
    {{IDC_PAGESTAMPSTARTNUM_LABEL}, "HF_PageStartNum", WSTR("Start Number")},
};

// A second table for the same section, with another template id and just three of the controls.
// Its keys, caption included, are all found in kHeaderFooter. A change to one of these built-in
// texts has to be made in both arrays.
const CtrlRowDef kHeaderFooter2[] = {
    {{IDD_HEADERFOOTERDETAIL_ALTERNATE}, "Dlg_HeaderFooter", WSTR("Header / Footer Detail")},
    {{IDC_NUMBERING}, "HF_Numbering", WSTR("Numbering")},
    {{IDC_DATESTAMP}, "HF_DateTime", WSTR("Date Stamp")},
    {{IDC_PAGESTAMP}, "HF_PageNumber", WSTR("Page Number")},
};

// A control id has a meaning only inside its own dialog. IDC_BRIGHTNESS_SLIDER stands for "Pages
// to Print" here, and IDC_CONTRAST_SLIDER for the text colour. Applying this table to a window
// made from another template would put the texts on unrelated controls.
const CtrlRowDef kHeaderFooterEdit[] = {
    {{IDD_HEADERFOOTEREDIT}, "Dlg_HeaderFooterEdit", WSTR("Header / Footer Detail")},
    {{1730}, "HFE_SelectDevSetting", WSTR("Device Setting")},
    {{1731}, "HFE_PrintHeader", WSTR("Print Header")},
    {{1732}, "HFE_PrintFooter", WSTR("Print Footer")},
    {{IDC_BRIGHTNESS_SLIDER}, "HFE_PagetoPrint", WSTR("Pages to Print")},
    {{IDC_CONTRAST_SLIDER}, "HFE_TextColor", WSTR("Text Color")},
    {{1735}, "HFE_HeadStartNum", WSTR("Header Start Number")},
    {{1736}, "HFE_FootStartNum", WSTR("Footer Start Number")},
};

// Type, pages and start number have the same control ids as in kHeaderFooter but keys that begin
// with "NME_" instead of "HF_". The option lists are separate as well, kNmeType beside kHfType and
// so on, so this dialog can be worded without touching the other one.
const CtrlRowDef kNumberingEdit[] = {
    {{IDD_NUMBERING}, "Dlg_NumberingEdit", WSTR("Numbering")},
    {{IDC_NUMBERINGTYPE}, "NME_Type", WSTR("Type")},
    {{IDC_NUMBERINGMODE_LABEL}, "NME_PagetoPrint", WSTR("Pages to Print")},
    {{IDC_NUMBERINGDENSITY}, "NME_Density", WSTR("Density")},
    {{IDC_NUMBERINGSTARTNUM}, "NME_StartNumber", WSTR("Start Number")},
    {{IDC_NUMBERING_START_RANGE}, "NME_StartNumberRange", WSTR("")},
};

// Several of the ids here are named for other dialogs, and IDC_ZOOM_GROUP, for one, carries the
// text "Pattern". What counts is the number in this template, so changing the value of such an id
// in the resource header moves the text here too. CP_FixedStamp and CP_RecordStamp label the two
// sources of stamps; the index knows their lists as CP_FixedStamp_op and CP_RegistStamp_op.
const CtrlRowDef kCopyProtect[] = {
    {{IDD_TINTBLOCKDETAIL}, "Dlg_CopyProtect", WSTR("Tint block Detail")},
    {{IDC_THE_COMPONENT_VERSION_LIST_LABEL}, "CP_StampText", WSTR("Stamp Text")},
    {{IDC_THE_THREE_COPYRIGHT_LINES}, "CP_StampType", WSTR("Stamp Type")},
    {{IDC_COPYRIGHT_NOTICE_LINE_2_LABEL}, "CP_FixedStamp", WSTR("Fixed Stamp")},
    {{IDC_LABEL_1173}, "CP_RecordStamp", WSTR("Registered Stamp")},
    {{IDC_COPYRIGHT_NOTICE_LINE_3_LABEL}, "CP_DateTime", WSTR("Date / Time")},
    {{1175}, "CP_SerialNumber", WSTR("Serial Number")},
    {{1176}, "CP_Color", WSTR("Color")},
    {{IDC_ZOOM_GROUP}, "CP_Pattern", WSTR("Pattern")},
    {{IDC_OUTPUTTRAY}, "CP_PatternSize", WSTR("Pattern Size")},
    {{1180}, "CP_PatternOverWrite", WSTR("Overwrite")},
    {{1181}, "CP_Angle", WSTR("Angle")},
};

// Not just row 0 carries a template id: CPE_PrintItem and CPE_CompositeMethod use the ids of the
// text page and the pattern page where other rows have a control id. Code that takes any such
// number for the start of a table would split this one. The table begins at row 0 and runs to the
// end of the array. CPE_Printitem_Default is a second text for IDC_DEFAULT, apart from the one in
// kCommon.
const CtrlRowDef kCopyProtectEdit[] = {
    {{IDD_COPYPROTECTEDIT}, "Dlg_CopyProtectEdit", WSTR("Copy Protect Detail")},
    {{IDD_COPYPROTECTTEXTPAGE}, "CPE_PrintItem", WSTR("Print Items")},
    {{IDC_CPE_TYPE}, "CPE_Type", WSTR("Select Print Items")},
    {{IDC_CPE_STRING}, "CPE_String", WSTR("Text")},
    {{IDC_CPE_DATETIME}, "CPE_DateTime", WSTR("Date / Time")},
    {{IDC_CPE_DATETIMEFORMAT}, "CPE_DateTimeFormat", WSTR("Format")},
    {{IDC_CPE_DATETIMEEDIT}, "CPE_DateTimeEdit", WSTR("Edit...")},
    {{IDC_CPE_SERIALNUMBER}, "CPE_SerialNumber", WSTR("Serial Number")},
    {{IDC_CPE_DISTRIBUTIONNUMBER}, "CPE_DistributionNumber", WSTR("Distribution Number")},
    {{IDC_CPE_STARTNUMBER}, "CPE_StartNumber", WSTR("Start Number")},
    {{IDC_CPE_DISTRIBUTIONNUMEDIT}, "CPE_DistributionNumEdit", WSTR("Edit...")},
    {{IDC_CPE_JOBNUMBER}, "CPE_JobNumber", WSTR("Job Number")},
    {{IDC_CPE_TEXTSETTING}, "CPE_TextSetting", WSTR("Text Setting")},
    {{IDC_CPE_TEXTSIZE}, "CPE_TextSize", WSTR("Size")},
    {{IDC_CPE_TEXTANGLE}, "CPE_TextAngle", WSTR("Angle")},
    {{IDD_COPYPROTECTPATTERNPAGE}, "CPE_CompositeMethod", WSTR("Composite Method")},
    {{IDC_CPE_COPYPROTECT}, "CPE_CopyProtect", WSTR("Copy Protect")},
    {{IDC_CPE_STAMP}, "CPE_Stamp", WSTR("Stamp")},
    {{IDC_CPE_COPYPROTECTSETTING}, "CPE_CopyProtectSetting", WSTR("Copy Protect Setting")},
    {{IDC_CPE_CP_EFFECT}, "CPE_CP_Effect", WSTR("Effect")},
    {{IDC_CPE_CP_PLACEMENT}, "CPE_CP_Placement", WSTR("Placement")},
    {{IDC_CPE_CP_PATTERN}, "CPE_CP_Pattern", WSTR("Background Pattern")},
    {{IDC_CPE_CP_COLOR}, "CPE_CP_Color", WSTR("Color")},
    {{IDC_CPE_CP_COLORSETTING}, "CPE_CP_ColorSetting", WSTR("Color Setting...")},
    {{IDC_CPE_STAMPSETTING}, "CPE_StampSetting", WSTR("Stamp Setting")},
    {{IDC_CPE_SS_PLACEMENT}, "CPE_SS_Placement", WSTR("Placement")},
    {{IDC_CPE_SS_COLOR}, "CPE_SS_Color", WSTR("Color")},
    {{IDC_CPE_SS_COLORSETTING}, "CPE_SS_ColorSetting", WSTR("Color Setting...")},
    {{IDC_DEFAULT}, "CPE_Printitem_Default", WSTR("&Default")},
};

// The second table of the copy-protect section, for the template with the string list. Its caption
// key and the two others are also in kCopyProtectEdit, but CPE_String belongs to another control
// id here. Keep the built-in wording of the three in step with the first table.
const CtrlRowDef kCopyProtectEdit2[] = {
    {{IDD_COPYPROTECTEDIT_STRINGS}, "Dlg_CopyProtectEdit", WSTR("Copy Protect Detail")},
    {{IDC_CPE_CP_PATTERN}, "CPE_CP_Pattern", WSTR("Background Pattern")},
    {{IDC_LABEL_OF_THE_STRING_LIST}, "CPE_String", WSTR("Text")},
};

// Row 0 has -1 instead of a template id, so this caption can be had just by table name and key.
// The model keeps the title in a field of its own, szCreateFormTitle, which has the full 48 units
// of a row and so never needs a shorter text than the row itself.
const CtrlRowDef kCreateOvlForm[] = {
    {{-1}, "Dlg_CreateOvlForm", WSTR("Create New Overlay Form File")},
    {{IDC_EDIT_GROUP}, "OvlForm_FormName", WSTR("Overlay Name:")},
};

// Differs from kCreateOvlForm in the caption alone; the name row has the same control id, key and
// text in both. As neither has a template id, the name of the table is all that tells them apart.
const CtrlRowDef kImportOvlForm[] = {
    {{-1}, "Dlg_ImportOvlForm", WSTR("Import Overlay Form File")},
    {{IDC_EDIT_GROUP}, "OvlForm_FormName", WSTR("Overlay Name:")},
};

// The last three rows are headings of the list of form files, and their keys are repeated in
// g_OvlFormColumnDefs in the same order. OvlForm_FileName with its colon labels a field,
// OvlForm_FileNameList without one heads a column. Keep the two wordings apart when translating.
const CtrlRowDef kManageOvlForm[] = {
    {{IDD_OVERLAYFORMFILEMANAGEMENT}, "Dlg_ManageOvlForm", WSTR("Overlay Form file Management")},
    {{IDC_AVAILABLE_FORM_FILES_LABEL}, "OvlForm_Available", WSTR("Available Forms")},
    {{IDC_DRIVER_FORM_LIST_LABEL}, "OvlForm_DriverForms", WSTR("Driver Forms")},
    {{IDC_ADD_SEL}, "OvlForm_Add", WSTR("Add")},
    {{IDC_REMOVE}, "OvlForm_Remove", WSTR("Remove")},
    {{IDC_FILE_NAME_LABEL}, "OvlForm_FileName", WSTR("File Name:")},
    {{-1}, "OvlForm_FileNameList", WSTR("File Name")},
    {{-1}, "OvlForm_FormNameList", WSTR("Overlay Name")},
    {{-1}, "OvlForm_LocationList", WSTR("Location")},
};

// The seven rows with -1 are labels the dialog has no control id for; g_OvlInfoLabelDefs lists the
// same seven keys with the same default texts. A key changed here and not there would leave that
// label at its built-in text, because the label is replaced by the row with an equal key.
const CtrlRowDef kOverlayInfo[] = {
    {{IDD_OVERLAYINFORMATION}, "Dlg_OverlayInfo", WSTR("Overlay Information")},
    {{IDC_MANAGE_FORM_FILE}, "OvlInfo_Manage", WSTR("Manage...")},
    {{-1}, "OvlInfo_FormName", WSTR("Overlay Name:")},
    {{-1}, "OvlInfo_FileName", WSTR("File Name:")},
    {{-1}, "OvlInfo_Folder", WSTR("Folder:")},
    {{-1}, "OvlInfo_Paper", WSTR("Paper Size:")},
    {{-1}, "OvlInfo_Orientation", WSTR("Orientation:")},
    {{-1}, "OvlInfo_Color", WSTR("Color:")},
    {{-1}, "OvlInfo_Resolution", WSTR("Resolution:")},
};

// Many ids in this template have names known from other pages, for example IDC_ROTATE180 for the
// frame and IDC_STOPBLANKPAPER for the density. Read the key to see what a row is for. WM_Style,
// WM_Box, WM_Repeat, WM_Transparent, WM_FirstPage and WM_Sharing are keywords in the option index
// too.
const CtrlRowDef kWatermark[] = {
    {{IDD_WATERMARKSETTING}, "Dlg_Watermark", WSTR("Watermark Setting")},
    {{IDC_WATERMARK_LIST}, "WM_List", WSTR("Watermark List")},
    {{IDC_FORM_NAME}, "WM_Name", WSTR("Name")},
    {{IDC_FORM_NAME_LABEL}, "WM_String", WSTR("Text")},
    {{IDC_PRNFONT}, "WM_Font", WSTR("Font")},
    {{IDC_ENTRY_GROUP}, "WM_Style", WSTR("Style")},
    {{IDC_USER_SETTING}, "WM_Size", WSTR("Size")},
    {{IDC_DUPLEX}, "WM_Angle", WSTR("Angle")},
    {{IDC_BINDING_MARGIN}, "WM_Position", WSTR("Position")},
    {{IDC_ROTATE180}, "WM_Box", WSTR("Frame")},
    {{IDC_STOPBLANKPAPER}, "WM_TextDensity", WSTR("Density")},
    {{IDC_IMGSHIFT}, "WM_Transparent", WSTR("Transparent")},
    {{IDC_COLOR_MODE_LABEL}, "WM_FirstPage", WSTR("First Page Only")},
    {{1293}, "WM_Repeat", WSTR("Repeat")},
    {{IDC_CHAPTERMODE}, "WM_Add", WSTR("Add")},
    {{IDC_COLORADJUSTMENT}, "WM_Delete", WSTR("Delete")},
    {{IDC_DISPLAY_ORDER}, "WM_Sharing", WSTR("Sharing")},
};

// The rows label the two format fields and the sample. The formats on offer are in kDateFormat and
// kTimeFormat, whose names, such as "YY/MM/DD", are texts shown to the user and not patterns that
// something fills in.
const CtrlRowDef kDateTimeFormat[] = {
    {{IDD_DATETIME}, "Dlg_DateTimeFormat", WSTR("Date / Time Format")},
    {{IDC_TIMEFORMAT}, "DateFormat", WSTR("Date Format")},
    {{IDC_PRINT_THE_TIME}, "TimeFormat", WSTR("Time Format")},
    {{IDC_LABEL_OF_THE_SAMPLE}, "DateTimePreview", WSTR("Preview")},
};

// The date half and the page-number half have separate rows for colour and position, and the
// option lists are doubled in the same way (kDpeDtColor and kDpePnColor, kDpeDtPosition and
// kDpePnPosition). The two range rows start empty. A change meant for both halves has to be made
// twice.
const CtrlRowDef kDateTimePageEdit[] = {
    {{IDD_DATETIMEPAGEEDIT_SHORT}, "Dlg_DateTimePageEdit", WSTR("Date / Time / Page Edit")},
    {{IDC_DPE_DATETIME}, "DPE_DateTime", WSTR("Date / Time")},
    {{IDC_DPE_DATETIMEFORMAT}, "DPE_DateTimeFormat", WSTR("Format")},
    {{IDC_DPE_DATETIMEEDIT}, "DPE_DateTimeEdit", WSTR("Edit...")},
    {{IDC_DATESTAMPMODE}, "DPE_DateTimePagetoPrint", WSTR("Pages to Print")},
    {{IDC_DPE_DATETIMECOLOR}, "DPE_DateTimeColor", WSTR("Color")},
    {{IDC_DPE_DATETIMEPOSITION}, "DPE_DateTimePosition", WSTR("Position")},
    {{IDC_DPE_PAGENUMBER}, "DPE_PageNumber", WSTR("Page Number")},
    {{IDC_PAGESTAMPSTARTPAGE_LABEL}, "DPE_PageNumStartPage", WSTR("Start Page")},
    {{IDC_PAGESTAMPSTARTPAGE_RANGE}, "DPE_PageNumStartPageRange", WSTR("")},
    {{IDC_PAGESTAMPSTARTNUM_LABEL}, "DPE_PageNumStartNum", WSTR("Start Number")},
    {{IDC_PAGESTAMPSTARTNUM_RANGE}, "DPE_PageNumStartNumRange", WSTR("")},
    {{IDC_DPE_PAGENUMPRINTCOVER}, "DPE_PageNumPrintCover", WSTR("Cover")},
    {{IDC_DPE_PAGENUMCOLOR}, "DPE_PageNumColor", WSTR("Color")},
    {{IDC_DPE_PAGENUMPOSITION}, "DPE_PageNumPosition", WSTR("Position")},
};

// "Ct" sets the name apart from kCpeCpColor, the list of colours. Here too the key, not the
// spelling of the control id, says what a row shows: the texts for the light and dark ends of the
// density and for the low and high ends of the contrast each have their own row. CPE_CP_Color is
// also a key of kCopyProtectEdit.
const CtrlRowDef kCtCpeCpColor[] = {
    {{IDD_UCOPYCADJUST}, "Dlg_CPE_CP_ColorSetting", WSTR("Copy Protect Color Setting")},
    {{IDC_COLOUR_LABEL}, "CPE_CP_Color", WSTR("Color")},
    {{IDC_DENSITY_LABEL}, "CPE_CP_Density", WSTR("Density")},
    {{IDC_CPE_CP_DENSITY_DARK}, "CPE_CP_Density_Light", WSTR("Light")},
    {{IDC_CPE_CP_CONTRAST_MIN}, "CPE_CP_Density_Dark", WSTR("Dark")},
    {{IDC_CPE_CP_CONTRAST_MAX}, "CPE_CP_Contrast_Min", WSTR("Low")},
    {{IDC_CPE_CP_CONTRAST}, "CPE_CP_Contrast_Max", WSTR("High")},
    {{IDC_CONTRAST_LABEL}, "CPE_CP_Contrast", WSTR("Contrast")},
};

// The stamp's counterpart of the table above, with density but without contrast. Light and dark
// are separate rows under "CPE_SS_" keys, so the ends of this scale can be worded differently from
// those of the copy-protect colour.
const CtrlRowDef kCtCpeSsColor[] = {
    {{IDD_PSPCADJUST}, "Dlg_CPE_SS_ColorSetting", WSTR("Stamp Color Setting")},
    {{IDC_CPE_SS_DENSITY}, "CPE_SS_Color", WSTR("Color")},
    {{IDC_CPE_SS_DENSITY_LIGHT}, "CPE_SS_Density", WSTR("Density")},
    {{IDC_CPE_SS_DENSITY_DARK}, "CPE_SS_Density_Light", WSTR("Light")},
    {{IDC_DARK_LABEL}, "CPE_SS_Density_Dark", WSTR("Dark")},
};

// StartNumber8DigitFix and StartNumberRequireDigit are the two ways to write the number, padded to
// a fixed eight digits or with the digits it needs. The number 7 would thus show as 00000007 or as
// 7. StartNumberRange has no built-in text.
const CtrlRowDef kDistributionNum[] = {
    {{IDD_SHARENUMBER}, "Dlg_DistributionNumEdit", WSTR("Distribution Number")},
    {{IDC_LABEL_OF_THE_NUMBER}, "StartNumber", WSTR("Start Number")},
    {{IDC_RANGE_TEXT}, "StartNumberRange", WSTR("")},
    {{IDC_FIXED_EIGHT_DIGITS}, "StartNumber8DigitFix", WSTR("Fixed at 8 Digits")},
    {{IDC_AS_MANY_DIGITS_AS_NEEDED}, "StartNumberRequireDigit", WSTR("Digits")},
    {{IDC_LABEL_OF_THE_SAMPLE}, "StartNumberPreview", WSTR("Preview")},
};

// ColorSetting is the text of a control here, with the dots of a button that opens a dialog. The
// same key in kCtColorSetting has the text without dots, and the same word in g_OptIndexDefs leads
// to the list of colour settings. Three separate things share the one word, so search the whole
// file before renaming it.
const CtrlRowDef kQuality[] = {
    {{IDD_QUALITYPAGE}, "Prop_Quality", WSTR("Quality")},
    {{IDC_TONERSAVE}, "Dnst_TonerSave", WSTR("Toner Save")},
    {{IDC_DRAFTPRINT}, "Dnst_DraftPrint", WSTR("Draft Print")},
    {{IDC_SMOOTHING}, "Smoothing", WSTR("Smoothing")},
    {{IDC_THINNING}, "Thinning", WSTR("Shape Line")},
    {{IDC_PRINTBLACK}, "PrintWithBlack", WSTR("Print with Black")},
    {{IDC_RESOLUTION_LABEL}, "Resolution", WSTR("Resolution")},
    {{IDC_COLORPATTERN_LABEL}, "Pattern", WSTR("Halftone Pattern")},
    {{IDC_COMPRESSMODE_LABEL}, "ImageCompression", WSTR("Image Compression")},
    {{IDC_COLOR_SEPARATION_LABEL}, "ColorSetting", WSTR("Color Setting...")},
    {{IDC_FONTSETTING_BUTTON}, "FontSetting", WSTR("Font Setting...")},
    {{1312}, "SelectColor", WSTR("Color Mode")},
};

// The one-window form of the colour adjustment. Its eight controls are split between the panels in
// kColAdjMatching and kColAdjBalance, with the same ids and keys, for the form with panels.
const CtrlRowDef kColorAdjust[] = {
    {{IDD_COLORADJUSTMENT}, "Dlg_ColorAdjust", WSTR("Color Adjustment")},
    {{IDC_COLADJ_COLORMATCHTYPE}, "ColAdj_ColorMatchType", WSTR("Color Matching")},
    {{IDC_BRIGHTNESS_LABEL}, "ColAdj_Brightness", WSTR("Brightness")},
    {{IDC_ADJUST_CONTRAST_LABEL}, "ColAdj_Contrast", WSTR("Contrast")},
    {{IDC_SATURATION_LABEL}, "ColAdj_Saturation", WSTR("Saturation")},
    {{IDC_CYAN_LABEL}, "ColAdj_Cyan", WSTR("Cyan")},
    {{IDC_MAGENTA_LABEL}, "ColAdj_Magenta", WSTR("Magenta")},
    {{IDC_YELLOW_LABEL}, "ColAdj_Yellow", WSTR("Yellow")},
    {{IDC_BLACK_LABEL}, "ColAdj_Black", WSTR("Black")},
};

// The frame that holds the panels: each -1 row is the text for one of them. The first four keys
// are repeated as the caption keys of the panel tables below; the fifth, ColAdj_ColEach, isn't,
// since that panel's caption has the key "Dummy".
const CtrlRowDef kColAdjFrame[] = {
    {{IDD_COLORADJUST}, "Dlg_ColorAdjust", WSTR("Color Adjust")},
    {{-1}, "ColAdj_ColMatching", WSTR("Color Matching")},
    {{-1}, "ColAdj_ColBalance", WSTR("Color Balance")},
    {{-1}, "ColAdj_IccProf", WSTR("ICC Profile")},
    {{-1}, "ColAdj_ColOther", WSTR("Others")},
    {{-1}, "ColAdj_ColEach", WSTR("Each Object")},
};

// Its caption key is the panel's key in kColAdjFrame, with the same text. The four control rows
// are the first half of kColorAdjust, so a new default for brightness, contrast or saturation
// belongs in both tables. Brightness and contrast are also in kColorAdjustT1.
const CtrlRowDef kColAdjMatching[] = {
    {{IDD_COLORMATCHPANEL}, "ColAdj_ColMatching", WSTR("Color Matching")},
    {{IDC_COLADJ_COLORMATCHTYPE}, "ColAdj_ColorMatchType", WSTR("Color Matching")},
    {{IDC_BRIGHTNESS_LABEL}, "ColAdj_Brightness", WSTR("Brightness")},
    {{IDC_ADJUST_CONTRAST_LABEL}, "ColAdj_Contrast", WSTR("Contrast")},
    {{IDC_SATURATION_LABEL}, "ColAdj_Saturation", WSTR("Saturation")},
};

// The other half of kColorAdjust, the four toner colours, with the same ids and keys as there. As
// with the matching panel, the texts are copies and have to be kept alike by hand.
const CtrlRowDef kColAdjBalance[] = {
    {{IDD_COLORBALANCEPANEL}, "ColAdj_ColBalance", WSTR("Color Balance")},
    {{IDC_CYAN_LABEL}, "ColAdj_Cyan", WSTR("Cyan")},
    {{IDC_MAGENTA_LABEL}, "ColAdj_Magenta", WSTR("Magenta")},
    {{IDC_YELLOW_LABEL}, "ColAdj_Yellow", WSTR("Yellow")},
    {{IDC_BLACK_LABEL}, "ColAdj_Black", WSTR("Black")},
};

// Five fields whose keys are also keywords of the option index: three lead to the 241-byte profile
// lists, ColAdj_MatchPaperColor is a switch, and ColAdj_Simu_CMYKGray has a plain list. The key in
// row 0 is a caption and leads to no option.
const CtrlRowDef kColAdjIccProf[] = {
    {{IDD_COLORPROFILEPANEL}, "ColAdj_IccProf", WSTR("ICC Profile")},
    {{IDC_COLADJ_RGBPROF}, "ColAdj_RGBProf", WSTR("RGB Source")},
    {{IDC_COLADJ_DESTINATIONPROF}, "ColAdj_DestinationProf", WSTR("Destination")},
    {{IDC_COLADJ_SIMULATIONPROF}, "ColAdj_SimulationProf", WSTR("Simulation")},
    {{IDC_COLADJ_MATCHPAPERCOLOR}, "ColAdj_MatchPaperColor", WSTR("Match Paper Color")},
    {{IDC_COLADJ_SIMU_CMYKGRAY}, "ColAdj_Simu_CMYKGray", WSTR("CMYK Gray")},
};

// Pure black, screen and smoothing each have a list with "Auto" as id 0. The keys here are the
// keywords of those lists in g_OptIndexDefs, so the spelling has to stay equal on both sides.
const CtrlRowDef kColAdjOther[] = {
    {{IDD_COLOROTHERSPANEL}, "ColAdj_ColOther", WSTR("Others")},
    {{IDC_GRAY_COMPENSATION_LABEL}, "ColAdj_PureBlack", WSTR("Pure Black")},
    {{IDC_SCREEN_LABEL}, "ColAdj_Screen", WSTR("Screen")},
    {{IDC_SMOOTHING_LABEL}, "ColAdj_Smoothing", WSTR("Smoothing")},
};

// The caption's key is "Dummy", so a text given under ColAdj_ColEach reaches the row in
// kColAdjFrame and not this one. The object heading has no control id. The other two rows label
// fields whose lists start at id 1, not 0 (kColAdjMatchBalance and kColAdjScreenSmooth).
const CtrlRowDef kColAdjEach[] = {
    {{IDD_COLOREACHETCPANEL}, "Dummy", WSTR("Each Object")},
    {{-1}, "ColAdj_EachObject", WSTR("Object")},
    {{IDC_COLOR_MATCHING_AND_BALANCE_LABEL}, "ColAdj_MatchBalance", WSTR("Match Balance")},
    {{IDC_SCREEN_AND_SMOOTHING_LABEL}, "ColAdj_ScreenSmooth", WSTR("Screen / Smoothing")},
};

// The smaller form of the colour adjustment, with density, brightness and contrast. The last two
// have the ids and keys of kColorAdjust, while the caption key ends in "_T1", so this window can
// get a title of its own.
const CtrlRowDef kColorAdjustT1[] = {
    {{IDD_COLORADJUSTMENT_MONO}, "Dlg_ColorAdjust_T1", WSTR("Color Adjustment")},
    {{IDC_ADJUST_DENSITY_LABEL}, "Dnst_Density", WSTR("Density")},
    {{IDC_BRIGHTNESS_LABEL}, "ColAdj_Brightness", WSTR("Brightness")},
    {{IDC_ADJUST_CONTRAST_LABEL}, "ColAdj_Contrast", WSTR("Contrast")},
};

// Both labels belong to options that the index treats as switches, with an OFF and an ON row, and
// not as lists with names of their own.
const CtrlRowDef kIcm[] = {
    {{IDD_ICMSETTING}, "Dlg_ICM", WSTR("ICM Setting")},
    {{IDC_GRAPHICS_HALFTONE_LABEL}, "ICM_Method", WSTR("ICM Method")},
    {{IDC_GRAPHICS_HALFTONE}, "ICM_Intent", WSTR("ICM Intent")},
};

// "Ct" again avoids a clash, this time with the option list kColorSetting. Most keys are made of
// the object ("Text_", "Img_", "Graph_") and the setting, and each is the keyword of the matching
// list in g_OptIndexDefs. Text, image and graphics therefore come in threes: a setting added for
// one object needs its rows here, its list and its index entry for all three to stay even.
const CtrlRowDef kCtColorSetting[] = {
    {{IDD_COLORSETTING}, "Dlg_ColorSetting", WSTR("Color Setting")},
    {{IDC_DOWNLOAD_MANAGER_ICON}, "ColorSetting", WSTR("Color Setting")},
    {{1531}, "Text_RGBProf", WSTR("Text: RGB Source")},
    {{1532}, "Img_RGBProf", WSTR("Image: RGB Source")},
    {{1533}, "Graph_RGBProf", WSTR("Graphics: RGB Source")},
    {{1534}, "Text_RGBColorMatch", WSTR("Text: Color Matching")},
    {{1535}, "Img_RGBColorMatch", WSTR("Image: Color Matching")},
    {{IDC_LABEL_1536}, "Graph_RGBColorMatch", WSTR("Graphics: Color Matching")},
    {{1537}, "Text_RGBGray", WSTR("Text: Gray Treatment")},
    {{IDC_PERPAGE_LIST}, "Img_RGBGray", WSTR("Image: Gray Treatment")},
    {{1540}, "Graph_RGBGray", WSTR("Graphics: Gray Treatment")},
    {{1541}, "Text_Halftone", WSTR("Text: Halftone")},
    {{1542}, "Img_Halftone", WSTR("Image: Halftone")},
    {{1544}, "Graph_Halftone", WSTR("Graphics: Halftone")},
    {{1545}, "SimulationProf", WSTR("Simulation Profile")},
    {{IDC_DELETE_ICON}, "DestinationProf", WSTR("Destination Profile")},
    {{IDC_NAME_EDIT}, "Simu_CMYKGray", WSTR("CMYK Gray")},
};

// The rows with -1 fall into two groups of four. The first four are the keys of
// g_ProfRgbColumnDefs, the last four those of g_ProfFileColumnDefs, each in the same order.
// Prof_ProfName labels a field, Prof_ProfileName and Prof_ProfNameList are headings, so a new
// wording for "Profile Name" concerns three rows.
const CtrlRowDef kManageProfile[] = {
    {{IDD_COLORPROFILEMANAGEMENT}, "Dlg_ManageProfile", WSTR("Color Profile Management")},
    {{1533}, "Prof_Available", WSTR("Available Profiles")},
    {{1538}, "Prof_Registered", WSTR("Registered Profiles")},
    {{1543}, "Prof_FileName", WSTR("File Name:")},
    {{IDC_SETTING_WIDTH}, "Prof_ProfName", WSTR("Profile Name:")},
    {{-1}, "Prof_RGBColor", WSTR("RGB Source")},
    {{-1}, "Prof_Simulation", WSTR("Simulation")},
    {{-1}, "Prof_Destination", WSTR("Destination")},
    {{-1}, "Prof_ProfileName", WSTR("Profile Name")},
    {{-1}, "Prof_FileNameList", WSTR("File Name")},
    {{-1}, "Prof_ProfNameList", WSTR("Profile Name")},
    {{-1}, "Prof_KindList", WSTR("Kind")},
    {{-1}, "Prof_LocationList", WSTR("Location")},
};

// PrinterFontNotUse isn't a label but the entry shown for a font without a substitute; the model
// has the field szPrinterFontNotUse for it. FontDownload is at once the text of a label and the
// keyword of the list kFontDownload.
const CtrlRowDef kFontSetting[] = {
    {{IDD_FONTSETTING}, "Dlg_FontSetting", WSTR("Font Setting")},
    {{IDC_SUBSTPRINTERFONT}, "FontSubstitute", WSTR("Font Substitution")},
    {{IDC_FONTDOWNLOAD_LABEL}, "FontDownload", WSTR("Download Font")},
    {{IDC_SUBSTTABLE_GROUP}, "FontSubList", WSTR("Substitution Table")},
    {{-1}, "PrinterFontNotUse", WSTR("<Not use>")},
};

// The & in "MS-&Excel Job Control" makes E the access key, so a replacement should place one & of
// its own. IDC_EMAILNOTIFY and IDC_DRIVERVERSION are used in kInitialize too; the first has the
// same key and text there, the second another key and a longer text.
const CtrlRowDef kOther[] = {
    {{IDD_OTHERPAGE}, "Prop_Other", WSTR("Other")},
    {{IDC_EXCELJOBCTRL}, "ExcelJobCtrl", WSTR("MS-&Excel Job Control")},
    {{IDC_OVERLAYFORPPT}, "OverlayForPPT", WSTR("MS-PowerPoint Job Control")},
    {{IDC_EMAILNOTIFY}, "EmailNotify", WSTR("Email Notification")},
    {{IDC_RECTOUTMODE}, "RectOutMode", WSTR("Rect Out Mode Control")},
    {{IDC_DRIVERVERSION}, "VersionInfo", WSTR("Version...")},
};

const CtrlRowDef kVersionInfo[] = {
    {{IDD_VERSION}, "Dlg_VersionInfo", WSTR("Version")},
    {{-1}, "Version_Driver", WSTR("Version")},
    {{-1}, "Version_Core", WSTR("")},
    {{-1}, "Version_Sub", WSTR("")},
    {{-1}, "Version_ZPD", WSTR("")},
    {{-1}, "Copyright1", WSTR("")},
    {{-1}, "Copyright2", WSTR("")},
    {{-1}, "Copyright3", WSTR("")},
    {{-1}, "DriverInfo", WSTR("")},
    {{IDC_VERSIONINFO_CLOSE}, "VersionInfo_Close", WSTR("Close")},
};

// Version_Core, Version_Sub, Version_ZPD and DriverInfo are keys of kVersionInfo as well, but the
// first three have texts here and are empty there. The table stands last in g_CtrlTableDefs, apart
// from kVersionInfo, and the position there has to follow the table ids.
const CtrlRowDef kVersion[] = {
    {{IDD_VERSIONPAGE}, "Prop_Version", WSTR("Version")},
    {{-1}, "Version", WSTR("Version")},
    {{-1}, "Version_Core", WSTR("Core Module")},
    {{-1}, "Version_Sub", WSTR("Sub Module")},
    {{-1}, "Version_ZPD", WSTR("Description Files")},
    {{-1}, "DriverInfo", WSTR("")},
};

// DepartmentPasswordRange is a finished text, "[0002...9999]", and not a pattern like CopiesRange,
// so a change of the accepted numbers has to be written in by hand. UserAuthentication is a key of
// kBasic too, with another text and no control id, and DepartmentPassword has the text "Access
// Number" here but "Password" in two other tables.
const CtrlRowDef kInitialize[] = {
    {{IDD_INITIALIZEPAGE}, "Prop_Initialize", WSTR("Initialize")},
    {{IDC_USERAUTHENTICATION}, "UserAuthentication", WSTR("Attestation")},
    {{IDC_USERAUTHENTICATIONSETTING}, "UserAuthenticationSetting", WSTR("User Attestation Setting...")},
    {{IDC_ACCOUNTTRACK}, "AccountTrack", WSTR("Department Administration")},
    {{IDC_ACCOUNTTRACKSETTING}, "AccountTrackSetting", WSTR("Department Administrator Setting...")},
    {{IDC_DEPARTMENTPASSWORD}, "DepartmentPassword", WSTR("Access Number")},
    {{IDC_DEPARTMENTPASSWORDRANGE}, "DepartmentPasswordRange", WSTR("[0002...9999]")},
    {{IDC_EMAILNOTIFY}, "EmailNotify", WSTR("Email Notification")},
    {{IDC_EMAILNOTIFICATIONSETTING}, "EmailNotificationSetting", WSTR("Email Notification Setting...")},
    {{IDC_DRIVERVERSION}, "DriverVersion", WSTR("Driver Version")},
};

// The password row goes with IDC_SECPASSWORD, an id that kUserSetting uses for the password of the
// secret print and kAccountTrackSetting for the department's. The dialogs are separate windows, so
// the shared id causes no clash, but the three rows have to be edited one by one.
const CtrlRowDef kUserAuthSetting[] = {
    {{IDD_ATTESTATIONSETTING}, "Dlg_UserAuthenticationSetting", WSTR("Attestation Setting")},
    {{IDC_PUBLICUSER}, "PublicUser", WSTR("Public User")},
    {{IDC_RECIPIENTUSER}, "RecipientUser", WSTR("Record User")},
    {{IDC_RECIPIENTUSERNAME}, "RecipientUserName", WSTR("User Name")},
    {{IDC_SECPASSWORD}, "RecipientPassword", WSTR("Password")},
};

// DepartmentName and DepartmentPassword are also keys of kAuthentication, where the password has
// the control id IDC_PASSWORD_LABEL. Texts under equal keys in different tables are independent
// defaults.
const CtrlRowDef kAccountTrackSetting[] = {
    {{IDD_DEPARTMENTSETTING}, "Dlg_AccountTrackSetting", WSTR("Department Setting")},
    {{IDC_DEPARTMENTNAME_LABEL}, "DepartmentName", WSTR("Department Name")},
    {{IDC_SECPASSWORD}, "DepartmentPassword", WSTR("Password")},
};

// A caption and one label. The button in kInitialize that goes by EmailNotificationSetting has its
// own text, so the words on the button and in the title are changed separately.
const CtrlRowDef kEmailAddress[] = {
    {{IDD_EMAILSETTING}, "Dlg_EmailAddressSetting", WSTR("Email Setting")},
    {{IDC_EMAILADDRESS_LABEL}, "EmailAddress", WSTR("Email Address")},
};

// The last six rows name device options and have no control id, so they are read by key, for
// example OpStacker. MediaTypeInfo is a key of kPaperSourceTray too, with a shorter text there;
// look in the table that belongs to the dialog.
const CtrlRowDef kConfigure[] = {
    {{IDD_CONFIGUREPAGE}, "Prop_Configure", WSTR("Configure")},
    {{IDC_DEVICE_OPTION}, "DeviceOption", WSTR("Device Options")},
    {{IDC_SETTING}, "OptionSetting", WSTR("Setting")},
    {{IDC_MEDIA_TYPE_INFO}, "MediaTypeInfo", WSTR("Media Type Information")},
    {{IDC_MEDIA_TYPE_SETTING}, "MediaTypeInfoSetting", WSTR("Paper Source Setting...")},
    {{IDC_REFRESH_OPTION}, "RefreshOption", WSTR("Refresh")},
    {{IDC_ACQUISITION_SETTING}, "AcquisitionSetting", WSTR("Acquisition Setting...")},
    {{IDC_ENCRYPTION_KEY}, "EncryptionKey", WSTR("Encryption Key")},
    {{IDC_QUORIDECK}, "Quorideck", WSTR("Quorideck")},
    {{IDC_START_UP_E}, "StartUp", WSTR("Start Up")},
    {{-1}, "OpStacker", WSTR("Stacker")},
    {{-1}, "OpStaplerUnit", WSTR("Stapler Unit")},
    {{-1}, "OpPerfectBinder", WSTR("Perfect Binder")},
    {{-1}, "OpCoverSheetUnit", WSTR("Cover Sheet Unit")},
    {{-1}, "OpTrimmerUnit", WSTR("Trimmer Unit")},
    {{-1}, "OpMultiFoldUnit", WSTR("Multi Fold Unit")},
};

// The seven MediaTypeList_ rows at the end have the keys and default texts of g_TrayColumnDefs, in
// the same order. MediaTypeList and MediaTypeListSetting near the top are controls despite the
// similar names. Some words appear twice with different texts, such as "Paper Weight" for
// MediaWeight and "Basis Weight" for the column.
const CtrlRowDef kPaperSourceTray[] = {
    {{IDD_PAPERSOURCESETTING}, "Dlg_PaperSourceTraySetting", WSTR("Paper Source Setting")},
    {{IDC_TRAY_LIST}, "MediaTypeList", WSTR("Paper Source")},
    {{IDC_TRAY_SETTINGS_LIST}, "MediaTypeListSetting", WSTR("Setting...")},
    // Texts of the device module's media-type dialogs, which read this
    // section with control ids of their own.
    {{-1}, "MediaTypeInfo", WSTR("Media Type Info")},
    {{-1}, "PaperSize", WSTR("Paper Size")},
    {{-1}, "PaperDirection", WSTR("Paper Direction")},
    {{-1}, "MediaType", WSTR("Media Type")},
    {{-1}, "MediaWeight", WSTR("Paper Weight")},
    {{-1}, "MediaColor", WSTR("Paper Color")},
    {{-1}, "MediaPrePunched", WSTR("Pre-punched")},
    {{-1}, "MediaTypeList_Tray", WSTR("Paper Source")},
    {{-1}, "MediaTypeList_Size", WSTR("Size")},
    {{-1}, "MediaTypeList_Orient", WSTR("Direction")},
    {{-1}, "MediaTypeList_Type", WSTR("Media Type")},
    {{-1}, "MediaTypeList_Weight", WSTR("Basis Weight")},
    {{-1}, "MediaTypeList_Color", WSTR("Paper Color")},
    {{-1}, "MediaTypeList_Hole", WSTR("Pre-punched")},
};

// As in the other tables, what a row shows is decided by its key and text, and the id beside it
// says which control gets it. Printer port and printer name have separate rows, since the
// destination can be given by either.
const CtrlRowDef kAcquisition[] = {
    {{IDD_ACQUISITIONSETTING}, "Dlg_AcquisitionSetting", WSTR("Acquisition Setting")},
    {{IDC_AUTOACQUISITION}, "AutoAcquisition", WSTR("Auto Acquisition")},
    {{IDC_DESTPRINTERPORT}, "DestCustomize", WSTR("Specify the Destination")},
    {{IDC_CUSTOMACQUISITION}, "DestPrinterPort", WSTR("Printer Port")},
    {{IDC_DEVICE_SPECIFIED_BY_IP}, "DestPrinterName", WSTR("Printer Name or IP Address")},
};

// The text for IDC_SETTING_OF_FIRST_SHEET_SUCCEEDED_TO_ has 46 characters, one short of the limit
// of a row. EMFSpool, DisplayConstMsg, UseServerForm, VerifyAuthentic and PopupAuthenticDlg are
// switch keywords in the index too; FirstSheetAll and HardSecurityMode aren't, so a lookup of
// their options there finds nothing.
const CtrlRowDef kSettings[] = {
    {{IDD_SETTINGPAGE}, "Prop_Settings", WSTR("Setting")},
    {{IDC_USE_EMF_SPOOLING}, "EMFSpool", WSTR("Use EMF Spooling")},
    {{IDC_DISPLAY_CONSTRAINT_MESSAGE}, "DisplayConstMsg", WSTR("Display Constraint Message")},
    {{IDC_USE_PRINT_SERVER_PROPERTIES_FORM}, "UseServerForm", WSTR("Use Print Server Properties Form")},
    {{IDC_SETTING_OF_FIRST_SHEET_SUCCEEDED_TO_}, "FirstSheetAll", WSTR("Setting of First Sheet Succeeded to All Sheets")},
    {{IDC_HARDENING_SECURITY_MODE}, "HardSecurityMode", WSTR("Hardening Security Mode")},
    {{IDC_VERIFIED_ATTESTATION_BEFORE_PRINT}, "VerifyAuthentic", WSTR("Verified Attestation before Print")},
    {{IDC_POPUP_ATTESTATION_DIALOG_IN_PRINT}, "PopupAuthenticDlg", WSTR("Popup Attestation Dialog in Print")},
    {{IDC_CUSTOM_PAPER_SETTING}, "SetCustomPaper", WSTR("Custom Paper Setting...")},
};

// Paper_Unit is both the key of the unit label and a switch keyword in g_OptIndexDefs, like
// BindShift_Unit and ImgShiftMFP_Unit. The add and delete buttons have keys with the prefix
// "Paper_", so they don't meet the equal words in other tables.
const CtrlRowDef kCustomPaper[] = {
    {{IDD_CUSTOMPAPERSETTING}, "Dlg_CustomPaper", WSTR("Custom Paper Setting")},
    {{IDC_CUSTOM_PAPER_LIST}, "CustomPaperList", WSTR("Custom Paper List")},
    {{IDC_ADD}, "Paper_Add", WSTR("Add")},
    {{IDC_DELETE}, "Paper_Del", WSTR("Delete")},
    {{IDC_SETTING_GROUP}, "Paper_Setting", WSTR("Setting")},
    {{IDC_NAME}, "Paper_Name", WSTR("Name")},
    {{IDC_SETTING_WIDTH_LABEL}, "Paper_Width", WSTR("Width")},
    {{IDC_SETTING_LENGTH_LABEL}, "Paper_Length", WSTR("Length")},
    {{IDC_UNIT}, "Paper_Unit", WSTR("Unit")},
    {{IDC_MM}, "Paper_MM", WSTR("mm")},
    {{IDC_INCH}, "Paper_Inch", WSTR("inch")},
};

} // namespace

// Entry i belongs to the table id i made from ctrltextlist.h, so the order here must be the order
// of that list; two entries exchanged would still compile and give two dialogs each other's texts.
// Too many entries are a compile error, but too few just leave zeroed ones at the end. A new table
// needs its line in the list and its entry here at the same position. HeaderFooter and
// CopyProtectEdit have two entries each, one per template.
const CtrlTableDef g_CtrlTableDefs[CTRLTEXT_COUNT] = {
    {ROWS(kCommon)},           {ROWS(kSaveEasySet)},      {ROWS(kEditEasySet)},     {ROWS(kEasySetOpt)},
    {ROWS(kImportEasySet)},    {ROWS(kExportEasySet)},    {ROWS(kBasic)},           {ROWS(kUserPaper)},
    {ROWS(kMediaTypeAuto)},    {ROWS(kMediaType)},        {ROWS(kUserSetting)},     {ROWS(kAuthentication)},
    {ROWS(kAuthServer)},       {ROWS(kInterimAuth)},      {ROWS(kLayout)},          {ROWS(kCtNupStyle)},
    {ROWS(kBookletStyle)},     {ROWS(kBindShift)},        {ROWS(kImgShiftMFP)},     {ROWS(kPrintPosition)},
    {ROWS(kFinishing)},        {ROWS(kPerfectBinding)},   {ROWS(kTabImageShift)},   {ROWS(kCoverPage)},
    {ROWS(kPerPage)},          {ROWS(kPerPageListName)},  {ROWS(kPerPagePunch)},    {ROWS(kPerPageStaple)},
    {ROWS(kTabPaper)},         {ROWS(kTabText)},          {ROWS(kWatermarksForms)}, {ROWS(kHeaderFooter)},
    {ROWS(kHeaderFooter2)},    {ROWS(kHeaderFooterEdit)}, {ROWS(kNumberingEdit)},   {ROWS(kCopyProtect)},
    {ROWS(kCopyProtectEdit)},  {ROWS(kCopyProtectEdit2)}, {ROWS(kCreateOvlForm)},   {ROWS(kImportOvlForm)},
    {ROWS(kManageOvlForm)},    {ROWS(kOverlayInfo)},      {ROWS(kWatermark)},       {ROWS(kDateTimeFormat)},
    {ROWS(kDateTimePageEdit)}, {ROWS(kCtCpeCpColor)},       {ROWS(kCtCpeSsColor)},      {ROWS(kDistributionNum)},
    {ROWS(kQuality)},          {ROWS(kColorAdjust)},      {ROWS(kColAdjFrame)},     {ROWS(kColAdjMatching)},
    {ROWS(kColAdjBalance)},    {ROWS(kColAdjIccProf)},    {ROWS(kColAdjOther)},     {ROWS(kColAdjEach)},
    {ROWS(kColorAdjustT1)},    {ROWS(kIcm)},              {ROWS(kCtColorSetting)},    {ROWS(kManageProfile)},
    {ROWS(kFontSetting)},      {ROWS(kOther)},            {ROWS(kVersionInfo)},     {ROWS(kInitialize)},
    {ROWS(kUserAuthSetting)},  {ROWS(kAccountTrackSetting)}, {ROWS(kEmailAddress)}, {ROWS(kConfigure)},
    {ROWS(kPaperSourceTray)},  {ROWS(kAcquisition)},      {ROWS(kSettings)},        {ROWS(kCustomPaper)},
    {ROWS(kVersion)},
};

// ---- option lists -------------------------------------------------------------

namespace {

// Makes one option row from keyword, id and English name and leaves the last two values 0. WSTR is
// applied inside the macro, so callers pass a plain literal. The single-letter names are undefined
// after the lists, as they would replace any later identifier of that name.
#define O(k, id, n) {k, id, WSTR(n), 0, 0}
// Like O, but sets the fourth value, which marks a stamp or pattern kept in the device. The lists
// made with it are built with rows of 146 bytes, the size that has a byte for this flag. In the
// profile rows the same position means "keep out of the lists" instead.
#define OD(k, id, n, dev) {k, id, WSTR(n), dev, 0}

// Ids count from 1, and the keyword has two digits: Server07 goes with 7. None of these arrays
// contains the closing row; the room for it is added in g_OptListDefs.
const OptRowDef kServerSetting[] = {
    O("Server01", 1, "Server 1"),   O("Server02", 2, "Server 2"),   O("Server03", 3, "Server 3"),
    O("Server04", 4, "Server 4"),   O("Server05", 5, "Server 5"),   O("Server06", 6, "Server 6"),
    O("Server07", 7, "Server 7"),   O("Server08", 8, "Server 8"),   O("Server09", 9, "Server 9"),
    O("Server10", 10, "Server 10"), O("Server11", 11, "Server 11"), O("Server12", 12, "Server 12"),
    O("Server13", 13, "Server 13"), O("Server14", 14, "Server 14"), O("Server15", 15, "Server 15"),
    O("Server16", 16, "Server 16"), O("Server17", 17, "Server 17"), O("Server18", 18, "Server 18"),
    O("Server19", 19, "Server 19"), O("Server20", 20, "Server 20"),
};
// The ids skip 6: 16 pages is 5 and the first poster row is 7. Take the id from the row and never
// from its position, as the sixth row has the id 7.
const OptRowDef kNup[] = {
    O("2up", 1, "2 Pages"),  O("4up", 2, "4 Pages"), O("6up", 3, "6 Pages"), O("9up", 4, "9 Pages"),
    O("16up", 5, "16 Pages"), O("2x2", 7, "2 x 2 Poster"), O("3x3", 8, "3 x 3 Poster"), O("4x4", 9, "4 x 4 Poster"),
};
// The rows of kNup without the posters, under the same ids. A stored value thus keeps its meaning
// when the page offers this list in place of the full one.
const OptRowDef kNupNoPoster[] = {
    O("2up", 1, "2 Pages"), O("4up", 2, "4 Pages"), O("6up", 3, "6 Pages"), O("9up", 4, "9 Pages"),
    O("16up", 5, "16 Pages"),
};
// Leaves out 2 pages as well, so the first row here is 4 pages with id 2. Two entries of
// g_OptListDefs start from this array; each becomes a list of its own, so a change to one at run
// time doesn't reach the other.
const OptRowDef kNupFrom4up[] = {
    O("4up", 2, "4 Pages"), O("6up", 3, "6 Pages"), O("9up", 4, "9 Pages"), O("16up", 5, "16 Pages"),
};
// All eight page orders under one numbering. The three lists below share these rows out: 0 and 1
// for two pages in portrait, 2 and 3 for two pages in landscape, 4 to 7 for four pages and more.
// Change a name or id here and in the partial list together.
const OptRowDef kNupStyle[] = {
    O("LeftToRight", 0, "Left to Right"),          O("RightToLeft", 1, "Right to Left"),
    O("TopToBottom", 2, "Top to Bottom"),          O("BottomToTop", 3, "Bottom to Top"),
    O("UpperLeft_Rows", 4, "Right, then Down"),    O("UpperLeft_Colum", 5, "Down, then Right"),
    O("UpperRight_Rows", 6, "Left, then Down"),    O("UpperRight_Colum", 7, "Down, then Left"),
};
// The two orders for two pages side by side, with the keywords and ids they have in kNupStyle.
const OptRowDef kOrder2upPort[] = {O("LeftToRight", 0, "Left to Right"), O("RightToLeft", 1, "Right to Left")};
// Starts at id 2, not 0, because it continues the numbering of kNupStyle. A value of 0 or 1 kept
// from portrait isn't found in this list, so a change of orientation needs a new choice.
const OptRowDef kOrder2upLand[] = {O("TopToBottom", 2, "Top to Bottom"), O("BottomToTop", 3, "Bottom to Top")};
// The names give both directions in order: UpperLeft_Rows, id 4, fills a row to the right and then
// goes down, UpperLeft_Colum, id 5, fills a column first. These four ids don't occur in the lists
// for two pages.
const OptRowDef kOrderMulti[] = {
    O("UpperLeft_Rows", 4, "Right, then Down"), O("UpperLeft_Colum", 5, "Down, then Right"),
    O("UpperRight_Rows", 6, "Left, then Down"), O("UpperRight_Colum", 7, "Down, then Left"),
};
// The ids count from 1, with booklet as the third print type beside one-sided and two-sided. Zero
// is no choice of this list.
const OptRowDef kDoubleSides[] = {O("Simplex", 1, "1-sided"), O("Duplex", 2, "2-sided"), O("Booklet", 3, "Booklet")};
// Portrait has the ids 0, 1, 6 and 7; the missing 2 to 5 are the landscape edges in the next list.
// Together the two lists use each number from 0 to 7 once, so an id alone tells both the edge and
// the orientation.
const OptRowDef kBindingPrnPort[] = {
    O("LongEdgeLeft", 0, "Long Edge (Left)"), O("LongEdgeRight", 1, "Long Edge (Right)"),
    O("ShortEdgeTop", 6, "Short Edge (Top)"), O("ShortEdgeBottom", 7, "Short Edge (Bottom)"),
};
// Here the long edge is at the top or bottom and the short edge at the sides, the reverse of
// portrait. That is why the same physical edge has another id in each list: the top is 6 in
// portrait and 2 in landscape.
const OptRowDef kBindingPrnLand[] = {
    O("LongEdgeTop", 2, "Long Edge (Top)"),    O("LongEdgeBottom", 3, "Long Edge (Bottom)"),
    O("ShortEdgeLeft", 4, "Short Edge (Left)"), O("ShortEdgeRight", 5, "Short Edge (Right)"),
};
// These ids begin at 14 and so stay clear of 0 to 7 in the two lists above. The index offers this
// list for the keyword BindingEdge. There is no row for the bottom.
const OptRowDef kBindingMfp[] = {
    O("AutoBinding", 14, "Auto"), O("LeftBinding", 15, "Left"), O("RightBinding", 16, "Right"),
    O("TopBinding", 17, "Top"),
};
// The keyword BorderLine itself is a switch in the index; these two rows are the kinds of line and
// are listed under BorderLine_op.
const OptRowDef kBorderLine[] = {O("BorderLine_Frame", 1, "Frame"), O("BorderLine_Line", 2, "Line")};
// The two booklet lists share one numbering, 1 and 2 for portrait and 3 and 4 for landscape, so
// the ids of one never match a row of the other.
const OptRowDef kBookletPort[] = {O("BookletLeft", 1, "Left Opening"), O("BookletRight", 2, "Right Opening")};
const OptRowDef kBookletLand[] = {O("BookletTop", 3, "Top Opening"), O("BookletBottom", 4, "Bottom Opening")};
// The ids follow the list and not the number of printed sides: front alone is 2, both sides 3 and
// back alone 4. A test for "printed at all" is therefore "greater than 1".
const OptRowDef kPBCoverMode[] = {
    O("Cover_Blank", 1, "Blank Cover"), O("Cover_Print_1", 2, "Print on Front"),
    O("Cover_Print_2", 3, "Print on Both Sides"), O("Cover_Print_3", 4, "Print on Back"),
};
// Paper trays are 1 to 8, the inserters 9 to 13 and the binder's own tray 14. Inserter n has the
// id 8 + n, so inserter 3 is 11.
const OptRowDef kPBCoverTray[] = {
    O("Cover_Tray_1", 1, "Tray 1"),       O("Cover_Tray_2", 2, "Tray 2"),       O("Cover_Tray_3", 3, "Tray 3"),
    O("Cover_Tray_4", 4, "Tray 4"),       O("Cover_Tray_5", 5, "Tray 5"),       O("Cover_Tray_6", 6, "Tray 6"),
    O("Cover_Tray_7", 7, "Tray 7"),       O("Cover_Tray_8", 8, "Tray 8"),       O("Cover_Tray_PI1", 9, "Inserter 1"),
    O("Cover_Tray_PI2", 10, "Inserter 2"), O("Cover_Tray_PI3", 11, "Inserter 3"), O("Cover_Tray_PI4", 12, "Inserter 4"),
    O("Cover_Tray_PI5", 13, "Inserter 5"), O("Cover_Tray_PB", 14, "Perfect Binder Tray"),
};
// The covers the driver prints have the ids 1 to 3, those left to the device 4 and 5 in the list
// below. Both lists call a row "Blank", yet one is 1 and the other 4, so compare ids or keywords
// and not the names.
const OptRowDef kFCoverDriver[] = {
    O("Blank_FCover", 1, "Blank"), O("Print_S_FCover", 2, "Print (1-sided)"), O("Print_D_FCover", 3, "Print (2-sided)"),
};
// The keywords end in "_PJL" and the ids go on from the driver's list. The index names the
// driver's list for FrontCover_op, so a value of 4 or 5 isn't found by way of that entry.
const OptRowDef kFCoverDevice[] = {O("Blank_FCover_PJL", 4, "Blank"), O("Print_FCover_PJL", 5, "Print")};
// Numbered like the front cover's rows, 1 to 3, with BCover in the keywords. The id alone doesn't
// say which cover is meant.
const OptRowDef kBCoverDriver[] = {
    O("Blank_BCover", 1, "Blank"), O("Print_S_BCover", 2, "Print (1-sided)"), O("Print_D_BCover", 3, "Print (2-sided)"),
};
const OptRowDef kBCoverDevice[] = {O("Blank_BCover_PJL", 4, "Blank"), O("Print_BCover_PJL", 5, "Print")};
const OptRowDef kSeparatePage[] = {O("Blank_SeparatePage", 1, "Blank"), O("Print_SeparatePage", 2, "Print")};
// Ten lists under the ids 1 to 10, with the number in the keyword as well. Unlike the server rows
// the keyword has no leading zero, so PerPageList10 sorts before PerPageList2 when compared as
// text.
const OptRowDef kPerPageSetting[] = {
    O("PerPageList1", 1, "List 1"), O("PerPageList2", 2, "List 2"), O("PerPageList3", 3, "List 3"),
    O("PerPageList4", 4, "List 4"), O("PerPageList5", 5, "List 5"), O("PerPageList6", 6, "List 6"),
    O("PerPageList7", 7, "List 7"), O("PerPageList8", 8, "List 8"), O("PerPageList9", 9, "List 9"),
    O("PerPageList10", 10, "List 10"),
};
// Uses 0 and 1 like a switch, but the keywords are PPSStapling_OFF and PPSStapling_ON, which
// differ from the pattern of keyword plus OFF or ON used for the switches of the index.
const OptRowDef kPplStapleEnd[] = {O("PPSStapling_OFF", 0, "Off"), O("PPSStapling_ON", 1, "On")};
// "Same as Body" comes first in the list but has the id 255, outside the run of 0 and 1. A test
// for "not zero" would therefore take it for punching switched on.
const OptRowDef kPplHolePunch[] = {
    O("PPSHolePunchSameAsBody", 255, "Same as Body"), O("PPSHolePunch_OFF", 0, "Off"), O("PPSHolePunch_ON", 1, "On"),
};
const OptRowDef kPplTabPaper[] = {O("PPSTabNotUse", 0, "Off"), O("PPSTabUse", 1, "On")};
// The id is the number of tabs itself, so it can be used in arithmetic. It starts at 2 in row 0,
// which makes the row for n tabs row n - 2: five tabs are row 3. The upper end, 15, is also the
// last row of kPPTabPosition, and the two have to grow together.
const OptRowDef kTabNumofTab[] = {
    O("TabNumber2", 2, "2"),   O("TabNumber3", 3, "3"),   O("TabNumber4", 4, "4"),   O("TabNumber5", 5, "5"),
    O("TabNumber6", 6, "6"),   O("TabNumber7", 7, "7"),   O("TabNumber8", 8, "8"),   O("TabNumber9", 9, "9"),
    O("TabNumber10", 10, "10"), O("TabNumber11", 11, "11"), O("TabNumber12", 12, "12"), O("TabNumber13", 13, "13"),
    O("TabNumber14", 14, "14"), O("TabNumber15", 15, "15"),
};
// The "continue" row and a row for each of the 15 tabs a tab paper may
// have; the Per Page Setting dialog names them by the list's number of tabs.
const OptRowDef kPPTabPosition[] = {
    O("TabContinue", 0, "Auto"),    O("TabPosition_1", 1, "1"),     O("TabPosition_2", 2, "2"),
    O("TabPosition_3", 3, "3"),     O("TabPosition_4", 4, "4"),     O("TabPosition_5", 5, "5"),
    O("TabPosition_6", 6, "6"),     O("TabPosition_7", 7, "7"),     O("TabPosition_8", 8, "8"),
    O("TabPosition_9", 9, "9"),     O("TabPosition_10", 10, "10"),  O("TabPosition_11", 11, "11"),
    O("TabPosition_12", 12, "12"),  O("TabPosition_13", 13, "13"),  O("TabPosition_14", 14, "14"),
    O("TabPosition_15", 15, "15"),
};
// The vertical direction is the third value of one option and not a flag beside normal and
// flipped, so the three exclude each other.
const OptRowDef kTabTextOrient[] = {O("TabNormal", 0, "Normal"), O("TabFlipped", 1, "Flipped"), O("Tabvertical", 2, "Vertical")};
const OptRowDef kTabTextPosV[] = {O("TabTop", 0, "Top"), O("TabCenterV", 1, "Middle"), O("TabBottom", 2, "Bottom")};
const OptRowDef kTabTextPosH[] = {O("TabLeft", 0, "Left"), O("TabCenterH", 1, "Center"), O("TabRight", 2, "Right")};
// Bold is 1 and italic 2 here, and bold italic 3 is their sum. kWmStyle numbers the same four
// styles differently, from 1 and with italic before bold, so a value can't be passed from one to
// the other.
const OptRowDef kTabTextFontStyle[] = {
    O("TabTextRegular", 0, "Regular"), O("TabTextBold", 1, "Bold"), O("TabTextItalic", 2, "Italic"),
    O("TabTextBoldItalic", 3, "Bold Italic"),
};
// Two entries of g_OptListDefs are built from this array, so the defaults of both come from these
// rows while each list has its own storage. Ids run from 1 to 20, and the keyword has two digits.
const OptRowDef kHfeSelectDev[] = {
    O("HFE_Device01", 1, "Device Setting 1"),   O("HFE_Device02", 2, "Device Setting 2"),
    O("HFE_Device03", 3, "Device Setting 3"),   O("HFE_Device04", 4, "Device Setting 4"),
    O("HFE_Device05", 5, "Device Setting 5"),   O("HFE_Device06", 6, "Device Setting 6"),
    O("HFE_Device07", 7, "Device Setting 7"),   O("HFE_Device08", 8, "Device Setting 8"),
    O("HFE_Device09", 9, "Device Setting 9"),   O("HFE_Device10", 10, "Device Setting 10"),
    O("HFE_Device11", 11, "Device Setting 11"), O("HFE_Device12", 12, "Device Setting 12"),
    O("HFE_Device13", 13, "Device Setting 13"), O("HFE_Device14", 14, "Device Setting 14"),
    O("HFE_Device15", 15, "Device Setting 15"), O("HFE_Device16", 16, "Device Setting 16"),
    O("HFE_Device17", 17, "Device Setting 17"), O("HFE_Device18", 18, "Device Setting 18"),
    O("HFE_Device19", 19, "Device Setting 19"), O("HFE_Device20", 20, "Device Setting 20"),
};
// First page only is 1 here. In kOvlPages the first page is 3 and in kDpeDtPagetoPrint 2, so "1"
// as a page choice is meaningful only with its list.
const OptRowDef kHfePagetoPrint[] = {O("HFE_AllPages", 0, "All Pages"), O("HFE_FirstPage", 1, "First Page Only")};
// The header/footer colours are the record's colour codes (1 black, 2 red,
// 4 blue), which the job turns into its colour words.
const OptRowDef kHfeTextColor[] = {O("HFE_Black", 1, "Black"), O("HFE_Red", 2, "Red"), O("HFE_Blue", 4, "Blue")};
// The ids start at 2, and even comes before odd: even pages are 4, odd pages 5. Don't derive them
// from the page number's remainder.
const OptRowDef kOvlPages[] = {
    O("Ovl_AllPage", 2, "All Pages"), O("Ovl_FirstPage", 3, "First Page"), O("Ovl_EvenPage", 4, "Even Pages"),
    O("Ovl_OddPage", 5, "Odd Pages"),
};
// Behind the document is 0 and in front 1. The placement lists of the copy-protect dialog,
// kCpeCpPlacement and kCpeSsPlacement, have it the other way round, with 0 in front.
const OptRowDef kOvlPlacement[] = {O("Ovl_Back", 0, "Behind Document"), O("Ovl_Front", 1, "In Front of Document")};
// The rows are in the order shown, not in the order of the ids: bold stands second with id 3,
// italic third with id 2. The built-in watermarks use these numbers, so style 3 in g_WmkDefaults
// is bold.
const OptRowDef kWmStyle[] = {
    O("WM_Style_R", 1, "Regular"), O("WM_Style_B", 3, "Bold"), O("WM_Style_I", 2, "Italic"),
    O("WM_Style_BI", 4, "Bold Italic"),
};
// A watermark's colour is its COLORREF (0x00BBGGRR).
const OptRowDef kWmColor[] = {
    O("WM_Color_Black", 0, "Black"), O("WM_Color_Red", 0x0000FF, "Red"), O("WM_Color_Green", 0x00FF00, "Green"),
    O("WM_Color_Blue", 0xFF0000, "Blue"),
};
// "None" is 1, so a frame value of 0 matches no row. The last value of each row in g_WmkDefaults
// is one of these ids: 2 gives the first built-in watermark its circle.
const OptRowDef kWmBox[] = {O("WM_NoBox", 1, "None"), O("WM_Circle", 2, "Circle"), O("WM_Square", 3, "Square")};
// Stamp is 0 and watermark 1, the same numbering as kNmeType. The two lists belong to different
// dialogs and have their own keywords.
const OptRowDef kHfType[] = {O("Type_Stamp", 0, "Stamp"), O("Type_WM", 1, "Watermark")};
const OptRowDef kHfPagetoPrint[] = {O("NumAllPages", 0, "All Pages"), O("1stPageOnly", 1, "First Page Only")};
// Colours are plain positions here, 0 black, 1 red, 2 blue. kHfeTextColor has 1, 2 and 4 for the
// same three, so red in one list is not red in the other.
const OptRowDef kHfColor[] = {
    O("NumberingColor_Black", 0, "Black"), O("NumberingColor_Red", 1, "Red"), O("NumberingColor_Blue", 2, "Blue"),
};
// The date stamp's pages count from 1 (the record's default is "All
// Pages"; the job prints the front cover only for 2).
const OptRowDef kHfDatePagetoPrint[] = {O("DateAllPages", 1, "All Pages"), O("DateFCoverOnly", 2, "Front Cover Only")};
// Counts from 0, unlike the date stamp's list just above, where "All Pages" is 1. The rows that
// leave out covers name what is skipped and not what is printed.
const OptRowDef kHfPrintPage[] = {
    O("PageAllPages", 0, "All Pages"), O("PageNotFCover", 1, "Except Front Cover"),
    O("PageNotFBCover", 2, "Except Front and Back Covers"),
};
// Keywords begin with "NME_" for the numbering dialog; ids and names are those of kHfType. A row
// added to one list doesn't appear in the other.
const OptRowDef kNmeType[] = {O("NME_Type_Stamp", 0, "Stamp"), O("NME_Type_WM", 1, "Watermark")};
const OptRowDef kNmePagetoPrint[] = {O("NME_PTP_AllPages", 0, "All Pages"), O("NME_PTP_1stPageOnly", 1, "First Page Only")};
const OptRowDef kNmeColor[] = {O("NME_Color_Black", 0, "Black"), O("NME_Color_Red", 1, "Red"), O("NME_Color_Blue", 2, "Blue")};
// The fixed stamps are numbered as the device numbers them (the string list
// of the copy-protect dialog): 2 COPY, 3 INVALID, 4 INTERNAL USE ONLY, 5
// CONFIDENTIAL.
const OptRowDef kCpFixedStamp[] = {
    O("CP_Fixed_Copy", 2, "COPY"), O("CP_Fixed_Confidential", 5, "CONFIDENTIAL"), O("CP_Fixed_Invalid", 3, "INVALID"),
    O("CP_Fixed_InternalUse", 4, "INTERNAL USE ONLY"),
};
// These rows stand for stamps registered beforehand, so the names are mere places: the user sees
// "Registered Stamp 1" until another name is set. The ids count from 1.
const OptRowDef kCpRecordStamp[] = {
    O("CP_Record_1", 1, "Registered Stamp 1"), O("CP_Record_2", 2, "Registered Stamp 2"),
    O("CP_Record_3", 3, "Registered Stamp 3"),
};
// The three orders of a date without a word on separators. kDateFormat is the other dialog's list,
// with complete formats and ids of its own; 1 is month first in both, but 2 is not the same.
const OptRowDef kCpDate[] = {O("CP_Date_YMD", 0, "Year/Month/Day"), O("CP_Date_MDY", 1, "Month/Day/Year"), O("CP_Date_DMY", 2, "Day/Month/Year")};
// Zero is the 24-hour clock. The time formats of the newer dialog, in kTimeFormat, start at 1, so
// a value of 1 means 12 hours here and "H:MM" there.
const OptRowDef kCpTime[] = {O("CP_Time_24", 0, "24 Hours"), O("CP_Time_12", 1, "12 Hours")};
// The ids 1, 6 and 7 are those of black, magenta and cyan in the seven-colour list kDpeDtColor;
// the ones in between are not offered for this pattern.
const OptRowDef kCpColor[] = {O("CP_Black", 1, "Black"), O("CP_Magenta", 6, "Magenta"), O("CP_Cyan", 7, "Cyan")};
// The record's pattern is 0 (float) or 1 (white-out); its sizes are 0, 1
// and 3; its angles 0 (+45 degrees), 1 (0 degrees) and 2 (-45 degrees).
const OptRowDef kCpPattern[] = {O("CP_Pattern1", 0, "Float"), O("CP_Pattern2", 1, "White-out")};
// Large is 3 and not 2. The value 2 has no row, so code that steps from size to size must go by
// rows and not add 1 to the id.
const OptRowDef kCpPatternSize[] = {O("CP_Size_Small", 0, "Small"), O("CP_Size_Normal", 1, "Normal"), O("CP_Size_Large", 3, "Large")};
const OptRowDef kCpPatternOverWrite[] = {O("CP_OverWrite_Back", 0, "Behind Document"), O("CP_OverWrite_Front", 1, "In Front of Document")};
const OptRowDef kCpAngle[] = {
    O("CP_Angle_45", 0, "+45 Degrees"), O("CP_Angle_0", 1, "0 Degrees"), O("CP_Angle_M45", 2, "-45 Degrees"),
};
// The order shown isn't the order of the ids, which read 0, 3, 1, 4, 2 from top to bottom. "DD MMM
// YYYY" is the second row but has the id 3; taking the selected position for the id would store
// another format.
const OptRowDef kDateFormat[] = {
    O("DateFormat_YYMMDD", 0, "YY/MM/DD"),    O("DateFormat_DDMYYYY", 3, "DD MMM YYYY"),
    O("DateFormat_MDDYYYY", 1, "MMM DD, YYYY"), O("DateFormat_DDMMYY", 4, "DD/MM/YY"),
    O("DateFormat_MMDDYY", 2, "MM/DD/YY"),
};
// The ids start at 1. "H:MM" is the form without and "HH:MM" the one with two places for the hour.
const OptRowDef kTimeFormat[] = {O("TimeFormat_HMMI", 1, "H:MM"), O("TimeFormat_HHMM", 2, "HH:MM")};
const OptRowDef kDpeDtPagetoPrint[] = {
    O("DPE_DateTimeAllPages", 1, "All Pages"), O("DPE_DateTime1stPageOnly", 2, "First Page Only"),
};
// Seven colours from 1 to 7. Green, blue and yellow lie between red and magenta, which explains
// the gaps in the shorter lists that use the same codes. kDpePnColor repeats the numbering for the
// page number.
const OptRowDef kDpeDtColor[] = {
    O("DPE_DateTimeBlack", 1, "Black"),     O("DPE_DateTimeRed", 2, "Red"),         O("DPE_DateTimeGreen", 3, "Green"),
    O("DPE_DateTimeBlue", 4, "Blue"),       O("DPE_DateTimeYellow", 5, "Yellow"),   O("DPE_DateTimeMagenta", 6, "Magenta"),
    O("DPE_DateTimeCyan", 7, "Cyan"),
};
// The ids go through a grid of three by three, row by row from the top left: id = 3 x row + column
// + 1, both counted from 0. Bottom centre is row 2, column 1 and so 8. The rows must stay complete
// for that sum to hold.
const OptRowDef kDpeDtPosition[] = {
    O("DPE_DateTimeTopLeft", 1, "Top Left"),       O("DPE_DateTimeTop", 2, "Top Center"),
    O("DPE_DateTimeTopRight", 3, "Top Right"),     O("DPE_DateTimeLeft", 4, "Middle Left"),
    O("DPE_DateTimeCenter", 5, "Center"),          O("DPE_DateTimeRight", 6, "Middle Right"),
    O("DPE_DateTimeBottomLeft", 7, "Bottom Left"), O("DPE_DateTimeBottom", 8, "Bottom Center"),
    O("DPE_DateTimeBottomRight", 9, "Bottom Right"),
};
// The keyword DPE_PageNumPrintFBCover, id 1, covers both covers and DPE_PageNumPrintBCover, id 2,
// the back one alone. No row stands for the front cover alone.
const OptRowDef kDpePnPrintCover[] = {
    O("DPE_PageNumPrintFBCover", 1, "Front and Back Covers"), O("DPE_PageNumPrintBCover", 2, "Back Cover Only"),
};
const OptRowDef kDpePnColor[] = {
    O("DPE_PageNumBlack", 1, "Black"),     O("DPE_PageNumRed", 2, "Red"),         O("DPE_PageNumGreen", 3, "Green"),
    O("DPE_PageNumBlue", 4, "Blue"),       O("DPE_PageNumYellow", 5, "Yellow"),   O("DPE_PageNumMagenta", 6, "Magenta"),
    O("DPE_PageNumCyan", 7, "Cyan"),
};
// The same grid as kDpeDtPosition with keywords for the page number, so equal ids in both mean
// that date and page number are in the same place.
const OptRowDef kDpePnPosition[] = {
    O("DPE_PageNumTopLeft", 1, "Top Left"),       O("DPE_PageNumTop", 2, "Top Center"),
    O("DPE_PageNumTopRight", 3, "Top Right"),     O("DPE_PageNumLeft", 4, "Middle Left"),
    O("DPE_PageNumCenter", 5, "Center"),          O("DPE_PageNumRight", 6, "Middle Right"),
    O("DPE_PageNumBottomLeft", 7, "Bottom Left"), O("DPE_PageNumBottom", 8, "Bottom Center"),
    O("DPE_PageNumBottomRight", 9, "Bottom Right"),
};
// Black, magenta and cyan with the codes 1, 6 and 7, as in kCpColor and kCpeSsColor. The three
// lists differ in their keywords alone.
const OptRowDef kCpeCpColor[] = {O("CPE_CP_Black", 1, "Black"), O("CPE_CP_Magenta", 6, "Magenta"), O("CPE_CP_Cyan", 7, "Cyan")};
const OptRowDef kCpeSsColor[] = {O("CPE_SS_Black", 1, "Black"), O("CPE_SS_Magenta", 6, "Magenta"), O("CPE_SS_Cyan", 7, "Cyan")};
// The ids 1 to 8 occur twice, once for the fixed words and once for the settings kept in the
// machine. Only the device flag separates them: id 2 is "COPY" with flag 0 and "Machine Setting 2"
// with flag 1. A search by id must therefore compare the flag as well, or it will stop at the
// first half.
const OptRowDef kCpeString[] = {
    OD("CPE_InvalidCopy", 1, "INVALID COPY", 0),        OD("CPE_COPY", 2, "COPY", 0),
    OD("CPE_Invalid", 3, "INVALID", 0),                 OD("CPE_InternalUse", 4, "INTERNAL USE ONLY", 0),
    OD("CPE_Confidential", 5, "CONFIDENTIAL", 0),       OD("CPE_DRAFT", 6, "DRAFT", 0),
    OD("CPE_TopSecret", 7, "TOP SECRET", 0),            OD("CPE_IllegalCopy", 8, "ILLEGAL COPY", 0),
    OD("CPE_MachineSetting1", 1, "Machine Setting 1", 1), OD("CPE_MachineSetting2", 2, "Machine Setting 2", 1),
    OD("CPE_MachineSetting3", 3, "Machine Setting 3", 1), OD("CPE_MachineSetting4", 4, "Machine Setting 4", 1),
    OD("CPE_MachineSetting5", 5, "Machine Setting 5", 1), OD("CPE_MachineSetting6", 6, "Machine Setting 6", 1),
    OD("CPE_MachineSetting7", 7, "Machine Setting 7", 1), OD("CPE_MachineSetting8", 8, "Machine Setting 8", 1),
};
// Skips 2, as kCpPatternSize does: small 0, normal 1, large 3.
const OptRowDef kCpeTextSize[] = {O("CPE_TextSize_Small", 0, "Small"), O("CPE_TextSize_Normal", 1, "Normal"), O("CPE_TextSize_Large", 3, "Large")};
// The ids go down in angle, from +45 degrees at 0 through 0 degrees at 1 to -45 degrees at 2. An
// id of 0 therefore doesn't mean an angle of 0.
const OptRowDef kCpeTextAngle[] = {O("CPE_TextAngle_P45", 0, "+45 Degrees"), O("CPE_TextAngle_0", 1, "0 Degrees"), O("CPE_TextAngle_M45", 2, "-45 Degrees")};
const OptRowDef kCpeCpEffect[] = {O("CPE_CP_EmbossText", 0, "Emboss Text"), O("CPE_CP_EmbossBackground", 1, "Emboss Background")};
// In front is 0 and behind is 1. kOvlPlacement and kCpPatternOverWrite have the opposite numbers
// for the same words, so a value must not be carried from one dialog to another unchanged.
const OptRowDef kCpeCpPlacement[] = {O("CPE_CP_Front", 0, "In Front of Document"), O("CPE_CP_Back", 1, "Behind Document")};
const OptRowDef kCpeSsPlacement[] = {O("CPE_SS_Front", 0, "In Front of Document"), O("CPE_SS_Back", 1, "Behind Document")};
// All eight patterns have the device flag set, so the list has 146-byte rows even though no row
// needs telling apart by it.
const OptRowDef kCpeCpPattern[] = {
    OD("CPE_CP_Pattern1", 1, "Pattern 1", 1), OD("CPE_CP_Pattern2", 2, "Pattern 2", 1),
    OD("CPE_CP_Pattern3", 3, "Pattern 3", 1), OD("CPE_CP_Pattern4", 4, "Pattern 4", 1),
    OD("CPE_CP_Pattern5", 5, "Pattern 5", 1), OD("CPE_CP_Pattern6", 6, "Pattern 6", 1),
    OD("CPE_CP_Pattern7", 7, "Pattern 7", 1), OD("CPE_CP_Pattern8", 8, "Pattern 8", 1),
};
// The profile rows: the object keywords are "Text_", "Img_" and "Graph_"
// before the word (the simulation rows use one word for all three); the
// rows of downloaded profiles (RGB 256-265, the others 128-137) stay out
// of the lists.
#define PO(k, id, n, w) {k, id, WSTR(n), 0, 0, "Text_" w, "Img_" w, "Graph_" w}
// For the simulation rows: one word serves text, image and graphics alike, so w goes into all
// three places as it is, without a prefix.
#define PS(k, id, n, w) {k, id, WSTR(n), 0, 0, w, w, w}
// PO with the hidden value 1. All ten downloaded rows of a list are given the same word, so the
// object keywords show just that a downloaded profile is meant; which one follows from the id.
#define PDL(k, id, n, w) {k, id, WSTR(n), 1, 0, "Text_" w, "Img_" w, "Graph_" w}
// Joins the two variations: hidden like PDL and with one word for the three objects like PS.
#define PSDL(k, id, n, w) {k, id, WSTR(n), 1, 0, w, w, w}
// Downloaded profile n has the id 255 + n, so number 3 is 258. They can't start at 128 as in the
// next two lists, because 128, 129, 131 and 141 are fixed profiles here. Those fixed ids and their
// words are the ones in kRgbProfIds, and a new profile should get the same number in both places.
const OptRowDef kColAdjRgbProf[] = {
    PO("ColAdj_DeviceRGB", 0, "Device RGB", "DeviceRGB"),
    PO("ColAdj_sRGB", 1, "sRGB", "sRGB"),
    PO("ColAdj_AppleRGB", 129, "Apple RGB", "AppleRGB"),
    PO("ColAdj_AdobeRGB1998", 128, "Adobe RGB (1998)", "AdobeRGB1998"),
    PO("ColAdj_ColorMatchRGB", 131, "ColorMatch RGB", "ColorMatchRGB"),
    PO("ColAdj_BlueAdjust", 141, "Blue Adjustment", "BlueAdjust"),
    PDL("ColAdj_RGBProf_DL01", 256, "Downloaded Profile 1", "RGBProfDL"),
    PDL("ColAdj_RGBProf_DL02", 257, "Downloaded Profile 2", "RGBProfDL"),
    PDL("ColAdj_RGBProf_DL03", 258, "Downloaded Profile 3", "RGBProfDL"),
    PDL("ColAdj_RGBProf_DL04", 259, "Downloaded Profile 4", "RGBProfDL"),
    PDL("ColAdj_RGBProf_DL05", 260, "Downloaded Profile 5", "RGBProfDL"),
    PDL("ColAdj_RGBProf_DL06", 261, "Downloaded Profile 6", "RGBProfDL"),
    PDL("ColAdj_RGBProf_DL07", 262, "Downloaded Profile 7", "RGBProfDL"),
    PDL("ColAdj_RGBProf_DL08", 263, "Downloaded Profile 8", "RGBProfDL"),
    PDL("ColAdj_RGBProf_DL09", 264, "Downloaded Profile 9", "RGBProfDL"),
    PDL("ColAdj_RGBProf_DL10", 265, "Downloaded Profile 10", "RGBProfDL"),
};
// One visible row, "Auto", and ten hidden ones. Downloaded profile n has the id 127 + n, so the
// tenth is 137. Until a hidden row is made visible, the user has just the one choice.
const OptRowDef kColAdjDestProf[] = {
    PO("ColAdj_DestAuto", 0, "Auto", "DestAuto"),
    PDL("ColAdj_DestProf_DL01", 128, "Downloaded Profile 1", "DestProfDL"),
    PDL("ColAdj_DestProf_DL02", 129, "Downloaded Profile 2", "DestProfDL"),
    PDL("ColAdj_DestProf_DL03", 130, "Downloaded Profile 3", "DestProfDL"),
    PDL("ColAdj_DestProf_DL04", 131, "Downloaded Profile 4", "DestProfDL"),
    PDL("ColAdj_DestProf_DL05", 132, "Downloaded Profile 5", "DestProfDL"),
    PDL("ColAdj_DestProf_DL06", 133, "Downloaded Profile 6", "DestProfDL"),
    PDL("ColAdj_DestProf_DL07", 134, "Downloaded Profile 7", "DestProfDL"),
    PDL("ColAdj_DestProf_DL08", 135, "Downloaded Profile 8", "DestProfDL"),
    PDL("ColAdj_DestProf_DL09", 136, "Downloaded Profile 9", "DestProfDL"),
    PDL("ColAdj_DestProf_DL10", 137, "Downloaded Profile 10", "DestProfDL"),
};
// The six fixed rows have the ids and, in the object words, the keywords of kSimulationProf, so a
// choice can be matched between the two lists. The downloaded rows are numbered 128 to 137, as for
// the destination.
const OptRowDef kColAdjSimuProf[] = {
    PS("ColAdj_Simu_None", 0, "None", "Simu_None"),
    PS("ColAdj_Simu_SWOP", 1, "SWOP", "Simu_SWOP"),
    PS("ColAdj_Simu_Euroscale", 2, "Euroscale", "Simu_Euroscale"),
    PS("ColAdj_Simu_CommercialPress", 3, "Commercial Press", "Simu_CommercialPress"),
    PS("ColAdj_Simu_TOYO", 4, "TOYO", "Simu_TOYO"),
    PS("ColAdj_Simu_DIC", 5, "DIC", "Simu_DIC"),
    PSDL("ColAdj_SimuProf_DL01", 128, "Downloaded Profile 1", "Simu_SimProfDL"),
    PSDL("ColAdj_SimuProf_DL02", 129, "Downloaded Profile 2", "Simu_SimProfDL"),
    PSDL("ColAdj_SimuProf_DL03", 130, "Downloaded Profile 3", "Simu_SimProfDL"),
    PSDL("ColAdj_SimuProf_DL04", 131, "Downloaded Profile 4", "Simu_SimProfDL"),
    PSDL("ColAdj_SimuProf_DL05", 132, "Downloaded Profile 5", "Simu_SimProfDL"),
    PSDL("ColAdj_SimuProf_DL06", 133, "Downloaded Profile 6", "Simu_SimProfDL"),
    PSDL("ColAdj_SimuProf_DL07", 134, "Downloaded Profile 7", "Simu_SimProfDL"),
    PSDL("ColAdj_SimuProf_DL08", 135, "Downloaded Profile 8", "Simu_SimProfDL"),
    PSDL("ColAdj_SimuProf_DL09", 136, "Downloaded Profile 9", "Simu_SimProfDL"),
    PSDL("ColAdj_SimuProf_DL10", 137, "Downloaded Profile 10", "Simu_SimProfDL"),
};
#undef PO
#undef PS
#undef PDL
#undef PSDL
// Four colours, black with grey, and black alone, under the ids 0 to 2. kSimuCmykGray and the
// three gray lists for text, image and graphics use the same numbers.
const OptRowDef kColAdjSimuCmykGray[] = {
    O("ColAdj_Simu_4Color", 0, "4 Colors"), O("ColAdj_Simu_BandG", 1, "Black and Gray"),
    O("ColAdj_Simu_BlackOnly", 2, "Black Only"),
};
// The objects of a per-object colour adjustment (the record's nMatchType).
const OptRowDef kColAdjEachObject[] = {
    O("CM_ObjectText", 0, "Text"), O("CM_ObjectPhoto", 1, "Photo"), O("CM_ObjectFigure", 2, "Graphics"),
};
// "Auto" is 0 and the fourth row, "Color Matching", is 3. These ids aren't those of
// kTextColorMatch and its siblings, where 0 is already "Vivid".
const OptRowDef kColAdjColorMatchType[] = {
    O("CM_TypeAuto", 0, "Auto"), O("CM_TypeVivid", 1, "Vivid"), O("CM_TypePhoto", 2, "Photo"),
    O("CM_TypeColor", 3, "Color Matching"),
};
// With "Auto" as 0, off is 1 and on is 2. Treating the value as true or false would take both
// "Auto" and "Off" wrongly.
const OptRowDef kColAdjPureBlack[] = {O("OT_Auto", 0, "Auto"), O("OT_PureBlack_OFF", 1, "Off"), O("OT_PureBlack_ON", 2, "On")};
const OptRowDef kColAdjScreen[] = {
    O("OT_ScreenAuto", 0, "Auto"), O("OT_ScreenGrad", 1, "Gradation"), O("OT_ScreenReso", 2, "Resolution"),
    O("OT_ScreenHiReso", 3, "High Resolution"),
};
// Off is 1 here as well, and the strengths go down from dark, 2, to light, 4. A larger id
// therefore means less smoothing among the last three.
const OptRowDef kColAdjSmoothing[] = {
    O("OT_SmoothAuto", 0, "Auto"), O("OT_Smooth_OFF", 1, "Off"), O("OT_SmoothDark", 2, "Dark"),
    O("OT_SmoothMedium", 3, "Medium"), O("OT_SmoothLight", 4, "Light"),
};
// Starts at 1. The second and third rows don't hold a setting themselves but refer to that of text
// or photo, which has to be looked up in turn.
const OptRowDef kColAdjMatchBalance[] = {
    O("Each_MB_Auto", 1, "Auto"), O("Each_MB_Text", 2, "Same as Text"), O("Each_MB_Photo", 3, "Same as Photo"),
};
const OptRowDef kColAdjScreenSmooth[] = {
    O("Each_SS_Auto", 1, "Auto"), O("Each_SS_Text", 2, "Same as Text"), O("Each_SS_Photo", 3, "Same as Photo"),
};
// The third row, "2Color", has its colour pair in kTwoColors; the pair's ids start at 0, so 0
// there is black with red and doesn't mean "no pair".
const OptRowDef kSelectColor[] = {O("FullColor", 0, "Color"), O("GrayScale", 1, "Grayscale"), O("2Color", 2, "2 Colors")};
const OptRowDef kTwoColors[] = {
    O("BlackRed", 0, "Black and Red"),   O("BlackGreen", 1, "Black and Green"),     O("BlackBlue", 2, "Black and Blue"),
    O("BlackCyan", 3, "Black and Cyan"), O("BlackMagenta", 4, "Black and Magenta"), O("BlackYellow", 5, "Black and Yellow"),
};
const OptRowDef kPattern[] = {O("Pattern_Fine", 0, "Fine"), O("Pattern_Coarse", 1, "Coarse")};
// Print with black turns text and graphics black (0), or everything,
// images too (1).
const OptRowDef kPrintWithBlack[] = {O("PrnBk_TextAndGraphics", 0, "Text and Graphics"), O("PrnBk_All", 1, "All")};
// Delta-row compression (3) keeps every pixel; JPEG (4) is the faster one.
const OptRowDef kImageCompression[] = {O("Comp_DeltaRow", 3, "Quality Priority"), O("Comp_JPEG", 4, "Speed Priority")};
// The order matters: the Font Setting dialog leaves out the first row by its position and
// NativeTTDownload by its keyword. With these rows it offers outline and bitmap. A row put in
// front of "Auto" would bring "Auto" into the dialog and hide the new row.
const OptRowDef kFontDownload[] = {
    O("FontDownloadAuto", 0, "Auto"), O("OutlineDownload", 1, "Outline"), O("BitmapDownload", 2, "Bitmap"),
    O("NativeTTDownload", 3, "Native TrueType"),
};
const OptRowDef kQuorideck[] = {O("WebConnection", 0, "Web Connection")};
const OptRowDef kEdgeTypeOp[] = {O("EdgeB", 0, "Type B"), O("EdgeC", 1, "Type C"), O("EdgeD", 2, "Type D")};
// The ids are positions in g_ColorSettingIds: Color_Photo is 2 and Color_Disable is 9. Just four
// of the ten words are offered by default, and the list has room for ten rows with the closing
// one.
const OptRowDef kColorSetting[] = {
    O("Color_Auto", 0, "Auto"), O("Color_Photo", 2, "Photo"), O("Color_Presen", 3, "Presentation"),
    O("Color_Disable", 9, "Off"),
};
// The common RGB source: 0 the device's own RGB (no profile), 1 sRGB.  The
// description's section gives the ids by position, so it lists them in
// this order too.
const OptRowDef kRgbProf[] = {O("RGBProf_None", 0, "None"), O("RGBProf_sRGB", 1, "sRGB")};
// The keywords carry the object's prefix, so the text, image and graphics lists can't share one
// array although names and ids agree. Two rows are built in and the room is three, which leaves no
// place for a further profile.
const OptRowDef kTextRgbProf[] = {O("Text_DeviceRGB", 0, "Device RGB"), O("Text_sRGB", 1, "sRGB")};
const OptRowDef kImgRgbProf[] = {O("Img_DeviceRGB", 0, "Device RGB"), O("Img_sRGB", 1, "sRGB")};
const OptRowDef kGraphRgbProf[] = {O("Graph_DeviceRGB", 0, "Device RGB"), O("Graph_sRGB", 1, "sRGB")};
// The longer form for text adds Adobe RGB with id 128. Its room in g_OptListDefs is 17: the
// sixteen ids known to kRgbProfIds and the closing row. The image and graphics forms are built the
// same way.
const OptRowDef kTextRgbProfFull[] = {
    O("Text_DeviceRGB", 0, "Device RGB"), O("Text_sRGB", 1, "sRGB"), O("Text_AdobeRGB1998", 128, "Adobe RGB (1998)"),
};
const OptRowDef kImgRgbProfFull[] = {
    O("Img_DeviceRGB", 0, "Device RGB"), O("Img_sRGB", 1, "sRGB"), O("Img_AdobeRGB1998", 128, "Adobe RGB (1998)"),
};
const OptRowDef kGraphRgbProfFull[] = {
    O("Graph_DeviceRGB", 0, "Device RGB"), O("Graph_sRGB", 1, "sRGB"), O("Graph_AdobeRGB1998", 128, "Adobe RGB (1998)"),
};
// Three rows are built in, but the lists have room for four and the closing row, and
// kColorMatchIds knows a fourth word, "Match", with id 3.
const OptRowDef kTextColorMatch[] = {O("Text_Vivid", 0, "Vivid"), O("Text_Photographic", 1, "Photographic"), O("Text_Proof", 2, "Proof")};
const OptRowDef kImgColorMatch[] = {O("Img_Vivid", 0, "Vivid"), O("Img_Photographic", 1, "Photographic"), O("Img_Proof", 2, "Proof")};
const OptRowDef kGraphColorMatch[] = {O("Graph_Vivid", 0, "Vivid"), O("Graph_Photographic", 1, "Photographic"), O("Graph_Proof", 2, "Proof")};
// Equal ids for the three objects, with the prefix in the keyword. kGrayIds ties each id to its
// three keywords and must be changed together with these lists.
const OptRowDef kTextGray[] = {O("Text_4Color", 0, "4 Colors"), O("Text_BandG", 1, "Black and Gray"), O("Text_BlackOnly", 2, "Black Only")};
const OptRowDef kImgGray[] = {O("Img_4Color", 0, "4 Colors"), O("Img_BandG", 1, "Black and Gray"), O("Img_BlackOnly", 2, "Black Only")};
const OptRowDef kGraphGray[] = {O("Graph_4Color", 0, "4 Colors"), O("Graph_BandG", 1, "Black and Gray"), O("Graph_BlackOnly", 2, "Black Only")};
// Text and image have three screens each. The graphics list has two more rows, so its ids 3 and 4
// have no counterpart here.
const OptRowDef kTextHalftone[] = {O("Text_UltraDetail", 0, "Ultra Detail"), O("Text_Detail", 1, "Detail"), O("Text_Smooth", 2, "Smooth")};
const OptRowDef kImgHalftone[] = {O("Img_UltraDetail", 0, "Ultra Detail"), O("Img_Detail", 1, "Detail"), O("Img_Smooth", 2, "Smooth")};
// The two rows that follow another object's setting come first but have the ids 3 and 4, behind
// the real screens 0 to 2. The first row is thus not the row with id 0.
const OptRowDef kGraphHalftone[] = {
    O("Graph_HalftoneText", 3, "Same as Text Setting"), O("Graph_HalftoneImage", 4, "Same as Image Setting"),
    O("Graph_UltraDetail", 0, "Ultra Detail"), O("Graph_Detail", 1, "Detail"), O("Graph_Smooth", 2, "Smooth"),
};
// These keywords are the object words of the fixed rows in kColAdjSimuProf. The list has no
// downloaded profiles, and its room of seven is just the six rows and the closing one.
const OptRowDef kSimulationProf[] = {
    O("Simu_None", 0, "None"), O("Simu_SWOP", 1, "SWOP"), O("Simu_Euroscale", 2, "Euroscale"),
    O("Simu_CommercialPress", 3, "Commercial Press"), O("Simu_TOYO", 4, "TOYO"), O("Simu_DIC", 5, "DIC"),
};
// A single row, and room for it and the closing row alone. The destination choices per object are
// kept elsewhere, in the model's DestList.
const OptRowDef kDestinationProf[] = {O("Dest_Auto", 0, "Auto")};
const OptRowDef kSimuCmykGray[] = {O("Simu_4Color", 0, "4 Colors"), O("Simu_BandG", 1, "Black and Gray"), O("Simu_BlackOnly", 2, "Black Only")};
// Portrait is 1 and landscape 2, the values Windows has for DMORIENT_PORTRAIT and
// DMORIENT_LANDSCAPE.
const OptRowDef kOrientation[] = {O("Portrait", 1, "Portrait"), O("Landscape", 2, "Landscape")};
const OptRowDef kGraphics[] = {O("Graph_MatchText", 0, "Same as Text"), O("Graph_MatchImage", 1, "Same as Image")};

#undef O
#undef OD

// A list whose room is its built-in rows and the closing row.
#define L(size, rows) {size, (DWORD)(sizeof(rows) / sizeof(rows[0])) + 1, ROWS(rows)}
// A list with a room of its own (the colour lists).
#define LC(size, cap, rows) {size, cap, ROWS(rows)}

} // namespace

// Each entry gives the size of a row, the room counted in rows, and the built-in rows.
// kOrientation has two rows and so room for three, 432 bytes at 144 each. L lists can't take an
// extra row; LC lists may, as kTextRgbProfFull with three rows has room for 17. The position is
// the list's id from optlistlist.h, so the order must follow that list. The size also decides
// which extra bytes a row has: 146 for the device flag, 241 for the object words. An array named
// twice gives two separate lists.
const OptListDef g_OptListDefs[OPTLIST_COUNT] = {
    L(145, kServerSetting),      L(146, kNup),                 L(146, kNupNoPoster),       L(146, kNupFrom4up),
    L(146, kNupFrom4up),         L(144, kNupStyle),            L(144, kOrder2upPort),      L(144, kOrder2upLand),
    L(144, kOrderMulti),         L(144, kDoubleSides),         L(144, kBindingPrnPort),    L(144, kBindingPrnLand),
    L(144, kBindingMfp),         L(144, kBorderLine),          L(144, kBookletPort),       L(144, kBookletLand),
    L(144, kPBCoverMode),        L(144, kPBCoverTray),         L(144, kFCoverDriver),      L(144, kFCoverDevice),
    L(144, kBCoverDriver),       L(144, kBCoverDevice),        L(144, kSeparatePage),      L(144, kPerPageSetting),
    L(144, kPplStapleEnd),       L(144, kPplHolePunch),        L(144, kPplTabPaper),       L(144, kTabNumofTab),
    L(144, kPPTabPosition),      L(144, kTabTextOrient),       L(144, kTabTextPosV),       L(144, kTabTextPosH),
    L(144, kTabTextFontStyle),   L(145, kHfeSelectDev),        L(145, kHfeSelectDev),      L(144, kHfePagetoPrint),
    L(144, kHfeTextColor),       L(144, kOvlPages),            L(144, kOvlPlacement),      L(144, kWmStyle),
    L(144, kWmColor),            L(144, kWmBox),               L(144, kHfType),            L(144, kHfPagetoPrint),
    L(144, kHfColor),            L(144, kHfDatePagetoPrint),   L(144, kHfPrintPage),       L(144, kNmeType),
    L(144, kNmePagetoPrint),     L(144, kNmeColor),            L(144, kCpFixedStamp),      L(144, kCpRecordStamp),
    L(144, kCpDate),             L(144, kCpTime),              L(144, kCpColor),           L(144, kCpPattern),
    L(144, kCpPatternSize),      L(144, kCpPatternOverWrite),  L(144, kCpAngle),           L(144, kDateFormat),
    L(144, kTimeFormat),         L(144, kDpeDtPagetoPrint),    L(144, kDpeDtColor),        L(144, kDpeDtPosition),
    L(144, kDpePnPrintCover),    L(144, kDpePnColor),          L(144, kDpePnPosition),     L(144, kCpeCpColor),
    L(144, kCpeSsColor),         L(146, kCpeString),           L(146, kCpeString),         L(144, kCpeTextSize),
    L(144, kCpeTextAngle),       L(144, kCpeCpEffect),         L(144, kCpeCpPlacement),    L(144, kCpeSsPlacement),
    L(146, kCpeCpPattern),       L(241, kColAdjRgbProf),       L(241, kColAdjDestProf),    L(241, kColAdjSimuProf),
    L(144, kColAdjSimuCmykGray), L(144, kColAdjEachObject),    L(144, kColAdjColorMatchType), L(144, kColAdjPureBlack),
    L(144, kColAdjScreen),       L(144, kColAdjSmoothing),     L(144, kColAdjMatchBalance), L(144, kColAdjScreenSmooth),
    L(144, kSelectColor),        L(144, kTwoColors),           L(144, kPattern),           L(144, kPrintWithBlack),
    L(144, kImageCompression),   L(144, kFontDownload),        L(144, kQuorideck),         L(144, kEdgeTypeOp),
    LC(144, 10, kColorSetting),  LC(144, 3, kRgbProf),         LC(144, 3, kTextRgbProf),   LC(144, 17, kTextRgbProfFull),
    LC(144, 3, kImgRgbProf),     LC(144, 17, kImgRgbProfFull), LC(144, 3, kGraphRgbProf),  LC(144, 17, kGraphRgbProfFull),
    LC(144, 5, kTextColorMatch), LC(144, 5, kImgColorMatch),   LC(144, 5, kGraphColorMatch),
    LC(144, 4, kTextGray),       LC(144, 4, kImgGray),         LC(144, 4, kGraphGray),
    LC(144, 4, kTextHalftone),   LC(144, 4, kImgHalftone),     LC(144, 6, kGraphHalftone),
    LC(144, 7, kSimulationProf), LC(144, 2, kDestinationProf), LC(144, 4, kSimuCmykGray),
    L(144, kOrientation),        L(144, kGraphics),
};

// ---- the index of the option lists --------------------------------------------

#define X OPTSRC_SWITCH
// Ties each keyword to the source of its choices: an option list, a two-row OFF/ON list (X), a
// source worked out elsewhere, or none. Where an option has a switch and a list, the list's
// keyword ends in "_op": "Nup" has the rows NupOFF, 0, and NupON, 1, while "Nup_op" has the
// layouts. A row added here needs OPTINDEX_ROWS raised with it; with too many rows the array
// doesn't compile, with too few the last ones stay zeroed.
const OptIndexDef g_OptIndexDefs[OPTINDEX_ROWS] = {
    {"PaperSize", OPTSRC_NONE}, {"OutPaperSize", OPTSRC_NONE}, {"MediaType", OPTSRC_NONE},
    {"InTray", OPTSRC_NONE}, {"Resolution", OPTSRC_NONE}, {"DeviceOption", OPTSRC_NONE},
    {"Orientation", OPTLIST_ORIENTATION}, {"Zoom", X}, {"JobOffset", X}, {"PaperOption1", X}, {"PaperOption2", X},
    {"FullBleed", X}, {"JobName", X}, {"HidePassword", X}, {"ServerSetting", OPTLIST_SERVERSETTING}, {"Nup", X},
    {"Nup_op", OPTLIST_NUP}, {"Combination", OPTSRC_COMBINATION}, {"DoubleSides", OPTLIST_DOUBLESIDES},
    {"AdhesiveBind", X}, {"BindingEdge", OPTLIST_BINDING_MFP}, {"BindingShift", X}, {"ImageShift", X},
    {"Rotate180", X}, {"SaveBlankPaper", X}, {"Chapter", X}, {"NupStyle", OPTLIST_NUPSTYLE}, {"BorderLine", X},
    {"BorderLine_op", OPTLIST_BORDERLINE}, {"PosterMarginLine", X}, {"BookletBorder", X}, {"BindShift_Mode", X},
    {"BindShift_Same", X}, {"BindShift_Unit", X}, {"ImgShiftMFP_Setup", X}, {"ImgShiftMFP_FrontH_op", X},
    {"ImgShiftMFP_FrontV_op", X}, {"ImgShiftMFP_BackH_op", X}, {"ImgShiftMFP_BackV_op", X}, {"ImgShiftMFP_Auto", X},
    {"ImgShiftMFP_Unit", X}, {"PrintPosition", X}, {"Staple", OPTSRC_STAPLE}, {"HolePunch", OPTSRC_HOLEPUNCH},
    {"CenterStaple", X}, {"CenterErase", X}, {"Folding", OPTSRC_FOLDING}, {"Trim", X}, {"DivideOutput", X},
    {"PileMode", X}, {"Tandem", X}, {"PerfectBinding", X}, {"PBCoverMode", OPTLIST_PBCOVERMODE},
    {"PBCoverTray", OPTLIST_PBCOVERTRAY}, {"PBCoverDuplex", X}, {"PBCoverTriming", X}, {"PerfectBinding_Unit", X},
    {"TABImageShift_Unit", X}, {"FrontCover", X}, {"FrontCover_op", OPTLIST_FCOVER_DRIVER}, {"BackCover", X},
    {"BackCover_op", OPTLIST_BCOVER_DRIVER}, {"SeparatePage", X}, {"SeparatePage_op", OPTLIST_SEPARATEPAGE},
    {"OHP_Interleave", X}, {"PerPageSetting", OPTLIST_PERPAGESETTING}, {"PIFrontCover", X}, {"PIBackCover", X},
    {"PerPageListTabPaper", OPTLIST_PPL_TABPAPER}, {"PerPageListStapleEnd", OPTLIST_PPL_STAPLEEND},
    {"PerPageListHolePunch", OPTLIST_PPL_HOLEPUNCH}, {"Overlay", X}, {"Overlay_op", OPTSRC_NONE},
    {"Ovl_Pages", OPTLIST_OVL_PAGES}, {"Ovl_Placement", OPTLIST_OVL_PLACEMENT}, {"Ovl_Create", X}, {"Watermark", X},
    {"Watermark_op", OPTSRC_NONE}, {"WM_Transparent", X}, {"WM_FirstPage", X}, {"WM_Repeat", X},
    {"HeaderFooter", X}, {"CopyProtect", X}, {"WM_Sharing", X}, {"WM_Style", OPTLIST_WM_STYLE},
    {"WM_Color", OPTLIST_WM_COLOR}, {"WM_Box", OPTLIST_WM_BOX}, {"NME_Type", OPTLIST_NME_TYPE},
    {"NME_PagetoPrint", OPTLIST_NME_PAGETOPRINT}, {"NME_Color", OPTLIST_NME_COLOR}, {"HF_Numbering", X},
    {"HF_Type", OPTLIST_HF_TYPE}, {"HF_PagetoPrint", OPTLIST_HF_PAGETOPRINT}, {"HF_Color", OPTLIST_HF_COLOR},
    {"HF_DateTime", X}, {"HF_DatePagetoPrint", OPTLIST_HF_DATEPAGETOPRINT}, {"HF_PageNumber", X},
    {"HF_PrintPage", OPTLIST_HF_PRINTPAGE}, {"HFE_SelectDevSetting", OPTLIST_HFE_SELECTDEV},
    {"HFE_PrintHeader", X}, {"HFE_PrintFooter", X}, {"HFE_PagetoPrint", OPTLIST_HFE_PAGETOPRINT},
    {"HFE_TextColor", OPTLIST_HFE_TEXTCOLOR}, {"CP_StampText", X}, {"CP_StampType", X},
    {"CP_FixedStamp_op", OPTLIST_CP_FIXEDSTAMP}, {"CP_RegistStamp_op", OPTLIST_CP_RECORDSTAMP}, {"CP_DateTime", X},
    {"CP_Date", OPTLIST_CP_DATE}, {"CP_Time", OPTLIST_CP_TIME}, {"CP_SerialNumber", X}, {"CP_Color", OPTLIST_CP_COLOR},
    {"CP_Pattern", OPTLIST_CP_PATTERN}, {"CP_PatternSize", OPTLIST_CP_PATTERNSIZE},
    {"CP_PatternOverWrite", OPTLIST_CP_PATTERNOVERWRITE}, {"CP_Angle", OPTLIST_CP_ANGLE},
    {"CPE_DistributionNumber", X}, {"DPE_DateTime", X}, {"DPE_DateTimePagetoPrint", OPTLIST_DPE_DT_PAGETOPRINT},
    {"DPE_PageNumber", X}, {"SelectColor_RB", X}, {"ColorSetting", OPTLIST_COLORSETTING}, {"Dnst_TonerSave", X},
    {"Dnst_DraftPrint", X}, {"Smoothing", X}, {"Thinning", X}, {"PrintWithBlack", X},
    {"PrintWithBlack_op", OPTLIST_PRINTWITHBLACK_OP}, {"Point4Character", X}, {"DiminBarcode", X},
    {"ColorSeparation", X}, {"SelectColor", OPTLIST_SELECTCOLOR}, {"TwoColors", OPTLIST_TWOCOLORS},
    {"Pattern", OPTLIST_PATTERN}, {"ImageCompression", OPTLIST_IMAGECOMPRESSION}, {"GlossyMode", X},
    {"ColAdj_Object", X}, {"ColAdj_EachObject_op", OPTLIST_COLADJ_EACHOBJECT},
    {"ColAdj_ColorMatchType", OPTLIST_COLADJ_COLORMATCHTYPE}, {"ColAdj_PureBlack", OPTLIST_COLADJ_PUREBLACK},
    {"ColAdj_Screen", OPTLIST_COLADJ_SCREEN}, {"ColAdj_Smoothing", OPTLIST_COLADJ_SMOOTHING},
    {"ColAdj_MatchBalance", OPTLIST_COLADJ_MATCHBALANCE}, {"ColAdj_ScreenSmooth", OPTLIST_COLADJ_SCREENSMOOTH},
    {"ColAdj_RGBProf", OPTLIST_COLADJ_RGBPROF}, {"ColAdj_DestinationProf", OPTLIST_COLADJ_DESTPROF},
    {"ColAdj_SimulationProf", OPTLIST_COLADJ_SIMUPROF}, {"ColAdj_MatchPaperColor", X},
    {"ColAdj_Simu_CMYKGray", OPTLIST_COLADJ_SIMU_CMYKGRAY}, {"FontDownload", OPTLIST_FONTDOWNLOAD},
    {"FontSubstitute", X}, {"ICM_Method", X}, {"ICM_Intent", X}, {"Img_RGBProf", OPTLIST_IMG_RGBPROF},
    {"Img_RGBColorMatch", OPTLIST_IMG_RGBCOLORMATCH}, {"Img_RGBGray", OPTLIST_IMG_RGBGRAY},
    {"Img_Halftone", OPTLIST_IMG_HALFTONE}, {"Text_RGBProf", OPTLIST_TEXT_RGBPROF},
    {"Text_RGBColorMatch", OPTLIST_TEXT_RGBCOLORMATCH}, {"Text_RGBGray", OPTLIST_TEXT_RGBGRAY},
    {"Text_Halftone", OPTLIST_TEXT_HALFTONE}, {"Graph_RGBProf", OPTLIST_GRAPH_RGBPROF},
    {"Graph_RGBColorMatch", OPTLIST_GRAPH_RGBCOLORMATCH}, {"Graph_RGBGray", OPTLIST_GRAPH_RGBGRAY},
    {"Graph_Halftone", OPTLIST_GRAPH_HALFTONE}, {"Img_Edge", X}, {"Text_Edge", X}, {"Graph_Edge", X},
    {"SimulationProf", OPTLIST_SIMULATIONPROF}, {"DestinationProf", OPTLIST_DESTINATIONPROF},
    {"MatchPaperColor", X}, {"Simu_CMYKGray", OPTLIST_SIMU_CMYKGRAY}, {"RGBProf", OPTLIST_RGBPROF},
    {"Img_Destination", OPTSRC_DEST_IMAGE}, {"Text_Destination", OPTSRC_DEST_TEXT},
    {"Graph_Destination", OPTSRC_DEST_GRAPHICS}, {"Graphics", OPTLIST_GRAPHICS}, {"UserAuthentication", X},
    {"AccountTrack", X}, {"DepartmentPassword", X}, {"UserAuthentication_RB", X}, {"ExcelJobCtrl", X},
    {"OverlayForPPT", X}, {"RectOutMode", X}, {"EncryptionKey", X}, {"EMFSpool", X}, {"DisplayConstMsg", X},
    {"UseServerForm", X}, {"VerifyAuthentic", X}, {"PopupAuthenticDlg", X}, {"Paper_Unit", X},
    {"CPE_CompositeMethod", X}, {"CPE_SS_Color", OPTLIST_CPE_SS_COLOR}, {"DateTime", X}, {"PageNumber", X},
    {"DPE_DateTimeColor", OPTLIST_DPE_DT_COLOR}, {"DPE_PageNumColor", OPTLIST_DPE_PN_COLOR}, {"Numbering", X},
};
#undef X

// ---- the tab paper ---------------------------------------------------------------
const TABPAPER g_BuiltInTabPaper = {9, {2100, 2970}, 1860, 5, 34, 34, 10, 0};

// ---- value limits ---------------------------------------------------------------
// In the order of g_RangeSections; image shifts in 0.1 mm, binding margins
// in whole millimetres, spine and tab shift in 0.1 mm, pages as counts.
const VALUELIMIT g_LimitDefaults[RANGE_COUNT] = {
    {0, 50},   {0, 50},                                  // binding margin front, back
    {0, 2500}, {0, 2500}, {0, 2500}, {0, 2500},          // printer image shift
    {0, 2500}, {0, 2500}, {0, 2500}, {0, 2500},          // device image shift, front
    {0, 2500}, {0, 2500}, {0, 2500}, {0, 2500},          // device image shift, back
    {1, 9999},                                           // sets per division
    {100, 150},                                          // tab image shift
    {10, 300},                                           // spine width
    {100, 150},                                          // tab image shift value
    {1, 999},  {1, 999},                                 // inserter cover pages
};

// ---- watermarks and fonts -----------------------------------------------------------
// Key, name, text, style (1 regular, 3 bold), size, angle, position and
// frame (1 none, 2 circle, 3 square).
const WmkDef g_WmkDefaults[] = {
    {"WM_001", WSTR("CONFIDENTIAL"), WSTR("Confidential"), 1, 200, 0, 0, 0, 2},
    {"WM_002", WSTR("TOP SECRET"), WSTR("Top Secret"), 3, 48, 0, 28, -36, 3},
    {"WM_003", WSTR("COPY"), WSTR("Copy"), 3, 48, 0, 28, -36, 3},
    {"WM_004", WSTR("DO NOT COPY"), WSTR("Do Not Copy"), 3, 48, -45, 50, -50, 3},
    {"WM_005", WSTR("DRAFT"), WSTR("Draft"), 1, 114, 45, 0, 0, 1},
    {"WM_006", WSTR("FINAL"), WSTR("Final"), 1, 88, 45, 0, 0, 1},
};
// Six at present. The model's WmkTable has 20 rows, so that is the most this array may grow to.
// sizeof works here because the array's length is known; a file that sees a declaration without a
// length has to use this count.
const int g_WmkDefaultCount = (int)(sizeof(g_WmkDefaults) / sizeof(g_WmkDefaults[0]));

// Eight faces for a table of 32 in the model, each with room for 31 characters and the terminator.
// The order is the order in which they are listed.
const WCHAR *const g_WmkFontDefaults[] = {
    WSTR("Arial"),   WSTR("Times New Roman"), WSTR("Courier New"), WSTR("Century Gothic"),
    WSTR("Tahoma"),  WSTR("Verdana"),         WSTR("Georgia"),     WSTR("Garamond"),
};
// Follows the array by itself, so a font added above needs no other change as long as the total
// stays within WMARK_FONTS.
const int g_WmkFontDefaultCount = (int)(sizeof(g_WmkFontDefaults) / sizeof(g_WmkFontDefaults[0]));

// ---- labels ---------------------------------------------------------------------------
// The per-page list view's columns, in the order shown, with the kind of
// each cell: 0 the pages, 1-6 the setting items, 7 the caption text, 8 the
// caption's tab position.
const LabelDef g_PerPageColumnDefs[PERPAGE_COLUMNS] = {
    {"PerPageListNum", WSTR("Page")},          {"PerPageListPrintType", WSTR("Print Type")},
    {"PerPageListTabPaper", WSTR("Tab Paper")}, {"PerPageListPaperSrc", WSTR("Paper Source")},
    {"PerPageListStaple", WSTR("Staple")},      {"PerPageListHolePunch", WSTR("Punch")},
    {"PerPageListStapleEnd", WSTR("Staple End")}, {"PerPageListCaption", WSTR("Caption")},
    {"PerPageListCapPos", WSTR("Position")},
};
// Entry i is the kind of column i in g_PerPageColumnDefs, so both arrays have to be reordered
// together. Kind and position differ: the tab paper column is at position 2 with kind 6, staple at
// position 4 with kind 3. Code looking for a certain column must compare the kind. Kinds 1 to 3
// have feature-set rows as their choices.
const LONG g_PerPageColumnKinds[PERPAGE_COLUMNS] = {0, 1, 6, 2, 3, 5, 4, 7, 8};

// The keys are those of the PPList_ rows in kPerPage. Each label starts with the text given here
// and takes over the text of the row with the same key, so a misspelt key shows up only as a label
// that never changes.
const LabelDef g_PerPagePrintTypeDefs[PERPAGE_PRINTTYPES] = {
    {"PPList_Blank", WSTR("Blank")},
    {"PPList_Simplex", WSTR("1-sided")},
    {"PPList_Duplex", WSTR("2-sided")},
    {"PPList_AsDocument", WSTR("Same as Document")},
};

// The order is that of the LABEL_ constants in the header, which are used as indexes. The first
// five keys are in kPerPage, but the last one, PPView_TabPositionNUM, is in kTabPaper, so both
// tables have to be searched. Its %d takes the number of the tab.
const LabelDef g_PerPageLabelDefs[LABEL_PERPAGE_COUNT] = {
    {"PPList_PrintTypeStart", WSTR("Start")},   {"PPList_PrintTypeEnd", WSTR("End")},
    {"PPView_PrintType", WSTR("Print Type")},   {"PPView_TabPosition", WSTR("Tab Position")},
    {"PPView_PageNumber", WSTR("Page Number")}, {"PPView_TabPositionNUM", WSTR("Tab %d")},
};

// Keys and default texts repeat the TabPaperView rows of kTabPaper. The model's array has one
// element more than there are labels here, which leaves an end row.
const LabelDef g_TabPaperViewDefs[TABVIEW_LABELS] = {
    {"TabPaperViewTopSpace", WSTR("TopSpace")},
    {"TabPaperViewBtmSpace", WSTR("BottomSpace")},
    {"TabPaperViewGap", WSTR("Gap")},
    {"TabPaperViewTextPos", WSTR("TextPostion")},
};

// File name, overlay name and place, in the order of the columns. The source rows are the last
// three of kManageOvlForm.
const LabelDef g_OvlFormColumnDefs[OVLFORM_COLUMNS] = {
    {"OvlForm_FileNameList", WSTR("File Name")},
    {"OvlForm_FormNameList", WSTR("Overlay Name")},
    {"OvlForm_LocationList", WSTR("Location")},
};

// Seven labels with their colons, taken from the rows without a control in kOverlayInfo.
// OVLINFO_LABELS fixes the number, so an eighth label needs the constant raised and a row with its
// key added there.
const LabelDef g_OvlInfoLabelDefs[OVLINFO_LABELS] = {
    {"OvlInfo_FormName", WSTR("Overlay Name:")}, {"OvlInfo_FileName", WSTR("File Name:")},
    {"OvlInfo_Folder", WSTR("Folder:")},         {"OvlInfo_Paper", WSTR("Paper Size:")},
    {"OvlInfo_Orientation", WSTR("Orientation:")}, {"OvlInfo_Color", WSTR("Color:")},
    {"OvlInfo_Resolution", WSTR("Resolution:")},
};

// The first of the two lists in the profile dialog. Three of the headings are kinds of profile and
// the fourth is the profile's name; their rows are in kManageProfile.
const LabelDef g_ProfRgbColumnDefs[PROFLIST_COLUMNS] = {
    {"Prof_RGBColor", WSTR("RGB Source")},
    {"Prof_Simulation", WSTR("Simulation")},
    {"Prof_Destination", WSTR("Destination")},
    {"Prof_ProfileName", WSTR("Profile Name")},
};

// The second list of the same dialog, which shows files. It has a heading "Profile Name" too, but
// under the key Prof_ProfNameList, so the two lists can be worded separately.
const LabelDef g_ProfFileColumnDefs[PROFLIST_COLUMNS] = {
    {"Prof_FileNameList", WSTR("File Name")},
    {"Prof_ProfNameList", WSTR("Profile Name")},
    {"Prof_KindList", WSTR("Kind")},
    {"Prof_LocationList", WSTR("Location")},
};

// The rows with these keys are at the end of kPaperSourceTray. The first heading says "Paper
// Source" while its key ends in "Tray"; search by key and not by the word shown.
const LabelDef g_TrayColumnDefs[TRAY_COLUMNS] = {
    {"MediaTypeList_Tray", WSTR("Paper Source")}, {"MediaTypeList_Size", WSTR("Size")},
    {"MediaTypeList_Orient", WSTR("Direction")}, {"MediaTypeList_Type", WSTR("Media Type")},
    {"MediaTypeList_Weight", WSTR("Basis Weight")}, {"MediaTypeList_Color", WSTR("Paper Color")},
    {"MediaTypeList_Hole", WSTR("Pre-punched")},
};

// Entry i becomes the template id of row i in the model's hint table, set by AllocHintLists. All
// 23 places must be filled: a missing one would be 0, and 0 is the mark that ends the table, so
// the dialogs behind it would no longer be found. The order has no other use here than to pair a
// dialog with its row.
const LONG g_HintListTemplates[HINTLIST_DIALOGS] = {IDD_BASICSPAGE, IDD_LAYOUTPAGE, IDD_FINISHPAGE, IDD_COVERPAGEPAGE,
                                                    IDD_OVERLAYPAGE, IDD_QUALITYPAGE, IDD_INITIALIZEPAGE,
                                                    IDD_CONFIGUREPAGE, IDD_SETTINGPAGE, IDD_USERSETTING,
                                                    IDD_AUTHENTICATIONDEPARTMENTSETTING, IDD_PRINTPOSITIONSETTING,
                                                    IDD_PERPAGESETTING, IDD_PUNCHSETTING, IDD_STAPLESETTING,
                                                    IDD_HEADERFOOTERDETAIL, IDD_OVERLAYFORMFILEMANAGEMENT,
                                                    IDD_ATTESTATIONSETTING, IDD_DEPARTMENTSETTING, IDD_EMAILSETTING,
                                                    IDD_CUSTOMPAPERSETTING, IDD_EDITEASYSET, IDD_OTHERPAGE};

// ---- staple and punch positions ----------------------------------------------------------
// Three groups of four, for left, right and top binding: {has a variant,
// the conflict row, the variant's id, the change row}.
const PositionDef g_StaplePositions[6] = {
    {"OneStapleLeftTop", {0, 0, 0, 0, 1, 110, 4, 110, 0, 0, 0, 0}},
    {"OneStapleRightTop", {1, 111, 3, 111, 0, 0, 0, 0, 0, 0, 0, 0}},
    {"TwoStaplesLeft", {0, 0, 0, 0, 1, 112, 6, 112, 1, 112, 7, 113}},
    {"TwoStaplesRight", {1, 113, 5, 114, 0, 0, 0, 0, 1, 113, 7, 113}},
    {"TwoStaplesTop", {1, 114, 5, 114, 1, 114, 6, 112, 0, 0, 0, 0}},
    {"TwoStaplesCenter", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
};
// Laid out like the staple table. The variant's id is 4, 5 or 6 for two holes with left, right or
// top binding, and 3 more for each further size. The conflict row depends on the position asked
// for: 112 left, 113 right, 114 top. The change row is 118 plus 3 for each binding plus 1 for each
// size. ThreeHolesLeft with top binding gives conflict 112, id 9 and change 118 + 6 + 1 = 125.
const PositionDef g_PunchPositions[9] = {
    {"TwoHolesLeft", {0, 0, 0, 0, 1, 112, 5, 121, 1, 112, 6, 124}},
    {"TwoHolesRight", {1, 113, 4, 118, 0, 0, 0, 0, 1, 113, 6, 124}},
    {"TwoHolesTop", {1, 114, 4, 118, 1, 114, 5, 121, 0, 0, 0, 0}},
    {"ThreeHolesLeft", {0, 0, 0, 0, 1, 112, 8, 122, 1, 112, 9, 125}},
    {"ThreeHolesRight", {1, 113, 7, 119, 0, 0, 0, 0, 1, 113, 9, 125}},
    {"ThreeHolesTop", {1, 114, 7, 119, 1, 114, 8, 122, 0, 0, 0, 0}},
    {"FourHolesLeft", {0, 0, 0, 0, 1, 112, 11, 123, 1, 112, 12, 126}},
    {"FourHolesRight", {1, 113, 10, 120, 0, 0, 0, 0, 1, 113, 12, 126}},
    {"FourHolesTop", {1, 114, 10, 120, 1, 114, 11, 123, 0, 0, 0, 0}},
};

// ---- option ids of the colour lists --------------------------------------------------------
namespace {
// One id with its keyword for text, image and graphics in that order. The prefixes are joined to s
// as literals at compile time, so K3(1, "sRGB") holds Text_sRGB, Img_sRGB and Graph_sRGB.
#define K3(id, s) {id, {"Text_" s, "Img_" s, "Graph_" s}}
// Sixteen profiles: 0 and 1, then 128 to 141 without a gap. The jump means the id can't index this
// array; it has to be searched. BlueAdjust, the last row, is 141 here and in kColAdjRgbProf.
const ColourIdDef kRgbProfIds[] = {
    K3(0, "DeviceRGB"),     K3(1, "sRGB"),        K3(128, "AdobeRGB1998"), K3(129, "AppleRGB"),
    K3(130, "CIERGB"),      K3(131, "ColorMatchRGB"), K3(132, "NTSC1953"), K3(133, "PAL"),
    K3(134, "SMPTE_C"),     K3(135, "sRGB_MS"),   K3(136, "WideGamutRGB"), K3(137, "SMPTE_240M"),
    K3(138, "EFIRGB"),      K3(139, "sRGB_Standard"), K3(140, "ProPhotoRGB"), K3(141, "BlueAdjust"),
};
// Ids and positions agree here. "Match", id 3, isn't in the built-in colour-match lists, but the
// table can still translate it when a description adds it.
const ColourIdDef kColorMatchIds[] = {K3(0, "Vivid"), K3(1, "Photographic"), K3(2, "Proof"), K3(3, "Match")};
// The ids 3 and 4 exist for graphics alone, so their text and image keywords are null. A search
// through the text or image column must check for null before it compares strings.
const ColourIdDef kHalftoneIds[] = {
    K3(0, "UltraDetail"), K3(1, "Detail"), K3(2, "Smooth"),
    {3, {nullptr, nullptr, "Graph_HalftoneText"}}, {4, {nullptr, nullptr, "Graph_HalftoneImage"}},
};
// The three gray treatments in the order of the gray lists above, 0 to 2, so position and id
// agree.
const ColourIdDef kGrayIds[] = {K3(0, "4Color"), K3(1, "BandG"), K3(2, "BlackOnly")};
#undef K3
} // namespace

// Array and length travel together, since these arrays have no closing row: a search stops after
// the count, here 16, and an id not met by then is unknown.
const ColourIdTable g_RgbProfIds = {ROWS(kRgbProfIds)};
const ColourIdTable g_ColorMatchIds = {ROWS(kColorMatchIds)};
const ColourIdTable g_HalftoneIds = {ROWS(kHalftoneIds)};
const ColourIdTable g_GrayIds = {ROWS(kGrayIds)};
// The position is the id, so a word must not be moved or removed: Color_Photo at position 2 has
// the id 2 in kColorSetting too. Words without a built-in row, such as Color_Doc, hold their
// places for ids that aren't offered by default.
const char *const g_ColorSettingIds[10] = {"Color_Auto", "Color_Doc", "Color_Photo", "Color_Presen", "Color_DTP",
                                           "Color_Web",  "Color_CAD", "Color_ICM",   "Color_Custom", "Color_Disable"};

// Position i names the section for message table i, in the order of the MSGTABLE_ constants.
// LockMessageRow takes the same number as its t, so two names exchanged here would put texts into
// the wrong table without any error.
const char *const g_MsgTableSections[MSGTABLE_COUNT] = {"MessageStr",  "ChgMessageStr", "CstMessageStr",
                                                        "ToolChipStr", "ViewTipsStr",   "HintStr"};

// Runs in the order of the RANGE_ constants and of g_LimitDefaults; the three have to be changed
// together. "PBSpinWidth" at position 16 thus belongs to RANGE_PBSPINWIDTH and the default 10 to
// 300.
const char *const g_RangeSections[RANGE_COUNT] = {
    "BindShift_Front",    "BindShift_Back",     "ImgShiftPrn_FrontH", "ImgShiftPrn_FrontV", "ImgShiftPrn_BackH",
    "ImgShiftPrn_BackV",  "ImgShiftMFP_FrontH", "ImgShiftMFP_FrontV", "ImgShiftMFP_FrontI", "ImgShiftMFP_FrontO",
    "ImgShiftMFP_BackH",  "ImgShiftMFP_BackV",  "ImgShiftMFP_BackI",  "ImgShiftMFP_BackO",  "DivideFinish",
    "TABImageShift",      "PBSpinWidth",        "TABImageShiftValue", "PIFInsertPage",      "PIBInsertPage",
};

