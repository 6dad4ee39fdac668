// The month calendar, the date and time picker, the hot key and the page scroller: what keys and
// clicks change, the limits they keep and the events they raise.
#include <memory>

#include "support/FormTestKit.h"
#include "base/DateTime.h"
#include "platform/Input.h"
#include "ui/Calendars.h"
#include "ui/CoolBar.h"
#include "ui/ExtCtrls.h"
#include "ui/HotKey.h"
#include "ui/Menus.h"
#include "ui/PageScroller.h"

namespace qw::test {
namespace {

using Strings = std::vector<std::string>;

class PickerControls : public FormTest {
protected:
  void SetUp() override {
    F.reset(new TForm(Application, 0));
    F->SetBounds(10, 10, 420, 320);
  }
  void TearDown() override {
    F.reset();
    FormTest::TearDown();
  }
  template <class T>
  T* Put(Integer L, Integer T0, Integer W, Integer H) {
    auto* C = new T(F.get());
    C->SetParent(F.get());
    C->SetBounds(L, T0, W, H);
    return C;
  }
  void ShowAndFocus(TWinControl* C) {
    F->Show();
    C->SetFocus();
    Pump();
  }
  std::unique_ptr<TForm> F;
};

TEST_F(PickerControls, CalendarsKeepTheirDatesWithinTheLimits) {
  auto* C = Put<TMonthCalendar>(10, 10, 200, 160);
  const TDateTime Day = EncodeDate(2024, 3, 15);
  C->SetDate(Day);
  C->SetMinDate(EncodeDate(2024, 3, 1));
  C->SetMaxDate(EncodeDate(2024, 3, 31));
  EXPECT_THROW(C->SetDate(EncodeDate(2024, 4, 1)), ECommonCalendarError);
  EXPECT_THROW(C->CheckValidDate(EncodeDate(2024, 2, 29)), ECommonCalendarError);
  EXPECT_EQ(C->Date(), Day);
  EXPECT_THROW(C->SetMinDate(EncodeDate(2024, 4, 2)), ECommonCalendarError) << "minimum after the maximum";
  // A new limit moves the date into the range.
  C->SetMaxDate(EncodeDate(2024, 3, 10));
  EXPECT_EQ(C->Date(), EncodeDate(2024, 3, 10));
  // A range: the end lies after the date and within MaxSelectRange.
  C->SetMaxDate(0);
  C->SetMultiSelect(true);
  C->SetMaxSelectRange(7);
  C->SetEndDate(EncodeDate(2024, 3, 16));
  EXPECT_EQ(C->EndDate(), EncodeDate(2024, 3, 16));
  EXPECT_THROW(C->SetEndDate(EncodeDate(2024, 3, 17)), EMonthCalError);
  EXPECT_THROW(C->SetEndDate(EncodeDate(2024, 3, 9)), EMonthCalError);
  Cardinal Info = 0;
  const Cardinal Days[] = {1, 3, 31, 0, 32};
  TCommonCalendar::BoldDays(Days, Info);
  EXPECT_EQ(Info, 0x40000005u);
}

TEST_F(PickerControls, CalendarsMoveByKeysAndClicks) {
  auto* C = Put<TMonthCalendar>(10, 10, 210, 200);
  C->SetFirstDayOfWeek(dowMonday);
  C->SetDate(EncodeDate(2024, 3, 15));  // a Friday
  Strings Log;
  C->OnClick = TNotifyEvent([&](TObject*) { Log.push_back(DateToStr(C->Date())); });
  Cardinal Asked = 0;
  C->OnGetMonthInfo = [&](TObject*, Cardinal Month, Cardinal& Info) {
    Asked = Month;
    Info = 1;
  };
  ShowAndFocus(C);
  EXPECT_EQ(Asked, 3u) << "painting asks for the month's bold days";
  const struct {
    int Key;
    TDateTime Date;
  } Steps[] = {{VK_RIGHT, EncodeDate(2024, 3, 16)},
               {VK_DOWN, EncodeDate(2024, 3, 23)},
               {VK_NEXT, EncodeDate(2024, 4, 23)},
               {VK_UP, EncodeDate(2024, 4, 16)}};
  for (const auto& S : Steps) {
    InjectKeyStroke(S.Key);
    Pump();
    EXPECT_EQ(C->Date(), S.Date) << S.Key;
  }
  EXPECT_EQ(Log.size(), 4u);
  // April 2024 starts on a Monday: the first cell of the first week row is the 1st.
  const Integer Row = C->ClientHeight() / 10, Col = C->ClientWidth() / 7;
  InjectClick(mbLeft, At(C, {Col / 2, Row * 2 + Row / 2}));
  Pump();
  EXPECT_EQ(C->Date(), EncodeDate(2024, 4, 1));
  // The title's right arrow shows the next month without choosing a day.
  InjectClick(mbLeft, At(C, {C->ClientWidth() - 3, Row / 2}));
  Pump();
  InjectClick(mbLeft, At(C, {Col / 2, Row * 2 + Row / 2}));
  Pump();
  EXPECT_EQ(C->Date(), EncodeDate(2024, 4, 29)) << "May's first row starts on the Monday before";
}

TEST_F(PickerControls, PickersStepTheChosenPartAndDropDownACalendar) {
  auto* P = Put<TDateTimePicker>(10, 10, 160, 21);
  P->SetDateTime(EncodeDate(2024, 1, 31) + EncodeTime(10, 30, 0, 0));
  Strings Log;
  P->OnChange = TNotifyEvent([&](TObject*) { Log.push_back(FormatDateTime("yyyy-mm-dd hh:nn:ss", P->DateTime())); });
  P->OnDropDown = TNotifyEvent([&](TObject*) { Log.push_back("down"); });
  P->OnCloseUp = TNotifyEvent([&](TObject*) { Log.push_back("up"); });
  ShowAndFocus(P);
  for (int Key : {VK_UP, VK_LEFT, VK_UP, VK_LEFT, VK_DOWN}) {
    InjectKeyStroke(Key);
    Pump();
  }
  // Day +1, then the month +1, then the year -1: the time stays.
  EXPECT_EQ(Log, (Strings{"2024-02-01 10:30:00", "2024-03-01 10:30:00", "2023-03-01 10:30:00"}));
  Log.clear();
  P->SetKind(dtkTime);
  InjectKeyStroke(VK_DOWN);  // the hour
  Pump();
  P->SetTime(EncodeTime(0, 0, 0, 0));
  InjectKeyStroke(VK_DOWN);
  Pump();
  EXPECT_EQ(Log, (Strings{"2023-03-01 09:30:00", "2023-03-01 23:00:00"})) << "the time wraps within its day";
  P->SetFormat("yyyy/mm/dd");
  EXPECT_EQ(P->Text(), "2023/03/01");
  // The drop-down calendar chooses a day and closes.
  Log.clear();
  P->SetKind(dtkDate);
  P->SetFormat("");
  InjectKeyStroke(VK_F4);
  Pump();
  ASSERT_TRUE(P->DroppedDown());
  InjectKeyStroke(VK_ESCAPE);
  Pump();
  EXPECT_FALSE(P->DroppedDown());
  P->SetDroppedDown(true);
  auto* Cal = dynamic_cast<TMonthCalendar*>(P->Components(0));
  ASSERT_NE(Cal, nullptr);
  Cal->SetFocus();
  InjectKeyStroke(VK_RIGHT);
  Pump();
  EXPECT_FALSE(P->DroppedDown());
  EXPECT_EQ(Log, (Strings{"down", "up", "down", "up", "2023-03-02 23:00:00"}));
  // No date at all only with the check box.
  EXPECT_THROW(P->SetDateTime(0), EDateTimeError);
  P->SetShowCheckbox(true);
  P->SetDateTime(0);
  EXPECT_EQ(P->DateTime(), 0);
}

TEST_F(PickerControls, HotKeysTakeWhatIsPressedAndReplaceRefusedModifiers) {
  auto* H = Put<THotKey>(10, 10, 120, 19);
  EXPECT_EQ(H->Text(), "Alt+A");
  Strings Log;
  H->OnChange = TNotifyEvent([&](TObject*) { Log.push_back(H->Text()); });
  ShowAndFocus(H);
  const struct {
    int Key;
    bool Shift, Ctrl;
    const char* Text;
  } Cases[] = {
      {'K', false, true, "Ctrl+K"},      {'B', false, false, "Alt+B"},  // no modifier is refused: Alt stands in
      {'C', true, false, "Alt+C"},                                      // Shift alone too
      {'D', true, true, "Shift+Ctrl+D"}, {VK_BACK, false, false, "None"},
  };
  for (const auto& C : Cases) {
    InjectKeyStroke(C.Key, C.Shift, C.Ctrl);
    Pump();
    EXPECT_EQ(H->Text(), C.Text) << C.Key;
  }
  EXPECT_EQ(Log.size(), 5u);
  H->SetInvalidKeys({});
  H->SetHotKey(ShortCut('E', {}));
  EXPECT_EQ(H->HotKey(), TShortCut('E'));
  H->SetInvalidKeys({hcNone});
  EXPECT_EQ(H->Text(), "Alt+E") << "a refused combination set in code takes the modifiers";
  H->SetModifiers({hkCtrl});
  H->SetHotKey(TShortCut('F'));
  EXPECT_EQ(H->Text(), "Ctrl+F");
}

TEST_F(PickerControls, PageScrollersShowAPartOfTheirControl) {
  auto* S = Put<TPageScroller>(10, 10, 100, 30);
  auto* Inner = new TPanel(F.get());
  Inner->SetBounds(0, 0, 300, 30);
  S->SetControl(Inner);
  S->SetButtonSize(10);
  Integer Asked = 0;
  S->OnScroll = [&](TObject*, TShiftState, Integer, Integer, TPageScrollerOrientation O, Integer& Delta) {
    ++Asked;
    EXPECT_EQ(O, soHorizontal);
    Delta = 50;
  };
  F->Show();
  Pump();
  EXPECT_EQ(S->MaxPosition(), 220) << "the control's length past the view between the buttons";
  EXPECT_EQ(S->GetButtonState(sbFirst), bsInvisible);
  EXPECT_EQ(S->GetButtonState(sbLast), bsNormal);
  InjectClick(mbLeft, At(S, {95, 15}));
  Pump();
  EXPECT_EQ(S->Position(), 50);
  EXPECT_EQ(Inner->Left(), -50);
  S->SetPosition(1000);
  EXPECT_EQ(S->Position(), 220);
  EXPECT_EQ(S->GetButtonState(sbLast), bsInvisible);
  InjectClick(mbLeft, At(S, {5, 15}));
  Pump();
  EXPECT_EQ(S->Position(), 170);
  EXPECT_EQ(Asked, 2);
  // A control that fits needs no buttons; a freed one leaves the scroller empty.
  Inner->SetWidth(80);
  S->SetPosition(0);
  EXPECT_EQ(S->MaxPosition(), 0);
  delete Inner;
  EXPECT_EQ(S->Control(), nullptr);
}

TEST_F(PickerControls, CoolBarsLayTheirBandsOutInRows) {
  auto* Bar = Put<TCoolBar>(0, 0, 300, 80);
  auto* A = Put<TPanel>(0, 0, 50, 20);
  auto* B = Put<TPanel>(0, 0, 50, 40);
  auto* C = Put<TPanel>(0, 0, 50, 20);
  Integer Changes = 0;
  Bar->OnChange = TNotifyEvent([&](TObject*) { ++Changes; });
  Bar->Bands()->Add()->SetControl(A);
  TCoolBand* Second = Bar->Bands()->Add();
  Second->SetControl(B);
  Second->SetBreak(false);
  Bar->Bands()->Items(0)->SetWidth(120);
  TCoolBand* Third = Bar->Bands()->Add();
  Third->SetControl(C);
  F->Show();
  Pump();
  EXPECT_GT(Changes, 0);
  // Row one: the first band at its width, the second taking the rest, as tall as its control.
  EXPECT_EQ(Bar->Bands()->Items(0)->BoundsRect(), (TRect{0, 0, 120, 40}));
  const Integer W = Bar->ClientWidth();  // aligned to the form's top, the form's width
  EXPECT_EQ(Second->BoundsRect(), (TRect{122, 0, W, 40}));
  EXPECT_EQ(Third->BoundsRect(), (TRect{0, 42, W, 67}));
  EXPECT_EQ(A->Parent(), Bar);
  EXPECT_EQ(A->Left(), 10) << "past the gripper";
  EXPECT_EQ(A->Width(), 108);
  EXPECT_EQ(Bar->Bands()->FindBand(B), Second);
  // A control moved to another band leaves the first; a freed one leaves its band empty.
  Third->SetControl(B);
  EXPECT_EQ(Second->Control(), nullptr);
  delete B;
  EXPECT_EQ(Third->Control(), nullptr);
  Third->SetVisible(false);
  EXPECT_EQ(Bar->Bands()->Items(0)->BoundsRect().Height(), 25) << "MinHeight with the tall control gone";
}

}  // namespace
}  // namespace qw::test
