// The project connectivity calculator: every question walks the host's collections afresh.
#include "design/ProjectCalculator.h"

#include <functional>
#include <unordered_set>

#include "base/SafeCall.h"
#include "base/Strings.h"
#include "host-contract/ClientServerInterface.h"
#include "design/DesignData.h"
#include "design/RT_NavigationPanel.idl.h"
#include "host-contract/Workspace.h"

namespace qw {

using namespace RT_Workspace;
using RT_ClientServerInterface::IHighlightedDocument;
using RT_NavigationPanel::IPhysicalSheetView;

QW_CLASS_IMPL(TProjectCalculator, "RT_ProjectCalculator")

TProjectCalculator::TProjectCalculator(IProject* AProject, const WideString& ADocumentPath)
    : FProject(AProject), FDocumentPath(ADocumentPath) {}

// The document getters below try this first, so a scrap document outranks whatever the project
// itself offers. With an empty path or no project it returns null before any host call, and a
// plain if in the callers then falls through to their next choice.
ComPtr<IDocument> TProjectCalculator::GetScrapDocument() {
  if (FDocumentPath.empty() || !FProject) return {};
  return OleCheck(&IProject::DM_GetScrapDocument, FProject, FDocumentPath);
}

// This needs no workspace, unlike GetFlattenedDocument, and never falls back to the focused
// document. A null result therefore means that there is neither a scrap nor a flattened document.
ComPtr<IDocument> TProjectCalculator::GetCompiledDocument() {
  if (ComPtr<IDocument> Scrap = GetScrapDocument()) return Scrap;
  return FProject ? OleCheck(&IProject::DM_DocumentFlattened, FProject) : nullptr;
}

// Looks at the project's own flattened document and leaves the scrap document out. The membership
// tests below rest on it: while it is false, net items and sheet symbols count as lying on
// whatever document is asked about.
bool TProjectCalculator::HasFlattenedDocument() {
  return FProject && OleCheck(&IProject::DM_DocumentFlattened, FProject);
}

// The workspace is tested before the scrap document, so without one even a calculator with a
// document path gets null here.
ComPtr<IDocument> TProjectCalculator::GetFlattenedDocument() {
  ComPtr<IWorkspace> Workspace = GetWorkspace();
  if (!Workspace) return {};
  if (ComPtr<IDocument> Scrap = GetScrapDocument()) return Scrap;
  if (FProject)
    if (ComPtr<IDocument> Flat = OleCheck(&IProject::DM_DocumentFlattened, FProject)) return Flat;
  return OleCheck(&IWorkspace::DM_FocusedDocument, Workspace);
}

ComPtr<IDocument> TProjectCalculator::GetTopLevelDocument() {
  ComPtr<IWorkspace> Workspace = GetWorkspace();
  if (!Workspace) return {};
  if (ComPtr<IDocument> Scrap = GetScrapDocument()) return Scrap;
  if (HasFlattenedDocument()) return OleCheck(&IProject::DM_TopLevelPhysicalDocument, FProject);
  return OleCheck(&IWorkspace::DM_FocusedDocument, Workspace);
}

// Searches depth first and tests a document before its children, so a focused parent wins over a
// focused child, and earlier children win over later ones.
ComPtr<IDocument> TProjectCalculator::FindFocusedBelow(IDocument* ADocument) {
  // Each document is looked at once: the child documents of a broken project may lead back up.
  std::unordered_set<IDocument*> Seen;
  // A std::function is used because the search calls itself by name, which a plain lambda held in
  // auto cannot do.
  std::function<ComPtr<IDocument>(IDocument*)> Find = [&](IDocument* D) -> ComPtr<IDocument> {
    // insert reports false for a document already visited, which ends that branch. If A lists B
    // and B lists A again, the walk goes A, B, then stops at the second A instead of recursing
    // without end.
    if (!D || !Seen.insert(D).second) return {};
    if (IsFocusedDocument(D)) return D;
    for (const ComPtr<IDocument>& Child : DMItems(D, &IDocument::DM_ChildDocumentCount, &IDocument::DM_ChildDocuments))
      if (ComPtr<IDocument> Found = Find(Child.Get())) return Found;
    return {};
  };
  return Find(ADocument);
}

ComPtr<IDocument> TProjectCalculator::GetCurrentDocument() {
  if (ComPtr<IDocument> Scrap = GetScrapDocument()) return Scrap;
  // Without a flattened document this is the workspace's focused document itself, so the search
  // then starts at the focused document.
  ComPtr<IDocument> Top = GetTopLevelDocument();
  return Top ? FindFocusedBelow(Top.Get()) : nullptr;
}

ComPtr<IServerDocument> TProjectCalculator::GetFocusedServerDocument() {
  ComPtr<IWorkspace> Workspace = GetWorkspace();
  ComPtr<IClient> C = Client();
  if (!Workspace || !C) return {};
  ComPtr<IDocument> Focused = OleCheck(&IWorkspace::DM_FocusedDocument, Workspace);
  if (!Focused) return {};
  // The workspace and the client keep separate document objects, so the full path is what leads
  // from one to the other.
  return OleCheck(&IClient::GetDocumentByPath, C, OleCheck(&IDocument::DM_FullPath, Focused));
}

ComPtr<IHighlightedDocument> TProjectCalculator::GetFocusedHighlightedDocument() {
  ComPtr<IHighlightedDocument> Result;
  if (ComPtr<IServerDocument> Doc = GetFocusedServerDocument()) Supports(Doc, Result);
  return Result;
}

// Needs an open server document for the focused document; without one, no document counts as
// focused.
bool TProjectCalculator::IsFocusedDocument(IDocument* ADocument) {
  ComPtr<IServerDocument> ServerDocument = GetFocusedServerDocument();
  if (!ServerDocument || !ADocument) return false;
  ComPtr<IDocument> Focused;
  if (ComPtr<IWorkspace> Workspace = GetWorkspace()) Focused = OleCheck(&IWorkspace::DM_FocusedDocument, Workspace);
  // Room stays empty when the editor has no physical sheet view or the view gives a null or empty
  // room name. The answer then rests on the path comparison at the end.
  WideString Room;
  ComPtr<IPhysicalSheetView> View;
  if (Supports(ServerDocument, View))
    if (const AnsiChar* Name = View->GetCurrentRoomName()) Room = Utf8ToWide(Name);
  // Physical documents can share one logical document, so that alone cannot tell them apart. If a
  // sheet is used for rooms A and B and the view shows B, both have the focused logical document
  // but only the one for B also matches by room name.
  if (!Room.empty())
    return WideSameText(OleCheck(&IDocument::DM_PhysicalRoomName, ADocument), Room) &&
           OleCheck(&IDocument::DM_LogicalDocument, ADocument) == Focused;
  return Focused &&
         WideSameText(OleCheck(&IDocument::DM_FullPath, ADocument), OleCheck(&IDocument::DM_FullPath, Focused));
}

// Asks the object for one interface after another, and the first that it answers decides the test.
// IComponent is also an IPart, so it has to be tried first: a component is then judged by its
// sub-parts, not by its own owner document. An object that answers none of these is on no
// document.
bool TProjectCalculator::IsObjectOnDocument(IDMObject* AObject, IDocument* ADocument) {
  if (!AObject || !ADocument) return false;
  if (ComPtr<IComponent> Component; Supports(AObject, Component))
    return bool(FindSubPartOnDocument(Component.Get(), ADocument));
  if (ComPtr<IPart> Part; Supports(AObject, Part)) return IsPartOnDocument(Part.Get(), ADocument);
  if (ComPtr<INetItem> Item; Supports(AObject, Item)) return IsNetItemOnDocument(Item.Get(), ADocument);
  if (ComPtr<INet> Net; Supports(AObject, Net)) return bool(FindNetItemOnDocument(Net.Get(), ADocument));
  if (ComPtr<IBus> Bus; Supports(AObject, Bus)) return bool(FindBusNetOnDocument(Bus.Get(), ADocument));
  if (ComPtr<ISheetSymbol> Symbol; Supports(AObject, Symbol)) return IsSheetSymbolOnDocument(Symbol.Get(), ADocument);
  if (ComPtr<IDocument> Document; Supports(AObject, Document)) return Document.Get() == ADocument;
  return false;
}

ComPtr<IPart> TProjectCalculator::FindSubPartOnDocument(IComponent* AComponent, IDocument* ADocument) {
  for (const ComPtr<IPart>& Part : DMItems(AComponent, &IComponent::DM_SubPartCount, &IComponent::DM_SubParts))
    if (IsPartOnDocument(Part.Get(), ADocument)) return Part;
  return {};
}

bool TProjectCalculator::IsPartOnDocument(IPart* APart, IDocument* ADocument) {
  if (!APart || !ADocument) return false;
  return OleCheck(&IPart::DM_OwnerDocument, APart) == ADocument;
}

// Wires are searched before sections. The result is the net of the bus that has something on the
// document, not the item found there.
ComPtr<INet> TProjectCalculator::FindBusNetOnDocument(IBus* ABus, IDocument* ADocument) {
  for (const ComPtr<INet>& Wire : DMItems(ABus, &IBus::DM_WireCount, &IBus::DM_Wires))
    if (FindNetItemOnDocument(Wire.Get(), ADocument)) return Wire;
  for (const ComPtr<INet>& Section : DMItems(ABus, &IBus::DM_SectionCount, &IBus::DM_Sections))
    if (FindNetItemOnDocument(Section.Get(), ADocument)) return Section;
  return {};
}

// Goes through the net's items, ports, sheet entries and removed items in that order, and tries
// its lines last. The result is an IDMObject because it can be either a net item or a line.
// Without a flattened document the first item listed is returned, whatever the document.
ComPtr<IDMObject> TProjectCalculator::FindNetItemOnDocument(INet* ANet, IDocument* ADocument) {
  if (!ANet) return {};
  using TItems = HRESULT (INet::*)(Integer, INetItem**);
  using TCount = HRESULT (INet::*)(Integer*);
  // Pairs each count method with its item method so that one loop serves all four lists; the order
  // here is the order of preference.
  static constexpr std::pair<TCount, TItems> Lists[] = {{&INet::DM_AllNetItemCount, &INet::DM_AllNetItems},
                                                        {&INet::DM_PortCount, &INet::DM_Ports},
                                                        {&INet::DM_SheetEntryCount, &INet::DM_SheetEntrys},
                                                        {&INet::DM_RemovedNetItemCount, &INet::DM_RemovedNetItems}};
  for (const auto& [Count, At] : Lists)
    for (const ComPtr<INetItem>& Item : DMItems(ANet, Count, At))
      if (IsNetItemOnDocument(Item.Get(), ADocument)) return ComPtr<IDMObject>(Item);
  // Lines are placed by their physical sheet index, not by an owner document. ADocument has to be
  // tested first, because GetPhysicalDocumentOf gives null for an index out of range and a null
  // ADocument would then match it.
  for (const ComPtr<ILine>& Line : DMItems(ANet, &INet::DM_LineCount, &INet::DM_Lines))
    if (ADocument && GetPhysicalDocumentOf(Line.Get()) == ADocument) return ComPtr<IDMObject>(Line);
  return {};
}

bool TProjectCalculator::IsNetItemOnDocument(INetItem* ANetItem, IDocument* ADocument) {
  // This comes before the null checks, so even a null item or document gets true while the project
  // has no flattened document.
  if (!HasFlattenedDocument()) return true;
  if (!ANetItem || !ADocument) return false;
  // An item can be tied to a document through its part, its physical net or its own owner
  // document, and one match is enough. A miss on the first two only moves on to the next.
  if (ComPtr<IPart> Part = OleCheck(&INetItem::DM_Part, ANetItem))
    if (IsPartOnDocument(Part.Get(), ADocument)) return true;
  if (ComPtr<INet> Net = OleCheck(&INetItem::DM_OwnerNetPhysical, ANetItem))
    if (OleCheck(&INet::DM_OwnerDocument, Net) == ADocument) return true;
  return OleCheck(&INetItem::DM_OwnerDocument, ANetItem) == ADocument;
}

bool TProjectCalculator::IsSheetSymbolOnDocument(ISheetSymbol* ASheetSymbol, IDocument* ADocument) {
  if (!HasFlattenedDocument()) return true;
  return ASheetSymbol && OleCheck(&ISheetSymbol::DM_OwnerDocument, ASheetSymbol) == ADocument;
}

ComPtr<IDocument> TProjectCalculator::GetPhysicalDocumentOf(IDMObject* AObject) {
  if (!AObject || !FProject) return {};
  const Integer I = OleCheck(&IDMObject::DM_SheetIndex_Physical, AObject);
  // With three physical documents the indices 0 to 2 are accepted, while -1 and 3 give null
  // without asking the host for the document.
  if (I < 0 || I >= OleCheck(&IProject::DM_PhysicalDocumentCount, FProject)) return {};
  return OleCheck(&IProject::DM_PhysicalDocuments, FProject, I);
}

// Matches by name, not by object. The net's calculated name must equal the bus name regardless of
// case, and one of that bus's sections must then carry exactly that name. A net calculated as
// d[7..0] passes the test against bus D[7..0], but is found only if a section is spelled d[7..0].
ComPtr<IBus> TProjectCalculator::FindBusOfSection(INet* ANet) {
  if (!ANet || !OleCheck(&INet::DM_IsBusSection, ANet)) return {};
  const WideString Name = OleCheck(&INet::DM_CalculatedNetName, ANet);
  ComPtr<IDocument> Flat = GetFlattenedDocument();
  for (const ComPtr<IBus>& Bus : DMItems(Flat, &IDocument::DM_BusCount, &IDocument::DM_Buses)) {
    if (!WideSameText(OleCheck(&IBus::DM_BusName, Bus), Name)) continue;
    for (const ComPtr<INet>& Section : DMItems(Bus, &IBus::DM_SectionCount, &IBus::DM_Sections))
      if (OleCheck(&INet::DM_NetName, Section) == Name) return Bus;
  }
  return {};
}

// Compares object pointers, so the net has to be the same object that the flattened document lists
// among the bus's wires; an equal name is not enough.
ComPtr<IBus> TProjectCalculator::FindBusOfMember(INet* ANet) {
  if (!ANet || !OleCheck(&INet::DM_IsBusMember, ANet)) return {};
  ComPtr<IDocument> Flat = GetFlattenedDocument();
  for (const ComPtr<IBus>& Bus : DMItems(Flat, &IDocument::DM_BusCount, &IDocument::DM_Buses))
    for (const ComPtr<INet>& Wire : DMItems(Bus, &IBus::DM_WireCount, &IBus::DM_Wires))
      if (Wire.Get() == ANet) return Bus;
  return {};
}

ComPtr<INet> TProjectCalculator::GetOwnerNet(INetItem* ANetItem) {
  if (!ANetItem) return {};
  ComPtr<IDocument> Owner = OleCheck(&INetItem::DM_OwnerDocument, ANetItem);
  // The logical net is chosen for an item without an owner document, for a calculator with a
  // document path, and for an owner that is neither physical nor the compiled document. The order
  // matters: the host is asked about Owner only once it is known to be set, and
  // GetCompiledDocument is reached only with an empty path, where it means the flattened document.
  if (!Owner || !FDocumentPath.empty() ||
      (!OleCheck(&IDocument::DM_IsPhysicalDocument, Owner) && Owner != GetCompiledDocument()))
    return OleCheck(&INetItem::DM_OwnerNetLogical, ANetItem);
  return OleCheck(&INetItem::DM_OwnerNetPhysical, ANetItem);
}

// Walks the pins of one component after another and compares pointers, so the cost grows with the
// number of pins in the design.
ComPtr<IComponent> TProjectCalculator::FindComponentOfPin(INetItem* APin) {
  if (!APin) return {};
  ComPtr<IDocument> Flat = GetFlattenedDocument();
  for (const ComPtr<IComponent>& Component : DMItems(Flat, &IDocument::DM_ComponentCount, &IDocument::DM_Components))
    for (const ComPtr<INetItem>& Pin : DMItems(Component, &IComponent::DM_PinCount, &IComponent::DM_Pins))
      if (Pin.Get() == APin) return Component;
  return {};
}

ComPtr<IComponent> TProjectCalculator::FindComponentOfPart(IPart* APart) {
  if (!APart) return {};
  // A part that is itself a component is its own answer, which spares the walk.
  if (ComPtr<IComponent> Self; Supports(APart, Self)) return Self;
  ComPtr<IDocument> Flat = GetFlattenedDocument();
  for (const ComPtr<IComponent>& Component : DMItems(Flat, &IDocument::DM_ComponentCount, &IDocument::DM_Components)) {
    // The component is cast to its IPart base so that both sides of the comparison have the same
    // pointer type.
    if (static_cast<IPart*>(Component.Get()) == APart) return Component;
    for (const ComPtr<IPart>& Part : DMItems(Component, &IComponent::DM_SubPartCount, &IComponent::DM_SubParts))
      if (Part.Get() == APart) return Component;
  }
  return {};
}

}  // namespace qw
