// The month calendar and the date and time picker, with the calendar base they share: a date
// (and time) kept within MinDate and MaxDate, colours, bold days and the first day of the week.
#pragma once

#include <memory>
#include <span>

#include "base/DateTime.h"
#include "base/Exceptions.h"
#include "base/OwnerRef.h"
#include "ui/Controls.h"

namespace qw {

QW_EXCEPTION(ECommonCalendarError, Exception)
QW_EXCEPTION(EMonthCalError, ECommonCalendarError)
QW_EXCEPTION(EDateTimeError, ECommonCalendarError)

QW_ENUM(TCalDayOfWeek, dowMonday, dowTuesday, dowWednesday, dowThursday, dowFriday, dowSaturday, dowSunday,
        dowLocaleDefault)
QW_ENUM(TDateTimeKind, dtkDate, dtkTime)
QW_ENUM(TDTDateMode, dmComboBox, dmUpDown)
QW_ENUM(TDTDateFormat, dfShort, dfLong)
QW_ENUM(TDTCalAlignment, dtaLeft, dtaRight)

QW_EVENT(TOnGetMonthInfoEvent, void(TObject* Sender, Cardinal Month, Cardinal& MonthBoldInfo),
         "procedure(Sender: TObject; Month: Cardinal; var MonthBoldInfo: Cardinal) of object");
QW_EVENT(TDTParseInputEvent,
         void(TObject* Sender, const AnsiString& UserString, TDateTime& DateAndTime, bool& AllowChange),
         "procedure(Sender: TObject; const UserString: string; var DateAndTime: TDateTime; var AllowChange: Boolean) "
         "of object");

class TCommonCalendar;

/// The colours of a calendar, by the index MsgSetCalColors takes (0 background .. 5 trailing text).
class TMonthCalColors : public TPersistent {
  QW_CLASS(TMonthCalColors, TPersistent)
public:
  explicit TMonthCalColors(TCommonCalendar* AOwner)
      : FOwner(AOwner, "The calendar of these colors has been freed") {}
  void Assign(TPersistent* Source) override;
  /// The calendar has been freed (colours a script made for it): they refuse from then on.
  void OwnerFreed() { FOwner.Release(); }
  TColor Color(Integer Index) const { return FColors[size_t(Index)]; }
  void SetColor(Integer Index, TColor Value);

  TColor BackColor() const { return FColors[0]; }
  void SetBackColor(TColor V) { SetColor(0, V); }
  TColor TextColor() const { return FColors[1]; }
  void SetTextColor(TColor V) { SetColor(1, V); }
  TColor TitleBackColor() const { return FColors[2]; }
  void SetTitleBackColor(TColor V) { SetColor(2, V); }
  TColor TitleTextColor() const { return FColors[3]; }
  void SetTitleTextColor(TColor V) { SetColor(3, V); }
  TColor MonthBackColor() const { return FColors[4]; }
  void SetMonthBackColor(TColor V) { SetColor(4, V); }
  TColor TrailingTextColor() const { return FColors[5]; }
  void SetTrailingTextColor(TColor V) { SetColor(5, V); }

private:
  TOwnerRef<TCommonCalendar> FOwner;
  TColor FColors[6] = {clWindow, clWindowText, clActiveCaption, clWhite, clWhite, clInactiveCaptionText};
};

/// What a month calendar and a date picker share.
class TCommonCalendar : public TCustomControl {
  QW_CLASS(TCommonCalendar, TCustomControl)
public:
  explicit TCommonCalendar(TComponent* AOwner);
  ~TCommonCalendar() override;

  TMonthCalColors* CalColors() const { return FCalColors.get(); }
  void SetCalColors(TMonthCalColors* Value) { FCalColors->Assign(Value); }
  TDateTime Date() const;
  void SetDate(TDateTime Value);
  TDateTime DateTime() const { return FDateTime; }
  virtual void SetDateTime(TDateTime Value);
  /// The last day of the chosen range (MultiSelect), at least Date.
  TDateTime EndDate() const;
  void SetEndDate(TDateTime Value);
  TCalDayOfWeek FirstDayOfWeek() const { return FFirstDayOfWeek; }
  void SetFirstDayOfWeek(TCalDayOfWeek Value);
  /// The latest and earliest dates that can be chosen; 0 for no limit.
  TDateTime MaxDate() const { return FMaxDate; }
  void SetMaxDate(TDateTime Value);
  TDateTime MinDate() const { return FMinDate; }
  void SetMinDate(TDateTime Value);
  Integer MaxSelectRange() const { return FMaxSelectRange; }
  void SetMaxSelectRange(Integer Value);
  bool MultiSelect() const { return FMultiSelect; }
  void SetMultiSelect(bool Value);
  bool ShowToday() const { return FShowToday; }
  void SetShowToday(bool Value);
  bool ShowTodayCircle() const { return FShowTodayCircle; }
  void SetShowTodayCircle(bool Value);
  bool WeekNumbers() const { return FWeekNumbers; }
  void SetWeekNumbers(bool Value);

  /// Sets in MonthBoldInfo the bit of each day of Days (1..31; others are passed by).
  static void BoldDays(std::span<const Cardinal> Days, Cardinal& MonthBoldInfo);
  /// Raises ECommonCalendarError when the date lies outside MinDate and MaxDate.
  virtual void CheckValidDate(TDateTime Value);
  /// An empty date is refused where the control needs one (the picker without a check box).
  virtual void CheckEmptyDate() {}
  virtual HWND GetCalendarHandle() { return Handle(); }
  /// The window styles of the calendar's options.
  virtual Cardinal GetCalStyles();
  /// Sets the colour of index ColorIndex (0..5); false for another index.
  virtual bool MsgSetCalColors(Integer ColorIndex, TColor ColorValue);
  /// Shows Value; false (and nothing changes) when it is no date or lies outside MinDate and
  /// MaxDate.
  virtual bool MsgSetDateTime(const TSystemTime& Value);

  TOnGetMonthInfoEvent OnGetMonthInfo;

protected:
  friend class TMonthCalColors;
  /// Whether Value lies within MinDate and MaxDate.
  bool InRangeOk(TDateTime Value) const { return InRange(Value) == Value; }
  /// The bold days of Month of Year, as OnGetMonthInfo gives them.
  Cardinal MonthBoldInfo(Word Year, Word Month);
  /// The first weekday of a week row: 0 Monday .. 6 Sunday.
  Integer FirstWeekday() const;
  /// Paints a month at R: title, weekday names and the day cells.
  void PaintMonth(TCanvas* C, const TRect& R);
  /// The day under P in a month painted at R; 0 when none.
  TDateTime DayAt(const TRect& R, TPoint P);
  /// The title's arrows of a month painted at R: -1 before, 1 after, 0 neither.
  Integer ArrowAt(const TRect& R, TPoint P);
  /// The shown month's first day.
  TDateTime FShown = 0;
  TDateTime FDateTime;
  TDateTime FEndDate = 0;

private:
  TDateTime InRange(TDateTime Value) const;
  std::unique_ptr<TMonthCalColors> FCalColors;
  TDateTime FMaxDate = 0, FMinDate = 0;
  Integer FMaxSelectRange = 31;
  TCalDayOfWeek FFirstDayOfWeek = dowLocaleDefault;
  bool FMultiSelect = false, FShowToday = true, FShowTodayCircle = true, FWeekNumbers = false;
};

/// A month of days to choose from: arrows in the title change the month, a click or the arrow
/// keys choose a day.
class TMonthCalendar : public TCommonCalendar {
  QW_CLASS(TMonthCalendar, TCommonCalendar)
public:
  explicit TMonthCalendar(TComponent* AOwner);
  void Paint() override;
  void KeyDown(Word& Key, TShiftState Shift) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;

protected:
  void WMGetDlgCode(TMessage& Message);
};

/// A date or a time in an edit box: the arrow keys step the chosen part (Left and Right choose
/// it), the button drops down a month calendar, and an optional check box says whether a date is
/// given at all.
class TDateTimePicker : public TCommonCalendar {
  QW_CLASS(TDateTimePicker, TCommonCalendar)
public:
  explicit TDateTimePicker(TComponent* AOwner);
  ~TDateTimePicker() override;

  TDTCalAlignment CalAlignment() const { return FCalAlignment; }
  void SetCalAlignment(TDTCalAlignment Value) { FCalAlignment = Value; }
  bool Checked() const { return FChecked; }
  void SetChecked(bool Value);
  TDTDateFormat DateFormat() const { return FDateFormat; }
  void SetDateFormat(TDTDateFormat Value);
  TDTDateMode DateMode() const { return FDateMode; }
  void SetDateMode(TDTDateMode Value);
  /// A date and time picture that replaces DateFormat's (FormatDateTime's letters); empty for none.
  const AnsiString& Format() const { return FFormat; }
  void SetFormat(const AnsiString& Value);
  TDateTimeKind Kind() const { return FKind; }
  void SetKind(TDateTimeKind Value);
  bool ParseInput() const { return FParseInput; }
  void SetParseInput(bool Value) { FParseInput = Value; }
  bool ShowCheckbox() const { return FShowCheckbox; }
  void SetShowCheckbox(bool Value);
  TDateTime Time() const;
  void SetTime(TDateTime Value);
  void SetDateTime(TDateTime Value) override;
  /// Whether the month calendar is down.
  bool DroppedDown() const;
  void SetDroppedDown(bool Value);
  /// The text the picker shows.
  AnsiString Text() const;
  /// Takes text the user typed (ParseInput): OnUserInput may change the value or refuse it.
  void UserInput(const AnsiString& S);

  void CheckEmptyDate() override;
  Cardinal GetCalStyles() override;
  void Paint() override;
  void KeyDown(Word& Key, TShiftState Shift) override;
  /// With ParseInput, characters typed gather as text that Enter hands to UserInput (Escape drops it).
  void KeyPress(WideChar& Key) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;

  TNotifyEvent OnChange, OnCloseUp, OnDropDown;
  TDTParseInputEvent OnUserInput;

  virtual void Change() { OnChange(this); }

protected:
  void WMGetDlgCode(TMessage& Message);
  /// Steps the chosen part of the date or the time by Delta.
  void StepPart(Integer Delta);

private:
  TRect ButtonRect();
  TDTCalAlignment FCalAlignment = dtaLeft;
  TDTDateFormat FDateFormat = dfShort;
  TDTDateMode FDateMode = dmComboBox;
  TDateTimeKind FKind = dtkDate;
  AnsiString FFormat;
  bool FChecked = true, FParseInput = false, FShowCheckbox = false;
  /// The chosen part: 0 year, 1 month, 2 day, or 0 hour, 1 minute, 2 second.
  Integer FPart = 2;
  TMonthCalendar* FCalendar = nullptr;
  /// What has been typed since the last Enter or Escape (ParseInput).
  AnsiString FTyped;
};

}  // namespace qw
