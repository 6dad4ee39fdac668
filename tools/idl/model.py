"""Resolves the parsed declarations: types, slots, accessors, constant values, procedures."""
import math
import os
import re
import struct

from . import ast
from . import cpp as cpp_names
from .errors import IdlError
from .parser import parse_file

# The kinds of the metadata table, in the order of idl::TKind in src/base/Idl.h.
KINDS = [
    "Void", "ShortInt", "Byte", "SmallInt", "Word", "Integer", "Cardinal", "Int64", "UInt64",
    "Boolean", "WordBool", "LongBool", "AnsiChar", "WideChar", "Single", "Double", "Extended",
    "Currency", "DateTime", "AnsiString", "WideString", "PAnsiChar", "PWideChar", "Pointer",
    "Variant", "GUID", "Enum", "Set", "Record", "Interface", "Class", "Untyped",
]

_INT_RANGES = {
    "ShortInt": (-128, 127), "Byte": (0, 255), "SmallInt": (-32768, 32767), "Word": (0, 65535),
    "Integer": (-2**31, 2**31 - 1), "Cardinal": (0, 2**32 - 1), "Int64": (-2**63, 2**63 - 1),
    "UInt64": (0, 2**64 - 1),
}
_BOOL_KINDS = ("Boolean", "WordBool", "LongBool")
# A set holds up to this many elements (Set<E, Count> in src/base/Set.h); an enumeration's value
# has up to two bytes (TEnumDesc::Size); slots are counted in a Word (TInterfaceDesc::SlotCount).
MAX_SET = 256
MAX_ENUM = 65536
MAX_SLOTS = 65535
# A unit's used units are loaded while it is, so a chain of them is bounded too.
MAX_USES = 100
_BINARY = frozenset(("+", "-", "*", "div", "mod", "and", "or", "xor", "shl", "shr"))
_FLOAT_KINDS = ("Single", "Double", "Extended", "DateTime", "Currency")
_STRING_KINDS = ("AnsiString", "WideString", "PAnsiChar", "PWideChar")
_SIZES = {"ShortInt": 1, "Byte": 1, "SmallInt": 2, "Word": 2, "Integer": 4, "Cardinal": 4,
          "Int64": 8, "UInt64": 8, "Boolean": 1, "WordBool": 2, "LongBool": 4, "AnsiChar": 1,
          "WideChar": 2, "Single": 4, "Double": 8, "Extended": 8, "Currency": 8, "DateTime": 8}


class TypeInfo:
    """A resolved type: its declared name, kind, C++ spelling and declaration."""

    def __init__(self, name, kind, cpp, decl=None, unit=None):
        self.name = name
        self.kind = kind
        self.base_cpp = cpp       # the spelling inside its own namespace
        self.decl = decl          # EnumInfo, SetInfo, RecordInfo, InterfaceInfo or None
        self.unit = unit          # declaring Unit, None for the built-in types
        # The C++ namespace (inside qw) that declares it: its unit's, None for the built-in types
        # and the external ones, which hand-written headers declare in qw itself.
        self.ns = unit.namespace if unit is not None else None
        self.complete = True      # interfaces: False when only a forward declaration is known

    @property
    def cpp(self):
        """The C++ spelling where the code being written stands (see cpp.namespace)."""
        return cpp_names.qualified(self.ns, self.base_cpp)

    def is_ordinal(self):
        return self.kind in _INT_RANGES or self.kind in _BOOL_KINDS or \
            self.kind in ("Enum", "AnsiChar", "WideChar")

    def __repr__(self):
        return f"TypeInfo({self.name}, {self.kind})"


def _builtin_types():
    t = {}

    def add(names, kind, cpp=None):
        for n in names.split():
            t[n.lower()] = TypeInfo(n, kind, cpp or n)

    add("ShortInt", "ShortInt")
    add("Byte", "Byte")
    add("SmallInt", "SmallInt")
    add("Word", "Word")
    add("Integer LongInt", "Integer")
    add("Cardinal LongWord DWORD", "Cardinal")
    add("Int64", "Int64")
    add("UInt64", "UInt64")
    add("Boolean", "Boolean")
    add("WordBool", "WordBool")
    add("LongBool", "LongBool")
    add("AnsiChar", "AnsiChar")
    add("Char", "AnsiChar", "AnsiChar")
    add("WideChar", "WideChar")
    add("Single", "Single")
    add("Double", "Double")
    add("Real", "Double", "Double")
    add("Extended", "Extended")
    add("Currency", "Currency")
    add("TDateTime", "DateTime")
    add("AnsiString", "AnsiString")
    add("string", "AnsiString", "AnsiString")
    add("UTF8String", "AnsiString")
    add("WideString", "WideString")
    add("UnicodeString", "WideString", "WideString")
    add("PAnsiChar", "PAnsiChar", "AnsiChar*")
    add("PChar", "PAnsiChar", "AnsiChar*")
    add("PWideChar", "PWideChar", "WideChar*")
    add("Pointer", "Pointer")
    add("Variant", "Variant")
    add("OleVariant", "Variant", "Variant")
    add("TGUID", "GUID", "GUID")
    add("GUID", "GUID")
    add("HRESULT", "Integer")
    add("TObject", "Class")
    return t


class ParamInfo:
    def __init__(self, name, mode, type_info, open_array=False, where=None):
        self.name = name
        self.mode = mode              # '', 'const', 'var', 'out'
        self.type = type_info         # None: untyped
        self.open_array = open_array
        self.where = where
        self.cpp_name = cpp_ident(name)
        self.default = None           # procedures: the default (inputs) or preset (var, out) value

    def is_output(self):
        return self.mode in ("var", "out")


class OpInfo:
    def __init__(self, name, slot, conv, params, result, reserved=False, where=None):
        self.name = name
        self.slot = slot
        self.conv = conv
        self.params = params
        self.result = result          # TypeInfo or None
        self.reserved = reserved
        self.where = where
        self.cpp_name = name
        self.owner = None


class PropInfo:
    def __init__(self, name, type_info, getter, setter, index_params, default, where):
        self.name = name
        self.type = type_info
        self.getter = getter          # OpInfo or None
        self.setter = setter
        self.index_params = index_params
        self.default = default
        self.where = where


class InterfaceInfo:
    def __init__(self, name, guid, parent, unit, conv="safecall", where=None):
        self.name = name
        self.guid = guid
        self.parent = parent          # InterfaceInfo or None (the root)
        self.unit = unit              # None for the built-in IInterface and IDispatch
        self.conv = conv
        self.where = where
        self.ops = []                 # own operations in slot order, reserved slots included
        self.props = []
        self.first_slot = parent.total if parent else 0
        self.total = self.first_slot

    @property
    def ns(self):
        return self.unit.namespace if self.unit is not None else None

    def cpp(self):
        return cpp_names.qualified(self.ns, self.name)

    def chain(self):
        i, out = self, []
        while i is not None:
            out.append(i)
            i = i.parent
        return list(reversed(out))

    def all_ops(self):
        return [op for i in self.chain() for op in i.ops]

    def find_op(self, name):
        low = name.lower()
        for i in reversed(self.chain()):
            for op in i.ops:
                if not op.reserved and op.name.lower() == low:
                    return op
        return None


def _root_interfaces():
    root = InterfaceInfo("IInterface", "00000000-0000-0000-C000-000000000046", None, None)
    ptr = TypeInfo("Pointer", "Pointer", "Pointer")
    guid = TypeInfo("TGUID", "GUID", "GUID")
    integer = TypeInfo("Integer", "Integer", "Integer")
    root.ops = [
        OpInfo("QueryInterface", 0, "direct",
               [ParamInfo("IID", "const", guid), ParamInfo("Obj", "out", None)], integer),
        OpInfo("_AddRef", 1, "direct", [], integer),
        OpInfo("_Release", 2, "direct", [], integer),
    ]
    root.ops[1].cpp_name = "AddRef"
    root.ops[2].cpp_name = "Release"
    root.total = 3
    disp = InterfaceInfo("IDispatch", "00020400-0000-0000-C000-000000000046", root, None)
    disp.ops = [
        OpInfo("GetTypeInfoCount", 3, "direct", [ParamInfo("Count", "out", integer)], integer),
        OpInfo("GetTypeInfo", 4, "direct", [ParamInfo("Index", "", integer),
                                            ParamInfo("LocaleID", "", integer),
                                            ParamInfo("TypeInfo", "out", None)], integer),
        OpInfo("GetIDsOfNames", 5, "direct", [ParamInfo("IID", "const", guid),
                                              ParamInfo("Names", "", ptr),
                                              ParamInfo("NameCount", "", integer),
                                              ParamInfo("LocaleID", "", integer),
                                              ParamInfo("DispIDs", "", ptr)], integer),
        OpInfo("Invoke", 6, "direct", [ParamInfo("DispID", "", integer),
                                       ParamInfo("IID", "const", guid),
                                       ParamInfo("LocaleID", "", integer),
                                       ParamInfo("Flags", "", integer),
                                       ParamInfo("Params", "var", None),
                                       ParamInfo("VarResult", "", ptr),
                                       ParamInfo("ExcepInfo", "", ptr),
                                       ParamInfo("ArgErr", "", ptr)], integer),
    ]
    disp.total = 7
    for i in (root, disp):
        for op in i.ops:
            op.owner = i
    return root, disp


class EnumInfo:
    def __init__(self, name, values, texts, where, ns=None):
        self.name = name
        self.ns = ns                  # the namespace of its values
        self.values = values          # names in ordinal order
        self.texts = texts            # display texts or None
        self.where = where
        self.size = 1 if len(values) <= 256 else 2
        # The C++ name of its metadata in qw::idl: Enum_<Name>, or Enum_<Unit>_<Name> when a unit
        # that this one uses (directly or through others) declares an enumeration of that name
        # already, since the metadata of every unit linked together shares one namespace.
        self.symbol = f"Enum_{name}"


class SetInfo:
    def __init__(self, name, element, where, span=None):
        self.name = name
        self.element = element        # TypeInfo of the element: an enumeration, Byte or AnsiChar
        self.where = where
        self.count = len(element.decl.values) if element.kind == "Enum" else 256
        # A value is stored from the byte of the lowest ordinal the type spans to the byte of its
        # highest: a declared set spans its element type, an untyped set constant its members.
        low, high = span if span is not None else (0, self.count - 1)
        self.first_byte = low // 8
        nbytes = high // 8 - self.first_byte + 1
        self.size = 4 if nbytes == 3 else nbytes   # a 3-byte set is stored in 4 bytes

    def member_name(self, ordinal):
        if self.element.kind == "Enum":
            return self.element.decl.values[ordinal]
        return str(ordinal)


class SpanSetType(TypeInfo):
    """The type of an untyped set constant: a set of its members' enumeration spanning them.
    Native code sees a set of the whole enumeration, so that any value of it can be tested."""

    def __init__(self, info, unit):
        super().__init__(info.name, "Set", None, info, unit)

    @property
    def cpp(self):
        return f"Set<{self.decl.element.cpp}, {self.decl.count}>"


class FieldInfo:
    def __init__(self, name, type_info, dims, where):
        self.name = name
        self.type = type_info
        self.dims = dims
        self.where = where
        self.cpp_name = cpp_ident(name)


class RecordInfo:
    def __init__(self, name, fields, variants, where):
        self.name = name
        self.fields = fields
        self.variants = variants
        self.where = where

    def all_fields(self):
        return self.fields + [f for v in self.variants for f in v]


class ConstInfo:
    def __init__(self, name, type_info, value, where):
        self.name = name
        self.type = type_info
        self.value = value            # int, float, str, bool or frozenset of ordinals (sets)
        self.where = where


class ProcInfo:
    """A host procedure and the module's wrapper of it."""

    def __init__(self, name, host_name, params, result, where):
        self.name = name              # the wrapper's name
        self.host_name = host_name    # the name the host exports
        self.params = params
        self.result = result          # TypeInfo or None
        self.where = where
        self.default = None           # the answer without the procedure; None: zero, '' or nil
        self.buffer = None            # [(kind, int | ConstInfo | ParamInfo)]: text buffers' size
        self.manual = False
        self.group = None

    def text_outputs(self):
        """The parameters whose texts come back through buffers."""
        return [p for p in self.params if p.is_output() and p.type is not None and
                p.type.kind == "AnsiString"]

    def has_buffers(self):
        return bool(self.text_outputs()) or (self.result is not None and
                                              self.result.kind == "AnsiString")


class ProceduresInfo:
    """A procedures block: the host's procedures looked up by name, with the module's wrappers."""

    def __init__(self, name, prefix, where):
        self.name = name
        self.prefix = prefix
        self.where = where
        self.procs = []               # in declaration order
        self.slots = []               # one ProcInfo per host name, in declaration order


class AliasInfo:
    def __init__(self, name, target, where):
        self.name = name
        self.target = target
        self.where = where


class ExternalInfo:
    def __init__(self, name, type_info, where):
        self.name = name
        self.type = type_info
        self.where = where


class ForwardInfo:
    def __init__(self, name, where):
        self.name = name
        self.where = where


class Unit:
    """A resolved declaration file."""

    def __init__(self, parsed, program):
        self.name = parsed.name
        self.unit_name = parsed.unit_name
        # The C++ namespace of the generated declarations, inside qw: the unit's name, so the
        # files of one unit (one `unit` name) share it.
        self.namespace = parsed.unit_name
        self.file = parsed.file
        self.includes = parsed.includes
        self.uses = []                # resolved Units
        self.items = []               # resolved declarations in order
        self.symbols = {}             # lower-case name -> ('type'|'const'|'enumval', object)
        self.program = program

    def interfaces(self):
        return [d for d in self.items if isinstance(d, InterfaceInfo)]

    def of(self, cls):
        return [d for d in self.items if isinstance(d, cls)]

    def files(self):
        """Every declaration file this unit was read from, its used units' included."""
        out, seen = [], set()

        def walk(u):
            if u.file in seen:
                return
            seen.add(u.file)
            out.append(u.file)
            for d in u.uses:
                walk(d)
        walk(self)
        return out


class Program:
    """Loads declaration files and the units they use, found by name under the search roots."""

    def __init__(self, roots):
        self.roots = roots
        self.units = {}
        self.loading = []
        self.builtins = _builtin_types()
        self.root_intf, self.dispatch = _root_interfaces()
        for i in (self.root_intf, self.dispatch):
            t = TypeInfo(i.name, "Interface", i.name, i)
            self.builtins[i.name.lower()] = t
        self.builtins["iunknown"] = self.builtins["iinterface"]
        self._index = None

    def find_file(self, name, where):
        if self._index is None:
            self._index = {}
            for root in self.roots:
                for dirpath, dirs, files in os.walk(root):
                    dirs.sort()
                    for f in sorted(files):
                        if f.endswith(".qwidl"):
                            self._index.setdefault(f[:-6].lower(), os.path.join(dirpath, f))
        path = self._index.get(name.lower())
        if path is None:
            raise IdlError(f"unit {name} not found (no {name}.qwidl under the search folders)",
                           *where)
        return path

    def load_file(self, path):
        key = os.path.realpath(path)
        if key in self.units:
            return self.units[key]
        if key in self.loading:
            raise IdlError("circular 'uses' between declaration files: " +
                           " -> ".join(os.path.basename(p) for p in self.loading + [key]))
        self.loading.append(key)
        try:
            unit = _Resolver(parse_file(path), self).run()
        finally:
            self.loading.pop()
        self.units[key] = unit
        return unit


def cpp_ident(name):
    return name + "_" if name in _CPP_RESERVED else name


_CPP_RESERVED = set("""alignas alignof and and_eq asm auto bitand bitor bool break case catch char
char8_t char16_t char32_t class compl concept const consteval constexpr constinit const_cast
continue co_await co_return co_yield decltype default delete do double dynamic_cast else enum
explicit export extern false float for friend goto if inline int long mutable namespace new
noexcept not not_eq nullptr operator or or_eq private protected public register
reinterpret_cast requires return short signed sizeof static static_assert static_cast struct
switch template this thread_local throw true try typedef typeid typename union unsigned using
virtual void volatile wchar_t while xor xor_eq Result errno assert NULL EOF stdin stdout stderr
""".split())


def _fits_float(v, kind):
    if kind == "Single":
        return math.isfinite(struct.unpack("f", struct.pack("f", v))[0])
    if kind == "Currency":
        return -2**63 <= v * 10000 < 2**63       # stored as an Int64 of ten-thousandths
    return True


class _Resolver:
    def __init__(self, parsed, program):
        self.p = parsed
        self.prog = program
        self.u = Unit(parsed, program)

    def fail(self, msg, where):
        raise IdlError(msg, *where)

    def run(self):
        for name, where in self.p.uses:
            if len(self.prog.loading) >= MAX_USES:
                self.fail(f"'uses' nested too deep: more than {MAX_USES} units, each using the "
                          f"next", where)
            path = self.prog.find_file(name, where)
            self.u.uses.append(self.prog.load_file(path))
        # Interfaces may be named anywhere in their own file; a parent is resolved before its
        # children, so the C++ declarations come out in an order that compiles.
        self.pending = {}
        for d in self.p.decls:
            if isinstance(d, ast.InterfaceDecl):
                if d.name.lower() in self.pending:
                    self.fail(f"{d.name} is already declared in this file", d.where)
                t = TypeInfo(d.name, "Interface", d.name, None, self.u)
                self.define(d.name, ("type", t), d.where)
                self.pending[d.name.lower()] = d
        self.resolving = []
        for d in self.p.decls:
            if isinstance(d, ast.InterfaceDecl):
                if d.name.lower() in self.pending:
                    self.interface(d)
            else:
                self.declare(d)
        return self.u

    # -- names ---------------------------------------------------------------------------------

    def lookup(self, name):
        low = name.lower()
        if low in self.u.symbols:
            return self.u.symbols[low]
        for used in reversed(self.u.uses):
            if low in used.symbols:
                entry = used.symbols[low]
                if entry[0] == "type" and entry[1].unit is not used:
                    continue    # Pascal units export only their own declarations
                return entry
        if low in self.prog.builtins:
            return ("type", self.prog.builtins[low])
        return None

    def define(self, name, entry, where):
        low = name.lower()
        old = self.u.symbols.get(low)
        if old is not None:
            if entry[0] == "type" and old[0] == "type" and old[1].kind == "Interface" \
                    and not old[1].complete:
                self.u.symbols[low] = entry
                return
            self.fail(f"{name} is already declared in this file", where)
        self.u.symbols[low] = entry

    def resolve_type(self, tref):
        entry = self.lookup(tref.name)
        if entry is None:
            self.fail(f"unknown type {tref.name}", tref.where)
        if entry[0] != "type":
            self.fail(f"{tref.name} is not a type", tref.where)
        return entry[1]

    def value_of(self, expr, t, what):
        """The constant expr converted to type t."""
        value, vtype = self.evaluate(expr)
        return self.convert(value, vtype, t, expr.where, what)

    # -- declarations --------------------------------------------------------------------------

    def _used_enum_symbols(self):
        """The metadata names of the enumerations of every unit this one uses, however far."""
        out, seen = [], set()

        def walk(u):
            for used in u.uses:
                if used.file in seen:
                    continue
                seen.add(used.file)
                out.extend(e.symbol for e in used.of(EnumInfo))
                walk(used)
        walk(self.u)
        return out

    def declare(self, d):
        if isinstance(d, ast.EnumDecl):
            if len(d.values) > MAX_ENUM:
                self.fail(f"enumeration {d.name} has {len(d.values)} values; at most {MAX_ENUM} "
                          f"fit its two bytes", d.where)
            seen = set()
            for v, _, where in d.values:
                if v.lower() in seen:
                    self.fail(f"enumeration value {v} appears twice", where)
                seen.add(v.lower())
            info = EnumInfo(d.name, [v for v, _, _ in d.values], None, d.where, self.u.namespace)
            if self._used_enum_symbols().count(info.symbol):
                info.symbol = f"Enum_{self.u.namespace}_{d.name}"
            if any(t is not None for _, t, _ in d.values):
                info.texts = [t if t is not None else v for v, t, _ in d.values]
            t = TypeInfo(d.name, "Enum", d.name, info, self.u)
            self.define(d.name, ("type", t), d.where)
            for i, (v, _, where) in enumerate(d.values):
                self.define(v, ("enumval", (t, i)), where)
            self.u.items.append(info)
        elif isinstance(d, ast.SetDecl):
            elem = self.resolve_type(d.element)
            if elem.kind not in ("Enum", "Byte", "AnsiChar"):
                self.fail(f"set of {elem.name}: a set's element must be an enumeration, "
                          f"Byte or AnsiChar", d.element.where)
            if elem.kind == "Enum" and elem.decl is None:
                self.fail(f"set of {elem.name}: the values of external enumeration {elem.name} "
                          f"are not known here; declare the set as 'external set'",
                          d.element.where)
            if elem.kind == "Enum" and len(elem.decl.values) > MAX_SET:
                self.fail(f"set of {elem.name}: a set holds at most {MAX_SET} elements, "
                          f"{elem.name} has {len(elem.decl.values)} values", d.element.where)
            info = SetInfo(d.name, elem, d.where)
            self.define(d.name, ("type", TypeInfo(d.name, "Set", d.name, info, self.u)), d.where)
            self.u.items.append(info)
        elif isinstance(d, ast.AliasDecl):
            target = self.resolve_type(d.target)
            t = TypeInfo(d.name, target.kind, d.name, target.decl, self.u)
            t.complete = target.complete
            t.alias_of = target
            self.define(d.name, ("type", t), d.where)
            self.u.items.append(AliasInfo(d.name, target, d.where))
        elif isinstance(d, ast.ExternalDecl):
            if d.category == "enum":
                t = TypeInfo(d.name, "Enum", d.name, None, self.u)
                t.external = True
                t.size = d.size
            elif d.category == "set":
                t = TypeInfo(d.name, "Set", d.name, None, self.u)
                t.external = True
                t.ns = None
            elif d.category in ("record", "class", "interface"):
                kind = {"record": "Record", "class": "Class", "interface": "Interface"}[d.category]
                t = TypeInfo(d.name, kind, d.name, None, self.u)
                t.external = True
                t.ns = None
                t.guid = d.guid
            else:
                base = self.resolve_type(ast.TypeRef(d.category, d.where))
                if base.kind in ("Enum", "Set", "Record", "Interface", "Class"):
                    self.fail("an external type passes as 'record', 'class', 'interface', 'set' or a "
                              "base type such as Cardinal", d.where)
                t = TypeInfo(d.name, base.kind, d.name, None, self.u)
                t.external = True
                t.ns = None
            self.define(d.name, ("type", t), d.where)
            self.u.items.append(ExternalInfo(d.name, t, d.where))
        elif isinstance(d, ast.ForwardDecl):
            if d.name.lower() in self.pending or any(
                    isinstance(i, InterfaceInfo) and i.name.lower() == d.name.lower()
                    for i in self.u.items):
                return      # declared in full in this file
            entry = self.lookup(d.name)
            if entry is not None and entry[0] == "type" and entry[1].kind == "Interface":
                if d.name.lower() in self.u.symbols:
                    self.fail(f"{d.name} is already declared in this file", d.where)
                return      # known from a used unit
            t = TypeInfo(d.name, "Interface", d.name, None, self.u)
            t.complete = False
            self.define(d.name, ("type", t), d.where)
            self.u.items.append(ForwardInfo(d.name, d.where))
        elif isinstance(d, ast.RecordDecl):
            self.record(d)
        elif isinstance(d, ast.ConstDecl):
            self.const(d)
        elif isinstance(d, ast.InterfaceDecl):
            self.interface(d)
        elif isinstance(d, ast.ProceduresDecl):
            self.procedures(d)

    def record(self, d):
        def fields(group):
            out, seen = [], set()
            for f in group:
                t = self.resolve_type(f.type)
                if t.kind == "Interface" and not t.complete:
                    self.fail(f"field {f.name}: interface {t.name} is only forward-declared",
                              f.type.where)
                if t.kind == "Record" and t.decl is None and not getattr(t, "external", False):
                    self.fail(f"field {f.name}: record {t.name} is not declared yet", f.type.where)
                out.append(FieldInfo(f.name, t, f.dims, f.where))
            return out

        main = fields(d.fields)
        views = [fields(v) for v in d.variants]
        seen = set()
        for f in main + [f for v in views for f in v]:
            if f.name.lower() in seen:
                self.fail(f"field {f.name} appears twice in record {d.name}", f.where)
            seen.add(f.name.lower())
        for v in views:
            for f in v:
                if f.type.kind in ("AnsiString", "WideString", "Variant", "Interface"):
                    self.fail(f"field {f.name}: a {f.type.kind} cannot share storage in a "
                              f"record's case part", f.where)
        info = RecordInfo(d.name, main, views, d.where)
        self.define(d.name, ("type", TypeInfo(d.name, "Record", d.name, info, self.u)), d.where)
        self.u.items.append(info)

    # -- constants -----------------------------------------------------------------------------

    def const(self, d):
        value, vtype = self.evaluate(d.expr)
        if d.type is not None:
            target = self.resolve_type(d.type)
            value = self.convert(value, vtype, target, d.expr.where, d.name)
            vtype = target
        elif vtype is None:
            members, elem = value
            if elem is None or not members:
                self.fail(f"constant {d.name}: a set constant needs its set type "
                          f"({d.name}: TSomeSet = [...])", d.where)
            span = (min(members), max(members))
            if span[0] < 0 or span[1] >= len(elem.decl.values):
                self.fail(f"constant {d.name}: a member is outside {elem.name}", d.where)
            vtype = SpanSetType(SetInfo(f"set of {elem.name}", elem, d.where, span), self.u)
            value = frozenset(members)
        info = ConstInfo(d.name, vtype, value, d.where)
        info.ns = self.u.namespace
        self.define(d.name, ("const", info), d.where)
        self.u.items.append(info)

    def evaluate(self, e):
        """The value of a constant expression and its type (None for a set literal)."""
        op = e.op
        if op in _BINARY:
            return self.operations(e)
        if op == "int":
            v = e.args[0]
            return v, self.int_type(v, e.where)
        if op == "float":
            return e.args[0], self.prog.builtins["double"]
        if op == "string":
            return e.args[0], self.prog.builtins["ansistring"]
        if op == "bool":
            return e.args[0], self.prog.builtins["boolean"]
        if op == "name":
            entry = self.lookup(e.args[0])
            if entry is None:
                self.fail(f"unknown name {e.args[0]}", e.where)
            if entry[0] == "enumval":
                t, ordinal = entry[1]
                return ordinal, t
            if entry[0] == "const":
                return entry[1].value, entry[1].type
            if entry[0] == "proc":
                self.fail(f"{e.args[0]} is a procedure, not a value", e.where)
            self.fail(f"{e.args[0]} is a type, not a value", e.where)
        if op == "set":
            members = set()
            elem = None
            for lo, hi in e.args[0]:
                lv, lt = self.evaluate(lo)
                if lt is None or not lt.is_ordinal() or lt.kind in _BOOL_KINDS:
                    self.fail("a set member must be an enumeration value or a small integer",
                              lo.where)
                if lt.kind == "Enum":
                    if elem is not None and elem.kind == "Enum" and elem.decl is not lt.decl:
                        self.fail(f"set members of two enumerations ({elem.name}, {lt.name})",
                                  lo.where)
                    elem = lt
                hv = lv
                if hi is not None:
                    hv, ht = self.evaluate(hi)
                    if ht is None or (lt.kind == "Enum") != (ht.kind == "Enum"):
                        self.fail("a range's bounds must be of one type", hi.where)
                if not isinstance(lv, int) or not isinstance(hv, int):
                    self.fail("a set member must be an ordinal value", lo.where)
                # No set holds an element beyond 0..MAX_SET - 1: of a wider range the bounds and
                # one member on either side stand for the rest.
                if lv <= hv:
                    members.update((lv, hv), range(max(lv, -1), min(hv, MAX_SET) + 1))
            return (frozenset(members), elem), None
        if op in ("neg", "not"):
            v, t = self.evaluate(e.args[0])
            if op == "neg":
                if isinstance(v, bool) or not isinstance(v, (int, float)):
                    self.fail("'-' needs a number", e.where)
                return -v, self.int_type(-v, e.where) if isinstance(v, int) else t
            if isinstance(v, bool):
                return (not v), t
            if isinstance(v, int):
                return ~v, self.int_type(~v, e.where)
            self.fail("'not' needs an integer or a Boolean", e.where)
        self.fail(f"operator '{op}' is not supported in constants", e.where)

    def operations(self, e):
        """The value of a binary operation. A chain such as 1 + 2 + ... + n is a tree as deep as
        the chain is long: its left edge is walked here, not by recursion."""
        chain = []
        while e.op in _BINARY:
            chain.append(e)
            e = e.args[0]
        a, at = self.evaluate(e)
        for e in reversed(chain):
            b, bt = self.evaluate(e.args[1])
            a, at = self.binary(e, a, at, b, bt)
        return a, at

    def binary(self, e, a, at, b, bt):
        op = e.op
        if op == "+" and isinstance(a, str) and isinstance(b, str):
            return a + b, at if at.kind == bt.kind else self.prog.builtins["widestring"]
        nums = (int, float)
        if isinstance(a, bool) or isinstance(b, bool) or not isinstance(a, nums) or \
                not isinstance(b, nums):
            self.fail(f"'{op}' needs numbers", e.where)
        if op in ("+", "-", "*"):
            r = a + b if op == "+" else a - b if op == "-" else a * b
        elif op in ("div", "mod", "and", "or", "xor", "shl", "shr"):
            if not isinstance(a, int) or not isinstance(b, int):
                self.fail(f"'{op}' needs integers", e.where)
            if op in ("div", "mod") and b == 0:
                self.fail("division by zero", e.where)
            if op in ("shl", "shr") and b < 0:
                self.fail(f"'{op}' by a negative count", e.where)
            if op == "shl" and a != 0 and b > 64:
                self.fail("integer constant out of range", e.where)     # not worked out: huge
            # div and mod truncate toward zero, in integers: a float quotient loses digits.
            q = abs(a) // abs(b) * (1 if (a < 0) == (b < 0) else -1) if op in ("div", "mod") else 0
            r = {"div": lambda: q, "mod": lambda: a - q * b,
                 "and": lambda: a & b, "or": lambda: a | b, "xor": lambda: a ^ b,
                 "shl": lambda: a << b, "shr": lambda: a >> b}[op]()
        else:
            self.fail(f"operator '{op}' is not supported in constants", e.where)
        if isinstance(r, int):
            return r, self.int_type(r, e.where)
        if not math.isfinite(r):
            self.fail("floating-point constant out of range", e.where)
        return r, self.prog.builtins["double"]

    def int_type(self, v, where):
        if -2**31 <= v < 2**31:
            return self.prog.builtins["integer"]
        if 0 <= v < 2**32:
            return self.prog.builtins["cardinal"]
        if -2**63 <= v < 2**63:
            return self.prog.builtins["int64"]
        self.fail("integer constant out of range", where)

    def convert(self, value, vtype, target, where, name):
        k = target.kind
        src = vtype.kind if vtype is not None else "Set"

        def bad():
            self.fail(f"constant {name}: a {vtype.name if vtype else 'set'} value does not fit "
                      f"type {target.name}", where)

        if k in _INT_RANGES:
            if src not in _INT_RANGES:
                bad()
            lo, hi = _INT_RANGES[k]
            if not lo <= value <= hi:
                self.fail(f"constant {name}: {value} is out of the range of {target.name}", where)
            return value
        if k in _BOOL_KINDS:
            if src not in _BOOL_KINDS:
                bad()
            return value
        if k in _FLOAT_KINDS:
            if src not in _FLOAT_KINDS and src not in _INT_RANGES:
                bad()
            if not _fits_float(float(value), k):
                self.fail(f"constant {name}: {value} is out of the range of {target.name}", where)
            return float(value)
        if k in _STRING_KINDS:
            if src not in ("AnsiString", "WideString", "AnsiChar", "WideChar"):
                bad()
            return value
        if k in ("AnsiChar", "WideChar"):
            if src in ("AnsiString", "WideString") and len(value) == 1:
                return value
            bad()
        if k == "Enum":
            if src != "Enum" or vtype.decl is not target.decl:
                bad()
            return value
        if k == "Set":
            if src != "Set":
                bad()
            if target.decl is None:
                self.fail(f"constant {name}: the members of external set {target.name} are not "
                          f"known here", where)
            members, elem = value
            sinfo = target.decl
            if elem is not None and sinfo.element.kind == "Enum" and elem.decl is not sinfo.element.decl:
                self.fail(f"constant {name}: members of {elem.name} in a set of "
                          f"{sinfo.element.name}", where)
            if elem is None and sinfo.element.kind == "Enum" and members:
                self.fail(f"constant {name}: a set of {sinfo.element.name} takes its values' "
                          f"names, not numbers", where)
            for m in sorted(members):
                if not 0 <= m < sinfo.count:
                    self.fail(f"constant {name}: member {m} is outside {target.name}", where)
            return frozenset(members)
        self.fail(f"constant {name}: constants of type {target.name} are not supported", where)

    # -- interfaces ----------------------------------------------------------------------------

    def interface(self, d):
        del self.pending[d.name.lower()]
        self.resolving.append(d.name)
        pentry = self.lookup(d.parent[0])
        if pentry is None or pentry[0] != "type" or pentry[1].kind != "Interface":
            self.fail(f"unknown parent interface {d.parent[0]}", d.parent[1])
        ptype = pentry[1]
        if ptype.decl is None and ptype.name.lower() in self.pending:
            self.interface(self.pending[ptype.name.lower()])
        elif ptype.decl is None and ptype.name in self.resolving:
            self.fail(f"interface {d.name} descends from itself", d.parent[1])
        if ptype.decl is None or not isinstance(ptype.decl, InterfaceInfo):
            self.fail(f"parent interface {ptype.name} is only forward-declared; its slots decide "
                      f"{d.name}'s, so it must be declared in full", d.parent[1])
        parent = ptype.decl
        info = InterfaceInfo(d.name, d.guid, parent, self.u, d.conv, d.where)
        t = self.u.symbols[d.name.lower()][1]
        t.decl = info

        first = parent.total
        if d.slot_range is not None and d.slot_range[0] != first:
            self.fail(f"interface {d.name}: its own slots start at {first}, after the "
                      f"{first} slots of {parent.name}, not at {d.slot_range[0]}", d.where)
        nxt = first
        ops, bare = [], []

        def room(upto, where):
            if upto > MAX_SLOTS:
                self.fail(f"interface {d.name}: slot {upto - 1} is beyond the last slot, "
                          f"{MAX_SLOTS - 1}", where)

        def reserve(upto, where):
            nonlocal nxt
            room(upto, where)
            while nxt < upto:
                ops.append(OpInfo("", nxt, d.conv, [], None, reserved=True, where=where))
                nxt += 1

        props = [m for m in d.members if isinstance(m, ast.PropDecl)]
        for m in d.members:
            if isinstance(m, ast.ReservedDecl):
                reserve(nxt + m.count, m.where)
            elif isinstance(m, ast.OpDecl):
                if m.slot is not None:
                    if m.slot < nxt:
                        self.fail(f"{d.name}.{m.name}: slot {m.slot} is taken; the next free "
                                  f"slot is {nxt}", m.where)
                    room(m.slot + 1, m.where)
                    reserve(m.slot, m.where)
                room(nxt + 1, m.where)
                op = OpInfo(m.name, nxt, m.conv or d.conv, [], None, where=m.where)
                if m.bare:
                    bare.append(op)
                else:
                    op.params = [self.param(p) for p in m.params]
                    op.result = self.resolve_type(m.result) if m.result is not None else None
                ops.append(op)
                nxt += 1
        if d.slot_range is not None:
            if nxt - 1 > d.slot_range[1]:
                self.fail(f"interface {d.name}: operations run to slot {nxt - 1}, beyond the "
                          f"last own slot {d.slot_range[1]}", d.where)
            reserve(d.slot_range[1] + 1, d.where)
        info.ops = ops
        info.total = nxt
        for op in ops:
            op.owner = info

        # Properties name their accessors; a bare operation takes its shape from its property.
        prop_infos = []
        for p in props:
            prop_infos.append(self.prop(info, p, bare))
        info.props = prop_infos
        self.name_ops(info)
        self.u.items.append(info)
        self.resolving.pop()

    def param(self, p):
        t = self.resolve_type(p.type) if p.type is not None else None
        if t is not None and p.type.open_array and t.kind == "Untyped":
            self.fail("bad open array", p.where)
        return ParamInfo(p.name, p.mode, t, p.type.open_array if p.type else False, p.where)

    def prop(self, info, p, bare):
        t = self.resolve_type(p.type)
        # Without accessor names a property reads GetState_<Name> and writes SetState_<Name>;
        # naming only a getter makes it read-only, as in Pascal.
        read = p.read or f"GetState_{p.name}"
        if p.readonly:
            write = None
        elif p.read is None and p.write is None:
            write = f"SetState_{p.name}"
        else:
            write = p.write
        if p.readonly and p.write:
            self.fail(f"property {p.name} is read-only but names a setter", p.where)
        index = [self.param(x) for x in p.index_params] if p.index_params else None

        def accessor(name, is_getter):
            op = info.find_op(name)
            if op is None:
                self.fail(f"property {p.name}: {info.name} has no operation {name}", p.where)
            if op in bare and not getattr(op, "shaped", False):
                idx = index
                if idx is None and p.indexed:
                    self.fail(f"property {p.name} is indexed: give its index "
                              f"({p.name}[Index: Integer]) or its getter's parameters", p.where)
                idx = idx or []
                if is_getter:
                    op.params = [ParamInfo(x.name, x.mode, x.type, x.open_array, x.where)
                                 for x in idx]
                    op.result = t
                else:
                    op.params = [ParamInfo(x.name, x.mode, x.type, x.open_array, x.where)
                                 for x in idx] + [ParamInfo("Value", "const", t, where=p.where)]
                op.shaped = True
            return op

        getter = accessor(read, True)
        setter = accessor(write, False) if write else None
        if index is None and p.indexed:
            if getter.result is None:
                self.fail(f"property {p.name}: getter {getter.name} has no result", p.where)
            index = getter.params
        count = len(index) if index else 0
        if getter.result is None:
            self.fail(f"property {p.name}: its getter {getter.name} is a procedure", p.where)
        if len(getter.params) != count:
            self.fail(f"property {p.name}: getter {getter.name} takes {len(getter.params)} "
                      f"parameters, the property has {count} index parameters", p.where)
        if setter is not None and len(setter.params) != count + 1:
            self.fail(f"property {p.name}: setter {setter.name} takes {len(setter.params)} "
                      f"parameters, expected {count + 1}", p.where)
        return PropInfo(p.name, t, getter, setter, index or [], p.default, p.where)

    def name_ops(self, info):
        """C++ names: an operation whose name an ancestor (or an earlier operation) already uses
        would override or hide that virtual function, so it gets its slot appended."""
        taken = {op.cpp_name.lower() for i in info.chain()[:-1] for op in i.ops if not op.reserved}
        taken |= {"queryinterface", "addref", "release", "_addref", "_release"}
        for op in info.ops:
            if op.reserved:
                op.cpp_name = f"Reserved_{op.slot}"
                continue
            if op.name.lower() in taken:
                op.cpp_name = f"{op.name}_{op.slot}"
            taken.add(op.cpp_name.lower())
            names = set()
            for prm in op.params:
                if prm.cpp_name.lower() in names:
                    self.fail(f"{info.name}.{op.name}: parameter {prm.name} appears twice",
                              prm.where)
                names.add(prm.cpp_name.lower())

    # -- procedures ----------------------------------------------------------------------------

    def procedures(self, d):
        if any(isinstance(i, ProceduresInfo) and i.name.lower() == d.name.lower()
               for i in self.u.items):
            self.fail(f"procedures {d.name} are already declared in this file", d.where)
        group = ProceduresInfo(d.name, d.prefix, d.where)
        by_host = {}
        for pd in d.procs:
            proc = self.procedure(pd, d)
            proc.group = group
            self.define(pd.name, ("proc", proc), pd.where)
            first = by_host.get(proc.host_name)
            if first is None:
                by_host[proc.host_name] = proc
                group.slots.append(proc)
            else:
                # Two wrappers of one host procedure share its slot: their calls must agree.
                with cpp_names.namespace(None):
                    same = cpp_names.host_signature(first) == cpp_names.host_signature(proc)
                if not same:
                    self.fail(f"{pd.name}: the host's {proc.host_name} is declared with other "
                              f"parameters by {first.name}", pd.where)
            group.procs.append(proc)
        self.u.items.append(group)

    def procedure(self, d, block):
        if d.host_name is not None:
            host, where = d.host_name
            if not re.fullmatch(r"[A-Za-z_][A-Za-z0-9_]*", host):
                self.fail(f"the host's name {host!r} is not an identifier", where)
        else:
            host = block.prefix + d.name
        params = []
        for p in d.params:
            info = self.param(p)
            t, what = info.type, f"parameter {p.name}"
            if info.open_array:
                self.fail(f"{what}: a host procedure takes no open array", p.where)
            if t is not None and t.kind in ("Record", "Set") and not info.is_output():
                self.fail(f"{what}: a {t.kind.lower()} goes to the host by var or out only",
                          p.where)
            if t is not None and t.kind == "Interface" and p.mode == "var":
                self.fail(f"{what}: an interface comes back from the host as out", p.where)
            if t is not None and t.kind in ("PAnsiChar", "PWideChar") and info.is_output():
                self.fail(f"{what}: a text comes back as 'out {p.name}: string'", p.where)
            if p.default is not None:
                if info.is_output() and (t is None or t.kind == "Interface"):
                    self.fail(f"{what}: only a value can be preset", p.where)
                info.default = self.value_of(p.default, t, what)
            params.append(info)
        names = {p.cpp_name.lower() for p in params}
        if len(names) != len(params):
            self.fail(f"{d.name}: a parameter name appears twice", d.where)
        defaulted = None
        for p in params:
            if p.default is not None and not p.is_output():
                defaulted = p
            elif defaulted is not None:
                self.fail(f"parameter {p.name} follows {defaulted.name}, which has a default "
                          f"value: give it one too", p.where)
        result = self.resolve_type(d.result) if d.result is not None else None
        if result is not None and result.kind in ("Record", "Set"):
            self.fail(f"{d.name}: a {result.kind.lower()} comes back from the host by var or out",
                      d.result.where)
        proc = ProcInfo(d.name, host, params, result, d.where)
        proc.manual = d.manual
        if d.default is not None:
            if result is None:
                self.fail(f"procedure {d.name} has no result to default", d.default.where)
            if result.kind in ("AnsiString", "WideString", "Variant", "Interface"):
                self.fail(f"{d.name}: a {result.name} answer defaults to empty", d.default.where)
            proc.default = self.value_of(d.default, result, f"the default of {d.name}")
        terms = d.buffer if d.buffer is not None else block.buffer
        if proc.has_buffers():
            if terms is None:
                self.fail(f"{d.name} answers a text: give its buffer size ('buffer N;', or "
                          f"'buffer N' after the procedures' name)", d.where)
            proc.buffer = [self.buffer_term(t, params) for t in terms]
            if "buffersize" in names:
                self.fail(f"{d.name}: the name BufferSize is taken by the buffers' size", d.where)
        elif d.buffer is not None:
            self.fail(f"{d.name} answers no text through a buffer", d.buffer[0][2])
        return proc

    def buffer_term(self, term, params):
        kind, value, where = term
        if kind == "int":
            return ("int", value)
        if kind == "length":
            for p in params:
                if p.name.lower() == value.lower():
                    if p.is_output() or p.type is None or p.type.kind != "AnsiString":
                        self.fail(f"Length({value}): not a text that goes to the host", where)
                    return ("length", p)
            self.fail(f"Length({value}): no parameter {value}", where)
        entry = self.lookup(value)
        if entry is None or entry[0] != "const" or not isinstance(entry[1].value, int) or \
                isinstance(entry[1].value, bool):
            self.fail(f"buffer size {value}: not an integer constant", where)
        return ("const", entry[1])
