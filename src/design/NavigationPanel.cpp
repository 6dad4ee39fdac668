// The navigation panel's logic, its notifications and its pop-up window.
#include "design/NavigationPanel.h"
#include "design/Startup.h"

#include <algorithm>

#include "base/Paths.h"
#include "base/Published.h"
#include "base/SafeCall.h"
#include "base/ScopeExit.h"
#include "base/Strings.h"
#include "platform/Gdi.h"
#include "platform/Window.h"
#include "design/DesignData.h"
#include "design/SchProcs.h"
#include "host-contract/Workspace.h"
#include "runtime/Colors.h"
#include "runtime/StatusBar.h"

namespace qw {

using namespace RT_Workspace;
using RT_ClientServerInterface::IHighlightedDocument;
using RT_Sch::ISch_BasicContainer;
using RT_Sch::ISch_Document;
using RT_Sch::ISch_Port;
using RT_Sch::ISch_ServerInterface;
using RT_Sch::ISch_SheetEntry;

// Shows one browsed design object as five node lists and turns mouse and key input on them into
// notifications broadcast to the host. BrowseObject lets the browser manager find the related
// objects, then copies captions and nodes into FLists; related nodes borrow the manager's browsed
// objects, while document nodes own theirs. The hot, pressed and focused nodes are raw pointers
// into those vectors, so each browse drops them first or resets them during the rebuild. Cross
// references are written port by port on open schematic sheets. One global pop-up hosts the form,
// and ShowNavigationPopup creates, moves or releases it.
QW_CLASS_IMPL(TNavigationNotification, "RT_NavigationPanel")
QW_CLASS_IMPL(TCrossProbeNotification, "RT_NavigationPanel")
QW_PUBLISHED(TNavigationPopup, "RT_NavigationPanel", Message(WM_NCCALCSIZE, &TNavigationPopup::WMNCCalcSize),
             Message(WM_NCPAINT, &TNavigationPopup::WMNCPaint), Message(WM_NCHITTEST, &TNavigationPopup::WMNCHitTest))

// -- Notifications ---------------------------------------------------------------------------------

TNavigationNotification::TNavigationNotification(Integer ACode, IDMObject* AObject,
                                                 THighlightMethodSet AHighlightMethods)
    : TViewNotification(ACode), FObject(AObject), FHighlightMethods(AHighlightMethods) {}

// A notification without an object answers an empty path.
WideString TNavigationNotification::DocumentPath() {
  if (!FObject) return {};
  if (ComPtr<IDocument> Document; Supports(FObject, Document)) return OleCheck(&IDocument::DM_FullPath, Document);
  return OleCheck(&IDMObject::DM_OwnerDocumentFullPath, FObject);
}

HRESULT TNavigationNotification::GetDocumentPath(WideString* Result) {
  // DocumentPath is virtual, so a cross-probe answers its stored path through this same entry.
  return SafeCall([&] { *Result = DocumentPath(); });
}

HRESULT TNavigationNotification::GetObject(IDMObject** Result) {
  // The temporary pointer takes a reference of its own and Detach hands it to the caller, who must
  // release it; FObject keeps its reference.
  return SafeCall([&] { *Result = ComPtr<IDMObject>(FObject).Detach(); });
}

HRESULT TNavigationNotification::GetHighlightMethods(THighlightMethodSet* Result) {
  return SafeCall([&] { *Result = FHighlightMethods; });
}

TCrossProbeNotification::TCrossProbeNotification(Integer ACode, IDMObject* AObject,
                                                 THighlightMethodSet AHighlightMethods, const WideString& ADocumentPath)
    : TNavigationNotification(ACode, AObject, AHighlightMethods), FDocumentPath(ADocumentPath) {}

namespace {

void Broadcast(IClient* AClient, TNavigationNotification* ANotification) {
  // Callers pass a freshly created notification. N holds it for the broadcast and releases it on
  // return or on an exception, so callers must not use the pointer afterwards.
  ComPtr<INavigationNotification> N(ANotification);
  OleCheck(&IClient::BroadcastNotification, AClient, static_cast<INotification*>(N.Get()));
}

/// The host's open document for the path when it is a schematic sheet; nil otherwise.
ComPtr<IServerDocument> OpenSchematic(const WideString& APath) {
  ComPtr<IClient> C = Client();
  if (!C) return {};
  ComPtr<IServerDocument> Doc = OleCheck(&IClient::GetDocumentByPath, C, APath);
  // Only the kind decides, ignoring case; the file's extension plays no part.
  if (!Doc || !WideSameText(OleCheck(&IServerDocument::GetKind, Doc), u"SCH")) return {};
  return Doc;
}

template <class I>
ComPtr<I> SchObjectOf(IDMObject* AObject) {
  ComPtr<I> Result;
  // The handle comes as an untyped pointer and is used as an interface pointer, which is then
  // asked for I. A null handle or an object of another type leaves the result nil, which callers
  // use as a type test.
  if (void* Handle = OleCheck(&IDMObject::DM_SCHObjectHandle, AObject))
    Supports(static_cast<IInterface*>(Handle), Result);
  return Result;
}

// The nil test comes first, so callers can pass a link that may be absent.
bool ValidForNavigation(IDMObject* AObject) { return AObject && OleCheck(&IDMObject::DM_ValidForNavigation, AObject); }

// Visits a parent before its children, in display order; FindNode and the choice of the focused
// document rely on this for their first match. F may change a node but must not add or remove
// nodes in a vector being walked.
void ForEachNode(std::vector<TNavigationNode>& ANodes, const std::function<void(TNavigationNode&)>& F) {
  for (TNavigationNode& Node : ANodes) {
    F(Node);
    ForEachNode(Node.Children, F);
  }
}

TReportNode ReportNodeOf(const TNavigationNode& ANode) {
  TReportNode Result;
  Result.Texts.push_back(WideToUtf8(ANode.Text));
  Result.Selected = ANode.Selected;
  for (const TNavigationNode& Child : ANode.Children) Result.Children.push_back(ReportNodeOf(Child));
  return Result;
}

}  // namespace

// -- Layout ----------------------------------------------------------------------------------------

TNavigationLayout NavigationLayout(Integer AWidth, Integer AHeight, Integer ALabelWidth) {
  // Example for 237 x 186 with a label 60 wide: W2 = 118 and H2 = 93, so each list is 106 x 78.
  // The right column starts at 130 and the lower row at 108. The label spans 88 to 148 across and
  // 84 to 102 down, leaving 6 pixels to the lists above and below, and the image takes the 18
  // pixels to its left.
  const Integer W2 = AWidth / 2, H2 = AHeight / 2;
  const Integer ListWidth = W2 - 12, ListHeight = H2 - 15;
  TNavigationLayout L;
  L.Lists[nlParentInstances] = TRect(0, 0, ListWidth, ListHeight);
  L.Lists[nlParentNets] = TRect(W2 + 12, 0, W2 + 12 + ListWidth, ListHeight);
  L.Lists[nlChildInstances] = TRect(0, H2 + 15, ListWidth, H2 + 15 + ListHeight);
  L.Lists[nlChildNets] = TRect(W2 + 12, H2 + 15, W2 + 12 + ListWidth, H2 + 15 + ListHeight);
  const Integer LabelLeft = W2 - ALabelWidth / 2, Top = H2 - 9;
  L.Label = TRect(LabelLeft, Top, LabelLeft + ALabelWidth, Top + 18);
  L.Image = TRect(LabelLeft - 18, Top, LabelLeft, Top + 18);
  return L;
}

// -- The model -------------------------------------------------------------------------------------

TNavigationModel::TNavigationModel(IProject* AProject) : FManager(AProject, WideString()) {
  FHeaderText = u"No Browsed Object";
  for (TNavigationList L : cRelatedLists) FLists[L].Caption = u"No Related Object ";
}

// These pointers lead into node vectors that the next rebuild destroys. Resetting the pressed list
// also means there is nothing to report until the mouse is pressed on a list again.
void TNavigationModel::ForgetNodes() {
  FHotNode = nullptr;
  FPressedNode = nullptr;
  FPressedList = -1;
}

void TNavigationModel::BrowseObject(IDMObject* AObject) {
  // Must precede Browse and the rebuild, so that no pointer to an old node outlives it. The header
  // and captions are read only after Browse, because they describe its result.
  ForgetNodes();
  FManager.Browse(AObject);
  TBrowsedObject* Current = FManager.GetCurrent();
  FHeaderText = Current ? Current->GetLongText() : WideString(u"No Browsed Object");
  FHeaderImage = Current ? Current->GetImageIndex() : -1;
  ComPtr<IProject> Project = FManager.GetProject();
  FLists[nlDocuments].Caption =
      u"Documents for " + (Project ? OleCheck(&IProject::DM_ProjectFileName, Project) : WideString());
  FLists[nlParentInstances].Caption = FManager.GetParentInstancesCaption();
  FLists[nlParentNets].Caption = FManager.GetParentNetsCaption();
  FLists[nlChildInstances].Caption = FManager.GetChildInstancesCaption();
  FLists[nlChildNets].Caption = FManager.GetChildNetsCaption();
  RebuildLists();
  // Set last because it depends on the rebuilt nodes. The document tree is left out, so its
  // Visible flag is not touched here.
  for (TNavigationList L : cRelatedLists) FLists[L].Visible = !FLists[L].Nodes.empty();
}

void TNavigationModel::AddDocument(IDocument* ADocument, std::vector<TNavigationNode>& AInto,
                                   TBrowsedObject* ABrowsed, std::vector<IDocument*>& AAbove) {
  // A document below itself (the child documents of a broken project leading back up) ends
  // its branch; one used by two parents shows under each.
  if (std::find(AAbove.begin(), AAbove.end(), ADocument) != AAbove.end()) return;
  // A document that is not physical is dropped together with everything below it, since its
  // children are walked only further down.
  if (!OleCheck(&IDocument::DM_IsPhysicalDocument, ADocument)) return;
  TNavigationNode Node;
  Node.OwnedObject = CreateBrowsedObject(ADocument, FManager.GetProject().Get(), WideString());
  Node.Object = Node.OwnedObject.get();
  // Without a browsed object the node keeps an empty text and image -1, but it is still added so
  // that the documents below it stay in the tree.
  if (Node.Object) {
    Node.Text = Node.Object->GetLongText();
    Node.ImageIndex = Node.SelectedIndex = Node.Object->GetImageIndex();
  }
  Node.Expanded = true;
  // Compared by interface pointer. A document shown under two parents is selected in both places;
  // RebuildLists focuses the first.
  if (ComPtr<IDocument> Current = FManager.GetCurrentDocument(); Current.Get() == ADocument) Node.Selected = true;
  // Puts the browsed object itself as a leaf under each document it lies on. A browsed document is
  // excluded because it has a node of its own.
  if (ABrowsed && ABrowsed->GetObject() && !Supports(ABrowsed->GetObject(), IDocument::IID) &&
      ABrowsed->IsOnDocument(ADocument)) {
    TNavigationNode Here;
    Here.OwnedObject = CreateBrowsedObject(ABrowsed->GetObject(), FManager.GetProject().Get(), WideString());
    Here.Object = Here.OwnedObject.get();
    if (Here.Object) {
      Here.Text = Here.Object->GetLongText();
      Here.ImageIndex = Here.Object->GetPlainImageIndex();
    }
    Here.SelectedIndex = Node.ImageIndex;
    Node.Children.push_back(std::move(Here));
  }
  // AAbove works as a stack of the path from the root: pushed before the children and popped after
  // them. Without the pop, a document used by two siblings would be taken for a loop and left out
  // under the second.
  AAbove.push_back(ADocument);
  for (const auto& Child : DMItems(ADocument, &IDocument::DM_ChildDocumentCount, &IDocument::DM_ChildDocuments))
    AddDocument(Child.Get(), Node.Children, ABrowsed, AAbove);
  AAbove.pop_back();
  AInto.push_back(std::move(Node));
}

void TNavigationModel::RebuildLists() {
  TNavigationListModel& Documents = FLists[nlDocuments];
  Documents.Nodes.clear();
  Documents.Focused = nullptr;
  if (ComPtr<IDocument> Top = FManager.GetTopLevelDocument()) {
    std::vector<IDocument*> Above;
    AddDocument(Top.Get(), Documents.Nodes, FManager.GetCurrent(), Above);
  }
  // The focused node is looked up only once the tree is complete. While it is built, nodes are
  // moved into growing vectors, so an address taken earlier would dangle.
  ForEachNode(Documents.Nodes, [&](TNavigationNode& N) {
    if (N.Selected && !Documents.Focused) Documents.Focused = &N;
  });

  // Indexed by the list's enum value, so the order here must stay that of nlParentInstances to
  // nlChildNets.
  const std::array<const TBrowsedList*, 4> Sources{&FManager.ParentInstances(), &FManager.ParentNets(),
                                                   &FManager.ChildInstances(), &FManager.ChildNets()};
  TBrowsedObject* Current = FManager.GetCurrent();
  for (TNavigationList L : cRelatedLists) {
    TNavigationListModel& List = FLists[L];
    List.Nodes.clear();
    List.Focused = nullptr;
    for (const auto& Object : *Sources[L]) {
      TNavigationNode Node;
      // Borrowed from the manager's list, which must outlive the node; OwnedObject stays empty.
      Node.Object = Object.get();
      Node.Text = Object->GetShortText();
      Node.ImageIndex = Node.SelectedIndex = Object->GetImageIndex();
      if (L == nlChildNets) {
        if (Current && Current->IsLinkedTo(Object.get())) Node.Text += u" linked to " + Current->GetLongText();
        List.Nodes.push_back(std::move(Node));
      } else if (Object->GetLevel() == 0) {
        // Level 0 starts a top node, and any deeper object goes under the latest top node whatever
        // its level. Levels 0, 1, 2, 0, 1 thus give two top nodes with two children and one. A
        // deeper object that comes before any top node is not shown.
        List.Nodes.push_back(std::move(Node));
      } else if (!List.Nodes.empty()) {
        List.Nodes.back().Children.push_back(std::move(Node));
      }
    }
    // Only the parent lists open expanded; child instances start collapsed.
    if (L == nlParentInstances || L == nlParentNets)
      ForEachNode(List.Nodes, [](TNavigationNode& N) { N.Expanded = true; });
  }
}

void TNavigationModel::NavigateTo(IDMObject* AObject, TShiftState AShift) {
  // Without an object, a workspace or a client nothing is sent, and OnNavigated does not run
  // either.
  if (!AObject || !GetWorkspace()) return;
  ComPtr<IClient> C = Client();
  if (!C) return;
  THighlightMethodSet Methods{eHighlight_Zoom, eHighlight_Select};
  if (!AShift.Contains(ssShift)) Methods.Include(eHighlight_Graph);
  Broadcast(C.Get(), new TNavigationNotification(cObjectNavigated, AObject, Methods));
  if (AShift.Contains(ssAlt))
    if (ComPtr<IHighlightedDocument> Doc = FManager.GetFocusedHighlightedDocument()) {
      // The cross-probe carries no highlight methods and names the focused highlighted document
      // rather than the object's own. It is sent before that document is shown and focused.
      Broadcast(C.Get(), new TCrossProbeNotification(cObjectCrossprobed, AObject, {},
                                                     OleCheck(&IServerDocument::GetFileName, Doc)));
      OleCheck(&IClient::ShowDocument, C, static_cast<IServerDocument*>(Doc.Get()));
      OleCheck(&IServerDocument::Focus, Doc);
    }
  // Runs last because the handler may close the pop-up that hosts this model or browse another
  // object; nothing after it in this method touches the model.
  if (OnNavigated) OnNavigated();
}

void TNavigationModel::MouseDown(TNavigationList AList, TNavigationNode* ANode, bool AOverText, bool ALeftButton,
                                 TShiftState AShift) {
  // Recorded even for a press beside every node, so that such a press still chooses the list to
  // report.
  FPressedNode = ANode;
  FPressedList = AList;
  if (!ANode) return;
  // Leaves one selected node in this list; the selections of the other lists stay as they are.
  ForEachNode(FLists[AList].Nodes, [](TNavigationNode& N) { N.Selected = false; });
  ANode->Selected = true;
  FLists[AList].Focused = ANode;
  // Navigation comes last because OnNavigated may browse again, which would destroy the node ANode
  // points to.
  if (AOverText && ALeftButton && ANode->Object) NavigateTo(ANode->Object->GetObject(), AShift);
}

bool TNavigationModel::HotTrack(TNavigationNode* ANode, bool AOverText) {
  FHotNode = AOverText ? ANode : nullptr;
  return FHotNode != nullptr;
}

void TNavigationModel::MouseMove() {
  SetStatusBarState(2, FHotNode && FHotNode->Object ? FHotNode->Object->GetHintText() : WideString());
}

TNavigationList TNavigationModel::KeyUp(TNavigationList AList, Word AKey, TShiftState AShift, bool ASearching) {
  TNavigationListModel& List = FLists[AList];
  // A list without focus takes its first node, so the first key released already acts on
  // something.
  if (!List.Focused && !List.Nodes.empty()) List.Focused = &List.Nodes.front();
  if (TNavigationNode* Node = List.Focused) {
    if (AKey == VK_LEFT) Node->Expanded = false;
    if (AKey == VK_RIGHT) Node->Expanded = true;
    // During a search, Enter with Shift or Ctrl does not navigate, while plain Enter does. Outside
    // a search, Shift+Enter navigates without the Graph highlight.
    const bool Typing = ASearching && (AShift.Contains(ssShift) || AShift.Contains(ssCtrl));
    if (AKey == VK_RETURN && !Typing && Node->Object) NavigateTo(Node->Object->GetObject(), AShift);
  }
  // A list that is not visible cannot keep the focus: the first visible related list in enum order
  // takes it, or AList stays the answer when none is visible.
  if (List.Visible) return AList;
  for (TNavigationList L : cRelatedLists)
    if (FLists[L].Visible) return L;
  return AList;
}

bool TNavigationModel::DoubleClick(TNavigationList AList) {
  TNavigationNode* Node = FLists[AList].Focused;
  if (!Node || !Node->Object || !Node->Object->GetObject()) return false;
  ComPtr<IClient> C = Client();
  if (!C) return false;
  // Unlike NavigateTo, this ignores Shift and Alt, sends no cross-probe and does not run
  // OnNavigated.
  Broadcast(C.Get(), new TNavigationNotification(cObjectNavigated, Node->Object->GetObject(),
                                                 {eHighlight_Zoom, eHighlight_Select, eHighlight_Graph}));
  return true;
}

const TNavigationNode* TNavigationModel::FindNode(TNavigationList AList, IDMObject* AObject) {
  const TNavigationNode* Found = nullptr;
  if (!AObject) return nullptr;
  ForEachNode(FLists[AList].Nodes, [&](TNavigationNode& N) {
    // The walk cannot stop early, so the test of Found is what keeps the first match. The answer
    // points into the list and is valid until the next BrowseObject.
    if (!Found && N.Object && N.Object->GetObject() == AObject) Found = &N;
  });
  return Found;
}

TNavigationCellStyle TNavigationModel::CellStyle(TNavigationList AList, const TNavigationNode& ANode,
                                                 TColor ABackground, TColor AFontColor, TShiftState AShift) {
  TNavigationCellStyle Style{ABackground, AFontColor};
  // Compared by address, so ANode must be the model's own node and not a copy.
  const bool Hot = &ANode == FHotNode;
  if (AList == nlDocuments) {
    Style.Underline = Hot;
    return Style;
  }
  if (ANode.Object && !ANode.Object->IsOnComparisonDocument()) {
    // The font color is derived from the background just darkened, not from AFontColor, so these
    // two lines must keep their order.
    Style.Background = ApplyDark(ABackground, 32);
    Style.FontColor = ApplyLight(Style.Background, 32);
  }
  Style.Underline = Hot;
  // Italic shows that Shift is held, the key that makes NavigateTo leave out the Graph highlight.
  Style.Italic = Hot && AShift.Contains(ssShift);
  return Style;
}

// -- Cross references ------------------------------------------------------------------------------

// The cross reference names the sheet that holds the linked sheet entry and the entry's zone on
// it: "<sheet file name without extension>[<zone>]".
void TNavigationModel::AddCrossReferences(IDocument* ADocument) {
  ComPtr<ISch_ServerInterface> Sch = sch::SchServer();
  if (!Sch || !ValidForNavigation(ADocument)) return;
  const WideString Path = OleCheck(&IDocument::DM_FullPath, ADocument);
  // Only a test that the sheet is open as a schematic, made before the schematic server is asked
  // for it.
  if (!OpenSchematic(Path)) return;
  ComPtr<ISch_Document> SchDocument = OleCheck(&ISch_ServerInterface::GetSchDocumentByPath, Sch, Path);
  if (!SchDocument) return;
  // A port that fails any test below is skipped and keeps the cross reference it had.
  for (const auto& Port : DMItems(ADocument, &IDocument::DM_PortCount, &IDocument::DM_Ports)) {
    if (!ValidForNavigation(Port.Get())) continue;
    ComPtr<INetItem> Link = OleCheck(&INetItem::DM_LinkObject, Port);
    if (!ValidForNavigation(Link.Get())) continue;
    ComPtr<ISch_Port> SchPort = SchObjectOf<ISch_Port>(Port.Get());
    ComPtr<ISch_SheetEntry> SchEntry = SchObjectOf<ISch_SheetEntry>(Link.Get());
    // The port must be linked to a sheet entry; a link to any other kind of object gives a nil
    // SchEntry.
    if (!SchPort || !SchEntry) continue;
    const WideString LinkPath = OleCheck(&INetItem::DM_OwnerDocumentFullPath, Link);
    ComPtr<IServerDocument> LinkDocument = OpenSchematic(LinkPath);
    if (!LinkDocument) continue;
    ComPtr<ISch_Document> LinkSchDocument = OleCheck(&ISch_ServerInterface::GetSchDocumentByPath, Sch, LinkPath);
    if (!LinkSchDocument) continue;
    // A linked sheet "C:\P\Power.SchDoc" with its entry in zone "B3" gives "Power" here and
    // "Power[B3]" on the port.
    const AnsiString Sheet =
        ChangeFileExt(ExtractFileName(WideToUtf8(OleCheck(&IServerDocument::GetFileName, LinkDocument))), "");
    const WideString Zone = OleCheck(&ISch_Document::ObjectReferenceZone, LinkSchDocument,
                                     static_cast<ISch_BasicContainer*>(SchEntry.Get()));
    OleCheck(&ISch_Port::SetState_CrossRef, SchPort, Utf8ToWide(Sheet) + u"[" + Zone + u"]");
  }
  // One repaint after all the ports, rather than one for each.
  OleCheck(&ISch_Document::GraphicallyInvalidate, SchDocument);
}

void TNavigationModel::RemoveCrossReferences(IDocument* ADocument) {
  ComPtr<ISch_ServerInterface> Sch = sch::SchServer();
  if (!Sch || !ValidForNavigation(ADocument)) return;
  const WideString Path = OleCheck(&IDocument::DM_FullPath, ADocument);
  if (!OpenSchematic(Path)) return;
  ComPtr<ISch_Document> SchDocument = OleCheck(&ISch_ServerInterface::GetSchDocumentByPath, Sch, Path);
  if (!SchDocument) return;
  for (const auto& Port : DMItems(ADocument, &IDocument::DM_PortCount, &IDocument::DM_Ports)) {
    if (!ValidForNavigation(Port.Get())) continue;
    // The link is not looked at, so a reference is cleared even when the sheet it names is no
    // longer open or the port has lost its link.
    if (ComPtr<ISch_Port> SchPort = SchObjectOf<ISch_Port>(Port.Get()))
      OleCheck(&ISch_Port::SetState_CrossRef, SchPort, WideString());
  }
  OleCheck(&ISch_Document::GraphicallyInvalidate, SchDocument);
}

namespace {

ComPtr<IDocument> FocusedDocument() {
  ComPtr<IWorkspace> Workspace = GetWorkspace();
  return Workspace ? OleCheck(&IWorkspace::DM_FocusedDocument, Workspace) : nullptr;
}

}  // namespace

void TNavigationModel::AddCrossRefCurrent() {
  if (ComPtr<IDocument> D = FocusedDocument()) AddCrossReferences(D.Get());
}

void TNavigationModel::RemoveCrossRefCurrent() {
  if (ComPtr<IDocument> D = FocusedDocument()) RemoveCrossReferences(D.Get());
}

void TNavigationModel::AddCrossRefAll() {
  ComPtr<IProject> Project = FManager.GetProject();
  // Walks the documents of the model's project, whereas the Current commands take the workspace's
  // focused document. Sheets that are not open as schematics are passed over by
  // AddCrossReferences.
  for (const auto& D : DMItems(Project, &IProject::DM_LogicalDocumentCount, &IProject::DM_LogicalDocuments))
    AddCrossReferences(D.Get());
}

void TNavigationModel::RemoveCrossRefAll() {
  ComPtr<IProject> Project = FManager.GetProject();
  for (const auto& D : DMItems(Project, &IProject::DM_LogicalDocumentCount, &IProject::DM_LogicalDocuments))
    RemoveCrossReferences(D.Get());
}

// -- The report ------------------------------------------------------------------------------------

bool TNavigationModel::ReportTree(TReportTree& ATree, WideString& ATitle) {
  // -1 means no press since the last browse; both out parameters are then left untouched.
  if (FPressedList < 0) return false;
  const TNavigationListModel& List = FLists[size_t(FPressedList)];
  // The document tree is reported without a title; its caption still heads the column.
  ATitle = FPressedList == nlDocuments ? WideString() : List.Caption;
  ATree.Columns = {{WideToUtf8(List.Caption), List.ColumnWidth}};
  ATree.Nodes.clear();
  for (const TNavigationNode& Node : List.Nodes) ATree.Nodes.push_back(ReportNodeOf(Node));
  return true;
}

void TNavigationModel::Report() {
  TReportTree Tree;
  WideString Title;
  if (!ReportTree(Tree, Title)) return;
  ComPtr<IProject> Project = FManager.GetProject();
  const AnsiString ProjectPath =
      Project ? WideToUtf8(OleCheck(&IProject::DM_ProjectFullPath, Project)) : AnsiString("Browser Report");
  ExportTreeListReport(Tree, ProjectPath, "", WideToUtf8(Title), false, false);
}

// -- The pop-up ------------------------------------------------------------------------------------

TNavigationPopup::TNavigationPopup(TComponent* AOwner, IProject* AProject) : TForm(AOwner, 0) {
  SetBorderStyle(bsSizeToolWin);
  SetClientSize({237, 186});
  // Created with the pop-up as its owner, so it lives and dies with it.
  FForm = new TNavigationInfoForm(this, AProject);
  FForm->SetParent(this);
  // The panel may have made its window already, as a top-level one.
  FForm->RecreateWnd();
  FForm->SetAlign(alClient);
  FForm->Show();
}

void TNavigationPopup::PlaceAt(TControl* AControl, Integer X, Integer Y) {
  TPoint At = AControl ? AControl->ClientToScreen({X, Y}) : TPoint(X, Y);
  if (Screen) {
    const TRect Work = Screen->WorkAreaRect();
    // The right and bottom limits apply first and the left and top ones last, so a pop-up larger
    // than the work area keeps its top left corner in view. In a work area from 0 to 1920, a
    // pop-up 239 wide asked for at 1800 lands at 1681.
    At.X = std::max(Work.Left, std::min(At.X, Work.Right - Width()));
    At.Y = std::max(Work.Top, std::min(At.Y, Work.Bottom - Height()));
  }
  SetBounds(At.X, At.Y, Width(), Height());
}

void TNavigationPopup::WMNCCalcSize(TMessage& Message) {
  TRect* R = reinterpret_cast<TRect*>(Message.LParam);
  // With WParam set, LParam points to NCCALCSIZE_PARAMS, whose first rectangle is the proposed
  // window; otherwise it points to a single rectangle.
  if (Message.WParam) R = &reinterpret_cast<NCCALCSIZE_PARAMS*>(Message.LParam)->rgrc[0];
  // Leaves one pixel on each side for the frame: a window from 100 to 339 gets a client from 101
  // to 338, 237 wide. The max calls keep a tiny window's client empty instead of negative.
  if (R) *R = TRect(R->Left + 1, R->Top + 1, std::max(R->Left + 1, R->Right - 1), std::max(R->Top + 1, R->Bottom - 1));
  Message.Result = 0;
}

void TNavigationPopup::WMNCPaint(TMessage& Message) {
  HDC DC = GetWindowDC(Handle());
  // A window DC starts at the window's own corner, so the frame is the client size plus one pixel
  // on each side, 239 x 188 for a client of 237 x 186. It must match the border WMNCCalcSize
  // leaves.
  FrameRect(DC, TRect(0, 0, ClientWidth() + 2, ClientHeight() + 2), HBRUSH(GetStockObject(BLACK_BRUSH)));
  ReleaseDC(Handle(), DC);
  Message.Result = 0;
}

void TNavigationPopup::WMNCHitTest(TMessage& Message) {
  // The inherited handler has to answer first, as only its result is corrected. The right and
  // bottom edges and both bottom corners keep their answers.
  InheritedMessage(TNavigationPopup::StaticClass(), &Message);
  if (Message.Result == HTLEFT || Message.Result == HTTOP || Message.Result == HTTOPLEFT ||
      Message.Result == HTTOPRIGHT)
    Message.Result = HTNOWHERE;
}

namespace {
// The pop-up is created without an owner, so this pointer is what keeps track of it until
// ReleasePopup or FreePopup takes it over.
TNavigationPopup* GPopup = nullptr;
bool GShowingPopup = false;

// Frees at once, for finalization. The pointer is cleared first, so code that runs during the
// destruction finds no pop-up.
void FreePopup() { Free(std::exchange(GPopup, nullptr)); }

// The pop-up may be closed from inside its own events: it is freed once they are done.
void ReleasePopup() {
  // Clearing the pointer at once lets a new pop-up be created while the old one still waits for
  // its deferred release.
  if (TNavigationPopup* Popup = std::exchange(GPopup, nullptr)) {
    Popup->Hide();
    Popup->Release();
  }
}
}  // namespace

// A hidden pop-up counts as none, although GPopup may hold it until the next ShowNavigationPopup.
TNavigationPopup* NavigationPopup() { return GPopup && GPopup->Visible() ? GPopup : nullptr; }

void ShowNavigationPopup(TControl* AControl, Integer X, Integer Y, IDMObject* AObject,
                         std::function<void()> AOnNavigated) {
  if (GShowingPopup) return;
  GShowingPopup = true;
  // Drops the guard on every way out, including an exception from browsing.
  TScopeExit Done([] { GShowingPopup = false; });
  // A hidden pop-up is replaced rather than shown again, so the new one takes the project focused
  // now and the new handler.
  if (GPopup && !GPopup->Visible()) ReleasePopup();
  if (!AObject) {
    ReleasePopup();
  } else if (GPopup) {
    // An open pop-up keeps the project and the handler it was created with; AOnNavigated is not
    // used on this path.
    GPopup->Form()->BrowseObject(AObject);
    GPopup->PlaceAt(AControl, X, Y);
  } else {
    ComPtr<IProject> Project;
    if (ComPtr<IWorkspace> Workspace = GetWorkspace()) Project = OleCheck(&IWorkspace::DM_FocusedProject, Workspace);
    GPopup = new TNavigationPopup(nullptr, Project.Get());
    // The handler, the content and the position are all set before Show, so the window appears
    // filled and in its place.
    GPopup->Model().OnNavigated = std::move(AOnNavigated);
    GPopup->Form()->BrowseObject(AObject);
    GPopup->PlaceAt(AControl, X, Y);
    GPopup->Show();
  }
  // Runs while the guard is still up, so a handler that calls back here returns at once and cannot
  // replace the pop-up.
  if (Application) Application->ProcessMessages();
}

void Finalize_RT_NavigationPanel() { FreePopup(); }

}  // namespace qw
