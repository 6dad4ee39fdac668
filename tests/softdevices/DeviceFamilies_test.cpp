/*
 * Checks the lookup between family names, family values and vendors, then the answers that the
 * abstract pin and I/O standard classes work out from a few overridden methods. The first test
 * goes round the name table in both directions and adds hand-picked names. The second drives a pin
 * and a standard through their interfaces, where OleCheck hands back the out parameter as a value.
 * The pin's public fields decide its replies, and its counter shows how many questions the base
 * class asked before it settled on an answer.
 */
#include "softdevices/DeviceFamilies.h"

#include <gtest/gtest.h>

#include "base/SafeCall.h"
#include "base/Strings.h"

namespace qw {

using namespace RT_SoftDevices;

namespace {

TEST(DeviceFamilies, NamesAnswerTheirFamilyAndOthersUnknown) {
  // Family values must run without gaps from 0 to cDeviceFamilyCount - 1, and no two names may
  // differ in case alone: the lookup would give one family for both and the other would fail here.
  for (Integer I = 0; I < cDeviceFamilyCount; ++I) {
    const TDeviceFamily F = TDeviceFamily(I);
    EXPECT_EQ(GetDeviceFamilyFromName(DeviceFamilyName(F)), F);
    EXPECT_EQ(GetDeviceFamilyFromName(LowerCase(DeviceFamilyName(F))), F);
  }
  // Lookup ignores case but wants the whole name: "spartan3e" is found, while "Spartan", a mere
  // beginning of it, is unknown. "AMCC_PPC405" is the enumerator's spelling and not the family's
  // name, which is "PPC405".
  const struct {
    const char* Name;
    TDeviceFamily Family;
    const char* Vendor;
  } Cases[] = {
      {"spartan3e", eDeviceFamily_Spartan3E, "Xilinx"},
      {"PPC405", eDeviceFamily_AMCC_PPC405, "AMCC"},
      {"ProASICPlus", eDeviceFamily_ProAsicPlus, "Actel"},
      {"Fusion", eDeviceFamily_Fusion, "Actel"},
      {"MAX3000A", eDeviceFamily_Max3000A, "Altera"},
      {"ArriaGX", eDeviceFamily_ArriaGX, "Altera"},
      {"EC", eDeviceFamily_EC, "Lattice"},
      {"ispMACH4000Z", eDeviceFamily_ispMACH4000Z, "Lattice"},
      {"XC9500", eDeviceFamily_XC9500, "Xilinx"},
      {"XCF", eDeviceFamily_XCF, "Xilinx"},
      {"BlueStreak", eDeviceFamily_BlueStreak, "Sharp"},
      {"AMCC_PPC405", eDeviceFamily_Unknown, ""},
      {"", eDeviceFamily_Unknown, ""},
      {"Spartan", eDeviceFamily_Unknown, ""},
  };
  for (const auto& C : Cases) {
    EXPECT_EQ(GetDeviceFamilyFromName(C.Name), C.Family) << C.Name;
    // The vendor is asked for the expected family, not for the looked-up one, so a wrong name
    // lookup does not also show as a wrong vendor.
    EXPECT_STREQ(DeviceFamilyVendor(C.Family), C.Vendor) << C.Name;
  }
  // Pins the numeric value, so a family inserted or moved ahead of this one is noticed.
  EXPECT_EQ(Integer(eDeviceFamily_AMCC_PPC405), 66);
  EXPECT_STREQ(DeviceFamilyName(eDeviceFamily_Unknown), "Unknown");
}

// A pin whose answers a test sets; it counts the pair questions asked.
class TTestPin : public TAbstractDevicePin {
public:
  // Bank 2 and pair id 5 make up the "2|5|" expected below; nothing follows the second bar while
  // ClkDiff is unset.
  WideString Bank = u"2", Diff = u"5", ClkDiff;
  bool DiffP = false, HDiffP = false, DCIP = false, ClkDiffP = false, DiffN = false;
  int Asked = 0;
  HRESULT GetPinNumber(WideString* R) override {
    return SafeCall([&] { *R = u"A1"; });
  }
  HRESULT GetIOBank(WideString* R) override {
    return SafeCall([&] { *R = Bank; });
  }
  HRESULT GetIsIOPin(Boolean* R) override { return Flag(R, true); }
  HRESULT GetIsCLKPin(Boolean* R) override { return Flag(R, false); }
  HRESULT GetIsVREFPin(Boolean* R) override { return Flag(R, false); }
  HRESULT GetIsSpecialPin(Boolean* R) override { return Flag(R, false); }
  HRESULT GetIOStandardCount(Integer* R) override {
    return SafeCall([&] { *R = 0; });
  }
  HRESULT GetIOStandard(Integer, IDeviceIOStandard** R) override {
    return SafeCall([&] { *R = nullptr; });
  }
  HRESULT GetIsInputOnlyPin(Boolean* R) override { return Flag(R, false); }
  // Questions about one side of a pair go through Asking and are counted; the plain properties use
  // Flag and leave the count alone.
  HRESULT GetIsDCIP_Pin(Boolean* R) override { return Asking(R, DCIP); }
  HRESULT GetIsDCIN_Pin(Boolean* R) override { return Asking(R, false); }
  HRESULT GetIsDiffP_Pin(Boolean* R) override { return Asking(R, DiffP); }
  HRESULT GetIsDiffN_Pin(Boolean* R) override { return Asking(R, DiffN); }
  HRESULT GetIsHDiffP_Pin(Boolean* R) override { return Asking(R, HDiffP); }
  HRESULT GetIsHDiffN_Pin(Boolean* R) override { return Asking(R, false); }
  HRESULT GetIsTransmitDiffPin(Boolean* R) override { return Flag(R, false); }
  HRESULT GetIsReceiveDiffPin(Boolean* R) override { return Flag(R, false); }
  HRESULT GetIsClkDiffP_Pin(Boolean* R) override { return Asking(R, ClkDiffP); }
  HRESULT GetIsClkDiffN_Pin(Boolean* R) override { return Asking(R, false); }
  HRESULT GetIsDLLPin(Boolean* R) override { return Flag(R, false); }
  HRESULT GetDifferentialId(WideString* R) override {
    return SafeCall([&] { *R = Diff; });
  }
  HRESULT GetClkDifferentialId(WideString* R) override {
    return SafeCall([&] { *R = ClkDiff; });
  }

private:
  static HRESULT Flag(Boolean* R, bool V) {
    return SafeCall([&] { *R = V; });
  }
  // Counts the question whatever the reply, so a "no" on the way to a "yes" is included.
  HRESULT Asking(Boolean* R, bool V) {
    ++Asked;
    return Flag(R, V);
  }
};

class TTestStandard : public TAbstractDeviceIOStandard {
public:
  // The single fact this class supplies; the display name, parameter name and slew count checked
  // below are derived from it by the base class.
  TDeviceIOStandardType GetStandard() override { return eLVCMOS33; }
};

TEST(DeviceFamilies, PinsAndStandards) {
  TTestPin Pin;
  IDevicePin* Intf = &Pin;
  EXPECT_EQ(OleCheck(&IDevicePin::GetUniqueDifferentialID, Intf), u"2|5|");
  // The counts fix the order of the questions and that asking stops at the first yes: DiffP ends
  // it after 1, DCIP after 3, ClkDiffP after 4, and a pin with no flag set costs all 4.
  const struct {
    bool DiffP, HDiffP, DCIP, ClkDiffP;
    bool Pos;
    int Asked;
  } Cases[] = {
      {false, false, false, false, false, 4},
      {true, false, false, false, true, 1},
      {false, false, true, false, true, 3},
      {false, false, false, true, true, 4},
  };
  for (const auto& C : Cases) {
    Pin.DiffP = C.DiffP, Pin.HDiffP = C.HDiffP, Pin.DCIP = C.DCIP, Pin.ClkDiffP = C.ClkDiffP;
    // The counter runs on across calls, so it must start from 0 for each row.
    Pin.Asked = 0;
    EXPECT_EQ(OleCheck(&IDevicePin::GetIsPosPinOfDiffPair, Intf), C.Pos);
    EXPECT_EQ(Pin.Asked, C.Asked);
  }
  // ClkDiffP is still true from the last row, so the negative answer does not depend on the
  // positive flags being clear.
  Pin.DiffN = true;
  EXPECT_TRUE(OleCheck(&IDevicePin::GetIsNegPinOfDiffPair, Intf));

  TTestStandard Standard;
  IDeviceIOStandard* S = &Standard;
  EXPECT_EQ(OleCheck(&IDeviceIOStandard::GetDisplayName, S), u"LVCMOS 3.3V");
  EXPECT_EQ(OleCheck(&IDeviceIOStandard::GetParamName, S), u"LVCMOS33");
  EXPECT_EQ(OleCheck(&IDeviceIOStandard::GetSlewCount, S), 0);
  EXPECT_EQ(OleCheck(&IDeviceIOStandard::GetDriveStrength, S, 0), u"");
}

}  // namespace
}  // namespace qw
