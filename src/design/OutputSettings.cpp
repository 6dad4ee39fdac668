// Output settings, preferences and the bases of their dialogs.
#include "design/OutputSettings.h"

#include "base/SafeCall.h"
#include "design/OutputGenerator.h"
#include "runtime/Param.h"

namespace qw {

// Links an output's settings and preferences to their generator and carries the settings to and
// from a string list. An export calls the virtual Export_ToParameters for the text and stores it
// as a line; an import hands each line with a Record parameter to the virtual
// Import_FromParameters, so derived classes supply the format. Questions about the board, paths
// and project go on to the generator, with nil, 0 or an empty string as the answer when there is
// none. The dialogs keep plain pointers to the settings or preferences, which OwnerFreed must
// clear once those are gone.
QW_CLASS_IMPL(TOutputSettings, "RT_OutputSettings")
QW_CLASS_IMPL(TOutputPreferences, "RT_OutputSettings")
QW_CLASS_IMPL(TOutputWizard, "RT_OutputSettings")
QW_CLASS_IMPL(TOutputPropertiesForm, "RT_OutputSettings")
QW_CLASS_IMPL(TOutputPreferencesForm, "RT_OutputSettings")

// -- Settings --------------------------------------------------------------------------------------

TOutputSettings::TOutputSettings(TOutputGenerator* AOutputGenerator) : FOutputGenerator(AOutputGenerator) {}

namespace {

void CheckParameterSet(const TStringList* AParameterSet) {
  if (!AParameterSet) throw Exception("A parameter set (a string list) is needed, not nil");
}

}  // namespace

// The list is emptied before the virtual export runs, so an exception from a derived
// Export_ToParameters leaves it empty, not with its old lines.
void TOutputSettings::Export_ToParameterSet(TStringList* AParameterSet) {
  CheckParameterSet(AParameterSet);
  AParameterSet->Clear();
  AnsiString Parameters;
  Export_ToParameters(Parameters);
  // The text ends at its first zero, as a zero-terminated one would.
  AParameterSet->Add(Parameters.substr(0, Parameters.find('\0')));
}

void TOutputSettings::Import_FromParameterSet(TStringList* AParameterSet) {
  CheckParameterSet(AParameterSet);
  for (Integer I = 0; I < AParameterSet->Count(); ++I) {
    const AnsiString Line = AParameterSet->Strings(I);
    AnsiString Record;
    // Only the presence of Record counts here; its value is not used. A derived
    // Export_ToParameters must therefore write a Record parameter, or its own line is skipped on
    // the way back. Matching lines are imported in list order.
    if (GetState_ParameterFromString(Line, "Record", Record)) Import_FromParameters(Line);
  }
}

// The generator is asked afresh on each call, so nothing is cached that could go stale.
TPcbBoard* TOutputSettings::Board() const { return FOutputGenerator ? FOutputGenerator->Board() : nullptr; }
Integer TOutputSettings::BoardHandle() const { return FOutputGenerator ? FOutputGenerator->BoardHandle() : 0; }
AnsiString TOutputSettings::DocumentPath() const {
  return FOutputGenerator ? FOutputGenerator->DocumentPathText() : AnsiString();
}
AnsiString TOutputSettings::TargetFolder() const {
  return FOutputGenerator ? FOutputGenerator->TargetFolder() : AnsiString();
}
AnsiString TOutputSettings::PredefinedOutput() const {
  return FOutputGenerator ? FOutputGenerator->PredefinedOutput() : AnsiString();
}
RT_Workspace::IProject* TOutputSettings::Project() const {
  return FOutputGenerator ? FOutputGenerator->Project() : nullptr;
}
// Needs no generator, so it can report even when the settings were made without one.
void TOutputSettings::ShowError(std::string_view S) { Log_OutputerError(S); }
void TOutputSettings::ShowWarning(std::string_view S) { Log_OutputerWarning(S); }

// -- Preferences -----------------------------------------------------------------------------------

TOutputPreferences::TOutputPreferences(TOutputGenerator* AOutputGenerator) : FOutputGenerator(AOutputGenerator) {}

// These getters mirror those of TOutputSettings; the two classes share no base that holds them, so
// a change to one set has to be repeated in the other.
TPcbBoard* TOutputPreferences::Board() const { return FOutputGenerator ? FOutputGenerator->Board() : nullptr; }
Integer TOutputPreferences::BoardHandle() const { return FOutputGenerator ? FOutputGenerator->BoardHandle() : 0; }
AnsiString TOutputPreferences::DocumentPath() const {
  return FOutputGenerator ? FOutputGenerator->DocumentPathText() : AnsiString();
}
AnsiString TOutputPreferences::TargetFolder() const {
  return FOutputGenerator ? FOutputGenerator->TargetFolder() : AnsiString();
}
AnsiString TOutputPreferences::PredefinedOutput() const {
  return FOutputGenerator ? FOutputGenerator->PredefinedOutput() : AnsiString();
}
RT_Workspace::IProject* TOutputPreferences::Project() const {
  return FOutputGenerator ? FOutputGenerator->Project() : nullptr;
}

// -- Dialogs ---------------------------------------------------------------------------------------

TOutputWizard::TOutputWizard(TOutputSettings* AOutputSettings, Integer AStartX, Integer AStartY)
    : TServerDialog(Application, 0), FStartX(AStartX), FStartY(AStartY), FOutputSettings(AOutputSettings) {
  // Placement depends on this handler: a derived wizard that assigns OnActivate itself must call
  // FormActivate to keep it.
  OnActivate = TNotifyEvent(&TOutputWizard::FormActivate, this);
}

void TOutputWizard::FormActivate(TObject*) {
  SetLeft(FStartX);
  SetTop(FStartY);
}

TOutputPropertiesForm::TOutputPropertiesForm(TOutputSettings* AOutputSettings)
    : TServerDialog(Application, 0), FOutputSettings(AOutputSettings) {}

void TOutputPropertiesForm::RunPreferencesForm() {
  // After OwnerFreed the settings pointer is null, and the request then ends quietly without a
  // dialog.
  TOutputGenerator* Generator = FOutputSettings ? FOutputSettings->OutputGenerator() : nullptr;
  if (!Generator) return;
  // The call needs a place for its result, but the value goes no further: the caller learns of a
  // failure only, through the exception from OleCheck.
  WordBool Result = 0;
  OleCheck(Generator->RunPreferencesForm(&Result));
}

TOutputPreferencesForm::TOutputPreferencesForm(TOutputPreferences* AOutputPreferences)
    : TServerDialog(nullptr, 0), FOutputPreferences(AOutputPreferences) {}

}  // namespace qw
