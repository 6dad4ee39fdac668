// The gradient editor on its working copy: where handles stand, the colour a new stop takes from
// its neighbours, typed locations clamped or ignored, deleting, and the edited gradient untouched
// until OK; the property editor's OK one undo step of the form.
#include <gtest/gtest.h>

#include "base/ClassRegistry.h"
#include "components/designer/DesignDocument.h"
#include "components/designer/FormDesigner.h"
#include "components/designer/ObjectInspector.h"
#include "instruments/InstrumentClasses.h"
#include "instruments/InstrumentProgress.h"
#include "components/designer/DesignRegistry.h"
#include "components/designer/InspectorEditors.h"
#include "module/GradientEditor.h"
#include "support/FormTestKit.h"
#include "ui/ExtCtrls.h"
#include "ui/StdCtrls.h"

namespace qw::test {
namespace {

class GradientEditor : public FormTest {};

TEST_F(GradientEditor, HandlePlacesAndPositionsAreInverseAcrossTheBar) {
  for (Integer P : {0, 1, 37, 50, 99, 100}) {
    SCOPED_TRACE(P);
    // Turning a position into a handle place and back must give the same position, or a handle
    // would drift without being moved.
    EXPECT_EQ(GradientPositionAt(GradientHandleLeft(P, 24, 406), 24, 406), P);
  }
  // The handle for position 0 starts 3 to the left of the 24 passed in.
  EXPECT_EQ(GradientHandleLeft(0, 24, 406), 21);
  // Places far outside the bar are clamped to the ends of the 0 to 100 range.
  EXPECT_EQ(GradientPositionAt(-500, 24, 406), 0);
  EXPECT_EQ(GradientPositionAt(5000, 24, 406), 100);
}

TEST_F(GradientEditor, ANewStopTakesItsNeighboursColour) {
  TXPGradient G(nullptr);
  // The first stop of an empty gradient is black; one left of it copies it.
  EXPECT_EQ(AddGradientStop(&G, 60)->Color(), clBlack);
  G.Stop(0)->SetColor(clRed);
  EXPECT_EQ(AddGradientStop(&G, 20)->Color(), clRed);
  // Stops are ordered by position, so index 0 is now the one at 20 and the red one at 60 has moved
  // to index 1.
  G.Stop(0)->SetColor(clBlue);
  // Right of the last: the last's colour; between two: the colour between.
  EXPECT_EQ(AddGradientStop(&G, 90)->Color(), clRed);
  // Between blue at 20 and red at 60, so the new colour must be neither of the two.
  TXPGradientColorStop* Mid = AddGradientStop(&G, 40);
  EXPECT_NE(Mid->Color(), clBlue);
  EXPECT_NE(Mid->Color(), clRed);
  // The stops now stand at 20, 40, 60 and 90.
  EXPECT_EQ(G.Count(), 4);
  // A click where a stop stands recolours it instead of adding one.
  AddGradientStop(&G, 60);
  EXPECT_EQ(G.Count(), 4);
}

TEST_F(GradientEditor, LocationsAreClampedNonNumbersIgnoredAndTheSourceKeptUntilOK) {
  TXPGradient Source(nullptr);
  Source.InsertColorStop(0, clRed);
  Source.InsertColorStop(100, clBlue);
  TGradientEditorForm Form(nullptr);
  Form.Gradient->Assign(&Source);
  // Rebuilding without a stop selects nothing, which leaves the location box disabled.
  Form.RebuildHandles(nullptr);
  ASSERT_EQ(Form.Handles.size(), 2u);
  EXPECT_FALSE(Form.Edit_Location->Enabled());
  TXPGradientColorStop* First = Form.Gradient->Stop(0);
  // The handles are built anew, so the one to select is looked up afterwards through its stop.
  Form.RebuildHandles(First);
  Form.SelectHandle(Form.HandleOf(First));
  EXPECT_TRUE(Form.Edit_Location->Enabled());
  // Setting the text moves the stop at once: 250 is clamped to 100, "abc" leaves that 100 in
  // place, and 30 is taken as it is.
  Form.Edit_Location->SetText("250");
  EXPECT_EQ(First->Position(), 100);
  Form.Edit_Location->SetText("abc");
  EXPECT_EQ(First->Position(), 100);
  Form.Edit_Location->SetText("30");
  EXPECT_EQ(First->Position(), 30);
  Form.SetStopColor(clLime);
  EXPECT_EQ(First->Color(), clLime);
  // Removes First, the selected stop, and its handle with it; First must not be used after this.
  Form.DeleteSelected();
  EXPECT_EQ(Form.Gradient->Count(), 1);
  EXPECT_EQ(Form.Handles.size(), 1u);
  // The source is a separate gradient: nothing reached it.
  EXPECT_EQ(Source.Count(), 2);
  EXPECT_EQ(Source.Stop(0)->Position(), 0);
  EXPECT_EQ(Source.Stop(0)->Color(), clRed);
}

TEST_F(GradientEditor, TheWheelOverTheLocationMovesTheStopOnePercentWithinTheBar) {
  TGradientEditorForm Form(nullptr);
  Form.Gradient->InsertColorStop(50, clRed);
  TXPGradientColorStop* Stop = Form.Gradient->Stop(0);
  Form.RebuildHandles(Stop);
  Form.SelectHandle(Form.HandleOf(Stop));
  const struct {
    Integer From, Delta, To;
  } Cases[] = {{50, -120, 49}, {50, 120, 51}, {0, -120, 0}, {100, 120, 100}, {0, 120, 1}, {100, -120, 99}};
  for (const auto& C : Cases) {
    SCOPED_TRACE(std::to_string(C.From) + " " + std::to_string(C.Delta));
    Form.Edit_Location->SetText(IntToStr(C.From));
    // Makes sure the typed start value has reached the stop before the wheel is tried.
    ASSERT_EQ(Stop->Position(), C.From);
    // The wheel counts as handled even at the ends, where the position stays the same.
    EXPECT_TRUE(Form.Edit_Location->DoMouseWheel({}, C.Delta, {0, 0})) << "the wheel is handled";
    EXPECT_EQ(Stop->Position(), C.To);
    EXPECT_EQ(Form.Edit_Location->Text(), IntToStr(C.To));
  }
}

TEST_F(GradientEditor, ThePropertysOKIsOneUndoStepAndCancelChangesNothing) {
  RegisterClasses({TInstrumentProgressBar::StaticClass()});
  RegisterInspectorEditors();
  RegisterPropertyEditor(TXPGradient::StaticClass(), nullptr, "", TXPGradientProperty::StaticClass());
  TForm* Form = new TForm(nullptr, 0);
  Form->SetName("Form1");
  Form->Show();
  {
    // Lives in an inner block so that the designer and the inspector's host are gone before Form
    // is freed.
    TDCFormDesigner Designer;
    Designer.Design(Form, Form);
    auto* Bar = static_cast<TInstrumentProgressBar*>(
        Designer.InsertComponent(TInstrumentProgressBar::StaticClass(), nullptr, {8, 8, 200, 30}));
    // Forgets the insertion of the bar, so that the command counts below start from zero.
    Designer.Document()->ClearHistory();
    TForm Host(nullptr, 0);
    auto& Inspector = *new TDCObjectInspector(&Host);
    Inspector.SetParent(&Host);
    Inspector.SetDesigner(&Designer);
    Inspector.SetSelection({Bar});
    // Copies positions and colours as plain values, so that the states before and after can be
    // compared once the gradient has changed.
    const auto Stops = [&] {
      std::vector<std::pair<Integer, TColor>> R;
      for (Integer I = 0; I < Bar->ActiveColors()->Count(); ++I)
        R.push_back({Bar->ActiveColors()->Stop(I)->Position(), Bar->ActiveColors()->Stop(I)->Color()});
      return R;
    };
    const auto Before = Stops();
    auto Saved = GradientDialog();
    bool Ok = false;
    // Replaces the dialog by one that adds a stop and then answers Ok. The stop is added on cancel
    // too, which shows that the bar's gradient is not what the dialog edits.
    GradientDialog() = [&](TXPGradient* G) { return G->InsertColorStop(50, clLime), Ok; };
    ASSERT_TRUE(Inspector.EditProperty("ActiveColors")) << Inspector.LastError();
    EXPECT_EQ(Stops(), Before);
    EXPECT_EQ(Designer.Document()->CommandCount(), 0);
    Ok = true;
    ASSERT_TRUE(Inspector.EditProperty("ActiveColors"));
    const auto After = Stops();
    EXPECT_NE(After, Before);
    // The whole edit is a single command, so one Undo restores every stop and one Redo brings the
    // change back.
    EXPECT_EQ(Designer.Document()->CommandCount(), 1);
    Designer.Undo();
    EXPECT_EQ(Stops(), Before);
    Designer.Redo();
    EXPECT_EQ(Stops(), After);
    // The replacement refers to the local Ok, so it must not stay installed after this block.
    GradientDialog() = Saved;
  }
  Free(Form);
}

}  // namespace
}  // namespace qw::test
