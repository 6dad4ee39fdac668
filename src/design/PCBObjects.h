// Native mirrors of the PCB editor's design objects: each is made from the editor's object handle,
// copies the object's values into plain fields through the editor's flat entry points (Exchange
// with mode 1), offers them through virtual getters and setters, and copies them back on request
// (mode 0 or 2). CreatePCBObjectFromHandle builds the class of the object's kind.
#pragma once

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "design/RT_PCB.idl.h"
#include "design/PCBLayer.h"

namespace qw {

/// A text as the editor exchanges it: a length byte and room for N characters. A length the
/// editor wrote beyond the room reads as the room.
template <size_t N>
struct TPcbShortString {
  // An instance is exactly N + 1 bytes, since both members are byte-aligned: 21 for N = 20, 256
  // for N = 255. The characters carry no terminator, so the text ends where Length says and Data
  // must not be read as a C string.
  Byte Length = 0;
  char Data[N] = {};

  // The clamp matters where N is below 255: with N = 20 and a Length of 200, 20 characters are
  // read instead of running into the next field. With N = 255 a Byte cannot exceed the room.
  AnsiString Get() const { return AnsiString(Data, std::min<size_t>(Length, N)); }
  // Cuts to the room without reporting it: 25 characters given to a 20-character text leave Length
  // at 20. Bytes past the new Length keep their earlier content, so two equal texts can differ
  // when compared as raw memory.
  void Set(std::string_view S) {
    // The minimum is taken before the narrowing to Byte. Narrowing first would turn a size of 300
    // into 44. N itself must stay at or below 255 for the same reason.
    Length = Byte(std::min(S.size(), N));
    std::memcpy(Data, S.data(), Length);
  }
};

#pragma pack(push, 1)
/// A polygon segment in the editor's packed layout (37 bytes).
struct TPcbPolySegment {
  // One byte, five Integers and two Doubles make 1 + 20 + 16 = 37. Natural alignment would pad
  // this to 40, and from the second segment on an array would no longer line up with the editor's.
  Byte Kind;
  Integer vx, vy, cx, cy, Radius;
  Double Angle1, Angle2;
};
#pragma pack(pop)
static_assert(sizeof(TPcbPolySegment) == 37);

// At 37 bytes a segment this comes to 185,037 bytes for one outline, which is why the classes with
// an outline hold it through a pointer and not inline.
inline constexpr Integer cPcbSegmentCount = 5001;
// Sizes the reference table inside TPcbDimension: 200 rows of four Integers, 3,200 bytes in every
// dimension object, however few rows are in use.
inline constexpr Integer cPcbMaxReferences = 200;
inline constexpr Integer cPcbEmbeddedBufferSize = 4096;
/// Legacy layer numbers 0 to 82.
inline constexpr Integer cPcbLegacyLayerCount = 83;

/// Degrees to radians (mils to coordinates are RT_PCBProcs' MilsToCoord and MilsToRealCoord).
Double DegToRad(Double Degrees);

/// The four corners of a rectangle of W x H around a centre, turned by Rot degrees; corner 1 is
/// bottom-left, 2 bottom-right, 3 top-left, 4 top-right when unturned. Rounded half to even.
std::array<TPoint, 4> RotatedRectangleCorners(Integer Cx, Integer Cy, Integer W, Integer H, Double Rot);

// Declares the whole set of accessors for all kinds, so a caller can work through a base pointer
// without knowing the class. A value the kind does not have reads as zero, false or empty, and
// setting it is silently ignored. The inline getters return the copied fields, so they show the
// state of the last exchange plus local changes, not the editor's current state.
class TPCBObject : public TObject {
  QW_CLASS(TPCBObject, TObject)
public:
  // FHandle has no default value, unlike the other plain fields, so the constructor has to supply
  // it.
  explicit TPCBObject(Integer AHandle);

  /// Copies between the object and the editor (1 reads, 0 and 2 write); 0 for success.
  virtual Integer Exchange(Byte Mode);
  virtual Integer GetBoundingRectangle(Integer& Left, Integer& Bottom, Integer& Right, Integer& Top);
  // Virtual because a class with a second point has more to move than FX and FY; TPcbTrack and
  // TPcbFill override it for that reason.
  virtual void MoveByXY(Integer DX, Integer DY);
  virtual bool ImportFromUser();
  virtual Integer GraphicallyInvalidate();

  // Flag bits.
  virtual bool GetFlagBit4() { return Bit(FFlags, 4); }
  // The bits of FBitField2 can be read one by one but have no setters here, unlike those of FFlags
  // and FBitField3.
  virtual bool GetBitField2Bit4() { return Bit(FBitField2, 4); }
  virtual bool GetBitField2Bit0() { return Bit(FBitField2, 0); }
  virtual bool GetBitField2Bit1() { return Bit(FBitField2, 1); }
  virtual bool GetBitField2Bit3() { return Bit(FBitField2, 3); }
  virtual bool GetBitField2Bit5() { return Bit(FBitField2, 5); }
  virtual bool GetBitField2Bit6() { return Bit(FBitField2, 6); }
  // Changes the local copy alone. SetFlagBit3 and SetFlagBit8Clear differ from the other flag
  // setters in writing the object back at once, so the change made here waits for an Exchange that
  // writes.
  virtual void SetFlagBit4(bool Value) { SetBit(FFlags, 4, Value); }
  virtual bool GetFlagBit3() { return Bit(FFlags, 3); }
  /// Writes the object back.
  virtual void SetFlagBit3(bool Value);
  // The sense is inverted: true means bit 8 is 0. Flags of 0x0100 give false, and a fresh object
  // with flags of 0 gives true.
  virtual bool GetFlagBit8Clear() { return !Bit(FFlags, 8); }
  /// Writes the object back.
  virtual void SetFlagBit8Clear(bool Value);
  // True when either side is tented, so true does not mean that both are. It asks the virtual
  // getters, and an override of one side is therefore respected here too.
  virtual bool GetIsTenting() { return GetIsTenting_Top() || GetIsTenting_Bottom(); }
  virtual void SetIsTenting(bool Value);
  // The two sides are independent bits of FBitField3: 2 is top alone, 4 is bottom alone and 6 is
  // both.
  virtual bool GetIsTenting_Top() { return Bit(FBitField3, 1); }
  virtual void SetIsTenting_Top(bool Value) { SetBit(FBitField3, 1, Value); }
  virtual bool GetIsTenting_Bottom() { return Bit(FBitField3, 2); }
  virtual void SetIsTenting_Bottom(bool Value) { SetBit(FBitField3, 2, Value); }
  virtual bool GetFlagBit11() { return Bit(FFlags, 11); }
  virtual void SetFlagBit11(bool Value) { SetBit(FFlags, 11, Value); }
  virtual bool GetFlagBit13() { return Bit(FFlags, 13); }
  virtual void SetFlagBit13(bool Value) { SetBit(FFlags, 13, Value); }
  // A plain object is no testpoint and ignores attempts to make it one; TPcbPad and TPcbVia hold
  // real values for both sides.
  virtual bool GetIsTestpoint_Top() { return false; }
  virtual void SetIsTestpoint_Top(bool) {}
  virtual bool GetIsTestpoint_Bottom() { return false; }
  virtual void SetIsTestpoint_Bottom(bool) {}
  virtual bool GetFlagBit12() { return Bit(FFlags, 12); }
  virtual void SetFlagBit12(bool Value) { SetBit(FFlags, 12, Value); }
  virtual bool GetFlagBit14() { return Bit(FFlags, 14); }
  virtual void SetFlagBit14(bool Value) { SetBit(FFlags, 14, Value); }
  virtual bool GetFlagBit15() { return Bit(FFlags, 15); }
  virtual void SetFlagBit15(bool Value) { SetBit(FFlags, 15, Value); }

  // Values.
  virtual Integer GetHandle() { return FHandle; }
  virtual Byte GetObjectId() { return FObjectId; }
  virtual Integer GetX() { return FX; }
  virtual Integer GetY() { return FY; }
  // Without a second point of its own an object reports its first point again, so code that walks
  // from the first to the second point sees a zero-length span instead of a line to the origin.
  virtual Integer GetX2() { return FX; }
  virtual Integer GetY2() { return FY; }
  virtual Word GetFlags() { return FFlags; }
  virtual Word GetWordValue() { return FWordValue; }
  /// The layer's legacy number (an assertion failure for a layer that has none).
  virtual Byte GetLayer();
  virtual Byte GetByteValue() { return FByteValue; }
  virtual Integer GetIntValue1() { return FIntValue1; }
  virtual Integer GetIntValue2() { return FIntValue2; }
  // From here on come defaults for values that the base has no field for. A zero can thus mean
  // either a real zero or a kind without the value, and GetObjectId is the way to tell which kind
  // is at hand.
  virtual Integer GetExtraValue1() { return 0; }
  virtual Integer GetExtraValue2() { return 0; }
  virtual Integer GetExtraValue3() { return 0; }
  virtual Integer GetPadValue1() { return 0; }
  virtual Integer GetPadValue2() { return 0; }
  virtual Integer GetPadValue3() { return 0; }
  virtual Integer GetPadValue4() { return 0; }
  virtual Integer GetPadValue5() { return 0; }
  virtual Integer GetPadValue6() { return 0; }
  virtual Integer GetHoleSize() { return 0; }
  virtual Byte GetPadShapeValue1() { return 0; }
  virtual Byte GetPadShapeValue2() { return 0; }
  virtual Byte GetPadShapeValue3() { return 0; }
  virtual AnsiString GetName() { return {}; }
  virtual Double GetRotation() { return 0; }
  virtual Integer GetWidth() { return 0; }
  virtual Byte GetShape() { return 0; }
  virtual Integer GetSize() { return 0; }
  // Falls back on the virtual GetSize, so a class with a single size needs one override: a via
  // with FSize 50 answers 50 for both X and Y.
  virtual Integer GetXSize() { return GetSize(); }
  virtual Integer GetYSize() { return GetSize(); }
  virtual Byte GetViaValue1() { return 0; }
  virtual Byte GetViaValue2() { return 0; }
  virtual Integer GetRadius() { return 0; }
  virtual Double GetStartAngle() { return 0; }
  virtual Double GetEndAngle() { return 0; }
  virtual Integer GetLineWidth() { return 0; }
  virtual Integer GetBoundingLeft();
  virtual Integer GetBoundingBottom();
  virtual Integer GetBoundingRight();
  virtual Integer GetBoundingTop();
  virtual Integer GetTextValue() { return 0; }
  virtual Byte GetMirrorValue() { return 0; }
  virtual AnsiString GetText() { return {}; }
  virtual Byte GetFromToValue1() { return 0; }
  virtual Byte GetFromToValue2() { return 0; }

  /// The corners of the turned rectangle between the first and second point, grown by E.
  virtual Integer GetCornerX1(Integer E) { return Corner(0, E).X; }
  // Both coordinates of a corner come from separate calls to Corner, so fields must not change
  // between reading X and reading Y, or the two belong to different rectangles.
  virtual Integer GetCornerY1(Integer E) { return Corner(0, E).Y; }
  virtual Integer GetCornerX2(Integer E) { return Corner(1, E).X; }
  virtual Integer GetCornerY2(Integer E) { return Corner(1, E).Y; }
  virtual Integer GetCornerX3(Integer E) { return Corner(2, E).X; }
  virtual Integer GetCornerY3(Integer E) { return Corner(2, E).Y; }
  virtual Integer GetCornerX4(Integer E) { return Corner(3, E).X; }
  virtual Integer GetCornerY4(Integer E) { return Corner(3, E).Y; }

  // Values on a legacy layer: the plain value on the object's own layer, else 0.
  virtual Integer GetSizeOnLayer(Byte L) { return OnLayer(L, GetSize()); }
  // The plain value is computed before the layer is compared, so GetXSize runs even when the
  // result is then 0. Overrides of the plain getters must therefore be callable whatever layer is
  // asked for.
  virtual Integer GetXSizeOnLayer(Byte L) { return OnLayer(L, GetXSize()); }
  virtual Integer GetYSizeOnLayer(Byte L) { return OnLayer(L, GetYSize()); }
  // OnLayer works in Integer; the shape came from a Byte, so casting back loses nothing.
  virtual Byte GetShapeOnLayer(Byte L) { return Byte(OnLayer(L, GetShape())); }
  virtual Integer GetWidthOnLayer(Byte L) { return OnLayer(L, GetWidth()); }
  virtual Integer GetCornerX1OnLayer(Byte L, Integer E) { return OnLayer(L, GetCornerX1(E)); }
  virtual Integer GetCornerY1OnLayer(Byte L, Integer E) { return OnLayer(L, GetCornerY1(E)); }
  virtual Integer GetCornerX2OnLayer(Byte L, Integer E) { return OnLayer(L, GetCornerX2(E)); }
  virtual Integer GetCornerY2OnLayer(Byte L, Integer E) { return OnLayer(L, GetCornerY2(E)); }
  virtual Integer GetCornerX3OnLayer(Byte L, Integer E) { return OnLayer(L, GetCornerX3(E)); }
  virtual Integer GetCornerY3OnLayer(Byte L, Integer E) { return OnLayer(L, GetCornerY3(E)); }
  virtual Integer GetCornerX4OnLayer(Byte L, Integer E) { return OnLayer(L, GetCornerX4(E)); }
  virtual Integer GetCornerY4OnLayer(Byte L, Integer E) { return OnLayer(L, GetCornerY4(E)); }
  virtual Integer GetX1OnLayer(Byte L) { return OnLayer(L, GetX()); }
  virtual Integer GetY1OnLayer(Byte L) { return OnLayer(L, GetY()); }
  virtual Integer GetX2OnLayer(Byte L) { return OnLayer(L, GetX2()); }
  virtual Integer GetY2OnLayer(Byte L) { return OnLayer(L, GetY2()); }

  // Setters; from SetExtraValue1 on, the class that holds the value overrides them.
  virtual void SetHandle(Integer Value) { FHandle = Value; }
  virtual void SetObjectId(Byte Value) { FObjectId = Value; }
  virtual void SetX(Integer Value) { FX = Value; }
  virtual void SetY(Integer Value) { FY = Value; }
  // Ignored here although GetX2 answers with FX, so on an object without a second point a value
  // set this way does not read back.
  virtual void SetX2(Integer) {}
  virtual void SetY2(Integer) {}
  // Replaces all sixteen bits at once, including those behind the single-bit accessors, and does
  // not write the object back. To change one bit, use its setter or start from GetFlags.
  virtual void SetFlags(Word Value) { FFlags = Value; }
  virtual void SetWordValue(Word Value) { FWordValue = Value; }
  // Takes the legacy number but stores the newer layer type. A layer without a legacy number
  // cannot be given here, and reading such a layer needs LayerV7 in place of GetLayer.
  virtual void SetLayer(Byte Value) { FLayer = TV7_Layer::FromV6(Value); }
  virtual void SetByteValue(Byte Value) { FByteValue = Value; }
  virtual void SetIntValue1(Integer Value) { FIntValue1 = Value; }
  virtual void SetIntValue2(Integer Value) { FIntValue2 = Value; }
  virtual void SetExtraValue1(Integer) {}
  virtual void SetExtraValue2(Integer) {}
  virtual void SetExtraValue3(Integer) {}
  virtual void SetPadValue1(Integer) {}
  virtual void SetPadValue2(Integer) {}
  virtual void SetPadValue3(Integer) {}
  virtual void SetPadValue4(Integer) {}
  virtual void SetPadValue5(Integer) {}
  virtual void SetPadValue6(Integer) {}
  virtual void SetHoleSize(Integer) {}
  virtual void SetPadShapeValue1(Byte) {}
  virtual void SetPadShapeValue2(Byte) {}
  virtual void SetPadShapeValue3(Byte) {}
  virtual void SetName(std::string_view) {}
  virtual void SetRotation(Double) {}
  virtual void SetWidth(Integer) {}
  virtual void SetShape(Byte) {}
  virtual void SetSize(Integer) {}
  // Does not pass the value on to SetSize, although GetXSize reads from GetSize. For a class with
  // a single size, SetSize is the call that takes effect.
  virtual void SetXSize(Integer) {}
  virtual void SetYSize(Integer) {}
  virtual void SetViaValue1(Byte) {}
  virtual void SetViaValue2(Byte) {}
  virtual void SetRadius(Integer) {}
  virtual void SetStartAngle(Double) {}
  virtual void SetEndAngle(Double) {}
  virtual void SetLineWidth(Integer) {}
  virtual void SetTextValue(Integer) {}
  virtual void SetMirrorValue(Byte) {}
  virtual void SetText(std::string_view) {}
  virtual void SetFromToValue1(Byte) {}
  virtual void SetFromToValue2(Byte) {}

  /// The layer as the object stores it.
  TV7_Layer LayerV7() const { return FLayer; }

protected:
  // Takes a Word, to which the Byte bit field widens unchanged, so one helper serves all three
  // fields. For 0x0100 and N = 8 the shift leaves 1, hence true.
  static bool Bit(Word Value, int N) { return (Value >> N) & 1; }
  template <class T>
  static void SetBit(T& Value, int N, bool On) {
    // The mask is built as an unsigned int and the result cast back to the field's own type, which
    // drops the high bits that the complement sets. With a value of 0x10 and N = 3, on gives 0x18,
    // and off then gives 0x10 again. N must lie within the width of T.
    Value = On ? T(Value | (1u << N)) : T(Value & ~(1u << N));
  }
  // Index counts from 0 while the getters count from 1: index 0 serves X1 and Y1, index 3 serves
  // X4 and Y4.
  TPoint Corner(size_t Index, Integer E);
  // Converts the asked number up to the stored type instead of converting FLayer down. Going
  // through GetLayer would raise its assertion for an object on a layer that has no legacy number.
  Integer OnLayer(Byte L, Integer Value) { return TV7_Layer::FromV6(L) == FLayer ? Value : 0; }
  /// BitField2 and BitField3, exchanged before a class's own values.
  void ExchangeBitFields(Byte Mode);
  /// Calls Exchange with the layer as a legacy byte for entry points that take one.
  template <class F>
  Integer WithLegacyLayer(F Call);

  Integer FHandle;
  Byte FObjectId = 0;
  Integer FX = 0, FY = 0;
  // Sixteen bits; the named accessors cover bits 3, 4, 8 and 11 to 15, and the others are
  // reachable through GetFlags and SetFlags.
  Word FFlags = 0;
  Byte FBitField2 = 0;
  // A Word, while FBitField2 is a Byte. SetBit is a template so that it can take fields of either
  // width by reference.
  Word FBitField3 = 0;
  Word FWordValue = 0;
  Byte FByteValue = 0;
  Integer FIntValue1 = 0, FIntValue2 = 0;
  // The one place the layer is kept. The legacy numbers in the interface are converted on the way
  // in and out.
  TV7_Layer FLayer;
};

/// The base of the objects that group others.
class TPcbGroupObject : public TPCBObject {
  // Adds no state or behaviour, just a common type; nets, components, polygons, dimensions,
  // coordinates and split planes derive from it.
  QW_CLASS(TPcbGroupObject, TPCBObject)
public:
  using TPCBObject::TPCBObject;
};

// The stroke is offered as GetLineWidth. GetWidth is not overridden and stays 0, and so does
// GetWidthOnLayer, which is built on it.
class TPcbArc : public TPCBObject {
  QW_CLASS(TPcbArc, TPCBObject)
public:
  explicit TPcbArc(Integer AHandle);
  Integer Exchange(Byte Mode) override;
  Integer GetRadius() override { return FRadius; }
  Double GetStartAngle() override { return FStartAngle; }
  Double GetEndAngle() override { return FEndAngle; }
  Integer GetLineWidth() override { return FLineWidth; }
  Integer GetExtraValue1() override { return FExtra1; }
  void SetRadius(Integer Value) override { FRadius = Value; }
  void SetStartAngle(Double Value) override { FStartAngle = Value; }
  void SetEndAngle(Double Value) override { FEndAngle = Value; }
  void SetLineWidth(Integer Value) override { FLineWidth = Value; }
  void SetExtraValue1(Integer Value) override { FExtra1 = Value; }

private:
  Integer FRadius = 0;
  Double FStartAngle = 0, FEndAngle = 0;
  Integer FLineWidth = 0, FExtra1 = 0;
};

// Holds two separate sets of values: the single pad and shape values, and tables with an entry for
// each legacy layer. The simple setters touch just the first set, so SetPadValue1 does not alter
// what GetXSizeOnLayer returns.
class TPcbPad : public TPCBObject {
  QW_CLASS(TPcbPad, TPCBObject)
public:
  explicit TPcbPad(Integer AHandle);
  Integer Exchange(Byte Mode) override;
  // The accessor numbers start at 1 and the array at 0, so value 1 is element 0 and value 6 is
  // element 5.
  Integer GetPadValue1() override { return FPadValues[0]; }
  Integer GetPadValue2() override { return FPadValues[1]; }
  Integer GetPadValue3() override { return FPadValues[2]; }
  Integer GetPadValue4() override { return FPadValues[3]; }
  Integer GetPadValue5() override { return FPadValues[4]; }
  Integer GetPadValue6() override { return FPadValues[5]; }
  Integer GetHoleSize() override { return FHoleSize; }
  Byte GetPadShapeValue1() override { return FPadShapeValues[0]; }
  Byte GetPadShapeValue2() override { return FPadShapeValues[1]; }
  Byte GetPadShapeValue3() override { return FPadShapeValues[2]; }
  AnsiString GetName() override { return FName.Get(); }
  Double GetRotation() override { return FRotation; }
  bool GetIsTestpoint_Top() override { return FTestpointTop; }
  bool GetIsTestpoint_Bottom() override { return FTestpointBottom; }
  void SetIsTestpoint_Top(bool Value) override { FTestpointTop = Value; }
  void SetIsTestpoint_Bottom(bool Value) override { FTestpointBottom = Value; }
  void SetPadValue1(Integer Value) override { FPadValues[0] = Value; }
  void SetPadValue2(Integer Value) override { FPadValues[1] = Value; }
  void SetPadValue3(Integer Value) override { FPadValues[2] = Value; }
  void SetPadValue4(Integer Value) override { FPadValues[3] = Value; }
  void SetPadValue5(Integer Value) override { FPadValues[4] = Value; }
  void SetPadValue6(Integer Value) override { FPadValues[5] = Value; }
  void SetHoleSize(Integer Value) override { FHoleSize = Value; }
  void SetPadShapeValue1(Byte Value) override { FPadShapeValues[0] = Value; }
  void SetPadShapeValue2(Byte Value) override { FPadShapeValues[1] = Value; }
  void SetPadShapeValue3(Byte Value) override { FPadShapeValues[2] = Value; }
  /// Names longer than 20 characters are cut.
  void SetName(std::string_view Value) override { FName.Set(Value); }
  void SetRotation(Double Value) override { FRotation = Value; }

  // Reads the table without comparing L with the pad's own layer, since a pad can have a size on
  // several layers. L can be as high as 255 while the table ends at 82; from 83 on the answer is 0
  // instead of a read past the end.
  Integer GetXSizeOnLayer(Byte L) override { return L < cPcbLegacyLayerCount ? FXSize[L] : 0; }
  Integer GetYSizeOnLayer(Byte L) override { return L < cPcbLegacyLayerCount ? FYSize[L] : 0; }
  Byte GetShapeOnLayer(Byte L) override { return L < cPcbLegacyLayerCount ? FShape[L] : 0; }
  // The shorter side counts as the width: 60 by 100 gives 60. Beyond the table both sides are 0,
  // and so is the width.
  Integer GetWidthOnLayer(Byte L) override { return std::min(GetXSizeOnLayer(L), GetYSizeOnLayer(L)); }
  // The corner overrides replace the base's own-layer test with CornerOnLayer, again with indexes
  // from 0 for corners numbered from 1.
  Integer GetCornerX1OnLayer(Byte L, Integer E) override { return CornerOnLayer(L, 0, E).X; }
  Integer GetCornerY1OnLayer(Byte L, Integer E) override { return CornerOnLayer(L, 0, E).Y; }
  Integer GetCornerX2OnLayer(Byte L, Integer E) override { return CornerOnLayer(L, 1, E).X; }
  Integer GetCornerY2OnLayer(Byte L, Integer E) override { return CornerOnLayer(L, 1, E).Y; }
  Integer GetCornerX3OnLayer(Byte L, Integer E) override { return CornerOnLayer(L, 2, E).X; }
  Integer GetCornerY3OnLayer(Byte L, Integer E) override { return CornerOnLayer(L, 2, E).Y; }
  Integer GetCornerX4OnLayer(Byte L, Integer E) override { return CornerOnLayer(L, 3, E).X; }
  Integer GetCornerY4OnLayer(Byte L, Integer E) override { return CornerOnLayer(L, 3, E).Y; }
  /// The centres of an oblong pad's end arcs on a layer.
  Integer GetX1OnLayer(Byte L) override { return EndCentre(L, 0).X; }
  // Index 0 is the centre offered as X1 and Y1, index 1 the one offered as X2 and Y2. For a pad
  // these are derived points, unlike the stored end points of a track.
  Integer GetY1OnLayer(Byte L) override { return EndCentre(L, 0).Y; }
  Integer GetX2OnLayer(Byte L) override { return EndCentre(L, 1).X; }
  Integer GetY2OnLayer(Byte L) override { return EndCentre(L, 1).Y; }
  // Read from a table of its own, apart from the percentages, so the radius and the percentage of
  // a layer are two stored values and neither getter computes one from the other.
  virtual Integer GetCornerRadiusOnLayer(Byte L) { return L < cPcbLegacyLayerCount ? FCornerRadius[L] : 0; }

  Byte StackMode() const { return FStackMode; }
  // Stores the mode alone; the per-layer sizes and shapes are left as they are and have to be set
  // to match by the caller.
  void SetStackMode(Byte Value) { FStackMode = Value; }
  void SetSizeOnLayer(Byte L, Integer XSize, Integer YSize);
  void SetShapeOnLayer(Byte L, Byte Shape);
  void SetCornerRadiusPercentageOnLayer(Byte L, Byte Percentage);
  Byte CornerRadiusPercentageOnLayer(Byte L) const { return L < cPcbLegacyLayerCount ? FCRPercentage[L] : 0; }
  /// The percentages of the top, middle and bottom layers as last read.
  Byte TopCRPercentage() const { return FTopCRPct; }
  Byte MidCRPercentage() const { return FMidCRPct; }
  Byte BottomCRPercentage() const { return FBottomCRPct; }

private:
  TPoint CornerOnLayer(Byte L, size_t Index, Integer E);
  TPoint EndCentre(Byte L, size_t Index);

  std::array<Integer, 6> FPadValues{};
  Integer FHoleSize = 0;
  std::array<Byte, 3> FPadShapeValues{};
  // Room for 20 characters, far less than the 255 of a net or class name, so a name copied from
  // one of those can be shortened here.
  TPcbShortString<20> FName;
  Double FRotation = 0;
  bool FTestpointTop = false, FTestpointBottom = false;
  // Values the pad keeps for the editor without a getter.
  Byte FByte1 = 0, FByte2 = 0, FByte3 = 0, FByte4 = 0;
  // These texts and the numbers after them have no accessors, but belong to what the pad keeps for
  // the editor; dropping one as unused would lose its value.
  TPcbShortString<20> FText1, FText2, FText3;
  Integer FInt1 = 0, FInt2 = 0, FInt3 = 0, FInt4 = 0, FInt5 = 0;
  Int64 FValue8 = 0;
  // Per legacy layer.
  std::array<Integer, cPcbLegacyLayerCount> FXSize{}, FYSize{}, FCornerRadius{};
  std::array<Byte, cPcbLegacyLayerCount> FShape{}, FCRPercentage{};
  Byte FStackMode = 0;
  Byte FTopCRPct = 0, FMidCRPct = 0, FBottomCRPct = 0;
};

// Offers one size locally and a size per layer from the editor. The sources differ: after SetSize,
// GetSize shows the new number at once, whereas GetSizeOnLayer still depends on what the editor
// holds.
class TPcbVia : public TPCBObject {
  QW_CLASS(TPcbVia, TPCBObject)
public:
  explicit TPcbVia(Integer AHandle);
  Integer Exchange(Byte Mode) override;
  Integer GetSize() override { return FSize; }
  Integer GetHoleSize() override { return FHoleSize; }
  Byte GetViaValue1() override { return FViaValue1; }
  Byte GetViaValue2() override { return FViaValue2; }
  bool GetIsTestpoint_Top() override { return FTestpointTop; }
  bool GetIsTestpoint_Bottom() override { return FTestpointBottom; }
  void SetIsTestpoint_Top(bool Value) override { FTestpointTop = Value; }
  void SetIsTestpoint_Bottom(bool Value) override { FTestpointBottom = Value; }
  void SetSize(Integer Value) override { FSize = Value; }
  void SetHoleSize(Integer Value) override { FHoleSize = Value; }
  void SetViaValue1(Byte Value) override { FViaValue1 = Value; }
  void SetViaValue2(Byte Value) override { FViaValue2 = Value; }
  /// Asked of the editor at each call; 0 when it fails.
  Integer GetSizeOnLayer(Byte L) override;
  // Like the size, not answered from a field, so a loop over many layers costs a call to the
  // editor for each one.
  Byte GetShapeOnLayer(Byte L) override;

private:
  Integer FSize = 0, FHoleSize = 0;
  Byte FViaValue1 = 0, FViaValue2 = 0;
  bool FTestpointTop = false, FTestpointBottom = false;
};

/// Tracks and fills: objects with a second point.
class TPcbTrack : public TPCBObject {
  QW_CLASS(TPcbTrack, TPCBObject)
public:
  explicit TPcbTrack(Integer AHandle);
  Integer Exchange(Byte Mode) override;
  // The far end is kept in FX2 and FY2, which the base does not know. Without the override a move
  // would shift the start alone and stretch or turn the track.
  void MoveByXY(Integer DX, Integer DY) override;
  Integer GetX2() override { return FX2; }
  Integer GetY2() override { return FY2; }
  // The width is offered as GetWidth; GetLineWidth is not overridden and stays 0, the reverse of
  // an arc.
  Integer GetWidth() override { return FWidth; }
  Integer GetExtraValue1() override { return FExtra[0]; }
  Integer GetExtraValue2() override { return FExtra[1]; }
  Integer GetExtraValue3() override { return FExtra[2]; }
  void SetX2(Integer Value) override { FX2 = Value; }
  void SetY2(Integer Value) override { FY2 = Value; }
  void SetWidth(Integer Value) override { FWidth = Value; }
  void SetExtraValue1(Integer Value) override { FExtra[0] = Value; }
  void SetExtraValue2(Integer Value) override { FExtra[1] = Value; }
  void SetExtraValue3(Integer Value) override { FExtra[2] = Value; }

private:
  Integer FX2 = 0, FY2 = 0, FWidth = 0;
  std::array<Integer, 3> FExtra{};
};

// The stroke width answers to both names: GetWidth and GetLineWidth read the same FWidth, and
// setting either changes both. GetExtraValue1 is not overridden, so a text has extra values 2 and
// 3 but reads 0 for the first.
class TPcbText : public TPCBObject {
  QW_CLASS(TPcbText, TPCBObject)
public:
  explicit TPcbText(Integer AHandle);
  Integer Exchange(Byte Mode) override;
  Integer GetSize() override { return FSize; }
  Integer GetTextValue() override { return FTextValue; }
  Double GetRotation() override { return FRotation; }
  Byte GetMirrorValue() override { return FMirrorValue; }
  AnsiString GetText() override { return FText.Get(); }
  Integer GetWidth() override { return FWidth; }
  Integer GetLineWidth() override { return FWidth; }
  Integer GetExtraValue2() override { return FExtra2; }
  Integer GetExtraValue3() override { return FExtra3; }
  void SetSize(Integer Value) override { FSize = Value; }
  void SetTextValue(Integer Value) override { FTextValue = Value; }
  void SetRotation(Double Value) override { FRotation = Value; }
  void SetMirrorValue(Byte Value) override { FMirrorValue = Value; }
  /// Texts longer than 254 characters are cut.
  void SetText(std::string_view Value) override { FText.Set(Value.substr(0, 254)); }
  void SetWidth(Integer Value) override { FWidth = Value; }
  void SetLineWidth(Integer Value) override { FWidth = Value; }
  void SetExtraValue2(Integer Value) override { FExtra2 = Value; }
  void SetExtraValue3(Integer Value) override { FExtra3 = Value; }
  /// The text as the editor displays it (at most 254 characters).
  const AnsiString& DisplayString() const { return FDisplayString; }
  AnsiString FontName() const { return FFontName.Get(); }
  Integer TrueTypeValue() const { return FTrueTypeInt; }

private:
  Integer FSize = 0, FTextValue = 0;
  Double FRotation = 0;
  Byte FMirrorValue = 0;
  // Has room for 255 characters, so the limit of 254 comes from SetText and not from the field: a
  // 300-character text is stored as 254, while one read from the editor may fill all 255.
  TPcbShortString<255> FText;
  Integer FWidth = 0, FExtra2 = 0, FExtra3 = 0;
  // Kept apart from FText and not touched by SetText, so after a local change of the text it still
  // holds the earlier display form.
  AnsiString FDisplayString;
  Byte FTrueTypeByte = 0;
  TPcbShortString<255> FFontName;
  std::array<Byte, 3> FTrueTypeBytes{};
  Integer FTrueTypeInt = 0;
  std::array<Byte, 4> FBarCode{};
};

class TPcbFill : public TPCBObject {
  QW_CLASS(TPcbFill, TPCBObject)
public:
  explicit TPcbFill(Integer AHandle);
  Integer Exchange(Byte Mode) override;
  // Needed for the same reason as in TPcbTrack: the second corner is a field of this class and
  // must move along, or the fill would change its size.
  void MoveByXY(Integer DX, Integer DY) override;
  Integer GetX2() override { return FX2; }
  Integer GetY2() override { return FY2; }
  Integer GetExtraValue1() override { return FExtra1; }
  // The angle is kept beside the two points, so they describe the fill before it is turned and are
  // not by themselves its visible corners.
  Double GetRotation() override { return FRotation; }
  void SetX2(Integer Value) override { FX2 = Value; }
  void SetY2(Integer Value) override { FY2 = Value; }
  void SetExtraValue1(Integer Value) override { FExtra1 = Value; }
  void SetRotation(Double Value) override { FRotation = Value; }

private:
  Integer FX2 = 0, FY2 = 0, FExtra1 = 0;
  Double FRotation = 0;
};

// A connection with two stored end points and a byte value for each of two accessors; it has no
// width, so GetWidth and GetLineWidth stay 0.
class TPcbFromTo : public TPCBObject {
  QW_CLASS(TPcbFromTo, TPCBObject)
public:
  explicit TPcbFromTo(Integer AHandle);
  Integer Exchange(Byte Mode) override;
  Integer GetX2() override { return FX2; }
  Integer GetY2() override { return FY2; }
  Byte GetFromToValue1() override { return FFromTo1; }
  Byte GetFromToValue2() override { return FFromTo2; }
  void SetX2(Integer Value) override { FX2 = Value; }
  void SetY2(Integer Value) override { FY2 = Value; }
  void SetFromToValue1(Byte Value) override { FFromTo1 = Value; }
  void SetFromToValue2(Byte Value) override { FFromTo2 = Value; }

private:
  Integer FX2 = 0, FY2 = 0;
  Byte FFromTo1 = 0, FFromTo2 = 0;
};

class TPcbNet : public TPcbGroupObject {
  QW_CLASS(TPcbNet, TPcbGroupObject)
public:
  explicit TPcbNet(Integer AHandle);
  Integer Exchange(Byte Mode) override;
  AnsiString GetName() override { return FName.Get(); }
  void SetName(std::string_view Value) override { FName.Set(Value); }

private:
  // Every value of the length byte fits the room of 255, so a stored name cannot overrun; names
  // set longer than that are cut.
  TPcbShortString<255> FName;
  Byte FByte = 0;
  Integer FInt = 0;
};

// The name belongs to another object, the designator, which is referred to by handle. SetName is
// not overridden, so calling it on a component does nothing.
class TPcbComponent : public TPcbGroupObject {
  QW_CLASS(TPcbComponent, TPcbGroupObject)
public:
  explicit TPcbComponent(Integer AHandle);
  Integer Exchange(Byte Mode) override;
  /// The text of the designator object.
  AnsiString GetName() override;
  Double GetRotation() override { return FRotation; }
  void SetRotation(Double Value) override { FRotation = Value; }
  Integer DesignatorHandle() const { return FDesignatorHandle; }
  AnsiString Footprint() const { return FFootprint.Get(); }
  // Index runs from 0 to 7; at() throws std::out_of_range beyond that instead of reading the
  // neighbouring field.
  AnsiString SourceLink(size_t Index) const { return FSourceLinks.at(Index).Get(); }
  AnsiString DefaultModel() const { return FDefault3DModel.Get(); }
  Integer ChannelOffset() const { return FChannelOffset; }

private:
  Integer FChannelOffset = 0;
  Cardinal FKind = 0;
  Integer FDesignatorHandle = 0, FSecondHandle = 0;
  // The room is 250 rather than 255, so the clamp in Get is not idle here: a length byte of 251 to
  // 255 still yields 250 characters.
  TPcbShortString<250> FFootprint;
  Byte FByte1 = 0, FByte2 = 0;
  Integer FInt1 = 0;
  Double FRotation = 0;
  Byte FLastByte = 0;
  Integer FExInt1 = 0;
  Byte FExByte1 = 0, FExByte2 = 0;
  Integer FExInt2 = 0;
  // Eight texts of 256 bytes lie inline, 2,048 bytes in all, so a component is a large object
  // better held by pointer than copied.
  std::array<TPcbShortString<255>, 8> FSourceLinks;
  TPcbShortString<255> FDefault3DModel;
};

/// Polygons and split planes keep their outline as 5001 packed segments.
class TPcbPolygon : public TPcbGroupObject {
  QW_CLASS(TPcbPolygon, TPcbGroupObject)
public:
  explicit TPcbPolygon(Integer AHandle);
  Integer Exchange(Byte Mode) override;
  // Lends the array; the polygon keeps ownership and the pointer dies with it. Although the method
  // is const, the segments can be changed through it. Valid indexes run from 0 to 5000.
  TPcbPolySegment* Segments() const { return FSegments.get(); }

private:
  Byte FByte1 = 0, FByte2 = 0, FByte3 = 0, FByte4 = 0;
  Integer FInt1 = 0, FInt2 = 0, FInt3 = 0, FInt4 = 0;
  // Sole ownership of the array also rules out copying a polygon by the implicit copy constructor,
  // so two objects cannot end up freeing the same outline.
  std::unique_ptr<TPcbPolySegment[]> FSegments;
  Byte FTrailing1 = 0, FTrailing2 = 0;
};

// Inherits Exchange from TPcbPolygon, which has no access to FOutlineValue, so exchanging the
// object again leaves that value as it was.
class TPcbBoardOutline : public TPcbPolygon {
  QW_CLASS(TPcbBoardOutline, TPcbPolygon)
public:
  explicit TPcbBoardOutline(Integer AHandle);

private:
  Integer FOutlineValue = 0;
};

class TPCBRegion : public TPCBObject {
  QW_CLASS(TPCBRegion, TPCBObject)
public:
  explicit TPCBRegion(Integer AHandle);
  Integer Exchange(Byte Mode) override;
  // Index runs from 0 to 5; a larger one throws std::out_of_range.
  Integer RegionValue(size_t Index) const { return FValues.at(Index); }

private:
  std::array<Integer, 6> FValues{};
  Byte FByte = 0;
};

// Has no values of its own and no override of Exchange, so it carries just what the base copies.
class TPcbComponentBody : public TPCBObject {
  QW_CLASS(TPcbComponentBody, TPCBObject)
public:
  explicit TPcbComponentBody(Integer AHandle);
};

class TPcbDimension : public TPcbGroupObject {
  QW_CLASS(TPcbDimension, TPcbGroupObject)
public:
  explicit TPcbDimension(Integer AHandle);
  Integer Exchange(Byte Mode) override;
  Byte Kind() const { return FKind; }
  Integer ReferenceCount() const { return FReferenceCount; }
  // The index is checked against the table size of 200, not against ReferenceCount. With a count
  // of 2, index 5 returns an unused row without an exception, so loops must stop at
  // ReferenceCount.
  const std::array<Integer, 4>& Reference(size_t Index) const { return FReferences.at(Index); }

private:
  // Has no default, unlike the fields below, so the constructor must give it a value before Kind
  // is called.
  Byte FKind;
  // The ext query's 32-byte block overlays a value of its own and the dimension query's seven.
  struct TBlock {
    // Takes bytes 0 to 3 of the block, with the seven values following at byte 4. Since two
    // queries write to the seven, the one that ran last decides what they hold, and the order of
    // the calls matters.
    Integer Ext2 = 0;
    std::array<Integer, 7> Values{};
  } FBlock;
  // 4 + 7 * 4 = 32. A query that fills the block as raw memory would overwrite the fields behind
  // it if the struct became smaller.
  static_assert(sizeof(TBlock) == 32);
  Byte FDimensionByte = 0;
  Integer FExt1 = 0;
  std::array<Integer, 6> FExt3{};
  std::array<Integer, 3> FExt10{}, FExt14{};
  TPcbShortString<255> FText1, FText2, FText3;
  Byte FExt18 = 0;
  Integer FReferenceCount = 0;
  // Stored inline and zeroed at construction, so rows that were not filled read as four zeros.
  std::array<std::array<Integer, 4>, cPcbMaxReferences> FReferences{};
};

class TPcbCoordinate : public TPcbGroupObject {
  QW_CLASS(TPcbCoordinate, TPcbGroupObject)
public:
  explicit TPcbCoordinate(Integer AHandle);
  Integer Exchange(Byte Mode) override;

private:
  std::array<Integer, 6> FValues{};
};

class TPCBObjectClass : public TPCBObject {
  QW_CLASS(TPCBObjectClass, TPCBObject)
public:
  explicit TPCBObjectClass(Integer AHandle);
  Integer Exchange(Byte Mode) override;
  AnsiString GetName() override { return FName.Get(); }
  void SetName(std::string_view Value) override { FName.Set(Value); }
  // Returns the list itself and not a copy: the caller can add or remove names in place, which
  // changes this object and does not by itself reach the editor. The reference is valid as long as
  // the object lives.
  std::vector<AnsiString>& Members() { return FMembers; }

private:
  TPcbShortString<255> FName;
  Byte FByte1 = 0, FByte2 = 0;
  std::vector<AnsiString> FMembers;
};

#pragma pack(push, 1)
/// The record the rule query fills.
struct TPcbRuleRecord {
  // Packed, the parts take 7 + 1,024 + 2 + 16 + 1,536 = 2,585 bytes. The order and sizes of the
  // fields are the layout the query writes to, so none may be inserted, widened or moved.
  std::array<Byte, 7> Bytes1;
  std::array<TPcbShortString<255>, 4> Texts1;
  std::array<Byte, 2> Bytes2;
  // Starts at byte 1,033, which is not a multiple of 4. Natural alignment would insert three bytes
  // and shift all that follows; copy the values out rather than keeping plain pointers to them.
  std::array<Integer, 4> Ints;
  std::array<TPcbShortString<255>, 6> Texts2;
};
#pragma pack(pop)

class TPcbRule : public TPCBObject {
  QW_CLASS(TPcbRule, TPCBObject)
public:
  explicit TPcbRule(Integer AHandle);
  Integer Exchange(Byte Mode) override;
  // Gives direct access to the stored record, so edits land in the object without a setter and
  // stay local until they are written back.
  TPcbRuleRecord& Rule() { return FRule; }

private:
  // The braces clear the byte and Integer arrays too, which have no defaults of their own; the
  // texts start empty in any case.
  TPcbRuleRecord FRule{};
};

class TPcbManualFromTo : public TPCBObject {
  QW_CLASS(TPcbManualFromTo, TPCBObject)
public:
  explicit TPcbManualFromTo(Integer AHandle);
  Integer Exchange(Byte Mode) override;
  // Index runs from 0 to 2 and is checked; the text is returned as a new string, so it outlives
  // the object.
  AnsiString Text(size_t Index) const { return FTexts.at(Index).Get(); }

private:
  std::array<TPcbShortString<255>, 3> FTexts;
  Integer FInt = 0;
};

class TPcbDifferentialPair : public TPCBObject {
  QW_CLASS(TPcbDifferentialPair, TPCBObject)
public:
  explicit TPcbDifferentialPair(Integer AHandle);
};

class TPcbViolation : public TPCBObject {
  QW_CLASS(TPcbViolation, TPCBObject)
public:
  explicit TPcbViolation(Integer AHandle);
  Integer Exchange(Byte Mode) override;
  // Two texts, so index 0 or 1; anything else throws std::out_of_range.
  AnsiString Text(size_t Index) const { return FTexts.at(Index).Get(); }

private:
  std::array<TPcbShortString<255>, 2> FTexts;
  std::array<Integer, 3> FInts{};
};

class TPcbEmbedded : public TPCBObject {
  QW_CLASS(TPcbEmbedded, TPCBObject)
public:
  explicit TPcbEmbedded(Integer AHandle);
  Integer Exchange(Byte Mode) override;
  // Lends raw bytes without a length. The object keeps ownership, so the pointer must not be freed
  // or used after the object is gone.
  const Byte* Buffer() const { return FBuffer.get(); }

private:
  TPcbShortString<255> FText;
  std::unique_ptr<Byte[]> FBuffer;
};

class TPcbEmbeddedBoard : public TPCBObject {
  QW_CLASS(TPcbEmbeddedBoard, TPCBObject)
public:
  explicit TPcbEmbeddedBoard(Integer AHandle);
  Integer Exchange(Byte Mode) override;
  // The mirror value here is this class's own byte, reached through the same virtual accessor as
  // that of a text, so callers can treat both kinds alike.
  Byte GetMirrorValue() override { return FMirror; }
  void SetMirrorValue(Byte Value) override { FMirror = Value; }

private:
  TPcbShortString<255> FText;
  std::array<Integer, 4> FInts{};
  Double FValue = 0;
  Byte FMirror = 0;
  Integer FFurther = 0;
};

// Keeps an outline as TPcbPolygon does but does not derive from it, so a cast to TPcbPolygon fails
// for a split plane and its segments must be fetched through this class.
class TPcbSplitPlane : public TPcbGroupObject {
  QW_CLASS(TPcbSplitPlane, TPcbGroupObject)
public:
  explicit TPcbSplitPlane(Integer AHandle);
  Integer Exchange(Byte Mode) override;
  TPcbPolySegment* Segments() const { return FSegments.get(); }

private:
  Integer FInt = 0;
  // Owned by the split plane and released with it; as with the polygon, this makes the class
  // impossible to copy implicitly.
  std::unique_ptr<TPcbPolySegment[]> FSegments;
  Byte FTrailing = 0;
};

/// The mirror of the editor's object, filled from the editor; nil for a kind without a mirror
/// class and when the editor could not be read. The caller owns the object.
std::unique_ptr<TPCBObject> CreatePCBObjectFromHandle(Integer AHandle);
/// The text of the object (its designator text for a component's designator handle); empty for
/// a zero handle or an object without a text.
AnsiString GetDesignatorText(Integer AHandle);

}  // namespace qw
