/*
 * Lets the user design a form or data module: picks components by point, keeps the selection, and
 * turns edits into commands that the document can undo and redo. Design ties the designer to one
 * root and builds the hook, document and input surface around it; most editing methods do nothing
 * or rely on that document being there. An edit runs as selection, then paths, then a command
 * handed to the document, whose events come back through DocumentInserted, DocumentRemoving and
 * DocumentChanged to refresh the surface, the selection and the listeners. One designer per
 * program is the active one, and selection broadcasts go out for it alone.
 */
#include "components/designer/FormDesigner.h"

#include <algorithm>
#include <cerrno>


#include "base/AtomicFile.h"
#include "base/ClassRegistry.h"
#include "base/Format.h"
#include "base/Lists.h"
#include "base/ScopeExit.h"
#include "base/StringList.h"
#include "base/Streams.h"
#include "components/designer/DesignCommands.h"
#include "components/designer/DesignDocument.h"
#include "components/designer/DesignEditors.h"
#include "components/designer/DesignRegistry.h"
#include "components/designer/DesignSurface.h"
#include "components/designer/DesignerBus.h"
#include "ui/Clipbrd.h"
#include "ui/Controls.h"
#include "ui/FormInterfaces.h"
#include "ui/Forms.h"

namespace qw {

namespace {

// Shared by all designers: Activate sets it, Deactivate clears it, and SelectionChanged reads it
// to decide whether to broadcast. It is not owning, so the destructor deactivates before the
// designer goes.
TDCFormDesigner* gActive = nullptr;

// A strict test along GetParentComponent: a component is not its own ancestor, and a null C gives
// false.
bool IsAncestorOf(const TComponent* Container, const TComponent* C) {
  for (const TComponent* P = C ? C->GetParentComponent() : nullptr; P; P = P->GetParentComponent())
    if (P == Container) return true;
  return false;
}

}  // namespace

// Learns of components that are freed without going through the document, by asking them for free
// notifications. Without it the selection and the surface would keep pointers to dead components.
class TDCFormDesigner::TWatcher : public TComponent {
public:
  explicit TWatcher(TDCFormDesigner& ADesigner) : TComponent(nullptr), Designer(ADesigner) {}
  void Notification(TComponent* Component, TOperation Operation) override {
    TComponent::Notification(Component, Operation);
    if (Operation != opRemove) return;
    // When the root itself goes, the whole design ends; for another component, only what is
    // remembered of it is dropped.
    if (Component == Designer.FRoot) Designer.Design(nullptr, nullptr);
    else Designer.DocumentRemoving(Component);
  }
  TDCFormDesigner& Designer;
};

/// The designer as the designed form sees it. It outlives the designer when a script holds it:
/// then, cut off, it answers as no designer would.
class TDCFormDesigner::THook : public TInterfacedObject, public IDesignerHook {
  QW_INTERFACES(TInterfacedObject, IDesignerHook, IDesignerNotify)
public:
  explicit THook(TDCFormDesigner* ADesigner) : Designer(ADesigner) {}
  TDCFormDesigner* Designer;

  void Modified() override {}
  void Notification(TPersistent*, TOperation) override {}
  TCustomForm* GetCustomForm() override { return Designer ? dynamic_cast<TCustomForm*>(Designer->Root()) : nullptr; }
  // The designer designs the root it was given; a form is not moved to another designer here.
  void SetCustomForm(TCustomForm*) override {}
  bool GetIsControl() override { return FIsControl; }
  void SetIsControl(bool Value) override { FIsControl = Value; }
  // The designer takes the mouse and the keys of what it designs (its surface's input goes to it).
  bool IsDesignMsg(TControl* Sender, TMessage& Message) override {
    // Only controls in design state give up their input; a control that is not being designed on
    // the same form keeps working normally.
    if (!Designer || !Sender || !Sender->ComponentState().Contains(csDesigning)) return false;
    const UINT Msg = Message.Msg;
    return (Msg >= WM_MOUSEFIRST && Msg <= WM_MOUSELAST) || (Msg >= WM_KEYFIRST && Msg <= WM_KEYLAST);
  }
  // Just invalidates the surface, so the grid is drawn with the next paint and not from here.
  void PaintGrid() override {
    if (Designer && Designer->Surface()) Designer->Surface()->Invalidate();
  }
  // A designed form draws its menu bar itself.
  void PaintMenu() override {}
  void ValidateRename(TComponent* AComponent, const AnsiString&, const AnsiString& NewName) override {
    if (Designer && Designer->Document()) Designer->Document()->ValidateRename(AComponent, NewName);
  }
  AnsiString UniqueName(const AnsiString& BaseName) override {
    return Designer ? Designer->UniqueName(BaseName) : AnsiString();
  }
  TComponent* GetRoot() override { return Designer ? Designer->Root() : nullptr; }

private:
  bool FIsControl = false;
};

QW_CLASS_IMPL(TDCFormDesigner, "FormDesigner")

TDCFormDesigner::TDCFormDesigner()
    : FSurfaceInput(std::make_unique<TDesignSurface>(*this)), FWatcher(std::make_unique<TWatcher>(*this)) {}

// The listener list is emptied before the callbacks run, so a Gone that calls RemoveChangeListener
// works on an empty list and not on the one being walked. Deactivate comes before Design so that
// outside viewers drop the selection while its components are still the designer's.
TDCFormDesigner::~TDCFormDesigner() {
  // Windows that outlive the designer (a menu designer is reused for every menu) let go of it
  // before it goes.
  for (auto& L : std::exchange(FListeners, {}))
    if (L.Gone) L.Gone();
  Deactivate();
  Design(nullptr, nullptr);
}

// Takes down the old design, then builds the new one; Design(nullptr, nullptr) is the plain
// teardown. Input stops first, so no click or key can arrive while root, hook and document do not
// fit together. The root is not freed here.
void TDCFormDesigner::Design(TComponent* Root, TWinControl* Surface) {
  // The same pair again changes nothing, so the document, its history and the selection survive a
  // repeated call.
  if (FRoot == Root && FSurface == Surface) return;
  FSurfaceInput->Attach(nullptr);
  if (FRoot) {
    FWatcher->RemoveFreeNotification(FRoot);
    for (Integer I = 0; I < FRoot->ComponentCount(); ++I) FWatcher->RemoveFreeNotification(FRoot->Components(I));
  }
  if (FHook) {
    // The form's designer is reset only when it is still this hook; one that someone else set
    // meanwhile is left in place.
    if (auto* Form = dynamic_cast<TCustomForm*>(FRoot); Form && FormDesigner(Form).Get() == FHook.Get())
      SetFormDesigner(Form, nullptr);
    // Others may still hold a reference to the hook, so its back pointer is cleared before this
    // reference is let go. From then on its methods see a null Designer and answer with nothing.
    FHook->Designer = nullptr;
    FHook = nullptr;
  }
  // Both the selection and the document refer to the old root's components, so they go before
  // FRoot is replaced.
  FSelection.clear();
  FDocument.reset();
  FRoot = Root;
  FSurface = Surface;
  if (!FRoot) return;
  FRoot->SetDesigning(true);
  if (auto* Form = dynamic_cast<TCustomForm*>(FRoot)) {
    FHook = ComPtr<THook>(new THook(this));
    SetFormDesigner(Form, FHook.Get());
  }
  FWatcher->FreeNotification(FRoot);
  // The root's notification does not cover its components, so those already there are watched one
  // by one; later ones are added in DocumentInserted.
  for (Integer I = 0; I < FRoot->ComponentCount(); ++I) FWatcher->FreeNotification(FRoot->Components(I));
  FDocument = std::make_unique<TDesignDocument>(FRoot);
  FDocument->Events.Inserted = [this](TComponent* C) { DocumentInserted(C); };
  FDocument->Events.Removing = [this](TComponent* C) { DocumentRemoving(C); };
  // A changed component is reported first to the surface, then to the bus, so the marks are up to
  // date when an inspector reacts.
  FDocument->Events.Changed = [this](TComponent* C) {
    FSurfaceInput->ComponentChanged(C);
    DesignerBroadcast(this, dmComponentChanged, WPARAM(C), 0);
  };
  FDocument->OnChange = [this](TObject* Sender) { DocumentChanged(Sender); };
  // Input starts last, when the root, hook and document it works on are in place.
  if (FSurface) FSurfaceInput->Attach(FSurface);
}

// The link lives in the document, so without a design the call has no effect, and a new design
// starts without the former link: set it after Design.
void TDCFormDesigner::SetCodeLink(TDesignCodeLink* Link) {
  if (FDocument) FDocument->SetCodeLink(Link);
}

TDesignCodeLink* TDCFormDesigner::CodeLink() const { return FDocument ? FDocument->CodeLink() : nullptr; }

void TDCFormDesigner::SettingsChanged() { FSurfaceInput->SettingsChanged(); }

void TDCFormDesigner::DocumentInserted(TComponent* Component) {
  FWatcher->FreeNotification(Component);
  FSurfaceInput->ComponentInserted(Component);
  if (OnAfterInsertComponent) OnAfterInsertComponent(this, Component);
}

// Reached both from the document's event and from the watcher when a component is freed directly.
// The selection is only marked dirty here, because more components may be about to go;
// DocumentChanged then announces the result once.
void TDCFormDesigner::DocumentRemoving(TComponent* Component) {
  FWatcher->RemoveFreeNotification(Component);
  if (IsSelected(Component)) {
    std::erase(FSelection, Component);
    FSelectionDirty = true;
  }
  std::erase(FModules, Component);
  FSurfaceInput->ComponentRemoving(Component);
  if (OnDeleteComponent) OnDeleteComponent(this, Component);
}

void TDCFormDesigner::DocumentChanged(TObject*) {
  // Undo and redo may have taken selected components away.
  if (FSelectionDirty) SelectionChanged();
  // The surface is told even when the selection is the same, since the change may have moved or
  // resized the selected components and the handles must follow.
  FSurfaceInput->SelectionChanged();
  if (OnChange) OnChange(this);
  // A copy is walked because a listener may add or remove listeners while it runs, which would
  // invalidate the iteration over FListeners.
  auto Listeners = FListeners;
  for (auto& L : Listeners) L.Changed();
}

// A key has at most one listener: adding again under the same key replaces the old one, without
// calling its Gone.
void TDCFormDesigner::AddChangeListener(const void* Key, std::function<void()> Listener, std::function<void()> Gone) {
  RemoveChangeListener(Key);
  FListeners.push_back({Key, std::move(Listener), std::move(Gone)});
}

void TDCFormDesigner::RemoveChangeListener(const void* Key) {
  std::erase_if(FListeners, [&](const auto& L) { return L.Key == Key; });
}

void TDCFormDesigner::MoveMenuItem(TComponent* Item, Integer NewIndex) {
  if (FDocument && Item) FDocument->Execute(std::make_unique<TMenuOrderCommand>(FDocument->PathOf(Item), NewIndex));
}

// --- Activation ----------------------------------------------------------------------------------

void TDCFormDesigner::Activate() {
  // Activating twice must not broadcast the selection again. The former active designer is not
  // told; it simply stops being the one that broadcasts.
  if (gActive == this) return;
  gActive = this;
  if (OnActivated) OnActivated(this);
  SelectionChanged();
}

// Viewers get an empty list with no designer in LParam. The list lives on the stack, so a receiver
// must read it during the broadcast and not keep the pointer.
void TDCFormDesigner::Deactivate() {
  if (gActive != this) return;
  // Whoever shows the active designer's selection lets go of it now.
  gActive = nullptr;
  TList None;
  DesignerBroadcast(this, dmSelectionChanged, WPARAM(&None), 0);
}

bool TDCFormDesigner::Active() const { return gActive == this; }

TDCFormDesigner* TDCFormDesigner::ActiveDesigner() { return gActive; }

// --- Selection -----------------------------------------------------------------------------------

bool TDCFormDesigner::IsSelected(const TComponent* Component) const {
  return std::find(FSelection.begin(), FSelection.end(), Component) != FSelection.end();
}

void TDCFormDesigner::SelectComponent(TComponent* Component) { SetSelection(Component ? std::vector{Component} : std::vector<TComponent*>{}); }

// Order counts: the same components in another order are a new selection, because the first one is
// the reference for Align and SameSize. Null entries are dropped before the comparison, and an
// equal selection raises no event.
void TDCFormDesigner::SetSelection(std::vector<TComponent*> Components) {
  std::erase(Components, nullptr);
  if (Components == FSelection) return;
  FSelection = std::move(Components);
  SelectionChanged();
}

void TDCFormDesigner::ToggleSelected(TComponent* Component) {
  if (!Component) return;
  if (IsSelected(Component)) std::erase(FSelection, Component);
  else {
    // The root is never selected with other components.
    std::erase(FSelection, FRoot);
    // With Button1 selected, toggling the root leaves the root alone; toggling Button1 while the
    // root is selected leaves Button1 alone.
    if (Component == FRoot) FSelection.clear();
    FSelection.push_back(Component);
  }
  SelectionChanged();
}

void TDCFormDesigner::ClearSelection() { SetSelection({}); }

// Takes just the outermost components, those whose parent is the root or that have none; what sits
// inside a panel goes along with the panel. An empty root is selected itself.
void TDCFormDesigner::SelectAll() {
  if (!FRoot) return;
  std::vector<TComponent*> All;
  for (Integer I = 0; I < FRoot->ComponentCount(); ++I) {
    TComponent* C = FRoot->Components(I);
    TComponent* Parent = C->GetParentComponent();
    if (!Parent || Parent == FRoot) All.push_back(C);
  }
  SetSelection(All.empty() ? std::vector<TComponent*>{FRoot} : All);
}

// The dirty flag is cleared first, so a handler that leads back to DocumentChanged does not
// announce the same loss again. The bus hears only of the active designer, while
// OnSelectionChanged is called for an inactive one too. The list is a temporary copy, valid during
// the broadcast.
void TDCFormDesigner::SelectionChanged() {
  FSelectionDirty = false;
  FSurfaceInput->SelectionChanged();
  TList List;
  for (TComponent* C : FSelection) List.Add(C);
  if (Active()) DesignerBroadcast(this, dmSelectionChanged, WPARAM(&List), LPARAM(this));
  if (OnSelectionChanged) OnSelectionChanged(this);
}

// Leaves out components that lie inside another selected one, so that a move or delete does not
// hit them twice. With Panel1 and a Button1 inside it selected, the result is Panel1 alone; the
// selection order is kept.
std::vector<TComponent*> TDCFormDesigner::TopSelection() const {
  std::vector<TComponent*> Top;
  for (TComponent* C : FSelection) {
    bool Inside = false;
    for (TComponent* O : FSelection) Inside |= O != C && IsAncestorOf(O, C);
    if (!Inside) Top.push_back(C);
  }
  return Top;
}

// Commands name components by path because a path can be resolved again after the component was
// freed and made anew, where a pointer could not.
std::vector<AnsiString> TDCFormDesigner::Paths(const std::vector<TComponent*>& Components) const {
  std::vector<AnsiString> P;
  for (TComponent* C : Components) P.push_back(FDocument->PathOf(C));
  return P;
}

// --- Geometry ------------------------------------------------------------------------------------

TPoint TDCFormDesigner::ClientOriginOf(TWinControl* Container) const {
  // The origin is zero for the surface and the root, whose client coordinates already are the
  // surface's. For other containers it is the distance on screen: a client origin at 140, 230
  // against a surface at 100, 200 gives 40, 30.
  if (!Container || !FSurface || Container == FSurface || Container == FRoot) return {};
  return Container->ClientOrigin() - FSurface->ClientOrigin();
}

// DesignBounds is relative to the parent; adding the parent's origin gives the place on the
// surface. A component that is no control, or has no parent, needs no shift.
TRect TDCFormDesigner::SurfaceRect(TComponent* Component) const {
  TRect R = DesignBounds(Component);
  if (auto* C = dynamic_cast<TControl*>(Component); C && C->Parent()) {
    TPoint O = ClientOriginOf(C->Parent());
    R.Offset(O.X, O.Y);
  }
  return R;
}

// Finds the topmost component at a point in surface coordinates. It answers the root when nothing
// else is hit, and null only without a root.
TComponent* TDCFormDesigner::ComponentAt(TPoint P) const {
  if (!FRoot) return nullptr;
  // Icons of non-visual components lie above the controls.
  for (Integer I = FRoot->ComponentCount() - 1; I >= 0; --I) {
    TComponent* C = FRoot->Components(I);
    if (HWND Icon = FSurfaceInput->IconOf(C)) {
      TRect R;
      GetWindowRect(Icon, &R);
      // The icon's rectangle is in screen coordinates, so the point is converted before the two
      // are compared.
      TPoint S = FSurface->ClientToScreen(P);
      if (PtInRect(R, S)) return C;
    }
  }
  // The deepest visible control of the root that holds the point.
  auto* Container = dynamic_cast<TWinControl*>(FSurface == FRoot ? FRoot : nullptr);
  // When the surface is not the root itself, as for a data module, there is no container to
  // descend into, and the root stays the answer.
  TComponent* Found = FRoot;
  TPoint Local = P;
  while (Container) {
    TControl* Hit = nullptr;
    // Later controls lie above earlier ones, so the search runs backwards and the first hit is the
    // one the user sees.
    for (Integer I = Container->ControlCount() - 1; I >= 0 && !Hit; --I) {
      TControl* C = Container->Controls(I);
      // A hidden control that is being designed can still be hit; one that is not designed must be
      // visible.
      if (!C->Visible() && !C->ComponentState().Contains(csDesigning)) continue;
      if (C->ControlStyle().Contains(csNoDesignVisible)) continue;
      if (PtInRect(C->BoundsRect(), Local)) Hit = C;
    }
    if (!Hit) break;
    // Controls the root does not own, such as the inner parts of a composite control, are passed
    // through but not reported. The search still goes deeper, since an owned control may lie
    // inside them.
    if (Hit->Owner() == FRoot) Found = Hit;
    auto* W = dynamic_cast<TWinControl*>(Hit);
    if (!W) break;
    // The point is carried over through screen coordinates, so borders and scrolling of the inner
    // window are accounted for.
    Local = W->ScreenToClient(Container->ClientToScreen(Local));
    Container = W;
  }
  return Found;
}

// Climbs from the component at P to the nearest window that accepts controls and is not in
// Excluding; a drag passes the moved components there, so none becomes its own container. The root
// accepts whatever its style says. For a root that is no window the answer can be null.
TWinControl* TDCFormDesigner::ContainerAt(TPoint P, const std::vector<TComponent*>& Excluding) const {
  auto* Root = dynamic_cast<TWinControl*>(FRoot);
  for (TComponent* C = ComponentAt(P); C; C = C->GetParentComponent()) {
    auto* W = dynamic_cast<TWinControl*>(C);
    if (W && (W == Root || W->ControlStyle().Contains(csAcceptsControls)) &&
        std::find(Excluding.begin(), Excluding.end(), C) == Excluding.end())
      return W;
    if (C == FRoot) break;
  }
  return Root;
}

// --- Changes -------------------------------------------------------------------------------------

TComponent* TDCFormDesigner::InsertComponent(TClass Class, TComponent* Parent, TRect Bounds) {
  if (!FDocument || !Class) return nullptr;
  // Form text names its classes, so the class has to be known by name before the text can be read
  // back.
  if (!FindClass(Class->ClassName())) RegisterClass(Class);
  // The new component is made apart, written as form text and inserted from it, as a paste is.
  TComponent* Made = CreateComponent(Class, nullptr);
  AnsiString Text;
  {
    // The temporary component is freed when the block ends, before the command runs, and also when
    // a step in between throws. Only its text goes on.
    TScopeExit Drop([&] { Free(Made); });
    Made->SetDesigning(true);
    Made->SetName(UniqueName(Class->ClassName()));
    if (auto* C = dynamic_cast<TControl*>(Made)) {
      // An empty rectangle means the component's own size: {8, 8, 8, 8} with a control of 75 by 25
      // becomes {8, 8, 83, 33}.
      if (Bounds.Width() <= 0 || Bounds.Height() <= 0) Bounds = {Bounds.Left, Bounds.Top, Bounds.Left + C->Width(), Bounds.Top + C->Height()};
      C->SetBoundsRect(Bounds);
    } else {
      // A non-visual component has no bounds; its place is packed with Left in the low word and
      // Top in the high one, so 16, 8 becomes 0x00080010. The cast to Word keeps a negative Left
      // from spilling into Top.
      Made->SetDesignInfo(Integer((Cardinal(Word(Bounds.Top)) << 16) | Word(Bounds.Left)));
    }
    Made->PaletteCreated();
    Text = FDocument->ComponentsText({Made});
  }
  // Controls go into their container; a menu item into its menu or item; other non-visual
  // components belong to the root wherever they were placed.
  TComponent* Into = !Parent ? FRoot
                     : Class->InheritsFrom(TControl::StaticClass()) || !dynamic_cast<TControl*>(Parent) ? Parent
                                                                                                       : FRoot;
  auto Command = std::make_unique<TInsertCommand>(Text, FDocument->PathOf(Into), "Insert " + AnsiString(Class->ClassName()));
  // The document takes the command over, so a plain pointer is kept to ask for the inserted paths.
  // This relies on the document keeping the command after Execute.
  TInsertCommand* Insert = Command.get();
  FDocument->Execute(std::move(Command));
  // If nothing was inserted the result is null, and selecting it clears the selection.
  TComponent* Result = Insert->Inserted().empty() ? nullptr : FDocument->Resolve(Insert->Inserted().front());
  SelectComponent(Result);
  return Result;
}

TComponent* TDCFormDesigner::InsertComponentByClassName(const AnsiString& ClassName) {
  if (!FDocument || !Options.Contains(fdAllowInsert)) return nullptr;
  TClass Class = FindDesignClass(ClassName);
  if (!Class) return nullptr;
  // The free spot: a grid step right and down of the last inserted one, from the top left.
  TPoint At{GridX, GridY};
  // A step may land on another component, so the scan repeats until a whole pass finds the spot
  // free. With a grid of 8 and components at 8, 8 and 16, 16 it ends at 24, 24. Only equal top
  // left corners count as taken; overlapping is allowed.
  for (bool Taken = true; Taken;) {
    Taken = false;
    for (Integer I = 0; I < FRoot->ComponentCount(); ++I) {
      TRect R = DesignBounds(FRoot->Components(I));
      if (R.Left == At.X && R.Top == At.Y) {
        At = {At.X + GridX, At.Y + GridY};
        Taken = true;
      }
    }
  }
  return InsertComponent(Class, nullptr, {At.X, At.Y, At.X, At.Y});
}

// The root cannot be deleted, so a selection of the root alone does not count.
bool TDCFormDesigner::CanDelete() const {
  if (!Options.Contains(fdAllowDelete)) return false;
  for (TComponent* C : FSelection)
    if (C != FRoot) return true;
  return false;
}

void TDCFormDesigner::DeleteSelection() {
  if (!CanDelete()) return;
  std::vector<TComponent*> Top = TopSelection();
  std::erase(Top, FRoot);
  // The parent is fetched before the command runs, because afterwards the deleted components can
  // no longer be asked.
  TComponent* Up = Top.front()->GetParentComponent();
  FDocument->Execute(std::make_unique<TDeleteCommand>(Paths(Top)));
  // The selection moves to the container of the first deleted component, so several deletions in a
  // row stay in one place. A parent that is neither the root nor owned by it is not selectable
  // here, and the root is taken.
  SelectComponent(Up && (Up == FRoot || Up->Owner() == FRoot) ? Up : FRoot);
}

void TDCFormDesigner::CopySelection() {
  std::vector<TComponent*> Top = TopSelection();
  std::erase(Top, FRoot);
  // With nothing but the root selected the clipboard keeps its old content.
  if (Top.empty()) return;
  Clipboard()->SetAsText(FDocument->ComponentsText(Top));
}

void TDCFormDesigner::CutSelection() {
  if (!CanDelete()) return;
  CopySelection();
  DeleteSelection();
}

// Looks just at the first word after leading white space, which is cheap enough for enabling a
// menu item. Text that begins like a form but is malformed passes here and is met by the reader in
// Paste.
bool TDCFormDesigner::CanPaste() const {
  if (!FDocument || !Options.Contains(fdAllowInsert)) return false;
  AnsiString Text = Clipboard()->AsText();
  size_t B = Text.find_first_not_of(" \t\r\n");
  return B != AnsiString::npos &&
         (Text.compare(B, 7, "object ") == 0 || Text.compare(B, 10, "inherited ") == 0 || Text.compare(B, 7, "inline ") == 0);
}

void TDCFormDesigner::Paste() {
  if (!CanPaste()) return;
  AnsiString Text = Clipboard()->AsText();
  // Into the selected container, else the container of the selection, else the root.
  TComponent* Into = FRoot;
  if (TComponent* P = Primary(); P && P != FRoot) {
    auto* W = dynamic_cast<TWinControl*>(P);
    Into = W && W->ControlStyle().Contains(csAcceptsControls) ? P : P->GetParentComponent();
    // A parent outside the design, such as an inner part of a composite control, cannot take the
    // paste; the root does.
    if (!Into || (Into != FRoot && Into->Owner() != FRoot)) Into = FRoot;
  }
  // Names stay unique: the names the text brings are checked against the root while reading.
  std::vector<AnsiString> Inserted;
  FDocument->BeginMacro("Paste");
  {
    // Closes the macro also when reading the text throws, so later edits do not end up inside it.
    TScopeExit End([&] { FDocument->EndMacro(); });
    // The text is read once to learn the names it will get, then inserted as a command.
    std::vector<TComponent*> Read = FDocument->ReadComponents(Text, Into, true);
    // A copy that would land exactly on a component moves a grid step.
    for (TComponent* C : Read) {
      TRect R = DesignBounds(C);
      for (bool Taken = true; Taken;) {
        Taken = false;
        for (Integer I = 0; I < FRoot->ComponentCount(); ++I) {
          TComponent* O = FRoot->Components(I);
          if (O == C || O->GetParentComponent() != C->GetParentComponent()) continue;
          TRect OR = DesignBounds(O);
          // Components from the same paste do not push each other away; only those already there
          // count. A copy of a button at 16, 16 pasted beside it with a grid of 8 goes to 24, 24,
          // and the scan repeats in case that spot is taken too.
          if (OR.Left == R.Left && OR.Top == R.Top && std::find(Read.begin(), Read.end(), O) == Read.end()) {
            R.Offset(GridX, GridY);
            Taken = true;
          }
        }
      }
      // Applied directly and not executed as a command, because these components are temporary and
      // freed a few steps below.
      TBoundsCommand::Apply(*FDocument, FDocument->PathOf(C), R);
    }
    AnsiString Renamed = FDocument->ComponentsText(Read);
    // The temporary components go before the insert runs, so the names written into Renamed are
    // free again. They are freed last to first.
    for (auto It = Read.rbegin(); It != Read.rend(); ++It) FDocument->FreeComponent(*It);
    auto Command = std::make_unique<TInsertCommand>(Renamed, FDocument->PathOf(Into), "Paste");
    TInsertCommand* Insert = Command.get();
    FDocument->Execute(std::move(Command));
    Inserted = Insert->Inserted();
  }
  std::vector<TComponent*> Pasted;
  for (const AnsiString& P : Inserted)
    if (TComponent* C = FDocument->Resolve(P)) Pasted.push_back(C);
  SetSelection(Pasted);
}

void TDCFormDesigner::Undo() {
  if (FDocument) FDocument->Undo();
}

void TDCFormDesigner::Redo() {
  if (FDocument) FDocument->Redo();
}

// Components and Bounds run in parallel, one rectangle for each component, in its parent's
// coordinates. Bounds equal to the present ones make no command, so a drag that ends where it
// began leaves no undo step.
void TDCFormDesigner::SetBounds(const std::vector<TComponent*>& Components, const std::vector<TRect>& Bounds,
                                const AnsiString& Caption) {
  if (Components.empty()) return;
  std::vector<TRect> Old;
  for (TComponent* C : Components) Old.push_back(DesignBounds(C));
  if (Old == Bounds) return;
  FDocument->Execute(std::make_unique<TBoundsCommand>(Paths(Components), std::move(Old), Bounds, Caption));
}

namespace {

/// R moved into Client: whole when it fits, else from Client's top left corner.
TRect KeptInside(TRect R, const TRect& Client) {
  Integer DX = 0, DY = 0;
  if (R.Right > Client.Right) DX = Client.Right - R.Right;
  // The left edge is checked last and so wins when R is too wide. In a client of 0 to 100, R from
  // 80 to 120 moves to 60 to 100; R from 20 to 170 first gets DX -70, then -20, and ends at 0 to
  // 150.
  if (R.Left + DX < Client.Left) DX = Client.Left - R.Left;
  if (R.Bottom > Client.Bottom) DY = Client.Bottom - R.Bottom;
  if (R.Top + DY < Client.Top) DY = Client.Top - R.Top;
  R.Offset(DX, DY);
  return R;
}

}  // namespace

// Finishes a move: components let go of over another container change their parent, the others
// just get their new bounds. Bounds are relative to the present parents, Drop is in surface
// coordinates.
void TDCFormDesigner::DropMoved(const std::vector<TComponent*>& Components, const std::vector<TRect>& Bounds,
                                TPoint Drop) {
  if (!FDocument || Components.empty()) return;
  TWinControl* Target = ContainerAt(Drop, Components);
  std::vector<TComponent*> Out;
  std::vector<TRect> OutBounds, Kept(Bounds);
  for (size_t I = 0; I < Components.size() && Target; ++I) {
    auto* C = dynamic_cast<TControl*>(Components[I]);
    TWinControl* Parent = C ? C->Parent() : nullptr;
    // Non-visual components have no parent control and stay where they are in the tree. A control
    // never goes into a container of its own inside, which would make a cycle.
    if (!Parent || IsAncestorOf(C, Target)) continue;
    TRect Held = Parent->ClientRect();
    const TPoint Origin = ClientOriginOf(Parent);
    Held.Offset(Origin.X, Origin.Y);
    // The pointer decides and not the rectangle: while it is inside the old container the
    // component stays there, even when it hangs over the edge.
    if (PtInRect(Held, Drop)) continue;
    // Let go of outside its container: into the one under the pointer, at the same place on the
    // surface, in sight there.
    const TPoint Into = ClientOriginOf(Target);
    TRect R = Bounds[I];
    // The shift between the two origins keeps the place on the surface. From a container at 100,
    // 50 into one at 20, 10, a left of 5 becomes 85 and a top of 5 becomes 45.
    R.Offset(Origin.X - Into.X, Origin.Y - Into.Y);
    R = KeptInside(R, Target->ClientRect());
    // ContainerAt falls back to the root, so a drop outside the form can name the present parent
    // again. No new parent is needed then; the component is only brought back into sight.
    if (Target == Parent) {
      Kept[I] = R;
      continue;
    }
    Out.push_back(C);
    OutBounds.push_back(R);
  }
  std::vector<TComponent*> Stay;
  std::vector<TRect> StayBounds;
  for (size_t I = 0; I < Components.size(); ++I)
    if (std::find(Out.begin(), Out.end(), Components[I]) == Out.end()) {
      Stay.push_back(Components[I]);
      StayBounds.push_back(Kept[I]);
    }
  // Moves within a container and changes of container belong to one gesture, so the macro makes
  // them one undo step.
  FDocument->BeginMacro("Move");
  TScopeExit End([&] { FDocument->EndMacro(); });
  SetBounds(Stay, StayBounds, "Move");
  if (!Out.empty())
    FDocument->Execute(std::make_unique<TParentCommand>(Paths(Out), FDocument->PathOf(Target), OutBounds));
}

// Moves or sizes the selection by keyboard steps. Selected children of a selected container are
// left out, since they move with it. Non-visual components can be moved but not sized.
void TDCFormDesigner::Nudge(Integer DX, Integer DY, bool Resize) {
  if (LockControls) return;
  std::vector<TComponent*> Items;
  std::vector<TRect> Bounds;
  for (TComponent* C : TopSelection()) {
    if (C == FRoot || (Resize && !dynamic_cast<TControl*>(C))) continue;
    TRect R = DesignBounds(C);
    // Shrinking stops at one pixel: a width of 5 with DX -8 ends at 1 and never turns negative.
    if (Resize) R = {R.Left, R.Top, std::max(R.Left + 1, R.Right + DX), std::max(R.Top + 1, R.Bottom + DY)};
    else R.Offset(DX, DY);
    Items.push_back(C);
    Bounds.push_back(R);
  }
  SetBounds(Items, Bounds, Resize ? "Size" : "Move");
}

// The first selected component is the reference and keeps its place, except with ToGrid, where it
// is rounded like the rest. Only positions change. Coordinates are those of each component's own
// parent.
void TDCFormDesigner::Align(TDesignAlign Kind) {
  std::vector<TComponent*> Items;
  for (TComponent* C : FSelection)
    if (C != FRoot) Items.push_back(C);
  if (Items.empty()) return;
  const TRect Ref = DesignBounds(Items.front());
  std::vector<TRect> Bounds;
  for (TComponent* C : Items) {
    TRect R = DesignBounds(C);
    const Integer W = R.Width(), H = R.Height();
    switch (Kind) {
      case TDesignAlign::Lefts: R.Left = Ref.Left; break;
      // With a reference from 10 to 90 the centre is 50, and a width of 30 gives a left of 35.
      case TDesignAlign::HorzCentres: R.Left = (Ref.Left + Ref.Right) / 2 - W / 2; break;
      case TDesignAlign::Rights: R.Left = Ref.Right - W; break;
      case TDesignAlign::Tops: R.Top = Ref.Top; break;
      case TDesignAlign::VertCentres: R.Top = (Ref.Top + Ref.Bottom) / 2 - H / 2; break;
      case TDesignAlign::Bottoms: R.Top = Ref.Bottom - H; break;
      case TDesignAlign::ToGrid:
        // Adding half a step rounds to the nearest grid line: with a grid of 8, 13 goes to 16 and
        // 11 goes to 8. A grid of 0 leaves that direction alone and avoids a division by zero.
        if (GridX > 0) R.Left = (R.Left + GridX / 2) / GridX * GridX;
        if (GridY > 0) R.Top = (R.Top + GridY / 2) / GridY * GridY;
        break;
    }
    Bounds.push_back({R.Left, R.Top, R.Left + W, R.Top + H});
  }
  SetBounds(Items, Bounds, "Align");
}

// The first selected control gives the size, so at least two are needed. The top left corners
// stay.
void TDCFormDesigner::SameSize(bool Width, bool Height) {
  std::vector<TComponent*> Items;
  for (TComponent* C : FSelection)
    if (dynamic_cast<TControl*>(C) && C != FRoot) Items.push_back(C);
  if (Items.size() < 2) return;
  const TRect Ref = DesignBounds(Items.front());
  std::vector<TRect> Bounds;
  for (TComponent* C : Items) {
    TRect R = DesignBounds(C);
    Bounds.push_back({R.Left, R.Top, R.Left + (Width ? Ref.Width() : R.Width()), R.Top + (Height ? Ref.Height() : R.Height())});
  }
  SetBounds(Items, Bounds, "Size");
}

void TDCFormDesigner::BringToFront() {
  std::vector<TComponent*> Items = TopSelection();
  std::erase(Items, FRoot);
  if (!Items.empty()) FDocument->Execute(std::make_unique<TZOrderCommand>(Paths(Items), true));
}

void TDCFormDesigner::SendToBack() {
  std::vector<TComponent*> Items = TopSelection();
  std::erase(Items, FRoot);
  if (!Items.empty()) FDocument->Execute(std::make_unique<TZOrderCommand>(Paths(Items), false));
}

void TDCFormDesigner::SetProperty(const std::vector<TComponent*>& Components, const AnsiString& PropPath,
                                  const Variant& Value) {
  if (Components.empty()) return;
  // A name must be unique, so it goes only to the first component, and through the rename command
  // rather than a plain property change.
  if (SameText(PropPath, "Name")) {
    RenameComponent(Components.front(), VarToStr(Value));
    return;
  }
  FDocument->Execute(std::make_unique<TPropertyCommand>(Paths(Components), PropPath, Value));
}

void TDCFormDesigner::RenameComponent(TComponent* Component, const AnsiString& NewName) {
  if (!Component || Component->Name() == NewName) return;
  FDocument->Execute(std::make_unique<TRenameCommand>(Component->Name(), NewName));
}

void TDCFormDesigner::SetTabOrder(const std::vector<TWinControl*>& Order) {
  FDocument->BeginMacro("Tab Order");
  TScopeExit End([&] { FDocument->EndMacro(); });
  // Giving one control its tab position can shift the others, so each is compared with its live
  // value when its turn comes. Going upwards, the positions already set stay put. Controls already
  // in place make no command.
  for (size_t I = 0; I < Order.size(); ++I)
    if (Order[I]->TabOrder() != TTabOrder(I))
      FDocument->Execute(std::make_unique<TPropertyCommand>(Paths({Order[I]}), "TabOrder", Variant(Integer(I))));
}

void TDCFormDesigner::SetCreationOrder(const std::vector<TComponent*>& Order) {
  FDocument->Execute(std::make_unique<TCreationOrderCommand>(Paths(Order)));
}

void TDCFormDesigner::Modified() {
  if (!FDocument) return;
  FDocument->MarkModified();
}

// --- Handlers ------------------------------------------------------------------------------------

AnsiString TDCFormDesigner::MethodNameFor(TComponent* Component, const TPropInfo* Event) const {
  // Button1 with OnClick gives Button1Click, and a form's OnCreate gives FormCreate: the root goes
  // by a fixed word, so renaming it does not affect handler names. An event called just "On" keeps
  // its name.
  AnsiString Base = Component == FRoot ? (dynamic_cast<TCustomForm*>(FRoot) ? AnsiString("Form") : AnsiString("DataModule"))
                                       : Component->Name();
  AnsiString Name(Event->Name);
  if (Name.size() > 2 && SameText(Name.substr(0, 2), "On")) Name = Name.substr(2);
  return Base + Name;
}

// An event without a handler gets a new one, a handler the unit lacks is written, and an existing
// one is merely shown. Without a code link the name is still set in the form.
void TDCFormDesigner::EditEvent(TComponent* Component, const TPropInfo* Event) {
  if (!Component || !Event || !FDocument) return;
  AnsiString Name = VarToStr(FDocument->GetValue(Component, AnsiString(Event->Name)));
  TDesignCodeLink* Link = FDocument->CodeLink();
  if (Name.empty()) {
    Name = MethodNameFor(Component, Event);
    // The method is made before the property names it, so the form does not refer to a method that
    // is not there yet. One that already exists under this name is reused.
    if (Link && !Link->MethodExists(Name))
      Link->CreateMethod(Name, static_cast<const TMethodTypeInfo*>(Event->PropType));
    SetProperty({Component}, AnsiString(Event->Name), Variant(Name));
  } else if (Link && !Link->MethodExists(Name)) {
    Link->CreateMethod(Name, static_cast<const TMethodTypeInfo*>(Event->PropType));
  }
  if (Link) Link->ShowMethod(Name);
}

void TDCFormDesigner::EditComponent(TComponent* Component) {
  if (!Component) return;
  std::unique_ptr<TDCDsgnComponentEditor> Editor = GetComponentEditor(Component, this);
  if (Editor) Editor->Edit();
}

// Brings the form's event references and the unit's methods into line in three passes: collect,
// ask, change. It answers false only when the user cancels, and true when there is no document or
// code link to check against.
bool TDCFormDesigner::CheckReferencedMethods(const TDesignAsk& Ask) {
  if (!FDocument) return true;
  TDesignCodeLink* Link = FDocument->CodeLink();
  if (!Link) return true;
  struct TReference {
    TComponent* Component;
    const TPropInfo* Event;
    AnsiString Method;
    Integer State;  // of the method in the unit: 0 empty, 1 missing, 2 with code
    Integer Answer = mrNone;
  };
  std::vector<TReference> References;
  std::vector<TComponent*> All{FRoot};
  for (Integer I = 0; I < FRoot->ComponentCount(); ++I) All.push_back(FRoot->Components(I));
  for (TComponent* C : All)
    for (const TPropInfo* P : GetPropList(C->ClassType(), TypeKind(tkMethod))) {
      AnsiString Name = FDocument->Methods().NameOf(GetMethodProp(C, P));
      if (!Name.empty()) References.push_back({C, P, Name, Link->GetMethodState(Name)});
    }
  // Every question comes before anything changes: a Cancel leaves the unit and the form as they
  // were.
  for (TReference& R : References) {
    if (R.State != 1) continue;
    const AnsiString Where = R.Component->Name() + "." + AnsiString(R.Event->Name);
    // Without a way to ask, the answer is no: the reference stays and the method is written again,
    // so nothing is lost silently.
    R.Answer = Ask ? Ask(Format("Referenced method %s (%s) does not exist. Remove the reference?", {R.Method, Where}))
                   : mrNo;
    if (R.Answer == mrCancel) return false;
  }
  // An empty handler goes with every reference to it; a missing one either loses its reference
  // or is written again, so that the form never names a method the unit lacks.
  std::vector<AnsiString> Done;
  // Several events can share one handler. It is true the first time a name comes up, ignoring
  // case, so the method is deleted or created once.
  auto First = [&](const AnsiString& Name) {
    if (std::any_of(Done.begin(), Done.end(), [&](const AnsiString& D) { return SameText(D, Name); })) return false;
    Done.push_back(Name);
    return true;
  };
  for (TReference& R : References) {
    // The reference is cleared directly and not through a command, so this step adds nothing to
    // the undo history.
    if (R.State == 0 || (R.State == 1 && R.Answer == mrYes)) SetMethodProp(R.Component, R.Event, TClosure());
    if (R.State == 0 && First(R.Method)) Link->DeleteMethod(R.Method);
    // First stands last in the condition, so a reference that is given up does not mark the name.
    // If one event drops a missing method and another keeps it, the method is still created for
    // the other.
    if (R.State == 1 && R.Answer != mrYes && First(R.Method))
      Link->CreateMethod(R.Method, static_cast<const TMethodTypeInfo*>(R.Event->PropType));
  }
  return true;
}

// --- Lookup --------------------------------------------------------------------------------------

void TDCFormDesigner::GetComponentNames(const TTypeInfo* Type, const std::function<void(const AnsiString&)>& Proc) const {
  // Unnamed components cannot be referred to and are left out. A null type or one that is no class
  // lets every named component through; the kind is checked before the cast, which is valid only
  // for classes.
  auto Fits = [&](TComponent* C) { return !C->Name().empty() && (!Type || Type->Kind != tkClass || C->InheritsFrom(static_cast<TClass>(Type))); };
  if (!FRoot) return;
  for (Integer I = 0; I < FRoot->ComponentCount(); ++I)
    if (Fits(FRoot->Components(I))) Proc(FRoot->Components(I)->Name());
  for (TComponent* M : FModules)
    for (Integer I = 0; I < M->ComponentCount(); ++I)
      if (Fits(M->Components(I))) Proc(M->Name() + "." + M->Components(I)->Name());
}

// Resolves the names GetComponentNames hands out: a plain name in the root, "Module.Component" in
// a referenced module. A dotted name with an unknown module gives null and is not tried in the
// root.
TComponent* TDCFormDesigner::GetComponent(const AnsiString& Name) const {
  if (!FRoot || Name.empty()) return nullptr;
  if (SameText(Name, FRoot->Name())) return FRoot;
  if (size_t Dot = Name.find('.'); Dot != AnsiString::npos) {
    for (TComponent* M : FModules)
      if (SameText(M->Name(), std::string_view(Name).substr(0, Dot))) return M->FindComponent(Name.substr(Dot + 1));
    return nullptr;
  }
  return FRoot->FindComponent(Name);
}

AnsiString TDCFormDesigner::UniqueName(const AnsiString& ClassName) const {
  return FDocument ? FDocument->UniqueName(ClassName) : AnsiString();
}

void TDCFormDesigner::AddReferencedModule(TComponent* Module) {
  if (Module && Module != FRoot && std::find(FModules.begin(), FModules.end(), Module) == FModules.end())
    FModules.push_back(Module);
}

// --- Form text -----------------------------------------------------------------------------------

AnsiString TDCFormDesigner::LoadFromStream(TStream& Stream) {
  if (!FDocument) return {};
  FSelection.clear();
  // The root object stays while its content is replaced, so the surface lets go of the old
  // components before the reader touches them.
  for (Integer I = FRoot->ComponentCount() - 1; I >= 0; --I) FSurfaceInput->ComponentRemoving(FRoot->Components(I));
  AnsiString Name = FDocument->LoadRoot(Stream, OnLoadFailure);
  // The reader leaves a designed root unnamed; it takes the text's name before the selection
  // shows it anywhere.
  if (!Name.empty()) FRoot->SetName(Name);
  // The old commands refer to content that is gone, so undo must not reach back past a load; what
  // was just read counts as unmodified.
  FDocument->ClearHistory();
  FDocument->SetClean();
  for (Integer I = 0; I < FRoot->ComponentCount(); ++I) {
    // The loaded components are new objects and need their own free notification and, where
    // non-visual, their icon.
    FWatcher->FreeNotification(FRoot->Components(I));
    FSurfaceInput->ComponentInserted(FRoot->Components(I));
  }
  SelectComponent(FRoot);
  return Name;
}

// The handler may replace the name, so the saved form can carry a class name other than that of
// the object being designed.
AnsiString TDCFormDesigner::RootClassName() {
  AnsiString Name = FRoot ? AnsiString(FRoot->ClassName()) : AnsiString();
  if (OnGetRootClassName) OnGetRootClassName(this, Name);
  return Name;
}

void TDCFormDesigner::SaveToStream(TStream& Stream, bool AsText) {
  if (FDocument) FDocument->SaveRoot(Stream, RootClassName(), AsText);
}

// The text is built completely in memory first, so an error while writing the components out does
// not touch the file. A failed write throws EWriteError with the system's reason.
void TDCFormDesigner::SaveToFile(const AnsiString& FileName) {
  TMemoryStream Text;
  SaveToStream(Text);
  // Replaced whole or not at all: a full disk keeps the old form file.
  if (!WriteFileAtomic(FileName, std::string_view(static_cast<const char*>(Text.Memory()), size_t(Text.Size()))))
    throw EWriteError(Format("Could not save the form file \"%s\": %s.", {FileName, FileErrorText(errno)}));
}

}  // namespace qw
