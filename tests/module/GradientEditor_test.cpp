// The gradient editor on its working copy: where handles stand, the colour a new stop takes from
// its neighbours, typed locations clamped or ignored, deleting, and the edited gradient untouched
// until OK.
#include <gtest/gtest.h>

#include "instruments/InstrumentClasses.h"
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
    EXPECT_EQ(GradientPositionAt(GradientHandleLeft(P, 24, 406), 24, 406), P);
  }
  EXPECT_EQ(GradientHandleLeft(0, 24, 406), 21);
  EXPECT_EQ(GradientPositionAt(-500, 24, 406), 0);
  EXPECT_EQ(GradientPositionAt(5000, 24, 406), 100);
}

TEST_F(GradientEditor, ANewStopTakesItsNeighboursColour) {
  TXPGradient G(nullptr);
  // The first stop of an empty gradient is black; one left of it copies it.
  EXPECT_EQ(AddGradientStop(&G, 60)->Color(), clBlack);
  G.Stop(0)->SetColor(clRed);
  EXPECT_EQ(AddGradientStop(&G, 20)->Color(), clRed);
  G.Stop(0)->SetColor(clBlue);
  // Right of the last: the last's colour; between two: the colour between.
  EXPECT_EQ(AddGradientStop(&G, 90)->Color(), clRed);
  TXPGradientColorStop* Mid = AddGradientStop(&G, 40);
  EXPECT_NE(Mid->Color(), clBlue);
  EXPECT_NE(Mid->Color(), clRed);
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
  Form.RebuildHandles(nullptr);
  ASSERT_EQ(Form.Handles.size(), 2u);
  EXPECT_FALSE(Form.Edit_Location->Enabled());
  TXPGradientColorStop* First = Form.Gradient->Stop(0);
  Form.RebuildHandles(First);
  Form.SelectHandle(Form.HandleOf(First));
  EXPECT_TRUE(Form.Edit_Location->Enabled());
  Form.Edit_Location->SetText("250");
  EXPECT_EQ(First->Position(), 100);
  Form.Edit_Location->SetText("abc");
  EXPECT_EQ(First->Position(), 100);
  Form.Edit_Location->SetText("30");
  EXPECT_EQ(First->Position(), 30);
  Form.SetStopColor(clLime);
  EXPECT_EQ(First->Color(), clLime);
  Form.DeleteSelected();
  EXPECT_EQ(Form.Gradient->Count(), 1);
  EXPECT_EQ(Form.Handles.size(), 1u);
  // The source is a separate gradient: nothing reached it.
  EXPECT_EQ(Source.Count(), 2);
  EXPECT_EQ(Source.Stop(0)->Position(), 0);
  EXPECT_EQ(Source.Stop(0)->Color(), clRed);
}

}  // namespace
}  // namespace qw::test
