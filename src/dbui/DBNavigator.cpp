// The dataset navigator: its buttons, their glyphs and commands, and their enabled states.
#include <array>
#include <cmath>

#include "dbui/DBCtrls.h"
#include "dbui/Published.h"
#include "ui/Dialogs.h"

namespace qw {

// Builds a panel of ten buttons that drive a dataset. A press, or a held button's timer, ends in
// BtnClick, which raises BeforeAction, runs the dataset command and then raises OnClick. In the
// other direction the data link reports changes, and UpdateButtons recomputes which buttons are
// enabled. The command's enum value indexes the hints, the buttons and the enabled flags alike, so
// these must keep one order.
QW_CLASS_IMPL(TNavButton, "DBCtrls")
QW_CLASS_IMPL(TNavDataLink, "DBCtrls")
QW_PUBLISHED(TDBNavigator, "DBCtrls",
             Property("DataSource", &TDBNavigator::DataSource, &TDBNavigator::SetDataSource),
             Property("VisibleButtons", &TDBNavigator::VisibleButtons, &TDBNavigator::SetVisibleButtons)
                 .Default(TButtonSet{nbFirst, nbPrior, nbNext, nbLast, nbInsert, nbDelete, nbEdit, nbPost, nbCancel,
                                     nbRefresh}),
             Property("ConfirmDelete", &TDBNavigator::ConfirmDelete, &TDBNavigator::SetConfirmDelete).Default(true),
             Property("Flat", &TDBNavigator::Flat, &TDBNavigator::SetFlat).Default(false), Property("Color"),
             QW_DB_CONTROL_PROPS, QW_DB_TAB_PROPS, Event("BeforeAction", &TDBNavigator::BeforeAction),
             Event("OnClick", &TDBNavigator::OnClick), Event("OnDblClick"), Event("OnEnter"), Event("OnExit"))

namespace {

constexpr const char* cHints[] = {"First record", "Prior record",  "Next record", "Last record",
                                  "Insert record", "Delete record", "Edit record", "Post edit",
                                  "Cancel edit",   "Refresh data"};

/// Draws the glyph of command Index centred on (X, Y), about 2*S pixels wide.
void DrawGlyph(TCanvas* C, TNavigateBtn Index, Integer X, Integer Y, Integer S) {
  // Tip and Base are x positions, so the triangle points left when Tip is smaller than Base and
  // right when it is larger.
  auto Triangle = [&](Integer Tip, Integer Base) {
    const TPoint P[] = {{Tip, Y}, {Base, Y - S}, {Base, Y + S}};
    C->Polygon(P);
  };
  auto Bar = [&](Integer Left) { C->FillRect({Left, Y - S, Left + 2, Y + S + 1}); };
  auto Line = [&](Integer X1, Integer Y1, Integer X2, Integer Y2) {
    C->MoveTo(X1, Y1);
    C->LineTo(X2, Y2);
  };
  switch (Index) {
    case nbFirst: Bar(X - S), Triangle(X - S + 3, X + S); break;
    case nbPrior: Triangle(X - S / 2 - 1, X + S / 2 + 1); break;
    case nbNext: Triangle(X + S / 2 + 1, X - S / 2 - 1); break;
    case nbLast: Bar(X + S - 1), Triangle(X + S - 3, X - S); break;
    case nbInsert: C->FillRect({X - S, Y - 1, X + S + 1, Y + 1}), C->FillRect({X - 1, Y - S, X + 1, Y + S + 1}); break;
    case nbDelete: C->FillRect({X - S, Y - 1, X + S + 1, Y + 1}); break;
    case nbEdit: {
      const TPoint P[] = {{X, Y - S / 2 - 1}, {X - S, Y + S / 2 + 1}, {X + S, Y + S / 2 + 1}};
      C->Polygon(P);
      break;
    }
    case nbPost:
      // The tick is drawn twice, one pixel apart, to make it thicker. With X = Y = 12 and S = 6
      // the first pass runs (6,12), (10,16), (18,8).
      for (Integer W = 0; W < 2; ++W) Line(X - S, Y + W, X - S / 3, Y + S * 2 / 3 + W), Line(X - S / 3, Y + S * 2 / 3 + W, X + S, Y - S * 2 / 3 + W);
      break;
    case nbCancel:
      for (Integer W = 0; W < 2; ++W) Line(X - S + W, Y - S, X + S + W, Y + S), Line(X + S + W, Y - S, X - S + W, Y + S);
      break;
    case nbRefresh: {
      // A ring open at the top right, with the arrow's head at its end.
      const double Pi = 3.14159265358979;
      // Two arcs with radii S and S - 1 give the ring its thickness.
      for (Integer W = 0; W < 2; ++W) {
        const double R = S - W;
        // The 25 points start at 45 degrees and advance 11.25 degrees each, ending at 315. The
        // sine is subtracted because y grows downwards.
        for (Integer Step = 0; Step <= 24; ++Step) {
          const double A = Pi / 4 + Step * (3 * Pi / 2) / 24;
          const Integer PX = X + Integer(R * std::cos(A)), PY = Y - Integer(R * std::sin(A));
          Step == 0 ? C->MoveTo(PX, PY) : C->LineTo(PX, PY);
        }
      }
      // 0.707 is the cosine and sine of 45 degrees, so the head sits where the arc starts. For S =
      // 6 the offset is 4 pixels each way.
      const Integer HX = X + Integer(S * 0.707), HY = Y - Integer(S * 0.707);
      const TPoint Head[] = {{HX - 4, HY - 2}, {HX + 3, HY - 2}, {HX + 3, HY + 5}};
      C->Polygon(Head);
      break;
    }
  }
}

}  // namespace

// ---- TNavButton

TNavButton::TNavButton(TComponent* AOwner) : TSpeedButton(AOwner) {}

// The timer's handler captures this button, so the timer is switched off before the button goes
// away.
TNavButton::~TNavButton() { StopRepeat(); }

void TNavButton::Paint() {
  TSpeedButton::Paint();
  TCanvas* C = Canvas();
  const TColor Ink = Enabled() ? clBlack : clGray;
  // Some glyphs are drawn with lines and others are filled, so pen and brush both need the ink
  // colour.
  C->Pen()->SetColor(Ink);
  C->Brush()->SetColor(Ink);
  const Integer Shift = State() == bsDown ? 1 : 0;
  // A quarter of the shorter side, but at least 3: a button of 24 by 25 pixels gets S = 6.
  const Integer S = std::max(3, std::min(Width(), Height()) / 4);
  DrawGlyph(C, FIndex, Width() / 2 + Shift, Height() / 2 + Shift, S);
  if (FNavStyle.Contains(nsFocusRect)) {
    C->Brush()->SetColor(Color());
    C->DrawFocusRect({3, 3, Width() - 3, Height() - 3});
  }
}

void TNavButton::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  TSpeedButton::MouseDown(Button, Shift, X, Y);
  if (!FNavStyle.Contains(nsAllowTimer) || Button != mbLeft || !Enabled()) return;
  // Held down, the button repeats its command: first after InitRepeatPause, then every RepeatPause.
  if (!FTimer) {
    // The timer is created on the first press that needs it, is owned by the button and is reused
    // by later presses.
    FTimer = new TTimer(this);
    FTimer->SetOnTimer(TNotifyEvent([this](TObject*) {
      FTimer->SetInterval(RepeatPause);
      // The repeat ends once the button is no longer down or UpdateButtons has disabled it, for
      // example at the last record. Only another MouseDown starts it again.
      if (State() == bsDown && Enabled()) {
        if (auto* Nav = dynamic_cast<TDBNavigator*>(Parent())) Nav->BtnClick(FIndex);
      } else {
        StopRepeat();
      }
    }));
  }
  // This restores the long first pause, because the handler left the interval at RepeatPause after
  // an earlier press.
  FTimer->SetInterval(InitRepeatPause);
  FTimer->SetEnabled(true);
}

void TNavButton::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  // The timer stops first, so no repeat stays armed while the base class handles the release.
  StopRepeat();
  TSpeedButton::MouseUp(Button, Shift, X, Y);
}

void TNavButton::StopRepeat() {
  if (FTimer) FTimer->SetEnabled(false);
}

// ---- TNavDataLink

TNavDataLink::~TNavDataLink() { FNavigator = nullptr; }

// The three notifications do the same: they recompute all the buttons, whatever changed. The null
// test covers a link that is being destroyed.
void TNavDataLink::EditingChanged() {
  if (FNavigator) FNavigator->UpdateButtons();
}
void TNavDataLink::DataSetChanged() {
  if (FNavigator) FNavigator->UpdateButtons();
}
void TNavDataLink::ActiveChanged() {
  if (FNavigator) FNavigator->UpdateButtons();
}

// ---- TDBNavigator

TDBNavigator::TDBNavigator(TComponent* AOwner)
    : TCustomPanel(AOwner), FDataLink(std::make_unique<TNavDataLink>(this)) {
  FControlStyle.Exclude(csAcceptsControls);
  FControlStyle.Exclude(csSetCaption);
  SetBevelOuter(bvNone);
  SetCaption("");
  // This set must match the default given for VisibleButtons in the published list.
  FVisibleButtons = {nbFirst, nbPrior, nbNext, nbLast, nbInsert, nbDelete, nbEdit, nbPost, nbCancel, nbRefresh};
  for (Integer I = 0; I < 10; ++I) {
    auto* B = new TNavButton(this);
    B->SetIndex(TNavigateBtn(I));
    B->SetHint(cHints[I]);
    // Only Prior and Next repeat while held; a repeated Insert or Delete would change data on
    // every tick.
    if (I == nbPrior || I == nbNext) B->SetNavStyle(TNavButtonStyle{nsAllowTimer});
    B->OnClick = TNotifyEvent(&TDBNavigator::ButtonClicked, this);
    B->SetParent(this);
    FButtons[I] = B;
  }
  // The fields are set directly, without SetBounds, so the buttons need the explicit
  // ArrangeButtons call below.
  FWidth = 241;
  FHeight = 25;
  ArrangeButtons();
  UpdateButtons();
}

// The link goes first, while the buttons its callbacks would update still exist.
TDBNavigator::~TDBNavigator() { FDataLink.reset(); }

void TDBNavigator::SetDataSource(TDataSource* Value) {
  // The free notification moves from the old source to the new one, so that Notification hears
  // when the current source is destroyed and can drop the pointer.
  if (FDataLink->DataSource()) FDataLink->DataSource()->RemoveFreeNotification(this);
  FDataLink->SetDataSource(Value);
  if (Value) Value->FreeNotification(this);
  UpdateButtons();
}

void TDBNavigator::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomPanel::Notification(AComponent, Operation);
  if (Operation == opRemove && FDataLink && AComponent == FDataLink->DataSource()) {
    FDataLink->SetDataSource(nullptr);
    UpdateButtons();
  }
}

void TDBNavigator::SetVisibleButtons(TButtonSet Value) {
  FVisibleButtons = Value;
  // Hidden buttons stay in FButtons, so indexing by command still works; ArrangeButtons just skips
  // them.
  for (Integer I = 0; I < 10; ++I) FButtons[I]->SetVisible(Value.Contains(TNavigateBtn(I)));
  ArrangeButtons();
}

void TDBNavigator::SetFlat(bool Value) {
  FFlat = Value;
  for (TNavButton* B : FButtons) B->SetFlat(Value);
}

void TDBNavigator::SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) {
  TCustomPanel::SetBounds(ALeft, ATop, AWidth, AHeight);
  ArrangeButtons();
}

void TDBNavigator::ArrangeButtons() {
  // A resize may arrive before the constructor has made the buttons.
  if (!FButtons[0]) return;
  Integer Count = 0;
  for (Integer I = 0; I < 10; ++I) Count += FVisibleButtons.Contains(TNavigateBtn(I));
  // Without a visible button the division below would be by zero.
  if (Count == 0) return;
  // The visible buttons share the width; the pixels left over go to the first ones.
  const Integer W = Width() / Count;
  // At width 241 with ten buttons, W is 24 and Extra is 1: the first button gets 25 pixels, the
  // others 24, and the last ends exactly at 241.
  Integer Extra = Width() - W * Count, X = 0;
  for (TNavButton* B : FButtons) {
    if (!FVisibleButtons.Contains(B->Index())) continue;
    const Integer BW = W + (Extra > 0 ? 1 : 0);
    if (Extra > 0) --Extra;
    B->SetBounds(X, 0, BW, Height());
    X += BW;
  }
}

void TDBNavigator::UpdateButtons() {
  // D stays null unless the link is active, which makes every flag below false and disables all
  // the buttons.
  TDataSet* D = FDataLink->Active() ? FDataLink->DataSet() : nullptr;
  const bool Active = D != nullptr;
  const bool Editing = Active && FDataLink->Editing();
  const bool CanModify = Active && D->CanModify() && !FDataLink->ReadOnly();
  const bool Bof = Active && D->BOF(), Eof = Active && D->Eof(), Empty = Active && D->IsEmpty();
  // One flag for each command, in enum order. A modifiable, empty dataset that is not being edited
  // offers Insert and Refresh, but not Delete, Edit, Post or Cancel.
  const bool On[] = {
      Active && !Bof,                          // First
      Active && !Bof,                          // Prior
      Active && !Eof,                          // Next
      Active && !Eof,                          // Last
      CanModify,                               // Insert
      CanModify && !Empty,                     // Delete
      CanModify && !Editing && !Empty,         // Edit
      CanModify && Editing,                    // Post
      CanModify && Editing,                    // Cancel
      Active && !Editing,                      // Refresh
  };
  for (Integer I = 0; I < 10; ++I) FButtons[I]->SetEnabled(On[I]);
}

void TDBNavigator::ButtonClicked(TObject* Sender) {
  if (auto* B = dynamic_cast<TNavButton*>(Sender); B) BtnClick(B->Index());
}

void TDBNavigator::BtnClick(TNavigateBtn Index) {
  TDataSet* D = FDataLink->DataSet();
  if (D && FDataLink->Active()) {
    // An exception thrown by this handler leaves before the command runs, and OnClick is then not
    // raised either.
    BeforeAction(this, Index);
    switch (Index) {
      case nbFirst: D->First(); break;
      case nbPrior: D->Prior(); break;
      case nbNext: D->Next(); break;
      case nbLast: D->Last(); break;
      case nbInsert: D->Insert(); break;
      case nbEdit: D->Edit(); break;
      case nbPost: D->Post(); break;
      case nbCancel: D->Cancel(); break;
      case nbRefresh: D->Refresh(); break;
      case nbDelete:
        // The question is asked only when ConfirmDelete is on; an answer of mrCancel leaves the
        // record alone.
        if (!FConfirmDelete || MessageDlg("Delete record?", mtConfirmation, {mbOK, mbCancel}, 0) != mrCancel)
          D->Delete();
        break;
    }
  }
  // This is outside the test above, so it is raised even without an active dataset or after a
  // cancelled deletion.
  OnClick(this, Index);
}

}  // namespace qw
