// The fake design-data model: builders that wire the host's relations both ways.
#include "support/DesignModel.h"

#include "host-contract/ClientServerInterface.h"

namespace qw {

using namespace RT_Workspace;

namespace {

/// Answers a collection's count and items from a list the object keeps.
template <class T, class AtF, class CountF>
void Serve(std::vector<T*>& Items, AtF& At, CountF& Count) {
  // The handlers hold the list by reference, so items added later are answered too. The list must
  // stay at its address as long as they are used, which holds because both belong to the same
  // object and the model does not move its objects. An index outside the list answers null.
  At = [&Items](Integer I) { return I >= 0 && size_t(I) < Items.size() ? ComPtr<T>(Items[size_t(I)]) : ComPtr<T>(); };
  Count = [&Items] { return Integer(Items.size()); };
}

template <class R>
void Describe(R& Results, const WideString& Kind, const WideString& Name) {
  Results.DM_ObjectKindString = Kind;
  Results.DM_ShortDescriptorString = Name;
  Results.DM_LongDescriptorString = Kind + u" " + Name;
  Results.DM_ValidForNavigation = true;
}

}  // namespace

// The builders fill Children, Ports and SheetSymbols of a sheet, but put components, nets and
// buses into the flattened document alone. A test that reads those from a sheet has to add them
// itself.
TDMDocument::TDMDocument() {
  Serve(Children, On.DM_ChildDocuments, On.DM_ChildDocumentCount);
  Serve(Ports, On.DM_Ports, On.DM_PortCount);
  Serve(Components, On.DM_Components, On.DM_ComponentCount);
  Serve(Buses, On.DM_Buses, On.DM_BusCount);
  Serve(SheetSymbols, On.DM_SheetSymbols, On.DM_SheetSymbolCount);
  Serve(Nets, On.DM_Nets, On.DM_NetCount);
}

TDMPart::TDMPart() { Serve(Pins, On.DM_Pins, On.DM_PinCount); }

TDMComponent::TDMComponent() {
  Serve(Pins, On.DM_Pins, On.DM_PinCount);
  Serve(SubParts, On.DM_SubParts, On.DM_SubPartCount);
}

TDMNet::TDMNet() {
  Serve(AllItems, On.DM_AllNetItems, On.DM_AllNetItemCount);
  Serve(RemovedItems, On.DM_RemovedNetItems, On.DM_RemovedNetItemCount);
  Serve(Pins, On.DM_Pins, On.DM_PinCount);
  Serve(Ports, On.DM_Ports, On.DM_PortCount);
  Serve(SheetEntries, On.DM_SheetEntrys, On.DM_SheetEntryCount);
  Serve(PowerObjects, On.DM_PowerObjects, On.DM_PowerObjectCount);
  Serve(CrossSheets, On.DM_CrossSheetConnectors, On.DM_CrossSheetConnectorCount);
  Serve(Lines, On.DM_Lines, On.DM_LineCount);
  Serve(SubWires, On.DM_SubWires, On.DM_SubWireCount);
}

TDMBus::TDMBus() {
  Serve(Wires, On.DM_Wires, On.DM_WireCount);
  Serve(Sections, On.DM_Sections, On.DM_SectionCount);
}

TDMSheetSymbol::TDMSheetSymbol() {
  Serve(Entries, On.DM_SheetEntries, On.DM_SheetEntryCount);
  Serve(ChildSheets, On.DM_ChildSheet, On.DM_ChildSheetCount);
}

TDMProject::TDMProject() {
  Serve(Physical, On.DM_PhysicalDocuments, On.DM_PhysicalDocumentCount);
  Serve(Logical, On.DM_LogicalDocuments, On.DM_LogicalDocumentCount);
  Serve(Generated, On.DM_GeneratedDocuments, On.DM_GeneratedDocumentCount);
  On.DM_GetScrapDocument = [this](const WideString& Path) {
    auto It = Scrap.find(Path);
    return ComPtr<IDocument>(It == Scrap.end() ? nullptr : It->second);
  };
}

TDesignModel::TDesignModel() {
  Project.Results.DM_DocumentFlattened = &Flat;
  Project.Results.DM_ProjectFileName = u"Design.PrjPcb";
  Project.Results.DM_ProjectFullPath = u"/design/Design.PrjPcb";
  Describe(Project.Results, u"Project", u"Design.PrjPcb");
  Flat.Results.DM_FileName = u"Design.PrjPcb";
  Flat.Results.DM_FullPath = u"/design/Design.PrjPcb";
  Flat.Results.DM_DocumentKind = u"SCH";
  Describe(Flat.Results, u"Document", u"Design.PrjPcb");
  Host.Workspace.Results.DM_FocusedProject = &Project;
  Client.On.GetDocumentByPath = [this](const WideString& Path) {
    auto It = OpenDocuments.find(Path);
    return ComPtr<RT_ClientServerInterface::IServerDocument>(It == OpenDocuments.end() ? nullptr : It->second);
  };
  SetClient(&Client);
}

TDesignModel::~TDesignModel() {
  SetClient(nullptr);
  // The objects hold counted references to one another, so all are emptied before the first is
  // freed; otherwise one could release an object already gone. FNodes itself is freed after this
  // body has run.
  for (auto& Node : FNodes) Node->Unlink();
  Project.Unlink();
  Flat.Unlink();
  // Host is declared before Project and the other objects, so it is destroyed after them; its
  // references to them must be dropped here.
  Host.Workspace.Results.DM_FocusedProject = nullptr;
  Host.Workspace.Results.DM_FocusedDocument = nullptr;
  Client.On = {};
}

// The name Power gives the file Power.SchDoc with the path /design/Power.SchDoc; the bare name
// stays the physical instance name.
TDMDocument& TDesignModel::Document(const WideString& Name, bool Physical) {
  auto& D = Make<TDMDocument>();
  const WideString FileName = Name + u".SchDoc";
  D.Results.DM_FileName = FileName;
  D.Results.DM_FullPath = u"/design/" + FileName;
  D.Results.DM_DocumentKind = u"SCH";
  D.Results.DM_IsPhysicalDocument = Physical;
  D.Results.DM_PhysicalInstanceName = Name;
  D.Results.DM_DocumentIsLoaded = true;
  Describe(D.Results, u"Document", FileName);
  if (Physical) {
    // Asked before the sheet is added, since the first sheet is known by the list still being
    // empty.
    if (Project.Physical.empty()) Project.Results.DM_TopLevelPhysicalDocument = &D;
    Project.Physical.push_back(&D);
  } else {
    Project.Logical.push_back(&D);
  }
  return D;
}

TDMComponent& TDesignModel::Component(const WideString& Designator, std::initializer_list<TDMDocument*> Sheets) {
  auto& C = Make<TDMComponent>();
  const Integer Count = Integer(Sheets.size());
  Describe(C.Results, u"Part", Designator);
  C.Results.DM_PhysicalDesignator = Designator;
  C.Results.DM_FullPhysicalDesignator = Designator;
  C.Results.DM_PartType = u"Generic";
  C.Results.DM_MaxPartCount = Count;
  // Without sheets the component has no parts and no owner document, and there is no first element
  // to read.
  if (Count > 0) {
    C.Results.DM_OwnerDocument = *Sheets.begin();
    C.Results.DM_OwnerDocumentFullPath = (*Sheets.begin())->Results.DM_FullPath;
  }
  Integer Id = 0;
  for (TDMDocument* Sheet : Sheets) {
    auto& P = Make<TDMPart>();
    // Id is still zero-based here and is raised for DM_PartID below: U1 on two sheets gives U1A
    // with ID 1 and U1B with ID 2, on one sheet U1 with ID 1.
    const WideString Name = Count > 1 ? Designator + char16_t(u'A' + Id) : Designator;
    Describe(P.Results, u"Part", Name);
    P.Results.DM_FullPhysicalDesignator = Name;
    P.Results.DM_PhysicalDesignator = Designator;
    P.Results.DM_PartType = u"Generic";
    P.Results.DM_PartID = ++Id;
    P.Results.DM_MaxPartCount = Count;
    P.Results.DM_OwnerDocument = Sheet;
    P.Results.DM_OwnerDocumentFullPath = Sheet->Results.DM_FullPath;
    C.SubParts.push_back(&P);
  }
  // Pin searches this list for the component that owns a part.
  Flat.Components.push_back(&C);
  return C;
}

// The cast holds because Component puts nothing but TDMPart objects in the list, so a test must
// not add other fakes there. An index past the end makes at() throw std::out_of_range.
TDMPart& TDesignModel::SubPart(TDMComponent& AComponent, size_t Index) {
  return static_cast<TDMPart&>(*AComponent.SubParts.at(Index));
}

namespace {

// Sets the item's side of the relation; the caller adds the item to the net's lists. Null leaves
// the item without a net.
template <class R>
void JoinNet(R& Results, TDMNet* ANet) {
  Results.DM_OwnerNetLogical = ANet;
  Results.DM_OwnerNetPhysical = ANet;
}

}  // namespace

TDMNetItem& TDesignModel::Pin(TDMPart& APart, const WideString& Name, TDMNet* ANet) {
  auto& Pin = Make<TDMNetItem>();
  Describe(Pin.Results, cPinKind, Name);
  Pin.Results.DM_Id = Name;
  Pin.Results.DM_ElectricalString = u"Passive";
  Pin.Results.DM_Part = &APart;
  Pin.Results.DM_PartID = APart.Results.DM_PartID;
  // Copied when the pin is made, so a part given another document later does not take its pins
  // along.
  Pin.Results.DM_OwnerDocument = APart.Results.DM_OwnerDocument;
  Pin.Results.DM_OwnerDocumentFullPath = APart.Results.DM_OwnerDocumentFullPath;
  JoinNet(Pin.Results, ANet);
  APart.Pins.push_back(&Pin);
  // The part is given no link back to its component, so the component is found by comparing
  // addresses. A part outside the flattened document keeps the pin to itself.
  for (IComponent* C : Flat.Components) {
    auto& Component = static_cast<TDMComponent&>(*C);
    for (IPart* P : Component.SubParts)
      if (P == &APart) Component.Pins.push_back(&Pin);
  }
  if (ANet) {
    ANet->Pins.push_back(&Pin);
    ANet->AllItems.push_back(&Pin);
  }
  return Pin;
}

TDMNet& TDesignModel::Net(const WideString& Name, TDMDocument* ADocument) {
  auto& N = Make<TDMNet>();
  Describe(N.Results, u"Net", Name);
  N.Results.DM_NetName = Name;
  N.Results.DM_CalculatedNetName = Name;
  N.Results.DM_OwnerDocument = ADocument;
  Flat.Nets.push_back(&N);
  return N;
}

TDMNetItem& TDesignModel::NetItem(const char16_t* AKind, TDMDocument& ADocument, const WideString& Name, TDMNet* ANet) {
  auto& Item = Make<TDMNetItem>();
  // A WideString makes the tests below compare text; two char16_t pointers would be compared by
  // address.
  const WideString Kind = AKind;
  Describe(Item.Results, Kind, Name);
  Item.Results.DM_Id = Name;
  Item.Results.DM_ElectricalString = u"Passive";
  Item.Results.DM_OwnerDocument = &ADocument;
  Item.Results.DM_OwnerDocumentFullPath = ADocument.Results.DM_FullPath;
  JoinNet(Item.Results, ANet);
  if (Kind == cPortKind) ADocument.Ports.push_back(&Item);
  if (ANet) {
    // A net label matches none of the kinds tested below, so of the net's lists it is in AllItems
    // alone.
    ANet->AllItems.push_back(&Item);
    if (Kind == cPortKind) ANet->Ports.push_back(&Item);
    if (Kind == cSheetEntryKind) ANet->SheetEntries.push_back(&Item);
    if (Kind == cPowerObjectKind) ANet->PowerObjects.push_back(&Item);
  }
  return Item;
}

TDMCrossSheet& TDesignModel::CrossSheet(TDMDocument& ADocument, const WideString& Name, TDMNet* ANet) {
  auto& Item = Make<TDMCrossSheet>();
  Describe(Item.Results, cCrossSheetKind, Name);
  Item.Results.DM_Id = Name;
  Item.Results.DM_LocationString = u"(100, 200)";
  Item.Results.DM_OwnerDocument = &ADocument;
  Item.Results.DM_OwnerDocumentFullPath = ADocument.Results.DM_FullPath;
  JoinNet(Item.Results, ANet);
  if (ANet) {
    ANet->CrossSheets.push_back(&Item);
    ANet->AllItems.push_back(&Item);
  }
  return Item;
}

TDMSheetSymbol& TDesignModel::SheetSymbol(TDMDocument& ADocument, const WideString& Name,
                                          std::initializer_list<TDMDocument*> Children) {
  auto& S = Make<TDMSheetSymbol>();
  Describe(S.Results, u"Sheet Symbol", Name);
  S.Results.DM_OwnerDocument = &ADocument;
  S.Results.DM_OwnerDocumentFullPath = ADocument.Results.DM_FullPath;
  // The child is reached both from the symbol and from the document. Two symbols for the same
  // sheet list it twice in the document's Children.
  for (TDMDocument* Child : Children) {
    S.ChildSheets.push_back(Child);
    ADocument.Children.push_back(Child);
  }
  // The first child gives the file name; without children it stays unset.
  if (Children.size() > 0) S.Results.DM_SheetSymbolFileName = (*Children.begin())->Results.DM_FileName;
  ADocument.SheetSymbols.push_back(&S);
  return S;
}

TDMNetItem& TDesignModel::SheetEntry(TDMSheetSymbol& ASymbol, const WideString& Name, TDMNet* ANet) {
  // The document comes back from the symbol's Results, so DM_OwnerDocument must still be the
  // TDMDocument that SheetSymbol put there.
  auto* Owner = static_cast<TDMDocument*>(ASymbol.Results.DM_OwnerDocument.Get());
  auto& Entry = NetItem(cSheetEntryKind, *Owner, Name, ANet);
  Entry.Results.DM_SheetSymbol = &ASymbol;
  Entry.Results.DM_ParentSheetSymbolSheetName = ASymbol.Results.DM_ShortDescriptorString;
  ASymbol.Entries.push_back(&Entry);
  return Entry;
}

TDMBus& TDesignModel::Bus(const WideString& Name, std::initializer_list<TDMNet*> Wires,
                          std::initializer_list<TDMNet*> Sections) {
  auto& B = Make<TDMBus>();
  Describe(B.Results, u"Bus", Name);
  B.Results.DM_BusName = Name;
  // The mark is set on the net itself, which stays in the flattened document's list of nets as
  // well.
  for (TDMNet* W : Wires) {
    W->Results.DM_IsBusMember = true;
    B.Wires.push_back(W);
  }
  for (TDMNet* S : Sections) {
    S->Results.DM_IsBusSection = true;
    B.Sections.push_back(S);
  }
  Flat.Buses.push_back(&B);
  return B;
}

TDMLine& TDesignModel::Line(TDMNet& ANet, Integer PhysicalSheetIndex) {
  auto& L = Make<TDMLine>();
  // With an empty name the long descriptor is the kind and a trailing blank.
  Describe(L.Results, u"Wire", u"");
  L.Results.DM_SheetIndex_Physical = PhysicalSheetIndex;
  ANet.Lines.push_back(&L);
  return L;
}

void TDesignModel::Focus(TDMDocument& ADocument) { Host.Workspace.Results.DM_FocusedDocument = &ADocument; }

}  // namespace qw
