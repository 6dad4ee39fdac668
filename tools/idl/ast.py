"""Declarations as the parser reads them, before names are resolved."""


class Node:
    where = (None, 0, 0)


class TypeRef(Node):
    """A type named in a declaration; `open_array` for "array of T" parameters."""

    def __init__(self, name, where, open_array=False):
        self.name = name
        self.where = where
        self.open_array = open_array

    def __repr__(self):
        return ("array of " if self.open_array else "") + self.name


class Unit(Node):
    def __init__(self, name, file):
        self.name = name            # the file's base name: names the generated files
        self.unit_name = name       # the `unit` statement's name: names the unit in the metadata
        self.file = file
        self.uses = []              # (name, where)
        self.includes = []          # C++ headers of external types
        self.decls = []             # in declaration order


class EnumDecl(Node):
    def __init__(self, name, where, values):
        self.name = name
        self.where = where
        self.values = values        # [(name, display text or None, where)]


class SetDecl(Node):
    def __init__(self, name, where, element):
        self.name = name
        self.where = where
        self.element = element      # TypeRef


class AliasDecl(Node):
    def __init__(self, name, where, target):
        self.name = name
        self.where = where
        self.target = target        # TypeRef


class ExternalDecl(Node):
    """A type whose C++ declaration comes from an included header (or, for classes, a forward
    declaration). `category` is 'record', 'class', 'interface', 'set' (a `Set<>` type) or a base
    type it passes as."""

    def __init__(self, name, where, category, guid=None):
        self.name = name
        self.where = where
        self.category = category
        self.guid = guid


class ForwardDecl(Node):
    """An interface known by name only (declared later in the file or in another unit)."""

    def __init__(self, name, where):
        self.name = name
        self.where = where


class Field(Node):
    def __init__(self, name, where, type_ref, dims=None):
        self.name = name
        self.where = where
        self.type = type_ref
        self.dims = dims            # None or the element count of "array[lo..hi] of T"


class RecordDecl(Node):
    def __init__(self, name, where, fields, variants):
        self.name = name
        self.where = where
        self.fields = fields        # [Field]
        self.variants = variants    # [[Field]]: the views of the record's case part, overlaid


class ConstDecl(Node):
    def __init__(self, name, where, type_ref, expr):
        self.name = name
        self.where = where
        self.type = type_ref        # TypeRef or None
        self.expr = expr


class Expr(Node):
    """op: 'int', 'float', 'string', 'bool', 'name', 'neg', 'not', a binary operator, 'set'."""

    def __init__(self, op, where, *args):
        self.op = op
        self.where = where
        self.args = args


class Param(Node):
    def __init__(self, name, where, mode, type_ref, default=None):
        self.name = name
        self.where = where
        self.mode = mode            # '', 'const', 'var', 'out'
        self.type = type_ref        # None: untyped
        self.default = default      # Expr or None ("= value", procedures only)


class OpDecl(Node):
    def __init__(self, name, where, slot, params, result, conv, bare, keyword):
        self.name = name
        self.where = where
        self.slot = slot            # given slot number or None
        self.params = params
        self.result = result        # TypeRef or None
        self.conv = conv            # 'safecall', 'direct' or None (the interface's)
        self.bare = bare            # a name alone: the accessor of a property, or a procedure
        self.keyword = keyword      # 'procedure', 'function' or None


class ReservedDecl(Node):
    def __init__(self, where, count):
        self.where = where
        self.count = count


class PropDecl(Node):
    def __init__(self, name, where, index_params, type_ref, read, write, readonly, indexed,
                 default):
        self.name = name
        self.where = where
        self.index_params = index_params   # [Param] or None
        self.type = type_ref
        self.read = read
        self.write = write
        self.readonly = readonly
        self.indexed = indexed
        self.default = default


class InterfaceDecl(Node):
    def __init__(self, name, where, parent, guid, slot_range, conv, members):
        self.name = name
        self.where = where
        self.parent = parent        # (name, where)
        self.guid = guid
        self.slot_range = slot_range  # (first, last) or None
        self.conv = conv            # 'safecall' or 'direct'
        self.members = members      # OpDecl, ReservedDecl and PropDecl in order


class ProcDecl(Node):
    """A procedure of a procedures block: the module's wrapper and the host's procedure."""

    def __init__(self, name, where, params, result, host_name, default, buffer, manual):
        self.name = name            # the wrapper's name
        self.where = where
        self.params = params
        self.result = result        # TypeRef or None
        self.host_name = host_name  # (name, where) from `name '...'`, or None
        self.default = default      # Expr: the answer when the host lacks the procedure
        self.buffer = buffer        # [(kind, value, where)] of `buffer`, or None
        self.manual = manual        # no wrapper: the module writes its own over the slot


class ProceduresDecl(Node):
    """`procedures Group [prefix '...'] [buffer Size];` ... `end;`"""

    def __init__(self, name, where, prefix, buffer, procs):
        self.name = name
        self.where = where
        self.prefix = prefix
        self.buffer = buffer
        self.procs = procs
