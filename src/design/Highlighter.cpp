// The highlighter base: a pass runs its hooks in a fixed order; linked objects are found through
// the design data, and several candidates are offered in a pop-up menu.
#include "design/Highlighter.h"

#include <memory>

#include "base/Strings.h"
#include "platform/Window.h"
#include "design/DesignData.h"
#include "ui/Forms.h"

namespace qw {

using namespace RT_Workspace;

QW_CLASS_IMPL(TTeThemePopupMenu, "RT_Highlighter")
QW_CLASS_IMPL(TKsCustomItem, "RT_Highlighter")

namespace {
// The candidate whose item was clicked during the one choice that can be open; -1 outside.
Integer GChosenIndex = -1;
}  // namespace

Integer PickCaption(const std::vector<WideString>& ACaptions, TPoint AAt) {
  // Stays -1 when the menu is dismissed, as no click handler runs then.
  GChosenIndex = -1;
  auto Menu = std::make_unique<TTeThemePopupMenu>(nullptr);
  // The handler captures nothing; the Tag of the clicked item carries the index, and GChosenIndex
  // brings it back here.
  TNotifyEvent Click = [](TObject* Sender) {
    if (auto* Item = dynamic_cast<TKsCustomItem*>(Sender)) GChosenIndex = Integer(Item->Tag());
  };
  for (size_t I = 0; I < ACaptions.size(); ++I) {
    // The menu is the item's owner and frees it, so there is no delete here.
    auto* Item = new TKsCustomItem(Menu.get());
    Item->SetCaption(WideToUtf8(ACaptions[I]));
    Item->SetTag(NativeInt(I));
    Item->OnClick = Click;
    Menu->Items()->Add(Item);
  }
  Menu->Popup(AAt.X, AAt.Y);
  // The chosen item's click comes as a message after the menu has closed.
  if (Application) Application->ProcessMessages();
  // Freed only after the waiting messages are processed, because a pending click still needs its
  // item.
  Menu.reset();
  const Integer Result = GChosenIndex;
  GChosenIndex = -1;
  return Result;
}

THighlighter::THighlighter(RT_ClientServerInterface::IServerDocument* ADocument) : FDocument(ADocument) {}

// The state is reset before the hook runs, so whatever methods or net DoBeginHighlight sets are
// kept for the pass.
void THighlighter::HL_Begin() {
  FHighlightMethods = {};
  FHighlightedNet = nullptr;
  DoBeginHighlight();
}

// Methods are added between HL_Begin and this call, which carries them out and then closes the
// pass.
void THighlighter::HL_End() {
  HL_Perform();
  DoEndHighlight();
}

// The order is fixed here, not by the order of adding: Select added before Filter still runs after
// it. DoPerformHighlight comes before the tests, so it can still change which methods run.
void THighlighter::HL_Perform() {
  DoPerformHighlight();
  if (FHighlightMethods.Contains(eHighlight_Filter)) DoHighlightFilter();
  if (FHighlightMethods.Contains(eHighlight_Zoom)) DoHighlightZoom();
  if (FHighlightMethods.Contains(eHighlight_Select)) DoHighlightSelect();
  if (FHighlightMethods.Contains(eHighlight_Graph)) DoHighlightGraph();
  if (FHighlightMethods.Contains(eHighlight_Dim)) DoHighlightDim();
}

void THighlighter::HL_HighlightMethod_Add(THighlightMethod AHighlightMethod) {
  FHighlightMethods.Include(AHighlightMethod);
}

void THighlighter::HL_HighlightMethod_Remove(THighlightMethod AHighlightMethod) {
  FHighlightMethods.Exclude(AHighlightMethod);
}

// Undoes the effect of a method through its hook and leaves the set of methods as it is;
// HL_HighlightMethod_Remove does the reverse.
void THighlighter::HL_HighlightMethod_Clear(THighlightMethod AHighlightMethod) {
  switch (AHighlightMethod) {
    case eHighlight_Filter: DoClearFilter(); break;
    case eHighlight_Zoom: DoClearZoom(); break;
    case eHighlight_Select: DoClearSelect(); break;
    case eHighlight_Graph: DoClearGraph(); break;
    case eHighlight_Dim: DoClearDim(); break;
    default: break;
  }
}

void THighlighter::HL_HighlightMethod_IsApplicable(THighlightMethod AHighlightMethod, Boolean& Result) {
  Result = FHighlightMethods.Contains(AHighlightMethod);
}

WideString THighlighter::CandidateCaption(IDMObject* AObject) {
  if (!Supports(AObject, ICrossSheet::IID)) return OleCheck(&IDMObject::DM_LongDescriptorString, AObject);
  // With descriptor "OUT", location "10,20" and file "Top.SchDoc" this gives "OUT at(10,20) on
  // Top.SchDoc"; without an owner document the last part is left out.
  WideString Result = OleCheck(&IDMObject::DM_ShortDescriptorString, AObject) + u" at(" +
                      OleCheck(&IDMObject::DM_LocationString, AObject) + u")";
  if (ComPtr<IDocument> Owner = OleCheck(&IDMObject::DM_OwnerDocument, AObject))
    Result += u" on " + OleCheck(&IDocument::DM_FileName, Owner);
  return Result;
}

bool THighlighter::ChooseObject(const std::vector<ComPtr<IDMObject>>& ACandidates, ComPtr<IDMObject>& AChosen) {
  std::vector<WideString> Captions;
  for (const auto& Candidate : ACandidates) Captions.push_back(CandidateCaption(Candidate.Get()));
  TPoint At;
  GetCursorPos(&At);
  const Integer Index = PickCaption(Captions, At);
  // The index is -1 when nothing was clicked. AChosen is left untouched then, and the caller keeps
  // its own default.
  if (Index < 0 || size_t(Index) >= ACandidates.size()) return false;
  AChosen = ACandidates[size_t(Index)];
  return true;
}

void THighlighter::HL_GetLinkedObject(IDMObject* ADMObject, ComPtr<IDMObject>& Result) {
  // The object itself is the answer on each path that finds no link, and also when the user
  // dismisses the menu.
  Result = ADMObject;
  if (!ADMObject) return;
  std::vector<ComPtr<IDMObject>> Candidates;
  // Tested before INetItem because a connector has the INetItem methods too and would otherwise be
  // answered through DM_LinkObject.
  if (ComPtr<ICrossSheet> Connector; Supports(ADMObject, Connector)) {
    ComPtr<IDocument> Owner = OleCheck(&IDMObject::DM_OwnerDocument, ADMObject);
    ComPtr<INet> Net = Owner && OleCheck(&IDocument::DM_IsPhysicalDocument, Owner)
                           ? OleCheck(&INetItem::DM_OwnerNetPhysical, Connector)
                           : OleCheck(&INetItem::DM_OwnerNetLogical, Connector);
    // A nil net gives no items. The connector itself is left out, so a net with two connectors
    // leads straight to the other one and a net with three opens the menu.
    for (const auto& Other : DMItems(Net, &INet::DM_CrossSheetConnectorCount, &INet::DM_CrossSheetConnectors))
      if (Other.Get() != Connector.Get()) Candidates.push_back(ComPtr<IDMObject>(Other));
  } else if (ComPtr<INetItem> Item; Supports(ADMObject, Item)) {
    if (ComPtr<INetItem> Link = OleCheck(&INetItem::DM_LinkObject, Item)) Result = Link;
    return;
  } else if (ComPtr<ISheetSymbol> Symbol; Supports(ADMObject, Symbol)) {
    for (const auto& Child : DMItems(Symbol, &ISheetSymbol::DM_ChildSheetCount, &ISheetSymbol::DM_ChildSheet))
      Candidates.push_back(ComPtr<IDMObject>(Child));
    // A single child may be nil, in which case the answer remains the sheet symbol.
    if (Candidates.size() == 1) {
      if (Candidates[0]) Result = Candidates[0];
      return;
    }
  } else {
    return;
  }
  if (Candidates.size() == 1) {
    Result = Candidates[0];
  } else if (Candidates.size() > 1) {
    ComPtr<IDMObject> Chosen;
    if (ChooseObject(Candidates, Chosen)) Result = Chosen;
  }
}

void THighlighter::HL_XProbeChooseObject(IDMObject** ADMObject, Boolean& Result) {
  HL_ChooseObjectGraphically(ADMObject, Result);
}

}  // namespace qw
