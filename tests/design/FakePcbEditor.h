// A PCB editor module made in process for tests: it exports the 278 entry points by name (or all
// but the ones a test leaves out), journals every call of the ones the module calls, and answers
// from a small board and a table of objects. Entry points without behaviour of their own answer 0.
#pragma once

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "base/Modules.h"
#include "design/PCBApi.h"
#include "design/PCBObjects.h"

namespace qw {

// The entry points the module calls.
#define QW_PCB_CALLED_ENTRIES(X)                    \
  X(PcbApi_AddMemberToClass)                        \
  X(PcbApi_GetBoardHandleFromFullFileName)          \
  X(PcbApi_GetDesignatorDisplayString)              \
  X(PcbApi_GetMemberFromClassAt)                    \
  X(PcbApi_GetObjectBitField2)                      \
  X(PcbApi_GetObjectBitField3)                      \
  X(PcbApi_GetObjectIdFromObjectHandle)             \
  X(PcbApi_QueryArc)                                \
  X(PcbApi_QueryBarCodeTextInfo)                    \
  X(PcbApi_QueryBoard)                              \
  X(PcbApi_QueryBoardAdvancedPlacerOptions)         \
  X(PcbApi_QueryBoardEngineeringChangeOrderOptions) \
  X(PcbApi_QueryBoardExternalDielectrics)           \
  X(PcbApi_QueryBoardGerberOptions)                 \
  X(PcbApi_QueryBoardGridsEx)                       \
  X(PcbApi_QueryBoardLayerInfo)                     \
  X(PcbApi_QueryBoardLayerPairAt)                   \
  X(PcbApi_QueryBoardLayerPairsCount)               \
  X(PcbApi_QueryBoardOutputOptions)                 \
  X(PcbApi_QueryBoardOutputOptionsFlipLayers)       \
  X(PcbApi_QueryBoardOutputOptionsPlotLayers)       \
  X(PcbApi_QueryBoardPrinterOptions)                \
  X(PcbApi_QueryBoardPrinterOptionsCompositeLayer)  \
  X(PcbApi_QueryBoardPrinterOptionsPlotterPen)      \
  X(PcbApi_QueryBoardSplitPlaneMode)                \
  X(PcbApi_QueryClass)                              \
  X(PcbApi_QueryComponent)                          \
  X(PcbApi_QueryComponentChannelOffset)             \
  X(PcbApi_QueryComponentEx)                        \
  X(PcbApi_QueryComponentKind)                      \
  X(PcbApi_QueryComponentSourceLinks)               \
  X(PcbApi_QueryCoordinate)                         \
  X(PcbApi_QueryDefaultPCB3DModel)                  \
  X(PcbApi_QueryDimension)                          \
  X(PcbApi_QueryEmbedded)                           \
  X(PcbApi_QueryEmbeddedBoard)                      \
  X(PcbApi_QueryExtDimension)                       \
  X(PcbApi_QueryFill)                               \
  X(PcbApi_QueryFromTo)                             \
  X(PcbApi_QueryInternalPlane)                      \
  X(PcbApi_QueryLayer)                              \
  X(PcbApi_QueryLayerDielectric)                    \
  X(PcbApi_QueryManualFromTo)                       \
  X(PcbApi_QueryNet)                                \
  X(PcbApi_QueryObjectBoundingRectangle)            \
  X(PcbApi_QueryObjectGraphicallyInvalidate)        \
  X(PcbApi_QueryObjectImport_FromUser)              \
  X(PcbApi_QueryPad)                                \
  X(PcbApi_QueryPadCRPercentageOnLayer)             \
  X(PcbApi_QueryPadCornerRadiusOnLayer)             \
  X(PcbApi_QueryPadOrViaShapeOnLayer)               \
  X(PcbApi_QueryPadOrViaSizeOnLayer)                \
  X(PcbApi_QueryPadStackMode)                       \
  X(PcbApi_QueryPolygon)                            \
  X(PcbApi_QueryPrimitive)                          \
  X(PcbApi_QueryRegion)                             \
  X(PcbApi_QueryRule)                               \
  X(PcbApi_QuerySplitPlane)                         \
  X(PcbApi_QueryText)                               \
  X(PcbApi_QueryTrack)                              \
  X(PcbApi_QueryTrueTypeTextInfo)                   \
  X(PcbApi_QueryVia)                                \
  X(PcbApi_QueryViolation)                          \
  X(PcbApi_References_At)                           \
  X(PcbApi_References_Count)                        \
  X(PcbApi_RemoveAllMembersFromClass)               \
  X(PcbApi_SetCRPctOnLayer)                         \
  X(PcbApi_SetPadShapeOnLayer)                      \
  X(PcbApi_SetPadSizeOnLayer)

struct TFakePcbObject {
  Integer Kind = 0;
  Word Flags = 0, WordValue = 0;
  Byte BitField2 = 0;
  Word BitField3 = 0;
  TV7_Layer Layer{};
  Integer X = 0, Y = 0, X2 = 0, Y2 = 0, Width = 0, Size = 0;
  AnsiString Text{}, Name{};
  /// The length byte the editor writes with Text (0: the text's own length).
  Byte TextLength = 0;
  std::vector<AnsiString> Members{};
  Integer ReferenceCount = 0;
  Integer DesignatorHandle = 0;
  /// What the object's main query, and its text queries, answer.
  Integer Result = 0, TrueTypeResult = 0, BarCodeResult = 0;
  std::map<Byte, std::pair<Integer, Integer>> SizeOnLayer{};
};

struct TFakePcbLayer {
  AnsiString Name;
  Byte Previous = 0, Next = 0;
};

class TFakePcbEditor {
public:
  /// Registers the module with every entry point but the missing ones and loads it, as the host
  /// does; the module's entry points are bound from it at once.
  explicit TFakePcbEditor(std::set<std::string> AMissing = {});
  ~TFakePcbEditor();
  TFakePcbEditor(const TFakePcbEditor&) = delete;
  TFakePcbEditor& operator=(const TFakePcbEditor&) = delete;

  static TFakePcbEditor* Current;
  std::vector<std::string> Calls;
  std::map<Integer, TFakePcbObject> Objects;
  // The board.
  Integer BoardHandle = 77;
  AnsiString BoardFileName = "/boards/Main.PcbDoc";
  TV7_Layer CurrentLayer = TV7_Layer::FromV6(1);
  std::map<Byte, TFakePcbLayer> Layers;
  std::vector<std::pair<TV7_Layer, TV7_Layer>> Pairs;
  Integer SplitPlaneMode = 3;
  Double GridD3 = 0, GridD7 = 0;
  /// What a board written back sent for its pairs.
  std::vector<std::pair<TV7_Layer, TV7_Layer>> PairsWritten;
  Integer PairCountWritten = -1;

  void Journal(const char* AName) { Calls.push_back(AName); }
  /// The calls made since the last look, repeats of one name counted once.
  std::vector<std::string> TakeCalls();

private:
  // The host's load of the module.
  HMODULE FLibrary = nullptr;
};

}  // namespace qw
