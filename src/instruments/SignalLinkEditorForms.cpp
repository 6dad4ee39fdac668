// The link dialog and its chunk frames.
#include "instruments/SignalLinkEditorForms.h"

#include <algorithm>

#include "base/Lists.h"
#include "base/Published.h"
#include "base/SafeCall.h"
#include "base/StringList.h"
#include "base/Strings.h"
#include "components/grid/TreeList.h"
#include "instruments/InstrumentGraphics.h"
#include "softdevices/DIOSignalBase.h"
#include "softdevices/SoftDeviceWorkbench.h"
#include "host-contract/Workspace.h"
#include "runtime/Dialogs.h"
#include "runtime/System.h"
#include "runtime/Windows.h"
#include "script-engine/core/Hub.h"
#include "ui/ActnList.h"
#include "controls/Utils.h"
#include "ui/ComCtrls.h"
#include "ui/ExtCtrls.h"
#include "ui/ImgList.h"
#include "ui/StdCtrls.h"

namespace qw {

// Builds in code the windows for editing signal links: a modal dialog that puts one link together
// from signal chunks, and a modeless editor that shows a design's physical signals beside the
// links of one manager. In the dialog, chunk frames report edits through their manager, whose
// OnChange makes the form copy all controls into its model and show the resulting structure text;
// the link is applied after OK and a passed check. In the editor, actions work on the selected
// tree rows through another model, and LinksChanged then rebuilds the link tree and tells the
// designer. FBusy and FUpdating keep changes made by code from being handled as user input. A
// static list of open editors lets a manager's editor be found again instead of opened twice.
QW_CLASS_IMPL(TSignalChunkFrame, "SignalLinkEditorForms")
QW_CLASS_IMPL(TSignalChunkManager, "SignalLinkEditorForms")
QW_CLASS_IMPL(TEditSignalLinkForm, "SignalLinkEditorForms")

namespace {

// The two belong together: buttons sit 3 pixels from the top and are 21 high, which leaves 3
// pixels below them in a frame 27 high.
constexpr Integer cFrameHeight = 27, cButtonSize = 21;

/// A control of class T owned by Owner on Parent, named, at the given bounds.
template <class T>
T* Place(TComponent* Owner, TWinControl* Parent, const char* Name, Integer Left, Integer Top, Integer Width,
         Integer Height) {
  // Owner frees the control, so callers keep the returned pointer as a plain reference and must
  // not delete it. The name has to be unique within Owner.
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
  // IndexOf gives -1 for a missing text, and the combo's selection is then left as it was, so the
  // caller decides on a fallback.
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
  // A drop-down list takes no typed text, so the bit combos hold a listed number or nothing.
  for (TComboBox* C : {Combo_SignalName, Combo_High, Combo_Low}) C->SetStyle(csDropDownList);
  Combo_SignalName->OnChange = TNotifyEvent(&TSignalChunkFrame::SignalChanged, this);
  Combo_High->OnChange = TNotifyEvent(&TSignalChunkFrame::RangeChanged, this);
  Combo_Low->OnChange = TNotifyEvent(&TSignalChunkFrame::RangeChanged, this);
  // The buttons go to the manager because a frame does not know its neighbours; order and
  // membership are kept in the manager's FFrames.
  Button_Delete->OnClick = TNotifyEvent([this](TObject*) { FManager->DeleteFrame(this); });
  Button_MoveUp->OnClick = TNotifyEvent([this](TObject*) { FManager->MoveFrame(this, true); });
  Button_ModeDown->OnClick = TNotifyEvent([this](TObject*) { FManager->MoveFrame(this, false); });
}

// Loads a copy of Chunk. The signal list is filled under FBusy, then SignalChanged is called by
// hand, which sets the chunk's signal, fills the bit lists and reports the change. With no signals
// offered nothing is selected, and SignalChanged returns before doing any of this.
void TSignalChunkFrame::Fill(const TChunkFrameModel& Chunk) {
  FChunk = Chunk;
  FBusy = true;
  Combo_SignalName->Items()->Clear();
  for (const TDesignIOSignal* S : FManager->Offered()) Combo_SignalName->Items()->Add(S->ChunkName());
  // The text built here has to match what ChunkName returns for the same signal. When it is not in
  // the list, the first offered signal is taken instead.
  if (!SelectText(Combo_SignalName, FChunk.Designator + ":" + FChunk.Name) && Combo_SignalName->Items()->Count() > 0)
    Combo_SignalName->SetItemIndex(0);
  FBusy = false;
  SignalChanged(Combo_SignalName);
}

// Lists the signal's bits from high to low in both combos: a signal with High 7 and Low 0 gives
// eight items, "7" down to "0". Without a signal both lists stay empty. FBusy keeps RangeChanged
// from reading the combos while they are half filled.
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
  // The item index is used directly as an index into Offered(), so the combo must keep the order
  // in which Fill added the names; sorting it would pick wrong signals.
  const Integer I = Combo_SignalName->ItemIndex();
  if (I < 0 || I >= Integer(FManager->Offered().size())) return;
  // A range of the previous signal stays where the new one has it.
  FChunk.ChooseSignal(FManager->Offered()[size_t(I)]);
  FillRange();
  // Reported last, because the listener reads the chunk back and must find signal and range
  // already updated.
  FManager->Changed();
}

void TSignalChunkFrame::RangeChanged(TObject*) {
  if (FBusy) return;
  Integer Bit;
  // An empty combo fails the conversion, and that end of the range then keeps its former value.
  if (TryStrToInt(Combo_High->Text(), Bit)) FChunk.High = Bit;
  if (TryStrToInt(Combo_Low->Text(), Bit)) FChunk.Low = Bit;
  FManager->Changed();
}

// ---- Chunk manager

TSignalChunkManager::TSignalChunkManager(TScrollBox* Box, std::vector<const TDesignIOSignal*> Offered)
    : FBox(Box), FOffered(std::move(Offered)) {}

// Appends a frame at the bottom of the box. The dialog that owns the box also owns the frame;
// FFrames holds plain pointers in display order.
TSignalChunkFrame* TSignalChunkManager::AddFrame(const TChunkFrameModel& Chunk) {
  auto* F = new TSignalChunkFrame(FBox->Owner(), this);
  // The counter does not go down on a delete, since a deleted frame lives on hidden under the same
  // owner and its name stays taken. After ChunkCtrl1 and ChunkCtrl2, deleting the second makes the
  // next one ChunkCtrl3.
  F->SetName("ChunkCtrl" + IntToStr(++FCounter));
  F->SetParent(FBox);
  F->SetBounds(0, 0, FBox->ClientWidth(), cFrameHeight);
  FFrames.push_back(F);
  PlaceFrames();
  // Fill reports a change that makes the dialog collect all chunks, so the frame must already be
  // in FFrames or the structure text would miss it.
  F->Fill(Chunk);
  return F;
}

void TSignalChunkManager::DeleteFrame(TSignalChunkFrame* Frame) {
  auto It = std::find(FFrames.begin(), FFrames.end(), Frame);
  if (It == FFrames.end()) return;
  // Leaving FFrames is what removes the chunk from the link, as Chunks() and PlaceFrames go by
  // that list alone.
  FFrames.erase(It);
  // The frame is inside its own click: it goes with the dialog, out of sight until then.
  Frame->SetVisible(false);
  PlaceFrames();
  Changed();
}

// Swaps the frame with its neighbour, so the order of FFrames, and with it the order of the
// chunks, changes by one place: moving C up in A, B, C gives A, C, B.
void TSignalChunkManager::MoveFrame(TSignalChunkFrame* Frame, bool Up) {
  auto It = std::find(FFrames.begin(), FFrames.end(), Frame);
  if (It == FFrames.end()) return;
  // The first frame cannot go up nor the last one down; without this test the swap would reach
  // outside the vector.
  if (Up ? It == FFrames.begin() : It + 1 == FFrames.end()) return;
  std::iter_swap(It, Up ? It - 1 : It + 1);
  PlaceFrames();
  Changed();
}

void TSignalChunkManager::PlaceFrames() {
  for (size_t I = 0; I < FFrames.size(); ++I) {
    // Positions in a scrolled box count from its visible top, so the scroll offset is taken off.
    // The third frame (I = 2) in a box scrolled by 10 gets 2 * 28 - 10 = 46.
    FFrames[I]->SetTop(Integer(I) * (cFrameHeight + 1) - FBox->VertScrollBar()->Position());
    FFrames[I]->SetTabOrder(TTabOrder(I));
  }
}

// Returns copies in display order, top frame first, so the caller may change them without touching
// the frames.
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
  // Takes what the 40-pixel button panel leaves of the 330-pixel client height, which is the 290
  // given here.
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
  // A header control aligns itself to the top of its parent by default, which overrides the bounds
  // given to Place. Alignment is turned off first and the bounds are then set again.
  Header_Chunks->SetAlign(alNone);
  Header_Chunks->SetBounds(8, 46, 388, 18);
  // The widths line the headings up with the controls of a chunk frame: 72 is the left edge of the
  // signal combo, 72 + 184 = 256 that of the high combo and 256 + 54 = 310 that of the low one.
  // Change them together.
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
  // Cancel closes the dialog by its modal result alone. OK has none, because OKClick must check
  // the input before the dialog may close.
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
        // Only the edit box gets the name here; UpdateStructure at the end of the constructor
        // carries it into FModel. With SignalLink1 and SignalLink2 taken, the proposal is
        // SignalLink3.
        Edit_Name->SetText("SignalLink" + IntToStr(N));
        break;
      }
  FChunks = std::make_unique<TSignalChunkManager>(ScrollBox_SignalChunks, FModel.Offered());
  for (const TChunkFrameModel& C : FModel.Frames) FChunks->AddFrame(C);
  // Connected after the loop on purpose. Filling a frame reports a change, and UpdateStructure
  // would then replace FModel.Frames while the loop is still walking through it. The call below
  // makes up for the missed updates.
  FChunks->OnChange = [this] { UpdateStructure(); };
  UpdateStructure();
}

TEditSignalLinkForm::~TEditSignalLinkForm() = default;

// The controls hold the current input and FModel a copy of it, so this has to run before FModel is
// asked for its text, checked or applied.
void TEditSignalLinkForm::TakeInput() {
  FModel.Name = Edit_Name->Text();
  FModel.Frames = FChunks->Chunks();
}

void TEditSignalLinkForm::UpdateStructure() {
  TakeInput();
  Edit_Structure->SetText(FModel.StructureText());
}

// Adds a frame for the first offered signal, or an empty one when none is offered. The structure
// text follows through the change that Fill reports.
void TEditSignalLinkForm::AddChunkClick(TObject*) {
  TChunkFrameModel Chunk;
  if (!FChunks->Offered().empty()) Chunk.ChooseSignal(FChunks->Offered().front());
  TSignalChunkFrame* F = FChunks->AddFrame(Chunk);
  // Focus can move only in a visible window, so a dialog that is not showing skips this.
  if (Showing()) SetActiveControl(F->Combo_SignalName);
}

// An empty complaint means the input is valid. Otherwise the message is shown and focus goes to
// the name if that is blank, else to the structure text; false keeps the dialog open when called
// from OKClick.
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

// Reads the controls once more, so that what is applied is what they hold now, and passes on the
// model's success or failure.
bool TEditSignalLinkForm::ApplyToLink() {
  TakeInput();
  return FModel.Apply();
}

bool EditSignalLink(TIOSignalLink* ALink, TSignalLinkManager*, const TDesignInstruments& AInstruments,
                    Integer AOptions) {
  // The form has no owner, so this pointer frees it on every way out, exceptions included. Apply
  // is reached only at the end of the chain below: a cancelled dialog or failed check returns
  // false without it, and AddVirtual relies on that result to discard a new link.
  std::unique_ptr<TEditSignalLinkForm, void (*)(TObject*)> D(
      new TEditSignalLinkForm(nullptr, ALink, AInstruments, AOptions), &Free);
  D->AfterConstruction();
  // The OK button checks the input before the dialog closes; a dialog answered without it is
  // checked here.
  return D->ShowModal() == mrOk && D->CheckInput() && D->ApplyToLink();
}

// ---- Links editor

QW_PUBLISHED(TSignalLinksEditorForm, "SignalLinkEditorForms",
             Message(DCM_PropertyChanged, &TSignalLinksEditorForm::DCMPropertyChanged))

namespace {

// Plain pointers that own nothing. An editor enters itself in its constructor and leaves in its
// destructor, or earlier when its manager or the manager's form goes away.
std::vector<TSignalLinksEditorForm*>& OpenEditors() {
  static std::vector<TSignalLinksEditorForm*> List;
  return List;
}

/// The tree images: outputs 0, inputs 1, instruments 2.
constexpr Integer cImageOutput = 0, cImageInput = 1, cImageInstrument = 2;

/// The tool bar pictures, one per action.
enum : Integer {
  // The values are indexes into the image list, counted from 0. cToolImageCount must stay last, as
  // it tells MakeImages how many pictures to draw, 9 at present.
  cToolReimport,
  cToolCopyAll,
  cToolCopySel,
  cToolSplit,
  cToolMerge,
  cToolAddInput,
  cToolAddOutput,
  cToolRemove,
  cToolEdit,
  cToolImageCount
};

TdxTreeList* PlaceTree(TComponent* Owner, TWinControl* Parent, const char* Name) {
  auto* T = Place<TdxTreeList>(Owner, Parent, Name, 0, 0, 200, 200);
  T->SetAlign(alClient);
  // Several rows can be selected because copying, merging and removing work on groups. Auto width
  // lets the single column, shown without a header, fill the tree.
  T->SetOptions({aoMultiSelect, aoRowSelect, aoAutoWidth});
  T->SetShowHeader(false);
  T->SetDoubleBuffered(true);
  T->CreateColumn();
  return T;
}

/// An image list of Count 16-pixel pictures, each drawn by Draw (canvas, picture, left edge of its
/// cell) on one strip whose fuchsia is transparent.
TImageList* MakeImages(TComponent* Owner, Integer Count, const std::function<void(TCanvas*, Integer, Integer)>& Draw) {
  // The owner frees the list. AddMasked cuts the strip into 16-pixel cells, so three pictures need
  // a strip 48 wide, and Draw must stay within its own cell.
  auto* Images = new TImageList(Owner);
  Images->SetWidth(16);
  Images->SetHeight(16);
  auto Strip = NewBitmap32(16 * Count, 16);
  TCanvas* C = Strip->Canvas();
  C->Brush()->SetColor(clFuchsia);
  C->FillRect({0, 0, 16 * Count, 16});
  // The canvas is shared by all pictures: pen and brush settings left by one are still in force
  // for the next. A picture has to set what it uses and undo unusual settings.
  for (Integer I = 0; I < Count; ++I) Draw(C, I, 16 * I);
  Images->AddMasked(Strip.get(), clFuchsia);
  return Images;
}

/// A block arrow filling the box from (L, T) to (R, B), both corners included, outlined in a
/// darker shade of its colour.
void DrawArrow(TCanvas* C, Integer L, Integer T, Integer R, Integer B, TColor Colour, bool Right) {
  C->Pen()->SetColor(ScaleColorBrightness(Colour, 0.6));
  C->Brush()->SetColor(Colour);
  // For the tree's output arrow, with L 1, T 2, R 14 and B 14, Mid is 8, Head 6 and Shaft 3. The
  // tip is then at (14, 8), the head's base at x = 8 from y 2 to 14, and the shaft runs from x = 1
  // between y 5 and 11.
  const Integer Mid = (T + B) / 2, Head = (B - T) / 2, Shaft = (B - T) / 4;
  const Integer Tip = Right ? R : L, Base = Right ? R - Head : L + Head, Tail = Right ? L : R;
  const TPoint Shape[] = {{Tip, Mid},          {Base, T}, {Base, Mid - Shaft}, {Tail, Mid - Shaft}, {Tail, Mid + Shaft},
                          {Base, Mid + Shaft}, {Base, B}};
  C->Polygon(Shape);
}

/// The tree images: an output points out of the design (a red arrow to the right), an input into
/// it (a green arrow to the left), and an instrument is a chip.
TImageList* MakeTreeImages(TComponent* Owner) {
  return MakeImages(Owner, 3, [](TCanvas* C, Integer Index, Integer X) {
    switch (Index) {
      case cImageOutput: DrawArrow(C, X + 1, 2, X + 14, 14, clRed, true); break;
      case cImageInput: DrawArrow(C, X + 1, 2, X + 14, 14, clGreen, false); break;
      default:
        C->Pen()->SetColor(clBlack);
        C->Brush()->SetColor(TColor(0x404040));
        C->Rectangle(X + 4, 3, X + 12, 13);
        // Three pins on either side, at y 4, 7 and 10. LineTo leaves out its end point, so the
        // left pins cover x 1 to 3 and meet the body at 4; the body ends at 11, where the right
        // pins take over from 12.
        for (Integer Y = 4; Y < 13; Y += 3) {
          C->MoveTo(X + 1, Y);
          C->LineTo(X + 4, Y);
          C->MoveTo(X + 12, Y);
          C->LineTo(X + 15, Y);
        }
    }
  });
}

/// A square two pixels wide at (X, Y).
void Dot(TCanvas* C, Integer X, Integer Y) { C->FillRect({X, Y, X + 2, Y + 2}); }

/// The tool bar pictures, one per action. Each keeps a dark outline, so the disabled look (the
/// dark parts embossed) still shows its shape.
TImageList* MakeToolImages(TComponent* Owner) {
  // A TColor holds blue, green and red from its high byte to its low one, so 0x9C8A00 is blue
  // 0x9C, green 0x8A and no red.
  constexpr TColor Teal = TColor(0x9C8A00), Navy = TColor(0x803000);
  return MakeImages(Owner, cToolImageCount, [&](TCanvas* C, Integer Index, Integer X) {
    auto Plus = [&](TColor Colour) {  // in the top-left corner
      C->Brush()->SetColor(ScaleColorBrightness(Colour, 0.6));
      C->FillRect({X + 2, 0, X + 4, 6});
      C->FillRect({X, 2, X + 6, 4});
    };
    auto Fan = [&](Integer From, Integer To) {  // lines from one point to four spread ones
      C->Pen()->SetColor(Navy);
      for (Integer Y = 2; Y <= 14; Y += 4) {
        C->MoveTo(X + From, 8);
        C->LineTo(X + To, Y);
      }
    };
    C->Pen()->SetWidth(1);
    switch (Index) {
      case cToolReimport:  // a circular arrow: read again
        C->Pen()->SetColor(clBlue);
        C->Pen()->SetWidth(2);
        C->Brush()->SetStyle(bsClear);
        // Arc runs counter-clockwise from the direction of the first point to that of the second.
        // Around the centre (8, 8) these are straight up and right, so three quarters of the
        // circle are drawn and the upper right stays open for the arrow head.
        C->Arc(X + 2, 2, X + 14, 14, X + 8, 0, X + 16, 8);
        // Pen width and brush style are put back for the pictures that follow on the same canvas.
        C->Pen()->SetWidth(1);
        C->Brush()->SetStyle(bsSolid);
        C->Brush()->SetColor(clBlue);
        {
          const TPoint Head[] = {{X + 10, 8}, {X + 15, 8}, {X + 12, 4}};
          C->Polygon(Head);
        }
        break;
      case cToolCopyAll:  // every signal across
        // T takes the values 0, 5 and 10, giving three arrows 5 pixels high, stacked without
        // overlap.
        for (Integer T = 0; T < 15; T += 5) DrawArrow(C, X + 1, T, X + 14, T + 4, Teal, true);
        break;
      case cToolCopySel:  // the highlighted signal across
        C->Brush()->SetColor(clYellow);
        C->FillRect({X, 3, X + 16, 13});
        DrawArrow(C, X + 1, 4, X + 14, 12, Teal, true);
        break;
      case cToolSplit:  // a bus spreading into bits
        C->Brush()->SetColor(Navy);
        C->FillRect({X + 1, 7, X + 7, 10});
        Fan(6, 14);
        break;
      case cToolMerge:  // bits gathered into a bus
        C->Brush()->SetColor(Navy);
        C->FillRect({X + 9, 7, X + 15, 10});
        Fan(9, 1);
        break;
      case cToolAddInput:
        DrawArrow(C, X + 3, 5, X + 15, 15, clGreen, false);
        // Drawn after the arrow, so the plus lies on top where the two overlap.
        Plus(clGreen);
        break;
      case cToolAddOutput:
        DrawArrow(C, X + 3, 5, X + 15, 15, clRed, true);
        Plus(clRed);
        break;
      case cToolRemove:  // a red cross
        C->Brush()->SetColor(clRed);
        for (Integer I = 0; I < 10; ++I) {
          Dot(C, X + 3 + I, 3 + I);
          Dot(C, X + 12 - I, 3 + I);
        }
        break;
      case cToolEdit: {  // a pencil
        C->Pen()->SetColor(clOlive);
        C->Brush()->SetColor(clYellow);
        const TPoint Body[] = {{X + 4, 10}, {X + 11, 3}, {X + 14, 6}, {X + 7, 13}};
        C->Polygon(Body);
        C->Brush()->SetColor(TColor(0x8CB4D2));
        const TPoint Point[] = {{X + 4, 10}, {X + 7, 13}, {X + 1, 15}};
        C->Polygon(Point);
        C->SetPixels(X + 1, 15, clBlack);
        C->SetPixels(X + 2, 14, clBlack);
        break;
      }
    }
  });
}

// The action belongs to the owner of the list. It carries picture, caption, hint and enabled state
// for the buttons attached to it, which is why UpdateActionStates touches actions and no buttons.
TAction* MakeAction(TActionList* List, const char* Name, Integer Image, const AnsiString& Caption,
                    const AnsiString& Hint, TNotifyEvent Execute) {
  auto* A = new TAction(List->Owner());
  A->SetName(Name);
  A->SetActionList(List);
  A->SetImageIndex(Image);
  A->SetCaption(Caption);
  A->SetHint(Hint);
  A->SetOnExecute(Execute);
  return A;
}

void AddToolButton(TToolBar* Bar, TAction* Action) {
  auto* B = new TToolButton(Bar->Owner());
  // The position is set before the parent, so that the button already lies to the right when the
  // bar takes it in.
  B->SetLeft(Bar->Width());  // after the buttons there are
  B->SetParent(Bar);
  B->SetAction(Action);
}

// Collects the data of selected rows: those below another row when Parents is true, top-level ones
// when it is false. Rows without data, such as the instruments, are left out. T must be the type
// the tree was filled with, because the cast from the untyped pointer checks nothing.
template <class T>
std::vector<T*> SelectedData(TdxTreeList* Tree, bool Parents) {
  std::vector<T*> R;
  for (TdxTreeListNode* N : Tree->Selections())
    if (N->Data() && (N->Parent() != nullptr) == Parents) R.push_back(static_cast<T*>(N->Data()));
  return R;
}

// Makes the selection exactly the rows whose data is in Items; others, including rows without
// data, are deselected. Data is compared by address and not followed.
template <class T>
void SelectData(TdxTreeList* Tree, const std::vector<T*>& Items) {
  Tree->BeginSelection();
  for (Integer I = 0; I < Tree->AbsoluteCount(); ++I) {
    TdxTreeListNode* N = Tree->AbsoluteItems(I);
    N->SetSelected(N->Data() && std::find(Items.begin(), Items.end(), static_cast<T*>(N->Data())) != Items.end());
  }
  Tree->EndSelection();
}

}  // namespace

TSignalLinksEditorForm::TSignalLinksEditorForm(TSignalLinkManager* Manager, TSignalLinksDesigner Designer)
    : TForm(nullptr, 0),
      FManager(Manager),
      FDesigner(std::move(Designer)),
      FModel(std::make_unique<TSignalLinksEditorModel>(Manager)) {
  SetName("SignalLinksEditorForm");
  SetClientWidth(620);
  SetClientHeight(380);
  ActionList = new TActionList(this);
  ToolImages = MakeToolImages(this);
  ActionList->SetImages(ToolImages);
  actReimportDesign = MakeAction(ActionList, "actReimportDesign", cToolReimport, "Reimport",
                                 "Reimport physical signals from parent FPGA project",
                                 TNotifyEvent([this](TObject*) { ReimportDesign(); }));
  actCopyAll = MakeAction(ActionList, "actCopyAll", cToolCopyAll, "Copy all",
                          "Generate virtual signals from physical ones 1:1", TNotifyEvent([this](TObject*) {
                            // CopyAll tells whether it did anything, and without a change neither
                            // the tree is rebuilt nor the designer told.
                            if (FModel->CopyAll()) LinksChanged();
                          }));
  actCopySel = MakeAction(ActionList, "actCopySel", cToolCopySel, "Copy",
                          "Generate virtual signals from selected physical", TNotifyEvent([this](TObject*) {
                            FModel->CopySelected(SelectedSignals());
                            LinksChanged();
                          }));
  actSplitSel = MakeAction(ActionList, "actSplitSel", cToolSplit, "Split",
                           "Split selected physical signals into 1-bit virtual ones", TNotifyEvent([this](TObject*) {
                             FModel->SplitSelected(SelectedSignals());
                             LinksChanged();
                           }));
  actMergeSel = MakeAction(ActionList, "actMergeSel", cToolMerge, "Merge",
                           "Merge selected physical signals into single virtual one", TNotifyEvent([this](TObject*) {
                             if (FModel->MergeSelected(SelectedSignals())) LinksChanged();
                           }));
  actRemoveVirtual = MakeAction(ActionList, "actRemoveVirtual", cToolRemove, "Remove",
                                "Remove selected virtual signals", TNotifyEvent([this](TObject*) {
                                  FModel->Remove(SelectedLinks());
                                  LinksChanged();
                                }));
  actEditVirtual = MakeAction(ActionList, "actEditVirtual", cToolEdit, "Edit", "Edit selected virtual signal",
                              TNotifyEvent([this](TObject*) { EditVirtual(); }));
  actAddInputVirtual = MakeAction(ActionList, "actAddInputVirtual", cToolAddInput, "Add input",
                                  "Add new input virtual signal", TNotifyEvent([this](TObject*) { AddVirtual(true); }));
  actAddOutputVirtual =
      MakeAction(ActionList, "actAddOutputVirtual", cToolAddOutput, "Add output", "Add new output virtual signal",
                 TNotifyEvent([this](TObject*) { AddVirtual(false); }));
  // The model puts its questions through this callback, which keeps the message box out of the
  // model.
  FModel->Confirm = [](const AnsiString& Question) { return ConfirmNoYes(Question); };

  Panel_DesignSignals = Place<TPanel>(this, this, "Panel_DesignSignals", 0, 0, 310, 380);
  Panel_DesignSignals->SetAlign(alLeft);
  Splitter = Place<TSplitter>(this, this, "Splitter", 310, 0, 4, 380);
  Splitter->SetAlign(alLeft);
  Panel_VirtualSignals = Place<TPanel>(this, this, "Panel_VirtualSignals", 314, 0, 306, 380);
  Panel_VirtualSignals->SetAlign(alClient);
  auto Side = [&](TPanel* Panel, const char* LabelName, const AnsiString& Caption, TLabel*& Label, TToolBar*& Bar,
                  const char* BarName, std::initializer_list<TAction*> Actions) {
    Panel->SetCaption("");
    Label = Place<TLabel>(this, Panel, LabelName, 0, 0, 100, 16);
    Label->SetAlign(alTop);
    Label->SetCaption(Caption);
    Bar = Place<TToolBar>(this, Panel, BarName, 0, 16, 100, 24);
    Bar->SetAlign(alTop);
    Bar->SetShowHint(true);
    Bar->SetImages(ToolImages);
    for (TAction* A : Actions) AddToolButton(Bar, A);
  };
  Side(Panel_DesignSignals, "Label_DesignSignals", "Physical signals", Label_DesignSignals, ToolBar_Design,
       "ToolBar_Design", {actReimportDesign, actCopyAll, actCopySel, actSplitSel, actMergeSel});
  Side(Panel_VirtualSignals, "Label_VirtualSignals", "Virtual signals", Label_VirtualSignals, ToolBar_Virtual,
       "ToolBar_Virtual", {actAddInputVirtual, actAddOutputVirtual, actRemoveVirtual, actEditVirtual});
  List_DesignSignals = PlaceTree(this, Panel_DesignSignals, "List_DesignSignals");
  List_VirtualSignals = PlaceTree(this, Panel_VirtualSignals, "List_VirtualSignals");
  TreeImages = MakeTreeImages(this);
  List_DesignSignals->SetImages(TreeImages);
  List_VirtualSignals->SetImages(TreeImages);
  // Collapsing is refused, so the signals stay visible below their instruments after
  // RebuildDesignTree has expanded them.
  List_DesignSignals->OnCollapsing =
      TdxTreeListAllowEvent([](TObject*, TdxTreeListNode*, bool& Allow) { Allow = false; });
  // Focus tells a user's selection from one made by code: only the tree being worked in carries
  // its selection over to the other tree.
  List_DesignSignals->OnSelectionChanged =
      TNotifyEvent([this](TObject*) { DesignSelectionChanged(List_DesignSignals->Focused()); });
  List_VirtualSignals->OnSelectionChanged =
      TNotifyEvent([this](TObject*) { LinkSelectionChanged(List_VirtualSignals->Focused()); });
  List_VirtualSignals->OnDblClick = TNotifyEvent([this](TObject*) {
    // A double click bypasses the action, so the enabled state is tested here to obey the same
    // conditions as the button.
    if (actEditVirtual->Enabled()) EditVirtual();
  });

  // Asks to be told when the manager is destroyed; Notification then drops the pointer before it
  // can be used again.
  FManager->FreeNotification(this);
  // Climbs the chain of owners and stops at the first one that is a form; FManagerForm stays null
  // if there is none.
  for (TComponent* O = FManager->Owner(); O && !FManagerForm; O = O->Owner())
    FManagerForm = dynamic_cast<TCustomForm*>(O);
  if (FManagerForm) {
    FManagerForm->FreeNotification(this);
    const TPoint Corner = FManagerForm->ClientToScreen({0, 0});
    // Puts the editor at the client corner of the manager's form. LoadFormPlacement runs later, so
    // a position it sets wins over this one.
    SetBounds(Corner.X, Corner.Y, Width(), Height());
  }
  AddMessageReceiver(this);
  OpenEditors().push_back(this);
  LoadFormPlacement(this, true, true);
  UpdateActionStates();
}

TSignalLinksEditorForm::~TSignalLinksEditorForm() {
  // FManager is null here if the manager went first. Otherwise the designer's selection goes back
  // to the manager, as the links shown until now lose their editor.
  if (FManager && FDesigner.SelectComponent) FDesigner.SelectComponent(FManager);
  SaveFormPlacement(this, true, true);
  std::erase(OpenEditors(), this);
  RemoveMessageReceiver(this);
  if (FManager) FManager->RemoveFreeNotification(this);
  if (FManagerForm) FManagerForm->RemoveFreeNotification(this);
}

// When either the manager or its form is being removed, the editor has nothing left to edit. Both
// pointers are cleared, so that later calls and the destructor keep away from them.
void TSignalLinksEditorForm::Notification(TComponent* AComponent, TOperation Operation) {
  TForm::Notification(AComponent, Operation);
  if (Operation != opRemove || (AComponent != FManager && AComponent != FManagerForm)) return;
  FManager = nullptr;
  FManagerForm = nullptr;
  // Taken out at once, so FindSignalLinksEditor does not return a form that is about to go.
  // Release defers the destruction until pending events are done, where a direct delete could pull
  // the form from under its own handler.
  std::erase(OpenEditors(), this);
  Release();
}

// Showing the editor reads the design anew, which can compile the FPGA project, and then lists the
// links.
void TSignalLinksEditorForm::DoShow() {
  TForm::DoShow();
  if (!FManager) return;
  SetCaption("Editing " + FManager->GetNamePath() + ".SignalLinks");
  ReimportDesign();
  RebuildLinkTree();
}

void TSignalLinksEditorForm::Activate() {
  TForm::Activate();
  // False leaves the inspector alone when no link is selected; merely activating the window should
  // not change what it shows.
  ShowLinksInInspector(false);
}

void TSignalLinksEditorForm::DoClose(TCloseAction& Action) {
  TForm::DoClose(Action);
  // Closing destroys the form, whatever the base class chose, so pointers to it are invalid
  // afterwards.
  Action = caFree;
}

// Finds the workbench link of the focused project's FPGA project, compiles that project and reads
// its digital I/O cores into FModel->Instruments. The early returns come before anything is
// cleared.
void TSignalLinksEditorForm::ReimportDesign() {
  // The design signals stay as they are without an FPGA project, a workbench or its link.
  if (FDesigner.FocusScriptProject) FDesigner.FocusScriptProject();
  ComPtr<IProject> Fpga = GetFPGAProjectOfFocusedScriptProject();
  if (!Fpga) return;
  ComPtr<ITesselWorkbench> Workbench = GetTesselWorkbench();
  if (!Workbench) return;
  ComPtr<RT_SoftDevices::IProjectLink> Link;
  const Integer Links = OleCheck(&ITesselWorkbench::GetProjectLinkCount, Workbench.Get());
  for (Integer I = 0; I < Links && !Link; ++I) {
    ComPtr<RT_SoftDevices::IProjectLink> L = OleCheck(&ITesselWorkbench::GetProjectLink, Workbench.Get(), I);
    // Matched by the identity of the project object; the loop ends at the first link that fits.
    if (L && OleCheck(&RT_SoftDevices::IProjectLink::GetProject, L.Get()).Get() == Fpga.Get()) Link = L;
  }
  if (!Link) return;
  // The project is compiled so that its cores are current; the focused project stays focused.
  ComPtr<IWorkspace> Workspace = GetWorkspace();
  // Remembered before the compile and made current again after it, since compiling may move the
  // focus.
  ComPtr<IProject> Focused = Workspace ? OleCheck(&IWorkspace::DM_FocusedProject, Workspace.Get()) : nullptr;
  OleCheck(&IProject::DM_Compile, Fpga.Get());
  if (Focused) OleCheck(&IProject::DM_SetAsCurrentProject, Focused.Get());
  BeginHourGlass(crHourGlass);
  try {
    // The old tree rows still point to the signals dropped here, so the tree must be rebuilt on
    // both ways out, failure included. An error in the compile above is thrown before this point
    // and leaves list and tree as they were.
    FModel->Instruments.clear();
    const Integer Cores = OleCheck(&RT_SoftDevices::IProjectLink::GetTesselCoreCount_Instrument, Link.Get());
    for (Integer I = 0; I < Cores; ++I) {
      ComPtr<RT_SoftDevices::ITesselCore> Core =
          OleCheck(&RT_SoftDevices::IProjectLink::GetTesselCore_Instrument, Link.Get(), I);
      // Cores with another library reference are skipped; the comparison ignores case.
      if (!Core ||
          !WideSameText(OleCheck(&RT_SoftDevices::ITesselCore::GetLibraryReference, Core.Get()), u"DIGITAL_IO"))
        continue;
      AnsiString Parameters;
      GetConfigurationParameters(Core.Get(), Parameters);
      FModel->Instruments.push_back(ReadDesignInstrument(
          WideToUtf8(OleCheck(&RT_SoftDevices::ITesselCore::GetComponentDesignator, Core.Get())), Parameters));
    }
  } catch (...) {
    // After an error the tree shows the instruments read so far, and the hourglass is ended before
    // the exception goes on.
    EndHourGlass();
    RebuildDesignTree();
    throw;
  }
  EndHourGlass();
  RebuildDesignTree();
}

// Instruments become top rows without data, their signals child rows that point into
// FModel->Instruments. SelectedData tells the two apart by this. The selection is not kept, and
// since FUpdating silences the selection handler, the actions are updated by hand at the end.
void TSignalLinksEditorForm::RebuildDesignTree() {
  FUpdating = true;
  List_DesignSignals->BeginUpdate();
  List_DesignSignals->ClearNodes();
  for (auto& I : FModel->Instruments) {
    TdxTreeListNode* Top = List_DesignSignals->Add();
    Top->SetStrings(0, I->DisplayText());
    Top->SetImageIndex(cImageInstrument);
    for (auto& S : I->Signals) {
      TdxTreeListNode* N = List_DesignSignals->Add(Top);
      N->SetStrings(0, S->FullName);
      N->SetImageIndex(S->Input ? cImageInput : cImageOutput);
      N->SetData(S.get());
    }
  }
  List_DesignSignals->FullExpand();
  List_DesignSignals->EndUpdate();
  FUpdating = false;
  UpdateActionStates();
}

void TSignalLinksEditorForm::RebuildLinkTree() {
  if (!FManager) return;
  // Taken before the rows are cleared and applied again afterwards. A link removed just before may
  // still be among these pointers; that does no harm, as SelectData compares them without
  // following them.
  const std::vector<TIOSignalLink*> Selected = SelectedLinks();
  FUpdating = true;
  List_VirtualSignals->BeginUpdate();
  List_VirtualSignals->ClearNodes();
  for (Integer I = 0; I < FManager->SignalLinkCount(); ++I) {
    TIOSignalLink* L = FManager->SignalLinks(I);
    TdxTreeListNode* N = List_VirtualSignals->Add();
    N->SetStrings(0, L->Name());
    N->SetImageIndex(L->IsInput() ? cImageInput : cImageOutput);
    N->SetData(L);
  }
  List_VirtualSignals->EndUpdate();
  SelectLinks(Selected);
  FUpdating = false;
  UpdateActionStates();
}

std::vector<TDesignIOSignal*> TSignalLinksEditorForm::SelectedSignals() {
  return SelectedData<TDesignIOSignal>(List_DesignSignals, true);
}

std::vector<TIOSignalLink*> TSignalLinksEditorForm::SelectedLinks() {
  return SelectedData<TIOSignalLink>(List_VirtualSignals, false);
}

void TSignalLinksEditorForm::SelectSignals(const std::vector<TDesignIOSignal*>& Signals) {
  SelectData(List_DesignSignals, Signals);
}

void TSignalLinksEditorForm::SelectLinks(const std::vector<TIOSignalLink*>& Links) {
  SelectData(List_VirtualSignals, Links);
}

// Selects the links that use the chosen signals. FUpdating stops the handler of the other tree
// from answering with a selection of its own, which would send the two trees back and forth.
void TSignalLinksEditorForm::DesignSelectionChanged(bool FromUser) {
  if (FUpdating) return;
  FUpdating = true;
  if (FromUser) SelectLinks(FModel->LinksUsing(SelectedSignals()));
  FUpdating = false;
  UpdateActionStates();
}

// The counterpart for the link tree: shows the links in the inspector and, if the user made the
// selection, marks the signals they use.
void TSignalLinksEditorForm::LinkSelectionChanged(bool FromUser) {
  if (FUpdating) return;
  FUpdating = true;
  ShowLinksInInspector(true);
  if (FromUser) SelectSignals(FModel->SignalsUsedBy(SelectedLinks()));
  FUpdating = false;
  UpdateActionStates();
}

void TSignalLinksEditorForm::ShowLinksInInspector(bool FromTree) {
  const std::vector<TIOSignalLink*> Links = SelectedLinks();
  if (Links.empty()) {
    // With no link selected in the tree, the inspector returns to the manager itself.
    if (FromTree && FManager && FDesigner.SelectComponent) FDesigner.SelectComponent(FManager);
    return;
  }
  TList List;
  for (TIOSignalLink* L : Links) List.Add(L);
  // The list is local and ends with this method, so a receiver must take what it needs during the
  // call and not keep the pointer.
  BroadcastMessage(this, DCM_ShowInInspector, 0, LPARAM(&List));
}

// Merging needs two signals or more, and editing exactly one link plus a design to choose from.
// Removing depends on the selected links alone, so it also works when no design signals were read.
void TSignalLinksEditorForm::UpdateActionStates() {
  const bool AnySignal = !FModel->Signals().empty();
  const size_t Signals = SelectedSignals().size(), Links = SelectedLinks().size();
  actCopyAll->SetEnabled(AnySignal);
  actCopySel->SetEnabled(Signals >= 1);
  actSplitSel->SetEnabled(Signals >= 1);
  actMergeSel->SetEnabled(Signals >= 2);
  actAddInputVirtual->SetEnabled(AnySignal);
  actAddOutputVirtual->SetEnabled(AnySignal);
  actEditVirtual->SetEnabled(AnySignal && Links == 1);
  actRemoveVirtual->SetEnabled(Links >= 1);
}

void TSignalLinksEditorForm::LinksChanged() {
  RebuildLinkTree();
  if (FDesigner.Modified) FDesigner.Modified();
}

// Creates the link under the manager's owner, where the dialog can look for a free name, but
// without a manager. It joins FManager once the dialog is accepted; after a cancel it is deleted
// and the manager has not seen it.
void TSignalLinksEditorForm::AddVirtual(bool Input) {
  if (!FManager) return;
  TIOSignalLink* L = Input ? static_cast<TIOSignalLink*>(new TInputIOSignalLink(FManager->Owner()))
                           : new TOutputIOSignalLink(FManager->Owner());
  if (!EditSignalLink(L, FManager, FModel->Instruments, 2)) {
    delete L;
    return;
  }
  L->SetManager(FManager);
  LinksChanged();
}

void TSignalLinksEditorForm::EditVirtual() {
  const std::vector<TIOSignalLink*> Links = SelectedLinks();
  if (Links.size() != 1) return;
  if (EditSignalLink(Links.front(), FManager, FModel->Instruments, 2)) LinksChanged();
}

// WParam is the list of changed objects and LParam the property's name. Only a new name matters,
// because it is the text of the tree rows. One link of this manager is enough, as the rebuild
// renews all rows.
void TSignalLinksEditorForm::DCMPropertyChanged(TMessage& Message) {
  auto* Objects = reinterpret_cast<TList*>(Message.WParam);
  const char* Property = reinterpret_cast<const char*>(Message.LParam);
  if (!Objects || !Property || !SameText(Property, "Name")) return;
  for (Integer I = 0; I < Objects->Count(); ++I)
    if (auto* L = dynamic_cast<TIOSignalLink*>(static_cast<TObject*>(Objects->Get(I))); L && L->Manager() == FManager) {
      RebuildLinkTree();
      return;
    }
}

TSignalLinksEditorForm* FindSignalLinksEditor(TSignalLinkManager* AManager) {
  for (TSignalLinksEditorForm* E : OpenEditors())
    if (E->Manager() == AManager) return E;
  return nullptr;
}

// Keeps one editor per manager: an open one is brought to the front and ADesigner is then not
// used. The form frees itself on closing, so the caller must not delete the result or use it after
// that.
TSignalLinksEditorForm* ShowSignalLinksEditor(TSignalLinksDesigner ADesigner, TSignalLinkManager* AManager) {
  TSignalLinksEditorForm* E = FindSignalLinksEditor(AManager);
  if (!E) E = new TSignalLinksEditorForm(AManager, std::move(ADesigner));
  E->Show();
  E->BringToFront();
  return E;
}

// Goes through DoClose, which frees the form; without an open editor nothing happens.
void CloseSignalLinksEditor(TSignalLinkManager* AManager) {
  if (TSignalLinksEditorForm* E = FindSignalLinksEditor(AManager)) E->Close();
}

}  // namespace qw
