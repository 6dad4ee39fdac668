// The signal model: the module-wide manager that polls the signal instruments of the soft
// devices, signal links (virtual signals made of bit ranges of one or more IO signals) and the
// link manager of a form, which updates its links after every poll and writes user changes back.
#pragma once

#include <memory>
#include <vector>

#include "instruments/InstrumentTypes.h"
#include "instruments/AbstractInstrumentManager.h"

namespace qw {

class TTimer;
class TStrings;
class TSignalLinkManager;

using RT_Digital_IO::IDIOMultiSignalControl;
using RT_Digital_IO::IDIOSignalControl;
using RT_Digital_IO::IIOSignal;
using RT_Digital_IO::ISignalInstrument;
using RT_Digital_IO::ISignalInstrumentEventHandler;
using RT_Digital_IO::ISignalInstrumentManager;
using RT_Digital_IO::TSignalLinkEvent;
using RT_Digital_IO::TSignalValueType;

inline constexpr Cardinal cDefaultPollingInterval = 250;

QW_EVENT(TInputSignalChangedEvent, void(TObject* Sender, Cardinal AValue),
         "procedure(Sender: TObject; AValue: Cardinal) of object");
QW_EVENT(TOutputSignalChangedEvent, void(TObject* Sender, Cardinal& AValue),
         "procedure(Sender: TObject; var AValue: Cardinal) of object");

/// Lists the signal instruments of the soft devices and polls them on a timer of the main thread;
/// after each poll every registered handler is told.
class TSignalInstrumentManager : public TAbstractInstrumentManager, public ISignalInstrumentManager {
  QW_CLASS(TSignalInstrumentManager, TAbstractInstrumentManager)
  QW_INTERFACES(TAbstractInstrumentManager, ISignalInstrumentManager)
public:
  TSignalInstrumentManager();
  ~TSignalInstrumentManager() override;

  HRESULT GetSignalInstrumentCount(Integer* Result) override;
  HRESULT GetSignalInstrument(Integer Index, ISignalInstrument** Result) override;
  HRESULT GetSignalInstrumentByDesignator(const WideString& ADesignator, ISignalInstrument** Result) override;
  HRESULT GetSignalInstrumentByJtagIndex(Integer AJtagIndex, ISignalInstrument** Result) override;
  HRESULT BeginUpdate() override;
  HRESULT EndUpdate() override;
  HRESULT UpdateSignals(LongBool AInput, LongBool AOutput) override;
  HRESULT GetAutoPolling(LongBool* Result) override;
  HRESULT SetAutoPolling(LongBool AValue) override;
  HRESULT GetPollingInterval(Cardinal* Result) override;
  HRESULT SetPollingInterval(Cardinal AValue) override;
  HRESULT RegisterEventHandler(ISignalInstrumentEventHandler* AEventHandler) override;
  HRESULT UnregisterEventHandler(ISignalInstrumentEventHandler* AEventHandler) override;

  /// The instrument of that designator (compared without regard to case), or nil.
  ComPtr<ISignalInstrument> FindInstrument(std::string_view Designator);
  /// One poll: the inputs are refreshed, then every handler is told.
  void Poll();
  bool AutoPolling() const;
  Cardinal PollingInterval() const;

private:
  template <class F>
  void ForEachInstrument(F&& Fn);
  std::unique_ptr<TTimer> FTimer;
  std::vector<ComPtr<ISignalInstrumentEventHandler>> FHandlers;
};

/// Makes the module-wide manager unless it exists, and counts one more user of it.
void CreateSignalInstrumentManager();
/// The module-wide manager, or nil.
TSignalInstrumentManager* SignalInstrumentManager();
/// One user less; the module drops the manager when no user is left.
void ReleaseSignalInstrumentManager();

/// One bit range of one IO signal inside a link. A bound chunk keeps its signal alive.
class TDesignSignalChunk : public TObject {
  QW_CLASS(TDesignSignalChunk, TObject)
public:
  TDesignSignalChunk(IIOSignal* ASignal, const AnsiString& ADesignator, const AnsiString& AName, Integer AHigh,
                     Integer ALow)
      : FSignal(ASignal), FDesignator(ADesignator), FName(AName), FHigh(AHigh), FLow(ALow) {}
  IIOSignal* Signal() const { return FSignal.Get(); }
  const AnsiString& Designator() const { return FDesignator; }
  const AnsiString& Name() const { return FName; }
  Integer High() const { return FHigh; }
  Integer Low() const { return FLow; }
  /// High - Low + 1; a range whose high bit lies below its low bit is empty.
  Integer Width() const { return FHigh >= FLow ? FHigh - FLow + 1 : 0; }
  /// The range's bits of the signal, shifted down; 0 when unbound.
  UInt64 Read() const;
  /// Replaces the range's bits of the signal with the low bits of V; ignored when unbound.
  void Write(UInt64 V) const;

private:
  ComPtr<IIOSignal> FSignal;
  AnsiString FDesignator, FName;
  Integer FHigh, FLow;
};

/// A virtual signal: the bit ranges that its compound name lists, most significant first.
class TIOSignalLink : public TComponent {
  QW_CLASS(TIOSignalLink, TComponent)
public:
  explicit TIOSignalLink(TComponent* AOwner);
  ~TIOSignalLink() override;

  const AnsiString& CompoundSignalName() const { return FCompoundSignalName; }
  void SetCompoundSignalName(const AnsiString& Value);
  TSignalLinkManager* Manager() const { return FManager; }
  void SetManager(TSignalLinkManager* Value);
  Cardinal Value() const { return FValue; }
  /// Stores a new value, raises the change event and gives it to the controls (an output link
  /// writes it to its signals too, except while its form loads).
  virtual void SetValue(Cardinal AValue);
  virtual bool IsInput() const { return true; }
  /// Raises the change event; the handler of an output link may replace the value.
  virtual void DoChange(Cardinal& AValue) { (void)AValue; }
  /// A control reports that its user changed it.
  virtual void DoUserChange(TObject* AnObject) { (void)AnObject; }

  void AddControl(TComponent* AControl);
  void RemoveControl(TComponent* AControl);
  Integer ControlCount() const { return Integer(FControls.size()); }
  TComponent* Controls(Integer Index) const { return FControls[size_t(Index)]; }

  /// Resolves the compound name into chunks when it has not been resolved against the current
  /// instrument lists.
  void Resolve();
  /// Drops the resolution: the next use resolves again.
  void Unresolve() { FResolved = false; }
  Integer ChunkCount();
  TDesignSignalChunk* Chunks(Integer Index);
  Integer GetTotalWidth();
  Cardinal GetMaxValue();
  Cardinal GetMinValue() { return 0; }
  /// "Designator:Name" of every chunk.
  void GetSignalNames(TStrings* AList);
  /// The value the signals hold now, first chunk most significant.
  Cardinal ReadSignals();
  /// Writes V into the chunks, last chunk least significant.
  void WriteSignals(Cardinal V);
  TIOSignalLink* Clone(const AnsiString& ACompoundSignalName);
  /// Names the link after its first chunk (U1_LEDS_7_0) when it has no name.
  void AssignDefaultName();
  void HandleEvent(TSignalLinkEvent Event);

  void Assign(TPersistent* Source) override;
  bool HasParent() const override { return FManager != nullptr; }
  TComponent* GetParentComponent() const override;
  void SetParentComponent(TComponent* Value) override;
  void Loaded() override;
  /// Read only from form files: a value to start with.
  void SetInitValue(Integer Value) { SetValue(Cardinal(Value)); }
  Integer InitValue() const { return Integer(FValue); }

protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void LinkControlEvents(TComponent* AControl, bool Link);
  void PushToControls();
  AnsiString FCompoundSignalName;
  Cardinal FValue = 0;

private:
  friend class TSignalLinkManager;
  TSignalLinkManager* FManager = nullptr;
  std::vector<TComponent*> FControls;
  std::vector<std::unique_ptr<TDesignSignalChunk>> FChunks;
  bool FResolved = false;
  Cardinal FResolvedGeneration = 0;
};

class TInputIOSignalLink : public TIOSignalLink {
  QW_CLASS(TInputIOSignalLink, TIOSignalLink)
public:
  explicit TInputIOSignalLink(TComponent* AOwner) : TIOSignalLink(AOwner) {}
  void DoChange(Cardinal& AValue) override;
  void Assign(TPersistent* Source) override;
  TInputSignalChangedEvent OnChange;
};

class TOutputIOSignalLink : public TIOSignalLink {
  QW_CLASS(TOutputIOSignalLink, TIOSignalLink)
public:
  explicit TOutputIOSignalLink(TComponent* AOwner) : TIOSignalLink(AOwner) {}
  bool IsInput() const override { return false; }
  void SetValue(Cardinal AValue) override;
  void DoChange(Cardinal& AValue) override;
  void DoUserChange(TObject* AnObject) override;
  void Assign(TPersistent* Source) override;
  TOutputSignalChangedEvent OnChange;
};

/// The links of one form: polls them after every poll of the module-wide manager.
class TSignalLinkManager : public TComponent, public ISignalInstrumentEventHandler {
  QW_CLASS(TSignalLinkManager, TComponent)
  QW_COMPONENT_INTERFACES(TComponent, ISignalInstrumentEventHandler)
public:
  explicit TSignalLinkManager(TComponent* AOwner);
  ~TSignalLinkManager() override;

  bool AutoPolling() const;
  void SetAutoPolling(bool Value);
  Cardinal PollingInterval() const;
  void SetPollingInterval(Cardinal Value);
  Integer SignalLinkCount() const { return Integer(FLinks.size()); }
  /// Raises EListError for an index out of range.
  TIOSignalLink* SignalLinks(Integer Index) const;
  void AddSignalLink(TIOSignalLink* Link);
  void RemoveSignalLink(TIOSignalLink* Link);
  void ClearSignalLinks();
  void UpdateSignals(bool AInput, bool AOutput);
  virtual void DoPoll();
  HRESULT Handle_OnPoll() override;

  TNotifyEvent OnPoll;

  void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;
  void Loaded() override;

protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

private:
  bool FAutoPolling = true;
  Cardinal FPollingInterval = cDefaultPollingInterval;
  std::vector<TIOSignalLink*> FLinks;
  bool FUsesManager = false;
};

/// The link of Root whose compound name, after its first ":", is SignalName becomes the
/// SignalLink of Control (the way older forms named a control's signal). When Root has no such
/// link yet, the name waits until a link manager of Root has loaded.
void AssignLinkBySignalName(TComponent* Root, TPersistent* Control, const AnsiString& SignalName);
/// Drops a waiting name of Control (it is going away).
void ForgetLegacySignalName(TPersistent* Control);

/// The display names of the signal kinds, LED styles, radixes and LED digit colours.
extern const char* const cInputSignalKindNames[6];
extern const char* const cOutputSignalKindNames[6];
extern const char* const cLEDStyleNames[15];
extern const char* const cRadixNames[4];
extern const char* const cLEDColorNames[9];

}  // namespace qw
