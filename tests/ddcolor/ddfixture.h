// The device module's dialogs in the test: the module's code linked in and
// given the handle of the stand-in PDUIPROC in the test's folder, a sheet
// record in the core's layout, and the host of the colour dialogs.
#pragma once
#include <gtest/gtest.h>

#include "pdbase.h"
#include "pdmodule.h"
#include "ddstart.h"
#include "fakeuiproc.h"
#include "feature/featureset.h"
#include "ui/pagectx.h"

#include <functional>
#include <string>
#include <vector>

// The stand-in's answers and call counts.
FAKEUISTATE *FakeUi();

// A sheet of the core's layout with a live private record from the model's
// template and zero device options.
class TestSheet {
public:
    explicit TestSheet(BOOL editable = TRUE);
    PAGECTX *Ctx() { return &ctx_; }
    SHEETSTATE *State() { return (SHEETSTATE *)state_.data(); }
    OEMDEV *Oem() { return GetPageOEMDev(&ctx_); }
    DEVOPTION *Dev() { return GetPageDevOption(&ctx_); }
    SHEETWORK *Work() { return GetPageWork(&ctx_); }
    // The three profile lists (0 RGB sources, 1 simulation, 2 destinations).
    void SetProfiles(int which, const std::vector<PROFINFO> &list);

private:
    std::vector<BYTE> state_, image_;
    std::vector<PROFINFO> profiles_[3];
    PAGECTX ctx_;
};

PROFINFO Profile(const char16_t *name, const char16_t *download, DWORD location = 0);

// The model's feature set (the test may change its capabilities; each test
// starts from the description's).
FEATURESET *Features();

class DDDialogTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

private:
    FEATURECAPS caps_;
    FAKEUISTATE fake_;
};

// Controls.
int ComboCount(HWND h, int id);
int ComboSel(HWND h, int id);
LONG_PTR ComboData(HWND h, int id, int index);
int ComboIndexOfData(HWND h, int id, LONG_PTR data);
std::u16string ComboText(HWND h, int id, int index);
bool Enabled(HWND h, int id);
bool Visible(HWND h, int id);
std::vector<BYTE> Bytes(const void *p, size_t n);
