/*
 * Checks the tree that TCodeExplorerForm builds from a module's symbols: its grouping, sorting and
 * captions, what survives a rebuild, and where a double click leads. Hand-made symbols go into a
 * TModuleInfo, SetModuleInfo turns that into nodes, and the tests read the nodes back as path
 * strings. The navigation test adds fake host objects that record the opened document and the
 * caret. The last test goes through the document view, which passes a parsed unit on to its own
 * form.
 */
#include "module/CodeExplorer.h"

#include <gtest/gtest.h>

#include "support/TextDocumentStub.h"
#include "base/SafeCall.h"
#include "editor/CrossInfoClasses.h"
#include "editor/Startup.h"
#include "host-contract/RT_ClientServerInterface.fakes.h"
#include "host-contract/ClientServerInterface.h"
#include "support/FormTestKit.h"
#include "ui/Menus.h"

namespace qw {
namespace {

using namespace crossinfo;
using namespace RT_ClientServerInterface;

// A symbol left without BlockStart counts as having no implementation, so navigation falls back to
// its Position. Points are column first, then line.
template <class T>
ComPtr<T> Symbol(const char* Name, TPoint Position, TPoint BlockStart = NoPosition) {
  ComPtr<T> S(new T);
  S->SetName(AnsiString(Name));
  S->SetPosition(Position);
  S->SetBlockStart(BlockStart);
  return S;
}

/// The symbol interface of a symbol object (its classes reach it by more than one path).
template <class T>
ISymbolInfo* Intf(const ComPtr<T>& S) {
  // Naming the base classes step by step picks one path to ISymbolInfo, where a direct conversion
  // would be ambiguous. The pointer is borrowed, so S has to live through the call that uses it.
  return static_cast<ISetSymbolInfo*>(static_cast<TSymbolInfo*>(S.Get()));
}

class CodeExplorer : public test::FormTest {
protected:
  std::unique_ptr<TCodeExplorerForm, void (*)(TObject*)> Form{nullptr, &Free};

  void SetUp() override {
    Form.reset(new TCodeExplorerForm(nullptr));
    Form->AfterConstruction();
    Form->FileName = "/s/Unit1.pas";
    // The click toggles: types are shown at first, so one click here turns them off and another in
    // the sorting test turns them on again.
    Form->Showtypeinfo1->Click();  // captions are the plain names
  }
  void TearDown() override {
    Form.reset();
    Finalize_GlobalCrossInfo();  // the views' parses start its thread, which must not outlive the test
    test::FormTest::TearDown();
  }
  /// Gamma on line 1, Delta and beta on line 3 (Delta first), and the variable X.
  static ComPtr<TModuleInfo> Module(bool WithParameter = false) {
    ComPtr<TModuleInfo> M(new TModuleInfo);
    ComPtr<TSetRoutineInfo> Gamma = Symbol<TSetRoutineInfo>("Gamma", {0, 1}, {0, 20});
    if (WithParameter) Gamma->AddParam(Intf(Symbol<TParameterInfo>("A", {6, 1})));
    M->AddSymbol(Intf(Gamma));
    M->AddSymbol(Intf(Symbol<TSetRoutineInfo>("beta", {9, 3})));
    M->AddSymbol(Intf(Symbol<TSetRoutineInfo>("Delta", {1, 3})));
    ComPtr<TVariableInfo> X = Symbol<TVariableInfo>("X", {4, 0});
    X->SetTypeName(AnsiString("Integer"));
    M->AddSymbol(Intf(X));
    return M;
  }
  /// Every node in tree order as its path, "+" marking a collapsed branch.
  std::vector<std::string> Tree() {
    std::vector<std::string> R;
    TCodeExplorerTree* T = Form->Tree;
    // GetNext also steps into collapsed branches, so a closed group yields its path with "+" and
    // then its children.
    for (TdxTreeListNode* N = T->Count() ? T->Items(0) : nullptr; N; N = N->GetNext())
      R.push_back(TCodeExplorerTree::GetNodePath(N) + (N->HasChildren() && !N->Expanded() ? "+" : ""));
    return R;
  }
  // Paths are built from captions, so a lookup depends on whether types are shown. Null when no
  // node matches.
  TdxTreeListNode* Find(const char* Path) {
    TCodeExplorerTree* T = Form->Tree;
    for (TdxTreeListNode* N = T->Count() ? T->Items(0) : nullptr; N; N = N->GetNext())
      if (TCodeExplorerTree::GetNodePath(N) == Path) return N;
    return nullptr;
  }
};

using Paths = std::vector<std::string>;

TEST_F(CodeExplorer, SymbolsSortAndGroupAsTheMenuSays) {
  Form->SetModuleInfo(Module().Get());
  EXPECT_EQ(Tree(), (Paths{"Routines\\", "Routines\\beta\\", "Routines\\Delta\\", "Routines\\Gamma\\", "Variables\\",
                           "Variables\\X\\"}))
      << "alphabetical, case ignored";
  Form->Sortbydeclarationorder1->Click();
  EXPECT_EQ(Tree(), (Paths{"Routines\\", "Routines\\Gamma\\", "Routines\\Delta\\", "Routines\\beta\\", "Variables\\",
                           "Variables\\X\\"}))
      << "by line, then by column";
  Form->Groupsimilaritems1->Click();
  EXPECT_FALSE(Form->Groupsimilaritems1->Checked());
  EXPECT_EQ(Tree(), (Paths{"X\\", "Gamma\\", "Delta\\", "beta\\"}));
  Form->Showtypeinfo1->Click();
  EXPECT_EQ(Tree(), (Paths{"X : Integer\\", "Gamma\\", "Delta\\", "beta\\"}))
      << "the name with its type where it has one; sorted by declaration still";
}

TEST_F(CodeExplorer, ARebuildKeepsCollapsedBranchesAndTheFocusedPath) {
  Form->SetModuleInfo(Module().Get());
  Find("Variables\\")->SetExpanded(false);
  Form->Tree->SetFocusedNode(Find("Routines\\Delta\\"));
  // This module is a new object with new symbols, so the old state has to be matched by path, not
  // by identity.
  Form->SetModuleInfo(Module(true).Get());
  EXPECT_EQ(Tree(), (Paths{"Routines\\", "Routines\\beta\\", "Routines\\Delta\\", "Routines\\Gamma\\",
                           "Routines\\Gamma\\Parameters\\", "Routines\\Gamma\\Parameters\\A\\", "Variables\\+",
                           "Variables\\X\\"}))
      << "the new branch comes expanded";
  EXPECT_EQ(Form->Tree->FocusedNode(), Find("Routines\\Delta\\"));

  Form->SetModuleInfo(ComPtr<TModuleInfo>(new TModuleInfo).Get());
  EXPECT_TRUE(Tree().empty()) << "a module without symbols";
  Form->SetModuleInfo(nullptr);
  EXPECT_TRUE(Tree().empty());
}

TEST_F(CodeExplorer, DoubleClicksGoToTheSymbolOrToggleAGroup) {
  struct TDocument : test::TTextDocumentStub {
    TPoint Caret{-1, -1};
    bool Focused = false;
    void SetCaretPos(Integer X, Integer Y, Boolean) override { Caret = {X, Y}; }
    void FocusEditor() override { Focused = true; }
  } Text;
  TFakeIServerDocument Document;  // before the client, whose results hold it
  TFakeIClient Client;
  // A query for the text document is answered by the stub, which records the caret and the focus.
  Document.FakeAnswer(ITextDocument::IID, static_cast<ITextDocument*>(&Text));
  Client.Results.OpenDocument = &Document;
  SetClient(&Client);
  Form->SetModuleInfo(Module().Get());

  Form->Tree->SetFocusedNode(Find("Routines\\"));
  Form->CodeExplTreeDblClick(nullptr);
  EXPECT_FALSE(Find("Routines\\")->Expanded()) << "a group toggles";
  EXPECT_EQ(Client.FakeJournal().Count(), 0u);

  Form->Tree->SetFocusedNode(Find("Routines\\Gamma\\"));
  Form->CodeExplTreeDblClick(nullptr);
  EXPECT_EQ(Text.Caret, (TPoint{0, 20})) << "the implementation";
  EXPECT_TRUE(Text.Focused);
  EXPECT_EQ(Client.FakeJournal().Count("OpenDocument"), 1u) << "opened when it was not";
  // X has no BlockStart, so Enter lands on {4, 0}, while Gamma went to {0, 20} rather than to its
  // declaration at {0, 1}.
  Form->Tree->SetFocusedNode(Find("Variables\\X\\"));
  WideChar Enter = 13;
  Form->CodeExplTreeKeyPress(nullptr, Enter);
  EXPECT_EQ(Text.Caret, (TPoint{4, 0})) << "the declaration of a symbol without an implementation";
  // Both fakes live on this stack, so the client is withdrawn before they go.
  SetClient(nullptr);
}

TEST_F(CodeExplorer, TheViewFollowsParsesOfItsOwnFileOnly) {
  TFakeIServerDocument Document;
  Document.Results.GetFileName = u"/s/Unit1.pas";
  ComPtr<TScriptCodeExplorerDocView> View(new TScriptCodeExplorerDocView(&Document));
  WideString Name;
  OleCheck(View->GetViewName(&Name));
  EXPECT_EQ(Name, u"QuillworkCodeExplorer");
  TCodeExplorerForm* F = View->ExplorerForm();
  EXPECT_EQ(F->Caption(), "Code Explorer");
  ComPtr<TModuleInfo> M = Module();
  View->UnitParsed("/s/Other.pas", M.Get());
  EXPECT_EQ(F->Tree->Count(), 0);
  View->UnitParsed("/S/UNIT1.PAS", M.Get());
  // Count covers the top level: the two groups, not the six nodes of the whole tree.
  EXPECT_EQ(F->Tree->Count(), 2) << "file names compare without case";
}

}  // namespace
}  // namespace qw
