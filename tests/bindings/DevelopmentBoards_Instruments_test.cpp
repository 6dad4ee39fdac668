/*
 * Compares script-binding tables and script behaviour with fixed expectations. One plain test
 * counts the entries of each unit's table by kind, so an entry lost or added shows up as a changed
 * total. The other tests run through a fixture that initializes the units first, then evaluate an
 * expression or a whole script and compare the text it returns. A script that fails returns text
 * starting with "!", which is how a refused access is detected.
 */
#include <gtest/gtest.h>

#include <string>

#include "HostFixture.h"
#include "bindings/DeclaredBinding.h"
#include "bindings/HostUnits.h"

namespace qw {

namespace {

using test::HostBindingTest;

size_t Count(const bind::TUnit& Unit, bind::TKind Kind) { return bind::CountEntries(Unit)[size_t(Kind)]; }

// The size_t columns follow the order of the fields in TCase, so two numbers swapped in a row
// still compile and show up only as a wrong count.
TEST(BoardAndInstrumentUnits, HaveTheirRoutinesMembersClassesAndConstants) {
  struct TCase {
    const bind::TUnit& Unit;
    size_t Records, Routines, Members, Classes, Events, Constants, Properties;
  };
  const TCase Cases[] = {
      {Rt_TesselPlinth_imp(), 0, 1, 0, 0, 0, 25, 0},
      {Rt_FlashWriterScripting_imp(), 0, 2, 0, 0, 0, 0, 0},
      {RT_BaseDIO_imp(), 0, 0, 7, 1, 1, 0, 5},
      {RT_CustomInstrument_imp(), 0, 1, 14, 5, 0, 2, 0},
      // Four class properties and the nine fields of the two visual-data records.
      {RT_Digital_IO_imp(), 2, 3, 10, 4, 2, 15, 4 + 9},
      {RT_MemoryInstrument_imp(), 0, 5, 0, 0, 0, 7, 0},
  };
  for (const TCase& C : Cases) {
    // The expectations below are shared by all rows, so the trace is what tells which unit a
    // failure belongs to.
    SCOPED_TRACE(C.Unit.Name);
    EXPECT_EQ(Count(C.Unit, bind::TKind::RecordType), C.Records);
    EXPECT_EQ(Count(C.Unit, bind::TKind::Routine), C.Routines);
    EXPECT_EQ(Count(C.Unit, bind::TKind::Member), C.Members);
    EXPECT_EQ(Count(C.Unit, bind::TKind::Class), C.Classes);
    EXPECT_EQ(Count(C.Unit, bind::TKind::Event), C.Events);
    EXPECT_EQ(Count(C.Unit, bind::TKind::Constant), C.Constants);
    EXPECT_EQ(Count(C.Unit, bind::TKind::Property), C.Properties);
  }
  // Four signal and two memory interfaces, their 30 and 9 methods, the signal's three and the
  // manager's two properties.
  const bind::TDeclaredTotals Interfaces = bind::CountDeclared(RT_Digital_IO_Declared());
  EXPECT_EQ(Interfaces.Interfaces, 6u);
  EXPECT_EQ(Interfaces.Methods, 39u);
  EXPECT_EQ(Interfaces.Properties, 5u);
}

class BoardAndInstrument_Script : public HostBindingTest {
protected:
  // The base set-up runs first, and the units are initialized before a script uses their names.
  void SetUp() override {
    HostBindingTest::SetUp();
    Initialize_Rt_TesselDevices_imp();
    Initialize_Rt_TesselPlinth_imp();
    Initialize_Rt_FlashWriterScripting_imp();
    Initialize_RT_Digital_IO_imp();
  }
};

// A constant reaches the script as a typed value, so its width is tested along with its number: "7
// 19" is the value 7 held in unsigned 32 bits, and "0248 18" is hexadecimal 248 held in a word.
TEST_F(BoardAndInstrument_Script, ConstantsKeepTheirValuesAndWidths) {
  struct TCase {
    const char* Expression;
    const char* Expected;
  };
  // VarType: 17 byte, 18 word, 19 unsigned 32 bits, 256 string.
  const TCase Cases[] = {
      {"IntToStr(ePlinthSeries9T_Update) + ' ' + IntToStr(VarType(ePlinthSeries9T_Update))", "7 19"},
      {"IntToHex(cPlinthSeries9Kinds_Normal, 4) + ' ' + IntToStr(VarType(cPlinthSeries9Kinds_Normal))", "0248 18"},
      {"IntToHex(cPlinthModelWKinds, 4) + ' ' + IntToStr(eManufactureMode)", "1000 2"},
      {"IntToStr(cDefaultPollingInterval) + ' ' + IntToStr(VarType(cDefaultPollingInterval))", "250 17"},
      {"IntToStr(oskKnob) + ' ' + IntToStr(sleSetOnUserChange) + ' ' + IntToStr(cLengthInfinite)", "4 1 0"},
      {"BoolToStr(cMemoryInstrumentDeviceName = cMemoryInstrumentFamilyName, True) + ' ' + "
       "cWishboneProbeInstrumentFamilyName",
       "True WB_PROBE"},
  };
  for (const TCase& C : Cases) EXPECT_EQ(Eval(C.Expression), C.Expected) << C.Expression;
}

// A code that is not recognised gives a kind instead of an error: $12345 yields 2, while $1F473
// yields 6.
TEST_F(BoardAndInstrument_Script, AnUnknownControllerCodeIsTheOlderBoard) {
  EXPECT_EQ(Eval("IntToStr(GetPlinthKindFromIdCode($12345))"), "2");
  EXPECT_EQ(Eval("IntToStr(GetPlinthKindFromIdCode($1F473))"), "6");
}

TEST_F(BoardAndInstrument_Script, VisualDataFieldsShareTheStyleByte) {
  // Only NumRadix is written, yet the three style fields read back 3 because they share its byte.
  // SegRadix is stored apart and stays 0.
  EXPECT_EQ(Run("var D;\nbegin\n  D := TInputSignalVisualData;\n  D.NumRadix := 3;\n"
                "  Result := Format('%d %d %d %d', [D.LEDStyle, D.SegStyle, D.BarStyle, D.SegRadix]);\nend"),
            "3 3 3 0");
  // Each record has its own storage: writing 2 through A leaves B at 0.
  EXPECT_EQ(Run("var A, B;\nbegin\n  A := TOutputSignalVisualData;\n  B := TOutputSignalVisualData;\n"
                "  A.SegRadix := 2;\n  Result := Format('%d %d', [A.SegRadix, B.SegRadix]);\nend"),
            "2 0");
}

TEST_F(BoardAndInstrument_Script, InternalValueBypassesTheSignalsAccessors) {
  // The clone is taken while the signal holds 12, so setting S to 5 afterwards leaves the clone at
  // 12 and the two no longer compare equal. The width of 4 is copied too.
  EXPECT_EQ(Run("var S, C;\nbegin\n  S := TBaseDIOSignal.Create('BUS', 4, 9, False);\n"
                "  S.InternalValue := 12;\n  C := S.Clone;\n  S.Value := 5;\n"
                "  Result := Format('%d %d %d %s', [S.InternalValue, C.Value, C.Width, "
                "BoolToStr(C.Equals(S), True)]);\nend"),
            "5 12 4 False");
  // The constructor makes the class the script names.
  EXPECT_EQ(Eval("TCustomInstrumentSignal.Create('A', 1, 0, True).ClassName"), "TCustomInstrumentSignal");
}

TEST_F(BoardAndInstrument_Script, ALinkWithoutAManagerLeavesItsList) {
  // Assigning Manager also enters the link in the manager's list, and assigning nil takes it out,
  // so the count goes from 1 to 0 before either object is freed.
  EXPECT_EQ(Run("var M, L;\nbegin\n  M := TSignalLinkManager.Create(nil);\n"
                "  L := TOutputIOSignalLink.Create(nil);\n  L.Manager := M;\n"
                "  Result := IntToStr(M.SignalLinkCount) + ' ' + BoolToStr(M.SignalLinks(0) = L, True);\n"
                "  L.Manager := nil;\n  Result := Result + ' ' + IntToStr(M.SignalLinkCount) + ' ' + "
                "BoolToStr(L.IsInput, True);\n  L.Free;\n  M.Free;\nend"),
            "1 True 0 False");
}

TEST_F(BoardAndInstrument_Script, ByteArraysHoldWhatIsWrittenAndRefuseStrayPointers) {
  // Index 3 is the last of four bytes; element 0 was not written and reads 0.
  EXPECT_EQ(Run("var B;\nbegin\n  B := AllocateByteArray(4);\n  SetByteArrayElement(B, 3, 200);\n"
                "  Result := IntToStr(GetByteArrayElement(B, 3)) + ' ' + IntToStr(GetByteArrayElement(B, 0));\n"
                "  FreeByteArray(B);\nend"),
            "200 0");
  // Index 2 is one past the end of a two-byte array, so the read raises. The finally part still
  // frees the array, and only the leading "!" is compared, which leaves the wording of the message
  // open.
  EXPECT_EQ(Run("var B;\nbegin\n  B := AllocateByteArray(2);\n"
                "  try\n    Result := IntToStr(GetByteArrayElement(B, 2));\n  finally\n    FreeByteArray(B);\n  end;\nend")
                .substr(0, 1),
            "!");
}

}  // namespace

}  // namespace qw
