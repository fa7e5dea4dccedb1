// PDDEVDEP loaded by name from the build's module folder: its process
// attach binds the SNMP table (the built-in client: the system folder has
// no SNMP library) and reads its description; both export lists bind
// whole; the device hook leaves every message to its caller while no
// dialog is behind it.
#include <gtest/gtest.h>

#include "pdbase.h"
#include "iface/pddevdep_iface.h"
#include "mibquery.h"
#include "pdplat/testapi.h"

namespace {

class DevDepModule : public ::testing::Test {
protected:
    void SetUp() override
    {
        PdSetDriverDir(PD_BIN_DIR);
        PdResetModuleCounts();
        h_ = LoadLibraryW(u"PDDEVDEP.DLL");
        ASSERT_NE(h_, nullptr);
        api_.missing = PdBindExports(h_, PddevdepApi::Names(), PddevdepApi::kCount, &api_);
        info_.missing = PdBindExports(h_, PddevdepReqInfoApi::Names(), PddevdepReqInfoApi::kCount, &info_);
    }
    void TearDown() override
    {
        if (h_)
            FreeLibrary(h_);
    }
    HMODULE h_ = NULL;
    PddevdepApi api_ = {};
    PddevdepReqInfoApi info_ = {};
};

TEST_F(DevDepModule, EveryExportBindsAndTheStartUpRan)
{
    EXPECT_EQ(api_.missing, 0u);
    EXPECT_EQ(info_.missing, 0u);
    EXPECT_EQ(PdGetModuleAttachCount(u"PDDEVDEP.DLL"), 1);
    int any;
    EXPECT_TRUE(api_.MIB_IsModelOK(&any));  // the SNMP table is bound
    const MRKSUPITEM *list = api_.GET_MrkSupItemList();
    EXPECT_STREQ(list[1].szName, "Consumable2");
    EXPECT_STREQ(list[1].szOidSuffix, ".1.1");
    EXPECT_EQ(list[10].bFlag, 1u);
    EXPECT_EQ(list[12].nKind, 999u);
    const MIBOPTTABLE *t = (const MIBOPTTABLE *)info_.MIB_OptionReqInfo();
    EXPECT_EQ(t->nKeys, 13u);
    EXPECT_EQ(((const MIBOPTTABLE *)info_.MIB_ModelCheckInfo())->nKeys, 0u);
    EXPECT_STREQ(((const MIBMRKSUPINFO *)info_.MIB_MrkSupReqInfo())->szLevelOid, ".1.3.6.1.2.1.43.11.1.1.9");
    EXPECT_EQ(((const MIBOVLINFO *)info_.MIB_OvlReqInfo())->nLocations, 3u);
    EXPECT_EQ(((const MIBPROFINFO *)info_.MIB_CMProfReqInfo())->nLocations, 5u);
}

TEST_F(DevDepModule, TheHookLeavesMessagesToTheCaller)
{
    for (UINT id : {122u, 123u, 125u, 156u, 2530u, 100u}) {
        SCOPED_TRACE(id);
        BOOL handled = FALSE;
        EXPECT_EQ(api_.DDProc_DlgProc(id, NULL, WM_COMMAND, 1847, 0, &handled), 0);
        EXPECT_FALSE(handled);
    }
    // What the other device queries answer until they are built: as a
    // device that cannot be reached.
    OPTREQITEM item = {};
    char address[] = "127.0.0.1";
    EXPECT_FALSE(api_.DDProc_OptionRequest(address, 1, &item));
    EXPECT_FALSE(api_.DDProc_IsEnableBdcLib());
    EXPECT_EQ(api_.DDProc_GetPrinterStatus_USB(NULL), nullptr);
}

TEST_F(DevDepModule, TheDetachClearsTheTable)
{
    FreeLibrary(h_);
    h_ = NULL;
    EXPECT_EQ(PdGetModuleDetachCount(u"PDDEVDEP.DLL"), 1);
}

}  // namespace
