// The collection editor on a status bar's panels of a designed form: one window per collection,
// the selection after delete and move, every change one undo step that the list follows, and the
// window closing with its component.
#include <gtest/gtest.h>

#include "base/Collection.h"
#include "components/designer/DesignDocument.h"
#include "components/designer/FormDesigner.h"
#include "module/CollectionEditor.h"
#include "support/FormTestKit.h"
#include "ui/ComCtrls.h"
#include "ui/StdCtrls.h"

namespace qw::test {
namespace {

class CollectionEditor : public FormTest {
protected:
  void SetUp() override {
    Form = new TForm(nullptr, 0);
    Form->SetName("Form1");
    Form->SetBounds(40, 40, 480, 360);
    Form->Show();
    Designer = std::make_unique<TDCFormDesigner>();
    Designer->Design(Form, Form);
    Bar = new TStatusBar(Form);
    Bar->SetName("StatusBar1");
    Bar->SetParent(Form);
  }
  void TearDown() override {
    for (TCollectionEditorForm* E : std::vector(CollectionEditors())) delete E;
    Designer.reset();
    Free(Form);
    FormTest::TearDown();
  }
  TCollectionEditorForm* Open() { return ShowCollectionEditor(Designer.get(), Bar, Bar->Panels(), "Panels"); }
  /// The items' ids in collection order, and those selected in the list.
  std::vector<Integer> Ids(const std::vector<TCollectionItem*>& Items) {
    std::vector<Integer> R;
    for (TCollectionItem* I : Items) R.push_back(I->ID());
    return R;
  }
  std::vector<Integer> Order() {
    std::vector<TCollectionItem*> Items;
    for (Integer I = 0; I < Bar->Panels()->Count(); ++I) Items.push_back(Bar->Panels()->Items(I));
    return Ids(Items);
  }
  void Select(TCollectionEditorForm* E, std::initializer_list<Integer> Indexes) {
    for (Integer I = 0; I < E->ListView->Items()->Count(); ++I) E->ListView->SetSelected(I, false);
    for (Integer I : Indexes) E->ListView->SetSelected(I, true);
  }

  TForm* Form = nullptr;
  std::unique_ptr<TDCFormDesigner> Designer;
  TStatusBar* Bar = nullptr;
};

TEST_F(CollectionEditor, OneWindowPerCollectionAndEveryChangeIsOneUndoStepTheListFollows) {
  TCollectionEditorForm* E = Open();
  EXPECT_EQ(Open(), E);
  EXPECT_EQ(CollectionEditors().size(), 1u);
  EXPECT_EQ(E->Caption(), "Editing " + Bar->Panels()->GetNamePath());
  const auto Texts = [&] {
    std::vector<AnsiString> T;
    for (Integer I = 0; I < Bar->Panels()->Count(); ++I)
      T.push_back(static_cast<TStatusPanel*>(Bar->Panels()->Items(I))->Text());
    return T;
  };
  const auto Name = [&](Integer Index, const char* Text) {
    static_cast<TStatusPanel*>(Bar->Panels()->Items(Index))->SetText(Text);
  };
  struct TStep {
    const char* What;
    std::function<void()> Do;
  };
  const TStep Steps[] = {
      {"add", [&] { E->actAddExecute(nullptr); }},
      {"add another", [&] { E->actAddExecute(nullptr); }},
      {"move down", [&] { Select(E, {0}), E->actMoveDownExecute(nullptr); }},
      {"move up", [&] { Select(E, {1}), E->actMoveUpExecute(nullptr); }},
      {"delete", [&] { Select(E, {0}), E->actRemoveExecute(nullptr); }},
  };
  for (const TStep& S : Steps) {
    SCOPED_TRACE(S.What);
    // Panels told apart by their texts, so that every move shows in the form.
    for (Integer I = 0; I < Bar->Panels()->Count(); ++I) Name(I, I == 0 ? "first" : "second");
    Designer->Document()->ClearHistory();
    Designer->Document()->SetClean();
    const std::vector<AnsiString> Before = Texts();
    S.Do();
    const std::vector<AnsiString> After = Texts();
    EXPECT_TRUE(Designer->Document()->Modified());
    EXPECT_EQ(Designer->Document()->CommandCount(), 1);
    Designer->Undo();
    EXPECT_EQ(Texts(), Before);
    EXPECT_FALSE(Designer->Document()->Modified());
    ASSERT_EQ(E->ListView->Items()->Count(), Bar->Panels()->Count());
    for (Integer I = 0; I < Bar->Panels()->Count(); ++I)
      EXPECT_EQ(E->ListView->Items()->Objects(I), Bar->Panels()->Items(I));
    Designer->Redo();
    EXPECT_EQ(Texts(), After);
    EXPECT_EQ(E->ListView->Items()->Count(), Bar->Panels()->Count());
  }
}

TEST_F(CollectionEditor, DeleteSelectsTheNextSurvivorAndMovesKeepTheSelection) {
  TCollectionEditorForm* E = Open();
  for (int I = 0; I < 6; ++I) E->actAddExecute(nullptr);
  const std::vector<Integer> Start = Order();
  // Items 2 and 4 go; the item that was 5 (now at 3) is selected.
  Select(E, {2, 4});
  E->actRemoveExecute(nullptr);
  EXPECT_EQ(Order(), (std::vector<Integer>{Start[0], Start[1], Start[3], Start[5]}));
  EXPECT_EQ(Ids(E->SelectedItems()), std::vector<Integer>{Start[5]});
  EXPECT_EQ(E->ListView->Items()->Strings(2), "2 - " + Bar->Panels()->Items(2)->DisplayName());
  // Items 0 and 1 up together: 0 stays, 1 passes it.
  Select(E, {0, 1});
  E->actMoveUpExecute(nullptr);
  EXPECT_EQ(Order(), (std::vector<Integer>{Start[1], Start[0], Start[3], Start[5]}));
  EXPECT_EQ(Ids(E->SelectedItems()), (std::vector<Integer>{Start[1], Start[0]}));
  // The last two down: the last stays, the one before passes it.
  Select(E, {2, 3});
  E->actMoveDownExecute(nullptr);
  EXPECT_EQ(Order(), (std::vector<Integer>{Start[1], Start[0], Start[5], Start[3]}));
  // Down to a single item, then none: an empty list with nothing selected.
  while (Bar->Panels()->Count() > 0) {
    Select(E, {0});
    E->actRemoveExecute(nullptr);
  }
  EXPECT_EQ(E->ListView->Items()->Count(), 0);
  EXPECT_TRUE(E->SelectedItems().empty());
}

TEST_F(CollectionEditor, FreeingTheComponentClosesTheWindow) {
  TCollectionEditorForm* E = Open();
  E->actAddExecute(nullptr);
  delete Bar;
  Bar = nullptr;
  EXPECT_EQ(E->Component, nullptr);
  EXPECT_EQ(E->Collection, nullptr);
  Pump();
  EXPECT_TRUE(CollectionEditors().empty());
}

}  // namespace
}  // namespace qw::test
