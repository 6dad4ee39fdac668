// Enumerators over the class library's lists: Current is the item reached by the last MoveNext (a
// list index error before the first); they step as the runtime's enumerators do.
#pragma once

#include "base/Enumerators.h"
#include "ui/ActnList.h"
#include "ui/ComCtrls.h"

namespace qw {

/// Walks the actions of an action list.
class TActionListEnumerator : public detail::TEnumeration {
  QW_CLASS(TActionListEnumerator, TObject)
public:
  explicit TActionListEnumerator(TCustomActionList* AActionList) : FList(AActionList) {}
  TContainedAction* GetCurrent() const { return FList->Actions(FIndex); }
  bool MoveNext() { return FList && Step(FList->ActionCount()); }

private:
  TCustomActionList* FList;
};

/// Walks the items of a list view.
class TListItemsEnumerator : public detail::TEnumeration {
  QW_CLASS(TListItemsEnumerator, TObject)
public:
  explicit TListItemsEnumerator(TListItems* AListItems) : FItems(AListItems) {}
  TListItem* GetCurrent() const { return FItems->Item(FIndex); }
  bool MoveNext() { return FItems && Step(FItems->Count()); }

private:
  TListItems* FItems;
};

/// Walks the nodes of a tree view in their absolute order.
class TTreeNodesEnumerator : public detail::TEnumeration {
  QW_CLASS(TTreeNodesEnumerator, TObject)
public:
  explicit TTreeNodesEnumerator(TTreeNodes* ATreeNodes) : FNodes(ATreeNodes) {}
  TTreeNode* GetCurrent() const { return FNodes->Item(FIndex); }
  bool MoveNext() { return FNodes && Step(FNodes->Count()); }

private:
  TTreeNodes* FNodes;
};

/// Walks the buttons of a tool bar.
class TToolBarEnumerator : public detail::TEnumeration {
  QW_CLASS(TToolBarEnumerator, TObject)
public:
  explicit TToolBarEnumerator(TToolBar* AToolBar) : FToolBar(AToolBar) {}
  TToolButton* GetCurrent() const { return FToolBar->Buttons(FIndex); }
  bool MoveNext() { return FToolBar && Step(FToolBar->ButtonCount()); }

private:
  TToolBar* FToolBar;
};

}  // namespace qw
