#!/usr/bin/env python3
"""Cases for check-string-ids.py: small source trees with their string
tables, and what the check must say about them."""
import json
import pathlib
import subprocess
import sys
import tempfile
import unittest

CHECKER = pathlib.Path(__file__).with_name("check-string-ids.py")

LOOKUP_HELPERS = """
UT_String Text(const char* id) { return UT_LoadString(UT_String(id), "T_Strings"); }
void Record(Undo& undo, int kind, const char* label) { undo.Mark(Text(label)); }
void UT_AnnoyingInfoMessage(const char* id) { Show(UT_LoadString(id)); }
"""


def run(files, tables):
    with tempfile.TemporaryDirectory() as folder:
        root = pathlib.Path(folder)
        for name, text in files.items():
            path = root / name
            path.parent.mkdir(parents=True, exist_ok=True)
            path.write_text(text)
        strings = root / "Resources" / "Strings"
        strings.mkdir(parents=True, exist_ok=True)
        for table, ids in tables.items():
            text = ids if isinstance(ids, str) else json.dumps({i: "Text" for i in ids})
            (strings / f"{table}.json").write_text(text)
        done = subprocess.run([sys.executable, str(CHECKER), str(root)], capture_output=True, text=True)
        return done.returncode, done.stdout + done.stderr


class CheckStringIds(unittest.TestCase):
    def test_cases(self):
        # (what, source of lib/X/X.cpp, ids per table, faults the output names; none: passes)
        cases = [
            ("table given to the lookup", 'f() { UT_LoadString(UT_String(u"IDS_A"), "T_Strings"); }',
             {"T_Strings": ["IDS_A"]}, []),
            ("id only in the default table", 'f() { UT_LoadString(UT_String(u"IDS_A"), "T_Strings"); }',
             {"Localizable": ["IDS_A"]}, ["IDS_A is missing from T_Strings"]),
            ("no table: the default one", 'f() { UT_LoadString(UT_String(u"IDS_A")); }',
             {"T_Strings": ["IDS_A"]}, ["IDS_A is missing from Localizable"]),
            ("table in a constant", 'constexpr char kTable[] = "T_Strings";\nf() { UT_LoadString(u"IDS_A", kTable); }',
             {"T_Strings": []}, ["IDS_A is missing from T_Strings"]),
            ("helpers in a chain", LOOKUP_HELPERS + 'g(Undo& u) { Record(u, 2, "IDS_B"); }',
             {"T_Strings": ["IDS_B"]}, []),
            ("missing behind a chain", LOOKUP_HELPERS + 'g(Undo& u) { Record(u, 2, "IDS_B"); }',
             {"Localizable": ["IDS_B"]}, ["IDS_B is missing from T_Strings"]),
            ("both ids of a variable", LOOKUP_HELPERS + 'g(bool on) { const char* id = on == true ? "IDS_C" : "IDS_D";\n'
             '  Text(id); }', {"T_Strings": ["IDS_C"]}, ["IDS_D is missing from T_Strings"]),
            ("array read by a lookup", LOOKUP_HELPERS + 'const char* kLabels[] = {"IDS_C", "IDS_D"};\n'
             'g(int i) { Text(kLabels[i]); }', {"T_Strings": ["IDS_C", "IDS_D"]}, []),
            ("table carried by the id", LOOKUP_HELPERS + 'g() { UT_AnnoyingInfoMessage("IDS_E\\0U_Strings"); }',
             {"T_Strings": ["IDS_E"]}, ["IDS_E is missing from U_Strings"]),
            ("id without the table it must carry", LOOKUP_HELPERS + 'g() { UT_AnnoyingInfoMessage("IDS_E"); }',
             {"U_Strings": ["IDS_E"]}, ["carries no table part"]),
            ("narrow id alone reads past its end", 'f() { UT_LoadString("IDS_G"); }', {"Localizable": ["IDS_G"]},
             ["reads past the end"]),
            ("id no lookup reads", 'f() { Store("IDS_F"); }', {"Localizable": ["IDS_F"]},
             ["cannot tell which table IDS_F"]),
            ("ids in comments are not used", '// "IDS_H" was here\nf() {}', {}, []),
        ]
        for what, source, tables, faults in cases:
            with self.subTest(what):
                code, output = run({"lib/X/X.cpp": source}, tables)
                self.assertEqual(code != 0, bool(faults), output)
                for fault in faults:
                    self.assertIn(fault, output)

    def test_tables_that_lose_texts(self):
        # A merge can leave an id twice (one text silently lost) or break the file.
        for what, text, fault in [
            ("id twice", '{"IDS_A": "One", "IDS_A": "Two"}', "IDS_A is given twice"),
            ("broken file", '{"IDS_A": "One",\n<<<<<<< HEAD\n}', "not valid JSON"),
            ("text not a string", '{"IDS_A": 3}', "the text of IDS_A is not a string"),
        ]:
            with self.subTest(what):
                code, output = run({"lib/X/X.cpp": ""}, {"Localizable": text})
                self.assertNotEqual(code, 0, output)
                self.assertIn(fault, output)

    def test_resources_by_the_table_their_loader_asks(self):
        actions = ('<action-def><mode id="global"><category text="IDS_CAT">'
                   '<action id="a" text="IDS_ACT" short-desc="IDS_TIP" slot="f()"/></category></mode></action-def>')
        form = ('<ui><widget><property name="toolTip"><string>IDS_FORM_TIP</string></property>'
                '<property name="text"><string>IDS_FORM_TEXT</string></property></widget></ui>')
        code, output = run({"Resources/actions.xml": actions, "Resources/forms/d.ui": form, "lib/X/X.cpp": ""},
                           {"Localizable": ["IDS_CAT", "IDS_TIP", "IDS_FORM_TIP"], "UI_Strings": ["IDS_ACT"]})
        self.assertNotEqual(code, 0)
        for fault in ["IDS_CAT is missing from UI_Strings", "IDS_ACT is missing from Localizable",
                      "IDS_TIP is missing from UI_HelpStrings", "IDS_FORM_TIP is missing from UI_HelpStrings",
                      "property text holds IDS_FORM_TEXT"]:
            self.assertIn(fault, output)


if __name__ == "__main__":
    unittest.main()
