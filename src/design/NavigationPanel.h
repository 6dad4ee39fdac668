// The navigation panel: the connectivity of one design object of the focused project, shown
// around it in four lists (parent and child instances, parent and child nets) beside a tree of
// the project's documents; the user jumps to related objects, and the host hears of it. Its logic
// is a view-model (TNavigationModel) over the browser manager, which the panel's form binds to
// its tree lists; the panel lives in a borderless pop-up window (TNavigationPopup) that the text
// editor shows at a point while Ctrl is held.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "design/BrowserManager.h"
#include "design/BrowserReport.h"
#include "host-contract/ClientServerInterface.h"
#include "runtime/FlyingRectangles.h"
#include "design/RT_NavigationPanel.idl.h"
#include "ui/Forms.h"
#include "ui/ValueSets.h"

namespace qw {

class TdxTreeList;
class TdxTreeListColumn;
class TdxTreeListNode;

using RT_NavigationPanel::INavigationNotification;

inline constexpr Integer cObjectNavigated = 150;
inline constexpr Integer cObjectCrossprobed = 180;

/// What the panel tells the host when the user navigates to a design object.
class TNavigationNotification : public TViewNotification, public INavigationNotification {
  QW_CLASS(TNavigationNotification, TViewNotification)
  QW_INTERFACES(TViewNotification, INavigationNotification)
public:
  TNavigationNotification(Integer ACode, RT_Workspace::IDMObject* AObject,
                          RT_Workspace::THighlightMethodSet AHighlightMethods);
  HRESULT GetCode(Integer* Result) override { return CodeOf(Result); }
  HRESULT GetDocumentPath(WideString* Result) override;
  HRESULT GetObject(RT_Workspace::IDMObject** Result) override;
  HRESULT GetHighlightMethods(RT_Workspace::THighlightMethodSet* Result) override;

protected:
  /// A document's full path, else the path of the document that holds the object.
  virtual WideString DocumentPath();
  ComPtr<RT_Workspace::IDMObject> FObject;
  RT_Workspace::THighlightMethodSet FHighlightMethods;
};

/// Asks the host to cross-probe the object on the document at a path.
class TCrossProbeNotification : public TNavigationNotification {
  QW_CLASS(TCrossProbeNotification, TNavigationNotification)
public:
  TCrossProbeNotification(Integer ACode, RT_Workspace::IDMObject* AObject,
                          RT_Workspace::THighlightMethodSet AHighlightMethods, const WideString& ADocumentPath);

protected:
  WideString DocumentPath() override { return FDocumentPath; }

private:
  WideString FDocumentPath;
};

/// The five lists of the panel.
enum TNavigationList { nlParentInstances, nlParentNets, nlChildInstances, nlChildNets, nlDocuments };
inline constexpr std::array<TNavigationList, 4> cRelatedLists{nlParentInstances, nlParentNets, nlChildInstances,
                                                              nlChildNets};

/// A node of a list: the browsed object it shows and how.
struct TNavigationNode {
  TBrowsedObject* Object = nullptr;
  /// Set on the document tree's nodes, whose browsed objects the node owns.
  std::unique_ptr<TBrowsedObject> OwnedObject;
  WideString Text;
  Integer ImageIndex = -1;
  Integer SelectedIndex = -1;
  bool Expanded = false;
  bool Selected = false;
  std::vector<TNavigationNode> Children;
};

struct TNavigationListModel {
  /// The caption of the list's (first) column.
  WideString Caption;
  /// The column's width, which the form keeps up to date for the report.
  Integer ColumnWidth = 0;
  std::vector<TNavigationNode> Nodes;
  TNavigationNode* Focused = nullptr;
  /// The list shows only when it has a node; the document tree is hidden.
  bool Visible = false;
};

/// How a list cell is drawn.
struct TNavigationCellStyle {
  TColor Background;
  TColor FontColor;
  bool Underline = false;
  bool Italic = false;
};

/// The list's rectangles in the panel's layout for a client of Width x Height, and the header.
struct TNavigationLayout {
  std::array<TRect, 4> Lists;
  TRect Label;
  TRect Image;
};
TNavigationLayout NavigationLayout(Integer AWidth, Integer AHeight, Integer ALabelWidth);

/// The panel's logic, without its controls.
class TNavigationModel {
public:
  explicit TNavigationModel(RT_Workspace::IProject* AProject);

  /// Browses the object and rebuilds the header, captions and lists.
  void BrowseObject(RT_Workspace::IDMObject* AObject);

  TBrowserManager& Manager() { return FManager; }
  ComPtr<RT_Workspace::IProject> GetProject() const { return FManager.GetProject(); }
  TNavigationListModel& List(TNavigationList AList) { return FLists[AList]; }
  const WideString& HeaderText() const { return FHeaderText; }
  Integer HeaderImage() const { return FHeaderImage; }
  const TNavigationNode* HotNode() const { return FHotNode; }
  TNavigationNode* PressedNode() const { return FPressedNode; }

  /// Tells the host of the object: highlighted with Zoom and Select, and Graph unless Shift is
  /// held; with Alt also cross-probed on the focused highlighted document, which comes to front.
  /// Then OnNavigated runs.
  void NavigateTo(RT_Workspace::IDMObject* AObject, TShiftState AShift);
  /// A press on a node (nil: beside every node); a left press on its text navigates.
  void MouseDown(TNavigationList AList, TNavigationNode* ANode, bool AOverText, bool ALeftButton, TShiftState AShift);
  /// The node under the pointer when it is over the node's text; answers whether the pointer is
  /// the hand.
  bool HotTrack(TNavigationNode* ANode, bool AOverText);
  /// Shows the hot node's hint in the host's status bar, or clears it.
  void MouseMove();
  /// Keys released on a list; answers the list that keeps or takes the focus.
  TNavigationList KeyUp(TNavigationList AList, Word AKey, TShiftState AShift, bool ASearching);
  /// A double click tells the host of the focused node's object (highlighted with Zoom, Select and
  /// Graph) and answers whether it did, for the form to play the animation.
  bool DoubleClick(TNavigationList AList);
  /// The first node of the list, in tree order, whose browsed object wraps AObject.
  const TNavigationNode* FindNode(TNavigationList AList, RT_Workspace::IDMObject* AObject);
  TNavigationCellStyle CellStyle(TNavigationList AList, const TNavigationNode& ANode, TColor ABackground,
                                 TColor AFontColor, TShiftState AShift);

  // The commands.
  void AddCrossReferences(RT_Workspace::IDocument* ADocument);
  void RemoveCrossReferences(RT_Workspace::IDocument* ADocument);
  void AddCrossRefCurrent();
  void AddCrossRefAll();
  void RemoveCrossRefCurrent();
  void RemoveCrossRefAll();
  /// The list last pressed with the mouse as report data (its column, all leaves), nothing when
  /// no list was pressed.
  bool ReportTree(TReportTree& ATree, WideString& ATitle);
  /// Exports the pressed list to the host's report generator.
  void Report();

  /// Runs after each navigation, with the sender the host of the panel gave.
  std::function<void()> OnNavigated;

private:
  void RebuildLists();
  /// Adds the document and its child documents; AAbove: the documents it lies below.
  void AddDocument(RT_Workspace::IDocument* ADocument, std::vector<TNavigationNode>& AInto, TBrowsedObject* ABrowsed,
                   std::vector<RT_Workspace::IDocument*>& AAbove);
  void ForgetNodes();

  TBrowserManager FManager;
  std::array<TNavigationListModel, 5> FLists;
  WideString FHeaderText;
  Integer FHeaderImage = -1;
  TNavigationNode* FHotNode = nullptr;
  TNavigationNode* FPressedNode = nullptr;
  Integer FPressedList = -1;
};

/// The panel's form: the browsed object's image and text in the middle, the four lists around
/// it, and the hidden document tree; the tree lists show the model, and their mouse and keys
/// drive it.
class TNavigationInfoForm : public TForm {
  QW_CLASS(TNavigationInfoForm, TForm)
public:
  TNavigationInfoForm(TComponent* AOwner, RT_Workspace::IProject* AProject);
  ~TNavigationInfoForm() override;

  /// Browses the object and shows the result.
  void BrowseObject(RT_Workspace::IDMObject* AObject);
  ComPtr<RT_Workspace::IProject> GetProject() const { return FModel.GetProject(); }
  TNavigationModel& Model() { return FModel; }
  TdxTreeList* List(TNavigationList AList) const { return FLists[AList]; }
  /// The row that shows a node of the model's list, nil when none does.
  TdxTreeListNode* RowOf(TNavigationList AList, const TNavigationNode* ANode) const;
  /// Whether a point of a list's client area lies on the text of the node it hits.
  bool OverText(TNavigationList AList, TPoint P) const;

  TImage* Image_BrowsedObject = nullptr;
  TLabel* Label_BrowsedObject = nullptr;
  TdxTreeList* List_ParentInstances = nullptr;
  TdxTreeList* List_ParentNets = nullptr;
  TdxTreeList* List_ChildInstances = nullptr;
  TdxTreeList* List_ChildNets = nullptr;
  TdxTreeList* Tree_Documents = nullptr;
  TdxTreeListColumn* TreeListColumn_ParentInstance = nullptr;
  TdxTreeListColumn* TreeListColumn_ParentNet = nullptr;
  TdxTreeListColumn* TreeListColumn_ChildInstance = nullptr;
  TdxTreeListColumn* TreeListColumn_ChildNet = nullptr;
  TdxTreeListColumn* Tree_DocumentsColumn1 = nullptr;
  TdxTreeListColumn* Tree_DocumentsColumn2 = nullptr;

  // The commands.
  void CustomItem_AddCrossRef_CurrentClick(TObject* Sender);
  void CustomItem_AddCrossRef_AllClick(TObject* Sender);
  void CustomItem_RemoveCrossRef_CurrentClick(TObject* Sender);
  void CustomItem_RemoveCrossRef_AllClick(TObject* Sender);
  void CustomItem_reportClick(TObject* Sender);

  /// Waits between the frames of the double click's animation (the default when empty).
  TFlyingFrameWait FlyingFrameWait;

  // The lists' events.
  void ListDblClick(TObject* Sender);
  void List_KeyUp(TObject* Sender, Word& Key, TShiftState Shift);
  void List_MouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
  void List_MouseMove(TObject* Sender, TShiftState Shift, Integer X, Integer Y);
  void List_GetCellStyle(TObject* Sender, TdxTreeListNode* Node, TdxTreeListColumn* Column, TFont* AFont,
                         TColor& AColor, bool Selected);

protected:
  void Resize() override;
  /// The left button released on the panel's own surface, or a double click on it, closes the
  /// pop-up that hosts it.
  void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void DblClick() override;

private:
  TdxTreeList* MakeList(TdxTreeListColumn*& AColumn, const char* AName);
  TNavigationList ListOf(TObject* Sender) const;
  TNavigationNode* NodeOf(TdxTreeListNode* ARow) const;
  /// Tells the model which node the list has focused.
  void TakeFocus(TNavigationList AList);
  void ShowHeader();
  void ShowLists();
  void FillList(TNavigationList AList);
  void PlaceControls();
  void PlayAnimation(TNavigationList AList);
  void ClosePopup();

  TNavigationModel FModel;
  std::array<TdxTreeList*, 5> FLists{};
};

/// The borderless window that hosts the panel's form: a one-pixel black frame that cannot be
/// sized from its left or top edges.
class TNavigationPopup : public TForm {
  QW_CLASS(TNavigationPopup, TForm)
public:
  TNavigationPopup(TComponent* AOwner, RT_Workspace::IProject* AProject);
  TNavigationInfoForm* Form() const { return FForm; }
  TNavigationModel& Model() { return FForm->Model(); }
  /// Places the pop-up at a point of the control's client area, inside the work area.
  void PlaceAt(TControl* AControl, Integer X, Integer Y);

  void WMNCCalcSize(TMessage& Message);
  void WMNCPaint(TMessage& Message);
  void WMNCHitTest(TMessage& Message);

private:
  TNavigationInfoForm* FForm = nullptr;
};

/// The pop-up that shows the panel, nil when none is open.
TNavigationPopup* NavigationPopup();
/// With an object: browses it in the open pop-up, or opens one for the workspace's focused
/// project at (X, Y) of the control, with AOnNavigated to run after each navigation. With none:
/// closes the pop-up. Pending messages are processed before it returns; a call made while they
/// are does nothing. A closed pop-up is freed once its messages are handled, so the handler may
/// close it from inside the panel's own events.
void ShowNavigationPopup(TControl* AControl, Integer X, Integer Y, RT_Workspace::IDMObject* AObject,
                         std::function<void()> AOnNavigated);

}  // namespace qw
