/*
 * Shows the symbols of a parsed unit in a tree and puts the editor caret on the one chosen.
 * UnitParsed passes the module info of the view's own file to the form, which keeps it and has the
 * tree rebuild itself; the two display toggles rebuild from that kept module. The sort commands
 * leave the nodes alone and only change SortMode before sorting again. FInfo is set only while
 * Rebuild fills the tree, so AddSymbolTree and GetNodeImageIndex depend on being called from
 * there.
 */
#include "module/CodeExplorer.h"

#include <algorithm>
#include <vector>

#include "base/SafeCall.h"
#include "base/Streams.h"
#include "base/Strings.h"
#include "editor/GlobalCrossInfo.h"
#include "editor/TextDocument.h"
#include "editor/TextDocumentIntf.h"
#include "ui/Graphics.h"
#include "ui/ImgList.h"
#include "ui/Menus.h"

namespace qw {

QW_CLASS_IMPL(TCodeExplorerNode, "CodeExplorer")
QW_CLASS_IMPL(TCodeExplorerTree, "CodeExplorer")
QW_CLASS_IMPL(TCodeExplorerForm, "CodeExplorer")
QW_CLASS_IMPL(TCodeExplorerDocView, "CodeExplorer")
QW_CLASS_IMPL(TScriptCodeExplorerDocView, "CodeExplorer")

using namespace crossinfo;

namespace {

// The cast is unchecked and relies on CreateNode, which gives the tree this node class for groups
// as well as symbols.
TCodeExplorerNode* AsExplorerNode(TdxTreeListNode* Node) { return static_cast<TCodeExplorerNode*>(Node); }

AnsiString NameOf(ISymbolInfo* Symbol) { return WideToUtf8(Symbol->GetName()); }

}  // namespace

// -- the tree ---------------------------------------------------------------------------------

TdxTreeListNode* TCodeExplorerTree::CreateNode() { return new TCodeExplorerNode(this); }

// Works upwards from the node, putting each parent in front, so X below Variables gives
// "Variables\X\". Paths are built from captions, so they change when grouping or type text is
// switched, and siblings with equal captions share one path.
AnsiString TCodeExplorerTree::GetNodePath(TdxTreeListNode* Node) {
  AnsiString Path;
  for (; Node; Node = Node->Parent()) Path = Node->Strings(0) + "\\" + Path;
  return Path;
}

void TCodeExplorerTree::Rebuild(IModuleInfo* ModuleInfo, Byte Flags) {
  // The cached indexes point into the image list that is emptied below, so the two must be cleared
  // together.
  FImageCache.clear();
  FFlags = Flags;
  BeginUpdate();
  try {
    std::map<AnsiString, bool> Expanded;
    // Expansion is recorded before ClearNodes destroys the nodes. For nodes with the same path the
    // last one visited decides.
    for (TdxTreeListNode* N = Count() ? Items(0) : nullptr; N; N = N->GetNext())
      Expanded[GetNodePath(N)] = N->Expanded();
    AnsiString FocusedPath = FocusedNode() ? GetNodePath(FocusedNode()) : AnsiString();
    bool HadFocus = FocusedNode() != nullptr;
    ClearNodes();
    if (Images()) Images()->Clear();
    ComPtr<ICodeExplorerInfo> Info;
    // Without symbols, or without ICodeExplorerInfo, the tree stays empty. The recorded expansion
    // is local to this call, so the next successful fill then starts with its branches expanded.
    if (ModuleInfo && ModuleInfo->GetCount() > 0 && Supports(static_cast<IInterface*>(ModuleInfo), Info)) {
      // A plain pointer borrowed from Info, which keeps the object alive for the loop. It is reset
      // afterwards, and in the catch block too, so that no stale pointer stays in the tree.
      FInfo = Info.Get();
      for (Integer I = 0; I < ModuleInfo->GetCount(); ++I) AddSymbolTree(nullptr, ModuleInfo->GetItem(I).Get());
      FInfo = nullptr;
      TdxTreeListNode* Focus = nullptr;
      for (TdxTreeListNode* N = Count() ? Items(0) : nullptr; N; N = N->GetNext()) {
        AnsiString Path = GetNodePath(N);
        auto It = Expanded.find(Path);
        N->SetExpanded(It == Expanded.end() || It->second);
        // The first node with the remembered path gets the focus. If none matches, Focus stays
        // null and the tree ends up with no focused node.
        if (HadFocus && !Focus && Path == FocusedPath) Focus = N;
      }
      SetFocusedNode(Focus);
    }
  } catch (...) {
    // EndUpdate has to match BeginUpdate on the failing path too, or the tree would stay locked
    // against repainting.
    FInfo = nullptr;
    EndUpdate();
    throw;
  }
  EndUpdate();
}

void TCodeExplorerTree::AddSymbolTree(TdxTreeListNode* Parent, ISymbolInfo* Symbol) {
  // The type follows the name: a caption of the type alone would hide which symbol it is.
  WideString Caption = Symbol->GetName();
  if (FFlags & cShowTypeInfo) {
    WideString Typed = Symbol->GetTypeText();
    if (!Typed.empty()) Caption += u" : " + Typed;
  }
  // Grouping applies at each level, because the recursion below comes back here with the same
  // flags. The group is looked up among the direct children of Parent, ignoring case, and made on
  // first need.
  if (FFlags & cGroupSimilar) {
    AnsiString Category = WideToUtf8(FInfo->GetCategoryName(Symbol));
    if (!Category.empty()) {
      TdxTreeListNode* Group = nullptr;
      Integer N = Parent ? Parent->Count() : Count();
      for (Integer I = 0; I < N && !Group; ++I) {
        TdxTreeListNode* C = Parent ? Parent->Items(I) : Items(I);
        if (SameText(C->Strings(0), Category)) Group = C;
      }
      if (!Group) {
        Group = Add(Parent);
        Group->SetStrings(0, Category);
        // A null symbol asks the info object for the image of a group.
        Integer Image = GetNodeImageIndex(nullptr);
        Group->SetImageIndex(Image);
        Group->SetSelectedIndex(Image);
      }
      Parent = Group;
    }
  }
  auto* Node = AsExplorerNode(Add(Parent));
  Node->SetStrings(0, WideToUtf8(Caption));
  // Group nodes get no Symbol, and that is how the compare and double click handlers tell them
  // apart.
  Node->Symbol = Symbol;
  Integer Image = GetNodeImageIndex(Symbol);
  Node->SetImageIndex(Image);
  Node->SetSelectedIndex(Image);
  // A symbol with members also implements ISymbolList; its members go below its own node, not
  // below the group.
  ComPtr<ISymbolList> Children;
  if (Supports(static_cast<IInterface*>(Symbol), Children))
    for (Integer I = 0; I < Children->GetCount(); ++I) AddSymbolTree(Node, Children->GetItem(I).Get());
}

Integer TCodeExplorerTree::GetNodeImageIndex(ISymbolInfo* Symbol) {
  if (!Images()) return -1;
  AnsiString Name = WideToUtf8(FInfo->GetImageName(Symbol));
  // Names differing only in case share one entry. A name without a bitmap is cached as -1, so the
  // resource is searched for only once per rebuild.
  AnsiString Key = AnsiUpperCase(Name);
  auto It = FImageCache.find(Key);
  if (It != FImageCache.end()) return It->second;
  Integer Index = -1;
  if (!Name.empty() && !FindResourceData(Name, "BITMAP").empty()) {
    TBitmap B;
    B.LoadFromResourceName(0, Name);
    Images()->AddMasked(&B, TColor(0x808000));
    // AddMasked appends, so the new image is the last one.
    Index = Images()->Count() - 1;
  }
  FImageCache[Key] = Index;
  return Index;
}

// -- the form ---------------------------------------------------------------------------------

TCodeExplorerForm::TCodeExplorerForm(TComponent* AOwner) : TServerPanelForm(AOwner, 0) {
  SetCaption("Code Explorer");
  CodeExplImages = new TCustomImageList(this, 16, 16);
  PopupMenu1 = new TPopupMenu(this);
  PopupMenu1->SetName("PopupMenu1");
  struct TItemSpec {
    // A reference to the form's own field, so the loop below fills the menu item members as it
    // creates the items.
    TMenuItem*& Item;
    const char* Name;
    const char* Caption;
    bool Radio, Checked;
    void (TCodeExplorerForm::*Handler)(TObject*);
  };
  using T = TCodeExplorerForm;
  for (const TItemSpec& S :
       {TItemSpec{Sortbydeclarationorder1, "Sortbydeclarationorder1", "Sort by &declaration order", true, false,
                  &T::Sortbydeclarationorder1Click},
        TItemSpec{Sortalphabetically1, "Sortalphabetically1", "Sort &alphabetically", true, true,
                  &T::Sortalphabetically1Click},
        TItemSpec{N1, "N1", "-", false, false, nullptr},
        TItemSpec{Groupsimilaritems1, "Groupsimilaritems1", "&Group similar items", false, true,
                  &T::Groupsimilaritems1Click},
        TItemSpec{Showtypeinfo1, "Showtypeinfo1", "&Show type info", false, true, &T::Showtypeinfo1Click}}) {
    S.Item = new TMenuItem(this);
    S.Item->SetName(S.Name);
    S.Item->SetCaption(S.Caption);
    // The separator has no handler and so gets neither a check mark nor a click event.
    if (S.Handler) {
      // With AutoCheck the mark changes before OnClick runs, so the handlers read the new state
      // from Checked().
      S.Item->SetAutoCheck(true);
      S.Item->SetChecked(S.Checked);
      S.Item->OnClick = TNotifyEvent(S.Handler, this);
    }
    if (S.Radio) {
      S.Item->SetRadioItem(true);
      // The shared group index makes the two sort items exclude each other.
      S.Item->SetGroupIndex(1);
    }
    PopupMenu1->Items()->Add(S.Item);
  }

  Tree = new TCodeExplorerTree(this);
  Tree->SetName("Tree");
  Tree->SetParent(this);
  // 10 pixels inside the client area on every side, whatever size the panel had when the form was
  // made (a host docks it before it gives it its size).
  SetBorderWidth(10);
  Tree->SetAlign(alClient);
  Tree->SetPopupMenu(PopupMenu1);
  Tree->SetImages(CodeExplImages);
  Column = Tree->CreateColumn();
  Tree->SetShowHeader(false);
  Tree->SetShowGrid(false);
  Tree->SetShowLines(true);
  Tree->SetShowRoot(true);
  Tree->SetShowButtons(true);
  Tree->SetRectangularSelection(false);
  Tree->SetOptions({aoAutoWidth, aoAutoSort, aoAutoSortRefresh, aoRowSelect});
  // Expanding is left to CodeExplTreeDblClick, which toggles only nodes without a symbol.
  Tree->SetDblClickExpand(false);
  Tree->OnCompare = TdxTreeListCompareEvent(&T::CodeExplTreeCompare, this);
  Tree->OnDblClick = TNotifyEvent(&T::CodeExplTreeDblClick, this);
  Tree->OnKeyPress = TKeyPressEvent(&T::CodeExplTreeKeyPress, this);
  // Comes last because it sorts through Column and reads the menu items' check marks.
  FormCreate(this);
}

TCodeExplorerForm::~TCodeExplorerForm() = default;

void TCodeExplorerForm::FormCreate(TObject*) {
  Sortalphabetically1Click(nullptr);
  // Both items start checked, so Flags begins as 1 | 2 = 3.
  Flags = (Groupsimilaritems1->Checked() ? TCodeExplorerTree::cGroupSimilar : 0) |
          (Showtypeinfo1->Checked() ? TCodeExplorerTree::cShowTypeInfo : 0);
}

void TCodeExplorerForm::SetModuleInfo(IModuleInfo* Info) {
  ModuleInfo = Info;
  Tree->Rebuild(Info, Flags);
}

void TCodeExplorerForm::Resort() {
  // Passing through soNone makes the next call a real change of order even if the column was
  // already ascending; SortMode alone would not move any node.
  Column->SetSorted(soNone);
  Column->SetSorted(soAscending);
}

void TCodeExplorerForm::Sortbydeclarationorder1Click(TObject*) {
  SortMode = 0;
  Resort();
}

void TCodeExplorerForm::Sortalphabetically1Click(TObject*) {
  SortMode = 1;
  Resort();
}

void TCodeExplorerForm::Groupsimilaritems1Click(TObject*) {
  // Only the grouping bit changes: unchecking turns 3 into 2 and keeps the type info.
  Flags = Groupsimilaritems1->Checked() ? Flags | TCodeExplorerTree::cGroupSimilar
                                        : Flags & ~TCodeExplorerTree::cGroupSimilar;
  Tree->Rebuild(ModuleInfo.Get(), Flags);
}

void TCodeExplorerForm::Showtypeinfo1Click(TObject*) {
  Flags =
      Showtypeinfo1->Checked() ? Flags | TCodeExplorerTree::cShowTypeInfo : Flags & ~TCodeExplorerTree::cShowTypeInfo;
  Tree->Rebuild(ModuleInfo.Get(), Flags);
}

void TCodeExplorerForm::CodeExplTreeCompare(TObject*, TdxTreeListNode* Node1, TdxTreeListNode* Node2,
                                            Integer& Compare) {
  ISymbolInfo* A = AsExplorerNode(Node1)->Symbol.Get();
  ISymbolInfo* B = AsExplorerNode(Node2)->Symbol.Get();
  // Groups have no position, so a pair with a group in it is ordered by caption in both sort
  // modes.
  if (!A || !B) {
    Compare = CompareText(Node1->Strings(0), Node2->Strings(0));
    return;
  }
  Compare = 0;
  if (SortMode == 0) {
    TPoint PA = A->GetPosition(), PB = B->GetPosition();
    // Line first, then column: (X 3, Y 10) against (X 8, Y 10) gives -5, so the first comes
    // earlier.
    Compare = PA.Y != PB.Y ? PA.Y - PB.Y : PA.X - PB.X;
  }
  // Decides alphabetical order and also settles equal positions. It compares bare names, so the
  // type text in the caption has no influence.
  if (Compare == 0) Compare = CompareText(NameOf(A), NameOf(B));
}

bool TCodeExplorerForm::GoToSymbol() {
  TdxTreeListNode* Node = Tree->FocusedNode();
  if (!Node || !AsExplorerNode(Node)->Symbol) return false;
  ComPtr<ITextDocument> Document = GetTextDocumentByPath(FileName.c_str(), true);
  if (Document) {
    TPoint P = AsExplorerNode(Node)->Symbol->GetBlockStart();
    Document->SetCaretPos(P.X, P.Y, true);
    Document->FocusEditor();
  }
  // True even if no document was obtained: it tells the double click handler that a symbol was
  // focused and the branch must not be toggled.
  return true;
}

void TCodeExplorerForm::CodeExplTreeDblClick(TObject*) {
  if (GoToSymbol()) return;
  if (TdxTreeListNode* Node = Tree->FocusedNode()) Node->SetExpanded(!Node->Expanded());
}

void TCodeExplorerForm::CodeExplTreeKeyPress(TObject*, WideChar& Key) {
  // 13 is Enter. The result is ignored, so Enter on a group does nothing here.
  if (Key == 13) GoToSymbol();
}

// -- the view ---------------------------------------------------------------------------------

namespace {
TCodeExplorerForm* NewExplorerForm() {
  auto* Form = new TCodeExplorerForm(Application);
  Form->AfterConstruction();
  return Form;
}
}  // namespace

TCodeExplorerDocView::TCodeExplorerDocView(RT_ClientServerInterface::IServerDocument* Document,
                                           const AnsiString& ViewName)
    : TServerDocumentPanelView(ViewName, Document, NewExplorerForm()), FForm(static_cast<TCodeExplorerForm*>(Form())) {
  WideString File;
  if (Document) OleCheck(Document->GetFileName(&File));
  FForm->FileName = WideToUtf8(File);
  // Registered last, since UnitParsed compares against the FileName set just above.
  GetGlobalCrossInfo()->AddUnitParsedHandler(TUnitParsedEvent(&TCodeExplorerDocView::UnitParsed, this));
}

TCodeExplorerDocView::~TCodeExplorerDocView() {
  // The global object may already be gone at shutdown, so it is asked for only while it exists.
  // The event is built from the same method and object as the one added.
  if (GlobalCrossInfoExists())
    GetGlobalCrossInfo()->RemoveUnitParsedHandler(TUnitParsedEvent(&TCodeExplorerDocView::UnitParsed, this));
}

void TCodeExplorerDocView::UnitParsed(const AnsiString& AFileName, IModuleInfo* Info) {
  // Units other than this document's are ignored; file names are compared without regard to case.
  if (SameText(AFileName, FForm->FileName)) FForm->SetModuleInfo(Info);
}

}  // namespace qw
