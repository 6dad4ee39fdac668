/*
 * Collects design objects that a caller registers and passes the highlighting steps on to the open
 * text document. Registrations end in Add, which appends to FObjects; a net, net item or bus is
 * first spread out into the net items behind it. The display and choice steps go through
 * WithDocument, which looks up the document's interfaces on each call. DoBeginHighlight empties
 * the list, so anything registered before it is lost.
 */
#include "editor/TextHighlighter.h"

#include "base/SafeCall.h"
#include "base/Strings.h"
#include "editor/TextDocumentIntf.h"
#include "host-contract/Workspace.h"

namespace qw {

using namespace RT_ClientServerInterface;
using namespace RT_Workspace;

void TTextHighlighter::Add(IInterface* Obj) {
  ComPtr<IDMObject> O;
  // A null pointer or an object without IDMObject is dropped silently. Nothing checks for
  // duplicates, so an object registered twice is listed twice.
  if (Obj && Supports(Obj, O)) FObjects.push_back(O);
}

// Walks two separate lists of the net, its present items and its removed ones, so both kinds are
// registered. Except is compared by pointer and skipped in both; null skips nothing.
void TTextHighlighter::AddNetItems(INet* Net, INetItem* Except) {
  const Integer All = OleCheck(&INet::DM_AllNetItemCount, Net);
  for (Integer I = 0; I < All; ++I) {
    ComPtr<INetItem> Item = OleCheck(&INet::DM_AllNetItems, Net, I);
    if (Item && Item.Get() != Except) Add(Item.Get());
  }
  const Integer Removed = OleCheck(&INet::DM_RemovedNetItemCount, Net);
  for (Integer I = 0; I < Removed; ++I) {
    ComPtr<INetItem> Item = OleCheck(&INet::DM_RemovedNetItems, Net, I);
    if (Item && Item.Get() != Except) Add(Item.Get());
  }
}

// The item itself goes in first, then the rest of its net with the item as Except, so that it is
// not listed twice. The physical net is used only when the focused project has a flattened
// document; with no workspace or no project the logical net is taken.
void TTextHighlighter::HL_Register_NetItem(INetItem* Item) {
  if (!Item) return;
  Add(Item);
  bool Flattened = false;
  if (ComPtr<IWorkspace> W = GetWorkspace())
    if (ComPtr<IProject> P = OleCheck(&IWorkspace::DM_FocusedProject, W))
      Flattened = OleCheck(&IProject::DM_DocumentFlattened, P) != nullptr;
  ComPtr<INet> Net =
      Flattened ? OleCheck(&INetItem::DM_OwnerNetPhysical, Item) : OleCheck(&INetItem::DM_OwnerNetLogical, Item);
  if (Net) AddNetItems(Net.Get(), Item);
}

void TTextHighlighter::HL_Register_Net(INet* Net) {
  if (Net) AddNetItems(Net, nullptr);
}

void TTextHighlighter::HL_Register_Bus(IBus* Bus) {
  if (!Bus) return;
  const Integer Count = OleCheck(&IBus::DM_SectionCount, Bus);
  for (Integer I = 0; I < Count; ++I) {
    ComPtr<INet> Section = OleCheck(&IBus::DM_Sections, Bus, I);
    // Null and inferred sections are passed over; the others are registered as whole nets.
    if (Section && !OleCheck(&INet::DM_IsInferredObject, Section)) HL_Register_Net(Section.Get());
  }
}

void TTextHighlighter::HL_Register_Part(IPart* Obj) { Add(Obj); }
void TTextHighlighter::HL_Register_Component(IComponent* Obj) { Add(Obj); }
void TTextHighlighter::HL_Register_VHDLEntity(IVHDLEntity* Obj) { Add(Obj); }

void TTextHighlighter::HL_UnRegister_Object(IDMObject* Obj) {
  if (!Obj) return;
  ComPtr<IServerDocument> D = GetDocument();
  WideString Name;
  if (!D || FAILED(D->GetFileName(&Name))) return;
  // The object is removed only if its owner document is the file of this highlighter's document,
  // compared without letter case; otherwise the list stays as it is.
  if (!SameText(WideToUtf8(OleCheck(&IDMObject::DM_OwnerDocumentFullPath, Obj)), WideToUtf8(Name))) return;
  // Removes each entry holding this very pointer, so duplicates go together.
  std::erase_if(FObjects, [&](const ComPtr<IDMObject>& O) { return O.Get() == Obj; });
}

void TTextHighlighter::HL_Objects(Integer Index, ComPtr<IDMObject>& Result) {
  // An index outside the list gives nullptr instead of failing.
  Result = Index >= 0 && Index < Integer(FObjects.size()) ? FObjects[size_t(Index)] : nullptr;
}

// Runs Work only if the document offers both interfaces, and otherwise returns without a sign.
// Callers with results must therefore set them beforehand.
template <class F>
void TTextHighlighter::WithDocument(F&& Work) {
  ComPtr<IServerDocument> D = GetDocument();
  ComPtr<ITextDocument> Text;
  ComPtr<IHighlightedDocument> Highlighted;
  if (!D || !Supports(static_cast<IInterface*>(D.Get()), Text) ||
      !Supports(static_cast<IInterface*>(D.Get()), Highlighted))
    return;
  Work(Text.Get(), Highlighted.Get());
}

void TTextHighlighter::HL_ChooseObjectGraphically(IDMObject** Obj, Boolean& Result) {
  Result = false;
  *Obj = nullptr;
  WithDocument([&](ITextDocument* T, IHighlightedDocument* H) {
    ComPtr<IDMObject> Chosen;
    // Detach passes the held reference to the caller, who then has to release it.
    Result = T->ChooseObjectGraphically(H, Chosen);
    *Obj = Chosen.Detach();
  });
}

void TTextHighlighter::HL_XProbeChooseObject(IDMObject** Obj, Boolean& Result) {
  Result = false;
  *Obj = nullptr;
  WithDocument([&](ITextDocument* T, IHighlightedDocument* H) {
    ComPtr<IDMObject> Chosen;
    Result = T->ChooseObjectByProbe(H, Chosen);
    *Obj = Chosen.Detach();
  });
}

void TTextHighlighter::DoBeginHighlight() {
  FObjects.clear();
  WithDocument([](ITextDocument* T, IHighlightedDocument*) { T->ClearHighlights(); });
}

void TTextHighlighter::DoHighlightZoom() {
  WithDocument([](ITextDocument* T, IHighlightedDocument* H) { T->ZoomToObjects(H); });
}
void TTextHighlighter::DoHighlightSelect() {
  WithDocument([](ITextDocument* T, IHighlightedDocument* H) { T->HighlightObjects(H, false); });
}
void TTextHighlighter::DoHighlightGraph() {
  WithDocument([](ITextDocument* T, IHighlightedDocument* H) { T->GraphObjects(H); });
}
void TTextHighlighter::DoHighlightDim() {
  WithDocument([](ITextDocument* T, IHighlightedDocument* H) { T->HighlightObjects(H, true); });
}
void TTextHighlighter::DoClearGraph() {
  WithDocument([](ITextDocument* T, IHighlightedDocument*) { T->ClearGraphHighlight(); });
}
void TTextHighlighter::DoClearSelect() {
  WithDocument([](ITextDocument* T, IHighlightedDocument*) { T->ClearSelectHighlight(); });
}
void TTextHighlighter::DoClearDim() {
  WithDocument([](ITextDocument* T, IHighlightedDocument*) { T->ClearDimHighlight(); });
}

}  // namespace qw
