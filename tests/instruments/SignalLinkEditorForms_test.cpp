// The signal-link editors' windows. The link dialog: frames built from the link, a signal chosen
// in a frame keeping its range, frames deleted and moved, the structure text, the checks of OK,
// the dialog run through the dialog service. The links editor: one window per manager, its trees,
// actions, their tool bar pictures and selections, renames and a manager that goes away.
#include <gtest/gtest.h>

#include <set>

#include "base/Modules.h"
#include "base/Strings.h"
#include "components/grid/TreeList.h"
#include "instruments/SignalLinkEditorForms.h"
#include "script-engine/core/Hub.h"
#include "ui/ActnList.h"
#include "ui/ComCtrls.h"
#include "ui/ImgList.h"
#include "ui/Dialogs.h"
#include "host-contract/RT_ClientServerInterface.fakes.h"
#include "softdevices/SoftDeviceWorkbench.h"
#include "softdevices/RT_SoftDevices_Workbench.fakes.h"
#include "support/WindowShot.h"
#include "support/WorkspaceFixture.h"
#include "platform/Screenshot.h"
#include "ui/StdCtrls.h"
#include "InstrumentTestKit.h"

namespace qw::test {
namespace {

// Provides two parsed instruments and one input link. U1 has the inputs LEDS (8 bits) and KEYS (4
// bits) and the output SW (4 bits); U2 has the 2-bit input B. The link joins four bits of LEDS
// with one bit of B, so a dialog opened on it starts with two frames.
class SignalLinkDialog : public InstrumentTest {
protected:
  void SetUp() override {
    InstrumentTest::SetUp();
    Manager = new TSignalLinkManager(Form.get());
    // The parameters are separated by bars, and {1} and {2} stand where the brackets of a bus
    // range belong: LEDS{1}7..0{2} is read as LEDS[7..0].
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
  // The form owns both the link and its manager, so these raw pointers are good only until the
  // base class frees the form.
  TInputIOSignalLink* Link = nullptr;
};

TEST_F(SignalLinkDialog, FramesFollowTheLinkAndEditItsStructure) {
  // The last argument is a set of option bits. The value 2 sets bit 1, which lets the user edit
  // the link's name.
  TEditSignalLinkForm D(nullptr, Link, Instruments, 2);
  TSignalChunkManager* Chunks = D.ChunkManager();
  ASSERT_EQ(Chunks->Frames().size(), 2u);
  TSignalChunkFrame* First = Chunks->Frames()[0];
  // LEDS, KEYS and B are listed. SW is left out because it is an output and the link is an input
  // link.
  EXPECT_EQ(First->Combo_SignalName->Items()->Count(), 3) << "the input signals only";
  EXPECT_EQ(First->Combo_SignalName->Text(), "U1:LEDS");
  EXPECT_EQ(First->Combo_High->Items()->Count(), 8);
  EXPECT_EQ(First->Combo_High->Text(), "5");
  EXPECT_EQ(First->Combo_Low->Text(), "2");
  EXPECT_EQ(D.Edit_Structure->Text(), "U1:LEDS[5..2],U2:B[1]");
  EXPECT_TRUE(D.Edit_Name->Enabled());
  // Only the prefix of the name is fixed; the rest must differ from frame to frame.
  EXPECT_EQ(First->Name().substr(0, 9), "ChunkCtrl");
  EXPECT_NE(First->Name(), Chunks->Frames()[1]->Name());
  // Another signal keeps the bits it has too; a bit it lacks falls back to its end.
  First->Combo_SignalName->SetItemIndex(1);  // KEYS[3..0]
  // The handler is called directly, standing in for the user's choice in the list.
  First->SignalChanged(First->Combo_SignalName);
  // The frame held bits 5..2. KEYS has no bit 5, so the high end drops to 3, while bit 2 exists
  // and is kept. The second chunk is not touched.
  EXPECT_EQ(D.Edit_Structure->Text(), "U1:KEYS[3..2],U2:B[1]");
  // The bits are listed from the highest down, so index 3 of KEYS[3..0] is bit 0.
  First->Combo_Low->SetItemIndex(3);
  First->RangeChanged(First->Combo_Low);
  EXPECT_EQ(D.Edit_Structure->Text(), "U1:KEYS[3..0],U2:B[1]");
  // True moves the frame towards the start of the list, and the structure text is rebuilt in the
  // new order.
  Chunks->MoveFrame(Chunks->Frames()[1], true);
  EXPECT_EQ(D.Edit_Structure->Text(), "U2:B[1],U1:KEYS[3..0]");
  // The frames' places on the screen have to follow the list, not only the text.
  EXPECT_LT(Chunks->Frames()[0]->Top(), Chunks->Frames()[1]->Top());
  Chunks->MoveFrame(Chunks->Frames()[0], true);
  EXPECT_EQ(D.Edit_Structure->Text(), "U2:B[1],U1:KEYS[3..0]") << "the first stays first";
  Chunks->DeleteFrame(Chunks->Frames()[0]);
  EXPECT_EQ(D.Edit_Structure->Text(), "U1:KEYS[3..0]");
  D.Button_AddSignalChunk->Click();
  EXPECT_EQ(D.Edit_Structure->Text(), "U1:KEYS[3..0],U1:LEDS[7..0]") << "a new frame shows the first signal whole";
}

TEST_F(SignalLinkDialog, OKRefusesAnEmptyNameOrStructure) {
  // Answers the message boxes that the refusals open. Each answer is queued before the CheckInput
  // call that needs it.
  TDialogScript Script;
  TEditSignalLinkForm D(nullptr, Link, Instruments, 2);
  // A name made only of blanks counts as empty.
  D.Edit_Name->SetText("  ");
  Script.Answer(mrOk);
  EXPECT_FALSE(D.CheckInput());
  // With a valid name in place, the second refusal can only come from the missing chunks.
  D.Edit_Name->SetText("Keys");
  while (!D.ChunkManager()->Frames().empty()) D.ChunkManager()->DeleteFrame(D.ChunkManager()->Frames()[0]);
  Script.Answer(mrOk);
  EXPECT_FALSE(D.CheckInput());
  ASSERT_EQ(Script.Requests().size(), 2u);
  // The messages' texts are the model's (its own tests); here each refusal shows one error.
  EXPECT_EQ(Script.Requests()[0].Caption, "Error");
  EXPECT_EQ(Script.Requests()[1].Caption, "Error");
  // CheckInput only tests what was typed. The link keeps its old name whatever the result.
  EXPECT_EQ(Link->Name(), "Leds") << "nothing written";
}

TEST_F(SignalLinkDialog, ConfirmedInputIsWrittenIntoTheLink) {
  TDialogAnswer Edit;
  Edit.Result = mrOk;
  // Apply acts on the open dialog in place of the user, before the dialog ends with Result.
  Edit.Apply = [](TObject* Dialog) {
    auto* D = static_cast<TEditSignalLinkForm*>(Dialog);
    // The blanks around the name are there on purpose: the link must receive it trimmed, as Lamps.
    D->Edit_Name->SetText(" Lamps ");
    D->ChunkManager()->DeleteFrame(D->ChunkManager()->Frames()[1]);
  };
  {
    // The script lives in a block of its own so that it is gone before the second one is set up.
    TDialogScript Script({Edit});
    EXPECT_TRUE(EditSignalLink(Link, Manager, Instruments, 2));
  }
  EXPECT_EQ(Link->Name(), "Lamps");
  EXPECT_EQ(Link->CompoundSignalName(), "U1:LEDS[5..2]");
  TDialogAnswer Cancel;
  Cancel.Result = mrCancel;
  TDialogScript Cancelled({Cancel});
  // A cancelled dialog returns false and leaves the link with the values written by the first run.
  EXPECT_FALSE(EditSignalLink(Link, Manager, Instruments, 2));
  EXPECT_EQ(Link->Name(), "Lamps");
}

TEST_F(SignalLinkDialog, ANewLinkIsOfferedAFreeNameAndItsDirectionsSignals) {
  auto* Out = new TOutputIOSignalLink(Form.get());
  new TInputIOSignalLink(Form.get());
  // The link just created is the form's last component. Naming it SignalLink1 takes the first
  // default name, so the dialog must go on to SignalLink2.
  Form->Components(Form->ComponentCount() - 1)->SetName("SignalLink1");
  TEditSignalLinkForm D(nullptr, Out, Instruments, 0);
  EXPECT_EQ(D.Edit_Name->Text(), "SignalLink2");
  EXPECT_FALSE(D.Edit_Name->Enabled()) << "without option bit 1";
  D.Button_AddSignalChunk->Click();
  // SW is the only output in the two instruments, so an output link has just this one signal to
  // offer.
  EXPECT_EQ(D.ChunkManager()->Frames()[0]->Combo_SignalName->Items()->Count(), 1);
  EXPECT_EQ(D.Edit_Structure->Text(), "U1:SW[3..0]");
}

// The flow module's workbench, as the module's library hands it out.
RT_SoftDevices::TFakeITesselWorkbench GWorkbench;
// Hands out the shared fake in the COM manner: the reference is counted before the pointer is
// passed on, because the caller will release it.
HRESULT GetTesselWorkspace(RT_SoftDevices::ITesselWorkbench** Result) {
  GWorkbench.AddRef();
  *Result = &GWorkbench;
  return S_OK;
}

// Adds the links editor to the dialog's fixture and records what the editor reports to its
// designer: the component it selects and how often it announces a modification.
class SignalLinksEditor : public SignalLinkDialog {
protected:
  // Opens the editor for Manager and then gives it the fixture's instruments. Showing the window
  // reads the design by itself, so the test data must be put in afterwards and the tree rebuilt
  // from it. The instruments are moved out of the fixture, so a test can call this only once with
  // data.
  TSignalLinksEditorForm* Open() {
    TSignalLinksDesigner Designer;
    Designer.SelectComponent = [this](TPersistent* C) { Selected = C; };
    Designer.Modified = [this] { ++Modifications; };
    TSignalLinksEditorForm* E = ShowSignalLinksEditor(Designer, Manager);
    E->Model().Instruments = std::move(Instruments);
    E->RebuildDesignTree();
    return E;
  }
  // Reads the first column of the links list from top to bottom, which is the text of each link's
  // node.
  std::vector<AnsiString> LinkTexts(TSignalLinksEditorForm* E) {
    std::vector<AnsiString> R;
    for (Integer I = 0; I < E->List_VirtualSignals->Count(); ++I)
      R.push_back(E->List_VirtualSignals->Items(I)->Strings(0));
    return R;
  }
  TPersistent* Selected = nullptr;
  int Modifications = 0;
};

TEST_F(SignalLinksEditor, OneWindowPerManagerThatGoesWithIt) {
  Manager->SetName("Links");
  TSignalLinksEditorForm* E = Open();
  // The designer passed here is empty; the window already open for this manager is returned all
  // the same.
  EXPECT_EQ(ShowSignalLinksEditor({}, Manager), E) << "shown again, not made again";
  EXPECT_EQ(E->Caption(), "Editing " + Manager->GetNamePath() + ".SignalLinks");
  EXPECT_EQ(E->actSplitSel->Hint(), "Split selected physical signals into 1-bit virtual ones");
  EXPECT_EQ(LinkTexts(E), std::vector<AnsiString>{"Leds"});
  delete Manager;
  // The pointer is cleared because TearDown passes it on or the tests would otherwise keep a freed
  // object; the next line also shows that a null manager finds no window.
  Manager = nullptr;
  EXPECT_EQ(FindSignalLinksEditor(nullptr), nullptr);
  // The window is not freed on the spot but through the message queue, so the messages have to run
  // before the test ends.
  Pump();  // the released window goes
}

TEST_F(SignalLinksEditor, ActionsFollowTheSelectionAndGenerateLinks) {
  TSignalLinksEditorForm* E = Open();
  ASSERT_EQ(E->List_DesignSignals->Count(), 2);
  EXPECT_TRUE(E->List_DesignSignals->Items(0)->Expanded());
  EXPECT_EQ(E->List_DesignSignals->Items(0)->Strings(0), "U1 (ID = 3)");
  // Inputs come before outputs under an instrument: LEDS and KEYS are nodes 0 and 1, and SW is
  // node 2.
  EXPECT_EQ(E->List_DesignSignals->Items(0)->Items(0)->ImageIndex(), 1) << "an input";
  EXPECT_EQ(E->List_DesignSignals->Items(0)->Items(2)->ImageIndex(), 0) << "an output";
  EXPECT_TRUE(E->actCopyAll->Enabled());
  EXPECT_FALSE(E->actSplitSel->Enabled());
  EXPECT_FALSE(E->actEditVirtual->Enabled());
  // These pointers lead into the editor's model and stay good only as long as its instruments are
  // not read again.
  TDesignIOSignal* Leds = E->Model().Instruments[0]->Signals[0].get();
  TDesignIOSignal* B = E->Model().Instruments[1]->Signals[0].get();
  E->SelectSignals({Leds});
  // The action states are refreshed by hand after a selection made in code, before they are
  // checked or an action is run.
  E->UpdateActionStates();
  EXPECT_TRUE(E->actSplitSel->Enabled());
  EXPECT_FALSE(E->actMergeSel->Enabled()) << "two are merged";
  E->actSplitSel->Execute();
  // The one link from the fixture plus one for each of the eight bits of LEDS makes nine. The
  // highest bit comes first, so entry 1 is U1_LEDS_7.
  EXPECT_EQ(Manager->SignalLinkCount(), 9);
  EXPECT_EQ(LinkTexts(E)[1], "U1_LEDS_7");
  // Eight new links from one action are announced to the designer as a single modification.
  EXPECT_EQ(Modifications, 1);
  E->SelectSignals({Leds, B});
  E->UpdateActionStates();
  E->actMergeSel->Execute();
  // The merged link is added after the nine others, at index 9, and joins the whole signals in the
  // order they were selected.
  EXPECT_EQ(Manager->SignalLinks(9)->CompoundSignalName(), "U1:LEDS[7..0],U2:B[1..0]");
  // The user's selection of a signal selects the links that use it, and the other way.
  E->SelectSignals({B});
  E->DesignSelectionChanged(true);
  // Two links use B: the fixture's link, which has its bit 1, and the merged one, which has it
  // whole.
  ASSERT_EQ(E->SelectedLinks().size(), 2u);
  EXPECT_EQ(E->SelectedLinks()[0], Link) << "U2:B[1] is a bit of B";
  // Link 1 is U1_LEDS_7, a single bit of LEDS, so the way back must select LEDS and nothing else.
  E->SelectLinks({Manager->SignalLinks(1)});
  E->LinkSelectionChanged(true);
  EXPECT_EQ(E->SelectedSignals(), std::vector<TDesignIOSignal*>{Leds});
  E->UpdateActionStates();
  EXPECT_TRUE(E->actEditVirtual->Enabled());
  E->actRemoveVirtual->Execute();
  // The merge had brought the count to ten; removing the one selected link takes it back to nine.
  EXPECT_EQ(Manager->SignalLinkCount(), 9);
  EXPECT_TRUE(E->SelectedLinks().empty());
  E->LinkSelectionChanged(true);
  EXPECT_EQ(Selected, Manager) << "without links the designer selects the manager";
  E->Close();
  Pump();
}

TEST_F(SignalLinksEditor, ARenameInTheInspectorRenamesTheNode) {
  TSignalLinksEditorForm* E = Open();
  Link->SetName("Lamps");
  // The message carries the changed objects as a list and the property's name as text. Both are
  // built here as the inspector would send them, and the node's text is checked after the
  // broadcast.
  TList Objects;
  Objects.Add(Link);
  BroadcastMessage(nullptr, DCM_PropertyChanged, WPARAM(&Objects), LPARAM("Name"));
  EXPECT_EQ(LinkTexts(E), std::vector<AnsiString>{"Lamps"});
  CloseSignalLinksEditor(Manager);
  Pump();
  EXPECT_EQ(FindSignalLinksEditor(Manager), nullptr);
}

TEST_F(SignalLinksEditor, AddedLinksJoinTheManagerOnlyWhenConfirmed) {
  TSignalLinksEditorForm* E = Open();
  // Ok leaves Result at its default. The second link joining the manager below shows that this
  // default confirms the dialog.
  TDialogAnswer Cancel, Ok;
  Cancel.Result = mrCancel;
  Ok.Apply = [](TObject* Dialog) {
    auto* D = static_cast<TEditSignalLinkForm*>(Dialog);
    D->Edit_Name->SetText("Switches");
    D->Button_AddSignalChunk->Click();
  };
  {
    // The answers are used up in order: the first Execute is cancelled, the second confirmed.
    TDialogScript Script({Cancel, Ok});
    E->actAddOutputVirtual->Execute();
    EXPECT_EQ(Manager->SignalLinkCount(), 1) << "cancelled";
    E->actAddOutputVirtual->Execute();
  }
  ASSERT_EQ(Manager->SignalLinkCount(), 2);
  EXPECT_EQ(Manager->SignalLinks(1)->Name(), "Switches");
  // Apply added one frame, and a new frame takes the first signal of the link's direction in full,
  // here SW.
  EXPECT_EQ(Manager->SignalLinks(1)->CompoundSignalName(), "U1:SW[3..0]");
  EXPECT_EQ(LinkTexts(E), (std::vector<AnsiString>{"Leds", "Switches"}));
  E->Close();
  Pump();
}

// Each action has a picture of its own on the tool bars (the captions stay for menus); a disabled
// action's picture shows only embossed in grey.
TEST_F(SignalLinksEditor, ToolBarsShowAPicturePerAction) {
  // The manager's name appears in the window's caption, and so in the picture saved further down.
  Manager->SetName("SignalLinkManager1");
  TSignalLinksEditorForm* E = Open();
  Pump();
  TImageList* Images = E->ToolImages;
  const TAction* Actions[] = {E->actReimportDesign,   E->actCopyAll,       E->actCopySel,
                              E->actSplitSel,         E->actMergeSel,      E->actAddInputVirtual,
                              E->actAddOutputVirtual, E->actRemoveVirtual, E->actEditVirtual};
  // Each picture on white, as a string of its pixels.
  auto Picture = [&](const TAction* A) {
    auto B = NewBitmap32(16, 16);
    B->Canvas()->Brush()->SetColor(clWhite);
    B->Canvas()->FillRect({0, 0, 16, 16});
    Images->Draw(B->Canvas(), 0, 0, A->ImageIndex());
    return B;
  };
  // Equal pictures collapse into one entry of the set, so its size reaches the number of actions
  // only if they all differ.
  std::set<std::string> Distinct;
  for (const TAction* A : Actions) {
    auto B = Picture(A);
    std::string Pixels;
    // The pixels are copied row by row, 16 pixels of 4 bytes each, because the rows of a bitmap
    // need not follow one another from top to bottom in memory.
    for (Integer Y = 0; Y < 16; ++Y) Pixels.append(reinterpret_cast<const char*>(Row32(B.get(), Y)), 16 * 4);
    Distinct.insert(Pixels);
  }
  EXPECT_EQ(Distinct.size(), std::size(Actions)) << "no two actions share a picture";
  // In TColor order this is 0x80 of blue, 0x30 of green and no red.
  const TColor Navy = TColor(0x803000);
  struct {
    const TAction* Action;
    TPoint At;
    TColor Colour;
  } const Samples[] = {
      {E->actReimportDesign, {8, 8}, clWhite},  // the middle of the circular arrow
      {E->actSplitSel, {3, 8}, Navy},           // the bus on the left
      {E->actSplitSel, {12, 8}, clWhite},       // between its bits on the right
      {E->actMergeSel, {12, 8}, Navy},
      {E->actMergeSel, {3, 8}, clWhite},
      {E->actAddInputVirtual, {7, 7}, clGreen},   // an arrow's head points left
      {E->actAddInputVirtual, {11, 7}, clWhite},  // beside its shaft
      {E->actAddOutputVirtual, {11, 7}, clRed},   // and right
      {E->actAddOutputVirtual, {7, 7}, clWhite},
      {E->actRemoveVirtual, {8, 8}, clRed},  // the middle of the cross
      {E->actRemoveVirtual, {8, 1}, clWhite},
      {E->actEditVirtual, {9, 8}, clYellow},  // the pencil's body
  };
  for (const auto& S : Samples) {
    auto B = Picture(S.Action);
    EXPECT_EQ(PixelOf(B.get(), S.At.X, S.At.Y), S.Colour) << S.Action->Name() << " at " << S.At.X << "," << S.At.Y;
  }
  int Blue = 0;
  auto Reimport = Picture(E->actReimportDesign);
  for (Integer Y = 0; Y < 16; ++Y)
    for (Integer X = 0; X < 16; ++X) Blue += PixelOf(Reimport.get(), X, Y) == clBlue;
  EXPECT_GT(Blue, 20) << "the circular arrow";

  // On the tool bars: a button per action with its picture, in colour only while it is enabled.
  EXPECT_FALSE(E->ToolBar_Virtual->ShowCaptions());
  TToolButton* Remove = E->ToolBar_Virtual->Buttons(2);
  TToolButton* AddInput = E->ToolBar_Virtual->Buttons(0);
  // The buttons are fetched by position, so this makes sure that button 2 really belongs to the
  // remove action before its picture is judged.
  ASSERT_EQ(Remove->Action(), E->actRemoveVirtual);
  EXPECT_EQ(Remove->ImageIndex(), E->actRemoveVirtual->ImageIndex());
  EXPECT_FALSE(E->actRemoveVirtual->Enabled()) << "no link selected";
  const COLORREF Red = COLORREF(ColorToRGB(clRed)), Green = COLORREF(ColorToRGB(clGreen));
  {
    TWindowShot Shot(E->Handle());
    // The cross is red in the image list, so finding no red here means the disabled button does
    // not draw its picture in colour. The enabled button beside it proves that the shot does show
    // colours.
    EXPECT_EQ(Shot.Count(Remove, Red, 30), 0);
    EXPECT_GT(Shot.Count(AddInput, Green, 30), 20);
  }
  E->SelectLinks({Link});
  E->UpdateActionStates();
  // Lets the tool bar repaint with the new state before the window is saved and captured again.
  Pump();
  ASSERT_TRUE(E->actRemoveVirtual->Enabled());
  ASSERT_TRUE(SaveWindowToPNG(E->Handle(), std::string(QW_DOCS_IMAGES) + "/instruments-links-editor.png"));
  // A shot keeps the window as it was when taken, so the enabled button needs a new one.
  TWindowShot Shot(E->Handle());
  EXPECT_GT(Shot.Count(Remove, Red, 30), 20);
  E->Close();
  Pump();
}

// The design signals come from the digital I/O cores of the FPGA project that owns the focused
// script project; the project is compiled first and the focused one stays focused.
TEST_F(SignalLinksEditor, ReimportReadsTheDigitalIOCoresOfTheFPGAProject) {
  using RT_Workspace::TFakeIProject;
  // The project owned by the FPGA project is a different object from the focused script project,
  // but has the same path. The owner can therefore be found only by comparing paths, not pointers.
  TFakeIProject ScriptCopy;
  TFakeIProject Fpga, Script;
  RT_SoftDevices::TFakeIProjectLink ProjectLink;
  RT_SoftDevices::TFakeITesselCore Io, Other;
  TWorkspaceFixture Fixture;
  RT_ClientServerInterface::TFakeIClient Host;
  // Tells the two kinds of project apart by the file extension: .PrjScr is a script project,
  // anything else an FPGA project.
  Host.On.GetDocumentKindFromDocumentPath = [](const WideString& Path) -> WideString {
    return WideToUtf8(Path).ends_with(".PrjScr") ? u"SCRIPTPROJECT" : u"FPGAPROJECT";
  };
  // The flow module is registered and loaded only when the host is asked to start its server, so
  // the reimport has to go through the host to reach the workbench.
  Host.On.StartServer = [&](const WideString&) {
    RegisterInProcessModule(cFPGAFlowLibraryName,
                            {{"GetTesselWorkspace", reinterpret_cast<void*>(&GetTesselWorkspace)}});
    LoadLibrary(cFPGAFlowLibraryName);
    return Boolean(true);
  };
  SetClient(&Host);
  Fpga.Results.DM_ProjectFullPath = u"/p/Core.PrjFpg";
  Script.Results.DM_ProjectFullPath = u"/p/Tests.PrjScr";
  ScriptCopy.Results.DM_ProjectFullPath = u"/p/Tests.PrjScr";
  Fpga.Results.DM_OwnedProjectCount = 1;
  Fpga.Results.DM_OwnedProjects = &ScriptCopy;
  Fixture.Workspace.Results.DM_ProjectCount = 1;
  Fixture.Workspace.Results.DM_Projects = &Fpga;
  Fixture.Workspace.Results.DM_FocusedProject = &Script;
  GWorkbench.Results.GetProjectLinkCount = 1;
  GWorkbench.Results.GetProjectLink = &ProjectLink;
  ProjectLink.Results.GetProject = &Fpga;
  ProjectLink.Results.GetTesselCoreCount_Instrument = 2;
  // The core that must be skipped comes first, so taking simply the first core would fail the
  // test.
  ProjectLink.On.GetTesselCore_Instrument = [&](Integer I) -> ComPtr<RT_SoftDevices::ITesselCore> {
    return I == 0 ? &Other : &Io;
  };
  Other.Results.GetLibraryReference = u"TERMINAL";
  Io.Results.GetLibraryReference = u"digital_io";
  Io.Results.GetComponentDesignator = u"U7";
  // Inside ConfigurationParameters each entry is a name with its value in brackets, and {}
  // separates the entries. ID[4] gives the 4 in the instrument's text, and KEYS and LAMP become
  // its two signal nodes.
  Io.Results.Export_ToParameterString = u"ConfigurationParameters=ID[4]{}Input0Name[KEYS]{}Output0Name[LAMP]";

  TSignalLinksEditorForm* E = ShowSignalLinksEditor({}, Manager);  // showing it reimports
  ASSERT_EQ(E->Model().Instruments.size(), 1u) << "only the digital I/O core";
  EXPECT_EQ(E->Model().Instruments[0]->DisplayText(), "U7 (ID = 4)");
  ASSERT_EQ(E->List_DesignSignals->Count(), 1);
  EXPECT_EQ(E->List_DesignSignals->Items(0)->Count(), 2);
  EXPECT_EQ(Fpga.FakeJournal().Count("DM_Compile"), 1);
  // Compiling the FPGA project may move the focus, so the script project must be made current
  // again, exactly once.
  EXPECT_EQ(Script.FakeJournal().Count("DM_SetAsCurrentProject"), 1);
  E->Close();
  Pump();
  // The workbench is global while the objects it points to are local to this test. Its results and
  // the client are reset so that later tests do not reach freed objects.
  GWorkbench.Results = {};
  SetClient(nullptr);
}

}  // namespace
}  // namespace qw::test
