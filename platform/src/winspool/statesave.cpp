// The spooler's side of the lasting state: printers, their data and the
// user forms written through to the state folder and read back from it.
#include "spoolint.h"
#include "../state/state.h"

namespace pdspool {

DWORD SavePrinter(const Printer &p)
{
    if (!pdstate::Active()) return ERROR_SUCCESS;
    pdstate::PrinterRow r;
    r.name = p.FullName();
    r.port = p.port;
    r.driver = p.driver;
    r.share = p.share;
    r.comment = p.comment;
    r.location = p.location;
    r.attributes = p.attributes;
    r.status = p.status;
    r.admin = p.adminAllowed;
    r.devMode = p.devMode;
    r.userDevMode = p.userDevMode;
    return pdstate::PutPrinter(r);
}

namespace {

// The fields of a printer's record, copied from one holder to the other.
template <typename To, typename From>
void CopyFields(To &to, const From &from)
{
    to.port = from.port;
    to.driver = from.driver;
    to.share = from.share;
    to.comment = from.comment;
    to.location = from.location;
    to.attributes = from.attributes;
    to.status = from.status;
    to.adminAllowed = from.adminAllowed;
    to.devMode = from.devMode;
    to.userDevMode = from.userDevMode;
}

}  // namespace

PrinterFields FieldsOf(const Printer &p)
{
    PrinterFields f;
    CopyFields(f, p);
    return f;
}

DWORD SaveOrUndo(Printer &p, const PrinterFields &before)
{
    DWORD e = SavePrinter(p);
    if (e != ERROR_SUCCESS) CopyFields(p, before);
    return e;
}

namespace {

// Replaces the printers and the user forms with those of the state folder.
void LoadState()
{
    std::vector<pdstate::PrinterRow> printers;
    std::vector<pdstate::DataRow> data;
    std::vector<pdstate::FormRow> forms;
    pdstate::LoadSpooler(printers, data, forms);
    Locked l;
    l.s.printers.clear();
    l.s.handles.clear();
    for (auto &r : printers) {
        auto p = std::make_shared<Printer>();
        if (r.name.size() > 2 && r.name[0] == u'\\' && r.name[1] == u'\\') {
            size_t slash = r.name.find(u'\\', 2);
            p->server = r.name.substr(0, slash);
            p->name = r.name.substr(slash + 1);
        } else {
            p->name = r.name;
        }
        p->port = r.port;
        p->driver = r.driver;
        p->share = r.share;
        p->comment = r.comment;
        p->location = r.location;
        p->attributes = r.attributes;
        p->status = r.status;
        p->adminAllowed = r.admin;
        p->devMode = r.devMode;
        p->userDevMode = r.userDevMode;
        l.s.printers.push_back(p);
    }
    for (auto &d : data) {
        PrinterPtr p = FindPrinterLocked(l.s, d.printer);
        if (p) WriteData(*p, d.key, d.name, d.type, d.data.data(), (DWORD)d.data.size(), false);
    }
    ResetFormsLocked(l.s);
    for (auto &f : forms) {
        Form form;
        form.name = f.name;
        form.flags = f.flags;
        form.size = {f.cx, f.cy};
        form.area = {f.left, f.top, f.right, f.bottom};
        l.s.forms.push_back(form);
    }
}

const bool kSpoolerLoads = pdstate::AddLoader(pdstate::kLoadSpooler, LoadState);

}  // namespace

}  // namespace pdspool
