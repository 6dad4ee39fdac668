// The link dialog's window: frames built from the link, a signal chosen in a frame keeping its
// range, frames deleted and moved, the structure text, the checks of OK, and the dialog run
// through the dialog service.
#include <gtest/gtest.h>

#include "instruments/SignalLinkEditorForms.h"
#include "ui/Dialogs.h"
#include "ui/StdCtrls.h"
#include "InstrumentTestKit.h"

namespace qw::test {
namespace {

class SignalLinkDialog : public InstrumentTest {
protected:
  void SetUp() override {
    InstrumentTest::SetUp();
    Manager = new TSignalLinkManager(Form.get());
    Instruments.push_back(ReadDesignInstrument(
        "U1", "ID=3|Input0Name=LEDS{1}7..0{2}|Input1Name=KEYS{1}3..0{2}|Output0Name=SW{1}3..0{2}"));
    Instruments.push_back(ReadDesignInstrument("U2", "Input0Name=B{1}1..0{2}"));
    Link = new TInputIOSignalLink(Form.get());
    Link->SetManager(Manager);
    Link->SetName("Leds");
    Link->SetCompoundSignalName("U1:LEDS[5..2],U2:B[1]");
  }
  TSignalLinkManager* Manager = nullptr;
  TDesignInstruments Instruments;
  TInputIOSignalLink* Link = nullptr;
};

TEST_F(SignalLinkDialog, FramesFollowTheLinkAndEditItsStructure) {
  TEditSignalLinkForm D(nullptr, Link, Instruments, 2);
  TSignalChunkManager* Chunks = D.ChunkManager();
  ASSERT_EQ(Chunks->Frames().size(), 2u);
  TSignalChunkFrame* First = Chunks->Frames()[0];
  EXPECT_EQ(First->Combo_SignalName->Items()->Count(), 3) << "the input signals only";
  EXPECT_EQ(First->Combo_SignalName->Text(), "U1:LEDS");
  EXPECT_EQ(First->Combo_High->Items()->Count(), 8);
  EXPECT_EQ(First->Combo_High->Text(), "5");
  EXPECT_EQ(First->Combo_Low->Text(), "2");
  EXPECT_EQ(D.Edit_Structure->Text(), "U1:LEDS[5..2],U2:B[1]");
  EXPECT_TRUE(D.Edit_Name->Enabled());
  EXPECT_EQ(First->Name().substr(0, 9), "ChunkCtrl");
  EXPECT_NE(First->Name(), Chunks->Frames()[1]->Name());
  // Another signal keeps the bits it has too; a bit it lacks falls back to its end.
  First->Combo_SignalName->SetItemIndex(1);  // KEYS[3..0]
  First->SignalChanged(First->Combo_SignalName);
  EXPECT_EQ(D.Edit_Structure->Text(), "U1:KEYS[3..2],U2:B[1]");
  First->Combo_Low->SetItemIndex(3);
  First->RangeChanged(First->Combo_Low);
  EXPECT_EQ(D.Edit_Structure->Text(), "U1:KEYS[3..0],U2:B[1]");
  Chunks->MoveFrame(Chunks->Frames()[1], true);
  EXPECT_EQ(D.Edit_Structure->Text(), "U2:B[1],U1:KEYS[3..0]");
  EXPECT_LT(Chunks->Frames()[0]->Top(), Chunks->Frames()[1]->Top());
  Chunks->MoveFrame(Chunks->Frames()[0], true);
  EXPECT_EQ(D.Edit_Structure->Text(), "U2:B[1],U1:KEYS[3..0]") << "the first stays first";
  Chunks->DeleteFrame(Chunks->Frames()[0]);
  EXPECT_EQ(D.Edit_Structure->Text(), "U1:KEYS[3..0]");
  D.Button_AddSignalChunk->Click();
  EXPECT_EQ(D.Edit_Structure->Text(), "U1:KEYS[3..0],U1:LEDS[7..0]") << "a new frame shows the first signal whole";
}

TEST_F(SignalLinkDialog, OKRefusesAnEmptyNameOrStructure) {
  TDialogScript Script;
  TEditSignalLinkForm D(nullptr, Link, Instruments, 2);
  D.Edit_Name->SetText("  ");
  Script.Answer(mrOk);
  EXPECT_FALSE(D.CheckInput());
  D.Edit_Name->SetText("Keys");
  while (!D.ChunkManager()->Frames().empty()) D.ChunkManager()->DeleteFrame(D.ChunkManager()->Frames()[0]);
  Script.Answer(mrOk);
  EXPECT_FALSE(D.CheckInput());
  ASSERT_EQ(Script.Requests().size(), 2u);
  // The messages' texts are the model's (its own tests); here each refusal shows one error.
  EXPECT_EQ(Script.Requests()[0].Caption, "Error");
  EXPECT_EQ(Script.Requests()[1].Caption, "Error");
  EXPECT_EQ(Link->Name(), "Leds") << "nothing written";
}

TEST_F(SignalLinkDialog, ConfirmedInputIsWrittenIntoTheLink) {
  TDialogAnswer Edit;
  Edit.Result = mrOk;
  Edit.Apply = [](TObject* Dialog) {
    auto* D = static_cast<TEditSignalLinkForm*>(Dialog);
    D->Edit_Name->SetText(" Lamps ");
    D->ChunkManager()->DeleteFrame(D->ChunkManager()->Frames()[1]);
  };
  {
    TDialogScript Script({Edit});
    EXPECT_TRUE(EditSignalLink(Link, Manager, Instruments, 2));
  }
  EXPECT_EQ(Link->Name(), "Lamps");
  EXPECT_EQ(Link->CompoundSignalName(), "U1:LEDS[5..2]");
  TDialogScript Cancelled({TDialogAnswer{mrCancel}});
  EXPECT_FALSE(EditSignalLink(Link, Manager, Instruments, 2));
  EXPECT_EQ(Link->Name(), "Lamps");
}

TEST_F(SignalLinkDialog, ANewLinkIsOfferedAFreeNameAndItsDirectionsSignals) {
  auto* Out = new TOutputIOSignalLink(Form.get());
  new TInputIOSignalLink(Form.get());
  Form->Components(Form->ComponentCount() - 1)->SetName("SignalLink1");
  TEditSignalLinkForm D(nullptr, Out, Instruments, 0);
  EXPECT_EQ(D.Edit_Name->Text(), "SignalLink2");
  EXPECT_FALSE(D.Edit_Name->Enabled()) << "without option bit 1";
  D.Button_AddSignalChunk->Click();
  EXPECT_EQ(D.ChunkManager()->Frames()[0]->Combo_SignalName->Items()->Count(), 1);
  EXPECT_EQ(D.Edit_Structure->Text(), "U1:SW[3..0]");
}

}  // namespace
}  // namespace qw::test
