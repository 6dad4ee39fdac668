// The navigation panel's form: the model shown on tree lists, and their mouse and keys passed to it.
#include "design/NavigationPanel.h"

#include "base/Persistent.h"
#include "base/Published.h"
#include "base/Strings.h"
#include "components/grid/TreeList.h"
#include "platform/Window.h"
#include "runtime/Images.h"
#include "ui/ExtCtrls.h"
#include "ui/Graphics.h"
#include "ui/ImgList.h"
#include "ui/StdCtrls.h"

namespace qw {

using namespace RT_Workspace;

// Shows a navigation model as a header and five tree lists, and turns what the user does in those
// lists into calls on the model. BrowseObject has the model rebuild its nodes and then copies them
// into rows, each row keeping the address of its node; ListOf, NodeOf and RowOf translate between
// lists, rows and nodes for the event handlers. The model answers with focus, styles and
// visibility, and the form applies them. Rows must therefore be cleared before the nodes they
// point to go away. A list's position in FLists doubles as its TNavigationList value.
QW_CLASS_IMPL(TNavigationInfoForm, "RT_NavigationPanel")

namespace {

// GetKeyState sets the top bit of its result while a key is down, so a negative value means
// pressed. Cell painting needs this because its event carries no shift state.
TShiftState ShiftNow() {
  TShiftState Shift;
  if (GetKeyState(VK_SHIFT) < 0) Shift.Include(ssShift);
  if (GetKeyState(VK_CONTROL) < 0) Shift.Include(ssCtrl);
  if (GetKeyState(VK_MENU) < 0) Shift.Include(ssAlt);
  return Shift;
}

TRect ScreenRect(TControl* AControl, const TRect& AClient) {
  return TRect(AControl->ClientToScreen(AClient.TopLeft()), AControl->ClientToScreen(AClient.BottomRight()));
}

}  // namespace

TNavigationInfoForm::TNavigationInfoForm(TComponent* AOwner, IProject* AProject) : TForm(AOwner, 0), FModel(AProject) {
  SetBorderStyle(bsNone);
  SetClientSize({237, 186});
  Image_BrowsedObject = new TImage(this);
  Image_BrowsedObject->SetName("Image_BrowsedObject");
  Image_BrowsedObject->SetParent(this);
  Image_BrowsedObject->SetTransparent(true);
  Image_BrowsedObject->SetCenter(true);
  Image_BrowsedObject->SetBounds(0, 0, 18, 18);
  Label_BrowsedObject = new TLabel(this);
  Label_BrowsedObject->SetName("Label_BrowsedObject");
  Label_BrowsedObject->SetParent(this);
  Label_BrowsedObject->SetAlignment(taCenter);
  Label_BrowsedObject->SetLayout(tlCenter);
  Label_BrowsedObject->SetTransparent(true);
  Label_BrowsedObject->Font()->SetStyle({fsBold});
  Label_BrowsedObject->SetCaption("No Browsed Object");

  List_ParentInstances = MakeList(TreeListColumn_ParentInstance, "List_ParentInstances");
  List_ParentNets = MakeList(TreeListColumn_ParentNet, "List_ParentNets");
  List_ChildInstances = MakeList(TreeListColumn_ChildInstance, "List_ChildInstances");
  List_ChildNets = MakeList(TreeListColumn_ChildNet, "List_ChildNets");
  Tree_Documents = MakeList(Tree_DocumentsColumn1, "Tree_Documents");
  // The order here has to match TNavigationList: ListOf turns a position back into the enum value,
  // and the rest of the form indexes by it.
  FLists = {List_ParentInstances, List_ParentNets, List_ChildInstances, List_ChildNets, Tree_Documents};
  TreeListColumn_ParentInstance->SetSorted(soDescending);
  TreeListColumn_ChildInstance->SetSorted(soDescending);
  TreeListColumn_ParentNet->SetSorted(soAscending);
  TreeListColumn_ChildNet->SetSorted(soAscending);
  Tree_DocumentsColumn1->SetCaption("Document");
  Tree_DocumentsColumn2 = Tree_Documents->CreateColumn();
  Tree_DocumentsColumn2->SetCaption("File name");
  Tree_DocumentsColumn2->SetVisible(false);
  Tree_Documents->SetVisible(false);
  // MakeList gave this list the shared double-click handler too. Clearing it keeps double clicks
  // on documents from reaching ListDblClick and its animation.
  Tree_Documents->OnDblClick = {};
  for (TNavigationList L : cRelatedLists) FLists[L]->SetVisible(false);
  PlaceControls();
}

TNavigationInfoForm::~TNavigationInfoForm() {
  // The rows point into the model's nodes: the lists go first.
  for (TdxTreeList* List : FLists) Free(List);
}

// Builds a list with one read-only column. AColumn refers to the form's own field, so the new
// column is stored there for the constructor to adjust. The lists share their handlers, which
// learn from Sender which list called.
TdxTreeList* TNavigationInfoForm::MakeList(TdxTreeListColumn*& AColumn, const char* AName) {
  auto* List = new TdxTreeList(this);
  List->SetName(AName);
  List->SetParent(this);
  List->SetLookAndFeel(lfUltraFlat);
  List->SetBorderStyle(bsNone);
  List->SetOptions({aoRowSelect, aoAutoSearch, aoAutoWidth});
  List->SetShowGrid(true);
  List->SetShowLines(false);
  List->SetImages(GetMainImageList());
  AColumn = List->CreateColumn();
  AColumn->SetCaption("No Related Object ");
  AColumn->SetReadOnly(true);
  AColumn->SetEditKind(ekNone);
  List->OnDblClick = TNotifyEvent(&TNavigationInfoForm::ListDblClick, this);
  List->OnKeyUp = TKeyEvent(&TNavigationInfoForm::List_KeyUp, this);
  List->OnMouseDown = TMouseEvent(&TNavigationInfoForm::List_MouseDown, this);
  List->OnMouseMove = TMouseMoveEvent(&TNavigationInfoForm::List_MouseMove, this);
  List->OnGetCellStyle = TdxTreeListCellStyleEvent(&TNavigationInfoForm::List_GetCellStyle, this);
  return List;
}

// -- Showing the model -----------------------------------------------------------------------------

void TNavigationInfoForm::BrowseObject(IDMObject* AObject) {
  for (TNavigationList L : cRelatedLists) FLists[L]->BeginUpdate();
  // The rows point into the nodes the model is about to rebuild.
  for (TdxTreeList* List : FLists) List->ClearNodes();
  // From here on the model holds new nodes, so captions, rows, visibility and header are read
  // after this call and not before.
  FModel.BrowseObject(AObject);
  Tree_DocumentsColumn1->SetCaption(WideToUtf8(FModel.List(nlDocuments).Caption));
  for (TNavigationList L : cRelatedLists) FLists[L]->Columns(0)->SetCaption(WideToUtf8(FModel.List(L).Caption));
  FillList(nlDocuments);
  for (TNavigationList L : cRelatedLists) FillList(L);
  ShowLists();
  for (TNavigationList L : cRelatedLists) FLists[L]->EndUpdate();
  ShowHeader();
}

// Rebuilds one list from its model. A row stores the address of its node, so the model must not
// move or drop nodes while these rows stand.
void TNavigationInfoForm::FillList(TNavigationList AList) {
  TdxTreeList* List = FLists[AList];
  TNavigationListModel& Model = FModel.List(AList);
  TUpdateScope<TdxTreeList> Scope(*List);
  List->ClearNodes();
  // A lambda cannot name itself, so it receives itself as Self and recurses through that, adding
  // children under the row just made.
  auto Add = [&](auto& Self, TNavigationNode& Node, TdxTreeListNode* Parent) -> void {
    TdxTreeListNode* Row = List->Add(Parent);
    Row->SetData(&Node);
    Row->SetStrings(0, WideToUtf8(Node.Text));
    Row->SetImageIndex(Node.ImageIndex);
    Row->SetSelectedIndex(Node.SelectedIndex);
    for (TNavigationNode& Child : Node.Children) Self(Self, Child, Row);
    // Comes after the children, so the row already has them when it is opened.
    Row->SetExpanded(Node.Expanded);
  };
  for (TNavigationNode& Node : Model.Nodes) Add(Add, Node, nullptr);
  List->Sort();
  // The focus is set after sorting, when the rows have their final places. A null Focused, or a
  // node without a row, leaves the list's focus alone.
  if (Model.Focused)
    if (TdxTreeListNode* Row = RowOf(AList, Model.Focused)) {
      List->SetFocusedNode(Row);
      Row->SetSelected(true);
    }
}

void TNavigationInfoForm::ShowLists() {
  for (TNavigationList L : cRelatedLists) FLists[L]->SetVisible(FModel.List(L).Visible);
}

void TNavigationInfoForm::ShowHeader() {
  Label_BrowsedObject->SetCaption(WideToUtf8(FModel.HeaderText()));
  TImageList* Images = GetMainImageList();
  const Integer Index = FModel.HeaderImage();
  // With 10 images, indexes 0 to 9 are drawn, while -1, 10 or a missing image list clear the
  // picture so that the previous object's icon does not stay.
  if (Images && Index >= 0 && Index < Images->Count()) {
    TBitmap Icon;
    Images->GetBitmap(Index, &Icon);
    Image_BrowsedObject->Picture()->SetBitmap(&Icon);
  } else {
    Image_BrowsedObject->Picture()->SetGraphic(nullptr);
  }
  // Shown again here because the callback in PlayAnimation hides both. The placing follows the new
  // caption, since the layout depends on the label's width.
  Image_BrowsedObject->SetVisible(true);
  Label_BrowsedObject->SetVisible(true);
  PlaceControls();
}

void TNavigationInfoForm::Resize() {
  TForm::Resize();
  PlaceControls();
}

void TNavigationInfoForm::PlaceControls() {
  // A resize may arrive before the constructor has made the label. Nothing is placed then; the
  // constructor calls this again once the controls are built.
  if (!Label_BrowsedObject) return;
  const TNavigationLayout Layout = NavigationLayout(ClientWidth(), ClientHeight(), Label_BrowsedObject->Width());
  for (TNavigationList L : cRelatedLists)
    if (FLists[L]) FLists[L]->SetBoundsRect(Layout.Lists[L]);
  Label_BrowsedObject->SetBoundsRect(Layout.Label);
  Image_BrowsedObject->SetBoundsRect(Layout.Image);
}

// -- Rows and nodes --------------------------------------------------------------------------------

TNavigationList TNavigationInfoForm::ListOf(TObject* Sender) const {
  for (size_t L = 0; L < FLists.size(); ++L)
    if (FLists[L] == Sender) return TNavigationList(L);
  // An unknown sender counts as the documents list, so callers get an index they can use.
  return nlDocuments;
}

// Null gives null, which the handlers rely on when the mouse is over no row or a list has no
// focused one.
TNavigationNode* TNavigationInfoForm::NodeOf(TdxTreeListNode* ARow) const {
  return ARow ? static_cast<TNavigationNode*>(ARow->Data()) : nullptr;
}

// Compares node addresses and not texts, so nodes that read the same stay distinct. A null node is
// answered before the search, as it would match a row without data.
TdxTreeListNode* TNavigationInfoForm::RowOf(TNavigationList AList, const TNavigationNode* ANode) const {
  TdxTreeList* List = FLists[AList];
  if (!ANode) return nullptr;
  for (Integer I = 0, N = List->AbsoluteCount(); I < N; ++I)
    if (List->AbsoluteItems(I)->Data() == ANode) return List->AbsoluteItems(I);
  return nullptr;
}

bool TNavigationInfoForm::OverText(TNavigationList AList, TPoint P) const {
  TdxTreeList* List = FLists[AList];
  const TdxHitInfo Hit = List->GetHitInfo(P);
  if (Hit.HitType != htLabel || !Hit.Node || !Hit.Column) return false;
  // Only the first visible column is measured; in the others the whole label hit counts as text.
  if (Hit.Column->VisibleIndex() != 0) return true;
  // The text starts where the first column's cell does, after the indent and the image.
  const Integer Left = List->CellRect(Hit.Node, Hit.Column).Left + 2;
  const AnsiString& Text = Hit.Node->Strings(0);
  // The text is measured on a screen device context with the list's font selected. The former font
  // goes back in before the context is released.
  HDC DC = GetDC(0);
  HGDIOBJ Old = SelectObject(DC, List->Font()->Handle());
  TSize Extent{};
  GetTextExtentPoint32(DC, Text.data(), Integer(Text.size()), &Extent);
  SelectObject(DC, Old);
  ReleaseDC(0, DC);
  // With a cell starting at 20 and text 60 wide, Left is 22 and positions up to 81 are over the
  // text.
  return P.X < Left + Extent.cx;
}

// Brings the model's Focused in line with the list before a key or double click is handled.
// Without a focused row the model keeps what it had.
void TNavigationInfoForm::TakeFocus(TNavigationList AList) {
  if (TNavigationNode* Node = NodeOf(FLists[AList]->FocusedNode())) FModel.List(AList).Focused = Node;
}

// -- The lists' events -----------------------------------------------------------------------------

void TNavigationInfoForm::List_MouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X,
                                         Integer Y) {
  const TNavigationList L = ListOf(Sender);
  const TdxHitInfo Hit = FLists[L]->GetHitInfo({X, Y});
  // A cell or htRight hit passes the row's node; any other hit passes null, even if Hit.Node is
  // set.
  FModel.MouseDown(L, Hit.IsCell() || Hit.HitType == htRight ? NodeOf(Hit.Node) : nullptr, OverText(L, {X, Y}),
                   Button == mbLeft, Shift);
}

void TNavigationInfoForm::List_MouseMove(TObject* Sender, TShiftState, Integer X, Integer Y) {
  const TNavigationList L = ListOf(Sender);
  TdxTreeList* List = FLists[L];
  // Kept for comparison, so that the lists are repainted only when the hot node changes and not on
  // every mouse move. The repaint makes List_GetCellStyle ask the model for the styles again.
  const TNavigationNode* Before = FModel.HotNode();
  const bool Hand = FModel.HotTrack(NodeOf(List->GetHitInfo({X, Y}).Node), OverText(L, {X, Y}));
  List->SetCursor(Hand ? crHandPoint : crDefault);
  if (FModel.HotNode() != Before)
    for (TdxTreeList* Each : FLists) Each->Invalidate();
  FModel.MouseMove();
}

void TNavigationInfoForm::List_KeyUp(TObject* Sender, Word& Key, TShiftState Shift) {
  const TNavigationList L = ListOf(Sender);
  TdxTreeList* List = FLists[L];
  // Without a focused row the first row shown takes the focus.
  if (!List->FocusedNode() && List->RowCount() > 0) List->SetFocusedNode(List->Rows(0));
  TakeFocus(L);
  const TNavigationList Next = FModel.KeyUp(L, Key, Shift, !List->SearchText().empty());
  // The model may have moved its focus or changed the node's expanded state, and both are copied
  // back to the row. A row without children is set expanded whatever the node says; one with
  // children follows the node. RowOf returns null for a null Focused, which guards the access to
  // it below.
  if (TdxTreeListNode* Row = RowOf(L, FModel.List(L).Focused)) {
    if (List->FocusedNode() != Row) List->SetFocusedNode(Row);
    Row->SetExpanded(FModel.List(L).Focused->Expanded || !Row->HasChildren());
  }
  TdxTreeList* Target = FLists[Next];
  // A key may still come in after the pop-up was closed.
  if (Target->Showing() && Target->Enabled() && Target->CanFocus()) Target->SetFocus();
}

void TNavigationInfoForm::ListDblClick(TObject* Sender) {
  const TNavigationList L = ListOf(Sender);
  TakeFocus(L);
  // Holds back the related lists' repainting until the animation is over and their visibility is
  // up to date.
  for (TNavigationList Each : cRelatedLists) FLists[Each]->BeginUpdate();
  PlayAnimation(L);
  ShowLists();
  for (TNavigationList Each : cRelatedLists) FLists[Each]->EndUpdate();
  Image_BrowsedObject->SetVisible(true);
  Label_BrowsedObject->SetVisible(true);
}

// The clicked row flies to the header, and copies of the header fly to the rows that show the
// browsed object.
void TNavigationInfoForm::PlayAnimation(TNavigationList AList) {
  TdxTreeList* List = FLists[AList];
  TdxTreeListNode* Clicked = List->FocusedNode();
  // The browsed object and the clicked row's place are noted before DoubleClick, which may change
  // both. The old row pointer is not used after that call.
  TBrowsedObject* Current = FModel.Manager().GetCurrent();
  ComPtr<IDMObject> Shown = Current ? Current->GetObject() : nullptr;
  const TRect From = Clicked ? ScreenRect(List, List->CellRect(Clicked, List->Columns(0))) : TRect();
  if (!FModel.DoubleClick(AList)) return;
  const TRect Header = ScreenRect(Image_BrowsedObject, Image_BrowsedObject->ClientRect())
                           .Union(ScreenRect(Label_BrowsedObject, Label_BrowsedObject->ClientRect()));
  // Rects and Points pair up by index. The first pair takes the clicked row to the header's image;
  // each row found for the formerly browsed object adds a pair from the header to that row, so two
  // such rows make three pairs.
  std::vector<TRect> Rects{From};
  std::vector<TPoint> Points{Image_BrowsedObject->ClientToScreen({0, 0})};
  for (TdxTreeList* Each : FLists) {
    const TNavigationList Other = ListOf(Each);
    TdxTreeListNode* Row = RowOf(Other, FModel.FindNode(Other, Shown.Get()));
    if (!Row) continue;
    const TRect Cell = Each->CellRect(Row, Each->Columns(0));
    if (Cell.IsEmpty()) continue;
    Rects.push_back(Header);
    Points.push_back(Each->ClientToScreen(Cell.TopLeft()));
  }
  // An empty start rectangle, as when no row was focused, skips only the flight; DoubleClick has
  // taken effect by then.
  if (From.IsEmpty()) return;
  MoveRectangles(
      Rects, Points,
      [this] {
        Image_BrowsedObject->SetVisible(false);
        Label_BrowsedObject->SetVisible(false);
      },
      FlyingFrameWait);
}

void TNavigationInfoForm::List_GetCellStyle(TObject* Sender, TdxTreeListNode* Node, TdxTreeListColumn*, TFont* AFont,
                                            TColor& AColor, bool) {
  const TNavigationNode* Shown = NodeOf(Node);
  if (!Shown) return;
  const TNavigationCellStyle Style = FModel.CellStyle(ListOf(Sender), *Shown, AColor, AFont->Color(), ShiftNow());
  AColor = Style.Background;
  AFont->SetColor(Style.FontColor);
  // Styles are added to those the font already has and none is taken away.
  TFontStyles FontStyle = AFont->Style();
  if (Style.Underline) FontStyle.Include(fsUnderline);
  if (Style.Italic) FontStyle.Include(fsItalic);
  AFont->SetStyle(FontStyle);
}

// -- The panel's surface ---------------------------------------------------------------------------

void TNavigationInfoForm::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  TForm::MouseUp(Button, Shift, X, Y);
  if (Button == mbLeft) ClosePopup();
}

void TNavigationInfoForm::DblClick() {
  TForm::DblClick();
  ClosePopup();
}

void TNavigationInfoForm::ClosePopup() {
  // Under another kind of parent, or none, the cast gives null and nothing is closed.
  if (auto* Popup = dynamic_cast<TNavigationPopup*>(Parent())) Popup->Close();
}

// -- The commands ----------------------------------------------------------------------------------

void TNavigationInfoForm::CustomItem_AddCrossRef_CurrentClick(TObject*) { FModel.AddCrossRefCurrent(); }
void TNavigationInfoForm::CustomItem_AddCrossRef_AllClick(TObject*) { FModel.AddCrossRefAll(); }
void TNavigationInfoForm::CustomItem_RemoveCrossRef_CurrentClick(TObject*) { FModel.RemoveCrossRefCurrent(); }
void TNavigationInfoForm::CustomItem_RemoveCrossRef_AllClick(TObject*) { FModel.RemoveCrossRefAll(); }

void TNavigationInfoForm::CustomItem_reportClick(TObject*) {
  // The widths on screen are copied into the model first, so that they are current when Report
  // runs.
  for (size_t L = 0; L < FLists.size(); ++L)
    FModel.List(TNavigationList(L)).ColumnWidth = FLists[L]->Columns(0)->DisplayWidth();
  FModel.Report();
}

}  // namespace qw
