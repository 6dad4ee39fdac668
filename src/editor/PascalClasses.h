// The class and record types that a Pascal-syntax unit declares, read from its text. The compiler
// keeps of them only what running needs (the methods, and the fields of visibility sections);
// code insight lists all their fields, methods and properties and knows their ancestors.
#pragma once

#include <vector>

#include "editor/CrossInfoInterfaces.h"

namespace qw::crossinfo {

/// A parameter of a method, or an index parameter of a property.
struct TPasParamDecl {
  Byte Flags = 0;  ///< pfByRef, pfConstParam or pfOutParam
  AnsiString Name;
  AnsiString TypeName;
};

/// A member as its declaration reads.
struct TPasMemberDecl {
  enum TKind : Byte { mkField, mkMethod, mkProperty };
  TKind Kind = mkField;
  AnsiString Name;
  /// A field's or property's type, a function's result type.
  AnsiString TypeName;
  /// A method's heading words: "procedure", "class function", "constructor", ...
  AnsiString Heading;
  std::vector<TPasParamDecl> Params;
  /// Column and line, both from 0.
  TPoint Position;
};

struct TPasClassDecl {
  AnsiString Name;
  /// The ancestor named in the declaration; TObject for a class that names none, empty for a record.
  AnsiString ParentName;
  TPoint Position;
  std::vector<TPasMemberDecl> Members;
};

/// Every class and record type declared in Text, in text order; a forward declaration
/// ("TFoo = class;") and a class reference type ("class of") are none. A declaration cut short
/// keeps the members read before the cut.
std::vector<TPasClassDecl> ReadClassDeclarations(const AnsiString& Text);

}  // namespace qw::crossinfo
