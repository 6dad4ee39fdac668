/*
 * Draws a month of days or a one-line date/time field and turns keys, clicks and typed text into
 * one stored date-time, whose whole part is the day and whose fraction is the time. After
 * construction that value changes only in TCommonCalendar::SetDateTime, which checks the limits
 * and moves the shown month along. Input handlers first test a candidate with InRangeOk and drop
 * it quietly, while property setters let the exception through. Painting and hit testing build the
 * same layout from the same area, so a click finds the cell that was drawn. The picker creates a
 * month calendar on first drop-down and reloads it from its own state at each opening.
 */
#include "ui/Calendars.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "base/DateTime.h"
#include "base/FormatSettings.h"
#include "base/Published.h"
#include "base/Strings.h"
#include "ui/ControlProps.h"
#include "ui/Forms.h"
#include "platform/Gdi.h"

namespace qw {

// Properties that both controls publish; C is the concrete class, so the member pointers are
// formed for it. The Default values equal the initial values of the fields in the header and have
// to change together with them.
#define QW_CALENDAR_PROPS(C)                                                                           \
  Property("CalColors", &C::CalColors, &C::SetCalColors),                                              \
      Property("Date", &C::Date, &C::SetDate).As(TypeInfoTDateTime()),                                 \
      Property("FirstDayOfWeek", &C::FirstDayOfWeek, &C::SetFirstDayOfWeek).Default(dowLocaleDefault), \
      Property("MaxDate", &C::MaxDate, &C::SetMaxDate).As(TypeInfoTDateTime()),                        \
      Property("MinDate", &C::MinDate, &C::SetMinDate).As(TypeInfoTDateTime()),                        \
      Property("ShowToday", &C::ShowToday, &C::SetShowToday).Default(true),                            \
      Property("ShowTodayCircle", &C::ShowTodayCircle, &C::SetShowTodayCircle).Default(true),          \
      Property("WeekNumbers", &C::WeekNumbers, &C::SetWeekNumbers).Default(false),                     \
      Event("OnGetMonthInfo", &C::OnGetMonthInfo)

// The defaults repeat the initial contents of FColors, in index order 0 to 5.
QW_PUBLISHED(TMonthCalColors, "ComCtrls",
             Property("BackColor", &TMonthCalColors::BackColor, &TMonthCalColors::SetBackColor)
                 .As(TypeInfoTColor())
                 .Default(clWindow),
             Property("TextColor", &TMonthCalColors::TextColor, &TMonthCalColors::SetTextColor)
                 .As(TypeInfoTColor())
                 .Default(clWindowText),
             Property("TitleBackColor", &TMonthCalColors::TitleBackColor, &TMonthCalColors::SetTitleBackColor)
                 .As(TypeInfoTColor())
                 .Default(clActiveCaption),
             Property("TitleTextColor", &TMonthCalColors::TitleTextColor, &TMonthCalColors::SetTitleTextColor)
                 .As(TypeInfoTColor())
                 .Default(clWhite),
             Property("MonthBackColor", &TMonthCalColors::MonthBackColor, &TMonthCalColors::SetMonthBackColor)
                 .As(TypeInfoTColor())
                 .Default(clWhite),
             Property("TrailingTextColor", &TMonthCalColors::TrailingTextColor, &TMonthCalColors::SetTrailingTextColor)
                 .As(TypeInfoTColor())
                 .Default(clInactiveCaptionText))
QW_CLASS_IMPL(ECommonCalendarError, "ComCtrls")
QW_CLASS_IMPL(EMonthCalError, "ComCtrls")
QW_CLASS_IMPL(EDateTimeError, "ComCtrls")
QW_CLASS_IMPL(TCommonCalendar, "ComCtrls")
QW_PUBLISHED(
    TMonthCalendar, "ComCtrls", Property("Align"), QW_CALENDAR_PROPS(TMonthCalendar),
    Property("EndDate", &TMonthCalendar::EndDate, &TMonthCalendar::SetEndDate).As(TypeInfoTDateTime()),
    Property("MaxSelectRange", &TMonthCalendar::MaxSelectRange, &TMonthCalendar::SetMaxSelectRange).Default(31),
    Property("MultiSelect", &TMonthCalendar::MultiSelect, &TMonthCalendar::SetMultiSelect).Default(false),
    QW_CONTROL_PROPS, QW_TAB_PROPS(true), QW_MOUSE_EVENTS, QW_KEY_EVENTS,
    Message(WM_GETDLGCODE, &TMonthCalendar::WMGetDlgCode))
QW_PUBLISHED(
    TDateTimePicker, "ComCtrls", QW_CALENDAR_PROPS(TDateTimePicker),
    Property("CalAlignment", &TDateTimePicker::CalAlignment, &TDateTimePicker::SetCalAlignment).Default(dtaLeft),
    Property("Time", &TDateTimePicker::Time, &TDateTimePicker::SetTime).As(TypeInfoTDateTime()),
    Property("Checked", &TDateTimePicker::Checked, &TDateTimePicker::SetChecked).Default(true),
    Property("DateFormat", &TDateTimePicker::DateFormat, &TDateTimePicker::SetDateFormat).Default(dfShort),
    Property("DateMode", &TDateTimePicker::DateMode, &TDateTimePicker::SetDateMode).Default(dmComboBox),
    Property("Format", &TDateTimePicker::Format, &TDateTimePicker::SetFormat),
    Property("Kind", &TDateTimePicker::Kind, &TDateTimePicker::SetKind).Default(dtkDate),
    Property("ParseInput", &TDateTimePicker::ParseInput, &TDateTimePicker::SetParseInput).Default(false),
    Property("ShowCheckbox", &TDateTimePicker::ShowCheckbox, &TDateTimePicker::SetShowCheckbox).Default(false),
    QW_CONTROL_PROPS, QW_TAB_PROPS(true), Event("OnChange", &TDateTimePicker::OnChange),
    Event("OnCloseUp", &TDateTimePicker::OnCloseUp), Event("OnDropDown", &TDateTimePicker::OnDropDown),
    Event("OnUserInput", &TDateTimePicker::OnUserInput), QW_MOUSE_EVENTS, QW_KEY_EVENTS,
    Message(WM_GETDLGCODE, &TDateTimePicker::WMGetDlgCode))

// ---- TMonthCalColors

void TMonthCalColors::Assign(TPersistent* Source) {
  // A source of another class, or a null one, fails the cast and goes to the base class. Going
  // through SetColor repaints the owner just for colours that differ.
  if (auto* S = dynamic_cast<TMonthCalColors*>(Source)) {
    for (Integer I = 0; I < 6; ++I) SetColor(I, S->FColors[I]);
    return;
  }
  TPersistent::Assign(Source);
}

// Index is not checked here, so callers must pass 0 to 5; MsgSetCalColors tests it before calling.
void TMonthCalColors::SetColor(Integer Index, TColor Value) {
  if (FColors[size_t(Index)] == Value) return;
  FColors[size_t(Index)] = Value;
  if (FOwner) FOwner->Invalidate();
}

// ---- TCommonCalendar

namespace {

// Drops the time of day: 45000.75 (18:00) gives 45000. Limits, range ends and day cells are
// compared as such whole numbers.
TDateTime Day(TDateTime Value) { return std::floor(Value); }
AnsiString DateText(TDateTime Value) { return DateToStr(Value); }

}  // namespace

TCommonCalendar::TCommonCalendar(TComponent* AOwner)
    : TCustomControl(AOwner), FDateTime(Now()), FCalColors(std::make_unique<TMonthCalColors>(this)) {
  FTabStop = true;
  FClickFocus = true;
  FControlStyle = {csCaptureMouse, csClickEvents, csOpaque, csDoubleClicks};
  Word Y, M, D;
  DecodeDate(FDateTime, Y, M, D);
  // FShown has to be the first of a month, because the painting and hit testing count the grid's
  // cells from it.
  FShown = EncodeDate(Y, M, 1);
}

TCommonCalendar::~TCommonCalendar() = default;

TDateTime TCommonCalendar::Date() const { return Day(FDateTime); }

// Replaces the day and keeps the time: with 45000.75 stored, setting 45010 gives 45010.75.
void TCommonCalendar::SetDate(TDateTime Value) { SetDateTime(Day(Value) + (FDateTime - Day(FDateTime))); }

void TCommonCalendar::SetDateTime(TDateTime Value) {
  // The check comes before any field is written, so a refused date leaves the calendar as it was.
  CheckValidDate(Day(Value));
  if (FDateTime == Value) return;
  FDateTime = Value;
  // A start that moves past the stored end takes the end with it.
  if (FEndDate < Day(Value)) FEndDate = Day(Value);
  Word Y, M, D;
  DecodeDate(Value, Y, M, D);
  // Brings the month of the new date into view, even if the user had paged elsewhere with the
  // title arrows.
  FShown = EncodeDate(Y, M, 1);
  Invalidate();
}

// The stored end counts only with MultiSelect. Taking the larger value also covers the initial
// FEndDate of 0, before any range was set.
TDateTime TCommonCalendar::EndDate() const { return FMultiSelect ? std::max(FEndDate, Date()) : Date(); }

void TCommonCalendar::SetEndDate(TDateTime Value) {
  Value = Day(Value);
  // Without MultiSelect the call is ignored rather than refused.
  if (!FMultiSelect) return;
  CheckValidDate(Value);
  if (Value < Date())
    throw EMonthCalError("The end date %s lies before the date %s", {DateText(Value), DateText(Date())});
  // Both ends count as chosen days. With a limit of 31 and a start at 45000, the last end accepted
  // is 45030, a difference of 30.
  if (Value - Date() >= FMaxSelectRange)
    throw EMonthCalError("A range of at most %d days can be chosen", {FMaxSelectRange});
  FEndDate = Value;
  Invalidate();
}

void TCommonCalendar::SetFirstDayOfWeek(TCalDayOfWeek Value) {
  FFirstDayOfWeek = Value;
  Invalidate();
}

// Moves a day outside the limits to the nearest one and keeps its time: with a maximum of 45000,
// 45002.25 becomes 45000.25. Limits are whole days, so 45000.9 is still inside. InRangeOk relies
// on an accepted value coming back unchanged.
TDateTime TCommonCalendar::InRange(TDateTime Value) const {
  if (FMinDate != 0 && Day(Value) < FMinDate) return FMinDate + (Value - Day(Value));
  if (FMaxDate != 0 && Day(Value) > FMaxDate) return FMaxDate + (Value - Day(Value));
  return Value;
}

void TCommonCalendar::SetMaxDate(TDateTime Value) {
  Value = Day(Value);
  if (Value != 0 && FMinDate != 0 && Value < FMinDate)
    throw ECommonCalendarError("The maximum date %s lies before the minimum date %s",
                               {DateText(Value), DateText(FMinDate)});
  // The limit is stored before the date is moved, since SetDateTime checks against the stored
  // limits. A value of 0 removes the limit.
  FMaxDate = Value;
  // The date moves into the new range.
  if (InRange(FDateTime) != FDateTime) SetDateTime(InRange(FDateTime));
  Invalidate();
}

void TCommonCalendar::SetMinDate(TDateTime Value) {
  Value = Day(Value);
  // The limits are checked against each other at each call, so order matters when both move. Going
  // from 1..10 to 20..30 needs the maximum first; setting the minimum to 20 while the maximum is
  // 10 raises.
  if (Value != 0 && FMaxDate != 0 && Value > FMaxDate)
    throw ECommonCalendarError("The minimum date %s lies after the maximum date %s",
                               {DateText(Value), DateText(FMaxDate)});
  FMinDate = Value;
  if (InRange(FDateTime) != FDateTime) SetDateTime(InRange(FDateTime));
  Invalidate();
}

void TCommonCalendar::SetMaxSelectRange(Integer Value) {
  if (Value < 1) throw EMonthCalError("The selection range must be at least one day, not %d", {Value});
  FMaxSelectRange = Value;
  // Cuts a range that has become too long. With a start of 100, an end of 110 and a new limit of
  // 5, the end becomes 104, which makes five days.
  if (FMultiSelect && FEndDate - Date() >= Value) FEndDate = Date() + Value - 1;
}

void TCommonCalendar::SetMultiSelect(bool Value) {
  FMultiSelect = Value;
  // Switching in either direction drops an earlier range and leaves the single day Date.
  FEndDate = Date();
  Invalidate();
}

void TCommonCalendar::SetShowToday(bool Value) {
  FShowToday = Value;
  Invalidate();
}

void TCommonCalendar::SetShowTodayCircle(bool Value) {
  FShowTodayCircle = Value;
  Invalidate();
}

void TCommonCalendar::SetWeekNumbers(bool Value) {
  FWeekNumbers = Value;
  Invalidate();
}

void TCommonCalendar::BoldDays(std::span<const Cardinal> Days, Cardinal& MonthBoldInfo) {
  // Day 1 is bit 0 and day 31 is bit 30, so days 1 and 31 add 0x40000001. Bits already set stay
  // set, which lets a handler call this more than once for a month.
  for (Cardinal D : Days)
    if (D >= 1 && D <= 31) MonthBoldInfo |= Cardinal(1) << (D - 1);
}

bool TCommonCalendar::MsgSetDateTime(const TSystemTime& Value) {
  TDateTime Date = 0, Time = 0;
  if (!TryEncodeDate(Value.wYear, Value.wMonth, Value.wDay, Date) ||
      !TryEncodeTime(Value.wHour, Value.wMinute, Value.wSecond, Value.wMilliseconds, Time))
    return false;
  // The limits are tested here first so that a date outside them gives false instead of the
  // exception from CheckValidDate.
  if ((FMaxDate != 0 && Date > FMaxDate) || (FMinDate != 0 && Date < FMinDate)) return false;
  SetDateTime(Date + Time);
  return true;
}

void TCommonCalendar::CheckValidDate(TDateTime Value) {
  if (FMaxDate != 0 && Day(Value) > FMaxDate)
    throw ECommonCalendarError("Date exceeds maximum of %s", {DateText(FMaxDate)});
  if (FMinDate != 0 && Day(Value) < FMinDate)
    throw ECommonCalendarError("Date is less than minimum of %s", {DateText(FMinDate)});
}

Cardinal TCommonCalendar::GetCalStyles() {
  // The month calendar's style bits: day state, multiple selection, week numbers, no today
  // circle, no today.
  Cardinal Styles = 0x1;
  if (FMultiSelect) Styles |= 0x2;
  if (FWeekNumbers) Styles |= 0x4;
  // These last two bits are inverted: they are set when the option is off. With the default
  // options the result is therefore just 0x1.
  if (!FShowTodayCircle) Styles |= 0x8;
  if (!FShowToday) Styles |= 0x10;
  return Styles;
}

bool TCommonCalendar::MsgSetCalColors(Integer ColorIndex, TColor ColorValue) {
  // This test keeps the index inside FColors, as SetColor does not check it.
  if (ColorIndex < 0 || ColorIndex > 5) return false;
  FCalColors->SetColor(ColorIndex, ColorValue);
  return true;
}

// The year is not passed on, so a handler gets the month number alone. Info starts at 0, and a
// handler that sets nothing leaves all days plain.
Cardinal TCommonCalendar::MonthBoldInfo(Word, Word Month) {
  Cardinal Info = 0;
  OnGetMonthInfo(this, Month, Info);
  return Info;
}

Integer TCommonCalendar::FirstWeekday() const {
  // The locale's week starts on Sunday.
  return FFirstDayOfWeek == dowLocaleDefault ? 6 : Integer(FFirstDayOfWeek);
}

namespace {

/// The layout of a month at R: a title, a row of weekday names, six rows of seven days, and a
/// line for today.
struct TMonthLayout {
  // Nine lines are used: the title, the weekday names, six weeks and the today line. An area of
  // 191 by 154 gives rows 15 high and columns 27 wide; with week numbers the days start 23 pixels
  // in and the columns shrink to 24.
  TRect R;
  Integer Row, Col, Left;
  TMonthLayout(const TRect& Area, bool WeekNumbers) : R(Area) {
    // A tenth of the height leaves a little room under the ninth line. The minimum sizes keep rows
    // and columns from collapsing to nothing in a tiny control, at the price of drawing past its
    // edge.
    Row = std::max<Integer>((R.Height()) / 10, 8);
    Left = R.Left + (WeekNumbers ? R.Width() / 8 : 0);
    Col = std::max<Integer>((R.Right - Left) / 7, 4);
  }
  TRect Title() const { return {R.Left, R.Top, R.Right, R.Top + Row}; }
  TRect Cell(Integer Line, Integer Column) const {
    const Integer Top = R.Top + Row * (2 + Line);
    return {Left + Column * Col, Top, Left + (Column + 1) * Col, Top + Row};
  }
};

/// Monday 0 .. Sunday 6.
Integer Weekday(TDateTime D) { return (DayOfWeek(D) + 5) % 7; }

}  // namespace

// The grid has 42 cells, which is enough for any month: at most 6 leading days and 31 of its own.
// The days left over belong to the neighbouring months.
void TCommonCalendar::PaintMonth(TCanvas* C, const TRect& Area) {
  const TMonthLayout L(Area, FWeekNumbers);
  const TFormatSettings& FS = DefaultFormatSettings();
  Word Y, M, D;
  DecodeDate(FShown, Y, M, D);
  C->Brush()->SetColor(FCalColors->BackColor());
  C->FillRect(Area);
  C->Brush()->SetColor(FCalColors->TitleBackColor());
  C->FillRect(L.Title());
  C->Font()->SetColor(FCalColors->TitleTextColor());
  AnsiString Title = FS.LongMonthNames[M - 1] + " " + std::to_string(Y);
  C->TextOut(L.R.Left + (L.R.Width() - C->TextWidth(Title)) / 2, L.R.Top + 2, Title);
  C->TextOut(L.R.Left + 4, L.R.Top + 2, "<");
  C->TextOut(L.R.Right - 4 - C->TextWidth(">"), L.R.Top + 2, ">");
  // With a clear brush the text leaves what lies under it visible. A chosen cell switches to a
  // solid brush for its fill and back again.
  C->Brush()->SetStyle(bsClear);
  C->Font()->SetColor(FCalColors->TextColor());
  for (Integer I = 0; I < 7; ++I) {
    // ShortDayNames starts with Sunday while FirstWeekday counts from Monday, hence the extra 1. A
    // week starting on Sunday (6) gives (6 + 0 + 1) % 7 = 0, Sunday's name.
    const AnsiString& Name = FS.ShortDayNames[size_t((FirstWeekday() + I + 1) % 7)];
    TRect Cell = L.Cell(-1, I);
    C->TextOut(Cell.Left + 2, Cell.Top, Name.substr(0, 2));
  }
  const Cardinal Bold = MonthBoldInfo(Y, M);
  // Goes back from the first of the month to the start of its week. If the month begins on a
  // Wednesday (2) and weeks on Sunday (6), (2 - 6 + 7) % 7 = 3 days are stepped back. Adding 7
  // keeps the remainder from going negative. DayAt must use the same formula.
  const TDateTime First = FShown - (Weekday(FShown) - FirstWeekday() + 7) % 7;
  for (Integer Line = 0; Line < 6; ++Line) {
    if (FWeekNumbers) {
      // A row takes its number from its Thursday, as in ISO 8601, whichever weekday the row starts
      // with. A row from Monday 29 December has its Thursday on 1 January and so is week 1; one
      // whose Thursday is 31 December of a 365-day year gets 364 / 7 + 1 = 53.
      const TDateTime Thursday = First + Line * 7 + (3 - Weekday(First + Line * 7) + 7) % 7;
      Word TY, TM, TD;
      DecodeDate(Thursday, TY, TM, TD);
      const Integer Week = Integer(Thursday - EncodeDate(TY, 1, 1)) / 7 + 1;
      C->TextOut(L.R.Left + 2, L.Cell(Line, 0).Top, std::to_string(Week));
    }
    for (Integer Col = 0; Col < 7; ++Col) {
      const TDateTime Each = First + Line * 7 + Col;
      Word EY, EM, ED;
      DecodeDate(Each, EY, EM, ED);
      TRect Cell = L.Cell(Line, Col);
      // Without MultiSelect EndDate equals Date, so a single cell is chosen.
      const bool Chosen = Each >= Date() && Each <= EndDate();
      if (Chosen) {
        C->Brush()->SetStyle(bsSolid);
        C->Brush()->SetColor(clHighlight);
        C->FillRect(Cell);
        C->Brush()->SetStyle(bsClear);
      }
      C->Font()->SetColor(Chosen    ? clHighlightText
                          : EM == M ? FCalColors->TextColor()
                                    : FCalColors->TrailingTextColor());
      // The bold bits describe the shown month, so leading and trailing days must not be looked up
      // in them.
      C->Font()->SetStyle(EM == M && (Bold >> (ED - 1) & 1) ? TFontStyles{fsBold} : TFontStyles{});
      C->TextOut(Cell.Left + 2, Cell.Top, std::to_string(ED));
      // Drawn after the text; the clear brush keeps the rectangle from covering the number.
      if (FShowTodayCircle && Each == Day(Now())) {
        C->Pen()->SetColor(clRed);
        C->Rectangle(Cell);
      }
    }
  }
  C->Font()->SetStyle({});
  if (FShowToday) {
    C->Font()->SetColor(FCalColors->TextColor());
    C->TextOut(L.R.Left + 4, L.Cell(6, 0).Top, "Today: " + DateText(Now()));
  }
  // The clear brush is undone before the canvas goes back to the caller.
  C->Brush()->SetStyle(bsSolid);
}

// Leading and trailing days are found too, so clicking one can move to its month. The result 0
// means no cell, and callers must test for it before using the date.
TDateTime TCommonCalendar::DayAt(const TRect& Area, TPoint P) {
  const TMonthLayout L(Area, FWeekNumbers);
  const TDateTime First = FShown - (Weekday(FShown) - FirstWeekday() + 7) % 7;
  for (Integer Line = 0; Line < 6; ++Line)
    for (Integer Col = 0; Col < 7; ++Col)
      if (L.Cell(Line, Col).Contains(P)) return First + Line * 7 + Col;
  return 0;
}

Integer TCommonCalendar::ArrowAt(const TRect& Area, TPoint P) {
  const TMonthLayout L(Area, FWeekNumbers);
  if (!L.Title().Contains(P)) return 0;
  // Each arrow's area is two row heights wide, larger than the sign drawn in it. In an area 191
  // wide with rows of 15, X below 30 goes back and X from 161 goes forward.
  if (P.X < L.R.Left + L.Row * 2) return -1;
  if (P.X >= L.R.Right - L.Row * 2) return 1;
  return 0;
}

// ---- TMonthCalendar

TMonthCalendar::TMonthCalendar(TComponent* AOwner) : TCommonCalendar(AOwner) {
  FWidth = 191;
  FHeight = 154;
}

void TMonthCalendar::Paint() {
  PaintMonth(Canvas(), ClientRect());
  if (Focused()) Canvas()->DrawFocusRect(ClientRect());
}

// Without this answer, dialog keyboard handling would use the arrow keys to move the focus to
// another control.
void TMonthCalendar::WMGetDlgCode(TMessage& Message) { Message.Result = DLGC_WANTARROWS; }

void TMonthCalendar::KeyDown(Word& Key, TShiftState Shift) {
  TCommonCalendar::KeyDown(Key, Shift);
  TDateTime To = FDateTime;
  switch (Key) {
    case VK_LEFT: To -= 1; break;
    case VK_RIGHT: To += 1; break;
    case VK_UP: To -= 7; break;
    case VK_DOWN: To += 7; break;
    // IncMonth shortens the day where the target month has fewer: 31 January goes to the last day
    // of February.
    case VK_PRIOR: To = IncMonth(To, -1); break;
    case VK_NEXT: To = IncMonth(To, 1); break;
    default: return;
  }
  // The key counts as handled even when the target lies outside the limits and the date stays.
  Key = 0;
  if (!InRangeOk(To)) return;
  SetDateTime(To);
  Click();
}

// A Shift click sets the end of the range just when SetEndDate would accept it: not before the
// start, shorter than the limit and inside MinDate and MaxDate. Any other accepted day becomes the
// new date.
void TMonthCalendar::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  TCommonCalendar::MouseDown(Button, Shift, X, Y);
  if (Button != mbLeft) return;
  if (Integer Arrow = ArrowAt(ClientRect(), {X, Y})) {
    // Turns the page and leaves the chosen date alone, so the limits need no check here.
    FShown = IncMonth(FShown, Arrow);
    Invalidate();
  } else if (TDateTime D = DayAt(ClientRect(), {X, Y}); D != 0) {
    // DayAt gives a whole day; the stored time is added back so that a click does not reset it.
    const TDateTime To = D + (FDateTime - Day(FDateTime));
    if (!InRangeOk(To)) return;
    // Shift chooses the end of a range.
    if (MultiSelect() && Shift.Contains(ssShift) && D >= Date() && D - Date() < MaxSelectRange()) SetEndDate(D);
    else SetDateTime(To);
    Click();
  }
}

// ---- TDateTimePicker

TDateTimePicker::TDateTimePicker(TComponent* AOwner) : TCommonCalendar(AOwner) {
  FWidth = 186;
  FHeight = 21;
  FColor = clWindow;
}

TDateTimePicker::~TDateTimePicker() = default;

TDateTime TDateTimePicker::Time() const { return FDateTime - Day(FDateTime); }

// Takes just the fraction of Value; a day passed along with it is ignored.
void TDateTimePicker::SetTime(TDateTime Value) { SetDateTime(Day(FDateTime) + (Value - Day(Value))); }

// Date, time and limit setters of the base reach this override through the virtual call, so the
// rule for empty dates holds for them too.
void TDateTimePicker::SetDateTime(TDateTime Value) {
  // An empty date (0) can stand only where the check box says that none is given.
  if (Value == 0) CheckEmptyDate();
  TCommonCalendar::SetDateTime(Value);
}

void TDateTimePicker::CheckEmptyDate() {
  if (!FShowCheckbox) throw EDateTimeError("An empty date needs a picker that shows its check box");
}

void TDateTimePicker::SetChecked(bool Value) {
  FChecked = Value;
  Invalidate();
}

void TDateTimePicker::SetDateFormat(TDTDateFormat Value) {
  FDateFormat = Value;
  Invalidate();
}

void TDateTimePicker::SetDateMode(TDTDateMode Value) {
  FDateMode = Value;
  Invalidate();
}

void TDateTimePicker::SetFormat(const AnsiString& Value) {
  FFormat = Value;
  Invalidate();
}

void TDateTimePicker::SetKind(TDateTimeKind Value) {
  if (FKind == Value) return;
  FKind = Value;
  // Stepping starts at the day for a date and at the hour for a time, as FPart means different
  // things in the two kinds.
  FPart = Value == dtkDate ? 2 : 0;
  // A time has no month calendar, so an open one is closed.
  SetDroppedDown(false);
  Invalidate();
}

void TDateTimePicker::SetShowCheckbox(bool Value) {
  FShowCheckbox = Value;
  Invalidate();
}

Cardinal TDateTimePicker::GetCalStyles() {
  // The picker's style bits: up-down, check box, long date, time.
  Cardinal Styles = 0;
  if (FDateMode == dmUpDown) Styles |= 0x1;
  if (FShowCheckbox) Styles |= 0x2;
  if (FDateFormat == dfLong) Styles |= 0x4;
  // The time value includes the up-down bit 0x1, whatever DateMode says. A time with a check box
  // gives 0x9 | 0x2 = 0xB.
  if (FKind == dtkTime) Styles |= 0x9;
  if (FCalAlignment == dtaRight) Styles |= 0x20;
  return Styles;
}

AnsiString TDateTimePicker::Text() const {
  // A custom format wins for dates and times alike; DateFormat matters only when it is empty and
  // the kind is a date.
  if (!FFormat.empty()) return FormatDateTime(FFormat, FDateTime);
  if (FKind == dtkTime) return TimeToStr(FDateTime);
  const TFormatSettings& FS = DefaultFormatSettings();
  return FormatDateTime(FDateFormat == dfShort ? FS.ShortDateFormat : FS.LongDateFormat, FDateTime);
}

void TDateTimePicker::UserInput(const AnsiString& S) {
  TDateTime Value = 0;
  // Without ParseInput this is false and the text is ignored altogether.
  bool Allow = FParseInput && (FKind == dtkDate ? TryStrToDate(S, Value) : TryStrToTime(S, Value));
  // The text gives one half of the value and the other is kept from the present one: a typed 12:00
  // on day 45000 becomes 45000.5.
  if (FKind == dtkTime && Allow) Value = Day(FDateTime) + Value;
  if (FKind == dtkDate && Allow) Value += Time();
  // The handler is called even when the text could not be read, so it may supply a value of its
  // own and set Allow. Its value still has to pass the limits below.
  if (FParseInput) OnUserInput(this, S, Value, Allow);
  if (!Allow || !InRangeOk(Value)) return;
  SetDateTime(Value);
  Change();
}

TRect TDateTimePicker::ButtonRect() {
  const TRect R = ClientRect();
  // The button is as wide as the picker is high, up to 17 pixels.
  return {R.Right - std::min<Integer>(R.Height(), 17), R.Top, R.Right, R.Bottom};
}

bool TDateTimePicker::DroppedDown() const { return FCalendar && FCalendar->Visible(); }

void TDateTimePicker::SetDroppedDown(bool Value) {
  // Stops repeated events when nothing changes. It also means that the closing branch runs only
  // with a calendar that exists and is visible.
  if (Value == DroppedDown()) return;
  if (!Value) {
    FCalendar->SetVisible(false);
    OnCloseUp(this);
    return;
  }
  if (FKind != dtkDate || !Parent()) return;
  if (!FCalendar) {
    // Created on the first opening and kept for later ones, with the picker as its owner.
    FCalendar = new TMonthCalendar(this);
    FCalendar->OnClick = [this](TObject*) {
      // The calendar supplies the day and the picker its own time. Closing comes first, so
      // OnCloseUp runs before the new date is stored and before OnChange; choosing the present
      // date again only closes.
      const TDateTime To = FCalendar->Date() + Time();
      SetDroppedDown(false);
      if (To == FDateTime) return;
      SetDateTime(To);
      Change();
    };
  }
  // The limits of the last opening are lifted before the date is set, since they could refuse it.
  // With an old maximum of 100, a picker now at 200 would raise here. The current limits follow
  // once the date is in place.
  FCalendar->SetMinDate(0);
  FCalendar->SetMaxDate(0);
  FCalendar->SetDateTime(FDateTime);
  FCalendar->SetMinDate(MinDate());
  FCalendar->SetMaxDate(MaxDate());
  FCalendar->SetFirstDayOfWeek(FirstDayOfWeek());
  FCalendar->SetCalColors(CalColors());
  FCalendar->OnGetMonthInfo = OnGetMonthInfo;
  // Called when the calendar has its date, limits and colours, but before it is placed and brought
  // to the front.
  OnDropDown(this);
  // Below the picker, at its left or right edge, over its siblings.
  const Integer X = FCalAlignment == dtaLeft ? FLeft : FLeft + FWidth - FCalendar->Width();
  // The calendar becomes a sibling of the picker, because a child window would be clipped to the
  // picker's own small area. Right alignment lines up the right edges: a picker at 100, 186 wide,
  // puts a calendar 191 wide at 95.
  FCalendar->SetParent(Parent());
  FCalendar->SetBounds(X, FTop + FHeight, FCalendar->Width(), FCalendar->Height());
  FCalendar->SetVisible(true);
  FCalendar->BringToFront();
}

void TDateTimePicker::StepPart(Integer Delta) {
  TDateTime To = FDateTime;
  if (FKind == dtkDate) {
    // A year is stepped as 12 months, so 29 February lands on 28 February in a common year.
    To = FPart == 0 ? IncMonth(To, 12 * Delta) : FPart == 1 ? IncMonth(To, Delta) : To + Delta;
  } else {
    // The time wraps within its day.
    const Integer Secs[] = {3600, 60, 1};
    // Whole seconds are used so that repeated steps do not gather rounding errors; milliseconds
    // are lost.
    Integer T = Integer(std::lround(Time() * SecsPerDay)) + Delta * Secs[FPart];
    // The second remainder handles steps below midnight: 0 - 3600 gives -3600, then 82800, which
    // is 23:00 of the same day. Upwards, 23:59:30 plus a minute is 86430, which wraps to 00:00:30.
    T = ((T % SecsPerDay) + SecsPerDay) % SecsPerDay;
    To = Day(FDateTime) + TDateTime(T) / SecsPerDay;
  }
  if (!InRangeOk(To)) return;
  SetDateTime(To);
  Change();
}

void TDateTimePicker::WMGetDlgCode(TMessage& Message) {
  // Characters are requested only while typed text is accepted; otherwise they stay available to
  // the dialog, for instance as shortcuts.
  Message.Result = DLGC_WANTARROWS | (FParseInput ? DLGC_WANTCHARS : 0);
}

void TDateTimePicker::KeyPress(WideChar& Key) {
  TCommonCalendar::KeyPress(Key);
  if (!FParseInput || Key == 0) return;
  if (Key == VK_RETURN) {
    // The typed text is emptied before UserInput runs, so the picker shows its date again even if
    // the input is refused.
    if (!FTyped.empty()) UserInput(std::exchange(FTyped, AnsiString()));
  } else if (Key == VK_ESCAPE) {
    FTyped.clear();
  } else if (Key == VK_BACK) {
    // FTyped is UTF-8, where a letter may take several bytes. Going through wide characters keeps
    // Backspace from cutting one in the middle.
    WideString Typed = Utf8ToWide(FTyped);
    if (!Typed.empty()) Typed.pop_back();
    FTyped = WideToUtf8(Typed);
  } else if (Key >= 32) {
    FTyped += WideToUtf8(WideString(1, Key));
  } else {
    return;
  }
  Key = 0;
  Invalidate();
}

void TDateTimePicker::KeyDown(Word& Key, TShiftState Shift) {
  TCommonCalendar::KeyDown(Key, Shift);
  switch (Key) {
    // The part stops at either end, 0 or 2, instead of wrapping; StepPart uses it as an index into
    // its table of seconds.
    case VK_LEFT: FPart = std::max(FPart - 1, 0); break;
    case VK_RIGHT: FPart = std::min(FPart + 1, 2); break;
    case VK_UP: StepPart(1); break;
    case VK_DOWN:
      if (Shift.Contains(ssAlt)) SetDroppedDown(!DroppedDown());
      else StepPart(-1);
      break;
    case VK_F4: SetDroppedDown(!DroppedDown()); break;
    case VK_ESCAPE:
      // With no calendar down, Escape is left unhandled here, so that KeyPress can still use it to
      // drop typed text.
      if (!DroppedDown()) return;
      SetDroppedDown(false);
      break;
    case VK_SPACE:
      if (!FShowCheckbox) return;
      SetChecked(!FChecked);
      Change();
      break;
    default: return;
  }
  Key = 0;
  Invalidate();
}

void TDateTimePicker::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  TCommonCalendar::MouseDown(Button, Shift, X, Y);
  if (Button != mbLeft) return;
  const TRect B = ButtonRect();
  // The strip of 18 pixels covers the check box that Paint draws at the left, and is tested before
  // the button.
  if (FShowCheckbox && X < 18) {
    SetChecked(!FChecked);
    Change();
  } else if (B.Contains({X, Y})) {
    // The same test as in Paint decides between one drop-down button and two halves. In a button
    // from 0 to 21 the middle is 10, so Y below 10 steps up and the rest steps down.
    if (FKind == dtkDate && FDateMode == dmComboBox) SetDroppedDown(!DroppedDown());
    else StepPart(Y < (B.Top + B.Bottom) / 2 ? 1 : -1);
  }
}

void TDateTimePicker::Paint() {
  TCanvas* C = Canvas();
  TRect R = ClientRect();
  C->Brush()->SetColor(Enabled() ? FColor : clBtnFace);
  C->FillRect(R);
  // BF_ADJUST shrinks R to the inside of the edge, so the box, text and focus frame that follow
  // are placed within it.
  DrawEdge(C->Handle(), R, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
  Integer X = R.Left + 2;
  if (FShowCheckbox) {
    TRect Box{X, R.Top + (R.Height() - 13) / 2, X + 13, R.Top + (R.Height() - 13) / 2 + 13};
    DrawFrameControl(C->Handle(), Box, DFC_BUTTON, DFCS_BUTTONCHECK | (FChecked ? DFCS_CHECKED : 0));
    X += 16;
  }
  // Grey text marks a disabled picker or a date that is not given. Checked has no effect here
  // unless the check box is shown.
  C->Font()->SetColor(Enabled() && (FChecked || !FShowCheckbox) ? clWindowText : clGrayText);
  C->Brush()->SetStyle(bsClear);
  // Text being typed stands in for the date until Enter or Escape empties it.
  C->TextOut(X, R.Top + (R.Height() - C->TextHeight("0")) / 2, FTyped.empty() ? Text() : FTyped);
  C->Brush()->SetStyle(bsSolid);
  TRect B = ButtonRect();
  if (FKind == dtkDate && FDateMode == dmComboBox) {
    DrawFrameControl(C->Handle(), B, DFC_SCROLL, DFCS_SCROLLCOMBOBOX | (DroppedDown() ? DFCS_PUSHED : 0));
  } else {
    // Both halves share the middle line that MouseDown uses to tell up from down.
    TRect Up{B.Left, B.Top, B.Right, (B.Top + B.Bottom) / 2}, Down{B.Left, Up.Bottom, B.Right, B.Bottom};
    DrawFrameControl(C->Handle(), Up, DFC_SCROLL, DFCS_SCROLLUP);
    DrawFrameControl(C->Handle(), Down, DFC_SCROLL, DFCS_SCROLLDOWN);
  }
  if (Focused()) C->DrawFocusRect({R.Left + 1, R.Top + 1, B.Left - 1, R.Bottom - 1});
}

}  // namespace qw
