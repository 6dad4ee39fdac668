// The common controls: tab and page controls, tree and list views, status bars, track bars,
// progress bars, up-down buttons, tool bars, rich edits and header controls.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "base/Collection.h"
#include "base/OwnerRef.h"
#include "ui/ExtCtrls.h"
#include "ui/ImgList.h"
#include "ui/StdCtrls.h"

namespace qw {

class TPageControl;
class TTreeView;
class TCustomTreeView;
class TTreeNodes;
class TListView;
class TCustomListView;
class TToolBar;
class TMenuItem;
class TPopupMenu;

QW_ENUM(TTabPosition, tpTop, tpBottom, tpLeft, tpRight)
QW_ENUM(TTabStyle, tsTabs, tsButtons, tsFlatButtons)

QW_EVENT(TTabChangingEvent, void(TObject* Sender, bool& AllowChange),
         "procedure(Sender: TObject; var AllowChange: Boolean) of object");
QW_EVENT(TDrawTabEvent, void(TCustomControl* Control, Integer TabIndex, TRect Rect, bool Active),
         "procedure(Control: TCustomTabControl; TabIndex: Integer; const Rect: TRect; Active: Boolean) of object");
QW_EVENT(TTabGetImageEvent, void(TObject* Sender, Integer TabIndex, Integer& ImageIndex),
         "procedure(Sender: TObject; TabIndex: Integer; var ImageIndex: Integer) of object");

// ---- Tabs and pages

/// A row of tabs above a display area.
class TCustomTabControl : public TCustomControl {
  QW_CLASS(TCustomTabControl, TCustomControl)
public:
  explicit TCustomTabControl(TComponent* AOwner);
  ~TCustomTabControl() override;

  TStrings* Tabs() const;
  void SetTabs(TStrings* Value);
  Integer TabIndex() const { return FTabIndex; }
  void SetTabIndex(Integer Value);
  bool MultiLine() const { return FMultiLine; }
  void SetMultiLine(bool Value);
  TTabPosition TabPosition() const { return FTabPosition; }
  void SetTabPosition(TTabPosition Value);
  Integer TabHeight() const { return FTabHeight; }
  void SetTabHeight(Integer Value);
  Integer TabWidth() const { return FTabWidth; }
  void SetTabWidth(Integer Value);
  TTabStyle Style() const { return FStyle; }
  void SetStyle(TTabStyle Value);
  bool HotTrack() const { return FHotTrack; }
  void SetHotTrack(bool Value) { FHotTrack = Value; }
  TCustomImageList* Images() const { return FImages; }
  void SetImages(TCustomImageList* Value);
  /// The area below (or beside) the tabs.
  TRect DisplayRect();
  /// The rectangle of a tab, in client coordinates.
  TRect TabRect(Integer Index);
  /// The tab at a client point, or -1.
  Integer IndexOfTabAt(Integer X, Integer Y);
  /// What lies at a client point, as THitTest bits (a tab is an item: its image or its label).
  Integer GetHitTestInfoAt(Integer X, Integer Y);
  /// The rows the tabs take.
  Integer RowCount();
  /// Scrolls a single row of tabs that does not fit by Delta tabs (the arrows at its end do it
  /// for the user).
  void ScrollTabs(Integer Delta);
  void AdjustClientRect(TRect& Rect) override;
  void Paint() override;

  TNotifyEvent OnChange;
  TTabChangingEvent OnChanging;
  TDrawTabEvent OnDrawTab;
  TTabGetImageEvent OnGetImageIndex;

  virtual bool CanChange();
  virtual void Change();
  /// Whether tab TabIndex can be chosen (it is drawn grayed otherwise).
  virtual bool CanShowTab(Integer TabIndex);
  /// Draws tab TabIndex in Rect: OnDrawTab, or its image and caption.
  virtual void DrawTab(Integer TabIndex, const TRect& Rect, bool Active);
  /// The image of tab TabIndex: its index, unless OnGetImageIndex says another.
  virtual Integer GetImageIndex(Integer TabIndex);

protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;
  /// Tabs the user can choose; the page control shows the visible pages' captions.
  virtual Integer TabCount() { return FTabs->Count(); }
  virtual AnsiString TabCaption(Integer Index) { return FTabs->Strings(Index); }
  /// The user picked tab Index: OnChanging may refuse, then the change and OnChange.
  virtual void SelectTab(Integer Index);
  void WMLButtonDown(TMessage& Message);
  void WMKeyDown(TMessage& Message);
  void WMGetDlgCode(TMessage& Message);
  void WMSize(TMessage& Message);
  void CMDialogChar(TMessage& Message);

  std::unique_ptr<TControlStrings> FTabs;
  Integer FTabIndex = -1;

  void Loaded() override;
  /// The tabs' rectangles in order and the depth of the tab area (rows times the row height).
  std::vector<TRect> LayoutTabs(Integer& AreaDepth);
  Integer TabRowHeight();
  /// The scroll arrows of a row of tabs that does not fit (empty when it fits).
  TRect ScrollerRect();

private:
  Integer FFirstTab = 0;
  bool FMultiLine = false;
  bool FHotTrack = false;
  TTabPosition FTabPosition = tpTop;
  Integer FTabHeight = 0, FTabWidth = 0;
  TTabStyle FStyle = tsTabs;
  TCustomImageList* FImages = nullptr;
};

class TTabControl : public TCustomTabControl {
  QW_CLASS(TTabControl, TCustomTabControl)
public:
  explicit TTabControl(TComponent* AOwner) : TCustomTabControl(AOwner) {}
};

/// A page of a page control.
class TTabSheet : public TWinControl {
  QW_CLASS(TTabSheet, TWinControl)
public:
  explicit TTabSheet(TComponent* AOwner);
  ~TTabSheet() override;

  TPageControl* PageControl() const { return FPageControl; }
  void SetPageControl(TPageControl* Value);
  Integer PageIndex() const;
  void SetPageIndex(Integer Value);
  /// The index of its tab among the visible ones, -1 when the tab is hidden.
  Integer TabIndex() const;
  bool TabVisible() const { return FTabVisible; }
  void SetTabVisible(bool Value);
  TImageIndex ImageIndex() const { return FImageIndex; }
  void SetImageIndex(TImageIndex Value);
  bool Highlighted() const { return FHighlighted; }
  void SetHighlighted(bool Value);
  void SetParent(TWinControl* AParent) override;

  TNotifyEvent OnShow;
  TNotifyEvent OnHide;

protected:
  virtual void DoShow() { OnShow(this); }
  virtual void DoHide() { OnHide(this); }
  void CreateParams(TCreateParams& Params) override;
  void CMTextChanged(TMessage& Message);
  void CMShowingChanged(TMessage& Message);

private:
  friend class TPageControl;
  TPageControl* FPageControl = nullptr;
  bool FTabVisible = true;
  bool FHighlighted = false;
  TImageIndex FImageIndex = -1;
};

/// Pages on top of each other, one shown at a time, chosen by their tabs.
class TPageControl : public TCustomTabControl {
  QW_CLASS(TPageControl, TCustomTabControl)
public:
  /// A disabled sheet's tab is shown grayed; a tab shows its sheet's image.
  bool CanShowTab(Integer TabIndex) override;
  Integer GetImageIndex(Integer TabIndex) override;
  explicit TPageControl(TComponent* AOwner);
  ~TPageControl() override;

  Integer PageCount() const { return Integer(FPages.size()); }
  TTabSheet* Pages(Integer Index) const;
  TTabSheet* ActivePage() const { return FActivePage; }
  void SetActivePage(TTabSheet* Page);
  Integer ActivePageIndex() const;
  void SetActivePageIndex(Integer Value);
  /// The page after (or before) CurPage, wrapping around; only pages with visible tabs when asked.
  TTabSheet* FindNextPage(TTabSheet* CurPage, bool GoForward, bool CheckTabVisible);
  void SelectNextPage(bool GoForward, bool CheckTabVisible = true);
  void ShowControl(TControl* AControl) override;
  void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;
  void SetChildOrder(TComponent* Child, Integer Order) override;

protected:
  friend class TTabSheet;
  Integer TabCount() override;
  AnsiString TabCaption(Integer Index) override;
  void SelectTab(Integer Index) override;
  void Loaded() override;
  void InsertPage(TTabSheet* Page);
  void RemovePage(TTabSheet* Page);
  void UpdateTabs();
  /// Shows the page of the current tab.
  virtual void UpdateActivePage();
  void ChangeActivePage(TTabSheet* Page);
  TTabSheet* PageOfTab(Integer TabIndex) const;
  void CMDialogKey(TMessage& Message);

private:
  std::vector<TTabSheet*> FPages;
  TTabSheet* FActivePage = nullptr;
};

// ---- Custom drawing (list views, tree views and tool bars)

/// What a custom-draw event is asked about: the whole control, an item, a report view's sub-item.
QW_ENUM(TCustomDrawTarget, dtControl, dtItem, dtSubItem)
/// When: before or after the painting (or erasing) that would be done by default. Scripts know it
/// as TCustomDrawStage; the text editor's drawing stages have that name in C++.
enum TControlDrawStage : Byte { cdPrePaint, cdPostPaint, cdPreErase, cdPostErase };
constexpr std::size_t EnumCount(TControlDrawStage*) { return 4; }
inline const TTypeInfo* TypeInfoOf(TControlDrawStage*) {
  static const TTypeInfo* const Info = NewEnumTypeInfo(
      "TCustomDrawStage", "cdPrePaint, cdPostPaint, cdPreErase, cdPostErase", sizeof(TControlDrawStage));
  return Info;
}
QW_ENUM(TCustomDrawStateItem, cdsSelected, cdsGrayed, cdsDisabled, cdsChecked, cdsFocused, cdsDefault, cdsHot,
        cdsMarked, cdsIndeterminate)
QW_SET(TCustomDrawState, TCustomDrawStateItem)

class TItemEditor;

// ---- Tree views

/// What a tree view raises for a node it does not have.
QW_EXCEPTION(ETreeViewError, Exception)

QW_ENUM(TNodeAttachMode, naAdd, naAddFirst, naAddChild, naAddChildFirst, naInsert)
QW_ENUM(TSortType, stNone, stData, stText, stBoth)

class TTreeNode;
QW_EVENT(TTVChangedEvent, void(TObject* Sender, TTreeNode* Node),
         "procedure(Sender: TObject; Node: TTreeNode) of object");
QW_EVENT(TTVChangingEvent, void(TObject* Sender, TTreeNode* Node, bool& AllowChange),
         "procedure(Sender: TObject; Node: TTreeNode; var AllowChange: Boolean) of object");
QW_EVENT(TTVExpandingEvent, void(TObject* Sender, TTreeNode* Node, bool& AllowExpansion),
         "procedure(Sender: TObject; Node: TTreeNode; var AllowExpansion: Boolean) of object");
QW_EVENT(TTVCollapsingEvent, void(TObject* Sender, TTreeNode* Node, bool& AllowCollapse),
         "procedure(Sender: TObject; Node: TTreeNode; var AllowCollapse: Boolean) of object");
QW_EVENT(TTVExpandedEvent, void(TObject* Sender, TTreeNode* Node),
         "procedure(Sender: TObject; Node: TTreeNode) of object");
QW_EVENT(TTVCompareEvent, void(TObject* Sender, TTreeNode* Node1, TTreeNode* Node2, Integer Data, Integer& Compare),
         "procedure(Sender: TObject; Node1, Node2: TTreeNode; Data: Integer; var Compare: Integer) of object");
QW_EVENT(TTVEditedEvent, void(TObject* Sender, TTreeNode* Node, AnsiString& S),
         "procedure(Sender: TObject; Node: TTreeNode; var S: string) of object");
QW_EVENT(TTVEditingEvent, void(TObject* Sender, TTreeNode* Node, bool& AllowEdit),
         "procedure(Sender: TObject; Node: TTreeNode; var AllowEdit: Boolean) of object");

class TCustomTreeView;
QW_EVENT(TTVCustomDrawEvent, void(TCustomTreeView* Sender, const TRect& ARect, bool& DefaultDraw),
         "procedure(Sender: TCustomTreeView; const ARect: TRect; var DefaultDraw: Boolean) of object");
QW_EVENT(TTVAdvancedCustomDrawEvent,
         void(TCustomTreeView* Sender, const TRect& ARect, TControlDrawStage Stage, bool& DefaultDraw),
         "procedure(Sender: TCustomTreeView; const ARect: TRect; Stage: TCustomDrawStage; var DefaultDraw: Boolean) "
         "of object");
QW_EVENT(
    TTVCustomDrawItemEvent, void(TCustomTreeView* Sender, TTreeNode* Node, TCustomDrawState State, bool& DefaultDraw),
    "procedure(Sender: TCustomTreeView; Node: TTreeNode; State: TCustomDrawState; var DefaultDraw: Boolean) of object");
QW_EVENT(TTVAdvancedCustomDrawItemEvent,
         void(TCustomTreeView* Sender, TTreeNode* Node, TCustomDrawState State, TControlDrawStage Stage,
              bool& PaintImages, bool& DefaultDraw),
         "procedure(Sender: TCustomTreeView; Node: TTreeNode; State: TCustomDrawState; Stage: TCustomDrawStage; var "
         "PaintImages, DefaultDraw: Boolean) of object");

/// A node of a tree view: its text, images, data and children.
class TTreeNode : public TPersistent {
  QW_CLASS(TTreeNode, TPersistent)
public:
  explicit TTreeNode(TTreeNodes* AOwner);
  ~TTreeNode() override;
  void Assign(TPersistent* Source) override;

  TTreeNodes* Owner() const { return FOwner; }
  /// The nodes it was made for have been freed (a node a script made and put in no tree): it
  /// refuses from then on. A node in a tree goes with its nodes, or belongs to another tree now.
  void OwnerFreed() {
    if (!FInTree) FOwner.Release();
  }
  /// Whether it is in its nodes' tree: a node made (TTreeNode.Create, CreateNode) and not yet
  /// added or moved into a tree is in none.
  bool InTree() const { return FInTree; }
  TCustomTreeView* TreeView() const;
  const AnsiString& Text() const { return FText; }
  void SetText(const AnsiString& Value);
  Pointer Data() const { return FData; }
  void SetData(Pointer Value) { FData = Value; }
  TImageIndex ImageIndex() const { return FImageIndex; }
  void SetImageIndex(TImageIndex Value);
  Integer SelectedIndex() const { return FSelectedIndex; }
  void SetSelectedIndex(Integer Value);
  Integer StateIndex() const { return FStateIndex; }
  void SetStateIndex(Integer Value);
  Integer OverlayIndex() const { return FOverlayIndex; }
  void SetOverlayIndex(Integer Value) { FOverlayIndex = Value; }
  bool Expanded() const { return FExpanded; }
  void SetExpanded(bool Value);
  bool HasChildren() const { return FHasChildren || !FChildren.empty(); }
  void SetHasChildren(bool Value);
  bool Selected() const;
  void SetSelected(bool Value);
  bool Focused() const { return Selected(); }
  bool IsVisible() const;
  /// Marked to be moved (drawn dimmed), and highlighted as a drop target.
  bool Cut() const { return FCut; }
  void SetCut(bool Value);
  bool DropTarget() const;
  void SetDropTarget(bool Value);
  /// Whether the node is being deleted (the tree view's OnDeletion runs).
  bool Deleting() const { return FDeleting; }

  TTreeNode* Parent() const { return FParent; }
  Integer Count() const { return Integer(FChildren.size()); }
  TTreeNode* Item(Integer Index) const;
  /// The position among its siblings.
  Integer Index() const;
  Integer Level() const;
  /// The position in the whole tree, counting every node before it.
  Integer AbsoluteIndex() const;
  TTreeNode* getFirstChild() const { return FChildren.empty() ? nullptr : FChildren.front(); }
  TTreeNode* GetLastChild() const { return FChildren.empty() ? nullptr : FChildren.back(); }
  TTreeNode* getNextSibling() const;
  TTreeNode* getPrevSibling() const;
  /// The next node in the whole tree (children first), and the one before.
  TTreeNode* GetNext() const;
  TTreeNode* GetPrev() const;
  /// The next and previous nodes that are shown (their parents expanded).
  TTreeNode* GetNextVisible() const;
  TTreeNode* GetPrevVisible() const;
  bool HasAsParent(const TTreeNode* Value) const;
  void Expand(bool Recurse);
  void Collapse(bool Recurse);
  void Delete();
  void DeleteChildren();
  void MakeVisible();
  /// Destination's tree may be another tree view's: the node leaves its own with its children.
  /// A node in no tree joins Destination's (the top level of its own nodes for nil).
  void MoveTo(TTreeNode* Destination, TNodeAttachMode Mode);
  /// Where the node is drawn in its tree view's client area (just its text when TextOnly).
  TRect DisplayRect(bool TextOnly) const;
  bool AlphaSort(bool Recurse = false);
  /// Puts an edit control over the node's text (false when the tree view does not allow it);
  /// EndEdit ends it, keeping the text typed unless Cancel.
  bool EditText();
  void EndEdit(bool Cancel);

private:
  friend class TTreeNodes;
  friend class TCustomTreeView;
  TOwnerRef<TTreeNodes> FOwner;
  TTreeNode* FParent = nullptr;
  std::vector<TTreeNode*> FChildren;
  Integer FIndex = 0;  // the position among its siblings, while it is in a tree
  UInt64 FWalk = 0;    // the last walk of its nodes that came to it (TTreeNodes::Walk)
  AnsiString FText;
  Pointer FData = nullptr;
  TImageIndex FImageIndex = 0;
  Integer FSelectedIndex = 0;
  Integer FStateIndex = -1;
  Integer FOverlayIndex = -1;
  bool FExpanded = false;
  bool FHasChildren = false;
  bool FDeleting = false;
  bool FCut = false;
  bool FInTree = false;
};

/// The nodes of a tree view.
class TTreeNodes : public TPersistent {
  QW_CLASS(TTreeNodes, TPersistent)
public:
  explicit TTreeNodes(TCustomTreeView* AOwner);
  ~TTreeNodes() override;
  void Assign(TPersistent* Source) override;

  TCustomTreeView* Owner() const { return FOwner; }
  /// The tree view has been freed (nodes a script made for it): they refuse from then on.
  void OwnerFreed() { FOwner.Release(); }
  /// Every node in tree order.
  Integer Count() const;
  TTreeNode* Item(Integer Index) const;
  TTreeNode* operator[](Integer Index) const { return Item(Index); }
  TTreeNode* GetFirstNode() const { return FRoots.empty() ? nullptr : FRoots.front(); }
  /// A node at the end of Sibling's level (the top level when Sibling is nil).
  TTreeNode* Add(TTreeNode* Sibling, const AnsiString& S);
  TTreeNode* AddObject(TTreeNode* Sibling, const AnsiString& S, Pointer Ptr);
  TTreeNode* AddFirst(TTreeNode* Sibling, const AnsiString& S);
  TTreeNode* AddChild(TTreeNode* Parent, const AnsiString& S);
  TTreeNode* AddChildObject(TTreeNode* Parent, const AnsiString& S, Pointer Ptr);
  TTreeNode* AddChildFirst(TTreeNode* Parent, const AnsiString& S);
  /// A node just before Sibling.
  TTreeNode* Insert(TTreeNode* Sibling, const AnsiString& S);
  /// Node (a new one for nil; else one made for a tree and in none yet) with text S and data Ptr,
  /// put at Mode from Relative, which must be in this tree.
  TTreeNode* AddNode(TTreeNode* Node, TTreeNode* Relative, const AnsiString& S, Pointer Ptr, TNodeAttachMode Mode);
  void Delete(TTreeNode* Node);
  void Clear();
  void BeginUpdate();
  void EndUpdate();
  /// Every node as a line indented by a tab per level, and back.
  AnsiString TextOf() const;
  void SetTextOf(std::string_view Text);

protected:
  void DefineProperties(TFiler* Filer) override;

private:
  friend class TTreeNode;
  friend class TCustomTreeView;
  /// Keeps the nodes it deletes until the scope ends (an outer deletion or walk may still look at
  /// them).
  class THold {
  public:
    explicit THold(TTreeNodes* Nodes) : FNodes(Nodes) { ++Nodes->FDeleteDepth; }
    ~THold() {
      if (--FNodes->FDeleteDepth == 0) FNodes->FreeDeleted();
    }
    THold(const THold&) = delete;
    THold& operator=(const THold&) = delete;

  private:
    TTreeNodes* FNodes;
  };
  void Attach(TTreeNode* Node, TTreeNode* Relative, TNodeAttachMode Mode);
  void Detach(TTreeNode* Node);
  /// The nodes changed place, came or went: what is remembered of their order is forgotten.
  void Reshaped();
  /// Sets the positions of Siblings from From on.
  static void Renumber(std::vector<TTreeNode*>& Siblings, size_t From);
  /// Puts Siblings (a level of this tree) in the tree view's order: by its OnCompare handler,
  /// else by text.
  void SortSiblings(std::vector<TTreeNode*>& Siblings);
  /// Runs Visit on Root and on every node under it (Root nil: on every node), parents before their
  /// children (ParentsFirst) or after them, without native recursion. Visit may run handlers that
  /// add, delete or move nodes: the walk goes on with the nodes still under Root, visits each once
  /// and touches no node that was deleted.
  void Walk(TTreeNode* Root, bool ParentsFirst, void (*Visit)(TTreeNode*));
  /// Deletes Node, which the deletion has marked, after its children (each told to OnDeletion).
  void DeleteOne(TTreeNode* Node);
  /// Node (with its children) leaves this tree for another: detached, and let go of by the view.
  void Leave(TTreeNode* Node);
  /// Raises unless Node is in this tree (a relative to add at or move under).
  void CheckInTree(const TTreeNode* Node) const;
  std::vector<TTreeNode*>& SiblingsOf(TTreeNode* Node);
  void ReadData(TStream* Stream);
  void WriteData(TStream* Stream);
  void Changed();
  void FreeDeleted();

  TOwnerRef<TCustomTreeView> FOwner;
  std::vector<TTreeNode*> FRoots;
  mutable Integer FCount = -1;       // every node's count, -1 until it is counted again
  mutable TTreeNode* FAt = nullptr;  // the node Item answered last, and its index: the next Item
  mutable Integer FAtIndex = -1;     // steps from there
  UInt64 FShape = 0;                 // counts the changes of the nodes' places (Reshaped)
  Integer FUpdateCount = 0;
  Integer FDeleteDepth = 0;          // deletions under way, nested through OnDeletion handlers
  std::vector<TTreeNode*> FDeleted;  // deleted nodes, freed once the outermost deletion is over
};

/// A tree of nodes with buttons to expand and collapse them.
class TCustomTreeView : public TCustomControl {
  QW_CLASS(TCustomTreeView, TCustomControl)
public:
  explicit TCustomTreeView(TComponent* AOwner);
  ~TCustomTreeView() override;

  TTreeNodes* Items() const { return FItems.get(); }
  void SetItems(TTreeNodes* Value) { FItems->Assign(Value); }
  TTreeNode* Selected() const { return FSelected; }
  void SetSelected(TTreeNode* Value);
  TTreeNode* TopItem() const { return FTopItem; }
  void SetTopItem(TTreeNode* Value);
  TCustomImageList* Images() const { return FImages; }
  void SetImages(TCustomImageList* Value);
  TCustomImageList* StateImages() const { return FStateImages; }
  void SetStateImages(TCustomImageList* Value);
  Integer Indent() const { return FIndent; }
  void SetIndent(Integer Value);
  bool ShowButtons() const { return FShowButtons; }
  void SetShowButtons(bool Value);
  bool ShowLines() const { return FShowLines; }
  void SetShowLines(bool Value);
  bool ShowRoot() const { return FShowRoot; }
  void SetShowRoot(bool Value);
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool Value) { FReadOnly = Value; }
  bool HideSelection() const { return FHideSelection; }
  void SetHideSelection(bool Value);
  bool AutoExpand() const { return FAutoExpand; }
  void SetAutoExpand(bool Value) { FAutoExpand = Value; }
  bool RowSelect() const { return FRowSelect; }
  void SetRowSelect(bool Value);
  TSortType SortType() const { return FSortType; }
  void SetSortType(TSortType Value);
  TBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TBorderStyle Value);
  /// The node whose row holds a client point, or nil.
  TTreeNode* GetNodeAt(Integer X, Integer Y);
  /// The node shown as the target of a drag, or nil.
  TTreeNode* DropTarget() const { return FDropTarget; }
  void SetDropTarget(TTreeNode* Value);
  /// The selected nodes: a tree view selects one node at a time.
  Integer SelectionCount() const { return FSelected ? 1 : 0; }
  TTreeNode* Selections(Integer Index) const;
  /// Fills AList with the selected nodes; answers the selected node.
  TTreeNode* GetSelections(TList* AList);
  /// What lies at a client point, as THitTest bits.
  Integer GetHitTestInfoAt(Integer X, Integer Y);
  void LoadFromStream(TStream* Stream);
  void SaveToStream(TStream* Stream);
  void FullExpand();
  void FullCollapse();
  bool AlphaSort(bool Recurse = true);
  void LoadFromFile(const AnsiString& FileName);
  void SaveToFile(const AnsiString& FileName);
  Integer ItemHeight();
  void Paint() override;

  TTVChangedEvent OnChange;
  TTVChangingEvent OnChanging;
  TTVExpandingEvent OnExpanding;
  TTVExpandedEvent OnExpanded;
  TTVCollapsingEvent OnCollapsing;
  TTVExpandedEvent OnCollapsed;
  TTVExpandedEvent OnDeletion;
  TTVExpandedEvent OnAddition;
  TTVExpandedEvent OnGetImageIndex;
  TTVExpandedEvent OnGetSelectedIndex;
  TTVCompareEvent OnCompare;
  TTVEditedEvent OnEdited;
  TTVEditingEvent OnEditing;
  TTVCustomDrawEvent OnCustomDraw;
  TTVCustomDrawItemEvent OnCustomDrawItem;
  TTVAdvancedCustomDrawEvent OnAdvancedCustomDraw;
  TTVAdvancedCustomDrawItemEvent OnAdvancedCustomDrawItem;

  /// Whether a node's text is being edited in place.
  bool IsEditing() const;

  // The class library's protected interface.
  /// Whether painting Target at Stage runs a custom-draw event.
  virtual bool IsCustomDrawn(TCustomDrawTarget Target, TControlDrawStage Stage);
  /// Run the custom-draw events; false when they drew it themselves (no default drawing).
  virtual bool CustomDraw(const TRect& ARect, TControlDrawStage Stage);
  virtual bool CustomDrawItem(TTreeNode* Node, TCustomDrawState State, TControlDrawStage Stage, bool& PaintImages);
  /// Ends an edit of Node with the text S: OnEdited may change it, then the node takes it.
  virtual void Edit(TTreeNode* Node, AnsiString S);
  virtual bool CanChange(TTreeNode* Node);
  virtual void Change(TTreeNode* Node);
  virtual bool CanExpand(TTreeNode* Node);
  virtual void Expand(TTreeNode* Node);
  virtual bool CanCollapse(TTreeNode* Node);
  virtual void Collapse(TTreeNode* Node);
  virtual void Delete(TTreeNode* Node);
  virtual void Added(TTreeNode* Node);
  virtual bool CanEdit(TTreeNode* Node);
  /// Makes a node for Items; descendants make their own kind.
  virtual TTreeNode* CreateNode();
  virtual TTreeNodes* CreateNodes();
  /// Lets OnGetImageIndex and OnGetSelectedIndex set a node's images before it is drawn.
  virtual void GetImageIndex(TTreeNode* Node);
  virtual void GetSelectedIndex(TTreeNode* Node);
  virtual void Select(TTreeNode* Node, TShiftState ShiftState);
  virtual void Deselect(TTreeNode* Node);
  /// Adds Node to a multiple selection, which a tree view here does not make: raises.
  virtual void Subselect(TTreeNode* Node, bool Validate);
  virtual void ClearSelection(bool KeepPrimary);
  /// The node to select when the selected one goes: its next sibling, else the one before, else
  /// its parent.
  virtual TTreeNode* FindNextToSelect();

protected:
  friend class TTreeNode;
  friend class TTreeNodes;
  void CreateParams(TCreateParams& Params) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  /// The shown nodes in order, with their rows.
  std::vector<TTreeNode*> VisibleNodes();
  void NodesChanged();
  void UpdateScrollBar();
  void MakeNodeVisible(TTreeNode* Node);
  void WMGetDlgCode(TMessage& Message);
  void WMKeyDown(TMessage& Message);
  /// Typing a name selects the next shown node whose text starts with what was typed; characters
  /// typed within a second of each other make one name.
  void WMChar(TMessage& Message);
  void WMLButtonDown(TMessage& Message);
  void WMLButtonDblClk(TMessage& Message);
  void WMVScroll(TMessage& Message);
  void WMMouseWheel(TMessage& Message);
  void WMSize(TMessage& Message);
  void WMSetFocus(TMessage& Message);
  void WMKillFocus(TMessage& Message);
  bool BeginEdit(TTreeNode* Node);
  void FinishEdit(bool Accept);

private:
  /// Whether Node is one of its nodes and in its tree (a node it may select, show or edit).
  bool HoldsNode(const TTreeNode* Node) const;
  /// Raises unless Node is nil or one HoldsNode answers.
  void CheckHeld(const TTreeNode* Node) const;

  AnsiString FTyped;    // the name typed so far
  UInt64 FTypedAt = 0;  // when its last character came (ticks)
  std::unique_ptr<TTreeNodes> FItems;
  TItemEditor* FEditor = nullptr;
  TTreeNode* FEditNode = nullptr;
  TTreeNode* FSelected = nullptr;
  TTreeNode* FTopItem = nullptr;
  TTreeNode* FDropTarget = nullptr;
  TCustomImageList* FImages = nullptr;
  TCustomImageList* FStateImages = nullptr;
  Integer FIndent = 19;
  bool FShowButtons = true, FShowLines = true, FShowRoot = true, FReadOnly = false, FHideSelection = true;
  bool FAutoExpand = false, FRowSelect = false;
  TSortType FSortType = stNone;
  TBorderStyle FBorderStyle = bsSingle;
};

class TTreeView : public TCustomTreeView {
  QW_CLASS(TTreeView, TCustomTreeView)
public:
  explicit TTreeView(TComponent* AOwner) : TCustomTreeView(AOwner) {}
};

// ---- List views

QW_ENUM(TViewStyle, vsIcon, vsSmallIcon, vsList, vsReport)
QW_ENUM(TItemChange, ctText, ctImage, ctState)
QW_ENUM(TListArrangement, arAlignBottom, arAlignLeft, arAlignRight, arAlignTop, arDefault, arSnapToGrid)

class TListItem;
class TListColumn;
QW_EVENT(TLVChangeEvent, void(TObject* Sender, TListItem* Item, TItemChange Change),
         "procedure(Sender: TObject; Item: TListItem; Change: TItemChange) of object");
QW_EVENT(TLVSelectItemEvent, void(TObject* Sender, TListItem* Item, bool Selected),
         "procedure(Sender: TObject; Item: TListItem; Selected: Boolean) of object");
QW_EVENT(TLVColumnClickEvent, void(TObject* Sender, TListColumn* Column),
         "procedure(Sender: TObject; Column: TListColumn) of object");
QW_EVENT(TLVCompareEvent, void(TObject* Sender, TListItem* Item1, TListItem* Item2, Integer Data, Integer& Compare),
         "procedure(Sender: TObject; Item1, Item2: TListItem; Data: Integer; var Compare: Integer) of object");
QW_EVENT(TLVDeletedEvent, void(TObject* Sender, TListItem* Item),
         "procedure(Sender: TObject; Item: TListItem) of object");
QW_EVENT(TLVChangingEvent, void(TObject* Sender, TListItem* Item, TItemChange Change, bool& AllowChange),
         "procedure(Sender: TObject; Item: TListItem; Change: TItemChange; var AllowChange: Boolean) of object");
QW_EVENT(TLVEditingEvent, void(TObject* Sender, TListItem* Item, bool& AllowEdit),
         "procedure(Sender: TObject; Item: TListItem; var AllowEdit: Boolean) of object");
QW_EVENT(TLVInfoTipEvent, void(TObject* Sender, TListItem* Item, AnsiString& InfoTip),
         "procedure(Sender: TObject; Item: TListItem; var InfoTip: string) of object");
QW_EVENT(TLVColumnRClickEvent, void(TObject* Sender, TListColumn* Column, TPoint Point),
         "procedure(Sender: TObject; Column: TListColumn; Point: TPoint) of object");

/// Where to look from an item (TSearchDirection to scripts).
QW_ENUM(TItemSearchDirection, sdLeft, sdRight, sdAbove, sdBelow, sdAll)
QW_ENUM(TItemState, isNone, isCut, isDropHilited, isFocused, isSelected, isActivating)
QW_SET(TItemStates, TItemState)
/// What an owner-data list view asks OnData to fill in, and what OnDataFind looks for.
QW_ENUM(TItemRequestKind, irText, irImage, irParam, irState, irIndent)
QW_SET(TItemRequest, TItemRequestKind)
QW_ENUM(TItemFind, ifData, ifPartialString, ifExactString, ifNearest)
/// How a hot-tracking list view shows the item under the mouse.
QW_ENUM(TListHotTrackStyle, htHandPoint, htUnderlineCold, htUnderlineHot)
QW_SET(TListHotTrackStyles, TListHotTrackStyle)

QW_EVENT(TLVCustomDrawEvent, void(TCustomListView* Sender, const TRect& ARect, bool& DefaultDraw),
         "procedure(Sender: TCustomListView; const ARect: TRect; var DefaultDraw: Boolean) of object");
QW_EVENT(TLVAdvancedCustomDrawEvent,
         void(TCustomListView* Sender, const TRect& ARect, TControlDrawStage Stage, bool& DefaultDraw),
         "procedure(Sender: TCustomListView; const ARect: TRect; Stage: TCustomDrawStage; var DefaultDraw: Boolean) "
         "of object");
QW_EVENT(
    TLVCustomDrawItemEvent, void(TCustomListView* Sender, TListItem* Item, TCustomDrawState State, bool& DefaultDraw),
    "procedure(Sender: TCustomListView; Item: TListItem; State: TCustomDrawState; var DefaultDraw: Boolean) of object");
QW_EVENT(TLVAdvancedCustomDrawItemEvent,
         void(TCustomListView* Sender, TListItem* Item, TCustomDrawState State, TControlDrawStage Stage,
              bool& DefaultDraw),
         "procedure(Sender: TCustomListView; Item: TListItem; State: TCustomDrawState; Stage: TCustomDrawStage; var "
         "DefaultDraw: Boolean) of object");
QW_EVENT(TLVCustomDrawSubItemEvent,
         void(TCustomListView* Sender, TListItem* Item, Integer SubItem, TCustomDrawState State, bool& DefaultDraw),
         "procedure(Sender: TCustomListView; Item: TListItem; SubItem: Integer; State: TCustomDrawState; var "
         "DefaultDraw: Boolean) of object");
QW_EVENT(TLVAdvancedCustomDrawSubItemEvent,
         void(TCustomListView* Sender, TListItem* Item, Integer SubItem, TCustomDrawState State,
              TControlDrawStage Stage, bool& DefaultDraw),
         "procedure(Sender: TCustomListView; Item: TListItem; SubItem: Integer; State: TCustomDrawState; Stage: "
         "TCustomDrawStage; var DefaultDraw: Boolean) of object");
QW_EVENT(TLVDrawItemEvent, void(TCustomListView* Sender, TListItem* Item, TRect Rect, TOwnerDrawState State),
         "procedure(Sender: TCustomListView; Item: TListItem; Rect: TRect; State: TOwnerDrawState) of object");
QW_EVENT(TLVEditedEvent, void(TObject* Sender, TListItem* Item, AnsiString& S),
         "procedure(Sender: TObject; Item: TListItem; var S: string) of object");
QW_EVENT(TLVOwnerDataEvent, void(TObject* Sender, TListItem* Item),
         "procedure(Sender: TObject; Item: TListItem) of object");
QW_EVENT(TLVOwnerDataHintEvent, void(TObject* Sender, Integer StartIndex, Integer EndIndex),
         "procedure(Sender: TObject; StartIndex, EndIndex: Integer) of object");
QW_EVENT(TLVOwnerDataStateChangeEvent,
         void(TObject* Sender, Integer StartIndex, Integer EndIndex, TItemStates OldState, TItemStates NewState),
         "procedure(Sender: TObject; StartIndex, EndIndex: Integer; OldState, NewState: TItemStates) of object");
QW_EVENT(TLVOwnerDataFindEvent,
         void(TObject* Sender, TItemFind Find, const AnsiString& FindString, const TPoint& FindPosition,
              Pointer FindData, Integer StartIndex, TItemSearchDirection Direction, bool Wrap, Integer& Index),
         "procedure(Sender: TObject; Find: TItemFind; const FindString: string; const FindPosition: TPoint; "
         "FindData: Pointer; StartIndex: Integer; Direction: TSearchDirection; Wrap: Boolean; var Index: Integer) "
         "of object");

/// What lies at a point of a list or tree view; a set of them is an Integer of 1 << value bits.
enum class THitTest : Byte {
  htAbove,
  htBelow,
  htNowhere,
  htOnItem,
  htOnButton,
  htOnIcon,
  htOnIndent,
  htOnLabel,
  htOnRight,
  htOnStateIcon,
  htToLeft,
  htToRight
};
constexpr Integer HitBit(THitTest T) { return 1 << Integer(T); }

/// A column of a report-style list view.
class TListColumn : public TCollectionItem {
  QW_CLASS(TListColumn, TCollectionItem)
public:
  explicit TListColumn(TCollection* Collection);
  void Assign(TPersistent* Source) override;
  const AnsiString& Caption() const { return FCaption; }
  void SetCaption(const AnsiString& Value);
  Integer Width() const { return FWidth; }
  void SetWidth(Integer Value);
  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment Value);
  bool AutoSize() const { return FAutoSize; }
  void SetAutoSize(bool Value);
  TImageIndex ImageIndex() const { return FImageIndex; }
  void SetImageIndex(TImageIndex Value);
  Integer MinWidth() const { return FMinWidth; }
  void SetMinWidth(Integer Value) { FMinWidth = Value; }
  Integer MaxWidth() const { return FMaxWidth; }
  void SetMaxWidth(Integer Value) { FMaxWidth = Value; }

protected:
  AnsiString GetDisplayName() override;

private:
  AnsiString FCaption;
  Integer FWidth = 50, FMinWidth = 0, FMaxWidth = 0;
  TAlignment FAlignment = taLeftJustify;
  bool FAutoSize = false;
  TImageIndex FImageIndex = -1;
};

class TListColumns : public TCollection {
  QW_CLASS(TListColumns, TCollection)
public:
  explicit TListColumns(TCustomListView* AOwner);
  TListColumn* Add() { return Insert(Count()); }
  /// A new item at Index; refused once the owner has been freed.
  TListColumn* Insert(Integer Index) {
    FOwner.Needed();
    return static_cast<TListColumn*>(TCollection::Insert(Index));
  }
  TListColumn* Items(Integer Index) const { return static_cast<TListColumn*>(TCollection::Items(Index)); }
  TCustomListView* Owner() const { return FOwner; }
  /// The list view has been freed (columns a script made for it): they refuse from then on.
  void OwnerFreed() { FOwner.Release(); }

protected:
  TPersistent* GetOwner() override;
  void Update(TCollectionItem* Item) override;

private:
  TOwnerRef<TCustomListView> FOwner;
};

class TListItems;

/// An item of a list view: its caption, sub-items (the report view's other columns) and state.
class TListItem : public TPersistent {
  QW_CLASS(TListItem, TPersistent)
public:
  explicit TListItem(TListItems* AOwner);
  ~TListItem() override;
  void Assign(TPersistent* Source) override;

  TListItems* Owner() const { return FOwner; }
  /// The items it was made for have been freed (an item a script made): it refuses from then on.
  void OwnerFreed() { FOwner.Release(); }
  TCustomListView* ListView() const;
  const AnsiString& Caption() const { return FCaption; }
  void SetCaption(const AnsiString& Value);
  TStrings* SubItems() const { return FSubItems.get(); }
  void SetSubItems(TStrings* Value) { FSubItems->Assign(Value); }
  TImageIndex ImageIndex() const { return FImageIndex; }
  void SetImageIndex(TImageIndex Value);
  Integer StateIndex() const { return FStateIndex; }
  void SetStateIndex(Integer Value);
  Pointer Data() const { return FData; }
  void SetData(Pointer Value) { FData = Value; }
  bool Selected() const { return FSelected; }
  void SetSelected(bool Value);
  bool Focused() const;
  void SetFocused(bool Value);
  bool Checked() const { return FChecked; }
  void SetChecked(bool Value);
  Integer Index() const;
  void Delete();
  void MakeVisible(bool PartialOK);
  TRect DisplayRect() const;
  /// The work area of the list view that holds the item, or -1.
  Integer WorkArea() const;
  /// The overlay drawn over the item's image (-1 for none).
  TImageIndex OverlayIndex() const { return FOverlayIndex; }
  void SetOverlayIndex(TImageIndex Value);
  /// How far the item stands in, in widths of the small images (list and report views).
  Integer Indent() const { return FIndent; }
  void SetIndent(Integer Value);
  /// The image shown before sub-item Index in the report view (-1 for none).
  Integer SubItemImages(Integer Index) const;
  void SetSubItemImages(Integer Index, Integer Value);
  /// Marked to be moved (drawn dimmed), and highlighted as a drop target.
  bool Cut() const { return FCut; }
  void SetCut(bool Value);
  bool DropTarget() const;
  void SetDropTarget(bool Value);
  /// Whether the item is being deleted (its list's OnDeletion runs).
  bool Deleting() const { return FDeleting; }
  /// The item's state flags (isCut, isDropHilited, isFocused, isSelected) as a set.
  TItemStates States() const;
  /// Repaints the item.
  void Update();
  /// Puts an edit control over the caption (false when the list view does not allow it);
  /// CancelEdit ends it without changing the caption.
  bool EditCaption();
  void CancelEdit();
  /// Where the item stands in an icon view; setting it places the item there until the view
  /// is arranged again.
  TPoint Position() const;
  void SetPosition(TPoint Value);
  Integer Left() const { return Position().X; }
  void SetLeft(Integer Value) { SetPosition({Value, Position().Y}); }
  Integer Top() const { return Position().Y; }
  void SetTop(Integer Value) { SetPosition({Position().X, Value}); }

private:
  friend class TListItems;
  friend class TCustomListView;
  TOwnerRef<TListItems> FOwner;
  AnsiString FCaption;
  std::unique_ptr<TStringList> FSubItems;
  TImageIndex FImageIndex = -1;
  Integer FStateIndex = -1;
  Pointer FData = nullptr;
  bool FSelected = false;
  bool FChecked = false;
  bool FCut = false;
  bool FDeleting = false;
  TImageIndex FOverlayIndex = -1;
  Integer FIndent = 0;
  std::vector<Integer> FSubItemImages;
  std::optional<TPoint> FPosition;
};

/// The items of a list view.
class TListItems : public TPersistent {
  QW_CLASS(TListItems, TPersistent)
public:
  explicit TListItems(TCustomListView* AOwner);
  ~TListItems() override;
  void Assign(TPersistent* Source) override;

  TCustomListView* Owner() const { return FOwner; }
  /// The list view has been freed (items a script made for it): they refuse from then on.
  void OwnerFreed() { FOwner.Release(); }
  Integer Count() const { return Integer(FItems.size()); }
  /// Sets the number of items of an owner-data list view, which asks OnData for what they show.
  void SetCount(Integer Value);
  TListItem* Item(Integer Index) const;
  TListItem* operator[](Integer Index) const { return Item(Index); }
  TListItem* Add();
  TListItem* Insert(Integer Index);
  void Delete(Integer Index);
  void Clear();
  Integer IndexOf(const TListItem* Value) const;
  void BeginUpdate();
  void EndUpdate();

protected:
  void DefineProperties(TFiler* Filer) override;

private:
  friend class TListItem;
  friend class TCustomListView;
  void ReadData(TStream* Stream);
  void WriteData(TStream* Stream);
  void Changed();
  TOwnerRef<TCustomListView> FOwner;
  std::vector<TListItem*> FItems;
  Integer FUpdateCount = 0;
};

/// How the icon views of a list view place their items: in rows from the top or in columns
/// from the left, kept arranged or left where they are put, their captions wrapped or not.
QW_ENUM(TIconArrangement, iaTop, iaLeft)
class TIconOptions : public TPersistent {
  QW_CLASS(TIconOptions, TPersistent)
public:
  explicit TIconOptions(TCustomListView* AOwner)
      : FListView(AOwner, "The list view of these icon options has been freed") {}
  /// The list view has been freed (options a script made for it): they refuse from then on.
  void OwnerFreed() { FListView.Release(); }
  void Assign(TPersistent* Source) override;
  TIconArrangement Arrangement() const { return FArrangement; }
  void SetArrangement(TIconArrangement Value);
  bool AutoArrange() const { return FAutoArrange; }
  void SetAutoArrange(bool Value);
  bool WrapText() const { return FWrapText; }
  void SetWrapText(bool Value);

protected:
  TPersistent* GetOwner() override;

private:
  TOwnerRef<TCustomListView> FListView;
  TIconArrangement FArrangement = iaTop;
  bool FAutoArrange = false, FWrapText = true;
};

/// A part of a list view's client area that groups the items placed in it.
class TWorkArea : public TCollectionItem {
  QW_CLASS(TWorkArea, TCollectionItem)
public:
  explicit TWorkArea(TCollection* Collection) : TCollectionItem(Collection) {}
  void Assign(TPersistent* Source) override;
  const TRect& Rect() const { return FRect; }
  void SetRect(const TRect& Value);
  TColor Color() const { return FColor; }
  void SetColor(TColor Value);
  void SetDisplayName(const AnsiString& Value);

protected:
  AnsiString GetDisplayName() override;

private:
  TRect FRect;
  TColor FColor = clWindowText;
  AnsiString FDisplayName;
};

class TWorkAreas : public TOwnedCollection {
  QW_CLASS(TWorkAreas, TOwnedCollection)
public:
  explicit TWorkAreas(TCustomListView* AOwner);
  TWorkArea* Add() { return static_cast<TWorkArea*>(TCollection::Add()); }
  TWorkArea* Insert(Integer Index) { return static_cast<TWorkArea*>(TCollection::Insert(Index)); }
  TWorkArea* Items(Integer Index) const { return static_cast<TWorkArea*>(TCollection::Items(Index)); }
  /// The index of the first area that holds P, or -1.
  Integer AreaAt(TPoint P) const;

protected:
  void Update(TCollectionItem* Item) override;
};

/// The link of a list view to its action.
class TListViewActionLink : public TControlActionLink {
  QW_CLASS(TListViewActionLink, TControlActionLink)
public:
  using TControlActionLink::TControlActionLink;
};

/// Items shown as icons, a list, or a report with columns.
class TCustomListView : public TCustomMultiSelectListControl {
  QW_CLASS(TCustomListView, TCustomMultiSelectListControl)
public:
  explicit TCustomListView(TComponent* AOwner);
  ~TCustomListView() override;

  TListColumns* Columns() const { return FColumns.get(); }
  void SetColumns(TListColumns* Value) { FColumns->Assign(Value); }
  TListColumn* Column(Integer Index) const { return FColumns->Items(Index); }
  TListItems* Items() const { return FItems.get(); }
  void SetItems(TListItems* Value) { FItems->Assign(Value); }
  TViewStyle ViewStyle() const { return FViewStyle; }
  virtual void SetViewStyle(TViewStyle Value);
  TListItem* Selected() const;
  void SetSelected(TListItem* Value);
  TListItem* ItemFocused() const { return FFocused; }
  void SetItemFocused(TListItem* Value);
  Integer ItemIndex() const;
  void SetItemIndex(Integer Value) override;
  Integer SelCount() const;
  void SetMultiSelect(bool Value) override;
  bool RowSelect() const { return FRowSelect; }
  void SetRowSelect(bool Value);
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool Value) { FReadOnly = Value; }
  bool HideSelection() const { return FHideSelection; }
  void SetHideSelection(bool Value);
  bool ShowColumnHeaders() const { return FShowColumnHeaders; }
  void SetShowColumnHeaders(bool Value);
  bool GridLines() const { return FGridLines; }
  void SetGridLines(bool Value);
  bool Checkboxes() const { return FCheckboxes; }
  void SetCheckboxes(bool Value);
  TCustomImageList* SmallImages() const { return FSmallImages; }
  void SetSmallImages(TCustomImageList* Value);
  TCustomImageList* LargeImages() const { return FLargeImages; }
  void SetLargeImages(TCustomImageList* Value);
  TSortType SortType() const { return FSortType; }
  void SetSortType(TSortType Value);
  TBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TBorderStyle Value);
  TListItem* TopItem();
  TIconOptions* IconOptions() const { return FIconOptions.get(); }
  void SetIconOptions(TIconOptions* Value) { FIconOptions->Assign(Value); }
  TWorkAreas* WorkAreas() const { return FWorkAreas.get(); }
  TClass GetActionLinkClass() const override;
  /// The item shown as the target of a drag, or nil.
  TListItem* DropTarget() const { return FDropTarget; }
  void SetDropTarget(TListItem* Value);
  /// The scroll position: the client point of the items' area that shows at the top left.
  TPoint ViewOrigin();
  /// The number of rows of items the client area shows whole.
  Integer VisibleRowCount();
  /// The rectangle that holds every item.
  TRect BoundingRect();
  /// The next item from StartItem (nil: the first) in Direction whose state has all of States.
  TListItem* GetNextItem(TListItem* StartItem, TItemSearchDirection Direction, TItemStates States);
  /// The item nearest to Point in Direction (the one at Point, or the first beyond it).
  TListItem* GetNearestItem(TPoint Point, TItemSearchDirection Direction);
  /// The first item from StartIndex (itself only when Inclusive) whose caption is Value, or
  /// begins with it when Partial (case aside); Wrap goes on from the first item.
  TListItem* FindCaption(Integer StartIndex, const AnsiString& Value, bool Partial, bool Inclusive, bool Wrap);
  TListItem* FindData(Integer StartIndex, Pointer Value, bool Inclusive, bool Wrap);
  /// What lies at a client point, as THitTest bits.
  Integer GetHitTestInfoAt(Integer X, Integer Y);
  /// Scrolls the items by DX, DY pixels (rows at a time vertically).
  void Scroll(Integer DX, Integer DY);
  /// The width of S in the list view's font.
  Integer StringWidth(const AnsiString& S);
  /// Repaints the items FirstIndex to LastIndex.
  void UpdateItems(Integer FirstIndex, Integer LastIndex);

  virtual bool CanChange(TListItem* Item, Integer Change);
  virtual bool CanEdit(TListItem* Item);
  virtual void Change(TListItem* Item, Integer Change);
  virtual void ColClick(TListColumn* Column);
  virtual void ColRightClick(TListColumn* Column, TPoint Point);
  /// Makes an item for Items; descendants make their own kind.
  virtual TListItem* CreateListItem();
  virtual TListItems* CreateListItems();
  virtual void Delete(TListItem* Item);
  virtual void InsertItem(TListItem* Item);
  virtual void DoInfoTip(TListItem* Item, AnsiString& InfoTip);
  /// Whether painting Target at Stage runs a custom-draw event.
  virtual bool IsCustomDrawn(TCustomDrawTarget Target, TControlDrawStage Stage);
  /// Run the custom-draw events; false when they drew it themselves (no default drawing).
  virtual bool CustomDraw(const TRect& ARect, TControlDrawStage Stage);
  virtual bool CustomDrawItem(TListItem* Item, TCustomDrawState State, TControlDrawStage Stage);
  virtual bool CustomDrawSubItem(TListItem* Item, Integer SubItem, TCustomDrawState State, TControlDrawStage Stage);
  /// Ends an edit of Item with the text S: OnEdited may change it, then the item takes it.
  virtual void Edit(TListItem* Item, AnsiString S);
  /// Draws an item of an owner-drawn report view: OnDrawItem, or the caption alone.
  virtual void DrawItem(TListItem* Item, const TRect& Rect, TOwnerDrawState State);
  /// An owner-data list view's questions to its events: fill Item in; the index of the item
  /// that matches (-1 for none); the items about to be shown; a change of state of a range.
  virtual bool OwnerDataFetch(TListItem* Item, TItemRequest Request);
  virtual Integer OwnerDataFind(TItemFind Find, const AnsiString& FindString, const TPoint& FindPosition,
                                Pointer FindData, Integer StartIndex, TItemSearchDirection Direction, bool Wrap);
  virtual bool OwnerDataHint(Integer StartIndex, Integer EndIndex);
  virtual bool OwnerDataStateChange(Integer StartIndex, Integer EndIndex, TItemStates OldState, TItemStates NewState);

  /// Whether an item's caption is being edited in place.
  bool IsEditing() const;
  /// Places the items of an icon view again: in rows from the top or the bottom, in columns
  /// from the left or the right, as the view lays them out, or where they are, on the grid.
  void Arrange(TListArrangement Code);
  /// What the user has typed to find an item by its caption (empty once a moment passes).
  const AnsiString& GetSearchString() const { return FSearch; }
  /// The items are not kept by the list view: it has Items.Count of them and asks OnData.
  bool OwnerData() const { return FOwnerData; }
  void SetOwnerData(bool Value);
  /// The report view's items are drawn by DrawItem (OnDrawItem).
  bool OwnerDraw() const { return FOwnerDraw; }
  void SetOwnerDraw(bool Value);
  bool FlatScrollBars() const { return FFlatScrollBars; }
  void SetFlatScrollBars(bool Value);
  /// Column headers move with their whole column while dragged.
  bool FullDrag() const { return FFullDrag; }
  void SetFullDrag(bool Value) { FFullDrag = Value; }
  /// The item under the mouse is shown hot (HotTrackStyles say how).
  bool HotTrack() const { return FHotTrack; }
  void SetHotTrack(bool Value);
  TListHotTrackStyles HotTrackStyles() const { return FHotTrackStyles; }
  void SetHotTrackStyles(TListHotTrackStyles Value);
  TListItem* HotItem() const { return FHot; }

  /// The item at a client point, or nil.
  TListItem* GetItemAt(Integer X, Integer Y);
  bool AlphaSort();
  void Clear() override { FItems->Clear(); }
  Integer RowHeight();
  virtual void Paint();
  TCanvas* Canvas() const;

  // As a list control: the items by their captions and data (ListViewListControl.cpp).
  Integer GetCount() const override;
  Integer GetItemIndex() const override { return ItemIndex(); }
  Integer GetSelCount() const override { return SelCount(); }
  void AddItem(const AnsiString& Item, TObject* AObject) override;
  void ClearSelection() override;
  void CopySelection(TCustomListControl* Destination) override;
  void DeleteSelected() override;
  void SelectAll() override;

  TLVChangeEvent OnChange;
  TLVSelectItemEvent OnSelectItem;
  TLVColumnClickEvent OnColumnClick;
  TLVCompareEvent OnCompare;
  TLVDeletedEvent OnDeletion;
  TLVDeletedEvent OnInsert;
  TLVChangingEvent OnChanging;
  TLVEditingEvent OnEditing;
  TLVInfoTipEvent OnInfoTip;
  TLVColumnRClickEvent OnColumnRightClick;
  TLVEditedEvent OnEdited;
  TLVDrawItemEvent OnDrawItem;
  TLVCustomDrawEvent OnCustomDraw;
  TLVCustomDrawItemEvent OnCustomDrawItem;
  TLVCustomDrawSubItemEvent OnCustomDrawSubItem;
  TLVAdvancedCustomDrawEvent OnAdvancedCustomDraw;
  TLVAdvancedCustomDrawItemEvent OnAdvancedCustomDrawItem;
  TLVAdvancedCustomDrawSubItemEvent OnAdvancedCustomDrawSubItem;
  TLVOwnerDataEvent OnData;
  TLVOwnerDataFindEvent OnDataFind;
  TLVOwnerDataHintEvent OnDataHint;
  TLVOwnerDataStateChangeEvent OnDataStateChange;

protected:
  friend class TListItem;
  friend class TListItems;
  friend class TListColumns;
  void CreateParams(TCreateParams& Params) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void ItemsChanged();
  void SelectionChanged(TListItem* Item, bool Selected);
  void UpdateScrollBar();
  /// The first row of items (below the column headers in the report view).
  Integer ItemsTop();
  TRect ItemRect(Integer Index);
  void MakeItemVisible(Integer Index);
  /// Draws Item's image (with its overlay) from Images at X, Y.
  void DrawItemImage(TCustomImageList* Images, TListItem* Item, Integer X, Integer Y);
  /// The user moved to an item (with Shift or Ctrl as a multiple selection extends).
  void MoveTo(Integer Index, TShiftState Shift, bool FromMouse);
  /// Whether Y is on the column headers, and the column whose header is at X (nil: none).
  bool InColumnHeaders(Integer Y);
  TListColumn* HeaderColumnAt(Integer X);
  void WMGetDlgCode(TMessage& Message);
  void WMKeyDown(TMessage& Message);
  void WMLButtonDown(TMessage& Message);
  /// A right click on a column's header: ColRightClick.
  void WMRButtonUp(TMessage& Message);
  void WMLButtonDblClk(TMessage& Message);
  void WMVScroll(TMessage& Message);
  void WMMouseWheel(TMessage& Message);
  void WMSize(TMessage& Message);
  void WMSetFocus(TMessage& Message);
  void WMKillFocus(TMessage& Message);
  void WMChar(TMessage& Message);
  void WMMouseMove(TMessage& Message);
  void CMMouseLeave(TMessage& Message);
  bool BeginEdit(TListItem* Item);
  void FinishEdit(bool Accept);
  /// Item I, filled in by OnData first in an owner-data list view.
  TListItem* Fetch(Integer Index);
  TCustomDrawState DrawStateOf(TListItem* Item);
  void SetHot(TListItem* Item);
  void WndProc(TMessage& Message) override;
  void PaintWindow(HDC DC) override;
  void DestroyWnd() override;

private:
  mutable std::unique_ptr<TControlCanvas> FCanvas;
  std::unique_ptr<TListColumns> FColumns;
  TItemEditor* FEditor = nullptr;
  TListItem* FEditItem = nullptr;
  TListItem* FHot = nullptr;
  AnsiString FSearch;
  Int64 FSearchTime = 0;
  bool FOwnerData = false, FOwnerDraw = false, FFetching = false, FFlatScrollBars = false, FFullDrag = false,
       FHotTrack = false;
  TListHotTrackStyles FHotTrackStyles;
  std::unique_ptr<TListItems> FItems;
  std::unique_ptr<TIconOptions> FIconOptions;
  std::unique_ptr<TWorkAreas> FWorkAreas;
  TListItem* FDropTarget = nullptr;
  TListItem* FFocused = nullptr;
  Integer FAnchor = -1;
  Integer FTopIndex = 0;
  TViewStyle FViewStyle = vsIcon;
  bool FRowSelect = false, FReadOnly = false, FHideSelection = true;
  bool FShowColumnHeaders = true, FGridLines = false, FCheckboxes = false;
  TCustomImageList* FSmallImages = nullptr;
  TCustomImageList* FLargeImages = nullptr;
  TSortType FSortType = stNone;
  TBorderStyle FBorderStyle = bsSingle;
};

class TListView : public TCustomListView {
  QW_CLASS(TListView, TCustomListView)
public:
  explicit TListView(TComponent* AOwner) : TCustomListView(AOwner) {}
};

// ---- Status bars

QW_ENUM(TStatusPanelStyle, psText, psOwnerDraw)
QW_ENUM(TStatusPanelBevel, pbNone, pbLowered, pbRaised)

class TCustomStatusBar;

/// A part of a status bar.
class TStatusPanel : public TCollectionItem {
  QW_CLASS(TStatusPanel, TCollectionItem)
public:
  explicit TStatusPanel(TCollection* Collection);
  void Assign(TPersistent* Source) override;
  const AnsiString& Text() const { return FText; }
  void SetText(const AnsiString& Value);
  Integer Width() const { return FWidth; }
  void SetWidth(Integer Value);
  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment Value);
  TStatusPanelBevel Bevel() const { return FBevel; }
  void SetBevel(TStatusPanelBevel Value);
  TStatusPanelStyle Style() const { return FStyle; }
  void SetStyle(TStatusPanelStyle Value);

protected:
  AnsiString GetDisplayName() override;

private:
  AnsiString FText;
  Integer FWidth = 50;
  TAlignment FAlignment = taLeftJustify;
  TStatusPanelBevel FBevel = pbLowered;
  TStatusPanelStyle FStyle = psText;
};

class TStatusPanels : public TCollection {
  QW_CLASS(TStatusPanels, TCollection)
public:
  /// Panels of ItemClass (TStatusPanel or a descendant) for a status bar.
  explicit TStatusPanels(TCustomStatusBar* AOwner, TClass ItemClass = TStatusPanel::StaticClass());
  TStatusPanel* Add() { return Insert(Count()); }
  /// A new item at Index; refused once the owner has been freed.
  TStatusPanel* Insert(Integer Index) {
    FOwner.Needed();
    return static_cast<TStatusPanel*>(TCollection::Insert(Index));
  }
  TStatusPanel* Items(Integer Index) const { return static_cast<TStatusPanel*>(TCollection::Items(Index)); }
  TCustomStatusBar* StatusBar() const { return FOwner; }
  /// The status bar has been freed (panels a script made for it): they refuse from then on.
  void OwnerFreed() { FOwner.Release(); }

protected:
  TPersistent* GetOwner() override;
  void Update(TCollectionItem* Item) override;

private:
  TOwnerRef<TCustomStatusBar> FOwner;
};

/// Asks a status bar for the rectangle of part WParam, into the TRect at LParam.
inline constexpr UINT SB_GETRECT = WM_USER + 10;

QW_EVENT(TDrawPanelEvent, void(TCustomStatusBar* StatusBar, TStatusPanel* Panel, TRect Rect),
         "procedure(StatusBar: TStatusBar; Panel: TStatusPanel; const Rect: TRect) of object");

/// A bar of panels at the bottom of a form.
class TCustomStatusBar : public TCustomControl {
  QW_CLASS(TCustomStatusBar, TCustomControl)
public:
  explicit TCustomStatusBar(TComponent* AOwner);
  ~TCustomStatusBar() override;
  /// The panels, made by CreatePanels when first asked for.
  TStatusPanels* Panels();
  void SetPanels(TStatusPanels* Value) { Panels()->Assign(Value); }
  /// A new panel at the end of Panels.
  virtual TStatusPanel* CreatePanel() { return Panels()->Add(); }
  bool SimplePanel() const { return FSimplePanel; }
  void SetSimplePanel(bool Value);
  const AnsiString& SimpleText() const { return FSimpleText; }
  void SetSimpleText(const AnsiString& Value);
  bool SizeGrip() const { return FSizeGrip; }
  void SetSizeGrip(bool Value);
  bool AutoHint() const { return FAutoHint; }
  void SetAutoHint(bool Value) { FAutoHint = Value; }
  /// The bar writes in the system's status font; setting Font turns this off.
  bool UseSystemFont() const { return FUseSystemFont; }
  void SetUseSystemFont(bool Value);
  /// The rectangle of panel Index in the bar (SB_GETRECT answers it too).
  TRect PanelRect(Integer Index);
  void Paint() override;
  /// Shows a hint action's hint when AutoHint (after OnHint); answers whether it did.
  bool ExecuteAction(TBasicAction* Action) override;

  TDrawPanelEvent OnDrawPanel;
  TNotifyEvent OnHint;

protected:
  /// Makes the panel collection; descendants make one with their own panel class.
  virtual TStatusPanels* CreatePanels();
  virtual void DrawPanel(TStatusPanel* Panel, const TRect& Rect);
  bool DoHint();
  void WndProc(TMessage& Message) override;
  void WMSize(TMessage& Message);
  /// Whether the size grip shows: the bar at the bottom of a sizeable form.
  bool GripShown();

private:
  std::unique_ptr<TStatusPanels> FPanels;
  bool FSimplePanel = false, FSizeGrip = true, FAutoHint = false, FUseSystemFont = true, FTakingSystemFont = false;
  AnsiString FSimpleText;
};

class TStatusBar : public TCustomStatusBar {
  QW_CLASS(TStatusBar, TCustomStatusBar)
public:
  using TCustomStatusBar::TCustomStatusBar;
};

// ---- Track bars, progress bars, up-down buttons

QW_ENUM(TTrackBarOrientation, trHorizontal, trVertical)
QW_ENUM(TTickMark, tmBottomRight, tmTopLeft, tmBoth)
QW_ENUM(TTickStyle, tsNone, tsAuto, tsManual)

/// A slider along a scale of Min to Max.
class TTrackBar : public TWinControl {
  QW_CLASS(TTrackBar, TWinControl)
public:
  explicit TTrackBar(TComponent* AOwner);
  Integer Min() const { return FMin; }
  void SetMin(Integer Value);
  Integer Max() const { return FMax; }
  void SetMax(Integer Value);
  Integer Position() const { return FPosition; }
  void SetPosition(Integer Value);
  TTrackBarOrientation Orientation() const { return FOrientation; }
  void SetOrientation(TTrackBarOrientation Value);
  Integer Frequency() const { return FFrequency; }
  void SetFrequency(Integer Value);
  Integer LineSize() const { return FLineSize; }
  void SetLineSize(Integer Value) { FLineSize = Value; }
  Integer PageSize() const { return FPageSize; }
  void SetPageSize(Integer Value) { FPageSize = Value; }
  TTickMark TickMarks() const { return FTickMarks; }
  void SetTickMarks(TTickMark Value);
  TTickStyle TickStyle() const { return FTickStyle; }
  void SetTickStyle(TTickStyle Value);
  Integer SelStart() const { return FSelStart; }
  void SetSelStart(Integer Value);
  Integer SelEnd() const { return FSelEnd; }
  void SetSelEnd(Integer Value);
  Integer ThumbLength() const { return FThumbLength; }
  void SetThumbLength(Integer Value);
  bool SliderVisible() const { return FSliderVisible; }
  void SetSliderVisible(bool Value);
  /// Adds a tick mark at Value (shown with TickStyle tsManual, besides the ends).
  void SetTick(Integer Value);

  TNotifyEvent OnChange;

  virtual void Changed() { OnChange(this); }

protected:
  TRect ChannelRect();
  TRect ThumbRect();
  Integer PosAt(TPoint P);
  void WMPaint(TMessage& Message);
  void WMEraseBkgnd(TMessage& Message);
  void WMGetDlgCode(TMessage& Message);
  void WMKeyDown(TMessage& Message);
  void WMLButtonDown(TMessage& Message);
  void WMMouseMove(TMessage& Message);
  void WMLButtonUp(TMessage& Message);

private:
  Integer FMin = 0, FMax = 10, FPosition = 0, FFrequency = 1, FLineSize = 1, FPageSize = 2;
  Integer FSelStart = 0, FSelEnd = 0, FThumbLength = 20;
  TTrackBarOrientation FOrientation = trHorizontal;
  TTickMark FTickMarks = tmBottomRight;
  TTickStyle FTickStyle = tsAuto;
  std::vector<Integer> FTicks;
  bool FSliderVisible = true;
  bool FDragging = false;
};

QW_ENUM(TProgressBarOrientation, pbHorizontal, pbVertical)
QW_ENUM(TProgressBarState, pbsNormal, pbsError, pbsPaused)

/// A bar that fills as Position goes from Min to Max.
class TProgressBar : public TWinControl {
  QW_CLASS(TProgressBar, TWinControl)
public:
  explicit TProgressBar(TComponent* AOwner);
  Integer Min() const { return FMin; }
  void SetMin(Integer Value);
  Integer Max() const { return FMax; }
  void SetMax(Integer Value);
  Integer Position() const { return FPosition; }
  void SetPosition(Integer Value);
  Integer Step() const { return FStep; }
  void SetStep(Integer Value) { FStep = Value; }
  bool Smooth() const { return FSmooth; }
  void SetSmooth(bool Value);
  TProgressBarOrientation Orientation() const { return FOrientation; }
  void SetOrientation(TProgressBarOrientation Value);
  TProgressBarState State() const { return FState; }
  void SetState(TProgressBarState Value);
  /// Advances by Step, wrapping to Min past Max.
  void StepIt();
  void StepBy(Integer Delta);

protected:
  void WMPaint(TMessage& Message);
  void WMEraseBkgnd(TMessage& Message);

private:
  Integer FMin = 0, FMax = 100, FPosition = 0, FStep = 10;
  bool FSmooth = false;
  TProgressBarOrientation FOrientation = pbHorizontal;
  TProgressBarState FState = pbsNormal;
};

QW_ENUM(TUDAlignButton, udLeft, udRight)
QW_ENUM(TUDOrientation, udHorizontal, udVertical)
QW_ENUM(TUDBtnType, btNext, btPrev)
QW_EVENT(TUDClickEvent, void(TObject* Sender, TUDBtnType Button),
         "procedure(Sender: TObject; Button: TUDBtnType) of object");
QW_EVENT(TUDChangingEvent, void(TObject* Sender, bool& AllowChange),
         "procedure(Sender: TObject; var AllowChange: Boolean) of object");

/// Two arrow buttons that step a position, shown in an associated edit.
class TCustomUpDown : public TWinControl {
  QW_CLASS(TCustomUpDown, TWinControl)
public:
  explicit TCustomUpDown(TComponent* AOwner);
  ~TCustomUpDown() override;
  TWinControl* Associate() const { return FAssociate; }
  void SetAssociate(TWinControl* Value);
  Integer Min() const { return FMin; }
  void SetMin(Integer Value);
  Integer Max() const { return FMax; }
  void SetMax(Integer Value);
  Integer Position() const;
  void SetPosition(Integer Value);
  Integer Increment() const { return FIncrement; }
  void SetIncrement(Integer Value) { FIncrement = Value; }
  TUDOrientation Orientation() const { return FOrientation; }
  void SetOrientation(TUDOrientation Value);
  TUDAlignButton AlignButton() const { return FAlignButton; }
  void SetAlignButton(TUDAlignButton Value);
  bool ArrowKeys() const { return FArrowKeys; }
  void SetArrowKeys(bool Value);
  bool Thousands() const { return FThousands; }
  void SetThousands(bool Value);
  bool Wrap() const { return FWrap; }
  void SetWrap(bool Value) { FWrap = Value; }

  TUDClickEvent OnClick;
  TUDChangingEvent OnChanging;

  /// A press of one of the buttons (the arrow keys of the associate press them too).
  virtual void Click(TUDBtnType Button);
  virtual bool CanChange();

protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void Loaded() override;
  /// Writes the position into the associate, and moves the up-down beside it.
  void UpdateAssociate();
  void PlaceBesideAssociate();
  /// The associate's window procedure while it is associated: its arrow keys step the position.
  void AssociateWndProc(TMessage& Message);
  void Step(TUDBtnType Button);
  /// The button (0 the next one, 1 the previous one) at a client point.
  Integer ButtonAt(TPoint P);
  void WMPaint(TMessage& Message);
  void WMEraseBkgnd(TMessage& Message);
  void WMLButtonDown(TMessage& Message);
  void WMLButtonUp(TMessage& Message);
  void WMTimer(TMessage& Message);
  void WMGetDlgCode(TMessage& Message);
  void WMKeyDown(TMessage& Message);

private:
  TWinControl* FAssociate = nullptr;
  TWndMethod FSavedWndProc;
  Integer FMin = 0, FMax = 100, FPosition = 0, FIncrement = 1;
  TUDOrientation FOrientation = udVertical;
  TUDAlignButton FAlignButton = udRight;
  bool FArrowKeys = true, FThousands = true, FWrap = false;
  Integer FPressed = -1;  // 0 the next (up) button, 1 the previous one
};

class TUpDown : public TCustomUpDown {
  QW_CLASS(TUpDown, TCustomUpDown)
public:
  using TCustomUpDown::TCustomUpDown;
};

// ---- Tool bars

QW_ENUM(TToolButtonStyle, tbsButton, tbsCheck, tbsDropDown, tbsSeparator, tbsDivider)

/// A button of a tool bar.
class TToolButton : public TGraphicControl {
  QW_CLASS(TToolButton, TGraphicControl)
public:
  explicit TToolButton(TComponent* AOwner);
  ~TToolButton() override;

  TToolButtonStyle Style() const { return FStyle; }
  void SetStyle(TToolButtonStyle Value);
  TImageIndex ImageIndex() const { return FImageIndex; }
  void SetImageIndex(TImageIndex Value);
  bool Down() const { return FDown; }
  void SetDown(bool Value);
  bool Grouped() const { return FGrouped; }
  void SetGrouped(bool Value) { FGrouped = Value; }
  bool AllowAllUp() const { return FAllowAllUp; }
  void SetAllowAllUp(bool Value) { FAllowAllUp = Value; }
  bool Indeterminate() const { return FIndeterminate; }
  void SetIndeterminate(bool Value);
  bool Marked() const { return FMarked; }
  void SetMarked(bool Value);
  bool Wrap() const { return FWrap; }
  void SetWrap(bool Value);
  TPopupMenu* DropdownMenu() const { return FDropdownMenu; }
  void SetDropdownMenu(TPopupMenu* Value);
  TMenuItem* MenuItem() const { return FMenuItem; }
  void SetMenuItem(TMenuItem* Value);
  /// The button's place in its tool bar.
  Integer Index() const;
  TToolBar* ToolBar() const;
  /// Shows the button's drop-down menu (or menu item's submenu); true when it has one.
  bool CheckMenuDropdown();
  /// Repaints the button, and (RefreshControl) lays its bar out again first; between
  /// BeginUpdate and EndUpdate neither happens until the last EndUpdate.
  virtual void UpdateControl();
  virtual void RefreshControl();
  virtual void BeginUpdate() { ++FUpdateCount; }
  virtual void EndUpdate();
  void Click() override;
  void Paint() override;
  void ActionChange(TObject* Sender, bool CheckDefaults) override;
  TClass GetActionLinkClass() const override;
  void SetParent(TWinControl* AParent) override;

protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void CMTextChanged(TMessage& Message);
  void CMEnabledChanged(TMessage& Message);
  void CMMouseEnter(TMessage& Message);
  void CMMouseLeave(TMessage& Message);
  /// Whether X falls on the arrow of a drop-down button.
  bool OnArrow(Integer X) const;

private:
  friend class TToolBar;
  TToolButtonStyle FStyle = tbsButton;
  TImageIndex FImageIndex = -1;
  bool FDown = false, FGrouped = false, FAllowAllUp = false, FIndeterminate = false, FMarked = false, FWrap = false;
  bool FPressed = false, FHot = false;
  Integer FUpdateCount = 0;
  TPopupMenu* FDropdownMenu = nullptr;
  TMenuItem* FMenuItem = nullptr;
};

/// The link of a tool button to its action: the button stays down with the action checked and
/// shows its image, as long as it has not been set apart.
class TToolButtonActionLink : public TControlActionLink {
  QW_CLASS(TToolButtonActionLink, TControlActionLink)
public:
  using TControlActionLink::TControlActionLink;
  bool IsCheckedLinked() override;
  bool IsImageIndexLinked() override;
  void SetChecked(bool Value) override;
  void SetImageIndex(Integer Value) override;
  /// A tool button shows its control action's drop-down menu.
  void SetDropdownMenu(TPopupMenu* Value) override;

private:
  TToolButton* Button() const { return static_cast<TToolButton*>(Client()); }
};

QW_EVENT(TTBCustomizeQueryEvent, void(TToolBar* Sender, Integer Index, bool& Allow),
         "procedure(Sender: TToolBar; Index: Integer; var Allow: Boolean) of object");
/// What a custom-drawn button leaves out of its default look.
QW_ENUM(TTBCustomDrawFlag, tbNoEdges, tbHiliteHotTrack, tbNoOffset, tbNoMark, tbNoEtchedEffect)
QW_SET(TTBCustomDrawFlags, TTBCustomDrawFlag)
/// A tool bar's look: the plain face, or a gradient from GradientStartColor to GradientEndColor
/// (dsNormal and dsGradient to streams and scripts; the image lists' drawing styles have the
/// first name in C++).
enum TTBDrawingStyle : Byte { tbdsNormal, tbdsGradient };
constexpr std::size_t EnumCount(TTBDrawingStyle*) { return 2; }
inline const TTypeInfo* TypeInfoOf(TTBDrawingStyle*) {
  static const TTypeInfo* const Info =
      NewEnumTypeInfo("TTBDrawingStyle", "dsNormal, dsGradient", sizeof(TTBDrawingStyle));
  return Info;
}
QW_EVENT(TTBCustomDrawEvent, void(TToolBar* Sender, const TRect& ARect, bool& DefaultDraw),
         "procedure(Sender: TToolBar; const ARect: TRect; var DefaultDraw: Boolean) of object");
QW_EVENT(TTBAdvancedCustomDrawEvent,
         void(TToolBar* Sender, const TRect& ARect, TControlDrawStage Stage, bool& DefaultDraw),
         "procedure(Sender: TToolBar; const ARect: TRect; Stage: TCustomDrawStage; var DefaultDraw: Boolean) of "
         "object");
QW_EVENT(TTBCustomDrawBtnEvent, void(TToolBar* Sender, TToolButton* Button, TCustomDrawState State, bool& DefaultDraw),
         "procedure(Sender: TToolBar; Button: TToolButton; State: TCustomDrawState; var DefaultDraw: Boolean) of "
         "object");
QW_EVENT(TTBAdvancedCustomDrawBtnEvent,
         void(TToolBar* Sender, TToolButton* Button, TCustomDrawState State, TControlDrawStage Stage,
              TTBCustomDrawFlags& Flags, bool& DefaultDraw),
         "procedure(Sender: TToolBar; Button: TToolButton; State: TCustomDrawState; Stage: TCustomDrawStage; var "
         "Flags: TTBCustomDrawFlags; var DefaultDraw: Boolean) of object");

QW_ENUM(TEdgeBorder, ebLeft, ebTop, ebRight, ebBottom)
QW_SET(TEdgeBorders, TEdgeBorder)

/// A row (or rows) of tool buttons.
class TToolBar : public TCustomControl {
  QW_CLASS(TToolBar, TCustomControl)
public:
  explicit TToolBar(TComponent* AOwner);
  ~TToolBar() override;

  Integer ButtonCount() const { return Integer(FButtons.size()); }
  TToolButton* Buttons(Integer Index) const;
  Integer ButtonWidth() const { return FButtonWidth; }
  void SetButtonWidth(Integer Value);
  Integer ButtonHeight() const { return FButtonHeight; }
  void SetButtonHeight(Integer Value);
  TCustomImageList* Images() const { return FImages; }
  void SetImages(TCustomImageList* Value);
  TCustomImageList* DisabledImages() const { return FDisabledImages; }
  void SetDisabledImages(TCustomImageList* Value);
  TCustomImageList* HotImages() const { return FHotImages; }
  void SetHotImages(TCustomImageList* Value);
  bool Flat() const { return FFlat; }
  void SetFlat(bool Value);
  bool ShowCaptions() const { return FShowCaptions; }
  void SetShowCaptions(bool Value);
  bool List() const { return FList; }
  void SetList(bool Value);
  bool Wrapable() const { return FWrapable; }
  void SetWrapable(bool Value);
  Integer Indent() const { return FIndent; }
  void SetIndent(Integer Value);
  TEdgeBorders EdgeBorders() const { return FEdgeBorders; }
  void SetEdgeBorders(TEdgeBorders Value);
  /// Places the buttons in their order, wrapping when Wrapable.
  void ArrangeButtons();
  /// Rearranges the buttons for a new width (WM_SIZE does it once there is a window).
  void SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) override;
  void Paint() override;
  void AdjustClientRect(TRect& Rect) override;

  /// Clicks a button as the user does (its check state, its menu, then its click).
  virtual void ClickButton(TToolButton* Button);
  /// Drops down a button's menu (its drop-down menu, or its menu item's items) below it;
  /// true when there was one.
  virtual bool CheckMenuDropdown(TToolButton* Button);
  /// Whether a button may be inserted at, or deleted from, Index while the bar is customized.
  virtual bool DoQueryInsert(Integer Index);
  virtual bool DoQueryDelete(Integer Index);
  /// The size of the tool buttons (grown to fit their captions when ShowCaptions).
  TSize ButtonExtent();
  /// The number of rows the buttons take.
  Integer RowCount();
  /// Where the bar's customized state is saved: a settings key and the value under it.
  const AnsiString& CustomizeKeyName() const { return FCustomizeKeyName; }
  void SetCustomizeKeyName(const AnsiString& Value) { FCustomizeKeyName = Value; }
  const AnsiString& CustomizeValueName() const { return FCustomizeValueName; }
  void SetCustomizeValueName(const AnsiString& Value) { FCustomizeValueName = Value; }

  TTBCustomizeQueryEvent OnCustomizeCanInsert;
  TTBCustomizeQueryEvent OnCustomizeCanDelete;
  TTBCustomDrawEvent OnCustomDraw;
  TTBAdvancedCustomDrawEvent OnAdvancedCustomDraw;
  TTBCustomDrawBtnEvent OnCustomDrawButton;
  TTBAdvancedCustomDrawBtnEvent OnAdvancedCustomDrawButton;

  TTBDrawingStyle DrawingStyle() const { return FDrawingStyle; }
  void SetDrawingStyle(TTBDrawingStyle Value);
  TColor GradientStartColor() const { return FGradientStartColor; }
  void SetGradientStartColor(TColor Value);
  TColor GradientEndColor() const { return FGradientEndColor; }
  void SetGradientEndColor(TColor Value);
  /// The button whose menu is dropped down, or nil.
  TToolButton* MenuButton() const { return FMenuButton; }

  /// Whether painting Target at Stage runs a custom-draw event.
  virtual bool IsCustomDrawn(TCustomDrawTarget Target, TControlDrawStage Stage);
  /// Run the custom-draw events; false when they drew it themselves (no default drawing).
  virtual bool CustomDraw(const TRect& ARect, TControlDrawStage Stage);
  virtual bool CustomDrawButton(TToolButton* Button, TCustomDrawState State, TControlDrawStage Stage,
                                TTBCustomDrawFlags& Flags);
  /// Fills ARect with the bar's gradient; true when it drew.
  virtual bool GradientDrawToolBar(const TRect& ARect);
  /// Draws a hot or pressed button's face as a gradient; true when it drew.
  virtual bool GradientDrawButton(TToolButton* Button, TCustomDrawState State, TTBCustomDrawFlags& Flags);
  /// Drops a button's menu down with the button pressed until it closes: InitMenu, the menu,
  /// then CancelMenu. True when the button had a menu.
  virtual bool TrackMenu(TToolButton* Button);
  virtual void InitMenu(TToolButton* Button);
  virtual void CancelMenu();

protected:
  friend class TToolButton;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void InsertButton(TToolButton* Button);
  void RemoveButton(TToolButton* Button);
  void Loaded() override;
  void WMSize(TMessage& Message);
  void ImagesChanged(TObject* Sender);
  bool CanAutoSize(Integer& NewWidth, Integer& NewHeight) override;

private:
  std::vector<TToolButton*> FButtons;
  Integer FButtonWidth = 23, FButtonHeight = 22, FIndent = 0;
  TCustomImageList* FImages = nullptr;
  TCustomImageList* FDisabledImages = nullptr;
  TCustomImageList* FHotImages = nullptr;
  std::unique_ptr<TChangeLink> FImageLink;
  bool FFlat = false, FShowCaptions = false, FList = false, FWrapable = true;
  bool FArranging = false;
  TEdgeBorders FEdgeBorders{ebTop};
  TTBDrawingStyle FDrawingStyle = tbdsNormal;
  TColor FGradientStartColor = clWindow, FGradientEndColor = clBtnFace;
  TToolButton* FMenuButton = nullptr;
  AnsiString FCustomizeKeyName = "Software\\Quillwork\\Toolbar", FCustomizeValueName = "Settings";
};

// ---- Rich edits

QW_ENUM(TConsistentAttribute, caBold, caColor, caFace, caItalic, caSize, caStrikeOut, caUnderline, caProtected)
QW_SET(TConsistentAttributes, TConsistentAttribute)
QW_ENUM(TAttributeType, atSelected, atDefaultText)
QW_ENUM(TNumberingStyle, nsNone, nsBullet)
QW_ENUM(TSearchType, stWholeWord, stMatchCase)
QW_SET(TSearchTypes, TSearchType)

class TCustomRichEdit;

/// Character formatting: the colour, face, size and style of a run of text.
struct TCharFormat {
  TColor Color = clWindowText;
  AnsiString Name = "Tahoma";
  Integer Size = 8;
  TFontStyles Style;
  TFontCharset Charset = 1;  // DEFAULT_CHARSET
  TFontPitch Pitch = fpDefault;
  /// Protected text is not changed by typing or editing unless OnProtectChange allows it.
  bool Protected = false;
  bool operator==(const TCharFormat&) const = default;
};

/// The formatting of a rich edit's selection or of its default text.
class TTextAttributes : public TPersistent {
  QW_CLASS(TTextAttributes, TPersistent)
public:
  TTextAttributes(TCustomRichEdit* AOwner, TAttributeType AType)
      : FOwner(AOwner, "The rich edit of these attributes has been freed"), FType(AType) {}
  void Assign(TPersistent* Source) override;
  /// The rich edit has been freed (attributes a script made for it): they refuse from then on.
  void OwnerFreed() { FOwner.Release(); }

  TColor Color() const;
  void SetColor(TColor Value);
  AnsiString Name() const;
  void SetName(const AnsiString& Value);
  Integer Size() const;
  void SetSize(Integer Value);
  Integer Height() const;
  void SetHeight(Integer Value);
  TFontStyles Style() const;
  void SetStyle(TFontStyles Value);
  TFontCharset Charset() const;
  void SetCharset(TFontCharset Value);
  TFontPitch Pitch() const;
  void SetPitch(TFontPitch Value);
  bool Protected() const;
  void SetProtected(bool Value);
  /// Which attributes are the same throughout the selection.
  TConsistentAttributes ConsistentAttributes() const;

private:
  TCharFormat Get() const;
  void Set(const std::function<void(TCharFormat&)>& Change);
  TOwnerRef<TCustomRichEdit> FOwner;
  TAttributeType FType;
};

/// Paragraph formatting: alignment, indents and numbering (whole-text here).
class TParaAttributes : public TPersistent {
  QW_CLASS(TParaAttributes, TPersistent)
public:
  explicit TParaAttributes(TCustomRichEdit* AOwner)
      : FOwner(AOwner, "The rich edit of these attributes has been freed") {}
  void Assign(TPersistent* Source) override;
  /// The rich edit has been freed (attributes a script made for it): they refuse from then on.
  void OwnerFreed() { FOwner.Release(); }
  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment Value);
  Integer FirstIndent() const { return FFirstIndent; }
  void SetFirstIndent(Integer Value);
  Integer LeftIndent() const { return FLeftIndent; }
  void SetLeftIndent(Integer Value);
  Integer RightIndent() const { return FRightIndent; }
  void SetRightIndent(Integer Value);
  TNumberingStyle Numbering() const { return FNumbering; }
  void SetNumbering(TNumberingStyle Value);
  /// The paragraph's tab stops (at most 32), in points from the left margin.
  Integer TabCount() const { return Integer(FTabs.size()); }
  void SetTabCount(Integer Value);
  Integer Tab(Integer Index) const;
  void SetTab(Integer Index, Integer Value);

private:
  friend class TCustomRichEdit;
  void Changed();
  std::vector<Integer> FTabs;
  TOwnerRef<TCustomRichEdit> FOwner;
  TAlignment FAlignment = taLeftJustify;
  Integer FFirstIndent = 0, FLeftIndent = 0, FRightIndent = 0;
  TNumberingStyle FNumbering = nsNone;
};

QW_EVENT(TRichEditResizeEvent, void(TObject* Sender, TRect Rect), "procedure(Sender: TObject; Rect: TRect) of object");
QW_EVENT(TRichEditProtectChange, void(TObject* Sender, Integer StartPos, Integer EndPos, bool& AllowChange),
         "procedure(Sender: TObject; StartPos, EndPos: Integer; var AllowChange: Boolean) of object");

/// A memo with character formatting per run of text, read and written as plain text or as
/// rich text (the basic attributes: colour, face, size, bold, italic, underline, strike-out).
class TCustomRichEdit : public TCustomMemo {
  QW_CLASS(TCustomRichEdit, TCustomMemo)
public:
  explicit TCustomRichEdit(TComponent* AOwner);
  ~TCustomRichEdit() override;

  bool PlainText() const { return FPlainText; }
  void SetPlainText(bool Value) { FPlainText = Value; }
  bool HideScrollBars() const { return FHideScrollBars; }
  void SetHideScrollBars(bool Value) { FHideScrollBars = Value; }
  TTextAttributes* DefAttributes() const { return FDefAttributes.get(); }
  void SetDefAttributes(TTextAttributes* Value) { FDefAttributes->Assign(Value); }
  TTextAttributes* SelAttributes() const { return FSelAttributes.get(); }
  void SetSelAttributes(TTextAttributes* Value) { FSelAttributes->Assign(Value); }
  TParaAttributes* Paragraph() const { return FParagraph.get(); }
  /// The position of SearchStr in the text from StartPos over Length characters, or -1.
  Integer FindText(const AnsiString& SearchStr, Integer StartPos, Integer Length, TSearchTypes Options);
  /// The formatting of character Pos.
  TCharFormat FormatAt(Integer Pos) const;
  /// The text as rich text, and back.
  AnsiString RichText() const;
  void SetRichText(std::string_view Rtf);
  void LoadFromStream(TStream* Stream);
  void SaveToStream(TStream* Stream);
  /// Prints the text, formatted as shown, on the current printer as the job Caption, without a
  /// dialog (through the printing layer's hook; EInvalidOperation when there is none).
  virtual void Print(const AnsiString& Caption);

  /// A piece of the text in one formatting (line breaks are '\n').
  struct TFormattedRun {
    std::u32string Text;
    TCharFormat Format;
  };
  /// The whole text, piece after piece.
  std::vector<TFormattedRun> FormattedText() const;

  TNotifyEvent OnSelectionChange;
  /// Asked before an edit changes protected text ([StartPos, EndPos)); refused unless allowed.
  TRichEditProtectChange OnProtectChange;
  TRichEditResizeEvent OnResizeRequest;

  void Change() override;
  /// Tells OnSelectionChange that the selection moved.
  virtual void SelectionChange();
  /// Tells OnResizeRequest the size the text would need.
  virtual void RequestSize(const TRect& Rect);
  /// The part of a printed page the text takes, in points from the page's top left corner; empty:
  /// the page inside the print margins.
  const TRect& PageRect() const { return FPageRect; }
  void SetPageRect(const TRect& Value) { FPageRect = Value; }

protected:
  friend class TTextAttributes;
  friend class TParaAttributes;
  void CMFontChanged(TMessage& Message);
  /// A rich edit counts a line break as one character.
  Integer LineBreakLength() const override { return 1; }
  /// Tells of selection changes that handling a message made, and keeps protected text unless
  /// OnProtectChange allows the edit.
  void WndProc(TMessage& Message) override;
  /// Whether the edit a message would make touches protected text that OnProtectChange keeps.
  bool ProtectionRefuses(const TMessage& Message);
  void Paint(HDC DC) override;
  std::vector<TTextRow> LayoutText(HDC DC, const std::u32string& Shown, Integer Width) override;
  Integer RowHeight() override;
  /// Keeps the runs in step with an edit of the text.
  void SyncRuns();
  /// Applies a change to the formatting of [Start, End).
  void Format(Integer Start, Integer End, const std::function<void(TCharFormat&)>& Change);
  /// The formatting typing would give now: the pending one, else that of the character before
  /// the caret.
  TCharFormat InsertionFormat() const;
  /// The formatting the selection shows: its first character's, or the insertion formatting.
  TCharFormat InsertionFormatForSelection() const;
  /// The formatting of character Pos as the runs have it now (not brought up to date).
  TCharFormat RunFormatAt(Integer Pos) const;
  /// A font for a formatting, kept for reuse.
  TFont* FontFor(const TCharFormat& Format);
  /// Replaces the text and its formatting in one step.
  void SetFormattedText(const std::u32string& Text, std::vector<TCharFormat> Formats);

private:
  struct TRun {
    Integer Length;
    TCharFormat Format;
  };
  std::vector<TRun> FRuns;  // cover the text in order
  TCharFormat FDefault;
  std::optional<TCharFormat> FPending;  // set with no selection: what typing gives next
  std::vector<std::pair<TCharFormat, std::unique_ptr<TFont>>> FFonts;
  std::unique_ptr<TTextAttributes> FDefAttributes, FSelAttributes;
  std::unique_ptr<TParaAttributes> FParagraph;
  bool FPlainText = false, FHideScrollBars = true, FSyncing = false;
  TRect FPageRect;
  std::u32string FLastText;
  Integer FLastCaret = 0;
};

class TRichEdit : public TCustomRichEdit {
  QW_CLASS(TRichEdit, TCustomRichEdit)
public:
  explicit TRichEdit(TComponent* AOwner) : TCustomRichEdit(AOwner) {}
};

// ---- Header controls

QW_ENUM(THeaderSectionStyle, hsText, hsOwnerDraw)

class TCustomHeaderControl;

/// A section of a header control.
class THeaderSection : public TCollectionItem {
  QW_CLASS(THeaderSection, TCollectionItem)
public:
  explicit THeaderSection(TCollection* Collection);
  void Assign(TPersistent* Source) override;
  const AnsiString& Text() const { return FText; }
  void SetText(const AnsiString& Value);
  Integer Width() const { return FWidth; }
  void SetWidth(Integer Value);
  Integer MinWidth() const { return FMinWidth; }
  void SetMinWidth(Integer Value) { FMinWidth = Value; }
  Integer MaxWidth() const { return FMaxWidth; }
  void SetMaxWidth(Integer Value) { FMaxWidth = Value; }
  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment Value);
  bool AllowClick() const { return FAllowClick; }
  void SetAllowClick(bool Value) { FAllowClick = Value; }
  THeaderSectionStyle Style() const { return FStyle; }
  void SetStyle(THeaderSectionStyle Value);
  TImageIndex ImageIndex() const { return FImageIndex; }
  void SetImageIndex(TImageIndex Value);
  /// The left edge of the section in its header.
  Integer Left() const;
  Integer Right() const { return Left() + FWidth; }

protected:
  AnsiString GetDisplayName() override;

private:
  AnsiString FText;
  Integer FWidth = 50, FMinWidth = 0, FMaxWidth = 10000;
  TAlignment FAlignment = taLeftJustify;
  bool FAllowClick = true;
  THeaderSectionStyle FStyle = hsText;
  TImageIndex FImageIndex = -1;
};

class THeaderSections : public TCollection {
  QW_CLASS(THeaderSections, TCollection)
public:
  explicit THeaderSections(TCustomHeaderControl* AOwner);
  THeaderSection* Add() { return Insert(Count()); }
  /// A new item at Index; refused once the owner has been freed.
  THeaderSection* Insert(Integer Index) {
    FOwner.Needed();
    return static_cast<THeaderSection*>(TCollection::Insert(Index));
  }
  THeaderSection* Items(Integer Index) const { return static_cast<THeaderSection*>(TCollection::Items(Index)); }
  /// The header control has been freed (sections a script made for it): they refuse from then on.
  void OwnerFreed() { FOwner.Release(); }

protected:
  TPersistent* GetOwner() override;
  void Update(TCollectionItem* Item) override;

private:
  TOwnerRef<TCustomHeaderControl> FOwner;
};

QW_ENUM(TSectionTrackState, tsTrackBegin, tsTrackMove, tsTrackEnd)
QW_EVENT(TSectionNotifyEvent, void(TCustomHeaderControl* HeaderControl, THeaderSection* Section),
         "procedure(HeaderControl: THeaderControl; Section: THeaderSection) of object");
QW_EVENT(TSectionTrackEvent,
         void(TCustomHeaderControl* HeaderControl, THeaderSection* Section, Integer Width, TSectionTrackState State),
         "procedure(HeaderControl: THeaderControl; Section: THeaderSection; Width: Integer; State: TSectionTrackState) "
         "of object");
QW_EVENT(TSectionDragEvent,
         void(TObject* Sender, THeaderSection* FromSection, THeaderSection* ToSection, bool& AllowDrag),
         "procedure(Sender: TObject; FromSection, ToSection: THeaderSection; var AllowDrag: Boolean) of object");
QW_EVENT(
    TDrawSectionEvent, void(TCustomHeaderControl* HeaderControl, THeaderSection* Section, TRect Rect, bool Pressed),
    "procedure(HeaderControl: THeaderControl; Section: THeaderSection; const Rect: TRect; Pressed: Boolean) of object");

/// Column headers that can be clicked and resized by their dividers.
class TCustomHeaderControl : public TCustomControl {
  QW_CLASS(TCustomHeaderControl, TCustomControl)
public:
  explicit TCustomHeaderControl(TComponent* AOwner);
  ~TCustomHeaderControl() override;
  THeaderSections* Sections() const { return FSections.get(); }
  void SetSections(THeaderSections* Value) { FSections->Assign(Value); }
  TCustomImageList* Images() const { return FImages; }
  void SetImages(TCustomImageList* Value);
  bool HotTrack() const { return FHotTrack; }
  void SetHotTrack(bool Value) { FHotTrack = Value; }
  bool DragReorder() const { return FDragReorder; }
  void SetDragReorder(bool Value) { FDragReorder = Value; }
  void Paint() override;

  /// A new section at the end of Sections.
  virtual THeaderSection* CreateSection();
  /// A new, empty collection of sections for this header.
  virtual THeaderSections* CreateSections();
  virtual void DrawSection(THeaderSection* Section, const TRect& Rect, bool Pressed);
  virtual void SectionClick(THeaderSection* Section);
  virtual void SectionDrag(THeaderSection* FromSection, THeaderSection* ToSection, bool& AllowDrag);
  virtual void SectionEndDrag();
  virtual void SectionResize(THeaderSection* Section);
  virtual void SectionTrack(THeaderSection* Section, Integer Width, TSectionTrackState State);

  TSectionNotifyEvent OnSectionClick;
  TSectionNotifyEvent OnSectionResize;
  TSectionTrackEvent OnSectionTrack;
  TDrawSectionEvent OnDrawSection;
  TSectionDragEvent OnSectionDrag;
  TNotifyEvent OnSectionEndDrag;

protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  /// The section whose divider is under X, or -1.
  Integer DividerAt(Integer X);
  /// The section under X, or -1.
  Integer SectionAt(Integer X);
  void WMSetCursor(TMessage& Message);

private:
  std::unique_ptr<THeaderSections> FSections;
  TCustomImageList* FImages = nullptr;
  bool FHotTrack = false, FDragReorder = false;
  Integer FTracking = -1, FTrackStart = 0, FTrackWidth = 0, FPressed = -1;
};

class THeaderControl : public TCustomHeaderControl {
  QW_CLASS(THeaderControl, TCustomHeaderControl)
public:
  using TCustomHeaderControl::TCustomHeaderControl;
};

}  // namespace qw
