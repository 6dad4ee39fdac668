"""Tokens of the declaration language."""
import math
import re

from .errors import IdlError


class Token:
    __slots__ = ("kind", "value", "file", "line", "col")

    def __init__(self, kind, value, file, line, col):
        self.kind = kind    # 'ident', 'int', 'float', 'string', 'guid', 'punct', 'eof'
        self.value = value
        self.file = file
        self.line = line
        self.col = col

    def where(self):
        return (self.file, self.line, self.col)

    def is_word(self, *words):
        return self.kind == "ident" and self.value.lower() in words

    def __repr__(self):
        return f"Token({self.kind}, {self.value!r}, {self.line}:{self.col})"


_GUID = re.compile(r"\{([0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12})\}")
_GUID_START = re.compile(r"\{[0-9A-Fa-f]{8}-")
_IDENT = re.compile(r"[A-Za-z_][A-Za-z0-9_]*")
_NUMBER = re.compile(r"\$[0-9A-Fa-f]+|0[xX][0-9A-Fa-f]+|[0-9]+(\.[0-9]+)?([eE][+-]?[0-9]+)?")
_CHAR_CODE = re.compile(r"#(\$[0-9A-Fa-f]+|[0-9]+)")
_PUNCT2 = ("..", ":=")
_PUNCT1 = "()[];:,=.+-*/<>^@"


def tokenize(text, file):
    """Splits a declaration file into tokens. Comments: //, (* *) and { } (a brace pair that holds
    a GUID is a GUID). Backquotes count as blanks, so quoted names copy in as they stand."""
    tokens = []
    i, line, line_start = 0, 1, 0
    n = len(text)

    def fail(msg, at=None):
        pos = i if at is None else at
        raise IdlError(msg, file, line, pos - line_start + 1)

    while i < n:
        c = text[i]
        if c == "\n":
            line += 1
            i += 1
            line_start = i
            continue
        if c in " \t\r`\f":
            i += 1
            continue
        col = i - line_start + 1
        if text.startswith("//", i):
            while i < n and text[i] != "\n":
                i += 1
            continue
        if text.startswith("(*", i):
            end = text.find("*)", i + 2)
            if end < 0:
                fail("unterminated comment")
            line += text.count("\n", i, end)
            if "\n" in text[i:end]:
                line_start = text.rfind("\n", i, end) + 1
            i = end + 2
            continue
        if c == "{":
            m = _GUID.match(text, i)
            if m:
                tokens.append(Token("guid", m.group(1).upper(), file, line, col))
                i = m.end()
                continue
            if _GUID_START.match(text, i):
                fail("malformed GUID: expected {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}")
            end = text.find("}", i + 1)
            if end < 0:
                fail("unterminated comment")
            line += text.count("\n", i, end)
            if "\n" in text[i:end]:
                line_start = text.rfind("\n", i, end) + 1
            i = end + 1
            continue
        if c in "'\"#":
            value, i = _read_string(text, i, fail)
            tokens.append(Token("string", value, file, line, col))
            continue
        m = _IDENT.match(text, i)
        if m:
            tokens.append(Token("ident", m.group(0), file, line, col))
            i = m.end()
            continue
        if c.isdigit() or (c == "$" and i + 1 < n and text[i + 1] in "0123456789abcdefABCDEF"):
            m = _NUMBER.match(text, i)
            s = m.group(0)
            # "1..5" is a range, not the float "1."
            if m.group(1) is not None and text.startswith("..", m.start(1)):
                s = s[: m.start(1) - m.start()]
            if s.startswith("$"):
                tokens.append(Token("int", int(s[1:], 16), file, line, col))
            elif s[:2] in ("0x", "0X"):
                tokens.append(Token("int", int(s[2:], 16), file, line, col))
            elif any(ch in s for ch in ".eE"):
                value = float(s)
                if not math.isfinite(value):
                    fail("floating-point constant out of range")
                tokens.append(Token("float", value, file, line, col))
            else:
                digits = s.lstrip("0") or "0"
                if len(digits) > 20:
                    fail("integer constant out of range")   # beyond UInt64; too long to convert
                tokens.append(Token("int", int(digits), file, line, col))
            i += len(s)
            continue
        two = text[i:i + 2]
        if two in _PUNCT2:
            tokens.append(Token("punct", two, file, line, col))
            i += 2
            continue
        if c in _PUNCT1:
            tokens.append(Token("punct", c, file, line, col))
            i += 1
            continue
        fail(f"unexpected character {c!r}")
    tokens.append(Token("eof", None, file, line, i - line_start + 1))
    return tokens


def _read_string(text, i, fail):
    """A Pascal string: quoted pieces (doubled quotes inside) and #nn character codes, joined."""
    parts = []
    n = len(text)
    while i < n:
        c = text[i]
        if c in "'\"":
            q = c
            i += 1
            while True:
                if i >= n or text[i] == "\n":
                    fail("unterminated string")
                if text[i] == q:
                    if i + 1 < n and text[i + 1] == q:
                        parts.append(q)
                        i += 2
                        continue
                    i += 1
                    break
                parts.append(text[i])
                i += 1
        elif c == "#":
            m = _CHAR_CODE.match(text, i)
            if not m:
                fail("bad character code")
            code = m.group(1)
            digits = code.lstrip("$").lstrip("0")
            value = -1 if len(digits) > 8 else int(digits or "0", 16 if code.startswith("$") else 10)
            if not 0 <= value <= 0x10FFFF or 0xD800 <= value <= 0xDFFF:
                fail(f"character code {code} is not a character (0 to $10FFFF, without the "
                     f"surrogates $D800 to $DFFF)", i)
            parts.append(chr(value))
            i = m.end()
        else:
            break
    return "".join(parts), i
