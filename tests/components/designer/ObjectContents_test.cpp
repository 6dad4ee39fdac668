// Editors that change an object a component holds (a memo's lines, an image's picture, a button's
// glyph, a status bar's panels): each confirmed change is one undo step, undo and redo give back
// the form text exactly, and a picture survives the form file.
#include <gtest/gtest.h>

#include <filesystem>

#include "DesignerTestKit.h"
#include "base/ClassRegistry.h"
#include "base/Collection.h"
#include "components/designer/DesignRegistry.h"
#include "components/designer/GraphicEditors.h"
#include "components/designer/InspectorEditors.h"
#include "components/designer/ObjectInspector.h"
#include "ui/Buttons.h"
#include "ui/ComCtrls.h"
#include "ui/ExtCtrls.h"
#include "ui/StdCtrls.h"

namespace qw::test {
namespace {

// Works on a designed form with a memo, an image, a speed button and a two-panel status bar, and
// on an inspector that sits on a separate host form. The tests put canned answers into the dialog
// hooks, run an edit through the inspector, then compare the form's text and the history's command
// count from before and after. The hooks outlive a test, so SetUp saves them and TearDown puts
// them back.
class ObjectContents : public DesignedFormTest {
protected:
  void SetUp() override {
    DesignedFormTest::SetUp();
    RegisterClasses({TMemo::StaticClass(), TImage::StaticClass(), TSpeedButton::StaticClass(), TStatusBar::StaticClass()});
    Designer->InsertComponent(TMemo::StaticClass(), nullptr, {8, 8, 120, 80});
    Designer->InsertComponent(TImage::StaticClass(), nullptr, {130, 8, 230, 80});
    Designer->InsertComponent(TSpeedButton::StaticClass(), nullptr, {240, 8, 263, 30});
    Bar = static_cast<TStatusBar*>(Designer->InsertComponent(TStatusBar::StaticClass(), nullptr, {0, 300, 480, 320}));
    for (const char* T : {"a", "b"}) static_cast<TStatusPanel*>(Bar->Panels()->Add())->SetText(T);
    RegisterInspectorEditors();
    // Must follow the insertions and panel texts above: tests count steps from an empty history
    // and expect Modified() to be false once their edit is undone.
    Doc().ClearHistory();
    Doc().SetClean();
    Host = new TForm(nullptr, 0);
    Inspector = new TDCObjectInspector(Host);
    Inspector->SetParent(Host);
    Inspector->SetBounds(0, 0, 250, 360);
    Inspector->OnError = [this](const AnsiString& M) { Errors.push_back(M); };
    Inspector->SetDesigner(Designer.get());
    // A small bitmap on disk for the picture dialog to load.
    TBitmap B;
    B.SetSize(5, 3);
    B.Canvas()->Brush()->SetColor(clRed);
    B.Canvas()->FillRect({0, 0, 5, 3});
    // The process id keeps test processes running side by side off each other's file.
    File = (std::filesystem::temp_directory_path() / ("qw-contents-" + std::to_string(getpid()) + ".bmp")).string();
    B.SaveToFile(File);
    SavedLines = InspectorDialogs().EditLines;
    SavedPicture = PictureDialog();
  }
  void TearDown() override {
    InspectorDialogs().EditLines = SavedLines;
    PictureDialog() = SavedPicture;
    std::filesystem::remove(File);
    // Host owns the inspector, so this frees both, before the base class takes down the designer
    // the inspector was given.
    Free(Host);
    DesignedFormTest::TearDown();
  }

  TStatusBar* Bar = nullptr;
  TForm* Host = nullptr;
  TDCObjectInspector* Inspector = nullptr;
  std::vector<AnsiString> Errors;
  std::string File;
  std::function<bool(AnsiString&)> SavedLines;
  TEditPicture SavedPicture;
};

TEST_F(ObjectContents, EachConfirmedDialogIsOneUndoStepAndUndoRedoGiveTheFormTextBack) {
  struct TCase {
    const char* Object;
    const char* Path;
    std::function<void()> Answer;
    const char* ShownAfter;  // nullptr: not checked
    bool Changes;
  };
  // The comma expression writes the text even when Ok is false, so a cancelled row proves that the
  // edited text is dropped. The copies are needed because the hook runs after this lambda has
  // returned.
  const auto Lines = [](const char* Text, bool Ok) {
    return [=] { InspectorDialogs().EditLines = [=](AnsiString& T) { return T = Text, Ok; }; };
  };
  // Two stages: the outer lambda installs the hook, the inner one loads or clears the picture when
  // the dialog is asked for. It too changes the picture before reporting a cancel.
  const auto Picture = [this](bool Load, bool Ok) {
    return [=, this] {
      PictureDialog() = [=, this](TPicture& P, TClass) {
        if (Load) P.LoadFromFile(File);
        else P.Assign(nullptr);
        return Ok;
      };
    };
  };
  // The rows share one form and their order matters. The cancelled clear of Image1 needs the
  // bitmap loaded two rows earlier, which the redo left in place, and the last row then clears
  // that same bitmap.
  const TCase Cases[] = {
      {"Memo1", "Lines", Lines("one\r\ntwo", true), nullptr, true},
      {"Memo1", "Lines", Lines("three", false), nullptr, false},
      {"Image1", "Picture", Picture(true, true), "(TBitmap)", true},
      {"SpeedButton1", "Glyph", Picture(true, true), "(TBitmap)", true},
      {"Image1", "Picture", Picture(false, false), "(TBitmap)", false},
      {"Image1", "Picture", Picture(false, true), "(None)", true},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(std::string(C.Object) + "." + C.Path);
    Inspector->SetSelection({Form->FindComponent(C.Object)});
    const std::string Before = Text();
    const AnsiString ShownBefore = Inspector->ValueOf(C.Path);
    const Integer Steps = Doc().CommandCount();
    C.Answer();
    // True is expected for cancelled rows too, so only the step count and the text tell whether
    // anything changed.
    ASSERT_TRUE(Inspector->EditProperty(C.Path)) << Inspector->LastError();
    if (!C.Changes) {
      EXPECT_EQ(Doc().CommandCount(), Steps);
      EXPECT_EQ(Text(), Before);
      continue;
    }
    // Relative to Steps, since earlier rows leave their redone commands behind: the count goes 1,
    // 1, 2, 3, 3, 4 over the six rows.
    EXPECT_EQ(Doc().CommandCount(), Steps + 1);
    if (C.ShownAfter) EXPECT_EQ(Inspector->ValueOf(C.Path), C.ShownAfter);
    const std::string After = Text();
    EXPECT_NE(After, Before);
    Designer->Undo();
    EXPECT_EQ(Text(), Before);
    EXPECT_EQ(Inspector->ValueOf(C.Path), ShownBefore);
    Designer->Redo();
    EXPECT_EQ(Text(), After);
  }
  EXPECT_TRUE(Errors.empty());
}

TEST_F(ObjectContents, APictureAndAGlyphSurviveTheFormFile) {
  PictureDialog() = [this](TPicture& P, TClass) { return P.LoadFromFile(File), true; };
  for (const char* Name : {"Image1", "SpeedButton1"}) {
    Inspector->SetSelection({Form->FindComponent(Name)});
    // The std::string makes this a comparison of text; two char pointers would compare addresses.
    ASSERT_TRUE(Inspector->EditProperty(Name == std::string("Image1") ? "Picture" : "Glyph"));
  }
  const std::string Saved = Text();
  EXPECT_NE(Saved.find("Picture.Data = {"), std::string::npos);
  EXPECT_NE(Saved.find("Glyph.Data = {"), std::string::npos);
  // Read into a fresh form and written again: the same text, the same pixels.
  TForm* Again = new TForm(nullptr, 0);
  {
    // The inner block ends this designer's life before the form it designs is freed.
    TDCFormDesigner D;
    D.Design(Again, Again);
    TMemoryStream In;
    In.Write(Saved.data(), Integer(Saved.size()));
    // Writing leaves the position at the end, so without the rewind the load would find nothing to
    // read.
    In.SetPosition(0);
    D.LoadFromStream(In);
    TMemoryStream Out;
    D.SaveToStream(Out);
    // The fresh root has no name of its own; the rest is the same.
    const std::string Written(static_cast<const char*>(Out.Memory()), size_t(Out.Size()));
    // Compares from the first line break on, which skips the root's own line.
    EXPECT_EQ(Written.substr(Written.find('\n')), Saved.substr(Saved.find('\n')));
    auto* Image = dynamic_cast<TImage*>(Again->FindComponent("Image1"));
    ASSERT_NE(Image, nullptr);
    ASSERT_NE(Image->Picture()->Bitmap(), nullptr);
    EXPECT_EQ(Image->Picture()->Width(), 5);
    // The middle pixel of the 5 by 3 bitmap filled with red in SetUp.
    EXPECT_EQ(Image->Picture()->Bitmap()->Canvas()->Pixels(2, 1), clRed);
  }
  Free(Again);
}

TEST_F(ObjectContents, AnEditOfACollectionItemIsOneStepAndUndoLeavesNoDeadItemInTheInspector) {
  // The selection is a collection item, not a component: the second panel, whose text is "b".
  Inspector->SetSelection({Bar->Panels()->Items(1)});
  EXPECT_EQ(Inspector->ValueOf("Text"), "b");
  ASSERT_TRUE(Inspector->Commit("Text", "c")) << Inspector->LastError();
  EXPECT_EQ(Doc().CommandCount(), 1);
  EXPECT_TRUE(Doc().Modified());
  Designer->Undo();
  EXPECT_EQ(static_cast<TStatusPanel*>(Bar->Panels()->Items(1))->Text(), "b");
  // The undo made the panels anew: the inspector holds none of the old ones (a new panel may sit
  // where an old one was) and shows the value given back.
  for (TPersistent* P : Inspector->Selection()) {
    bool Live = false;
    // Compares addresses only, so a stale pointer is detected without being read.
    for (Integer I = 0; I < Bar->Panels()->Count(); ++I) Live = Live || P == Bar->Panels()->Items(I);
    EXPECT_TRUE(Live);
  }
  // An empty selection is accepted after the undo; a value is checked only if a panel is still
  // selected.
  if (!Inspector->Selection().empty()) EXPECT_EQ(Inspector->ValueOf("Text"), "b");
  EXPECT_FALSE(Doc().Modified());
  Designer->Redo();
  EXPECT_EQ(static_cast<TStatusPanel*>(Bar->Panels()->Items(1))->Text(), "c");
}

}  // namespace
}  // namespace qw::test
