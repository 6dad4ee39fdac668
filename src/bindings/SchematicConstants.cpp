// The schematic editor's named constants for scripts: its enumerations, limits, lengths in internal
// units, zoom factors, texts, character, object and attribute sets, message and notification codes
// and the bus-system enumerations. Each value keeps the width the editor gives it: an enumeration's
// values are LongWords, a plain integer a Byte, Word or LongWord by its size unless the table says
// otherwise. A set is a Byte, a Word or an Integer when it is stored in up to four bytes, otherwise
// an 8-bit string of its bytes in reverse order (the last character holds its first eight elements).
// Registered before the declaration files' enumerations, so the widths given here are the ones
// scripts see.
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "bindings/HostUnits.h"
#include "script-engine/bridge/Bridge.h"

namespace qw {

namespace {

// The cast picks the Variant constructor for the argument's C++ type, and that type is the width a
// script sees. A number above 255 would lose its high bits here without an error, so the caller
// must choose W or L for larger values.
Variant B(unsigned V) { return Variant(static_cast<unsigned char>(V)); }
// Holds values up to 65535. The default end angle of 330 is registered through this helper, while
// the start angle of 30 goes through B, because 330 no longer fits in one byte.
Variant W(unsigned V) { return Variant(static_cast<unsigned short>(V)); }
// Has the same signature as B and W, so any of the three can be handed to Enum as its Kind. I, D
// and S take other argument types and do not fit that parameter.
Variant L(unsigned V) { return Variant(V); }
// Signed, unlike L. SetValue uses it for sets of three or four bytes, and a few zero-valued event
// constants use it directly so that they stay Integers instead of shrinking to a Byte.
Variant I(int V) { return Variant(V); }
Variant D(double V) { return Variant(V); }
Variant S(std::string_view V) { return Variant(V); }

// Running total of the constants handed to RegisterConstant. Add raises it, RegisterSchConstants
// resets and returns it. Both this counter and the ordinal map are plain shared state without a
// lock, so two registrations must not run at the same time.
size_t Count = 0;
// The ordinal of every enumeration value registered so far, by name, for the sets that follow.
std::map<std::string, unsigned, std::less<>> Ordinals;

// The one path by which a constant of this table reaches the script engine: Enum, Set and Chars
// all end here. A constant added by calling RegisterConstant directly would be missing from the
// returned count.
void Add(std::string_view Name, const Variant& V) {
  RegisterConstant(Name, V);
  // Counted after the registration call, so a call that throws leaves the total unchanged.
  ++Count;
}

// An enumeration: its names numbered from First, each a value of the given width.
void Enum(Variant (*Kind)(unsigned), unsigned First, std::initializer_list<const char*> Names) {
  // The position in the list is the value. Inserting or reordering a name shifts the ones after
  // it, which changes what scripts see and also which bits the later sets turn on.
  for (const char* Name : Names) {
    // The plain number is kept here because Set needs it for bit arithmetic, whatever width Kind
    // gives the script's value. If a name were listed twice, emplace would keep the first ordinal,
    // although Add would still be called for the second.
    Ordinals.emplace(Name, First);
    // The post-increment passes the current number to Kind and then moves on. With First = 1, the
    // first name gets 1 and the second gets 2.
    Add(Name, Kind(First++));
  }
}

// Turns a member name into its number. The match is exact, including upper and lower case. The
// map's transparent comparator lets find take the string_view without building a temporary string.
unsigned Ordinal(std::string_view Name) {
  auto It = Ordinals.find(Name);
  // Reached when a set names a member that is misspelled or whose Enum call has not run yet.
  // Throwing stops the registration, so a set with a missing element is not published.
  if (It == Ordinals.end()) throw std::logic_error("schematic set member not enumerated");
  return It->second;
}

// The constant of the stored bytes of a set, the first of them holding elements First to First + 7.
Variant SetValue(const std::string& Bytes) {
  // Mask is unsigned so that shifting a byte into the top eight bits is well defined. It becomes a
  // signed int only once all the bytes are combined.
  unsigned Mask = 0;
  // The number of stored bytes alone decides the kind of value a script receives, so changing a
  // set's size can change its type and not just its capacity.
  switch (Bytes.size()) {
    case 1:
      // A set of up to eight elements. The ordinals 2, 3 and 4 of cColorEditorAttributes give 4 +
      // 8 + 16 = 28.
      return B(static_cast<unsigned char>(Bytes[0]));
    case 2:
      // The low byte comes first. The casts to unsigned char matter where char is signed: a byte
      // of 0x80 would otherwise widen to a negative number and set all the higher bits. For
      // example, the bytes 0x04 and 0x01 give 0x0104, which is 260.
      return W(static_cast<unsigned char>(Bytes[0]) | static_cast<unsigned char>(Bytes[1]) << 8);
    case 3:
    case 4:
      // Byte K lands at bit 8 * K. For cGlyphComboBoxEditorAttributes the bytes are F0, 00, 03, 00
      // in hexadecimal, giving 0x000300F0, or 196848.
      for (size_t K = 0; K < Bytes.size(); ++K) Mask |= unsigned(static_cast<unsigned char>(Bytes[K])) << (8 * K);
      return I(static_cast<int>(Mask));
    default:
      // The reverse iterators put the highest byte first. The explicit length of the std::string
      // matters because such sets contain zero bytes, which a C string would take for its end.
      // cIeeeSymbols_InnerEdge, for instance, becomes four zero characters followed by 0x09.
      return S(std::string(Bytes.rbegin(), Bytes.rend()));
  }
}

// A set of enumeration values stored in Size bytes from element First.
void Set(std::string_view Name, unsigned First, size_t Size, std::initializer_list<const char*> Members) {
  // Three bytes are widened to four, so such a set is the same size as the Integer it is delivered
  // as. The extra byte is at the end and stays zero, so the positions of the members do not
  // change.
  std::string Bytes(Size == 3 ? 4 : Size, '\0');
  for (const char* M : Members) {
    // Members must lie between First and First + 8 * Size - 1. The subtraction is unsigned, so an
    // ordinal below First wraps to a huge number: 5 - 8 becomes 4294967293. The bounds check on
    // the next line then rejects it.
    const unsigned Bit = Ordinal(M) - First;
    // Bit / 8 picks the byte and Bit % 8 the place within it. Ordinal 118 with First = 8 is bit
    // 110, so byte 13, bit 6. Checked access with at throws std::out_of_range for a member outside
    // the stored bytes. Naming a member twice does no harm, since the bit is just set again.
    Bytes.at(Bit / 8) |= static_cast<char>(1u << (Bit % 8));
  }
  // First is not passed on to the script: the value holds only the bytes. A script testing
  // membership therefore has to know the set's first element, which is 0, 8 or 16 in the calls
  // below.
  Add(Name, SetValue(Bytes));
}

// A set of 8-bit characters, given as ranges of codes.
void Chars(std::string_view Name, std::initializer_list<std::pair<unsigned, unsigned>> Ranges) {
  // 32 bytes give one bit for each of the 256 possible 8-bit codes. That is more than four bytes,
  // so SetValue delivers every character set as a 32-character string.
  std::string Bytes(32, '\0');
  // Both ends of a range are included, so a single character is written as a pair of equal
  // numbers. Codes must not go above 255, because the bytes are indexed here without the bounds
  // check that Set has.
  for (auto [Low, High] : Ranges)
    for (unsigned C = Low; C <= High; ++C) Bytes[C / 8] |= static_cast<char>(1u << (C % 8));
  // The string is reversed, so the bit for code C is in the character at index 31 - C / 8. For the
  // digit with code 48, that is index 25, bit 0.
  Add(Name, SetValue(Bytes));
}

// Units, limits, lengths and drawing dimensions, window kinds, character sets, tolerances, texts,
// the object model's enumerations and the object attributes.
void UnitsDimensionsAndObjectModel() {
  // The order matters within this function only where a later Set depends on an Enum. The object
  // identifiers and object attributes enumerated at its end supply the ordinals for most of the
  // sets in EditingSetsAndMessages.
  Add("kUnidentifiedPart", S("$$$"));
  // 8192 is above 255 and below 65536, so by the size rule it is a Word.
  Add("kMaxLongChar", W(8192));
  // The numbering starts again at 0 with every Enum call, so a number means something only
  // together with its enumeration. Here eMil is 0, eMM is 1, eAutoImperial is 6 and eAutoMetric is
  // 7.
  Enum(L, 0, {"eMil", "eMM", "eIN", "eCM", "eKelvo", "eM", "eAutoImperial", "eAutoMetric"});
  Enum(L, 0, {"eImperial", "eMetric"});
  Enum(L, 0, {"eKelvoPreset", "eCoarse2", "eCoarse3", "eFine2", "eFine3", "eElectrical"});
  Enum(L, 0, {"eUpperCase", "eLowerCase", "eAnyCase"});
  Enum(L, 0, {"eTemplateUpdate_DoNothing", "eTemplateUpdate_OnlyAddNewParameters",
      "eTemplateUpdate_OverrideAllParameters"});
  Enum(L, 0, {"eDropAction_None", "eDropAction_AskOpenOrInsertText", "eDropAction_WarnBinaryAsText",
      "eDropAction_OpenInEditor", "eDropAction_OpenAsText", "eDropAction_Insert"});
  Enum(L, 0, {"lazNoZoomChange", "lazRememberLast", "lazCenter"});
  Enum(L, 0, {"eCrossRefSheetNone", "eCrossRefSheetName", "eCrossRefSheetNumber"});
  Enum(L, 0, {"eCrossRefLocationNone", "eCrossRefLocationZone", "eCrossRefLocationXY"});
  Enum(L, 0, {"eRefactorNormalSymbol_Single", "eRefactorNormalSymbol_Project", "eRefactorNormalSymbol_Workspace"});
  Enum(L, 0, {"eRefactorDeviceSymbol_Single", "eRefactorDeviceSymbol_Project"});
  Add("cCoordFractionalPartSaveExtensionName", S("_Frac"));
  Add("cCoordFractionalPartSaveExtensionNameExt", S("_Frac1"));
  Add("cMaxShortStringLength", B(254));
  // 192 is 64 + 128, the bits for ordinals 6 and 7. Read as a one-byte set over the unit
  // enumeration above, that is eAutoImperial and eAutoMetric. It is written as a number and not
  // built by Set, so it does not follow if those names are renumbered.
  Add("cAutoUnits", B(192));
  // Internal lengths run at 10000 units to the mil, as the millimetre table below shows. This base
  // unit is therefore 10 mils.
  Add("cBaseUnit", L(100000));
  Add("cInternalPrecision", W(10000));
  // The workspace limits appear twice, here as multiples of cBaseUnit and two lines further on in
  // internal units: 6500 * 100000 = 650000000 and 10 * 100000 = 1000000. Change both forms
  // together.
  Add("cMaxWorkspace", W(6500));
  Add("cMinWorkspace", B(10));
  Add("cMaxWorkspaceSize", L(650000000));
  Add("cMinWorkspaceSize", L(1000000));
  Add("CMaxTextParamLength", W(32000));
  Add("cSchInternalTolerance_Metric", W(20000));
  // One millimetre is about 39.3701 mils, or 393700.787 units at 10000 units to the mil, stored as
  // 393701. Keep the listed numbers instead of recalculating them, since rounding can move one by
  // a unit: 0.75 mm works out at 295275.59 and is stored as 295275.
  Add("c0_25MM", L(98425));
  Add("c0_50MM", L(196850));
  Add("c0_75MM", L(295275));
  Add("c1_00MM", L(393701));
  Add("c1_5MM", L(590551));
  Add("c2_0MM", L(787402));
  Add("c2_5MM", L(984252));
  Add("c3_0MM", L(1181102));
  Add("c3_5MM", L(1377953));
  Add("c4_0MM", L(1574803));
  Add("c4_5MM", L(1771654));
  Add("c5_0MM", L(1968504));
  Add("c5_5MM", L(2165354));
  Add("c6_0MM", L(2362205));
  Add("c6_5MM", L(2559055));
  Add("c7_0MM", L(2755906));
  Add("c7_5MM", L(2952756));
  Add("c8_0MM", L(3149606));
  Add("c8_5MM", L(3346457));
  Add("c9_0MM", L(3543307));
  Add("c9_5MM", L(3740157));
  Add("c10_0MM", L(3937008));
  Add("c15_0MM", L(5905512));
  Add("c20_0MM", L(7874016));
  Add("c25_0MM", L(9842520));
  Add("c30_0MM", L(11811024));
  Add("c35_0MM", L(13779528));
  Add("c40_0MM", L(15748031));
  Add("c45_0MM", L(17716535));
  Add("c50_0MM", L(19685039));
  Add("c55_0MM", L(21653543));
  Add("c60_0MM", L(23622047));
  Add("c65_0MM", L(25590551));
  Add("c70_0MM", L(27559055));
  Add("c75_0MM", L(29527559));
  Add("c80_0MM", L(31496063));
  Add("c85_0MM", L(33464567));
  Add("c90_0MM", L(35433071));
  Add("c95_0MM", L(37401575));
  Add("c100_0MM", L(39370078));
  Add("c1000_0MM", L(393700787));
  // 5000000 units are 500 mils. The two metric thresholds that follow repeat the values of
  // c100_0MM and c1000_0MM, so they stand at 100 mm and 1000 mm.
  Add("cAutoUnitThresholdImperial", L(5000000));
  Add("cAutoUnitThresholdMetric1", L(39370078));
  Add("cAutoUnitThresholdMetric2", L(393700787));
  Add("cDefaultPenWidth", L(100000));
  Add("cDisplayErrorOffset", L(100000));
  Add("cPowerObjectLineWidth", L(100000));
  // Zero is registered as a Byte while the other three offsets are LongWords, because the width
  // follows the size of each number and not the group it belongs to. The X offsets rise by 300000
  // as the Y offsets fall by 300000.
  Add("cPowerGndPowerXOffset1", B(0));
  Add("cPowerGndPowerXOffset2", L(300000));
  Add("cPowerGndPowerXOffset3", L(600000));
  Add("cPowerGndPowerXOffset4", L(900000));
  Add("cPowerGndPowerYOffset1", L(1000000));
  Add("cPowerGndPowerYOffset2", L(700000));
  Add("cPowerGndPowerYOffset3", L(400000));
  Add("cPowerGndPowerYOffset4", L(100000));
  Add("cPowerNameXOffset1", L(200000));
  Add("cPinLineWidth", L(100000));
  Add("cPinHeight", L(1000000));
  Add("cPinSymbolXOffset1", L(600000));
  Add("cPinSymbolYOffset1", L(600000));
  Add("cPinNameXOffset1", L(200000));
  Add("cPinNameYOffset1", L(200000));
  Add("cPinNumberXOffset1", L(400000));
  Add("cPinNumberXHalfOffset1", L(200000));
  Add("cPinNumberYOffset1", L(400000));
  Add("cPinNumberYHalfOffset1", L(200000));
  Add("cPortHeight", L(1000000));
  Add("cSheetEntryHeight", L(800000));
  // The constant after this one is half of it, just as cHalfDotWidth is half of cDotWidth. They
  // are separate literals, so a change to the full length has to be repeated in its half.
  Add("cPowerLength", L(1000000));
  Add("cHalfPowerLength", L(500000));
  Add("cDotWidth", L(600000));
  Add("cHalfDotWidth", L(300000));
  Add("cWaveRadius", L(400000));
  Add("cOffSheetLength", L(700000));
  Add("cOffSheetLeftLength", L(200000));
  Add("cOffSheetOffset1", L(500000));
  Add("cOffSheetNameXOffset1", L(700000));
  Add("cOffSheetNameYOffset1", L(500000));
  Add("cNoERCLength", L(400000));
  Add("cProbeLength", L(1000000));
  Add("cNoteTextOffset1", L(500000));
  Add("cNoteRectOffset1", L(1000000));
  Add("cNoteRectOffset2", L(100000));
  // Doubles, because they are fractions on the scale of the zoom factors below. Both collapse
  // limits lie between cMinZoomFactor and cMaxZoomFactor, with the full-collapse one being the
  // larger.
  Add("cNoteShowFullCollapse", D(1.5E-5));
  Add("cNoteShowHalfCollapse", D(1E-5));
  Add("cCollapsedNoteSize", L(1000000));
  Add("cCollapseNoteButtonSize", L(400000));
  Add("cCollapseNoteButtonOffset", L(100000));
  Add("cCompileMaskRectOffset1", L(1000000));
  Add("cCompileMaskRectOffset2", L(100000));
  Add("cCompileMaskShowFullCollapse", D(1.5E-5));
  Add("cCompileMaskShowHalfCollapse", D(1E-5));
  Add("cCollapsedCompileMaskSize", L(1000000));
  Add("cCollapseCompileMaskButtonSize", L(800000));
  Add("cCollapseCompileMaskButtonOffset", L(100000));
  Add("cPinBoundingRectInflate", L(200000));
  Add("cMinWireUnderlineWidth", L(500000));
  Add("cMinBusUnderlineWidth", L(700000));
  Add("cCompilationMaskedPopupString", S("Removed by Compilation Mask"));
  Add("cEmtpyContainerBoundingRectangleSize", L(500000));
  Add("cParameterSetLineWidth", L(100000));
  Add("cParameterSetLineLength", L(600000));
  Add("cParameterSetCircleRadius", L(600000));
  // Equal to cParameterSetLineLength plus cParameterSetCircleRadius: 600000 + 600000 = 1200000.
  // Changing either of those without this one breaks that relation.
  Add("cParameterSetCircleCenterOffset", L(1200000));
  Add("cParameterSetIOffsetX", L(1200000));
  Add("cParameterSetIOffsetY", L(500000));
  Add("cParameterSetTextOffetX", L(2000000));
  Add("cParameterSetParamDefaultLength", L(500000));
  // The three digits in these names separate offsets for 0, 90, 180 and 270. The values differ in
  // each case and are not mirror images of one another, so none can be worked out from another.
  Add("cParameterSetParam000XOffset", L(3200000));
  Add("cParameterSetParam090XOffset", L(400000));
  Add("cParameterSetParam090YOffset", L(2400000));
  Add("cParameterSetParam180XOffset", L(1200000));
  Add("cParameterSetParam270XOffset", L(1000000));
  Add("cParameterSetParam270YOffset", L(2200000));
  Add("cParameterSetParamYOffset", L(200000));
  Add("cParameterSetParamDeltaYOffset1", L(1200000));
  Add("cDifferentialPairWidth", L(2150000));
  Add("cDifferentialPairHeight", L(1000000));
  Add("cDifferentialPairShadowSize", L(100000));
  // The default is 100 mils and the minimum 10 mils at 10000 units to the mil. The minimum is also
  // exactly one cBaseUnit.
  Add("cDefaultSnapGridSize", L(1000000));
  Add("cMinimumSnapGridSize", L(100000));
  Add("cMinZoomFactor", D(5E-7));
  Add("cMaxZoomFactor", D(0.00064));
  Add("cPrintZoomFactor", D(0.0001));
  // Several text positions below are 500000 units less than a width in this group: 34500000
  // against 35000000, 29500000 against 30000000, 14500000 against 15000000 and 9500000 against
  // 10000000. Keep that gap in mind when changing a width.
  Add("cTitleBlockWidth", L(35000000));
  Add("cTitleBlockWidth1", L(10000000));
  Add("cTitleBlockWidth2", L(15000000));
  Add("cTitleBlockWidth3", L(30000000));
  Add("cTitleBlockHeight", L(8000000));
  Add("cTitleBlockHeight1", L(5000000));
  Add("cTitleBlockHeight2", L(2000000));
  Add("cTitleBlockHeight3", L(1000000));
  Add("cTitleBlockTextXPos_Title", L(34500000));
  Add("cTitleBlockTextXPos_Number", L(29500000));
  Add("cTitleBlockTextXPos_Revision", L(9500000));
  Add("cTitleBlockTextXPos_Size", L(34500000));
  Add("cTitleBlockTextXPos_SheetStyle", L(34000000));
  Add("cTitleBlockTextYPos_SheetStyle", L(3500000));
  Add("cTitleBlockTextXPos_Date1", L(34500000));
  Add("cTitleBlockTextXPos_Date2", L(30000000));
  Add("cTitleBlockTextXPos_SheetNbr", L(14500000));
  Add("cTitleBlockTextXPos_File1", L(34500000));
  Add("cTitleBlockTextXPos_File2", L(30000000));
  Add("cTitleBlockTextXPos_DrawnBy", L(14500000));
  Add("cTitleBlockTextYPos_TextLine1", L(2000000));
  Add("cTitleBlockTextYPos_TextLine2", L(1000000));
  Add("cAnsiTitleBlock1", L(17500000));
  Add("cAnsiTitleBlock2", L(62500000));
  Add("cAnsiTitleBlock3", L(42500000));
  Add("cAnsiTitleBlock4", L(12500000));
  Add("cAnsiTitleBlock5", L(6300000));
  Add("cAnsiTitleBlock6", L(2500000));
  Add("cAnsiTitleBlock7", L(38700000));
  Add("cAnsiTitleBlock8", L(32500000));
  Add("cAnsiTitleBlock9", L(27600000));
  Add("cAnsiTitleBlock10", L(3600000));
  Add("cAnsiTitleBlock11", L(42000000));
  Add("cAnsiTitleBlock12", L(17000000));
  Add("cAnsiTitleBlock13", L(42000000));
  Add("cAnsiTitleBlock14", L(38200000));
  Add("cAnsiTitleBlock15", L(27100000));
  Add("cAnsiTitleBlock16", L(3100000));
  Add("cOldSheetEntryGrid", B(10));
  Add("cPolylineCutterBoxHeight", L(300000));
  // The pair shows the width rule at work: 30 fits in a Byte, 330 needs a Word. Scripts get two
  // different integer types for the two angles.
  Add("cDefaultStartAngle", B(30));
  Add("cDefaultEndAngle", W(330));
  // The step equals the minimum, so the scale runs over whole multiples of 100000, from 1 to 200
  // times that amount.
  Add("cIEESymbolScale_Min", L(100000));
  Add("cIEESymbolScale_Max", L(20000000));
  Add("cIEESymbolScale_Step", L(100000));
  Add("cJumpLocationZoomRectWidth", L(20000000));
  Add("cJumpLocationZoomRectHeight", L(20000000));
  Add("cSheetSymbolBoundingRectInflate", L(2000000));
  Add("cSheetSymbolDeviceSheetRadius", L(500000));
  Add("cPinFullBoundingRectInflate", L(500000));
  Add("cPolylineBoundingRectInflate", L(1000000));
  Add("cFindReplaceRectInflate", L(5000000));
  Add("cPinIEEESymbolRectInflateBy", L(600000));
  Add("cPortWidthInflate", L(1000000));
  Add("cMinPortWidth", L(3000000));
  Add("cWindowKindSchematic", B(1));
  Add("cWindowKindSchematicLibrary", B(2));
  Add("cWindowKindTamble", B(3));
  Add("MaxLocationMarks", B(10));
  Add("EmptyString", S(""));
  Add("DefaultFileName", S("*.*"));
  // The codes are tab, space, comma, hyphen, full stop and backslash. Carriage return and line
  // feed (13 and 10) are not in the set, despite its name.
  Chars("WhiteSpace", {{9, 9}, {32, 32}, {44, 46}, {92, 92}});
  // Codes 65 to 90 are the capital letters A to Z. They fill byte 8 from bit 1, all of bytes 9 and
  // 10, and the three lowest bits of byte 11.
  Chars("UpperAlpha", {{65, 90}});
  Chars("Numbers", {{48, 57}});
  // The printable ASCII characters from space to tilde. Code 127 and everything above it are left
  // out.
  Chars("CharSet", {{32, 126}});
  // Besides the digits this admits codes 45 and 46, the minus sign and the decimal point, so it
  // covers the characters of a signed decimal number. The Numbers set above has the digits alone.
  Chars("DigitSet", {{45, 46}, {48, 57}});
  // Only the capitals A to F are included. Text with lower-case hexadecimal digits has to be
  // converted to upper case before it is tested against this set.
  Chars("HexSet", {{48, 57}, {65, 70}});
  // Plain numbers added one by one are not entered in the ordinal map, so names like these two
  // cannot be members of a Set.
  Add("cMultiPartNameByAlpha", B(0));
  Add("cMultiPartNameByNumber", B(1));
  Add("cMultiPartNameByNumSeperator", S(":"));
  Add("cLineTolerance", L(300000));
  Add("cCrossOverTolerance", L(300000));
  Add("cCrossJunctionTolerance", L(500000));
  Add("cMiniviewerTolerance", L(500000));
  Add("cSimpleLineTolerance", L(300000));
  Add("cBusEntryTolerance", L(500000));
  Add("cArcTolerance", L(200000));
  Add("cEllipticalArcTolerance", L(200000));
  Add("cZeroSizeLineSmallTolerance", L(100000));
  Add("cArcHitTestExtraTolearance", L(300000));
  Add("cOldMaxPolygonVertices", B(50));
  Add("cCharacterApproximativeWidth", L(800000));
  Add("cCharacterApproximativeHeight", L(1000000));
  Add("cCharacterWidthTolerance", L(400000));
  Add("cConnectionDrawingThreshold", B(3));
  // The text is not always the constant's name without its prefix: cParameterName_ComponentAlias
  // is "Alias", and cParameterName_ProbeDisplayName is "ProbeValueDisplay". Take the text from
  // this table instead of deriving it from the name.
  Add("cParameterName_PartType", S("PartType"));
  Add("cParameterName_Comment", S("Comment"));
  Add("cParameterName_Designator", S("Designator"));
  Add("cParameterName_ComponentAlias", S("Alias"));
  Add("cParameterName_PinDefaultNetName", S("DefaultNet"));
  Add("cParameterName_PinSelectionMemory", S("PinSelectionMemory"));
  Add("cParameterName_PinHiddenNetName", S("HiddenNetName"));
  Add("cParameterName_PinUniqueId", S("PinUniqueId"));
  Add("cParameterName_ProbeDisplayName", S("ProbeValueDisplay"));
  Add("cParameterName_HelpURL", S("HelpURL"));
  Add("cParameterName_ComponentController", S("Controller"));
  Add("cParameterName_LibraryReference", S("LibraryReference"));
  Add("cParameterName_PageSetup", S("PageSetup"));
  Add("cParameterName_InstrumentProbe", S("InstrumentProbe"));
  Add("cInstrumentProbeName", S("Instrument Probe"));
  Add("cFormula_IndirectionIndicator", S("="));
  Add("cExpressionCalculationError", S("#NAME?"));
  Add("cExpressionRecursiveError", S("#Circular Reference?"));
  Add("cExpression_CurrentFootprint", S("CurrentFootprint"));
  Add("cExpression_VariantName", S("VariantName"));
  Add("cObjectInspectorViewName", S("SchObjectInspector"));
  Add("cLibObjectInspectorViewName", S("SchLibObjectInspector"));
  Add("cTambleObjectInspectorViewName", S("TambleObjectInspector"));
  Enum(L, 0, {"eIterateFirstLevel", "eIterateFilteredLevels", "eIterateAllLevels"});
  Enum(L, 0, {"eCreate_Default", "eCreate_GlobalCopy"});
  Enum(L, 0, {"eConnectivity_ConnectionOnly", "eConnectivity_WholeNet"});
  // The object identifiers are the elements of most sets further down. The list has 61 names,
  // numbered 0 to 60, which fit in the 64 bits of an eight-byte set; more than 64 would need
  // larger sets. The first and last names are ordinary entries with the values 0 and 60, and the
  // sets below name neither of them.
  Enum(L, 0, {"eFirstObjectID", "eClipBoardContainer", "eNote", "eProbe", "eRectangle", "eLine", "eConnectionLine",
      "eBusEntry", "eArc", "eEllipticalArc", "eRoundRectangle", "eImage", "ePie", "eTextFrame", "eEllipse",
      "eJunction", "ePolygon", "ePolyline", "eWire", "eBus", "eBezier", "eLabel", "eNetLabel", "eDesignator",
      "eSchComponent", "eParameter", "eParameterSet", "eParameterList", "eSheetName", "eSheetFileName", "eSheet",
      "eSchLib", "eSymbol", "eNoERC", "eErrorMarker", "ePin", "ePort", "ePowerObject", "eSheetEntry", "eSheetSymbol",
      "eTemplate", "eTaskHolder", "eMapDefiner", "eImplementationMap", "eImplementation", "eImplementationsList",
      "eCrossSheetConnector", "eCompileMask", "eTambleComponent", "eTambleLink", "eTambleDesignator",
      "eHarnessConnector", "eHarnessEntry", "eHarnessConnectorType", "eSignalHarness", "eTamblePort",
      "eHighLevelCodeSymbol", "eHighLevelCodeEntry", "eTamblePinGroup", "eBlanket", "eLastObjectId"});
  Enum(L, 0, {"eFR_SavePrimDefaultFile", "eFR_OpenPrimDefaultFile"});
  Enum(L, 0, {"ePlacementMode_Single", "ePlacementMode_Multiple"});
  Enum(L, 0, {"eSingleObjectPlacementProcessAborted", "eWholeObjectPlacementAborted", "eObjectPlacementSuccessfull"});
  Enum(L, 0, {"eFullQuality", "eDraftQuality"});
  Enum(L, 0, {"eExitState_UserAbort", "eExitState_RolledOut", "eExitState_CtrlRolledOut", "eExitState_Success"});
  Enum(L, 0, {"eEditAction_DontCare", "eEditAction_Move", "eEditAction_Change", "eEditAction_Delete",
      "eEditAction_Select"});
  Enum(L, 0, {"eConnectionNode_IntraSheetLink", "eConnectionNode_InterSheetLink", "eConnectionNode_Hidden"});
  // These 128 names, numbered 0 to 127, are the elements of the editor-attribute sets. A new name
  // placed anywhere but at the end shifts the later ordinals, and with them the bits of those
  // sets. One added at the end would be 128, beyond the reach of cComboBoxEditorAttributes, whose
  // 15 bytes from element 8 end at 127.
  Enum(L, 0, {"eObjectAttribute_ObjectId", "eObjectAttribute_DocumentName", "eObjectAttribute_Color",
      "eObjectAttribute_TextColor", "eObjectAttribute_AreaColor", "eObjectAttribute_LocationX",
      "eObjectAttribute_LocationY", "eObjectAttribute_CornerLocationX", "eObjectAttribute_CornerLocationY",
      "eObjectAttribute_OwnerPartId", "eObjectAttribute_OwnerPartDisplayMode", "eObjectAttribute_Width",
      "eObjectAttribute_Radius", "eObjectAttribute_Solid", "eObjectAttribute_Transparent",
      "eObjectAttribute_StartAngle", "eObjectAttribute_EndAngle", "eObjectAttribute_SecondaryRadius",
      "eObjectAttribute_StringText", "eObjectAttribute_LongStringText", "eObjectAttribute_LineStyle",
      "eObjectAttribute_StartLineShape", "eObjectAttribute_EndLineShape", "eObjectAttribute_LineShapeSize",
      "eObjectAttribute_IsHidden", "eObjectAttribute_FontId", "eObjectAttribute_Orientation",
      "eObjectAttribute_HorizontalJustification", "eObjectAttribute_VerticalJustification",
      "eObjectAttribute_TextHorizontalAnchor", "eObjectAttribute_TextVerticalAnchor", "eObjectAttribute_Alignment",
      "eObjectAttribute_BorderWidth", "eObjectAttribute_LineWidth", "eObjectAttribute_JunctionSize",
      "eObjectAttribute_Locked", "eObjectAttribute_Accessible", "eObjectAttribute_Name", "eObjectAttribute_OwnerName",
      "eObjectAttribute_Description", "eObjectAttribute_ShowName", "eObjectAttribute_IsMirrored",
      "eObjectAttribute_DesignatorLocked", "eObjectAttribute_PartIdLocked", "eObjectAttribute_PinsMoveable",
      "eObjectAttribute_FileName", "eObjectAttribute_TargetFileName", "eObjectAttribute_ImageKeepAspect",
      "eObjectAttribute_ImageEmbed", "eObjectAttribute_ParametersList", "eObjectAttribute_ParameterValue",
      "eObjectAttribute_ParameterName", "eObjectAttribute_ParameterType", "eObjectAttribute_ParameterReadOnlyState",
      "eObjectAttribute_ParameterAllowLibrarySynchronize", "eObjectAttribute_ParameterAllowDatabaseSynchronize",
      "eObjectAttribute_TextAutoposition", "eObjectAttribute_PinWidth", "eObjectAttribute_PinFormalType",
      "eObjectAttribute_PinDefaultValue", "eObjectAttribute_PinDesignator", "eObjectAttribute_PinHiddenNetName",
      "eObjectAttribute_PinShowDesignator", "eObjectAttribute_PinElectrical", "eObjectAttribute_PinLength",
      "eObjectAttribute_PinIeeeSymbolInner", "eObjectAttribute_PinIeeeSymbolOuter",
      "eObjectAttribute_PinIeeeSymbolInnerEdge", "eObjectAttribute_PinIeeeSymbolOuterEdge",
      "eObjectAttribute_PinSwapId_Pin", "eObjectAttribute_PinSwapId_Part", "eObjectAttribute_PinSwapId_PartPin",
      "eObjectAttribute_PortArrowStyle", "eObjectAttribute_PortIOType", "eObjectAttribute_PowerObjectStyle",
      "eObjectAttribute_PowerObjectShowNetName", "eObjectAttribute_CrossSheetConnectorStyle",
      "eObjectAttribute_RoundRectangleCornerRadiusX", "eObjectAttribute_RoundRectangleCornerRadiusY",
      "eObjectAttribute_SchComponentLibraryName", "eObjectAttribute_SchComponentLibReference",
      "eObjectAttribute_SchComponentDesignator", "eObjectAttribute_SchComponentDisplayMode",
      "eObjectAttribute_SchComponentPartId", "eObjectAttribute_SchComponentComment",
      "eObjectAttribute_SchComponentFootprint", "eObjectAttribute_SchComponentKind",
      "eObjectAttribute_ShowHiddenFields", "eObjectAttribute_ShowHiddenPins", "eObjectAttribute_ShowDesignator",
      "eObjectAttribute_SheetFileName", "eObjectAttribute_SheetName", "eObjectAttribute_SheetEntrySide",
      "eObjectAttribute_SheetEntryDistanceFromTop", "eObjectAttribute_IeeeSymbol",
      "eObjectAttribute_SymbolScaleFactor", "eObjectAttribute_TaskHolderProcess",
      "eObjectAttribute_TaskHolderInstanceName", "eObjectAttribute_TaskHolderConfiguration",
      "eObjectAttribute_TextFrameWordWrap", "eObjectAttribute_TextFrameShowBorder",
      "eObjectAttribute_TextFrameClipToRect", "eObjectAttribute_Author", "eObjectAttribute_Collapsed",
      "eObjectAttribute_ErrorKind", "eObjectAttribute_SelectedVertex_X", "eObjectAttribute_SelectedVertex_Y",
      "eObjectAttribute_SelectedVertex2_X", "eObjectAttribute_SelectedVertex2_Y", "eObjectAttribute_UnionIndex",
      "eObjectAttribute_DatabaseTableName", "eObjectAttribute_SchComponentUseLibraryName",
      "eObjectAttribute_SchComponentUseDBTableName", "eObjectAttribute_DesignItemID",
      "eObjectAttribute_TambleComponentKind", "eobjectAttribute_PrimaryConnectionPosition",
      "eObjectAttribute_HarnessConnectorSide", "eObjectAttribute_HarnessType",
      "eObjectAttribute_HideHarnessConnectorType", "eObjectAttribute_BusTextStyle", "eObjectAttribute_ArrowKind",
      "eObjectAttribute_TamblePortType", "eObjectAttribute_TamblePortLink", "eObjectAttribute_TambleLinkMasterPort",
      "eObjectAttribute_TambleLinkSlavePort", "eObjectAttribute_CodeSymbolExportedRoutineName",
      "eObjectAttribute_CodeEntryName", "eObjectAttribute_TambleComponentInterfaceType"});
}

// Editing, pin, port, sheet and text enumerations, the cursor, harness and grid sizes, the object,
// symbol and editor-attribute sets, message and notification codes and the bus-system enumerations.
void EditingSetsAndMessages() {
  // This function must run after UnitsDimensionsAndObjectModel, since its sets look up names
  // enumerated there. The enumerations in this first part also come before the sets that use them,
  // such as the power styles and the pin symbols.
  Enum(L, 0, {"eSelectionState_None", "eSelectionState_FirstSelected", "eSelectionState_MultiSelected",
      "eSelectionState_VerticesSelected"});
  Enum(L, 0, {"eHitTest_Fail", "eHitTest_NoAction", "eHitTest_Move", "eHitTest_InPlaceEdit", "eHitTest_CopyPaste",
      "eHitTest_Resize_Any", "eHitTest_Resize_EndAngle", "eHitTest_Resize_StartAngle",
      "eHitTest_Resize_SecondaryRadius", "eHitTest_Resize_Radius", "eHitTest_Resize_CornerTopLeft",
      "eHitTest_Resize_CornerTopRight", "eHitTest_Resize_CornerBottomRight", "eHitTest_Resize_CornerBottomLeft",
      "eHitTest_Resize_SideLeft", "eHitTest_Resize_SideRight", "eHitTest_Resize_SideTop",
      "eHitTest_Resize_SideBottom", "eHitTest_Resize_Vertical", "eHitTest_Resize_Horizontal", "eHitTest_Resize_SE_NW",
      "eHitTest_Resize_SW_NE", "eHitTest_Resize_VerticalFromOrigin", "eHitTest_Resize_HorizontalFromOrigin",
      "eHitTest_Resize_HarnessConnectorPrimaryLeft", "eHitTest_Resize_HarnessConnectorPrimaryRight",
      "eHitTest_Resize_HarnessConnectorPrimaryTop", "eHitTest_Resize_HarnessConnectorPrimaryBottom"});
  Enum(L, 0, {"eParameterType_String", "eParameterType_Boolean", "eParameterType_Integer", "eParameterType_Float"});
  Enum(L, 0, {"eSheetSymbolType_Normal", "eSheetSymbolType_DeviceSheet", "eSheetSymbolType_DesignItem"});
  Enum(L, 0, {"eHighLevelCodeInterfaceMode_Combinatorial", "eHighLevelCodeInterfaceMode_MultiCycle",
      "eHighLevelCodeInterfaceMode_Wishbone"});
  Enum(L, 0, {"eHighLevelCodeDataType_SignedInteger", "eHighLevelCodeDataType_UnsignedInteger",
      "eHighLevelCodeDataType_FloatingPoint", "eHighLevelCodeDataType_Boolean"});
  Enum(L, 0, {"eHighLevelCodeScope_Unknown", "eHighLevelCodeScope_Import", "eHighLevelCodeScope_Export"});
  Enum(L, 0, {"eHighLevelCodeBusMode_ByteAddressing", "eHighLevelCodeBusMode_WordAddressing"});
  Enum(L, 0, {"eFloatingPointType_Single", "eFloatingPointType_Double"});
  // Parameter is 0, Control is 1 and Variable is 2. The set cDataHighLevelCodeEntryTypes below
  // takes the first and the last of them, which gives 1 + 4 = 5.
  Enum(L, 0, {"eHighLevelCodeEntryType_Parameter", "eHighLevelCodeEntryType_Control",
      "eHighLevelCodeEntryType_Variable"});
  Enum(L, 0, {"eWishboneDeviceType_Memory", "eWishboneDeviceType_Peripheral"});
  Enum(L, 0, {"ePrintKind_FullColor", "ePrintKind_GrayScale", "ePrintKind_Monochrome"});
  Enum(L, 0, {"eSIS_None", "eSIS_HorizontalFirst", "eSIS_VerticalFirst"});
  Enum(L, 0, {"eAutoPanOff", "eAutoPanFixedJump", "eAutoPanReCenter"});
  Enum(L, 0, {"eMainWindow", "eCurrentMDIChild"});
  Enum(L, 0, {"eCompBlock", "eCompDevice", "eCompPower", "eCompSymbol"});
  Enum(L, 0, {"eBrowserAll", "eBrowserBusEntry", "eBrowserBus", "eBrowserErrorMarker", "eBrowserImage",
      "eBrowserJunction", "eBrowserLabel", "eBrowserNetIdentifiers", "eBrowserNetLabel", "eBrowserLibRef",
      "eBrowserComponents", "eBrowserComponentParameters", "eBrowserSheetSymbolParameters", "eBrowserPortParameters",
      "eBrowserParameters", "eBrowserParameterSets", "eBrowserPinsAndParts", "eBrowserPins", "eBrowserHierarchyNets",
      "eBrowserPort", "eBrowserPowerObject", "eBrowserSheetEntry", "eBrowserSheetSymbol", "eBrowserSheetFileName",
      "eBrowserNoERC", "eBrowserTextFrame", "eBrowserWire"});
  Enum(L, 0, {"eComponentSearchScopeSpecifiedPath", "eComponentSearchScopeListedLibraries",
      "eComponentSearchScopeAllDrives"});
  Enum(L, 0, {"eCursorLeft", "eCursorRight", "eCursorTop", "eCursorBottom"});
  Enum(L, 0, {"eLargeCursor90", "eSmallCursor90", "eSmallCursor45", "eTinyCursor45"});
  Enum(L, 0, {"eImportModeAdd", "eImportModeUpdate", "eImportModeUpdateAdd"});
  Enum(L, 0, {"eDrawFull", "eDrawDraft", "eDrawHidden"});
  Enum(L, 0, {"eHorizontalCentreAlign", "eLeftAlign", "eRightAlign"});
  // The numbers combine like bits: Origin is 1, Extremity is 2 and Both is 3. The read-only states
  // further down follow the same pattern with Name, Value and NameAndValue.
  Enum(L, 0, {"ePortConnectedEnd_None", "ePortConnectedEnd_Origin", "ePortConnectedEnd_Extremity",
      "ePortConnectedEnd_Both"});
  Enum(L, 0, {"eHorizontal", "eVertical"});
  // There are 35 symbols, numbered 0 to 34, which is why the cIeeeSymbols sets below take five
  // bytes. Five bytes have room for 40 elements.
  Enum(L, 0, {"eNoSymbol", "eDot", "eRightLeftSignalFlow", "eClock", "eActiveLowInput", "eAnalogSignalIn",
      "eNotLogicConnection", "eShiftRight", "ePostPonedOutput", "eOpenCollector", "eHiz", "eHighCurrent", "ePulse",
      "eSchmitt", "eDelay", "eGroupLine", "eGroupBin", "eActiveLowOutput", "ePiSymbol", "eGreaterEqual", "eLessEqual",
      "eSigma", "eOpenCollectorPullUp", "eOpenEmitter", "eOpenEmitterPullUp", "eDigitalSignalIn", "eAnd", "eInvertor",
      "eOr", "eXor", "eShiftLeft", "eInputOutput", "eOpenCircuitOutput", "eLeftRightSignalFlow",
      "eBidirectionalSignalFlow"});
  Enum(L, 0, {"eInner", "eInnerEdge", "eOuterEdge", "eOuter"});
  // The order here is left, right, top, bottom, while the later group eLeft, eBottom, eRight, eTop
  // numbers the same directions differently. Only left is 0 in both, so a value from one must not
  // be used for the other.
  Enum(L, 0, {"eLeftSide", "eRightSide", "eTopSide", "eBottomSide"});
  Enum(L, 0, {"eArrowKind_RectAndTri", "eArrowKind_Triangle", "eArrowKind_Arrow", "eArrowKind_ArrowTail"});
  Enum(L, 0, {"eBusTextStyle_Full", "eBusTextStyle_Prefix"});
  Enum(L, 0, {"eLibEditGlobalEditScopeCurrentComponent", "eLibEditGlobalEditScopeCurrentLibrary",
      "eLibEditGlobalEditScopeAllLibraries"});
  Enum(L, 0, {"eSingleComponent", "eWholeLibrary"});
  Enum(L, 0, {"eLineAnyAngle", "eLine90Start", "eLine90End", "eLine45Start", "eLine45End", "eLineArcStart",
      "eLineArcEnd", "eAutoWire"});
  Enum(L, 0, {"eLineStyleSolid", "eLineStyleDashed", "eLineStyleDotted"});
  Enum(L, 0, {"eLineShapeNone", "eLineShapeArrow", "eLineShapeSolidArrow", "eLineShapeTail", "eLineShapeSolidTail",
      "eLineShapeCircle", "eLineShapeSquare"});
  Enum(L, 0, {"eNetlistRunActionNone", "eNetlistRunActionAnalogSimulator", "eNetlistRunActionDigitalSimulator",
      "eNetlistRunActionMixedSignalSimulator"});
  // The numbers in the names start at 1 but the values start at 0, so ePartfield1 is 0 and
  // ePartfield8 is 7. eIgnore follows with 8.
  Enum(L, 0, {"ePartfield1", "ePartfield2", "ePartfield3", "ePartfield4", "ePartfield5", "ePartfield6", "ePartfield7",
      "ePartfield8", "eIgnore"});
  Enum(L, 0, {"eElectricInput", "eElectricIO", "eElectricOutput", "eElectricOpenCollector", "eElectricPassive",
      "eElectricHiZ", "eElectricOpenEmitter", "eElectricPower"});
  // The order is that of the nine states of the IEEE 1164 standard logic type: U, X, 0, 1, Z, W,
  // L, H and the don't-care state. Forcing0 is therefore 2 and Forcing1 is 3, not 0 and 1.
  Enum(L, 0, {"eStdLogic_Unitialized", "eStdLogic_ForcingUnknown", "eStdLogic_Forcing0", "eStdLogic_Forcing1",
      "eStdLogic_HiZ", "eStdLogic_WeakUnknown", "eStdLogic_Weak0", "eStdLogic_Weak1", "eStdLogic_DontCare"});
  Enum(L, 0, {"eCreateForm", "eAddString", "eRunDialog"});
  // The last four repeat the pattern of the first four, shifted by 4. ePortLeftRight is 3, which
  // is 1 + 2, and ePortTopBottom is 7, which is 4 + 3.
  Enum(L, 0, {"ePortNone", "ePortLeft", "ePortRight", "ePortLeftRight", "ePortNoneVertical", "ePortTop",
      "ePortBottom", "ePortTopBottom"});
  Enum(L, 0, {"ePortUnspecified", "ePortOutput", "ePortInput", "ePortBidirectional"});
  // The three ground styles are 4, 5 and 6. cGroundTypeSet below is built from exactly these
  // positions.
  Enum(L, 0, {"ePowerCircle", "ePowerArrow", "ePowerBar", "ePowerWave", "ePowerGndPower", "ePowerGndSignal",
      "ePowerGndEarth"});
  Enum(L, 0, {"eCrossSheetLeft", "eCrossSheetRight"});
  Enum(L, 0, {"ePrintSingleDocument", "ePrintAllDocuments"});
  Enum(L, 0, {"ePrinterColorModeColor", "ePrinterColorModeMonochrome"});
  Enum(L, 0, {"ePrintRangeAll", "ePrintRangeSelected", "ePrintRangePages"});
  Enum(L, 0, {"eProbeMethodAllNets", "eProbeMethodProbedNetsOnly"});
  Enum(L, 0, {"eRectangleHollow", "eRectangleSolid"});
  // The value is the number of quarter turns, so multiplying it by 90 gives the angle in degrees:
  // eRotate270 is 3.
  Enum(L, 0, {"eRotate0", "eRotate90", "eRotate180", "eRotate270"});
  Enum(L, 0, {"ePlotPerSheet", "eWholeProjectSheetPerPage", "eWholeProjectPanelize"});
  Enum(L, 0, {"eMatchSelected", "eMatchedNotSelected", "eMatchAnySelection"});
  Enum(L, 0, {"eSheetStandard", "eSheetAnsi"});
  Enum(L, 0, {"eSheetReferenceZone_Default", "eSheetReferenceZone_ASME"});
  Enum(L, 0, {"eLandscape", "ePortrait"});
  // The metric sizes run from the smallest to the largest, so eSheetA4 is 0 and eSheetA0 is 4. The
  // number in the name is not the value.
  Enum(L, 0, {"eSheetA4", "eSheetA3", "eSheetA2", "eSheetA1", "eSheetA0", "eSheetA", "eSheetB", "eSheetC", "eSheetD",
      "eSheetE", "eSheetLetter", "eSheetLegal", "eSheetTabloid", "eSheetOrcadA", "eSheetOrcadB", "eSheetOrcadC",
      "eSheetOrcadD", "eSheetOrcadE"});
  Enum(L, 0, {"eLeft", "eBottom", "eRight", "eTop"});
  // With eNoSignalLayer at 0 and the top layer at 1, mid layer N has the value N + 1:
  // eMidSignalLayer1 is 2 and eMidSignalLayer14 is 15. The bottom layer follows at 16 and the
  // first power layer at 18.
  Enum(L, 0, {"eNoSignalLayer", "eTopSignalLayer", "eMidSignalLayer1", "eMidSignalLayer2", "eMidSignalLayer3",
      "eMidSignalLayer4", "eMidSignalLayer5", "eMidSignalLayer6", "eMidSignalLayer7", "eMidSignalLayer8",
      "eMidSignalLayer9", "eMidSignalLayer10", "eMidSignalLayer11", "eMidSignalLayer12", "eMidSignalLayer13",
      "eMidSignalLayer14", "eBottomSignalLayer", "eMultiSignalLayer", "ePowerLayer1", "ePowerLayer2", "ePowerLayer3",
      "ePowerLayer4"});
  Enum(L, 0, {"eZeroSize", "eSmall", "eMedium", "eLarge"});
  Enum(L, 0, {"eFindReplace_AllIdentifiers", "eFindReplace_NetIdentifiersOnly", "eFindReplace_DesignatorsOnly"});
  Enum(L, 0, {"eFindReplace_SelectedObjects", "eFindReplace_DeSelectedObjects", "eFindReplace_AllObjects"});
  Enum(L, 0, {"eFindReplace_CurrentDocument", "eFindReplace_ProjectDocuments", "eFindReplace_OpenDocuments",
      "eFindReplace_ProjectPhysicalDocuments"});
  Enum(L, 0, {"eVerticalCentreAlign", "eTopAlign", "eBottomAlign"});
  Enum(L, 0, {"eDotGrid", "eLineGrid"});
  // Nine positions in rows of three: the value is 3 times the row (bottom 0, centre 1, top 2) plus
  // the column (left 0, centre 1, right 2). eJustify_CenterRight is 3 * 1 + 2 = 5.
  Enum(L, 0, {"eJustify_BottomLeft", "eJustify_BottomCenter", "eJustify_BottomRight", "eJustify_CenterLeft",
      "eJustify_Center", "eJustify_CenterRight", "eJustify_TopLeft", "eJustify_TopCenter", "eJustify_TopRight"});
  Enum(L, 0, {"eTextHorzAnchor_None", "eTextHorzAnchor_Both", "eTextHorzAnchor_Left", "eTextHorzAnchor_Right"});
  Enum(L, 0, {"eTextVertAnchor_None", "eTextVertAnchor_Both", "eTextVertAnchor_Top", "eTextVertAnchor_Bottom"});
  Enum(L, 0, {"eReadOnly_None", "eReadOnly_Name", "eReadOnly_Value", "eReadOnly_NameAndValue"});
  Enum(L, 0, {"eHitTest_AllObjects", "eHitTest_OnlyAccessible"});
  Enum(L, 0, {"eCutterSnapToSegment", "eCutterGridSize", "eCutterFixedLength"});
  Enum(L, 0, {"eBoxNever", "eBoxAlways", "eBoxOnPolyline"});
  Enum(L, 0, {"eMarkersNever", "eMarkersAlways", "eMarkersOnPolyline"});
  Enum(L, 0, {"eSuperScript_Never", "eSuperScript_Always", "eSuperScript_Smart"});
  Add("crHandCursor", B(4));
  Add("cMaxCutterGridSizeMultiple", B(10));
  Add("cMinCutterGridSizeMultiple", B(2));
  // Registered one at a time as Bytes, whereas the names passed to Enum with L become LongWords.
  // The values match the zero-based order they are listed in.
  Add("cCompDisplayNormal", B(0));
  Add("cCompDisplayDeMorgan", B(1));
  Add("cCompDisplayIeee", B(2));
  Add("cLabelTextSuperscriptGap", L(200000));
  Add("cSheetEntryWidth", L(1500000));
  Add("cSheetEntryTextGap", L(500000));
  Add("cSheetEntryArrowThickness", L(200000));
  Add("cPortTextGap", L(1000000));
  Add("cMultichannelDrawingOffset", L(200000));
  Add("cMultichannelDrawingInstances", B(2));
  Add("cDefaultHarnessYSize", L(2000000));
  Add("cDefaultHarnessXSize", L(1600000));
  Add("cHarnessArcRadius_Max", L(1000000));
  Add("cHarnessArcRadius_Min", L(100000));
  Add("cHarnessEntryWidth", L(200000));
  Add("cHarnessEntryHeight", L(200000));
  Add("clHarnessColor", L(13213327));
  Add("clHarnessAreaColor", L(16511725));
  Add("clHarnessEntryColor", L(16444644));
  Add("clHarnessEntryTextColor", L(7354880));
  Add("clSignalHarnessColor", L(15187117));
  // At 10000 units to the mil the three imperial steps are 10, 50 and 100 mils. The three metric
  // steps below repeat c1_00MM, c2_5MM and c5_0MM, that is 1, 2.5 and 5 mm.
  Add("cDefaultSnapGridSizeMils_1", L(100000));
  Add("cDefaultSnapGridSizeMils_2", L(500000));
  Add("cDefaultSnapGridSizeMils_3", L(1000000));
  Add("cDefaultSnapGridSizeMMs_1", L(393701));
  Add("cDefaultSnapGridSizeMMs_2", L(984252));
  Add("cDefaultSnapGridSizeMMs_3", L(1968504));
  // These are 40, 30 and 40 mils, so the numbered choices are not in rising order and two are
  // equal. The metric electrical grids use the same three lengths as the metric snap grids.
  Add("cDefaultElectricalGridSizeMils_1", L(400000));
  Add("cDefaultElectricalGridSizeMils_2", L(300000));
  Add("cDefaultElectricalGridSizeMils_3", L(400000));
  Add("cDefaultElectricalGridSizeMMs_1", L(393701));
  Add("cDefaultElectricalGridSizeMMs_2", L(984252));
  Add("cDefaultElectricalGridSizeMMs_3", L(1968504));
  Add("cDefaultVisibleGridSizeMils", L(1000000));
  Add("cDefaultVisibleGridSizeMMs", L(393701));
  // The coarse imperial steps are 50, 100 and 200 mils and the fine ones 10, 20 and 50, so Coarse1
  // and Fine3 are the same length. The metric groups below do not overlap: 2.5, 5 and 10 mm
  // against 0.5, 1 and 2 mm.
  Add("cDefaultGridSizeMils_Coarse1", L(500000));
  Add("cDefaultGridSizeMils_Coarse2", L(1000000));
  Add("cDefaultGridSizeMils_Coarse3", L(2000000));
  Add("cDefaultGridSizeMils_Fine1", L(100000));
  Add("cDefaultGridSizeMils_Fine2", L(200000));
  Add("cDefaultGridSizeMils_Fine3", L(500000));
  Add("cDefaultGridSizeMMs_Coarse1", L(984252));
  Add("cDefaultGridSizeMMs_Coarse2", L(1968504));
  Add("cDefaultGridSizeMMs_Coarse3", L(3937008));
  Add("cDefaultGridSizeMMs_Fine1", L(196850));
  Add("cDefaultGridSizeMMs_Fine2", L(393701));
  Add("cDefaultGridSizeMMs_Fine3", L(787402));
  Add("cPreviousDefaultElectricalGridSize_1", L(1000000));
  Add("cPreviousDefaultElectricalGridSize_2", L(800000));
  // The three numbers belong together: the default of 4 has to stay between the minimum of 1 and
  // the maximum of 16.
  Add("cSheetNumberSpaceSizeMin", B(1));
  Add("cDefaultSheetNumberSpaceSize", B(4));
  Add("cSheetNumberSpaceSizeMax", B(16));
  Add("cApproxCharacterWidth", L(800000));
  // Ordinals 4, 5 and 6 give 16 + 32 + 64 = 112, delivered as a Byte because the size is one.
  Set("cGroundTypeSet", 0, 1, {"ePowerGndPower", "ePowerGndSignal", "ePowerGndEarth"});
  Add("CLineShapeArrowRatio", B(2));
  Set("cIeeeSymbols_InnerEdge", 0, 5, {"eNoSymbol", "eClock"});
  // Ordinals 0, 1, 4 and 17 put 0x13 in the first stored byte and 0x02 in the third. After the
  // reversal the script's string is 00 02 stored as 00 00 02 00 13, reading the characters from
  // the left in hexadecimal.
  Set("cIeeeSymbols_OuterEdge", 0, 5, {"eNoSymbol", "eDot", "eActiveLowInput", "eActiveLowOutput"});
  Set("cIeeeSymbols_Inner", 0, 5, {"eNoSymbol", "ePostPonedOutput", "eOpenCollector", "eHiz", "eHighCurrent",
      "ePulse", "eSchmitt", "eOpenCollectorPullUp", "eOpenEmitter", "eOpenEmitterPullUp", "eShiftLeft",
      "eOpenCircuitOutput"});
  Set("cIeeeSymbols_Outer", 0, 5, {"eNoSymbol", "eRightLeftSignalFlow", "eAnalogSignalIn", "eNotLogicConnection",
      "eDigitalSignalIn", "eLeftRightSignalFlow", "eBidirectionalSignalFlow"});
  Add("cIeeeSymbolScaleForPin", B(10));
  Add("cNoUnionIndex", B(0));
  // Has the same sixteen members as LibEditorInsertSet further down. The two are written out
  // separately, so a new library object that belongs in both must be added twice.
  Set("LibPrimitiveSet", 0, 8, {"eRectangle", "eLine", "eArc", "eEllipticalArc", "eRoundRectangle", "eImage", "ePie",
      "eTextFrame", "eEllipse", "ePolygon", "ePolyline", "eBezier", "eLabel", "eParameterSet", "eSymbol", "ePin"});
  // Contains none of the five members of NonSchematicPrimitiveSet. Every member of
  // SchSheetInsertSet is also in this set, so keep that relation when adding an object that can be
  // inserted.
  Set("SchPrimitiveSet", 0, 8, {"eNote", "eProbe", "eRectangle", "eLine", "eBusEntry", "eArc", "eEllipticalArc",
      "eRoundRectangle", "eImage", "ePie", "eTextFrame", "eEllipse", "eJunction", "ePolygon", "ePolyline", "eWire",
      "eBus", "eBezier", "eLabel", "eNetLabel", "eDesignator", "eSchComponent", "eParameter", "eParameterSet",
      "eSheetName", "eSheetFileName", "eNoERC", "eErrorMarker", "ePin", "ePort", "ePowerObject", "eSheetEntry",
      "eSheetSymbol", "eTaskHolder", "eCrossSheetConnector", "eCompileMask", "eHarnessConnector", "eHarnessEntry",
      "eHarnessConnectorType", "eSignalHarness", "eHighLevelCodeSymbol", "eHighLevelCodeEntry", "eBlanket"});
  Set("TamblePrimitiveSet", 0, 8, {"eNote", "eRectangle", "eLine", "eArc", "eEllipticalArc", "eRoundRectangle",
      "eImage", "ePie", "eTextFrame", "eEllipse", "ePolygon", "ePolyline", "eBezier", "eParameter", "eParameterSet",
      "eErrorMarker", "eCompileMask", "eTambleComponent", "eTambleLink", "eTambleDesignator", "eTamblePort",
      "eTamblePinGroup"});
  // All five members are also in TamblePrimitiveSet. Their ordinals 48, 49, 50 and 55 give 0x87 in
  // byte 6, and 58 gives 0x04 in byte 7.
  Set("NonSchematicPrimitiveSet", 0, 8, {"eTambleComponent", "eTambleLink", "eTambleDesignator", "eTamblePort",
      "eTamblePinGroup"});
  Set("LibEditorInsertSet", 0, 8, {"eRectangle", "eLine", "eArc", "eEllipticalArc", "eRoundRectangle", "eImage",
      "ePie", "eTextFrame", "eEllipse", "ePolygon", "ePolyline", "eBezier", "eLabel", "eParameterSet", "eSymbol",
      "ePin"});
  // Leaves out ten members of SchPrimitiveSet, among them designators, parameters, pins and sheet
  // entries. Nine of those ten are in cEditableChildren; the tenth is eTaskHolder.
  Set("SchSheetInsertSet", 0, 8, {"eNote", "eProbe", "eRectangle", "eLine", "eBusEntry", "eArc", "eEllipticalArc",
      "eRoundRectangle", "eImage", "ePie", "eTextFrame", "eEllipse", "eJunction", "ePolygon", "ePolyline", "eWire",
      "eBus", "eBezier", "eLabel", "eNetLabel", "eSchComponent", "eParameterSet", "eNoERC", "eErrorMarker", "ePort",
      "ePowerObject", "eSheetSymbol", "eCrossSheetConnector", "eCompileMask", "eHarnessConnector", "eSignalHarness",
      "eHighLevelCodeSymbol", "eBlanket"});
  // Holds all of SchPrimitiveSet plus eSheet, eSymbol and four of the five Tamble objects.
  // eTamblePinGroup is the one left out, and it also appears in cNonSelectableObjects.
  Set("SpatialObjectsSet", 0, 8, {"eNote", "eProbe", "eRectangle", "eLine", "eBusEntry", "eArc", "eEllipticalArc",
      "eRoundRectangle", "eImage", "ePie", "eTextFrame", "eEllipse", "eJunction", "ePolygon", "ePolyline", "eWire",
      "eBus", "eBezier", "eLabel", "eNetLabel", "eDesignator", "eSchComponent", "eParameter", "eParameterSet",
      "eSheetName", "eSheetFileName", "eSheet", "eSymbol", "eNoERC", "eErrorMarker", "ePin", "ePort", "ePowerObject",
      "eSheetEntry", "eSheetSymbol", "eTaskHolder", "eCrossSheetConnector", "eCompileMask", "eTambleComponent",
      "eTambleLink", "eTambleDesignator", "eHarnessConnector", "eHarnessEntry", "eHarnessConnectorType",
      "eSignalHarness", "eTamblePort", "eHighLevelCodeSymbol", "eHighLevelCodeEntry", "eBlanket"});
  // Includes every member of NetIdentifierObjectsSet and of cWireObjectsSet. An object added to
  // either of those probably needs a look here too, as nothing in the code ties the lists
  // together.
  Set("ConnectiveObjectsSet", 0, 8, {"eProbe", "eBusEntry", "eJunction", "eWire", "eBus", "eNetLabel",
      "eSchComponent", "eParameterSet", "eSheet", "eNoERC", "eErrorMarker", "ePin", "ePort", "ePowerObject",
      "eSheetEntry", "eSheetSymbol", "eCrossSheetConnector", "eHarnessConnector", "eHarnessEntry", "eSignalHarness",
      "eHighLevelCodeSymbol", "eHighLevelCodeEntry"});
  Set("NetIdentifierObjectsSet", 0, 8, {"eNetLabel", "ePort", "ePowerObject", "eSheetEntry", "eCrossSheetConnector",
      "eHighLevelCodeEntry"});
  // A narrower choice from NetIdentifierObjectsSet, without net labels, power objects and
  // cross-sheet connectors. Ordinals 36 and 38 give 0x50 in byte 4, and 57 gives 0x02 in byte 7.
  Set("SheetLinkerObjectsSet", 0, 8, {"ePort", "eSheetEntry", "eHighLevelCodeEntry"});
  Set("EntryObjectsSet", 0, 8, {"eSheetEntry", "eHarnessEntry", "eTamblePort", "eHighLevelCodeEntry"});
  Set("EntryContainerObjectSet", 0, 8, {"eSheetSymbol", "eHarnessConnector", "eHighLevelCodeSymbol"});
  // Wire and bus, 18 and 19, give 0x0C in byte 2, and the signal harness, 54, gives 0x40 in byte
  // 6. In the reversed string those are the characters at index 5 and index 1.
  Set("cWireObjectsSet", 0, 8, {"eWire", "eBus", "eSignalHarness"});
  Set("ImplementationsSet", 0, 8, {"eDesignator", "eParameter", "eParameterList", "eMapDefiner", "eImplementationMap",
      "eImplementation", "eImplementationsList"});
  Set("AdditionalObjectsSet", 0, 8, {"eHarnessConnector", "eHarnessEntry", "eHarnessConnectorType", "eSignalHarness",
      "eHighLevelCodeSymbol", "eHighLevelCodeEntry", "eTamblePinGroup", "eBlanket"});
  Set("SheetSymbolObjectsSet", 0, 8, {"eSheetSymbol", "eHighLevelCodeSymbol"});
  Set("SheetEntryObjectsSet", 0, 8, {"eSheetEntry", "eHighLevelCodeEntry"});
  // Stored from element 16, so its six bytes cover identifiers 16 to 63. eDesignator, 23, becomes
  // bit 7 of the first byte. A member numbered below 16, such as eNote, would make Set throw.
  Set("cEditableChildren", 16, 6, {"eDesignator", "eParameter", "eSheetName", "eSheetFileName", "ePin", "eSheetEntry",
      "eTambleDesignator", "eHarnessEntry", "eHarnessConnectorType", "eHighLevelCodeEntry"});
  // None of these eleven is in SchPrimitiveSet. eTamblePinGroup is the only one that is also in
  // TamblePrimitiveSet.
  Set("cNonSelectableObjects", 0, 8, {"eClipBoardContainer", "eConnectionLine", "eParameterList", "eSheet", "eSchLib",
      "eTemplate", "eMapDefiner", "eImplementationMap", "eImplementation", "eImplementationsList",
      "eTamblePinGroup"});
  Set("cDataHighLevelCodeEntryTypes", 0, 1, {"eHighLevelCodeEntryType_Parameter",
      "eHighLevelCodeEntryType_Variable"});
  // Fourteen bytes from element 8 cover attributes 8 to 119. The lowest member,
  // eObjectAttribute_Solid, is 13 and so bit 5 of the first byte; the highest,
  // eObjectAttribute_HideHarnessConnectorType, is 118 and so falls in the last byte.
  Set("cBooleanEditorAttributes", 8, 14, {"eObjectAttribute_Solid", "eObjectAttribute_IsHidden",
      "eObjectAttribute_Locked", "eObjectAttribute_Accessible", "eObjectAttribute_ShowName",
      "eObjectAttribute_IsMirrored", "eObjectAttribute_DesignatorLocked", "eObjectAttribute_PartIdLocked",
      "eObjectAttribute_PinsMoveable", "eObjectAttribute_ImageKeepAspect", "eObjectAttribute_ImageEmbed",
      "eObjectAttribute_ParameterAllowLibrarySynchronize", "eObjectAttribute_ParameterAllowDatabaseSynchronize",
      "eObjectAttribute_TextAutoposition", "eObjectAttribute_PinShowDesignator",
      "eObjectAttribute_PowerObjectShowNetName", "eObjectAttribute_ShowHiddenFields",
      "eObjectAttribute_ShowHiddenPins", "eObjectAttribute_ShowDesignator", "eObjectAttribute_TextFrameWordWrap",
      "eObjectAttribute_TextFrameShowBorder", "eObjectAttribute_TextFrameClipToRect", "eObjectAttribute_Collapsed",
      "eObjectAttribute_SchComponentUseLibraryName", "eObjectAttribute_SchComponentUseDBTableName",
      "eObjectAttribute_HideHarnessConnectorType"});
  // Starts at element 0 because eObjectAttribute_LocationX is 5, below the 8 where the boolean and
  // combo-box sets begin. The highest member is 117, within the 120 elements that fifteen bytes
  // hold.
  Set("cStringEditorAttributes", 0, 15, {"eObjectAttribute_LocationX", "eObjectAttribute_LocationY",
      "eObjectAttribute_CornerLocationX", "eObjectAttribute_CornerLocationY", "eObjectAttribute_Width",
      "eObjectAttribute_Radius", "eObjectAttribute_StartAngle", "eObjectAttribute_EndAngle",
      "eObjectAttribute_SecondaryRadius", "eObjectAttribute_StringText", "eObjectAttribute_Name",
      "eObjectAttribute_OwnerName", "eObjectAttribute_Description", "eObjectAttribute_ParameterValue",
      "eObjectAttribute_ParameterName", "eObjectAttribute_PinWidth", "eObjectAttribute_PinDefaultValue",
      "eObjectAttribute_PinDesignator", "eObjectAttribute_PinHiddenNetName", "eObjectAttribute_PinLength",
      "eObjectAttribute_RoundRectangleCornerRadiusX", "eObjectAttribute_RoundRectangleCornerRadiusY",
      "eObjectAttribute_SchComponentLibraryName", "eObjectAttribute_SchComponentLibReference",
      "eObjectAttribute_SchComponentDesignator", "eObjectAttribute_SchComponentComment",
      "eObjectAttribute_SchComponentFootprint", "eObjectAttribute_SheetName",
      "eObjectAttribute_SheetEntryDistanceFromTop", "eObjectAttribute_SymbolScaleFactor",
      "eObjectAttribute_TaskHolderInstanceName", "eObjectAttribute_SelectedVertex_X",
      "eObjectAttribute_SelectedVertex_Y", "eObjectAttribute_SelectedVertex2_X", "eObjectAttribute_SelectedVertex2_Y",
      "eObjectAttribute_HarnessType"});
  // Fifteen bytes from element 8 reach attribute 127, which is the last member,
  // eObjectAttribute_TambleComponentInterfaceType. Starting from 0 would take sixteen bytes.
  Set("cComboBoxEditorAttributes", 8, 15, {"eObjectAttribute_OwnerPartId", "eObjectAttribute_OwnerPartDisplayMode",
      "eObjectAttribute_LineStyle", "eObjectAttribute_StartLineShape", "eObjectAttribute_EndLineShape",
      "eObjectAttribute_LineShapeSize", "eObjectAttribute_Orientation", "eObjectAttribute_HorizontalJustification",
      "eObjectAttribute_VerticalJustification", "eObjectAttribute_Alignment", "eObjectAttribute_BorderWidth",
      "eObjectAttribute_LineWidth", "eObjectAttribute_JunctionSize", "eObjectAttribute_ParameterType",
      "eObjectAttribute_ParameterReadOnlyState", "eObjectAttribute_PinFormalType", "eObjectAttribute_PinElectrical",
      "eObjectAttribute_PinIeeeSymbolInner", "eObjectAttribute_PinIeeeSymbolOuter",
      "eObjectAttribute_PinIeeeSymbolInnerEdge", "eObjectAttribute_PinIeeeSymbolOuterEdge",
      "eObjectAttribute_PinSwapId_Pin", "eObjectAttribute_PinSwapId_Part", "eObjectAttribute_PinSwapId_PartPin",
      "eObjectAttribute_PortArrowStyle", "eObjectAttribute_PortIOType", "eObjectAttribute_PowerObjectStyle",
      "eObjectAttribute_CrossSheetConnectorStyle", "eObjectAttribute_SchComponentDisplayMode",
      "eObjectAttribute_SchComponentPartId", "eObjectAttribute_SchComponentKind", "eObjectAttribute_SheetEntrySide",
      "eObjectAttribute_IeeeSymbol", "eObjectAttribute_BusTextStyle", "eObjectAttribute_ArrowKind",
      "eObjectAttribute_TambleComponentInterfaceType"});
  Set("cColorEditorAttributes", 0, 1, {"eObjectAttribute_Color", "eObjectAttribute_TextColor",
      "eObjectAttribute_AreaColor"});
  // The only set here with a size of four, so scripts get it as an Integer and not a string. It
  // starts at element 16: attributes 20 to 23 become bits 4 to 7, and 32 and 33 become bits 16 and
  // 17. All six members are also in cComboBoxEditorAttributes.
  Set("cGlyphComboBoxEditorAttributes", 16, 4, {"eObjectAttribute_LineStyle", "eObjectAttribute_StartLineShape",
      "eObjectAttribute_EndLineShape", "eObjectAttribute_LineShapeSize", "eObjectAttribute_BorderWidth",
      "eObjectAttribute_LineWidth"});
  // Passing B makes these codes Bytes, unlike the enumerations above, which use L. They run from 0
  // to 14, and SCHM_CycleEnd, 11, comes before SCHM_CycleStart, 12.
  Enum(B, 0, {"SCHM_NullMessage", "SCHM_PrimitiveRegistration", "SCHM_BeginModify", "SCHM_EndModify",
      "SCHM_YieldToRobots", "SCHM_CancelModify", "SCHM_Create", "SCHM_Destroy", "SCHM_ProcessStart",
      "SCHM_ProcessEnd", "SCHM_ProcessCancel", "SCHM_CycleEnd", "SCHM_CycleStart", "SCHM_SystemInvalid",
      "SCHM_SystemValid"});
  // These three zeros use I, so they are Integers even though the size rule would make them Bytes.
  // All of them have the same value, so only the place where one is used tells them apart.
  Add("c_BroadCast", I(0));
  Add("c_NoEventData", I(0));
  Add("c_FromSystem", I(0));
  // Numbering starts at 1 here, so 0 is not one of these codes. The list runs to 21, with
  // cInteractivePlacementBegin at 5, cEditPropertyBegin at 10, cEditLocationBegin at 14 and
  // cEditTextInPlaceBegin at 18.
  Enum(B, 1, {"cInteractiveProcessBegin", "cInteractiveProcessStop", "cInteractiveProcessGoalAchieved",
      "cInteractiveProcessCanceled", "cInteractivePlacementBegin", "cInteractivePlacementPartial",
      "cInteractivePlacementSuccess", "cInteractivePlacementAborted", "cInteractivePlacementStop",
      "cEditPropertyBegin", "cEditPropertySuccess", "cEditPropertyAborted", "cEditPropertyStop", "cEditLocationBegin",
      "cEditLocationSuccess", "cEditLocationAborted", "cEditLocationStop", "cEditTextInPlaceBegin",
      "cEditTextInPlaceSuccess", "cEditTextInPlaceAborted", "cEditTextInPlaceStop"});
  Add("cDefaultDimBlendLevel", B(80));
  Add("cDefaultThickenDelay", B(60));
  Add("cDiffPairPosNetNaming", S("_P"));
  Add("cDiffPairNegNetNaming", S("_N"));
  Add("cDefaultDiffPairName", S("DIFFPAIR"));
  Add("cDiffPairParam", S("DifferentialPair"));
  Add("cDefaultDiffPair", S("DefaultDiffPair"));
  // From here on the enumerations use L again and start at 0. No Set follows them, so their
  // ordinals are recorded but not looked up.
  Enum(L, 0, {"jckLockAllAutoJunctions", "jckLockXJunctionsOnly", "jckConvertXJunctions"});
  Enum(L, 0, {"tbptUnspecified", "tbptMaster", "tbptSlave"});
  Enum(L, 0, {"tbckProcessor", "tbckArbiter", "tbckInterconnect", "tbckPeripheral", "tbckMemory", "tbckConnector",
      "tbckTerminator"});
  Enum(L, 0, {"tbpkPeripheralMaster", "tbpkPeripheralSlave", "tbpkArbiterMaster", "tbpkArbiterSlave",
      "tbpkInterconMaster", "tbpkInterconSlave", "tbpkConnectorMaster", "tbpkConnectorSlave"});
  Enum(L, 0, {"iptInterrupt", "iptReset", "iptClock"});
  Enum(L, 0, {"tbcitPin", "tbcitHarness"});
  Enum(L, 0, {"tbfpStopAtArbiter", "tbfpIgnorePeripherals"});
  Enum(L, 0, {"ietNotExported", "ietInternal", "ietExportedAsOutput", "ietExportedAsInput"});
  Enum(L, 0, {"ikLevel", "ikEdge"});
  Enum(L, 0, {"ipNegative", "ipPositive"});
  Add("cTamblePin_HarnessEntry_ParameterName", S("TAMBLE~HarnessEntry"));
}

}  // namespace

// Publishes the whole table and returns how many constants were handed to the engine. An exception
// from a set or from RegisterConstant passes through to the caller, and the constants registered
// before it are not withdrawn here.
size_t RegisterSchConstants() {
  // Reset first, so a repeated call returns the count of that run and not a running sum.
  Count = 0;
  // Has to come first: it fills the ordinal map with the object identifiers and attributes that
  // the sets in the next call look up. In the opposite order, Ordinal would throw at the first set
  // of object identifiers.
  UnitsDimensionsAndObjectModel();
  EditingSetsAndMessages();
  // The map serves only to build the sets, so its names are released once the last set is done.
  // The registered values do not depend on it.
  Ordinals.clear();
  return Count;
}

}  // namespace qw
