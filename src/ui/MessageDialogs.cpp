// Message dialogs and boxes, ShowMessage and input queries: forms built in code, shown through
// the dialog service.
#include <algorithm>
#include <memory>

#include "base/Published.h"
#include "ui/Dialogs.h"
#include "ui/ExtCtrls.h"
#include "platform/Gdi.h"
#include "ui/StdCtrls.h"

namespace qw {

// Builds message and input dialogs as forms in code, sized from the average character of the
// form's font, and runs them modally. ShowMessage and the MessageDlg calls end in
// MessageDlgCaption, while MessageBox turns its flag bits into the same kinds and button sets.
// Both offer the question to the dialog service first and build a form through CreateMessageDialog
// only when it gives no answer. InputQuery keeps that order with a form of its own. The function
// that shows a form also owns it and frees it on return.
QW_CLASS_IMPL(TMessageForm, "Dialogs")

namespace {

struct TButtonInfo {
  const char* Name;
  const char* Caption;
  TModalResult Result;
};

// Indexed directly by TMsgDlgBtn, so the rows must stay in the order of that enumeration. Help
// carries mrNone, which does not end a modal form.
constexpr TButtonInfo cButtons[] = {
    {"Yes", "&Yes", mrYes},
    {"No", "&No", mrNo},
    {"OK", "OK", mrOk},
    {"Cancel", "Cancel", mrCancel},
    {"Abort", "&Abort", mrAbort},
    {"Retry", "&Retry", mrRetry},
    {"Ignore", "&Ignore", mrIgnore},
    {"All", "&All", mrAll},
    {"NoToAll", "N&o to All", mrNoToAll},
    {"YesToAll", "Yes to &All", mrYesToAll},
    {"Help", "&Help", mrNone},
};

AnsiString CaptionOf(TMsgDlgType Type) {
  switch (Type) {
    case mtWarning: return "Warning";
    case mtError: return "Error";
    case mtInformation: return "Information";
    case mtConfirmation: return "Confirm";
    // mtCustom ends up here and takes the application's title, or an empty caption while there is
    // no Application object.
    default: return Application ? Application->Title() : AnsiString();
  }
}

/// The classic icons of the message kinds, drawn in 32 x 32 pixels.
void DrawKindIcon(TCanvas* C, TMsgDlgType Type) {
  C->Brush()->SetColor(clBtnFace);
  C->FillRect({0, 0, 32, 32});
  C->Pen()->SetColor(clBlack);
  C->Font()->SetName("Times New Roman");
  C->Font()->SetStyle({fsBold});
  // A negative height asks for the height of the characters themselves, without the internal
  // leading of the cell.
  C->Font()->SetHeight(-24);
  C->Brush()->SetStyle(bsClear);
  auto Letter = [&](const char* S, TColor Color) {
    C->Font()->SetColor(Color);
    TRect R(0, 0, 32, 32);
    AnsiString Text = S;
    C->TextRect(R, Text, {tfCenter, tfVerticalCenter, tfSingleLine, tfNoPrefix});
  };
  switch (Type) {
    case mtWarning: {
      C->Brush()->SetColor(clYellow);
      TPoint P[] = {{16, 1}, {31, 29}, {1, 29}};
      C->Polygon(P);
      // The brush goes clear again once the shape is filled, so that the letter's background does
      // not paint over it.
      C->Brush()->SetStyle(bsClear);
      Letter("!", clBlack);
      break;
    }
    case mtError:
      C->Brush()->SetColor(clRed);
      C->Ellipse(1, 1, 31, 31);
      C->Pen()->SetColor(clWhite);
      C->Pen()->SetWidth(3);
      C->MoveTo(10, 10);
      C->LineTo(22, 22);
      C->MoveTo(22, 10);
      C->LineTo(10, 22);
      break;
    case mtInformation:
      C->Brush()->SetColor(clWhite);
      C->Ellipse(1, 1, 31, 31);
      C->Brush()->SetStyle(bsClear);
      Letter("i", clBlue);
      break;
    case mtConfirmation:
      C->Brush()->SetColor(clWhite);
      C->Ellipse(1, 1, 31, 31);
      C->Brush()->SetStyle(bsClear);
      Letter("?", clBlue);
      break;
    default: break;
  }
}

/// The average character size of a font, the unit dialogs are laid out in.
TPoint AveCharSize(TCanvas* C) {
  TPoint R;
  // The sample holds 52 letters, so a text 312 pixels wide gives an average of 6.
  R.X = C->TextWidth("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") / 52;
  R.Y = C->TextHeight("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  return R;
}

// Scales A by B / C through a 64-bit product, adding half of C to round to nearest for the
// non-negative values used here. With an average width of 6, a 50-unit button is (50 * 6 + 2) / 4
// = 75 pixels.
Integer MulDivI(Integer A, Integer B, Integer C) { return Integer((Int64(A) * B + C / 2) / C); }

}  // namespace

// Measures first, then sizes the form, then places the controls from the same numbers. The caller
// must free the returned form; the controls are owned by it and go with it.
TForm* CreateMessageDialog(const AnsiString& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons) {
  auto* Form = new TMessageForm(Application);
  try {
    Form->SetBorderStyle(bsDialog);
    Form->SetKeyPreview(true);
    TCanvas* C = Form->Canvas();
    // The form has no window to measure on yet, so its canvas borrows the screen's device context.
    // The canvas must let go of it before ReleaseDC gives it back.
    HDC DC = GetDC(0);
    C->SetHandle(DC);
    C->SetFont(Form->Font());
    TPoint Units = AveCharSize(C);
    Integer HorzMargin = MulDivI(8, Units.X, 4), VertMargin = MulDivI(8, Units.Y, 8);
    Integer HorzSpacing = MulDivI(10, Units.X, 4), VertSpacing = MulDivI(10, Units.Y, 8);
    Integer ButtonWidth = MulDivI(50, Units.X, 4), ButtonHeight = MulDivI(14, Units.Y, 8);
    Integer ButtonSpacing = MulDivI(4, Units.X, 4);
    // The buttons share one width: the standard one, or the widest caption plus 8 pixels if that
    // is larger. The hotkey mark is stripped because it takes no room on screen.
    for (TMsgDlgBtn B : Buttons)
      ButtonWidth = std::max(ButtonWidth, C->TextWidth(StripHotkey(cButtons[B].Caption)) + 8);
    // Half the screen width is the limit for wrapping. tfCalcRect then draws nothing and changes
    // the rectangle to the size the wrapped text needs.
    TRect TextRect(0, 0, (Screen ? Screen->Width() : 1024) / 2, 0);
    AnsiString Text = Msg;
    C->TextRect(TextRect, Text, {tfExpandTabs, tfCalcRect, tfWordBreak});
    C->SetHandle(0);
    ReleaseDC(0, DC);
    bool HasIcon = DlgType != mtCustom;
    Integer IconTextWidth = TextRect.Right, IconTextHeight = TextRect.Bottom;
    if (HasIcon) {
      IconTextWidth += 32 + HorzSpacing;
      IconTextHeight = std::max(IconTextHeight, 32);
    }
    Integer Count = Buttons.Size();
    // There is one gap fewer than there are buttons: three of 75 pixels with gaps of 6 take 3 * 75
    // + 2 * 6 = 237. An empty set must give 0, not a negative gap.
    Integer GroupWidth = Count ? ButtonWidth * Count + ButtonSpacing * (Count - 1) : 0;
    Form->SetClientWidth(std::max(IconTextWidth, GroupWidth) + HorzMargin * 2);
    Form->SetClientHeight(IconTextHeight + ButtonHeight + VertSpacing + VertMargin * 2);
    Form->SetCaption(CaptionOf(DlgType));
    Form->SetPosition(poScreenCenter);
    if (HasIcon) {
      auto* Image = new TImage(Form);
      Image->SetName("Image");
      Image->SetParent(Form);
      Image->Picture()->Bitmap()->SetSize(32, 32);
      DrawKindIcon(Image->Picture()->Bitmap()->Canvas(), DlgType);
      Image->SetBounds(HorzMargin, VertMargin, 32, 32);
    }
    auto* Label = new TLabel(Form);
    Label->SetName("Message");
    Label->SetParent(Form);
    Label->SetWordWrap(true);
    Label->SetCaption(Msg);
    // The difference is 0 without an icon and 32 + HorzSpacing with one. With a spacing of 15 and
    // a margin of 12 the text starts at 47 + 12 = 59.
    Label->SetBounds(IconTextWidth - TextRect.Right + HorzMargin, VertMargin, TextRect.Right, TextRect.Bottom);
    // The last choice in each chain may be absent from the set, and then no button gets that role.
    // Abort, Retry, Ignore makes Retry the default and has no cancel button; a lone OK is both.
    TMsgDlgBtn Default = Buttons.Contains(mbOK) ? mbOK : Buttons.Contains(mbYes) ? mbYes : mbRetry;
    TMsgDlgBtn Cancel = Buttons.Contains(mbCancel) ? mbCancel : Buttons.Contains(mbNo) ? mbNo : mbOK;
    Integer X = (Form->ClientWidth() - GroupWidth) / 2;
    for (TMsgDlgBtn B : Buttons) {
      auto* Btn = new TButton(Form);
      Btn->SetName(cButtons[B].Name);
      Btn->SetParent(Form);
      Btn->SetCaption(cButtons[B].Caption);
      Btn->SetModalResult(cButtons[B].Result);
      if (B == Default) Btn->SetDefault(true);
      if (B == Cancel) Btn->SetCancel(true);
      Btn->SetBounds(X, IconTextHeight + VertMargin + VertSpacing, ButtonWidth, ButtonHeight);
      X += ButtonWidth + ButtonSpacing;
    }
  } catch (...) {
    // Frees the half-built form together with the controls it already owns, as the caller never
    // receives a pointer.
    delete Form;
    throw;
  }
  return Form;
}

Integer MessageDlgPos(const AnsiString& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, Integer HelpCtx, Integer X,
                      Integer Y) {
  return MessageDlgCaption(CaptionOf(DlgType), Msg, DlgType, Buttons, HelpCtx, X, Y);
}

Integer MessageDlgCaption(const AnsiString& Caption, const AnsiString& Msg, TMsgDlgType DlgType,
                          TMsgDlgButtons Buttons, Integer HelpCtx, Integer X, Integer Y) {
  TDialogAnswer A;
  // An answer from the service is returned as it is, before a form exists.
  if (DialogServiceAnswer({dkMessage, Caption, Msg}, "Message dialog " + Caption + ": " + Msg, A)) return A.Result;
  std::unique_ptr<TForm> Form(CreateMessageDialog(Msg, DlgType, Buttons));
  Form->SetCaption(Caption);
  Form->SetHelpContext(HelpCtx);
  // A negative coordinate means "not given". With both negative the form stays centred; one given
  // coordinate is enough to switch centring off, and the other then keeps the form's own value.
  if (X >= 0 || Y >= 0) {
    Form->SetPosition(poDesigned);
    if (X >= 0) Form->SetLeft(X);
    if (Y >= 0) Form->SetTop(Y);
  }
  return Form->ShowModal();
}

Integer MessageDlg(const AnsiString& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, Integer HelpCtx) {
  return MessageDlgPos(Msg, DlgType, Buttons, HelpCtx, -1, -1);
}

void ShowMessagePos(const AnsiString& Msg, Integer X, Integer Y) { MessageDlgPos(Msg, mtCustom, {mbOK}, 0, X, Y); }
void ShowMessage(const AnsiString& Msg) { ShowMessagePos(Msg, -1, -1); }

Integer MessageBox(HWND, const char* Text, const char* Caption, UINT Type) {
  // Null pointers are replaced before the strings are built: no text becomes empty, no caption
  // becomes "Error".
  AnsiString T = Text ? Text : "", C = Caption ? Caption : "Error";
  TDialogAnswer A;
  if (DialogServiceAnswer({dkMessage, C, T}, "Message box " + C + ": " + T, A)) return A.Result;
  TMsgDlgButtons Buttons;
  switch (Type & MB_TYPEMASK) {
    case MB_OKCANCEL: Buttons = mbOKCancel; break;
    case MB_ABORTRETRYIGNORE: Buttons = mbAbortRetryIgnore; break;
    case MB_YESNOCANCEL: Buttons = mbYesNoCancel; break;
    case MB_YESNO: Buttons = mbYesNo; break;
    case MB_RETRYCANCEL: Buttons = {mbRetry, mbCancel}; break;
    // MB_OK is zero and arrives here, as does a type without a case of its own.
    default: Buttons = {mbOK}; break;
  }
  TMsgDlgType Kind;
  switch (Type & MB_ICONMASK) {
    case MB_ICONERROR: Kind = mtError; break;
    case MB_ICONQUESTION: Kind = mtConfirmation; break;
    case MB_ICONWARNING: Kind = mtWarning; break;
    case MB_ICONINFORMATION: Kind = mtInformation; break;
    default: Kind = mtCustom; break;
  }
  std::unique_ptr<TForm> Form(CreateMessageDialog(T, Kind, Buttons));
  Form->SetCaption(C);
  // MB_DEFBUTTONn makes the n-th button the default one.
  Integer DefIndex = Integer((Type & MB_DEFMASK) >> 8);
  // Counts buttons only, since the icon and the label are controls of the form too. SetDefault
  // runs on each button, which also clears the default chosen by CreateMessageDialog. MB_YESNO
  // with MB_DEFBUTTON2 gives 0x100 >> 8 = 1, the second button.
  Integer I = 0;
  for (Integer K = 0; K < Form->ControlCount(); ++K)
    if (auto* B = dynamic_cast<TButton*>(Form->Controls(K))) B->SetDefault(I++ == DefIndex);
  return Form->ShowModal();
}

// Value is both the initial text and the result. It is written only when the answer is OK, which
// InputBox relies on.
bool InputQuery(const AnsiString& ACaption, const AnsiString& APrompt, AnsiString& Value) {
  TDialogAnswer A;
  if (DialogServiceAnswer({dkInput, ACaption, APrompt}, "Input query " + ACaption + ": " + APrompt, A)) {
    if (A.Result != mrOk) return false;
    Value = A.Text;
    return true;
  }
  std::unique_ptr<TForm> Form(new TForm(Application, 0));
  Form->SetBorderStyle(bsDialog);
  Form->SetCaption(ACaption);
  Form->SetPosition(poScreenCenter);
  HDC DC = GetDC(0);
  Form->Canvas()->SetHandle(DC);
  Form->Canvas()->SetFont(Form->Font());
  TPoint Units = AveCharSize(Form->Canvas());
  Form->Canvas()->SetHandle(0);
  ReleaseDC(0, DC);
  Form->SetClientWidth(MulDivI(180, Units.X, 4));
  auto* Prompt = new TLabel(Form.get());
  Prompt->SetParent(Form.get());
  Prompt->SetCaption(APrompt);
  Prompt->SetLeft(MulDivI(8, Units.X, 4));
  Prompt->SetTop(MulDivI(8, Units.Y, 8));
  Prompt->Constraints()->SetMaxWidth(MulDivI(164, Units.X, 4));
  Prompt->SetWordWrap(true);
  auto* Edit = new TEdit(Form.get());
  Edit->SetName("Edit");
  Edit->SetParent(Form.get());
  Edit->SetLeft(Prompt->Left());
  // The prompt's height is read after its caption, width limit and wrapping are set, because the
  // edit and the buttons below are stacked from it.
  Edit->SetTop(Prompt->Top() + Prompt->Height() + 5);
  Edit->SetWidth(MulDivI(164, Units.X, 4));
  Edit->SetMaxLength(255);
  Edit->SetText(Value);
  Edit->SelectAll();
  Integer ButtonTop = Edit->Top() + Edit->Height() + 15;
  Integer ButtonWidth = MulDivI(50, Units.X, 4), ButtonHeight = MulDivI(14, Units.Y, 8);
  auto* OK = new TButton(Form.get());
  OK->SetName("OK");
  OK->SetParent(Form.get());
  OK->SetCaption("OK");
  OK->SetModalResult(mrOk);
  OK->SetDefault(true);
  // In layout units the row is symmetric in the 180-unit form: 38 of margin, a button of 50, a gap
  // of 4, the second button from 92 to 142, and 38 left over.
  OK->SetBounds(MulDivI(38, Units.X, 4), ButtonTop, ButtonWidth, ButtonHeight);
  auto* Cancel = new TButton(Form.get());
  Cancel->SetName("Cancel");
  Cancel->SetParent(Form.get());
  Cancel->SetCaption("Cancel");
  Cancel->SetModalResult(mrCancel);
  Cancel->SetCancel(true);
  Cancel->SetBounds(MulDivI(92, Units.X, 4), ButtonTop, ButtonWidth, ButtonHeight);
  Form->SetClientHeight(ButtonTop + ButtonHeight + 13);
  if (Form->ShowModal() != mrOk) return false;
  // The text has to be fetched here, while the form that owns the edit still exists.
  Value = Edit->Text();
  return true;
}

AnsiString InputBox(const AnsiString& ACaption, const AnsiString& APrompt, const AnsiString& ADefault) {
  AnsiString Value = ADefault;
  // The result can be ignored: after a cancel Value still holds the default.
  InputQuery(ACaption, APrompt, Value);
  return Value;
}

}  // namespace qw
