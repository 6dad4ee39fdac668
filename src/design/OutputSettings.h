// The bases of an output generator's settings (per output, exchanged with the host as parameter
// strings), its preferences (per user) and its three dialogs: the wizard, the properties dialog
// and the preferences dialog. A concrete generator derives from them.
#pragma once

#include "base/StringList.h"
#include "server/ModuleForms.h"

namespace qw {

class TOutputGenerator;
class TPcbBoard;
namespace RT_Workspace {
struct IProject;
}

class TOutputSettings : public TObject {
  QW_CLASS(TOutputSettings, TObject)
public:
  /// Keeps the generator, then takes the defaults. Create it with New<T>(Generator).
  explicit TOutputSettings(TOutputGenerator* AOutputGenerator);
  template <class T>
  static T* New(TOutputGenerator* AOutputGenerator) {
    T* Settings = new T(AOutputGenerator);
    Settings->SetState_Default();
    return Settings;
  }

  virtual void SetState_Default() {}
  /// Empties the list and adds the settings' parameter string as its one line.
  virtual void Export_ToParameterSet(TStringList* AParameterSet);
  /// Imports every line that holds a "Record" parameter.
  virtual void Import_FromParameterSet(TStringList* AParameterSet);
  /// Writes the settings as a parameter string.
  virtual void Export_ToParameters(AnsiString& /*AParameters*/) {}
  virtual void Import_FromParameters(std::string_view /*AParameters*/) {}
  virtual void InitializeFromDefaultOutput() {}

  TOutputGenerator* OutputGenerator() const { return FOutputGenerator; }
  TPcbBoard* Board() const;
  Integer BoardHandle() const;
  AnsiString DocumentPath() const;
  AnsiString TargetFolder() const;
  AnsiString PredefinedOutput() const;
  RT_Workspace::IProject* Project() const;
  void ShowError(std::string_view S);
  void ShowWarning(std::string_view S);

private:
  TOutputGenerator* FOutputGenerator;
};

class TOutputPreferences : public TObject {
  QW_CLASS(TOutputPreferences, TObject)
public:
  explicit TOutputPreferences(TOutputGenerator* AOutputGenerator);
  template <class T>
  static T* New(TOutputGenerator* AOutputGenerator) {
    T* Preferences = new T(AOutputGenerator);
    Preferences->SetState_Default();
    return Preferences;
  }

  virtual void SetState_Default() {}
  virtual void Export_ToIniFile() {}
  virtual void Import_FromIniFile() {}

  TOutputGenerator* OutputGenerator() const { return FOutputGenerator; }
  TPcbBoard* Board() const;
  Integer BoardHandle() const;
  AnsiString DocumentPath() const;
  AnsiString TargetFolder() const;
  AnsiString PredefinedOutput() const;
  RT_Workspace::IProject* Project() const;

private:
  TOutputGenerator* FOutputGenerator;
};

/// The wizard places itself at its start point each time it is activated.
class TOutputWizard : public TServerDialog {
  QW_CLASS(TOutputWizard, TServerDialog)
public:
  TOutputWizard(TOutputSettings* AOutputSettings, Integer AStartX, Integer AStartY);
  /// The settings have been freed (a wizard a script made for them): it has none from then on.
  void OwnerFreed() { FOutputSettings = nullptr; }
  void FormActivate(TObject* Sender);
  virtual void SetState_Controls() {}
  virtual void GetState_Controls() {}

  TOutputSettings* OutputSettings() const { return FOutputSettings; }
  Integer StartX() const { return FStartX; }
  Integer StartY() const { return FStartY; }

private:
  Integer FStartX, FStartY;
  TOutputSettings* FOutputSettings;
};

class TOutputPropertiesForm : public TServerDialog {
  QW_CLASS(TOutputPropertiesForm, TServerDialog)
public:
  explicit TOutputPropertiesForm(TOutputSettings* AOutputSettings);
  /// The settings have been freed (a dialog a script made for them): it has none from then on.
  void OwnerFreed() { FOutputSettings = nullptr; }
  virtual void SetState_Controls() {}
  virtual void GetState_Controls() {}
  virtual bool PreProcess() { return true; }
  virtual bool PostProcess() { return true; }
  virtual AnsiString DefaultHelpFile() { return {}; }
  /// Runs the generator's preferences dialog; a failure raises.
  void RunPreferencesForm();

  TOutputSettings* OutputSettings() const { return FOutputSettings; }

protected:
  bool LastQuery() override { return false; }

private:
  TOutputSettings* FOutputSettings;
};

class TOutputPreferencesForm : public TServerDialog {
  QW_CLASS(TOutputPreferencesForm, TServerDialog)
public:
  explicit TOutputPreferencesForm(TOutputPreferences* AOutputPreferences);
  /// The preferences have been freed (a dialog a script made for them): it has none from then on.
  void OwnerFreed() { FOutputPreferences = nullptr; }
  virtual void SetState_Controls() {}
  virtual void GetState_Controls() {}
  virtual AnsiString DefaultHelpFile() { return {}; }

  TOutputPreferences* OutputPreferences() const { return FOutputPreferences; }

protected:
  bool LastQuery() override { return false; }

private:
  TOutputPreferences* FOutputPreferences;
};

}  // namespace qw
