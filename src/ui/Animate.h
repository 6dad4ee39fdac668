// The animation control: a window that would play a silent video clip (a file, a resource or one
// of the system's common clips). No video clip player is on this system: the control keeps what
// it is told to play, shows its background, and opening or playing a clip raises
// EInvalidOperation with a message that says so.
#pragma once

#include "ui/Controls.h"

namespace qw {

QW_ENUM(TCommonAVI, aviNone, aviFindFolder, aviFindFile, aviFindComputer, aviCopyFiles, aviCopyFile, aviRecycleFile,
        aviEmptyRecycle, aviDeleteFile)

class TAnimate : public TWinControl {
  QW_CLASS(TAnimate, TWinControl)
public:
  explicit TAnimate(TComponent* AOwner);

  bool Active() const { return false; }
  void SetActive(bool Value);
  bool Center() const { return FCenter; }
  void SetCenter(bool Value) { FCenter = Value; }
  TCommonAVI CommonAVI() const { return FCommonAVI; }
  void SetCommonAVI(TCommonAVI Value) { FCommonAVI = Value; }
  const AnsiString& FileName() const { return FFileName; }
  void SetFileName(const AnsiString& Value) { FFileName = Value; }
  /// The clip's frames and their size: nothing is open, so 0.
  Integer FrameCount() const { return 0; }
  Integer FrameHeight() const { return 0; }
  Integer FrameWidth() const { return 0; }
  bool Open() const { return false; }
  void SetOpen(bool Value);
  Integer Repetitions() const { return FRepetitions; }
  void SetRepetitions(Integer Value) { FRepetitions = Value; }
  NativeUInt ResHandle() const { return FResHandle; }
  void SetResHandle(NativeUInt Value) { FResHandle = Value; }
  Integer ResId() const { return FResId; }
  void SetResId(Integer Value) { FResId = Value; }
  const AnsiString& ResName() const { return FResName; }
  void SetResName(const AnsiString& Value) { FResName = Value; }
  SmallInt StartFrame() const { return FStartFrame; }
  void SetStartFrame(SmallInt Value) { FStartFrame = Value; }
  SmallInt StopFrame() const { return FStopFrame; }
  void SetStopFrame(SmallInt Value) { FStopFrame = Value; }
  bool Timers() const { return FTimers; }
  void SetTimers(bool Value) { FTimers = Value; }
  bool Transparent() const { return FTransparent; }
  void SetTransparent(bool Value) { FTransparent = Value; }

  /// Plays frames FromFrame to ToFrame Count times (0: without end).
  void Play(Word FromFrame, Word ToFrame, Integer Count);
  /// Back to the first frame of the clip's range; nothing plays here, so nothing to do.
  void Reset() {}
  void Seek(SmallInt Frame);
  void Stop() {}

  TNotifyEvent OnOpen, OnClose, OnStart, OnStop;

  virtual void DoOpen() { OnOpen(this); }
  virtual void DoClose() { OnClose(this); }
  virtual void DoStart() { OnStart(this); }
  virtual void DoStop() { OnStop(this); }

private:
  /// Raises the error every attempt to open or play a clip meets.
  [[noreturn]] static void NoPlayer();
  bool FCenter = true, FTimers = false, FTransparent = true;
  TCommonAVI FCommonAVI = aviNone;
  AnsiString FFileName, FResName;
  Integer FRepetitions = 0, FResId = 0;
  NativeUInt FResHandle = 0;
  SmallInt FStartFrame = 1, FStopFrame = 0;
};

}  // namespace qw
