// The link dialog and its chunk frames.
#include "instruments/SignalLinkEditorForms.h"

#include <algorithm>

#include "base/StringList.h"
#include "base/Strings.h"
#include "rtl/Rt_Util_Dialogs.h"
#include "rtl/xp/XPUtils.h"
#include "ui/ComCtrls.h"
#include "ui/ExtCtrls.h"
#include "ui/StdCtrls.h"

namespace qw {

QW_CLASS_IMPL(TSignalChunkFrame, "SignalLinkEditorForms")
QW_CLASS_IMPL(TSignalChunkManager, "SignalLinkEditorForms")
QW_CLASS_IMPL(TEditSignalLinkForm, "SignalLinkEditorForms")

namespace {

constexpr Integer cFrameHeight = 27, cButtonSize = 21;

/// A control of class T owned by Owner on Parent, named, at the given bounds.
template <class T>
T* Place(TComponent* Owner, TWinControl* Parent, const char* Name, Integer Left, Integer Top, Integer Width,
         Integer Height) {
  auto* C = new T(Owner);
  C->SetName(Name);
  C->SetParent(Parent);
  C->SetBounds(Left, Top, Width, Height);
  return C;
}

TButton* PlaceButton(TComponent* Owner, TWinControl* Parent, const char* Name, Integer Left, const AnsiString& Caption,
                     const AnsiString& Hint) {
  auto* B = Place<TButton>(Owner, Parent, Name, Left, 3, cButtonSize, cButtonSize);
  B->SetCaption(Caption);
  B->SetHint(Hint);
  B->SetShowHint(true);
  return B;
}

/// Selects the item whose text is Text; false when there is none.
bool SelectText(TComboBox* Combo, const AnsiString& Text) {
  const Integer I = Combo->Items()->IndexOf(Text);
  if (I >= 0) Combo->SetItemIndex(I);
  return I >= 0;
}

}  // namespace

// ---- Chunk frame

TSignalChunkFrame::TSignalChunkFrame(TComponent* AOwner, TSignalChunkManager* Manager)
    : TFrame(AOwner), FManager(Manager) {
  SetHeight(cFrameHeight);
  Button_Delete = PlaceButton(this, this, "Button_Delete", 2, "X", "Delete signal from structure");
  Button_MoveUp = PlaceButton(this, this, "Button_MoveUp", 25, "^", "Move signal up (higher bits)");
  Button_ModeDown = PlaceButton(this, this, "Button_ModeDown", 48, "v", "Move signal down (lower bits)");
  Combo_SignalName = Place<TComboBox>(this, this, "Combo_SignalName", 72, 3, 180, 21);
  Combo_High = Place<TComboBox>(this, this, "Combo_High", 256, 3, 50, 21);
  Combo_Low = Place<TComboBox>(this, this, "Combo_Low", 310, 3, 50, 21);
  for (TComboBox* C : {Combo_SignalName, Combo_High, Combo_Low}) C->SetStyle(csDropDownList);
  Combo_SignalName->OnChange = TNotifyEvent(&TSignalChunkFrame::SignalChanged, this);
  Combo_High->OnChange = TNotifyEvent(&TSignalChunkFrame::RangeChanged, this);
  Combo_Low->OnChange = TNotifyEvent(&TSignalChunkFrame::RangeChanged, this);
  Button_Delete->OnClick = TNotifyEvent([this](TObject*) { FManager->DeleteFrame(this); });
  Button_MoveUp->OnClick = TNotifyEvent([this](TObject*) { FManager->MoveFrame(this, true); });
  Button_ModeDown->OnClick = TNotifyEvent([this](TObject*) { FManager->MoveFrame(this, false); });
}

void TSignalChunkFrame::Fill(const TChunkFrameModel& Chunk) {
  FChunk = Chunk;
  FBusy = true;
  Combo_SignalName->Items()->Clear();
  for (const TDesignIOSignal* S : FManager->Offered()) Combo_SignalName->Items()->Add(S->ChunkName());
  if (!SelectText(Combo_SignalName, FChunk.Designator + ":" + FChunk.Name) && Combo_SignalName->Items()->Count() > 0)
    Combo_SignalName->SetItemIndex(0);
  FBusy = false;
  SignalChanged(Combo_SignalName);
}

void TSignalChunkFrame::FillRange() {
  FBusy = true;
  for (TComboBox* C : {Combo_High, Combo_Low}) {
    C->Items()->Clear();
    if (FChunk.Signal)
      for (Integer Bit = FChunk.Signal->High; Bit >= FChunk.Signal->Low; --Bit) C->Items()->Add(IntToStr(Bit));
  }
  SelectText(Combo_High, IntToStr(FChunk.High));
  SelectText(Combo_Low, IntToStr(FChunk.Low));
  FBusy = false;
}

void TSignalChunkFrame::SignalChanged(TObject*) {
  if (FBusy) return;
  const Integer I = Combo_SignalName->ItemIndex();
  if (I < 0 || I >= Integer(FManager->Offered().size())) return;
  // A range of the previous signal stays where the new one has it.
  FChunk.ChooseSignal(FManager->Offered()[size_t(I)]);
  FillRange();
  FManager->Changed();
}

void TSignalChunkFrame::RangeChanged(TObject*) {
  if (FBusy) return;
  Integer Bit;
  if (TryStrToInt(Combo_High->Text(), Bit)) FChunk.High = Bit;
  if (TryStrToInt(Combo_Low->Text(), Bit)) FChunk.Low = Bit;
  FManager->Changed();
}

// ---- Chunk manager

TSignalChunkManager::TSignalChunkManager(TScrollBox* Box, std::vector<const TDesignIOSignal*> Offered)
    : FBox(Box), FOffered(std::move(Offered)) {}

TSignalChunkFrame* TSignalChunkManager::AddFrame(const TChunkFrameModel& Chunk) {
  auto* F = new TSignalChunkFrame(FBox->Owner(), this);
  F->SetName("ChunkCtrl" + IntToStr(++FCounter));
  F->SetParent(FBox);
  F->SetBounds(0, 0, FBox->ClientWidth(), cFrameHeight);
  FFrames.push_back(F);
  PlaceFrames();
  F->Fill(Chunk);
  return F;
}

void TSignalChunkManager::DeleteFrame(TSignalChunkFrame* Frame) {
  auto It = std::find(FFrames.begin(), FFrames.end(), Frame);
  if (It == FFrames.end()) return;
  FFrames.erase(It);
  // The frame is inside its own click: it goes with the dialog, out of sight until then.
  Frame->SetVisible(false);
  PlaceFrames();
  Changed();
}

void TSignalChunkManager::MoveFrame(TSignalChunkFrame* Frame, bool Up) {
  auto It = std::find(FFrames.begin(), FFrames.end(), Frame);
  if (It == FFrames.end()) return;
  if (Up ? It == FFrames.begin() : It + 1 == FFrames.end()) return;
  std::iter_swap(It, Up ? It - 1 : It + 1);
  PlaceFrames();
  Changed();
}

void TSignalChunkManager::PlaceFrames() {
  for (size_t I = 0; I < FFrames.size(); ++I) {
    FFrames[I]->SetTop(Integer(I) * (cFrameHeight + 1) - FBox->VertScrollBar()->Position());
    FFrames[I]->SetTabOrder(TTabOrder(I));
  }
}

std::vector<TChunkFrameModel> TSignalChunkManager::Chunks() const {
  std::vector<TChunkFrameModel> R;
  for (TSignalChunkFrame* F : FFrames) R.push_back(F->Chunk());
  return R;
}

// ---- Link dialog

TEditSignalLinkForm::TEditSignalLinkForm(TComponent* AOwner, TIOSignalLink* Link, const TDesignInstruments& Instruments,
                                         Integer Options)
    : TServerDialog(AOwner, 0), FModel(Link, Instruments, Options) {
  SetName("EditSignalLinkForm");
  SetCaption("Edit Signal Link");
  SetBorderStyle(bsDialog);
  SetPosition(poScreenCenter);
  SetClientWidth(420);
  SetClientHeight(330);
  Panel_Buttons = Place<TPanel>(this, this, "Panel_Buttons", 0, 290, 420, 40);
  Panel_Buttons->SetAlign(alBottom);
  Panel_Buttons->SetCaption("");
  Panel_Main = Place<TPanel>(this, this, "Panel_Main", 0, 0, 420, 290);
  Panel_Main->SetAlign(alClient);
  Panel_Main->SetCaption("");
  Group_Name = Place<TGroupBox>(this, Panel_Main, "Group_Name", 8, 4, 404, 48);
  Group_Name->SetCaption("Component Name");
  Edit_Name = Place<TEdit>(this, Group_Name, "Edit_Name", 8, 18, 388, 21);
  Group_Structure = Place<TGroupBox>(this, Panel_Main, "Group_Structure", 8, 56, 404, 230);
  Group_Structure->SetCaption("Signal Link Structure");
  Button_AddSignalChunk = Place<TButton>(this, Group_Structure, "Button_AddSignalChunk", 8, 18, 120, 23);
  Button_AddSignalChunk->SetCaption("Add Signal");
  Header_Chunks = Place<THeaderControl>(this, Group_Structure, "Header_Chunks", 8, 46, 388, 18);
  for (auto [Text, Width] : {std::pair{"", 72}, {"Signal", 184}, {"High", 54}, {"Low", 54}}) {
    THeaderSection* S = Header_Chunks->Sections()->Add();
    S->SetText(Text);
    S->SetWidth(Width);
  }
  ScrollBox_SignalChunks = Place<TScrollBox>(this, Group_Structure, "ScrollBox_SignalChunks", 8, 64, 388, 128);
  Edit_Structure = Place<TEdit>(this, Group_Structure, "Edit_Structure", 8, 198, 388, 21);
  Edit_Structure->SetReadOnly(true);
  Button_OK = Place<TButton>(this, Panel_Buttons, "Button_OK", 256, 8, 75, 25);
  Button_OK->SetCaption("OK");
  Button_OK->SetDefault(true);
  Button_Cancel = Place<TButton>(this, Panel_Buttons, "Button_Cancel", 337, 8, 75, 25);
  Button_Cancel->SetCaption("Cancel");
  Button_Cancel->SetCancel(true);
  Button_Cancel->SetModalResult(mrCancel);
  Button_OK->OnClick = TNotifyEvent(&TEditSignalLinkForm::OKClick, this);
  Button_AddSignalChunk->OnClick = TNotifyEvent(&TEditSignalLinkForm::AddChunkClick, this);
  FWrapper = std::make_unique<TScrollBoxWrapper>(ScrollBox_SignalChunks);

  // A link without a name gets the first free one made from "SignalLink".
  Edit_Name->SetText(FModel.Name);
  Edit_Name->SetEnabled(FModel.NameEnabled);
  if (FModel.Name.empty() && Link->Owner())
    for (Integer N = 1;; ++N)
      if (!Link->Owner()->FindComponent("SignalLink" + IntToStr(N))) {
        Edit_Name->SetText("SignalLink" + IntToStr(N));
        break;
      }
  FChunks = std::make_unique<TSignalChunkManager>(ScrollBox_SignalChunks, FModel.Offered());
  for (const TChunkFrameModel& C : FModel.Frames) FChunks->AddFrame(C);
  FChunks->OnChange = [this] { UpdateStructure(); };
  UpdateStructure();
}

TEditSignalLinkForm::~TEditSignalLinkForm() = default;

void TEditSignalLinkForm::TakeInput() {
  FModel.Name = Edit_Name->Text();
  FModel.Frames = FChunks->Chunks();
}

void TEditSignalLinkForm::UpdateStructure() {
  TakeInput();
  Edit_Structure->SetText(FModel.StructureText());
}

void TEditSignalLinkForm::AddChunkClick(TObject*) {
  TChunkFrameModel Chunk;
  if (!FChunks->Offered().empty()) Chunk.ChooseSignal(FChunks->Offered().front());
  TSignalChunkFrame* F = FChunks->AddFrame(Chunk);
  if (Showing()) SetActiveControl(F->Combo_SignalName);
}

bool TEditSignalLinkForm::CheckInput() {
  TakeInput();
  const AnsiString Complaint = FModel.Check();
  if (Complaint.empty()) return true;
  ShowError(Complaint);
  TEdit* Field = Trim(FModel.Name).empty() ? Edit_Name : Edit_Structure;
  if (Showing()) SetActiveControl(Field);
  return false;
}

void TEditSignalLinkForm::OKClick(TObject*) {
  if (CheckInput()) SetModalResult(mrOk);
}

bool TEditSignalLinkForm::ApplyToLink() {
  TakeInput();
  return FModel.Apply();
}

bool EditSignalLink(TIOSignalLink* ALink, TSignalLinkManager*, const TDesignInstruments& AInstruments,
                    Integer AOptions) {
  std::unique_ptr<TEditSignalLinkForm, void (*)(TObject*)> D(
      new TEditSignalLinkForm(nullptr, ALink, AInstruments, AOptions), &Free);
  D->AfterConstruction();
  // The OK button checks the input before the dialog closes; a dialog answered without it is
  // checked here.
  return D->ShowModal() == mrOk && D->CheckInput() && D->ApplyToLink();
}

}  // namespace qw
