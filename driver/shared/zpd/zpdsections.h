// The sections of a device description that the program reads by name,
// with the form each is written in, in one list: the description compiler
// takes the forms from it, and the feature set's build runs its steps in
// the list's order.
//
// A row is one of
//   STEP(name, form, reader, member)  read by the feature set's build with
//                                     that reader into that FEATURESET member
//   MODEL_STEP(name, form, reader)    read by the build into the model's own
//                                     tables, not the FEATURESET block
//   SECTION(name, form)               read by the modules on their own
// The form is the compiler's word for the section's records (pairs, value,
// entries, option, traytype, ...).  The steps stand in the order of the
// build: "MediaTypeList_Tray" copies the input trays, so it comes after
// them; the special tray lists take the ids that "ALL_InTray" sets, and the
// seven tray lists stand in the order of their bits 1 to 64.
#pragma once

#define ZPD_DEVDEP_SECTIONS(STEP, MODEL_STEP, SECTION) \
    STEP("FeatureSetting", pairs, Capabilities, caps) \
    STEP("Copies", value, RangeMaxMin16, nCopiesMax) \
    STEP("UserPaper_Width", value, RangeMinMax16, nUserWidthMin) \
    STEP("UserPaper_Length", value, RangeMinMax16, nUserLengthMin) \
    STEP("NME_StartNumber", value, RangeMaxMin16, nStartNumberMax) \
    STEP("NME_Density", entries, Densities, pNMEDensity) \
    STEP("DevInfo", pairs, DevInfo, nPrintRatePPM) \
    STEP("MachineInfo", machine, Machines, pMachineInfo) \
    STEP("PaperSizeFigure", pairs, PaperFigure, bPaperSizeFigureMFP) \
    STEP("PaperSize", paper, Papers, pPaperSize) \
    STEP("OutPaperSize", outsize, OutPapers, pOutPaperSize) \
    STEP("MediaType", traytype, MediaTypes, pMediaType) \
    STEP("InTray", traytype, InTrays, pInTray) \
    MODEL_STEP("ALL_InTray", traytype, AllInTray) \
    STEP("MediaTypeList_Tray", entries, MtlTrays, pMediaTypeListTray) \
    STEP("OutputTray", option, Option272, pOutputTray) \
    STEP("MediaWeight", option, Option240, pMediaWeight) \
    STEP("MediaColor", option, Option240, pMediaColor) \
    STEP("Resolution", resolution, Resolutions, pResolution) \
    STEP("Country", country, Country, nCountry) \
    STEP("Combination", option, Option240, pCombination) \
    STEP("Folding", option, Option240, pFolding) \
    STEP("HolePunch", option, Option288, pHolePunch) \
    STEP("OutputOrder", option, Option240, pOutputOrder) \
    STEP("PerPageListPrintType", option, Option240, pPerPageListPrintType) \
    STEP("MediaPrePunched", option, Option240, pMediaPrePunched) \
    STEP("Staple", option, Option288, pStaple) \
    STEP("PerPageListStaple", option, Option240, pPerPageListStaple) \
    STEP("OutputMethod", option, Option272, pOutputMethod) \
    STEP("OvlForm_Location", option, Option272, pOvlFormLocation) \
    STEP("Prof_Location", option, Option272, pProfLocation) \
    STEP("FCoverTray", entries, TrayList, pFCoverTray) \
    STEP("BCoverTray", entries, TrayList, pBCoverTray) \
    STEP("SeparatePageTray", entries, TrayList, pSeparatePageTray) \
    STEP("OHPIntTray", entries, TrayList, pOHPIntTray) \
    STEP("PIFrontCover", entries, TrayList, pPIFrontCover) \
    STEP("PIBackCover", entries, TrayList, pPIBackCover) \
    STEP("PerPageListPaperSrc", entries, TrayList, pPerPageListPaperSrc) \
    STEP("TabPaperPaperSize", short, TabPapers, pTabPaperPaperSize) \
    STEP("Collate", traytype, Collates, pCollate) \
    STEP("OHP_Interleave", option, Option272, pOHPInterleave) \
    STEP("PaperArrangement", option, Option272, pPaperArrangement) \
    STEP("Smoothing_op", entries, LastDigit, pSmoothingOp) \
    STEP("Thinning_op", entries, LastDigit, pThinningOp) \
    STEP("Dnst_Density", value, RangeMaxMin32, nDensityMax) \
    STEP("ColAdj_Brightness", value, RangeMaxMin32, nBrightnessMax) \
    STEP("ColAdj_Contrast", value, RangeMaxMin32, nContrastMax) \
    STEP("BindingEdge_MFP", entries, BindingEdges, pBindingEdgeMFP) \
    STEP("Zoom", value, Zoom, nZoomMax) \
    SECTION("UI_Encryption", pairs) \
    SECTION("RegistryKeySetting", longpairs) \
    SECTION("ConsumSetting", longpairs) \
    SECTION("DLManagerSetting", longpairs) \
    SECTION("Version", entries) \
    SECTION("SupplySite", supply) \
    SECTION("ColorSettingCommand", colorcmd) \
    SECTION("XLUserDeviceFont", fontfilter) \
    SECTION("XLFontSubList", fontsub) \
    SECTION("DDBEX_ErrMsg", entries) \
    SECTION("EasySet", entries) \
    SECTION("Easy_ShowSetting", entries) \
    SECTION("DeviceOption", short) \
    SECTION("InstalledUnits", units) \
    SECTION("Watermark", watermark) \
    SECTION("WM_Font", entries) \
    SECTION("MessageStr", entries) \
    SECTION("ChgMessageStr", entries) \
    SECTION("CstMessageStr", entries) \
    SECTION("ToolChipStr", entries) \
    SECTION("ViewTipsStr", entries) \
    SECTION("HintStr", entries) \
    SECTION("DivideFinish", value) \
    SECTION("BindShift_Front", value) \
    SECTION("BindShift_Back", value) \
    SECTION("WM_TextDensity", value) \
    SECTION("PBSpinWidth", value) \
    SECTION("TABImageShift", value) \
    SECTION("TABImageShiftValue", value) \
    SECTION("PaperOption1", short) \
    SECTION("PaperOption2", short) \
    SECTION("Img_Edge", short) \
    SECTION("Text_Edge", short) \
    SECTION("Graph_Edge", short) \
    SECTION("EdgeType", short) \
    SECTION("RectOutMode", short) \
    SECTION("AutoAcquisition", short) \
    SECTION("EMFSpool", short) \
    SECTION("EncryptionKey", short) \
    SECTION("Graphics", short) \
    SECTION("MatchPaperColor", short)
