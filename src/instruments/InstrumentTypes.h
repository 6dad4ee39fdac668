// The names every instrument control shares: display and panel styles, LED looks, sizes and
// sides of scales, the button-drawing flags, colour schemes, and the events that let an owner
// replace a scale number's text.
#pragma once

#include "base/Events.h"
#include "base/Set.h"
#include "base/TypInfo.h"
#include "controls/Edits.h"
#include "ui/Controls.h"

namespace qw {

/// The face colour of an instrument panel or display.
QW_ENUM(TDisplayStyle, dsWhite, dsGray, dsCream, dsRed, dsOrange, dsLilac, dsBlue, dsGreen, dsPaleGreen, dsBronze,
        dsRedLed)
/// The colour scheme of a background panel.
QW_ENUM(TInstrumentPanelStyle, ipsMidGray, ipsLightGray, ipsDarkGray, ipsDarkRed, ipsOliveGreen, ipsBlueGreen,
        ipsBronze, ipsBlueGray, ipsGreen, ipsBlue, ipsGrayLilac, ipsGrayOrange, ipsGrayBlue)
QW_ENUM(TInstrumentSize, isSmall, isMedium, isLarge)
QW_ENUM(TInstrumentSide, isdLeftOrTop, isdRightOrBottom)
QW_SET(TInstrumentSides, TInstrumentSide)
/// The LED lamp of check boxes, radio buttons, list boxes and LED panels.
QW_ENUM(TInstrumentCheckStyle, icsMixed, icsRed, icsGreen, icsButton, icsRectAmber, icsRectBlue, icsRectGreen,
        icsRectPurple, icsRectRed, icsRectYellow, icsAmber, icsBlue, icsPurple, icsYellow, icsWhite)
QW_ENUM(TDrawInstrumentButtonFlag, dibfPressed, dibfBacklighted, dibfDisabled, dibfAddNoise, dibfHorzGradient)
QW_SET(TDrawInstrumentButtonFlags, TDrawInstrumentButtonFlag)
QW_ENUM(TDrawInstrumentButtonCaptionStyle, dibcNone, dibcNormal, dibcLightedOff, dibcLightedOn)
/// The strength of a lit caption's glow, 0 to 10.
using TGlowIntensity = Byte;
QW_ENUM(TInstrumentBackgroundOption, iboDrawBackground, iboDrawBorder, iboNoise)
QW_SET(TInstrumentBackgroundOptions, TInstrumentBackgroundOption)
QW_ENUM(TLEDColorScheme, lcsCustom, lcsRed, lcsGreen, lcsOrange, lcsBlack, lcsBlue, lcsPurple, lcsYellow, lcsWhite)
/// The position of a colour stop, 0 to 100.
using TXPPercent = Byte;
/// A number of the digit panels, the edit and the link forms.
using TNumberType = TNumberTypeEx;

inline const TInstrumentBackgroundOptions cAllBackgroundOptions{iboDrawBackground, iboDrawBorder, iboNoise};

QW_EVENT(TGetTextFloatEvent, void(TObject* Sender, AnsiString& AText, double AValue),
         "procedure(Sender: TObject; var AText: string; AValue: Double) of object");
QW_EVENT(TGetTextFloatExEvent, void(TObject* Sender, AnsiString& AText, double AValue, TInstrumentSide ASide),
         "procedure(Sender: TObject; var AText: string; AValue: Double; ASide: TInstrumentSide) of object");

/// The interface IID of a component that answers it from its own table, or nil (no reference is
/// taken: components live by their owner).
template <class I>
I* InstrumentIntf(TObject* Obj) {
  return Obj ? static_cast<I*>(Obj->FindInterface(I::IID)) : nullptr;
}

/// Declares, in a component's class body, the interfaces it adds; the component answers them
/// without counting references, as components do.
#define QW_COMPONENT_INTERFACES(Base, ...)                                               \
public:                                                                                  \
  ::qw::HRESULT QueryInterface(const ::qw::GUID& IID, void** Obj) override {             \
    *Obj = FindInterface(IID);                                                           \
    return *Obj ? ::qw::S_OK : ::qw::E_NOINTERFACE;                                      \
  }                                                                                      \
  ::qw::Integer AddRef() override { return -1; }                                         \
  ::qw::Integer Release() override { return -1; }                                        \
                                                                                         \
protected:                                                                               \
  void* InterfaceOf(const ::qw::GUID& IID) override {                                    \
    if (void* Found = ::qw::detail::FindInterface<__VA_ARGS__>(this, IID)) return Found; \
    return Base::InterfaceOf(IID);                                                       \
  }                                                                                      \
                                                                                         \
private:

/// True while a component is being read from a form stream or has not finished loading.
inline bool IsLoadingOrReading(const TComponent* C) {
  return C->ComponentState().Contains(csLoading) || C->ComponentState().Contains(csReading);
}
inline bool IsDesigning(const TComponent* C) { return C->ComponentState().Contains(csDesigning); }

}  // namespace qw
