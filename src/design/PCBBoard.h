// The board mirror: a native copy of one PCB board's settings (file, grids, output, Gerber,
// printer, placer and change-order options, layer stack, layer pairs, dielectrics), read from and
// written to the PCB editor through its flat entry points.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "design/PCBObjects.h"

namespace qw {

inline constexpr Integer cPcbLegacyLayerLast = 82;
inline constexpr Integer cPcbPlotLayerLast = 109;
inline constexpr Integer cPcbPlotterPens = 8;

/// The name of a legacy layer number without the enumeration's prefix ("TopLayer", "MidLayer1",
/// ...); empty outside 0..82.
AnsiString LegacyLayerName(Integer ALayer);
/// Legacy layers 1 to 32 and 39 to 54.
bool IsCopperLegacyLayer(Integer ALayer);

/// One layer of the stack, by its legacy number.
class TLayerObject : public TObject {
  QW_CLASS(TLayerObject, TObject)
public:
  TLayerObject(Integer ABoardHandle, Byte ALayerNumber);
  virtual Integer Exchange(Byte Mode);

  Integer BoardHandle;
  Byte LayerNumber;
  TPcbShortString<255> Name;
  Integer CopperThickness = 14000;  // 1.4 mil
  TPcbShortString<255> DielectricMaterial;
  Byte DielectricType = RT_PCB::eCore;
  Double DielectricConstant = 4.8;
  Integer DielectricHeight = 126000;  // 12.6 mil
  Byte Byte1 = 0, Byte2 = 0;
  /// The chain of the stack: legacy numbers, 0 for none.
  Byte PreviousLayer = 0, NextLayer = 0;
  Word Value2 = 0;

protected:
  Integer ExchangeDielectric(Byte Mode);
};

/// One of the sixteen internal planes (legacy layers 39 to 54).
class TInternalPlane : public TLayerObject {
  QW_CLASS(TInternalPlane, TLayerObject)
public:
  TInternalPlane(Integer ABoardHandle, Byte ALayerNumber);
  Integer Exchange(Byte Mode) override;

  TPcbShortString<255> NetName;
};

class TPcblayerPair : public TObject {
  QW_CLASS(TPcblayerPair, TObject)
public:
  TPcbShortString<255> Name;
  TV7_Layer FirstLayer, SecondLayer;
  Byte Byte1 = 0, Byte2 = 0;
};

struct TPcbExternalDielectric {
  TPcbShortString<255> Material;
  Byte Type = RT_PCB::eCore;
  Double Constant = 4.8;
  Integer Height = 126000;
};

class TPcbBoard : public TObject {
  QW_CLASS(TPcbBoard, TObject)
public:
  explicit TPcbBoard(Integer ABoardHandle);

  /// Reads (1) or writes (0, 2) everything in a fixed order; the first failure, 0 for success.
  Integer Exchange(Byte Mode);

  TLayerObject* Layer(Integer ALegacyNumber) const;
  /// The first layer, in legacy order, that no layer precedes; nil when there is none.
  TLayerObject* GetFirstStackLayer() const;
  /// The layer after ALayer in the stack; nil at the end or past a number out of range.
  TLayerObject* GetNextStackLayer(const TLayerObject* ALayer) const;
  /// The copper layer's place in the stack from the top (1 up); 0 for other layers. The walk ends
  /// at the end of the chain, at a layer out of range and where the chain runs in a circle.
  Integer GetCopperLayerPosition(const TLayerObject* ALayer) const;

  Integer BoardHandle;
  // The board block.
  Integer BoardValue1 = 0;
  TPcbShortString<255> FileName;
  Byte BoardByte1 = 0;
  std::array<Integer, 4> BoardValues{};
  Byte BoardByte2 = 0;
  /// A legacy layer number.
  Byte CurrentLayer = 0;
  Integer BoardValue6 = 0;
  TPcbExternalDielectric TopDielectric, BottomDielectric;
  std::vector<std::unique_ptr<TPcblayerPair>> LayerPairs;
  std::array<Integer, cPcbLegacyLayerLast + 1> LayerInfo{};
  // Grids; the copies hold D3 and D7 after every exchange.
  Byte GridG0 = 0, GridG1 = 0, GridG2 = 0, GridG3 = 0, GridG4 = 0;
  Double GridD1 = 0, GridD2 = 0, GridCopy1 = 0, GridD3 = 0, GridD4 = 0;
  Integer GridI1 = 0;
  Double GridD5 = 0, GridD6 = 0, GridCopy2 = 0, GridD7 = 0, GridD8 = 0;
  // Output options.
  Integer OutputValue1 = 0, OutputValue2 = 0;
  std::array<Byte, 21> OutputBytes{};
  std::array<Byte, 25> OutputBlock{};
  std::array<Byte, cPcbPlotLayerLast + 1> PlotLayers{}, FlipLayers{};
  // Gerber options.
  std::array<Byte, 10> GerberBytes{};
  std::array<Integer, 8> GerberValues{};
  TPcbShortString<255> GerberText;
  // Printer options.
  std::array<TPcbShortString<255>, 3> PrinterTexts;
  std::array<Byte, 13> PrinterBytes{};
  std::array<Integer, 3> PrinterValues{};
  std::array<Double, 6> PrinterDoubles{};
  std::array<Byte, 27> PrinterBlock{};
  std::array<std::array<Integer, 2>, cPcbPlotterPens + 1> PlotterPens{};
  struct TCompositeLayer {
    Integer Value1 = 0, Value2 = 0;
    Byte Byte1 = 0;
    Integer Value3 = 0;
  };
  std::array<TCompositeLayer, cPcbLegacyLayerLast + 1> CompositeLayers{};
  // Placer and change-order options.
  std::array<TPcbShortString<255>, 2> PlacerTexts;
  std::array<Byte, 4> PlacerBytes{};
  Byte ChangeOrderByte = 0;
  TPcbShortString<255> ChangeOrderText;
  Integer SplitPlaneMode = 1;

private:
  Integer ExchangeLayerPairs(Byte Mode);
  AnsiString PairName(const TPcblayerPair& APair) const;

  std::array<std::unique_ptr<TLayerObject>, cPcbLegacyLayerLast + 1> FLayers;
};

}  // namespace qw
