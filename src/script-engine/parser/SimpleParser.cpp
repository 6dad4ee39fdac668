/*
 * Keeps a list of callbacks that a parser can notify and drops entries whose target goes away.
 * Each entry ties a method to an optional component; adding one asks the parser to watch that
 * component, and the parser's Notification then removes its entries. The parser owns the list and
 * tells the remaining components when it is destroyed itself.
 */
#include "script-engine/parser/SimpleParser.h"

#include "script-engine/core/EngineBase.h"

namespace qw {

QW_CLASS_IMPL(TNotifierListItem, "dclarklib")
QW_CLASS_IMPL(TNotifierList, "dclarklib")
QW_CLASS_IMPL(TSimpleParser, "dclarklib")

// --- TNotifierList ---------------------------------------------------------------------------

TNotifierList::TNotifierList(TComponent* Owner) : FItems(TNotifierListItem::StaticClass()), FOwner(Owner) {}

TNotifierList::~TNotifierList() = default;

TNotifierListItem* TNotifierList::Items(Integer Index) const {
  return static_cast<TNotifierListItem*>(FItems.Items(Index));
}

TNotifierListItem* TNotifierList::AddNotifierMethod(const TParserNotifyEvent& Method, TComponent* Component) {
  // Removing first keeps a method from being listed twice; adding it again moves it to the end
  // with the new component.
  RemoveNotifierMethod(Method);
  auto* Item = static_cast<TNotifierListItem*>(FItems.Add());
  Item->Method = Method;
  Item->Component = Component;
  if (Component && FOwner && Component != FOwner) FOwner->FreeNotification(Component);
  return Item;
}

void TNotifierList::RemoveNotifierMethod(const TParserNotifyEvent& Method) {
  for (Integer I = 0; I < FItems.Count(); ++I)
    if (Items(I)->Method == Method) {
      FItems.Delete(I);
      return;
    }
}

void TNotifierList::RemoveNotifiersOf(const TObject* Object) {
  // Runs from the end, so a deletion does not shift the items still to be checked.
  for (Integer I = FItems.Count() - 1; I >= 0; --I) {
    TNotifierListItem* Item = Items(I);
    if (Item->Method.Data() == Object || Item->Component == Object) FItems.Delete(I);
  }
}

void TNotifierList::NotifyAll(TComponent* Sender, void* Param, Integer Code) {
  ForEachItem([&](TNotifierListItem* Item) {
    TParserNotifyEvent Method = Item->Method;  // the item may go during the call
    Method(Sender, Param, Code);
  });
}

void TNotifierList::ForEachItem(const std::function<void(TNotifierListItem* Item)>& Visit) {
  WalkBackwards<TNotifierListItem*>([&] { return FItems.Count(); }, [&](Integer I) { return Items(I); },
                                    [&](TNotifierListItem* Item, Integer) {
                                      Visit(Item);
                                      return true;
                                    });
}

// --- TSimpleParser ---------------------------------------------------------------------------

TSimpleParser::TSimpleParser(TComponent* AOwner) : TComponent(AOwner), FNotifiers(new TNotifierList(this)) {}

TSimpleParser::~TSimpleParser() {
  FNotifiers->ForEachItem([&](TNotifierListItem* Item) {
    if (TComponent* C = Item->Component) {
      RemoveFreeNotification(C);
      C->Notification(this, opRemove);
    }
  });
  TNotifierList* List = FNotifiers;
  // The pointer is cleared before the list is deleted, so a Notification that still arrives finds
  // no list and skips it.
  FNotifiers = nullptr;
  delete List;
}

void TSimpleParser::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation == opRemove && FNotifiers) FNotifiers->RemoveNotifiersOf(AComponent);
}

void TSimpleParser::ColorizeText(Integer, const AnsiString& Text, AnsiString& Colors) {
  // Gives one zero per byte of Text, so five characters yield five zeros, and replaces earlier
  // contents.
  Colors.assign(Text.size(), '\0');
}

}  // namespace qw
