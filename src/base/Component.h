// TComponent: named objects owned by other components, with free notification.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "base/Com.h"
#include "base/Events.h"
#include "base/Persistent.h"

namespace qw {

class TComponent;
class TReader;
class TWriter;

enum TOperation : Byte { opInsert, opRemove };
QW_ENUM(TComponentStateItem, csLoading, csReading, csWriting, csDestroying, csDesigning, csAncestor, csUpdating,
        csFixups, csFreeNotification, csInline, csDesignInstance)
QW_SET(TComponentState, TComponentStateItem)
QW_ENUM(TComponentStyleItem, csInheritable, csCheckPropAvail, csSubComponent, csTransient)
QW_SET(TComponentStyle, TComponentStyleItem)

/// What a component answers when asked through an interface for the component behind it.
struct IInterfaceComponentReference : IInterface {
  static constexpr GUID IID{"{E28B1858-EC86-4559-8FCD-6B4F824151ED}"};
  virtual TComponent* GetComponent() = 0;
};

/// Receives the children of a component (GetChildren).
using TGetChildProc = std::function<void(TComponent* Child)>;

class TComponent : public TPersistent {
  QW_CLASS(TComponent, TPersistent)
public:
  using TCreateArg = TComponent*;

  /// Inserts the new component into AOwner's components (AOwner may be nil).
  explicit TComponent(TComponent* AOwner);
  /// Frees the owned components (last first) after telling the free-notification partners.
  ~TComponent() override;
  void BeforeDestruction() override;

  TComponent* Owner() const { return FOwner; }
  Integer ComponentCount() const { return Integer(FComponents.size()); }
  TComponent* Components(Integer Index) const;
  /// The index among the owner's components, -1 without owner.
  Integer ComponentIndex() const;
  void SetComponentIndex(Integer Value);
  const AnsiString& Name() const { return FName; }
  /// Renames the component; raises EComponentError for a name that is no identifier or that
  /// another component of the same owner has.
  virtual void SetName(const AnsiString& NewName);
  NativeInt Tag() const { return FTag; }
  void SetTag(NativeInt Value) { FTag = Value; }
  TComponentState ComponentState() const { return FComponentState; }
  TComponentStyle ComponentStyle() const { return FComponentStyle; }
  /// The design-time position of a non-visual component (Left in the low, Top in the high word).
  Integer DesignInfo() const { return FDesignInfo; }
  void SetDesignInfo(Integer Value) { FDesignInfo = Value; }

  /// The owned component named AName (letter case ignored), or nullptr.
  TComponent* FindComponent(std::string_view AName) const;
  void InsertComponent(TComponent* AComponent);
  void RemoveComponent(TComponent* AComponent);
  void DestroyComponents();
  /// Marks the component and the ones it owns as being destroyed.
  void Destroying();
  /// Asks AComponent to call Notification(AComponent, opRemove) on this component when it is
  /// freed, and the other way round.
  void FreeNotification(TComponent* AComponent);
  void RemoveFreeNotification(TComponent* AComponent);

  AnsiString GetNamePath() override;
  virtual TComponent* GetParentComponent() const { return nullptr; }
  virtual bool HasParent() const { return false; }
  virtual void SetParentComponent(TComponent* Value);
  /// The components written as this one's children in a form stream.
  virtual void GetChildren(const TGetChildProc& Proc, TComponent* Root);
  virtual TComponent* GetChildOwner() { return nullptr; }
  virtual TComponent* GetChildParent() { return this; }
  virtual void SetChildOrder(TComponent* Child, Integer Order);
  virtual void ReadState(TReader* Reader);
  virtual void WriteState(TWriter* Writer);
  /// Runs once the component and its siblings are read from a form stream.
  virtual void Loaded();
  virtual void Updating();
  virtual void Updated();
  /// Runs when the designer's palette has just made this component.
  virtual void PaletteCreated() {}
  void SetDesigning(bool Value, bool SetChildren = true);
  void SetAncestor(bool Value);
  void SetInline(bool Value);
  void SetSubComponent(bool Value);
  /// Tells this component and the ones it owns that AComponent comes or goes.
  virtual void Notification(TComponent* AComponent, TOperation Operation);
  virtual void ValidateRename(TComponent* AComponent, const AnsiString& CurName, const AnsiString& NewName);
  virtual void ValidateContainer(TComponent* AComponent);
  virtual void ValidateInsert(TComponent* AComponent);

protected:
  /// Every component answers IInterfaceComponentReference with itself.
  void* InterfaceOf(const GUID& IID) override;
  void DefineProperties(TFiler* Filer) override;
  TPersistent* GetOwner() override { return FOwner; }
  /// Points Field at Value and moves the free notification from the component it pointed at to
  /// Value; false, with nothing done, when it already pointed there.
  template <class T>
  bool ReplaceReference(T*& Field, T* Value) {
    if (Field == Value) return false;
    if (Field) Field->RemoveFreeNotification(this);
    Field = Value;
    if (Value) Value->FreeNotification(this);
    return true;
  }
  /// Changes the name without any check.
  void ChangeName(const AnsiString& NewName);

private:
  friend class TReader;
  friend class TWriter;
  void Insert(TComponent* AComponent);
  void Remove(TComponent* AComponent);
  void RemoveNotification(TComponent* AComponent);
  void RemoveFreeNotifications();
  /// Fills or clears the owner's published field of this component's name.
  void SetReference(bool Enable);
  void IndexName(TComponent* AComponent);
  void UnindexName(TComponent* AComponent);
  void Include(TComponentStateItem Item) { FComponentState.Include(Item); }
  void Exclude(TComponentStateItem Item) { FComponentState.Exclude(Item); }

  // The component's reference interface, a part of it that is not counted.
  struct TReference final : IInterfaceComponentReference {
    explicit TReference(TComponent* C) : Component(C) {}
    HRESULT QueryInterface(const GUID& IID, void** Obj) override;
    Integer AddRef() override { return -1; }
    Integer Release() override { return -1; }
    TComponent* GetComponent() override { return Component; }
    TComponent* Component;
  };

  TReference FReference{this};
  TComponent* FOwner = nullptr;
  AnsiString FName;
  NativeInt FTag = 0;
  std::vector<TComponent*> FComponents;
  std::vector<TComponent*> FFreeNotifies;
  std::unique_ptr<TNameMap<TComponent*>> FNameIndex;  // built once the owner has many components
  Integer FDesignInfo = 0;
  TComponentState FComponentState;
  TComponentStyle FComponentStyle{csInheritable};
};

/// `TComponentClass(ComponentClass).Create(AOwner)`.
TComponent* CreateComponent(TClass ComponentClass, TComponent* AOwner);

/// Puts component classes on a page of the form designer's palette, through the designer's
/// registration hook (base/Hooks.h); raises EComponentError "Invalid component registration"
/// while no designer has installed one.
void RegisterComponents(std::string_view Page, std::initializer_list<TClass> ComponentClasses);

QW_EVENT(TFindGlobalComponent, TComponent*(std::string_view Name),
         "function(const Name: string): TComponent of object");
/// Finders of top-level components (forms, data modules) by name, asked last registered first.
void RegisterFindGlobalComponentProc(const TFindGlobalComponent& Finder);
void UnRegisterFindGlobalComponentProc(const TFindGlobalComponent& Finder);
TComponent* FindGlobalComponent(std::string_view Name);

/// Whether Name is a Pascal identifier: a letter or "_", then letters, digits and "_"; with
/// AllowDots, identifiers joined by single dots ("Font.Name") as well.
bool IsValidIdent(std::string_view Name, bool AllowDots = false);

}  // namespace qw
