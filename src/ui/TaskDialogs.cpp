/*
 * Runs a task dialog and keeps its buttons, radio buttons, progress bar and results in step with
 * what the user, a scripted answer or a window notification does. DoExecute resets the results,
 * then asks the dialog service for an answer; when it gives none, a TTaskDialogForm is laid out
 * from the dialog's properties and shown modally. Push buttons, scripted answers and
 * TDN_BUTTON_CLICKED all go through Pressed, which lets OnButtonClicked refuse before a result is
 * stored. Items and the progress bar reach the form through the dialog's FForm, which is set just
 * while the form exists, so changes made at other times touch stored values alone.
 */
#include "ui/TaskDialogs.h"

#include <algorithm>

#include "base/Published.h"
#include "base/ScopeExit.h"
#include "base/Strings.h"
#include "base/Clock.h"
#include "ui/DialogKit.h"
#include "ui/ExtCtrls.h"
#include "ui/Graphics.h"
#include "ui/StdCtrls.h"

namespace qw {

using namespace dialogkit;

// The defaults given in these tables equal the starting values of the members in the class
// declarations, such as Max with 100 and FMax = 100, so a change to one needs the same change to
// the other. ModalResult has no default because its starting value depends on the item's index.
QW_PUBLISHED(TTaskDialogBaseButtonItem, "Dialogs",
             Property("Caption", &TTaskDialogBaseButtonItem::Caption, &TTaskDialogBaseButtonItem::SetCaption),
             Property("Default", &TTaskDialogBaseButtonItem::Default, &TTaskDialogBaseButtonItem::SetDefault)
                 .Default(false),
             Property("Enabled", &TTaskDialogBaseButtonItem::Enabled, &TTaskDialogBaseButtonItem::SetEnabled)
                 .Default(true))
QW_PUBLISHED(TTaskDialogButtonItem, "Dialogs",
             Property("CommandLinkHint", &TTaskDialogButtonItem::CommandLinkHint,
                      &TTaskDialogButtonItem::SetCommandLinkHint),
             Property("ElevationRequired", &TTaskDialogButtonItem::ElevationRequired,
                      &TTaskDialogButtonItem::SetElevationRequired)
                 .Default(false),
             Property("ModalResult", &TTaskDialogButtonItem::ModalResult, &TTaskDialogButtonItem::SetModalResult))
QW_CLASS_IMPL(TTaskDialogRadioButtonItem, "Dialogs")
QW_CLASS_IMPL(TTaskDialogButtons, "Dialogs")
QW_CLASS_IMPL(TTaskDialogButtonsEnumerator, "Dialogs")
QW_PUBLISHED(TTaskDialogProgressBar, "Dialogs",
             Property("MarqueeSpeed", &TTaskDialogProgressBar::MarqueeSpeed, &TTaskDialogProgressBar::SetMarqueeSpeed)
                 .Default(0),
             Property("Max", &TTaskDialogProgressBar::Max, &TTaskDialogProgressBar::SetMax).Default(100),
             Property("Min", &TTaskDialogProgressBar::Min, &TTaskDialogProgressBar::SetMin).Default(0),
             Property("Position", &TTaskDialogProgressBar::Position, &TTaskDialogProgressBar::SetPosition).Default(0),
             Property("State", &TTaskDialogProgressBar::State, &TTaskDialogProgressBar::SetState).Default(pbsNormal))
QW_PUBLISHED(
    TCustomTaskDialog, "Dialogs", Property("Buttons", &TCustomTaskDialog::Buttons, &TCustomTaskDialog::SetButtons),
    Property("Caption", &TCustomTaskDialog::Caption, &TCustomTaskDialog::SetCaption),
    Property("CommonButtons", &TCustomTaskDialog::CommonButtons, &TCustomTaskDialog::SetCommonButtons)
        .Default(TTaskDialogCommonButtons{tcbOk, tcbCancel}),
    Property("CustomFooterIcon", &TCustomTaskDialog::CustomFooterIcon, &TCustomTaskDialog::SetCustomFooterIcon),
    Property("CustomMainIcon", &TCustomTaskDialog::CustomMainIcon, &TCustomTaskDialog::SetCustomMainIcon),
    Property("DefaultButton", &TCustomTaskDialog::DefaultButton, &TCustomTaskDialog::SetDefaultButton)
        .Default(tcbOk),
    Property("ExpandButtonCaption", &TCustomTaskDialog::ExpandButtonCaption,
             &TCustomTaskDialog::SetExpandButtonCaption),
    Property("ExpandedText", &TCustomTaskDialog::ExpandedText, &TCustomTaskDialog::SetExpandedText),
    Property("Flags", &TCustomTaskDialog::Flags, &TCustomTaskDialog::SetFlags)
        .Default(TTaskDialogFlags{tfAllowDialogCancellation}),
    Property("FooterIcon", &TCustomTaskDialog::FooterIcon, &TCustomTaskDialog::SetFooterIcon).Default(tdiNone),
    Property("FooterText", &TCustomTaskDialog::FooterText, &TCustomTaskDialog::SetFooterText),
    Property("HelpContext", &TCustomTaskDialog::HelpContext, &TCustomTaskDialog::SetHelpContext).Default(0),
    Property("MainIcon", &TCustomTaskDialog::MainIcon, &TCustomTaskDialog::SetMainIcon).Default(tdiInformation),
    Property("ProgressBar", &TCustomTaskDialog::ProgressBar, &TCustomTaskDialog::SetProgressBar),
    Property("RadioButtons", &TCustomTaskDialog::RadioButtons, &TCustomTaskDialog::SetRadioButtons),
    Property("Text", &TCustomTaskDialog::Text, &TCustomTaskDialog::SetText),
    Property("Title", &TCustomTaskDialog::Title, &TCustomTaskDialog::SetTitle),
    Property("VerificationText", &TCustomTaskDialog::VerificationText, &TCustomTaskDialog::SetVerificationText),
    Event("OnButtonClicked", &TCustomTaskDialog::OnButtonClicked),
    Event("OnDialogConstructed", &TCustomTaskDialog::OnDialogConstructed),
    Event("OnDialogCreated", &TCustomTaskDialog::OnDialogCreated),
    Event("OnDialogDestroyed", &TCustomTaskDialog::OnDialogDestroyed),
    Event("OnExpanded", &TCustomTaskDialog::OnExpanded),
    Event("OnHyperlinkClicked", &TCustomTaskDialog::OnHyperlinkClicked),
    Event("OnNavigated", &TCustomTaskDialog::OnNavigated),
    Event("OnRadioButtonClicked", &TCustomTaskDialog::OnRadioButtonClicked),
    Event("OnTimer", &TCustomTaskDialog::OnTimer),
    Event("OnVerificationClicked", &TCustomTaskDialog::OnVerificationClicked))
QW_CLASS_IMPL(TTaskDialog, "Dialogs")
QW_CLASS_IMPL(EPlatformVersionException, "Dialogs")

TModalResult TaskDialogButtonResult(TTaskDialogCommonButton Button) {
  // Indexed by the enumeration's value, so the entries must stay in the order of
  // TTaskDialogCommonButton: tcbCancel is 3 and picks mrCancel.
  constexpr TModalResult cResults[] = {mrOk, mrYes, mrNo, mrCancel, mrRetry, mrTaskClose};
  return cResults[Button];
}

/// The form of a task dialog while it is shown.
class TTaskDialogForm : public TForm {
  QW_CLASS(TTaskDialogForm, TForm)
public:
  explicit TTaskDialogForm(TCustomTaskDialog* Dialog);
  // Null unless one of the two progress bar flags was set when the form was built.
  TProgressBar* Bar = nullptr;
  // Null when the dialog has no verification text.
  TCheckBox* Verification = nullptr;
  // Holds the radio controls in the order of the dialog's RadioButtons.
  std::vector<TRadioButton*> Radios;
};

QW_CLASS_IMPL(TTaskDialogForm, "Dialogs")

// ---- Buttons

TTaskDialogBaseButtonItem::TTaskDialogBaseButtonItem(TCollection* Collection)
    : TCollectionItem(Collection), FModalResult(100 + Index()) {}

// The modal result is copied too, replacing the one derived from the index, so source and copy
// answer to the same result. The default mark goes through SetDefault because the collection has
// to unmark its previous default button.
void TTaskDialogBaseButtonItem::Assign(TPersistent* Source) {
  if (auto* S = dynamic_cast<TTaskDialogBaseButtonItem*>(Source)) {
    FCaption = S->FCaption;
    FModalResult = S->FModalResult;
    FEnabled = S->FEnabled;
    SetDefault(S->FDefault);
    return;
  }
  TCollectionItem::Assign(Source);
}

void TTaskDialogBaseButtonItem::SetCaption(const AnsiString& Value) {
  FCaption = Value;
  // False reports a change to this one item rather than to the whole collection.
  Changed(false);
}

// Keeps the item's flag and the collection's FDefaultButton in agreement. Setting it unmarks the
// previous default through the owner; clearing it empties the owner's pointer just when it points
// here, so clearing a button that is not the default leaves the real one alone. The last
// assignment is what sets the flag for an item outside a collection.
void TTaskDialogBaseButtonItem::SetDefault(bool Value) {
  auto* Owner = static_cast<TTaskDialogButtons*>(Collection());
  if (Value && Owner) Owner->SetDefaultButton(this);
  else if (!Value && Owner && Owner->FDefaultButton == this) Owner->FDefaultButton = nullptr;
  FDefault = Value;
}

void TTaskDialogBaseButtonItem::SetEnabled(bool Value) {
  // An unchanged value returns early, so DoSetEnabled runs on real changes alone.
  if (FEnabled == Value) return;
  FEnabled = Value;
  DoSetEnabled();
}

TCustomTaskDialog* TTaskDialogBaseButtonItem::Client() const {
  auto* Owner = dynamic_cast<TTaskDialogButtons*>(Collection());
  return Owner ? Owner->Client() : nullptr;
}

// The DoButtonClick hook runs even when no form is shown; the rest needs one. A radio button
// reports its index and leaves the dialog open. A push button first asks Pressed, and the form
// gets its modal result, which ends ShowModal, once OnButtonClicked has agreed.
void TTaskDialogBaseButtonItem::Click() {
  DoButtonClick();
  TCustomTaskDialog* Dialog = Client();
  if (!Dialog || !Dialog->Form()) return;
  if (auto* Radio = dynamic_cast<TTaskDialogRadioButtonItem*>(this)) Dialog->DoOnRadioButtonClicked(Radio->Index());
  else if (Dialog->Pressed(FModalResult)) Dialog->Form()->SetModalResult(FModalResult);
}

// Joins caption and hint with a line break: "Save" with the hint "Keep changes" gives "Save\nKeep
// changes". Without a hint it is the plain caption, with no trailing break.
AnsiString TTaskDialogButtonItem::GetButtonText() {
  return CommandLinkHint().empty() ? Caption() : Caption() + "\n" + CommandLinkHint();
}

TTaskDialogRadioButtonItem::TTaskDialogRadioButtonItem(TCollection* Collection) : TTaskDialogBaseButtonItem(Collection) {
  // Replaces the 100-based result set by the base constructor, so new radio buttons start from 200
  // and new push buttons from 100: the second radio button gets 201, the second push button 101.
  SetModalResult(200 + Index());
}

// A dialog passes itself here while it is still being constructed. The cast finds it all the same,
// since members are initialized after the bases, when the object already counts as a
// TCustomTaskDialog. Any other kind of owner leaves FClient null.
TTaskDialogButtons::TTaskDialogButtons(TPersistent* AOwner, TClass ItemClass)
    : TOwnedCollection(AOwner, ItemClass), FClient(dynamic_cast<TCustomTaskDialog*>(AOwner)) {}

// Searches in collection order, so when two items share a modal result the first one is found.
TTaskDialogBaseButtonItem* TTaskDialogButtons::FindButton(TModalResult AModalResult) const {
  for (Integer I = 0; I < Count(); ++I)
    if (Items(I)->ModalResult() == AModalResult) return Items(I);
  return nullptr;
}

// Writes the FDefault flags directly: SetDefault calls this method, so calling it back from here
// would never end. Null unmarks the present default and leaves the collection without one.
void TTaskDialogButtons::SetDefaultButton(TTaskDialogBaseButtonItem* Value) {
  if (FDefaultButton && FDefaultButton != Value) FDefaultButton->FDefault = false;
  FDefaultButton = Value;
  if (Value) Value->FDefault = true;
}

void TTaskDialogButtons::SetInitialState() {
  for (Integer I = 0; I < Count(); ++I) Items(I)->SetInitialState();
}

void TTaskDialogButtons::Notify(TCollectionItem* Item, TCollectionNotification Action) {
  // An item that leaves the collection must not stay behind in FDefaultButton, which would then
  // point to a button no longer held here.
  if (Action != cnAdded && Item == FDefaultButton) FDefaultButton = nullptr;
  TOwnedCollection::Notify(Item, Action);
}

// ---- Progress bar

void TTaskDialogProgressBar::Assign(TPersistent* Source) {
  // The fields are copied directly because the setters clamp against the range in force. Copying
  // 200..300 onto 0..100 by calling SetMin(200) first would stop at 100. FClient is not copied, so
  // the bar stays with its own dialog.
  if (auto* S = dynamic_cast<TTaskDialogProgressBar*>(Source)) {
    FMax = S->FMax;
    FMin = S->FMin;
    FMarqueeSpeed = S->FMarqueeSpeed;
    FPosition = S->FPosition;
    FState = S->FState;
    Initialize();
    return;
  }
  TPersistent::Assign(Source);
}

// A maximum below the minimum is raised to it, which keeps FMin <= FMax, as std::clamp requires.
// With a range of 10..100 and position 80, SetMax(5) gives a maximum of 10 and moves the position
// to 10.
void TTaskDialogProgressBar::SetMax(Integer Value) {
  FMax = std::max(Value, FMin);
  FPosition = std::clamp(FPosition, FMin, FMax);
  Initialize();
}

// The mirror of SetMax: a minimum above the maximum is lowered to it. To move a range upwards, set
// Max first: from 0..100, SetMin(200) gives 100, while SetMax(300) followed by SetMin(200) gives
// 200..300.
void TTaskDialogProgressBar::SetMin(Integer Value) {
  FMin = std::min(Value, FMax);
  FPosition = std::clamp(FPosition, FMin, FMax);
  Initialize();
}

void TTaskDialogProgressBar::SetPosition(Integer Value) {
  FPosition = std::clamp(Value, FMin, FMax);
  Initialize();
}

void TTaskDialogProgressBar::SetState(TProgressBarState Value) {
  FState = Value;
  Initialize();
}

// ---- The form


void TTaskDialogProgressBar::Initialize() {
  // Without a form, or with a form built without a bar, the values just stay stored; DoExecute
  // calls this again once the form exists.
  if (!FClient || !FClient->FForm || !FClient->FForm->Bar) return;
  TProgressBar* Bar = FClient->FForm->Bar;
  // The range goes in before the position, so the position is applied to the range it belongs to.
  Bar->SetMin(FMin);
  Bar->SetMax(FMax);
  Bar->SetPosition(FPosition);
  Bar->SetState(FState);
}

namespace {

constexpr Integer cWidth = 440, cMargin = 12;

// Adds a wrapped label at Y and moves Y below it with a gap of 10, so successive calls stack
// downwards. The font, wrapping and width are set before the caption, so the height read
// afterwards is taken with all of them in place. The text is 416 wide: 440 less a margin of 12 on
// both sides.
TLabel* PutText(TWinControl* Parent, Integer& Y, const AnsiString& Text, bool Bold = false) {
  auto* L = PutLabel(Parent, cMargin, Y, "");
  if (Bold) {
    L->Font()->SetStyle(TFontStyles{fsBold});
    L->Font()->SetSize(L->Font()->Size() + 3);
  }
  L->SetWordWrap(true);
  L->SetWidth(cWidth - 2 * cMargin);
  L->SetCaption(Text);
  Y += L->Height() + 10;
  return L;
}

}  // namespace

// Lays the form out from top to bottom, with Y as the running position; a part whose text or flag
// is absent takes no room. The dialog's properties are read once here, so later changes to its
// texts or button lists do not alter a form already built.
TTaskDialogForm::TTaskDialogForm(TCustomTaskDialog* Dialog) : TForm(Application, 0) {
  SetBorderStyle(bsDialog);
  SetCaption(Dialog->Caption().empty() ? Application->Title() : Dialog->Caption());
  SetPosition(poScreenCenter);
  SetClientWidth(cWidth);
  TTaskDialogFlags Flags = Dialog->Flags();
  Integer Y = cMargin;
  if (!Dialog->Title().empty()) PutText(this, Y, Dialog->Title(), true);
  if (!Dialog->Text().empty()) PutText(this, Y, Dialog->Text());

  TTaskDialogButtons* RadioItems = Dialog->RadioButtons();
  for (Integer I = 0; I < RadioItems->Count(); ++I) {
    TTaskDialogBaseButtonItem* Item = RadioItems->Items(I);
    auto* R = Put<TRadioButton>(this, cMargin + 8, Y, cWidth - 2 * cMargin - 8, 20);
    R->SetCaption(Item->Caption());
    R->SetEnabled(Item->Enabled());
    // Checks the item marked Default, or the first one when none is marked, unless
    // tfNoDefaultRadioButton turns that fallback off. The click handler is attached afterwards, so
    // this initial check is not reported as a choice by the user.
    R->SetChecked(Item->Default() || (I == 0 && !RadioItems->DefaultButton() &&
                                      !Flags.Contains(tfNoDefaultRadioButton)));
    // The handler holds the item by pointer, so the item must stay in its collection while the
    // form is shown.
    R->OnClick = [Item](TObject*) { Item->Click(); };
    Radios.push_back(R);
    Y += 24;
  }
  if (!Dialog->ExpandedText().empty()) {
    // Details that start expanded become part of the form. Otherwise a button offers them, and
    // they appear in a message of their own without the form being laid out again.
    if (Dialog->Expanded()) PutText(this, Y, Dialog->ExpandedText());
    else {
      auto* More = PutButton(this, cMargin, Y, Dialog->ExpandButtonCaption().empty() ? AnsiString("Show details")
                                                                                     : Dialog->ExpandButtonCaption(),
                             mrNone, "ExpandButton");
      More->SetWidth(110);
      More->OnClick = [this, Dialog](TObject*) {
        Dialog->DoOnExpandButtonClicked(true);
        // mrNone does not end the modal loop, so the task dialog is still open after the message
        // is closed.
        SetModalResult(mrNone);
        ShowMessage(Dialog->ExpandedText());
      };
      Y += 32;
    }
  }
  if (Flags.Contains(tfShowProgressBar) || Flags.Contains(tfShowMarqueeProgressBar)) {
    Bar = Put<TProgressBar>(this, cMargin, Y, cWidth - 2 * cMargin, 16, "ProgressBar");
    Y += 26;
  }

  // Buttons of its own: one per line as command links, else in the row of buttons.
  bool Links = Flags.Contains(tfUseCommandLinks) || Flags.Contains(tfUseCommandLinksNoIcon);
  // Caption and result of the buttons that share the bottom row, from left to right. The dialog's
  // own buttons are added first, so they stand to the left of the common ones.
  std::vector<std::pair<AnsiString, TModalResult>> Row;
  TTaskDialogButtons* Own = Dialog->Buttons();
  for (Integer I = 0; I < Own->Count(); ++I) {
    TTaskDialogBaseButtonItem* Item = Own->Items(I);
    if (!Links) {
      Row.emplace_back(Item->Caption(), Item->ModalResult());
      continue;
    }
    // The button is given mrNone so that it cannot close the form by itself; Item->Click() does so
    // after OnButtonClicked has had its say.
    auto* B = PutButton(this, cMargin, Y, Item->Caption(), mrNone, "", Item->Default());
    B->SetWidth(cWidth - 2 * cMargin);
    B->SetHeight(28);
    B->SetEnabled(Item->Enabled());
    B->OnClick = [Item](TObject*) { Item->Click(); };
    Y += B->Height() + 4;
    // A command link's hint: a second, quieter line under its button.
    if (auto* Link = dynamic_cast<TTaskDialogButtonItem*>(Item); Link && !Link->CommandLinkHint().empty()) {
      auto* Hint = PutLabel(this, cMargin + 8, Y, Link->CommandLinkHint());
      Hint->Font()->SetColor(clGrayText);
      Y += Hint->Height() + 4;
    }
    Y += 2;
  }
  // Also indexed by TTaskDialogCommonButton, so the order must match the enumeration.
  constexpr const char* cCaptions[] = {"OK", "&Yes", "&No", "Cancel", "&Retry", "&Close"};
  for (TTaskDialogCommonButton B : {tcbOk, tcbYes, tcbNo, tcbCancel, tcbRetry, tcbClose})
    if (Dialog->CommonButtons().Contains(B)) Row.emplace_back(cCaptions[B], TaskDialogButtonResult(B));

  // The verification check box and the row of buttons share this line, the box at the left and the
  // buttons from the right.
  Integer BottomY = Y + 4;
  if (!Dialog->VerificationText().empty()) {
    Verification = Put<TCheckBox>(this, cMargin, BottomY + 4, 200, 20, "VerificationCheck");
    Verification->SetCaption(Dialog->VerificationText());
    // Set before the handler is attached, so showing the starting state does not raise
    // OnVerificationClicked.
    Verification->SetChecked(Flags.Contains(tfVerificationFlagChecked));
    Verification->OnClick = [this, Dialog](TObject*) { Dialog->DoOnVerificationClicked(Verification->Checked()); };
  }
  Integer X = cWidth - cMargin;
  // The row is placed from the right edge in steps of 80, so it is walked backwards to keep its
  // order. With OK and Cancel, X starts at 428; Cancel takes 348 and is put at 353, then OK takes
  // 268 and is put at 273.
  for (auto It = Row.rbegin(); It != Row.rend(); ++It) {
    X -= 80;
    TModalResult R = It->second;
    // A default among the dialog's own buttons wins; the common DefaultButton counts just when no
    // own button is marked.
    bool Default = (Own->FindButton(R) && Own->FindButton(R)->Default()) ||
                   (!Own->DefaultButton() && R == TaskDialogButtonResult(Dialog->DefaultButton()));
    // The last argument is true for the mrCancel button alone, and just when the flags allow the
    // dialog to be cancelled.
    auto* B = PutButton(this, X + 5, BottomY, It->first, mrNone, "", Default,
                        R == mrCancel && Flags.Contains(tfAllowDialogCancellation));
    // The lookup is by result, so a common button with the same result as one of the dialog's own
    // buttons follows that item's enabled state and click. Other common buttons have no item and
    // call Pressed themselves.
    if (TTaskDialogBaseButtonItem* Item = Own->FindButton(R)) {
      B->SetEnabled(Item->Enabled());
      B->OnClick = [Item](TObject*) { Item->Click(); };
    } else {
      B->OnClick = [this, Dialog, R](TObject*) {
        if (Dialog->Pressed(R)) SetModalResult(R);
      };
    }
  }
  Y = BottomY + 34;
  if (!Dialog->FooterText().empty()) PutText(this, Y, Dialog->FooterText());
  SetClientHeight(Y);
}

// ---- The dialog

TCustomTaskDialog::TCustomTaskDialog(TComponent* AOwner)
    : TComponent(AOwner),
      FButtons(std::make_unique<TTaskDialogButtons>(this, TTaskDialogButtonItem::StaticClass())),
      FRadioButtons(std::make_unique<TTaskDialogButtons>(this, TTaskDialogRadioButtonItem::StaticClass())),
      FCustomFooterIcon(std::make_unique<TIcon>()),
      FCustomMainIcon(std::make_unique<TIcon>()),
      FProgressBar(std::make_unique<TTaskDialogProgressBar>(this)) {}

TCustomTaskDialog::~TCustomTaskDialog() = default;

// The dialog keeps its own icon object and assigns into it, so Value is not taken over from the
// caller.
void TCustomTaskDialog::SetCustomFooterIcon(TIcon* Value) { FCustomFooterIcon->Assign(Value); }
void TCustomTaskDialog::SetCustomMainIcon(TIcon* Value) { FCustomMainIcon->Assign(Value); }

// Zero both when no form is shown and when the form has no window handle yet.
HWND TCustomTaskDialog::Handle() const { return FForm && FForm->HandleAllocated() ? FForm->Handle() : 0; }

void TCustomTaskDialog::DoOnButtonClicked(Integer AModalResult, bool& CanClose) {
  OnButtonClicked(this, AModalResult, CanClose);
}

void TCustomTaskDialog::DoOnExpandButtonClicked(bool Expanded) {
  // Stored before the event, so a handler that reads Expanded sees the new state.
  FExpanded = Expanded;
  OnExpanded(this);
}

void TCustomTaskDialog::DoOnHyperlinkClicked(const AnsiString& AURL) {
  FURL = AURL;
  OnHyperlinkClicked(this);
}

// ButtonID is an index into RadioButtons, not a modal result. An index out of range, such as the
// -1 CallbackProc passes for an unknown result, clears the choice, and the event is still raised.
void TCustomTaskDialog::DoOnRadioButtonClicked(Integer ButtonID) {
  FRadioButton = ButtonID >= 0 && ButtonID < FRadioButtons->Count()
                     ? static_cast<TTaskDialogRadioButtonItem*>(FRadioButtons->Items(ButtonID))
                     : nullptr;
  OnRadioButtonClicked(this);
}

void TCustomTaskDialog::DoOnTimer(Cardinal TickCount, bool& Reset) { OnTimer(this, TickCount, Reset); }

// The flag doubles as the check box's state, so it is updated before the event and a handler can
// read the new state from Flags.
void TCustomTaskDialog::DoOnVerificationClicked(bool Checked) {
  if (Checked) FFlags.Include(tfVerificationFlagChecked);
  else FFlags.Exclude(tfVerificationFlagChecked);
  OnVerificationClicked(this);
}

HRESULT TCustomTaskDialog::CallbackProc(HWND, UINT Msg, WPARAM wParam, LPARAM lParam, NativeInt) {
  switch (Msg) {
    case TDN_BUTTON_CLICKED: return Pressed(TModalResult(wParam)) ? 0 : 1;
    case TDN_CREATED: DoOnDialogCreated(); break;
    case TDN_DIALOG_CONSTRUCTED: DoOnDialogContructed(); break;
    case TDN_DESTROYED: DoOnDialogDestroyed(); break;
    case TDN_EXPANDO_BUTTON_CLICKED: DoOnExpandButtonClicked(wParam != 0); break;
    case TDN_HELP: DoOnHelp(); break;
    case TDN_HYPERLINK_CLICKED:
      // A null lParam gives an empty URL instead of being read as text.
      DoOnHyperlinkClicked(lParam ? WideToUtf8(reinterpret_cast<const char16_t*>(lParam)) : AnsiString());
      break;
    case TDN_NAVIGATED: DoOnNavigated(); break;
    case TDN_RADIO_BUTTON_CLICKED: {
      // The notification carries the radio button's modal result, while DoOnRadioButtonClicked
      // wants an index: by default 201 finds the second radio button and becomes 1.
      TTaskDialogBaseButtonItem* Radio = FRadioButtons->FindButton(TModalResult(wParam));
      DoOnRadioButtonClicked(Radio ? Radio->Index() : -1);
      break;
    }
    case TDN_TIMER: {
      bool Reset = false;
      DoOnTimer(Cardinal(wParam), Reset);
      return Reset ? 1 : 0;
    }
    case TDN_VERIFICATION_CLICKED: DoOnVerificationClicked(wParam == 1); break;
    default: break;
  }
  return 0;
}

// The result and the button are stored after the handler has agreed, so a refused press leaves the
// earlier values as they were. FButton becomes null when the result belongs to none of the
// dialog's own buttons.
bool TCustomTaskDialog::Pressed(TModalResult Result) {
  bool CanClose = true;
  DoOnButtonClicked(Result, CanClose);
  if (!CanClose) return false;
  FModalResult = Result;
  FButton = FButtons->FindButton(Result);
  return true;
}

bool TCustomTaskDialog::Execute() { return DoExecute(0); }

bool TCustomTaskDialog::DoExecute(HWND) {
  // Results of an earlier run are cleared first. The mrNone set here is also how the end of this
  // method recognizes that no press was accepted.
  FModalResult = mrNone;
  FButton = nullptr;
  FExpanded = FFlags.Contains(tfExpandedByDefault);
  FButtons->SetInitialState();
  FRadioButtons->SetInitialState();
  // Starts with the radio button that counts as chosen if the user touches none: the marked
  // default, else the first, or null when there are none or the flag asks for no default.
  FRadioButton = FFlags.Contains(tfNoDefaultRadioButton) || !FRadioButtons->Count()
                     ? nullptr
                     : static_cast<TTaskDialogRadioButtonItem*>(
                           FRadioButtons->DefaultButton() ? FRadioButtons->DefaultButton() : FRadioButtons->Items(0));
  DoOnDialogCreated();
  // Created before the service is asked, so OnDialogDestroyed follows OnDialogCreated on the
  // scripted path as well as after the form.
  TScopeExit Destroyed([this] { DoOnDialogDestroyed(); });

  // Title and text on two lines when both are present, else whichever is not empty, so no stray
  // line break appears.
  AnsiString Shown = FTitle.empty() ? FText : FText.empty() ? FTitle : FTitle + "\n" + FText;
  AnsiString Line = "Task dialog " + FCaption + ": " + Shown;
  // Without an answer from the service, the loop ends and the form is shown. An answer whose press
  // OnButtonClicked refuses leads to another request, as a user would have to press again.
  for (;;) {
    TDialogAnswer A;
    if (!DialogServiceAnswer({dkTask, FCaption, Shown}, Line, A)) break;
    // A negative value leaves the dialog's flags as they are.
    if (A.Options >= 0) {
      bool Was = FFlags.Contains(tfVerificationFlagChecked);
      FFlags = TTaskDialogFlags::FromInteger(Cardinal(A.Options));
      // A changed check state is first put back and then applied by DoOnVerificationClicked, so
      // the change passes through the same virtual method as a user's click. If the flag was off
      // and the answer turns it on, it is excluded here, and the call with true includes it again
      // and raises the event.
      if (Was != FFlags.Contains(tfVerificationFlagChecked)) {
        FFlags.Contains(tfVerificationFlagChecked) ? FFlags.Exclude(tfVerificationFlagChecked)
                                                   : FFlags.Include(tfVerificationFlagChecked);
        DoOnVerificationClicked(!Was);
      }
    }
    if (!A.Text.empty())
      for (Integer I = 0; I < FRadioButtons->Count(); ++I)
        if (SameText(FRadioButtons->Items(I)->Caption(), A.Text)) DoOnRadioButtonClicked(I);
    // Runs before the press is handled, so OnButtonClicked sees what it changed.
    if (A.Apply) A.Apply(this);
    if (Pressed(A.Result)) return true;
  }

  std::unique_ptr<TTaskDialogForm> Form(new TTaskDialogForm(this));
  // Must be set before Initialize, which finds the bar through FForm and would otherwise return
  // without showing the stored values.
  FForm = Form.get();
  // Locals are destroyed in reverse order, so FForm is null again before the form is deleted, and
  // OnDialogDestroyed comes after both.
  TScopeExit Gone([this] { FForm = nullptr; });
  FProgressBar->Initialize();
  std::unique_ptr<TTimer> Timer;
  if (FFlags.Contains(tfCallbackTimer)) {
    Timer = std::make_unique<TTimer>(nullptr);
    Timer->SetInterval(200);
    UInt64 Start = GetTickCount64();
    Timer->SetOnTimer([this, &Start](TObject*) {
      bool Reset = false;
      DoOnTimer(Cardinal(GetTickCount64() - Start), Reset);
      if (Reset) Start = GetTickCount64();
    });
  }
  DoOnDialogContructed();
  TModalResult Result = Form->ShowModal();
  // An accepted press has already stored its result, which is kept. Otherwise the form's own
  // result is taken, with mrNone turned into mrCancel so that callers do not see an empty result.
  if (FModalResult == mrNone) {
    // Closed by its border or Escape: the dialog was cancelled.
    if (Result == mrNone || Result == mrCancel) Result = mrCancel;
    FModalResult = Result;
  }
  // True even for a cancelled dialog; callers tell the outcome from ModalResult.
  return true;
}

}  // namespace qw
