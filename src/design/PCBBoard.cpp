// The board mirror's exchange with the PCB editor, its layer pairs and the layer-stack walk.
#include "design/PCBBoard.h"

#include "base/Idl.h"
#include "design/PCBApi.h"

namespace qw {

using namespace RT_PCBApi;

// Copies one board's settings between the fields of TPcbBoard and the PCB editor. The constructor
// fills a fixed table of layer objects; Exchange then hands the fields by reference to the
// editor's entry points, and Mode decides whether they are read (1) or written. Layers go before
// layer pairs, because a pair's name is built from the layers' names and from the
// PreviousLayer/NextLayer chain that the stack walk follows. A failure in one block does not stop
// the next: TFirstFailure keeps the first non-zero result, which becomes the answer.
QW_CLASS_IMPL(TLayerObject, "RT_PCBBoard")
QW_CLASS_IMPL(TInternalPlane, "RT_PCBBoard")
QW_CLASS_IMPL(TPcblayerPair, "RT_PCBBoard")
QW_CLASS_IMPL(TPcbBoard, "RT_PCBBoard")

namespace {

// Both ends are inclusive. The constructor's choice of class and the copper test share this range,
// so a change here moves both.
constexpr Integer cFirstPlane = 39, cLastPlane = 54;

/// Keeps the first failing result of a sequence of calls.
struct TFirstFailure {
  // 0 means success, so a later success cannot hide an earlier failure.
  Integer Code = 0;
  void operator<<(Integer Result) {
    if (Code == 0) Code = Result;
  }
};

}  // namespace

// Looks the number up in the enumeration's name table and cuts the prefix only where it is
// present, so "eV6_TopLayer" becomes "TopLayer". A number without a name gives an empty string.
AnsiString LegacyLayerName(Integer ALayer) {
  const char* Name = idl::Enum_TV6_Layer.NameOf(ALayer);
  if (!Name) return {};
  std::string_view N(Name);
  if (N.starts_with("eV6_")) N.remove_prefix(4);
  return AnsiString(N);
}

// The gap from 33 to 38 holds the overlay, paste and solder layers, which do not count as copper.
bool IsCopperLegacyLayer(Integer ALayer) {
  return (ALayer >= 1 && ALayer <= 32) || (ALayer >= cFirstPlane && ALayer <= cLastPlane);
}

// -- Layers ----------------------------------------------------------------------------------------

TLayerObject::TLayerObject(Integer ABoardHandle, Byte ALayerNumber)
    : BoardHandle(ABoardHandle), LayerNumber(ALayerNumber) {
  // The default name is cut to 20 characters, although the field has room for 255.
  Name.Set(LegacyLayerName(ALayerNumber).substr(0, 20));
  DielectricMaterial.Set("FR-4");
}

// Shared tail of both layer Exchange methods. It does not bind the entry points itself, so it has
// to run after EnsurePcbApiBound.
Integer TLayerObject::ExchangeDielectric(Byte Mode) {
  return PcbCall(PcbApi_QueryLayerDielectric, Mode, LayerNumber, BoardHandle, &DielectricMaterial, DielectricType,
                 DielectricConstant, DielectricHeight);
}

Integer TLayerObject::Exchange(Byte Mode) {
  EnsurePcbApiBound();
  TFirstFailure Failure;
  Failure << PcbCall(PcbApi_QueryLayer, Mode, LayerNumber, BoardHandle, &Name, CopperThickness, Byte1, Byte2,
                     PreviousLayer, NextLayer, Value2);
  // Runs even when the layer query failed; Failure still reports the earlier code.
  Failure << ExchangeDielectric(Mode);
  return Failure.Code;
}

TInternalPlane::TInternalPlane(Integer ABoardHandle, Byte ALayerNumber) : TLayerObject(ABoardHandle, ALayerNumber) {
  NetName.Set("(No Net)");
}

// Replaces the base method instead of extending it: the plane query carries the same layer fields
// plus the net name, so calling the base as well would exchange them twice.
Integer TInternalPlane::Exchange(Byte Mode) {
  EnsurePcbApiBound();
  TFirstFailure Failure;
  Failure << PcbCall(PcbApi_QueryInternalPlane, Mode, LayerNumber, BoardHandle, &Name, CopperThickness, Byte1, Byte2,
                     PreviousLayer, NextLayer, Value2, &NetName);
  Failure << ExchangeDielectric(Mode);
  return Failure.Code;
}

// -- The board -------------------------------------------------------------------------------------

TPcbBoard::TPcbBoard(Integer ABoardHandle) : BoardHandle(ABoardHandle) {
  TopDielectric.Material.Set("FR-4");
  BottomDielectric.Material.Set("FR-4");
  // Slot 0 stays empty so that a legacy number is its own index. Loops over FLayers therefore
  // start at 1.
  for (Integer L = 1; L <= cPcbLegacyLayerLast; ++L)
    FLayers[size_t(L)] = L >= cFirstPlane && L <= cLastPlane ? std::make_unique<TInternalPlane>(BoardHandle, Byte(L))
                                                             : std::make_unique<TLayerObject>(BoardHandle, Byte(L));
}

// The board keeps ownership of the returned layer. Number 0, the "none" of the stack chain, gives
// nil like any number above 82.
TLayerObject* TPcbBoard::Layer(Integer ALegacyNumber) const {
  return ALegacyNumber >= 1 && ALegacyNumber <= cPcbLegacyLayerLast ? FLayers[size_t(ALegacyNumber)].get() : nullptr;
}

Integer TPcbBoard::Exchange(Byte Mode) {
  EnsurePcbApiBound();
  TFirstFailure Failure;
  // The entry point takes the 32-bit identifier while the mirror keeps a legacy byte, so the value
  // is converted before the call and back after it, on writes too.
  TV7_Layer Current = TV7_Layer::FromV6(CurrentLayer);
  Failure << PcbCall(PcbApi_QueryBoard, Mode, BoardHandle, BoardValue1, &FileName, BoardByte1, BoardValues[0],
                     BoardValues[1], BoardValues[2], BoardValues[3], BoardByte2, Current, BoardValue6);
  CurrentLayer = Byte(TV7_Layer::Implicit(Current));

  // Both bytes of the layer information go to one scratch byte that is not kept.
  for (Byte L = 1; L <= cPcbLegacyLayerLast; ++L) {
    Byte Scratch = 0;
    Failure << PcbCall(PcbApi_QueryBoardLayerInfo, Mode, BoardHandle, L, Scratch, Scratch, LayerInfo[L]);
  }
  // The call is virtual, so slots 39 to 54 use the plane query. This loop has to stay ahead of
  // ExchangeLayerPairs, which reads the names and chain links it brings in.
  for (Integer L = 1; L <= cPcbLegacyLayerLast; ++L) Failure << FLayers[size_t(L)]->Exchange(Mode);
  Failure << PcbCall(PcbApi_QueryBoardSplitPlaneMode, Mode, BoardHandle, SplitPlaneMode);

  Failure << PcbCall(PcbApi_QueryBoardGridsEx, Mode, BoardHandle, GridG0, GridG1, GridG2, GridG3, GridD1, GridD2,
                     GridD3, GridD4, GridI1, GridG4, GridD5, GridD6, GridD7, GridD8);
  // The copies are not passed to the editor and are overwritten here on writes as well, so a
  // change has to be made in GridD3 or GridD7 to last.
  GridCopy1 = GridD3;
  GridCopy2 = GridD7;

  auto& B = OutputBytes;
  // OutputBlock goes as a bare pointer without a length, so the size of the array must not shrink
  // below what the entry point uses.
  Failure << PcbCall(PcbApi_QueryBoardOutputOptions, Mode, BoardHandle, OutputValue1, OutputValue2, B[0], B[1], B[2],
                     B[3], B[4], B[5], B[6], B[7], B[8], B[9], B[10], B[11], B[12], B[13], B[14], B[15], B[16], B[17],
                     B[18], B[19], B[20], OutputBlock.data());
  for (Byte P = 1; P <= cPcbPlotLayerLast; ++P) {
    Failure << PcbCall(PcbApi_QueryBoardOutputOptionsPlotLayers, Mode, BoardHandle, P, PlotLayers[P]);
    Failure << PcbCall(PcbApi_QueryBoardOutputOptionsFlipLayers, Mode, BoardHandle, P, FlipLayers[P]);
  }

  auto& G = GerberBytes;
  auto& GV = GerberValues;
  // The arguments follow the entry point's order, not the index order: G[7] and G[8] come after
  // GV[5], and G[9] comes last.
  Failure << PcbCall(PcbApi_QueryBoardGerberOptions, Mode, BoardHandle, G[0], G[1], G[2], G[3], G[4], G[5], G[6], GV[0],
                     GV[1], GV[2], GV[3], GV[4], &GerberText, GV[5], G[7], G[8], GV[6], GV[7], G[9]);

  auto& PB = PrinterBytes;
  auto& PD = PrinterDoubles;
  Failure << PcbCall(PcbApi_QueryBoardPrinterOptions, Mode, BoardHandle, &PrinterTexts[0], &PrinterTexts[1],
                     &PrinterTexts[2], PB[0], PB[1], PB[2], PB[3], PB[4], PB[5], PrinterValues[0], PD[0], PD[1], PD[2],
                     PrinterBlock.data(), PB[6], PB[7], PD[3], PD[4], PD[5], PrinterValues[1], PrinterValues[2], PB[8],
                     PB[9], PB[10], PB[11], PB[12]);
  for (Integer Pen = 1; Pen <= cPcbPlotterPens; ++Pen)
    Failure << PcbCall(PcbApi_QueryBoardPrinterOptionsPlotterPen, Mode, BoardHandle, Pen, PlotterPens[size_t(Pen)][0],
                       PlotterPens[size_t(Pen)][1]);
  for (Byte L = 1; L <= cPcbLegacyLayerLast; ++L) {
    TCompositeLayer& C = CompositeLayers[L];
    Failure << PcbCall(PcbApi_QueryBoardPrinterOptionsCompositeLayer, Mode, BoardHandle, L, C.Value1, C.Value2, C.Byte1,
                       C.Value3);
  }

  Failure << PcbCall(PcbApi_QueryBoardAdvancedPlacerOptions, Mode, BoardHandle, &PlacerTexts[0], &PlacerTexts[1],
                     PlacerBytes[0], PlacerBytes[1], PlacerBytes[2], PlacerBytes[3]);
  Failure << PcbCall(PcbApi_QueryBoardEngineeringChangeOrderOptions, Mode, BoardHandle, ChangeOrderByte,
                     &ChangeOrderText);
  Failure << ExchangeLayerPairs(Mode);
  Failure << PcbCall(PcbApi_QueryBoardExternalDielectrics, Mode, BoardHandle, &TopDielectric.Material,
                     TopDielectric.Type, TopDielectric.Constant, TopDielectric.Height, &BottomDielectric.Material,
                     BottomDielectric.Type, BottomDielectric.Constant, BottomDielectric.Height);
  return Failure.Code;
}

// Reading rebuilds the list from the editor; any other mode sends the count and then each pair.
// Relies on Exchange having bound the entry points.
Integer TPcbBoard::ExchangeLayerPairs(Byte Mode) {
  TFirstFailure Failure;
  if (Mode == 1) {
    // Destroys the old pairs, so pointers to them do not survive a read.
    LayerPairs.clear();
    Integer Count = 0;
    // A failing count means the board has no pairs.
    if (PcbCall(PcbApi_QueryBoardLayerPairsCount, BoardHandle, Count, Byte(1)) != 0) return 0;
    for (Integer I = 0; I < Count; ++I) {
      auto Pair = std::make_unique<TPcblayerPair>();
      // Byte2 is passed before Byte1. A pair whose query fails is still added, and its failure is
      // reported at the end.
      Failure << PcbCall(PcbApi_QueryBoardLayerPairAt, Mode, BoardHandle, I, Pair->FirstLayer, Pair->SecondLayer,
                         Pair->Byte2, Pair->Byte1);
      // The name is derived here on reading and is not part of the exchange. Later changes to the
      // layers do not update it.
      Pair->Name.Set(PairName(*Pair).substr(0, 255));
      LayerPairs.push_back(std::move(Pair));
    }
    return Failure.Code;
  }
  Integer Count = Integer(LayerPairs.size());
  // The last argument gives the direction of the count call: 0 sends Count, while the 1 above
  // fetches it. It is 0 for Mode 2 as well.
  Failure << PcbCall(PcbApi_QueryBoardLayerPairsCount, BoardHandle, Count, Byte(0));
  Integer I = 0;
  for (auto& Pair : LayerPairs)
    Failure << PcbCall(PcbApi_QueryBoardLayerPairAt, Mode, BoardHandle, I++, Pair->FirstLayer, Pair->SecondLayer,
                       Pair->Byte2, Pair->Byte1);
  return Failure.Code;
}

// Puts the layer nearer the top first. With a stack of TopLayer (position 1) and BottomLayer
// (position 2), a pair stored as bottom, top compares 2 >= 1 and is swapped to "TopLayer -
// BottomLayer". On equal positions the second layer's name leads, and a layer that is not found
// contributes an empty name.
AnsiString TPcbBoard::PairName(const TPcblayerPair& APair) const {
  const TLayerObject* First = Layer(TV7_Layer::Implicit(APair.FirstLayer));
  const TLayerObject* Second = Layer(TV7_Layer::Implicit(APair.SecondLayer));
  const AnsiString FirstName = First ? First->Name.Get() : AnsiString();
  const AnsiString SecondName = Second ? Second->Name.Get() : AnsiString();
  if (GetCopperLayerPosition(First) >= GetCopperLayerPosition(Second)) return SecondName + " - " + FirstName;
  return FirstName + " - " + SecondName;
}

// Before the first read each link is 0, so a new board answers layer 1.
TLayerObject* TPcbBoard::GetFirstStackLayer() const {
  for (Integer L = 1; L <= cPcbLegacyLayerLast; ++L)
    if (FLayers[size_t(L)]->PreviousLayer == 0) return FLayers[size_t(L)].get();
  return nullptr;
}

TLayerObject* TPcbBoard::GetNextStackLayer(const TLayerObject* ALayer) const {
  if (!ALayer || ALayer->NextLayer == 0) return nullptr;
  // NextLayer is a byte and can hold up to 255; Layer turns a number above 82 into nil, which ends
  // the walk.
  return Layer(ALayer->NextLayer);
}

// Counts copper layers from the top of the chain up to and including ALayer. In the chain 1, 39,
// 32 layer 32 gets position 3. If the walk ends without meeting ALayer, the result is the number
// of copper layers it passed.
Integer TPcbBoard::GetCopperLayerPosition(const TLayerObject* ALayer) const {
  if (!ALayer || !IsCopperLegacyLayer(ALayer->LayerNumber)) return 0;
  Integer Count = 0;
  // Guards against a chain that loops: with 1 followed by 2 and 2 by 1, the walk stops on meeting
  // 1 again instead of running forever.
  std::array<bool, cPcbLegacyLayerLast + 1> Visited{};
  for (const TLayerObject* L = GetFirstStackLayer(); L && !Visited[L->LayerNumber]; L = GetNextStackLayer(L)) {
    Visited[L->LayerNumber] = true;
    if (IsCopperLegacyLayer(L->LayerNumber)) ++Count;
    if (L == ALayer) break;
  }
  return Count;
}

}  // namespace qw
