/*
 * Ties the module's forms to the host: it adjusts texts, hints and fonts while a form is read,
 * places message dialogs, shows help and passes errors on. Initialize_Rt_forms fills the hook
 * tables, after which the lower layers call the functions of the unnamed namespace. During a read,
 * BeginComponentData sets CurrentComponentName, the translation calls look texts up under it, and
 * EndComponentData adds the hint and, at the outermost level, adapts the fonts. Finalize_Rt_forms
 * takes the hooks out and clears this shared state.
 */
#include "server/FormHooks.h"

#include <cstdint>
#include <cstdio>
#include <optional>

#include "base/Exceptions.h"
#include "base/Format.h"
#include "base/SafeCall.h"
#include "base/Strings.h"
#include "base/TypInfo.h"
#include "platform/Gdi.h"
#include "host-contract/ClientProcs.h"
#include "host-contract/Hooks.h"
#include "host-contract/ClientServerInterface.h"
#include "server/ServerImplementation_Navigation.h"
#include "base/Filer.h"
#include "runtime/Dialogs.h"
#include "runtime/SpecialFolders.h"
#include "runtime/System.h"
#include "runtime/Windows.h"
#include "server/Startup.h"
#include "ui/Dialogs.h"
#include "server/ModuleForms.h"
#include "ui/Forms.h"
#include "ui/Graphics.h"
#include "ui/Hooks.h"

namespace qw {

using namespace RT_ClientServerInterface;

namespace {

// Guards both ends of the installation. A second Initialize_Rt_forms would otherwise store
// SafeCallFailed as its own predecessor, and the raise hook would call itself without end.
bool Installed = false;
// Held as optionals so that the hooks go in at emplace and come out at reset, at moments that
// Initialize_Rt_forms and Finalize_Rt_forms choose.
std::optional<TScopedHooks<TBaseHooks>> BaseHooksOfForms;
std::optional<TScopedHooks<TUiHooks>> UiHooksOfForms;
std::optional<TScopedHooks<TRtlHooks>> RtlHooksOfForms;
bool Translation = false;
// Begin and end calls nest, so this counts how deep the reading is; zero means that no component
// is being read.
Integer ReadingDepth = 0;
/// The name under which the host's translations are looked up; outlives the units' shut-down at
/// process exit, which clears it.
AnsiString& CurrentComponentName = *new AnsiString;
/// The class of the class library's message dialogs.
TClass MessageDialogClass = nullptr;
// The hook found at installation. SafeCallFailed calls it after its own work, and
// Finalize_Rt_forms puts it back.
TRaiseHook PreviousRaiseHook = nullptr;

ComPtr<ITranslationManager> TranslationManager() { return ClientProcs::GetTranslationManager(); }

/// The key of a property's value in the host's translations: Name.'Value', quotes doubled.
WideString TranslationKey(std::string_view PropName, const WideString& Value) {
  // For the property Caption and the value Don't the key is Caption.'Don''t'. Without the
  // doubling, a quote inside the value would look like its end.
  WideString Quoted;
  for (char16_t C : Value) {
    if (C == u'\'') Quoted += u'\'';
    Quoted += C;
  }
  return Utf8ToWide(PropName) + u".'" + Quoted + u"'";
}

/// The host's translation of the value, or false.
bool Translate(std::string_view PropName, const WideString& Value, WideString& Translated) {
  ComPtr<ITranslationManager> Manager = TranslationManager();
  // No manager counts as no translation, while a failing lookup raises through OleCheck.
  if (!Manager) return false;
  LongBool Found = 0;
  OleCheck(Manager->GetTranslatedProperty(Utf8ToWide(CurrentComponentName), TranslationKey(PropName, Value), Translated,
                                          &Found));
  return Found != 0;
}

/// Offers the translation of the value as the instance's hint.
void TranslateHint(TPersistent* Instance, std::string_view PropName, const WideString& Value) {
  // An instance that publishes no Hint property is left alone, before the host is asked at all.
  const TPropInfo* Hint = GetPropInfo(Instance, "Hint");
  WideString Translated;
  if (!Hint || !Translate(PropName, Value, Translated)) return;
  SetStrProp(Instance, Hint, WideToUtf8(Translated));
  // The hint text alone would stay invisible where ShowHint is off.
  if (const TPropInfo* Show = GetPropInfo(Instance, "ShowHint")) SetOrdProp(Instance, Show, 1);
}

// Fonts follow the host's language only while the host does not impose its system font, which
// would otherwise be changed again here.
bool LocaleFontsWanted() {
  return Translation && ClientProcs::ClientAPI_GetUseSystemLocaleLanguage() && !HostUsesSystemFont();
}

// The class library's hooks.

void BeginComponentData(TReader&, TComponent* C) {
  ++ReadingDepth;
  // Forms and frames are looked up by class name without its first letter, so TFindDialog becomes
  // FindDialog. Other components use their own name, and one without a name leaves the current
  // name as it was.
  if (C->Is<TCustomForm>() || C->Is<TCustomFrame>()) {
    CurrentComponentName = AnsiString(C->ClassName()).substr(1);
    if (ComPtr<ITranslationManager> Manager = TranslationManager())
      OleCheck(Manager->SetComponentToTranslate(Utf8ToWide(CurrentComponentName)));
  } else if (!C->Name().empty()) {
    CurrentComponentName = C->Name();
  }
}

void EndComponentData(TReader&, TComponent* C) {
  if (!C->Name().empty()) {
    // The hint must be looked up before the name is cleared, because the lookup uses
    // CurrentComponentName.
    TranslateHint(C, "Hint", WideString());
    CurrentComponentName.clear();
  }
  if (C->Is<TCustomForm>() || C->Is<TCustomFrame>())
    if (ComPtr<ITranslationManager> Manager = TranslationManager())
      Manager->SetComponentToTranslate(WideString(1, u'\0'));
  // A form with one button counts 1, 2, 1, 0, so the fonts are updated once, from the outermost
  // component, and UpdateFontsForLocale reaches the owned ones from there.
  if (--ReadingDepth == 0 && LocaleFontsWanted()) UpdateFontsForLocale(C);
}

void TranslateTextProperty(TReader& Reader, TPersistent* Instance, std::string_view PropName, WideString& Value) {
  if (!Reader.Owner()) return;
  // With localized dialogs the text itself is replaced. Otherwise a caption keeps its text and its
  // translation becomes the hint; other properties stay untouched.
  if (ClientProcs::ClientAPI_GetUseLocalizedDialogs()) {
    WideString Translated;
    if (Translate(PropName, Value, Translated)) Value = Translated;
  } else if (SameText(PropName, "Caption")) {
    TranslateHint(Instance, PropName, Value);
  }
}

void ControlInserted(TWinControl*, TControl* AControl) {
  // Walks up from the control itself to the nearest TFormWithHelp, which then treats just the
  // inserted control and what lies below it. Without such a form nothing happens.
  for (TControl* C = AControl; C; C = C->Parent())
    if (auto* Form = dynamic_cast<TFormWithHelp*>(C)) {
      Form->ApplySystemFontTo(AControl);
      return;
    }
}

/// Message dialogs: in the unattended test mode their text goes to the standard output and the
/// process ends; otherwise they open in the middle of the active monitor.
bool MessageDialogShown(TCustomForm* Form) {
  // Compares the exact class, so forms derived from the message dialog are not caught. False
  // leaves the placing to the class library.
  if (!MessageDialogClass || Form->ClassType() != MessageDialogClass) return false;
  if (InTestMode()) {
    std::printf("Running modal dialog %s %s\n", AnsiString(Form->ClassName()).c_str(), Form->Caption().c_str());
    TerminateWithExitCode(1);
  }
  // Without an active window the class library places it as its position says.
  return CenterOnActiveMonitor(Form);
}

void SafeCallFailed(const TCaughtException& E) {
  // The host hears of the error before the earlier hook runs. No address is known here, so null is
  // passed.
  ReportErrorToHost(E.Message, nullptr);
  if (PreviousRaiseHook) PreviousRaiseHook(E);
}

void ApplicationException(TObject* Sender, Exception* E) {
  if (E) HandleApplicationException(Sender, *E);
}

void ShowHintHelp(AnsiString&, bool&, THintInfo& Info) {
  TControl* C = Info.HintControl;
  // A hint may belong to a control without a window of its own; its parent then stands for it in
  // the help lookup.
  if (C && !C->Is<TWinControl>()) C = C->Parent();
  if (!C) return;
  if (auto* Form = dynamic_cast<TFormWithHelp*>(GetParentForm(C))) ShowDynamicHelpForControl(Form, C);
}

}  // namespace

// -- Centring -------------------------------------------------------------------------------------

bool CenterOnActiveMonitor(TCustomForm* AForm) {
  HWND Active = GetActiveWindow();
  HMONITOR Monitor = Active ? MonitorFromWindow(Active, MONITOR_DEFAULTTONEAREST) : HMONITOR(0);
  MONITORINFO Info;
  if (!Monitor || !GetMonitorInfo(Monitor, &Info)) return false;
  const TRect& M = Info.rcMonitor;
  // The sum of both edges keeps this right on monitors that do not begin at 0. For edges 1920 and
  // 3840 and a width of 800, the left side is (1920 + 3840 - 800) / 2 = 2480, which leaves 560 on
  // either side.
  AForm->SetBounds((M.Left + M.Right - AForm->Width()) / 2, (M.Top + M.Bottom - AForm->Height()) / 2, AForm->Width(),
                   AForm->Height());
  return true;
}

// -- HTML Help ------------------------------------------------------------------------------------

Integer HtmlHelpCall(HWND, const AnsiChar* AFile, Integer ACommand, const AnsiChar* AData) {
  if (ACommand != 0) return -1;  // no HTML Help viewer on this system
  AnsiString Params = "ObjectKind=Panel|Action=Show|Id=KnowledgeCenter";
  SendProcessLauncherMessage("Client:CustomizeResources", Params.data(), 0, nullptr);
  // A null name becomes empty and a long one is cut to 255 characters. App.chm with the data
  // /Find.htm is then shown as App.chm::/Find.htm.
  const AnsiString File = AnsiString(AFile ? AFile : "").substr(0, 255);
  ShowDynamicHelp(File + "::" + (AData ? AData : ""), true);
  return 0;
}

// -- Fonts ----------------------------------------------------------------------------------------

bool HostUsesSystemFont(TFont* Into) {
  ComPtr<IClient> C = Client();
  if (!C) return false;
  Boolean UseSysFont = false;
  WideString Name;
  Integer Size = 0;
  TFontStyles Style;
  TColor Color = 0;
  TFontCharset Charset = 0;
  if (FAILED(C->QuerySystemFont(eGetFont, UseSysFont, Name, Size, Style, Color, Charset))) return false;
  // Into is changed only when the host does use its system font; on each false answer the caller's
  // font stays as it was.
  if (UseSysFont && Into) {
    Into->SetName(WideToUtf8(Name));
    Into->SetSize(Size);
    Into->SetStyle(Style);
    Into->SetColor(Color);
    Into->SetCharset(Charset);
  }
  return UseSysFont;
}

void UpdateFontsForLocale(TComponent* AComponent) {
  if (!AComponent) return;
  for (const TPropInfo* Prop : GetPropList(AComponent->ClassType(), TypeKind(tkClass), false)) {
    auto* Font = dynamic_cast<TFont*>(GetObjectProp(AComponent, Prop));
    // Skips properties that are unset or hold an object of another class.
    if (!Font) continue;
    TLogFontA Log{};
    if (GetObject(Font->Handle(), sizeof(Log), &Log) == 0) continue;
    // Zero means there is no changed description to take over, so the font keeps its settings.
    if (ClientProcs::ClientAPI_UpdateFont(Log) == 0) continue;
    // The font takes the changed description and makes its own handle from it.
    TFontStyles Style;
    // The style starts empty, so attributes missing from the description are dropped. Weight is
    // reduced to bold or not: 800 gives bold, 600 does not.
    if (Log.lfWeight >= FW_BOLD) Style.Include(fsBold);
    if (Log.lfItalic) Style.Include(fsItalic);
    if (Log.lfUnderline) Style.Include(fsUnderline);
    if (Log.lfStrikeOut) Style.Include(fsStrikeOut);
    Font->SetName(Log.lfFaceName);
    Font->SetHeight(Log.lfHeight);
    Font->SetStyle(Style);
    Font->SetCharset(Log.lfCharSet);
  }
  // Goes on to the owned components, so one call on a form covers what it owns at any depth.
  for (Integer I = 0; I < AComponent->ComponentCount(); ++I) UpdateFontsForLocale(AComponent->Components(I));
}

bool TranslationAvailable() { return Translation; }
Integer FormReadingDepth() { return ReadingDepth; }

// -- Colours --------------------------------------------------------------------------------------

TColor MapSystemColorForm(TColor AColor) {
  const auto Value = Cardinal(AColor);
  // FF00000F becomes 8000000F; the lower three bytes are kept.
  return (Value >> 24) == 0xFF ? TColor((Value & 0x00FFFFFF) | 0x80000000) : AColor;
}

// -- Errors ---------------------------------------------------------------------------------------

AnsiString ExceptionCodeName(Cardinal ACode) {
  static constexpr struct {
    Cardinal Code;
    const char* Name;
  } Names[] = {
      {0xC0000005, "Access Violation"},       {0xC0000006, "In Page Error"},
      {0xC0000008, "Invalid Handle"},         {0xC0000017, "No Memory"},
      {0xC000001D, "Illegal Instruction"},    {0xC0000025, "Noncontinuable Exception"},
      {0xC0000026, "Invalid Disposition"},    {0xC000008C, "Array Bounds Exceeded"},
      {0xC000008D, "Float Denormal Operand"}, {0xC000008E, "Float Divide By Zero"},
      {0xC000008F, "Float Inexact Result"},   {0xC0000090, "Float Invalid Operation"},
      {0xC0000091, "Float Overflow"},         {0xC0000092, "Float Stack Check"},
      {0xC0000093, "Float Underflow"},        {0xC0000094, "Integer Divide By Zero"},
      {0xC0000095, "Integer Overflow"},       {0xC0000096, "Privileged Instruction"},
      {0xC00000FD, "Stack Overflow"},
  };
  for (const auto& N : Names)
    if (N.Code == ACode) return N.Name;
  // The code is widened without a sign, so codes from 80000000 hexadecimal up print as eight
  // digits without leading F digits.
  return "Error (" + IntToHex(Int64(ACode), 8) + ")";
}

bool IsSeriousException(const Exception& E) {
  if (E.Is<EExternal>() || E.Is<EHeapException>() || E.Is<EOSError>() || E.Is<EResNotFound>() || E.Is<EListError>() ||
      E.Is<EStringListError>() || E.Is<EInvalidOperation>() || E.Is<EThread>())
    return true;
  // These classes are matched by name along the ancestors, so classes derived from them count as
  // serious too.
  for (TClass C = E.ClassType(); C; C = C->ClassParent())
    if (C->ClassNameIs("EOleError") || C->ClassNameIs("EPTStgException")) return true;
  return false;
}

void ReportErrorToHost(const AnsiString& AMessage, const void* AAddress) {
  // The crash report: what is known here of the failure, in the host's report layout.
  const AnsiString Report = "Exception message: " + AMessage +
                            "\nAddress: " + IntToHex(Int64(reinterpret_cast<std::uintptr_t>(AAddress)), 8) + "\n";
  ClientProcs::ClientAPI_SetErrorInfo(Utf8ToWide(AMessage), Utf8ToWide(Report), const_cast<void*>(AAddress));
}

void HandleApplicationException(TObject*, Exception& E) {
  if (IsSeriousException(E)) {
    // The error information must be handed over first, since the call after it carries neither
    // message nor address.
    ReportErrorToHost(E.Message, nullptr);
    ClientProcs::ClientAPI_HandleException(WideString());
    return;
  }
  ShowError(E.Message);
}

// -- Installation ---------------------------------------------------------------------------------

bool FormHooksInstalled() { return Installed; }

void Initialize_Rt_forms() {
  if (Installed) return;
  MessageDialogClass = TMessageForm::StaticClass();
  BaseHooksOfForms.emplace([](TBaseHooks& H) {
    H.FormRead = {&BeginComponentData, &EndComponentData, &TranslateTextProperty};
  });
  UiHooksOfForms.emplace([](TUiHooks& H) {
    H.FormShow = &MessageDialogShown;
    H.InsertControl = &ControlInserted;
    H.ColorToString = &MapSystemColorForm;
  });
  // The control library's link labels go to the host's navigation: a new task page for the
  // second style.
  RtlHooksOfForms.emplace([](TRtlHooks& H) {
    H.Navigate = [](const AnsiString& Link) { NavigateToAddress(Utf8ToWide(Link)); };
    H.NavigateInNewWindow = [](const AnsiString& Link) { OpenAddressOrTask(Utf8ToWide(Link)); };
  });
  // The answer is the hook in force until now, kept both for chaining and for the way back.
  PreviousRaiseHook = SetRaiseHook(&SafeCallFailed);
  Installed = true;
  if (Application) {
    Application->OnShowHint = TShowHintEvent(&ShowHintHelp);
    Application->OnException = TExceptionEvent(&ApplicationException);
  }
  SetFormsRegistryKey(SpecialKey_SoftwareVerdaneAppKelvo() + "\\Forms");
  // Read last. Until then, and when the manager is absent or the query fails, Translation keeps
  // its value and TranslationAvailable answers by it.
  if (ComPtr<ITranslationManager> Manager = TranslationManager()) {
    LongBool Has = 0;
    if (SUCCEEDED(Manager->HasTranslationData(&Has))) Translation = Has != 0;
  }
}

void Finalize_Rt_forms() {
  if (Installed) {
    // The three hook tables are released in the reverse order of their installation.
    RtlHooksOfForms.reset();
    UiHooksOfForms.reset();
    BaseHooksOfForms.reset();
    SetRaiseHook(PreviousRaiseHook);
    PreviousRaiseHook = nullptr;
    if (Application) {
      Application->OnShowHint = nullptr;
      Application->OnException = nullptr;
    }
    Installed = false;
  }
  // Reset even when the hooks were not installed, so a later start begins with a clean state.
  Translation = false;
  ReadingDepth = 0;
  CurrentComponentName.clear();
}

}  // namespace qw
