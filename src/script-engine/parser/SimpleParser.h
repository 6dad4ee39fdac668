// TSimpleParser: the component base of every tokenizer, with its line counter, the
// line-colouring entry that the syntax-highlighting editor calls, and the list of notifier
// methods told when the tokenizer's settings change.
#pragma once

#include "base/Collection.h"
#include "base/Component.h"

namespace qw {

QW_EVENT(TParserNotifyEvent, void(TComponent* Sender, void* Param, Integer Code),
         "procedure(Sender: TComponent; Param: Pointer; Code: Integer) of object");
QW_EVENT(TGetColorDataEvent, void(TObject* Sender, Integer Token, const AnsiString& TokenStr, AnsiString& ColorData),
         "procedure(Sender: TObject; Token: Integer; const TokenStr: string; var ColorData: string) of object");

class TNotifierListItem : public TCollectionItem {
  QW_CLASS(TNotifierListItem, TCollectionItem)
public:
  explicit TNotifierListItem(TCollection* Collection) : TCollectionItem(Collection) {}

  TParserNotifyEvent Method;
  /// The component the method runs on, when it is one: it is told when the tokenizer goes,
  /// and the notifier goes with it.
  TComponent* Component = nullptr;
};

/// Notifier methods, called last first so that a notifier may remove itself or others.
class TNotifierList : public TObject {
  QW_CLASS(TNotifierList, TObject)
public:
  /// Owner, when given, is the tokenizer: it watches the components of the notifiers.
  explicit TNotifierList(TComponent* Owner = nullptr);
  ~TNotifierList() override;

  /// Adds Method (an equal one is removed first); Component is the object it runs on when
  /// that is a component.
  TNotifierListItem* AddNotifierMethod(const TParserNotifyEvent& Method, TComponent* Component = nullptr);
  /// Removes the first notifier with Method's code and data.
  void RemoveNotifierMethod(const TParserNotifyEvent& Method);
  /// Removes every notifier that runs on Object.
  void RemoveNotifiersOf(const TObject* Object);
  void NotifyAll(TComponent* Sender, void* Param, Integer Code);
  Integer Count() const { return FItems.Count(); }
  TNotifierListItem* Items(Integer Index) const;
  /// Visits the items last first; a visit may add and remove notifiers.
  void ForEachItem(const std::function<void(TNotifierListItem* Item)>& Visit);

private:
  TCollection FItems;
  TComponent* FOwner;
};

class TSimpleParser : public TComponent {
  QW_CLASS(TSimpleParser, TComponent)
public:
  explicit TSimpleParser(TComponent* AOwner);
  /// Tells the components of the notifiers that the tokenizer goes.
  ~TSimpleParser() override;

  TNotifierList* Notifiers() const { return FNotifiers; }
  /// The line being scanned, 0-based.
  Integer CurrentLine() const { return FCurrentLine; }
  virtual void SetCurrentLine(Integer Value) { FCurrentLine = Value; }
  void Notification(TComponent* AComponent, TOperation Operation) override;
  virtual Integer QueryState(Integer) { return 0; }
  virtual bool QueryStates(Integer, Integer) { return false; }
  /// Fills Colors with one byte per character of Text (the token kind covering it) and
  /// answers the scanner state at the end of the line.
  virtual Integer ColorizeLine(const AnsiString& Text, Integer StartState, AnsiString& Colors) = 0;
  virtual bool QueryOption() { return false; }
  /// No colouring: as many 0 bytes as Text has characters.
  virtual void ColorizeText(Integer, const AnsiString& Text, AnsiString& Colors);

protected:
  TNotifierList* FNotifiers;
  Integer FCurrentLine = 0;
};

}  // namespace qw
