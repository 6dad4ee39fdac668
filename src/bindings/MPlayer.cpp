// The media player for scripts: its commands, the button bar's steps, its position, length and
// time format, the notification of a command's end, the button record and the unit's
// enumerations.
#include "bindings/Binding.h"
#include "bindings/EventBinding.h"
#include "bindings/SystemRecords.h"
#include "bindings/Units.h"
#include "ui/MPlayer.h"

namespace qw {

namespace {

using namespace bind;
using namespace mp;

// The name is a named array because a string literal cannot itself be a template argument:
// TRecordWrapper needs an object with static storage. Each record type that is wrapped this way
// needs an array of its own. The text is separate from "TMPButton", the name under which the table
// below registers the type, so changing one does not change the other.
inline constexpr char cButtonName[] = "__TMPButton__Wrapper";
using WButton = TRecordWrapper<TMPButton, cButtonName>;
using P = TMediaPlayer;

// Each entry ties a name and a Pascal declaration to the C++ member given as template argument.
// The compiler checks the member but not the text, so a changed signature has to be changed in
// both places. A property with one function, such as TrackLength, can only be read; one with two,
// such as Position, can also be assigned, and the getter comes first. The enumeration constants
// take their values from the C++ enumerators, so they follow a change of order there, and each is
// typed as a byte.
const TEntry cEntries[] = {
    RecordType<WButton>("TMPButton"),

    Method<P, &P::AutoButtonSet>("AutoButtonSet", "procedure(Btn: TMPBtnType)"),
    Method<P, &P::Click>("Click", "procedure(Button: TMPBtnType; var DoDefault: Boolean)"),
    Method<P, &P::PostClick>("PostClick", "procedure(Button: TMPBtnType)"),
    Method<P, &P::DoNotify>("DoNotify", "procedure"),
    Method<P, &P::Open>("Open", "procedure"),
    Method<P, &P::Close>("Close", "procedure"),
    Method<P, &P::Play>("Play", "procedure"),
    Method<P, &P::Stop>("Stop", "procedure"),
    Method<P, &P::Pause>("Pause", "procedure"),
    Method<P, &P::Step>("Step", "procedure"),
    Method<P, &P::Back>("Back", "procedure"),
    Method<P, &P::Previous>("Previous", "procedure"),
    Method<P, &P::Next>("Next", "procedure"),
    Method<P, &P::StartRecording>("StartRecording", "procedure"),
    Method<P, &P::Eject>("Eject", "procedure"),
    Method<P, &P::Save>("Save", "procedure"),
    Method<P, &P::PauseOnly>("PauseOnly", "procedure"),
    Method<P, &P::Resume>("Resume", "procedure"),
    Method<P, &P::Rewind>("Rewind", "procedure"),

    Event<EMPNotify>("EMPNotify"),
    Event<EMPPostNotify>("EMPPostNotify"),

    Class<EMCIDeviceError>(),
    Class<TMediaPlayer>(),

    TypedConstant("btPlay", btPlay, varByte),
    TypedConstant("btPause", btPause, varByte),
    TypedConstant("btStop", btStop, varByte),
    TypedConstant("btNext", btNext, varByte),
    TypedConstant("btPrev", btPrev, varByte),
    TypedConstant("btStep", btStep, varByte),
    TypedConstant("btBack", btBack, varByte),
    TypedConstant("btRecord", btRecord, varByte),
    TypedConstant("btEject", btEject, varByte),
    TypedConstant("mgEnabled", mgEnabled, varByte),
    TypedConstant("mgDisabled", mgDisabled, varByte),
    TypedConstant("mgColored", mgColored, varByte),
    TypedConstant("dtAutoSelect", dtAutoSelect, varByte),
    TypedConstant("dtAVIVideo", dtAVIVideo, varByte),
    TypedConstant("dtCDAudio", dtCDAudio, varByte),
    TypedConstant("dtDAT", dtDAT, varByte),
    TypedConstant("dtDigitalVideo", dtDigitalVideo, varByte),
    TypedConstant("dtMMMovie", dtMMMovie, varByte),
    TypedConstant("dtOther", dtOther, varByte),
    TypedConstant("dtOverlay", dtOverlay, varByte),
    TypedConstant("dtScanner", dtScanner, varByte),
    TypedConstant("dtSequencer", dtSequencer, varByte),
    TypedConstant("dtVCR", dtVCR, varByte),
    TypedConstant("dtVideodisc", dtVideodisc, varByte),
    TypedConstant("dtWaveAudio", dtWaveAudio, varByte),
    TypedConstant("tfMilliseconds", tfMilliseconds, varByte),
    TypedConstant("tfHMS", tfHMS, varByte),
    TypedConstant("tfMSF", tfMSF, varByte),
    TypedConstant("tfFrames", tfFrames, varByte),
    TypedConstant("tfSMPTE24", tfSMPTE24, varByte),
    TypedConstant("tfSMPTE25", tfSMPTE25, varByte),
    TypedConstant("tfSMPTE30", tfSMPTE30, varByte),
    TypedConstant("tfSMPTE30Drop", tfSMPTE30Drop, varByte),
    TypedConstant("tfBytes", tfBytes, varByte),
    TypedConstant("tfSamples", tfSamples, varByte),
    TypedConstant("tfTMSF", tfTMSF, varByte),
    TypedConstant("mpNotReady", mpNotReady, varByte),
    TypedConstant("mpStopped", mpStopped, varByte),
    TypedConstant("mpPlaying", mpPlaying, varByte),
    TypedConstant("mpRecording", mpRecording, varByte),
    TypedConstant("mpSeeking", mpSeeking, varByte),
    TypedConstant("mpPaused", mpPaused, varByte),
    TypedConstant("mpOpen", mpOpen, varByte),
    TypedConstant("nvSuccessful", nvSuccessful, varByte),
    TypedConstant("nvSuperseded", nvSuperseded, varByte),
    TypedConstant("nvAborted", nvAborted, varByte),
    TypedConstant("nvFailure", nvFailure, varByte),
    TypedConstant("mpCanStep", mpCanStep, varByte),
    TypedConstant("mpCanEject", mpCanEject, varByte),
    TypedConstant("mpCanPlay", mpCanPlay, varByte),
    TypedConstant("mpCanRecord", mpCanRecord, varByte),
    TypedConstant("mpUsesWindow", mpUsesWindow, varByte),

    RecordField<WButton, &TMPButton::Visible>("Visible", "Boolean"),
    RecordField<WButton, &TMPButton::Enabled>("Enabled", "Boolean"),
    RecordField<WButton, &TMPButton::Colored>("Colored", "Boolean"),
    RecordField<WButton, &TMPButton::Auto>("Auto", "Boolean"),

    Property<P, &P::TrackLength>("TrackLength", "Longint"),
    Property<P, &P::TrackPosition>("TrackPosition", "Longint"),
    Property<P, &P::Capabilities>("Capabilities", "TMPDevCapsSet"),
    Property<P, &P::Error>("Error", "Longint"),
    Property<P, &P::ErrorMessage>("ErrorMessage", "string"),
    Property<P, &P::Start>("Start", "Longint"),
    Property<P, &P::Length>("Length", "Longint"),
    Property<P, &P::Tracks>("Tracks", "Longint"),
    Property<P, &P::Frames, &P::SetFrames>("Frames", "Longint"),
    Property<P, &P::Mode>("Mode", "TMPModes"),
    Property<P, &P::Position, &P::SetPosition>("Position", "Longint"),
    Property<P, &P::Wait, &P::SetWait>("Wait", "Boolean"),
    Property<P, &P::Notify, &P::SetNotify>("Notify", "Boolean"),
    Property<P, &P::NotifyValue>("NotifyValue", "TMPNotifyValues"),
    Property<P, &P::StartPos, &P::SetStartPos>("StartPos", "Longint"),
    Property<P, &P::EndPos, &P::SetEndPos>("EndPos", "Longint"),
    Property<P, &P::DeviceID>("DeviceID", "Word"),
    Property<P, &P::TimeFormat, &P::SetTimeFormat>("TimeFormat", "TMPTimeFormats"),
    // Each read is a new record; a changed record reaches the player when assigned back.
    Property<P, +[](P* Self) { return NewRecord<WRect>(Self->DisplayRect()); },
             +[](P* Self, const Variant& Value) {
               // Only ENoRecord is caught. Assigning something that holds no rectangle record
               // therefore does nothing and the script runs on, while an error of another kind
               // raised by the player still reaches the script.
               try {
                 // The record is taken out of the value before SetDisplayRect is entered. When
                 // that step raises ENoRecord, the player has not been touched and keeps the
                 // rectangle it had.
                 Self->SetDisplayRect(RecordArg<WRect>(Value));
               } catch (const ENoRecord&) {
               }
             }>("DisplayRect", "TRect"),
};

}  // namespace

// Gives out the finished unit by reference, so callers share one object and must not free it. It
// is the one name here outside the unnamed namespace; the table and the wrapper types cannot be
// reached from other source files except through it.
const bind::TUnit& MPlayer_2007() {
  // A local static is built when control first passes here, and the language guarantees that this
  // happens once even with several threads calling. Later calls skip the construction, so the cost
  // of setting up the unit is paid once and not at all if nobody asks for it.
  static const bind::TUnit Unit{"MPlayer_2007", cEntries};
  // Returning a reference is sound because the static lives until the program ends, not just until
  // the function returns.
  return Unit;
}

}  // namespace qw
