// The base forms of the module's windows and the help behind them. TFormWithHelp takes the host's
// user-interface font and answers F1 with the topic of the control under the focus; TServerDialog
// adds what every dialog of the module does (host window as owner, centred on the active monitor,
// remembered placement, Tab into hosted forms); TServerViewForm is the base of the forms the host
// shows as panels and editors and passes the keys they do not use to the host's hotkeys.
//
// Help topics are looked up in topic tables beside the module's help files: "<help file>.id", lines
// of "name=value", where a number is a help context and "n,Reference" names a topic of another
// server's help.
#pragma once

#include <memory>

#include "ui/Forms.h"

namespace qw {

class TFont;

/// What WM_HELP carries in its LParam: the window the help is about and the mouse position.
struct THelpInfo {
  Integer ContextType = 0;
  HWND ItemHandle = 0;
  TPoint MousePos;
};
inline constexpr Integer HELPINFO_WINDOW = 1;

/// One help file's topic table and its list of references to other servers' topics.
class THelpTopicTable {
public:
  /// Reads "<HelpFile without extension>.id" when the table is empty (a file without lines leaves it
  /// empty and is read again next time).
  void Load(const AnsiString& HelpFile);
  /// The context number of the topic Name (with a prefix: "Dlg_" + Prefix + "_" + Name), 0 when
  /// there is none. A reference is resolved in its server's help file, which then becomes HelpFile.
  Integer Resolve(const AnsiString& Name, const AnsiString& Prefix, AnsiString& HelpFile);
  bool Empty() const { return FIds.empty(); }

private:
  std::vector<std::pair<AnsiString, Integer>> FIds;  // sorted by name, case ignored
  std::vector<AnsiString> FReferences;
};

/// The module's HTML help file (the module file's name with ".chm", in the help folders).
AnsiString ModuleHtmlHelpFile();
/// The module's what's-this help file: the same name followed by "wth", with ".hlp".
AnsiString ModuleWhatsThisHelpFile();
/// The host's master help file.
AnsiString MasterHelpFile();

class TServerDialog;

/// The base of every form of the module.
class TFormWithHelp : public TForm {
  QW_CLASS(TFormWithHelp, TForm)
public:
  explicit TFormWithHelp(TComponent* AOwner);
  TFormWithHelp(TComponent* AOwner, Integer Dummy);
  ~TFormWithHelp() override;
  /// Takes the host's font settings, then reads the form stream.
  void AfterConstruction() override;

  /// The help context of the control (0: none); sets the topic name and the help file.
  virtual Integer GetHelpTopic(TControl* AControl, AnsiString& ATopic, AnsiString& AHelpFile);
  virtual AnsiString GetHelpControlName(TControl* AControl);
  /// Shows the help for the control (F1).
  virtual void ShowContextHelp(TControl* AControl);
  /// Whether the host uses its system font; false without a client.
  virtual bool GetUseSystemFont();
  virtual bool GetUseSystemLocaleLanguage();
  /// Gives AFont the host's font when the host uses its system font.
  virtual void ApplySystemFont(TFont* AFont);

  /// In the unattended test mode prints "Running modal dialog <class> <caption>" and ends the
  /// process with exit code 1.
  Integer ShowModal() override;
  /// Gives every published font of the component, its child controls and the components it owns
  /// the host's font (when the host uses its system font).
  void ApplySystemFontTo(TComponent* AComponent);
  /// Lets the host fit the fonts of the component and its owned components to its language.
  void UpdateTranslatedFonts(TComponent* AComponent);

  bool HandlesHelpKey() const { return FHandlesHelpKey; }
  void SetHandlesHelpKey(bool Value) { FHandlesHelpKey = Value; }
  bool HelpKeyHandled() const { return FHelpKeyHandled; }
  void SetHelpKeyHandled(bool Value) { FHelpKeyHandled = Value; }
  bool UseSystemFont() const { return FUseSystemFont; }
  bool UseSystemLocaleLanguage() const { return FUseSystemLocaleLanguage; }
  TFont* SystemFont() const { return FSystemFont.get(); }

  /// The what's-this pop-up for a window at a screen point.
  void ShowWhatsThisHelp(HWND AWnd, TPoint AMouse);

protected:
  void Loaded() override;
  void WndProc(TMessage& Message) override;
  /// F1 for a control: shows help, or with Ctrl, Shift or Alt down passes the key to the host.
  /// False for any other key.
  bool HandleHelpKey(Word AKey, TControl* AControl);

private:
  void Construct();
  Integer ResolveIn(THelpTopicTable& Table, const AnsiString& File, const AnsiString& Name, const AnsiString& Prefix,
                    AnsiString& AHelpFile);

  THelpTopicTable FHtmlHelp, FWhatsThisHelp;
  bool FHelpKeyHandled = false;
  bool FHandlesHelpKey = true;
  bool FUseSystemFont = false;
  bool FUseSystemLocaleLanguage = false;
  std::unique_ptr<TFont> FSystemFont;
};

/// The base of the module's dialogs.
class TServerDialog : public TFormWithHelp {
  QW_CLASS(TServerDialog, TFormWithHelp)
public:
  explicit TServerDialog(TComponent* AOwner) : TFormWithHelp(AOwner) {}
  TServerDialog(TComponent* AOwner, Integer Dummy) : TFormWithHelp(AOwner, Dummy) {}
  /// Reads the form stream, gives the dialog the control library's frame, centres it on the active
  /// monitor and restores its placement.
  void AfterConstruction() override;

  virtual Integer FirstQuery() { return 0; }
  virtual TBorderIcons GetBorderIcons() { return {biSystemMenu, biHelp}; }
  virtual bool RememberPlacement() { return true; }
  virtual bool ParentToHostWindow() { return true; }
  virtual bool ShowContextHelpButton() { return true; }
  virtual bool LastQuery() { return true; }

  bool CloseQuery() override;
  /// Designed with a sizeable border (shown with the dialog border and a sizing frame).
  bool Sizeable() const { return FSizeable; }
  /// Whether the placement is kept: RememberPlacement and the dialog can be resized.
  bool PlacementRemembered();

protected:
  void Loaded() override;
  void CreateParams(TCreateParams& Params) override;
  void DoShow() override;
  void WndProc(TMessage& Message) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

private:
  bool DialogKey(Word AKey);
  void ControlInserted(TComponent* AComponent);
  bool FSizeable = false;
};

/// The base of the forms the host shows as panels and editors.
class TServerViewForm : public TFormWithHelp {
  QW_CLASS(TServerViewForm, TFormWithHelp)
public:
  explicit TServerViewForm(TComponent* AOwner) : TFormWithHelp(AOwner) {}
  TServerViewForm(TComponent* AOwner, Integer Dummy) : TFormWithHelp(AOwner, Dummy) {}
  virtual void SetViewState(const AnsiString& AState) { (void)AState; }
  virtual void GetViewState(AnsiString& AState) { (void)AState; }

protected:
  void WndProc(TMessage& Message) override;
};

/// Shows a topic: in the host's dynamic help, in its navigation (integrated help) or in its
/// knowledge centre.
void ShowHelpTopic(const AnsiString& AHelpFile, const AnsiString& ATopic, bool ADynamic);
/// Runs the host command "HelpAdvisor:ShowDynamicHelp" for the address.
void ShowDynamicHelp(const AnsiString& AAddress, bool AForceUpdate);
/// The form's topic for the control, in the host's dynamic help; nothing when it has none.
void ShowDynamicHelpForControl(TCustomForm* AForm, TControl* AControl);
/// Adds the key, with the states of Alt, Shift and Ctrl, to the host's hotkey buffer and launches
/// the hotkey when it is complete; false when the host does not take the key.
bool ForwardKeyToHost(Word AKey);
/// The outermost window of AWnd's parents.
HWND GetTopLevelParentWindow(HWND AWnd);

/// The operating system's help pop-up, which this system lacks: the call goes to the procedure
/// set here (nothing while none is set).
using TWhatsThisPopup = void (*)(const AnsiString& AHelpFile, Integer AContext, TPoint AMouse);
void SetWhatsThisPopup(TWhatsThisPopup AProc);

}  // namespace qw
