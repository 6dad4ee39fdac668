/*
 * Edits the items of one collection in a small tool window and shows the selected ones in the
 * inspector. The actions go through Change, which runs the edit as a recorded state change when
 * the holder of the collection is known, then rebuilds the list and announces the selection.
 * Changes from elsewhere, such as an undo, come in through DesignChanged, which FChanging silences
 * during the window's own edits. Free notifications tell the window when its component, form or
 * holder goes away, so that it drops its pointers.
 */
#include "module/CollectionEditor.h"

#include <algorithm>

#include "base/Collection.h"
#include "base/ScopeExit.h"
#include "base/TypInfo.h"
#include "components/designer/DesignerBus.h"
#include "components/designer/DesignDocument.h"
#include "components/designer/FormDesigner.h"
#include "components/designer/ObjectState.h"
#include "runtime/Windows.h"
#include "script-engine/core/Hub.h"
#include "ui/ActnList.h"
#include "ui/Buttons.h"
#include "ui/ExtCtrls.h"
#include "ui/Menus.h"
#include "ui/StdCtrls.h"

namespace qw {

QW_CLASS_IMPL(TCollectionEditorForm, "CollectionEditor")
QW_CLASS_IMPL(TXPCollectionProperty, "CollectionEditor")

namespace {

// The list does not own its windows: the constructor adds each one and the destructor erases it.
std::vector<TCollectionEditorForm*>& Editors() {
  static std::vector<TCollectionEditorForm*> List;
  return List;
}

}  // namespace

const std::vector<TCollectionEditorForm*>& CollectionEditors() { return Editors(); }

// The form has no owner, so it has to free itself: DoClose does so on closing, Notification when
// the component dies.
TCollectionEditorForm::TCollectionEditorForm(TDCFormDesigner* ADesigner, TComponent* AComponent,
                                             TCollection* ACollection, const AnsiString& APropertyName)
    : TForm(nullptr, 0), Designer(ADesigner), Component(AComponent), Collection(ACollection),
      PropertyName(APropertyName) {
  SetName("CollectionEditorForm");
  SetBorderStyle(bsSizeToolWin);
  SetFormStyle(fsStayOnTop);
  SetClientWidth(250);
  SetClientHeight(160);
  // Lets KeyDown of the form see the undo and move keys before the list box uses them.
  SetKeyPreview(true);

  Actions = new TActionList(this);
  auto Action = [&](const char* Name, const char* Caption, TShortCut Key, void (TCollectionEditorForm::*Run)(TObject*)) {
    auto* A = new TAction(this);
    A->SetName(Name);
    A->SetCaption(Caption);
    A->SetShortCut(Key);
    A->SetActionList(Actions);
    A->SetOnExecute([this, Run](TObject* S) { (this->*Run)(S); });
    // Add gets no update handler and stays enabled with nothing selected; the other actions need a
    // selection.
    if (Run != &TCollectionEditorForm::actAddExecute) A->OnUpdate = [this](TObject* S) { actUpdate(S); };
    return A;
  };
  actAdd = Action("actAdd", "Add New", ShortCut(VK_INSERT, {}), &TCollectionEditorForm::actAddExecute);
  actRemove = Action("actRemove", "Delete Selected", ShortCut(VK_DELETE, {}), &TCollectionEditorForm::actRemoveExecute);
  actMoveUp = Action("actMoveUp", "Move Selected Up", 0, &TCollectionEditorForm::actMoveUpExecute);
  actMoveDown = Action("actMoveDown", "Move Selected Down", 0, &TCollectionEditorForm::actMoveDownExecute);

  ToolBar = new TPanel(this);
  ToolBar->SetParent(this);
  ToolBar->SetAlign(alTop);
  ToolBar->SetHeight(26);
  ToolBar->SetCaption("");
  Integer X = 2;
  for (TAction* A : {actAdd, actRemove, actMoveUp, actMoveDown}) {
    auto* B = new TSpeedButton(this);
    B->SetParent(ToolBar);
    B->SetAction(A);
    B->SetFlat(true);
    B->SetShowHint(true);
    B->SetHint(A->Caption());
    const char* Glyph = A == actAdd ? "+" : A == actRemove ? "x" : A == actMoveUp ? "^" : "v";
    B->SetCaption(Glyph);
    B->SetBounds(X, 2, 23, 22);
    // The wider step leaves a gap after the delete button: the buttons stand at 2, 26, 57 and 81.
    X += A == actRemove ? 31 : 24;
  }

  ListView = new TListBox(this);
  ListView->SetParent(this);
  ListView->SetAlign(alClient);
  ListView->SetMultiSelect(true);
  ListView->SetExtendedSelect(true);
  ListView->OnClick = [this](TObject*) { SelectionToInspector(true); };

  if (Component) {
    Component->FreeNotification(this);
    // The walk starts at the component itself, so an edited form is its own OwnerForm. The checks
    // against Component here and in the destructor keep such a form from being registered or
    // removed twice.
    for (TComponent* O = Component; O; O = O->Owner())
      if (auto* F = dynamic_cast<TCustomForm*>(O)) {
        OwnerForm = F;
        break;
      }
    if (OwnerForm && OwnerForm != Component) OwnerForm->FreeNotification(this);
  }
  if (Designer && Designer->Document() && Collection) {
    if (!FindObjectProperty(*Designer->Document(), Collection, FHolder, FHolderPath)) {
      FHolder = nullptr;
      const TPropInfo* Prop = Component ? GetPropInfo(Component, PropertyName) : nullptr;
      // The fallback is taken only if the named property really holds this collection and the
      // component is the design root or owned by it. Otherwise FHolder stays null and Change
      // merely marks the form modified.
      if (Prop && Prop->PropType->Kind == tkClass && GetObjectProp(Component, Prop) == Collection &&
          (Component == Designer->Root() || Component->Owner() == Designer->Root())) {
        FHolder = Component;
        FHolderPath = PropertyName;
      }
    }
    if (FHolder && FHolder != Component && FHolder != OwnerForm) FHolder->FreeNotification(this);
    // The destructor does not always unregister the listener, so the callback checks this weak
    // pointer before it touches the window.
    std::weak_ptr<bool> Alive = FAlive;
    Designer->AddChangeListener(this, [this, Alive] {
      if (!Alive.expired()) DesignChanged();
    });
  }
  AddMessageReceiver(this);
  Editors().push_back(this);
  // Starts at the top left of the form's client area if that form has a window. The placement is
  // loaded afterwards, so a stored one can override this.
  if (OwnerForm && OwnerForm->HandleAllocated()) {
    const TPoint P = OwnerForm->ClientToScreen({0, 0});
    SetBounds(P.X, P.Y, Width(), Height());
  }
  LoadFormPlacement(this, true, true);
}

TCollectionEditorForm::~TCollectionEditorForm() {
  // Set first, so that notifications, selection changes and design changes arriving during the
  // teardown are ignored.
  FDestroying = true;
  FAlive.reset();
  // The designer goes before its form, so it is only told while it is the active one.
  if (Designer && TDCFormDesigner::ActiveDesigner() == Designer) Designer->RemoveChangeListener(this);
  SaveFormPlacement(this, true, true);
  std::erase(Editors(), this);
  RemoveMessageReceiver(this);
  if (Component) Component->RemoveFreeNotification(this);
  if (OwnerForm && OwnerForm != Component) OwnerForm->RemoveFreeNotification(this);
  // Mirrors the constructor's conditions. Pointers that Notification has cleared are skipped.
  if (FHolder && FHolder != Component && FHolder != OwnerForm) FHolder->RemoveFreeNotification(this);
}

void TCollectionEditorForm::Notification(TComponent* AComponent, TOperation Operation) {
  TForm::Notification(AComponent, Operation);
  if (Operation != opRemove || FDestroying) return;
  // Losing only the holder leaves the window open; later edits then take the path without a
  // recorded state change.
  if (AComponent == FHolder) FHolder = nullptr;
  if (AComponent == Component || AComponent == OwnerForm) {
    // The collection goes with its component: the window forgets both and closes.
    Component = nullptr;
    OwnerForm = nullptr;
    Collection = nullptr;
    // Release defers the freeing until pending messages are handled; deleting the form here would
    // destroy it inside its own notification.
    Release();
  }
}

void TCollectionEditorForm::DoClose(TCloseAction& Action) {
  TForm::DoClose(Action);
  // The default action would only hide the form and leave it in Editors.
  Action = caFree;
}

void TCollectionEditorForm::ShowEditor() {
  if (!Collection) return;
  SetCaption("Editing " + Collection->GetNamePath());
  std::vector<TCollectionItem*> Keep = SelectedItems();
  // Of several selected items only the first stays selected when the window is shown again: 2, 3
  // and 5 become just 2.
  if (Keep.size() > 1) Keep.resize(1);
  RebuildList(Keep);
  Show();
  BringToFront();
}

// Select is matched by pointer only, so an item no longer in the collection is simply not found. A
// null Collection leaves the list empty.
void TCollectionEditorForm::RebuildList(const std::vector<TCollectionItem*>& Select) {
  ListView->Items()->BeginUpdate();
  try {
    ListView->Items()->Clear();
    for (Integer I = 0; Collection && I < Collection->Count(); ++I) {
      TCollectionItem* Item = Collection->Items(I);
      // The item pointer stored with the text is what SelectedItems returns and DesignChanged
      // compares.
      ListView->Items()->AddObject(IntToStr(I) + " - " + Item->DisplayName(), Item);
    }
  } catch (...) {
    ListView->Items()->EndUpdate();
    throw;
  }
  ListView->Items()->EndUpdate();
  for (Integer I = 0; I < ListView->Items()->Count(); ++I) {
    auto* Item = static_cast<TCollectionItem*>(ListView->Items()->Objects(I));
    if (std::find(Select.begin(), Select.end(), Item) != Select.end()) {
      ListView->SetSelected(I, true);
      ListView->SetItemIndex(I);
    }
  }
  if (Select.empty() && ListView->Items()->Count() > 0) ListView->SetItemIndex(0);
  // The focused entry of a multi-select list is no selection of its own.
  if (Select.empty())
    for (Integer I = 0; I < ListView->Items()->Count(); ++I) ListView->SetSelected(I, false);
}

// Items come in list order, which is ascending collection order; the delete and move actions
// depend on that.
std::vector<TCollectionItem*> TCollectionEditorForm::SelectedItems() const {
  std::vector<TCollectionItem*> Items;
  for (Integer I = 0; I < ListView->Items()->Count(); ++I)
    if (ListView->Selected(I)) Items.push_back(static_cast<TCollectionItem*>(ListView->Items()->Objects(I)));
  return Items;
}

void TCollectionEditorForm::SelectionToInspector(bool FromListChange) {
  if (FDestroying) return;
  const std::vector<TCollectionItem*> Items = SelectedItems();
  if (!Items.empty()) {
    // The list lives on the stack for this broadcast only, so a receiver must copy what it wants
    // to keep.
    TList L;
    for (TCollectionItem* I : Items) L.Add(I);
    DesignerBroadcast(this, dmSelectionListChanged, WPARAM(&L), 0);
  } else if (FromListChange && Designer && Component) {
    // Clearing the selection by a click or an edit brings the component back into the inspector.
    // Activate and DesignChanged pass false and leave the designer's selection as it is.
    Designer->SelectComponent(Component);
  }
}

void TCollectionEditorForm::Activate() {
  TForm::Activate();
  SelectionToInspector(false);
}

// Run does the edit and returns the items to select afterwards. It is called inside the guarded
// block, while the list still shows the old state.
void TCollectionEditorForm::Change(const AnsiString& Caption,
                                   const std::function<std::vector<TCollectionItem*>()>& Run) {
  if (!Collection) return;
  std::vector<TCollectionItem*> Select;
  {
    FChanging = true;
    // Resets the flag even if Run throws; otherwise DesignChanged would ignore later changes for
    // good.
    TScopeExit Done([this] { FChanging = false; });
    if (FHolder) ChangeObjectState(Designer, {FHolder}, FHolderPath, Caption, [&] { Select = Run(); });
    else {
      // A collection the design does not reach by a property: changed, the form marked modified.
      Select = Run();
      if (Designer) Designer->Modified();
    }
  }
  // Needed because DesignChanged did nothing while FChanging was set.
  RebuildList(Select);
  SelectionToInspector(true);
}

void TCollectionEditorForm::DesignChanged() {
  if (FChanging || FDestroying || !Collection) return;
  // Entries are compared by place and pointer only: an undo may have freed their items.
  bool Same = ListView->Items()->Count() == Collection->Count();
  // A changed count, pointer or caption makes the list out of date, so renaming an item refreshes
  // it too. The loop stops at the first difference.
  for (Integer I = 0; Same && I < Collection->Count(); ++I)
    Same = ListView->Items()->Objects(I) == Collection->Items(I) &&
           ListView->Items()->Strings(I) == IntToStr(I) + " - " + Collection->Items(I)->DisplayName();
  if (Same) return;
  // The selection is carried over by position. With rows 1 and 3 selected and two items left, the
  // item now at 1 is selected and row 3 counts as lost.
  std::vector<TCollectionItem*> Select;
  bool Lost = false;
  for (Integer I = 0; I < ListView->Items()->Count(); ++I) {
    if (!ListView->Selected(I)) continue;
    if (I < Collection->Count()) {
      Select.push_back(Collection->Items(I));
      Lost = Lost || ListView->Items()->Objects(I) != Collection->Items(I);
    } else {
      Lost = true;
    }
  }
  RebuildList(Select);
  // The inspector let go of items that are gone; it gets those in their places.
  if (Lost) SelectionToInspector(false);
}

void TCollectionEditorForm::actAddExecute(TObject*) {
  // Returning the new item moves the selection to it, so its properties can be edited at once.
  Change("Add", [this] { return std::vector<TCollectionItem*>{Collection->Add()}; });
}

void TCollectionEditorForm::actRemoveExecute(TObject*) {
  // Checked before Change, so that a delete with nothing selected records no state change.
  if (!Collection || SelectedItems().empty()) return;
  Change("Delete", [this] {
    std::vector<TCollectionItem*> Items = SelectedItems();
    // Remembers the highest deleted index, to select what moves into its place. Deleting 1 and 3
    // of five items gives 3; three items remain, so it is cut to 2, the former item 4. For an
    // emptied collection it becomes -1 and nothing is selected.
    Integer Largest = -1;
    for (auto It = Items.rbegin(); It != Items.rend(); ++It) {
      // The index must be read before the delete, which also takes the item out of the collection.
      Largest = std::max(Largest, (*It)->Index());
      delete *It;
    }
    if (Largest >= Collection->Count()) Largest = Collection->Count() - 1;
    return Largest >= 0 ? std::vector<TCollectionItem*>{Collection->Items(Largest)} : std::vector<TCollectionItem*>{};
  });
}

void TCollectionEditorForm::actMoveUpExecute(TObject*) {
  if (SelectedItems().empty()) return;
  Change("Move Up", [this] {
    std::vector<TCollectionItem*> Items = SelectedItems();
    // Front to back matters for neighbours: items 2 and 3 go to 1 and 2. In the reverse order 3
    // would swap with 2 and then be swapped back.
    for (TCollectionItem* I : Items)
      if (I->Index() > 0) I->SetIndex(I->Index() - 1);
    return Items;
  });
}

void TCollectionEditorForm::actMoveDownExecute(TObject*) {
  if (SelectedItems().empty()) return;
  Change("Move Down", [this] {
    std::vector<TCollectionItem*> Items = SelectedItems();
    // Back to front, for the same reason as in moving up: items 0 and 1 go to 1 and 2. The last
    // item stays where it is.
    for (auto It = Items.rbegin(); It != Items.rend(); ++It)
      if ((*It)->Index() < Collection->Count() - 1) (*It)->SetIndex((*It)->Index() + 1);
    return Items;
  });
}

void TCollectionEditorForm::actUpdate(TObject* Sender) {
  if (auto* A = dynamic_cast<TAction*>(Sender)) A->SetEnabled(ListView->GetSelCount() > 0);
}

void TCollectionEditorForm::KeyDown(Word& Key, TShiftState Shift) {
  // The form's undo keys work here too, as on the designed form.
  if (Designer && Shift.Contains(ssCtrl) && !Shift.Contains(ssAlt) && (Key == 'Z' || Key == 'Y')) {
    if (Key == 'Y' || Shift.Contains(ssShift)) Designer->Redo();
    else Designer->Undo();
    // A zeroed key counts as handled and is not passed on to the list box.
    Key = 0;
    return;
  }
  // Needs Ctrl alone and the focus in the list. The key is consumed even when nothing is selected
  // and the action returns at once.
  if (Shift == TShiftState{ssCtrl} && (Key == VK_UP || Key == VK_DOWN) && ListView->Focused()) {
    if (Key == VK_UP) actMoveUpExecute(this);
    else actMoveDownExecute(this);
    Key = 0;
    return;
  }
  TForm::KeyDown(Key, Shift);
}

TCollectionEditorForm* ShowCollectionEditor(TDCFormDesigner* Designer, TComponent* Component,
                                            TCollection* Collection, const AnsiString& PropertyName) {
  TCollectionEditorForm* Form = nullptr;
  // Asking again for the same collection, property and component brings the open window forward
  // instead of making a second one. The property name is compared without regard to case.
  for (TCollectionEditorForm* E : Editors())
    if (E->Component == Component && E->Collection == Collection && SameText(E->PropertyName, PropertyName)) Form = E;
  if (!Form) Form = new TCollectionEditorForm(Designer, Component, Collection, PropertyName);
  Form->ShowEditor();
  return Form;
}

void TXPCollectionProperty::Edit() {
  // The component holding the collection: the edited object itself, the designed component of a
  // nested property, else the designer's chosen component (for items of an item's collection).
  auto* Owner = dynamic_cast<TComponent*>(Component());
  if (!Owner && !Owners().empty()) Owner = Owners().front();
  if (!Owner && Designer()) Owner = Designer()->Primary();
  auto* Collection = dynamic_cast<TCollection*>(GetObjectProp(Component(), Prop()));
  // A property that is null or holds something other than a collection opens no window.
  if (!Collection) return;
  ShowCollectionEditor(Designer(), Owner, Collection, GetName());
}

}  // namespace qw
