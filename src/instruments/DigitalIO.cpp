// Signal instruments, signal links and link managers.
#include "instruments/DigitalIO.h"

#include <algorithm>

#include "base/ClassRegistry.h"
#include "base/Lists.h"
#include "base/Published.h"
#include "base/SafeCall.h"
#include "base/StringList.h"
#include "base/Strings.h"
#include "base/TypInfo.h"
#include "softdevices/DIOSignalBase.h"
#include "ui/ExtCtrls.h"

namespace qw {

// Carries values between the IO signals of soft devices and the controls of a form. A timer poll
// refreshes the instruments' inputs and then calls the registered link managers, whose links read
// their chunks and hand a changed value to the controls. A user change runs the other way: control
// event, link value, chunks, signal. One manager object is shared through a counted module-wide
// holder. A link caches its parsed name and looks it up again when the instrument generation
// changes. Signal names from older forms wait in a list until the form's link manager has loaded.
QW_CLASS_IMPL(TSignalInstrumentManager, "RT_Digital_IO")
QW_CLASS_IMPL(TDesignSignalChunk, "RT_Digital_IO")
QW_PUBLISHED(TIOSignalLink, "RT_Digital_IO",
             Property("CompoundSignalName", &TIOSignalLink::CompoundSignalName, &TIOSignalLink::SetCompoundSignalName)
                 .Stored(true),
             Property("InitValue", &TIOSignalLink::InitValue, &TIOSignalLink::SetInitValue).Stored(false))
QW_PUBLISHED(TInputIOSignalLink, "RT_Digital_IO", Event("OnChange", &TInputIOSignalLink::OnChange))
QW_PUBLISHED(TOutputIOSignalLink, "RT_Digital_IO",
             Property("Value", &TOutputIOSignalLink::Value, &TOutputIOSignalLink::SetValue).Stored(true),
             Event("OnChange", &TOutputIOSignalLink::OnChange))
QW_PUBLISHED(TSignalLinkManager, "RT_Digital_IO",
             Property("AutoPolling", &TSignalLinkManager::AutoPolling, &TSignalLinkManager::SetAutoPolling)
                 .NoDefault()
                 .Stored(true),
             Property("PollingInterval", &TSignalLinkManager::PollingInterval, &TSignalLinkManager::SetPollingInterval)
                 .NoDefault()
                 .Stored(true),
             Event("OnPoll", &TSignalLinkManager::OnPoll))

const char* const cInputSignalKindNames[6] = {"LEDs", "Numeric", "LED Digits", "Bar", "Gauge", "None"};
// Position by position the same as the input kinds, except that Slider and Knob stand where those
// have Bar and Gauge.
const char* const cOutputSignalKindNames[6] = {"LEDs", "Numeric", "LED Digits", "Slider", "Knob", "None"};
const char* const cLEDStyleNames[15] = {"Mixed",
                                        "Red",
                                        "Green",
                                        "Button",
                                        "Rectangular Amber",
                                        "Rectangular Blue",
                                        "Rectangular Green",
                                        "Rectangular Purple",
                                        "Rectangular Red",
                                        "Rectangular Yellow",
                                        "Amber",
                                        "Blue",
                                        "Purple",
                                        "Yellow",
                                        "White"};
const char* const cRadixNames[4] = {"Binary", "Octal", "Decimal", "Hexadecimal"};
const char* const cLEDColorNames[9] = {"Custom", "Red",    "Green",  "Orange", "Black",
                                       "Blue",   "Purple", "Yellow", "White"};

namespace {

/// The low Width bits (all 64 for 64 and more).
UInt64 LowMask(Integer Width) { return Width <= 0 ? 0 : Width >= 64 ? ~UInt64(0) : (UInt64(1) << Width) - 1; }
// C++ leaves a shift of a 64-bit value by 64 or more undefined, so such counts give 0 here. N must
// not be negative.
UInt64 ShiftLeft(UInt64 V, Integer N) { return N >= 64 ? 0 : V << N; }
UInt64 ShiftRight(UInt64 V, Integer N) { return N >= 64 ? 0 : V >> N; }

// Users counts the creates not yet matched by a release. Manager is the module's own reference, so
// another holder, such as a running Poll, can keep the object alive after it is dropped here.
struct TModuleManager {
  ComPtr<TSignalInstrumentManager> Manager;
  Integer Users = 0;
};
// A function-local static is built on first use, so callers do not depend on the order in which
// other statics are initialised.
TModuleManager& ModuleManager() {
  static TModuleManager M;
  return M;
}

}  // namespace

// ---- Signal instrument manager

TSignalInstrumentManager::TSignalInstrumentManager()
    : TAbstractInstrumentManager(ISignalInstrument::IID), FTimer(std::make_unique<TTimer>(nullptr)) {
  FTimer->SetInterval(cDefaultPollingInterval);
  // The callback captures a bare this. That holds because the manager owns the timer and its
  // destructor disables it first.
  FTimer->SetOnTimer(TNotifyEvent([this](TObject*) { Poll(); }));
  FTimer->SetEnabled(true);
  Start();
}

TSignalInstrumentManager::~TSignalInstrumentManager() { FTimer->SetEnabled(false); }

// Instruments that do not support ISignalInstrument are skipped. When Fn raises, as the callers
// using OleCheck do on a failed call, the remaining instruments are not visited.
template <class F>
void TSignalInstrumentManager::ForEachInstrument(F&& Fn) {
  const auto Instruments = FInstruments;  // a handler may refresh the list
  for (auto& I : Instruments)
    if (ComPtr<ISignalInstrument> S = QueryIntf<ISignalInstrument>(I.Get())) Fn(S.Get());
}

HRESULT TSignalInstrumentManager::GetSignalInstrumentCount(Integer* Result) {
  return SafeCall([&] { *Result = InstrumentCount(); });
}

HRESULT TSignalInstrumentManager::GetSignalInstrument(Integer Index, ISignalInstrument** Result) {
  // Detach passes the reference on to the caller, who has to release it.
  return SafeCall([&] { *Result = QueryIntf<ISignalInstrument>(Instrument(Index)).Detach(); });
}

// The first match in list order wins. A failing GetDesignator raises through OleCheck and so ends
// the search.
ComPtr<ISignalInstrument> TSignalInstrumentManager::FindInstrument(std::string_view Designator) {
  for (auto& I : FInstruments) {
    ComPtr<ISignalInstrument> S = QueryIntf<ISignalInstrument>(I.Get());
    if (S && SameText(WideToUtf8(OleCheck(&ISignalInstrument::GetDesignator, S.Get())), Designator)) return S;
  }
  return nullptr;
}

HRESULT TSignalInstrumentManager::GetSignalInstrumentByDesignator(const WideString& ADesignator,
                                                                  ISignalInstrument** Result) {
  // An unknown designator raises nothing: *Result becomes nil, so callers have to test it as well
  // as the HRESULT.
  return SafeCall([&] { *Result = FindInstrument(WideToUtf8(ADesignator)).Detach(); });
}

HRESULT TSignalInstrumentManager::GetSignalInstrumentByJtagIndex(Integer AJtagIndex, ISignalInstrument** Result) {
  return SafeCall([&] {
    *Result = nullptr;
    for (auto& I : FInstruments)
      if (JtagIndexOf(I.Get()) == AJtagIndex) {
        *Result = QueryIntf<ISignalInstrument>(I.Get()).Detach();
        // Leaves the lambda only. The first instrument with the index ends the search, even when
        // it lacks ISignalInstrument and the result is therefore nil.
        return;
      }
  });
}

HRESULT TSignalInstrumentManager::BeginUpdate() {
  return SafeCall([&] { ForEachInstrument([](ISignalInstrument* S) { OleCheck(S->BeginUpdate()); }); });
}

HRESULT TSignalInstrumentManager::EndUpdate() {
  return SafeCall([&] { ForEachInstrument([](ISignalInstrument* S) { OleCheck(S->EndUpdate()); }); });
}

HRESULT TSignalInstrumentManager::UpdateSignals(LongBool AInput, LongBool AOutput) {
  return SafeCall(
      [&] { ForEachInstrument([&](ISignalInstrument* S) { OleCheck(S->UpdateSignals(AInput, AOutput)); }); });
}

bool TSignalInstrumentManager::AutoPolling() const { return FTimer->Enabled(); }
Cardinal TSignalInstrumentManager::PollingInterval() const { return FTimer->Interval(); }

HRESULT TSignalInstrumentManager::GetAutoPolling(LongBool* Result) {
  return SafeCall([&] { *Result = AutoPolling(); });
}

HRESULT TSignalInstrumentManager::SetAutoPolling(LongBool AValue) {
  // The timer is shared, so this switches polling for the links of every link manager that uses
  // this object.
  return SafeCall([&] { FTimer->SetEnabled(AValue); });
}

HRESULT TSignalInstrumentManager::GetPollingInterval(Cardinal* Result) {
  return SafeCall([&] { *Result = PollingInterval(); });
}

HRESULT TSignalInstrumentManager::SetPollingInterval(Cardinal AValue) {
  return SafeCall([&] { FTimer->SetInterval(AValue); });
}

// Nil and handlers already listed are ignored. A handler is thus told once per poll however often
// it registers, and a single unregister removes it.
HRESULT TSignalInstrumentManager::RegisterEventHandler(ISignalInstrumentEventHandler* AEventHandler) {
  return SafeCall([&] {
    if (AEventHandler && std::find(FHandlers.begin(), FHandlers.end(), AEventHandler) == FHandlers.end())
      FHandlers.emplace_back(AEventHandler);
  });
}

HRESULT TSignalInstrumentManager::UnregisterEventHandler(ISignalInstrumentEventHandler* AEventHandler) {
  return SafeCall([&] { std::erase(FHandlers, ComPtr<ISignalInstrumentEventHandler>(AEventHandler)); });
}

void TSignalInstrumentManager::Poll() {
  // A handler may free the last link manager and with it the module's reference; without this one
  // the object could die in the middle of the loop below.
  ComPtr<TSignalInstrumentManager> KeepAlive(this);
  // The HRESULT is dropped, unlike in UpdateSignals, so one failing instrument keeps neither the
  // others nor the handlers from their turn.
  ForEachInstrument([](ISignalInstrument* S) { S->UpdateSignals(true, false); });
  // Handlers may register or unregister while being called. The copy keeps the iteration valid,
  // and the lookup in FHandlers skips one that an earlier handler has removed. One added now is
  // first told at the next poll.
  const auto Handlers = FHandlers;
  for (auto& H : Handlers)
    if (std::find(FHandlers.begin(), FHandlers.end(), H) != FHandlers.end()) H->Handle_OnPoll();
}

// Each call needs one ReleaseSignalInstrumentManager. The count rises only after the object
// exists, so a constructor that raises leaves it unchanged.
void CreateSignalInstrumentManager() {
  TModuleManager& M = ModuleManager();
  if (!M.Manager) M.Manager = ComPtr<TSignalInstrumentManager>(new TSignalInstrumentManager);
  ++M.Users;
}

// The pointer is borrowed: it carries no reference and may be nil, so callers fetch it again for
// each use instead of storing it.
TSignalInstrumentManager* SignalInstrumentManager() { return ModuleManager().Manager.Get(); }

void ReleaseSignalInstrumentManager() {
  TModuleManager& M = ModuleManager();
  // With two users the count drops to 1 and the manager stays; with one it drops to 0 and control
  // goes on to clear it. A call at 0 also goes on, and the count cannot become negative.
  if (M.Users > 0 && --M.Users > 0) return;
  M.Users = 0;
  M.Manager = nullptr;
}

// ---- Chunks

UInt64 TDesignSignalChunk::Read() const {
  if (!FSignal) return 0;
  const UInt64 S = OleCheck(&IIOSignal::GetValue, FSignal.Get());
  // Bits 7 to 4 of 0xA5: shifted down by 4 gives 0xA, and the mask for width 4 is 0xF, so the
  // result is 0xA.
  return ShiftRight(S, FLow) & LowMask(Width());
}

void TDesignSignalChunk::Write(UInt64 V) const {
  // A range that starts at bit 32 or above has nothing left under the 32-bit mask below, so the
  // signal is not touched.
  if (!FSignal || Width() == 0 || FLow >= 32) return;
  const UInt64 S = OleCheck(&IIOSignal::GetValue, FSignal.Get());
  const UInt64 M = ShiftLeft(LowMask(Width()), FLow) & 0xFFFFFFFFu;
  // Bits outside the range keep the value just read. With bits 7 to 4, S = 0xA5 and V = 0x3C, M is
  // 0xF0, the kept part is 0x05 and the new part is 0x3C0 & 0xF0 = 0xC0, so 0xC5 is written.
  // Excess high bits of V are cut off by M, which WriteSignals relies on.
  OleCheck(FSignal->SetValue(Cardinal((S & ~M) | (M & ShiftLeft(V, FLow)))));
}

// ---- Links

TIOSignalLink::TIOSignalLink(TComponent* AOwner) : TComponent(AOwner) {}

TIOSignalLink::~TIOSignalLink() {
  // The controls lose their user-change handlers; they hear of the link's end through their free
  // notification, which stays for that.
  for (TComponent* C : std::vector<TComponent*>(FControls))
    if (!C->ComponentState().Contains(csDestroying)) LinkControlEvents(C, false);
  FControls.clear();
  // Takes the bare pointer to this link out of the manager's list.
  if (FManager) FManager->RemoveSignalLink(this);
}

void TIOSignalLink::SetCompoundSignalName(const AnsiString& Value) {
  if (Value == FCompoundSignalName) return;
  FCompoundSignalName = Value;
  // The instrument generation has not changed, so without this Resolve would keep the chunks of
  // the old name.
  FResolved = false;
  Resolve();
  for (TComponent* C : std::vector<TComponent*>(FControls))
    if (auto* Control = InstrumentIntf<IDIOSignalControl>(C)) Control->SignalLinkChanged();
}

void TIOSignalLink::SetManager(TSignalLinkManager* Value) {
  if (Value == FManager) return;
  // RemoveSignalLink sets FManager to nil and AddSignalLink sets it to the new manager, so the old
  // one has to go first.
  if (FManager) FManager->RemoveSignalLink(this);
  if (Value) Value->AddSignalLink(this);
}

TComponent* TIOSignalLink::GetParentComponent() const { return FManager; }

// A parent that is not a link manager, nil included, is ignored. During loading the link is added
// directly, without SetManager's comparison and removal.
void TIOSignalLink::SetParentComponent(TComponent* Value) {
  if (auto* M = dynamic_cast<TSignalLinkManager*>(Value); M && !ComponentState().Contains(csLoading)) SetManager(M);
  else if (M) M->AddSignalLink(this);
}

void TIOSignalLink::Resolve() {
  const Cardinal Generation = TAbstractInstrumentManager::Generation();
  // The cached chunks count only for the generation they were built against; a new one forces a
  // rebuild even though the name is the same.
  if (FResolved && FResolvedGeneration == Generation) return;
  FChunks.clear();
  // Set before the lookups, so a nested call to Resolve returns at once instead of clearing the
  // list that is being filled.
  FResolved = true;
  FResolvedGeneration = Generation;
  TStringList Items;
  // The order of the items is the order of the chunks: "U1:A,U2:B" puts A in the upper bits and B
  // in the lower ones.
  Items.SetCommaText(FCompoundSignalName);
  TSignalInstrumentManager* M = SignalInstrumentManager();
  for (Integer I = 0; I < Items.Count(); ++I) {
    const AnsiString Item = Items.Strings(I);
    const size_t Colon = Item.find(':');
    // An item without a colon names no instrument and yields no chunk at all.
    if (Colon == AnsiString::npos) continue;
    AnsiString Designator = Item.substr(0, Colon), Name;
    Integer High = 0, Low = 0;
    ParseSignalRange(std::string_view(Item).substr(Colon + 1), Name, High, Low);
    ComPtr<IIOSignal> Signal;
    if (M)
      if (ComPtr<ISignalInstrument> Instrument = M->FindInstrument(Designator))
        Instrument->GetSignalByName(Utf8ToWide(Name), Signal.Put());
    // A bound chunk takes its designator and name from the instrument and signal themselves, so
    // their spelling may differ from the one in the compound name.
    if (Signal) {
      ComPtr<ISignalInstrument> Owner = OleCheck(&IIOSignal::GetSignalInstrument, Signal.Get());
      if (Owner) Designator = WideToUtf8(OleCheck(&ISignalInstrument::GetDesignator, Owner.Get()));
      // These two only receive the range found in the signal's own name and are then discarded;
      // High and Low from the compound name stay in force.
      Integer H = 0, L = 0;
      ParseSignalRange(WideToUtf8(OleCheck(&IIOSignal::GetName, Signal.Get())), Name, H, L);
    }
    // An item whose signal was not found still becomes a chunk with a nil signal. It reads as 0
    // and ignores writes, but its width keeps the bits of the other chunks in their places.
    FChunks.push_back(std::make_unique<TDesignSignalChunk>(Signal.Get(), Designator, Name, High, Low));
  }
}

Integer TIOSignalLink::ChunkCount() {
  Resolve();
  return Integer(FChunks.size());
}

TDesignSignalChunk* TIOSignalLink::Chunks(Integer Index) {
  Resolve();
  // The pointer is borrowed and dies when Resolve next rebuilds the list. at() raises for an index
  // out of range, a negative one too, since the cast turns it into a huge number.
  return FChunks.at(size_t(Index)).get();
}

Integer TIOSignalLink::GetTotalWidth() {
  Resolve();
  Integer W = 0;
  for (auto& C : FChunks) W += C->Width();
  return W;
}

// A total width of 4 gives 15, no chunks give 0, and 32 bits or more give 0xFFFFFFFF.
Cardinal TIOSignalLink::GetMaxValue() { return Cardinal(std::min<UInt64>(LowMask(GetTotalWidth()), 0xFFFFFFFFu)); }

void TIOSignalLink::GetSignalNames(TStrings* AList) {
  Resolve();
  AList->Clear();
  for (auto& C : FChunks) AList->Add(C->Designator() + ":" + C->Name());
}

Cardinal TIOSignalLink::ReadSignals() {
  Resolve();
  UInt64 R = 0;
  // Each chunk pushes the earlier ones up by its own width. Widths 4 and 2 holding 0xA and 3 give
  // 0xA, then 0xA << 2 | 3 = 0x2B.
  for (auto& C : FChunks) R = ShiftLeft(R, C->Width()) | C->Read();
  // Only the low 32 bits survive, so in a wider link the first chunks are the ones cut off.
  return Cardinal(R);
}

void TIOSignalLink::WriteSignals(Cardinal Value) {
  Resolve();
  UInt64 V = Value;
  // Runs backwards to undo ReadSignals. For 0x2B over widths 4 and 2, the last chunk takes the low
  // two bits, 3, and the shift leaves 0xA for the first. The test before the decrement lets the
  // unsigned index stop at 0 and copes with an empty list.
  for (size_t I = FChunks.size(); I-- > 0;) {
    FChunks[I]->Write(V);
    V = ShiftRight(V, FChunks[I]->Width());
  }
}

void TIOSignalLink::SetValue(Cardinal AValue) {
  // Ends the circle in which a control changes the link and the link sets the control again.
  if (AValue == FValue) return;
  FValue = AValue;
  // FValue is passed by reference, so an output link's handler can replace it, and the controls
  // then get the replaced value.
  DoChange(FValue);
  PushToControls();
}

void TIOSignalLink::PushToControls() {
  // Works on a copy because setting a property can run code that adds or removes controls. Values
  // go in through the published SignalValue property, found by name, so controls need no common
  // base class for it.
  for (TComponent* C : std::vector<TComponent*>(FControls)) {
    if (InstrumentIntf<IDIOSignalControl>(C))
      if (const TPropInfo* P = GetPropInfo(C, "SignalValue")) SetOrdProp(C, P, FValue);
    if (auto* Multi = InstrumentIntf<IDIOMultiSignalControl>(C)) {
      TList* Items = nullptr;
      if (FAILED(Multi->GetSignalItems(&Items)) || !Items) continue;
      // The list is freed here, also when the loop below raises; the items in it are not.
      std::unique_ptr<TList> Owned(Items);
      for (Integer I = 0; I < Items->Count(); ++I) {
        auto* Item = static_cast<TObject*>(Items->Get(I));
        const TPropInfo* Link = GetPropInfo(Item, "SignalLink");
        // Items of one control can belong to different links, so only those whose SignalLink is
        // this link get the value.
        if (!InstrumentIntf<IDIOSignalControl>(Item) || !Link || GetObjectProp(Item, Link) != this) continue;
        if (const TPropInfo* P = GetPropInfo(Item, "SignalValue")) SetOrdProp(Item, P, FValue);
      }
    }
  }
}

void TIOSignalLink::AddControl(TComponent* AControl) {
  if (!AControl || std::find(FControls.begin(), FControls.end(), AControl) != FControls.end()) return;
  FControls.push_back(AControl);
  // The control is held by a bare pointer; this makes its destruction reach Notification, which
  // drops the entry.
  AControl->FreeNotification(this);
  LinkControlEvents(AControl, true);
}

void TIOSignalLink::RemoveControl(TComponent* AControl) {
  auto It = std::find(FControls.begin(), FControls.end(), AControl);
  if (It == FControls.end()) return;
  FControls.erase(It);
  AControl->RemoveFreeNotification(this);
  // A control already being destroyed gets no more interface queries or property writes.
  if (!AControl->ComponentState().Contains(csDestroying)) LinkControlEvents(AControl, false);
}

void TIOSignalLink::LinkControlEvents(TComponent* AControl, bool Link) {
  auto* Control = InstrumentIntf<IDIOSignalControl>(AControl);
  LongBool Output = false;
  // Controls that cannot give output have no user change to report, so they get neither the value
  // nor the handler here.
  if (!Control || FAILED(Control->GetSupportsOutput(&Output)) || !Output) return;
  // On a first link the value goes in before the handler is installed, so this assignment is not
  // reported back as a user change.
  if (Link)
    if (const TPropInfo* P = GetPropInfo(AControl, "SignalValue")) SetOrdProp(AControl, P, FValue);
  // The handler captures this link, so it has to be cleared before the link goes away. Either way,
  // whatever handler the control had is replaced.
  if (const TPropInfo* P = GetPropInfo(AControl, "OnUserChange"))
    SetMethodProp(AControl, P, Link ? TNotifyEvent([this](TObject* Sender) { DoUserChange(Sender); }) : TNotifyEvent());
}

void TIOSignalLink::HandleEvent(TSignalLinkEvent Event) {
  if (Event == RT_Digital_IO::slePoll) {
    Resolve();
    // Without chunks ReadSignals would give 0 and overwrite the current value. SetValue is
    // virtual, so for an output link a changed reading also goes through WriteSignals.
    if (!FChunks.empty()) SetValue(ReadSignals());
  } else if (!IsDesigning(this))
    for (TComponent* C : std::vector<TComponent*>(FControls)) LinkControlEvents(C, true);
}

void TIOSignalLink::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  // FManager and the entries of FControls are bare pointers, so both are forgotten here when their
  // object goes.
  if (AComponent == FManager) FManager = nullptr;
  std::erase(FControls, AComponent);
}

void TIOSignalLink::Loaded() {
  TComponent::Loaded();
  // Drops what was resolved while the form was being read; the next use looks the signals up
  // again.
  FResolved = false;
}

void TIOSignalLink::Assign(TPersistent* Source) {
  auto* L = dynamic_cast<TIOSignalLink*>(Source);
  if (!L) return TComponent::Assign(Source);
  FCompoundSignalName = L->FCompoundSignalName;
  // Set directly, so copying raises no change event and writes nothing to a signal. The source's
  // controls are not taken over.
  FValue = L->FValue;
  FChunks.clear();
  for (auto& C : L->FChunks)
    FChunks.push_back(
        std::make_unique<TDesignSignalChunk>(C->Signal(), C->Designator(), C->Name(), C->High(), C->Low()));
  // Taking the cache state along with the copied chunks spares a new lookup as long as the
  // generation stands.
  FResolved = L->FResolved;
  FResolvedGeneration = L->FResolvedGeneration;
  SetManager(L->FManager);
  for (TComponent* C : std::vector<TComponent*>(FControls))
    if (auto* Control = InstrumentIntf<IDIOSignalControl>(C)) Control->SignalLinkChanged();
}

TIOSignalLink* TIOSignalLink::Clone(const AnsiString& ACompoundSignalName) {
  // Created through the class reference, so a clone of an output link is an output link too. It
  // has the same owner as this link.
  auto* Copy = static_cast<TIOSignalLink*>(ClassType()->Create(Owner()));
  Copy->Assign(this);
  Copy->SetCompoundSignalName(ACompoundSignalName);
  // Comes after the new compound name is set, since the default name is built from the first
  // chunk.
  Copy->AssignDefaultName();
  return Copy;
}

void TIOSignalLink::AssignDefaultName() {
  if (!Name().empty()) return;
  Resolve();
  if (FChunks.empty()) return;
  const TDesignSignalChunk& C = *FChunks.front();
  AnsiString N = C.Designator() + "_" + C.Name() + "_" + IntToStr(C.High());
  // A single bit is named once: bit 3 of LEDS on U1 gives U1_LEDS_3.
  if (C.High() != C.Low()) N += "_" + IntToStr(C.Low());
  // A name already taken within the owner is not altered to fit; the link simply stays without a
  // name.
  if (Owner() && Owner()->FindComponent(N)) return;
  SetName(N);
}

void TInputIOSignalLink::DoChange(Cardinal& AValue) {
  if (OnChange) OnChange(this, AValue);
}

void TInputIOSignalLink::Assign(TPersistent* Source) {
  TIOSignalLink::Assign(Source);
  // The handler is copied only from another input link; the output event has a different
  // signature.
  if (auto* L = dynamic_cast<TInputIOSignalLink*>(Source)) OnChange = L->OnChange;
}

void TOutputIOSignalLink::DoChange(Cardinal& AValue) {
  if (OnChange) OnChange(this, AValue);
}

void TOutputIOSignalLink::Assign(TPersistent* Source) {
  TIOSignalLink::Assign(Source);
  if (auto* L = dynamic_cast<TOutputIOSignalLink*>(Source)) OnChange = L->OnChange;
}

void TOutputIOSignalLink::SetValue(Cardinal AValue) {
  // The base method makes the same test but returns silently, so without this one an unchanged
  // value would still be written to the signals.
  if (AValue == FValue) return;
  TIOSignalLink::SetValue(AValue);
  // A form being read only restores the stored value: the device is written on a change by the
  // user or a script.
  if (IsLoadingOrReading(this)) return;
  Resolve();
  // Writes FValue and not AValue, because the OnChange handler may have replaced it.
  WriteSignals(FValue);
}

void TOutputIOSignalLink::DoUserChange(TObject* AnObject) {
  if (IsDesigning(this)) return;
  if (auto* C = dynamic_cast<TComponent*>(AnObject); C && IsDesigning(C)) return;
  Resolve();
  if (ChunkCount() == 0) return;
  auto* Control = InstrumentIntf<IDIOSignalControl>(AnObject);
  LongBool Output = false;
  if (!Control || FAILED(Control->GetSupportsOutput(&Output)) || !Output) return;
  // The present signal value is the fallback for a control that has no SignalValue property.
  Cardinal Candidate = ReadSignals();
  if (const TPropInfo* P = GetPropInfo(AnObject, "SignalValue")) Candidate = Cardinal(GetOrdProp(AnObject, P));
  SetValue(Candidate);
}

// ---- Link manager

TSignalLinkManager::TSignalLinkManager(TComponent* AOwner) : TComponent(AOwner) {
  // While designing, no manager is created and an existing one is merely used. FUsesManager
  // records the create, so that the destructor releases exactly what was taken.
  if (!IsDesigning(this)) {
    CreateSignalInstrumentManager();
    FUsesManager = true;
  }
  if (TSignalInstrumentManager* M = SignalInstrumentManager()) {
    // Starts from the shared settings, so that a new form does not reset those already in use.
    FAutoPolling = M->AutoPolling();
    FPollingInterval = M->PollingInterval();
    M->RegisterEventHandler(this);
  }
}

TSignalLinkManager::~TSignalLinkManager() {
  // The order matters: the links go first, then the handler is unregistered while the manager is
  // still reachable, and the release, which may destroy it, comes last.
  ClearSignalLinks();
  if (TSignalInstrumentManager* M = SignalInstrumentManager()) M->UnregisterEventHandler(this);
  if (FUsesManager) ReleaseSignalInstrumentManager();
}

bool TSignalLinkManager::AutoPolling() const {
  TSignalInstrumentManager* M = SignalInstrumentManager();
  // The shared manager's live setting wins; the field answers only when there is no manager.
  return M ? M->AutoPolling() : FAutoPolling;
}

void TSignalLinkManager::SetAutoPolling(bool Value) {
  // Compares with the live setting, which another form may have changed since this one last stored
  // its own.
  if (Value == AutoPolling()) return;
  FAutoPolling = Value;
  if (TSignalInstrumentManager* M = SignalInstrumentManager()) M->SetAutoPolling(Value);
}

Cardinal TSignalLinkManager::PollingInterval() const {
  TSignalInstrumentManager* M = SignalInstrumentManager();
  return M ? M->PollingInterval() : FPollingInterval;
}

void TSignalLinkManager::SetPollingInterval(Cardinal Value) {
  if (Value == PollingInterval()) return;
  FPollingInterval = Value;
  if (TSignalInstrumentManager* M = SignalInstrumentManager()) M->SetPollingInterval(Value);
}

TIOSignalLink* TSignalLinkManager::SignalLinks(Integer Index) const {
  if (Index < 0 || Index >= SignalLinkCount()) TList::Error("List index out of bounds (%d)", Index);
  return FLinks[size_t(Index)];
}

void TSignalLinkManager::AddSignalLink(TIOSignalLink* Link) {
  if (std::find(FLinks.begin(), FLinks.end(), Link) != FLinks.end()) return;
  FLinks.push_back(Link);
  Link->FManager = this;
  // Notification is set up in both directions: the link clears FManager when the manager goes, and
  // the manager drops its entry when the link goes.
  FreeNotification(Link);
  Link->FreeNotification(this);
}

// Detaches the link without freeing it; a link that is not listed here keeps its FManager.
void TSignalLinkManager::RemoveSignalLink(TIOSignalLink* Link) {
  auto It = std::find(FLinks.begin(), FLinks.end(), Link);
  if (It == FLinks.end()) return;
  FLinks.erase(It);
  Link->FManager = nullptr;
}

// Deletes the links themselves. Each destructor takes its link out of FLinks through
// RemoveSignalLink, which is what brings the loop to its end.
void TSignalLinkManager::ClearSignalLinks() {
  while (!FLinks.empty()) delete FLinks.back();
}

void TSignalLinkManager::UpdateSignals(bool AInput, bool AOutput) {
  if (TSignalInstrumentManager* M = SignalInstrumentManager()) OleCheck(M->UpdateSignals(AInput, AOutput));
  // Runs this form's links at once, without waiting for the timer; the handlers of other forms are
  // not called.
  OleCheck(Handle_OnPoll());
}

void TSignalLinkManager::DoPoll() {
  if (OnPoll) OnPoll(this);
}

HRESULT TSignalLinkManager::Handle_OnPoll() {
  return SafeCall([&] {
    // An OnChange handler may delete links during the walk, so each pointer of the copy is looked
    // up in FLinks by address before it is used. While designing, the links are left alone but
    // OnPoll is still raised.
    if (!IsDesigning(this))
      for (TIOSignalLink* L : std::vector<TIOSignalLink*>(FLinks))
        if (std::find(FLinks.begin(), FLinks.end(), L) != FLinks.end()) L->HandleEvent(RT_Digital_IO::slePoll);
    DoPoll();
  });
}

void TSignalLinkManager::GetChildren(const TGetChildProc& Proc, TComponent* Root) {
  // Links that belong to another owner are left out, so streaming Root covers its own links only.
  for (TIOSignalLink* L : FLinks)
    if (L->Owner() == Root) Proc(L);
}

// ---- Legacy signal names

namespace {

// Both pointers are bare, so a control that goes away while its name waits must be taken out with
// ForgetLegacySignalName.
struct TWaitingSignalName {
  TComponent* Root;
  TPersistent* Control;
  AnsiString Name;
};
std::vector<TWaitingSignalName>& WaitingSignalNames() {
  static std::vector<TWaitingSignalName> List;
  return List;
}

// True means there is nothing left to wait for, which includes a control without a SignalLink
// property. The text after the first colon must match exactly, case included: "CLK" finds
// "U1:CLK". The first fitting link in component order is taken.
bool AssignFoundLink(TComponent* Root, TPersistent* Control, const AnsiString& SignalName) {
  const TPropInfo* Prop = GetPropInfo(Control, "SignalLink");
  if (!Prop) return true;
  for (Integer I = 0; I < Root->ComponentCount(); ++I) {
    auto* Link = dynamic_cast<TIOSignalLink*>(Root->Components(I));
    if (!Link) continue;
    const AnsiString& Compound = Link->CompoundSignalName();
    const size_t Colon = Compound.find(':');
    if (Colon != AnsiString::npos && std::string_view(Compound).substr(Colon + 1) == SignalName) {
      SetObjectProp(Control, Prop, Link);
      return true;
    }
  }
  return false;
}

/// Gives the waiting names of Root their links; those without one are dropped.
void ResolveWaitingSignalNames(TComponent* Root) {
  auto& List = WaitingSignalNames();
  // The entries leave the shared list before any link is assigned, so a property setter that adds
  // or forgets names cannot disturb the walk.
  std::vector<TWaitingSignalName> Mine;
  std::erase_if(List, [&](const TWaitingSignalName& W) {
    if (W.Root != Root) return false;
    Mine.push_back(W);
    return true;
  });
  for (const TWaitingSignalName& W : Mine) AssignFoundLink(W.Root, W.Control, W.Name);
}

}  // namespace

void AssignLinkBySignalName(TComponent* Root, TPersistent* Control, const AnsiString& SignalName) {
  if (!Root || !Control || SignalName.empty()) return;
  // Forms usually keep their link manager after the controls.
  if (!AssignFoundLink(Root, Control, SignalName)) WaitingSignalNames().push_back({Root, Control, SignalName});
}

void ForgetLegacySignalName(TPersistent* Control) {
  std::erase_if(WaitingSignalNames(), [&](const TWaitingSignalName& W) { return W.Control == Control; });
}

void TSignalLinkManager::Loaded() {
  TComponent::Loaded();
  // Names were stored under the root they were given with, so this finds those whose root is the
  // manager's owner.
  if (Owner()) ResolveWaitingSignalNames(Owner());
  if (!IsDesigning(this))
    for (TIOSignalLink* L : std::vector<TIOSignalLink*>(FLinks)) L->HandleEvent(RT_Digital_IO::sleSetOnUserChange);
}

void TSignalLinkManager::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  // A link being freed is a plain component by now: it is known by its address.
  if (Operation == opRemove)
    std::erase_if(FLinks, [&](TIOSignalLink* L) { return static_cast<TComponent*>(L) == AComponent; });
}

}  // namespace qw
