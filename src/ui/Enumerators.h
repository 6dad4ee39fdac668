// Enumerators over the class library's lists: Current is the item reached by the last MoveNext
// (a list index error before the first and after the last).
#pragma once

#include "ui/ActnList.h"
#include "ui/ComCtrls.h"

namespace qw {

/// Walks the actions of an action list.
class TActionListEnumerator : public TObject {
  QW_CLASS(TActionListEnumerator, TObject)
public:
  explicit TActionListEnumerator(TCustomActionList* AActionList) : FList(AActionList) {}
  TContainedAction* GetCurrent() const { return FList->Actions(FIndex); }
  bool MoveNext() { return FList && ++FIndex < FList->ActionCount(); }

private:
  TCustomActionList* FList;
  Integer FIndex = -1;
};

/// Walks the items of a list view.
class TListItemsEnumerator : public TObject {
  QW_CLASS(TListItemsEnumerator, TObject)
public:
  explicit TListItemsEnumerator(TListItems* AListItems) : FItems(AListItems) {}
  TListItem* GetCurrent() const { return FItems->Item(FIndex); }
  bool MoveNext() { return FItems && ++FIndex < FItems->Count(); }

private:
  TListItems* FItems;
  Integer FIndex = -1;
};

/// Walks the nodes of a tree view in their absolute order.
class TTreeNodesEnumerator : public TObject {
  QW_CLASS(TTreeNodesEnumerator, TObject)
public:
  explicit TTreeNodesEnumerator(TTreeNodes* ATreeNodes) : FNodes(ATreeNodes) {}
  TTreeNode* GetCurrent() const { return FNodes->Item(FIndex); }
  bool MoveNext() { return FNodes && ++FIndex < FNodes->Count(); }

private:
  TTreeNodes* FNodes;
  Integer FIndex = -1;
};

/// Walks the buttons of a tool bar.
class TToolBarEnumerator : public TObject {
  QW_CLASS(TToolBarEnumerator, TObject)
public:
  explicit TToolBarEnumerator(TToolBar* AToolBar) : FToolBar(AToolBar) {}
  TToolButton* GetCurrent() const { return FToolBar->Buttons(FIndex); }
  bool MoveNext() { return FToolBar && ++FIndex < FToolBar->ButtonCount(); }

private:
  TToolBar* FToolBar;
  Integer FIndex = -1;
};

}  // namespace qw
