// What a job's settings could not have whole, and the lines that name it
// (see settingcuts.h).
#include "pdbase.h"
#include "devmode/settingcuts.h"
#include "devmode/installed.h"
#include "pdmodule.h"
#include "feature/paperid.h"
#include "zpd/zpdfile.h"
#include "pdtext.h"

#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <initializer_list>

namespace {

bool IsBoxMethod(BYTE m)
{
    return m == OEMDEV_METHOD_BOX || m == OEMDEV_METHOD_BOXPRINT;
}

BOOL AnyByteSet(const BYTE *p, size_t n)
{
    for (size_t i = 0; i < n; i++)
        if (p[i])
            return TRUE;
    return FALSE;
}

// A setting by its control, once (a cover and its tray are one control).
void AddSetting(SETTINGCUTS *c, const GOVERNEDSETTING &g)
{
    LPCSTR control = g.pszControl && g.pszControl[0] ? g.pszControl : g.pszKey;
    for (int i = 0; i < c->nSettings && i < SETTINGCUTS_MAX; i++)
        if (!strcmp(c->aSetting[i].szControl, control))
            return;
    if (c->nSettings >= SETTINGCUTS_MAX)
        return;
    SETTINGCUT &s = c->aSetting[c->nSettings++];
    PdCopyText(s.szControl, sizeof s.szControl, control, sizeof s.szControl - 1);
    s.bTray = g.bTray ? 1 : 0;
}

std::u16string Text(const WCHAR *p)
{
    std::u16string s;
    for (; p && *p; p++)
        s += (char16_t)*p;
    return s;
}

std::u16string Ascii(const char *p)
{
    std::u16string s;
    for (; p && *p; p++)
        s += (char16_t)(unsigned char)*p;
    return s;
}

// A label by its keyword; the keyword itself when the description has no
// text for it (a description this driver did not write).
std::u16string Label(const CUTTEXTS *t, LPCSTR keyword)
{
    WCHAR buf[64] = {0};
    if (t && t->pfnLabel && t->pfnLabel(t->pContext, keyword, buf, 64) && buf[0])
        return Text(buf);
    return Ascii(keyword);
}

std::u16string Line(const CUTTEXTS *t, int row, std::initializer_list<std::u16string> args)
{
    WCHAR fmt[300] = {0};
    if (!t || !t->pfnMessage || !t->pfnMessage(t->pContext, row, fmt, 300) || !fmt[0])
        return std::u16string();
    std::vector<const WCHAR *> p;
    for (const std::u16string &a : args)
        p.push_back((const WCHAR *)a.c_str());
    return FillMessageRow(fmt, p.data(), (int)p.size());
}

// "150.0 x 200.0 mm" of a size in 0.1 mm.
std::u16string SizeText(const LONG size[2])
{
    char buf[64];
    snprintf(buf, sizeof buf, "%ld.%ld x %ld.%ld mm", (long)(size[0] / 10), (long)(size[0] % 10),
             (long)(size[1] / 10), (long)(size[1] % 10));
    return Ascii(buf);
}

// The name of a paper, or (bOutput) of an output size as its list shows it.
std::u16string PaperName(const FEATURESET *pfs, LONG id, BOOL bOutput)
{
    const OPTIONITEM *out = bOutput && pfs ? FindOptionRowById(pfs->pOutPaperSize, id) : NULL;
    if (out && out->cbSize >= sizeof(OUTPAPERITEM)) {
        WCHAR name[ARRAYSIZE(((const OUTPAPERITEM *)out)->szName)];
        memcpy(name, ((const OUTPAPERITEM *)out)->szName, sizeof name);
        name[ARRAYSIZE(name) - 1] = 0;
        return Text(name);
    }
    const PAPERSIZEITEM *row = FindPaperRow(pfs, id);
    if (!row)
        return std::u16string();
    WCHAR name[ARRAYSIZE(row->szName)];
    memcpy(name, row->szName, sizeof name);  // rows are byte-packed
    name[ARRAYSIZE(name) - 1] = 0;
    return Text(name);
}

std::u16string MethodName(const FEATURESET *pfs, BYTE m)
{
    const OPTIONITEM *row = pfs ? FindOptionRowById(pfs->pOutputMethod, m) : NULL;
    if (!row || row->cbSize < sizeof(OPTROW272))
        return std::u16string();
    WCHAR name[48];
    memcpy(name, ((const OPTROW272 *)row)->szName, sizeof name);
    name[47] = 0;
    return Text(name);
}

} // namespace

DWORD StoredJobLacks(const OEMDEV *p, const FEATURESET *pfs)
{
    if (!p)
        return 0;
    DWORD lacks = 0;
    if (p->nOutputMethod == OEMDEV_METHOD_SECURE) {
        if (!p->szSecurePrintId[0])
            lacks |= STOREDJOB_NO_ID;
        if (p->nSecurePrintPassLen <= 0)
            lacks |= STOREDJOB_NO_PASSWORD;
    } else if (IsBoxMethod(p->nOutputMethod) && pfs && pfs->caps.bBoxSave && !p->szBoxNum[0]) {
        lacks |= STOREDJOB_NO_BOXNUMBER;
    }
    return lacks;
}

void NoteInstalledCuts(const OEMDEV *pBefore, const OEMDEV *pAfter, SETTINGCUTS *c)
{
    if (!pBefore || !pAfter || !c)
        return;
    // The settings the keep step governs: the trays', then each one the
    // model's unit table names, as KeepToInstalledOptions reads it.
    struct Visit {
        const BYTE *was, *now;
        SETTINGCUTS *c;
    } v = {(const BYTE *)pBefore, (const BYTE *)pAfter, c};
    ForEachGovernedSetting(
        PdModule()->Model.pUnits,
        [](void *ctx, const GOVERNEDSETTING *g) {
            const Visit &v = *(const Visit *)ctx;
            if (memcmp(v.was + g->dwOffset, v.now + g->dwOffset, g->cbSize) &&
                AnyByteSet(v.was + g->dwOnOffset, g->cbOnSize))
                AddSetting(v.c, *g);
        },
        &v);
}

void NotePaperCuts(const OEMDEV *pBefore, const OEMDEV *pAfter, SETTINGCUTS *c)
{
    if (!pBefore || !pAfter || !c)
        return;
    for (int k = 0; k < 2; k++) {
        const LONG was = k ? pBefore->nOutPaperSize : pBefore->nPaperSize;
        const LONG now = k ? pAfter->nOutPaperSize : pAfter->nPaperSize;
        if (was == now || !IsCustomOrFormPaperId(was))
            continue;
        // A custom paper found in another slot at the size the record had
        // is the same paper: nothing was taken.
        const SIZE16 sizeWas = k ? pBefore->sizOutPaper : pBefore->sizPaper;
        const SIZE16 sizeNow = k ? pAfter->sizOutPaper : pAfter->sizPaper;
        if (IsCustomPaperId(was) && IsCustomPaperId(now) && sizeWas.cx == sizeNow.cx && sizeWas.cy == sizeNow.cy)
            continue;
        c->bPaperGone[k] = 1;
        c->nPaperNow[k] = (SHORT)now;
        c->aPaperWas[k][0] = k ? pBefore->sizOutPaper.cx : pBefore->sizPaper.cx;
        c->aPaperWas[k][1] = k ? pBefore->sizOutPaper.cy : pBefore->sizPaper.cy;
    }
}

void NoteListCuts(const OEMDEV *pBefore, const OEMDEV *pAfter, SETTINGCUTS *c)
{
    if (!pBefore || !pAfter || !c)
        return;
    if (pBefore->bWmk && !pAfter->bWmk) {
        WCHAR title[33] = {0};
        memcpy(title, pBefore->WmkInfo.szWmkTitle, 32 * sizeof(WCHAR));
        PdCopyText(c->szWatermark, ARRAYSIZE(c->szWatermark), title);
    }
    if (pBefore->bOverlay && !pAfter->bOverlay) {
        CHAR held[41] = {0};
        memcpy(held, pBefore->szOvlFname_PS, 40);
        MultiByteToWideChar(CP_ACP, 0, held, -1, c->szForm, ARRAYSIZE(c->szForm) - 1);
    }
}

BOOL AnySettingCut(const SETTINGCUTS *c)
{
    return c && (c->nSettings > 0 || c->bPaperGone[0] || c->bPaperGone[1] || c->szWatermark[0] || c->szForm[0] ||
                 c->dwStoredJobLacks);
}

std::u16string FillMessageRow(const WCHAR *pszRow, const WCHAR *const *ppArgs, int nArgs)
{
    std::u16string out;
    int next = 0;
    for (const WCHAR *c = pszRow; c && *c; c++) {
        if (c[0] == '%' && c[1] == 's') {
            if (next < nArgs && ppArgs[next])
                out += Text(ppArgs[next]);
            next++;
            c++;
        } else {
            out += (char16_t)*c;
        }
    }
    return out;
}

std::vector<std::u16string> SettingCutLines(const SETTINGCUTS *c, const FEATURESET *pfs, const CUTTEXTS *t)
{
    std::vector<std::u16string> lines;
    if (!c)
        return lines;
    auto add = [&](const std::u16string &l) {
        if (!l.empty())
            lines.push_back(l);
    };
    for (int i = 0; i < c->nSettings && i < SETTINGCUTS_MAX; i++) {
        CHAR control[sizeof c->aSetting[i].szControl + 1] = {0};
        memcpy(control, c->aSetting[i].szControl, sizeof c->aSetting[i].szControl);
        add(Line(t, c->aSetting[i].bTray ? SETTINGCUT_MSG_TRAY : SETTINGCUT_MSG_UNIT, {Label(t, control)}));
    }
    for (int k = 0; k < 2; k++)
        if (c->bPaperGone[k])
            add(Line(t, SETTINGCUT_MSG_PAPER, {Label(t, k ? "OutPaperSize" : "PaperSize"), SizeText(c->aPaperWas[k]),
                                               PaperName(pfs, c->nPaperNow[k], k)}));
    if (c->szWatermark[0])
        add(Line(t, SETTINGCUT_MSG_WATERMARK, {Text(c->szWatermark)}));
    if (c->szForm[0])
        add(Line(t, SETTINGCUT_MSG_FORM, {Text(c->szForm)}));
    if (c->dwStoredJobLacks) {
        std::u16string missing;
        auto need = [&](DWORD bit, LPCSTR keyword) {
            if (!(c->dwStoredJobLacks & bit))
                return;
            missing += missing.empty() ? u"" : u" and ";
            missing += Label(t, keyword);
        };
        need(STOREDJOB_NO_ID, "SecurePrintId");
        need(STOREDJOB_NO_PASSWORD, "SecPassword");
        need(STOREDJOB_NO_BOXNUMBER, "BoxNum");
        const int row = c->dwStoredJobLacks & STOREDJOB_NO_BOXNUMBER ? SETTINGCUT_MSG_BOX : SETTINGCUT_MSG_SECURE;
        add(Line(t, row, {Label(t, "OutputMethod"), MethodName(pfs, c->nMethod), missing}));
    }
    return lines;
}

namespace {

// The control-text sections a job's settings are shown in, in the order
// the pages' tables are filled, and the User Setting dialog's.
const LPCSTR kLabelSections[] = {"Property_0", "Property_1", "Dlg_UserSetting", "Property_2", "Property_12",
                                 "Property_3", "Property_4", "Property_6", "Property_Other"};

BOOL FileMessage(void *ctx, int nRow, WCHAR *out, DWORD cch)
{
    ZPDFILE *f = (ZPDFILE *)ctx;
    BOOL found = FALSE;
    // A key names its row by its first number ("Msg096").
    WalkZpdSection(f, "MessageStr", 32, [&](const ZPDENTRY &e, LPCSTR key) {
        const char *d = key;
        while (*d && !(*d >= '0' && *d <= '9'))
            d++;
        if (!*d || atoi(d) != nRow)
            return TRUE;
        found = ReadZpdStringW(f, e.dwText, out, cch);
        return FALSE;
    });
    return found;
}

BOOL FileLabel(void *ctx, LPCSTR keyword, WCHAR *out, DWORD cch)
{
    ZPDFILE *f = (ZPDFILE *)ctx;
    WCHAR text[64] = {0};
    BOOL found = FALSE;
    for (LPCSTR section : kLabelSections) {
        WalkZpdSection(f, section, 48, [&](const ZPDENTRY &e, LPCSTR key) {
            if (!PdNameEqualI(key, keyword))
                return TRUE;
            found = ReadZpdStringW(f, e.dwText, text, ARRAYSIZE(text));
            return FALSE;
        });
        if (found)
            break;
    }
    if (!found)
        return FALSE;
    // As the page shows it: without its access-key marks and a closing
    // colon.
    DWORD n = 0;
    for (const WCHAR *c = text; *c && n + 1 < cch; c++)
        if (*c != '&')
            out[n++] = *c;
    while (n > 0 && (out[n - 1] == ':' || out[n - 1] == ' '))
        n--;
    out[n] = 0;
    return n > 0;
}

} // namespace

std::vector<std::u16string> SettingCutLinesFromFile(const SETTINGCUTS *pCuts, const FEATURESET *pfs, ZPDFILE *pFile)
{
    if (!pFile)
        return std::vector<std::u16string>();
    CUTTEXTS t = {pFile, FileMessage, FileLabel};
    return SettingCutLines(pCuts, pfs, &t);
}
