// The object inspector: the published properties (or events) of the components selected in a form
// designer, one row each on a tree-list grid, edited through the property editors the registry
// chooses. Several components show the properties they share (a value that differs shows empty);
// class-typed properties unfold into their own properties (Font.Size) and sets into one row per
// member. The inspector never sets a property itself: every edit goes through an editor, which
// asks the designer's document for one command, so it can be undone. Rows follow the document's
// changes (also undo and redo) by difference.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "base/TypInfo.h"
#include "components/grid/TreeList.h"

namespace qw {

class TDCDsgnPropertyEditor;
class TDCFormDesigner;
class TPersistent;
class TStringList;

QW_ENUM(TOIOption, oiHorzLine, oiVertLine, oiSunkenEditor, oiVertLine3D, oiUseAliases, oiSmartPopup, oiShowActiveX,
        oiShowAxHelp, oiUseGroups)
QW_SET(TOIOptions, TOIOption)
/// isDelphi: names and values in two columns, category rows bold; isVB: flat rows, the value's
/// drop-down button always shown on the focused row and categories as plain rows.
QW_ENUM(TOIStyle, isDelphi, isVB)

/// The kinds the inspector shows until told otherwise: unknown through record, except methods.
inline constexpr TTypeKinds cOIDefaultFilter =
    ((TypeKind(tkRecord) << 1) - 1) & ~TypeKind(tkMethod);

class TDCObjectInspector : public TdxTreeList {
  QW_CLASS(TDCObjectInspector, TdxTreeList)
public:
  explicit TDCObjectInspector(TComponent* AOwner);
  ~TDCObjectInspector() override;

  TDCFormDesigner* Designer() const { return FDesigner; }
  /// Binds the inspector to a designer (nil: none); its changes refresh the rows.
  void SetDesigner(TDCFormDesigner* Value);
  const std::vector<TPersistent*>& Selection() const { return FSelection; }
  /// Shows the properties of Objects (components of the designer's root, or collection items).
  void SetSelection(std::vector<TPersistent*> Objects);
  void ClearInspector() { SetSelection({}); }

  /// The type kinds of the properties shown (methods only: the events).
  TTypeKinds TypeFilter() const { return FFilter; }
  void SetTypeFilter(TTypeKinds Value);
  TOIOptions InspectorOptions() const { return FOIOptions; }
  void SetInspectorOptions(TOIOptions Value);
  TOIStyle Style() const { return FStyle; }
  void SetStyle(TOIStyle Value);

  /// Help texts, "Name=Description" (a path such as "Font.Size" or a plain name).
  TStringList* Descriptions() const { return FDescriptions.get(); }
  /// The help text of a property path: the path's own, else its last name's; empty when none.
  AnsiString DescriptionOf(const AnsiString& Path) const;
  /// The path of the focused property row; empty on a category row or without rows.
  AnsiString FocusedPath() const;

  /// The row of a property path ("Font.Size", "Font.Style.fsBold"); nil when not shown.
  TdxTreeListNode* FindRow(const AnsiString& Path) const;
  /// The text a row shows for a path; empty when not shown.
  AnsiString ValueOf(const AnsiString& Path) const;
  /// Writes Text to the property of Path as if typed and committed. False (the old value kept,
  /// LastError the reason, OnError told) when the property is not shown, read-only or refuses it.
  bool Commit(const AnsiString& Path, const AnsiString& Text);
  /// Runs the property's dialog (or, for an event, creates and shows its handler).
  bool EditProperty(const AnsiString& Path);
  /// The values a row's drop-down offers.
  std::vector<AnsiString> ValuesOf(const AnsiString& Path);
  const AnsiString& LastError() const { return FLastError; }
  /// Moves the focus to the first property whose name starts with Prefix (letter case ignored).
  bool FocusProperty(const AnsiString& Prefix);

  /// Rebuilds the rows from the selection (after a registration or a filter change).
  void Rebuild();
  /// Re-reads every row's value, repainting only those that changed.
  void RefreshValues();

  /// A refused value: the message. The default shows it in a message box.
  std::function<void(const AnsiString&)> OnError;
  /// The focused property changed (the help pane follows it).
  TNotifyEvent OnFocusedPropertyChanged;

  void FocusedNodeChanged(TdxTreeListNode* OldNode, TdxTreeListNode* Node) override;
  void GetCellColors(TdxTreeListNode* Node, TdxTreeListColumn* Column, TFont* AFont, TColor& AColor,
                     bool Selected) override;
  void DblClick() override;
  void KeyDown(Word& Key, TShiftState Shift) override;

  /// Where names end and values begin; SetDivider moves it (the values take the rest).
  Integer DividerX();
  void SetDivider(Integer X);

protected:
  void Resize() override;
  void CreateWnd() override;
  TdxInplaceEdit* CreateEditor(TdxEditKind Kind) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void WndProc(TMessage& Message) override;

private:
  struct TRow;
  TRow* RowOf(TdxTreeListNode* Node) const;
  void AddRows(TdxTreeListNode* Parent, std::vector<std::unique_ptr<TDCDsgnPropertyEditor>> Editors,
               const std::vector<TComponent*>& Owners, const AnsiString& Prefix, Integer Depth);
  void AddSubRows(TdxTreeListNode* Node, TRow* Row, Integer Depth);
  AnsiString RowText(TRow* Row) const;
  bool CommitRow(TRow* Row, const AnsiString& Text);
  void Fail(const AnsiString& Message);
  void DesignChanged();
  bool SelectionAlive() const;
  void EditKind(TObject*, TdxTreeListNode* Node, TdxTreeListColumn* Column, TdxEditKind& Kind);
  void InitEdit(TObject*, TdxTreeListNode* Node, TdxTreeListColumn* Column, TdxInplaceEdit* Editor);
  void Validate(TObject*, TdxTreeListNode* Node, TdxTreeListColumn* Column, WideString& Text, bool& Accept);
  void ButtonClick(TObject*, TdxTreeListNode* Node);

  TDCFormDesigner* FDesigner = nullptr;
  std::vector<TPersistent*> FSelection, FBuiltFor;
  TTypeKinds FBuiltFilter = 0;
  bool FDividerDrag = false;
  /// The names' share of the width (the designed 101 of 249 pixels).
  double FNameShare = 101.0 / 249.0;
  void ShareWidth();
  std::vector<bool> FIsComponent;
  /// Per selected collection item: the component and property that hold its collection, so that
  /// an undo that made the collection anew is seen (items are compared by pointer only).
  struct TItemHolder {
    TComponent* Component = nullptr;
    AnsiString PropPath;
    TPersistent* Collection = nullptr;
  };
  std::vector<TItemHolder> FHolders;
  std::vector<std::unique_ptr<TRow>> FRows;
  TTypeKinds FFilter = cOIDefaultFilter;
  TOIOptions FOIOptions;
  TOIStyle FStyle = isDelphi;
  std::unique_ptr<TStringList> FDescriptions;
  AnsiString FLastError;
  bool FRebuilding = false, FRebuildPending = false;
  Integer FCommitting = 0;
  void EndCommit();
};

/// The category a property is listed under when the inspector groups by category.
AnsiString PropertyCategory(const TPropInfo* Prop);

}  // namespace qw
