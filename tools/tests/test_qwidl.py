"""Tests of the declaration compiler on small fixtures (run by CTest under the label tools)."""
import io
import os
import re
import shutil
import sys
import tempfile
import unittest
from contextlib import redirect_stderr

HERE = os.path.dirname(os.path.abspath(__file__))
TOOLS = os.path.dirname(HERE)
ROOT = os.path.dirname(TOOLS)
FIXTURES = os.path.join(HERE, "fixtures")
sys.path.insert(0, TOOLS)

import qwidl  # noqa: E402
from idl import emit  # noqa: E402
from idl.errors import IdlError  # noqa: E402
from idl.model import KINDS, Program  # noqa: E402


class Sandbox:
    """A temporary source folder holding declaration files written by a test (texts are written
    as UTF-8, bytes as they stand)."""

    def __init__(self, files):
        self.dir = tempfile.mkdtemp(prefix="qwidl-")
        for name, text in files.items():
            data = text if isinstance(text, bytes) else text.encode("utf-8")
            with open(os.path.join(self.dir, name), "wb") as f:
                f.write(data)

    def load(self, name):
        return Program([self.dir]).load_file(os.path.join(self.dir, name))

    def run_compiler(self, name):
        """Compiles one file from the command line: (exit code, error output, files written)."""
        out = tempfile.mkdtemp(prefix="qwidl-out-")
        try:
            err = io.StringIO()
            with redirect_stderr(err):
                rc = qwidl.main(["--source-root", self.dir, "--out-root", out,
                                 os.path.join(self.dir, name)])
            return rc, err.getvalue(), os.listdir(out)
        finally:
            shutil.rmtree(out)

    def close(self):
        shutil.rmtree(self.dir)


def load_text(text, extra=None):
    box = Sandbox({"T.qwidl": text, **(extra or {})})
    try:
        return box.load("T.qwidl")
    finally:
        box.close()


def fixture():
    return Program([FIXTURES]).load_file(os.path.join(FIXTURES, "Drawing.qwidl"))


class ErrorTests(unittest.TestCase):
    # (source, line, column, words of the message, why)
    CASES = [
        ("interface IA(IInterface) {C7FBFF9D-365F-43E5-8A08-F1B1430FB47A}\n  Foo(X: Integer)\nend;",
         3, 1, "expected ';'", "an operation without its semicolon"),
        ("type\n  TA = (a, b);\n  TB = (c, a);", 3, 12, "a is already declared",
         "enumeration values share one name space"),
        ("interface IA {C7FBFF9D-365F-43E5-8A08-F1B1430FB47A}\n  Foo: TNothing;\nend;", 2, 8,
         "unknown type TNothing", "a type that nothing declares"),
        ("interface IA {C7FBFF9D-365F-43E5-8A08-F1B1430FB47A}\n  5 Foo;\n  4 Bar;\nend;", 3, 5,
         "slot 4 is taken; the next free slot is 6", "slot numbers must grow"),
        ("interface IA {C7FBFF9D-365F-43E5-8A08-F1B1430FB47A} slots 4..6\nend;", 1, 11,
         "start at 3", "the first own slot follows the parent's"),
        ("interface IA {C7FBFF9D-365F-43E5-8A08-F1B1430FB47A} slots 3..4\n  A; B; C;\nend;", 1, 11,
         "beyond the last own slot 4", "more operations than the slot range holds"),
        ("interface IA {C7FBFF9D-365F-43E5-8A08-F1B1430FB47A}\n  Foo;\n  property Bar: Integer;\nend;",
         3, 12, "has no operation GetState_Bar", "a property needs its accessors"),
        ("type\n  IB = interface;\ninterface IA(IB) {C7FBFF9D-365F-43E5-8A08-F1B1430FB47A}\nend;", 3, 14,
         "only forward-declared", "a parent's slots must be known"),
        ("const\n  cSmall: Byte = 256;", 2, 18, "out of the range of Byte", "typed constants are checked"),
        ("const\n  cText = 'open\n  ;", 2, 11, "unterminated string", "strings end on their line"),
        ("type\n  TS = set of Integer;", 2, 15, "a set's element must be", "sets of enumerations only"),
        ("uses Nowhere;", 1, 6, "unit Nowhere not found", "used units are looked up by name"),
        ("interface IA {C7FBFF9D-365F-43E5-8A08}\nend;", 1, 14, "malformed GUID",
         "a malformed GUID"),
        ("const\n  cSet = [1, 2];", 2, 3, "needs its set type",
         "a set constant of numbers needs its type"),
        ("interface IA {C7FBFF9D-365F-43E5-8A08-F1B1430FB47A}\n  Foo(X);\nend;", 2, 7,
         "needs a type", "an untyped parameter needs a mode"),
        ("type\n  TX = external set;\nconst\n  cX: TX = [];", 4, 12, "members of external set TX",
         "an external set's members are the header's"),
        ("interface IA(IB) {C7FBFF9D-365F-43E5-8A08-F1B1430FB47A}\nend;\n"
         "interface IB(IA) {E586579B-2412-4CDE-8C7A-65548ED63505}\nend;", 3, 14, "descends from itself",
         "a cycle of parents"),
        # Procedures.
        ("procedures P;\n  function F: string;\nend;", 2, 12, "give its buffer size",
         "a text answer needs the size of its buffer"),
        ("procedures P;\n  function F: Integer; buffer 8;\nend;", 2, 31,
         "answers no text through a buffer", "a buffer size without a text"),
        ("procedures P buffer 8;\n  function F(out S: string): Boolean; buffer Length(S);\nend;", 2, 53,
         "not a text that goes to the host", "a size from a text that comes back"),
        ("procedures P buffer 8;\n  procedure F; default 1;\nend;", 2, 24, "has no result to default",
         "a default for a procedure"),
        ("procedures P;\n  function F: WideString; default 'x';\nend;", 2, 35, "defaults to empty",
         "a managed answer is empty without the procedure"),
        ("procedures P;\n  procedure F(A: Integer = 0; B: Integer);\nend;", 2, 31,
         "parameter B follows A, which has a default value", "C++ default arguments are trailing"),
        ("procedures P;\n  procedure F(A: Integer); name 'H';\n  procedure G(A: Boolean); name 'H';\nend;",
         3, 13, "the host's H is declared with other parameters by F",
         "wrappers that share a procedure agree on it"),
        ("type\n  IA = interface;\nprocedures P;\n  procedure F(var A: IA);\nend;", 4, 19,
         "comes back from the host as out", "an interface comes back as out"),
        ("type\n  TR = record\n    x: Integer;\n  end;\nprocedures P;\n  procedure F(R: TR);\nend;",
         6, 15, "a record goes to the host by var or out only", "records cross by address"),
        ("procedures P;\n  procedure F; name 'Not A Name';\nend;", 2, 21, "is not an identifier",
         "the host's name is a C name"),
        ("procedures P;\n  function F: Integer; dflt 1;\nend;", 2, 24, "expected 'name', 'default'",
         "an unknown directive"),
        ("interface IA {C7FBFF9D-365F-43E5-8A08-F1B1430FB47A}\n  Foo(X: Integer = 1);\nend;", 2, 18,
         "default value is for procedures only", "operations take no default values"),
    ]

    def test_errors_name_file_line_and_column(self):
        for text, line, col, words, why in self.CASES:
            with self.subTest(why):
                with self.assertRaises(IdlError) as cm:
                    load_text(text)
                e = cm.exception
                self.assertTrue(e.file.endswith("T.qwidl"), e)
                self.assertEqual((e.line, e.col), (line, col), str(e))
                self.assertIn(words, e.msg)
                self.assertRegex(str(e), r"T\.qwidl:%d:%d: error: " % (line, col))

    def test_command_line_reports_error_and_fails(self):
        box = Sandbox({"Bad.qwidl": "type\n  TA = (a, b;\n"})
        try:
            rc, err, written = box.run_compiler("Bad.qwidl")
            self.assertEqual(rc, 1)
            self.assertRegex(err, r"Bad\.qwidl:2:13: error: expected '\)'")
            self.assertEqual(written, [])
        finally:
            box.close()

    def test_circular_uses_is_an_error(self):
        box = Sandbox({"A.qwidl": "uses B;", "B.qwidl": "uses A;"})
        try:
            with self.assertRaisesRegex(IdlError, "circular 'uses'.*A.qwidl -> B.qwidl -> A.qwidl"):
                box.load("A.qwidl")
        finally:
            box.close()


def _enum(name, count):
    return f"{name} = (" + ", ".join(f"v{i}" for i in range(count)) + ")"


class HostileInputTests(unittest.TestCase):
    """Input no one means to write: still an error with file, line and column and exit code 1,
    never a Python traceback, a hang, or C++ that does not compile."""

    DEEP = 10000
    INTF = "interface IA {C7FBFF9D-365F-43E5-8A08-F1B1430FB47A}\n"
    # (bytes of the file, line, column, words of the message, why)
    CASES = [
        (b"const\n  cA = 'caf\xe9';\n", 2, 12, "not UTF-8 text: byte $E9",
         "a Latin-1 letter in a string"),
        (b"const\n  cA = 1; // d\xc3\xa9j\xc3\xa0 \xe9t\xe9\n", 2, 19, "not UTF-8 text",
         "a Latin-1 letter in a comment, counted in characters after UTF-8 ones"),
        (b"const cA = 1;\r\n// \xc3", 2, 4, "not UTF-8 text", "a character cut off at the end"),
        (b"const\n  cA = " + b"(" * DEEP + b"1" + b")" * DEEP + b";", 2, 108,
         "nested too deep (more than 100 levels)", "10,000 nested parentheses"),
        (b"const\n  cA = " + b"not " * DEEP + b"1;", 2, 408, "nested too deep", "10,000 'not's"),
        (b"type\n  TS = set of Byte;\nconst\n  cA: TS = " + b"[" * DEEP + b"1" + b"]" * DEEP + b";",
         4, 112, "nested too deep", "10,000 nested set brackets"),
        (b"type\n  TR = record\n    case Integer of\n      " + b"(" * DEEP + b"1" + b")" * DEEP +
         b": (X: Integer);\n  end;", 4, 107, "nested too deep", "a deep case label of a record"),
        (b"const\n  cA = " + b"9" * 5000 + b";", 2, 8, "integer constant out of range",
         "a 5,000-digit number"),
        (b"const\n  cA = 'x'#" + b"9" * 5000 + b";", 2, 11, "is not a character",
         "a 5,000-digit character code"),
        (b"const\n  cA = 'x'#1114112;", 2, 11, "character code 1114112 is not a character",
         "a character code beyond Unicode"),
        (b"const\n  cA = #$D800;", 2, 8, "is not a character", "a lone surrogate"),
        (b"const\n  cA = 1e400;", 2, 8, "floating-point constant out of range",
         "a number beyond Double"),
        (b"const\n  cA = 1e308 * 10;", 2, 14, "floating-point constant out of range",
         "a product beyond Double"),
        (b"const\n  cA: Single = 1e300;", 2, 16, "out of the range of Single",
         "a Single constant beyond its range"),
        (b"const\n  cA: Currency = 1e300;", 2, 18, "out of the range of Currency",
         "a Currency constant beyond its Int64 storage"),
        (b"const\n  cA = 1 shl 9223372036854775807;", 2, 10, "integer constant out of range",
         "a shift whose result would not fit in memory"),
        (b"const\n  cA = 1 shl (0 - 1);", 2, 10, "'shl' by a negative count",
         "a negative shift"),
        (b"type\n  TS = set of Byte;\nconst\n  cA: TS = [0..9223372036854775807];", 4, 12,
         "member 256 is outside TS", "a range of members beyond any set"),
        (b"type\n  TS = set of Byte;\nconst\n  cA: TS = [300..301];", 4, 12,
         "member 300 is outside TS", "a range wholly beyond any set"),
        (("type\n  " + _enum("TE", 257) + ";\n  TS = set of TE;").encode(), 3, 15,
         "a set holds at most 256 elements, TE has 257 values", "a set of too many elements"),
        (b"type\n  TE = enum;\n  TS = set of TE;", 3, 15,
         "values of external enumeration TE are not known here", "a set of an external enum"),
        (("type\n  " + _enum("TE", 65537) + ";").encode(), 2, 3,
         "at most 65536 fit its two bytes", "an enumeration beyond two bytes"),
        ((INTF + "  reserved 100000000000;\nend;").encode(), 2, 3,
         "slot 100000000002 is beyond the last slot, 65534", "a huge count of reserved slots"),
        ((INTF + "  100000000 Foo;\nend;").encode(), 2, 13,
         "slot 100000000 is beyond the last slot", "a huge slot number"),
        (b"type\n  TR = record\n    A: array[0..65535] of Byte;\n  end;", 3, 8,
         "a fixed array holds at most 65535 elements, not 65536", "an array the metadata cannot count"),
        (b"const\n  cA = 1;\x00", 2, 10, "unexpected character", "a NUL byte"),
        (b"const\n  cA = 'abc", 2, 8, "unterminated string", "a string open at the end"),
        (b"const\n  cA = 1; (* abc", 2, 11, "unterminated comment", "a comment open at the end"),
        (b"const\n  cA = 1; { abc", 2, 11, "unterminated comment", "a brace comment open at the end"),
    ]

    def test_errors_end_the_run_with_file_line_and_column(self):
        for data, line, col, words, why in self.CASES:
            with self.subTest(why):
                box = Sandbox({"T.qwidl": data})
                try:
                    rc, err, written = box.run_compiler("T.qwidl")
                finally:
                    box.close()
                self.assertEqual((rc, written), (1, []), err)
                self.assertRegex(err, r"^\S*T\.qwidl:%d:%d: error: " % (line, col))
                self.assertIn(words, err)

    def test_long_chain_of_used_units_is_an_error(self):
        box = Sandbox({f"U{i}.qwidl": f"uses U{i + 1};" for i in range(1000)})
        try:
            rc, err, _ = box.run_compiler("U0.qwidl")
        finally:
            box.close()
        self.assertEqual(rc, 1)
        self.assertRegex(err, r"U99\.qwidl:1:6: error: 'uses' nested too deep")

    def test_long_and_deep_expressions_keep_their_values(self):
        # (expression, value, why)
        table = [
            (" + ".join(["1"] * 100000), 100000, "100,000 terms"),
            (" - ".join(["2 * 3"] * 50000), 6 - 6 * 49999, "50,000 products in a difference"),
            ("(" * 100 + "1" + ")" * 100, 1, "parentheses as deep as they may be"),
            ("not " * 100 + "5", 5, "'not's as deep as they may be"),
            ("9007199254740993 div 1", 9007199254740993, "div in integers: no float rounding"),
            ("(0 - 7) div 2", -3, "div truncates toward zero"),
            ("(0 - 7) mod 2", -1, "mod takes the dividend's sign"),
            ("7 mod (0 - 2)", 1, "mod of a negative divisor"),
        ]
        for expr, value, why in table:
            with self.subTest(why):
                self.assertEqual(load_text(f"const\n  cA = {expr};").items[0].value, value)


class SlotTests(unittest.TestCase):
    def test_numbered_slots_gaps_and_ranges(self):
        unit = fixture()
        shapes = unit.uses[0]
        shape, lst = shapes.interfaces()
        self.assertEqual((shape.first_slot, shape.total), (3, 13))
        # (slot, name or "" for an unnamed slot, convention)
        expected = [(3, "GetState_Kind", "direct"), (4, "SetState_Kind", "direct"),
                    (5, "Area", "direct"), (6, "", "direct"), (7, "Clear", "direct"),
                    (8, "CreateCopy", "safecall"), (9, "GetState_Point", "direct"),
                    (10, "SetState_Point", "direct"), (11, "", "direct"), (12, "", "direct")]
        self.assertEqual([(o.slot, o.name, o.conv) for o in shape.ops], expected)
        self.assertEqual((lst.first_slot, lst.total), (13, 17))
        self.assertEqual([(o.slot, o.name, o.conv) for o in lst.ops],
                         [(13, "Area", "safecall"), (14, "GetCount", "safecall"),
                          (15, "", "safecall"), (16, "GetItem", "safecall")])
        drawing = unit.interfaces()[0]
        self.assertEqual((drawing.first_slot, drawing.total), (17, 20))

    def test_repeated_names_get_cpp_names_of_their_own(self):
        shape, lst = fixture().uses[0].interfaces()
        self.assertEqual(lst.ops[0].cpp_name, "Area_13", "would override IShape.Area")
        self.assertEqual(shape.ops[2].cpp_name, "Area")
        unit = load_text("interface IA {C7FBFF9D-365F-43E5-8A08-F1B1430FB47A}\n"
                         "  Release; Foo(X: Integer); foo(X: Double);\nend;")
        self.assertEqual([o.cpp_name for o in unit.interfaces()[0].ops],
                         ["Release_3", "Foo", "foo_5"])

    def test_interfaces_in_any_order_emit_parents_first(self):
        unit = load_text("interface IChild(IParent) {C7FBFF9D-365F-43E5-8A08-F1B1430FB47A}\n"
                         "  Use(const P: IParent);\nend;\n"
                         "interface IParent {E586579B-2412-4CDE-8C7A-65548ED63505}\n  Ping;\nend;")
        self.assertEqual([i.name for i in unit.interfaces()], ["IParent", "IChild"])
        self.assertEqual(unit.interfaces()[1].ops[0].slot, 4)


class AccessorTests(unittest.TestCase):
    def test_bare_accessors_take_their_property_shape(self):
        shape = fixture().uses[0].interfaces()[0]
        get_kind, set_kind, area, _, clear = shape.ops[:5]
        self.assertEqual((get_kind.result.name, [p.name for p in get_kind.params]), ("TShapeKind", []))
        self.assertEqual(set_kind.result, None)
        self.assertEqual([(p.mode, p.name, p.type.name) for p in set_kind.params],
                         [("const", "Value", "TShapeKind")])
        self.assertEqual((clear.params, clear.result), ([], None), "a bare name no property uses")
        props = {p.name: p for p in shape.props}
        self.assertEqual((props["Point"].getter.name, props["Point"].setter.name,
                          len(props["Point"].index_params)), ("GetState_Point", "SetState_Point", 1))
        self.assertIsNone(props["AreaValue"].setter)

    def test_indexed_bare_accessors_take_the_index_list(self):
        unit = load_text("interface IA {C7FBFF9D-365F-43E5-8A08-F1B1430FB47A}\n"
                         "  GetState_Cell; SetState_Cell;\n"
                         "  property Cell[Row, Col: Integer]: WideString;\nend;")
        get, put = unit.interfaces()[0].ops
        self.assertEqual([p.name for p in get.params], ["Row", "Col"])
        self.assertEqual([p.name for p in put.params], ["Row", "Col", "Value"])
        with self.assertRaisesRegex(IdlError, "is indexed: give its index"):
            load_text("interface IA {C7FBFF9D-365F-43E5-8A08-F1B1430FB47A}\n"
                      "  GetState_Cell;\n  property Cell: Integer readonly indexed;\nend;")

    def test_property_forms(self):
        # Pascal's read/write and the listing form (Getter / Setter, read-only) mean the same.
        for prop in ["property N: Integer read GetN write SetN;",
                     "properties N: Integer (GetN / SetN);"]:
            with self.subTest(prop):
                i = load_text("interface IA {C7FBFF9D-365F-43E5-8A08-F1B1430FB47A}\n"
                              "  GetN: Integer; SetN(V: Integer);\n" + prop + "\nend;").interfaces()[0]
                self.assertEqual((i.props[0].getter.name, i.props[0].setter.name), ("GetN", "SetN"))
        for prop in ["property N: Integer read GetN;", "properties N: Integer (GetN, read-only);",
                     "property N: Integer readonly read GetN;"]:
            with self.subTest(prop):
                i = load_text("interface IA {C7FBFF9D-365F-43E5-8A08-F1B1430FB47A}\n"
                              "  GetN: Integer;\n" + prop + "\nend;").interfaces()[0]
                self.assertIsNone(i.props[0].setter)


class ProcedureTests(unittest.TestCase):
    HEAD = ("type\n  TKind = (kA, kB);\n  TRec = external record;\n  IThing = interface;\n"
            "procedures Host prefix 'Host_' buffer 16;\n")

    def group(self, body):
        from idl.model import ProceduresInfo
        return load_text(self.HEAD + body + "end;").of(ProceduresInfo)[0]

    def test_host_names_and_shared_slots(self):
        g = self.group("  function F: Integer;\n  function Alias: Integer; name 'Host_F';\n"
                       "  procedure G; name 'Other_G';\n  procedure H; manual;\n")
        self.assertEqual([(p.name, p.host_name) for p in g.procs],
                         [("F", "Host_F"), ("Alias", "Host_F"), ("G", "Other_G"), ("H", "Host_H")])
        self.assertEqual([p.host_name for p in g.slots], ["Host_F", "Other_G", "Host_H"])
        self.assertTrue(g.procs[3].manual)

    def test_how_parameters_and_results_cross_to_the_host(self):
        # (declaration, the host's prototype)
        table = [
            ("function F(const S: string; N: Integer): Boolean;",
             "Boolean Host_F(const AnsiChar* S, Integer N);"),
            ("function F(Index: Integer): string;",
             "void Host_F(Integer Index, AnsiChar* Result, Integer BufferSize);"),
            ("function F(const A: string; var B: string; out C: string): Boolean;",
             "Boolean Host_F(const AnsiChar* A, AnsiChar* B, AnsiChar* C, Integer BufferSize);"),
            ("procedure F(var R: TRec; out N: Integer; var K: TKind);",
             "void Host_F(TRec* R, Integer* N, TKind* K);"),
            ("procedure F(const W: WideString; out V: WideString);",
             "void Host_F(const WideString& W, WideString& V);"),
            ("function F(K: TKind): TKind;", "Integer Host_F(Integer K);"),
            ("function F(T: IThing): WideString;", "void Host_F(IThing* T, WideString& Result);"),
            ("procedure F(out T: IThing);", "void Host_F(IThing** T);"),
            ("function F: IThing;", "void Host_F(IThing** Result);"),
            ("procedure F(const P: PAnsiChar; Q: PAnsiChar; var Buf; const Data);",
             "void Host_F(const AnsiChar* P, AnsiChar* Q, void* Buf, const void* Data);"),
        ]
        out = tempfile.mkdtemp(prefix="qwidl-out-")
        try:
            for decl, prototype in table:
                with self.subTest(decl):
                    box = Sandbox({"T.qwidl": self.HEAD + "  " + decl + "\nend;"})
                    try:
                        self.assertEqual(qwidl.main(["--source-root", box.dir, "--out-root", out,
                                                     "--no-fakes", os.path.join(box.dir, "T.qwidl")]), 0)
                    finally:
                        box.close()
                    with open(os.path.join(out, "T.idl.h"), encoding="utf-8") as f:
                        h = f.read()
                    self.assertIn('namespace host {\nextern "C" {\n' + prototype + "\n", h)
        finally:
            shutil.rmtree(out)


class ConstantTests(unittest.TestCase):
    def test_values_types_and_set_storage(self):
        consts = {c.name: c for c in fixture().uses[0].items if type(c).__name__ == "ConstInfo"}
        # (name, type, value, why)
        table = [
            ("cMaxShapes", "Integer", 1000, "an untyped integer"),
            ("cBigMask", "Cardinal", 0x80000000, "above Integer: Cardinal"),
            ("cShift", "Integer", 18, "operators with Pascal precedence"),
            ("cScale", "Double", 2.5, "a typed float"),
            ("cTolerance", "Currency", 0.005, "a Currency"),
            ("cDefaultKind", "TShapeKind", 1, "an enumeration value"),
            ("cTitle", "AnsiString", "Shape's\r\n\"list\"", "doubled quotes and #nn codes"),
            ("cWide", "WideString", "Größe", "a typed wide string"),
            ("cFlag", "LongBool", True, "a truth value"),
        ]
        for name, tname, value, why in table:
            with self.subTest(why):
                self.assertEqual((consts[name].type.name, consts[name].value), (tname, value))
        sinfo = consts["cRoundish"].type.decl
        self.assertEqual((sinfo.count, sinfo.size), (4, 1))
        self.assertEqual(emit.set_bytes(sinfo, consts["cRoundish"].value), b"\x0a")
        self.assertEqual(emit.set_bytes(sinfo, consts["cAllKinds"].value), b"\x0f")

    def test_set_sizes_follow_the_element_count(self):
        # (values, bytes of storage): a three-byte set is stored in four
        for count, size in [(1, 1), (8, 1), (9, 2), (17, 4), (24, 4), (25, 4), (33, 5), (256, 32)]:
            names = ", ".join(f"v{i}" for i in range(count))
            unit = load_text(f"type\n  TE = ({names});\n  TS = set of TE;\n"
                             f"const\n  cLast: TS = [v{count - 1}];")
            s = unit.items[1]
            with self.subTest(count=count):
                self.assertEqual(s.size, size)
                data = emit.set_bytes(s, unit.items[2].value)
                self.assertEqual((len(data), data[(count - 1) // 8]), (size, 1 << ((count - 1) % 8)))


    def test_an_untyped_set_constant_spans_its_members(self):
        # (element count, members, bytes stored from the byte of the lowest member, why)
        table = [
            (4, "v1, v2", b"\x06", "within the first byte"),
            (13, "v12", b"\x10", "a later byte alone"),
            (40, "v8, v30", b"\x01\x00\x40\x00", "three bytes are stored in four"),
            (161, "v46..v47, v139", b"\xc0" + bytes(11) + b"\x08", "thirteen bytes from ordinal 40"),
        ]
        for count, members, data, why in table:
            names = ", ".join(f"v{i}" for i in range(count))
            unit = load_text(f"type\n  TE = ({names});\nconst\n  cSome = [{members}];")
            c = unit.items[1]
            with self.subTest(why):
                self.assertEqual(emit.set_bytes(c.type.decl, c.value), data)
                self.assertRegex(c.type.cpp, rf"^Set<(\w+::)?TE, {count}>$")


class OutputTests(unittest.TestCase):
    def setUp(self):
        self.out = tempfile.mkdtemp(prefix="qwidl-out-")

    def tearDown(self):
        shutil.rmtree(self.out)

    def run_compiler(self, *files):
        dep = os.path.join(self.out, "x.d")
        rc = qwidl.main(["--source-root", FIXTURES, "--out-root", self.out, "--depfile", dep] +
                        [os.path.join(FIXTURES, f) for f in files])
        self.assertEqual(rc, 0)
        return dep

    def read(self, name):
        with open(os.path.join(self.out, name), encoding="utf-8") as f:
            return f.read()

    def test_header_declares_slots_in_order(self):
        self.run_compiler("Shapes.qwidl")
        h = self.read("Shapes.idl.h")
        shape = h[h.index("struct IShape : IInterface"):h.index("struct IShapeList :")]
        self.assertIn('static constexpr GUID IID{"{C7FBFF9D-365F-43E5-8A08-F1B1430FB47A}"};', shape)
        names = re.findall(r"virtual \S+ (\w+)\(", shape)
        self.assertEqual(names, ["GetState_Kind", "SetState_Kind", "Area", "Reserved_6", "Clear",
                                 "CreateCopy", "GetState_Point", "SetState_Point", "Reserved_11",
                                 "Reserved_12"])
        self.assertIn("virtual void Reserved_6() {}", shape, "unnamed slots need no override")
        self.assertIn("virtual HRESULT CreateCopy(const WideString& Value, IShape** Result) = 0;", shape)
        self.assertIn("virtual HRESULT Reserved_15() { return E_NOTIMPL; }", h)
        self.assertIn("enum TShapeKind : Byte {", h)

    def test_uses_includes_the_used_header_and_lists_it_in_the_depfile(self):
        dep = self.run_compiler("Drawing.qwidl")
        h = self.read("Drawing.idl.h")
        self.assertIn('#include "Shapes.idl.h"', h)
        self.assertIn("namespace qw::Drawing {\nstruct ICanvas;", h)
        # The used unit's names are qualified with its namespace, the unit's own are not.
        self.assertIn("struct IDrawing : Shapes::IShapeList {", h)
        self.assertIn("virtual HRESULT Draw(ICanvas* Canvas, std::span<Shapes::IShape* const> Shapes, "
                      "Boolean& Done) = 0;", h)
        self.assertIn("virtual HRESULT Fill(const Shapes::TShapeKinds& Kinds, Shapes::TShapeKind Kind, "
                      "void* Data,", h)
        with open(dep, encoding="utf-8") as f:
            deps = f.read()
        self.assertTrue(deps.startswith(os.path.join(self.out, "Drawing.idl.h") + ":"))
        self.assertIn(os.path.join(FIXTURES, "Shapes.qwidl"), deps)
        self.assertIn(os.path.join(TOOLS, "idl", "model.py"), deps)

    def test_each_unit_has_a_namespace_of_its_own(self):
        # Files of one unit share its namespace; a user qualifies the used unit's names; external
        # classes are the class library's, in qw itself.
        box = Sandbox({
            "Base.qwidl": "unit Model;\ntype\n  TKind = (kA, kB);\n  TList = external class;\n"
                          "  IPart = interface;\n",
            "More.qwidl": "unit Model;\nuses Base;\nconst\n  cKind = kB;\n",
            "User.qwidl": "uses More, Base;\nconst\n  cOther: TKind = kA;\n"})
        try:
            rc = qwidl.main(["--source-root", box.dir, "--out-root", self.out] +
                            [os.path.join(box.dir, f) for f in ("Base.qwidl", "More.qwidl", "User.qwidl")])
            self.assertEqual(rc, 0)
        finally:
            box.close()
        base, more, user = (self.read(f + ".idl.h") for f in ("Base", "More", "User"))
        self.assertIn("namespace qw {\nclass TList;\n}", base)
        self.assertIn("namespace qw::Model {\nstruct IPart;\n}", base)
        self.assertIn("namespace qw::Model {\n\nenum TKind : Byte {", base)
        self.assertIn("inline constexpr TKind cKind = kB;", more)
        self.assertIn("namespace qw::User {", user)
        self.assertIn("inline constexpr Model::TKind cOther = Model::kA;", user)
        self.assertIn("extern const TEnumDesc Enum_TKind;", base, "the metadata stays in qw::idl")

    def test_an_enumeration_named_like_a_used_units_gets_its_units_metadata_name(self):
        # The metadata of all units shares qw::idl: the later unit's enumeration (and the argument
        # texts of its fakes) take the unit's name, however far away the first one is used.
        box = Sandbox({
            "Work.qwidl": "unit Work;\ntype\n  TScope = (sLocal, sGlobal);\n",
            "Mid.qwidl": "unit Mid;\nuses Work;\n",
            "Pcb.qwidl": "unit Pcb;\nuses Mid;\ntype\n  TScope = (pNets, pAny);\n"
                         "interface IRule(IInterface) {C7FBFF9D-365F-43E5-8A08-F1B1430FB47B}\n"
                         "  SetScope(S: TScope);\nend;\n"})
        try:
            rc = qwidl.main(["--source-root", box.dir, "--out-root", self.out] +
                            [os.path.join(box.dir, f) for f in ("Work.qwidl", "Mid.qwidl", "Pcb.qwidl")])
            self.assertEqual(rc, 0)
        finally:
            box.close()
        self.assertIn("extern const TEnumDesc Enum_TScope;", self.read("Work.idl.h"))
        self.assertIn("extern const TEnumDesc Enum_Pcb_TScope;", self.read("Pcb.idl.h"))
        self.assertIn("const TEnumDesc Enum_Pcb_TScope{", self.read("Pcb.idl.cpp"))
        self.assertIn("idl::Enum_Pcb_TScope", self.read("Pcb.fakes.cpp"))

    def test_unchanged_output_keeps_its_time_stamp(self):
        self.run_compiler("Shapes.qwidl")
        path = os.path.join(self.out, "Shapes.idl.h")
        os.utime(path, (1000, 1000))
        self.run_compiler("Shapes.qwidl")
        self.assertEqual(os.stat(path).st_mtime, 1000)

    def test_metadata_kinds_match_the_cpp_enumeration(self):
        with open(os.path.join(ROOT, "src", "base", "Idl.h"), encoding="utf-8") as f:
            text = f.read()
        body = re.search(r"enum class TKind : Byte \{([^}]*)\}", text).group(1)
        self.assertEqual([k.strip() for k in body.split(",") if k.strip()], KINDS)


class BindingTests(unittest.TestCase):
    """The script registrations (--bindings): what scripts reach and what is left out."""
    SOURCE = """unit T;
type
  TR = record
    x: Integer;
  end;
  IFar = interface;
  TWhen = TDateTime;
interface IZeta(IInterface) {C7FBFF9D-365F-43E5-8A08-F1B1430FB47A}
  Count: Integer;
  Move(var P: TR);
  Peek(const Buf: PAnsiChar): Boolean;
  Fill(var Buf: PAnsiChar);
  reserved;
  Far: IFar;
  Near: IZeta;
  Stamp: TWhen;
  Raw(A: array of Double);
  Give(X: IFar);
  Label: PAnsiChar;
  Exchange(var A: array of Byte; N: Integer);
  Sum(A: array of Integer): Integer;
end;
interface IAlpha(IZeta) {E586579B-2412-4CDE-8C7A-65548ED63505} direct
  Both: Integer;
  Hidden;
  Next: IAlpha;
  Title: PAnsiChar;
end;
interface IEmpty(IInterface) {5B0A34C1-7D11-4E0B-9C61-0F3A1B2C4D09}
end;
"""

    PROCEDURES = """
const
  cSecret = 4096;
procedures P;
  function Exists(const AName: string): Boolean;
  function Remove(const AName: string; ARecycle: Boolean = False; const ANote: string = 'none'): Boolean;
  procedure Read(var Buf; Count: Integer);
  procedure Fill(P: PAnsiChar; Size: Integer);
  procedure Own;
  function Path: PAnsiChar;
end;
"""

    def compile(self, *hide, options=()):
        box = Sandbox({"T.qwidl": self.SOURCE + self.PROCEDURES})
        out = tempfile.mkdtemp(prefix="qwidl-out-")
        try:
            err = io.StringIO()
            args = ["--bindings"] + [a for h in hide for a in ("--hide", h)] + list(options)
            with redirect_stderr(err):
                rc = qwidl.main(args + ["--source-root", box.dir, "--out-root", out,
                                        os.path.join(box.dir, "T.qwidl")])
            text = None
            if rc == 0:
                self.assertEqual(sorted(os.listdir(out)), ["T.bind.cpp", "T.bind.h"])
                with open(os.path.join(out, "T.bind.cpp"), encoding="utf-8") as f:
                    text = f.read()
            return rc, err.getvalue(), text
        finally:
            shutil.rmtree(out)
            box.close()

    def rows(self, text, intf):
        body = re.search(r"Rows_" + intf + r"\[\] = \{\n(.*?)\n\};", text, re.S).group(1)
        return [line.strip() for line in body.splitlines()]

    def test_one_row_per_reachable_operation_by_the_shape_of_its_signature(self):
        rc, err, text = self.compile("IAlpha.Hidden", "Own", "cSecret")
        self.assertEqual(rc, 0, err)
        # Interfaces pass as IInterface and dates apart from Doubles, so alike operations share an
        # invoker; the interface an operation declares comes with its row.
        self.assertEqual(self.rows(text, "IZeta"), [
            "{0, &bind::SafeFunc<Integer>::Invoke},  // Count",
            "// Move: P is of type TR",
            "{2, &bind::SafeFunc<Boolean, AnsiChar*>::Invoke},  // Peek",
            "// Fill: Buf is a text buffer",
            "// unnamed slot",
            "{5, &bind::SafeFunc<IInterface*>::Invoke},  // Far",
            "{6, &bind::SafeFunc<IInterface*>::Invoke, Interfaces_1},  // Near",
            "{7, &bind::SafeFunc<bind::shape::DateOf>::Invoke},  // Stamp",
            "// Raw: A is an open array",
            "// Give: X is of an interface declared elsewhere",
            # A text pointer the object answers crosses as a copy of its text.
            "{10, &bind::SafeFunc<bind::shape::TextOf>::Invoke},  // Label",
            # Open arrays of integers cross as the script's arrays; a var one comes back.
            "{11, &bind::SafeProc<std::span<Byte>, Integer>::Invoke},  // Exchange",
            "{12, &bind::SafeFunc<Integer, std::span<const Integer>>::Invoke},  // Sum",
        ])
        self.assertIn("constexpr const TInterfaceDesc* Interfaces_1[] = {&Desc_IZeta};", text)
        self.assertEqual(self.rows(text, "IAlpha"), [
            "{0, &bind::Direct<Integer>::Invoke},  // Both", "// Hidden: hidden",
            "{2, &bind::Direct<ComPtr<IInterface>>::Invoke, Interfaces_0},  // Next",
            "{3, &bind::Direct<bind::shape::TextOf>::Invoke},  // Title"])
        # Alphabetical, and an interface without reachable operations is not listed.
        self.assertLess(text.index("{&Desc_IAlpha, Rows_IAlpha}"), text.index("{&Desc_IZeta, Rows_IZeta}"))
        self.assertNotIn("IEmpty", text)
        self.assertIn("const bind::TDeclaredUnit Bind_T{&Unit_T, Interfaces, Routines, HiddenConstants, {}};", text)

    def test_records_cross_as_wrappers_and_operations_take_other_names(self):
        rc, err, text = self.compile(options=("--records", "--rename", "IZeta.Near=Nearest"))
        self.assertEqual(rc, 0, err)
        rows = self.rows(text, "IZeta")
        self.assertIn("{1, &bind::SafeProc<T::TR&>::Invoke},  // Move", rows)
        self.assertIn('{6, &bind::SafeFunc<IInterface*>::Invoke, Interfaces_2, "Nearest"},  // Near', rows)
        # An interface of another file is found by name when the program is linked.
        self.assertIn("{9, &bind::SafeProc<IInterface*>::Invoke, Interfaces_3},  // Give", rows)
        self.assertIn("extern const TInterfaceDesc Desc_IFar;", text)
        self.assertIn("constexpr const TInterfaceDesc* Interfaces_3[] = {&Desc_IFar, nullptr};", text)
        self.assertIn('bind::FieldAt<T::TR, offsetof(T::TR, x), Integer>("x", "Integer"),', text)
        self.assertIn('{"TR", &typeid(T::TR), Fields_TR},', text)
        # A header the registrations need besides the declarations comes after them.
        rc, err, text = self.compile(options=("--include", "lib/Far.h"))
        self.assertEqual(rc, 0, err)
        self.assertIn('#include "T.idl.h"\n#include "lib/Far.h"\n', text)
        for bad, words in (("IZeta.Nowhere=X", "no operation IZeta.Nowhere to rename"),
                           ("IZeta.Near", "a renaming is written IFoo.Op=Name")):
            rc, err, text = self.compile(options=("--rename", bad))
            self.assertEqual(rc, 1)
            self.assertIn(words, err)

    def test_routines_over_host_procedures_with_their_optional_arguments(self):
        rc, err, text = self.compile("Own", "cSecret")
        self.assertEqual(rc, 0, err)
        body = re.search(r"const bind::TEntry Routines\[\] = \{\n(.*?)\n\};", text, re.S).group(1)
        self.assertEqual([line.strip() for line in body.splitlines()], [
            'bind::HostRoutine<&T::Exists>("Exists", "function(const AName: string): Boolean"),',
            'bind::HostRoutine<&T::Remove, 1, &Fill_Remove>("Remove", '
            '"function(const AName: string; ARecycle: Boolean; const ANote: string): Boolean"),',
            "// Read: Buf is untyped",
            "// Fill: P is a text buffer",
            "// Own: hidden",
            # A host procedure's text pointer would be an address of the host's that nothing frees.
            "// Path: the result is of type PAnsiChar",
        ])
        self.assertIn("void Fill_Remove(std::span<Variant> Args, size_t Given) {\n"
                      "  if (Given <= 1) Args[1] = Variant(false);\n"
                      '  if (Given <= 2) Args[2] = Variant(AnsiString("none"));\n}', text)
        self.assertIn('constexpr const char* HiddenConstants[] = {\n    "cSecret",\n};', text)

    def test_hiding_a_whole_interface(self):
        rc, err, text = self.compile("IZeta")
        self.assertEqual(rc, 0, err)
        self.assertNotIn("Rows_IZeta", text)
        self.assertIn("Rows_IAlpha", text)

    def test_a_table_of_some_interfaces_under_a_name_of_its_own(self):
        box = Sandbox({"T.qwidl": self.SOURCE + self.PROCEDURES})
        out = tempfile.mkdtemp(prefix="qwidl-out-")
        try:
            def run(*only):
                err = io.StringIO()
                with redirect_stderr(err):
                    rc = qwidl.main(["--bindings", "--as", "Part"] + [a for o in only for a in ("--only", o)] +
                                    ["--source-root", box.dir, "--out-root", out, os.path.join(box.dir, "T.qwidl")])
                return rc, err.getvalue()
            rc, err = run("IAlpha")
            self.assertEqual(rc, 0, err)
            self.assertEqual(sorted(os.listdir(out)), ["Part.bind.cpp", "Part.bind.h"])
            with open(os.path.join(out, "Part.bind.cpp"), encoding="utf-8") as f:
                text = f.read()
            # The interface named alone: no other interface, no routine; the metadata stays the file's.
            self.assertIn("Rows_IAlpha", text)
            self.assertNotIn("Rows_IZeta", text)
            self.assertIn("const bind::TDeclaredUnit Bind_Part{&Unit_T, Interfaces, {}, {}, {}};", text)
            with open(os.path.join(out, "Part.bind.h"), encoding="utf-8") as f:
                self.assertIn("extern const bind::TDeclaredUnit Bind_Part;", f.read())
            rc, err = run("INowhere")
            self.assertEqual(rc, 1)
            self.assertIn("no interface INowhere to register", err)
        finally:
            shutil.rmtree(out)
            box.close()

    def test_hiding_what_is_not_declared_is_an_error(self):
        for hide, words in (("IAlpha.Nothing", "IAlpha has no operation Nothing to hide"),
                            ("INowhere", "no interface INowhere to hide")):
            rc, err, text = self.compile(hide)
            self.assertEqual(rc, 1)
            self.assertRegex(err, r"T\.qwidl: error: " + words)
            self.assertIsNone(text)


if __name__ == "__main__":
    unittest.main()
