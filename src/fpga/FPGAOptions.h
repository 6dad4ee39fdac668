// The option set of one vendor-tool stage: typed options read from an XML option file, filtered by
// device and tool version, stored per project, and turned into the tool's command-line parameters
// and its command file. Values are kept whole, whatever their length.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "base/Exceptions.h"

namespace qw {

namespace RT_Workspace {
struct IProject;
}

class TFPGAOptionsFrame;

enum TFPGAOptionKind : Byte {
  eFPGAOption_String,
  eFPGAOption_Integer,
  eFPGAOption_Boolean,
  eFPGAOption_Enum,
  eFPGAOption_Real
};

/// One script or command entry of an option: the text that the value Id selects.
struct TFPGAScript {
  bool IsDefault = false;
  AnsiString Id;
  AnsiString Text;
};

class TFPGAOption_Abstract : public TObject {
  QW_CLASS(TFPGAOption_Abstract, TObject)
public:
  TFPGAOption_Abstract(TFPGAOptionKind AKind, std::string_view ASection, std::string_view AId, std::string_view AFlag,
                       std::string_view ADefault);

  std::vector<AnsiString> FDeviceFamilies;
  std::vector<AnsiString> FDeviceBaseNames;
  std::vector<AnsiString> FDevicePackages;
  std::vector<AnsiString> FDeviceSpeedGrades;
  std::vector<AnsiString> FToolVersions;
  AnsiString FDefaultValue;
  AnsiString FSection;
  AnsiString FId;
  AnsiString FFlag;
  TFPGAOptionKind FKind;
  AnsiString FEditValue;
  AnsiString FValue;
  AnsiString FTooltip;
  bool FExplicit = false;
  bool FStored = false;
  bool FAdvanced = false;
  bool FEnabled = true;
  /// The editor row that shows the option (not owned).
  TObject* FEditorRow = nullptr;
  std::vector<AnsiString> FConditions;
  std::vector<TFPGAScript> FScripts;
  std::vector<TFPGAScript> FCommands;

  /// Whether the device's family, base name, package and speed grade pass the filters; true
  /// without a device manager or when it does not know the device.
  virtual bool AppliesToDevice(std::string_view DeviceName);
  virtual bool AppliesToToolVersion(std::string_view Version);
  /// A new option of the same kind made of section, id, flag and the current value as default.
  virtual std::unique_ptr<TFPGAOption_Abstract> Clone() const = 0;
  virtual void AssignTo(TFPGAOption_Abstract& Dest) const;
  virtual bool IsValidValue(std::string_view) const { return true; }
  virtual AnsiString GetParameterText() const { return FId + "=" + FValue; }
  virtual AnsiString GetMinValue() const { return {}; }
  virtual AnsiString GetMaxValue() const { return {}; }
  virtual AnsiString GetValuesText() const { return {}; }
  virtual AnsiString GetValueText() const { return FValue; }
  virtual AnsiString GetScriptText() const { return SelectEntry(FScripts); }
  virtual AnsiString GetCommandText() const { return SelectEntry(FCommands); }
  virtual AnsiString GetDefaultValue() const { return FDefaultValue; }

  bool HasDefaultEntry() const;

protected:
  AnsiString SelectEntry(const std::vector<TFPGAScript>& Entries) const;
};

class TFPGAOption_String : public TFPGAOption_Abstract {
  QW_CLASS(TFPGAOption_String, TFPGAOption_Abstract)
public:
  TFPGAOption_String(std::string_view ASection, std::string_view AId, std::string_view AFlag, std::string_view ADefault,
                     TFPGAOptionKind AKind = eFPGAOption_String)
      : TFPGAOption_Abstract(AKind, ASection, AId, AFlag, ADefault) {}
  std::unique_ptr<TFPGAOption_Abstract> Clone() const override;
};

class TFPGAOption_Enum : public TFPGAOption_String {
  QW_CLASS(TFPGAOption_Enum, TFPGAOption_String)
public:
  TFPGAOption_Enum(std::string_view ASection, std::string_view AId, std::string_view AFlag, std::string_view ADefault)
      : TFPGAOption_String(ASection, AId, AFlag, ADefault, eFPGAOption_Enum) {}
  std::vector<AnsiString> FValues;
  std::unique_ptr<TFPGAOption_Abstract> Clone() const override;
  void AssignTo(TFPGAOption_Abstract& Dest) const override;
  bool IsValidValue(std::string_view Text) const override;
  AnsiString GetValuesText() const override;
};

class TFPGAOption_AbstractNumber : public TFPGAOption_Abstract {
  QW_CLASS(TFPGAOption_AbstractNumber, TFPGAOption_Abstract)
public:
  using TFPGAOption_Abstract::TFPGAOption_Abstract;
  AnsiString FMinValue = "0";
  AnsiString FMaxValue = "0";
  void AssignTo(TFPGAOption_Abstract& Dest) const override;
  AnsiString GetMinValue() const override { return FMinValue; }
  AnsiString GetMaxValue() const override { return FMaxValue; }
};

class TFPGAOption_Integer : public TFPGAOption_AbstractNumber {
  QW_CLASS(TFPGAOption_Integer, TFPGAOption_AbstractNumber)
public:
  TFPGAOption_Integer(std::string_view ASection, std::string_view AId, std::string_view AFlag,
                      std::string_view ADefault)
      : TFPGAOption_AbstractNumber(eFPGAOption_Integer, ASection, AId, AFlag, ADefault) {}
  std::unique_ptr<TFPGAOption_Abstract> Clone() const override;
  bool IsValidValue(std::string_view Text) const override;
};

class TFPGAOption_Real : public TFPGAOption_AbstractNumber {
  QW_CLASS(TFPGAOption_Real, TFPGAOption_AbstractNumber)
public:
  TFPGAOption_Real(std::string_view ASection, std::string_view AId, std::string_view AFlag, std::string_view ADefault)
      : TFPGAOption_AbstractNumber(eFPGAOption_Real, ASection, AId, AFlag, ADefault) {}
  std::unique_ptr<TFPGAOption_Abstract> Clone() const override;
  bool IsValidValue(std::string_view Text) const override;
};

class TFPGAOption_Boolean : public TFPGAOption_Abstract {
  QW_CLASS(TFPGAOption_Boolean, TFPGAOption_Abstract)
public:
  TFPGAOption_Boolean(std::string_view ASection, std::string_view AId, std::string_view AFlag,
                      std::string_view ADefault)
      : TFPGAOption_Abstract(eFPGAOption_Boolean, ASection, AId, AFlag, ADefault) {}
  std::vector<AnsiString> FValues;
  std::unique_ptr<TFPGAOption_Abstract> Clone() const override;
  void AssignTo(TFPGAOption_Abstract& Dest) const override;
  bool IsValidValue(std::string_view Text) const override;
  AnsiString GetValuesText() const override;
  /// With two texts listed, the second stands for "True" and the first for anything else.
  AnsiString GetValueText() const override;
};

/// An option set.
class TFPGAOptions : public TObject {
  QW_CLASS(TFPGAOptions, TObject)
public:
  TFPGAOptions();
  ~TFPGAOptions() override;

  AnsiString FScriptHead, FScriptTail, FCommandHead, FCommandTail, FComment, FCommandFileName;
  bool FAdvancedOptionsEnabled = false;

  /// Every option whose id is named takes the parameter's trimmed value, whole.
  virtual void LoadFromParameterString(std::string_view S);
  /// "|id=value" for every option, in order.
  virtual AnsiString SaveToParameterString() const;
  virtual TFPGAOption_Abstract* Add(std::unique_ptr<TFPGAOption_Abstract> Option);
  virtual void SaveToProject(RT_Workspace::IProject* Project, std::string_view Key);
  virtual void LoadFromProject(RT_Workspace::IProject* Project, std::string_view Key);
  virtual TFPGAOption_Abstract* AddBoolean(std::string_view Section, std::string_view Id, std::string_view Flag,
                                           std::string_view Default, std::string_view Values);
  virtual TFPGAOption_Abstract* AddString(std::string_view Section, std::string_view Id, std::string_view Flag,
                                          std::string_view Default);
  virtual TFPGAOption_Abstract* AddEnum(std::string_view Section, std::string_view Id, std::string_view Flag,
                                        std::string_view Default, std::string_view Values);
  virtual TFPGAOption_Abstract* AddInteger(std::string_view Section, std::string_view Id, std::string_view Flag,
                                           std::string_view Default, std::string_view Min, std::string_view Max);
  virtual TFPGAOption_Abstract* AddReal(std::string_view Section, std::string_view Id, std::string_view Flag,
                                        std::string_view Default, std::string_view Min, std::string_view Max);

  Integer Count() const { return Integer(FOptions.size()); }
  TFPGAOption_Abstract* Items(Integer Index) const { return FOptions.at(size_t(Index)).get(); }
  /// The first option of that id (case ignored), or nil.
  TFPGAOption_Abstract* FindOption(std::string_view Id) const;
  void Clear();
  /// Reads an option file; a missing file changes nothing, a malformed one raises EXMLError.
  void LoadFromXMLFile(std::string_view FileName);
  /// Appends the command-file lines for the device; true when Lines then holds any.
  bool BuildCommands(std::vector<AnsiString>& Lines, std::string_view DeviceName);
  /// Replaces Lines by the command-line lines for the device; true when there are any.
  bool BuildParameters(std::vector<AnsiString>& Lines, std::string_view DeviceName);

private:
  std::vector<std::unique_ptr<TFPGAOption_Abstract>> FOptions;

  bool Build(std::vector<AnsiString>& Lines, std::string_view DeviceName, bool Commands);
};

QW_EXCEPTION(EXMLError, Exception)

/// Items of the class library's comma text ("a, b" or "a b"; quotes around items with blanks).
std::vector<AnsiString> CommaTextItems(std::string_view Text);
/// The filter test: an empty list accepts; the first entry equal to Value decides ("!" rejects);
/// without a match, a list of negations only accepts.
bool MatchesFilter(const std::vector<AnsiString>& List, std::string_view Value);

}  // namespace qw
