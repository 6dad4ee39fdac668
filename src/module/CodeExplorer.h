// The code explorer: a panel view of a script document that shows its unit's symbols as a tree
// (routines, variables, types and their members, grouped by category), rebuilt whenever code
// insight has parsed the unit, keeping expanded branches and the focused node by path. A double
// click or Enter on a symbol puts the editor's caret on it.
#pragma once

#include <map>

#include "base/Com.h"
#include "editor/CrossInfoInterfaces.h"
#include "server/ServerImplementation_Views.h"
#include "controls/TreeList.h"

namespace qw {

class TMenuItem;
class TPopupMenu;
class TCustomImageList;

class TCodeExplorerNode : public TdxTreeListNode {
  QW_CLASS(TCodeExplorerNode, TdxTreeListNode)
public:
  using TdxTreeListNode::TdxTreeListNode;
  /// The symbol the node shows; nil for a group node.
  ComPtr<crossinfo::ISymbolInfo> Symbol;
};

class TCodeExplorerTree : public TXPTreeList {
  QW_CLASS(TCodeExplorerTree, TXPTreeList)
public:
  using TXPTreeList::TXPTreeList;
  TdxTreeListNode* CreateNode() override;

  /// Flag bits of Rebuild.
  enum : Byte { cGroupSimilar = 1, cShowTypeInfo = 2 };
  /// Fills the tree from the module's symbols, keeping the expansion and the focused node of
  /// the paths that are still there; new branches come expanded.
  void Rebuild(crossinfo::IModuleInfo* ModuleInfo, Byte Flags);
  /// The captions from the root down to the node, each followed by "\".
  static AnsiString GetNodePath(TdxTreeListNode* Node);

private:
  void AddSymbolTree(TdxTreeListNode* Parent, crossinfo::ISymbolInfo* Symbol);
  Integer GetNodeImageIndex(crossinfo::ISymbolInfo* Symbol);

  crossinfo::ICodeExplorerInfo* FInfo = nullptr;
  Byte FFlags = 0;
  std::map<AnsiString, Integer> FImageCache;  // image names in upper case
};

class TCodeExplorerForm : public TServerPanelForm {
  QW_CLASS(TCodeExplorerForm, TServerPanelForm)
public:
  explicit TCodeExplorerForm(TComponent* AOwner);
  ~TCodeExplorerForm() override;

  void SetModuleInfo(crossinfo::IModuleInfo* Info);
  /// Moves the caret of the document to the focused node's symbol; false when no symbol is
  /// focused.
  bool GoToSymbol();
  void FormCreate(TObject* Sender);
  void Sortbydeclarationorder1Click(TObject* Sender);
  void Sortalphabetically1Click(TObject* Sender);
  void Groupsimilaritems1Click(TObject* Sender);
  void Showtypeinfo1Click(TObject* Sender);
  void CodeExplTreeCompare(TObject* Sender, TdxTreeListNode* Node1, TdxTreeListNode* Node2, Integer& Compare);
  void CodeExplTreeDblClick(TObject* Sender);
  void CodeExplTreeKeyPress(TObject* Sender, WideChar& Key);

  TCodeExplorerTree* Tree = nullptr;
  TdxTreeListColumn* Column = nullptr;
  Byte SortMode = 1;  // 0 declaration order, 1 alphabetical
  AnsiString FileName;
  ComPtr<crossinfo::IModuleInfo> ModuleInfo;
  Byte Flags = 0;

  TCustomImageList* CodeExplImages = nullptr;
  TPopupMenu* PopupMenu1 = nullptr;
  TMenuItem *Sortbydeclarationorder1 = nullptr, *Sortalphabetically1 = nullptr, *N1 = nullptr,
            *Groupsimilaritems1 = nullptr, *Showtypeinfo1 = nullptr;

private:
  void Resort();
};

/// The code explorer view of a document; the view name is its class's.
class TCodeExplorerDocView : public TServerDocumentPanelView {
  QW_CLASS(TCodeExplorerDocView, TServerDocumentPanelView)
public:
  TCodeExplorerDocView(RT_ClientServerInterface::IServerDocument* Document, const AnsiString& ViewName);
  ~TCodeExplorerDocView() override;
  /// Code insight parsed a unit: the tree follows when it is this document's file.
  void UnitParsed(const AnsiString& AFileName, crossinfo::IModuleInfo* Info);
  TCodeExplorerForm* ExplorerForm() const { return FForm; }

private:
  TCodeExplorerForm* FForm;
};

class TScriptCodeExplorerDocView : public TCodeExplorerDocView {
  QW_CLASS(TScriptCodeExplorerDocView, TCodeExplorerDocView)
public:
  explicit TScriptCodeExplorerDocView(RT_ClientServerInterface::IServerDocument* Document)
      : TCodeExplorerDocView(Document, "QuillworkCodeExplorer") {}
};

}  // namespace qw
