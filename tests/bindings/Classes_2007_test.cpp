/*
 * Runs short scripts over string lists and streams and compares the text that comes back, where a
 * leading "!" marks an error message. A table row creates its own objects and depends on no other
 * row, so rows can be added or moved freely.
 */
#include <gtest/gtest.h>

#include "ScriptFixture.h"

namespace qw {

namespace {

class Classes : public test::BindingTest {};

}  // namespace

TEST_F(Classes, ScriptsUseStringLists) {
  // Find succeeds on the sorted list and stores the position in I: apple comes first, so pear is
  // at 1. In the second script the values 1 and 2, the name b and the count 2 join to "12b2".
  const struct {
    const char* Script;
    const char* Result;
  } Cases[] = {
      {"var L, I; begin L := TStringList.Create; L.Add('pear'); L.Add('apple'); L.Sort;"
       " if L.Find('pear', I) then Result := L.CommaText + ' ' + IntToStr(I) end",
       "apple,pear 1"},
      {"var L; begin L := TStringList.Create; L.Add('a=1'); L.Values['b'] := '2';"
       " Result := L.Values['a'] + L.Values['b'] + L.Names[1] + IntToStr(L.Count) end",
       "12b2"},
      {"var L; begin L := TStringList.Create; L.CommaText := 'x,\"y z\",w'; L[1] := L[1] + '!';"
       " Result := L.Strings[1] + '|' + L.Text end",
       "y z!|x\ny z!\nw\n"},
      {"var L; begin L := TStringList.Create; L.Sorted := True; L.Add('b'); L.Add('a');"
       " Result := L.Text + IntToStr(Ord(L.Sorted)) end",
       "a\nb\n1"},
      {"var L; begin L := TStringList.Create; L.Delimiter := ';'; L.DelimitedText := 'a;b';"
       " Result := L.Delimiter + L[1] + IntToStr(L.IndexOf('a')) end",
       ";b0"},
      {"var L; begin L := TStringList.Create; Result := L[3] end", "!List index out of bounds (3)"},
  };
  for (const auto& C : Cases) EXPECT_EQ(Run(C.Script), C.Result) << C.Script;
}

TEST_F(Classes, StreamsMoveScriptStrings) {
  // Write stores no more than the string holds: 4 bytes, then 2 of the 10 asked for. Reading from
  // position 1 gives 5 more, so N is 11 and the size 6, which end the text as "116". WriteBuffer
  // and ReadBuffer raise an error instead of moving less.
  const struct {
    const char* Script;
    const char* Result;
  } Cases[] = {
      {"var M, S, N; begin M := TMemoryStream.Create; N := M.Write('abcdef', 4) + M.Write('xy', 10);"
       " M.Position := 1; N := N + M.Read(S, 100); Result := S + IntToStr(N) + IntToStr(M.Size) end",
       "bcdxy116"},
      {"var M, S; begin M := TMemoryStream.Create; M.WriteBuffer('abc', 3); M.Seek(0, 0);"
       " M.ReadBuffer(S, 4) end",
       "!Stream read error"},
      {"var M; begin M := TMemoryStream.Create; M.WriteBuffer('abc', 4) end", "!Stream write error"},
      {"var S, L; begin S := TStringStream.Create('one'#13#10'two'); L := TStringList.Create;"
       " L.LoadFromStream(S); S.WriteString('!'); Result := L[1] + IntToStr(L.Count) + S.DataString end",
       "two2one\r\ntwo!"},
  };
  for (const auto& C : Cases) EXPECT_EQ(Run(C.Script), C.Result) << C.Script;
}

TEST_F(Classes, AListTakesAnotherAsAnArgumentAndRefusesAnyOtherObject) {
  // The list is unsorted, so its second copy of x is kept.
  EXPECT_EQ(Run("var A, B; begin A := TStringList.Create; B := TStringList.Create; A.Add('x');"
                " B.AddStrings(A); B.AddStrings(A); Result := B.CommaText end"),
            "x,x");
  EXPECT_EQ(Run("var A; begin A := TStringList.Create; A.AddStrings(EConvertError.Create('no')) end"),
            "!EConvertError is not a TStrings");
}

}  // namespace qw
