// PCB layer tables, layer sets, layer iterators, unit conversions and formatting.
#pragma once

#include <unordered_map>

#include "rtl/RT_HashTable.h"
#include "rtl/RT_PCB.h"

namespace qw {

// ---------------------------------------------------------------------------------------------
// Layer hashes

/// A table keyed by layer. A hierarchical table answers a layer without an entry of its own
/// with the value of its nearest enclosing layer class.
class TCustomLayerHash : public TCustomPointerBucketList {
  QW_CLASS(TCustomLayerHash, TCustomPointerBucketList)
public:
  explicit TCustomLayerHash(bool AHierarchical = false, TValue Default = 0, Integer ExpectedCount = 8);

  using TCustomPointerBucketList::Exists;
  using TCustomPointerBucketList::GetValue;
  using TCustomPointerBucketList::Remove;
  using TCustomPointerBucketList::SetValue;
  TValue GetValue(TKey Key) override;
  void SetValue(TKey Key, TValue Value) override;
  TValue Remove(TKey Key) override;
  void Clear() override;

  TValue GetValue(TV7_Layer L) { return GetValue(TKey(L.ID)); }
  void SetValue(TV7_Layer L, TValue Value) { SetValue(TKey(L.ID), Value); }
  TValue Remove(TV7_Layer L) { return Remove(TKey(L.ID)); }
  bool Exists(TV7_Layer L) { return Exists(TKey(L.ID)); }

  /// Stores an object as the layer's value; only such values are freed by `FreeValues`.
  void SetObject(TV7_Layer L, TObject* Obj);
  /// Frees every value that was stored as an object and is still the entry's value, and stores
  /// nil in its place; integers and layers are left alone.
  bool FreeValues();

  bool Hierarchical = false;

protected:
  /// A hierarchical table keeps explicit default values: they hide a class's value.
  bool DefaultMeansAbsent() const override { return !Hierarchical; }

private:
  std::unordered_map<TKey, TObject*> FObjects;
};

class TLayerHash : public TCustomLayerHash {
  QW_CLASS(TLayerHash, TCustomLayerHash)
public:
  using TCustomLayerHash::TCustomLayerHash;
};

/// A table whose values are layers.
class TLayerToLayer : public TCustomLayerHash {
  QW_CLASS(TLayerToLayer, TCustomLayerHash)
public:
  using TCustomLayerHash::TCustomLayerHash;
  /// Layers are stored as signed 32-bit values, the way stored text writes them.
  static TValue LayerValue(TV7_Layer L) { return TValue(Integer(L.ID)); }
  static TV7_Layer ValueLayer(TValue V) { return TV7_Layer(Cardinal(V)); }
  void SetLayer(TV7_Layer Key, TV7_Layer Value) { SetValue(Key, LayerValue(Value)); }
  TV7_Layer GetLayer(TV7_Layer Key) { return ValueLayer(GetValue(Key)); }
};

/// The table as text: "SerializeLayerHash.Version", "ClassName" and one item per entry (the
/// layer's save integer and the value), joined as a delimited list.
AnsiString SerializeLayerHash(TCustomLayerHash* Table, char NameValueSeparator = '=', char Delimiter = ',');
/// Reads the text written by SerializeLayerHash into Table, replacing its entries. A bad entry
/// raises and leaves the table as it was.
void DeserializeLayerHash(TCustomLayerHash* Table, std::string_view Text, char Delimiter = ',',
                          char NameValueSeparator = '=');

/// True when the pairs hold the same two layers, in either order.
bool LayerPairsEqual(TV7_Layer L1A, TV7_Layer L1B, TV7_Layer L2A, TV7_Layer L2B);
/// `ForEach` procedures: AInfo becomes the larger (smaller) of itself and every non-zero value.
void MaxNonZeroInteger(NativeInt& AInfo, THashTableBase::TKey AKey, THashTableBase::TValue& AData,
                       bool& AContinue);
void MinNonZeroInteger(NativeInt& AInfo, THashTableBase::TKey AKey, THashTableBase::TValue& AData,
                       bool& AContinue);

}  // namespace qw
