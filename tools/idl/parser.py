"""Parser of the declaration language (see docs/qwidl.md)."""
import os

from . import ast
from .errors import IdlError
from .lexer import tokenize

_SECTION_WORDS = ("uses", "include", "type", "const", "interface", "procedures", "unit")
_CONVENTIONS = ("safecall", "direct")
# Parentheses, set brackets and 'not's may nest this deep in an expression; deeper nesting is an
# error rather than a run out of stack.
MAX_NESTING = 100
# A fixed array holds at most this many elements: the metadata counts them in two bytes.
MAX_ARRAY = 65535


def parse_file(path):
    with open(path, "rb") as f:
        data = f.read()
    return parse_text(decode(data, path), path)


def decode(data, path):
    """The text of a declaration file, which must be UTF-8; line ends become '\n'."""
    try:
        text = data.decode("utf-8")
    except UnicodeDecodeError as e:
        before = _lines(data[:e.start].decode("utf-8"))
        line_start = before.rfind("\n") + 1
        raise IdlError(f"the file is not UTF-8 text: byte ${data[e.start]:02X} cannot be read; "
                       f"save it as UTF-8", path, before.count("\n") + 1,
                       len(before) - line_start + 1) from None
    return _lines(text)


def _lines(text):
    return text.replace("\r\n", "\n").replace("\r", "\n")


def parse_text(text, path):
    return _Parser(tokenize(text, path), path).unit()


class _Parser:
    def __init__(self, tokens, path):
        self.toks = tokens
        self.pos = 0
        self.path = path
        self.depth = 0      # of nested parts of the expression being read

    # -- token helpers ---------------------------------------------------------------------------

    @property
    def tok(self):
        return self.toks[self.pos]

    def peek(self, k=1):
        return self.toks[min(self.pos + k, len(self.toks) - 1)]

    def next(self):
        t = self.toks[self.pos]
        if t.kind != "eof":
            self.pos += 1
        return t

    def fail(self, msg, tok=None):
        t = tok or self.tok
        raise IdlError(msg, t.file, t.line, t.col)

    def describe(self, t):
        if t.kind == "eof":
            return "end of file"
        if t.kind == "string":
            return "a string"
        if t.kind == "guid":
            return "a GUID"
        return repr(str(t.value))

    def is_punct(self, p, t=None):
        t = t or self.tok
        return t.kind == "punct" and t.value == p

    def accept(self, p):
        if self.is_punct(p):
            return self.next()
        return None

    def expect(self, p, what=None):
        if not self.is_punct(p):
            self.fail(f"expected '{p}'{' ' + what if what else ''}, found {self.describe(self.tok)}")
        return self.next()

    def accept_word(self, *words):
        if self.tok.is_word(*words):
            return self.next()
        return None

    def expect_word(self, word):
        if not self.tok.is_word(word):
            self.fail(f"expected '{word}', found {self.describe(self.tok)}")
        return self.next()

    def ident(self, what="a name"):
        if self.tok.kind != "ident":
            self.fail(f"expected {what}, found {self.describe(self.tok)}")
        return self.next()

    def integer(self, what="a number"):
        if self.tok.kind != "int":
            self.fail(f"expected {what}, found {self.describe(self.tok)}")
        return self.next().value

    def block_end(self, what):
        """True, past it, at the `end;` of a block; an error at the end of the file."""
        if self.tok.kind == "eof":
            self.fail(f"expected 'end' of {what}")
        if self.accept_word("end"):
            self.accept(";")
            return True
        return False

    def at_section_start(self):
        t = self.tok
        return t.kind == "eof" or (t.is_word(*_SECTION_WORDS) and not self.is_punct("=", self.peek()))

    # -- file ----------------------------------------------------------------------------------

    def unit(self):
        base = os.path.splitext(os.path.basename(self.path))[0]
        unit = ast.Unit(base, self.path)
        if self.accept_word("unit"):
            unit.unit_name = self.ident("the unit's name").value
            self.expect(";")
        while self.tok.kind != "eof":
            t = self.tok
            if t.is_word("uses"):
                self.next()
                while True:
                    n = self.ident("a unit name")
                    unit.uses.append((n.value, n.where()))
                    if not self.accept(","):
                        break
                self.expect(";")
            elif t.is_word("include"):
                self.next()
                while True:
                    if self.tok.kind != "string":
                        self.fail(f"expected a header name in quotes, found {self.describe(self.tok)}")
                    unit.includes.append(self.next().value)
                    if not self.accept(","):
                        break
                self.expect(";")
            elif t.is_word("type"):
                self.next()
                while not self.at_section_start():
                    unit.decls.append(self.type_decl())
            elif t.is_word("const"):
                self.next()
                while not self.at_section_start():
                    unit.decls.append(self.const_decl())
            elif t.is_word("interface"):
                unit.decls.append(self.interface_decl())
            elif t.is_word("procedures"):
                unit.decls.append(self.procedures_decl())
            elif t.is_word("unit"):
                self.fail("'unit' must come first")
            else:
                self.fail(f"expected 'type', 'const', 'interface', 'procedures', 'uses' or "
                          f"'include', found {self.describe(t)}")
        return unit

    # -- types ---------------------------------------------------------------------------------

    def type_ref(self, allow_open_array=False):
        t = self.tok
        if t.is_word("array"):
            if not allow_open_array:
                self.fail("an open array ('array of') is allowed only as a parameter type")
            self.next()
            self.expect_word("of")
            n = self.ident("the element type")
            return ast.TypeRef(n.value, t.where(), open_array=True)
        n = self.ident("a type name")
        return ast.TypeRef(n.value, n.where())

    def type_decl(self):
        name = self.ident("a type name")
        self.expect("=", "after the type's name")
        where = name.where()
        t = self.tok
        if self.is_punct("("):
            decl = ast.EnumDecl(name.value, where, self.enum_values())
        elif t.is_word("set"):
            self.next()
            self.expect_word("of")
            decl = ast.SetDecl(name.value, where, self.type_ref())
        elif t.is_word("packed", "record"):
            self.accept_word("packed")
            self.expect_word("record")
            fields, variants = self.record_body()
            decl = ast.RecordDecl(name.value, where, fields, variants)
        elif t.is_word("interface"):
            self.next()
            decl = ast.ForwardDecl(name.value, where)
        elif t.is_word("enum"):
            self.next()
            size = 1
            if self.accept_word("word"):
                size = 2
            decl = ast.ExternalDecl(name.value, where, "enum")
            decl.size = size
        elif t.is_word("external"):
            self.next()
            cat = self.ident("'record', 'class', 'interface', 'set' or a type name")
            guid = None
            if cat.value.lower() == "interface" and self.tok.kind == "guid":
                guid = self.next().value
            category = cat.value.lower() if cat.value.lower() in ("record", "class", "interface", "set") \
                else cat.value
            decl = ast.ExternalDecl(name.value, where, category, guid)
        else:
            decl = ast.AliasDecl(name.value, where, self.type_ref())
        self.expect(";", "after the type")
        return decl

    def enum_values(self):
        self.expect("(")
        values = []
        while True:
            v = self.ident("an enumeration value")
            text = None
            if self.tok.kind == "string":
                text = self.next().value
            values.append((v.value, text, v.where()))
            if not self.accept(","):
                break
        self.expect(")", "after the enumeration values")
        return values

    def field_group(self, fields):
        names = [self.ident("a field name")]
        while self.accept(","):
            names.append(self.ident("a field name"))
        self.expect(":", "after the field names")
        dims = None
        if self.tok.is_word("array"):
            at = self.next()
            self.expect("[")
            lo = self.integer("the array's lower bound")
            self.expect("..")
            hi = self.integer("the array's upper bound")
            self.expect("]")
            self.expect_word("of")
            if hi < lo:
                self.fail("the array's upper bound is below its lower bound", at)
            dims = hi - lo + 1
            if dims > MAX_ARRAY:
                self.fail(f"a fixed array holds at most {MAX_ARRAY} elements, not {dims}", at)
        tref = self.type_ref()
        for n in names:
            fields.append(ast.Field(n.value, n.where(), tref, dims))

    def record_body(self):
        fields, variants = [], []
        while not self.tok.is_word("end", "case"):
            if self.tok.kind == "eof":
                self.fail("expected 'end' of the record")
            self.field_group(fields)
            if not self.accept(";"):
                break
        if self.accept_word("case"):
            if self.is_punct(":", self.peek()):
                self.fail("a tag field in the case part is not supported")
            self.ident("the case part's ordinal type")
            self.expect_word("of")
            while not self.tok.is_word("end"):
                self.const_expr()
                while self.accept(","):
                    self.const_expr()
                self.expect(":", "after the case label")
                self.expect("(")
                view = []
                while not self.is_punct(")"):
                    self.field_group(view)
                    if not self.accept(";"):
                        break
                self.expect(")", "after the case view's fields")
                variants.append(view)
                if not self.accept(";"):
                    break
        self.expect_word("end")
        return fields, variants

    # -- constants -----------------------------------------------------------------------------

    def const_decl(self):
        name = self.ident("a constant name")
        tref = None
        if self.accept(":"):
            tref = self.type_ref()
        self.expect("=", "after the constant's name")
        expr = self.const_expr()
        self.expect(";", "after the constant")
        return ast.ConstDecl(name.value, name.where(), tref, expr)

    def const_expr(self):
        t = self.tok
        sign = None
        if self.is_punct("-") or self.is_punct("+"):
            sign = self.next()
        e = self.term()
        if sign is not None and sign.value == "-":
            e = ast.Expr("neg", t.where(), e)
        while self.is_punct("+") or self.is_punct("-") or self.tok.is_word("or", "xor"):
            op = self.next()
            e = ast.Expr(str(op.value).lower(), op.where(), e, self.term())
        return e

    def term(self):
        e = self.factor()
        while self.is_punct("*") or self.tok.is_word("div", "mod", "and", "shl", "shr"):
            op = self.next()
            e = ast.Expr(str(op.value).lower(), op.where(), e, self.factor())
        return e

    def factor(self):
        t = self.tok
        if t.kind == "int":
            return ast.Expr("int", t.where(), self.next().value)
        if t.kind == "float":
            return ast.Expr("float", t.where(), self.next().value)
        if t.kind == "string":
            return ast.Expr("string", t.where(), self.next().value)
        if t.is_word("true", "false"):
            return ast.Expr("bool", t.where(), self.next().value.lower() == "true")
        if t.is_word("not") or self.is_punct("(") or self.is_punct("["):
            self.depth += 1
            if self.depth > MAX_NESTING:
                self.fail(f"expression nested too deep (more than {MAX_NESTING} levels)")
            e = self.nested_factor(t)
            self.depth -= 1
            return e
        if t.kind == "ident":
            return ast.Expr("name", t.where(), self.next().value)
        self.fail(f"expected a value, found {self.describe(t)}")

    def nested_factor(self, t):
        """A factor that holds expressions: not X, (X) or a set [X, Y..Z]."""
        if t.is_word("not"):
            self.next()
            return ast.Expr("not", t.where(), self.factor())
        if self.accept("("):
            e = self.const_expr()
            self.expect(")")
            return e
        self.expect("[")
        items = []
        if not self.is_punct("]"):
            while True:
                lo = self.const_expr()
                hi = self.const_expr() if self.accept("..") else None
                items.append((lo, hi))
                if not self.accept(","):
                    break
        self.expect("]", "after the set's members")
        return ast.Expr("set", t.where(), items)

    # -- interfaces ----------------------------------------------------------------------------

    def interface_decl(self):
        self.expect_word("interface")
        name = self.ident("the interface's name")
        parent = ("IInterface", name.where())
        if self.accept("("):
            p = self.ident("the parent interface")
            parent = (p.value, p.where())
            self.expect(")")
        if self.tok.kind != "guid":
            self.fail(f"expected the interface's GUID {{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}}, "
                      f"found {self.describe(self.tok)}")
        guid = self.next().value
        slot_range, conv = None, "safecall"
        while True:
            if self.accept_word("slots"):
                at = self.tok
                lo = self.integer("the first own slot")
                self.expect("..")
                hi = self.integer("the last own slot")
                if hi < lo - 1:
                    self.fail("the last own slot comes before the first", at)
                slot_range = (lo, hi)
            elif self.tok.is_word(*_CONVENTIONS):
                conv = self.next().value.lower()
            else:
                break
        self.accept(";")
        members = []
        in_properties = False
        while not self.block_end(f"interface {name.value}"):
            t = self.tok
            if t.is_word("properties") and not self.is_punct("(", self.peek()):
                self.next()
                self.accept(":")
                in_properties = True
                continue
            if t.is_word("property"):
                self.next()
                members.append(self.property_decl())
            elif in_properties:
                members.append(self.property_decl())
            elif t.is_word("reserved") and (self.peek().kind == "int" or self.is_punct(";", self.peek())):
                self.next()
                count = 1
                if self.tok.kind == "int":
                    count = self.next().value
                    if count < 1:
                        self.fail("'reserved' needs a count of at least 1", t)
                self.expect(";", "after 'reserved'")
                members.append(ast.ReservedDecl(t.where(), count))
            else:
                members.append(self.op_decl())
        return ast.InterfaceDecl(name.value, name.where(), parent, guid, slot_range, conv, members)

    def op_decl(self):
        slot = None
        first = self.tok
        if first.kind == "int":
            slot = self.next().value
        keyword = None
        kw = self.accept_word("procedure", "function")
        if kw:
            keyword = kw.value.lower()
        name = self.ident("an operation name")
        params, has_parens = [], False
        if self.accept("("):
            has_parens = True
            if not self.is_punct(")"):
                params = self.params(")")
            self.expect(")", "after the parameters")
        result = None
        if self.accept(":"):
            result = self.type_ref()
        conv = None
        if self.accept("["):
            c = self.ident("'safecall' or 'direct'")
            if c.value.lower() not in _CONVENTIONS:
                self.fail("expected 'safecall' or 'direct'", c)
            conv = c.value.lower()
            self.expect("]")
        self.expect(";", "after the operation")
        if keyword == "procedure" and result is not None:
            self.fail(f"procedure {name.value} has a result type; declare it as a function", name)
        if keyword == "function" and result is None:
            self.fail(f"function {name.value} needs a result type", name)
        bare = keyword is None and not has_parens and result is None
        return ast.OpDecl(name.value, name.where(), slot, params, result, conv, bare, keyword)

    def params(self, closer, defaults=False):
        params = []
        while True:
            mode = ""
            m = self.tok
            if m.is_word("const", "var", "out") and self.peek().kind == "ident":
                mode = self.next().value.lower()
            names = [self.ident("a parameter name")]
            while self.accept(","):
                names.append(self.ident("a parameter name"))
            tref = None
            if self.accept(":"):
                tref = self.type_ref(allow_open_array=True)
            elif mode == "":
                self.fail(f"parameter {names[0].value} needs a type "
                          f"(an untyped parameter must be const, var or out)", names[0])
            default = None
            if self.is_punct("="):
                if not defaults:
                    self.fail("a parameter's default value is for procedures only")
                self.next()
                default = self.const_expr()
            for n in names:
                params.append(ast.Param(n.value, n.where(), mode, tref, default))
            if not self.accept(";"):
                break
            if self.is_punct(closer):
                break
        return params

    def property_decl(self):
        name = self.ident("a property name")
        index_params = None
        if self.accept("["):
            index_params = self.params("]")
            self.expect("]", "after the index parameters")
        self.expect(":", "after the property's name")
        tref = self.type_ref()
        read = write = None
        readonly = indexed = default = False
        while not self.accept(";"):
            t = self.tok
            if self.accept(","):
                continue
            if t.is_word("read") and self.is_punct("-", self.peek()):
                self.next()
                self.next()
                self.expect_word("only")
                readonly = True
            elif t.is_word("read"):
                self.next()
                read = self.ident("the getter's name").value
            elif t.is_word("write"):
                self.next()
                write = self.ident("the setter's name").value
            elif t.is_word("readonly"):
                self.next()
                readonly = True
            elif t.is_word("indexed"):
                self.next()
                indexed = True
            elif t.is_word("default"):
                self.next()
                default = True
            elif self.accept("("):
                read = self.ident("the getter's name").value
                if self.accept("/"):
                    write = self.ident("the setter's name").value
                while self.accept(","):
                    if self.tok.is_word("readonly"):
                        self.next()
                    else:
                        self.expect_word("read")
                        self.expect("-")
                        self.expect_word("only")
                    readonly = True
                self.expect(")", "after the accessor names")
            else:
                self.fail(f"expected 'read', 'write', 'readonly', 'indexed', 'default' or ';', "
                          f"found {self.describe(t)}")
        if self.tok.is_word("default") and self.is_punct(";", self.peek()):
            self.next()         # Pascal's "property ...; default;"
            self.next()
            default = True
        return ast.PropDecl(name.value, name.where(), index_params, tref, read, write, readonly,
                            indexed, default)

    # -- procedures ----------------------------------------------------------------------------

    def procedures_decl(self):
        self.expect_word("procedures")
        name = self.ident("the procedures' group name")
        prefix, buffer = "", None
        while True:
            if self.accept_word("prefix"):
                if self.tok.kind != "string":
                    self.fail(f"expected the host names' prefix in quotes, "
                              f"found {self.describe(self.tok)}")
                prefix = self.next().value
            elif self.accept_word("buffer"):
                buffer = self.buffer_size()
            else:
                break
        self.expect(";", "after the procedures' heading")
        procs = []
        while not self.block_end(f"procedures {name.value}"):
            procs.append(self.proc_decl())
        return ast.ProceduresDecl(name.value, name.where(), prefix, buffer, procs)

    def proc_decl(self):
        kw = self.tok
        if not kw.is_word("procedure", "function"):
            self.fail(f"expected 'procedure', 'function' or 'end', found {self.describe(kw)}")
        self.next()
        name = self.ident("the procedure's name")
        params = []
        if self.accept("("):
            if not self.is_punct(")"):
                params = self.params(")", defaults=True)
            self.expect(")", "after the parameters")
        result = None
        if kw.is_word("function"):
            self.expect(":", "before the function's result type")
            result = self.type_ref()
        elif self.is_punct(":"):
            self.fail(f"procedure {name.value} has a result type; declare it as a function", name)
        self.expect(";", "after the procedure's heading")
        host_name = default = buffer = None
        manual = False
        # Directives, each ended by ';', until the next procedure or the end of the block.
        while True:
            t = self.tok
            if t.is_word("name"):
                self.next()
                if self.tok.kind != "string":
                    self.fail(f"expected the host's name in quotes, found {self.describe(self.tok)}")
                host_name = (self.tok.value, self.tok.where())
                self.next()
            elif t.is_word("default"):
                self.next()
                default = self.const_expr()
            elif t.is_word("buffer"):
                self.next()
                buffer = self.buffer_size()
            elif t.is_word("manual"):
                self.next()
                manual = True
            elif t.is_word("procedure", "function", "end") or t.kind == "eof":
                break
            else:
                self.fail(f"expected 'name', 'default', 'buffer', 'manual', 'procedure', "
                          f"'function' or 'end', found {self.describe(t)}")
            self.expect(";", f"after the directive '{t.value}'")
        return ast.ProcDecl(name.value, name.where(), params, result, host_name, default, buffer,
                            manual)

    def buffer_size(self):
        """Size terms joined by '+': numbers, integer constants and Length(TextParameter)."""
        terms = []
        while True:
            t = self.tok
            if t.kind == "int":
                terms.append(("int", self.next().value, t.where()))
            elif t.is_word("length") and self.is_punct("(", self.peek()):
                self.next()
                self.next()
                n = self.ident("a text parameter")
                self.expect(")")
                terms.append(("length", n.value, n.where()))
            elif t.kind == "ident":
                terms.append(("const", self.next().value, t.where()))
            else:
                self.fail(f"expected a buffer size (a number, a constant or Length(Parameter)), "
                          f"found {self.describe(t)}")
            if not self.accept("+"):
                break
        return terms
