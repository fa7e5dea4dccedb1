// Forms of the stand-in spooler, in 0.001 mm: the built-in set and user
// forms added, changed and deleted through a printer handle.
#include "spool_fixture.h"

namespace {

// Drives the form calls through two helpers: one lists the forms into records that stand alone,
// the other looks up a single form by name. The tests compare sizes against known paper formats,
// then walk a user form through add, lookup, change and delete, and finally try changes that must
// be refused.
class FormsTest : public SpoolTest {
protected:
    struct Listed {
        std::u16string name;
        DWORD flags;
        SIZEL size;
        RECTL area;
    };

    // Calls EnumFormsW twice, first for the size and then for the records. The first call has to
    // fail, which needs a list that is not empty, and it must reset count from 7 to 0.
    std::vector<Listed> Enum(HANDLE h)
    {
        DWORD need = 0, count = 7;
        EXPECT_FALSE(EnumFormsW(h, 1, NULL, 0, &need, &count));
        EXPECT_EQ((DWORD)ERROR_INSUFFICIENT_BUFFER, GetLastError());
        EXPECT_EQ(0u, count);
        std::vector<BYTE> buf(need);
        std::vector<Listed> out;
        if (!EnumFormsW(h, 1, buf.data(), need, &need, &count)) return out;
        // The names are packed into the same buffer as the records, so the size covers at least
        // the record array.
        EXPECT_GE(need, count * sizeof(FORM_INFO_1W));
        auto *f = reinterpret_cast<FORM_INFO_1W *>(buf.data());
        for (DWORD i = 0; i < count; ++i) {
            EXPECT_TRUE(InBuffer(f[i].pName, buf, need));
            // pName points into buf, which dies on return, so the name is copied into an owned
            // string.
            out.push_back({f[i].pName, f[i].Flags, f[i].Size, f[i].ImageableArea});
        }
        return out;
    }

    // On success out.pName points into buf, so the caller must keep buf alive and unchanged while
    // it reads out. On failure no further call follows, so GetLastError still tells the caller
    // why.
    bool Get(HANDLE h, const char16_t *name, FORM_INFO_1W &out, std::vector<BYTE> &buf)
    {
        DWORD need = 0;
        if (GetFormW(h, W(name), 1, NULL, 0, &need)) return true;
        if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) return false;
        buf.assign(need, 0);
        if (!GetFormW(h, W(name), 1, buf.data(), need, &need)) return false;
        out = *reinterpret_cast<FORM_INFO_1W *>(buf.data());
        return true;
    }
};

TEST_F(FormsTest, BuiltInFormsHaveTheirSizes)
{
    HANDLE h = Open(u"PD Locked", PRINTER_ACCESS_USE);
    std::vector<Listed> forms = Enum(h);
    // Sizes are in 0.001 mm: Letter is 8.5 x 11 inches, 8.5 * 25.4 = 215.9 mm, hence 215900.
    struct Row {
        const char16_t *name;
        LONG cx, cy;
    } rows[] = {
        {u"Letter", 215900, 279400}, {u"Legal", 215900, 355600},   {u"A4", 210000, 297000},
        {u"A3", 297000, 420000},     {u"A5", 148000, 210000},      {u"B4 (JIS)", 257000, 364000},
        {u"B5 (JIS)", 182000, 257000}, {u"Executive", 184150, 266700}, {u"Tabloid", 279400, 431800},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(std::string(row.name, row.name + std::u16string(row.name).size()));
        // Without this flag a form missing from the list would pass, because no comparison would
        // run for it.
        bool found = false;
        for (const Listed &f : forms) {
            if (f.name != row.name) continue;
            found = true;
            EXPECT_EQ((DWORD)FORM_BUILTIN, f.flags);
            EXPECT_EQ(row.cx, f.size.cx);
            EXPECT_EQ(row.cy, f.size.cy);
            EXPECT_EQ(0, f.area.left);
            EXPECT_EQ(row.cx, f.area.right);
            EXPECT_EQ(row.cy, f.area.bottom);
        }
        EXPECT_TRUE(found);
    }
    EXPECT_EQ(std::u16string(u"Letter"), forms[0].name);
}

TEST_F(FormsTest, UserFormsAreAddedChangedAndDeleted)
{
    HANDLE admin = Open(u"PD Printer", PRINTER_ACCESS_ADMINISTER);
    // Later counts are relative to this one, so the test does not depend on how many forms are
    // built in.
    size_t builtIn = Enum(admin).size();

    // The area ends at 95000 on a sheet 100000 wide, so a mix-up of sheet and area shows.
    FORM_INFO_1W add = {FORM_USER, W(u"Custom 1"), {100000, 200000}, {0, 0, 95000, 200000}};
    ASSERT_TRUE(AddFormW(admin, 1, (LPBYTE)&add));
    std::vector<Listed> forms = Enum(admin);
    ASSERT_EQ(builtIn + 1, forms.size());
    EXPECT_EQ(std::u16string(u"Custom 1"), forms.back().name);
    EXPECT_EQ((DWORD)FORM_USER, forms.back().flags);

    FORM_INFO_1W got = {};
    std::vector<BYTE> buf;
    // Lookup ignores case, while the name that comes back keeps the spelling it was added with.
    ASSERT_TRUE(Get(admin, u"custom 1", got, buf));
    EXPECT_EQ(std::u16string(u"Custom 1"), std::u16string(got.pName));
    EXPECT_EQ(100000, got.Size.cx);
    EXPECT_EQ(200000, got.Size.cy);
    EXPECT_EQ(95000, got.ImageableArea.right);
    DWORD need = 0;
    // One byte short must fail and still report the full size, which is the size Get gave buf.
    EXPECT_FALSE(GetFormW(admin, W(u"Custom 1"), 1, buf.data(), (DWORD)buf.size() - 1, &need));
    EXPECT_EQ((DWORD)ERROR_INSUFFICIENT_BUFFER, GetLastError());
    EXPECT_EQ(buf.size(), need);

    // Size and area stay valid, so the name alone causes the clash: first with the user form in
    // other case, then with a built-in one.
    FORM_INFO_1W dup = add;
    dup.pName = W(u"CUSTOM 1");
    EXPECT_FALSE(AddFormW(admin, 1, (LPBYTE)&dup));
    EXPECT_EQ((DWORD)ERROR_FILE_EXISTS, GetLastError());
    dup.pName = W(u"A4");
    EXPECT_FALSE(AddFormW(admin, 1, (LPBYTE)&dup));
    EXPECT_EQ((DWORD)ERROR_FILE_EXISTS, GetLastError());

    FORM_INFO_1W set = {FORM_USER, W(u"Custom 1"), {120000, 250000}, {1000, 2000, 119000, 248000}};
    ASSERT_TRUE(SetFormW(admin, W(u"Custom 1"), 1, (LPBYTE)&set));
    ASSERT_TRUE(Get(admin, u"Custom 1", got, buf));
    EXPECT_EQ(120000, got.Size.cx);
    EXPECT_EQ(250000, got.Size.cy);
    EXPECT_EQ(1000, got.ImageableArea.left);
    EXPECT_EQ(248000, got.ImageableArea.bottom);

    ASSERT_TRUE(DeleteFormW(admin, W(u"Custom 1")));
    EXPECT_FALSE(Get(admin, u"Custom 1", got, buf));
    EXPECT_EQ((DWORD)ERROR_INVALID_FORM_NAME, GetLastError());
    EXPECT_FALSE(DeleteFormW(admin, W(u"Custom 1")));
    EXPECT_EQ((DWORD)ERROR_INVALID_FORM_NAME, GetLastError());
    // Back at the starting count, so the refused duplicates left nothing behind either.
    EXPECT_EQ(builtIn, Enum(admin).size());
}

TEST_F(FormsTest, RefusedChanges)
{
    HANDLE use = Open(u"PD Locked", PRINTER_ACCESS_USE);
    HANDLE admin = Open(u"PD Printer", PRINTER_ALL_ACCESS);
    FORM_INFO_1W good = {FORM_USER, W(u"Mine"), {100000, 100000}, {0, 0, 100000, 100000}};
    // In the "empty area" row left and right are both 500, so the area has no width although the
    // 1000 x 1000 sheet is valid.
    struct Row {
        const char *label;
        HANDLE *h;
        FORM_INFO_1W form;
        DWORD error;
    } rows[] = {
        {"use-only handle", &use, good, ERROR_ACCESS_DENIED},
        {"empty name", &admin, {FORM_USER, W(u""), {1, 1}, {0, 0, 1, 1}}, ERROR_INVALID_FORM_NAME},
        {"zero width", &admin, {FORM_USER, W(u"Z"), {0, 1000}, {0, 0, 1, 1}}, ERROR_INVALID_FORM_SIZE},
        {"empty area", &admin, {FORM_USER, W(u"Z"), {1000, 1000}, {500, 0, 500, 1000}}, ERROR_INVALID_FORM_SIZE},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.label);
        FORM_INFO_1W f = row.form;
        EXPECT_FALSE(AddFormW(*row.h, 1, (LPBYTE)&f));
        EXPECT_EQ(row.error, GetLastError());
    }
    // Built-in forms can be neither deleted nor changed, even with full access.
    EXPECT_FALSE(DeleteFormW(admin, W(u"Letter")));
    EXPECT_FALSE(SetFormW(admin, W(u"A4"), 1, (LPBYTE)&good));
    // The same record that the use-only handle was refused goes in here, so that refusal was about
    // rights, not content.
    ASSERT_TRUE(AddFormW(admin, 1, (LPBYTE)&good));
    EXPECT_FALSE(DeleteFormW(use, W(u"Mine")));
    EXPECT_EQ((DWORD)ERROR_ACCESS_DENIED, GetLastError());

    // Forms belong to the server: another printer sees them; a reset drops them.
    FORM_INFO_1W got;
    std::vector<BYTE> buf;
    EXPECT_TRUE(Get(use, u"Mine", got, buf));
    // The reset drops the printers as well, so PD Printer is added again before it is opened.
    PdSpoolReset();
    ASSERT_TRUE(PdAddPrinter(u"PD Printer", u"USB001", u"PD Driver", TRUE));
    HANDLE again = Open(u"PD Printer", PRINTER_ACCESS_USE);
    EXPECT_FALSE(Get(again, u"Mine", got, buf));
    opened_.clear();  // the reset closed them
    opened_.push_back(again);
}

}  // namespace
