// Margins and padding: aligned controls keep their margins from their neighbours and from the
// parent's edges when they align with margins, a parent's padding keeps its aligned children
// off its edges, and both travel in form streams.
#include <memory>

#include "base/FormStreams.h"
#include "base/Streams.h"
#include "support/FormTestKit.h"
#include "ui/ExtCtrls.h"
#include "ui/StdCtrls.h"

namespace qw::test {
namespace {

class Margins : public FormTest {
protected:
  void SetUp() override {
    F = std::make_unique<TForm>(Application, 0);
    F->SetName("MarginForm");
    Site = Panel("Site", F.get(), alNone);
    Site->SetBounds(0, 0, 200, 100);
    F->Show();
    Pump();
  }
  void TearDown() override {
    F.reset();
    FormTest::TearDown();
  }
  TPanel* Panel(const char* Name, TWinControl* Parent, TAlign Align) {
    auto* P = new TPanel(F.get());
    P->SetName(Name);
    P->SetBevelOuter(bvNone);
    P->SetParent(Parent);
    P->SetBounds(0, 0, 40, 30);
    P->SetAlign(Align);
    return P;
  }
  std::unique_ptr<TForm> F;
  TPanel* Site = nullptr;
};

TEST_F(Margins, DefaultsAndTheControlsBoundsWithMargins) {
  auto* P = Panel("P", Site, alNone);
  P->SetBounds(10, 20, 40, 30);
  TMargins* M = P->Margins();
  EXPECT_EQ((TRect{M->Left(), M->Top(), M->Right(), M->Bottom()}), TRect(3, 3, 3, 3));
  EXPECT_EQ(Site->Padding()->Left() + Site->Padding()->Bottom(), 0);
  // Without AlignWithMargins the bounds with margins are the control's own.
  EXPECT_EQ((TRect{M->ControlLeft(), M->ControlTop(), M->ControlWidth(), M->ControlHeight()}), TRect(10, 20, 40, 30));
  P->SetAlignWithMargins(true);
  M->SetBounds(1, 2, 4, -8);  // a negative side counts as 0
  EXPECT_EQ(M->Bottom(), 0);
  EXPECT_EQ((TRect{M->ControlLeft(), M->ControlTop(), M->ControlWidth(), M->ControlHeight()}), TRect(9, 18, 45, 32));
  EXPECT_EQ((TRect{M->ExplicitLeft(), M->ExplicitTop(), M->ExplicitWidth(), M->ExplicitHeight()}),
            TRect(9, 18, 45, 32));
  // Placing by the bounds with margins puts the control inside them.
  M->SetControlBounds(0, 0, 100, 50);
  EXPECT_EQ(P->BoundsRect(), TRect(1, 2, 96, 50));
  // The class defaults come back on request: 3 for margins, 0 for padding.
  TPadding::InitDefaults(M);
  EXPECT_EQ(M->Left() + M->Top() + M->Right() + M->Bottom(), 0);
  TMargins::InitDefaults(M);
  EXPECT_EQ(M->Left() + M->Top() + M->Right() + M->Bottom(), 12);
}

TEST_F(Margins, AlignedControlsKeepTheirMarginsAndTheParentsPadding) {
  struct TCase {
    const char* What;
    bool TopWithMargins, LeftWithMargins;
    TRect Padding;
    TRect Top, Left, Client;
  };
  const TCase Cases[] = {
      {"plain", false, false, {0, 0, 0, 0}, {0, 0, 200, 30}, {0, 30, 40, 100}, {40, 30, 200, 100}},
      // The top panel keeps 3 from the parent's edges and from the panels under it.
      {"top with margins", true, false, {0, 0, 0, 0}, {3, 3, 197, 33}, {0, 36, 40, 100}, {40, 36, 200, 100}},
      {"left with margins", false, true, {0, 0, 0, 0}, {0, 0, 200, 30}, {3, 33, 43, 97}, {46, 30, 200, 100}},
      // Padding shrinks the area the children are aligned in.
      {"padding", false, false, {5, 6, 7, 8}, {5, 6, 193, 36}, {5, 36, 45, 92}, {45, 36, 193, 92}},
      {"both", true, true, {5, 6, 7, 8}, {8, 9, 190, 39}, {8, 45, 48, 89}, {51, 42, 193, 92}},
  };
  for (const TCase& C : Cases) {
    Site->Padding()->SetBounds(C.Padding.Left, C.Padding.Top, C.Padding.Right, C.Padding.Bottom);
    TPanel* Top = Panel("Top", Site, alTop);
    TPanel* Left = Panel("Left", Site, alLeft);
    TPanel* Client = Panel("Client", Site, alClient);
    Top->SetAlignWithMargins(C.TopWithMargins);
    Left->SetAlignWithMargins(C.LeftWithMargins);
    EXPECT_EQ(Top->BoundsRect(), C.Top) << C.What;
    EXPECT_EQ(Left->BoundsRect(), C.Left) << C.What;
    EXPECT_EQ(Client->BoundsRect(), C.Client) << C.What;
    delete Top;
    delete Left;
    delete Client;
  }
}

TEST_F(Margins, ChangingMarginsOrPaddingRealignsAndExplicitBoundsStay) {
  Site->Padding()->SetLeft(10);
  TPanel* Left = Panel("Left", Site, alLeft);
  EXPECT_EQ(Left->Left(), 10);
  Site->Padding()->SetLeft(20);
  EXPECT_EQ(Left->Left(), 20);
  Left->SetAlignWithMargins(true);
  Left->Margins()->SetLeft(5);
  EXPECT_EQ(Left->BoundsRect(), TRect(25, 3, 65, 97));
  // Alignment moved it; the bounds it was given stay its explicit ones.
  EXPECT_EQ(Left->Margins()->ExplicitWidth(), 48);
}

TEST_F(Margins, MarginsAndPaddingTravelInFormStreams) {
  TPanel* P = Panel("Inner", Site, alTop);
  P->SetAlignWithMargins(true);
  P->Margins()->SetLeft(7);
  Site->Padding()->SetBottom(4);
  TMemoryStream Bin;
  Bin.WriteComponent(F.get());
  Bin.SetPosition(0);
  TStringStream Text;
  ObjectBinaryToText(&Bin, &Text);
  const std::string Out = Text.DataString();
  for (const char* Line : {"AlignWithMargins = True", "Margins.Left = 7", "Padding.Bottom = 4"})
    EXPECT_NE(Out.find(Line), std::string::npos) << Line << "\n" << Out;
  // Sides left at their defaults are not written.
  for (const char* Line : {"Margins.Top", "Padding.Left"}) EXPECT_EQ(Out.find(Line), std::string::npos) << Line;

  F->SetName("Written");
  auto Copy = std::make_unique<TForm>(Application, 0);
  Bin.SetPosition(0);
  Bin.ReadComponent(Copy.get());
  auto* Inner = dynamic_cast<TPanel*>(Copy->FindComponent("Inner"));
  auto* CopySite = dynamic_cast<TPanel*>(Copy->FindComponent("Site"));
  ASSERT_TRUE(Inner && CopySite);
  EXPECT_TRUE(Inner->AlignWithMargins());
  EXPECT_EQ(Inner->Margins()->Left(), 7);
  EXPECT_EQ(Inner->Margins()->Top(), 3);
  EXPECT_EQ(CopySite->Padding()->Bottom(), 4);
}

}  // namespace
}  // namespace qw::test
