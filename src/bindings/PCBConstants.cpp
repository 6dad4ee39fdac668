// The PCB editor's constants that its declaration files give no enumeration or constant for: the
// value groups the editor's interface leaves untyped, its limits, masks and message numbers, the
// layer numberings beside the declared ones (the c-numbers, the numbered layer kinds, the plot
// layers by c-number, the older numbering without its prefix) and the predefined layer sets.
// Each value keeps the width the editor gives it: Byte, Word, LongWord, Integer, Currency or an
// 8-bit string; a set is the bytes of its storage from the byte that holds its lowest member.
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "base/Currency.h"
#include "base/Idl.h"
#include "bindings/DeclaredBinding.h"
#include "bindings/HostUnits.h"
#include "script-engine/bridge/Bridge.h"

namespace qw {

namespace {

// Registers several hundred named constants with the script engine, in one pass started by
// RegisterPCBConstants. One-letter helpers fix the width of a value, and Add passes name and value
// on and counts them. Plain runs of values come from lists of names, while the layer names are
// partly derived from the declared enumerations, so those declarations must be reachable before
// the pass starts. The older layer limits are kept once in small tables and registered twice, with
// and without a prefix. The tables are built inside functions, when the file's string constants
// already exist.
Variant B(unsigned V) { return Variant(static_cast<unsigned char>(V)); }
Variant W(unsigned V) { return Variant(static_cast<unsigned short>(V)); }
Variant L(unsigned V) { return Variant(V); }
Variant I(int V) { return Variant(V); }
// The view carries its own length, so a std::string with zero bytes inside arrives whole. A
// literal passed here is measured up to its first zero byte.
Variant S(std::string_view V) { return Variant(V); }

// Shared by the helpers below and reset at the start of each pass, so a second registration does
// not add to the first.
size_t Count = 0;

// Every constant of this file passes through here. The count goes up after the registration call,
// so a name whose registration throws is not counted; it counts calls, not distinct names.
void Add(std::string_view Name, const Variant& V) {
  RegisterConstant(Name, V);
  ++Count;
}

// A group of values numbered from 0.
void Group(std::initializer_list<const char*> Names) {
  // The position in the list is the value. A name inserted in the middle shifts the ones behind
  // it, so new names belong at the end.
  unsigned N = 0;
  for (const char* Name : Names) Add(Name, B(N++));
}

// Names Prefix1Suffix .. PrefixNSuffix with the values First .. First + N - 1.
void Numbered(std::string_view Prefix, int N, std::string_view Suffix, unsigned First) {
  // For example, prefix "eV7_MidLayer", N 30, suffix "Plot" and First 3 give eV7_MidLayer1Plot = 3
  // up to eV7_MidLayer30Plot = 32. The names count from 1 whatever First is.
  for (int K = 1; K <= N; ++K) Add(std::string(Prefix) + std::to_string(K) + std::string(Suffix), B(First + K - 1));
}

// Searches the declared units in order and returns the first enumeration of that name, by
// reference to the declaration's own description.
const idl::TEnumDesc& Enum(std::string_view Name) {
  for (const bind::TDeclaredUnit* U : RT_PCB_Declared())
    for (const idl::TEnumDesc* E : U->Unit->Enums)
      if (Name == E->Name) return *E;
  // A missing enumeration stops the whole pass. Nothing here catches the exception, and constants
  // added before it stay registered.
  throw std::logic_error("PCB enumeration not declared");
}

// The values of an enumeration of the older numbering again, under their names less "V6_".
void WithoutV6Prefix(const idl::TEnumDesc& E) {
  // The value is the position in the name list, so this suits enumerations that count from 0
  // without gaps.
  for (size_t K = 0; K < E.Names.size(); ++K) {
    std::string Name = E.Names[K];
    // Cuts by position without looking at the characters, so each name must begin with "eV6_".
    Name.erase(1, 3);  // "eV6_TopLayer" -> "eTopLayer"
    Add(Name, B(static_cast<unsigned>(K)));
  }
}

// Built by count and character, because a literal of zero bytes would end at the first one and
// give an empty string.
const std::string cEmptySet(32, '\0');
const std::string cV6SignalLayers("\x01\xFF\xFF\xFF\xFE", 5);
const std::string cV6AllLayers = "\x0F" + std::string(8, '\xFF') + "\xFE";
const std::string cV6xAllLayers = "\x07" + std::string(8, '\xFF') + "\xFE";

// The limits and sets of the older numbering; registered with their "V6_" prefix and again without.
struct TNamed {
  const char* Name;
  Variant Value;
};

// Sets that fit in four bytes are numbers, counted from the start of the byte that holds the
// lowest member. The mechanical layers 57 to 72 begin in the byte for 56 to 63, so they are bits 1
// to 16: 131070. The internal planes 39 to 54 begin in the byte for 32 to 39, so they are bits 7
// to 22: 8388480. Change a limit and its set together.
std::vector<TNamed> V6Limits() {
  return {{"MinLayer", B(1)},
          {"MaxLayer", B(82)},
          {"MaxBoardLayer", B(74)},
          {"MaxRouteLayer", B(32)},
          {"kMinInternalPlane", B(39)},
          {"kMaxInternalPlane", B(54)},
          {"cMaxEditableLayer", B(74)},
          {"AllLayers", S(cV6AllLayers)},
          {"xAllLayers", S(cV6xAllLayers)},
          {"MaxMechanicalLayer", B(72)},
          {"MinMechanicalLayer", B(57)},
          {"MultiLayers", I(262145)},
          {"SignalLayers", S(cV6SignalLayers)},
          {"MechanicalLayers", I(131070)},
          {"InternalPlanes", I(8388480)},
          {"cMidLayers", I(-4)},
          {"OverlayLayers", B(6)},
          {"SolderMaskLayers", B(96)}};
}

// Each name here has a one-letter prefix, which is why the prefixed form is made by inserting
// "V6_" after the first letter, not by putting it in front.
std::vector<TNamed> V6WidthRule() {
  return {{"eIgnoreLayer", B(0)},
          {"cMinLayer_WidthRule", B(1)},
          {"cMaxLayer_WidthRule", B(32)},
          {"cMaxWarehouseLayer", B(75)},
          {"cWidthRuleLayers", S(cV6SignalLayers)}};
}

// Scripts find these constants by the exact spelling given, and their values follow from list
// order, so renaming or reordering an entry changes what scripts see.
void EditorGroups() {
  Group({"eChangeNone", "eChangeThisItem", "eChangeAllPrimitives", "eChangeAllFreePrimitives",
         "eChangeComponentDesignators", "eChangeComponentComments", "eChangeLibraryAllComponents",
         "eChangeCancelled"});
  Group({"eOverWrite", "eHide", "eShow", "eInvert", "eHighLight"});
  Group({"eDisplaySolid", "eDisplayHollow", "eDisplaySelected", "eDisplayDRC", "eDisplayFocused",
         "eDisplayMultiFocused", "eDisplayHollowDashed", "eDisplayHollowHatched"});
  Group({"eFullCopy", "eFieldCopy"});
  Group({"eDaisyChainLoad", "eDaisyChainTerminator", "eDaisyChainSource"});
  Group({"eNoneAlign", "eCentreAlign", "eLeftAlign", "eRightAlign", "eTopAlign", "eBottomAlign"});
  Group({"eComponentStyle_Unknown", "eComponentStyle_Small", "eComponentStyle_SmallSMT", "eComponentStyle_Edge",
         "eComponentStyle_DIP", "eComponentStyle_SIP", "eComponentStyle_SMSIP", "eComponentStyle_SMDIP",
         "eComponentStyle_LCC", "eComponentStyle_BGA", "eComponentStyle_PGA"});
  Group({"eNoApertureUse", "eMultiUse", "eDrawUse", "eFlashUse"});
  Group({"eViewDrawFull", "eViewDrawDraft", "eViewDrawHidden", "eViewDrawMultiple"});
  Group({"eBJT", "eCapactitor", "eConnector", "eDiode", "eIC", "eInductor", "eResistor"});
  Group({"eRoutingWidth_Default", "eRoutingWidth_Min", "eRoutingWidth_Preferred", "eRoutingWidth_Max"});
  Group({"eSRIgnoreObstacle", "eSRAvoidObstacle", "eSRWalkAroundObstacle", "eSRPushObstacle"});
  Group({"eARIgnoreObstacle", "eARWalkAroundObstacle", "eARPushObstacle", "eARHugAndPushObstacle",
         "eARStopAtFirstObstacle", "eARAutoRouteCurrentLayer", "eARAutoRouteMultiLayer"});
  Group({"ePlaceEdgeAny", "ePlaceEdge4590", "ePlaceEdge9045", "ePlaceEdge45Arc90", "ePlaceEdge90Arc45",
         "ePlaceEdge90Vert90Horz", "ePlaceEdge90Horz90Vert", "ePlaceEdge90VertArc90Horz",
         "ePlaceEdge90HorzArc90Vert"});
  Group({"eRLLayerNotUsed", "eRLRouteHorizontal", "eRLRouteVertical", "eRLRouteSingleLayer", "eRLRoute_1_OClock",
         "eRLRoute_2_OClock", "eRLRoute_4_OClock", "eRLRoute_5_OClock", "eRLRoute_45_Up", "eRLRoute_45_Down",
         "eRLRouteFanout", "eRLRouteAuto"});
  Group({"eBareBoardFabrication", "eInCircuitAssembly"});
  Group({"eSortByAXThenAY", "eSortByAXThenDY", "eSortByAYThenAX", "eSortByDYThenAX", "eSortByName"});
  Group({"eScope1", "eScope2"});
  Group({"eRuleObject_None", "eRuleObject_Wire", "eRuleObject_Pin", "eRuleObject_Smd", "eRuleObject_Via",
         "eRuleObject_Fill", "eRuleObject_Polygon", "eRuleObject_KeepOut"});
  Group({"eDXPrimitive_DisplayNormal", "eDXPrimitive_DisplayDimm", "eDXPrimitive_DisplayHighlight",
         "eDXPrimitive_DisplayTransparent", "eDXPrimitive_DisplayGrayScale", "eDXPrimitive_DisplayMonochrome",
         "eDXPrimitive_DisplayGrayScaleTransparent", "eDXPrimitive_DisplayMonochromeTRansparent",
         "eDXPrimitive_DisplayDimmTransparent", "eDXPrimitive_DisplayHighlightTransparent"});
  Group({"eLayerNameDisplay_Short", "eLayerNameDisplay_Medium", "eLayerNameDisplay_Long"});
  Group({"eShowLockedTexture_Never", "eShowLockedTexture_Always", "eShowLockedTexture_WhenHighlighting"});
  Group({"eAutoGeneratedClass_ComponentTopSide", "eAutoGeneratedClass_ComponentBottomSide",
         "eAutoGeneratedClass_ComponentInsideBoard", "eAutoGeneratedClass_ComponentOutsideBoard"});
}

void LimitsAndMessages() {
  // Some entries depend on others. AllObjects has bits 1 to 22 set, the range from FirstObjectId
  // to LastObjectId, which gives 8388606. k1Inch is 1000 times k1Mil, and kMaxCoord is 99999 times
  // k1Mil.
  const TNamed Limits[] = {
      {"cFirstRule", B(0)},
      {"cLastRule", B(58)},
      {"kMaxPadName", B(20)},
      {"MaxFreeStringLength", B(254)},
      {"TopLayerPermitted_BitMask", B(1)},
      {"BottomLayerPermitted_BitMask", B(2)},
      {"Tolerance", Variant(Currency::FromRaw(1000000))},
      {"InternalUnits", W(10000)},
      {"k1Mil", W(10000)},
      {"k1Inch", L(10000000)},
      {"kMaxCoord", L(999990000)},
      {"kMinCoord", B(0)},
      {"kDefaultArcResolution", W(5000)},
      {"FirstObjectId", B(1)},
      {"LastObjectId", B(22)},
      {"AllObjects", I(8388606)},
      {"AllPrimitives", I(7766014)},
      {"WideStringObjects", W(0x6220)},
      {"MaxLogicalTextSize", L(100000000)},
      {"Numbers", W(0x03FF)},
      {"Rotation0AllowedBitMask", B(1)},
      {"Rotation90AllowedBitMask", B(2)},
      {"Rotation180AllowedBitMask", B(8)},
      {"Rotation270AllowedBitMask", B(16)},
      {"RotationsAllAllowedBitMask", B(32)},
      {"kMaxPlotterPens", B(8)},
      {"kMaxPolySize", W(5000)},
      {"kUnidentifiedPart", S("$$$")},
      {"MaxReferenceCount", B(200)},
  };
  for (const TNamed& C : Limits) Add(C.Name, C.Value);
  Group({"PCBM_NullMessage", "PCBM_BeginModify", "PCBM_BoardRegisteration", "PCBM_EndModify", "PCBM_CancelModify",
         "PCBM_Create", "PCBM_Destroy", "PCBM_ProcessStart", "PCBM_ProcessEnd", "PCBM_ProcessCancel",
         "PCBM_YieldToRobots", "PCBM_CycleEnd", "PCBM_CycleStart", "PCBM_SystemInvalid", "PCBM_SystemValid",
         "PCBM_ViewUpdate", "PCBM_UnDoRegister", "PCBM_StoreRobotState", "PCBM_RecallRobotState"});
  const TNamed Rest[] = {
      {"c_BroadCast", I(0)},
      {"c_NoEventData", I(0)},
      {"c_FromSystem", I(0)},
      {"c_UnshelvePolygons", I(1)},
      {"cBrevka", S("Brevka")},
      {"kDiameterSymbolANSI", S("\xF8")},
      {"kDiameterSymbolUnicode", W(0x03A6)},
      {"kDegreeSymbol", S("\xB0")},
      {"kMaxStrokes", W(2000)},
  };
  for (const TNamed& C : Rest) Add(C.Name, C.Value);
  // The direction masks below use these positions as bit numbers, so this order and the masks must
  // change together.
  Group({"eDir_N", "eDir_NE", "eDir_E", "eDir_SE", "eDir_S", "eDir_SW", "eDir_W", "eDir_NW"});
  Add("cDir_NONE", S(cEmptySet));
  Add("cDir_ANY", B(255));
  // NE, SE, SW and NW are 1, 3, 5 and 7, and 2 + 8 + 32 + 128 = 0xAA. The next mask takes the even
  // positions N, E, S and W: 1 + 4 + 16 + 64 = 0x55.
  Add("cDir_Diagonal", B(0xAA));
  Add("cDir_HorVert", B(0x55));
}

// The c-numbering: no layer, the ignore value, the layers of the older numbering up to the DRC
// error layer one higher, the DRC detail layer, the other display layers two higher, the pad
// master plots and the layer families.
void CNumbers() {
  const idl::TEnumDesc& V6 = Enum("TV6_Layer");
  Add("cNoLayer", B(0));
  Add("cIgnoreLayer", B(1));
  unsigned C = 2;
  // Starts at 1 because the entry at position 0 is covered by cNoLayer above. As cIgnoreLayer
  // takes the value 1, the entry at position 1 gets 2.
  for (size_t K = 1; K < V6.Names.size(); ++K) {
    std::string Name = V6.Names[K];
    Name.replace(0, 4, "c");  // "eV6_TopLayer" -> "cTopLayer"
    // Puts one extra value in front of the highlight layer, so from there on the numbers run two
    // above the position instead of one. If no enumeration entry had this name, cDRCDetailLayer
    // would not be registered and the shift would not happen.
    if (Name == "cHighlightLayer") Add("cDRCDetailLayer", B(C++));
    Add(Name, B(C++));
  }
  // These continue from wherever the loop stopped, so their values move if the enumeration grows.
  for (const char* Name : {"cTopPadMasterPlot", "cBottomPadMasterPlot", "cV7_MidLayers", "cAllLayers",
                           "cSignalLayers", "cInternalPlaneLayers", "cElectricalLayers", "cMechanicalLayers"})
    Add(Name, B(C++));
}

void LayerKindSets() {
  // The combined flags hold the family in the high byte: 257 is 1 x 256 + 1, and 1024 is 4 x 256.
  // Small sets are counted from their own first byte, so two of them cannot simply be combined.
  // V7_InvertedLayers is 16 + 256 x (12 + 3) = 3856: the planes in the low byte, the solder and
  // paste mask bits one byte higher.
  const TNamed Sets[] = {
      {"MISC_LAYER_FAMILY", B(0)},
      {"ELECTRICAL_LAYER_FAMILY", B(1)},
      {"MECHANICAL_LAYER_FAMILY", B(4)},
      {"STANDARD_LAYER_FLAGS", B(0)},
      {"EXTENDED_LAYER_FLAGS", B(1)},
      {"SIGNAL_LAYER_FLAGS", W(257)},
      {"MID_LAYER_FLAGS", W(258)},
      {"INTERNAL_PLANE_LAYER_FLAGS", W(260)},
      {"MECHANICAL_LAYER_FLAGS", W(1024)},
      {"MAX_SIGNAL_LAYER_HRW", B(32)},
      {"MAX_INTERNAL_PLANE_LAYER_HRW", B(16)},
      {"V7_FullLayerSet", I(134217727)},
      {"V7_AllLayers", I(131070)},
      {"V7_SignalLayers", B(14)},
      {"V7_NonEditableLayers", W(1279)},
      {"V7_EditableLayers", I(65534)},
      {"V7_InternalPlanes", B(16)},
      {"V7_InternalPlaneLayers", B(16)},
      {"V7_ElectricalLayers", B(30)},
      {"V7_MechanicalLayers", B(32)},
      {"V7_MultiLayer", B(128)},
      {"V7_OverlayLayers", B(192)},
      {"V7_SilkscreenLayers", B(192)},
      {"V7_SolderMaskLayers", B(12)},
      {"V7_PasteMaskLayers", B(3)},
      {"V7_MultiLayers", B(160)},
      {"V7_cWidthRuleLayers", B(14)},
      {"V7_PadstackLayers", B(14)},
      {"V7_MidLayers", B(4)},
      {"V7_InvertedLayers", W(3856)},
      {"V7_MiscLayers", I(134217665)},
      {"V7_PolygonLayers", I(65518)},
      {"cAlwaysVisibleLayers", B(10)},
      {"V7_NotActiveIn3D", W(62240)},
      {"V7_ActiveIn3D", I(68830)},
  };
  for (const TNamed& C : Sets) Add(C.Name, C.Value);
}

void PlotLayersByCNumber() {
  Add("eV7_NullPlot", B(0));
  Add("eV7_TopLayerPlot", B(2));
  Numbered("eV7_MidLayer", 30, "Plot", 3);
  // Follows on from the mid layers, which end at 32. The seven names take 33 to 39, so the
  // internal planes can start at 40; another name here would collide with them.
  unsigned C = 33;
  for (const char* Name : {"eV7_BottomLayerPlot", "eV7_TopOverlayPlot", "eV7_BottomOverlayPlot", "eV7_TopPastePlot",
                           "eV7_BottomPastePlot", "eV7_TopSolderPlot", "eV7_BottomSolderPlot"})
    Add(Name, B(C++));
  Numbered("eV7_InternalPlane", 16, "Plot", 40);
  Add("eV7_DrillGuide_SpecialPlot", B(56));
  Add("eV7_KeepOutLayerPlot", B(57));
  Numbered("eV7_Mechanical", 16, "Plot", 58);
  Add("eV7_DrillDrawing_SpecialPlot", B(74));
}

}  // namespace

// Returns how many constants this pass added. Initialize_RT_PCB_imp calls it after the declared
// constants and before the properties.
size_t RegisterPCBConstants() {
  Count = 0;
  EditorGroups();
  LimitsAndMessages();
  // The layers.
  Add("eV6_IgnoreLayer", B(0));
  // eIgnoreLayer is left out because its prefixed name was just added by hand. The comparison goes
  // through string_view to compare text, not pointer addresses.
  for (const TNamed& C : V6WidthRule())
    if (std::string_view(C.Name) != "eIgnoreLayer") Add(std::string(C.Name).insert(1, "V6_"), C.Value);
  for (const TNamed& C : V6Limits()) Add(std::string("V6_") + C.Name, C.Value);
  CNumbers();
  Numbered("eV7_MidLayer", 30, "", 3);
  Numbered("eV7_Mechanical", 16, "", 58);
  Numbered("eV7_InternalPlane", 16, "", 40);
  LayerKindSets();
  // Second use of the same two tables, now under their plain names, including the eIgnoreLayer
  // skipped above.
  for (const TNamed& C : V6Limits()) Add(C.Name, C.Value);
  for (const TNamed& C : V6WidthRule()) Add(C.Name, C.Value);
  WithoutV6Prefix(Enum("TV6_Layer"));
  WithoutV6Prefix(Enum("TV6_PlotLayer"));
  PlotLayersByCNumber();
  Add("cSpecctraIF_ServerName", S("SpecctraIF"));
  return Count;
}

}  // namespace qw
