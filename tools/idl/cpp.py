"""How declared types look in C++: parameters, results, values and literals."""
from contextlib import contextmanager

# The namespace (inside qw) that the code being written stands in; None: qw itself or qw::idl.
_scope = [None]


@contextmanager
def namespace(ns):
    """Names declared in ns are written unqualified while the block runs; others qualified."""
    _scope.append(ns)
    try:
        yield
    finally:
        _scope.pop()


def qualified(ns, name):
    """name, declared in namespace qw::<ns> (ns None: in qw), as written where the code stands."""
    return name if ns is None or ns == _scope[-1] else f"{ns}::{name}"


# Kinds passed by value when they are inputs; everything else goes by const reference.
_BY_VALUE = {"ShortInt", "Byte", "SmallInt", "Word", "Integer", "Cardinal", "Int64", "UInt64",
             "Boolean", "WordBool", "LongBool", "AnsiChar", "WideChar", "Single", "Double",
             "Extended", "Currency", "DateTime", "PAnsiChar", "PWideChar", "Pointer", "Enum"}


def value_type(t):
    """The C++ type that holds a value of t (a field, a local, a fake's stored result)."""
    if t.kind == "Interface":
        return f"ComPtr<{t.cpp}>"
    if t.kind == "Class":
        return f"{t.cpp}*"
    return t.cpp


def param_type(p):
    """The C++ type of a declared parameter."""
    t, mode = p.type, p.mode
    out = mode in ("var", "out")
    if t is None:
        return "void*" if out else "const void*"
    if p.open_array:
        elem = f"{t.cpp}*" if t.kind in ("Interface", "Class") else t.cpp
        return f"std::span<{elem}>" if out else f"std::span<{elem} const>"
    if t.kind == "Interface":
        return f"{t.cpp}**" if out else f"{t.cpp}*"
    if t.kind == "Class":
        return f"{t.cpp}*&" if out else f"{t.cpp}*"
    if out:
        return f"{t.cpp}&"
    if t.kind in _BY_VALUE:
        return t.cpp
    return f"const {t.cpp}&"


def result_param_type(t):
    """The trailing out parameter that carries a safecall operation's result."""
    if t.kind in ("Interface", "Class"):
        return f"{t.cpp}**"
    return f"{t.cpp}*"


def direct_result_type(t):
    if t is None:
        return "void"
    return value_type(t)


def signature(op):
    """(return type, [(C++ type, name)]) of an operation's virtual function."""
    params = [(param_type(p), p.cpp_name) for p in op.params]
    if op.conv == "safecall":
        if op.result is not None:
            params.append((result_param_type(op.result), "Result"))
        return "HRESULT", params
    return direct_result_type(op.result), params


def string_literal(s, wide=False):
    """A C++ string literal of s: UTF-8 bytes for char, UTF-16 for char16_t (wide)."""
    out = []
    for ch in s:
        c = ord(ch)
        if ch in '\\"':
            out.append("\\" + ch)
        elif ch == "?":
            out.append("\\?")         # never a trigraph
        elif 32 <= c < 127:
            out.append(ch)
        elif wide and c >= 0x100:
            out.append(f"\\u{c:04X}" if c <= 0xFFFF else f"\\U{c:08X}")
        elif wide:
            out.append(f"\\{c:03o}")
        else:
            out.extend(f"\\{b:03o}" for b in ch.encode("utf-8"))
    return ("u" if wide else "") + '"' + "".join(out) + '"'


def cstr(s):
    """A C string literal of s (UTF-8), or nullptr."""
    if s is None:
        return "nullptr"
    return string_literal(s)


def float_literal(v):
    r = repr(float(v))
    if r in ("inf", "-inf", "nan"):
        raise ValueError("no literal for " + r)
    if "e" not in r and "." not in r:
        r += ".0"
    return r


def int_literal(v, kind):
    if kind in ("Cardinal", "UInt64") or v >= 2**63:
        return f"{v}u" if v < 2**32 else f"{v}ull"
    if v == -2**63:
        return "(-9223372036854775807ll - 1)"
    if v < -2**31 or v >= 2**31:
        return f"{v}ll"
    return str(v)
