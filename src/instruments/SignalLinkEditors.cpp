// The signal-link editors' logic.
#include "instruments/SignalLinkEditors.h"

#include <algorithm>

#include "base/StringList.h"
#include "base/Strings.h"
#include "softdevices/DIOSignalBase.h"
#include "runtime/Param.h"

namespace qw {

// Reads the digital I/O signals of a design from parameter text, makes signal links from them, and
// edits one link as an ordered list of bit ranges. Links and signals hold no pointers to each
// other here: they are matched by the text of designator, colon and base name. The signal pointers
// handed out belong to the instruments and last only as long as those do. The link dialog's model
// works on its own frames, and the link changes only when Apply succeeds.
AnsiString TDesignIOSignal::ChunkName() const { return (Instrument ? Instrument->Designator : "") + ":" + BaseName; }

AnsiString TDesignSignalInstrument::DisplayText() const { return Designator + " (ID = " + IntToStr(JtagId) + ")"; }

std::unique_ptr<TDesignSignalInstrument> ReadDesignInstrument(const AnsiString& Designator,
                                                              std::string_view Parameters) {
  auto I = std::make_unique<TDesignSignalInstrument>();
  I->Designator = Designator;
  AnsiString Value;
  if (GetState_ParameterFromString(Parameters, "ID", Value) && !TryStrToInt(Value, I->JtagId)) I->JtagId = 0;
  // Numbering starts at 0 for each direction and ends at the first missing name: with Input0Name
  // and Input2Name but no Input1Name, only the first is read.
  for (const char* Direction : {"Input", "Output"})
    for (Integer N = 0;; ++N) {
      const AnsiString Prefix = Direction + IntToStr(N);
      if (!GetState_ParameterFromString(Parameters, Prefix + "Name", Value)) break;
      auto S = std::make_unique<TDesignIOSignal>();
      // The back pointer stays good when the instrument is handed on, because moving the
      // unique_ptr does not move the object.
      S->Instrument = I.get();
      S->Input = Direction[0] == 'I';
      S->FullName = DecodeSignalName(Value);
      ParseSignalRange(S->FullName, S->BaseName, S->High, S->Low);
      // Parsed as 64 bits so that unsigned values above the Integer range are accepted; the casts
      // keep the low 32 bits. 4294967295 is stored as -1, and CreateLink's cast to Cardinal turns
      // it back.
      Int64 Init = 0;
      if (GetState_ParameterFromString(Parameters, Prefix + "InitValue", Value) && TryStrToInt64(Value, Init))
        S->InitValue = Integer(Cardinal(UInt64(Init)));
      I->Signals.push_back(std::move(S));
    }
  return I;
}

// ---- Links editor

std::vector<TDesignIOSignal*> TSignalLinksEditorModel::Signals() const {
  std::vector<TDesignIOSignal*> R;
  for (auto& I : Instruments)
    for (auto& S : I->Signals) R.push_back(S.get());
  return R;
}

TIOSignalLink* TSignalLinksEditorModel::NewLink(bool Input) {
  // The cast gives both branches of the conditional one common type.
  TIOSignalLink* L = Input ? static_cast<TIOSignalLink*>(new TInputIOSignalLink(FManager->Owner()))
                           : new TOutputIOSignalLink(FManager->Owner());
  L->SetManager(FManager);
  return L;
}

TIOSignalLink* TSignalLinksEditorModel::CreateLink(const TDesignIOSignal& Signal) {
  TIOSignalLink* L = NewLink(Signal.Input);
  L->SetCompoundSignalName(Signal.Instrument->Designator + ":" + Signal.FullName);
  L->SetValue(Cardinal(Signal.InitValue));
  L->AssignDefaultName();
  return L;
}

bool TSignalLinksEditorModel::CopyAll() {
  // An empty manager is filled without a question. When links exist and no Confirm is set, the
  // answer counts as no and nothing is cleared.
  if (FManager->SignalLinkCount() > 0 && !(Confirm && Confirm("This will clear existing signal links. Continue?")))
    return false;
  FManager->ClearSignalLinks();
  for (TDesignIOSignal* S : Signals()) CreateLink(*S);
  return true;
}

void TSignalLinksEditorModel::CopySelected(const std::vector<TDesignIOSignal*>& Selected) {
  for (TDesignIOSignal* S : Selected) CreateLink(*S);
}

void TSignalLinksEditorModel::SplitSelected(const std::vector<TDesignIOSignal*>& Selected) {
  // One link per bit, highest first: a signal with High 3 and Low 0 gives links for [3], [2], [1]
  // and [0].
  for (TDesignIOSignal* S : Selected)
    for (Integer Bit = S->High; Bit >= S->Low; --Bit) {
      TIOSignalLink* L = NewLink(S->Input);
      L->SetCompoundSignalName(S->Instrument->Designator + ":" + S->BaseName + "[" + IntToStr(Bit) + "]");
      L->AssignDefaultName();
    }
}

TIOSignalLink* TSignalLinksEditorModel::MergeSelected(const std::vector<TDesignIOSignal*>& Selected) {
  if (Selected.size() < 2) return nullptr;
  AnsiString Name;
  // Joins the full names with commas in the order of selection, giving for example
  // U1:A[3..0],U1:B[1..0]. The first signal also decides the link's direction.
  for (TDesignIOSignal* S : Selected) Name += (Name.empty() ? "" : ",") + S->Instrument->Designator + ":" + S->FullName;
  TIOSignalLink* L = NewLink(Selected.front()->Input);
  L->SetCompoundSignalName(Name);
  L->AssignDefaultName();
  return L;
}

void TSignalLinksEditorModel::Remove(const std::vector<TIOSignalLink*>& Links) {
  // The pointers in the caller's list dangle afterwards and must not be used again.
  for (TIOSignalLink* L : Links) delete L;
}

namespace {
// Compares without regard to case and by base name, so the signal's own bit range plays no part.
bool Uses(TIOSignalLink* Link, const TDesignIOSignal& Signal) {
  TStringList Names;
  Link->GetSignalNames(&Names);
  for (Integer I = 0; I < Names.Count(); ++I)
    if (SameText(Names.Strings(I), Signal.ChunkName())) return true;
  return false;
}
}  // namespace

// The result follows the manager's order, not the selection's, and holds a link once even if
// several selected signals match it.
std::vector<TIOSignalLink*> TSignalLinksEditorModel::LinksUsing(const std::vector<TDesignIOSignal*>& Selected) const {
  std::vector<TIOSignalLink*> R;
  for (Integer I = 0; I < FManager->SignalLinkCount(); ++I) {
    TIOSignalLink* L = FManager->SignalLinks(I);
    if (std::any_of(Selected.begin(), Selected.end(), [&](TDesignIOSignal* S) { return Uses(L, *S); })) R.push_back(L);
  }
  return R;
}

std::vector<TDesignIOSignal*> TSignalLinksEditorModel::SignalsUsedBy(const std::vector<TIOSignalLink*>& Links) const {
  std::vector<TDesignIOSignal*> R;
  for (TDesignIOSignal* S : Signals())
    if (std::any_of(Links.begin(), Links.end(), [&](TIOSignalLink* L) { return Uses(L, *S); })) R.push_back(S);
  return R;
}

// ---- Link dialog

void TChunkFrameModel::ChooseSignal(const TDesignIOSignal* S) {
  Signal = S;
  if (!S) return;
  Designator = S->Instrument->Designator;
  Name = S->BaseName;
  auto In = [&](Integer Bit) { return Bit <= S->High && Bit >= S->Low; };
  if (!In(High)) High = S->High;
  if (!In(Low)) Low = S->Low;
}

AnsiString TChunkFrameModel::Text() const {
  if (!Signal) return "";
  AnsiString T = Designator + ":" + Name + "[" + IntToStr(High);
  if (High != Low) T += ".." + IntToStr(Low);
  return T + "]";
}

TEditSignalLinkModel::TEditSignalLinkModel(TIOSignalLink* Link, const TDesignInstruments& Instruments, Integer Options)
    : Name(Link->Name()), NameEnabled(Options & 2), FLink(Link), FInstruments(Instruments) {
  TStringList Items;
  Items.SetCommaText(Link->CompoundSignalName());
  for (Integer I = 0; I < Items.Count(); ++I) {
    const AnsiString Item = Items.Strings(I);
    const size_t Colon = Item.find(':');
    if (Colon == AnsiString::npos) continue;
    TChunkFrameModel F;
    F.Designator = Item.substr(0, Colon);
    // The range is parsed before ChooseSignal runs, so the link's stored bits survive where they
    // fit the signal.
    ParseSignalRange(std::string_view(Item).substr(Colon + 1), F.Name, F.High, F.Low);
    // The list shows the frame's signal, or the first offered one when it is not there.
    const TDesignIOSignal* S = Find(F.Designator, F.Name);
    if (!S && !Offered().empty()) S = Offered().front();
    F.ChooseSignal(S);
    Frames.push_back(F);
  }
}

std::vector<const TDesignIOSignal*> TEditSignalLinkModel::Offered() const {
  std::vector<const TDesignIOSignal*> R;
  for (auto& I : FInstruments)
    for (auto& S : I->Signals)
      if (S->Input == FLink->IsInput()) R.push_back(S.get());
  return R;
}

// Searches the offered signals only, so a signal of the other direction is not found even if its
// name matches.
const TDesignIOSignal* TEditSignalLinkModel::Find(const AnsiString& Designator, const AnsiString& SignalName) const {
  for (const TDesignIOSignal* S : Offered())
    if (SameText(S->ChunkName(), Designator + ":" + SignalName)) return S;
  return nullptr;
}

void TEditSignalLinkModel::AddFrame() {
  Frames.emplace_back();
  if (!Offered().empty()) Frames.back().ChooseSignal(Offered().front());
}

void TEditSignalLinkModel::DeleteFrame(size_t Index) {
  if (Index < Frames.size()) Frames.erase(Frames.begin() + std::ptrdiff_t(Index));
}

void TEditSignalLinkModel::MoveUp(size_t Index) {
  if (Index > 0 && Index < Frames.size()) std::swap(Frames[Index], Frames[Index - 1]);
}

// Adding to Index rather than subtracting from the size keeps the test right for an empty list,
// where size() - 1 would wrap around.
void TEditSignalLinkModel::MoveDown(size_t Index) {
  if (Index + 1 < Frames.size()) std::swap(Frames[Index], Frames[Index + 1]);
}

AnsiString TEditSignalLinkModel::StructureText() const {
  AnsiString S;
  for (const TChunkFrameModel& F : Frames) {
    const AnsiString T = F.Text();
    // A frame without a signal adds neither text nor a comma, so no empty item gets into the list.
    if (T.empty()) continue;
    if (!S.empty()) S += ",";
    S += T;
  }
  return S;
}

AnsiString TEditSignalLinkModel::Check() const {
  if (Trim(Name).empty()) return "Signal Link's name cannot be empty";
  if (StructureText().empty()) return "Signal Link's structure cannot be empty";
  return "";
}

bool TEditSignalLinkModel::Apply() {
  // Checked before the first write, so refused input leaves both name and structure of the link as
  // they were.
  if (!Check().empty()) return false;
  FLink->SetName(AnsiString(Trim(Name)));
  FLink->SetCompoundSignalName(StructureText());
  return true;
}

}  // namespace qw
