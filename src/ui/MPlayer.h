// The media player: a bar of buttons (play, pause, stop, next, previous, step, back, record,
// eject) over a media file played through the system's media framework; its commands, position
// and length in a chosen time format, and the notification when a command ends.
#pragma once

#include <memory>

#include "ui/Controls.h"

namespace qw {

class TTimer;

QW_EXCEPTION(EMCIDeviceError, Exception)

// The player's own names (the up-down control's buttons are also named btNext and btPrev).
namespace mp {
// Button() uses these values directly as indexes into FButtons, so a value added here also needs a
// larger array there, where the size is written out as 9.
QW_ENUM(TMPBtnType, btPlay, btPause, btStop, btNext, btPrev, btStep, btBack, btRecord, btEject)
QW_SET(TButtonSet, TMPBtnType)
}  // namespace mp
using mp::TMPBtnType;
using TMPButtonSet = mp::TButtonSet;
QW_ENUM(TMPGlyph, mgEnabled, mgDisabled, mgColored)
QW_ENUM(TMPDeviceTypes, dtAutoSelect, dtAVIVideo, dtCDAudio, dtDAT, dtDigitalVideo, dtMMMovie, dtOther, dtOverlay,
        dtScanner, dtSequencer, dtVCR, dtVideodisc, dtWaveAudio)
QW_ENUM(TMPTimeFormats, tfMilliseconds, tfHMS, tfMSF, tfFrames, tfSMPTE24, tfSMPTE25, tfSMPTE30, tfSMPTE30Drop,
        tfBytes, tfSamples, tfTMSF)
QW_ENUM(TMPModes, mpNotReady, mpStopped, mpPlaying, mpRecording, mpSeeking, mpPaused, mpOpen)
QW_ENUM(TMPNotifyValues, nvSuccessful, nvSuperseded, nvAborted, nvFailure)
QW_ENUM(TMPDevCaps, mpCanStep, mpCanEject, mpCanPlay, mpCanRecord, mpUsesWindow)
QW_SET(TMPDevCapsSet, TMPDevCaps)

/// The state of one button of the bar.
struct TMPButton {
  bool Visible;
  bool Enabled;
  bool Colored;
  bool Auto;
};

// DoDefault goes by reference, so a handler's change reaches the code that fired the event.
// EMPPostNotify has no such parameter: its handlers are told the button and nothing more.
QW_EVENT(EMPNotify, void(TObject* Sender, TMPBtnType Button, bool& DoDefault),
         "procedure(Sender: TObject; Button: TMPBtnType; var DoDefault: Boolean) of object");
QW_EVENT(EMPPostNotify, void(TObject* Sender, TMPBtnType Button),
         "procedure(Sender: TObject; Button: TMPBtnType) of object");

// The inline setters just store their value, so giving an open player another FileName, DeviceType
// or DisplayRect does not by itself reopen or redraw anything. Positions passed in and out are
// Integers in the current TimeFormat, while the private helpers count in 64-bit nanoseconds;
// ToFormat and FromFormat stand between the two.
class TMediaPlayer : public TCustomControl {
  QW_CLASS(TMediaPlayer, TCustomControl)
public:
  explicit TMediaPlayer(TComponent* AOwner);
  // Has to be defined where TPipeline and TTimer are complete types, because the unique_ptr
  // members delete them. An inline or defaulted body in this header would not compile, as both are
  // just declared here.
  ~TMediaPlayer() override;

  // Commands; each raises EMCIDeviceError when the device refuses it.
  void Open();
  void Close();
  void Play();
  void Stop();
  void Pause();
  void PauseOnly();
  void Resume();
  void Step();
  void Back();
  void Previous();
  void Next();
  void Rewind();
  void StartRecording();
  void Eject();
  void Save();

  // The button bar
  virtual void AutoButtonSet(TMPBtnType Btn);
  virtual void Click(TMPBtnType Button, bool& DoDefault);
  virtual void PostClick(TMPBtnType Button);
  virtual void DoNotify();
  // Returns a copy, so changing the result leaves the bar as it was. Btn is not range-checked.
  TMPButton Button(TMPBtnType Btn) const { return FButtons[Btn]; }
  /// The button under a point of the client area, or -1.
  Integer ButtonAt(Integer X, Integer Y) const;

  // The device
  const AnsiString& FileName() const { return FFileName; }
  void SetFileName(const AnsiString& Value) { FFileName = Value; }
  TMPDeviceTypes DeviceType() const { return FDeviceType; }
  void SetDeviceType(TMPDeviceTypes Value) { FDeviceType = Value; }
  bool AutoOpen() const { return FAutoOpen; }
  void SetAutoOpen(bool Value) { FAutoOpen = Value; }
  bool AutoRewind() const { return FAutoRewind; }
  void SetAutoRewind(bool Value) { FAutoRewind = Value; }
  bool AutoEnable() const { return FAutoEnable; }
  void SetAutoEnable(bool Value);
  bool Shareable() const { return FShareable; }
  void SetShareable(bool Value) { FShareable = Value; }
  TMPButtonSet VisibleButtons() const;
  void SetVisibleButtons(TMPButtonSet Value);
  TMPButtonSet EnabledButtons() const;
  void SetEnabledButtons(TMPButtonSet Value);
  TMPButtonSet ColoredButtons() const;
  void SetColoredButtons(TMPButtonSet Value);
  TWinControl* Display() const { return FDisplay; }
  void SetDisplay(TWinControl* Value);
  TRect DisplayRect() const { return FDisplayRect; }
  void SetDisplayRect(const TRect& Value) { FDisplayRect = Value; }

  Integer TrackLength(Integer Track);
  Integer TrackPosition(Integer Track);
  TMPDevCapsSet Capabilities() const { return FCapabilities; }
  Integer Error() const { return FError; }
  AnsiString ErrorMessage() const;
  Integer Start() const { return 0; }
  Integer Length();
  // An open file counts as one track, whatever it contains; with nothing open the count is 0.
  Integer Tracks() const { return FOpen ? 1 : 0; }
  Integer Frames() const { return FFrames; }
  void SetFrames(Integer Value) { FFrames = Value; }
  TMPModes Mode();
  Integer Position();
  void SetPosition(Integer Value);
  bool Wait() const { return FWait; }
  void SetWait(bool Value) { FWait = Value; }
  bool Notify() const { return FNotify; }
  void SetNotify(bool Value) { FNotify = Value; }
  TMPNotifyValues NotifyValue() const { return FNotifyValue; }
  Integer StartPos() const { return FStartPos; }
  void SetStartPos(Integer Value);
  Integer EndPos() const { return FEndPos; }
  void SetEndPos(Integer Value);
  Word DeviceID() const { return FDeviceID; }
  TMPTimeFormats TimeFormat() const { return FTimeFormat; }
  void SetTimeFormat(TMPTimeFormats Value);

  EMPNotify OnClick;
  EMPPostNotify OnPostClick;
  TNotifyEvent OnNotify;

protected:
  void Paint() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

private:
  // Kept as a bare declaration so that its contents can change without touching the code that
  // includes this header.
  struct TPipeline;
  void CheckOpen() const;
  // Must leave by an exception: with [[noreturn]] the compiler may drop whatever follows a call,
  // and coming back from it would be undefined behaviour.
  [[noreturn]] void Fail(Integer Code, const AnsiString& Text);
  /// Ends a command: notifies when Notify was set, and with the buttons' automatic states.
  void Done(TMPNotifyValues Value);
  void Poll();
  // Takes Int64 because a 32-bit count of nanoseconds would overflow after about 2.1 seconds. The
  // result is an Integer, which in milliseconds reaches about 24 days.
  Integer ToFormat(Int64 Nanoseconds) const;
  Int64 FromFormat(Integer Value) const;
  // Expects nanoseconds, so a position in the current TimeFormat has to go through FromFormat
  // first.
  void SeekTo(Int64 Nanoseconds);
  void PlayFrom(bool Waiting);
  void UpdateButtons();

  std::unique_ptr<TPipeline> FPipe;
  std::unique_ptr<TTimer> FPoll;
  // Neither this array nor TMPButton has initializers, so all nine entries have to be filled
  // before the first paint or Button() call reads them.
  TMPButton FButtons[9];
  AnsiString FFileName;
  TMPDeviceTypes FDeviceType = dtAutoSelect;
  TMPTimeFormats FTimeFormat = tfMilliseconds;
  TMPDevCapsSet FCapabilities;
  TMPNotifyValues FNotifyValue = nvSuccessful;
  // A plain pointer to a control that lives elsewhere; holding it here does not keep that control
  // alive.
  TWinControl* FDisplay = nullptr;
  TRect FDisplayRect;
  bool FAutoOpen = false;
  bool FAutoRewind = true;
  bool FAutoEnable = true;
  bool FShareable = false;
  bool FWait = false;
  bool FNotify = false;
  bool FOpen = false;
  Integer FError = 0;
  AnsiString FErrorText;
  Integer FFrames = 0;
  // The initial -1 lies below Start(), which is 0, so it cannot be confused with a real position.
  // FEndPos begins the same way.
  Integer FStartPos = -1;
  Integer FEndPos = -1;
  Word FDeviceID = 0;
  TMPModes FMode = mpNotReady;
  bool FAtEnd = false;
};

}  // namespace qw
