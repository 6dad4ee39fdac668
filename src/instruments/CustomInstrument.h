// Custom (designed) instruments: an instrument front that the user designs as a form, which the
// host shows inside an instrument panel, and the custom signals the host offers it. A change of a
// custom signal's value is pushed into every control of the panel whose published "SignalName"
// names the signal (a bit range of it, too) through the control's published "SignalValue".
// Everything runs on the host's main thread.
#pragma once

#include <memory>

#include "base/Com.h"
#include "base/Persistent.h"
#include "instruments/InstrumentTypes.h"
#include "softdevices/DIOSignalBase.h"
#include "ui/Forms.h"
#include "ui/MouseActivate.h"

namespace qw {

class TList;
class TSizeConstraints;
class TCustomInstrumentSignalManager;

QW_ENUM(TInstrumentAction, iaShow, iaHide)

/// How the host shows a designed panel: whether it may be resized, and within which sizes.
class TDashboardPanelOptions : public TPersistent {
  QW_CLASS(TDashboardPanelOptions, TPersistent)
public:
  TDashboardPanelOptions();
  ~TDashboardPanelOptions() override;
  void Assign(TPersistent* Source) override;

  bool Resizeable() const { return FResizeable; }
  void SetResizeable(bool Value) { FResizeable = Value; }
  /// The size limits (the name is the one stored files carry).
  TSizeConstraints* Contraints() const { return FContraints.get(); }
  void SetContraints(TSizeConstraints* Value);

private:
  bool FResizeable = true;
  std::unique_ptr<TSizeConstraints> FContraints;
};

/// The designed front of a custom instrument: a form made without a form stream, painted over
/// the background of whatever it is put into. Its panel style goes to the instrument background
/// panel it lies on.
class TCustomDesignedAreaPanel : public TCustomForm {
  QW_CLASS(TCustomDesignedAreaPanel, TCustomForm)
public:
  TCustomDesignedAreaPanel(TComponent* AOwner, Integer Dummy);
  explicit TCustomDesignedAreaPanel(TComponent* AOwner) : TCustomDesignedAreaPanel(AOwner, 0) {}
  ~TCustomDesignedAreaPanel() override;

  /// Whether the panel is a standard rack panel: for descendants to answer.
  virtual bool GetIsStandardRackPanel();
  virtual void ShowOptionsDialog() {}
  virtual void InstrumentAction(Byte /*AInstrumentID*/, TInstrumentAction /*AnAction*/) {}

  TInstrumentPanelStyle PanelStyle() const { return FPanelStyle; }
  void SetPanelStyle(TInstrumentPanelStyle Value);
  TDashboardPanelOptions* Options() const { return FOptions.get(); }
  void SetParent(TWinControl* AParent) override;
  void Paint() override;

  TNotifyEvent OnReadWrite;
  /// A click into the panel while its form is not active: whether it activates, and whether the
  /// click goes on (no handler, or maDefault: as the window system does).
  TMouseActivateEvent OnMouseActivate;

protected:
  void WMEraseBkgnd(TMessage& Message);
  void WMMouseActivate(TMessage& Message);

private:
  /// The style onto the instrument background panel the form lies on, if any.
  void ApplyPanelStyle();
  TInstrumentPanelStyle FPanelStyle = ipsDarkGray;
  std::unique_ptr<TDashboardPanelOptions> FOptions;
};

class TDesignedAreaPanel : public TCustomDesignedAreaPanel {
  QW_CLASS(TDesignedAreaPanel, TCustomDesignedAreaPanel)
public:
  using TCustomDesignedAreaPanel::TCustomDesignedAreaPanel;
};

/// A signal of a custom instrument: its value changes reach the controls of its manager's panel.
class TCustomInstrumentSignal : public TBaseDIOSignal {
  QW_CLASS(TCustomInstrumentSignal, TBaseDIOSignal)
public:
  TCustomInstrumentSignal(std::string_view AName, Integer AWidth, TSignalValueType AInitValue, Boolean AIsInput)
      : TBaseDIOSignal(AName, AWidth, AInitValue, AIsInput) {}
  TCustomInstrumentSignal(TCustomInstrumentSignalManager* AManager, TNotifyEvent AOnChange, std::string_view AName,
                          Integer AWidth, TSignalValueType AInitValue, Boolean AIsInput);

  /// A new value (only a different one) goes to the panel's controls.
  HRESULT SetValue(TSignalValueType AValue) override;
  TBaseDIOSignal* CreateSignal(std::string_view AName, Integer AWidth, TSignalValueType AInitValue,
                               Boolean AIsInput) const override;
  /// A copy with the same manager and change event.
  TBaseDIOSignal* Clone() const override;
  /// Raises the change event, so that the host takes the value.
  virtual void ForceGetSetValue();

  TCustomInstrumentSignalManager* Manager() const { return FManager; }
  TNotifyEvent OnChange;

private:
  TCustomInstrumentSignalManager* FManager = nullptr;
};

/// The host's custom signals of one designed panel.
struct ICustomInstrumentSignals : IInterface {
  static constexpr GUID IID{"{9F59FACB-42AD-4B1D-9529-787DE44328B7}"};
  virtual Integer GetInputSignalCount() = 0;
  virtual TCustomInstrumentSignal* GetInputSignal(Integer Index) = 0;
  virtual Integer GetOutputSignalCount() = 0;
  virtual TCustomInstrumentSignal* GetOutputSignal(Integer Index) = 0;
  virtual TCustomInstrumentSignal* GetSignalByName(const AnsiString& ASignalName) = 0;
  virtual void BeginUpdate() = 0;
  /// A slot of the host's own that the manager does not call.
  virtual void HostReserved() = 0;
  /// Ends a batch of changes; APending lists what the batch left for the host.
  virtual void EndUpdate(TList* APending) = 0;
};

/// Scripts' access to the custom signals of a designed panel; brackets batches of changes so that
/// only the outermost one reaches the host.
class TCustomInstrumentSignalManager : public TObject {
  QW_CLASS(TCustomInstrumentSignalManager, TObject)
public:
  TCustomInstrumentSignalManager(TWinControl* ADesignedAreaPanel, IInterface* AGetSignalsIntf);
  ~TCustomInstrumentSignalManager() override;

  Integer GetInputSignalCount();
  TCustomInstrumentSignal* GetInputSignal(Integer Index);
  Integer GetOutputSignalCount();
  TCustomInstrumentSignal* GetOutputSignal(Integer Index);
  TCustomInstrumentSignal* GetSignalByName(const AnsiString& ASignalName);
  void BeginUpdate();
  void EndUpdate();
  bool IsInUpdate() const { return FUpdateCount != 0; }

  TWinControl* DesignedAreaPanel() const { return FPanel; }
  TList* Pending() const { return FPending.get(); }

private:
  TWinControl* FPanel;
  ComPtr<ICustomInstrumentSignals> FSignals;
  Integer FUpdateCount = 0;
  std::unique_ptr<TList> FPending;
};

/// Pushes ASignal's value into the controls of AManager's panel that name it in "SignalName".
void ApplySignalValueToControls(TCustomInstrumentSignalManager* AManager, TCustomInstrumentSignal* ASignal);

/// The custom signal manager reachable by name from scripts: none (scripts get theirs from the
/// host).
TCustomInstrumentSignalManager* SignalManager();

/// Registers the designed panel classes for form streams.
void RegisterCustomInstrumentClasses();

}  // namespace qw
