/*
 * Plays one media file through a GStreamer pipeline behind the commands, modes and error codes of
 * an MCI-style player, and draws the nine-button bar that drives it. Open builds the pipeline and
 * waits until it is ready in the paused state; the other commands call CheckOpen first and then
 * use FPipe freely. PlayFrom starts play, and Poll, run by a timer and by Mode and Position, finds
 * the end and moves FMode back to stopped. Commands that finish pass through Done, which refreshes
 * the buttons and fires a requested notification once. Failures go through Fail, which records the
 * error and throws. Without GStreamer the class still compiles, but Open always fails.
 */
#include "ui/MPlayer.h"

#include <algorithm>
#include <cstdlib>

#include "base/ClassRegistry.h"
#include "base/Files.h"
#include "base/OnDemandLibrary.h"
#include "base/Published.h"
#include "ui/ExtCtrls.h"
#include "ui/Graphics.h"
#include "ui/Startup.h"

#ifdef QW_HAVE_GSTREAMER
#include <gst/gst.h>
#endif

namespace qw {

using namespace mp;

QW_CLASS_IMPL(EMCIDeviceError, "MPlayer")
QW_PUBLISHED(TMediaPlayer, "MPlayer",
             Property("AutoEnable", &TMediaPlayer::AutoEnable, &TMediaPlayer::SetAutoEnable).Default(true),
             Property("AutoOpen", &TMediaPlayer::AutoOpen, &TMediaPlayer::SetAutoOpen).Default(false),
             Property("AutoRewind", &TMediaPlayer::AutoRewind, &TMediaPlayer::SetAutoRewind).Default(true),
             Property("ColoredButtons", &TMediaPlayer::ColoredButtons, &TMediaPlayer::SetColoredButtons),
             Property("DeviceType", &TMediaPlayer::DeviceType, &TMediaPlayer::SetDeviceType).Default(dtAutoSelect),
             Property("Display", &TMediaPlayer::Display, &TMediaPlayer::SetDisplay),
             Property("EnabledButtons", &TMediaPlayer::EnabledButtons, &TMediaPlayer::SetEnabledButtons),
             Property("FileName", &TMediaPlayer::FileName, &TMediaPlayer::SetFileName),
             Property("Shareable", &TMediaPlayer::Shareable, &TMediaPlayer::SetShareable).Default(false),
             Property("VisibleButtons", &TMediaPlayer::VisibleButtons, &TMediaPlayer::SetVisibleButtons),
             Property("Align"), Property("Anchors"), Property("Enabled"), Property("ParentShowHint"),
             Property("PopupMenu"), Property("ShowHint"), Property("TabOrder"), Property("TabStop"),
             Property("Visible"), Event("OnClick", &TMediaPlayer::OnClick),
             Event("OnNotify", &TMediaPlayer::OnNotify), Event("OnPostClick", &TMediaPlayer::OnPostClick))

namespace {

// The device's error numbers and texts.
constexpr Integer cErrUnsupported = 274;
constexpr Integer cErrNoDevice = 263;
constexpr Integer cErrFileNotFound = 275;
constexpr Integer cErrNotOpen = 262;
constexpr Integer cErrCannotPlay = 296;
constexpr const char* cUnsupportedText = "The MCI device you are using does not support the specified command.";

// Paint and ButtonAt both lay the bar out in steps of this width, so drawing and hit testing agree
// only while they share it.
constexpr Integer cButtonWidth = 28;

// Open refuses a device type outside this list before it looks at the file.
bool IsPlayableType(TMPDeviceTypes T) {
  switch (T) {
    case dtAutoSelect:
    case dtAVIVideo:
    case dtDigitalVideo:
    case dtMMMovie:
    case dtSequencer:
    case dtWaveAudio:
    case dtOther: return true;
    default: return false;
  }
}

}  // namespace

#ifdef QW_HAVE_GSTREAMER

namespace {

// The media framework is opened by the first file a player opens, not with the program (it brings
// in a dozen libraries). The object-system functions come through its own dependencies.
#define QW_GSTREAMER_FUNCTIONS(X, L) \
  X(L, g_error_free) \
  X(L, g_free) \
  X(L, g_object_class_find_property) \
  X(L, gst_bus_pop_filtered) \
  X(L, gst_bus_timed_pop_filtered) \
  X(L, gst_element_factory_make) \
  X(L, gst_element_get_bus) \
  X(L, gst_element_get_state) \
  X(L, gst_element_query_duration) \
  X(L, gst_element_query_position) \
  X(L, gst_element_seek) \
  X(L, gst_element_seek_simple) \
  X(L, gst_element_set_state) \
  X(L, gst_filename_to_uri) \
  X(L, gst_init_check) \
  X(L, gst_message_parse_error) \
  X(L, gst_message_unref) \
  X(L, gst_object_ref_sink) \
  X(L, gst_object_unref) \
  X(L, g_object_set)
extern TOnDemandLibrary LibGStreamer;
QW_ON_DEMAND_TABLE(LibGStreamer, QW_GSTREAMER_FUNCTIONS)
QW_ON_DEMAND_LIBRARY(LibGStreamer, QW_GSTREAMER_FUNCTIONS, QW_LIBGSTREAMER_SONAME, "Media playback")

}  // namespace

/// A player pipeline: the media framework's player element on one file, its sound going to the
/// sink QUILLWORK_AUDIO_SINK names (the system's own by default; "fakesink" plays in silence),
/// its pictures to no window.
struct TMediaPlayer::TPipeline {
  GstElement* Player = nullptr;
  GstBus* Bus = nullptr;
  // The element must reach the NULL state before its last reference goes, since that is what stops
  // its threads and releases the audio device. Both pointers may still be null when Open fails
  // half way.
  ~TPipeline() {
    if (Player) gst_element_set_state(Player, GST_STATE_NULL);
    if (Bus) gst_object_unref(Bus);
    if (Player) gst_object_unref(Player);
  }
  /// The error the pipeline posted, or empty.
  AnsiString TakeError() {
    // Drains the bus and keeps the first non-empty text, because later errors are usually
    // consequences of the first. Each message and each GError is owned here and freed, whether its
    // text is kept or not.
    AnsiString Text;
    while (GstMessage* M = gst_bus_pop_filtered(Bus, GST_MESSAGE_ERROR)) {
      GError* E = nullptr;
      gst_message_parse_error(M, &E, nullptr);
      if (E && Text.empty()) Text = E->message;
      if (E) g_error_free(E);
      gst_message_unref(M);
    }
    return Text;
  }
};

namespace {

// An environment variable that is set but empty counts as unset. The result is a floating
// reference, taken over by the player when Open sets it as a property, or null if the element
// cannot be made, in which case Open leaves the player's own choice in place.
GstElement* MakeSink(const char* Setting, const char* Default) {
  const char* Name = std::getenv(Setting);
  GstElement* Sink = gst_element_factory_make(Name && *Name ? Name : Default, nullptr);
  // "fakesink" does not follow the clock by default and would run through the file at once; with
  // sync on, silent play takes as long as audible play. The property is looked up first because
  // setting an unknown one draws a GLib warning.
  if (Sink && g_object_class_find_property(G_OBJECT_GET_CLASS(Sink), "sync")) g_object_set(Sink, "sync", TRUE, nullptr);
  return Sink;
}

}  // namespace

#else

// FPipe owns a TPipeline, so the type has to be complete here even in a build that never creates
// one.
struct TMediaPlayer::TPipeline {};

#endif

TMediaPlayer::TMediaPlayer(TComponent* AOwner) : TCustomControl(AOwner) {
  // Nine buttons of 28 pixels and one more pixel: 253.
  FWidth = 9 * cButtonWidth + 1;
  FHeight = 30;
  for (TMPButton& B : FButtons) B = {true, true, true, true};
  // Neither recording nor ejecting is among the capabilities, so AutoButtonSet keeps those two
  // buttons disabled.
  FCapabilities = TMPDevCapsSet{mpCanPlay, mpCanStep};
  UpdateButtons();
}

TMediaPlayer::~TMediaPlayer() {
  // The timer goes first: its handler calls Poll, which uses the pipeline.
  FPoll.reset();
  FPipe.reset();
}

// Does not return. The code and text are stored before the throw, so ErrorMessage can still report
// them once the exception has been handled; a later successful Open clears the code.
void TMediaPlayer::Fail(Integer Code, const AnsiString& Text) {
  FError = Code;
  FErrorText = Text;
  throw EMCIDeviceError(Text);
}

AnsiString TMediaPlayer::ErrorMessage() const {
  return FError == 0 ? AnsiString("The specified command was carried out.") : FErrorText;
}

// Open sets FPipe and FOpen together and Close clears both, so code after this check may use FPipe
// without testing it. The const_cast is needed because Fail records the error in the object.
void TMediaPlayer::CheckOpen() const {
  if (!FOpen) const_cast<TMediaPlayer*>(this)->Fail(cErrNotOpen, "The specified device is not open or is not recognized by MCI.");
}

// Any file already open is closed first, so after a failed Open the player is closed, not still on
// the old file. The members are set only at the end: until then the pipeline belongs to a local
// pointer, and a throw from Fail releases it.
void TMediaPlayer::Open() {
  if (FOpen) Close();
  if (!IsPlayableType(FDeviceType))
    Fail(cErrNoDevice, "The specified device is not open or is not recognized by MCI.");
#ifndef QW_HAVE_GSTREAMER
  Fail(cErrNoDevice, "Media files cannot be played: this program was built without GStreamer (libgstreamer1.0-dev)");
#else
  if (FFileName.empty() || !FileExists(FFileName))
    Fail(cErrFileNotFound, "The specified file cannot be found. Make sure the path and filename are correct.");
  // The library must be loaded before the first GStreamer call below, because its functions are
  // reached through the on-demand table.
  if (!LibGStreamer.Open()) Fail(cErrNoDevice, "Media files cannot be played: " + LibGStreamer.Error());
  GError* InitError = nullptr;
  if (!gst_init_check(nullptr, nullptr, &InitError)) {
    const AnsiString Text = InitError ? InitError->message : "GStreamer could not start";
    if (InitError) g_error_free(InitError);
    Fail(cErrNoDevice, Text);
  }
  auto Pipe = std::make_unique<TPipeline>();
  Pipe->Player = gst_element_factory_make("playbin", nullptr);
  if (!Pipe->Player) Fail(cErrNoDevice, "The media player element (playbin, gstreamer1.0-plugins-base) is missing");
  // The factory returns a floating reference; sinking it makes this object the owner, which the
  // unref in the destructor relies on.
  gst_object_ref_sink(Pipe->Player);
  Pipe->Bus = gst_element_get_bus(Pipe->Player);
  if (GstElement* Audio = MakeSink("QUILLWORK_AUDIO_SINK", "autoaudiosink")) g_object_set(Pipe->Player, "audio-sink", Audio, nullptr);
  // A fakesink swallows the pictures; otherwise the player element would pick a video sink that
  // opens a window of its own.
  if (GstElement* Video = gst_element_factory_make("fakesink", nullptr)) g_object_set(Pipe->Player, "video-sink", Video, nullptr);
  gchar* Uri = gst_filename_to_uri(FFileName.c_str(), nullptr);
  g_object_set(Pipe->Player, "uri", Uri, nullptr);
  g_free(Uri);
  // Going to PAUSED makes the pipeline open the file and decode its first data, so an unreadable
  // or unsupported file shows up here and not at Play. The change runs in the background, hence
  // the wait of up to 10 seconds; a result still ASYNC after that is treated as a failure.
  gst_element_set_state(Pipe->Player, GST_STATE_PAUSED);
  const GstStateChangeReturn Ready = gst_element_get_state(Pipe->Player, nullptr, nullptr, 10 * GST_SECOND);
  if (Ready == GST_STATE_CHANGE_FAILURE || Ready == GST_STATE_CHANGE_ASYNC) {
    AnsiString Text = Pipe->TakeError();
    if (Text.empty()) Text = "The file cannot be played by the specified MCI device.";
    Fail(cErrCannotPlay, Text);
  }
  FPipe = std::move(Pipe);
  FOpen = true;
  // One counter serves all players, so the first file opened in the program gets 1. Close sets the
  // ID back to 0.
  static Word NextID = 0;
  FDeviceID = ++NextID;
  FMode = mpStopped;
  FError = 0;
  Done(nvSuccessful);
#endif
}

// The timer is dropped before the pipeline it polls. Closing a player that is not open is harmless
// and sends no notification, so a pending FNotify stays for the next command.
void TMediaPlayer::Close() {
  FPoll.reset();
  FPipe.reset();
  const bool WasOpen = FOpen;
  FOpen = false;
  FDeviceID = 0;
  FMode = mpNotReady;
  if (WasOpen) Done(nvSuccessful);
}

// Packs a time in nanoseconds into the current format, lowest byte first. In tfHMS 3,725 seconds
// is 1 h 2 min 5 s, giving 1 | 2 << 8 | 5 << 16 = 328193; in tfMSF 125 seconds gives 2 | 5 << 8 =
// 1282. Fractions of a second are dropped in both; the default is plain milliseconds.
Integer TMediaPlayer::ToFormat(Int64 Ns) const {
  const Int64 Ms = Ns / 1000000;
  switch (FTimeFormat) {
    case tfHMS: {
      const Int64 S = Ms / 1000;
      return Integer((S / 3600) | ((S / 60 % 60) << 8) | ((S % 60) << 16));
    }
    case tfMSF: {
      const Int64 S = Ms / 1000;
      return Integer((S / 60) | ((S % 60) << 8));
    }
    default: return Integer(Ms);
  }
}

// The reverse of ToFormat: 328193 in tfHMS unpacks to 1 * 3600 + 2 * 60 + 5 = 3725 seconds,
// returned as nanoseconds. Going through Cardinal keeps the value from being sign-extended when it
// is widened to 64 bits.
Int64 TMediaPlayer::FromFormat(Integer Value) const {
  const Int64 V = Cardinal(Value);
  Int64 Ms = V;
  if (FTimeFormat == tfHMS) Ms = ((V & 0xFF) * 3600 + (V >> 8 & 0xFF) * 60 + (V >> 16 & 0xFF)) * 1000;
  else if (FTimeFormat == tfMSF) Ms = ((V & 0xFF) * 60 + (V >> 8 & 0xFF)) * 1000;
  return Ms * 1000000;
}

// Only the formats that ToFormat and FromFormat can convert are accepted; a refused value leaves
// the current one in force.
void TMediaPlayer::SetTimeFormat(TMPTimeFormats Value) {
  if (Value != tfMilliseconds && Value != tfHMS && Value != tfMSF)
    Fail(cErrUnsupported, "The specified parameter is out of range for the specified command.");
  FTimeFormat = Value;
}

// Gives 0 when the pipeline cannot tell the duration.
Integer TMediaPlayer::Length() {
  CheckOpen();
#ifdef QW_HAVE_GSTREAMER
  gint64 Ns = 0;
  if (gst_element_query_duration(FPipe->Player, GST_FORMAT_TIME, &Ns)) return ToFormat(Ns);
#endif
  return 0;
}

// A file counts as a single track, number 1, as long as the whole file.
Integer TMediaPlayer::TrackLength(Integer Track) {
  CheckOpen();
  if (Track != 1) Fail(cErrUnsupported, "The specified parameter is out of range for the specified command.");
  return Length();
}

Integer TMediaPlayer::TrackPosition(Integer Track) {
  CheckOpen();
  if (Track != 1) Fail(cErrUnsupported, "The specified parameter is out of range for the specified command.");
  return 0;
}

Integer TMediaPlayer::Position() {
  CheckOpen();
#ifdef QW_HAVE_GSTREAMER
  // Polling first lets an end of play that the timer has not yet seen turn into the stopped mode,
  // which the next test depends on.
  Poll();
  gint64 Ns = 0;
  if (FMode == mpStopped && FAtEnd) return Length();
  if (gst_element_query_position(FPipe->Player, GST_FORMAT_TIME, &Ns)) return ToFormat(Ns);
#endif
  return 0;
}

// Clears FAtEnd, so a caller that wants it set must do so afterwards, as Next does. A flushing
// seek completes in the background; waiting up to 5 seconds for the pipeline to settle lets a
// following Position read the new place. Negative times are clamped to the start.
void TMediaPlayer::SeekTo(Int64 Ns) {
#ifdef QW_HAVE_GSTREAMER
  FAtEnd = false;
  gst_element_seek_simple(FPipe->Player, GST_FORMAT_TIME, GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE),
                          std::max<Int64>(Ns, 0));
  gst_element_get_state(FPipe->Player, nullptr, nullptr, 5 * GST_SECOND);
#else
  (void)Ns;
#endif
}

// The mode is left alone, so a file that is playing goes on from the new place.
void TMediaPlayer::SetPosition(Integer Value) {
  CheckOpen();
  SeekTo(FromFormat(Value));
  Done(nvSuccessful);
}

TMPModes TMediaPlayer::Mode() {
  // A caller that loops on Mode without handling messages gets no timer events; this poll lets it
  // see the end all the same.
  Poll();
  return FMode;
}

// Start and end are stored as given and converted only in PlayFrom, with the time format in force
// then. PlayFrom resets each to -1, meaning not set, so they apply to one play only.
void TMediaPlayer::SetStartPos(Integer Value) { FStartPos = Value; }
void TMediaPlayer::SetEndPos(Integer Value) { FEndPos = Value; }

// Shared by Play and Resume. The seeks come before the PLAYING state, the start position after the
// automatic rewind so that it wins over it.
void TMediaPlayer::PlayFrom(bool Waiting) {
#ifdef QW_HAVE_GSTREAMER
  if (FAtEnd && FAutoRewind) SeekTo(0);
  if (FStartPos >= 0) SeekTo(FromFormat(FStartPos));
  FStartPos = -1;
  if (FEndPos >= 0) {
    // The start is left as it is and only a stop time is set; the pipeline then reports end of
    // stream on reaching it, so a partial play ends the same way as a full one.
    gst_element_seek(FPipe->Player, 1.0, GST_FORMAT_TIME, GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE),
                     GST_SEEK_TYPE_NONE, 0, GST_SEEK_TYPE_SET, FromFormat(FEndPos));
    FEndPos = -1;
  }
  FAtEnd = false;
  gst_element_set_state(FPipe->Player, GST_STATE_PLAYING);
  FMode = mpPlaying;
  UpdateButtons();
  if (Waiting) {
    // Blocks the calling thread without a time limit until the file ends or fails. The message is
    // consumed here, so this branch does the work of Poll itself: pause, set the mode, then
    // notify.
    GstMessage* M = gst_bus_timed_pop_filtered(FPipe->Bus, GST_CLOCK_TIME_NONE,
                                               GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
    const bool Failed = M && GST_MESSAGE_TYPE(M) == GST_MESSAGE_ERROR;
    if (M) gst_message_unref(M);
    gst_element_set_state(FPipe->Player, GST_STATE_PAUSED);
    gst_element_get_state(FPipe->Player, nullptr, nullptr, 5 * GST_SECOND);
    FMode = mpStopped;
    FAtEnd = !Failed;
    Done(Failed ? nvFailure : nvSuccessful);
    return;
  }
  // The end of play is seen by the poll, which notifies then.
  if (!FPoll) {
    // Created on the first play without waiting and reused until Close; it checks the bus every 50
    // ms.
    FPoll = std::make_unique<TTimer>(nullptr);
    FPoll->SetInterval(50);
    FPoll->SetOnTimer(TNotifyEvent([this](TObject*) { Poll(); }));
  }
  FPoll->SetEnabled(true);
#else
  (void)Waiting;
#endif
}

// Takes at most one end or error message and returns at once unless a file is playing. Whichever
// caller sees the message first changes the mode, so the others find nothing to do and the end is
// notified once.
void TMediaPlayer::Poll() {
#ifdef QW_HAVE_GSTREAMER
  if (!FPipe || FMode != mpPlaying) return;
  GstMessage* M = gst_bus_pop_filtered(FPipe->Bus, GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
  if (!M) return;
  const bool Failed = GST_MESSAGE_TYPE(M) == GST_MESSAGE_ERROR;
  gst_message_unref(M);
  gst_element_set_state(FPipe->Player, GST_STATE_PAUSED);
  FMode = mpStopped;
  FAtEnd = !Failed;
  // The timer is stopped before Done, because the notification handler may start a new play, which
  // switches it on again.
  if (FPoll) FPoll->SetEnabled(false);
  Done(Failed ? nvFailure : nvSuccessful);
#endif
}

void TMediaPlayer::Play() {
  CheckOpen();
  PlayFrom(FWait);
  // FWait holds for one command only.
  FWait = false;
}

// When nothing is playing the mode stays as it was, but the command still counts as done and
// notifies.
void TMediaPlayer::PauseOnly() {
  CheckOpen();
#ifdef QW_HAVE_GSTREAMER
  if (FMode == mpPlaying) {
    if (FPoll) FPoll->SetEnabled(false);
    gst_element_set_state(FPipe->Player, GST_STATE_PAUSED);
    gst_element_get_state(FPipe->Player, nullptr, nullptr, 5 * GST_SECOND);
    FMode = mpPaused;
  }
#endif
  Done(nvSuccessful);
}

// Does nothing unless paused, though it still uses up FWait.
void TMediaPlayer::Resume() {
  CheckOpen();
  if (FMode == mpPaused) PlayFrom(FWait);
  FWait = false;
}

// Works as a toggle: a second Pause resumes play.
void TMediaPlayer::Pause() {
  CheckOpen();
  if (FMode == mpPaused) Resume();
  else PauseOnly();
}

// The pipeline stays in PAUSED at the current place, so a later Play continues from there. Done
// has already refreshed the buttons while a playing file stood at mpPaused; without the second
// refresh Pause and Stop would stay enabled.
void TMediaPlayer::Stop() {
  CheckOpen();
  PauseOnly();
  FMode = mpStopped;
  UpdateButtons();
}

void TMediaPlayer::Rewind() {
  CheckOpen();
  Stop();
  SeekTo(0);
}

void TMediaPlayer::Previous() { Rewind(); }

void TMediaPlayer::Next() {
  CheckOpen();
  Stop();
#ifdef QW_HAVE_GSTREAMER
  gint64 Ns = 0;
  if (gst_element_query_duration(FPipe->Player, GST_FORMAT_TIME, &Ns)) SeekTo(Ns);
  // Set after SeekTo, which clears it. With AutoRewind on, the next Play then starts from the
  // beginning.
  FAtEnd = true;
#endif
}

// Moves by FFrames, or by a tenth of the length but at least 1, and never past the end. In
// milliseconds, with FFrames 0, a 60000 file at 57000 steps by 6000 to min(63000, 60000) = 60000.
// The file is left stopped.
void TMediaPlayer::Step() {
  CheckOpen();
  const Integer Pos = Position();
  const Integer By = FFrames > 0 ? FFrames : std::max(Length() / 10, 1);
  Stop();
  SeekTo(FromFormat(std::min(Pos + By, Length())));
}

// The mirror of Step, held at 0: from 4000 in the same file, max(4000 - 6000, 0) is the start.
void TMediaPlayer::Back() {
  CheckOpen();
  const Integer Pos = Position();
  const Integer By = FFrames > 0 ? FFrames : std::max(Length() / 10, 1);
  Stop();
  SeekTo(FromFormat(std::max(Pos - By, 0)));
}

// On a closed player this reports that the device is not open; on an open one, that the command is
// unsupported. Eject and Save do the same.
void TMediaPlayer::StartRecording() {
  CheckOpen();
  Fail(cErrUnsupported, cUnsupportedText);
}
void TMediaPlayer::Eject() {
  CheckOpen();
  Fail(cErrUnsupported, cUnsupportedText);
}
void TMediaPlayer::Save() {
  CheckOpen();
  Fail(cErrUnsupported, cUnsupportedText);
}

// The buttons are refreshed on every call, the event fires only if FNotify was set. The flag is
// cleared before the event, so a handler can set it again for a command of its own.
void TMediaPlayer::Done(TMPNotifyValues Value) {
  UpdateButtons();
  if (!FNotify) return;
  FNotify = false;
  FNotifyValue = Value;
  DoNotify();
}

void TMediaPlayer::DoNotify() { OnNotify(this); }

// ---- The button bar

namespace {

// The member pointer picks which flag of each button is collected; a button's place in the array
// is its TMPBtnType value.
TMPButtonSet SetOf(const TMPButton (&Buttons)[9], bool TMPButton::*Field) {
  TMPButtonSet S;
  for (Integer I = 0; I < 9; ++I)
    if (Buttons[I].*Field) S.Include(TMPBtnType(I));
  return S;
}

}  // namespace

TMPButtonSet TMediaPlayer::VisibleButtons() const { return SetOf(FButtons, &TMPButton::Visible); }
TMPButtonSet TMediaPlayer::EnabledButtons() const { return SetOf(FButtons, &TMPButton::Enabled); }
TMPButtonSet TMediaPlayer::ColoredButtons() const { return SetOf(FButtons, &TMPButton::Colored); }

void TMediaPlayer::SetVisibleButtons(TMPButtonSet Value) {
  for (Integer I = 0; I < 9; ++I) FButtons[I].Visible = Value.Contains(TMPBtnType(I));
  Invalidate();
}
void TMediaPlayer::SetEnabledButtons(TMPButtonSet Value) {
  for (Integer I = 0; I < 9; ++I) FButtons[I].Enabled = Value.Contains(TMPBtnType(I));
  Invalidate();
}
void TMediaPlayer::SetColoredButtons(TMPButtonSet Value) {
  for (Integer I = 0; I < 9; ++I) FButtons[I].Colored = Value.Contains(TMPBtnType(I));
  Invalidate();
}

void TMediaPlayer::SetAutoEnable(bool Value) {
  FAutoEnable = Value;
  UpdateButtons();
}

void TMediaPlayer::SetDisplay(TWinControl* Value) { ReplaceReference(FDisplay, Value); }

void TMediaPlayer::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomControl::Notification(AComponent, Operation);
  // Forgets the display control when it is being removed, so that no dangling pointer is left.
  if (Operation == opRemove && AComponent == FDisplay) FDisplay = nullptr;
}

// Derives one button's state from FOpen and FMode: while playing, Play is off and Pause and Stop
// are on; once stopped, the reverse. A button whose Auto flag is off keeps the state it was given.
void TMediaPlayer::AutoButtonSet(TMPBtnType Btn) {
  TMPButton& B = FButtons[Btn];
  if (!B.Auto) return;
  const bool Playing = FMode == mpPlaying;
  switch (Btn) {
    case btPlay: B.Enabled = FOpen && !Playing; break;
    case btPause:
    case btStop: B.Enabled = FOpen && (Playing || FMode == mpPaused); break;
    case btNext:
    case btPrev:
    case btStep:
    case btBack: B.Enabled = FOpen; break;
    case btRecord: B.Enabled = FOpen && FCapabilities.Contains(mpCanRecord); break;
    case btEject: B.Enabled = FOpen && FCapabilities.Contains(mpCanEject); break;
  }
}

void TMediaPlayer::UpdateButtons() {
  if (FAutoEnable)
    for (Integer I = 0; I < 9; ++I) AutoButtonSet(TMPBtnType(I));
  // The constructor comes through here too, before there is a window to repaint.
  if (HandleAllocated()) Invalidate();
}

// Hidden buttons take up no room, so the index cannot be had by dividing X. With button 0 hidden,
// button 1 covers 0 to 27 and button 2 covers 28 to 55, so X = 30 gives 2. The result is -1
// outside the bar.
Integer TMediaPlayer::ButtonAt(Integer X, Integer Y) const {
  if (Y < 0 || Y >= FHeight) return -1;
  Integer Left = 0;
  for (Integer I = 0; I < 9; ++I) {
    if (!FButtons[I].Visible) continue;
    if (X >= Left && X < Left + cButtonWidth) return I;
    Left += cButtonWidth;
  }
  return -1;
}

void TMediaPlayer::Click(TMPBtnType Button, bool& DoDefault) { OnClick(this, Button, DoDefault); }

void TMediaPlayer::PostClick(TMPBtnType Button) { OnPostClick(this, Button); }

// Only the left button on an enabled button counts. The OnClick handler can clear DoDefault to
// suppress the command; OnPostClick follows even then, but not when the command throws.
void TMediaPlayer::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  TCustomControl::MouseDown(Button, Shift, X, Y);
  const Integer Hit = ButtonAt(X, Y);
  if (Button != mbLeft || Hit < 0 || !FButtons[Hit].Enabled) return;
  const auto Btn = TMPBtnType(Hit);
  bool DoDefault = true;
  Click(Btn, DoDefault);
  if (DoDefault) {
    if (FAutoOpen && !FOpen && Btn == btPlay) Open();
    switch (Btn) {
      case btPlay: Play(); break;
      case btPause: Pause(); break;
      case btStop: Stop(); break;
      case btNext: Next(); break;
      case btPrev: Previous(); break;
      case btStep: Step(); break;
      case btBack: Back(); break;
      case btRecord: StartRecording(); break;
      case btEject: Eject(); break;
    }
  }
  PostClick(Btn);
}

// Walks the visible buttons in the same order and steps as ButtonAt.
void TMediaPlayer::Paint() {
  TCanvas* C = Canvas();
  C->Brush()->SetColor(clBtnFace);
  C->FillRect(ClientRect());
  Integer Left = 0;
  for (Integer I = 0; I < 9; ++I) {
    const TMPButton& B = FButtons[I];
    if (!B.Visible) continue;
    const TRect R{Left, 0, Left + cButtonWidth, FHeight};
    Left += cButtonWidth;
    C->Pen()->SetColor(clBtnShadow);
    C->Brush()->SetColor(clBtnFace);
    C->Rectangle(R);
    static const TColor cColors[9] = {clGreen, clOlive, clMaroon, clNavy, clNavy, clNavy, clNavy, clRed, clNavy};
    // Disabled wins over coloured: the button's own colour shows only while it is enabled.
    const TColor Ink = !B.Enabled ? clGrayText : B.Colored ? cColors[I] : clBlack;
    C->Pen()->SetColor(Ink);
    C->Brush()->SetColor(Ink);
    const Integer X = R.Left + cButtonWidth / 2, Y = FHeight / 2;
    // Draws a triangle with its upright side at At and its tip 5 pixels to the right or left; the
    // play, next, previous, step and back symbols are built from it.
    auto Tri = [&](Integer At, bool Right) {
      const TPoint P[] = {{At, Y - 5}, {At, Y + 5}, {At + (Right ? 5 : -5), Y}};
      C->Polygon(P);
    };
    switch (TMPBtnType(I)) {
      case btPlay: Tri(X - 3, true); break;
      case btPause: C->FillRect({X - 5, Y - 5, X - 1, Y + 6}); C->FillRect({X + 1, Y - 5, X + 5, Y + 6}); break;
      case btStop: C->FillRect({X - 5, Y - 5, X + 6, Y + 6}); break;
      case btNext: Tri(X - 4, true); C->FillRect({X + 2, Y - 5, X + 4, Y + 6}); break;
      case btPrev: Tri(X + 4, false); C->FillRect({X - 4, Y - 5, X - 2, Y + 6}); break;
      case btStep: Tri(X - 6, true); Tri(X, true); break;
      case btBack: Tri(X + 6, false); Tri(X, false); break;
      case btRecord: C->Ellipse(X - 5, Y - 5, X + 6, Y + 6); break;
      case btEject: {
        const TPoint P[] = {{X - 6, Y + 1}, {X + 6, Y + 1}, {X, Y - 6}};
        C->Polygon(P);
        C->FillRect({X - 6, Y + 3, X + 7, Y + 6});
        break;
      }
    }
  }
}

void Initialize_MPlayer() { RegisterClasses({TMediaPlayer::StaticClass()}); }

}  // namespace qw
