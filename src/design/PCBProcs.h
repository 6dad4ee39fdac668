// PCB layer tables, layer sets, layer iterators, unit conversions and formatting.
#pragma once

#include <array>
#include <memory>
#include <unordered_map>
#include <vector>

#include "base/Dispatch.h"
#include "runtime/HashTable.h"
#include "design/PCB.h"
#include "design/RT_PCBProcs.idl.h"

#include "host-contract/HostTypes.h"

namespace qw {
class TStrings;
class TStringList;
}  // namespace qw

namespace qw {

// The declarations of the object model and of this unit that the classes below implement or
// name (TShape, which the shape control also names, is written qualified).
using RT_PCB::IPCB_Board;
using RT_PCB::IPCB_Factory;
using RT_PCB::IPCB_LayerIterator;
using RT_PCB::IPCB_LayerListIterator;
using RT_PCB::IPCB_LayerSet;
using RT_PCB::IPCB_LayerSetUtils;
using RT_PCB::IPCB_LayerUtils;
using RT_PCB::IPCB_WideStrings;
using RT_PCB::TCoord;
using RT_PCB::TCoordRect;
using RT_PCB::TDimensionKind;
using RT_PCB::TDimensionUnit;
using RT_PCB::TLayerPartition;
using RT_PCB::TLayerPartitionSet;
using RT_PCB::TModelDisplayMode;
using RT_PCB::TUnit;
using RT_PCB::TV6_Layer;
using RT_PCB::TV6_LayerSet;
using RT_PCBProcs::ILayerSetObject;
using RT_PCBProcs::ILayerValueIterator;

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
void MaxNonZeroInteger(NativeInt& AInfo, THashTableBase::TKey AKey, THashTableBase::TValue& AData, bool& AContinue);
void MinNonZeroInteger(NativeInt& AInfo, THashTableBase::TKey AKey, THashTableBase::TValue& AData, bool& AContinue);

/// Entries of the table whose layers the set contains (every entry for a nil set) are stored
/// into Dest.
void CopyLayerHash(TCustomLayerHash* Source, TCustomPointerBucketList* Dest, IPCB_LayerSet* Filter);
/// An iterator over the table's layers and values.
ComPtr<ILayerValueIterator> CreateLayerHashIterator(TCustomLayerHash* Table);
/// True when every value of the table (of the set's layers only, for a set) equals the first one.
bool IsUniform(TCustomLayerHash* LayerHash, IPCB_LayerSet* ALayerSet);
/// Fills MirrorArray with the layer each layer becomes when the board is flipped.
void GetMirrorLayers(IPCB_Board* Board, TLayerToLayer* MirrorArray);

// ---------------------------------------------------------------------------------------------
// Layer sets

/// Raised by layer-set operations ("Iterating an infinite layer set").
QW_EXCEPTION(EPCB_LayerSetException, Exception)

/// One partition of a layer set: the listed layers, or all layers of its kind except the listed
/// exceptions. Tables are shared with the iterators walking them, which keep them alive.
class TSetPartition : public TObject {
  QW_CLASS(TSetPartition, TObject)
public:
  bool IncludeAll = false;
  std::shared_ptr<TLayerHash> Includes;
  std::shared_ptr<TLayerHash> Excludes;

  bool IsFull() const { return IncludeAll && !(Excludes && Excludes->Count() > 0); }
  bool IsEmpty() const { return !IncludeAll && !(Includes && Includes->Count() > 0); }
  bool Contains(TV7_Layer L) const;
  void Include(TV7_Layer L);
  void Exclude(TV7_Layer L);
  /// All layers of the kind (true) or none (false); both tables dropped.
  void SetAll(bool All);
  /// A partition with the same mode and copies of both tables.
  TSetPartition Replicate() const;
};

/// A set of PCB layers in four partitions: signal, mechanical, internal-plane and standard layers.
class TPCB_LayerSetBase : public TInterfacedObject, public IPCB_LayerSet, public ILayerSetObject {
  QW_CLASS(TPCB_LayerSetBase, TInterfacedObject)
  QW_INTERFACES(TInterfacedObject, IPCB_LayerSet, ILayerSetObject)
public:
  enum TPartitionIndex { piSignal, piMechanical, piInternal, piStandard };

  TPCB_LayerSetBase() = default;
  explicit TPCB_LayerSetBase(const TV6_LayerSet& LayerSet);

  /// The set behind an interface; nullptr for nil; raises for a set of another implementation.
  static TPCB_LayerSetBase* Of(IPCB_LayerSet* Set);
  static ComPtr<IPCB_LayerSet> New();

  // The algebra. A nil operand stands for all layers.
  static ComPtr<IPCB_LayerSet> Complement(IPCB_LayerSet* SetA);
  static ComPtr<IPCB_LayerSet> Union(IPCB_LayerSet* SetA, IPCB_LayerSet* SetB);
  static ComPtr<IPCB_LayerSet> Intersection(IPCB_LayerSet* SetA, IPCB_LayerSet* SetB);

  const TSetPartition& Partition(TPartitionIndex I) const { return FPartitions[I]; }

  // IPCB_LayerSet
  Boolean Contains(const TV7_Layer& L) override;
  ComPtr<IPCB_LayerSet> Include(IPCB_LayerIterator* L) override;
  ComPtr<IPCB_LayerSet> Include_5(const TV7_Layer& L) override;
  ComPtr<IPCB_LayerSet> Include_6(const TLayerPartitionSet& P) override;
  ComPtr<IPCB_LayerSet> IncludeA(std::span<TV7_Layer const> L) override;
  ComPtr<IPCB_LayerSet> Include_8(IPCB_LayerSet* S) override;
  ComPtr<IPCB_LayerSet> Exclude(const TV7_Layer& L) override;
  ComPtr<IPCB_LayerSet> ExcludeA(std::span<TV7_Layer const> L) override;
  ComPtr<IPCB_LayerSet> Exclude_11(const TLayerPartitionSet& P) override;
  ComPtr<IPCB_LayerSet> ExcludeAllLayers() override;
  Boolean IsFinite() override;
  ComPtr<IPCB_LayerIterator> LayerIterator() override;
  TV7_Layer GetFirstLayer() override;
  ComPtr<IPCB_LayerSet> ExcludeSignalLayers() override { return SetKind(piSignal, false); }
  ComPtr<IPCB_LayerSet> ExcludeMechanicalLayers() override { return SetKind(piMechanical, false); }
  ComPtr<IPCB_LayerSet> ExcludeInternalPlaneLayers() override { return SetKind(piInternal, false); }
  ComPtr<IPCB_LayerSet> IncludeSignalLayers() override { return SetKind(piSignal, true); }
  ComPtr<IPCB_LayerSet> IncludeMiscLayers() override { return SetKind(piStandard, true); }
  ComPtr<IPCB_LayerSet> IncludeMechanicalLayers() override { return SetKind(piMechanical, true); }
  ComPtr<IPCB_LayerSet> IncludeInternalPlaneLayers() override { return SetKind(piInternal, true); }
  ComPtr<IPCB_LayerSet> IncludeStandardLayers() override { return SetKind(piStandard, true); }
  ComPtr<IPCB_LayerSet> IncludeAllLayers() override;
  Boolean ContainsInternalPlaneLayers() override;
  ComPtr<IPCB_LayerSet> Complement() override { return Complement(this); }
  ComPtr<IPCB_LayerSet> Intersection(IPCB_LayerSet* LayerSet) override { return Intersection(this, LayerSet); }
  ComPtr<IPCB_LayerSet> Union(IPCB_LayerSet* LayerSet) override { return Union(this, LayerSet); }
  Boolean IsAllLayers() override;
  Boolean IsEmpty() override;
  ComPtr<IPCB_LayerSet> Replicate() override;
  WideString ToString() override;
  Boolean EqualTo(IPCB_LayerSet* ALayerSet) override;
  Boolean EqualTo_34(const TLayerPartitionSet& P) override;
  AnsiString SerializeToString() override;
  ComPtr<IPCB_LayerSet> Include_36(const TV6_LayerSet& S) override;
  ComPtr<IPCB_LayerSet> Include_37(TV6_Layer L) override;

  // ILayerSetObject
  TPCB_LayerSetBase* GetObject() override { return this; }

  /// Replaces the set by the one stored in Text; a bad entry raises and changes nothing.
  void ReadFromString(std::string_view Text);

private:
  ComPtr<IPCB_LayerSet> Self() { return ComPtr<IPCB_LayerSet>(static_cast<IPCB_LayerSet*>(this)); }
  ComPtr<IPCB_LayerSet> SetKind(TPartitionIndex I, bool All);
  /// The partition that holds L; nullptr (after an assertion failure) for a class or an unknown value.
  TSetPartition* PartitionOf(TV7_Layer L);
  /// Includes (In) or excludes one layer or a whole layer class.
  void SetLayer(TV7_Layer L, bool In);
  void SetPartitions(const TLayerPartitionSet& P, bool In);
  /// Signal layers other than top and bottom in or out, the top and bottom layers as they were.
  void SetMidLayers(bool In);

  std::array<TSetPartition, 4> FPartitions;
};

/// The set algebra and the predefined sets.
class TLayerSetUtils : public TInterfacedObject, public IPCB_LayerSetUtils {
  QW_CLASS(TLayerSetUtils, TInterfacedObject)
  QW_INTERFACES(TInterfacedObject, IPCB_LayerSetUtils)
public:
  ComPtr<IPCB_LayerSet> Factory(const TV7_Layer& L) override;
  ComPtr<IPCB_LayerSet> Factory_4(const TLayerPartitionSet& P) override;
  ComPtr<IPCB_LayerSet> FactoryA(std::span<TV7_Layer const> Ls) override;
  ComPtr<IPCB_LayerSet> Factory_6(const TV6_LayerSet& S) override;
  ComPtr<IPCB_LayerSet> Factory_7(IPCB_LayerIterator* I) override;
  ComPtr<IPCB_LayerSet> Complement(IPCB_LayerSet* SetA) override;
  ComPtr<IPCB_LayerSet> Union(IPCB_LayerSet* SetA, IPCB_LayerSet* SetB) override;
  ComPtr<IPCB_LayerSet> Intersection(IPCB_LayerSet* SetA, IPCB_LayerSet* SetB) override;
  Boolean AreDisjoint(IPCB_LayerSet* SetA, IPCB_LayerSet* SetB) override;
  Boolean Equal(IPCB_LayerSet* SetA, IPCB_LayerSet* SetB) override;
  ComPtr<IPCB_LayerSet> EmptySet() override;
  ComPtr<IPCB_LayerSet> NonEditableLayers() override;
  ComPtr<IPCB_LayerSet> CreateLayerSet() override;
  ComPtr<IPCB_LayerSet> InternalPlaneLayers() override;
  ComPtr<IPCB_LayerSet> AllLayers() override;
  ComPtr<IPCB_LayerSet> SignalLayers() override;
  ComPtr<IPCB_LayerSet> StandardLayers() override;
  ComPtr<IPCB_LayerSet> MechanicalLayers() override;
  ComPtr<IPCB_LayerSet> SerializeFromString(const AnsiString& Str) override;
  AnsiString SerializeToString(IPCB_LayerSet* ALayerSet) override;
};

// ---------------------------------------------------------------------------------------------
// Layer iterators

/// The common part of every layer iterator: the start position and the filter set. Intf is the
/// iterator interface the class answers (IPCB_LayerIterator or one derived from it).
template <class Intf>
class TLayerIteratorOf : public TInterfacedObject, public Intf {
  QW_INTERFACES(TInterfacedObject, Intf, IPCB_LayerIterator)
public:
  /// True when there is no filter or the filter contains L.
  bool Accept(TV7_Layer L) { return !Filter || Filter->Contains(L); }

  Boolean First() override {
    BeforeFirst = true;
    return this->Next();
  }
  void SetBeforeFirst() override { BeforeFirst = true; }
  ComPtr<IPCB_LayerIterator> AddFilter_SignalLayers() override;
  ComPtr<IPCB_LayerIterator> AddFilter_ElectricalLayers() override;
  ComPtr<IPCB_LayerIterator> AddFilter_InternalPlaneLayers() override;
  ComPtr<IPCB_LayerIterator> AddFilter_MechanicalLayers() override;
  ComPtr<IPCB_LayerIterator> AddFilter_MiscLayers() override;
  ComPtr<IPCB_LayerIterator> AddFilter_LayerSet(IPCB_LayerSet* ALayerSet) override;
  ComPtr<IPCB_LayerIterator> AddFilter_LayerSet_13(const TLayerPartitionSet& P) override;

protected:
  ComPtr<IPCB_LayerIterator> Self() { return ComPtr<IPCB_LayerIterator>(static_cast<IPCB_LayerIterator*>(this)); }
  /// Filter := Filter ∪ Layers, starting from an empty filter.
  ComPtr<IPCB_LayerIterator> AddToFilter(IPCB_LayerSet* Layers);

  bool BeforeFirst = true;
  ComPtr<IPCB_LayerSet> Filter;
};

extern template class TLayerIteratorOf<IPCB_LayerIterator>;
extern template class TLayerIteratorOf<IPCB_LayerListIterator>;
extern template class TLayerIteratorOf<ILayerValueIterator>;

/// Walks the member tables of a layer set: Signal, Mechanical, Internal, Standard. It holds
/// the tables, so a set that drops or changes them meanwhile cannot pull them away under it.
class TLayerSetIterator : public TLayerIteratorOf<IPCB_LayerIterator> {
  QW_CLASS(TLayerSetIterator, TInterfacedObject)
public:
  explicit TLayerSetIterator(std::vector<std::shared_ptr<TLayerHash>> Tables) : FTables(std::move(Tables)) {}
  Boolean Next() override;
  TV7_Layer Layer() override;

private:
  bool Advance();

  std::vector<std::shared_ptr<TLayerHash>> FTables;
  Integer FTableIndex = -1;
  std::unique_ptr<TBucketListIterator> FCurrent;
};

/// Walks one layer-keyed table and reads or replaces the current value.
class TLayerValueIterator : public TLayerIteratorOf<ILayerValueIterator> {
  QW_CLASS(TLayerValueIterator, TInterfacedObject)
public:
  explicit TLayerValueIterator(TCustomLayerHash* Table) : FItems(Table) {}
  Boolean Next() override;
  TV7_Layer Layer() override { return TV7_Layer(Cardinal(FItems.GetKey())); }
  Pointer GetValue() override { return reinterpret_cast<Pointer>(FItems.GetValue()); }
  void SetValue(Pointer Value) override { FItems.SetValue(reinterpret_cast<NativeInt>(Value)); }

private:
  TBucketListIterator FItems;
};

/// A list iterator over a copy of Layers (backwards until Forward is set).
ComPtr<IPCB_LayerListIterator> CreateLayerListIterator(std::vector<TV7_Layer> Layers);

/// Walks a list of layers, backwards unless Forward is set.
class TLayerListIterator : public TLayerIteratorOf<IPCB_LayerListIterator> {
  QW_CLASS(TLayerListIterator, TInterfacedObject)
public:
  explicit TLayerListIterator(std::vector<TV7_Layer> Layers) : FLayers(std::move(Layers)) {}
  Boolean Next() override;
  TV7_Layer Layer() override;
  Boolean GetForward() override { return FForward; }
  void SetForward(Boolean Value) override { FForward = Value; }
  Integer GetIndex() override;

private:
  void Start();

  std::vector<TV7_Layer> FLayers;
  Integer FIndex = 0;
  bool FForward = false;
};

// ---------------------------------------------------------------------------------------------
// Layer utilities, the factory and the shared service objects

/// The layers a partition offers: Mid Layer 1..30, Internal Plane 1..16, Mechanical Layer 1..32,
/// or the single layer of a one-layer partition.
std::vector<TV7_Layer> PossibleLayers(TLayerPartition Partition);

class TLayerUtils : public TInterfacedObject, public IPCB_LayerUtils {
  QW_CLASS(TLayerUtils, TInterfacedObject)
  QW_INTERFACES(TInterfacedObject, IPCB_LayerUtils)
public:
  HRESULT ToString(const TV7_Layer& L, WideString* Result) override;
  HRESULT IsMidLayer(const TV7_Layer& L, Boolean* Result) override;
  HRESULT IsMechanicalLayer(const TV7_Layer& L, Boolean* Result) override;
  HRESULT IsInternalPlaneLayer(const TV7_Layer& L, Boolean* Result) override;
  /// The first possible layer of a numbered partition that the set does not hold.
  HRESULT FirstLayerInRange(TLayerPartition LayerType, IPCB_LayerSet* UnAvaiableLayers, TV7_Layer* Result) override;
  HRESULT LayerIterator_PossibleVelmontLayers(IPCB_LayerListIterator** Result) override;
};

class TPCBFactory : public TInterfacedObject, public IPCB_Factory {
  QW_CLASS(TPCBFactory, TInterfacedObject)
  QW_INTERFACES(TInterfacedObject, IPCB_Factory)
public:
  HRESULT CreateLayerSet(IPCB_LayerSet** Result) override;
  HRESULT CreateLayerSet_4(const TV7_Layer& L, IPCB_LayerSet** Result) override;
  ComPtr<IPCB_LayerSet> AllLayers() override;
  ComPtr<IPCB_LayerSet> SignalLayers() override;
  HRESULT CreateLayerSet_7(const TLayerPartitionSet& P, IPCB_LayerSet** Result) override;
  HRESULT CreateLayerSet_8(const TV6_LayerSet& S, IPCB_LayerSet** Result) override;
};

/// The shared service objects, created on first use and kept until `Finalize_RT_PCBProcs`.
IPCB_Factory* PCBFactory();
IPCB_LayerSetUtils* LayerSetUtils();
inline IPCB_LayerSetUtils* LayerSet() { return LayerSetUtils(); }
IPCB_LayerUtils* LayerUtils();
inline IPCB_LayerUtils* ILayer() { return LayerUtils(); }

// ---------------------------------------------------------------------------------------------
// Coordinate units and formatting. A TCoord is 1/10000 mil; 1 mm is 10000 / 0.0254 units.

using TCoord = Integer;

double RealToMils(double C);
double RealToMMs(double C);
/// C in mils, its fraction rounded to the mil digits.
double CoordToMils(Integer C);
/// C in millimetres, its fraction rounded to the mm digits.
double CoordToMMs(Integer C);
double CoordToMMs_FullPrecision(Integer C);
Integer MilsToCoord(double M);
Integer MMsToCoord(double M);
double MilsToRealCoord(double M);
double MMsToRealCoord(double M);

/// Sets the decimals shown for a unit (mils 3..4, mm 3..5) and answers the previous ones.
Integer SetFractionalDigits(TUnit Unit, Integer Digits);
Integer FractionalDigits(TUnit Unit);

/// "1mil", "0.64516mm": the value with the unit's digits, trailing zeros trimmed.
AnsiString CoordUnitToString(Integer C, TUnit U);
AnsiString RealUnitToString(double R, TUnit U);
AnsiString RealUnitToStringExtraDigits(double R, TUnit U, Integer ExtraDigits);
/// An area in squared units as " sq. mils" or " sq. mm" text with DecDigits significant digits.
AnsiString SqrCoordToUnitString(double Area, TUnit U, Cardinal DecDigits);
/// N with exactly two decimals.
AnsiString GetStringFromRealEx(double N);

/// Upper-cases S and cuts it before "MM" (true) or "MIL" (false); else DefaultUnits is metric.
bool MetricString(AnsiString& S, TUnit DefaultUnits);
/// Upper-cases S and cuts it before "MIL" (true) or "MM" (false); else DefaultUnits is imperial.
bool ImperialString(AnsiString& S, TUnit DefaultUnits);
/// Reads a length typed with or without a unit ("10 mm", "25"); C is 0 for text that starts
/// with a letter, and U is then left as it was.
void StringToCoordUnit(std::string_view S, Integer& C, TUnit& U);
void StringToRealUnit(std::string_view S, double& R, TUnit& U);
/// Reads an area typed in "sq.mils" or "sq.mm" (else in U) as squared units.
double UnitStrToSqrCoords(std::string_view S, TUnit U);

AnsiString UnitToString(TUnit U);
TUnit StringToUnit(std::string_view S);
AnsiString ShapeToString(RT_PCB::TShape S);
RT_PCB::TShape StringToShape(std::string_view S);
AnsiString DisplayModeToName(TModelDisplayMode DisplayMode);

double Degrees2Radians(double Angle);
/// Brings an angle into 0..360 (360 itself stays).
void NormalizeAngle(double& Angle);
/// Rotates (x, y) counter-clockwise by Angle degrees around (Xr, Yr); quadrants are exact.
void RotateCoordsAroundXY(Integer& x, Integer& y, Integer Xr, Integer Yr, double Angle);
bool CoordsEqual(double c1, double c2);

// Corners of a text or fill (the object at P, asked through the PCB server) grown by ExpandBy and
// rotated with it; 0 for anything else.
Integer GetFillBLX(Pointer P, Integer ExpandBy);
Integer GetFillBLY(Pointer P, Integer ExpandBy);
Integer GetFillTLX(Pointer P, Integer ExpandBy);
Integer GetFillTLY(Pointer P, Integer ExpandBy);
Integer GetFillTRX(Pointer P, Integer ExpandBy);
Integer GetFillTRY(Pointer P, Integer ExpandBy);
Integer GetFillBRX(Pointer P, Integer ExpandBy);
Integer GetFillBRY(Pointer P, Integer ExpandBy);
/// True when the object at ABoard is a board holding an embedded board array.
bool Board_IsEmbeddedArray(Pointer ABoard);
/// Frames CloseRect for cross-probing inside FarRect: the larger Precision (the user's navigation
/// zoom precision, a percentage), the closer. ZoomRect is CloseRect for 100.
void FindZoomRect(const TCoordRect& FarRect, const TCoordRect& CloseRect, TCoordRect& ZoomRect, Integer Precision);

AnsiString AngleToFormattedString(double TextValue, std::string_view TextFormat, TDimensionUnit TextDimensionUnit,
                                  Integer TextPrecision, std::string_view TextPrefix, std::string_view TextSuffix,
                                  bool UseTTFonts);
AnsiString DistanceToFormattedString(double TextValue, std::string_view TextFormat, TDimensionUnit TextDimensionUnit,
                                     Integer TextPrecision, std::string_view TextPrefix, std::string_view TextSuffix,
                                     TUnit DisplayUnit, TDimensionKind DimensionKind, bool UseTTFonts);

// ---------------------------------------------------------------------------------------------
// Locale, code page and fonts, through providers that tests replace.

/// The operating system's locale information.
class TLocaleProvider {
public:
  virtual ~TLocaleProvider() = default;
  /// The information item AFlag (a locale-information code) of locale AID; empty when unknown.
  virtual AnsiString LocaleData(Cardinal AID, Cardinal AFlag) = 0;
  /// The English name of the system default locale's language ("English", "Japanese").
  virtual AnsiString DefaultLanguageName() = 0;
};

/// Conversions between wide strings and the system code page.
class TCodePageProvider {
public:
  virtual ~TCodePageProvider() = default;
  virtual WideString ToWide(std::string_view S) = 0;
  virtual AnsiString FromWide(std::u16string_view S) = 0;
};

/// The installed fonts.
class TFontProvider {
public:
  virtual ~TFontProvider() = default;
  /// The face names of the TrueType (scalable outline) fonts of a family, or of every family
  /// when Family is empty; false when the font system cannot be asked.
  virtual bool TrueTypeFaces(std::u16string_view Family, std::vector<WideString>& Faces) = 0;
};

/// Installs a provider (nullptr restores the default) and answers the previous one. The caller
/// keeps ownership of what it installs.
TLocaleProvider* SetLocaleProvider(TLocaleProvider* Provider);
TCodePageProvider* SetCodePageProvider(TCodePageProvider* Provider);
TFontProvider* SetFontProvider(TFontProvider* Provider);
/// The providers in use.
TLocaleProvider& LocaleProvider();
TCodePageProvider& CodePageProvider();
TFontProvider& FontProvider();

// Locale-information codes that the default locale provider answers (LOCALE_USER_DEFAULT is
// base/Dispatch.h's).
inline constexpr Cardinal LOCALE_SYSTEM_DEFAULT = 0x0800;
inline constexpr Cardinal LOCALE_SENGLANGUAGE = 0x1001;
inline constexpr Cardinal LOCALE_SENGCOUNTRY = 0x1002;
inline constexpr Cardinal LOCALE_SDECIMAL = 0x000E;
inline constexpr Cardinal LOCALE_STHOUSAND = 0x000F;
inline constexpr Cardinal LOCALE_SISO639LANGNAME = 0x0059;
inline constexpr Cardinal LOCALE_SISO3166CTRYNAME = 0x005A;

AnsiString GetLocaleData(Cardinal AID, Cardinal AFlag);
bool IsLocaleLanguageJapanese();
bool IsLocaleLanguageEnglish();
bool IsLocaleLanguageAsian();
/// Adds the face name of every TrueType face of AFontName (of every family when empty) to Items.
/// The device context is not needed here: the faces come from the font provider.
void EnumFontsW(HDC DC, std::u16string_view AFontName, IPCB_WideStrings* Items);
void EnumFontsA(HDC DC, std::u16string_view AFontName, TStrings* Items);
/// Fills Items with every TrueType face and answers their count (0 without a list).
Integer LoadFontNamesW(IPCB_WideStrings* Items);
/// The same for a class-library string list (0 for a list that is not a TStringList).
Integer LoadFontNamesA(TStrings* Items);
/// The first face name of the family in the user's language; FontName when there is none.
WideString GetLocalizedFontName(const WideString& FontName);
/// Replaces the strings of AAnsiStringList by those of AWideStringList when both are given and
/// the source is not empty; answers true.
bool StringListCopy(IPCB_WideStrings* AWideStringList, TStringList* AAnsiStringList);
/// The PCB editor's older settings file in the product's application-data folder.
AnsiString GetIniFileName();
/// From the system code page.
WideString StringToWideString(std::string_view Str);
/// Each decimal piece of the comma text is one UTF-16 code unit; raises EConvertError for a
/// piece that is not a number.
WideString ConvertEncodedText2WideString(std::string_view EncodedText);
/// The decimal values of the UTF-16 code units, joined by ",".
AnsiString ConvertWideString2EncodedText(std::u16string_view WString);

}  // namespace qw
