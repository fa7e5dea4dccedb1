#!/usr/bin/env python3
"""The row check finds the faults it is there for: each case breaks one
file of a copy of the tree (the sample's texts, the row table, the rules,
the edit rules, the control table or a driver source) and expects the
check's line about it.

usage: check_msgrows_test.py SOURCE_ROOT
"""
import contextlib
import io
import os
import shutil
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import check_msgrows  # noqa: E402

ROOT = None


class RowCheck(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.mkdtemp(prefix="msgrows-")
        shutil.copytree(os.path.join(ROOT, "driver"), os.path.join(cls.tmp, "driver"))
        shutil.copytree(os.path.join(ROOT, "data"), os.path.join(cls.tmp, "data"))

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.tmp, ignore_errors=True)

    def setUp(self):
        self.saved = {}

    def tearDown(self):
        self.restore()

    def restore(self):
        for path, text in self.saved.items():
            if text is None:
                os.remove(path)
                continue
            with open(path, "w", encoding="utf-8") as f:
                f.write(text)
        self.saved = {}

    def edit(self, rel, old, new):
        path = os.path.join(self.tmp, rel)
        with open(path, encoding="utf-8") as f:
            text = f.read()
        self.saved.setdefault(path, text)
        self.assertIn(old, text, rel)
        with open(path, "w", encoding="utf-8") as f:
            f.write(text.replace(old, new, 1))

    def add(self, rel, text):
        path = os.path.join(self.tmp, rel)
        self.saved.setdefault(path, None)
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)

    def run_check(self):
        out = io.StringIO()
        with contextlib.redirect_stdout(out):
            rc = check_msgrows.main(["check_msgrows.py", self.tmp])
        return rc, out.getvalue()

    def test_the_tree_as_it_is_passes(self):
        rc, out = self.run_check()
        self.assertEqual(rc, 0, out)

    def test_a_rule_that_greys_a_control_without_a_stop_icon(self):
        self.edit("data/pduicore.zpds", "do disable, stopicon(470)", "do disable")
        rc, out = self.run_check()
        self.assertEqual(rc, 1)
        self.assertRegex(out, r"pduicore.zpds:\d+: the rule greys HolePunch and gives no stop icon")

    def test_a_rule_tip_on_a_control_without_an_icon(self):
        self.edit("driver/dproc/constraints/constrdefs.cpp", '"Nup", "", IDC_STYLE_SETTING_ICON,', '"Nup", "", 0,')
        rc, out = self.run_check()
        self.assertEqual(rc, 1)
        self.assertRegex(out, r"stopicon\(46\) of Nup: its control has no stop icon")

    def test_a_forbidden_options_tip_on_a_control_that_is_no_list(self):
        self.edit("data/pduicore.zpds", "rule prohibit subject=HolePunch_op target=TwoHolesLeft if MediaType == OHP",
                  "rule prohibit subject=Staple target=TwoHolesLeft if MediaType == OHP")
        rc, out = self.run_check()
        self.assertRegex(out, r"stopicon\(103\) of Staple: a forbidden option's tip shows in a list")

    def test_a_range_rule_without_its_unit_rows(self):
        self.edit("data/pddevdep/values.zpds", "typing = range 1 2 12 13", "typing = range 1 2")
        rc, out = self.run_check()
        self.assertRegex(out, r"\[UserPaper_Width\] range check names 1 2: it needs")

    def test_a_range_row_that_takes_no_bounds(self):
        self.edit("data/pddevdep/messages.zpds", 'Msg016 = "Box number: %s to %s"', 'Msg016 = "Box number"')
        rc, out = self.run_check()
        self.assertRegex(out, r"\[BoxNum\] range row Msg 16 does not take the two bounds")

    def test_a_length_rule_that_says_no_length(self):
        self.edit("data/pddevdep/values.zpds", "length = check 1 17 19", "length = check 1 3")
        rc, out = self.run_check()
        self.assertRegex(out, r"\[SecPassword\] length check leads with Msg 3 and names no row that says the length")

    def test_a_filters_hint_row(self):
        # The row a filter names must have a text; a filter naming a caption
        # or no hint row is refused.
        self.edit("data/pddevdep/messages.zpds", 'Hint059 = "Department Name and Password take digits only, up to 8 each."\n', "")
        rc, out = self.run_check()
        self.assertRegex(out, r"Hint 59: named, but the sample has no text for it")
        self.restore()
        self.edit("data/pddevdep/values.zpds", "typing = filter 0 59", "typing = filter 1 59")
        rc, out = self.run_check()
        self.assertRegex(out, r"\[DepartmentName\] filter names 1 59: it needs 0 and the hint row")

    def test_rows_named_in_a_list_of_one_table(self):
        self.add("driver/dproc/zz_probe.cpp",
                 "void Probe() { JoinMessageRows(MSGTABLE_CHANGE, {1, 998}, 0, 0); AddToolChipTool(a, b, 997); }\n")
        rc, out = self.run_check()
        self.assertIn("Chg 998: named by the driver, not in the row table", out)
        self.assertIn("Tip 997: named by the driver, not in the row table", out)

    def test_a_message_row_without_a_text(self):
        self.add("driver/dproc/zz_probe.cpp", "void Probe() { OkRange(h, 5, 0, 9, 996); }\n")
        rc, out = self.run_check()
        self.assertIn("Msg 996: named, but the sample has no text for it", out)

    def test_rows_handed_on_through_the_drivers_own_functions(self):
        # A box helper of a dialog and one that calls it: the row each call
        # gives is named there.  A number constant names its row too.
        self.add("driver/dproc/zz_probe.cpp",
                 "static int Tell(HWND h, int nRow, UINT uType)\n"
                 "{\n"
                 "    return MyMessageBox(h, 1, nRow, 0, uType, 0, 0);\n"
                 "}\n"
                 "static void Relay(HWND h, int row) { Tell(h, row, MB_OK); }\n"
                 "const LONG kProbeRow = 991;\n"
                 "void Probe(HWND h, CONSTRTEXT *t)\n"
                 "{\n"
                 "    Tell(h, 995, MB_OK);\n"
                 "    Relay(h, 994);\n"
                 "    AddConstrTextRow(pUi, t, MSGTABLE_CONFLICT, kProbeRow);\n"
                 "}\n")
        rc, out = self.run_check()
        self.assertEqual(rc, 1)
        self.assertIn("Msg 995: named, but the sample has no text for it (driver/dproc/zz_probe.cpp:9)", out)
        self.assertIn("Msg 994: named, but the sample has no text for it (driver/dproc/zz_probe.cpp:10)", out)
        self.assertIn("Cst 991: named by the driver, not in the row table (driver/dproc/zz_probe.cpp:11)", out)

    def test_rows_kept_in_structure_members(self):
        # The row a call is given from a member: each initialiser of the
        # member, in an array, nested in another structure, or by name.
        self.add("driver/dproc/zz_probe.cpp",
                 "struct Range {\n"
                 "    LONG nMin, nMax;\n"
                 "    int nRow; /* the range's row */\n"
                 "};\n"
                 "struct Box { int nId; Range ranges[2]; };\n"
                 "const Box kBoxes[] = {\n"
                 "    {1, {{0, 9, 94}, {0, 9, 993}}},\n"
                 "};\n"
                 "const Range kOne = {.nMin = 0, .nMax = 5, .nRow = 992};\n"
                 "void Probe(HWND h, int i)\n"
                 "{\n"
                 "    MyMessageBox(h, 1, 2, kBoxes[i].ranges[1].nRow, MB_OK, 0, 9);\n"
                 "    if (i > 1)\n"
                 "        OkRange(h, 5, 0, 9, kOne.nRow);\n"
                 "}\n")
        rc, out = self.run_check()
        self.assertEqual(rc, 1)
        self.assertIn("Msg 993: named, but the sample has no text for it (driver/dproc/zz_probe.cpp:7)", out)
        self.assertIn("Msg 992: named, but the sample has no text for it (driver/dproc/zz_probe.cpp:9)", out)
        self.assertNotIn("Msg 9:", out)

    def test_rows_of_the_drivers_helpers_tables_and_constants(self):
        # Rows the driver names through the favourite dialogs' box helpers,
        # a colour dialog's table, the staple and punch position tables and
        # a per-page constant, each taken out of the sample.
        for row, where in (("Msg031", r"Msg 31: .* \(driver/dproc/settings/es(edit|file)\.cpp:\d+\)"),
                           ("Msg089", r"Msg 89: .* \(driver/dproc/settings/esfile\.cpp:\d+\)"),
                           ("Msg242", r"Msg 242: .* \(driver/dproc/settings/esedit\.cpp:\d+\)"),
                           ("Msg095", r"Msg 95: .* \(driver/dproc/copyprot/copyprotcolor\.cpp:\d+\)"),
                           ("Cst111", r"Cst 111: .* \(driver/dproc/model/uitables\.cpp:\d+\)"),
                           ("Chg121", r"Chg 121: .* \(driver/dproc/model/uitables\.cpp:\d+\)"),
                           ("Chg148", r"Chg 148: .* \(driver/dproc/constraints/constrperpage\.cpp:\d+\)")):
            with self.subTest(row=row):
                self.edit("data/pddevdep/messages.zpds", "\n%s = " % row, "\n; %s = " % row)
                rc, out = self.run_check()
                self.assertEqual(rc, 1)
                self.assertRegex(out, where + "\n")
                self.restore()

    def test_the_icon_panels_tips(self):
        # A cell's code the table does not list, and a title placeholder in
        # a row that is given none.
        self.edit("driver/dproc/pageframe/previewicon.cpp", "c.Tip(o->bImgShift ? 21 : 20);",
                  "c.Tip(o->bImgShift ? 21 : 29);")
        self.edit("data/pddevdep/messages.zpds", 'View150 = "Watermark: off"', 'View150 = "Watermark: %s"')
        rc, out = self.run_check()
        self.assertIn("View 29: named by the driver, not in the row table", out)
        self.assertIn("View 20: in the row table, but no cell of the settings icon panel shows it", out)
        self.assertIn("View 150: fills nothing, the text has ['%s']", out)


if __name__ == "__main__":
    ROOT = sys.argv[1]
    unittest.main(argv=sys.argv[:1], verbosity=2)
