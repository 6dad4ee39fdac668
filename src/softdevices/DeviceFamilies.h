// The device families the vendor flows compare by name, with their vendors, and the two abstract
// bases through which device descriptions answer the host's pin and I/O-standard interfaces.
#pragma once

#include <string_view>

#include "softdevices/RT_SoftDevices.idl.h"
#include "runtime/Streams.h"

namespace qw {

enum TDeviceFamily : Byte {
  eDeviceFamily_ProAsicPlus,
  eDeviceFamily_ProAsic3,
  eDeviceFamily_ProAsic3E,
  eDeviceFamily_IGLOO,
  eDeviceFamily_IGLOOE,
  eDeviceFamily_IGLOOnano,
  eDeviceFamily_IGLOOPLUS,
  eDeviceFamily_Fusion,
  eDeviceFamily_Max3000A,
  eDeviceFamily_Max7000AE,
  eDeviceFamily_Max7000B,
  eDeviceFamily_Max7000S,
  eDeviceFamily_Max2,
  eDeviceFamily_Cyclone,
  eDeviceFamily_Cyclone2,
  eDeviceFamily_Cyclone3,
  eDeviceFamily_Stratix,
  eDeviceFamily_StratixGX,
  eDeviceFamily_Stratix2,
  eDeviceFamily_Stratix2GX,
  eDeviceFamily_Stratix3,
  eDeviceFamily_ArriaGX,
  eDeviceFamily_EC,
  eDeviceFamily_ECP,
  eDeviceFamily_ECP2,
  eDeviceFamily_ECP2M,
  eDeviceFamily_XP,
  eDeviceFamily_XP2,
  eDeviceFamily_MachXO,
  eDeviceFamily_SC,
  eDeviceFamily_SCM,
  eDeviceFamily_ispXPLD5000MX,
  eDeviceFamily_ispMACH4000B,
  eDeviceFamily_ispMACH4000C,
  eDeviceFamily_ispMACH4000V,
  eDeviceFamily_ispMACH4000Z,
  eDeviceFamily_XC9500,
  eDeviceFamily_XC9500XL,
  eDeviceFamily_XA9500XL,
  eDeviceFamily_XC9500XV,
  eDeviceFamily_CoolRunner2,
  eDeviceFamily_XACoolRunner2,
  eDeviceFamily_CoolRunnerXPLA3,
  eDeviceFamily_Spartan2,
  eDeviceFamily_Spartan2E,
  eDeviceFamily_Spartan3,
  eDeviceFamily_Spartan3E,
  eDeviceFamily_XASpartan3E,
  eDeviceFamily_Spartan3L,
  eDeviceFamily_Spartan3A,
  eDeviceFamily_XASpartan3A,
  eDeviceFamily_Spartan3ADSP,
  eDeviceFamily_XASpartan3ADSP,
  eDeviceFamily_Spartan3AN,
  eDeviceFamily_Spartan6,
  eDeviceFamily_Virtex,
  eDeviceFamily_VirtexE,
  eDeviceFamily_Virtex2,
  eDeviceFamily_Virtex2P,
  eDeviceFamily_Virtex4,
  eDeviceFamily_Virtex5,
  eDeviceFamily_Virtex6,
  eDeviceFamily_XC17V00,
  eDeviceFamily_XC18V00,
  eDeviceFamily_XCF,
  eDeviceFamily_BlueStreak,
  eDeviceFamily_AMCC_PPC405,
  /// What a name that is no family gives.
  eDeviceFamily_Unknown
};
inline constexpr Integer cDeviceFamilyCount = 67;

/// The name the flows compare ("Spartan3E", "PPC405"); "Unknown" for the unknown value.
const char* DeviceFamilyName(TDeviceFamily Family);
/// "Actel", "Altera", "Lattice", "Xilinx", "Sharp" or "AMCC"; empty for the unknown value.
const char* DeviceFamilyVendor(TDeviceFamily Family);
/// The family whose name equals FamilyName ignoring case; eDeviceFamily_Unknown when none does.
TDeviceFamily GetDeviceFamilyFromName(std::string_view FamilyName);

/// An I/O standard of a device: names from the standard's tables, no slews or drives unless a
/// description adds them.
class TAbstractDeviceIOStandard : public TNonRefCountedInterfacedObject, public RT_SoftDevices::IDeviceIOStandard {
  QW_CLASS(TAbstractDeviceIOStandard, TNonRefCountedInterfacedObject)
  QW_INTERFACES(TNonRefCountedInterfacedObject, RT_SoftDevices::IDeviceIOStandard)
public:
  HRESULT GetDisplayName(WideString* Result) override;
  HRESULT GetParamName(WideString* Result) override;
  HRESULT GetSlewCount(Integer* Result) override;
  HRESULT GetSlewValue(Integer Index, WideString* Result) override;
  HRESULT GetDriveCount(Integer* Result) override;
  HRESULT GetDriveStrength(Integer Index, WideString* Result) override;
  virtual RT_SoftDevices::TDeviceIOStandardType GetStandard() = 0;
};

/// A pin of a device: a description answers the queries; the differential pairing is worked out
/// from them.
class TAbstractDevicePin : public TNonRefCountedInterfacedObject, public RT_SoftDevices::IDevicePin {
  QW_CLASS(TAbstractDevicePin, TNonRefCountedInterfacedObject)
  QW_INTERFACES(TNonRefCountedInterfacedObject, RT_SoftDevices::IDevicePin)
public:
  /// Bank "|" differential id "|" clock differential id.
  HRESULT GetUniqueDifferentialID(WideString* Result) override;
  /// A positive (negative) pin of any of the four kinds of pairs, asked in turn.
  HRESULT GetIsPosPinOfDiffPair(Boolean* Result) override;
  HRESULT GetIsNegPinOfDiffPair(Boolean* Result) override;
};

}  // namespace qw
