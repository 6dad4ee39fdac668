// The collection editor: a tool window listing the items of a component's collection property (an
// instrument's signals, a status bar's panels) to add, delete and reorder them. The items chosen
// in the list are what the object inspector shows, so their properties are edited there. Every
// change is one step of the form's document, so it can be undone; the list follows undo and redo.
// One window at most per component, collection and property.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "base/Strings.h"
#include "components/designer/DesignEditors.h"
#include "ui/Forms.h"

namespace qw {

class TAction;
class TActionList;
class TCollection;
class TCollectionItem;
class TDCFormDesigner;
class TListBox;
class TPanel;

class TCollectionEditorForm : public TForm {
  QW_CLASS(TCollectionEditorForm, TForm)
public:
  TCollectionEditorForm(TDCFormDesigner* ADesigner, TComponent* AComponent, TCollection* ACollection,
                        const AnsiString& APropertyName);
  ~TCollectionEditorForm() override;

  TDCFormDesigner* Designer = nullptr;
  TComponent* Component = nullptr;
  TCollection* Collection = nullptr;
  AnsiString PropertyName;
  TCustomForm* OwnerForm = nullptr;

  TPanel* ToolBar = nullptr;
  TListBox* ListView = nullptr;
  TActionList* Actions = nullptr;
  TAction *actAdd = nullptr, *actRemove = nullptr, *actMoveUp = nullptr, *actMoveDown = nullptr;

  /// Fills the list again with Select's items selected (the first entry focused when none).
  void RebuildList(const std::vector<TCollectionItem*>& Select);
  std::vector<TCollectionItem*> SelectedItems() const;
  /// Shows the window in front, the list filled, the first selected item kept.
  void ShowEditor();

  void actAddExecute(TObject* Sender);
  void actRemoveExecute(TObject* Sender);
  void actMoveUpExecute(TObject* Sender);
  void actMoveDownExecute(TObject* Sender);
  void actUpdate(TObject* Sender);

protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void DoClose(TCloseAction& Action) override;
  void Activate() override;
  void KeyDown(Word& Key, TShiftState Shift) override;

private:
  /// Tells the inspector what is selected; with nothing selected after a change of the list's
  /// selection, the component itself is selected in the designer.
  void SelectionToInspector(bool FromListChange);
  /// Runs Change on the collection as one step of the document, then shows Select (what
  /// Change answers) in the list and the inspector.
  void Change(const AnsiString& Caption, const std::function<std::vector<TCollectionItem*>()>& Change);
  /// The document changed (an undo, a redo, an edit in the inspector): the list follows, keeping
  /// the selected places.
  void DesignChanged();
  bool FDestroying = false, FChanging = false;
  /// The component and property path that hold the collection in the design.
  TComponent* FHolder = nullptr;
  AnsiString FHolderPath;
  /// Cleared when the window goes: the designer may keep the listener longer.
  std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
};

/// The window for Component's collection property of PropertyName (letter case ignored), made
/// when there is none, shown in front.
TCollectionEditorForm* ShowCollectionEditor(TDCFormDesigner* Designer, TComponent* Component,
                                            TCollection* Collection, const AnsiString& PropertyName);
/// The open collection editors.
const std::vector<TCollectionEditorForm*>& CollectionEditors();

/// The inspector's editor of collection properties: the collection editor as its dialog.
class TXPCollectionProperty : public TDCDsgnClassProperty {
  QW_CLASS(TXPCollectionProperty, TDCDsgnClassProperty)
public:
  Integer GetAttributes() override { return paDialog | paReadOnly; }
  void Edit() override;
};

}  // namespace qw
