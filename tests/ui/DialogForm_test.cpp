// A dialog form read from a form-stream fixture: its components and events, alignment after a
// resize, tab order, default and cancel buttons in the modal loop, an action's shortcut and a
// popup menu answered through the input driver; and its picture for the documentation.
#include <fstream>
#include <sstream>

#include "support/ComponentText.h"
#include "support/FormTestKit.h"
#include "base/FormStreams.h"
#include "base/Published.h"
#include "base/Streams.h"
#include "ui/ExtCtrls.h"
#include "platform/Gdi.h"
#include "platform/Input.h"
#include "ui/Menus.h"
#include "platform/Screenshot.h"
#include "ui/StdCtrls.h"

namespace qw::test {

// The form the fixture stream describes. The stream fills the component pointers and connects the
// handlers by name, and each handler adds a line to Log, so a test can tell which ones ran and in
// what order.
class TTestDialog : public TForm {
  QW_CLASS(TTestDialog, TForm)
public:
  explicit TTestDialog(TComponent* AOwner) : TForm(AOwner) {}

  TPanel* TopPanel = nullptr;
  TLabel* NameLabel = nullptr;
  TEdit* NameEdit = nullptr;
  TListBox* SymbolList = nullptr;
  TPanel* ButtonPanel = nullptr;
  TButton* OKButton = nullptr;
  TButton* CancelButton = nullptr;
  TActionList* Actions = nullptr;
  TAction* RefreshAction = nullptr;
  TPopupMenu* ListMenu = nullptr;
  TMenuItem* CopyItem = nullptr;
  TMenuItem* RefreshItem = nullptr;

  std::vector<std::string> Log;
  void NameEditChange(TObject*) { Log.push_back("change " + NameEdit->Text()); }
  void RefreshActionExecute(TObject* Sender) {
    auto* A = dynamic_cast<TBasicAction*>(Sender);
    // A menu item that runs the action is named as its ActionComponent, which gives "refresh from
    // RefreshItem". Run by its shortcut, the action has no such component and the line is just
    // "refresh".
    Log.push_back("refresh" + AnsiString(A && A->ActionComponent() ? " from " + A->ActionComponent()->Name() : ""));
  }
  void CopyItemClick(TObject*) { Log.push_back("copy"); }
};

// The reader finds fields and handlers through the names listed here, so a new component field or
// event handler of the form has to be added under the name the stream uses.
QW_PUBLISHED(TTestDialog, "DialogForm_test", Field("TopPanel", &TTestDialog::TopPanel),
             Field("NameLabel", &TTestDialog::NameLabel), Field("NameEdit", &TTestDialog::NameEdit),
             Field("SymbolList", &TTestDialog::SymbolList), Field("ButtonPanel", &TTestDialog::ButtonPanel),
             Field("OKButton", &TTestDialog::OKButton), Field("CancelButton", &TTestDialog::CancelButton),
             Field("Actions", &TTestDialog::Actions), Field("RefreshAction", &TTestDialog::RefreshAction),
             Field("ListMenu", &TTestDialog::ListMenu), Field("CopyItem", &TTestDialog::CopyItem),
             Field("RefreshItem", &TTestDialog::RefreshItem), Method("NameEditChange", &TTestDialog::NameEditChange),
             Method("RefreshActionExecute", &TTestDialog::RefreshActionExecute),
             Method("CopyItemClick", &TTestDialog::CopyItemClick))

namespace {

// Reads the bytes unchanged. A file that cannot be opened gives an empty string, not an error.
std::string ReadFile(const std::string& Name) {
  std::ifstream F(Name, std::ios::binary);
  std::stringstream S;
  S << F.rdbuf();
  return S.str();
}

/// The fixture as the form stream of TTestDialog (registered once, as a compiled-in form is).
void RegisterDialogResource() {
  // Static, so the text is converted once and the bytes handed to RegisterResource stay in place
  // for the rest of the run.
  static const std::string Binary = [] {
    TStringStream In(ReadFile(std::string(QW_UI_TEST_DATA) + "/TestDialog.dfm"));
    TStringStream Out;
    ObjectTextToBinary(&In, &Out);
    return Out.DataString();
  }();
  // The initialiser of a static runs only once, so calling this from each SetUp does not register
  // the name again.
  static const bool Registered = [] {
    RegisterResource("TTestDialog", RT_RCDATA, {reinterpret_cast<const Byte*>(Binary.data()), Binary.size()});
    return true;
  }();
  (void)Registered;
}

class DialogForm : public FormTest {
protected:
  void SetUp() override {
    // Creating the form is what reads its stream, so the resource has to be registered first.
    RegisterDialogResource();
    F = static_cast<TTestDialog*>(CreateComponent(TTestDialog::StaticClass(), nullptr));
  }
  void TearDown() override {
    // The form was created without an owner, so nothing else deletes it.
    delete F;
    FormTest::TearDown();
  }
  void ShowAndFocus() {
    F->Show();
    Pump();
  }
  TTestDialog* F = nullptr;
};

TEST_F(DialogForm, ReadsComponentsPropertiesAndEventsByName) {
  // A name the stream could not match would leave its pointer null; stopping here keeps the lines
  // below from following it.
  ASSERT_TRUE(F->NameEdit && F->SymbolList && F->OKButton && F->CancelButton && F->RefreshAction && F->ListMenu);
  EXPECT_EQ(F->Caption(), "Find Symbol");
  EXPECT_EQ(F->NameEdit->Parent(), F->TopPanel);
  EXPECT_EQ(F->NameLabel->FocusControl(), F->NameEdit);
  EXPECT_EQ(F->SymbolList->Items()->CommaText(), "TForm,TButton,TListBox");
  EXPECT_EQ(F->SymbolList->PopupMenu(), F->ListMenu);
  EXPECT_TRUE(F->OKButton->Default());
  EXPECT_TRUE(F->CancelButton->Cancel());
  EXPECT_EQ(F->OKButton->ModalResult(), mrOk);
  EXPECT_EQ(F->RefreshAction->ShortCut(), TextToShortCut("F5"));
  EXPECT_EQ(F->RefreshAction->ActionList(), F->Actions);
  ASSERT_EQ(F->ListMenu->Items()->Count(), 3);
  EXPECT_TRUE(F->ListMenu->Items()->Items(1)->IsLine());
  EXPECT_EQ(F->RefreshItem->Caption(), "&Refresh");  // taken from its action
  // A change made in code fires OnChange too, which shows that the handler named in the stream is
  // really connected.
  F->NameEdit->SetText("TBut");
  EXPECT_EQ(F->Log, (std::vector<std::string>{"change TBut"}));
}

TEST_F(DialogForm, WritesBackAFormStreamThatReadsTheSame) {
  // The shortcut F5 is written as a number: the key code of F5 is 116, with no modifier bits
  // added.
  std::string Text = ComponentText(F);
  for (const char* Expected :
       {"object TestDialog: TTestDialog", "  object NameEdit: TEdit", "OnChange = NameEditChange", "ShortCut = 116",
        "Items.Strings = (", "PopupMenu = ListMenu", "Action = RefreshAction", "BorderStyle = bsDialog",
        "ClientWidth = 320"})
    EXPECT_NE(Text.find(Expected), std::string::npos) << Expected << "\n" << Text;
  // The item's caption and shortcut come from its action: only the link is written.
  EXPECT_NE(Text.find("object RefreshItem: TMenuItem\n      Action = RefreshAction\n    end"), std::string::npos);
  // A copy read from what was written writes the same text again.
  TTestDialog* Copy = new TTestDialog(nullptr);
  TStringStream In(Text), Bin;
  ObjectTextToBinary(&In, &Bin);
  // The conversion leaves the position at the end of what it wrote, so the stream is set back
  // before it is read.
  Bin.SetPosition(0);
  Bin.ReadComponent(Copy);
  EXPECT_EQ(ComponentText(Copy), Text);
  delete Copy;
}

TEST_F(DialogForm, AlignedAndAnchoredControlsFollowAResize) {
  ShowAndFocus();
  // The form was 320 wide, so it grows by 80. The panels at the top and bottom keep their height
  // of 41, and the list takes what is left between them, from 41 to 300 - 41 = 259.
  F->SetClientWidth(400);
  F->SetClientHeight(300);
  EXPECT_EQ(F->TopPanel->BoundsRect(), TRect(0, 0, 400, 41));
  EXPECT_EQ(F->SymbolList->BoundsRect(), TRect(0, 41, 400, 259));
  EXPECT_EQ(F->ButtonPanel->BoundsRect(), TRect(0, 259, 400, 300));
  // Left and right anchored, the edit stretches.
  EXPECT_EQ(F->NameEdit->BoundsRect(), TRect(56, 10, 392, 10 + F->NameEdit->Height()));
  // The button moves with the right edge and stays 307 - 232 = 75 wide, where the edit above
  // grows.
  EXPECT_EQ(F->OKButton->BoundsRect(), TRect(232, 8, 307, 33));  // right anchored: it keeps its margin
  EXPECT_EQ(F->CancelButton->Left(), 317);
}

TEST_F(DialogForm, TabOrderAndSelectNextWalkTheControls) {
  ShowAndFocus();
  EXPECT_EQ(F->ActiveControl(), F->NameEdit);
  EXPECT_TRUE(F->NameEdit->Focused());
  std::vector<TWinControl*> Order;
  // The list holds the panels too, each followed by the controls on it. The Tab key below passes
  // over the panels, since they take no focus.
  F->GetTabOrderList(Order);
  std::vector<TWinControl*> Expected{F->TopPanel,    F->NameEdit, F->SymbolList,
                                     F->ButtonPanel, F->OKButton, F->CancelButton};
  EXPECT_EQ(Order, Expected);
  F->SelectNext(F->ActiveControl(), true, true);
  EXPECT_EQ(F->ActiveControl(), F->SymbolList);
  // From the list, Tab goes through both buttons and then wraps round to the edit. Shift+Tab after
  // the loop takes the same wrap backwards, to the cancel button.
  for (TWinControl* Want : std::vector<TWinControl*>{F->OKButton, F->CancelButton, F->NameEdit}) {
    InjectKeyStroke(VK_TAB);
    Pump();
    EXPECT_EQ(F->ActiveControl(), Want) << Want->Name();
    EXPECT_TRUE(Want->Focused()) << Want->Name();
  }
  InjectKeyStroke(VK_TAB, true);
  Pump();
  EXPECT_EQ(F->ActiveControl(), F->CancelButton);
  // The label's accelerator focuses its control.
  InjectKeyStroke('N', false, false, true);
  Pump();
  EXPECT_EQ(F->ActiveControl(), F->NameEdit);
}

TEST_F(DialogForm, EnterAndEscapeCloseTheModalFormWithTheirButtonsResults) {
  struct TCase {
    const char* Name;
    int Key;
    bool FocusCancel;
    TModalResult Expected;
  };
  const TCase Cases[] = {
      {"Enter in the edit clicks the default button", VK_RETURN, false, mrOk},
      {"Escape clicks the cancel button", VK_ESCAPE, false, mrCancel},
      {"Enter on a focused button clicks that button", VK_RETURN, true, mrCancel},
  };
  for (const TCase& C : Cases) {
    // ShowModal does not return until the form closes, so the key has to be sent from inside it:
    // the handler queues it on activation and the modal loop reads it. The focus moves first, so
    // that Enter reaches the cancel button and not the default one.
    F->OnActivate = TNotifyEvent([&](TObject*) {
      if (C.FocusCancel) F->CancelButton->SetFocus();
      InjectKeyStroke(C.Key);
    });
    EXPECT_EQ(F->ShowModal(), C.Expected) << C.Name;
    // Closing a modal form hides it but does not destroy it, which lets the next case show the
    // same form again.
    EXPECT_FALSE(F->Visible()) << C.Name;
    EXPECT_EQ(F->ModalResult(), C.Expected) << C.Name;
  }
}

TEST_F(DialogForm, TheActionShortcutRunsItsHandler) {
  ShowAndFocus();
  InjectKeyStroke(VK_F5);
  Pump();
  // No "from" part here, as no component stands behind a shortcut.
  EXPECT_EQ(F->Log, (std::vector<std::string>{"refresh"}));
  F->RefreshAction->SetEnabled(false);
  InjectKeyStroke(VK_F5);
  Pump();
  EXPECT_EQ(F->Log.size(), 1u);             // a disabled action does not run
  EXPECT_FALSE(F->RefreshItem->Enabled());  // and its menu item follows it
}

TEST_F(DialogForm, PopupMenuItemsAreChosenThroughTheInputDriver) {
  ShowAndFocus();
  // A right click on the list opens its menu; the keys waiting behind it choose the first item.
  InjectClick(mbRight, Centre(F->SymbolList));
  InjectKeyStroke(VK_DOWN);
  InjectKeyStroke(VK_RETURN);
  Pump();
  EXPECT_EQ(F->Log, (std::vector<std::string>{"copy"}));
  EXPECT_EQ(F->ListMenu->PopupComponent(), F->SymbolList);
  // A click on an item where the menu shows it; the item's action runs.
  TPoint At = Centre(F->NameEdit);
  // The rectangle is worked out for a menu that is not open yet. Popup returns only once its menu
  // is closed, so the click has to be queued before the call, and the place to click must be known
  // by then.
  TRect Item = MenuItemScreenRect(F->RefreshItem, At);
  ASSERT_FALSE(Item.IsEmpty());
  InjectClick(mbLeft, {(Item.Left + Item.Right) / 2, (Item.Top + Item.Bottom) / 2});
  F->ListMenu->Popup(At.X, At.Y);
  // Popup has returned with the item chosen, but Log still holds only "copy"; the action runs when
  // Pump handles the messages left behind.
  EXPECT_EQ(F->Log.size(), 1u);  // the click comes with the next messages
  Pump();
  EXPECT_EQ(F->Log.back(), "refresh from RefreshItem");
  // Escape closes the menu without a choice; so does a press outside it.
  InjectKeyStroke(VK_ESCAPE);
  F->ListMenu->Popup(At.X, At.Y);
  // Qualified because the local point At hides the fixture's function of that name.
  InjectClick(mbLeft, FormTest::At(F->ButtonPanel, {5, 5}));
  F->ListMenu->Popup(At.X, At.Y);
  Pump();
  // Still "copy" and the one refresh: neither way of closing the menu added a line.
  EXPECT_EQ(F->Log.size(), 2u);
}

TEST_F(DialogForm, RendersToAPicture) {
  ShowAndFocus();
  F->SymbolList->SetItemIndex(1);
  std::string Png = std::string(QW_DOCS_IMAGES) + "/dialog-form.png";
  ASSERT_TRUE(SaveWindowToPNG(F->Handle(), Png));
  HBITMAP Shot = CaptureWindow(F->Handle());
  ASSERT_NE(Shot, HBITMAP(0));
  HDC DC = CreateCompatibleDC(0);
  HGDIOBJ Old = SelectObject(DC, Shot);
  TPoint Origin = F->ClientOrigin();
  TRect W;
  GetWindowRect(F->Handle(), &W);
  // The captured bitmap starts at the corner of the window, border and caption included, and not
  // at the client area. A control's point is therefore turned into screen coordinates first and
  // the window's corner taken off.
  auto Pixel = [&](TControl* C, TPoint P) {
    TPoint S = C->ClientToScreen(P);
    return GetPixel(DC, S.X - W.Left, S.Y - W.Top);
  };
  // Near the bottom right corner the list is below its three items and shows its plain background.
  EXPECT_EQ(Pixel(F->SymbolList, {F->SymbolList->ClientWidth() - 5, F->SymbolList->ClientHeight() - 5}),
            COLORREF(ColorToRGB(clWindow)));
  // This height falls in the second row, the selected item 1, and the point is far enough right to
  // miss the text.
  EXPECT_EQ(Pixel(F->SymbolList, {F->SymbolList->ClientWidth() - 5, 13 + 6}), COLORREF(ColorToRGB(clHighlight)));
  EXPECT_EQ(Pixel(F->ButtonPanel, {5, 5}), COLORREF(ColorToRGB(clBtnFace)));
  (void)Origin;
  // A bitmap cannot be deleted while it is selected into a device context, so the old object goes
  // back before the context and the bitmap are freed.
  SelectObject(DC, Old);
  DeleteDC(DC);
  DeleteObject(Shot);
}

}  // namespace
}  // namespace qw::test
