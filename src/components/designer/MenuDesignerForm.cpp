/*
 * Edits the items of one menu through a form designer. SetMenu attaches both, and Rebuild then
 * fills the tree with nodes whose data is the bare TMenuItem pointer. A button, an edit box or a
 * drag leads to a call on the designer, not to a direct write to the item. FUpdating mutes
 * TreeChange while the code itself refills or selects, so that only the user's choice in the tree
 * is passed on from there to the designer's selection. Detach withdraws what SetMenu registered
 * and has to precede a change to another menu.
 */
#include "components/designer/MenuDesignerForm.h"

#include "base/Format.h"
#include "base/ScopeExit.h"
#include "base/Variant.h"
#include "components/designer/DesignDocument.h"
#include "components/designer/FormDesigner.h"
#include "ui/ComCtrls.h"
#include "ui/Dialogs.h"
#include "ui/Menus.h"
#include "ui/StdCtrls.h"

namespace qw {

QW_CLASS_IMPL(TDCMenuDesigner, "MenuDesignerForm")

namespace {
// The window the default hook made. The destructor clears it, so the next request makes a new
// window instead of using a freed one.
TDCMenuDesigner* gDefault = nullptr;
}

TDCMenuDesigner::TDCMenuDesigner(TComponent* AOwner) : TForm(AOwner, 0) {
  SetCaption("Menu Designer");
  SetBorderStyle(bsSizeToolWin);
  SetBounds(100, 100, 420, 320);
  FTree = new TTreeView(this);
  FTree->SetParent(this);
  FTree->SetBounds(8, 8, 220, 276);
  FTree->SetReadOnly(true);
  // Keeps the selected item marked while the focus is in an edit box or on a button.
  FTree->SetHideSelection(false);
  FTree->OnChange = TTVChangedEvent(&TDCMenuDesigner::TreeChange, this);
  FTree->OnMouseDown = TMouseEvent(&TDCMenuDesigner::TreeMouseDown, this);
  FTree->OnMouseUp = TMouseEvent(&TDCMenuDesigner::TreeMouseUp, this);
  auto Label = [&](const char* Caption, Integer Top) {
    auto* L = new TLabel(this);
    L->SetParent(this);
    L->SetCaption(Caption);
    L->SetBounds(236, Top, 170, 16);
  };
  Label("&Caption:", 8);
  FCaption = new TEdit(this);
  FCaption->SetParent(this);
  FCaption->SetBounds(236, 26, 170, 22);
  FCaption->OnKeyPress = TKeyPressEvent(&TDCMenuDesigner::EditKeyPress, this);
  FCaption->OnExit = [this](TObject*) { ApplyCaption(); };
  Label("&ShortCut:", 56);
  FShortCut = new TEdit(this);
  FShortCut->SetParent(this);
  FShortCut->SetBounds(236, 74, 170, 22);
  FShortCut->OnKeyPress = TKeyPressEvent(&TDCMenuDesigner::EditKeyPress, this);
  FShortCut->OnExit = [this](TObject*) { ApplyShortCut(); };
  MakeButton("&Insert", 236, 108, [this](TObject*) { InsertItem(); });
  MakeButton("Sub&menu", 324, 108, [this](TObject*) { InsertSubmenu(); });
  MakeButton("Se&parator", 236, 140, [this](TObject*) { InsertSeparator(); });
  MakeButton("&Delete", 324, 140, [this](TObject*) { DeleteItem(); });
  MakeButton("&Up", 236, 172, [this](TObject*) { MoveItem(-1); });
  MakeButton("Do&wn", 324, 172, [this](TObject*) { MoveItem(1); });
}

TDCMenuDesigner::~TDCMenuDesigner() {
  Detach();
  if (gDefault == this) gDefault = nullptr;
}

TButton* TDCMenuDesigner::MakeButton(const char* Caption, Integer Left, Integer Top, TNotifyEvent Click) {
  auto* B = new TButton(this);
  B->SetParent(this);
  B->SetCaption(Caption);
  B->SetBounds(Left, Top, 82, 25);
  B->OnClick = std::move(Click);
  return B;
}

// Undoes the registrations of SetMenu and forgets both pointers. Each may be null, so a second
// call does nothing.
void TDCMenuDesigner::Detach() {
  if (FDesigner) FDesigner->RemoveChangeListener(this);
  if (FMenu) FMenu->RemoveFreeNotification(this);
  FDesigner = nullptr;
  FMenu = nullptr;
}

// The old pair is released before the new one is stored, even for the same menu, so the window is
// registered only once. A null Menu leaves an empty tree and the plain title.
void TDCMenuDesigner::SetMenu(TMenu* Menu, TDCFormDesigner* Designer) {
  Detach();
  FMenu = Menu;
  FDesigner = Designer;
  if (FMenu) FMenu->FreeNotification(this);
  if (FDesigner)
    FDesigner->AddChangeListener(this, [this] { Rebuild(); }, [this] {
      // The form's designer goes (its document closes): the window shows nothing of it any more.
      FDesigner = nullptr;
      // With FDesigner already null, this leaves the closing designer's listeners alone and only
      // withdraws the menu's notification.
      Detach();
      Rebuild();
      if (Visible()) Hide();
    });
  SetCaption(FMenu ? "Menu Designer - " + FMenu->Name() : AnsiString("Menu Designer"));
  Rebuild();
}

void TDCMenuDesigner::Notification(TComponent* AComponent, TOperation Operation) {
  TForm::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FMenu) {
    // Detach comes first, so that Rebuild sees no menu and does not walk the items of the one
    // being freed.
    Detach();
    Rebuild();
  }
}

// Adds the children of Item below Parent, depth first and in menu order; a null Parent means the
// first level. An item without a caption shows its name in parentheses, so N1 appears as (N1).
void TDCMenuDesigner::AddNodes(TTreeNode* Parent, TMenuItem* Item) {
  for (Integer I = 0; I < Item->Count(); ++I) {
    TMenuItem* Sub = Item->Items(I);
    TTreeNode* Node = FTree->Items()->AddChildObject(Parent, Sub->Caption().empty() ? "(" + Sub->Name() + ")" : Sub->Caption(), Sub);
    AddNodes(Node, Sub);
  }
}

void TDCMenuDesigner::Rebuild() {
  TMenuItem* Keep = SelectedItem();
  {
    // The flag must cover Clear as well, which can change the tree's selection; otherwise
    // TreeChange would hand passing selections to the designer.
    auto Updating = ScopedValue(FUpdating, true);
    FTree->Items()->Clear();
    if (FMenu) AddNodes(nullptr, FMenu->Items());
    FTree->FullExpand();
  }
  SelectItem(Keep);
}

TMenuItem* TDCMenuDesigner::SelectedItem() const {
  TTreeNode* N = FTree->Selected();
  return N ? static_cast<TMenuItem*>(N->Data()) : nullptr;
}

// Selects the item's node and fills both edit boxes, or clears them all when the tree does not
// hold the item. The designer's selection is left to the caller.
void TDCMenuDesigner::SelectItem(TMenuItem* Item) {
  TTreeNode* Found = nullptr;
  for (Integer I = 0; I < FTree->Items()->Count() && !Found; ++I)
    if (FTree->Items()->Item(I)->Data() == Item) Found = FTree->Items()->Item(I);
  // An item no longer in the menu (deleted, or freed by an undo) is compared by its address
  // only, never read.
  if (!Found) Item = nullptr;
  auto Updating = ScopedValue(FUpdating, true);
  FTree->SetSelected(Found);
  FCaption->SetText(Item ? Item->Caption() : AnsiString());
  FShortCut->SetText(Item ? ShortCutToText(Item->ShortCut()) : AnsiString());
}

void TDCMenuDesigner::TreeChange(TObject*, TTreeNode*) {
  if (FUpdating) return;
  TMenuItem* Item = SelectedItem();
  // The node is selected already; the call is there to load the edit boxes.
  SelectItem(Item);
  // The item becomes the designer's selection: the object inspector shows it.
  if (FDesigner && Item) FDesigner->SelectComponent(Item);
}

// A negative Index leaves the item where the designer put it. With Index 2 and a new item that
// landed at 5, MoveMenuItem(Item, 2) follows. The result is null without a designer or parent, or
// when the designer makes no item.
TMenuItem* TDCMenuDesigner::Insert(TComponent* Parent, Integer Index, const AnsiString& Caption) {
  if (!FDesigner || !Parent) return nullptr;
  // The insertion, its caption and its place are one step to undo.
  FDesigner->Document()->BeginMacro("Insert Item");
  TScopeExit EndStep([&] { FDesigner->Document()->EndMacro(); });
  auto* Item = static_cast<TMenuItem*>(FDesigner->InsertComponent(TMenuItem::StaticClass(), Parent, {}));
  if (!Item) return nullptr;
  if (!Caption.empty()) FDesigner->SetProperty({Item}, "Caption", Variant(Caption));
  if (Index >= 0 && Index != Item->MenuIndex()) FDesigner->MoveMenuItem(Item, Index);
  Rebuild();
  SelectItem(Item);
  FDesigner->SelectComponent(Item);
  return Item;
}

TMenuItem* TDCMenuDesigner::InsertItem() {
  if (!FMenu) return nullptr;
  TMenuItem* At = SelectedItem();
  // An item of the menu's first level belongs to the menu itself.
  TComponent* Parent = At && At->Parent() && At->Parent() != FMenu->Items() ? static_cast<TComponent*>(At->Parent())
                                                                            : static_cast<TComponent*>(FMenu);
  // Taking the selected item's own place puts the new item before it; -1 stands for no selection.
  return Insert(Parent, At ? At->MenuIndex() : -1, {});
}

TMenuItem* TDCMenuDesigner::InsertSubmenu() {
  TMenuItem* At = SelectedItem();
  return At ? Insert(At, 0, {}) : nullptr;
}

TMenuItem* TDCMenuDesigner::InsertSeparator() {
  if (!FDesigner) return nullptr;
  // Opened before Insert opens its own macro, so that the "-" caption set afterwards falls inside
  // the same bracket.
  FDesigner->Document()->BeginMacro("Insert Separator");
  TScopeExit EndStep([&] { FDesigner->Document()->EndMacro(); });
  TMenuItem* Item = InsertItem();
  if (Item) {
    FDesigner->SetProperty({Item}, "Caption", Variant(AnsiString("-")));
    // Insert filled the tree before the caption was set, so without this the node would still show
    // the item's name.
    Rebuild();
  }
  return Item;
}

void TDCMenuDesigner::DeleteItem() {
  TMenuItem* Item = SelectedItem();
  if (!Item || !FDesigner) return;
  // DeleteSelection works on the designer's selection, so the tree's item has to become that
  // first.
  FDesigner->SelectComponent(Item);
  FDesigner->DeleteSelection();
  Rebuild();
}

void TDCMenuDesigner::MoveItem(Integer Delta) {
  TMenuItem* Item = SelectedItem();
  if (!Item || !FDesigner || !Item->Parent()) return;
  const Integer To = Item->MenuIndex() + Delta;
  // Among three siblings, moving place 0 up gives -1 and moving place 2 down gives 3; both leave
  // the order alone.
  if (To < 0 || To >= Item->Parent()->Count()) return;
  FDesigner->MoveMenuItem(Item, To);
  Rebuild();
  SelectItem(Item);
}

void TDCMenuDesigner::ApplyCaption() {
  TMenuItem* Item = SelectedItem();
  // Enter and leaving the box both come here, so equal text must return before a command is made.
  if (!Item || !FDesigner || Item->Caption() == FCaption->Text()) return;
  FDesigner->SetProperty({Item}, "Caption", Variant(FCaption->Text()));
  Rebuild();
}

void TDCMenuDesigner::ApplyShortCut() {
  TMenuItem* Item = SelectedItem();
  if (!Item || !FDesigner) return;
  const AnsiString Text = Trim(FShortCut->Text());
  // An empty box also gives 0 and removes the shortcut; only 0 from other text is a refusal.
  const TShortCut Key = TextToShortCut(Text);
  if (Key == 0 && !Text.empty()) {
    // Text that names no shortcut changes nothing: the box shows the item's own again first, so
    // that leaving it for the message does not ask twice.
    const TShortCut Old = Item->ShortCut();
    FShortCut->SetText(ShortCutToText(Old));
    MessageDlg(Format("\"%s\" is not a shortcut; %s keeps %s.",
                      {Text, Item->Name(), Old ? ShortCutToText(Old) : AnsiString("none")}),
               mtError, {mbOK}, 0);
    return;
  }
  if (Key == Item->ShortCut()) return;
  FDesigner->SetProperty({Item}, "ShortCut", Variant(Integer(Key)));
  FShortCut->SetText(ShortCutToText(Key));
}

void TDCMenuDesigner::EditKeyPress(TObject* Sender, WideChar& Key) {
  if (Key != '\r') return;
  // Consumes the Enter, at which a single-line edit would otherwise beep.
  Key = 0;
  if (Sender == FCaption) ApplyCaption();
  else ApplyShortCut();
}

void TDCMenuDesigner::TreeMouseDown(TObject*, TMouseButton Button, TShiftState, Integer X, Integer Y) {
  TTreeNode* N = Button == mbLeft ? FTree->GetNodeAt(X, Y) : nullptr;
  FDragged = N ? static_cast<TMenuItem*>(N->Data()) : nullptr;
}

void TDCMenuDesigner::TreeMouseUp(TObject*, TMouseButton Button, TShiftState, Integer X, Integer Y) {
  // Taken and cleared at once, so one press gives one move at most. A plain click is released on
  // the pressed item and moves nothing.
  TMenuItem* Dragged = std::exchange(FDragged, nullptr);
  TTreeNode* N = Button == mbLeft ? FTree->GetNodeAt(X, Y) : nullptr;
  auto* Target = N ? static_cast<TMenuItem*>(N->Data()) : nullptr;
  // Dropped on another item of its level: it takes that item's place.
  if (!Dragged || !Target || Target == Dragged || Target->Parent() != Dragged->Parent() || !FDesigner) return;
  // With A, B and C at 0, 1 and 2, dropping A on C asks for place 2 and dropping C on A for place
  // 0.
  FDesigner->MoveMenuItem(Dragged, Target->MenuIndex());
  Rebuild();
  SelectItem(Dragged);
}

namespace {

void ShowDefaultMenuDesigner(TMenu* Menu, TDCFormDesigner* Designer) {
  if (!gDefault) {
    gDefault = new TDCMenuDesigner(Application);
  }
  gDefault->SetMenu(Menu, Designer);
  gDefault->Show();
  // Asked only after Show, since a hidden window cannot take the focus.
  if (gDefault->MenuFolder()->CanFocus()) gDefault->MenuFolder()->SetFocus();
}

}  // namespace

TMenuDesignerHook& MenuDesignerHook() {
  // The caller gets a reference to this static, so assigning to it replaces the hook for later
  // calls.
  static TMenuDesignerHook Hook = &ShowDefaultMenuDesigner;
  return Hook;
}

TDCMenuDesigner* DefaultMenuDesigner() { return gDefault; }

}  // namespace qw
