// Actions: commands with a caption, a state and a handler that controls and menu items share, and
// the action lists that hold them, find their shortcuts and update them when the application idles.
#pragma once

#include <memory>
#include <vector>

#include "base/Component.h"
#include "base/StringList.h"
#include "platform/Messages.h"

namespace qw {

class TBasicAction;
class TBasicActionLink;
class TCustomActionList;
class TCustomImageList;
class TControl;
class TControlActionLink;

using THelpContext = Integer;
/// A key with its shift state: the virtual key in the low byte, scShift, scCtrl and scAlt above.
using TShortCut = Word;
using TImageIndex = Integer;
/// Whether help for a control or an action is found by its keyword or by its context number.
QW_ENUM(THelpType, htKeyword, htContext)

QW_EVENT(TActionEvent, void(TBasicAction* Action, bool& Handled),
         "procedure(Action: TBasicAction; var Handled: Boolean) of object");
QW_EVENT(THintEvent, void(AnsiString& HintStr, bool& CanShow),
         "procedure(var HintStr: string; var CanShow: Boolean) of object");

/// A command: OnExecute runs it, OnUpdate keeps its state current; links carry changes to clients.
class TBasicAction : public TComponent {
  QW_CLASS(TBasicAction, TComponent)
public:
  explicit TBasicAction(TComponent* AOwner);
  ~TBasicAction() override;

  /// Whether the action works on Target (target-dependent actions answer for the focused control).
  virtual bool HandlesTarget(TObject*) { return false; }
  virtual void UpdateTarget(TObject*) {}
  virtual void ExecuteTarget(TObject*) {}
  /// Runs OnExecute; false when there is no handler.
  virtual bool Execute();
  /// Runs OnUpdate; false when there is no handler.
  virtual bool Update();
  TComponent* ActionComponent() const { return FActionComponent; }
  void SetActionComponent(TComponent* Value);
  void RegisterChanges(TBasicActionLink* Value);
  void UnRegisterChanges(TBasicActionLink* Value);
  const TNotifyEvent& OnExecute() const { return FOnExecute; }
  void SetOnExecute(const TNotifyEvent& Value);

  TNotifyEvent OnUpdate;

protected:
  friend class TBasicActionLink;
  virtual void Change();
  void Notification(TComponent* AComponent, TOperation Operation) override;
  std::vector<TBasicActionLink*> FClients;
  TNotifyEvent FOnExecute;
  TNotifyEvent FOnChange;

private:
  TComponent* FActionComponent = nullptr;
};

/// The tie between an action and one client (a control or a menu item).
class TBasicActionLink : public TObject {
  QW_CLASS(TBasicActionLink, TObject)
public:
  explicit TBasicActionLink(TObject* AClient);
  ~TBasicActionLink() override;

  virtual bool Execute(TComponent* AComponent = nullptr);
  virtual bool Update();
  TBasicAction* Action() const { return FAction; }
  virtual void SetAction(TBasicAction* Value);
  virtual bool IsOnExecuteLinked() { return true; }
  virtual void SetOnExecute(const TNotifyEvent&) {}
  /// Makes AClient the link's client; a link that carries state to a client takes only clients
  /// of its kind.
  virtual void AssignClient(TObject*) {}

  TNotifyEvent OnChange;

protected:
  friend class TBasicAction;
  virtual void Change() { OnChange(this); }
  TBasicAction* FAction = nullptr;
};

/// An action that belongs to an action list and a category.
class TContainedAction : public TBasicAction {
  QW_CLASS(TContainedAction, TBasicAction)
public:
  explicit TContainedAction(TComponent* AOwner) : TBasicAction(AOwner) {}
  ~TContainedAction() override;

  bool Execute() override;
  bool Update() override;
  TCustomActionList* ActionList() const { return FActionList; }
  void SetActionList(TCustomActionList* Value);
  const AnsiString& Category() const { return FCategory; }
  void SetCategory(const AnsiString& Value);
  Integer Index() const;
  void SetIndex(Integer Value);

  TComponent* GetParentComponent() const override;
  bool HasParent() const override { return FActionList != nullptr; }
  void SetParentComponent(TComponent* Value) override;
  void ReadState(TReader* Reader) override;

private:
  friend class TCustomActionList;
  TCustomActionList* FActionList = nullptr;
  AnsiString FCategory;
};

/// The secondary shortcuts of an action: their texts, with the shortcut as each item's object.
class TShortCutList : public TStringList {
  QW_CLASS(TShortCutList, TStringList)
public:
  Integer Add(const AnsiString& S) override;
  Integer IndexOfShortCut(TShortCut ShortCut);
  TShortCut ShortCuts(Integer Index) { return TShortCut(NativeUInt(Objects(Index))); }
};

/// An action with the state its clients show: caption, checked and enabled state, hint, image,
/// shortcut and visibility.
class TCustomAction : public TContainedAction {
  QW_CLASS(TCustomAction, TContainedAction)
public:
  explicit TCustomAction(TComponent* AOwner);
  ~TCustomAction() override;
  void Assign(TPersistent* Source) override;

  bool Execute() override;
  /// Executes the action for its shortcut.
  virtual bool HandleShortCut() { return Execute(); }
  bool DoHint(AnsiString& HintStr);

  const AnsiString& Caption() const { return FCaption; }
  void SetCaption(const AnsiString& Value);
  bool Checked() const { return FChecked; }
  void SetChecked(bool Value);
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool Value);
  bool AutoCheck() const { return FAutoCheck; }
  void SetAutoCheck(bool Value);
  Integer GroupIndex() const { return FGroupIndex; }
  void SetGroupIndex(Integer Value);
  THelpContext HelpContext() const { return FHelpContext; }
  void SetHelpContext(THelpContext Value);
  const AnsiString& HelpKeyword() const { return FHelpKeyword; }
  void SetHelpKeyword(const AnsiString& Value);
  THelpType HelpType() const { return FHelpType; }
  void SetHelpType(THelpType Value);
  const AnsiString& Hint() const { return FHint; }
  void SetHint(const AnsiString& Value);
  TImageIndex ImageIndex() const { return FImageIndex; }
  void SetImageIndex(TImageIndex Value);
  TShortCut ShortCut() const { return FShortCut; }
  void SetShortCut(TShortCut Value);
  TShortCutList* SecondaryShortCuts();
  void SetSecondaryShortCuts(TShortCutList* Value);
  bool IsSecondaryShortCutsStored() const { return FSecondaryShortCuts && FSecondaryShortCuts->Count() > 0; }
  bool Visible() const { return FVisible; }
  void SetVisible(bool Value);
  bool DisableIfNoHandler() const { return FDisableIfNoHandler; }
  void SetDisableIfNoHandler(bool Value) { FDisableIfNoHandler = Value; }

  THintEvent OnHint;

private:
  template <class V, class F>
  void SetLinked(V& Field, const V& Value, F&& Tell);
  AnsiString FCaption;
  bool FChecked = false;
  bool FEnabled = true;
  bool FAutoCheck = false;
  bool FVisible = true;
  bool FDisableIfNoHandler = true;
  bool FChecking = false;
  Integer FGroupIndex = 0;
  THelpContext FHelpContext = 0;
  AnsiString FHelpKeyword;
  THelpType FHelpType = htKeyword;
  AnsiString FHint;
  TImageIndex FImageIndex = -1;
  TShortCut FShortCut = 0;
  std::unique_ptr<TShortCutList> FSecondaryShortCuts;
};

/// The action of forms and menus.
class TAction : public TCustomAction {
  QW_CLASS(TAction, TCustomAction)
public:
  explicit TAction(TComponent* AOwner) : TCustomAction(AOwner) {}
};

/// The action the application sends round when its hint changes and nobody handles OnHint:
/// status bars with AutoHint show it.
class THintAction : public TCustomAction {
  QW_CLASS(THintAction, TCustomAction)
public:
  explicit THintAction(TComponent* AOwner) : TCustomAction(AOwner) { SetDisableIfNoHandler(false); }
};

/// A link that carries an action's properties to a client; descendants say which are linked.
class TActionLink : public TBasicActionLink {
  QW_CLASS(TActionLink, TBasicActionLink)
public:
  using TBasicActionLink::TBasicActionLink;
  virtual bool IsCaptionLinked();
  virtual bool IsCheckedLinked();
  virtual bool IsEnabledLinked();
  virtual bool IsGroupIndexLinked();
  virtual bool IsHelpContextLinked();
  virtual bool IsHelpLinked();
  virtual bool IsHintLinked();
  virtual bool IsImageIndexLinked();
  virtual bool IsShortCutLinked();
  virtual bool IsVisibleLinked();
  virtual void SetAutoCheck(bool) {}
  virtual void SetCaption(const AnsiString&) {}
  virtual void SetChecked(bool) {}
  virtual void SetEnabled(bool) {}
  virtual void SetGroupIndex(Integer) {}
  virtual void SetHelpContext(THelpContext) {}
  virtual void SetHelpKeyword(const AnsiString&) {}
  virtual void SetHelpType(THelpType) {}
  virtual void SetHint(const AnsiString&) {}
  virtual void SetImageIndex(Integer) {}
  virtual void SetShortCut(TShortCut) {}
  virtual void SetVisible(bool) {}
};

QW_ENUM(TActionListState, asNormal, asSuspended, asSuspendedEnabled)

/// Holds actions (written as its children in form streams) and dispatches their shortcuts.
class TCustomActionList : public TComponent {
  QW_CLASS(TCustomActionList, TComponent)
public:
  explicit TCustomActionList(TComponent* AOwner);
  ~TCustomActionList() override;

  Integer ActionCount() const { return Integer(FActions.size()); }
  TContainedAction* Actions(Integer Index) const;
  Integer IndexOfAction(const TContainedAction* Action) const;
  /// Runs OnExecute of the list for Action; true when the list's handler took it.
  virtual bool ExecuteAction(TBasicAction* Action);
  virtual bool UpdateAction(TBasicAction* Action);
  /// Executes the action whose (secondary) shortcut the key message is.
  bool IsShortCut(TMessage& Message);
  TCustomImageList* Images() const { return FImages; }
  void SetImages(TCustomImageList* Value);
  TActionListState State() const { return FState; }
  void SetState(TActionListState Value);

  void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;
  void SetChildOrder(TComponent* Component, Integer Order) override;

  TActionEvent OnExecute;
  TActionEvent OnUpdate;
  TNotifyEvent OnChange;

protected:
  friend class TContainedAction;
  void AddAction(TContainedAction* Action);
  void RemoveAction(TContainedAction* Action);
  virtual void Change();
  void Notification(TComponent* AComponent, TOperation Operation) override;
  std::vector<TContainedAction*> FActions;

private:
  TCustomImageList* FImages = nullptr;
  TActionListState FState = asNormal;
};

class TActionList : public TCustomActionList {
  QW_CLASS(TActionList, TCustomActionList)
public:
  explicit TActionList(TComponent* AOwner) : TCustomActionList(AOwner) {}
};

}  // namespace qw
