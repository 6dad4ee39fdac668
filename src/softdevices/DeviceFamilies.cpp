/*
 * Maps device families to names and vendors and back, and gives base behaviour for I/O standards
 * and device pins. The lookups rest on the numeric order of TDeviceFamily, which both the name
 * table and the vendor ranges follow. The abstract classes derive their answers from other methods
 * of the same object, so a descendant supplies the basic facts and inherits the combined ones.
 */
#include "softdevices/DeviceFamilies.h"

#include "base/SafeCall.h"
#include "base/Strings.h"
#include "softdevices/SoftDeviceProcs.h"
#include "runtime/Text.h"

namespace qw {

using namespace RT_SoftDevices;

namespace {
// Indexed by the enumerator's value, so a new family has to be inserted at the same position here
// as in TDeviceFamily; otherwise the names after it shift.
constexpr const char* cNames[cDeviceFamilyCount] = {
    "ProASICPlus",     "ProASIC3",    "ProASIC3E",    "IGLOO",          "IGLOOE",       "IGLOOnano",    "IGLOOPLUS",
    "Fusion",          "MAX3000A",    "MAX7000AE",    "MAX7000B",       "MAX7000S",     "MAX2",         "Cyclone",
    "Cyclone2",        "Cyclone3",    "Stratix",      "StratixGX",      "Stratix2",     "Stratix2GX",   "Stratix3",
    "ArriaGX",         "EC",          "ECP",          "ECP2",           "ECP2M",        "XP",           "XP2",
    "MachXO",          "SC",          "SCM",          "ispXPLD5000MX",  "ispMACH4000B", "ispMACH4000C", "ispMACH4000V",
    "ispMACH4000Z",    "XC9500",      "XC9500XL",     "XA9500XL",       "XC9500XV",     "CoolRunner2",  "XACoolRunner2",
    "CoolRunnerXPLA3", "Spartan2",    "Spartan2E",    "Spartan3",       "Spartan3E",    "XASpartan3E",  "Spartan3L",
    "Spartan3A",       "XASpartan3A", "Spartan3ADSP", "XASpartan3ADSP", "Spartan3AN",   "Spartan6",     "Virtex",
    "VirtexE",         "Virtex2",     "Virtex2P",     "Virtex4",        "Virtex5",      "Virtex6",      "XC17V00",
    "XC18V00",         "XCF",         "BLUESTREAK",   "PPC405",
};
}  // namespace

const char* DeviceFamilyName(TDeviceFamily Family) { return Family < cDeviceFamilyCount ? cNames[Family] : "Unknown"; }

const char* DeviceFamilyVendor(TDeviceFamily Family) {
  // Each test takes the families up to a vendor's last one, and the earlier tests have already
  // removed those below. This works only while each vendor's families stay together in the
  // enumeration; the last two vendors are matched by single values.
  if (Family <= eDeviceFamily_Fusion) return "Actel";
  if (Family <= eDeviceFamily_ArriaGX) return "Altera";
  if (Family <= eDeviceFamily_ispMACH4000Z) return "Lattice";
  if (Family <= eDeviceFamily_XCF) return "Xilinx";
  if (Family == eDeviceFamily_BlueStreak) return "Sharp";
  if (Family == eDeviceFamily_AMCC_PPC405) return "AMCC";
  return "";
}

TDeviceFamily GetDeviceFamilyFromName(std::string_view FamilyName) {
  // The inverse of DeviceFamilyName over the same table; a name not found gives the unknown
  // family.
  for (Integer I = 0; I < cDeviceFamilyCount; ++I)
    if (StringsEqual(FamilyName, cNames[I])) return TDeviceFamily(I);
  return eDeviceFamily_Unknown;
}

HRESULT TAbstractDeviceIOStandard::GetDisplayName(WideString* Result) {
  return SafeCall([&] {
    // The standard's number indexes the enumeration's texts, and a number outside them gives an
    // empty name instead of a read past the end.
    const Integer Standard = GetStandard();
    const auto& Texts = idl::Enum_TDeviceIOStandardType.Texts;
    *Result = Standard >= 0 && size_t(Standard) < Texts.size() ? Utf8ToWide(Texts[size_t(Standard)]) : WideString();
  });
}
HRESULT TAbstractDeviceIOStandard::GetParamName(WideString* Result) {
  return SafeCall([&] { *Result = Utf8ToWide(IOStandardParameterName(GetStandard())); });
}
HRESULT TAbstractDeviceIOStandard::GetSlewCount(Integer* Result) {
  // By default there are no slew or drive choices: both counts are 0 and the matching texts are
  // empty. A descendant that offers choices has to override each count together with its text
  // method.
  return SafeCall([&] { *Result = 0; });
}
HRESULT TAbstractDeviceIOStandard::GetSlewValue(Integer, WideString* Result) {
  return SafeCall([&] { Result->clear(); });
}
HRESULT TAbstractDeviceIOStandard::GetDriveCount(Integer* Result) {
  return SafeCall([&] { *Result = 0; });
}
HRESULT TAbstractDeviceIOStandard::GetDriveStrength(Integer, WideString* Result) {
  return SafeCall([&] { Result->clear(); });
}

HRESULT TAbstractDevicePin::GetUniqueDifferentialID(WideString* Result) {
  // Joins bank, differential ID and clock differential ID, so equal IDs in different banks stay
  // apart. Bank 3 with ID L5 and no clock ID gives "3|L5|".
  return SafeCall([&] {
    *Result = OleCheck(&IDevicePin::GetIOBank, this) + u"|" + OleCheck(&IDevicePin::GetDifferentialId, this) + u"|" +
              OleCheck(&IDevicePin::GetClkDifferentialId, this);
  });
}

HRESULT TAbstractDevicePin::GetIsPosPinOfDiffPair(Boolean* Result) {
  // Any one of the four kinds of pair is enough, and the tests stop at the first that holds. A pin
  // in no pair answers false both here and in GetIsNegPinOfDiffPair.
  return SafeCall([&] {
    *Result = OleCheck(&IDevicePin::GetIsDiffP_Pin, this) || OleCheck(&IDevicePin::GetIsHDiffP_Pin, this) ||
              OleCheck(&IDevicePin::GetIsDCIP_Pin, this) || OleCheck(&IDevicePin::GetIsClkDiffP_Pin, this);
  });
}

HRESULT TAbstractDevicePin::GetIsNegPinOfDiffPair(Boolean* Result) {
  return SafeCall([&] {
    *Result = OleCheck(&IDevicePin::GetIsDiffN_Pin, this) || OleCheck(&IDevicePin::GetIsHDiffN_Pin, this) ||
              OleCheck(&IDevicePin::GetIsDCIN_Pin, this) || OleCheck(&IDevicePin::GetIsClkDiffN_Pin, this);
  });
}

QW_CLASS_IMPL(TAbstractDeviceIOStandard, "Rt_DeviceFamilies")
QW_CLASS_IMPL(TAbstractDevicePin, "Rt_DeviceFamilies")

}  // namespace qw
