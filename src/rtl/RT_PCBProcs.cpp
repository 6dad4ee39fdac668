/*
 * Keeps tables of values keyed by layer, where a lookup can fall back on enclosing layer classes,
 * and writes them to text and reads them back. Beside the entries, FObjects records which values
 * were stored as objects; setting, removing and clearing keep it in step, and FreeValues deletes
 * by it. The text form goes through the delimited-list functions, one name-value item per entry.
 * Two small folding procedures find the extremes of a table's values.
 */
#include "rtl/RT_PCBProcs.h"

#include <vector>

#include "rtl/RT_Assert.h"
#include "rtl/RT_DelimitedText.h"
#include "rtl/RT_Strings.h"

namespace qw {

QW_CLASS_IMPL(TCustomLayerHash, "RT_PCBProcs")
QW_CLASS_IMPL(TLayerHash, "RT_PCBProcs")
QW_CLASS_IMPL(TLayerToLayer, "RT_PCBProcs")

// ---------------------------------------------------------------------------------------------
// Layer hashes

TCustomLayerHash::TCustomLayerHash(bool AHierarchical, TValue Default, Integer ExpectedCount)
    : TCustomPointerBucketList(false, ExpectedCount), Hierarchical(AHierarchical) {
  DefaultValue = Default;
}

// A hierarchical lookup tries the layer itself, then climbs ParentClass until NoLayer, and the
// first entry found wins. With no entry on the way it answers DefaultValue, or raises if
// UseDefaultValue is off.
THashTableBase::TValue TCustomLayerHash::GetValue(TKey Key) {
  if (!Hierarchical) return TCustomPointerBucketList::GetValue(Key);
  TV7_Layer L(Cardinal(Key & 0xFFFFFFFF));
  TValue Value = DefaultValue;
  for (TV7_Layer Probe = L;;) {
    if (Find(TKey(Probe.ID), Value)) return Value;
    Probe = Probe.ParentClass();
    if (Probe == TV7_Layer::NoLayer()) break;
  }
  if (!UseDefaultValue) throw EListError("Could not find value for Layer=" + L.ToString());
  return DefaultValue;
}

// A plain write ends the table's claim on an object stored there before; the object itself is not
// deleted.
void TCustomLayerHash::SetValue(TKey Key, TValue Value) {
  TCustomPointerBucketList::SetValue(Key, Value);
  FObjects.erase(Key);
}

THashTableBase::TValue TCustomLayerHash::Remove(TKey Key) {
  TValue V = TCustomPointerBucketList::Remove(Key);
  FObjects.erase(Key);
  return V;
}

// Forgets the object records without deleting the objects, so call FreeValues first when the table
// should free them.
void TCustomLayerHash::Clear() {
  TCustomPointerBucketList::Clear();
  FObjects.clear();
}

// SetValue must come first, because it erases the record for this key. Store an object under one
// layer only: FreeValues deletes once per recorded entry.
void TCustomLayerHash::SetObject(TV7_Layer L, TObject* Obj) {
  SetValue(L, TValue(reinterpret_cast<NativeInt>(Obj)));
  if (Obj && Exists(L)) FObjects[TKey(L.ID)] = Obj;
}

bool TCustomLayerHash::FreeValues() {
  // Values written through an iterator may have replaced an object: free only what is still there.
  std::unordered_map<TKey, TObject*> Objects;
  // Taking the records out first leaves FObjects empty while destructors run, and a second call
  // finds nothing to free.
  Objects.swap(FObjects);
  for (auto& [Key, Obj] : Objects) {
    TValue Current;
    if (Find(Key, Current) && Current == TValue(reinterpret_cast<NativeInt>(Obj))) {
      delete Obj;
      TCustomPointerBucketList::SetValue(Key, 0);
    }
  }
  return true;
}

AnsiString SerializeLayerHash(TCustomLayerHash* Table, char NameValueSeparator, char Delimiter) {
  std::vector<AnsiString> Items;
  Items.push_back(AnsiString("SerializeLayerHash.Version") + NameValueSeparator + "2");
  Items.push_back(AnsiString("ClassName") + NameValueSeparator + (Table ? Table->ClassName() : "nil"));
  if (Table) {
    auto It = Table->CreateIterator();
    while (It->Next()) {
      TV7_Layer L(Cardinal(It->GetKey()));
      // An entry with save integer 5 and value 7 becomes "5=7" with the default separator.
      Items.push_back(IntToStr(L.ToInteger_ForSave()) + NameValueSeparator + IntToStr(Int64(It->GetValue())));
    }
  }
  return JoinDelimitedText(Items, Delimiter);
}

// Delimiter and separator come in the opposite order to SerializeLayerHash, and both are char, so
// a swap compiles silently.
void DeserializeLayerHash(TCustomLayerHash* Table, std::string_view Text, char Delimiter, char NameValueSeparator) {
  if (!Table) {
    AssertFailure();
    return;
  }
  std::vector<AnsiString> Items = SplitDelimitedText(Text, Delimiter);
  bool ByName = false;
  for (const AnsiString& Item : Items)
    if (StringsEqual(NameOfItem(Item, NameValueSeparator), "Text")) {
      // A "Text" item with a non-empty value means the entries name their layers instead of giving
      // save integers.
      ByName = !ValueOfItem(Item, NameValueSeparator).empty();
      break;
    }
  // Read every entry before touching the table, so that a bad one leaves it as it was.
  std::vector<std::pair<TV7_Layer, THashTableBase::TValue>> Entries;
  for (const AnsiString& Item : Items) {
    Int64 Value;
    // Items without a numeric value, such as the class name, are skipped; the version item has one
    // but drops out below when its name is not an integer.
    if (!TryStrToInt64(ValueOfItem(Item, NameValueSeparator), Value)) continue;
    std::string_view Name = NameOfItem(Item, NameValueSeparator);
    TV7_Layer L;
    if (ByName) {
      L = TV7_Layer::FromString(Name);
      if (L == TV7_Layer::NoLayer()) continue;
    } else {
      Integer Code;
      if (!TryStrToInt(Name, Code)) continue;
      L = TV7_Layer::CreateFromInteger_ForSave(Code);
    }
    Entries.emplace_back(L, THashTableBase::TValue(Value));
  }
  Table->Clear();
  // Entries are applied in text order, so the last one for a repeated layer stands.
  for (auto& [L, V] : Entries) Table->SetValue(L, V);
}

bool LayerPairsEqual(TV7_Layer L1A, TV7_Layer L1B, TV7_Layer L2A, TV7_Layer L2B) {
  return (L1A == L2A && L1B == L2B) || (L1A == L2B && L1B == L2A);
}

// AInfo carries the result between calls: starting from 0, the values 0, 3 and 7 give 7.
void MaxNonZeroInteger(NativeInt& AInfo, THashTableBase::TKey, THashTableBase::TValue& AData, bool& AContinue) {
  AContinue = true;
  if (AData != 0 && AData > AInfo) AInfo = AData;
}

// Start AInfo above the expected values: from 100, the values 0, 3 and 7 give 3, but from 0 it
// would stay 0.
void MinNonZeroInteger(NativeInt& AInfo, THashTableBase::TKey, THashTableBase::TValue& AData, bool& AContinue) {
  AContinue = true;
  if (AData != 0 && AData < AInfo) AInfo = AData;
}

}  // namespace qw
