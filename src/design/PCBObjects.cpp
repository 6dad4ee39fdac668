// The PCB object mirrors: what each kind exchanges with the editor and the geometry over them.
// An exchange reports the first failing entry point of its sequence, so a failure (a missing
// entry point included) is never taken for the editor's answer.
#include "design/PCBObjects.h"

#include <cmath>

#include "design/PCBApi.h"

namespace qw {

using namespace RT_PCBApi;
using RT_PCB::TObjectId;

// Keeps local copies of single PCB objects, each tied to the editor's object by its handle.
// CreatePCBObjectFromHandle asks the editor for the object's kind, builds the matching class and
// fills it with Exchange(1); Exchange with 0 or 2 sends the fields back. The Exchange methods here
// start with ExchangeBitFields, which also binds the entry points, so their later calls need no
// binding of their own. Moves and the pad's per-layer setters change only the local copy until a
// writing Exchange, while bounding rectangles and a via's size and shape are asked of the editor
// on each call.
QW_CLASS_IMPL(TPCBObject, "RT_PCBObjects")
QW_CLASS_IMPL(TPcbGroupObject, "RT_PCBObjects")
QW_CLASS_IMPL(TPcbArc, "RT_PCBObjects")
QW_CLASS_IMPL(TPcbPad, "RT_PCBObjects")
QW_CLASS_IMPL(TPcbVia, "RT_PCBObjects")
QW_CLASS_IMPL(TPcbTrack, "RT_PCBObjects")
QW_CLASS_IMPL(TPcbText, "RT_PCBObjects")
QW_CLASS_IMPL(TPcbFill, "RT_PCBObjects")
QW_CLASS_IMPL(TPcbFromTo, "RT_PCBObjects")
QW_CLASS_IMPL(TPcbNet, "RT_PCBObjects")
QW_CLASS_IMPL(TPcbComponent, "RT_PCBObjects")
QW_CLASS_IMPL(TPcbPolygon, "RT_PCBObjects")
QW_CLASS_IMPL(TPcbBoardOutline, "RT_PCBObjects")
QW_CLASS_IMPL(TPCBRegion, "RT_PCBObjects")
QW_CLASS_IMPL(TPcbComponentBody, "RT_PCBObjects")
QW_CLASS_IMPL(TPcbDimension, "RT_PCBObjects")
QW_CLASS_IMPL(TPcbCoordinate, "RT_PCBObjects")
QW_CLASS_IMPL(TPCBObjectClass, "RT_PCBObjects")
QW_CLASS_IMPL(TPcbRule, "RT_PCBObjects")
QW_CLASS_IMPL(TPcbManualFromTo, "RT_PCBObjects")
QW_CLASS_IMPL(TPcbDifferentialPair, "RT_PCBObjects")
QW_CLASS_IMPL(TPcbViolation, "RT_PCBObjects")
QW_CLASS_IMPL(TPcbEmbedded, "RT_PCBObjects")
QW_CLASS_IMPL(TPcbEmbeddedBoard, "RT_PCBObjects")
QW_CLASS_IMPL(TPcbSplitPlane, "RT_PCBObjects")

namespace {

/// The first failure of a sequence of entry-point calls.
struct TFirstFailure {
  Integer Code = 0;
  // Returns the result of this call, not the kept one, so a caller can test it and stop at once,
  // as the pad and class exchanges do.
  Integer operator<<(Integer Result) {
    if (Code == 0) Code = Result;
    return Result;
  }
};

// Under the default rounding mode ties go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. The
// value has to fit an Integer.
Integer RoundHalfEven(Double Value) { return Integer(std::nearbyint(Value)); }

// Legacy numbers of the outer copper layers; the mid layers lie strictly between them.
constexpr Byte cTopLayer = 1, cBottomLayer = 32;

}  // namespace

// The factor is pi / 180.
Double DegToRad(Double Degrees) { return Degrees * 0.017453292519943295769; }

// Gives the corners of a W by H rectangle turned counterclockwise by Rot degrees about its centre
// (with Y pointing up). Unrotated, the order is low X low Y, high X low Y, low X high Y, high X
// high Y, so 0 and 3 are opposite, as are 1 and 2; going round the outline means 0, 1, 3, 2.
std::array<TPoint, 4> RotatedRectangleCorners(Integer Cx, Integer Cy, Integer W, Integer H, Double Rot) {
  std::array<TPoint, 4> C;
  // A zero height would divide by zero in Theta below. The rectangle is then a horizontal segment
  // with each end given twice, and Rot is not applied. With Cx = 10 and W = 5 the ends 7.5 and
  // 12.5 round to 8 and 12.
  if (H == 0) {
    const Integer Left = RoundHalfEven(Cx - W / 2.0), Right = RoundHalfEven(Cx + W / 2.0);
    C[0] = C[2] = {Left, Cy};
    C[1] = C[3] = {Right, Cy};
    return C;
  }
  // R is half the diagonal, and Theta the angle between the diagonal and the height. For W = 80
  // and H = 60, R is 50, sin(Theta) is 0.8 and cos(Theta) is 0.6, so without rotation corner 0
  // lies at (-40, -30) from the centre. With Rot = 90 it moves to (30, -40).
  const Double R = std::sqrt((W / 2.0) * (W / 2.0) + (H / 2.0) * (H / 2.0));
  const Double Theta = std::atan(Double(W) / H);
  const Double A = DegToRad(-Rot), B = DegToRad(90 - Rot);
  auto P = [](Double X, Double Y) { return TPoint(RoundHalfEven(X), RoundHalfEven(Y)); };
  C[0] = P(Cx - std::sin(Theta + A) * R, Cy - std::cos(Theta + A) * R);
  C[1] = P(Cx + std::cos(B - Theta) * R, Cy - std::sin(B - Theta) * R);
  C[2] = P(Cx - std::cos(B - Theta) * R, Cy + std::sin(B - Theta) * R);
  C[3] = P(Cx + std::sin(Theta + A) * R, Cy + std::cos(Theta + A) * R);
  return C;
}

// -- The base --------------------------------------------------------------------------------------

TPCBObject::TPCBObject(Integer AHandle) : FHandle(AHandle) {}

// Binds the entry points for the rest of the caller's sequence, so it has to come first in an
// Exchange. The results of its two calls are not returned and do not count in the result of
// Exchange.
void TPCBObject::ExchangeBitFields(Byte Mode) {
  EnsurePcbApiBound();
  PcbCall(PcbApi_GetObjectBitField2, Mode, FHandle, FBitField2);
  PcbCall(PcbApi_GetObjectBitField3, Mode, FHandle, FBitField3);
}

// Runs a call for an entry point that takes the layer as a legacy byte instead of the 32-bit
// identifier. FLayer is converted to the byte, Call may change it, and FLayer is set again from it
// afterwards, on writes and after a failing call too.
template <class F>
Integer TPCBObject::WithLegacyLayer(F Call) {
  Byte Layer = GetLayer();
  const Integer Result = Call(Layer);
  FLayer = TV7_Layer::FromV6(Layer);
  return Result;
}

// The common exchange, for kinds that define none of their own. FByteValue comes last here,
// whereas the arc, track, fill, pad and text queries take it between the two integers.
Integer TPCBObject::Exchange(Byte Mode) {
  ExchangeBitFields(Mode);
  return PcbCall(PcbApi_QueryPrimitive, Mode, FHandle, FFlags, FWordValue, FLayer, FIntValue1, FIntValue2, FByteValue);
}

// Only the handle goes to the editor, so local changes that have not been written do not affect
// the rectangle.
Integer TPCBObject::GetBoundingRectangle(Integer& Left, Integer& Bottom, Integer& Right, Integer& Top) {
  EnsurePcbApiBound();
  return PcbCall(PcbApi_QueryObjectBoundingRectangle, FHandle, Left, Bottom, Right, Top);
}

// Each of the four side getters makes a full rectangle call and drops its result code; a side the
// call does not fill stays 0. Code that needs several sides, or must notice a failure, is better
// served by one GetBoundingRectangle.
Integer TPCBObject::GetBoundingLeft() {
  Integer L = 0, B = 0, R = 0, T = 0;
  GetBoundingRectangle(L, B, R, T);
  return L;
}
Integer TPCBObject::GetBoundingBottom() {
  Integer L = 0, B = 0, R = 0, T = 0;
  GetBoundingRectangle(L, B, R, T);
  return B;
}
Integer TPCBObject::GetBoundingRight() {
  Integer L = 0, B = 0, R = 0, T = 0;
  GetBoundingRectangle(L, B, R, T);
  return R;
}
Integer TPCBObject::GetBoundingTop() {
  Integer L = 0, B = 0, R = 0, T = 0;
  GetBoundingRectangle(L, B, R, T);
  return T;
}

// Shifts the first point only. That is enough for an arc, whose radius and angles do not depend on
// position; kinds with a second point override it.
void TPCBObject::MoveByXY(Integer DX, Integer DY) {
  FX += DX;
  FY += DY;
}

// A missing entry point also answers false, like a refused import.
bool TPCBObject::ImportFromUser() {
  EnsurePcbApiBound();
  return PcbCall(PcbApi_QueryObjectImport_FromUser, FHandle) == 0;
}

Integer TPCBObject::GraphicallyInvalidate() {
  EnsurePcbApiBound();
  return PcbCall(PcbApi_QueryObjectGraphicallyInvalidate, FHandle);
}

// Writes the whole object at once through the virtual Exchange, so other pending local changes go
// to the editor with the flag. The result of the write is dropped.
void TPCBObject::SetFlagBit3(bool Value) {
  SetBit(FFlags, 3, Value);
  Exchange(0);
}

// The sense is inverted: true clears bit 8 and false sets it. Like SetFlagBit3, it writes the
// object immediately.
void TPCBObject::SetFlagBit8Clear(bool Value) {
  SetBit(FFlags, 8, !Value);
  Exchange(0);
}

void TPCBObject::SetIsTenting(bool Value) {
  SetIsTenting_Top(Value);
  SetIsTenting_Bottom(Value);
}

// Narrows the identifier to its legacy number. Layers beyond the legacy range have no exact one,
// so the answer is meaningful for legacy layers only.
Byte TPCBObject::GetLayer() { return Byte(TV7_Layer::Implicit(FLayer)); }

// Treats the two points as opposite corners of the unrotated rectangle and grows it by E on each
// side. With X1 = 100, X2 = 300 and E = 10, the width is 200 + 20 = 220 about X = 200. Index must
// be 0 to 3; it is not checked.
TPoint TPCBObject::Corner(size_t Index, Integer E) {
  const Integer X1 = GetX(), Y1 = GetY(), X2 = GetX2(), Y2 = GetY2();
  const Integer W = std::abs(X2 - X1) + 2 * E, H = std::abs(Y2 - Y1) + 2 * E;
  // Halving before adding keeps the sum of two large coordinates from overflowing. Two odd values
  // lose one unit: 101 and 201 give 50 + 100 = 150, not 151.
  return RotatedRectangleCorners(X1 / 2 + X2 / 2, Y1 / 2 + Y2 / 2, W, H, GetRotation())[Index];
}

// -- Arcs, tracks, fills ---------------------------------------------------------------------------

TPcbArc::TPcbArc(Integer AHandle) : TPCBObject(AHandle) { FObjectId = RT_PCB::eArcObject; }

// The argument order belongs to the entry point, here and in the other exchanges; fields of the
// same type could be swapped without the compiler noticing.
Integer TPcbArc::Exchange(Byte Mode) {
  ExchangeBitFields(Mode);
  return PcbCall(PcbApi_QueryArc, Mode, FHandle, FFlags, FWordValue, FLayer, FIntValue1, FByteValue, FIntValue2, FX, FY,
                 FRadius, FStartAngle, FEndAngle, FLineWidth, FExtra1);
}

TPcbTrack::TPcbTrack(Integer AHandle) : TPCBObject(AHandle) { FObjectId = RT_PCB::eTrackObject; }

Integer TPcbTrack::Exchange(Byte Mode) {
  ExchangeBitFields(Mode);
  return PcbCall(PcbApi_QueryTrack, Mode, FHandle, FFlags, FWordValue, FLayer, FIntValue1, FByteValue, FIntValue2, FX,
                 FY, FX2, FY2, FWidth, FExtra[0], FExtra[1], FExtra[2]);
}

// Both ends move by the same amount, which keeps length and direction.
void TPcbTrack::MoveByXY(Integer DX, Integer DY) {
  TPCBObject::MoveByXY(DX, DY);
  FX2 += DX;
  FY2 += DY;
}

TPcbFill::TPcbFill(Integer AHandle) : TPCBObject(AHandle) { FObjectId = RT_PCB::eFillObject; }

// Unlike a track, a fill carries a rotation, which Corner applies about the middle of its two
// points.
Integer TPcbFill::Exchange(Byte Mode) {
  ExchangeBitFields(Mode);
  return PcbCall(PcbApi_QueryFill, Mode, FHandle, FFlags, FWordValue, FLayer, FIntValue1, FByteValue, FIntValue2, FX,
                 FY, FX2, FY2, FExtra1, FRotation);
}

// The second corner has to follow the first, or the move would resize the fill.
void TPcbFill::MoveByXY(Integer DX, Integer DY) {
  TPCBObject::MoveByXY(DX, DY);
  FX2 += DX;
  FY2 += DY;
}

// -- Pads and vias ---------------------------------------------------------------------------------

TPcbPad::TPcbPad(Integer AHandle) : TPCBObject(AHandle) { FObjectId = RT_PCB::ePadObject; }

// Works in three steps: the main record, the stack mode, then the values for each layer. Reading
// fills the per-layer arrays; what a write sends for the layers depends on the stack mode and
// shape.
Integer TPcbPad::Exchange(Byte Mode) {
  ExchangeBitFields(Mode);
  TFirstFailure Failure;
  // A failure of the main record ends the exchange at once, so the stack mode and the per-layer
  // arrays keep their old values.
  if (Failure << PcbCall(PcbApi_QueryPad, Mode, FHandle, FFlags, FWordValue, FLayer, FIntValue1, FByteValue, FIntValue2,
                         FX, FY, FPadValues[0], FPadValues[1], FPadValues[2], FPadValues[3], FPadValues[4],
                         FPadValues[5], FHoleSize, FPadShapeValues[0], FPadShapeValues[1], FPadShapeValues[2], &FName,
                         FByte1, FByte2, FRotation, &FText1, &FText2, FInt1, &FText3, FByte3, FByte4, FInt2, FValue8,
                         FInt3, FInt4, FInt5, FTestpointTop, FTestpointBottom))
    return Failure.Code;
  // Has to precede the loop, whose writing branches depend on FStackMode.
  Failure << PcbCall(PcbApi_QueryPadStackMode, Mode, FHandle, FStackMode);
  // A layer the editor has no value for is no failure of the pad; a missing entry point is.
  auto Layer = [&](Integer Result) {
    // Keeps only the missing entry point as a failure; other codes for a single layer are dropped.
    if (Result == RT_PCBApi::cPcbApiMissing) Failure << Result;
  };
  for (Byte L = 0; L < cPcbLegacyLayerCount; ++L) {
    if (Mode == 1) {
      Layer(PcbCall(PcbApi_QueryPadOrViaShapeOnLayer, FHandle, L, FShape[L]));
      Layer(PcbCall(PcbApi_QueryPadOrViaSizeOnLayer, FHandle, L, FXSize[L], FYSize[L]));
      // The radius is only read. Writing sends the percentage instead, so a change to
      // FCornerRadius does not reach the editor.
      Layer(PcbCall(PcbApi_QueryPadCornerRadiusOnLayer, FHandle, L, FCornerRadius[L]));
      Layer(PcbCall(PcbApi_QueryPadCRPercentageOnLayer, FHandle, L, FCRPercentage[L]));
      if (L == cTopLayer) FTopCRPct = FCRPercentage[L];
      // Each mid layer overwrites the value, so the highest one read decides FMidCRPct.
      if (L > cTopLayer && L < cBottomLayer) FMidCRPct = FCRPercentage[L];
      if (L == cBottomLayer) FBottomCRPct = FCRPercentage[L];
    } else if (FStackMode == RT_PCB::ePadMode_ExternalStack) {
      // With an external stack each layer has its own shape, size and percentage, and they are
      // sent layer by layer from the arrays.
      Layer(PcbCall(PcbApi_SetPadShapeOnLayer, FHandle, L, FShape[L]));
      Layer(PcbCall(PcbApi_SetPadSizeOnLayer, FHandle, L, FXSize[L], FYSize[L]));
      Layer(PcbCall(PcbApi_SetCRPctOnLayer, FHandle, L, FCRPercentage[L]));
    } else if (FShape[L] == RT_PCB::eRoundedRectangular) {
      // In the other stack modes the percentages come from the top, mid and bottom fields, with
      // layer 2 addressed for the mid layers. The same three values go out again for each rounded
      // rectangular layer, and the per-layer percentages are not used.
      Layer(PcbCall(PcbApi_SetCRPctOnLayer, FHandle, cTopLayer, FTopCRPct));
      Layer(PcbCall(PcbApi_SetCRPctOnLayer, FHandle, cBottomLayer, FBottomCRPct));
      Layer(PcbCall(PcbApi_SetCRPctOnLayer, FHandle, Byte(2), FMidCRPct));
    }
  }
  return Failure.Code;
}

// Changes only the local arrays, and a layer out of range is ignored. Exchange sends sizes and
// shapes from these arrays only when the stack mode is external.
void TPcbPad::SetSizeOnLayer(Byte L, Integer XSize, Integer YSize) {
  if (L >= cPcbLegacyLayerCount) return;
  FXSize[L] = XSize;
  FYSize[L] = YSize;
}

void TPcbPad::SetShapeOnLayer(Byte L, Byte Shape) {
  if (L < cPcbLegacyLayerCount) FShape[L] = Shape;
}

void TPcbPad::SetCornerRadiusPercentageOnLayer(Byte L, Byte Percentage) {
  if (L < cPcbLegacyLayerCount) FCRPercentage[L] = Percentage;
}

// E widens the pad on each side, so a size of 60 with E = 5 becomes 70. The pad's own position is
// the centre, and Index runs from 0 to 3 as in RotatedRectangleCorners.
TPoint TPcbPad::CornerOnLayer(Byte L, size_t Index, Integer E) {
  return RotatedRectangleCorners(FX, FY, GetXSizeOnLayer(L) + 2 * E, GetYSizeOnLayer(L) + 2 * E, FRotation)[Index];
}

// Finds the two points on the long axis that lie half the shorter size in from each end, where the
// end arcs of an oblong pad are centred. Index 0 picks one end and any other value the opposite
// one.
TPoint TPcbPad::EndCentre(Byte L, size_t Index) {
  const Integer HX = GetXSizeOnLayer(L) / 2, HY = GetYSizeOnLayer(L) / 2;
  // Half sizes are compared after integer division, so 60 by 61 counts as square and both ends
  // fall on the centre.
  if (HX == HY) return {FX, FY};
  const Double Sign = Index == 0 ? -1 : 1;
  // Wide pad: for 100 by 60 without rotation, E is 50 - 30 = 20, and the ends lie at FX - 20
  // (Index 0) and FX + 20.
  if (HY < HX) {
    const Double E = HX - HY, R = DegToRad(FRotation);
    return {RoundHalfEven(FX + Sign * std::cos(R) * E), RoundHalfEven(FY + Sign * std::sin(R) * E)};
  }
  // Tall pad: the angle is measured from the Y axis. For 60 by 100 without rotation R is 90
  // degrees, so Index 0 lies at FY + 20 and Index 1 at FY - 20.
  const Double E = HY - HX, R = DegToRad(90 - FRotation);
  return {RoundHalfEven(FX + Sign * std::cos(R) * E), RoundHalfEven(FY - Sign * std::sin(R) * E)};
}

TPcbVia::TPcbVia(Integer AHandle) : TPCBObject(AHandle) { FObjectId = RT_PCB::eViaObject; }

// The via query takes the layer as a legacy byte, hence the detour through WithLegacyLayer.
Integer TPcbVia::Exchange(Byte Mode) {
  ExchangeBitFields(Mode);
  return WithLegacyLayer([&](Byte& Layer) {
    return PcbCall(PcbApi_QueryVia, Mode, FHandle, FFlags, FWordValue, Layer, FIntValue1, FByteValue, FIntValue2, FX,
                   FY, FSize, FHoleSize, FViaValue1, FViaValue2, FTestpointTop, FTestpointBottom);
  });
}

// Asks the editor directly and returns the X size only. A failure gives 0, which callers cannot
// tell from a real size of 0.
Integer TPcbVia::GetSizeOnLayer(Byte L) {
  EnsurePcbApiBound();
  Integer X = 0, Y = 0;
  return PcbCall(PcbApi_QueryPadOrViaSizeOnLayer, FHandle, L, X, Y) == 0 ? X : 0;
}

// As with the size, 0 stands for a failed call as well as for a shape numbered 0.
Byte TPcbVia::GetShapeOnLayer(Byte L) {
  EnsurePcbApiBound();
  Byte Shape = 0;
  return PcbCall(PcbApi_QueryPadOrViaShapeOnLayer, FHandle, L, Shape) == 0 ? Shape : 0;
}

// -- Texts -----------------------------------------------------------------------------------------

TPcbText::TPcbText(Integer AHandle) : TPCBObject(AHandle) {
  FObjectId = RT_PCB::eTextObject;
  FFontName.Set("Arial");
  FTrueTypeInt = 200000;  // 20 mil
}

// Three calls carry the text: the common record, the TrueType settings and the bar code settings.
// Each is made even if an earlier one failed.
Integer TPcbText::Exchange(Byte Mode) {
  ExchangeBitFields(Mode);
  TFirstFailure Failure;
  Failure << PcbCall(PcbApi_QueryText, Mode, FHandle, FFlags, FWordValue, FLayer, FIntValue1, FByteValue, FIntValue2,
                     FX, FY, FSize, FTextValue, FRotation, FMirrorValue, &FText, FWidth, FExtra2, FExtra3);
  Failure << PcbCall(PcbApi_QueryTrueTypeTextInfo, Mode, FHandle, FTrueTypeByte, &FFontName, FTrueTypeBytes[0],
                     FTrueTypeBytes[1], FTrueTypeBytes[2], FTrueTypeInt);
  TPcbShortString<255> Display;
  // The display string is fetched in each mode, writes included, and its result does not count as
  // a failure of the text. Changes to FDisplayString are not sent.
  PcbCall(PcbApi_GetDesignatorDisplayString, &Display, FHandle);
  FDisplayString = Display.Get().substr(0, 254);
  Failure << PcbCall(PcbApi_QueryBarCodeTextInfo, Mode, FHandle, FBarCode[0], FBarCode[1], FBarCode[2], FBarCode[3]);
  return Failure.Code;
}

// -- Connections, nets, classes, rules -------------------------------------------------------------

TPcbFromTo::TPcbFromTo(Integer AHandle) : TPCBObject(AHandle) {
  FObjectId = RT_PCB::eConnectionObject;
  FWordValue = 0;
}

// A connection exchanges no flags or layer, so a write leaves those fields unsent.
Integer TPcbFromTo::Exchange(Byte Mode) {
  ExchangeBitFields(Mode);
  return PcbCall(PcbApi_QueryFromTo, Mode, FHandle, FWordValue, FX, FY, FFromTo1, FX2, FY2, FFromTo2, FIntValue1);
}

TPcbNet::TPcbNet(Integer AHandle) : TPcbGroupObject(AHandle) { FObjectId = RT_PCB::eNetObject; }

Integer TPcbNet::Exchange(Byte Mode) {
  ExchangeBitFields(Mode);
  return PcbCall(PcbApi_QueryNet, Mode, FHandle, FWordValue, &FName, FByte, FInt);
}

TPCBObjectClass::TPCBObjectClass(Integer AHandle) : TPCBObject(AHandle) { FObjectId = RT_PCB::eClassObject; }

// Reads or replaces the class together with its member list. A write makes the editor's list equal
// to FMembers, so the mirror should have been read first, or the members it does not know are
// dropped from the class.
Integer TPCBObjectClass::Exchange(Byte Mode) {
  ExchangeBitFields(Mode);
  TFirstFailure Failure;
  Failure << PcbCall(PcbApi_QueryClass, Mode, FHandle, FWordValue, FByte1, FByte2, &FName);
  if (Mode == 0 || Mode == 2) {
    // The old members go first, so that names no longer in FMembers disappear. A failure to add
    // one name does not keep the rest from being added.
    Failure << PcbCall(PcbApi_RemoveAllMembersFromClass, FHandle);
    for (const AnsiString& Member : FMembers) {
      TPcbShortString<255> Name;
      Name.Set(Member);
      Failure << PcbCall(PcbApi_AddMemberToClass, FHandle, &Name);
    }
    return Failure.Code;
  }
  FMembers.clear();
  // No count is asked for; the index rises until the editor reports no further member or a call
  // fails.
  for (Integer I = 0;; ++I) {
    TPcbShortString<255> Name;
    const Integer Result = PcbCall(PcbApi_GetMemberFromClassAt, FHandle, I, &Name);
    // The normal end of the list has to be tested before Failure sees the code, or each complete
    // read would be reported as failed.
    if (Result == cPcbApiNoMember) break;
    // Tests the result of this call alone, so a failed main query does not stop the list from
    // being read. Members read before a failure stay in FMembers.
    if (Failure << Result) break;
    FMembers.push_back(Name.Get());
  }
  return Failure.Code;
}

TPcbRule::TPcbRule(Integer AHandle) : TPCBObject(AHandle) { FObjectId = RT_PCB::eRuleObject; }

Integer TPcbRule::Exchange(Byte Mode) {
  ExchangeBitFields(Mode);
  return PcbCall(PcbApi_QueryRule, Mode, FHandle, &FRule);
}

TPcbManualFromTo::TPcbManualFromTo(Integer AHandle) : TPCBObject(AHandle) {
  FObjectId = RT_PCB::eFromToObject;
  FWordValue = 0;
}

Integer TPcbManualFromTo::Exchange(Byte Mode) {
  ExchangeBitFields(Mode);
  return PcbCall(PcbApi_QueryManualFromTo, Mode, FHandle, FWordValue, &FTexts[0], &FTexts[1], &FTexts[2], FInt);
}

TPcbViolation::TPcbViolation(Integer AHandle) : TPCBObject(AHandle) { FObjectId = RT_PCB::eViolationObject; }

Integer TPcbViolation::Exchange(Byte Mode) {
  ExchangeBitFields(Mode);
  return PcbCall(PcbApi_QueryViolation, Mode, FHandle, &FTexts[0], &FTexts[1], FInts[0], FInts[1], FInts[2]);
}

TPcbComponentBody::TPcbComponentBody(Integer AHandle) : TPCBObject(AHandle) {
  FObjectId = RT_PCB::eComponentBodyObject;
}

TPcbDifferentialPair::TPcbDifferentialPair(Integer AHandle) : TPCBObject(AHandle) {
  FObjectId = RT_PCB::eDifferentialPairObject;
}

// -- Components ------------------------------------------------------------------------------------

TPcbComponent::TPcbComponent(Integer AHandle) : TPcbGroupObject(AHandle) { FObjectId = RT_PCB::eComponentObject; }

// Gathers a component from six entry points. Unlike the pad, it goes on after a failing main
// record, so a failed read can leave the mirror partly updated.
Integer TPcbComponent::Exchange(Byte Mode) {
  ExchangeBitFields(Mode);
  TFirstFailure Failure;
  Failure << PcbCall(PcbApi_QueryComponentChannelOffset, Mode, FHandle, FChannelOffset);
  Failure << PcbCall(PcbApi_QueryComponentKind, Mode, FHandle, FKind);
  // Only this query takes the layer, and it wants the legacy byte; the helper returns its result
  // so that Failure can keep it.
  Failure << WithLegacyLayer([&](Byte& Layer) {
    return PcbCall(PcbApi_QueryComponent, Mode, FHandle, FFlags, FWordValue, Layer, FByteValue, FDesignatorHandle,
                   FSecondHandle, &FFootprint, FByte1, FByte2, FX, FY, FInt1, FRotation, FLastByte);
  });
  Failure << PcbCall(PcbApi_QueryComponentEx, Mode, FHandle, FExInt1, FExByte1, FExByte2, FExInt2);
  Failure << PcbCall(PcbApi_QueryComponentSourceLinks, Mode, FHandle, &FSourceLinks[0], &FSourceLinks[1],
                     &FSourceLinks[2], &FSourceLinks[3], &FSourceLinks[4], &FSourceLinks[5], &FSourceLinks[6],
                     &FSourceLinks[7]);
  Failure << PcbCall(PcbApi_QueryDefaultPCB3DModel, Mode, FHandle, &FDefault3DModel);
  return Failure.Code;
}

// The name is the text of a separate designator object, so each call creates and reads a complete
// mirror of that object. It depends on FDesignatorHandle, which Exchange fills.
AnsiString TPcbComponent::GetName() { return GetDesignatorText(FDesignatorHandle); }

// -- Polygons, regions, split planes ---------------------------------------------------------------

TPcbPolygon::TPcbPolygon(Integer AHandle)
    : TPcbGroupObject(AHandle), FSegments(new TPcbPolySegment[cPcbSegmentCount]()) {
  FObjectId = RT_PCB::ePolyObject;
}

Integer TPcbPolygon::Exchange(Byte Mode) {
  ExchangeBitFields(Mode);
  // The segment table goes as a bare pointer without a size, so it has to stay allocated with its
  // full cPcbSegmentCount entries. The constructor zeroes them.
  return PcbCall(PcbApi_QueryPolygon, Mode, FHandle, FFlags, FWordValue, FLayer, FIntValue1, FByteValue, FByte2, FByte3,
                 FByte4, FInt1, FInt2, FTrailing1, FTrailing2, FInt3, FByte1, FInt4, FSegments.get());
}

// Shares the polygon's Exchange; only the object id differs, and it is set after the base
// constructor has stored its own.
TPcbBoardOutline::TPcbBoardOutline(Integer AHandle) : TPcbPolygon(AHandle) { FObjectId = RT_PCB::eBoardOutlineObject; }

TPCBRegion::TPCBRegion(Integer AHandle) : TPCBObject(AHandle) { FObjectId = RT_PCB::eRegionObject; }

// FValues is passed in the order 5, 4, 0, 1, 2, 3, and FByte comes ahead of the flags. Sorting the
// indices would put values into the wrong fields.
Integer TPCBRegion::Exchange(Byte Mode) {
  ExchangeBitFields(Mode);
  return PcbCall(PcbApi_QueryRegion, Mode, FHandle, FByte, FFlags, FWordValue, FLayer, FIntValue1, FByteValue,
                 FIntValue2, FValues[5], FValues[4], FValues[0], FValues[1], FValues[2], FValues[3]);
}

TPcbSplitPlane::TPcbSplitPlane(Integer AHandle)
    : TPcbGroupObject(AHandle), FSegments(new TPcbPolySegment[cPcbSegmentCount]()) {
  FObjectId = RT_PCB::eSplitPlaneObject;
}

// Differs from the polygon in its shorter record, with FTrailing ahead of FInt, but shares the
// full-size segment table passed without a length.
Integer TPcbSplitPlane::Exchange(Byte Mode) {
  ExchangeBitFields(Mode);
  return PcbCall(PcbApi_QuerySplitPlane, Mode, FHandle, FFlags, FWordValue, FLayer, FIntValue1, FByteValue, FTrailing,
                 FInt, FSegments.get());
}

// -- Dimensions and coordinates --------------------------------------------------------------------

TPcbDimension::TPcbDimension(Integer AHandle) : TPcbGroupObject(AHandle), FKind(RT_PCB::eOriginalDimension) {
  FObjectId = RT_PCB::eDimensionObject;
}

// Runs the common record, then the references, then the extended record.
Integer TPcbDimension::Exchange(Byte Mode) {
  ExchangeBitFields(Mode);
  // V aliases the values inside FBlock. They go out one by one in the first call and again as part
  // of the block in the last, which on a read can replace what the first stored.
  auto& V = FBlock.Values;
  TFirstFailure Failure;
  Failure << PcbCall(PcbApi_QueryDimension, Mode, FHandle, FFlags, FWordValue, FByteValue, FX, FY, V[0], V[1], FLayer,
                     V[2], V[3], V[4], V[5], V[6], FDimensionByte);
  // The reference table has room for cPcbMaxReferences; a larger count is cut to it.
  Failure << PcbCall(PcbApi_References_Count, Mode, FHandle, FReferenceCount);
  // The count comes from the editor and bounds the index into FReferences below, so it has to be
  // cut before the loop. A negative count becomes 0 and skips the loop.
  FReferenceCount = std::clamp(FReferenceCount, 0, cPcbMaxReferences);
  for (Integer I = 0; I < FReferenceCount; ++I) {
    auto& R = FReferences[size_t(I)];
    Failure << PcbCall(PcbApi_References_At, Mode, FHandle, I, R[0], R[1], R[2], R[3]);
  }
  Failure << PcbCall(PcbApi_QueryExtDimension, Mode, FHandle, FKind, FExt1, &FBlock, FExt3[0], FExt3[1], FExt3[2],
                     FExt3[3], FExt3[4], FExt3[5], &FText1, FExt10[0], FExt10[1], FExt10[2], &FText2, FExt14[0],
                     FExt14[1], FExt14[2], &FText3, FExt18);
  return Failure.Code;
}

TPcbCoordinate::TPcbCoordinate(Integer AHandle) : TPcbGroupObject(AHandle) { FObjectId = RT_PCB::eCoordinateObject; }

// The layer follows the coordinates here, as in the dimension record, instead of preceding them.
Integer TPcbCoordinate::Exchange(Byte Mode) {
  ExchangeBitFields(Mode);
  return PcbCall(PcbApi_QueryCoordinate, Mode, FHandle, FFlags, FWordValue, FByteValue, FX, FY, FLayer, FValues[0],
                 FValues[1], FValues[2], FValues[3], FValues[4], FValues[5]);
}

// -- Embedded objects ------------------------------------------------------------------------------

TPcbEmbedded::TPcbEmbedded(Integer AHandle) : TPCBObject(AHandle), FBuffer(new Byte[cPcbEmbeddedBufferSize]()) {
  FObjectId = RT_PCB::eEmbeddedObject;
}

// The buffer is passed without a length, so its allocation of cPcbEmbeddedBufferSize bytes is what
// the editor's call has to fit in.
Integer TPcbEmbedded::Exchange(Byte Mode) {
  ExchangeBitFields(Mode);
  return PcbCall(PcbApi_QueryEmbedded, Mode, FHandle, &FText, FBuffer.get());
}

TPcbEmbeddedBoard::TPcbEmbeddedBoard(Integer AHandle) : TPCBObject(AHandle) {
  FObjectId = RT_PCB::eEmbeddedBoardObject;
  // The exchange of this kind does not carry the layer, so the top layer set here stays until
  // something else changes FLayer.
  FLayer = TV7_Layer::FromV6(1);
}

Integer TPcbEmbeddedBoard::Exchange(Byte Mode) {
  ExchangeBitFields(Mode);
  return PcbCall(PcbApi_QueryEmbeddedBoard, Mode, FHandle, FFlags, FWordValue, FByteValue, FX, FY, &FText, FInts[0],
                 FInts[1], FInts[2], FInts[3], FValue, FMirror, FFurther);
}

// -- The factory -----------------------------------------------------------------------------------

std::unique_ptr<TPCBObject> CreatePCBObjectFromHandle(Integer AHandle) {
  EnsurePcbApiBound();
  std::unique_ptr<TPCBObject> Object;
  // Only the low seven bits select the kind: a result of 0x84 is treated as id 4.
  switch (PcbCall(PcbApi_GetObjectIdFromObjectHandle, AHandle) & 0x7F) {
    case RT_PCB::eArcObject: Object = std::make_unique<TPcbArc>(AHandle); break;
    case RT_PCB::ePadObject: Object = std::make_unique<TPcbPad>(AHandle); break;
    case RT_PCB::eViaObject: Object = std::make_unique<TPcbVia>(AHandle); break;
    case RT_PCB::eTrackObject: Object = std::make_unique<TPcbTrack>(AHandle); break;
    case RT_PCB::eTextObject: Object = std::make_unique<TPcbText>(AHandle); break;
    case RT_PCB::eFillObject: Object = std::make_unique<TPcbFill>(AHandle); break;
    case RT_PCB::eConnectionObject: Object = std::make_unique<TPcbFromTo>(AHandle); break;
    case RT_PCB::eNetObject: Object = std::make_unique<TPcbNet>(AHandle); break;
    case RT_PCB::eComponentObject: Object = std::make_unique<TPcbComponent>(AHandle); break;
    case RT_PCB::ePolyObject: Object = std::make_unique<TPcbPolygon>(AHandle); break;
    case RT_PCB::eRegionObject: Object = std::make_unique<TPCBRegion>(AHandle); break;
    case RT_PCB::eComponentBodyObject: Object = std::make_unique<TPcbComponentBody>(AHandle); break;
    case RT_PCB::eDimensionObject: Object = std::make_unique<TPcbDimension>(AHandle); break;
    case RT_PCB::eCoordinateObject: Object = std::make_unique<TPcbCoordinate>(AHandle); break;
    case RT_PCB::eClassObject: Object = std::make_unique<TPCBObjectClass>(AHandle); break;
    case RT_PCB::eRuleObject: Object = std::make_unique<TPcbRule>(AHandle); break;
    case RT_PCB::eFromToObject: Object = std::make_unique<TPcbManualFromTo>(AHandle); break;
    case RT_PCB::eDifferentialPairObject: Object = std::make_unique<TPcbDifferentialPair>(AHandle); break;
    case RT_PCB::eViolationObject: Object = std::make_unique<TPcbViolation>(AHandle); break;
    case RT_PCB::eEmbeddedObject: Object = std::make_unique<TPcbEmbedded>(AHandle); break;
    case RT_PCB::eEmbeddedBoardObject: Object = std::make_unique<TPcbEmbeddedBoard>(AHandle); break;
    case RT_PCB::eSplitPlaneObject: Object = std::make_unique<TPcbSplitPlane>(AHandle); break;
    case RT_PCB::eBoardOutlineObject: Object = std::make_unique<TPcbBoardOutline>(AHandle); break;
    // An id without a mirror class gives nil, before any exchange is tried.
    default: return {};
  }
  // An object the editor did not fill is no mirror of it.
  if (Object->Exchange(1) != 0) return {};
  // The caller owns the object, and a non-nil result has been read successfully.
  return Object;
}

// Works for any handle: the object's kind picks the class, and GetText answers for it. Handle 0
// gives an empty string without calling the editor, and so does an object that cannot be created
// or read, so an empty result does not prove that the text itself is empty.
AnsiString GetDesignatorText(Integer AHandle) {
  if (AHandle == 0) return {};
  std::unique_ptr<TPCBObject> Object = CreatePCBObjectFromHandle(AHandle);
  return Object ? Object->GetText() : AnsiString();
}

}  // namespace qw
