// The signals of a digital I/O soft core: the base class with its parameter-string form, the
// escaping of signal names, bus ranges, and digit and bit-field arithmetic on signal values.
#pragma once

#include "base/Com.h"
#include "base/Types.h"
#include "design/RT_Sch.idl.h"
#include "softdevices/RT_SoftDevices_Workbench.idl.h"
#include "host-contract/RT_Workspace.idl.h"

namespace qw {

using TSignalValueType = Cardinal;

/// A named input or output of a core, a bus of Width bits. A set of signals is kept in one
/// parameter string with the entries <Direction><Index>Name, ...Width and ...InitValue.
class TBaseDIOSignal : public TInterfacedObject {
  QW_CLASS(TBaseDIOSignal, TInterfacedObject)
public:
  TBaseDIOSignal(std::string_view AName, Integer AWidth, TSignalValueType AInitValue, Boolean AIsInput);

  virtual HRESULT GetValue(TSignalValueType* Result);
  virtual HRESULT SetValue(TSignalValueType AValue);
  /// A signal of this one's class made with the given fields; descendants answer their own class.
  virtual TBaseDIOSignal* CreateSignal(std::string_view AName, Integer AWidth, TSignalValueType AInitValue,
                                       Boolean AIsInput) const;
  /// A new signal of this one's class, with its name, width, value and direction.
  virtual TBaseDIOSignal* Clone() const;
  /// Name (with letter case), width, value and direction all equal.
  virtual bool Equals(TBaseDIOSignal* AnotherSignal);
  /// Sets this signal's three entries in AParamString, replacing or appending each.
  virtual void ExportTo_ParamString(Integer AIndex, AnsiString& AParamString);
  /// Reads the entries of this signal's own direction; an absent entry, or a width or value that
  /// is not a number, leaves its field as it is.
  virtual void ImportFrom_ParamString(Integer AIndex, std::string_view AParamString);

  HRESULT GetName(WideString* Result);
  HRESULT GetWidth(Integer* Result);
  /// "Input" or "Output".
  AnsiString GetDirectionName() const;

  const AnsiString& Name() const { return FName; }
  Integer Width() const { return FWidth; }
  Boolean IsInput() const { return FIsInput; }
  /// The value field itself, past the virtual operations.
  TSignalValueType InternalValue() const { return FValue; }
  void SetInternalValue(TSignalValueType AValue) { FValue = AValue; }

private:
  AnsiString FName;
  Integer FWidth;
  TSignalValueType FValue;
  Boolean FIsInput;
};

/// "[", "]", "=" and "|" as "{1}" to "{4}", and back.
AnsiString EncodeSignalName(std::string_view S);
AnsiString DecodeSignalName(std::string_view S);
/// 'DATA[7..0]' gives DATA, 7 and 0; 'LED[3]' gives LED, 3 and 3; false without a well-formed
/// range (Name is then the text before "[", the indices as far as they were read).
bool ParseSignalRange(std::string_view Text, AnsiString& Name, Integer& FirstIndex, Integer& SecondIndex);
/// Digit number Index (0 the least significant) of Value in base Base.
Cardinal GetDigitOfValue(Cardinal Value, Cardinal Base, Integer Index);
/// Value with that digit replaced by Digit, which enters at its place value unchecked.
Cardinal SetDigitOfValue(Cardinal Value, Cardinal Base, Integer Index, Cardinal Digit);
/// HighBit - LowBit + 1 low bits (0 when HighBit < LowBit), shifted up by LowBit when Shifted.
Cardinal BitMask(Integer HighBit, Integer LowBit, bool Shifted);
/// Bits LowBit..HighBit of Value, moved down to bit 0.
Cardinal ExtractBits(Cardinal Value, Integer HighBit, Integer LowBit);
/// A core's bracketed configuration ('Input0Name[A]{}Input0Width[8]') as a parameter string.
AnsiString DecodeConfigurationParameters(std::string_view S);

/// The workspace's first project that owns a project of AProject's full path (ignoring case); nil
/// when none does or there is no workspace.
ComPtr<RT_Workspace::IProject> GetOwningProject(RT_Workspace::IProject* AProject);
/// The FPGA project that owns the focused script project; nil in every other case.
ComPtr<RT_Workspace::IProject> GetFPGAProjectOfFocusedScriptProject();

/// The first component (first level of the container, schematic or bus-system kind) whose
/// designator is ADesignator ignoring case and that is not masked from compilation; the search
/// ends at the first object that is no schematic component.
ComPtr<RT_Sch::ISch_Component> FindSchComponentByDesignator(RT_Sch::ISch_BasicContainer* AContainer,
                                                            std::string_view ADesignator);
/// A core's configuration as a parameter string: from its own parameters when they hold
/// "ConfigurationParameters", else from that parameter of its component on its schematic sheet
/// (the sheet is opened and compiled, unshown, when it has to be). Empty when nothing holds it.
void GetConfigurationParameters(RT_SoftDevices::ITesselCore* ACore, AnsiString& AResult);

}  // namespace qw
