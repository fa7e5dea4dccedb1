// Forms (server-wide; sizes in 0.001 mm).
#include "spoolint.h"
#include "../state/state.h"

using namespace pdspool;

namespace {

// Built-in forms in 0.001 mm, in the spooler's order.
struct BuiltinForm {
    const char16_t *name;
    // Width and height of the upright sheet as listed: 8.5 by 11 inches at 25400 units an inch
    // gives Letter's 215900 by 279400.
    LONG cx, cy;
};
// ResetFormsLocked copies the rows in this order, so it is also the order in which EnumFormsW
// lists them after a reset. Names must stay distinct, since forms are looked up by name alone;
// sizes may repeat, as Letter and Note do.
const BuiltinForm kBuiltinForms[] = {
    {u"Letter", 215900, 279400},
    {u"Letter Small", 215900, 279400},
    {u"Tabloid", 279400, 431800},
    {u"Ledger", 431800, 279400},
    {u"Legal", 215900, 355600},
    {u"Statement", 139700, 215900},
    {u"Executive", 184150, 266700},
    {u"A3", 297000, 420000},
    {u"A4", 210000, 297000},
    {u"A4 Small", 210000, 297000},
    {u"A5", 148000, 210000},
    {u"B4 (JIS)", 257000, 364000},
    {u"B5 (JIS)", 182000, 257000},
    {u"Folio", 215900, 330200},
    {u"Quarto", 215000, 275000},
    {u"10x14", 254000, 355600},
    {u"11x17", 279400, 431800},
    {u"Note", 215900, 279400},
    {u"Envelope #9", 98425, 225425},
    {u"Envelope #10", 104775, 241300},
    {u"Envelope #11", 114300, 263525},
    {u"Envelope #12", 120650, 279400},
    {u"Envelope #14", 127000, 292100},
    {u"Envelope DL", 110000, 220000},
    {u"Envelope C5", 162000, 229000},
    {u"Envelope C3", 324000, 458000},
    {u"Envelope C4", 229000, 324000},
    {u"Envelope C6", 114000, 162000},
    {u"Envelope C65", 114000, 229000},
    {u"Envelope B4", 250000, 353000},
    {u"Envelope B5", 176000, 250000},
    {u"Envelope B6", 176000, 125000},
    {u"Envelope", 110000, 230000},
    {u"Envelope Monarch", 98425, 190500},
    {u"6 3/4 Envelope", 92075, 165100},
    {u"A6", 105000, 148000},
    {u"Japanese Postcard", 100000, 148000},
};

}  // namespace

// Drops the whole list, added forms included, and refills it with the built-in ones. It takes no
// lock itself, so the caller must hold it, and Form pointers obtained earlier are invalid
// afterwards.
void pdspool::ResetFormsLocked(Spooler &s)
{
    s.forms.clear();
    for (const BuiltinForm &b : kBuiltinForms) {
        Form f;
        f.name = b.name;
        f.flags = FORM_BUILTIN;
        f.size = {b.cx, b.cy};
        // A built-in form's imageable area is the full sheet, with no margins.
        f.area = {0, 0, b.cx, b.cy};
        s.forms.push_back(f);
    }
    s.formsReady = true;
}

namespace {

// The result points into the vector, so it is good only under the lock and until a form is added
// or erased. Null means no form has the name; the callers set the error.
Form *FindForm(Spooler &s, const std::u16string &name)
{
    for (auto &f : s.forms)
        if (Same(f.name, name)) return &f;
    return nullptr;
}

// Both sides must be positive, and the imageable area must be non-empty with no negative left or
// top. An area of left 0 and right 0 fails, because right has to be greater than left.
DWORD CheckFormGeometry(const FORM_INFO_1W *f)
{
    if (f->Size.cx <= 0 || f->Size.cy <= 0) return ERROR_INVALID_FORM_SIZE;
    const RECTL &a = f->ImageableArea;
    if (a.left < 0 || a.top < 0 || a.right <= a.left || a.bottom <= a.top) return ERROR_INVALID_FORM_SIZE;
    return ERROR_SUCCESS;
}

// Writes a form through to the lasting state: ERROR_SUCCESS, or the store's
// error when the file does not take it.
DWORD SaveForm(const Form &f)
{
    // The values go by position: name, flags, width, height, then the area's left, top, right and
    // bottom.
    return pdstate::PutForm({f.name, f.flags, f.size.cx, f.size.cy, f.area.left, f.area.top, f.area.right,
                             f.area.bottom});
}

// The strings go through the packer even when rec is null; only the copy of the fixed record is
// skipped then. The record is built in a local and copied as bytes.
void FillForm(Packer &pk, BYTE *rec, const Form &f)
{
    FORM_INFO_1W r = {};
    r.Flags = f.flags;
    r.pName = pk.Str(f.name);
    r.Size = f.size;
    r.ImageableArea = f.area;
    if (rec) memcpy(rec, &r, sizeof r);
}

}  // namespace

PDAPI BOOL WINAPI EnumFormsW(HANDLE hPrinter, DWORD Level, LPBYTE pForm, DWORD cbBuf, LPDWORD pcbNeeded,
                             LPDWORD pcReturned)
{
    if (!pcbNeeded || !pcReturned) return Fail(ERROR_INVALID_PARAMETER);
    *pcReturned = 0;
    Locked l;
    // Forms belong to the server, so GetHandle is enough here and no printer is looked up.
    if (!GetHandle(l.s, hPrinter)) return FALSE;
    if (Level != 1) return Fail(ERROR_INVALID_LEVEL);
    const std::vector<Form> &forms = l.s.forms;
    // The count stays 0 unless the packing succeeds, so a caller with too small a buffer never
    // sees records announced that it did not get.
    if (!PackRecords(sizeof(FORM_INFO_1W), forms.size(), pForm, cbBuf, pcbNeeded,
                     [&](Packer &pk, size_t i, BYTE *rec) { FillForm(pk, rec, forms[i]); }))
        return FALSE;
    *pcReturned = (DWORD)forms.size();
    return TRUE;
}

PDAPI BOOL WINAPI GetFormW(HANDLE hPrinter, LPWSTR pFormName, DWORD Level, LPBYTE pForm, DWORD cbBuf,
                           LPDWORD pcbNeeded)
{
    if (!pcbNeeded) return Fail(ERROR_INVALID_PARAMETER);
    Locked l;
    if (!GetHandle(l.s, hPrinter)) return FALSE;
    if (Level != 1) return Fail(ERROR_INVALID_LEVEL);
    Form *f = FindForm(l.s, pdk::WStr(pFormName));
    if (!f) return Fail(ERROR_INVALID_FORM_NAME);
    const Form copy = *f;
    return PackRecords(sizeof(FORM_INFO_1W), 1, pForm, cbBuf, pcbNeeded,
                       [&](Packer &pk, size_t, BYTE *rec) { FillForm(pk, rec, copy); });
}

PDAPI BOOL WINAPI AddFormW(HANDLE hPrinter, DWORD Level, LPBYTE pForm)
{
    Locked l;
    PrinterHandle *ph = GetHandle(l.s, hPrinter);
    if (!ph) return FALSE;
    if (Level != 1) return Fail(ERROR_INVALID_LEVEL);
    if (!pForm) return Fail(ERROR_INVALID_PARAMETER);
    // Adding, changing and deleting forms need administer rights; reading them does not.
    if (!IsAdmin(*ph)) return Fail(ERROR_ACCESS_DENIED);
    const FORM_INFO_1W *fi = reinterpret_cast<const FORM_INFO_1W *>(pForm);
    std::u16string name = pdk::WStr(fi->pName);
    if (name.empty()) return Fail(ERROR_INVALID_FORM_NAME);
    DWORD st = CheckFormGeometry(fi);
    if (st != ERROR_SUCCESS) return Fail(st);
    // The name must be new among built-in and added forms alike, because FindForm would only ever
    // reach the first of two equal names.
    if (FindForm(l.s, name)) return Fail(ERROR_FILE_EXISTS);
    Form f;
    f.name = name;
    // Only the FORM_PRINTER bit is taken from the caller; all else becomes FORM_USER. A caller
    // therefore cannot create a form marked FORM_BUILTIN, which could not be changed or deleted
    // later.
    f.flags = (fi->Flags & FORM_PRINTER) ? FORM_PRINTER : FORM_USER;
    f.size = fi->Size;
    f.area = fi->ImageableArea;
    // The lasting state is written first: if that fails, the list in memory is untouched and the
    // two still agree.
    st = SaveForm(f);
    if (st != ERROR_SUCCESS) return Fail(st);
    l.s.forms.push_back(f);
    return TRUE;
}

PDAPI BOOL WINAPI SetFormW(HANDLE hPrinter, LPWSTR pFormName, DWORD Level, LPBYTE pForm)
{
    Locked l;
    PrinterHandle *ph = GetHandle(l.s, hPrinter);
    if (!ph) return FALSE;
    if (Level != 1) return Fail(ERROR_INVALID_LEVEL);
    if (!pForm) return Fail(ERROR_INVALID_PARAMETER);
    if (!IsAdmin(*ph)) return Fail(ERROR_ACCESS_DENIED);
    Form *f = FindForm(l.s, pdk::WStr(pFormName));
    if (!f) return Fail(ERROR_INVALID_FORM_NAME);
    // Built-in forms are fixed; DeleteFormW refuses them in the same way.
    if (f->flags == FORM_BUILTIN) return Fail(ERROR_INVALID_PARAMETER);
    const FORM_INFO_1W *fi = reinterpret_cast<const FORM_INFO_1W *>(pForm);
    DWORD st = CheckFormGeometry(fi);
    if (st != ERROR_SUCCESS) return Fail(st);
    // The change is made on a copy that replaces the form only once it is saved. Name and flags
    // stay as they were; those in the caller's record are not used.
    Form changed = *f;
    changed.size = fi->Size;
    changed.area = fi->ImageableArea;
    st = SaveForm(changed);
    if (st != ERROR_SUCCESS) return Fail(st);
    *f = changed;
    return TRUE;
}

PDAPI BOOL WINAPI DeleteFormW(HANDLE hPrinter, LPWSTR pFormName)
{
    Locked l;
    PrinterHandle *ph = GetHandle(l.s, hPrinter);
    if (!ph) return FALSE;
    if (!IsAdmin(*ph)) return Fail(ERROR_ACCESS_DENIED);
    std::u16string name = pdk::WStr(pFormName);
    for (auto it = l.s.forms.begin(); it != l.s.forms.end(); ++it) {
        if (Same(it->name, name)) {
            if (it->flags == FORM_BUILTIN) return Fail(ERROR_INVALID_PARAMETER);
            // The store is given the form's own stored name, not the caller's spelling, and is
            // updated before the list. The erase invalidates the iterator, so the function returns
            // right after it.
            DWORD st = pdstate::DeleteForm(it->name);
            if (st != ERROR_SUCCESS) return Fail(st);
            l.s.forms.erase(it);
            return TRUE;
        }
    }
    return Fail(ERROR_INVALID_FORM_NAME);
}
