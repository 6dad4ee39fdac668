/*
 * Holds the names, labels and constants of a script: names in sorted string lists whose lines own
 * an object, labels and constants in collections. A name added twice keeps its first object. Label
 * and constant numbers are positions in their collection, so they hold only as long as items are
 * appended and none is removed. The identifier table can also be written to an image and read
 * back, and both sides must keep the same field order.
 */
#include "script-engine/pascal/IdentList.h"

#include "base/Filer.h"
#include "base/Strings.h"
#include "script-engine/core/EngineBase.h"

namespace qw {

QW_CLASS_IMPL(TIdentListItem, "dcidentlist")
QW_CLASS_IMPL(TOwningStringList, "dcidentlist")
QW_CLASS_IMPL(TIdentList, "dcidentlist")
QW_CLASS_IMPL(TIDLabelItem, "dcidentlist")
QW_CLASS_IMPL(TIDLabelList, "dcidentlist")
QW_CLASS_IMPL(TConstItem, "dcidentlist")
QW_CLASS_IMPL(TConstList, "dcidentlist")
QW_CLASS_IMPL(TVariantHolder, "dcidentlist")
QW_CLASS_IMPL(TDeclConstList, "dcidentlist")

namespace {

// The separator stands only between lines: "a" and "b" give "a\r\nb". A line must not contain a
// break itself, or SplitLines would return it as two.
AnsiString JoinLines(const std::vector<AnsiString>& Lines) {
  AnsiString S;
  for (size_t I = 0; I < Lines.size(); ++I) {
    if (I) S += "\r\n";
    S += Lines[I];
  }
  return S;
}

std::vector<AnsiString> SplitLines(const AnsiString& Text) {
  TStringList L;
  L.SetText(Text);
  std::vector<AnsiString> Lines;
  for (Integer I = 0; I < L.Count(); ++I) Lines.push_back(L.Strings(I));
  return Lines;
}

}  // namespace

// --- TOwningStringList -----------------------------------------------------------------------

TOwningStringList::TOwningStringList() {
  // Lookups depend on this order, and dupIgnore means that adding a name already there does not
  // take the new object, which then still belongs to the caller.
  SetSorted(true);
  SetDuplicates(dupIgnore);
}

// The base destructor would not reach this class's Clear, so the objects have to be freed here.
TOwningStringList::~TOwningStringList() { Clear(); }

void TOwningStringList::Clear() {
  // Objects go first, while the lines still lead to them.
  for (Integer I = 0; I < Count(); ++I) delete GetObject(I);
  TStringList::Clear();
}

void TOwningStringList::Delete(Integer Index) {
  // Fetched before the line is removed, because afterwards Index refers to the following line.
  TObject* Obj = GetObject(Index);
  TStringList::Delete(Index);
  delete Obj;
}

// --- TIdentList ------------------------------------------------------------------------------

int TIdentList::CompareStrings(std::string_view S1, std::string_view S2) { return CompareText(S1, S2); }

bool TIdentList::Find(std::string_view S, Integer& Index) {
  if (Sorted()) return TStringList::Find(S, Index);
  // A miss in this linear search leaves Index equal to Count().
  for (Index = 0; Index < Count(); ++Index)
    if (CompareStrings(Item(Index), S) == 0) return true;
  return false;
}

Integer TIdentList::AddObject(const AnsiString& S, TObject* AObject) {
  const Integer N = Count();
  // Only a name strictly after the last one may skip the search, since it can neither break the
  // order nor be a duplicate. After "alpha" and "beta", "gamma" is appended at 2, while "BETA"
  // compares equal and takes the normal path.
  if (!Sorted() || N == 0 || CompareStrings(Item(N - 1), S) >= 0) return TOwningStringList::AddObject(S, AObject);
  InsertItem(N, S, AObject);
  return N;
}

// Value is left untouched when the name is missing.
bool TIdentList::FindValue(std::string_view Name, Integer& Value) {
  TIdentListItem* Item = FindItem(Name);
  if (Item) Value = Item->Value;
  return Item != nullptr;
}

TIdentListItem* TIdentList::FindItem(std::string_view Name) {
  Integer Index;
  return Find(Name, Index) ? Items(Index) : nullptr;
}

TIdentListItem* TIdentList::AddIdentifier(std::string_view Name, Integer Value) {
  if (TIdentListItem* Existing = FindItem(Name)) return Existing;
  auto Item = std::make_unique<TIdentListItem>();
  Item->Name = AnsiString(Name);
  Item->Value = Value;
  // The pointer is released only after this call, so an exception in it still frees the item.
  // FindItem has ruled out a duplicate, so the list takes the object.
  AddObject(Item->Name, Item.get());
  return Item.release();
}

// For a function with a value parameter "a" and a var parameter "b", the item's part is its value,
// 2 for the kind, 2 for the count, "a\r\nb", then the modes 0 and 1. Defaults, array bounds, type
// names and source positions are not written.
void TIdentList::SaveToWriter(TWriter& Writer) {
  Writer.WriteInteger(Count());
  std::vector<AnsiString> Names;
  for (Integer I = 0; I < Count(); ++I) Names.emplace_back(Item(I));
  Writer.WriteString(JoinLines(Names));
  for (Integer I = 0; I < Count(); ++I) {
    TIdentListItem* Ident = Items(I);
    Writer.WriteInteger(Ident->Value);
    Writer.WriteInteger(Ident->Kind);
    Writer.WriteInteger(static_cast<Int64>(Ident->Parameters.size()));
    std::vector<AnsiString> Params;
    for (const TIdentParameter& P : Ident->Parameters) Params.push_back(P.Name);
    Writer.WriteString(JoinLines(Params));
    for (const TIdentParameter& P : Ident->Parameters) Writer.WriteInteger(P.Mode);
  }
}

void TIdentList::LoadFromReader(TReader& Reader) {
  Reader.ReadInteger();  // the count; the names say how many there are
  std::vector<AnsiString> Names = SplitLines(Reader.ReadString());
  // Items are gathered here first, so an exception while reading leaves the present list as it
  // was.
  std::vector<std::unique_ptr<TIdentListItem>> Read;
  for (const AnsiString& Name : Names) {
    auto Ident = std::make_unique<TIdentListItem>();
    Ident->Name = Name;
    Ident->Value = Reader.ReadInteger();
    Ident->Kind = static_cast<Byte>(Reader.ReadInteger());
    Reader.ReadInteger();  // the parameter count; the names say it again
    // The whole name string is read before the first pass of the loop, which matches the image:
    // all names, then one mode for each.
    for (const AnsiString& Param : SplitLines(Reader.ReadString()))
      Ident->Parameters.push_back({Param, static_cast<Byte>(Reader.ReadInteger())});
    Read.push_back(std::move(Ident));
  }
  BeginUpdate();
  Clear();
  for (auto& Ident : Read) {
    AnsiString Name = Ident->Name;
    Integer Before = Count();
    AddObject(Name, Ident.get());
    // Growth of the count shows that the list took the object. Otherwise the unique_ptr keeps it
    // and frees the duplicate.
    if (Count() > Before) Ident.release();  // a repeated name keeps its first item
  }
  EndUpdate();
}

// --- Labels and constants --------------------------------------------------------------------

TIDLabelList::TIDLabelList() : TCollection(TIDLabelItem::StaticClass()) {}

Integer TIDLabelList::NewLabel() {
  Integer Label = NewUnreferencedLabel();
  MarkReferenced(Label);
  return Label;
}

// Items are appended, so the new one is the last: its number is known without a search.
Integer TIDLabelList::NewUnreferencedLabel() {
  Add();
  return Count() - 1;
}

// Independent of DefineLabel, so a forward jump can mark its label before the target is known.
void TIDLabelList::MarkReferenced(Integer Label) { Labels(Label)->Referenced = true; }

void TIDLabelList::DefineLabel(Integer Label, Integer InstructionIndex) {
  TIDLabelItem* Item = Labels(Label);
  Item->InstructionIndex = InstructionIndex;
  // Needed as a separate flag because index 0 is both the initial value and a possible position.
  Item->Defined = true;
}

TConstList::TConstList() : TCollection(TConstItem::StaticClass()) {}

Integer TConstList::AddConst(const Variant& Value) {
  // The cast holds because the constructor gives TConstItem as the class of the items that Add
  // creates.
  static_cast<TConstItem*>(Add())->Value = Value;
  return Count() - 1;
}

// --- TDeclConstList ------------------------------------------------------------------------------

TDeclConstList::TDeclConstList() { Add("pi", Variant(3.1415926535897932385)); }

void TDeclConstList::Add(std::string_view Name, const Variant& Value) {
  // The first value wins, so "pi" from the constructor cannot be replaced through Add.
  if (Exists(Name)) return;
  auto Holder = std::make_unique<TVariantHolder>(Value);
  AddObject(AnsiString(Name), Holder.release());
}

bool TDeclConstList::Exists(std::string_view Name) {
  Integer Index;
  return Find(Name, Index);
}

void TDeclConstList::GetValue(std::string_view Name, Variant& Value) {
  Integer Index;
  // The cast relies on each object in this list being a TVariantHolder, as Add stores them.
  auto* Holder = Find(Name, Index) ? static_cast<TVariantHolder*>(GetObject(Index)) : nullptr;
  Value = Holder ? Holder->Value : Unassigned();
}

// Scope needs its trailing dot, as the name is simply appended. For "A.B." and "X" it tries
// "A.B.X", "A.X" and "X", so the innermost declaration wins.
bool TDeclConstList::FindScoped(std::string_view Scope, std::string_view Name, Variant& Value) {
  AnsiString S(Scope);
  for (;;) {
    AnsiString Full = S + AnsiString(Name);
    if (Exists(Full)) {
      GetValue(Full, Value);
      return true;
    }
    // Tested after the lookup, so the bare name gets its turn before giving up.
    if (S.empty()) return false;
    StripScope(S);
  }
}

void TDeclConstList::StripScope(AnsiString& Scope) {
  size_t End = Scope.size();
  if (End && Scope[End - 1] == '.') --End;
  // For "A.B." End is 3, the search back from index 2 finds the dot at 1, and two characters
  // remain: "A.".
  size_t Dot = Scope.rfind('.', End ? End - 1 : 0);
  // The End test matters for a lone ".": its dot would otherwise be kept, the scope would never
  // shrink and FindScoped would not end.
  if (End == 0 || Dot == AnsiString::npos) Scope.clear();
  else Scope.resize(Dot + 1);
}

}  // namespace qw
