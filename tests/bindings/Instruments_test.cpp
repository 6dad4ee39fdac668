/*
 * Checks the script bindings of the instrument controls on two levels. The first test counts the
 * entries in each unit's table without running a script. The others register the units in a
 * fixture, run script text and compare the string that comes back, where a leading ! means the
 * script ended with an error. Eval takes one expression, Run a function body, and RunProgram a
 * whole program whose function Test gives the answer. The last test looks in the interface
 * registry from C++.
 */
#include <gtest/gtest.h>

#include <string>

#include "HostFixture.h"
#include "bindings/Binding.h"
#include "bindings/HostUnits.h"
#include "instruments/InstrumentPanels.h"

namespace qw {

namespace {

using test::HostBindingTest;

// Each row gives its counts in the order of the fields below, so a binding added to or dropped
// from a unit has to change its row too. Record types, fields and variables have no column: the
// loop expects 0 of them in each unit.
TEST(InstrumentUnits, HaveTheirInterfacesRoutinesMembersClassesEventsConstantsAndProperties) {
  struct TCase {
    const bind::TUnit& Unit;
    size_t Interfaces, Routines, Members, Classes, Events, Constants, Properties;
  };
  const TCase Cases[] = {
      {InstrumentBaseControls_imp(), 0, 0, 8, 3, 0, 1, 0},
      {InstrumentButtons_imp(), 0, 0, 7, 4, 0, 8, 2},
      {InstrumentChecks_imp(), 0, 1, 2, 6, 0, 3, 0},
      {InstrumentClasses_imp(), 0, 0, 8, 9, 0, 0, 0},
      {InstrumentComms_imp(), 0, 0, 5, 2, 1, 7, 0},
      {InstrumentDigitPanels_imp(), 0, 0, 18, 10, 1, 4, 4},
      {InstrumentExtControls_imp(), 0, 0, 0, 6, 0, 0, 0},
      {InstrumentGauges_imp(), 0, 0, 4, 3, 0, 12, 0},
      {InstrumentGraphs_imp(), 0, 0, 11, 10, 2, 3, 1},
      {InstrumentLabels_imp(), 0, 0, 1, 4, 0, 0, 0},
      {InstrumentLists_imp(), 0, 0, 0, 2, 0, 0, 7},
      // The four interfaces' methods are members too.
      {InstrumentPanels_imp(), 4, 7, 4 + 3, 6, 0, 0, 15},
      {InstrumentProgress_imp(), 0, 0, 3, 3, 0, 6, 0},
      {InstrumentScrolls_imp(), 0, 0, 0, 2, 0, 0, 0},
      {InstrumentSliders_imp(), 0, 0, 12, 5, 0, 9, 0},
      {InstrumentTypes_imp(), 0, 0, 0, 0, 2, 65, 0},
  };
  for (const TCase& C : Cases) {
    // Names the unit in a failure message, since the checks below would show only two numbers.
    SCOPED_TRACE(C.Unit.Name);
    const bind::TTotals T = bind::CountEntries(C.Unit);
    EXPECT_EQ(T[size_t(bind::TKind::Interface)], C.Interfaces);
    EXPECT_EQ(T[size_t(bind::TKind::RecordType)], 0u);
    EXPECT_EQ(T[size_t(bind::TKind::Routine)], C.Routines);
    EXPECT_EQ(T[size_t(bind::TKind::Member)], C.Members);
    EXPECT_EQ(T[size_t(bind::TKind::Class)], C.Classes);
    EXPECT_EQ(T[size_t(bind::TKind::Event)], C.Events);
    EXPECT_EQ(T[size_t(bind::TKind::Constant)], C.Constants);
    EXPECT_EQ(T[size_t(bind::TKind::Field)], 0u);
    EXPECT_EQ(T[size_t(bind::TKind::Property)], C.Properties);
    EXPECT_EQ(T[size_t(bind::TKind::Variable)], 0u);
  }
}

class Instruments_Script : public HostBindingTest {
protected:
  void SetUp() override {
    HostBindingTest::SetUp();
    for (const bind::TUnit* U : {&Controls_2007(), &StdCtrls_2007(), &Graphics_2007(), &ExtCtrls_2007()})
      bind::RegisterUnit(*U);
    Initialize_Instruments_imp();
  }
};

// An enumeration value reads as its ordinal, and a set as a number with bit n on for the member of
// ordinal n. So 7 holds members 0, 1 and 2, 6 holds 1 and 2, 17 holds 0 and 4, and 1 holds member
// 0 alone. A VarType of 3 is a 32-bit integer, so the colour reaches the script as a number.
TEST_F(Instruments_Script, EnumerationValuesAndDefaultSetsReadTheirOrdinalsAndBits) {
  struct TCase {
    const char* Expression;
    const char* Expected;
  };
  const TCase Cases[] = {
      // The last value of a group and a group's first, from several units.
      {"Format('%d %d %d %d', [iksX80B, lcsWhite, dsRedLed, ipsGrayBlue])", "3 8 10 12"},
      {"Format('%d %d %d %d', [icsWhite, dibcLightedOn, iboNoise, isdRightOrBottom])", "14 3 2 1"},
      {"Format('%d %d %d %d', [ilsPurple, lcaRadioButton, csBlock, toEchoTransmit])", "7 2 2 0"},
      {"Format('%d %d %d', [gnoCenterInView, pboBlur, dpoLeadingZeros])", "1 4 2"},
      {"Format('%d %d %d %d', [cDefaultInstrBkgndOptions, cDefaultDigitsPanelOptions, cDefaultBarOptions, "
       "cDefaultTerminalOptions])",
       "7 6 17 1"},
      {"IntToHex(cDefaultTerminalTxColor, 6) + ' ' + IntToStr(cDefaultTerminalRxColor) + ' ' + "
       "IntToStr(VarType(cDefaultTerminalTxColor))",
       "008000 0 3"},
      {"IntToStr(Length(cDefaultGaugeNeedleOptions))", "32"},
      {"Format('%d %d %d', [cDefaultGraphGridSize, cDefaultGraphInterval, cDefaultGraphShift])", "12 500 2"},
  };
  for (const TCase& C : Cases) EXPECT_EQ(Eval(C.Expression), C.Expected) << C.Expression;
  // The gauges' default options are the set of goClockwise alone.
  EXPECT_EQ(Eval("BoolToStr(cDefaultGaugeOptions = 1 shl goClockwise, True)"), "True");
}

// In the gradient script the stops go in at 80, 20 and 80 again, yet Count is 2: a place holds one
// stop. In the order 20, 80 the search for 50 gives index 1, the first stop beyond it, and the
// search for 90 gives 2, which equals Count and so is no stop's index. Taking out 20 leaves one.
TEST_F(Instruments_Script, ControlsAreMadeByNameAndTheirMethodsReachTheControl) {
  EXPECT_EQ(Run("var G;\nbegin\n  G := TInstrumentGauge.Create(nil);\n  G.SetMax(50);\n  G.Position := 20;\n"
                "  Result := G.ClassName + ' ' + FloatToStr(G.Max);\n  G.Free;\nend"),
            "TInstrumentGauge 50");
  // The gradient keeps its stops in order and finds them by place.
  EXPECT_EQ(Run("var X;\nbegin\n  X := TXPGradient.Create(nil);\n  X.InsertColorStop(80, clRed);\n"
                "  X.InsertColorStop(20, clBlue);\n  X.InsertColorStop(80, clLime);\n"
                "  Result := Format('%d %d %d', [X.Count, X.FindColorStopIndex(50), X.FindColorStopIndex(90)]);\n"
                "  X.RemoveColorStop(20);\n  Result := Result + ' ' + IntToStr(X.Count);\nend"),
            "2 1 2 1");
  // The virtual constructor makes the class the script names.
  EXPECT_EQ(Run("var G, T;\nbegin\n  G := TInstrumentGauge.Create(nil);\n  T := TInstrumentTicksFloat.Create(G);\n"
                "  Result := T.ClassName;\nend"),
            "TInstrumentTicksFloat");
}

TEST_F(Instruments_Script, HelpersTakeOnlyAnOwnerOfTheirKindAndGoWithIt) {
  // Each constructor here gets nil or a control of the wrong kind. Only the first character is
  // compared, so the wording of the error may change.
  for (const char* Make :
       {"TGaugeNeedle.Create(TInstrumentLEDDigits.Create(nil))", "TGaugeNeedle.Create(nil)",
        "TGraphGrid.Create(TInstrumentGauge.Create(nil))", "TProgressBarMetrics.Create(TInstrumentGauge.Create(nil))",
        "TDigitsPanelMetrics.Create(nil)"})
    EXPECT_EQ(Eval(std::string(Make) + ".ClassName").substr(0, 1), "!") << Make;
  EXPECT_EQ(Eval("TLEDDigitsMetrics.Create(TInstrumentLEDDigits.Create(nil)).ClassName"), "TLEDDigitsMetrics");
  // The control keeps its helper: the script cannot free it, and it goes with the control, so a
  // script that kept it gets an error instead of a helper that reaches a freed control.
  const std::string Make = "var G, N;\nbegin\n  G := TInstrumentGauge.Create(nil);\n  N := TGaugeNeedle.Create(G);\n";
  // Make stops short of the closing end, so each use adds its own statements and the end.
  EXPECT_EQ(Run(Make + "  N.CenterSize := 5;\n  Result := IntToStr(N.CenterSize);\n  G.Free;\nend"), "5");
  EXPECT_EQ(Run(Make + "  N.Free;\nend").substr(0, 1), "!");
  EXPECT_EQ(Run(Make + "  G.Free;\n  N.CenterSize := 5;\nend").substr(0, 1), "!");
}

// Items is the default property, so S[1] and S.Items[1] mean the same signal. Indexes start at 0
// and follow the order of Add.
TEST_F(Instruments_Script, GraphSignalsAreIndexedThroughTheirDefaultProperty) {
  EXPECT_EQ(Run("var S, A, B;\nbegin\n  S := TGraphSignals.Create(nil);\n  A := S.Add;\n  B := S.Add;\n"
                "  Result := BoolToStr(S[1] = B, True) + ' ' + BoolToStr(S.Items[0] = A, True) + ' ' + "
                "IntToStr(S.Count);\nend"),
            "True True 2");
  // With one signal the only index is 0, so S[1] is just past the end.
  EXPECT_EQ(
      Run("var S;\nbegin\n  S := TGraphSignals.Create(nil);\n  S.Add;\n  Result := S[1].ClassName;\nend").substr(0, 1),
      "!");
}

TEST_F(Instruments_Script, LEDDigitsWidthFollowsHeightAndIsReadOnly) {
  const std::string Make =
      "var D, M;\nbegin\n  D := TInstrumentLEDDigits.Create(nil);\n  M := TLEDDigitsMetrics.Create(D);\n"
      "  M.Height := 13;\n";
  EXPECT_EQ(Run(Make + "  M.StartSpace := 4;\n  Result := IntToStr(M.Width) + ' ' + IntToStr(M.StartSpace);\nend"),
            "7 4");
  // The height goes from 13 to 20 here and the width follows from 7 to 10, so it comes from the
  // current height and is not kept from the first one. Both pairs fit half the height, with 6.5
  // taken up to 7.
  EXPECT_EQ(Run(Make + "  M.Height := 20;\n  Result := IntToStr(M.Width);\nend"), "10");
  EXPECT_EQ(Run(Make + "  M.Width := 3;\nend").substr(0, 1), "!");
}

// These scripts are whole programs because an event needs a declared procedure for @ to point at.
// In the first, mbRight arrives as its ordinal 1. In the second, the flag decides whether text is
// also sent: 'ab' with True goes both ways, 'c' with False only to the lines, and
// DoTransmitChar('d') only to the event, which gives abd and abc. In the third, the handler
// changes AText, a var parameter, and the new text comes back through S.
TEST_F(Instruments_Script, ProtectedStepsRunTheControlsEvents) {
  // DigitClick fires the panel's OnDigitClick with the digit and the button.
  EXPECT_EQ(
      RunProgram("var Seen;\n"
                 "procedure Clicked(Sender: TObject; ADigitIndex: Integer; AButton: TMouseButton);\n"
                 "begin\n  Seen := Sender.ClassName + ' ' + IntToStr(ADigitIndex) + ' ' + IntToStr(AButton);\n"
                 "end;\n"
                 "function Test;\nvar D;\nbegin\n  D := TInstrumentLEDDigits.Create(nil);\n"
                 "  D.OnDigitClick := @Clicked;\n  D.DigitClick(2, mbRight);\n  Result := Seen;\n  D.Free;\nend;\n"
                 "begin\nend."),
      "TInstrumentLEDDigits 2 1");
  // A transmitted character reaches OnTransmitChar and, echoed, the terminal's lines.
  EXPECT_EQ(RunProgram("var Sent;\n"
                       // An event's character reaches the handler as its code.
                       "procedure Transmit(Sender: TObject; AChar: Char);\nbegin\n  Sent := Sent + Chr(AChar);\nend;\n"
                       "function Test;\nvar T, L;\nbegin\n  Sent := '';\n  T := TInstrumentTerminal.Create(nil);\n"
                       "  T.OnTransmitChar := @Transmit;\n  T.PutString('ab', True);\n  T.PutChar('c', False);\n"
                       "  T.DoTransmitChar('d');\n  L := TStringList.Create;\n  T.GetLines(L);\n"
                       "  Result := Sent + ' ' + L[0];\n  L.Free;\n  T.Free;\nend;\n"
                       "begin\nend."),
            "abd abc");
  // The gauge's scale label goes through OnGetScaleLabel.
  EXPECT_EQ(RunProgram("procedure ScaleLabel(Sender: TObject; var AText: string; AValue: Double);\n"
                       "begin\n  AText := '<' + FloatToStr(AValue) + '>';\nend;\n"
                       "function Test;\nvar G, S;\nbegin\n  G := TInstrumentGauge.Create(nil);\n"
                       "  G.OnGetScaleLabel := @ScaleLabel;\n  S := '';\n  G.DoGetScaleLabel(5, S);\n  Result := S;\n"
                       "  G.Free;\nend;\n"
                       "begin\nend."),
            "<5>");
}

TEST_F(Instruments_Script, ListBoxItemsAreCheckedAndOutsideIndexesRefused) {
  const std::string Make =
      "var L;\nbegin\n  L := TInstrumentListBox.Create(nil);\n  L.Items.Add('a');\n  L.Items.Add('b');\n";
  EXPECT_EQ(Run(Make + "  L.Checked[1] := True;\n  L.ItemIndex := 1;\n"
                       "  Result := Format('%d %d %s %s', [L.Count, L.ItemIndex, BoolToStr(L.Checked[1], True), "
                       "BoolToStr(L.Checked[0], True)]);\n  L.Free;\nend"),
            "2 1 True False");
  // With two items the valid indexes are 0 and 1. The strays lie one past the end, below zero and
  // far past the end, and cover a write as well as reads.
  for (const char* Stray : {"L.Checked[2] := True", "Result := L.Selected[-1]", "Result := L.State[5]"})
    EXPECT_EQ(Run(Make + "  " + Stray + ";\nend").substr(0, 1), "!") << Stray;
}

// Style reads back as 9, the ordinal of ipsBlue, and BackgroundColor then agrees with what the
// routine gives for that style. In the second script the gauge stays on the same plate for both
// calls, and GetParentInstrumentPanel still answers nil, so a background panel does not count for
// it.
TEST_F(Instruments_Script, BackgroundPanelPropertiesAndStyleRoutines) {
  EXPECT_EQ(Run("var P;\nbegin\n  P := TInstrumentBackgroundPanel.Create(nil);\n  P.Title := 'Bench';\n"
                "  P.JtagID := 3;\n  P.Style := ipsBlue;\n"
                "  Result := Format('%s %d %d %s', [P.Title, P.JtagID, P.Style, "
                "BoolToStr(P.BackgroundColor = GetPanelBackgroundColor(ipsBlue), True)]);\n"
                "  Result := Result + ' ' + P.Label_Title.ClassName;\n  P.Free;\nend"),
            "Bench 3 9 True TInstrumentLabel");
  // A control on a plate finds it; one on no plate finds nil.
  EXPECT_EQ(Run("var P, G;\nbegin\n  P := TInstrumentBackgroundPanel.Create(nil);\n"
                "  G := TInstrumentGauge.Create(P);\n  G.Parent := P;\n"
                "  Result := BoolToStr(GetParentInstrumentBackgroundPanel(G, True) = P, True) + ' ' + "
                "BoolToStr(GetParentInstrumentPanel(G) = nil, True);\n  P.Free;\nend"),
            "True True");
}

TEST_F(Instruments_Script, PanelInterfacesAreRegisteredWithTheirOneMethod) {
  EXPECT_EQ(Eval("'x'"), "x");  // the registries run the units on first use
  const struct {
    const char* Name;
    GUID IID;
    const char* Method;
  } Cases[] = {
      {"IDependsOnDisplayStyle", IDependsOnDisplayStyle::IID, "UpdateFromDisplayStyle"},
      {"IDependsOnPanelStyle", IDependsOnPanelStyle::IID, "UpdateFromPanelStyle"},
      {"IMotionBlurredPaint", IMotionBlurredPaint::IID, "PaintOnPanel"},
      {"IStandardPaint", IStandardPaint::IID, "PaintOnPanel"},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    const TRegisteredIntfInfo* Info = FindRegisteredInterfaceByName(C.Name);
    // The checks below read through Info and TypeInfo, so a null has to stop the test here. ASSERT
    // leaves the whole test, and the interfaces later in the table then go unchecked.
    ASSERT_TRUE(Info && Info->TypeInfo);
    EXPECT_EQ(Info->TypeInfo->Guid, C.IID);
    // A size of 1 together with the name found below means that the interface has this method and
    // no other.
    ASSERT_EQ(Info->Methods.size(), 1u);
    EXPECT_TRUE(Info->Methods.contains(C.Method));
  }
}

}  // namespace

}  // namespace qw
