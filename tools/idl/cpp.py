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


# -- host procedures --------------------------------------------------------------------------
#
# How a procedure crosses to the host: texts as zero-terminated 8-bit strings, text answers
# through buffers whose size follows them last; WideString and Variant values by reference to the
# shared type; other var and out values by address; enumerations by value as Integer; a
# WideString, Variant or interface result through a trailing out parameter, as Pascal passes a
# managed result.

_MANAGED = ("WideString", "Variant")


def host_param_type(p):
    t, out = p.type, p.is_output()
    if t is None:
        return "void*" if out else "const void*"
    if t.kind == "AnsiString":
        return "AnsiChar*" if out else "const AnsiChar*"
    if t.kind == "PAnsiChar":
        return "const AnsiChar*" if p.mode == "const" else "AnsiChar*"
    if t.kind in _MANAGED:
        return f"{t.cpp}&" if out else f"const {t.cpp}&"
    if t.kind == "Interface":
        return f"{t.cpp}**" if out else f"{t.cpp}*"
    if out:
        return f"{value_type(t)}*"
    if t.kind == "Enum":
        return "Integer"
    return param_type(p)


def host_signature(proc):
    """(return type, [(C++ type, name)]) of the procedure the host exports."""
    params = [(host_param_type(p), p.cpp_name) for p in proc.params]
    r, ret = proc.result, "void"
    if r is None:
        pass
    elif r.kind == "AnsiString":
        params.append(("AnsiChar*", "Result"))
    elif r.kind in _MANAGED:
        params.append((f"{r.cpp}&", "Result"))
    elif r.kind == "Interface":
        params.append((f"{r.cpp}**", "Result"))
    elif r.kind == "Enum":
        ret = "Integer"
    else:
        ret = value_type(r)
    if proc.has_buffers():
        params.append(("Integer", "BufferSize"))
    return ret, params


def wrapper_param_type(p):
    """The module-side type: texts as std::string_view in and AnsiString out, interfaces that come
    back as ComPtr, the rest as in an interface's operation."""
    t = p.type
    if t is not None and t.kind == "AnsiString":
        return "AnsiString&" if p.is_output() else "std::string_view"
    if t is not None and t.kind == "PAnsiChar":
        return host_param_type(p)
    if t is not None and t.kind == "Interface" and p.is_output():
        return f"ComPtr<{t.cpp}>&"
    return param_type(p)


def wrapper_result_type(proc):
    return direct_result_type(proc.result)


def host_argument(p):
    """The argument the wrapper hands the host for parameter p (text buffers are locals p_)."""
    t, n = p.type, p.cpp_name
    if t is None or t.kind in _MANAGED:
        return n
    if t.kind == "AnsiString":
        return f"{n}_.Data()" if p.is_output() else f"idl::TTextArg({n})"
    if t.kind == "PAnsiChar" and p.mode == "const":
        return f'{n} ? {n} : ""'
    if t.kind == "Interface":
        return f"{n}.Put()" if p.is_output() else n
    if p.is_output():
        return f"&{n}"
    if t.kind == "Enum":
        return f"Integer({n})"
    return n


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
