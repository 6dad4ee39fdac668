/*
 * Implements small persistent classes with published properties, events and methods, for
 * exercising component streaming. A control owns its font, items and lines, but only points at its
 * buddy and its parent. The parent tree is kept apart from ownership, and the GetChildren methods
 * of form and control walk it together. Notifications, loading and event calls leave traces in
 * logs and counters.
 */
#include "TestComponents.h"

#include <algorithm>

#include "base/ClassRegistry.h"
#include "base/Filer.h"
#include "base/Published.h"
#include "base/Streams.h"

namespace qw::test {

// In the control's table below, Buddy names a setter beside its member because SetBuddy must keep
// the free notifications in step with the pointer.
QW_PUBLISHED(TTestFont, "TestComponents", Property("Name", &TTestFont::Name),
             Property("Size", &TTestFont::Size).Default(8), Property("Style", &TTestFont::Style).Default(TTestStyles{}))

QW_PUBLISHED(TTestItem, "TestComponents", Property("Caption", &TTestItem::Caption),
             Property("Value", &TTestItem::Value).Default(0), Property("Weight", &TTestItem::Weight))

QW_PUBLISHED(TTestControl, "TestComponents", Property("Layout", &TTestControl::Layout).Default(tlNone),
             Property("Styles", &TTestControl::Styles).Default(TTestStyles{}),
             Property("Caption", &TTestControl::Caption), Property("Hint", &TTestControl::Hint),
             Property("Ratio", &TTestControl::Ratio), Property("Price", &TTestControl::Price),
             Property("Stamp", &TTestControl::Stamp).As(TypeInfoTDateTime()),
             Property("Visible", &TTestControl::Visible).Default(true),
             Property("Count", &TTestControl::Count).Default(0), Property("Big", &TTestControl::Big),
             Property("Letter", &TTestControl::Letter).Default('A'),
             Property("Font", &TTestControl::Font, &TTestControl::SetFont),
             Property("Items", &TTestControl::Items, &TTestControl::SetItems).Stored(&TTestControl::ItemsStored),
             Property("Lines", &TTestControl::Lines, &TTestControl::SetLines),
             Property("Buddy", &TTestControl::Buddy, &TTestControl::SetBuddy), Property("Extra", &TTestControl::Extra),
             Event("OnClick", &TTestControl::OnClick), Event("OnChange", &TTestControl::OnChange))

QW_PUBLISHED(TTestForm, "TestComponents", Method("ButtonClick", &TTestForm::ButtonClick),
             Method("ListChange", &TTestForm::ListChange), Field("Button1", &TTestForm::Button1))

QW_CLASS_IMPL(TTestForm2, "TestComponents")

void TTestFont::Assign(TPersistent* Source) {
  // A source of another class, or a null one, makes the cast fail and goes to the base class.
  if (auto* From = dynamic_cast<TTestFont*>(Source)) {
    Name = From->Name;
    Size = From->Size;
    Style = From->Style;
    return;
  }
  TPersistent::Assign(Source);
}

// Live goes up only in the body, after the base and members are built; the destructor takes it
// down again.
TTestControl::TTestControl(TComponent* AOwner)
    : TComponent(AOwner),
      FFont(new TTestFont),
      FItems(new TOwnedCollection(this, TTestItem::StaticClass())),
      FLines(new TStringList) {
  ++Live;
}

TTestControl::~TTestControl() {
  --Live;
  // The loop runs over a copy because SetParent(nullptr) erases the child from FChildren. The
  // children are detached, not deleted.
  for (TTestControl* Child : std::vector<TTestControl*>(FChildren)) Child->SetParent(nullptr);
  SetParent(nullptr);
  delete FFont;
  delete FItems;
  delete FLines;
}

void TTestControl::SetBuddy(TTestControl* Value) {
  // Setting the same buddy again must not register a second time.
  if (FBuddy == Value) return;
  if (FBuddy) FBuddy->RemoveFreeNotification(this);
  FBuddy = Value;
  if (FBuddy) FBuddy->FreeNotification(this);
}

void TTestControl::SetParent(TTestControl* Value) {
  if (FParent == Value) return;
  // The old parent's list is reached through FParent, so this comes before the new value is
  // stored.
  if (FParent) std::erase(FParent->FChildren, this);
  FParent = Value;
  if (FParent) FParent->FChildren.push_back(this);
}

void TTestControl::GetChildren(const TGetChildProc& Proc, TComponent*) {
  // Proc must not change any child's parent, since that would alter the list during the loop.
  for (TTestControl* Child : FChildren) Proc(Child);
}

void TTestControl::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  Log.push_back(AnsiString(Operation == opInsert ? "insert " : "remove ") + AComponent->Name());
  // FBuddy is cleared directly, as SetBuddy would call back into the component being removed.
  if (Operation == opRemove && AComponent == FBuddy) FBuddy = nullptr;
}

void TTestControl::Loaded() {
  TComponent::Loaded();
  Log.push_back("loaded");
}

void TTestControl::DefineProperties(TFiler* Filer) {
  TComponent::DefineProperties(Filer);
  // With an ancestor, Data is written when it differs, even if it is now empty; without one, only
  // when it holds something.
  auto* Ancestor = dynamic_cast<TTestControl*>(Filer->Ancestor());
  Filer->DefineBinaryProperty(
      "Data",
      [this](TStream* Stream) {
        // The buffer gets its full size first, because ReadBuffer fills it in place.
        Data.assign(size_t(Stream->Size()), '\0');
        Stream->ReadBuffer(Data.data(), Integer(Data.size()));
      },
      [this](TStream* Stream) { Stream->WriteBuffer(Data.data(), Integer(Data.size())); },
      Ancestor ? Data != Ancestor->Data : !Data.empty());
}

void TTestForm::ButtonClick(TObject* Sender) {
  auto* C = dynamic_cast<TComponent*>(Sender);
  // A sender that is null or no component is logged as "?".
  Clicks.push_back("click " + (C ? C->Name() : AnsiString("?")));
}

void TTestForm::ListChange(TObject*) { Clicks.push_back("change"); }

void TTestForm::GetChildren(const TGetChildProc& Proc, TComponent*) {
  for (Integer I = 0; I < ComponentCount(); ++I) {
    TComponent* C = Components(I);
    // Components that have a parent are left to that parent's GetChildren, so they are not
    // reported twice.
    if (!C->GetParentComponent()) Proc(C);
  }
}

void TTestForm::Loaded() {
  TComponent::Loaded();
  ++LoadedCount;
}

void RegisterTestClasses() {
  RegisterClasses({TTestForm::StaticClass(), TTestForm2::StaticClass(), TTestControl::StaticClass()});
}

}  // namespace qw::test
