/*
 * Registers the animation control's published properties and events and gives it a starting size.
 * SetActive, SetOpen, Play and Seek share one helper, NoPlayer, so they fail with the same
 * message. The remaining property setters, inline in the class, just store their values.
 */
#include "ui/Animate.h"

#include "base/Exceptions.h"
#include "ui/ControlProps.h"

namespace qw {

// The defaults given here equal the field initialisers in the class, such as StartFrame 1 and
// StopFrame 0; change the two together.
QW_PUBLISHED(TAnimate, "ComCtrls", Property("Active", &TAnimate::Active, &TAnimate::SetActive).Default(false),
             Property("Align"), Property("Center", &TAnimate::Center, &TAnimate::SetCenter).Default(true),
             Property("CommonAVI", &TAnimate::CommonAVI, &TAnimate::SetCommonAVI).Default(aviNone),
             Property("FileName", &TAnimate::FileName, &TAnimate::SetFileName),
             Property("Repetitions", &TAnimate::Repetitions, &TAnimate::SetRepetitions).Default(0),
             Property("StartFrame", &TAnimate::StartFrame, &TAnimate::SetStartFrame).Default(1),
             Property("StopFrame", &TAnimate::StopFrame, &TAnimate::SetStopFrame).Default(0),
             Property("Timers", &TAnimate::Timers, &TAnimate::SetTimers).Default(false),
             Property("Transparent", &TAnimate::Transparent, &TAnimate::SetTransparent).Default(true),
             Event("OnOpen", &TAnimate::OnOpen), Event("OnClose", &TAnimate::OnClose),
             Event("OnStart", &TAnimate::OnStart), Event("OnStop", &TAnimate::OnStop), QW_CONTROL_PROPS)

TAnimate::TAnimate(TComponent* AOwner) : TWinControl(AOwner) {
  FWidth = 100;
  FHeight = 80;
}

void TAnimate::NoPlayer() {
  throw EInvalidOperation("Animations cannot be played: there is no video clip player on this system");
}

// False passes silently: Active already reads false, so switching off needs no work.
void TAnimate::SetActive(bool Value) {
  if (Value) NoPlayer();
}

void TAnimate::SetOpen(bool Value) {
  if (Value) NoPlayer();
}

void TAnimate::Play(Word, Word, Integer) { NoPlayer(); }

void TAnimate::Seek(SmallInt) { NoPlayer(); }

}  // namespace qw
