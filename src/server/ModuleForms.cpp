/*
 * Gives the module's forms their help lookup, host fonts, key forwarding and dialog behaviour. A
 * control's name is turned into a topic, a THelpTopicTable read from an .id file says whether it
 * exists and in which help file, and ShowHelpTopic chooses how to show it. TFormWithHelp holds two
 * such tables and the host's font. TServerDialog adds sizing, placement and Tab handling, and
 * TServerViewForm passes keys on to the host. F1 can reach a form both as a key and as WM_HELP, so
 * FHelpKeyHandled links the two messages.
 */
#include "server/ModuleForms.h"

#include <algorithm>
#include <cstdio>

#include "base/Clock.h"
#include "base/Files.h"
#include "base/Paths.h"
#include "base/SafeCall.h"
#include "base/StringList.h"
#include "base/Strings.h"
#include "base/TypInfo.h"
#include "platform/Messages.h"
#include "host-contract/ClientProcs.h"
#include "server/ExternalForm.h"
#include "host-contract/Hooks.h"
#include "host-contract/ClientServerInterface.h"
#include "server/ServerImplementation.h"
#include "server/ServerImplementation_Navigation.h"
#include "runtime/Links.h"
#include "runtime/System.h"
#include "runtime/Windows.h"
#include "runtime/StatusBar.h"
#include "server/FormHooks.h"
#include "ui/ComCtrls.h"
#include "ui/Graphics.h"

namespace qw {

using namespace RT_ClientServerInterface;

QW_CLASS_IMPL(TFormWithHelp, "Rt_forms")
QW_CLASS_IMPL(TServerDialog, "Rt_forms")
QW_CLASS_IMPL(TServerViewForm, "Rt_forms")

namespace {

// Null until SetWhatsThisPopup is called, so the places that use it test it first.
TWhatsThisPopup WhatsThisPopup = nullptr;

// Compares names without regard to case and ignores the numbers. The search in Resolve can
// therefore use a key with any number.
bool LessName(const std::pair<AnsiString, Integer>& A, const std::pair<AnsiString, Integer>& B) {
  return CompareText(A.first, B.first) < 0;
}

// GetKeyState answers a negative value while the key is down.
bool ModifierDown() { return GetKeyState(VK_CONTROL) < 0 || GetKeyState(VK_SHIFT) < 0 || GetKeyState(VK_MENU) < 0; }

/// Every published font of the instance.
template <class F>
void ForEachPublishedFont(TObject* Instance, F&& Action) {
  for (const TPropInfo* Prop : GetPropList(Instance->ClassType(), TypeKind(tkClass), false))
    if (auto* Font = dynamic_cast<TFont*>(GetObjectProp(Instance, Prop))) Action(Font);
}

bool IsLibraryPageControl(TControl* C) {
  const TFormsControlLibrary& L = RtlHooks().FormsControlLibrary;
  // True only when the library has registered ActivePage too, which lets ShowContextHelp call it
  // without a test of its own.
  return L.PageControlClass && L.ActivePage && C->InheritsFrom(L.PageControlClass);
}

/// A form, a frame, a tab sheet or the control library's page control: the controls that have
/// help topics of their own.
bool IsHelpContainer(TControl* C) {
  const TClass LibrarySheet = RtlHooks().FormsControlLibrary.TabSheetClass;
  return C->Is<TCustomForm>() || C->Is<TCustomFrame>() || C->Is<TTabSheet>() ||
         (LibrarySheet && C->InheritsFrom(LibrarySheet)) || IsLibraryPageControl(C);
}

/// The first help container among the windowed control's children, depth first.
TControl* FirstHelpContainer(TWinControl* Parent) {
  for (Integer I = 0; I < Parent->ControlCount(); ++I) {
    TControl* C = Parent->Controls(I);
    // A container is returned as soon as it is met, without looking inside it. A child that is no
    // container is searched to its full depth before the next sibling.
    if (IsHelpContainer(C)) return C;
    if (auto* W = dynamic_cast<TWinControl*>(C))
      if (TControl* Found = FirstHelpContainer(W)) return Found;
  }
  return nullptr;
}

}  // namespace

void SetWhatsThisPopup(TWhatsThisPopup AProc) { WhatsThisPopup = AProc; }

// -- Help files and topic tables ------------------------------------------------------------------

AnsiString ModuleHtmlHelpFile() { return GetHelpFileToUse(ChangeFileExt(WideToUtf8(GetModuleFileNameOnly()), ".chm")); }

AnsiString ModuleWhatsThisHelpFile() {
  const AnsiString Name = WideToUtf8(GetModuleFileNameOnly());
  // For a module Sample.dll the name is Samplewth.hlp.
  return GetHelpFileToUse(ChangeFileExt(Name, "") + "wth.hlp");
}

AnsiString MasterHelpFile() { return GetHelpFileToUse("kelvomaster.hlp"); }

void THelpTopicTable::Load(const AnsiString& HelpFile) {
  // A filled table is not read again, whatever file is named, so one table serves one help file.
  // An empty one tries again at the next call.
  if (!FIds.empty()) return;
  const AnsiString IdFile = ChangeFileExt(HelpFile, ".id");
  if (!FileExists(IdFile)) return;
  TStringList Lines;
  Lines.LoadFromFile(IdFile);
  for (Integer I = 0; I < Lines.Count(); ++I) {
    const AnsiString& Line = Lines[I];
    const auto Eq = Line.find('=');
    if (Eq == AnsiString::npos) continue;
    const AnsiString Value = Line.substr(Eq + 1);
    Integer Context = 0;
    // Name=12 gives the number 12. A value with a comma refers to another module's topic: for
    // Name=5,Srv:Find the part Srv:Find is kept as a reference and the number before the comma is
    // ignored.
    if (const auto Comma = Value.find(','); Comma == AnsiString::npos) {
      Context = StrToIntDef(Trim(Value), 0);
    } else {
      FReferences.push_back(Value.substr(Comma + 1));
      // References are stored as the complement of their index, so the first is -1 and the second
      // -2. The sign tells them from plain topic numbers, and a second complement brings the index
      // back.
      Context = ~Integer(FReferences.size() - 1);
    }
    FIds.emplace_back(Line.substr(0, Eq), Context);
  }
  // Sorting makes the binary search in Resolve possible. It is stable, so among equal names the
  // one that stands first in the file is found.
  std::stable_sort(FIds.begin(), FIds.end(), LessName);
}

Integer THelpTopicTable::Resolve(const AnsiString& Name, const AnsiString& Prefix, AnsiString& HelpFile) {
  Load(HelpFile);
  // Name Edit1 with the prefix Find is looked up as Dlg_Find_Edit1; without a prefix the name is
  // used as it stands.
  const std::pair<AnsiString, Integer> Key{Prefix.empty() ? Name : "Dlg_" + Prefix + "_" + Name, 0};
  const auto It = std::lower_bound(FIds.begin(), FIds.end(), Key, LessName);
  // The search gives the first entry not below the key, which may be a different name, so equality
  // is checked separately.
  if (It == FIds.end() || !SameText(It->first, Key.first)) return 0;
  if (It->second >= 0) return It->second;
  const auto Index = std::size_t(~It->second);
  // A negative number written in the file also arrives here. With two references, -5 gives index
  // 4, which is past the list and counts as no topic.
  if (Index >= FReferences.size()) return 0;
  const AnsiString& Reference = FReferences[Index];
  ComPtr<IClient> C = Client();
  if (!C) return 0;
  const AnsiString Server = WideToUtf8(OleCheck(&IClient::GetServerNameByPLID, C, Utf8ToWide(Reference)));
  if (Server.empty()) return 0;
  const AnsiString Other = GetHelpFileToUse(ChangeFileExt(ExtractFileName(Server), ".chm"));
  if (!FileExists(Other)) return 0;
  // The reference needs its own table: this one is already filled, so its Load would not read the
  // other module's file.
  THelpTopicTable Fresh;
  AnsiString OtherFile = Other;
  // The reference Srv:Find is looked up as Srv_Find, without a prefix.
  const Integer Context = Fresh.Resolve(StringReplace(Reference, ":", "_", {rfReplaceAll}), "", OtherFile);
  HelpFile = Other;
  return Context;
}

// -- Help routines --------------------------------------------------------------------------------

void ShowDynamicHelp(const AnsiString& AAddress, bool AForceUpdate) {
  AnsiString Params = (AForceUpdate ? "ForceUpdate=True|" : "") + AnsiString("Address=") + AAddress;
  // The length includes the terminating zero.
  SendProcessLauncherMessage("HelpAdvisor:ShowDynamicHelp", Params.data(), Integer(Params.size() + 1), nullptr);
}

void ShowHelpTopic(const AnsiString& AHelpFile, const AnsiString& ATopic, bool ADynamic) {
  AnsiString Page = ChangeFileExt(ATopic, ".htm");
  AnsiString File = ChangeFileExt(AHelpFile, ".chm");
  // A bare file name is resolved to the help file to use, while a name with a folder is kept.
  if (ExtractFilePath(File).empty()) File = GetHelpFileToUse(File);
  if (Page.empty() || Page[0] != '/') Page = "/" + Page;
  if (ADynamic) {
    ShowDynamicHelp(File + "::" + Page, false);
  } else if (ClientProcs::ClientAPI_GetIntegratedHelpSystem()) {
    NavigateToAddress(Utf8ToWide(File + "::" + Page));
  } else {
    // Command 0 leads back to ShowDynamicHelp, there with a forced update.
    HtmlHelpCall(Application ? Application->Handle() : HWND(0), File.c_str(), 0, Page.c_str());
  }
}

void ShowDynamicHelpForControl(TCustomForm* AForm, TControl* AControl) {
  auto* Form = dynamic_cast<TFormWithHelp*>(AForm);
  if (!Form) return;
  AnsiString Topic, File;
  // The number only tells that the topic exists; the page is opened by the topic's name.
  if (Form->GetHelpTopic(AControl, Topic, File) != 0) ShowHelpTopic(ChangeFileExt(File, ".chm"), Topic, true);
}

bool ForwardKeyToHost(Word AKey) {
  ComPtr<IClient> C = Client();
  if (!C) return false;
  ComPtr<IGUIManager> Gui = OleCheck(&IClient::GetGUIManager, C);
  if (!Gui) return false;
  const LongBool Alt = GetKeyState(VK_MENU) < 0, Shift = GetKeyState(VK_SHIFT) < 0, Ctrl = GetKeyState(VK_CONTROL) < 0;
  // The hotkey is launched only after the host has accepted the key. False tells the caller that
  // the key is still unhandled.
  if (!OleCheck(&IGUIManager::AddKeyToBuffer, Gui, Integer(AKey), Alt, Shift, Ctrl)) return false;
  OleCheck(Gui->LaunchCurrentHotkey());
  return true;
}

HWND GetTopLevelParentWindow(HWND AWnd) {
  while (HWND Parent = GetParent(AWnd)) AWnd = Parent;
  return AWnd;
}

// -- TFormWithHelp --------------------------------------------------------------------------------

TFormWithHelp::TFormWithHelp(TComponent* AOwner) : TForm(AOwner) { Construct(); }
TFormWithHelp::TFormWithHelp(TComponent* AOwner, Integer Dummy) : TForm(AOwner, Dummy) { Construct(); }

// Both constructors come through here, so the font object exists before AfterConstruction fills
// it.
void TFormWithHelp::Construct() { FSystemFont = std::make_unique<TFont>(); }

TFormWithHelp::~TFormWithHelp() = default;

void TFormWithHelp::AfterConstruction() {
  // The flags and the font are settled before the base class continues, because ApplySystemFontTo
  // and UpdateTranslatedFonts depend on them.
  FUseSystemFont = GetUseSystemFont();
  FUseSystemLocaleLanguage = GetUseSystemLocaleLanguage();
  if (FUseSystemFont) {
    ApplySystemFont(FSystemFont.get());
    Font()->Assign(FSystemFont.get());
  }
  TForm::AfterConstruction();
}

bool TFormWithHelp::GetUseSystemFont() { return HostUsesSystemFont(); }

bool TFormWithHelp::GetUseSystemLocaleLanguage() { return ClientProcs::ClientAPI_GetUseSystemLocaleLanguage(); }

void TFormWithHelp::ApplySystemFont(TFont* AFont) { HostUsesSystemFont(AFont); }

Integer TFormWithHelp::ShowModal() {
  // The unattended test mode has nobody to close a modal dialog, so the form is named on the
  // standard output and the process ends with code 1.
  if (InTestMode()) {
    std::printf("Running modal dialog %s %s\n", AnsiString(ClassName()).c_str(), Caption().c_str());
    TerminateWithExitCode(1);
  }
  return TForm::ShowModal();
}

void TFormWithHelp::Loaded() {
  TForm::Loaded();
  // Overrides the fonts that came with the form stream, including their size and style.
  if (FUseSystemFont) ForEachPublishedFont(this, [&](TFont* F) { F->Assign(FSystemFont.get()); });
  SetShowHint(true);
}

void TFormWithHelp::ApplySystemFontTo(TComponent* AComponent) {
  if (!AComponent) return;
  if (FUseSystemFont) ForEachPublishedFont(AComponent, [&](TFont* F) { F->Assign(FSystemFont.get()); });
  // Children and owned components are two different trees, so both are walked. A control found in
  // both gets the same font twice, with the same result.
  if (auto* W = dynamic_cast<TWinControl*>(AComponent))
    for (Integer I = 0; I < W->ControlCount(); ++I) ApplySystemFontTo(W->Controls(I));
  for (Integer I = 0; I < AComponent->ComponentCount(); ++I) ApplySystemFontTo(AComponent->Components(I));
}

void TFormWithHelp::UpdateTranslatedFonts(TComponent* AComponent) {
  // While a form is being read this does nothing, since the end of the reading updates the whole
  // form's fonts at once.
  if (TranslationAvailable() && FUseSystemLocaleLanguage && !FUseSystemFont && FormReadingDepth() == 0)
    UpdateFontsForLocale(AComponent);
}

AnsiString TFormWithHelp::GetHelpControlName(TControl* AControl) { return AControl->Name(); }

Integer TFormWithHelp::ResolveIn(THelpTopicTable& Table, const AnsiString& File, const AnsiString& Name,
                                 const AnsiString& Prefix, AnsiString& AHelpFile) {
  // Set anew for each lookup, because Resolve may have replaced it with another module's file and
  // the next attempt must start from this module's own.
  AHelpFile = File;
  return Table.Resolve(Name, Prefix, AHelpFile);
}

Integer TFormWithHelp::GetHelpTopic(TControl* AControl, AnsiString& ATopic, AnsiString& AHelpFile) {
  const bool FormLike = AControl && (AControl->Is<TCustomForm>() || AControl->Is<TCustomFrame>());
  // Forms and frames have their topics in the HTML help file, other controls in the what's-this
  // file. Each table stays with its file because it is loaded once.
  THelpTopicTable& Table = FormLike ? FHtmlHelp : FWhatsThisHelp;
  const AnsiString File = FormLike ? ModuleHtmlHelpFile() : ModuleWhatsThisHelpFile();
  AHelpFile = File;
  // Without a control the answer is 0: the file is already set, but ATopic keeps what the caller
  // had in it.
  if (!AControl) return 0;
  ATopic = "Dlg_" + GetHelpControlName(AControl);
  return ResolveIn(Table, File, ATopic, "", AHelpFile);
}

void TFormWithHelp::ShowContextHelp(TControl* AControl) {
  AnsiString Topic, File;
  // Each test also overwrites Topic and File, so after a search they belong to the control tested
  // last.
  auto HasTopic = [&](TControl* C) { return GetHelpTopic(C, Topic, File) != 0; };
  // Within a container without a topic, the first container inside it that has one.
  auto SearchInside = [&](TControl* From) -> TControl* {
    TControl* C = From;
    while (auto* W = dynamic_cast<TWinControl*>(C)) {
      // Goes down through the first container at each step; containers beside it are not tried.
      C = FirstHelpContainer(W);
      if (!C || HasTopic(C)) return C;
    }
    return nullptr;
  };
  TControl* Target = AControl;
  while (Target && !IsHelpContainer(Target)) Target = Target->Parent();
  // The form itself counts as too general at first, so a topic of something inside it is
  // preferred.
  if (!Target || Target == this) Target = SearchInside(this);
  // A page control of the control library stands for the page it shows.
  if (Target && IsLibraryPageControl(Target)) Target = RtlHooks().FormsControlLibrary.ActivePage(Target);
  if (Target && !HasTopic(Target)) Target = SearchInside(Target);
  if (!Target) Target = this;
  // Asked again for the chosen target, since the searches above may have left another control's
  // topic behind.
  Integer Context = GetHelpTopic(Target, Topic, File);
  if (Context == 0 && Target != this) Context = GetHelpTopic(this, Topic, File);
  if (Context != 0) {
    ShowHelpTopic(ChangeFileExt(File, ".chm"), Topic, false);
    return;
  }
  TPoint Mouse;
  GetCursorPos(&Mouse);
  // With no topic for the target or the form, the master help file's context 1 opens at the mouse.
  if (WhatsThisPopup) WhatsThisPopup(MasterHelpFile(), 1, Mouse);
}

void TFormWithHelp::ShowWhatsThisHelp(HWND AWnd, TPoint AMouse) {
  SetStatusBarState(cStatusBar_Clear, {});
  TControl* C = FindControl(AWnd);
  if (!C) return;
  const AnsiString File = ModuleWhatsThisHelpFile();
  AnsiString HelpFile = File;
  TControl* F = C->Parent();
  while (F && !F->Is<TCustomForm>() && !F->Is<TCustomFrame>()) F = F->Parent();
  if (!F) F = this;
  const AnsiString ClassPrefix = AnsiString(F->ClassName()).substr(1);
  auto Attempt = [&](const AnsiString& Name) {
    // Tries the form's instance name first and its class name second. For Edit1 on FindDialog1 of
    // class TFindDialog these are Dlg_FindDialog1_Edit1 and Dlg_FindDialog_Edit1. Equal names are
    // not looked up twice.
    Integer Context = ResolveIn(FWhatsThisHelp, File, Name, F->Name(), HelpFile);
    if (Context == 0 && !SameText(F->Name(), ClassPrefix))
      Context = ResolveIn(FWhatsThisHelp, File, Name, ClassPrefix, HelpFile);
    return Context;
  };
  Integer Context = Attempt(C->Name());
  // A control without a topic may be part of a larger one, so its direct parent is tried, unless
  // that is the form or frame already used as prefix.
  if (Context == 0 && C->Parent() && C->Parent() != F) Context = Attempt(C->Parent()->Name());
  const bool Hide = ClientProcs::ClientAPI_GetPrefHideFloatingPanels();
  // Floating panels are kept from hiding while the popup opens. The wait and the message
  // processing come before the user's preference is put back.
  ClientProcs::ClientAPI_SetPrefHideFloatingPanels(false);
  if (WhatsThisPopup) WhatsThisPopup(HelpFile, Context, AMouse);
  Sleep(200);
  if (Application) Application->ProcessMessages();
  ClientProcs::ClientAPI_SetPrefHideFloatingPanels(Hide);
}

bool TFormWithHelp::HandleHelpKey(Word AKey, TControl* AControl) {
  if (!FHandlesHelpKey || AKey != VK_F1) return false;
  // Marks F1 as dealt with, so that a WM_HELP for the same key press does not open a second help
  // window.
  FHelpKeyHandled = true;
  // With Ctrl, Shift or Alt down the key goes to the host, and it counts as handled whatever the
  // host answers.
  if (ModifierDown()) ForwardKeyToHost(AKey);
  else ShowContextHelp(AControl);
  return true;
}

void TFormWithHelp::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case CM_CHILDKEY:
      if (HandleHelpKey(Word(Message.WParam), reinterpret_cast<TControl*>(Message.LParam))) {
        Message.Result = 1;
        return;
      }
      break;
    case WM_HELP:
      if (const auto* Info = reinterpret_cast<const THelpInfo*>(Message.LParam);
          FHandlesHelpKey && Info && Info->ContextType == HELPINFO_WINDOW) {
        if (!FHelpKeyHandled) ShowWhatsThisHelp(Info->ItemHandle, Info->MousePos);
        // The mark serves for one message; the next WM_HELP, such as one from a click with the
        // help pointer, shows its help again.
        FHelpKeyHandled = false;
        Message.Result = 1;
        return;
      }
      break;
    default: break;
  }
  TForm::WndProc(Message);
}

// -- TServerDialog --------------------------------------------------------------------------------

void TServerDialog::AfterConstruction() {
  TFormWithHelp::AfterConstruction();
  if (auto Apply = RtlHooks().FormsControlLibrary.ApplyXPThemeToForm) Apply(this);
  CenterOnActiveMonitor(this);
  // Comes after the centring, so that a remembered placement takes precedence over the middle of
  // the monitor.
  if (PlacementRemembered()) LoadFormPlacement(this, true, true);
}

bool TServerDialog::PlacementRemembered() {
  // Loaded replaces the sizeable border by a dialog border, so FSizeable has to be asked as well
  // as the current style.
  return RememberPlacement() && (FSizeable || BorderStyle() == bsSizeable || BorderStyle() == bsSizeToolWin);
}

void TServerDialog::Loaded() {
  TFormWithHelp::Loaded();
  // The dialog border gives the dialog's look, and FSizeable lets CreateParams add the frame that
  // keeps the form resizable. The flag must be taken before the style changes.
  FSizeable = BorderStyle() == bsSizeable;
  if (FSizeable) SetBorderStyle(bsDialog);
  if (HandleAllocated()) RecreateWnd();
  if (auto Active = RtlHooks().FormsControlLibrary.VisualStylesActive; Active && Active()) SetColor(clBtnFace);
  const Integer ClientW = ClientWidth(), ClientH = ClientHeight();
  SetBorderIcons(GetBorderIcons());
  // Keeps the client area at its former size when the border icons change the frame. If the client
  // width drops from 400 to 392, the form becomes 8 wider.
  SetBounds(Left(), Top(), Width() + ClientW - ClientWidth(), Height() + ClientH - ClientHeight());
  ApplySystemFontTo(this);
}

void TServerDialog::CreateParams(TCreateParams& Params) {
  TFormWithHelp::CreateParams(Params);
  if (ShowContextHelpButton()) Params.ExStyle |= WS_EX_CONTEXTHELP;
  else Params.ExStyle &= ~DWORD(WS_EX_CONTEXTHELP);
  if (FSizeable) Params.Style |= WS_THICKFRAME;
  // Without a main window of the host, the parent chosen by the base class stays.
  if (ParentToHostWindow())
    if (HWND Host = GetClientMainWindowHandle()) Params.WndParent = Host;
}

void TServerDialog::DoShow() {
  TFormWithHelp::DoShow();
  ShowDynamicHelpForControl(this, this);
}

bool TServerDialog::CloseQuery() {
  const bool CanClose = TFormWithHelp::CloseQuery();
  // Saved only once the base class has agreed to close, so a refused attempt stores nothing.
  if (CanClose && PlacementRemembered()) SaveFormPlacement(this, true, true);
  return CanClose;
}

bool TServerDialog::DialogKey(Word AKey) {
  // Handles just Tab and Shift+Tab; combinations with Ctrl or Alt are left to the base class.
  if (AKey != VK_TAB || GetKeyState(VK_CONTROL) < 0 || GetKeyState(VK_MENU) < 0) return false;
  TWinControl* Focused = nullptr;
  // The focus may be in a window that is no control of this library, so the search climbs to the
  // nearest parent window that is one.
  for (HWND W = GetFocus(); W && !Focused; W = GetParent(W)) Focused = FindControl(W);
  TWinControl* Next = FindNextControl(Focused, GetKeyState(VK_SHIFT) >= 0, true, false);
  if (!Next) return true;
  auto* Holder = dynamic_cast<TExternalFormComponent*>(Next);
  // An external form takes the focus at its own first tab stop, not at the component that holds
  // it.
  if (Holder && Holder->ExternalForm()) OleCheck(Holder->ExternalForm()->FocusFirstTabStop());
  else Next->SetFocus();
  return true;
}

void TServerDialog::ControlInserted(TComponent* AComponent) {
  ApplySystemFontTo(AComponent);
  UpdateTranslatedFonts(AComponent);
}

void TServerDialog::Notification(TComponent* AComponent, TOperation Operation) {
  TFormWithHelp::Notification(AComponent, Operation);
  // Skipped while the form loads, since Loaded applies the font to the whole form at its end.
  if (Operation == opInsert && !ComponentState().Contains(csLoading)) ControlInserted(AComponent);
}

void TServerDialog::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case WM_NCCREATE:
      if (FSizeable) {
        DefaultHandler(&Message);
        return;
      }
      break;
    case CM_DIALOGKEY:
      if (DialogKey(Word(Message.WParam))) {
        Message.Result = 1;
        return;
      }
      break;
    case CM_CONTROLCHANGE:
      // The base class goes first, so the control is fully inserted before its fonts are set. A
      // zero LParam means removal and needs nothing more.
      TFormWithHelp::WndProc(Message);
      if (Message.LParam) ControlInserted(reinterpret_cast<TControl*>(Message.WParam));
      return;
    case CM_SHOWINGCHANGED:
      if (Showing() && Position() != poDesigned) {
        // Shown where it stands: the class library does not place it again.
        const TPosition Saved = Position();
        SetPosition(poDesigned);
        // The saved position comes back even when showing the form raises an exception.
        TScopeExit Restore([&] { SetPosition(Saved); });
        TFormWithHelp::WndProc(Message);
        return;
      }
      break;
    default: break;
  }
  TFormWithHelp::WndProc(Message);
}

// -- TServerViewForm ------------------------------------------------------------------------------

void TServerViewForm::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case CM_CHILDKEY: {
      // A function key pressed in one of the view's controls is the host's (stepping, running)
      // unless the control takes every key itself, as an editor does.
      const Word Key = Word(Message.WParam);
      const HWND Focus = GetFocus();
      // F1 is outside the range and goes on to the help handling of TFormWithHelp. A key that the
      // host does not take also continues to the base class.
      if (Key >= VK_F2 && Key <= VK_F12 && !(Focus && (SendMessage(Focus, WM_GETDLGCODE, 0, 0) & DLGC_WANTALLKEYS)) &&
          ForwardKeyToHost(Key)) {
        Message.Result = 1;
        return;
      }
      break;
    }
    // Claims arrows, Tab and the other keys, so they arrive below as WM_KEYDOWN and are not used
    // up by dialog navigation.
    case WM_GETDLGCODE: Message.Result = DLGC_WANTARROWS | DLGC_WANTTAB | DLGC_WANTALLKEYS; return;
    case WM_KEYDOWN:
      // F1 is offered to the help first and any other key goes to the host. The message ends here
      // in both cases, even when the host does not take the key.
      if (!HandleHelpKey(Word(Message.WParam), this)) ForwardKeyToHost(Word(Message.WParam));
      return;
    case WM_SYSKEYDOWN: ForwardKeyToHost(Word(Message.WParam)); return;
    default: break;
  }
  TFormWithHelp::WndProc(Message);
}

}  // namespace qw
