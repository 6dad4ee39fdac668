// The links editor and the link dialog without their windows: design signals read from core
// parameters, links generated one to one, bit by bit and merged, the selection matched both ways,
// and the dialog's frames, structure text and checks.
#include <gtest/gtest.h>

#include "instruments/SignalLinkEditors.h"
#include "InstrumentTestKit.h"

namespace qw::test {
namespace {

// Every test starts with an empty link manager and two design instruments, U1 and U2. The manager
// is made with the form as its owner and is not deleted here; the editor model belongs to the
// fixture.
class SignalLinkEditors : public InstrumentTest {
protected:
  void SetUp() override {
    InstrumentTest::SetUp();
    Manager = new TSignalLinkManager(Form.get());
    Editor = std::make_unique<TSignalLinksEditorModel>(Manager);
    // The marks {1} and {2} come out as square brackets, so the first name reads LEDS[7..0].
    // Inputs are listed before outputs: index 0 is LEDS, 1 is SW and 2 is GO.
    Editor->Instruments.push_back(ReadDesignInstrument(
        "U1", "ID=3|Input0Name=LEDS{1}7..0{2}|Input0InitValue=5|Output0Name=SW{1}3..0{2}|Output1Name=GO"));
    // U2 has no ID and an initial value that is no number; both read as 0.
    Editor->Instruments.push_back(ReadDesignInstrument("U2", "Input0Name=B{1}1..0{2}|Input0InitValue=x"));
  }
  TDesignIOSignal* Signal(size_t Instrument, size_t Index) {
    return Editor->Instruments[Instrument]->Signals[Index].get();
  }
  // Puts name and structure into one string for each link, in the manager's order, so a single
  // comparison also checks the order.
  std::vector<AnsiString> LinkNames() {
    std::vector<AnsiString> R;
    for (Integer I = 0; I < Manager->SignalLinkCount(); ++I)
      R.push_back(Manager->SignalLinks(I)->Name() + "=" + Manager->SignalLinks(I)->CompoundSignalName());
    return R;
  }
  TSignalLinkManager* Manager = nullptr;
  std::unique_ptr<TSignalLinksEditorModel> Editor;
};

TEST_F(SignalLinkEditors, DesignSignalsComeFromTheCoreParameters) {
  const TDesignSignalInstrument& U1 = *Editor->Instruments[0];
  EXPECT_EQ(U1.DisplayText(), "U1 (ID = 3)");
  ASSERT_EQ(U1.Signals.size(), 3u);
  EXPECT_EQ(U1.Signals[0]->FullName, "LEDS[7..0]");
  EXPECT_EQ(U1.Signals[0]->BaseName, "LEDS");
  EXPECT_TRUE(U1.Signals[0]->Input);
  EXPECT_EQ(U1.Signals[0]->InitValue, 5);
  EXPECT_FALSE(U1.Signals[1]->Input);
  EXPECT_EQ(Editor->Instruments[1]->DisplayText(), "U2 (ID = 0)");
  EXPECT_EQ(Editor->Instruments[1]->Signals[0]->InitValue, 0) << "not a number";
}

TEST_F(SignalLinkEditors, SplitMergeAndCopy) {
  // Eight bits give eight links, from bit 7 down to bit 0.
  Editor->SplitSelected({Signal(0, 0)});
  ASSERT_EQ(Manager->SignalLinkCount(), 8);
  EXPECT_EQ(LinkNames().front(), "U1_LEDS_7=U1:LEDS[7]");
  EXPECT_EQ(LinkNames().back(), "U1_LEDS_0=U1:LEDS[0]");
  Editor->Confirm = [](const AnsiString&) { return false; };
  EXPECT_FALSE(Editor->CopyAll()) << "No changes nothing";
  EXPECT_EQ(Manager->SignalLinkCount(), 8);
  AnsiString Asked;
  Editor->Confirm = [&](const AnsiString& Q) {
    Asked = Q;
    return true;
  };
  EXPECT_TRUE(Editor->CopyAll());
  EXPECT_EQ(Asked, "This will clear existing signal links. Continue?");
  // The eight split links are gone and each signal has one link, instrument by instrument. GO has
  // no range: its link name gets a 0, its structure stays U1:GO.
  EXPECT_EQ(LinkNames(), (std::vector<AnsiString>{"U1_LEDS_7_0=U1:LEDS[7..0]", "U1_SW_3_0=U1:SW[3..0]", "U1_GO_0=U1:GO",
                                                  "U2_B_1_0=U2:B[1..0]"}));
  EXPECT_EQ(Manager->SignalLinks(0)->Value(), 5u) << "the initial value";
  EXPECT_FALSE(Manager->SignalLinks(1)->IsInput());
  // The width is the sum of the parts, 4 + 2 = 6, in the order the signals are passed.
  TIOSignalLink* Merged = Editor->MergeSelected({Signal(0, 1), Signal(1, 0)});
  ASSERT_NE(Merged, nullptr);
  EXPECT_EQ(Merged->CompoundSignalName(), "U1:SW[3..0],U2:B[1..0]");
  EXPECT_EQ(Merged->GetTotalWidth(), 6);
  EXPECT_FALSE(Merged->IsInput()) << "the first signal's direction";
  EXPECT_EQ(Merged->Name(), "") << "U1_SW_3_0 is taken";
  // One signal alone is nothing to merge, so no link is made.
  EXPECT_EQ(Editor->MergeSelected({Signal(0, 1)}), nullptr);
}

TEST_F(SignalLinkEditors, SelectionsMatchLinksAndSignals) {
  Editor->CopySelected({Signal(0, 0), Signal(1, 0)});
  TIOSignalLink* Both = Editor->MergeSelected({Signal(0, 0), Signal(1, 0)});
  // U2:B is used by its own copy and by the merged link, hence two.
  EXPECT_EQ(Editor->LinksUsing({Signal(1, 0)}).size(), 2u);
  EXPECT_EQ(Editor->SignalsUsedBy({Both}), (std::vector<TDesignIOSignal*>{Signal(0, 0), Signal(1, 0)}));
  Editor->Remove({Both});
  EXPECT_EQ(Manager->SignalLinkCount(), 2);
}

TEST_F(SignalLinkEditors, TheLinkDialogOffersItsDirectionAndBuildsTheStructure) {
  auto* Link = new TOutputIOSignalLink(Form.get());
  Link->SetManager(Manager);
  // The item without a colon gives no frame, while the one naming the unknown U9 does, so three
  // items become two frames.
  Link->SetCompoundSignalName("U1:SW[2..1],nothing,U9:X[0]");
  TEditSignalLinkModel Dialog(Link, Editor->Instruments, 2);
  EXPECT_TRUE(Dialog.NameEnabled);
  EXPECT_EQ(Dialog.Offered().size(), 2u) << "only output signals";
  ASSERT_EQ(Dialog.Frames.size(), 2u);
  EXPECT_EQ(Dialog.Frames[1].Text(), "U1:SW[0]") << "an unknown signal shows the first offered one, bits kept";
  EXPECT_EQ(Dialog.StructureText(), "U1:SW[2..1],U1:SW[0]");
  Dialog.Frames[0].ChooseSignal(Dialog.Offered()[1]);  // GO: bit 0 only
  EXPECT_EQ(Dialog.Frames[0].Text(), "U1:GO[0]");
  // The frame keeps no memory of its earlier 2..1: GO cut it to bit 0, and bit 0 is what SW gets
  // back.
  Dialog.Frames[0].ChooseSignal(Dialog.Offered()[0]);
  EXPECT_EQ(Dialog.Frames[0].Text(), "U1:SW[0]") << "bits in the new range are kept";
  Dialog.AddFrame();
  EXPECT_EQ(Dialog.Frames[2].Text(), "U1:SW[3..0]") << "a new frame shows the first signal whole";
  // The frames are SW[0], SW[0], SW[3..0]; moving index 2 up swaps it with index 1.
  Dialog.MoveUp(2);
  EXPECT_EQ(Dialog.StructureText(), "U1:SW[0],U1:SW[3..0],U1:SW[0]");
  Dialog.MoveDown(0);
  EXPECT_EQ(Dialog.StructureText(), "U1:SW[3..0],U1:SW[0],U1:SW[0]");
  Dialog.Frames[1].Signal = nullptr;
  EXPECT_EQ(Dialog.StructureText(), "U1:SW[3..0],U1:SW[0]") << "a frame without a signal adds nothing";
  Dialog.Name = "  ";
  EXPECT_EQ(Dialog.Check(), "Signal Link's name cannot be empty");
  EXPECT_FALSE(Dialog.Apply());
  Dialog.Name = " Switches ";
  // Later frames move down after each deletion, so index 0 three times empties the list, the frame
  // without a signal included.
  Dialog.DeleteFrame(0);
  Dialog.DeleteFrame(0);
  Dialog.DeleteFrame(0);
  EXPECT_EQ(Dialog.Check(), "Signal Link's structure cannot be empty");
  Dialog.AddFrame();
  EXPECT_TRUE(Dialog.Apply());
  // Apply stores the name without the spaces around it.
  EXPECT_EQ(Link->Name(), "Switches");
  EXPECT_EQ(Link->CompoundSignalName(), "U1:SW[3..0]");
}

}  // namespace
}  // namespace qw::test
