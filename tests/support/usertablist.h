// A printing user's stored per-page list n of the sample printer: page 1 on
// tab paper (A4 tab, five tabs) with the given tab text in Arial 12 (or in
// the size given).
#pragma once

#include "pdbase.h"
#include "devmode/perpage.h"
#include "userreg/perpagelist.h"
#include "userreg/userkey.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

inline void StoreUserTabList(LPCWSTR pszDriver, LPCWSTR pszPrinter, int n, const std::u16string &text,
                             DWORD nPoints = 12)
{
    PERPAGELIST list;
    memset(&list, 0, sizeof list);
    memcpy(list.szName, u"Tabs", 10);
    std::vector<BYTE> entry(PERPAGE_ENTRY_SIZE, 0);
    PERPAGEENTRY *e = (PERPAGEENTRY *)entry.data();
    memcpy(e->szPageNumber, u"1", 4);
    e->nPrintType = 1;
    e->fgUseTabPaper = 1;
    memcpy(e->TabText.szText, text.c_str(), text.size() * 2);
    e->TabText.nOrient = 1;
    e->TabText.nPositionV = 1;
    e->TabText.nPositionH = 1;
    memcpy(e->TabText.szFontName, u"Arial", 12);
    e->TabText.dwSize = nPoints;
    list.nCount = 1;
    list.pEntries = entry.data();
    TABPAPER *tp = (TABPAPER *)list.TabPaper;
    tp->nPaperSize = 9;
    tp->sizPaper.cx = 2230;
    tp->sizPaper.cy = 2970;
    tp->ofsHorzTab = 2100;
    tp->nNumberOfTab = 5;
    tp->nSpaceAbove = 10;
    tp->nSpaceBelow = 10;
    tp->nGap = 2;
    WCHAR path[600];
    ASSERT_TRUE(BuildInterSheetListPath(WSTR("VARDEN TOLMIRA"), pszDriver, pszPrinter, n, path, 600));
    HKEY key = nullptr;
    ASSERT_EQ(CreateUserRegKey(path, &key), 0u);
    EXPECT_TRUE(WriteInterSheetListKey(key, &list));
    RegCloseKey(key);
}
