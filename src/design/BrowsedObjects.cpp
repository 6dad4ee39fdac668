// Browsed objects: the related-object lists of each kind of design object, built from the host's
// model on every browse.
#include "design/BrowsedObjects.h"

#include <set>

#include "base/Strings.h"
#include "runtime/Images.h"
#include "design/DesignData.h"

namespace qw {

using namespace RT_Workspace;

// Wraps objects of the host's design model so that a browser can show what they relate to: parent
// and child instances, parent and child nets, with captions, icons and hints. CreateBrowsedObject
// picks the wrapper class from the interfaces an object supports, then calls UpdateDocument, which
// records the current document and drops an object the host rejects for navigation. The list
// methods read the model through the calculator and append new wrappers that carry the same
// project and document path. Text and icon methods therefore have to cope with an empty FObject.
QW_CLASS_IMPL(TBrowsedObject, "RT_BrowsedObjects")
QW_CLASS_IMPL(TBrowsedPart, "RT_BrowsedObjects")
QW_CLASS_IMPL(TBrowsedSheetSymbol, "RT_BrowsedObjects")
QW_CLASS_IMPL(TBrowsedPin, "RT_BrowsedObjects")
QW_CLASS_IMPL(TBrowsedSheetEntry, "RT_BrowsedObjects")
QW_CLASS_IMPL(TBrowsedPort, "RT_BrowsedObjects")
QW_CLASS_IMPL(TBrowsedCrossSheet, "RT_BrowsedObjects")
QW_CLASS_IMPL(TBrowsedNetLabel, "RT_BrowsedObjects")
QW_CLASS_IMPL(TBrowsedPowerObject, "RT_BrowsedObjects")
QW_CLASS_IMPL(TBrowsedBus, "RT_BrowsedObjects")
QW_CLASS_IMPL(TBrowsedNet, "RT_BrowsedObjects")
QW_CLASS_IMPL(TBrowsedDocument, "RT_BrowsedObjects")

WideString NetScopeName(TNetScope AScope) {
  // The switch is on the integer value, so a scope outside the three known ones gives an empty
  // name.
  switch (Integer(AScope)) {
    case 0: return u"Local To Document";
    case 1: return u"Sheet Interface";
    case 2: return u"Global";
    default: return {};
  }
}

namespace {

/// Appends browsed objects to a list, leaving out objects that this builder appended before.
class TUniqueAppender {
public:
  explicit TUniqueAppender(TBrowsedList& AList) : FList(AList) {}
  // The appender takes ownership: a repeated object is destroyed on return, and a null one is
  // ignored.
  void Add(std::unique_ptr<TBrowsedObject> AObject) {
    if (AObject && FSeen.insert(AObject->GetObject()).second) FList.push_back(std::move(AObject));
  }

private:
  // Held by reference, so the list must outlive the appender.
  TBrowsedList& FList;
  // Objects count as equal when their pointers are equal; names and contents are not compared.
  // Entries that others put in the list are unknown here.
  std::set<IDMObject*> FSeen;
};

// CreateBrowsedObject returns null for an object of unknown kind, and such an object is simply
// left out of the list.
void Append(TBrowsedList& AList, std::unique_ptr<TBrowsedObject> AObject) {
  if (AObject) AList.push_back(std::move(AObject));
}

/// A browsed object of a kind chosen here; it gets its current document with the others later.
template <class K>
std::unique_ptr<TBrowsedObject> Make(TBrowsedObject& Creator, IDMObject* AObject, Integer ALevel = 0) {
  // K is taken as given and UpdateDocument is not called, so the object's validity for navigation
  // is not checked here, unlike in Create.
  auto Result =
      std::make_unique<K>(AObject, Creator.Calculator().GetProject().Get(), Creator.Calculator().GetDocumentPath());
  Result->SetLevel(ALevel);
  return Result;
}

// Lets the factory choose the class. The result may be null, so callers pass it through Append or
// a TUniqueAppender and don't push it directly.
std::unique_ptr<TBrowsedObject> Create(TBrowsedObject& Creator, IDMObject* AObject) {
  return CreateBrowsedObject(AObject, Creator.Calculator().GetProject().Get(), Creator.Calculator().GetDocumentPath());
}

// -- The shared list builders ----------------------------------------------------------------------

void ItemsOfNet(TBrowsedObject& Creator, INet* ANet, TBrowsedList& AList) {
  // The net's present items come first and the removed ones follow them.
  for (const auto& Item : DMItems(ANet, &INet::DM_AllNetItemCount, &INet::DM_AllNetItems))
    Append(AList, Create(Creator, Item.Get()));
  for (const auto& Item : DMItems(ANet, &INet::DM_RemovedNetItemCount, &INet::DM_RemovedNetItems))
    Append(AList, Create(Creator, Item.Get()));
}

/// The parts (whole single-part components) and sheet symbols of a net, each once per builder.
void InstancesOfNet(TBrowsedObject& Creator, INet* ANet, TUniqueAppender& Parts, TUniqueAppender& Symbols) {
  TProjectCalculator& Calc = Creator.Calculator();
  for (const auto& Pin : DMItems(ANet, &INet::DM_PinCount, &INet::DM_Pins)) {
    ComPtr<IPart> Part = OleCheck(&INetItem::DM_Part, Pin);
    if (!Part) continue;
    ComPtr<IComponent> Component = Calc.FindComponentOfPart(Part.Get());
    // A component with one sub-part is listed as a whole, so two of its pins lead to the same
    // component and Parts keeps one entry. With four sub-parts, the pins lead to the separate
    // parts instead.
    if (Component && OleCheck(&IComponent::DM_SubPartCount, Component) == 1)
      Parts.Add(Make<TBrowsedPart>(Creator, Component.Get()));
    else Parts.Add(Make<TBrowsedPart>(Creator, Part.Get()));
  }
  // The sheet symbols are reached through sheet entries when there is a scrap document, and
  // otherwise through the removed items. Items without a symbol are skipped below.
  const auto Items = Calc.GetScrapDocument() ? DMItems(ANet, &INet::DM_SheetEntryCount, &INet::DM_SheetEntrys)
                                             : DMItems(ANet, &INet::DM_RemovedNetItemCount, &INet::DM_RemovedNetItems);
  for (const auto& Item : Items)
    if (ComPtr<ISheetSymbol> Symbol = OleCheck(&INetItem::DM_SheetSymbol, Item))
      Symbols.Add(Make<TBrowsedSheetSymbol>(Creator, Symbol.Get()));
}

void InstancesOfNet(TBrowsedObject& Creator, INet* ANet, TBrowsedList& AList) {
  // For a single net the appenders can live here. A bus passes in its own pair, so that repeats
  // are also caught across its wires.
  TUniqueAppender Parts(AList), Symbols(AList);
  InstancesOfNet(Creator, ANet, Parts, Symbols);
}

void DocumentsOfNet(TBrowsedObject& Creator, IDMObject* AObject, TUniqueAppender& Documents) {
  ComPtr<INet> Net;
  // An object that is not a net has no items to follow and adds nothing.
  if (!Supports(AObject, Net)) return;
  // Several items usually share a document; the caller's appender keeps one entry for each, even
  // over several calls.
  for (const auto& Item : DMItems(Net, &INet::DM_AllNetItemCount, &INet::DM_AllNetItems))
    if (ComPtr<IDocument> Document = OleCheck(&INetItem::DM_OwnerDocument, Item))
      Documents.Add(Create(Creator, Document.Get()));
}

void ComponentWithSubParts(TBrowsedObject& Creator, IComponent* AComponent, Integer ALevel, TBrowsedList& AList) {
  Append(AList, Make<TBrowsedPart>(Creator, AComponent, ALevel));
  const auto SubParts = DMItems(AComponent, &IComponent::DM_SubPartCount, &IComponent::DM_SubParts);
  // A lone sub-part would only repeat the component. With four sub-parts the list gets five
  // entries: the component at ALevel and the parts at ALevel + 1.
  if (SubParts.size() > 1)
    for (const auto& Part : SubParts) Append(AList, Make<TBrowsedPart>(Creator, Part.Get(), ALevel + 1));
}

void BusWithSections(TBrowsedObject& Creator, IBus* ABus, TBrowsedList& AList) {
  auto BusEntry = Make<TBrowsedBus>(Creator, ABus);
  // The level has to be read before the move on the next line, which leaves BusEntry empty.
  const Integer Level = BusEntry->GetLevel() + 1;
  AList.push_back(std::move(BusEntry));
  for (const auto& Section : DMItems(ABus, &IBus::DM_SectionCount, &IBus::DM_Sections))
    Append(AList, Make<TBrowsedNet>(Creator, Section.Get(), Level));
}

/// The components of the flattened document with a sub-part on the document, each followed by
/// its sub-parts.
void PartsOfDocument(TBrowsedObject& Creator, IDocument* ADocument, TBrowsedList& AList) {
  TProjectCalculator& Calc = Creator.Calculator();
  ComPtr<IDocument> Flat = Calc.GetFlattenedDocument();
  // One sub-part on the document is enough to list the component, and then all its sub-parts
  // follow, including those on other documents.
  for (const auto& Component : DMItems(Flat, &IDocument::DM_ComponentCount, &IDocument::DM_Components))
    if (Calc.FindSubPartOnDocument(Component.Get(), ADocument))
      ComponentWithSubParts(Creator, Component.Get(), 0, AList);
}

template <class I>
ComPtr<I> As(IDMObject* AObject) {
  // Stays null when the object is null or lacks the interface, so callers can use the result as a
  // type test.
  ComPtr<I> Result;
  if (AObject) Supports(AObject, Result);
  return Result;
}

}  // namespace

// -- The base --------------------------------------------------------------------------------------

TBrowsedObject::TBrowsedObject(IDMObject* AObject, IProject* AProject, const WideString& ADocumentPath)
    : FObject(AObject), FCalculator(AProject, ADocumentPath) {}

ComPtr<IDocument> TBrowsedObject::GetDocument() {
  return FObject ? OleCheck(&IDMObject::DM_OwnerDocument, FObject) : nullptr;
}

WideString TBrowsedObject::GetShortText() {
  return FObject ? OleCheck(&IDMObject::DM_ShortDescriptorString, FObject) : WideString();
}

WideString TBrowsedObject::GetLongText() {
  return FObject ? OleCheck(&IDMObject::DM_LongDescriptorString, FObject) : WideString();
}

// Gives the short description, followed by " on Document: " and the file name when the object has
// an owner document.
WideString TBrowsedObject::BaseHint() {
  if (!FObject) return {};
  WideString Result = OleCheck(&IDMObject::DM_ShortDescriptorString, FObject);
  if (ComPtr<IDocument> Owner = OleCheck(&IDMObject::DM_OwnerDocument, FObject))
    Result += u" on Document: " + OleCheck(&IDocument::DM_FileName, Owner);
  return Result;
}

WideString TBrowsedObject::GetHintText() { return BaseHint(); }

// Text is joined on directly, so it must bring its own leading space. Without an object the whole
// caption is empty, not just the first half.
WideString TBrowsedObject::Caption(std::u16string_view Text) {
  if (!FObject) return {};
  return OleCheck(&IDMObject::DM_ShortDescriptorString, FObject) + WideString(Text);
}

void TBrowsedObject::UpdateDocument() {
  FCurrentDocument = FCalculator.GetCurrentDocument();
  // Once FObject is cleared, the text methods here return empty strings and ImageByDocument
  // returns -1, so the entry shows as blank.
  if (FObject && !OleCheck(&IDMObject::DM_ValidForNavigation, FObject)) FObject = nullptr;
}

// The scrap document takes precedence over the current one. Without a scrap document the result is
// null until UpdateDocument has run.
ComPtr<IDocument> TBrowsedObject::GetComparisonDocument() {
  if (ComPtr<IDocument> Scrap = FCalculator.GetScrapDocument()) return Scrap;
  return FCurrentDocument;
}

bool TBrowsedObject::IsOnComparisonDocument() {
  return FCalculator.IsObjectOnDocument(FObject.Get(), GetComparisonDocument().Get());
}

bool TBrowsedObject::IsOnDocument(IDocument* ADocument) {
  return FCalculator.IsObjectOnDocument(FObject.Get(), ADocument);
}

// On is the icon for an object on the comparison document and Off for one elsewhere; -1 means no
// icon.
Integer TBrowsedObject::ImageByDocument(Integer On, Integer Off) {
  if (!FObject) return -1;
  return IsOnComparisonDocument() ? On : Off;
}

ComPtr<INetItem> TBrowsedObject::Item() const { return As<INetItem>(FObject.Get()); }

// Only net items have an owner net; for other objects the result is null and the three list
// helpers below add nothing.
ComPtr<INet> TBrowsedObject::OwnerNet() {
  ComPtr<INetItem> I = Item();
  return I ? FCalculator.GetOwnerNet(I.Get()) : nullptr;
}

void TBrowsedObject::OwnerNetAsList(TBrowsedList& AList) {
  if (ComPtr<INet> Net = OwnerNet()) AList.push_back(Make<TBrowsedNet>(*this, Net.Get()));
}

void TBrowsedObject::OwnerNetItems(TBrowsedList& AList) {
  if (ComPtr<INet> Net = OwnerNet()) ItemsOfNet(*this, Net.Get(), AList);
}

void TBrowsedObject::OwnerNetInstances(TBrowsedList& AList) {
  if (ComPtr<INet> Net = OwnerNet()) InstancesOfNet(*this, Net.Get(), AList);
}

// Adds the one object this item is linked to, if there is one; the factory chooses its class.
void TBrowsedObject::LinkObject(TBrowsedList& AList) {
  if (ComPtr<INetItem> I = Item())
    if (ComPtr<INetItem> Link = OleCheck(&INetItem::DM_LinkObject, I)) Append(AList, Create(*this, Link.Get()));
}

WideString TBrowsedObject::TypedHint() {
  ComPtr<INetItem> I = Item();
  if (!I) return {};
  return BaseHint() + u", Type: " + OleCheck(&INetItem::DM_ElectricalString, I);
}

WideString TBrowsedObject::LinkedHint() {
  // For an object that is not a net item this is empty, and no link is appended either.
  WideString Result = TypedHint();
  if (ComPtr<INetItem> I = Item())
    if (ComPtr<INetItem> Link = OleCheck(&INetItem::DM_LinkObject, I))
      Result += u", linked to " + OleCheck(&INetItem::DM_LongDescriptorString, Link);
  return Result;
}

bool TBrowsedObject::LinkIs(TBrowsedObject* AOther) {
  ComPtr<INetItem> I = Item();
  if (!I || !AOther || !AOther->GetObject()) return false;
  ComPtr<INetItem> Link = OleCheck(&INetItem::DM_LinkObject, I);
  // Both sides are compared as IDMObject pointers. Only this object's link is followed, so a link
  // that runs from AOther to this object alone does not count.
  return Link && static_cast<IDMObject*>(Link.Get()) == AOther->GetObject();
}

// -- Parts -----------------------------------------------------------------------------------------

ComPtr<IPart> TBrowsedPart::Part() const { return As<IPart>(FObject.Get()); }
// Tells a whole component from a single sub-part. An object may answer to both interfaces, so the
// methods below test for a component first and treat it as a part only when that fails.
ComPtr<IComponent> TBrowsedPart::AsComponent() const { return As<IComponent>(FObject.Get()); }

// A component gives its physical designator and a sub-part its full physical one; the captions
// below start with it.
WideString TBrowsedPart::Designator() {
  if (ComPtr<IComponent> C = AsComponent()) return OleCheck(&IComponent::DM_PhysicalDesignator, C);
  if (ComPtr<IPart> P = Part()) return OleCheck(&IPart::DM_FullPhysicalDesignator, P);
  return {};
}

ComPtr<IDocument> TBrowsedPart::GetDocument() {
  if (ComPtr<IComponent> C = AsComponent()) {
    ComPtr<IDocument> Current = FCalculator.GetCurrentDocument();
    // A component can be spread over several documents. If the current one holds any of its
    // sub-parts, that one is reported, and the owner document is only the fallback.
    if (Current && FCalculator.FindSubPartOnDocument(C.Get(), Current.Get())) return Current;
  }
  return TBrowsedObject::GetDocument();
}

// The list has two meanings: for a component, the documents its sub-parts are on; for a sub-part,
// the component's sub-parts on its own document. A component with one sub-part gives an empty list
// either way.
void TBrowsedPart::GetParentInstances(TBrowsedList& AList) {
  if (ComPtr<IComponent> C = AsComponent()) {
    const auto SubParts = DMItems(C, &IComponent::DM_SubPartCount, &IComponent::DM_SubParts);
    if (SubParts.size() <= 1) return;
    // Sub-parts on the same document add that document once.
    TUniqueAppender Documents(AList);
    for (const auto& Sub : SubParts)
      if (ComPtr<IDocument> Doc = OleCheck(&IPart::DM_OwnerDocument, Sub)) Documents.Add(Create(*this, Doc.Get()));
    return;
  }
  ComPtr<IPart> P = Part();
  if (!P) return;
  ComPtr<IComponent> C = FCalculator.FindComponentOfPart(P.Get());
  const auto SubParts = DMItems(C, &IComponent::DM_SubPartCount, &IComponent::DM_SubParts);
  if (SubParts.size() <= 1) return;
  ComPtr<IDocument> Own = OleCheck(&IPart::DM_OwnerDocument, P);
  for (const auto& Sub : SubParts)
    if (ComPtr<IDocument> Doc = OleCheck(&IPart::DM_OwnerDocument, Sub); Doc && Doc == Own)
      Append(AList, Create(*this, Sub.Get()));
}

void TBrowsedPart::GetChildInstances(TBrowsedList& AList) {
  // A component lists its pins. A sub-part lists its siblings on other documents, the complement
  // of what GetParentInstances gives.
  if (ComPtr<IComponent> C = AsComponent()) {
    for (const auto& Pin : DMItems(C, &IComponent::DM_PinCount, &IComponent::DM_Pins))
      AList.push_back(Make<TBrowsedPin>(*this, Pin.Get()));
    return;
  }
  ComPtr<IPart> P = Part();
  if (!P) return;
  ComPtr<IComponent> C = FCalculator.FindComponentOfPart(P.Get());
  const auto SubParts = DMItems(C, &IComponent::DM_SubPartCount, &IComponent::DM_SubParts);
  if (SubParts.size() <= 1) return;
  ComPtr<IDocument> Own = OleCheck(&IPart::DM_OwnerDocument, P);
  for (const auto& Sub : SubParts)
    if (ComPtr<IDocument> Doc = OleCheck(&IPart::DM_OwnerDocument, Sub); Doc && Doc != Own)
      Append(AList, Create(*this, Sub.Get()));
}

void TBrowsedPart::Nets(TBrowsedList& AList, bool Power) {
  ComPtr<IPart> P = Part();
  if (!P) return;
  const bool Whole = bool(AsComponent());
  const Integer PartID = OleCheck(&IPart::DM_PartID, P);
  TUniqueAppender Nets(AList);
  for (const auto& Pin : DMItems(P, &IPart::DM_PinCount, &IPart::DM_Pins)) {
    // A sub-part takes only the pins that carry its own part ID, while a whole component takes
    // them all.
    if (!Whole && OleCheck(&INetItem::DM_PartID, Pin) != PartID) continue;
    ComPtr<INet> Net = FCalculator.GetOwnerNet(Pin.Get());
    // Nets that are elements of a bus are left out of both the power and the non-power list.
    if (!Net || OleCheck(&INet::DM_IsBusElement, Net)) continue;
    // A net with at least one power object is a power net. It passes only when Power is true, so a
    // net lands in exactly one of the two lists.
    if ((OleCheck(&INet::DM_PowerObjectCount, Net) > 0) == Power) Nets.Add(Make<TBrowsedNet>(*this, Net.Get()));
  }
}

void TBrowsedPart::GetParentNets(TBrowsedList& AList) { Nets(AList, false); }
void TBrowsedPart::GetChildNets(TBrowsedList& AList) { Nets(AList, true); }

WideString TBrowsedPart::GetParentInstancesCaption() {
  if (!FObject) return {};
  // The wording follows the two meanings of GetParentInstances: documents for a component,
  // neighbouring parts for a sub-part.
  return Designator() + (AsComponent() ? u" is in the documents" : u" is on the same document as");
}

WideString TBrowsedPart::GetChildInstancesCaption() {
  if (!FObject) return {};
  return Designator() + (AsComponent() ? u" contains" : u" is on a different document than");
}

WideString TBrowsedPart::GetParentNetsCaption() { return Designator() + u" is connected to the non-power nets"; }

WideString TBrowsedPart::GetChildNetsCaption() { return Designator() + u" is connected to the power nets"; }

bool TBrowsedPart::IsSinglePart() {
  // A component counts as a single part here however many sub-parts it has, because it is shown as
  // a whole.
  if (AsComponent()) return true;
  ComPtr<IPart> P = Part();
  return P && OleCheck(&IPart::DM_MaxPartCount, P) <= 1;
}

// The icon of the whole component shows for a single-part part in both lists.
Integer TBrowsedPart::GetImageIndex() {
  if (!FObject) return -1;
  // Icon 20 does not depend on the document. A part of a multi-part component gets 2 on the
  // comparison document and 77 elsewhere.
  return IsSinglePart() ? 20 : ImageByDocument(2, 77);
}

// The plain variant ignores documents, so a part of a multi-part component keeps icon 2 wherever
// it is.
Integer TBrowsedPart::GetPlainImageIndex() {
  if (!FObject) return -1;
  return IsSinglePart() ? 20 : 2;
}

WideString TBrowsedPart::GetHintText() {
  ComPtr<IPart> P = Part();
  if (!P) return {};
  WideString Result = BaseHint();
  // The separator is added only after some text, so an empty base hint does not leave a leading
  // comma.
  if (!Result.empty()) Result += u", ";
  return Result + u"Part Type: " + OleCheck(&IPart::DM_PartType, P);
}

// -- Sheet symbols ---------------------------------------------------------------------------------

void TBrowsedSheetSymbol::GetParentInstances(TBrowsedList& AList) {
  if (!FObject) return;
  ComPtr<IDocument> Owner = OleCheck(&IDMObject::DM_OwnerDocument, FObject);
  if (!Owner) return;
  // The components on the owner document come first, then its sheet symbols, this one among them.
  PartsOfDocument(*this, Owner.Get(), AList);
  for (const auto& Symbol : DMItems(Owner, &IDocument::DM_SheetSymbolCount, &IDocument::DM_SheetSymbols))
    Append(AList, Create(*this, Symbol.Get()));
}

void TBrowsedSheetSymbol::GetChildInstances(TBrowsedList& AList) {
  ComPtr<ISheetSymbol> S = As<ISheetSymbol>(FObject.Get());
  for (const auto& Entry : DMItems(S, &ISheetSymbol::DM_SheetEntryCount, &ISheetSymbol::DM_SheetEntries))
    if (!OleCheck(&INetItem::DM_IsInferredObject, Entry)) Append(AList, Create(*this, Entry.Get()));
}

void TBrowsedSheetSymbol::GetParentNets(TBrowsedList& AList) {
  ComPtr<ISheetSymbol> S = As<ISheetSymbol>(FObject.Get());
  // Here inferred entries are followed too, unlike in GetChildInstances; entries without an owner
  // net are skipped.
  for (const auto& Entry : DMItems(S, &ISheetSymbol::DM_SheetEntryCount, &ISheetSymbol::DM_SheetEntries))
    if (ComPtr<INet> Net = FCalculator.GetOwnerNet(Entry.Get())) AList.push_back(Make<TBrowsedNet>(*this, Net.Get()));
}

void TBrowsedSheetSymbol::GetChildNets(TBrowsedList& AList) {
  ComPtr<ISheetSymbol> S = As<ISheetSymbol>(FObject.Get());
  if (!S) return;
  const auto Children = DMItems(S, &ISheetSymbol::DM_ChildSheetCount, &ISheetSymbol::DM_ChildSheet);
  ComPtr<IDocument> Flat = FCalculator.GetFlattenedDocument();
  // The nets come from the flattened document and are kept when they are on one of the symbol's
  // child sheets, so these are the nets inside the sheet and not those at its entries.
  for (const auto& Net : DMItems(Flat, &IDocument::DM_NetCount, &IDocument::DM_Nets))
    for (const auto& Child : Children)
      if (FCalculator.IsObjectOnDocument(Net.Get(), Child.Get())) Append(AList, Create(*this, Net.Get()));
}

WideString TBrowsedSheetSymbol::GetParentInstancesCaption() { return Caption(u" is in the same document as"); }
WideString TBrowsedSheetSymbol::GetChildInstancesCaption() { return Caption(u" instanciates"); }
WideString TBrowsedSheetSymbol::GetParentNetsCaption() { return Caption(u" is connected to nets"); }
WideString TBrowsedSheetSymbol::GetChildNetsCaption() { return Caption(u" instanciate the nets "); }

WideString TBrowsedSheetSymbol::GetHintText() {
  ComPtr<ISheetSymbol> S = As<ISheetSymbol>(FObject.Get());
  if (!S) return {};
  return BaseHint() + u", File Name: " + OleCheck(&ISheetSymbol::DM_SheetSymbolFileName, S);
}

// -- Net items -------------------------------------------------------------------------------------

void TBrowsedPin::GetParentInstances(TBrowsedList& AList) {
  ComPtr<INetItem> I = Item();
  if (!I) return;
  // A pin's parent is its component, shown with its sub-parts one level deeper. A pin without a
  // component gives an empty list.
  if (ComPtr<IComponent> C = FCalculator.FindComponentOfPin(I.Get())) ComponentWithSubParts(*this, C.Get(), 0, AList);
}

void TBrowsedPin::GetChildInstances(TBrowsedList& AList) {
  ComPtr<INetItem> I = Item();
  if (!I) return;
  ComPtr<IComponent> C = FCalculator.FindComponentOfPin(I.Get());
  // These are all the pins of the component, this one included.
  for (const auto& Pin : DMItems(C, &IComponent::DM_PinCount, &IComponent::DM_Pins))
    AList.push_back(Make<TBrowsedPin>(*this, Pin.Get()));
}

void TBrowsedSheetEntry::GetParentInstances(TBrowsedList& AList) {
  ComPtr<INetItem> I = Item();
  if (!I) return;
  ComPtr<ISheetSymbol> Symbol = OleCheck(&INetItem::DM_SheetSymbol, I);
  AList.push_back(Make<TBrowsedSheetSymbol>(*this, Symbol.Get()));
}

WideString TBrowsedSheetEntry::GetShortText() {
  ComPtr<INetItem> I = Item();
  if (!I) return {};
  // An entry CLK on a symbol whose sheet name is CPU reads "CLK (CPU)", which tells apart entries
  // with the same name on different symbols.
  return OleCheck(&INetItem::DM_Id, I) + u" (" + OleCheck(&INetItem::DM_ParentSheetSymbolSheetName, I) + u")";
}

WideString TBrowsedCrossSheet::GetHintText() { return BaseHint(); }
WideString TBrowsedNetLabel::GetHintText() { return TypedHint(); }
WideString TBrowsedPowerObject::GetHintText() { return TypedHint(); }

// -- Buses -----------------------------------------------------------------------------------------

void TBrowsedBus::GetParentInstances(TBrowsedList& AList) {
  ComPtr<IBus> B = As<IBus>(FObject.Get());
  // One appender serves all sections and wires, so a document that many wires cross is listed
  // once.
  TUniqueAppender Documents(AList);
  for (const auto& Section : DMItems(B, &IBus::DM_SectionCount, &IBus::DM_Sections))
    for (const auto& Wire : DMItems(Section, &INet::DM_SubWireCount, &INet::DM_SubWires))
      DocumentsOfNet(*this, Wire.Get(), Documents);
}

void TBrowsedBus::GetChildInstances(TBrowsedList& AList) {
  ComPtr<IBus> B = As<IBus>(FObject.Get());
  // The pair is shared by all the wires, so a part that is connected to several of them is added
  // once. The entries of each wire follow those of the wire before.
  TUniqueAppender Parts(AList), Symbols(AList);
  for (const auto& Section : DMItems(B, &IBus::DM_SectionCount, &IBus::DM_Sections))
    for (const auto& Wire : DMItems(Section, &INet::DM_SubWireCount, &INet::DM_SubWires))
      InstancesOfNet(*this, Wire.Get(), Parts, Symbols);
}

void TBrowsedBus::GetParentNets(TBrowsedList& AList) {
  ComPtr<IBus> B = As<IBus>(FObject.Get());
  // Parent nets are the bus's sections and child nets its single wires, as the captions below say
  // with "slices" and "nets".
  for (const auto& Section : DMItems(B, &IBus::DM_SectionCount, &IBus::DM_Sections))
    AList.push_back(Make<TBrowsedNet>(*this, Section.Get()));
}

void TBrowsedBus::GetChildNets(TBrowsedList& AList) {
  ComPtr<IBus> B = As<IBus>(FObject.Get());
  for (const auto& Wire : DMItems(B, &IBus::DM_WireCount, &IBus::DM_Wires))
    AList.push_back(Make<TBrowsedNet>(*this, Wire.Get()));
}

WideString TBrowsedBus::GetParentInstancesCaption() { return Caption(u" is on the documents"); }
WideString TBrowsedBus::GetChildInstancesCaption() { return Caption(u" is connected to the instances"); }
WideString TBrowsedBus::GetParentNetsCaption() { return Caption(u" contains the slices"); }
WideString TBrowsedBus::GetChildNetsCaption() { return Caption(u" contains the nets"); }

WideString TBrowsedBus::GetHintText() {
  ComPtr<IBus> B = As<IBus>(FObject.Get());
  // The hint gives only the scope, without the description and document of BaseHint.
  return B ? u"Scope: " + NetScopeName(OleCheck(&IBus::DM_Scope, B)) : WideString();
}

// -- Nets ------------------------------------------------------------------------------------------

ComPtr<INet> TBrowsedNet::Net() const { return As<INet>(FObject.Get()); }

bool TBrowsedNet::IsBusSection() {
  ComPtr<INet> N = Net();
  return N && OleCheck(&INet::DM_IsBusSection, N);
}

void TBrowsedNet::GetParentInstances(TBrowsedList& AList) {
  TUniqueAppender Documents(AList);
  // An appender is needed even for one net, because many of its items may be on the same document.
  DocumentsOfNet(*this, FObject.Get(), Documents);
}

void TBrowsedNet::GetChildInstances(TBrowsedList& AList) {
  ComPtr<INet> N = Net();
  if (!N) return;
  InstancesOfNet(*this, N.Get(), AList);
  // A plain net ends here; only a bus section goes on to the instances on its sub-wires.
  if (!OleCheck(&INet::DM_IsBusSection, N)) return;
  TUniqueAppender Parts(AList), Symbols(AList);
  for (const auto& Wire : DMItems(N, &INet::DM_SubWireCount, &INet::DM_SubWires))
    InstancesOfNet(*this, Wire.Get(), Parts, Symbols);
}

void TBrowsedNet::GetParentNets(TBrowsedList& AList) {
  ComPtr<INet> N = Net();
  if (!N) return;
  ComPtr<IBus> Bus;
  // A section and an element are looked up in different ways, with the section test first. A net
  // that is neither has no bus, so the list stays empty.
  if (OleCheck(&INet::DM_IsBusSection, N)) Bus = FCalculator.FindBusOfSection(N.Get());
  else if (OleCheck(&INet::DM_IsBusElement, N)) Bus = FCalculator.FindBusOfMember(N.Get());
  if (Bus) BusWithSections(*this, Bus.Get(), AList);
}

void TBrowsedNet::GetChildNets(TBrowsedList& AList) {
  if (ComPtr<INet> N = Net()) ItemsOfNet(*this, N.Get(), AList);
}

WideString TBrowsedNet::GetParentInstancesCaption() { return Caption(u" is on documents"); }
WideString TBrowsedNet::GetChildInstancesCaption() { return Caption(u" is connected to instances"); }

// The tests follow the same order as in GetParentNets, so a net that is in no bus gets an empty
// caption to go with its empty list.
WideString TBrowsedNet::GetParentNetsCaption() {
  ComPtr<INet> N = Net();
  if (!N) return {};
  if (OleCheck(&INet::DM_IsBusSection, N)) return Caption(u" is associated with");
  if (OleCheck(&INet::DM_IsBusElement, N)) return Caption(u" is in");
  return {};
}

WideString TBrowsedNet::GetChildNetsCaption() { return Caption(u" contains"); }

Integer TBrowsedNet::GetImageIndex() {
  if (!FObject) return -1;
  // The first icon of each pair is for a net on the comparison document and the second for one
  // elsewhere: 92 and 93 for a bus section, 1 and 79 for a plain net.
  return IsBusSection() ? ImageByDocument(92, 93) : ImageByDocument(1, 79);
}

Integer TBrowsedNet::GetPlainImageIndex() {
  if (!FObject) return -1;
  return IsBusSection() ? 92 : 1;
}

WideString TBrowsedNet::GetHintText() {
  ComPtr<INet> N = Net();
  return N ? u"Scope: " + NetScopeName(OleCheck(&INet::DM_Scope, N)) : WideString();
}

// -- Documents -------------------------------------------------------------------------------------

ComPtr<IDocument> TBrowsedDocument::GetDocument() { return As<IDocument>(FObject.Get()); }

// The document captions use the physical instance name instead of the short description that
// Caption would take.
WideString TBrowsedDocument::InstanceName() {
  ComPtr<IDocument> D = GetDocument();
  return D ? OleCheck(&IDocument::DM_PhysicalInstanceName, D) : WideString();
}

void TBrowsedDocument::GetParentInstances(TBrowsedList& AList) {
  if (ComPtr<IDocument> D = GetDocument()) PartsOfDocument(*this, D.Get(), AList);
}

void TBrowsedDocument::GetChildInstances(TBrowsedList& AList) {
  ComPtr<IDocument> D = GetDocument();
  for (const auto& Port : DMItems(D, &IDocument::DM_PortCount, &IDocument::DM_Ports))
    AList.push_back(Make<TBrowsedPort>(*this, Port.Get()));
}

void TBrowsedDocument::GetParentNets(TBrowsedList& AList) {
  if (!FObject) return;
  // The filter below is the comparison document, scrap or current, and not FObject itself, so
  // UpdateDocument must have run first.
  ComPtr<IDocument> Comparison = GetComparisonDocument();
  ComPtr<IDocument> Flat = FCalculator.GetFlattenedDocument();
  for (const auto& Bus : DMItems(Flat, &IDocument::DM_BusCount, &IDocument::DM_Buses))
    if (FCalculator.FindBusNetOnDocument(Bus.Get(), Comparison.Get())) BusWithSections(*this, Bus.Get(), AList);
}

void TBrowsedDocument::GetChildNets(TBrowsedList& AList) {
  if (!FObject) return;
  ComPtr<IDocument> Comparison = GetComparisonDocument();
  ComPtr<IDocument> Flat = FCalculator.GetFlattenedDocument();
  for (const auto& Net : DMItems(Flat, &IDocument::DM_NetCount, &IDocument::DM_Nets))
    if (!OleCheck(&INet::DM_IsBusMember, Net) && FCalculator.FindNetItemOnDocument(Net.Get(), Comparison.Get()))
      AList.push_back(Make<TBrowsedNet>(*this, Net.Get()));
}

WideString TBrowsedDocument::GetParentInstancesCaption() {
  return FObject ? InstanceName() + u" contains the parts" : WideString();
}
WideString TBrowsedDocument::GetChildInstancesCaption() {
  return FObject ? InstanceName() + u" contains the ports" : WideString();
}
WideString TBrowsedDocument::GetParentNetsCaption() {
  return FObject ? InstanceName() + u" contains the buses" : WideString();
}
WideString TBrowsedDocument::GetChildNetsCaption() {
  return FObject ? InstanceName() + u" contains the nets" : WideString();
}

Integer TBrowsedDocument::GetPlainImageIndex() {
  ComPtr<IDocument> D = GetDocument();
  if (!D) return -1;
  // The icon depends on the document's kind alone, not on the comparison document.
  return GetDocumentKindImageIndex(WideToUtf8(OleCheck(&IDocument::DM_DocumentKind, D)));
}

WideString TBrowsedDocument::GetHintText() {
  ComPtr<IDocument> D = GetDocument();
  return D ? OleCheck(&IDocument::DM_FullPath, D) : WideString();
}

// -- The factory -----------------------------------------------------------------------------------

std::unique_ptr<TBrowsedObject> CreateBrowsedObject(IDMObject* AObject, IProject* AProject,
                                                    const WideString& ADocumentPath) {
  if (!AObject) return {};
  std::unique_ptr<TBrowsedObject> Result;
  // The class cannot be deduced from arguments, which is why the calls below name operator() with
  // its template argument.
  auto Kind = [&]<class K>() { Result = std::make_unique<K>(AObject, AProject, ADocumentPath); };
  // The first match wins, so the order decides for an object that supports several of these
  // interfaces. A component that answers to IPart, for example, becomes a TBrowsedPart.
  if (Supports(AObject, IPart::IID)) Kind.operator()<TBrowsedPart>();
  else if (Supports(AObject, ISheetSymbol::IID)) Kind.operator()<TBrowsedSheetSymbol>();
  else if (Supports(AObject, IBus::IID)) Kind.operator()<TBrowsedBus>();
  else if (Supports(AObject, INet::IID)) Kind.operator()<TBrowsedNet>();
  else if (Supports(AObject, IDocument::IID)) Kind.operator()<TBrowsedDocument>();
  else if (Supports(AObject, INetItem::IID)) {
    // Pins, ports and the other net items share one interface, so only the kind text tells them
    // apart. A text not listed here leaves Result null.
    const WideString Text = OleCheck(&IDMObject::DM_ObjectKindString, AObject);
    auto Is = [&](std::u16string_view K) { return WideSameText(Text, K); };
    if (Is(u"Pin")) Kind.operator()<TBrowsedPin>();
    else if (Is(u"Port")) Kind.operator()<TBrowsedPort>();
    else if (Is(u"Sheet entry")) Kind.operator()<TBrowsedSheetEntry>();
    else if (Is(u"Net Label")) Kind.operator()<TBrowsedNetLabel>();
    else if (Is(u"Power Object")) Kind.operator()<TBrowsedPowerObject>();
    else if (Is(u"Cross-Sheet Connector")) Kind.operator()<TBrowsedCrossSheet>();
  }
  // This comes after construction because it may clear the object. The caller then still gets a
  // wrapper, but an empty one.
  if (Result) Result->UpdateDocument();
  return Result;
}

}  // namespace qw
