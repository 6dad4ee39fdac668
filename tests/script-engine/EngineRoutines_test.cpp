/*
 * Checks the script engine's helper routines against fixed expected values: masks, string search
 * and editing, hex and identifier conversion, raw stream output, component naming and COM property
 * puts. String positions count from 1, and a search that finds nothing gives 0. Many routines
 * write their answer into a variable passed by reference, and the tests reuse or preset that
 * variable to show that old contents are replaced. The display text hook is global state, so the
 * test that sets it also clears it.
 */
#include "script-engine/core/EngineRoutines.h"

#include <gtest/gtest.h>

#include <cstring>

#include "base/Component.h"
#include "base/Dispatch.h"
#include "base/Exceptions.h"
#include "base/Guid.h"
#include "base/Lists.h"
#include "base/Streams.h"
#include "ui/StdCtrls.h"

namespace qw {
namespace {

// A star may match nothing, so the empty text fits "*", while a question mark takes exactly one
// character and "ac" fails "a?c". For "abcbc" against "*bc" the first "bc" leaves text over, so
// the star has to stretch further until the match ends with the text.
TEST(WildcardMatch, Masks) {
  struct Case {
    std::string_view Text, Mask;
    bool CaseSensitive, Want;
  } Cases[] = {
      {"", "*", true, true},           {"", "?", true, false},        {"", "", true, true},
      {"a", "", true, false},          {"A", "a*", false, true},      {"A", "a*", true, false},
      {"xab", "*?b", true, true},      {"abc", "*b*", true, true},    {"ac", "a?c", true, false},
      {"abc", "abc", true, true},      {"abd", "abc", true, false},   {"ABC", "abc", false, true},
      {"abc", "a**c", true, true},     {"abcbc", "*bc", true, true},  {"abcb", "*bc", true, false},
      {"x.pas", "*.PAS", false, true}, {"x.pas", "*.?", true, false},
  };
  for (const Case& C : Cases)
    EXPECT_EQ(WildcardMatch(C.Text, C.Mask, C.CaseSensitive), C.Want)
        << "\"" << C.Text << "\" ~ \"" << C.Mask << "\" case " << C.CaseSensitive;
}

TEST(WildcardMatch, ManyStarsStayFast) {
  // With no b in the text, a matcher that tried each way of sharing the 5000 letters among the
  // stars would practically never finish. No time is asserted; such a matcher would show up as a
  // hang.
  std::string Text(5000, 'a');
  EXPECT_FALSE(WildcardMatch(Text, "*a*a*a*a*a*a*a*a*a*a*b", true));
  EXPECT_TRUE(WildcardMatch(Text + "b", "*a*a*a*a*a*a*a*a*a*a*b", true));
}

TEST(StringSearch, BackPosAndPosFrom) {
  // BackPos gives the last occurrence that begins at or before StartPos: in "abxab" the candidates
  // begin at 1 and 4, so a start of 3 yields 1. A start past the end, such as 99, searches from
  // the end, and an empty pattern counts as not found.
  EXPECT_EQ(BackPos("ab", "abxab", 5), 4);
  EXPECT_EQ(BackPos("ab", "abxab", 3), 1);
  EXPECT_EQ(BackPos("ab", "abxab", 4), 4);  // the occurrence may reach past StartPos
  EXPECT_EQ(BackPos("ab", "xxxx", 4), 0);
  EXPECT_EQ(BackPos("", "ab", 1), 0);
  EXPECT_EQ(BackPos("abc", "ab", 2), 0);
  EXPECT_EQ(BackPos("ab", "abab", 99), 3);
  EXPECT_EQ(PosFrom("ab", "abxab", 2), 4);
  EXPECT_EQ(PosFrom("ab", "abxab", 1), 1);
  EXPECT_EQ(PosFrom("ab", "abxab", 5), 0);
  EXPECT_EQ(PosFrom("", "abxab", 1), 0);
  EXPECT_TRUE(IsInStringArray("ABC", {"x", "abc"}));
  EXPECT_FALSE(IsInStringArray("ab", {"x", "abc"}));
}

TEST(StringEdits, Dequote) {
  struct Case {
    std::string_view S, Want;
  } Cases[] = {
      {"'it''s'", "it's"}, {"'", "'"}, {"", ""}, {"''", ""}, {"a''''b", "a''b"}, {"x'y", "x'y"}, {"'abc", "'abc"},
  };
  for (const Case& C : Cases) {
    // The preset text would survive if an empty result were not written. Halving of doubled quotes
    // does not depend on an enclosing pair: "a''''b" becomes "a''b", while a lone opening quote
    // stays.
    AnsiString R = "old";
    DequoteString(C.S, '\'', R);
    EXPECT_EQ(R, C.Want) << C.S;
  }
}

TEST(StringEdits, PartsAndReplacements) {
  AnsiString R;
  for (auto [S, Want] : {std::pair{"a.b.c", "b"}, {"a.b", "b"}, {"abc", "abc"}, {".x.", "x"}}) {
    ExtractMiddlePart(S, R);
    EXPECT_EQ(R, Want) << S;
  }
  AnsiString S = "hello world";
  ReplaceAt(S, 7, "world", "there!");
  EXPECT_EQ(S, "hello there!");
  EXPECT_EQ(*AppendString(S, "?"), "hello there!?");
  EXPECT_EQ(Spaces(3), "   ");
  RemoveCharsOf("ab", "AaBbc", false, R);
  EXPECT_EQ(R, "c");
  RemoveCharsOf("ab", "AaBbc", true, R);
  EXPECT_EQ(R, "ABc");
  // Short strings are stored as a length byte followed by that many characters. Reading the first
  // moves P by 1 + 3 = 4, onto the length byte of the next.
  const Byte Stored[] = {3, 'a', 'b', 'c', 1, 'z'};
  const Byte* P = Stored;
  ReadShortStringAt(P, R);
  EXPECT_EQ(R, "abc");
  EXPECT_EQ(P, Stored + 4);
}

TEST(StringEdits, HexEncodeSeparatesEvery32Bytes) {
  Byte Data[33];
  for (int I = 0; I < 33; ++I) Data[I] = static_cast<Byte>(I * 8);
  AnsiString Text;
  HexEncode(Data, 33, Text);
  // The first 32 bytes give 64 digits and a NUL, the remaining byte gives 2 digits and a closing
  // NUL, 68 characters in total.
  ASSERT_EQ(Text.size(), 64u + 1 + 2 + 1);
  EXPECT_EQ(Text.substr(0, 6), "000810");
  EXPECT_EQ(Text[64], '\0');
  EXPECT_EQ(Text.substr(65, 2), "00");  // 32 * 8 wraps to 0
  EXPECT_EQ(Text[67], '\0');
  HexEncode(Data, 0, Text);
  EXPECT_EQ(Text, std::string(1, '\0'));
}

TEST(Conversions, ClassIdentifiers) {
  GUID G;
  StringToCLSID("{AFC2251E-CC50-4C65-B58F-4C87F5F19584}", G);
  AnsiString S;
  CLSIDToString(G, S);
  EXPECT_EQ(S, "{AFC2251E-CC50-4C65-B58F-4C87F5F19584}");
  for (const char* Bad : {"", "AFC2251E-CC50-4C65-B58F-4C87F5F19584", "{AFC2251E-CC50-4C65-B58F-4C87F5F1958X}"}) {
    // G is cleared so that the identifier parsed before cannot blur the check. The last bad text
    // is wrong only in its final digit, so a converter that filled G while reading would leave it
    // non-empty.
    G = GUID();
    EXPECT_THROW(StringToCLSID(Bad, G), EConvertError) << Bad;
    EXPECT_TRUE(G.IsEmpty());
  }
}

TEST(Conversions, OleStringsTypeNamesAndSizes) {
  EXPECT_EQ(StringToBSTR(""), u"");
  EXPECT_EQ(StringToBSTR("\xC3\xA4x"), u"\u00E4x");
  EXPECT_EQ(AnsiToBSTR(std::string(2000, 'a')), std::u16string(2000, u'a'));
  struct Case {
    Integer Code;
    std::string_view Name;
  } Cases[] = {{-2, ""},         {-1, "TColor"},    {0, ""},  {1, ""},          {2, "Smallint"},
               {8, "PWideChar"}, {11, "WordBool"},  {15, ""}, {16, "ShortInt"}, {25, "HResult"},
               {30, "PChar"},    {31, "PWideChar"}, {32, ""}, {256, ""}};
  AnsiString Name;
  for (const Case& C : Cases) {
    VarTypeToPascalTypeName(C.Code, Name);
    EXPECT_EQ(Name, C.Name) << C.Code;
  }
  EXPECT_EQ(FloatTypeSize(2), 10);
  EXPECT_EQ(FloatTypeSize(4), 8);
  EXPECT_EQ(FloatTypeSize(5), 0);
}

TEST(Numbers, SmallHelpers) {
  const Integer Values[] = {3, 9, -2};
  EXPECT_EQ(MaxOfIntArray(Values), 9);
  EXPECT_THROW(MaxOfIntArray({}), ERangeError);
  Integer A = 5, B = 2;
  OrderPair(A, B);
  EXPECT_EQ(A, 2);
  EXPECT_EQ(B, 5);
  EXPECT_EQ(LesserOf(-1, 4), -1);
  EXPECT_EQ(GreaterOf(-1, 4), 4);
  void* P = nullptr;
  AllocZeroed(P, 16);
  ASSERT_NE(P, nullptr);
  EXPECT_EQ(std::memcmp(P, std::string(16, '\0').data(), 16), 0);
  std::free(P);
  int Calls = 0;
  CallWithSelf(&Calls, [](void* Self) { ++*static_cast<int*>(Self); });
  EXPECT_EQ(Calls, 1);
}

TEST(StringEdits, HexDecodeReadsWhatHexEncodeWrote) {
  Byte Data[70];
  // Seventy bytes span two full groups of 32 and a rest of 6, so the decoder has to step over the
  // NULs that HexEncode puts between groups.
  for (int I = 0; I < 70; ++I) Data[I] = static_cast<Byte>(I * 37);
  AnsiString Text;
  HexEncode(Data, 70, Text);
  TStringStream Out;
  HexDecode(Text, Out);
  EXPECT_EQ(Out.DataString(), std::string(reinterpret_cast<char*>(Data), 70));
  for (const char* Bad : {"ABC", "0G", "-1"}) {
    TStringStream S;
    EXPECT_THROW(HexDecode(Bad, S), EConvertError) << Bad;
  }
}

TEST(Streams, RawWriters) {
  TStringStream S;
  StreamWriteInteger(S, -2);
  StreamWriteWord(S, 0x1234);
  StreamWriteShortString(S, "ab");
  // Integers go out low byte first, -2 as FE FF FF FF. The literal is split after the 02 escape
  // because the letters a and b are hex digits and would otherwise be read as part of it.
  EXPECT_EQ(S.DataString(), std::string("\xFE\xFF\xFF\xFF\x34\x12\x02"
                                        "ab",
                                        9));
  TStringStream Long;
  StreamWriteShortString(Long, std::string(300, 'x'));
  EXPECT_EQ(Long.DataString().size(), 256u);
  EXPECT_EQ(Byte(Long.DataString()[0]), 255);
}

TEST(Components, NamesAndDisplayTexts) {
  TComponent Form(nullptr);
  Form.SetName("Form1");
  auto* Button = new TComponent(&Form);
  Button->SetName("Button1");
  auto* Panel = new TComponent(&Form);
  Panel->SetName("Panel");
  auto* Inner = new TComponent(Panel);
  Inner->SetName("Inner");
  new TComponent(Panel);  // no name: not listed

  AnsiString Name;
  MakeUniqueName(&Form, "Button", Name);
  EXPECT_EQ(Name, "Button2");
  MakeUniqueName(Inner, "Button", Name);  // the owner chain counts
  EXPECT_EQ(Name, "Button2");
  MakeUniqueName(nullptr, "Button", Name);
  EXPECT_EQ(Name, "Button1");
  EXPECT_TRUE(IsNameFree(Panel, "Other"));
  EXPECT_FALSE(IsNameFree(Panel, "button1"));

  std::vector<std::string> Names;
  auto Collect = [&](const AnsiString& N) { Names.push_back(N); };
  // The three calls append to one list. Panel.Inner appears once, from the second call, so the
  // walk covers direct children without descending. Inner is named by its path below the form, and
  // a null owner adds nothing.
  ForEachComponentName(&Form, &Form, TComponent::StaticClass(), Collect);
  ForEachComponentName(Panel, &Form, TComponent::StaticClass(), Collect);
  ForEachComponentName(nullptr, &Form, TComponent::StaticClass(), Collect);
  EXPECT_EQ(Names, (std::vector<std::string>{"Button1", "Panel", "Panel.Inner"}));
  Names.clear();
  TList Owners;
  Owners.Add(Panel);
  ForEachComponentNameInList(&Owners, &Form, TComponent::StaticClass(), Collect);
  EXPECT_EQ(Names, (std::vector<std::string>{"Panel.Inner"}));

  GetComponentDisplayText(nullptr, "x", Name);
  EXPECT_EQ(Name, "");
  GetComponentDisplayText(Button, "Shown", Name);
  EXPECT_EQ(Name, "Shown: TComponent");
  GetComponentDisplayText(Button, "", Name);
  EXPECT_EQ(Name, "Button1: TComponent");  // a component's name path is its name
  // The hook replaces the usual text even for a null object, which gave an empty text above. It is
  // cleared before the check so that later callers get the default again.
  ComponentDisplayTextHook = [](TPersistent*, std::string_view N) { return "hook " + AnsiString(N); };
  GetComponentDisplayText(nullptr, "x", Name);
  ComponentDisplayTextHook = nullptr;
  EXPECT_EQ(Name, "hook x");
}

// Hands out a pointer it does not own. Edited is declared before the ComPtr, so the provider is
// released before the component it points to.
class TProvider : public TInterfacedObject, public IDCObjectProvider {
  QW_INTERFACES(TInterfacedObject, IDCObjectProvider)
public:
  explicit TProvider(TObject* Obj) : FObj(Obj) {}
  TObject* GetObject() override { return FObj; }

private:
  TObject* FObj;
};

TEST(Components, ObjectsBehindTheEditorInterface) {
  TComponent Edited(nullptr);
  ComPtr<TProvider> Provider(new TProvider(&Edited));
  EXPECT_EQ(ObjectOfInterface(Provider.Get()), &Edited);
  TObject Plain;
  EXPECT_EQ(ObjectOfInterface(&Plain), nullptr);
  EXPECT_EQ(ObjectOfInterface(nullptr), nullptr);
  TObject* Result = &Plain;
  EXPECT_TRUE(ObjectOfInterfaceIs(Provider.Get(), TComponent::StaticClass(), Result));
  EXPECT_EQ(Result, &Edited);
  // Result still holds &Edited from the call before, so null shows that a class mismatch resets
  // it.
  EXPECT_FALSE(ObjectOfInterfaceIs(Provider.Get(), TStream::StaticClass(), Result));
  EXPECT_EQ(Result, nullptr);
}

/// Records the one Invoke it gets.
class TRecordingDispatch : public TInterfacedObject, public IDispatch {
  QW_INTERFACES(TInterfacedObject, IDispatch)
public:
  HRESULT GetTypeInfoCount(Integer*) override { return E_NOTIMPL; }
  HRESULT GetTypeInfo(Integer, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT GetIDsOfNames(const GUID&, const WideString*, Integer, LCID, DISPID*) override { return E_NOTIMPL; }
  HRESULT Invoke(DISPID DispID, const GUID&, LCID, Word Flags, DISPPARAMS& Params, Variant* Result, EXCEPINFO*,
                 Cardinal*) override {
    LastDispID = DispID;
    LastFlags = Flags;
    ArgCount = Params.ArgCount;
    Named = Params.NamedArgCount ? Params.NamedArgs[0] : 0;
    Value = Params.Args[0];
    HadResult = Result != nullptr;
    return Answer;
  }
  DISPID LastDispID = 0, Named = 0;
  Word LastFlags = 0;
  Cardinal ArgCount = 0;
  Variant Value;
  // Starts as true so that false can only come from an Invoke without a result pointer.
  bool HadResult = true;
  HRESULT Answer = S_OK;
};

TEST(Components, DialogButtonsCloseTheGapOfTheHiddenHelpButton) {
  TButton OK(nullptr), Cancel(nullptr), Help(nullptr);
  OK.SetBounds(100, 200, 75, 25);
  Cancel.SetBounds(180, 200, 75, 25);
  Help.SetBounds(260, 200, 75, 25);
  // With Help hidden the others move one place right: Cancel takes Help's 260 and OK takes
  // Cancel's old 180.
  SetupDialogButtons(&OK, &Cancel, &Help);
  EXPECT_EQ(OK.Left(), 180);
  EXPECT_EQ(Cancel.Left(), 260);
  EXPECT_EQ(OK.Top(), 200);
  EXPECT_FALSE(Help.Visible());
  EXPECT_EQ(OK.Caption(), "OK");
  EXPECT_EQ(Cancel.Caption(), "Cancel");
  EXPECT_EQ(Help.Caption(), "&Help");
}

TEST(Components, DispatchPropertyPut) {
  ComPtr<TRecordingDispatch> D(new TRecordingDispatch);
  EXPECT_EQ(SetDispatchProperty(D.Get(), 12, Variant(5)), S_OK);
  EXPECT_EQ(D->LastDispID, 12);
  EXPECT_EQ(D->LastFlags, DISPATCH_PROPERTYPUT);
  EXPECT_EQ(D->ArgCount, 1u);
  EXPECT_EQ(D->Named, DISPID_PROPERTYPUT);
  EXPECT_EQ(D->Value.AsInteger(), 5);
  EXPECT_FALSE(D->HadResult);
  ComPtr<TRecordingDispatch> Other(new TRecordingDispatch);
  D->Answer = DISP_E_MEMBERNOTFOUND;
  // An object value is put by reference. LastFlags still shows PUTREF after the refusal, so the
  // error is returned without a second try as a plain put.
  EXPECT_EQ(SetDispatchProperty(D.Get(), 3, Variant(static_cast<IDispatch*>(Other.Get()))), DISP_E_MEMBERNOTFOUND);
  EXPECT_EQ(D->LastFlags, DISPATCH_PROPERTYPUTREF);
  D->Value = Variant();  // drop the reference before the objects go
}

}  // namespace
}  // namespace qw
