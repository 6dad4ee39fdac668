// The library's edit: typed-input filters, length limits, undo, clipboard, caret and selection by
// keys and mouse, word selection, number formats, streaming, sizing and its painted looks.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "base/Exceptions.h"
#include "base/ScopeExit.h"
#include "base/Streams.h"
#include "base/Strings.h"
#include "platform/Input.h"
#include "platform/Window.h"
#include "controls/Startup.h"
#include "controls/Edits.h"
#include "controls/Utils.h"
#include "ControlsTestKit.h"
#include "support/FormTestKit.h"
#include "ui/ExtCtrls.h"

namespace qw::test {
namespace {

// Feeds edits with typed keys, mouse input, clipboard text and window messages, and checks the
// resulting text, selection, number value, events and pixels. Tests that need focus or real input
// take a shown edit from NewEdit and pump after injecting; those that only set and read properties
// can use an edit without a form. The clipboard is shared by the tests, so they fill it themselves
// before relying on its content. State that outlives an edit, such as the list of transparent
// edits or the skin switches, is checked or put back by the test that changes it.
class XPEdits : public XPFormTest {
protected:
  /// A shown form holding one focused edit.
  TXPEdit* NewEdit(const char16_t* Text = u"") {
    NewForm();
    auto* E = new TXPEdit(Form.get());
    E->SetParent(Form.get());
    E->SetBounds(10, 10, 150, 21);
    E->SetText(WideToUtf8(Text));
    Form->Show();
    // Focus is set after the form is shown, because a hidden window cannot take it. The pump then
    // finishes the focus messages before a test injects keys.
    E->SetFocus();
    Pump();
    return E;
  }
};

// The using-declaration makes SelectWordAt public, so a test can pass a text index directly
// instead of aiming a mouse click.
struct TProbe : TXPEdit {
  using TCustomXPEdit::SelectWordAt;
  using TXPEdit::TXPEdit;
};

/// An edit of another library that sets its cursor itself.
struct TOwnCursorEdit : TXPEdit {
  using TXPEdit::TXPEdit;
  // Counts the call and leaves the inherited cursor handling out, so a rise in Asked proves that
  // the message reached the override.
  void InternalSetCursor() override { ++Asked; }
  int Asked = 0;
};

TEST_F(XPEdits, DescendantsSetTheCursorAndTheThemePart) {
  NewForm();
  auto* E = new TOwnCursorEdit(Form.get());
  E->SetParent(Form.get());
  Form->Show();
  Pump();
  // The low word of the last parameter is the hit-test code and the high word the mouse message;
  // HTCLIENT says the mouse is over the client area. An answer of 1 tells the sender that the
  // cursor is set and default handling must stop.
  EXPECT_EQ(E->Perform(WM_SETCURSOR, WPARAM(E->Handle()), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)), 1);
  EXPECT_EQ(E->Asked, 1);
  EXPECT_EQ(E->GetPartId(), 1) << "the edit-text part";
}

/// The edit emptied and given the number type and radix (the radix first: the types of the
/// decimal radix fix it).
void Empty(TXPEdit& E, TNumberTypeEx Type, TRadix Radix) {
  // The old type is dropped first so that it cannot interfere with the new radix. The text is
  // cleared last, under the new type, so that nothing of the previous case is left.
  E.SetNumberType(ntNone);
  E.SetNumberRadix(Radix);
  E.SetNumberType(Type);
  E.SetUnicodeText(u"");
}

void SetClipboardText(const WideString& S) {
  // The clipboard format is null-terminated text, so the terminator is part of the data. The size
  // is given in bytes: "clip" takes (4 + 1) * 2 = 10.
  WideString Z = S + u'\0';
  OpenClipboard(0);
  // Emptying drops the formats already there, so that only the new text can be pasted.
  EmptyClipboard();
  SetClipboardData(CF_UNICODETEXT, Z.data(), Z.size() * 2);
  CloseClipboard();
}

WideString ClipboardText() {
  OpenClipboard(0);
  std::string B = GetClipboardData(CF_UNICODETEXT);
  CloseClipboard();
  // The data arrives as raw bytes, two for each UTF-16 unit.
  WideString S(B.size() / 2, u'\0');
  std::memcpy(S.data(), B.data(), S.size() * 2);
  // Building from a plain pointer stops at the first null, which cuts off the terminator that came
  // with the data.
  return WideString(S.c_str());
}

// Characters that the type and radix do not allow are dropped one by one and the rest is inserted:
// "12,5" becomes "125" and "fg" becomes "f". Without a number type, a tab or line break turns into
// a space.
TEST_F(XPEdits, TypedAndPastedTextIsFilteredByNumberType) {
  struct {
    TNumberTypeEx Type;
    TRadix Radix;
    const char16_t* Input;
    const char16_t* Inserted;
  } const Cases[] = {
      {ntUnsignedInt, rdxDecimal, u"-", u""},
      {ntUnsignedInt, rdxHexadecimal, u"A", u"A"},
      {ntUnsignedInt, rdxHexadecimal, u"fg", u"f"},
      {ntSignedInt, rdxDecimal, u"a", u""},
      {ntSignedInt, rdxDecimal, u"-12", u"-12"},
      {ntFloat, rdxDecimal, u"12,5", u"125"},
      {ntUnsignedInt, rdxBinary, u"0123", u"01"},
      {ntUnsignedInt, rdxOctal, u"789", u"7"},
      {ntNone, rdxDecimal, u"a\tb\nc", u"a b c"},
      // Whole code points: the low byte of U+0131 is the digit 1, of U+0661 the letter a.
      {ntSignedInt, rdxDecimal, u"\u01311", u"1"},
      {ntUnsignedInt, rdxHexadecimal, u"\u0661", u""},
      {ntNone, rdxDecimal, u"\U0001F600", u"\U0001F600"},
  };
  TXPEdit* E = NewEdit();
  for (const auto& C : Cases) {
    Empty(*E, C.Type, C.Radix);
    SetClipboardText(C.Input);
    E->PasteFromClipboard();
    EXPECT_EQ(E->UnicodeText(), C.Inserted) << int(C.Type) << " " << int(C.Radix);
  }
  // Typed characters go through the same filter, outside the basic plane whole.
  E->SetNumberType(ntNone);
  E->SetUnicodeText(u"");
  // The four bytes are one character in UTF-8, which becomes two UTF-16 units in the edit; neither
  // may be lost or separated.
  InjectText("x\xF0\x9F\x98\x80y");
  Pump();
  EXPECT_EQ(E->UnicodeText(), u"x\U0001F600y");
  E->SetNumberType(ntSignedInt);
  E->SetUnicodeText(u"");
  EXPECT_EQ(E->UnicodeText(), u"");
  // Traced: 4 is taken, a is no decimal digit, the minus would stand behind a digit, 2 is taken.
  InjectText("4a-2");
  Pump();
  EXPECT_EQ(E->UnicodeText(), u"42") << "a minus inside the number would not read";
}

// Keys are judged by the text they would produce, not only by character. In "--5-" the first minus
// stands, the second and the last are refused, leaving "-5"; in "1.2.3" the second point is
// refused, leaving "1.23".
TEST_F(XPEdits, TypingKeepsANumberEditsTextANumber) {
  struct {
    TNumberTypeEx Type;
    TRadix Radix;
    const char* Typed;
    const char16_t* Text;
  } const Cases[] = {
      {ntSignedInt, rdxDecimal, "--5-", u"-5"},
      {ntSignedInt, rdxDecimal, "-", u"-"},
      {ntSignedInt, rdxDecimal, "99999999999999999999", u"999999999999999999"},  // 19 would overflow
      {ntFloat, rdxDecimal, "1.2.3", u"1.23"},
      {ntFloat, rdxDecimal, "-.5-", u"-.5"},
      {ntUnsignedInt, rdxHexadecimal, "1FFFFFFFFFFFFFFFFF", u"1FFFFFFFFFFFFFFF"},
  };
  TXPEdit* E = NewEdit();
  for (const auto& C : Cases) {
    Empty(*E, C.Type, C.Radix);
    InjectText(C.Typed);
    Pump();
    EXPECT_EQ(E->UnicodeText(), C.Text) << C.Typed;
    double V;
    // Half-typed input such as a lone minus has to read as a number as well, so that code asking
    // for the value during typing gets no exception.
    EXPECT_TRUE(E->TryNumberValue(V)) << C.Typed;
    EXPECT_NO_THROW(E->NumberValue()) << C.Typed;
  }
  // A paste that would spoil the number is refused whole; the selection stays.
  E->SetNumberType(ntSignedInt);
  E->SetUnicodeText(u"12");
  E->SelectAll();
  SetClipboardText(u"3-4");
  // Each character of "3-4" is allowed in a signed number, but the minus is in the wrong place.
  // Such a paste is refused as a whole, unlike one with foreign characters, which merely loses
  // them.
  E->PasteFromClipboard();
  EXPECT_EQ(E->UnicodeText(), u"12");
}

TEST_F(XPEdits, MaxLengthCutsInsertedText) {
  struct {
    const char16_t* Text;
    const char16_t* Paste;
    const char16_t* Result;
  } const Cases[] = {
      {u"abcd", u"xyz", u"abcdx"},
      {u"abcdefg", u"xyz", u"abcdefg"},   // over the limit already: nothing
      {u"abcd", u"\U0001F600", u"abcd"},  // half a character is never inserted
  };
  TXPEdit* E = NewEdit();
  // The limit counts UTF-16 units and binds insertion, not setting the text: the seven units of
  // "abcdefg" stand. After "abcd" one unit is free, so "xyz" gives its x, while the emoji needs
  // two and is left out.
  E->SetMaxLength(5);
  for (const auto& C : Cases) {
    E->SetUnicodeText(C.Text);
    // The caret goes to the end, so the paste is appended.
    E->SetSelStart(Integer(std::u16string_view(C.Text).size()));
    SetClipboardText(C.Paste);
    E->PasteFromClipboard();
    EXPECT_EQ(E->UnicodeText(), C.Result) << std::string(C.Paste, C.Paste + 1).size();
  }
}

TEST_F(XPEdits, UndoSwapsAndIsForgottenBySetText) {
  TXPEdit* E = NewEdit(u"one");
  EXPECT_FALSE(E->CanUndo()) << "right after SetText";
  // With everything selected, the first typed key replaces the old text. The three keys then count
  // as a single undo step.
  E->SelectAll();
  InjectText("two");
  Pump();
  EXPECT_EQ(E->UnicodeText(), u"two");
  ASSERT_TRUE(E->CanUndo());
  E->Undo();
  EXPECT_EQ(E->UnicodeText(), u"one");
  EXPECT_EQ(E->SelLength(), 3) << "undo selects all";
  // Undo exchanges the current text with the remembered one, so repeating it alternates between
  // "one" and "two".
  E->Undo();
  EXPECT_EQ(E->UnicodeText(), u"two") << "a second undo brings the first one back";
  InjectKeyStroke(VK_BACK, false, false, true);
  Pump();
  EXPECT_EQ(E->UnicodeText(), u"one") << "Alt+Backspace";
  E->SetReadOnly(true);
  // If the read-only edit obeyed, the text would swap back to "two".
  E->Undo();
  EXPECT_EQ(E->UnicodeText(), u"one") << "read-only";
  E->SetText("x");
  // Read-only is switched off again so that it cannot be the reason for CanUndo being false; only
  // SetText can.
  E->SetReadOnly(false);
  EXPECT_FALSE(E->CanUndo());
}

TEST_F(XPEdits, ClipboardAndPasswords) {
  TXPEdit* E = NewEdit(u"secret");
  E->SelectAll();
  E->CopyToClipboard();
  EXPECT_EQ(ClipboardText(), u"secret");
  // A known text goes onto the clipboard first, so that a cut that copied the password would show.
  // The cut still deletes the selection.
  SetClipboardText(u"kept");
  E->SetPasswordChar(u'*');
  EXPECT_EQ(E->DisplayText(), u"******");
  E->SelectAll();
  E->CutToClipboard();
  EXPECT_EQ(E->UnicodeText(), u"");
  EXPECT_EQ(ClipboardText(), u"kept") << "a password edit never copies";
}

TEST_F(XPEdits, ClipboardKeys) {
  struct {
    int Key;
    bool Shift, Ctrl;
    const char16_t* Text;
    const char16_t* Clipboard;
  } const Cases[] = {
      {'C', false, true, u"one two", u"two"},        // Ctrl+C
      {VK_INSERT, false, true, u"one two", u"two"},  // Ctrl+Insert
      {'X', false, true, u"one ", u"two"},           // Ctrl+X
      {VK_DELETE, true, false, u"one ", u"two"},     // Shift+Delete
      {'V', false, true, u"one clip", u"clip"},      // Ctrl+V
      {VK_INSERT, true, false, u"one clip", u"clip"},
      {VK_DELETE, false, false, u"one ", u"clip"},
  };
  TXPEdit* E = NewEdit();
  for (const auto& C : Cases) {
    E->SetText("one two");
    // Selects "two": it starts at index 4 and is three characters long.
    E->SetSelStart(4);
    E->SetSelLength(3);
    SetClipboardText(u"clip");
    // Shift is held down around the keystroke by separate events, whereas Ctrl is passed to the
    // keystroke itself.
    if (C.Shift) InjectKeyDown(VK_SHIFT);
    InjectKeyStroke(C.Key, false, C.Ctrl);
    if (C.Shift) InjectKeyUp(VK_SHIFT);
    Pump();
    EXPECT_EQ(E->UnicodeText(), C.Text) << C.Key << " " << C.Shift << C.Ctrl;
    // Commands that do not copy must leave "clip" on the clipboard, as both pastes and the plain
    // Delete do.
    EXPECT_EQ(ClipboardText(), C.Clipboard) << C.Key << " " << C.Shift << C.Ctrl;
  }
  // Ctrl+Z undoes the last change.
  E->SetText("one");
  E->SelectAll();
  InjectText("x");
  InjectKeyStroke('Z', false, true);
  Pump();
  EXPECT_EQ(E->UnicodeText(), u"one");
}

TEST_F(XPEdits, KeysMoveTheCaretAndSelect) {
  TXPEdit* E = NewEdit(u"alpha beta  gamma");
  // The keystroke is pumped while Shift is still down, so that the edit sees the modifier when it
  // handles the key.
  auto Stroke = [&](int Key, bool Shift = false, bool Ctrl = false) {
    if (Shift) InjectKeyDown(VK_SHIFT);
    InjectKeyStroke(Key, false, Ctrl);
    Pump();
    if (Shift) InjectKeyUp(VK_SHIFT);
    Pump();
  };
  Stroke(VK_HOME);
  EXPECT_EQ(E->CaretPos(), 0);
  // The words start at 0, 6 and 12. A jump to the next word skips all blanks between them, so the
  // two spaces after "beta" lead to 12.
  Stroke(VK_RIGHT, false, true);
  EXPECT_EQ(E->CaretPos(), 6);
  Stroke(VK_RIGHT, false, true);
  EXPECT_EQ(E->CaretPos(), 12);
  Stroke(VK_LEFT, false, true);
  EXPECT_EQ(E->CaretPos(), 6);
  // The text has 17 characters, so selecting from 6 to the end gives 11. Shift+Left then moves
  // only the caret end, back to 16.
  Stroke(VK_END, true);
  EXPECT_EQ(E->SelStart(), 6);
  EXPECT_EQ(E->SelLength(), 11) << "Shift+End selects to the end";
  Stroke(VK_LEFT, true);
  EXPECT_EQ(E->SelLength(), 10);
  Stroke(VK_END);
  EXPECT_EQ(E->SelLength(), 0) << "End alone collapses";
  // End left the caret behind the last letter, so Backspace removes that one; Home and Delete then
  // remove the first.
  Stroke(VK_BACK);
  Stroke(VK_HOME);
  Stroke(VK_DELETE);
  EXPECT_EQ(E->UnicodeText(), u"lpha beta  gamm");
  // A long text scrolls to show the caret, and back.
  E->SetUnicodeText(std::u16string(200, u'w'));
  EXPECT_GT(E->FirstVisible(), 0) << "a new text puts the caret at its end";
  Stroke(VK_HOME);
  EXPECT_EQ(E->FirstVisible(), 0);
  EXPECT_GT(E->FullVisibleCount(), 0);
  EXPECT_LE(E->FullVisibleCount(), E->VisibleCount());
  Stroke(VK_END);
  EXPECT_EQ(E->FirstVisible() + E->FullVisibleCount(), 200) << "the caret ends at the right edge";
}

TEST_F(XPEdits, MouseSelectsBetweenCharacters) {
  TXPEdit* E = NewEdit(u"iiiiWWWW");
  InjectMouseMove(E->Handle(), {20, 8});
  Pump();
  EXPECT_EQ(GetCursor(), Screen->Cursors(crIBeam)) << "the I-beam over the text";
  EXPECT_EQ(E->Cursor(), crDefault) << "without changing the stored cursor";
  InjectClick(mbLeft, E->Handle(), {2, 10});
  Pump();
  EXPECT_EQ(E->CaretPos(), 0);
  // Three pixels inside the right edge is past the end of the short text, so the drag has to
  // select all 8 characters.
  const Integer XEnd = E->ClientRect().Right - 3;
  InjectMouseDown(mbLeft, E->Handle(), {2, 10});
  InjectMouseMove(E->Handle(), {XEnd, 10});
  InjectMouseUp(mbLeft, E->Handle(), {XEnd, 10});
  Pump();
  EXPECT_EQ(E->SelStart(), 0);
  EXPECT_EQ(E->SelLength(), 8) << "a drag selects to the mouse";
  // Eight characters have nine boundaries, 0 to 8. The x of a boundary is the left edge of the
  // text plus the measured width of the characters before it. Mixing narrow and wide letters would
  // expose a mapping that assumed one width for all.
  for (Integer I = 0; I <= 8; ++I) {
    // Each boundary maps back to itself.
    const Integer X =
        E->GetEditorBounds().Left + (I == 0 ? 0 : E->Canvas()->TextWidth(WideToUtf8(E->UnicodeText().substr(0, I))));
    EXPECT_EQ(E->PositionFromPoint(X), I) << I;
  }
}

// Blanks lead to a neighbouring word: leading ones to the word after, trailing ones to the word
// before. In "a b" position 1 gives "b", but in "ab  cd" position 2 gives "ab". A text of blanks
// alone selects nothing.
TEST_F(XPEdits, DoubleClickSelectsAWord) {
  struct {
    const char16_t* Text;
    Integer Pos;
    const char16_t* Selected;
  } const Cases[] = {
      {u"ab  cd", 2, u"ab"}, {u"  cd", 0, u"cd"},  {u"a b", 1, u"b"}, {u"ab cd", 4, u"cd"},
      {u"ab cd", 5, u"cd"},  {u"ab   ", 5, u"ab"}, {u"   ", 0, u""},
  };
  for (const auto& C : Cases) {
    TProbe E(nullptr);
    E.SetUnicodeText(C.Text);
    // Starts with no selection, so that SelText shows only what SelectWordAt chose.
    E.SetSelStart(0);
    E.SelectWordAt(C.Pos);
    EXPECT_EQ(E.SelText(), C.Selected) << std::u16string_view(C.Text).size() << " at " << C.Pos;
  }
}

TEST_F(XPEdits, NumberFormats) {
  TXPEdit E(nullptr);
  E.SetNumberType(ntSignedInt);
  E.SetText("255");
  // A hexadecimal radix does not go with a signed type, so the type becomes unsigned. The number
  // in the text is kept and rewritten: 255 turns into FF.
  E.SetNumberRadix(rdxHexadecimal);
  EXPECT_EQ(E.NumberType(), ntUnsignedInt);
  EXPECT_EQ(E.Text(), "FF");
  // The other way round, a decimal-only type pulls the radix back to decimal.
  E.SetNumberType(ntFloat);
  EXPECT_EQ(E.NumberRadix(), rdxDecimal);
  E.SetNumberValue(2.5);
  EXPECT_EQ(E.Text(), "2.500");
  // Changing the precision formats the existing number again: "2.500" becomes "2.5".
  E.SetNumberPrecision(1);
  EXPECT_EQ(E.Text(), "2.5");
  E.SetNumberType(ntSignedInt);
  E.SetNumberValue(2.5);
  EXPECT_EQ(E.Text(), "2") << "halves to the even neighbour";
  // An empty text and a lone minus read as zero, not as errors. The largest unsigned value is
  // sixteen F digits; one digit more fails instead of wrapping around.
  struct {
    TNumberTypeEx Type;
    TRadix Radix;
    const char* Text;
    bool Valid;
    double Value;
  } const Reads[] = {
      {ntSignedInt, rdxDecimal, "", true, 0},
      {ntSignedInt, rdxDecimal, "-42", true, -42},
      {ntSignedInt, rdxDecimal, "-", true, 0},
      {ntSignedInt, rdxDecimal, "4-2", false, 0},
      {ntSignedInt, rdxDecimal, "99999999999999999999", false, 0},
      {ntFloat, rdxDecimal, "1.25", true, 1.25},
      {ntFloat, rdxDecimal, "1,25", false, 0},
      {ntUnsignedInt, rdxHexadecimal, "ff", true, 255},
      {ntUnsignedInt, rdxHexadecimal, "FFFFFFFFFFFFFFFF", true, 18446744073709551615.0},
      {ntUnsignedInt, rdxHexadecimal, "1FFFFFFFFFFFFFFFF", false, 0},
      {ntUnsignedInt, rdxBinary, "102", false, 0},
  };
  for (const auto& R : Reads) {
    Empty(E, R.Type, R.Radix);
    // SetText does not filter by number type, which is how invalid texts such as "4-2" get into
    // the edit here.
    E.SetText(R.Text);
    double V = -1;
    EXPECT_EQ(E.TryNumberValue(V), R.Valid) << R.Text;
    // Both ways of reading must agree: where TryNumberValue returns false, NumberValue throws.
    if (R.Valid) EXPECT_EQ(E.NumberValue(), R.Value) << R.Text;
    else EXPECT_THROW(E.NumberValue(), EConvertError) << R.Text;
  }
  // Switching the type of a text that is no number keeps the text.
  E.SetNumberType(ntFloat);
  E.SetText("abc");
  E.SetNumberType(ntSignedInt);
  EXPECT_EQ(E.Text(), "abc");
}

TEST_F(XPEdits, MessagesAnswerTheText) {
  TXPEdit E(nullptr);
  E.SetText("abcdef");
  char Buffer[4] = {'x', 'x', 'x', 'x'};
  // The size passed includes the terminator, so 4 leaves room for three characters; the answer
  // does not count the null.
  EXPECT_EQ(E.Perform(WM_GETTEXT, 4, LPARAM(Buffer)), 3);
  EXPECT_STREQ(Buffer, "abc");
  E.SetUnicodeText(u"a\u00E9");
  // In UTF-8 the text is three bytes, one for a and two for the accented letter. A buffer of 3 has
  // room for two bytes plus the null, which would split the letter, so only a is copied.
  EXPECT_EQ(E.Perform(WM_GETTEXT, 3, LPARAM(Buffer)), 1) << "never half a character";
  // The length is given in UTF-8 bytes, not in characters.
  EXPECT_EQ(E.Perform(WM_GETTEXTLENGTH, 0, 0), 3);
  E.Perform(WM_SETTEXT, 0, LPARAM("new"));
  EXPECT_EQ(E.UnicodeText(), u"new");
}

TEST_F(XPEdits, EventsComeInOrder) {
  TXPEdit* E = NewEdit();
  std::vector<std::string> Log;
  E->OnKeyDown = TKeyEvent([&](TObject*, Word& Key, TShiftState) { Log.push_back("down " + std::to_string(Key)); });
  E->OnKeyPress = TKeyPressEvent([&](TObject*, WideChar& Key) {
    Log.push_back("press " + std::string(1, char(Key)));
    // Clearing Key in the handler cancels the character, so q gets no change event after its
    // press.
    if (Key == u'q') Key = 0;
  });
  E->OnChange = TNotifyEvent([&](TObject*) { Log.push_back("change " + E->Text()); });
  InjectText("aq");
  Pump();
  // Key-down reports the virtual key, which for a letter is its capital's code: 65 for a, 81 for
  // q. The change event comes after the insertion, so it already sees the new text.
  const std::vector<std::string> Want = {"down 65", "press a", "change a", "down 81", "press q"};
  EXPECT_EQ(Log, Want) << "a key its handler cleared is not inserted";
  EXPECT_TRUE(E->Modified());
}

TEST_F(XPEdits, StreamsItsProperties) {
  std::unique_ptr<TForm> F(new TForm(Application, 0));
  auto* E = new TXPEdit(F.get());
  E->SetName("Amount");
  E->SetParent(F.get());
  E->SetNumberType(ntUnsignedInt);
  // The radix follows the type and the text comes last, so that "1F" is a valid number when it is
  // set.
  E->SetNumberRadix(rdxHexadecimal);
  E->SetText("1F");
  E->SetMaxLength(8);
  E->SetPasswordChar(u'#');
  E->SetHotTrack(true);
  E->SetCharCase(ecUpperCase);
  E->SetAutoSize(false);
  TStringStream S("");
  S.WriteComponent(E);
  S.SetPosition(0);
  TXPEdit Copy(nullptr);
  S.ReadComponent(&Copy);
  EXPECT_EQ(Copy.Text(), "1F");
  EXPECT_EQ(Copy.NumberType(), ntUnsignedInt);
  EXPECT_EQ(Copy.NumberRadix(), rdxHexadecimal);
  EXPECT_EQ(Copy.MaxLength(), 8);
  EXPECT_EQ(Copy.PasswordChar(), u'#');
  EXPECT_TRUE(Copy.HotTrack());
  EXPECT_EQ(Copy.CharCase(), ecUpperCase);
  EXPECT_FALSE(Copy.AutoSize());
  // AutoSize is off here and so differs from its default, which is why it has to appear in the
  // stream.
  EXPECT_NE(S.DataString().find("AutoSize"), std::string::npos);
  TXPEdit Plain(nullptr);
  EXPECT_TRUE(Plain.AutoSize()) << "the default, which is not written";
  EXPECT_FALSE(Copy.Modified()) << "cleared when loaded";
  EXPECT_FALSE(Copy.CanUndo());
}

TEST_F(XPEdits, HeightFollowsTheFont) {
  TXPEdit* E = NewEdit(u"Text");
  E->Font()->SetSize(9);
  const Integer H = E->Height();
  E->SetAutoSize(false);
  E->SetHeight(40);
  // A new colour is a font change that leaves the needed height alone, so it must not shrink the
  // edit back.
  E->Font()->SetColor(clNavy);
  EXPECT_EQ(E->Height(), 40) << "taller than the font needs stays with AutoSize off";
  E->SetAutoSize(true);
  EXPECT_EQ(E->Height(), H);
  E->SetAutoSize(false);
  // With AutoSize off the font's height is still a lower limit: a larger font pushes the edit up,
  // a smaller need does not pull it down.
  E->Font()->SetSize(20);
  EXPECT_GT(E->Height(), H) << "grows to fit even with AutoSize off";
}

TEST_F(XPEdits, ContextMenuFollowsTheState) {
  TXPEdit* E = NewEdit(u"word");
  // Paste is enabled only if there is text to paste, so the clipboard is filled before the menu is
  // requested.
  SetClipboardText(u"x");
  E->SetSelLength(0);
  TPopupMenu* M = E->GetPopupMenu();
  ASSERT_EQ(M->Items()->Count(), 8);
  EXPECT_FALSE(M->Items()->Items(0)->Enabled()) << "nothing to undo";
  EXPECT_FALSE(M->Items()->Items(3)->Enabled()) << "nothing selected to copy";
  EXPECT_TRUE(M->Items()->Items(4)->Enabled()) << "text to paste";
  EXPECT_TRUE(M->Items()->Items(7)->Enabled());
  E->SelectAll();
  // The menu is requested again after the selection changed, so that the item states belong to the
  // new selection.
  M = E->GetPopupMenu();
  EXPECT_TRUE(M->Items()->Items(3)->Enabled());
  EXPECT_FALSE(M->Items()->Items(7)->Enabled()) << "all selected already";
  M->Items()->Items(5)->Click();
  EXPECT_EQ(E->UnicodeText(), u"") << "Delete";
}

struct TCountingEdit : TXPEdit {
  using TXPEdit::TXPEdit;
  // Counts and then paints as usual, so that the repainting under test is the real one.
  void Paint() override {
    ++Paints;
    TXPEdit::Paint();
  }
  int Paints = 0;
};

TEST_F(XPEdits, ATransparentEditRepaintsWithWhatIsBehindIt) {
  auto* Panel = new TPanel(Form.get());
  Panel->SetParent(Form.get());
  Panel->SetBounds(10, 10, 200, 60);
  auto* Under = new TXPEdit(Form.get());
  Under->SetParent(Form.get());
  Under->SetBounds(10, 80, 200, 21);
  auto* E = new TCountingEdit(Form.get());
  E->SetParent(Form.get());
  E->SetBounds(20, 20, 150, 60);
  E->SetTransparent(true);
  // Making an edit transparent enters it in a shared list and installs a hook, here even before
  // the form is shown. A size of one also proves that no earlier test left an entry behind.
  ASSERT_EQ(TransparentEdits().size(), 1u);
  EXPECT_NE(TransparentEditsHook(), HHOOK(0));
  E->BringToFront();
  Form->Show();
  Pump();
  struct {
    const char* What;
    std::function<void()> Act;
    bool Repaints;
  } const Cases[] = {
      {"a sibling under it repaints", [&] { Panel->Invalidate(); }, true},
      {"a sibling under it is resized", [&] { Panel->SetWidth(190); }, true},
      {"an edit under it repaints", [&] { Under->SetTop(70), Pump(), E->Paints = 0, Under->Invalidate(); }, false},
  };
  // Older paints are pumped out before the count is cleared, so only those caused by Act are
  // measured. The last case clears it once more inside Act, because moving the edit may itself
  // cause paints.
  for (const auto& C : Cases) {
    Pump();
    E->Paints = 0;
    C.Act();
    Pump();
    EXPECT_EQ(E->Paints > 0, C.Repaints) << C.What;
  }
  Pump();
  // With nothing invalidated, a further pump must bring no paint; a repaint that triggered itself
  // would show up here.
  E->Paints = 0;
  Pump();
  EXPECT_EQ(E->Paints, 0) << "no endless repaint between the edit and what is behind it";
  E->SetTransparent(false);
  EXPECT_TRUE(TransparentEdits().empty());
  EXPECT_EQ(TransparentEditsHook(), HHOOK(0)) << "the last one unhooks";
  // The edit is made transparent again so that its destruction has an entry and a hook to remove.
  // After the reset, the pointers to the form's controls are dangling.
  E->SetTransparent(true);
  Form.reset();
  EXPECT_TRUE(TransparentEdits().empty()) << "a freed edit leaves the list";
  EXPECT_EQ(TransparentEditsHook(), HHOOK(0));
}

TEST_F(XPEdits, SkinLookAndHiddenSelections) {
  // The own-skin look: the Luna preference before Windows XP.
  UseLunaLook = true;
  SetXPSystemVersion({5, 0});
  UpdateXPColors();
  // The look and the system version are global. The guard puts them back on every way out,
  // including a failed ASSERT, so that later tests do not run with the skin.
  TScopeExit Restore([] {
    UseLunaLook = false;
    SetXPSystemVersion({6, 1});
    UpdateXPColors();
  });
  ASSERT_EQ(GetThemeDrawMode(), tdmSkin);
  auto Add = [&](Integer Y) {
    auto* E = new TXPEdit(Form.get());
    E->SetParent(Form.get());
    E->SetBounds(10, Y, 150, 21);
    E->SetText("selected");
    return E;
  };
  TXPEdit* Borderless = Add(10);
  Borderless->SetBorderStyle(bsNone);
  Borderless->SetEnabled(false);
  TXPEdit* Hidden = Add(40);
  TXPEdit* Shown = Add(70);
  Shown->SetHideSelection(false);
  TXPEdit* Focus = Add(100);
  TXPEdit* Framed = Add(130);
  Form->Show();
  // Another edit takes the focus, so Hidden and Shown are both unfocused and differ only in
  // HideSelection.
  Focus->SetFocus();
  for (TXPEdit* E : {Hidden, Shown}) {
    E->SetSelStart(0);
    E->SetSelLength(8);
  }
  Pump();
  TWindowShot Shot(Form->Handle());
  // The skin colours are read after UpdateXPColors has run, so they match what the edits were
  // painted with.
  const COLORREF Fill = ColorToRGB(XPLightColor), Highlight = ColorToRGB(XPHighlightColor);
  EXPECT_EQ(Shot.At(Borderless, {0, 10}), Fill) << "a disabled edit without a border rings in its fill";
  EXPECT_EQ(Shot.At(Framed, {0, 10}), COLORREF(0xB99D7F)) << "the frame of an enabled one";
  EXPECT_EQ(Shot.Count(Hidden, Highlight), 0) << "an unfocused selection hides";
  EXPECT_GT(Shot.Count(Shown, Highlight), 100) << "unless HideSelection is off";
}

TEST_F(XPEdits, GalleryInBothLooks) {
  for (bool Themed : {false, true}) {
    NewForm(Themed, Themed ? "Edits (themed)" : "Edits (classic)");
    auto Add = [&](const char* Name, const char16_t* Text, Integer Y) {
      auto* E = new TXPEdit(Form.get());
      E->SetName(Name);
      E->SetParent(Form.get());
      E->SetBounds(10, Y, 200, 21);
      E->SetUnicodeText(Text);
      return E;
    };
    TXPEdit* Normal = Add("Normal", u"Normal text", 10);
    TXPEdit* Hot = Add("Hot", u"Hot", 40);
    TXPEdit* Focused = Add("Focused", u"Selected part", 70);
    TXPEdit* Disabled = Add("Disabled", u"Disabled", 100);
    Disabled->SetEnabled(false);
    TXPEdit* ReadOnly = Add("ReadOnly", u"Read-only", 130);
    ReadOnly->SetReadOnly(true);
    TXPEdit* Coloured = Add("Coloured", u"UseColor", 160);
    Coloured->SetColor(clYellow);
    Coloured->SetUseColor(true);
    Form->Show();
    // The hot look is triggered by sending the enter message directly, without moving the mouse.
    Hot->Perform(CM_MOUSEENTER, 0, 0);
    Focused->SetFocus();
    Focused->SetSelStart(0);
    // Selects the eight letters of "Selected", leaving the rest of the text in its normal colour.
    Focused->SetSelLength(8);
    Pump();
    SaveGallery("controls-edits");
    TWindowShot Shot(Form->Handle());
    ASSERT_TRUE(Shot.Valid());
    auto Sys = [](TColor C) { return COLORREF(ColorToRGB(C)); };
    EXPECT_GT(Shot.Count(Normal, Sys(clWindowText), 90), 10) << Themed;
    EXPECT_GT(Shot.Count(Focused, Sys(clHighlight)), 100) << "the selection shows while focused";
    EXPECT_GT(Shot.Count(Coloured, Sys(clYellow)), 500) << "UseColor fills with Color";
    EXPECT_EQ(Shot.Count(Disabled, Sys(clWindowText)), 0) << "disabled text is grey";
    // The frame differs between the looks: the theme paints its ring inside the client area, at x
    // = 0 with the fill from x = 1, while the classic look has only the window colour there.
    if (Themed) {
      EXPECT_EQ(Shot.At(Normal, {0, 10}), COLORREF(0xB99D7F)) << "the theme's frame ring";
      EXPECT_EQ(Shot.At(ReadOnly, {1, 10}), COLORREF(0xF0F0F0)) << "the read-only fill";
      EXPECT_EQ(Shot.At(Coloured, {0, 10}), COLORREF(0xB99D7F)) << "UseColor draws rings, not the element";
    } else {
      EXPECT_EQ(Shot.At(Normal, {0, 10}), Sys(clWindow)) << "the client edge is outside the client area";
    }
  }
}

}  // namespace
}  // namespace qw::test
