// A fake design-data model for tests: a compiled schematic project of recording fakes (documents,
// components with their sub-parts, pins, ports, sheet entries, net labels, power objects,
// cross-sheet connectors, nets, buses and sheet symbols) behind the host's workspace, and a client
// that knows the open documents. The builders wire the relations both ways as the host does;
// tests may change any Results entry or list afterwards.
//
//   TDesignModel M;
//   auto& Sheet = M.Document(u"Power");
//   auto& Vcc = M.Net(u"VCC");
//   auto& U1 = M.Component(u"U1", {&Sheet});
//   auto& Pin = M.Pin(M.SubPart(U1, 0), u"U1-1", &Vcc);
#pragma once

#include <deque>
#include <initializer_list>
#include <map>
#include <memory>
#include <vector>

#include "host-contract/RT_ClientServerInterface.fakes.h"
#include "host-contract/RT_Workspace.fakes.h"
#include "support/WorkspaceFixture.h"

namespace qw {

/// One object of the model; Unlink drops its counted references to others before the model
/// frees the objects.
struct TDMNode {
  virtual ~TDMNode() = default;
  virtual void Unlink() = 0;
};

template <class Fake>
struct TDMObject : TDMNode, Fake {
  void Unlink() override {
    this->Results = {};
    this->On = {};
  }
};

struct TDMDocument : TDMObject<RT_Workspace::TFakeIDocument> {
  std::vector<RT_Workspace::IDocument*> Children;
  std::vector<RT_Workspace::INetItem*> Ports;
  std::vector<RT_Workspace::IComponent*> Components;
  std::vector<RT_Workspace::IBus*> Buses;
  std::vector<RT_Workspace::ISheetSymbol*> SheetSymbols;
  std::vector<RT_Workspace::INet*> Nets;
  TDMDocument();
};

struct TDMPart : TDMObject<RT_Workspace::TFakeIPart> {
  std::vector<RT_Workspace::INetItem*> Pins;
  TDMPart();
};

struct TDMComponent : TDMObject<RT_Workspace::TFakeIComponent> {
  std::vector<RT_Workspace::INetItem*> Pins;
  std::vector<RT_Workspace::IPart*> SubParts;
  TDMComponent();
};

struct TDMNetItem : TDMObject<RT_Workspace::TFakeINetItem> {};
struct TDMCrossSheet : TDMObject<RT_Workspace::TFakeICrossSheet> {};
struct TDMLine : TDMObject<RT_Workspace::TFakeILine> {};

struct TDMNet : TDMObject<RT_Workspace::TFakeINet> {
  std::vector<RT_Workspace::INetItem*> AllItems, RemovedItems, Pins, Ports, SheetEntries, PowerObjects;
  std::vector<RT_Workspace::ICrossSheet*> CrossSheets;
  std::vector<RT_Workspace::ILine*> Lines;
  std::vector<RT_Workspace::INet*> SubWires;
  TDMNet();
};

struct TDMBus : TDMObject<RT_Workspace::TFakeIBus> {
  std::vector<RT_Workspace::INet*> Wires, Sections;
  TDMBus();
};

struct TDMSheetSymbol : TDMObject<RT_Workspace::TFakeISheetSymbol> {
  std::vector<RT_Workspace::INetItem*> Entries;
  std::vector<RT_Workspace::IDocument*> ChildSheets;
  TDMSheetSymbol();
};

struct TDMProject : TDMObject<RT_Workspace::TFakeIProject> {
  std::vector<RT_Workspace::IDocument*> Physical, Logical, Generated;
  /// The scrap documents by path (DM_GetScrapDocument).
  std::map<WideString, RT_Workspace::IDocument*> Scrap;
  TDMProject();
};

/// The kinds of net item by their DM_ObjectKindString.
inline constexpr const char16_t* cPinKind = u"Pin";
inline constexpr const char16_t* cPortKind = u"Port";
inline constexpr const char16_t* cSheetEntryKind = u"Sheet entry";
inline constexpr const char16_t* cNetLabelKind = u"Net Label";
inline constexpr const char16_t* cPowerObjectKind = u"Power Object";
inline constexpr const char16_t* cCrossSheetKind = u"Cross-Sheet Connector";

/// A compiled project, focused in the workspace, with its flattened document; the client answers
/// GetDocumentByPath from OpenDocuments and is the module's client while the model lives.
class TDesignModel {
public:
  TDesignModel();
  ~TDesignModel();
  TDesignModel(const TDesignModel&) = delete;
  TDesignModel& operator=(const TDesignModel&) = delete;

  TWorkspaceFixture Host;
  RT_ClientServerInterface::TFakeIClient Client;
  /// The host's open documents by full path.
  std::map<WideString, RT_ClientServerInterface::IServerDocument*> OpenDocuments;
  TDMProject Project;
  /// The compiled project's flattened document: its components, nets and buses.
  TDMDocument Flat;

  /// A schematic sheet "<Name>.SchDoc" in "/design/": physical ones are the project's physical
  /// documents (the first one its top-level document), others its logical documents.
  TDMDocument& Document(const WideString& Name, bool Physical = true);
  /// A component of the flattened document with one sub-part per document given, designated
  /// U1A, U1B ... (a single sub-part keeps the component's designator).
  TDMComponent& Component(const WideString& Designator, std::initializer_list<TDMDocument*> Sheets);
  TDMPart& SubPart(TDMComponent& AComponent, size_t Index);
  /// A pin of a part (its component's pins too) on the part's document, in Net.
  TDMNetItem& Pin(TDMPart& APart, const WideString& Name, TDMNet* ANet);
  /// A net of the flattened document; without a document its items decide where it lies.
  TDMNet& Net(const WideString& Name, TDMDocument* ADocument = nullptr);
  /// A port, sheet entry, net label or power object on a document, in Net.
  TDMNetItem& NetItem(const char16_t* AKind, TDMDocument& ADocument, const WideString& Name, TDMNet* ANet);
  TDMCrossSheet& CrossSheet(TDMDocument& ADocument, const WideString& Name, TDMNet* ANet);
  /// A sheet symbol on a document, with its child sheets.
  TDMSheetSymbol& SheetSymbol(TDMDocument& ADocument, const WideString& Name,
                              std::initializer_list<TDMDocument*> Children);
  /// A sheet entry of a sheet symbol (on the symbol's document), in Net.
  TDMNetItem& SheetEntry(TDMSheetSymbol& ASymbol, const WideString& Name, TDMNet* ANet);
  /// A bus of the flattened document with its wires and sections.
  TDMBus& Bus(const WideString& Name, std::initializer_list<TDMNet*> Wires,
              std::initializer_list<TDMNet*> Sections = {});
  TDMLine& Line(TDMNet& ANet, Integer PhysicalSheetIndex);

  /// Makes the document the workspace's focused one.
  void Focus(TDMDocument& ADocument);

private:
  template <class T>
  T& Make() {
    auto Node = std::make_unique<T>();
    T& Result = *Node;
    FNodes.push_back(std::move(Node));
    return Result;
  }

  std::deque<std::unique_ptr<TDMNode>> FNodes;
};

}  // namespace qw
