// The compiler's symbol tables: identifiers and labels (TIdentList), the loop labels
// (TIDLabelList), the constant table (TConstList) and the declared constants (TDeclConstList).
// The identifier table outlives compilation: the virtual machine, the runner and code insight
// read it, and it is saved in the compiler-state image.
#pragma once

#include <memory>
#include <vector>

#include "base/Collection.h"
#include "base/StringList.h"
#include "base/Variant.h"

namespace qw {

class TReader;
class TWriter;

/// Kinds of identifier.
enum : Byte { ikVariable = 0, ikProcedure = 1, ikFunction = 2 };
/// Passing modes of parameters.
enum : Byte { pmValue = 0, pmVar = 1, pmConst = 2 };

struct TIdentParameter {
  AnsiString Name;
  Byte Mode = pmValue;
};

struct TArrayBound {
  Integer Low;
  Integer High;
};

class TIdentListItem : public TObject {
  QW_CLASS(TIdentListItem, TObject)
public:
  /// A variable's operand, a routine's label (an instruction index after compilation), a
  /// parameter's frame slot, the result's slot, or a label's number.
  Integer Value = 0;
  Byte Kind = ikVariable;
  /// A routine's parameters in declaration order.
  std::vector<TIdentParameter> Parameters;
  /// Constant-table numbers of the default values of the last parameters.
  std::vector<Integer> Defaults;
  /// The full name: scope prefix and name.
  AnsiString Name;
  /// Bounds per dimension; nullptr for a variable that is not an array.
  std::unique_ptr<std::vector<TArrayBound>> ArrayBounds;
  Integer DeclLine = 0, DeclColumn = 0;
  Integer BodyBeginLine = 0, BodyBeginColumn = 0;
  Integer BodyEndLine = 0, BodyEndColumn = 0;
  /// A variable's declared type or a function's result type.
  AnsiString TypeName;

  bool HasParameters() const { return !Parameters.empty(); }
  Byte ParameterMode(Integer Index) const { return Parameters.at(static_cast<size_t>(Index)).Mode; }
};

/// A sorted string list, duplicates ignored, that owns the objects of its lines.
class TOwningStringList : public TStringList {
  QW_CLASS(TOwningStringList, TStringList)
public:
  TOwningStringList();
  ~TOwningStringList() override;
  void Clear() override;
  void Delete(Integer Index) override;
};

/// Identifiers by name (ASCII letters compared without case), each with its item, owned.
class TIdentList : public TOwningStringList {
  QW_CLASS(TIdentList, TOwningStringList)
public:
  /// Binary search when sorted, else a linear one.
  bool Find(std::string_view S, Integer& Index) override;
  /// A name that sorts after the last one is appended without a search.
  Integer AddObject(const AnsiString& S, TObject* AObject) override;
  bool FindValue(std::string_view Name, Integer& Value);
  /// Adds a new identifier; when the name is there already, answers its item unchanged.
  TIdentListItem* AddIdentifier(std::string_view Name, Integer Value);
  TIdentListItem* Items(Integer Index) { return static_cast<TIdentListItem*>(GetObject(Index)); }
  TIdentListItem* FindItem(std::string_view Name);

  /// The identifier-table image: count, names, then value, kind and parameters per item.
  void SaveToWriter(TWriter& Writer);
  /// Reads an identifier-table image; the list is replaced only when the whole image reads.
  void LoadFromReader(TReader& Reader);

protected:
  int CompareStrings(std::string_view S1, std::string_view S2) override;
};

/// A label of the compiler: its instruction index once defined.
class TIDLabelItem : public TCollectionItem {
  QW_CLASS(TIDLabelItem, TCollectionItem)
public:
  explicit TIDLabelItem(TCollection* Collection) : TCollectionItem(Collection) {}
  Integer InstructionIndex = 0;
  bool Referenced = false;
  bool Defined = false;
};

class TIDLabelList : public TCollection {
  QW_CLASS(TIDLabelList, TCollection)
public:
  TIDLabelList();

  /// The label of the innermost loop's `break` and `continue`; -1 outside loops.
  Integer BreakLabel = -1;
  Integer ContinueLabel = -1;

  /// A label the compiler jumps to: marked referenced. Answers its number.
  Integer NewLabel();
  /// A declared label or a routine's entry point: not marked.
  Integer NewUnreferencedLabel();
  void MarkReferenced(Integer Label);
  void DefineLabel(Integer Label, Integer InstructionIndex);
  TIDLabelItem* Labels(Integer Label) const { return static_cast<TIDLabelItem*>(Items(Label)); }
};

class TConstItem : public TCollectionItem {
  QW_CLASS(TConstItem, TCollectionItem)
public:
  explicit TConstItem(TCollection* Collection) : TCollectionItem(Collection) {}
  Variant Value;
};

/// The constants of a program; equal values are not merged.
class TConstList : public TCollection {
  QW_CLASS(TConstList, TCollection)
public:
  TConstList();
  /// Adds a copy of Value; answers its constant number.
  Integer AddConst(const Variant& Value);
  const Variant& Value(Integer Number) const { return static_cast<TConstItem*>(Items(Number))->Value; }
};

/// Owns one Variant as the object of a string list line.
class TVariantHolder : public TObject {
  QW_CLASS(TVariantHolder, TObject)
public:
  explicit TVariantHolder(const Variant& V) : Value(V) {}
  Variant Value;
};

/// The constants a script declares, by name (letter case ignored), starting with "pi".
class TDeclConstList : public TOwningStringList {
  QW_CLASS(TDeclConstList, TOwningStringList)
public:
  TDeclConstList();

  /// Adds Name with a copy of Value unless Name is there.
  void Add(std::string_view Name, const Variant& Value);
  bool Exists(std::string_view Name);
  /// A copy of the value, Unassigned when Name is absent.
  void GetValue(std::string_view Name, Variant& Value);
  /// Tries Scope + Name, then with the scope shortened step by step down to the empty scope.
  bool FindScoped(std::string_view Scope, std::string_view Name, Variant& Value);
  /// "A.B." becomes "A.", "A." becomes empty (a trailing "." is ignored).
  static void StripScope(AnsiString& Scope);
};

}  // namespace qw
