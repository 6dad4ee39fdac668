// PCB layer tables, layer sets, layer iterators, unit conversions and formatting.
#pragma once

#include <unordered_map>
#include <vector>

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
AnsiString ShapeToString(TShape S);
TShape StringToShape(std::string_view S);
AnsiString DisplayModeToName(TModelDisplayMode DisplayMode);

double Degrees2Radians(double Angle);
/// Brings an angle into 0..360 (360 itself stays).
void NormalizeAngle(double& Angle);
/// Rotates (x, y) counter-clockwise by Angle degrees around (Xr, Yr); quadrants are exact.
void RotateCoordsAroundXY(Integer& x, Integer& y, Integer Xr, Integer Yr, double Angle);
bool CoordsEqual(double c1, double c2);

AnsiString AngleToFormattedString(double TextValue, std::string_view TextFormat, TDimensionUnit TextDimensionUnit,
                                  Integer TextPrecision, std::string_view TextPrefix, std::string_view TextSuffix,
                                  bool UseTTFonts);
AnsiString DistanceToFormattedString(double TextValue, std::string_view TextFormat,
                                     TDimensionUnit TextDimensionUnit, Integer TextPrecision,
                                     std::string_view TextPrefix, std::string_view TextSuffix, TUnit DisplayUnit,
                                     TDimensionKind DimensionKind, bool UseTTFonts);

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

// Locale-information codes that the default locale provider answers.
inline constexpr Cardinal LOCALE_SYSTEM_DEFAULT = 0x0800;
inline constexpr Cardinal LOCALE_USER_DEFAULT = 0x0400;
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
/// From the system code page.
WideString StringToWideString(std::string_view Str);
/// Each decimal piece of the comma text is one UTF-16 code unit; raises EConvertError for a
/// piece that is not a number.
WideString ConvertEncodedText2WideString(std::string_view EncodedText);
/// The decimal values of the UTF-16 code units, joined by ",".
AnsiString ConvertWideString2EncodedText(std::u16string_view WString);

}  // namespace qw
