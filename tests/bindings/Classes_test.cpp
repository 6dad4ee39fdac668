/*
 * Defines a few native helper classes with one table of bindings for them, then runs scripts
 * against the classes unit and compares text. Most tests walk a table of script and expected
 * result; Run gives the result, or "!" and the error message. RunProgram takes a whole program
 * instead, for scripts that declare event handlers. Tests whose scripts use the helpers register
 * cCallbackEntries first. Fixture and Worker read the globals gFixture and gWorker, so a test
 * points these at its local object before a script uses the name and clears them afterwards.
 */
#include <gtest/gtest.h>
#include <cstdio>

#include "ScriptFixture.h"
#include "base/Filer.h"
#include "base/InterfaceList.h"
#include "base/Parser.h"
#include "base/Published.h"
#include "base/Streams.h"
#include "base/Threads.h"
#include "base/ClassRegistry.h"
#include "ui/Forms.h"

namespace qw {

// A component whose events are of the classes unit's event types; Fire raises them and tells
// what the script's handlers gave back.
class TCallbackComp : public TComponent {
  QW_CLASS(TCallbackComp, TComponent)
public:
  explicit TCallbackComp(TComponent* AOwner) : TComponent(AOwner) {}
  TParserErrorEvent OnParserError;
  TFindAncestorEvent OnFindAncestor;
  TFindMethodEvent OnFindMethod;
  // Asks for the method Button1Click, which is missing: the handler's answer, and whether the
  // method the reader had came back untouched.
  AnsiString FindMethod() {
    // The closure starts with a real function in it; an empty one could not show whether the
    // handler's value was dropped or written back as empty.
    TClosure Method = TNotifyEvent([](TObject*) {});
    const TClosure Before = Method;
    // Starts as true, so "no error" can come only from the handler's own answer.
    bool Error = true;
    // The event is raised without asking whether a handler is set, so the script assigns one
    // before it calls FindMethod; Fire relies on the same order.
    OnFindMethod(nullptr, "Button1Click", Method, Error);
    return AnsiString(Error ? "error" : "no error") + (Method == Before ? " kept" : " changed");
  }
  AnsiString Fire() {
    // False before the call, so "handled" shows that the script's change to a var parameter came
    // back.
    bool Handled = false;
    OnParserError(this, "bad token", Handled);
    // The two start opposite to what the handler leaves: it fills the nil Ancestor and clears
    // RootAncestor. The text below therefore shows an object coming back in one and nil in the
    // other.
    TComponent *Ancestor = nullptr, *RootAncestor = this;
    OnFindAncestor(nullptr, this, "Button1", Ancestor, RootAncestor);
    // Tag carries a number the handler stored through Sender, which shows that Sender reached the
    // script as this very component.
    return AnsiString(Handled ? "handled " : "unhandled ") + IntToStr(Tag()) + (Ancestor == this ? " ancestor" : "") +
           (RootAncestor ? " root" : " no root");
  }
};
// Publishing ties each name to its field, and the name is what a script assigns to, as in
// Fixture.OnParserError := ParserError.
QW_PUBLISHED(TCallbackComp, "Classes_2007_test", Event("OnParserError", &TCallbackComp::OnParserError),
             Event("OnFindAncestor", &TCallbackComp::OnFindAncestor),
             Event("OnFindMethod", &TCallbackComp::OnFindMethod))

// A string list's adapter of native code, which logs what lists tell it.
class TLogAdapter : public TInterfacedObject, public IStringsAdapter {
  QW_CLASS(TLogAdapter, TInterfacedObject)
  QW_INTERFACES(TInterfacedObject, IStringsAdapter)
public:
  // The log only grows, so a later reading contains the earlier entries too.
  AnsiString Log;
  // The count is taken from the list passed in: a list of one string logs "ref 1;", which shows
  // that the right object arrived.
  void ReferenceStrings(TStrings* S) override { Log += "ref " + IntToStr(S->Count()) + ";"; }
  void ReleaseStrings() override { Log += "release;"; }
};
QW_CLASS_IMPL(TLogAdapter, "Classes_2007_test")

// A collection with steps of its own: the script's calls reach them.
class TStepsCollection : public TCollection {
  QW_CLASS(TStepsCollection, TCollection)
public:
  // The item class is fixed here, so a script can call Create without an argument, unlike
  // TCollection.Create.
  TStepsCollection() : TCollection(TCollectionItem::StaticClass()) {}
  AnsiString Log;

protected:
  // The overrides of the steps write to the log and do not call the inherited ones, so the log is
  // exactly the order in which the steps ran.
  void Added(TCollectionItem*&) override { Log += "added;"; }
  void Deleting(TCollectionItem*) override { Log += "deleting;"; }
  void SetItemName(TCollectionItem*) override { Log += "named;"; }
  Integer GetAttrCount() override { return 2; }
  // Index 0 is "Name" and any other index is "Value"; no range check is made.
  AnsiString GetAttr(Integer Index) override { return Index == 0 ? "Name" : "Value"; }
  // Joins the column's name and the item's number: column 1 of item 1 is "Value1". Both indexes
  // thus show in the result, and swapped arguments would be noticed when they differ.
  AnsiString GetItemAttr(Integer Index, Integer ItemIndex) override { return GetAttr(Index) + IntToStr(ItemIndex); }
};
QW_CLASS_IMPL(TStepsCollection, "Classes_2007_test")

namespace {

// Points at a component local to the running test and is nil outside it.
TCallbackComp* gFixture = nullptr;

// A thread of native code that scripts reach: it does nothing once started.
struct TIdleThread : TThread {
  // Created suspended, so the thread does not run before a script resumes it.
  TIdleThread() : TThread(true) {}
  void Execute() override {}
};
// Borrowed: the test keeps the thread in a unique_ptr and resets this pointer before that goes.
TThread* gWorker = nullptr;

// The two variables are lambdas that read their global at the moment of use. The table can
// therefore be constant while the objects behind it come and go with the tests.
const bind::TEntry cCallbackEntries[] = {
    bind::Method<TCallbackComp, &TCallbackComp::Fire>("Fire", "function: string"),
    bind::Method<TCallbackComp, &TCallbackComp::FindMethod>("FindMethod", "function: string"),
    // Counted through its interfaces, as the library's adapters are.
    bind::Constructor<TLogAdapter,
                      +[](const TMetaClass*) {
                        // The first reference is taken at once, since the object's life is counted
                        // from its interfaces. The cast picks the interface that the count is held
                        // through.
                        ComPtr<IInterface> Intf(static_cast<IStringsAdapter*>(new TLogAdapter));
                        Variant V;
                        // The variant has to take its own reference before Intf gives up the first
                        // one at the end of the lambda; otherwise the adapter would be destroyed
                        // on return.
                        InterfaceResultToVariant(Intf, V);
                        return V;
                      }>("Create", "constructor"),
    bind::Method<TLogAdapter, +[](TLogAdapter* A) { return A->Log; }>("Log", "function: string"),
    bind::Class<TLogAdapter>(),
    bind::Constructor<TStepsCollection>(),
    bind::Method<TStepsCollection, +[](TStepsCollection* C) { return C->Log; }>("Log", "function: string"),
    bind::Class<TCallbackComp>(),
    bind::Class<TStepsCollection>(),
    bind::Variable<+[] { return gFixture; }>("Fixture"),
    bind::Variable<+[] { return gWorker; }>("Worker"),
};

class Classes : public test::BindingTest {};

}  // namespace

// Handlers written in script get their parameters without types and change the var ones in place.
// The second program answers the method finder: "Button1Click" has 12 characters, so Tag becomes
// 12. The number 5 stored in Method does not come back, hence "kept".
TEST_F(Classes, ScriptRoutinesHandleTheUnitsEventTypes) {
  TCallbackComp Comp(nullptr);
  Comp.SetName("Comp");
  // Set before the program runs, because the script reaches the component through the name
  // Fixture.
  gFixture = &Comp;
  bind::RegisterUnit({"Classes_2007_test", cCallbackEntries});
  // "bad token" has 9 characters, which the handler puts into Tag. FindAncestor then sees a nil
  // Writer and the name Button1, returns the component as Ancestor and clears the root. Fire
  // reports these as "handled 9 ancestor no root".
  EXPECT_EQ(RunProgram("procedure ParserError(Sender; Msg; var Handled);\n"
                       "begin Sender.Tag := Length(Msg); Handled := True; end;\n"
                       "procedure FindAncestor(Writer; Component; Name; var Ancestor; var RootAncestor);\n"
                       "begin if (Writer = nil) and (Name = 'Button1') then Ancestor := Component;"
                       " RootAncestor := nil; end;\n"
                       "function Test;\n"
                       "begin Fixture.OnParserError := ParserError; Fixture.OnFindAncestor := FindAncestor;"
                       " Result := Fixture.Fire end;\n"
                       "begin end."),
            "handled 9 ancestor no root");
  // A reader's method finder: the handler decides whether a missing method is an error; the
  // method never crosses (the handler sees it unassigned, and what it stores is dropped).
  EXPECT_EQ(RunProgram("procedure FindMethod(Reader; MethodName; var Method; var Error);\n"
                       "begin if VarIsEmpty(Method) then Fixture.Tag := Length(MethodName); Method := 5;"
                       " Error := False end;\n"
                       "function Test;\n"
                       "begin Fixture.OnFindMethod := FindMethod; Result := Fixture.FindMethod + IntToStr(Fixture.Tag)"
                       " end;\nbegin end."),
            "no error kept12");
  // Comp is destroyed at the end of the test, while the registered table can still read this
  // pointer.
  gFixture = nullptr;
}

TEST_F(Classes, ScriptsUseStringLists) {
  // Quotes keep "y z" together as one item of CommaText, and Text ends every item with a line
  // feed. The row with SetText uses the accessor methods by name: Put replaces item 1 with c,
  // PutObject stores the list at item 0, and GetText then gives "a\nc\n" after the item, the count
  // 2 and the class name. An index past the end is an error that names the index.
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
      {"var L; begin L := TStringList.Create; L.SetText('a' + #10 + 'b'); L.Put(1, 'c'); L.PutObject(0, L);"
       " Result := L.Get(1) + IntToStr(L.GetCount) + L.GetObject(0).ClassName + L.GetText end",
       "c2TStringLista\nc\n"},
  };
  // The script is added to the message, since the line number is the same for all rows.
  for (const auto& C : Cases) EXPECT_EQ(Run(C.Script), C.Result) << C.Script;
}

TEST_F(Classes, StreamsMoveScriptStrings) {
  // Writing leaves the position at the end, so the scripts set it back before they read. In the
  // last row LoadFromStream has read everything, so WriteString adds "!" after "two". The list had
  // been filled by then: its item 1 is "two" and its count 2.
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
  // Adding A twice gives "x,x", because an unsorted list keeps duplicates.
  EXPECT_EQ(Run("var A, B; begin A := TStringList.Create; B := TStringList.Create; A.Add('x');"
                " B.AddStrings(A); B.AddStrings(A); Result := B.CommaText end"),
            "x,x");
  // The argument is a valid script object, but of the wrong class; the message names the class it
  // got and the one it needs.
  EXPECT_EQ(Run("var A; begin A := TStringList.Create; A.AddStrings(EConvertError.Create('no')) end"),
            "!EConvertError is not a TStrings");
}

// A list added to itself adds what it held once, in its own order and by its duplicates rule.
TEST_F(Classes, AListAddedToItselfAddsWhatItHeld) {
  // In the first row the copied y brings its object along, so Objects[3] is A, while the copied x
  // has none. In the sorted rows a and b are added again: dupAccept gives "a,a,b,b" and dupIgnore
  // leaves "a,b". An empty list stays empty. Reading the growing list while adding would not end
  // after one round.
  const struct {
    const char* Script;
    const char* Result;
  } Cases[] = {
      {"A.Add('x'); A.AddObject('y', A); A.AddStrings(A);"
       " Result := A.CommaText + BoolToStr(A.Objects[3] = A, True) + BoolToStr(A.Objects[2] = nil, True)",
       "x,y,x,yTrueTrue"},
      {"A.Sorted := True; A.Duplicates := dupAccept; A.Add('b'); A.Add('a'); A.AddStrings(A); Result := A.CommaText",
       "a,a,b,b"},
      {"A.Sorted := True; A.Duplicates := dupIgnore; A.Add('b'); A.Add('a'); A.AddStrings(A); Result := A.CommaText",
       "a,b"},
      {"A.AddStrings(A); Result := IntToStr(A.Count)", "0"},
  };
  // A row holds just the middle of its script: the loop puts the creation of A before it and
  // A.Free after it, so a row must neither create nor free A.
  for (const auto& C : Cases)
    EXPECT_EQ(Run(std::string("var A; begin A := TStringList.Create; ") + C.Script + "; A.Free end"), C.Result)
        << C.Script;
}


// A writer has to be freed before its stream is read, because part of the data may still sit in
// its buffer. The stream's position then goes back to 0 for the reader. Readers and writers hold
// the stream, and with two of them it can be freed only after both are gone.
TEST_F(Classes, FilersAndTheParser) {
  // The first stream takes 37 bytes: signature 4, 300 as a 16-bit integer 3, "hi" 4, the boolean
  // 1, list begin 1, "alTop" 7, "x" 3, list end 1, the float 11, and 2 raw bytes. With a buffer of
  // 16 the writer must flush on the way. NextValue gives 7, the kind of an identifier, without
  // consuming it. In the row with the double, 9 bytes are followed by a 7-byte list; CopyValue
  // takes the whole list, so the reader stands at 16 of 16.
  const struct {
    const char* Script;
    const char* Result;
  } Cases[] = {
      // Values written by a writer read back in order; the buffer is flushed when it goes.
      {"var M, W, R, S; begin M := TMemoryStream.Create; W := TWriter.Create(M, 16); W.WriteSignature;"
       " W.WriteInteger(300); W.WriteString('hi'); W.WriteBoolean(True); W.WriteListBegin; W.WriteIdent('alTop');"
       " W.WriteChar('x'); W.WriteListEnd; W.WriteFloat(1.5); W.Write('abc', 2); W.Free;"
       " M.Position := 0; R := TReader.Create(M, 4096); R.ReadSignature;"
       " Result := IntToStr(R.ReadInteger) + R.ReadString + BoolToStr(R.ReadBoolean, True); R.ReadListBegin;"
       " Result := Result + IntToStr(R.NextValue) + R.ReadIdent + R.ReadChar + BoolToStr(R.EndOfList, True);"
       " R.ReadListEnd; Result := Result + FloatToStr(R.ReadFloat); R.Read(S, 2); Result := Result + S;"
       " Result := Result + IntToStr(R.Position) + '/' + IntToStr(M.Size); R.Free end",
       "300hiTrue7alTopxTrue1.5ab37/37"},
      // A root component written and read back into a new one, which is the script's.
      {"var M, W, R, C, D; begin M := TMemoryStream.Create; C := TComponent.Create(nil); C.Name := 'Abc';"
       " C.Tag := 7; W := TWriter.Create(M, 4096); W.WriteRootComponent(C); W.Free; C.Free; M.Position := 0;"
       " R := TReader.Create(M, 4096); D := R.ReadRootComponent(nil); Result := D.Name + IntToStr(D.Tag); R.Free;"
       " D.Free end",
       "Abc7"},
      // A filer keeps its stream: the script frees it only once the filer is gone.
      {"var M, R; begin M := TMemoryStream.Create; R := TReader.Create(M, 100); M.Free end",
       "!TMemoryStream is not the script's to free"},
      {"var M, R, W; begin M := TMemoryStream.Create; R := TReader.Create(M, 100); W := TWriter.Create(M, 100);"
       " R.Free; W.Free; M.Free; Result := 'freed' end",
       "freed"},
      {"var M, R, S; begin M := TStringStream.Create('TPF0'); R := TReader.Create(M, 100); R.ReadSignature;"
       " R.Read(S, 1) end",
       "!Stream read error at offset 0"},
      {"var M; begin M := TMemoryStream.Create; TFiler.Create(M, 10) end",
       "!TFiler is abstract: create a TReader or a TWriter"},
      {"begin TReader.Create(nil, 10) end", "!Create: Stream needs an object, not nil"},
      // Doubles, qualified class names, values copied from a reader to a writer.
      {"var M, W, R; begin M := TMemoryStream.Create; W := TWriter.Create(M, 100); W.WriteDouble(0.1);"
       " W.WriteListBegin; W.WriteInteger(5); W.WriteString('x'); W.WriteListEnd; W.UseQualifiedNames := True;"
       " Result := BoolToStr(W.UseQualifiedNames, True); W.Free; M.Position := 0; R := TReader.Create(M, 100);"
       " Result := Result + FloatToStr(R.ReadDouble); W := TWriter.Create(TMemoryStream.Create, 100); R.CopyValue(W);"
       " Result := Result + ' ' + IntToStr(R.Position) + '/' + IntToStr(M.Size); R.Free; W.Free end",
       "True0.1 16/16"},
      {"var M, R; begin M := TMemoryStream.Create; R := TReader.Create(M, 100); R.CopyValue(nil) end",
       "!CopyValue: Writer needs an object, not nil"},
      // Components read one by one, with their references kept until the fixup (or without).
      {"var S, M, R, O, B; begin S := TStringStream.Create('object A: TComponent' + #10 + 'Tag = 4' + #10 + 'end');"
       " M := TMemoryStream.Create; ObjectTextToBinary(S, M); M.Position := 0; O := TComponent.Create(nil);"
       " R := TReader.Create(M, 100); R.ReadSignature; R.Owner := O; R.Root := O; R.BeginReferences;"
       " B := R.ReadComponent(nil); R.FixupReferences; R.EndReferences; M.Position := 4; R.Free;"
       " R := TReader.Create(M, 100); R.Owner := O; R.Root := O; B.Name := 'Other'; B := R.ReadComponent(nil);"
       " Result := B.Name + IntToStr(B.Tag) + IntToStr(O.ComponentCount); R.Free; O.Free end",
       "A42"},
      {"var M, R, N; begin M := TMemoryStream.Create; R := TReader.Create(M, 100); N := 'Button1';"
       " R.ReferenceName(N); Result := N; R.Free end",
       "Button1"},
      // The parser: tokens, their kinds and text, lines and errors with the line.
      {"var S, P; begin S := TStringStream.Create('object A1: TB' + #10 + '  X = -12.5e1s' + #10 + '  Y = ''it''''s'''"
       " + #10 + 'end'); P := TParser.Create(S); P.CheckTokenSymbol('OBJECT'); P.NextToken;"
       " Result := P.TokenComponentIdent; P.NextToken; P.CheckToken(':'); P.NextToken; P.NextToken;"
       " Result := Result + P.TokenString + IntToStr(P.SourceLine) + IntToStr(P.LinePos); P.NextToken;"
       " P.NextToken; P.CheckToken(toFloat);"
       " Result := Result + FloatToStr(P.TokenFloat) + P.FloatType + IntToStr(Ord(P.Token)); P.NextToken; P.NextToken;"
       " P.NextToken; Result := Result + P.TokenString + BoolToStr(P.TokenSymbolIs('end'), True); P.NextToken;"
       " Result := Result + BoolToStr(P.TokenSymbolIs('END'), True) + IntToStr(P.SourcePos); P.NextToken;"
       " Result := Result + IntToStr(Ord(P.Token)) end",
       "A1X22-125s4it'sFalseTrue430"},
      {"var P; begin P := TParser.Create(TStringStream.Create('a' + #10 + '12')); P.NextToken; P.CheckToken(toString)"
       " end",
       "!String expected on line 2"},
      {"var P; begin P := TParser.Create(TStringStream.Create('a')); P.ErrorFmt('Bad %s at %d', ['x', 3]) end",
       "!Bad x at 3 on line 1"},
      {"var P, M; begin P := TParser.Create(TStringStream.Create('{4142 43}x')); M := TMemoryStream.Create;"
       " P.HexToBinary(M); M.Position := 0; Result := IntToStr(M.Size) + P.TokenString end",
       "3x"},
  };
  for (const auto& C : Cases) EXPECT_EQ(Run(C.Script), C.Result) << C.Script;
}


// The last program counts the module's events: DoCreate gives one and DoDestroy the second, and
// the Free after it adds none, so the result is 2. OnCreate is assigned after CreateNew has
// returned, so the script calls DoCreate itself.
TEST_F(Classes, AdaptersRecallsDataModulesAndResources) {
  // Three bytes, fewer than the script asks for: reading 10 gives "res", and the size is 3.
  static const Byte cData[] = {'r', 'e', 's'};
  // Registered in capitals while the script asks in small letters, so the lookup must ignore case.
  // The script gives the type as 10, the number of RT_RCDATA.
  RegisterResource("CLASSES_TEST_DATA", RT_RCDATA, cData);
  // A number sign and digits are the text form of a numeric resource ID; CreateFromID finds this
  // entry by 77.
  RegisterResource("#77", RT_RCDATA, cData);
  RegisterClass(TDataModule::StaticClass());  // as the screen does at start-up
  // The adapter reads 3 bytes from position 1 and its calls return 0, but Revert and Clone return
  // something else, so their comparisons with 0 give 0. The enumerator row counts 2 + 10 for the
  // list that holds itself and 0 + 10 for the empty one: 22. DesignSize hands out a copy: setting
  // P.X to 5 leaves the module's width at 215. Assigning nil to DesignOffset leaves 5 and 6 in
  // place.
  const struct {
    const char* Script;
    const char* Result;
  } Cases[] = {
      // An adapter reads and writes its stream through script strings.
      {"var M, A, S, N, R; begin M := TMemoryStream.Create; A := TStreamAdapter.Create(M, soReference);"
       " R := A.Write('abcdef', 4, N); M.Position := 1; R := R + A.Read(S, 10, N);"
       " Result := S + IntToStr(N) + IntToStr(R) + IntToStr(A.Commit(0)) + IntToStr(Ord(A.Revert = 0))"
       " + IntToStr(Ord(A.Clone(S) = 0)) + A.Stream.ClassName end",
       "bcd3000"
       "0TMemoryStream"},
      // Referred to, the stream stays the script's but cannot go while the adapter needs it.
      {"var M, A; begin M := TMemoryStream.Create; A := TStreamAdapter.Create(M, soReference); M.Free end",
       "!TMemoryStream is not the script's to free"},
      // Owned, it goes with the adapter; ownership can change while the adapter lives.
      {"var M, A; begin M := TMemoryStream.Create; A := TStreamAdapter.Create(M, soOwned);"
       " Result := IntToStr(A.StreamOwnership); A.StreamOwnership := soReference; A.StreamOwnership := soOwned;"
       " M.Free end",
       "!TMemoryStream is not the script's to free"},
      {"var M, A, B; begin M := TMemoryStream.Create; A := TStreamAdapter.Create(M, soReference);"
       " B := TStreamAdapter.Create(M, soOwned) end",
       "!TMemoryStream is not the script's to give away"},
      // An interface list's enumerator holds the list.
      {"var L, E, N; begin L := TInterfaceList.Create; L.Add(L); L.Add(TInterfaceList.Create);"
       " E := L.GetEnumerator; L := nil; N := 0; while E.MoveNext do N := N + E.Current.Count + 10;"
       " Result := IntToStr(N) + BoolToStr(E.MoveNext, True) end",
       "22False"},
      {"var L, E; begin L := TInterfaceList.Create; E := TInterfaceListEnumerator.Create(L);"
       " Result := BoolToStr(E.MoveNext, True); E.Free end",
       "False"},
      // A recall puts the reference back when it goes, unless told to forget.
      {"var L, R; begin L := TStringList.Create; L.Add('a'); R := TRecall.Create(TStringList.Create, L);"
       " L.Add('b'); R.Free; Result := L.CommaText; R := TRecall.Create(TStringList.Create, L); L.Clear;"
       " R.Forget; R.Free; Result := Result + '|' + L.CommaText end",
       "a|"},
      {"var L, R; begin L := TStringList.Create; R := TRecall.Create(TStringList.Create, L); L.Free;"
       " Result := BoolToStr(R.Reference = nil, True); R.Free end",
       "True"},
      {"var S, R; begin S := TStringList.Create; R := TRecall.Create(S, TStringList.Create); S.Free end",
       "!TStringList is not the script's to free"},
      // A data module: created with its events, its design points as records.
      {"var D, P; begin D := TDataModule.CreateNew(nil, 0); P := D.DesignSize;"
       " Result := IntToStr(P.X) + ',' + IntToStr(P.Y); P.X := 5; P.Y := 6;"
       " Result := Result + IntToStr(D.DesignSize.X); D.DesignOffset := P; D.DesignOffset := nil;"
       " Result := Result + IntToStr(D.DesignOffset.X) + IntToStr(D.DesignOffset.Y); D.Free end",
       "215,15021556"},
      {"var D; begin D := TDataModule.CreateNew(nil, 0); D.DesignOffset := TStringList.Create end",
       "!Interface not supported"},
      {"var T, B, R, D; begin T := TStringStream.Create('object Data1: TDataModule' + #10 + '  Tag = 4' + #10 + 'end');"
       " B := TMemoryStream.Create; ObjectTextToBinary(T, B); B.Position := 0; R := TReader.Create(B, 100);"
       " D := R.ReadRootComponent(nil); Result := D.ClassName + D.Name + IntToStr(D.Tag); R.Free; D.Free end",
       "TDataModuleData14"},
      // Resources by name and by number.
      {"var S, T; begin S := TResourceStream.Create(0, 'classes_test_data', 10); S.Read(T, 10);"
       " Result := T; S := TResourceStream.CreateFromID(0, 77, 'RCDATA'); Result := Result + IntToStr(S.Size) end",
       "res3"},
      {"begin TResourceStream.Create(0, 'NoSuchResource', 'RCDATA') end", "!Resource NoSuchResource not found"},
  };
  // These rows share the resources and the class registered above, so the registrations have to
  // stay before the loop.
  for (const auto& C : Cases) EXPECT_EQ(Run(C.Script), C.Result) << C.Script;
  // Once the adapter's references are gone, the stream is the script's again.
  EXPECT_EQ(RunProgram("procedure Use(M); var A; begin A := TStreamAdapter.Create(M, soReference) end;\n"
                       "function Test; var M; begin M := TMemoryStream.Create; Use(M); M.Free; Result := 'freed' end;\n"
                       "begin end."),
            "freed");
  // A data module's events: OnDestroy runs once, however the module goes.
  EXPECT_EQ(RunProgram("var Count;\nprocedure Seen(Sender); begin Count := Count + 1 end;\n"
                       "function Test; var D; begin Count := 0; D := TDataModule.CreateNew(nil, 0); D.OnCreate := Seen;"
                       " D.OnDestroy := Seen; D.DoCreate; D.DoDestroy; D.Free; Result := Count end;\nbegin end."),
            "2");
}


// Scripts call steps that the library normally calls itself. The rows check that such a call runs
// the object's real method, keeps its rules and turns a nil argument into an error with the
// parameter's name.
TEST_F(Classes, ComponentAndCollectionStepsRunTheInstancesOwn) {
  // ComponentState is a set shown as a number: updating is bit 6, so 64, and destroying is bit 3,
  // so 8. Validating a rename changes no name: B2 passes, while "a" clashes with A because case is
  // ignored. A full interface list of 4 expands to 8. The ReadState row reads two list ends, one
  // for the properties and one for the children, so it stops at position 2 and Tag stays 0.
  const struct {
    const char* Script;
    const char* Result;
  } Cases[] = {
      // The action's own Notification forgets a component that goes.
      {"var A, C; begin A := TBasicAction.Create(nil); C := TComponent.Create(nil); A.ActionComponent := C;"
       " A.Notification(C, opInsert); Result := BoolToStr(A.ActionComponent = C, True);"
       " A.Notification(C, opRemove); Result := Result + BoolToStr(A.ActionComponent = nil, True) end",
       "TrueTrue"},
      {"var C; begin C := TComponent.Create(nil); C.Updating; Result := IntToStr(C.ComponentState); C.Updated;"
       " Result := Result + IntToStr(C.ComponentState); C.Loaded; C.SetName('Named'); Result := Result + C.Name end",
       "640Named"},
      {"var O, A, B; begin O := TComponent.Create(nil); A := TComponent.Create(O); A.Name := 'A';"
       " B := TComponent.Create(O); B.Name := 'B'; O.ValidateRename(B, 'B', 'B2'); O.ValidateContainer(A);"
       " O.ValidateInsert(A); O.SetChildOrder(A, 0); O.ValidateRename(B, 'B', 'a') end",
       "!A component named a already exists"},
      {"var C; begin C := TComponent.Create(nil); C.ValidateInsert(nil) end",
       "!ValidateInsert: AComponent needs an object, not nil"},
      // An action sent round: a plain component is a target only when the action handles it.
      {"var C, A; begin C := TComponent.Create(nil); A := TBasicAction.Create(nil); C.PaletteCreated;"
       " Result := BoolToStr(C.ExecuteAction(A), True) + BoolToStr(C.UpdateAction(A), True) end",
       "FalseFalse"},
      {"var C; begin C := TComponent.Create(nil); C.ExecuteAction(nil) end",
       "!ExecuteAction: Action needs an object, not nil"},
      {"var L; begin L := TInterfaceList.Create; L.Capacity := 4; L.Count := 4;"
       " Result := IntToStr(L.Expand.Count) + IntToStr(L.Capacity) end",
       "48"},
      {"begin Result := TClassFinder.ClassName + TInterfacedPersistent.ClassName end",
       "TClassFinderTInterfacedPersistent"},
      // Persistent objects and string lists: the library's own steps.
      {"var A, B, C; begin A := TStringList.Create; A.CommaText := 'x,y'; B := TStringList.Create; B.Assign(A);"
       " Result := B.CommaText + B.GetNamePath; C := TCollection.Create(TCollectionItem);"
       " Result := Result + C.Add.GetOwner.ClassName end",
       "x,yTStringListTCollection"},
      {"var A; begin A := TStringList.Create; A.Assign(nil) end", "!Cannot assign a nil to a TStringList"},
      {"var A; begin A := TStringList.Create; A.AssignTo(TStringList.Create) end",
       "!Cannot assign a TStringList to a TStringList"},
      {"var L; begin L := TStringList.Create; L.Add('b'); L.InsertItem(0, 'a', nil); L.Changing; L.Changed;"
       " Result := L.CommaText + BoolToStr(L.CompareStrings('a', 'B') < 0, True) end",
       "a,bTrue"},
      {"var L; begin L := TStringList.Create; L.InsertItem(2, 'a', nil) end", "!List index out of bounds (2)"},
      {"var M, W, S; begin M := TMemoryStream.Create; W := TWriter.Create(M, 100); S := TStringList.Create;"
       " S.Add('kept'); S.DefineProperties(W); W.Free; Result := BoolToStr(M.Size > 0, True) end",
       "True"},
      {"var C; begin C := TComponent.Create(nil); C.ReadState(nil) end", "!ReadState: Reader needs an object, not nil"},
      {"var C; begin C := TComponent.Create(nil); C.Destroying; Result := IntToStr(C.ComponentState); C.Free end", "8"},
      // A component's state written and read into another.
      {"var M, W, R, C, D; begin M := TMemoryStream.Create; C := TComponent.Create(nil); C.Tag := 9;"
       " W := TWriter.Create(M, 100); W.WriteListEnd; W.WriteListEnd; W.Free; M.Position := 0;"
       " D := TComponent.Create(nil); R := TReader.Create(M, 100); D.ReadState(R);"
       " Result := IntToStr(R.Position) + IntToStr(D.Tag) end",
       "20"},
      {"var C, I; begin C := TCollection.Create(TCollectionItem); I := C.Add; C.Notify(I, cnAdded); C.Update(I);"
       " C.Update(nil); Result := C.Count end",
       "1"},
  };
  // CompareStrings finds 'a' before 'B', which plain byte order would not, as 97 is above 66.
  for (const auto& C : Cases) EXPECT_EQ(Run(C.Script), C.Result) << C.Script;
}

// A descendant with overridden steps shows whether a script's call goes through the virtual
// method; the plain TCollection rows show the inherited answers for comparison.
TEST_F(Classes, ScriptsReachACollectionsOwnSteps) {
  // Without this the name TStepsCollection would be unknown to the scripts.
  bind::RegisterUnit({"Classes_2007_test", cCallbackEntries});
  // Add itself logs "named;added;". The direct calls then log added, named and deleting, and
  // Notify with cnDeleting reaches Deleting once more. For the plain collection the attribute
  // count is 0, the attribute's name is empty, and the item gives its class name. An unassigned
  // variable passed to Added is refused before the step runs.
  const struct {
    const char* Script;
    const char* Result;
  } Cases[] = {
      {"var C, I; begin C := TStepsCollection.Create; I := C.Add; C.Added(I); C.SetItemName(I); C.Deleting(I);"
       " C.Notify(I, cnDeleting); Result := C.Log end",
       "named;added;added;named;deleting;deleting;"},
      {"var C; begin C := TStepsCollection.Create; C.Add; C.Add;"
       " Result := IntToStr(C.GetAttrCount) + C.GetAttr(0) + C.GetItemAttr(1, 1) end",
       "2NameValue1"},
      // The library's own: no attributes, and an item's display name.
      {"var C; begin C := TCollection.Create(TCollectionItem); C.Add;"
       " Result := IntToStr(C.GetAttrCount) + C.GetAttr(0) + C.GetItemAttr(0, 0) end",
       "0TCollectionItem"},
      {"var C; begin C := TCollection.Create(TCollectionItem); Result := C.GetItemAttr(0, 0) end",
       "!List index out of bounds (0)"},
      {"var C, I; begin C := TStepsCollection.Create; C.Added(I) end", "!A TCollectionItem is needed, not nil"},
  };
  for (const auto& C : Cases) EXPECT_EQ(Run(C.Script), C.Result) << C.Script;
}

// Components are written both with and without a resource header, and the read must match the
// write: ReadComponentRes takes the header itself, while the plain ReadComponent needs
// ReadResHeader before it.
TEST_F(Classes, StreamsCarryComponentsAndRefuseNil) {
  // WriteResourceHeader stores in F the place that FixupResourceHeader needs to fill in the size,
  // which is known only once the component is written. The header is then read past, and Tag comes
  // back as 5. SetSize cuts the stream to 2, hence "52".
  const struct {
    const char* Script;
    const char* Result;
  } Cases[] = {
      {"var M, C, D; begin M := TMemoryStream.Create; C := TComponent.Create(nil); C.Name := 'Res1'; C.Tag := 3;"
       " M.WriteComponentRes('TRES', C); M.Position := 0; D := M.ReadComponentRes(nil);"
       " Result := D.Name + IntToStr(D.Tag); D.Free; C.Free end",
       "Res13"},
      {"var M, C, D, F; begin M := TMemoryStream.Create; C := TComponent.Create(nil); C.Tag := 5;"
       " M.WriteResourceHeader('X', F); M.WriteComponent(C); M.FixupResourceHeader(F); M.Position := 0;"
       " M.ReadResHeader; D := TComponent.Create(nil); M.ReadComponent(D); Result := IntToStr(D.Tag);"
       " M.SetSize(2); Result := Result + IntToStr(M.Size) end",
       "52"},
      // Nil where a stream or an object is needed is an error of the call, never a crash.
      {"begin TStringList.Create.LoadFromStream(nil) end", "!LoadFromStream: Stream needs an object, not nil"},
      {"begin TMemoryStream.Create.CopyFrom(nil, 0) end", "!CopyFrom: Source needs an object, not nil"},
      {"begin ObjectTextToBinary(TStringStream.Create('object A: TComponent end'), nil) end",
       "!ObjectTextToBinary: Output needs an object, not nil"},
      {"begin TMemoryStream.Create.WriteComponent(nil) end", "!WriteComponent: Instance needs an object, not nil"},
      {"var W; begin W := TWriter.Create(TMemoryStream.Create, 100); W.WriteRootComponent(nil) end",
       "!WriteRootComponent: Root needs an object, not nil"},
      {"var R; begin R := TReader.Create(TMemoryStream.Create, 100); R.ReadCollection(nil) end",
       "!ReadCollection: Collection needs an object, not nil"},
  };
  for (const auto& C : Cases) EXPECT_EQ(Run(C.Script), C.Result) << C.Script;
}


// An enumerator starts before the first element, so MoveNext has to come before Current. It may
// outlive its container, and then a step gives an error instead of touching the freed object.
TEST_F(Classes, EnumeratorsWalkTheirContainers) {
  // After the last element MoveNext keeps returning False. Items of a collection get the IDs 0 and
  // 1 in the order they were added. Current without MoveNext asks for index -1, which the list's
  // range check refuses with that number in the message.
  const struct {
    const char* Script;
    const char* Result;
  } Cases[] = {
      {"var L, E; begin L := TStringList.Create; L.CommaText := 'a,b,c'; E := L.GetEnumerator;"
       " while E.MoveNext do Result := Result + E.Current; Result := Result + BoolToStr(E.MoveNext, True) end",
       "abcFalse"},
      {"var L, E, S; begin L := TList.Create; S := TStringList.Create; L.Add(S); E := TListEnumerator.Create(L);"
       " E.MoveNext; Result := E.GetCurrent.ClassName end",
       "TStringList"},
      {"var C, E; begin C := TCollection.Create(TCollectionItem); C.Add; C.Add; E := C.GetEnumerator;"
       " while E.MoveNext do Result := Result + IntToStr(E.Current.ID) end",
       "01"},
      {"var O, A, E; begin O := TComponent.Create(nil); A := TComponent.Create(O); A.Name := 'Kid';"
       " E := TComponentEnumerator.Create(O); if E.MoveNext then Result := E.Current.Name;"
       " Result := Result + BoolToStr(E.MoveNext, True) end",
       "KidFalse"},
      // A container that goes before its enumerator is not reached.
      {"var L, E; begin L := TStringList.Create; L.Add('x'); E := L.GetEnumerator; L.Free; E.MoveNext end",
       "!The object TStringsEnumerator walked is gone"},
      {"var E; begin E := TStringsEnumerator.Create(nil) end", "!Create: AStrings needs an object, not nil"},
      {"var L, E; begin L := TStringList.Create; E := L.GetEnumerator; Result := E.Current end",
       "!List index out of bounds (-1)"},
  };
  for (const auto& C : Cases) EXPECT_EQ(Run(C.Script), C.Result) << C.Script;
}

}  // namespace qw

namespace qw {

// The totals are exact, so adding or removing a binding in the unit means changing the matching
// number here. A wrong total tells which kind of entry went missing or came in twice.
TEST_F(Classes, TheUnitsTotals) {
  const bind::TTotals T = bind::CountEntries(Classes_2007());
  EXPECT_EQ(T[size_t(bind::TKind::Constant)], 113u);
  EXPECT_EQ(T[size_t(bind::TKind::Variable)], 2u);
  EXPECT_EQ(T[size_t(bind::TKind::RecordType)], 3u);
  EXPECT_EQ(T[size_t(bind::TKind::Routine)], 42u);
  EXPECT_EQ(T[size_t(bind::TKind::Interface)], 7u);
  EXPECT_EQ(T[size_t(bind::TKind::Class)], 54u);
  EXPECT_EQ(T[size_t(bind::TKind::Event)], 17u);
  EXPECT_EQ(T[size_t(bind::TKind::Member)], 320u);   // of 324 with the interface methods; see the unit for the rest
  EXPECT_EQ(T[size_t(bind::TKind::Property)], 88u);  // with the record fields
  // A script routine can be put behind an event only if the event's type is known together with
  // its call information, so both parts are asked for. The cast holds because these are the type
  // records of event types.
  for (const TTypeInfo* Type : {TNotifyEvent::TypeInfo(), TReaderError::TypeInfo(), TSetNameEvent::TypeInfo(),
                                TFindAncestorEvent::TypeInfo(), TParserErrorEvent::TypeInfo()}) {
    const TEventInfo* E = FindEventInfo(static_cast<const TMethodTypeInfo*>(Type));
    // The type's name goes into the message, as the loop does not show which one failed.
    ASSERT_TRUE(E && E->Info) << Type->Name;
  }
  // The text is 21, 10 and 1 joined. csDesignInstance is the element's position in its set, not
  // its bit value, and toWString is a single character.
  EXPECT_EQ(Eval("IntToStr(vaDouble) + IntToStr(csDesignInstance) + IntToStr(Length(toWString))"), "21101");
  EXPECT_EQ(Run("var E; begin E := EOutOfResources.Create('low'); Result := E.Message; E.Free end"), "low");
}

// The first half reads the registered description of an interface; the second uses the same
// interface from scripts, through properties, accessor methods and the class's own members.
TEST_F(Classes, InterfacesAreRegisteredWithTheirMethodsAndProperties) {
  const TRegisteredIntfInfo* List = FindRegisteredInterfaceByName("IInterfaceList");
  // Ends the test on a missing entry, because the lines below read through both pointers.
  ASSERT_TRUE(List && List->TypeInfo);
  EXPECT_EQ(List->TypeInfo->Guid, IInterfaceList::IID);
  ASSERT_TRUE(List->TypeInfo->Parent);
  EXPECT_STREQ(List->TypeInfo->Parent->Name, "IInterface");
  // These are exact counts as well: a method or property added to the interface's registration
  // changes them.
  EXPECT_EQ(List->Methods.size(), 15u);
  EXPECT_EQ(List->Properties.size(), 3u);
  // For these interfaces the registration alone is checked, not what it contains.
  for (const char* Name : {"IDispatch", "IReadWriteSync", "IStreamPersist", "IVCLComObject"})
    EXPECT_TRUE(FindRegisteredInterfaceByName(Name)) << Name;
  // A grown list is filled with nil: count 2 with M at 1, then M inserted at 0, gives three items
  // with M first, so "303". In the next row First has 4 items, Remove returns the old index 0, and
  // nothing is left: "400". In the last row both places hold the list itself, so IndexOf is 0 and
  // the count 2. Clear then takes out the list's references to itself.
  const struct {
    const char* Script;
    const char* Result;
  } Cases[] = {
      {"var L, M; begin L := TInterfaceList.Create; M := TInterfaceList.Create; L.Count := 2; L.Items[1] := M;"
       " L.Insert(0, L.Items[1]); Result := IntToStr(L.Count) + IntToStr(L.IndexOf(M)) + IntToStr(L.GetCount) end",
       "303"},
      {"var L, M; begin L := TInterfaceList.Create; M := TInterfaceList.Create; L.Count := 1; L.Put(0, M);"
       " L.Exchange(0, 0); M.Count := 4; Result := IntToStr(L.First.Count) + IntToStr(L.Remove(M)) + IntToStr(L.Count) "
       "end",
       "400"},
      {"var L; begin L := TInterfaceList.Create; L.Count := 1; L.Items[0] := 5 end",
       "!An interface list holds interfaces"},
      {"var L; begin L := TInterfaceList.Create; Result := L.Get(2) end", "!List index out of bounds (2)"},
      // the list's own members
      {"var L, M; begin L := TInterfaceList.Create; M := TInterfaceList.Create; L.Add(M); L.Add(L); L.Lock;"
       " L.Unlock; L[0] := L[1]; Result := IntToStr(L.IndexOf(L)) + IntToStr(L.Count); L.Clear;"
       " Result := Result + IntToStr(L.Count) end",
       "020"},
  };
  for (const auto& C : Cases) EXPECT_EQ(Run(C.Script), C.Result) << C.Script;
}

// A link passes execution on to its action. With no handler assigned, both forms of Execute return
// False.
TEST_F(Classes, ActionsAndTheirLinks) {
  // The action is its own ActionComponent, so the name read back through the link is "Act". The
  // link is freed before the action it points to. A component argument is checked by class, so a
  // string list is refused by name.
  const struct {
    const char* Script;
    const char* Result;
  } Cases[] = {
      {"var A, K; begin A := TBasicAction.Create(nil); K := TBasicActionLink.Create(nil); K.Action := A;"
       " A.Name := 'Act'; A.ActionComponent := A; Result := K.Action.ActionComponent.Name +"
       " BoolToStr(K.Execute, True) + BoolToStr(K.Execute(A), True) + BoolToStr(K.IsOnExecuteLinked, True);"
       " K.Free; A.Free end",
       "ActFalseFalseTrue"},
      {"var A, K; begin A := TBasicAction.Create(nil); K := TBasicActionLink.Create(nil); K.SetAction(A);"
       " K.Execute(TStringList.Create) end",
       "!TStringList is not a TComponent"},
  };
  for (const auto& C : Cases) EXPECT_EQ(Run(C.Script), C.Result) << C.Script;
}

// Whoever owns a component decides who may free it. The script can free one that has no owner, but
// inserting it into another component takes that right away until it is removed again.
TEST_F(Classes, ComponentsBelongToTheirOwner) {
  // FindComponent ignores case: 'child' finds Child. The counts after insertion and removal, 1 and
  // 0, join to "10". DestroyComponents ends the inserted component although the script made it,
  // and the owner is left with none. A new component has an empty state, shown as 0.
  const struct {
    const char* Script;
    const char* Result;
  } Cases[] = {
      // An owned component lives as long as its owner, whatever the script's references.
      {"var O, C; begin O := TComponent.Create(nil); C := TComponent.Create(O); C.Name := 'Child'; C := nil;"
       " Result := O.FindComponent('child').Name + IntToStr(O.ComponentCount) + O.Components[0].Owner.ClassName end",
       "Child1TComponent"},
      // Inserted, a script's component goes to the owner; removed, it is the script's again.
      {"var O, C; begin O := TComponent.Create(nil); C := TComponent.Create(nil); O.InsertComponent(C);"
       " Result := IntToStr(O.ComponentCount); O.RemoveComponent(C); Result := Result + IntToStr(O.ComponentCount);"
       " C.Free end",
       "10"},
      {"var O, C; begin O := TComponent.Create(nil); C := TComponent.Create(nil); O.InsertComponent(C); C.Free end",
       "!TComponent is not the script's to free"},
      {"var O, C; begin O := TComponent.Create(nil); C := TComponent.Create(nil); O.InsertComponent(C); C := nil;"
       " O.DestroyComponents; Result := O.ComponentCount end",
       "0"},
      {"var O; begin O := TComponent.Create(nil); Result := O.ComponentState end", "0"},
  };
  for (const auto& C : Cases) EXPECT_EQ(Run(C.Script), C.Result) << C.Script;
}

// An item is in a collection from its creation when it is given one, and the script may not free
// it while it is there. Setting its variable to nil does not remove it.
TEST_F(Classes, CollectionsOwnTheirItems) {
  // IDs stay with their items while indexes move: after the second item goes to index 0, the count
  // 2 is followed by the IDs 1 and 0, giving "210". An item without a collection has the index -1.
  // The class given to a collection is checked at creation, so a class of other objects is refused
  // before any item exists.
  const struct {
    const char* Script;
    const char* Result;
  } Cases[] = {
      {"var C, I; begin C := TCollection.Create(TCollectionItem); I := C.Add; C.Add; I := nil;"
       " C.Items[1].Index := 0; Result := IntToStr(C.Count) + IntToStr(C.Items[0].ID) + IntToStr(C.Items[1].ID) end",
       "210"},
      {"var C, I; begin C := TCollection.Create(TCollectionItem); I := TCollectionItem.Create(C); I := nil;"
       " Result := IntToStr(C.Count) + IntToStr(C.FindItemID(0).Index) end",
       "10"},
      // An item taken out of its collection is the script's; put back, the collection's.
      {"var C, I; begin C := TCollection.Create(TCollectionItem); I := C.Add; I.Collection := nil;"
       " Result := IntToStr(C.Count); I.Collection := C; Result := Result + IntToStr(C.Count); C.Delete(0);"
       " Result := Result + IntToStr(C.Count) end",
       "010"},
      {"var I; begin I := TCollectionItem.Create(nil); Result := I.Index; I.Free end", "-1"},
      {"var C, I; begin C := TCollection.Create(TCollectionItem); I := TCollectionItem.Create(C); I.Free end",
       "!TCollectionItem is not the script's to free"},
      {"begin TCollection.Create(TStringList) end", "!A collection needs a class of collection items"},
      {"var C; begin C := TCollection.Create(TCollectionItem); C.Items[0] end", "!List index out of bounds (0)"},
  };
  for (const auto& C : Cases) EXPECT_EQ(Run(C.Script), C.Result) << C.Script;
}

// A thread list hands out its inner list between LockList and UnlockList, and the rows pair the
// two calls wherever they go on using it.
TEST_F(Classes, ListsBitsAndThreads) {
  // After 42 is added and 7 put before it, 42 becomes 43: it is found at 1, removing 7 returns its
  // index 0, and one item is left. In the row with nil the list is nil, 5, nil, nil, so it reads
  // 0, 5, 0, 0 with the count 4. Setting bit 2 makes the bits grow to size 3, and the first open
  // one is 1. The thread list keeps a single copy of an object added twice. Operator 6 is one past
  // the last.
  const struct {
    const char* Script;
    const char* Result;
  } Cases[] = {
      // An object stored in a list comes back as the same script object; a number stored in a
      // list the script made comes back as that number, and no other list takes one.
      {"var L, S; begin L := TList.Create; S := TStringList.Create; L.Add(S); L.Add(nil); S.Add('x');"
       " Result := L[0].Text + IntToStr(L.Count) + IntToStr(L.IndexOf(S)) end",
       "x\n20"},
      {"var L; begin L := TList.Create; L.Add(42); L.Insert(0, 7); L[1] := L[1] + 1;"
       " Result := IntToStr(L[0]) + ' ' + IntToStr(L.Items[1]) + ' ' + IntToStr(L.IndexOf(43)) + ' ' +"
       " IntToStr(L.Remove(7)) + ' ' + IntToStr(L.Count) end",
       "7 43 1 0 1"},
      {"var T; begin T := TThreadList.Create; T.LockList.Add(5) end", "!Only a list the script made keeps numbers"},
      // What a list holds as nil, after its count grew or put there, reads as the number 0.
      {"var L; begin L := TList.Create; L.Add(5); L.Count := 3; L.Insert(0, nil);"
       " Result := IntToStr(L[0]) + IntToStr(L[1]) + IntToStr(L.Items[3]) + IntToStr(L.Last) + IntToStr(L.Count) end",
       "05004"},
      {"var A, B; begin A := TList.Create; A.Add(A); A.Add(A); B := TList.Create; B.Assign(A);"
       " B.Assign(A, laCopy); Result := B.Count end",
       "2"},
      {"var A, B; begin A := TList.Create; B := TList.Create; B.Assign(A, 6) end", "!Invalid list operator 6"},
      {"var A, B; begin A := TObjectList.Create; B := TObjectList.Create; B.Add(TStringList.Create);"
       " A.Assign(B, laOr) end",
       "!A list that owns its objects takes them one by one"},
      {"begin TList.Error('Bad item %d', 7) end", "!Bad item 7"},
      {"var B; begin B := TBits.Create; B[0] := True; B.Bits[2] := True; Result := IntToStr(B.OpenBit) + "
       "IntToStr(B.Size) end",
       "13"},
      {"begin TThread.Create(False) end", "!Scripts cannot start threads: a script runs on the thread that called it"},
      {"var T, S, L; begin T := TThreadList.Create; S := TStringList.Create; T.Add(S); T.Add(S); L := T.LockList;"
       " Result := IntToStr(L.Count) + L[0].ClassName; T.UnlockList; T.Remove(S); Result := Result + "
       "IntToStr(T.LockList.Count);"
       " T.UnlockList end",
       "1TStringList0"},
  };
  for (const auto& C : Cases) EXPECT_EQ(Run(C.Script), C.Result) << C.Script;
}

// Assign combines two lists by its operator; with a third argument the list first copies the
// second and then combines with the third.
TEST_F(Classes, ListAssignCombinesByItsOperator) {
  // The shared start of the scripts: A holds 1 to 5 and B holds 3, 4 and 6, so 3 and 4 are common,
  // 1, 2 and 5 are only in A, and 6 is only in B. C starts empty.
  const char* Lists =
      "var A, B, C, I; begin A := TList.Create; B := TList.Create; C := TList.Create;"
      " for I := 1 to 5 do A.Add(I); B.Add(3); B.Add(4); B.Add(6); ";
  // The shared end writes out A's numbers in order, so the checks cover the order of a result as
  // well as its contents.
  const char* Items = " Result := ''; for I := 0 to A.Count - 1 do Result := Result + IntToStr(A[I]) end";
  // Kept numbers of A come first, and those taken from B follow: laOr adds just 6, and laXor gives
  // 1, 2, 5 and then 6. With three arguments A first becomes 1, 2 and then takes in 3, 4 and 6. A
  // nil source counts as empty, so laAnd leaves nothing. Copying a list to itself must not clear
  // it before it is read.
  const struct {
    const char* Call;
    const char* Items;
  } Cases[] = {
      {"A.Assign(B)", "346"},
      {"A.Assign(B, laAnd)", "34"},
      {"A.Assign(B, laOr)", "123456"},
      {"A.Assign(B, laXor)", "1256"},
      {"A.Assign(B, laSrcUnique)", "125"},
      {"A.Assign(B, laDestUnique)", "6"},
      {"C.Add(1); C.Add(2); A.Assign(C, laOr, B)", "12346"},
      {"A.Assign(nil, laAnd)", ""},
      {"A.Assign(A, laCopy)", "12345"},
  };
  // Items alone is the end of the script; C.Items is the row's expected text.
  for (const auto& C : Cases)
    EXPECT_EQ(Run(std::string(Lists) + C.Call + ";" + Items), C.Items) << C.Call;
}

// Covers routines that belong to no object: conversions between text and binary forms, names and
// numbers, and comparisons. A failed call comes back as an error message here too.
TEST_F(Classes, StreamingAndNameRoutines) {
  // The position goes back to 0 before TestStreamFormat, as the conversion has read to the end; 1
  // means binary. IdentToInt finds 'TWO' without regard to case, 3 has no name and gives "-", and
  // a single record works as a map. ExtractStrings drops the blank before b and the quotes around
  // "c,d". BinToHex gives 415A, and HexToBin stops at the first character that is no hex digit,
  // leaving AB. Bounds adds the width to the left edge: 1 + 3 = 4.
  const struct {
    const char* Script;
    const char* Result;
  } Cases[] = {
      {"var T, B, O; begin T := TStringStream.Create('object A: TComponent' + #10 + '  Tag = 5' + #10 + 'end' + #10);"
       " B := TMemoryStream.Create; ObjectTextToBinary(T, B); B.Position := 0; O := TStringStream.Create('');"
       " ObjectBinaryToText(B, O); B.Position := 0; Result := IntToStr(TestStreamFormat(B)) + O.DataString end",
       "1object A: TComponent\n  Tag = 5\nend\n"},
      {"var M, I, S; begin M := [TIdentMapEntry, TIdentMapEntry]; M[0].Value := 1; M[0].Name := 'one';"
       " M[1].Value := 2; M[1].Name := 'two'; I := 0;"
       " if IdentToInt('TWO', I, M) then Result := IntToStr(I); if not IntToIdent(3, S, M) then Result := Result + '-';"
       " if IntToIdent(1, S, M[0]) then Result := Result + S end",
       "2-one"},
      {"var L, N; begin L := TStringList.Create; N := ExtractStrings([',', ';'], [' '], 'a, b;\"c,d\"', L);"
       " Result := IntToStr(N) + L.CommaText end",
       "3a,b,\"c,d\""},
      {"begin Result := BinToHex('AZ') + HexToBin('4142zz') end", "415AAB"},
      {"begin CurrentGroup := 3; Result := IntToStr(CurrentGroup) + BoolToStr(CheckSynchronize, True) end", "3False"},
      {"begin Result := IsUniqueGlobalComponentName('NoSuchForm') end", "True"},
      {"begin Result := BoolToStr(PointsEqual(Point(1, 2), Point(1, 2)), True) +"
       " BoolToStr(PointsEqual(Point(1, 2), Point(2, 1)), True) + IntToStr(Bounds(1, 2, 3, 4).Right) end",
       "TrueFalse4"},
      {"begin Result := LineStart('ab' + #10 + 'cd', 4) end", "cd"},
      {"var A, B; begin A := TCollection.Create(TCollectionItem); B := TCollection.Create(TCollectionItem);"
       " A.Add; Result := BoolToStr(CollectionsEqual(A, B, nil, nil), True); B.Add;"
       " Result := Result + BoolToStr(CollectionsEqual(A, B, nil, nil), True) end",
       "FalseTrue"},
      {"begin WriteComponentResFile('x', nil) end", "!WriteComponentResFile: Instance needs an object, not nil"},
      {"begin Format('%d %s', [1]) end", "!No argument for format '%s'"},
      {"begin Abort end", "!Operation aborted"},
  };
  // Two collections differ when just one has an item, and compare equal once both hold a plain
  // one.
  for (const auto& C : Cases) EXPECT_EQ(Run(C.Script), C.Result) << C.Script;
}

// A component written to a resource file reads back into a new one; the fixups a root waits for
// are named and can be redirected to another root.
TEST_F(Classes, ComponentResourceFilesAndFixups) {
  // The path is put between single quotes in the script, so it must not contain one itself.
  const std::string File = ::testing::TempDir() + "/classes_component.res";
  // Both components are named Saved; they have no owner, so the equal names do not clash.
  EXPECT_EQ(Run("var C, D; begin C := TComponent.Create(nil); C.Name := 'Saved'; C.Tag := 42;"
                " WriteComponentResFile('" + File + "', C); D := ReadComponentResFile('" + File + "', nil);"
                " Result := D.Name + ' ' + IntToStr(D.Tag) end"),
            "Saved 42");
  // Runs even when the check above fails, because EXPECT_EQ lets the test go on, so no file is
  // left behind.
  std::remove(File.c_str());
  // No root is waiting for references here, so no names are listed, and the other two calls have
  // nothing to resolve or redirect.
  EXPECT_EQ(Run("var L; begin L := TStringList.Create; GetFixupReferenceNames(nil, L); GlobalFixupReferences;"
                " RedirectFixupReferences(nil, 'A', 'B'); Result := L.Count end"),
            "0");
}

// Interface methods appear on an object only when its class answers the interface. The same call
// therefore works on one class and is an undeclared identifier on another.
TEST_F(Classes, TheUnitsInterfacesReachTheObjectsThatAnswerThem) {
  // Makes TLogAdapter known to the scripts below, and Worker for the thread at the end.
  bind::RegisterUnit({"Classes_2007_test", cCallbackEntries});
  // QueryInterface gives 0 for an interface the component has and -2147467262, which is
  // E_NOINTERFACE, for one it lacks. The log shows "ref 1;" on assignment and "release;" when the
  // property is set to nil, and the two direct calls add the same pair again. An empty list grows
  // to capacity 4 and then 8. With StrictDelimiter the blanks around x stay, so the first item is
  // " x " and the text ends its lines with "|".
  const struct {
    const char* Script;
    const char* Result;
  } Cases[] = {
      {"var C; begin C := TComponent.Create(nil); Result := BoolToStr(C.GetComponent = C, True) end", "True"},
      {"var C, X; begin C := TComponent.Create(nil);"
       " Result := IntToStr(C.QueryInterface(StringToGUID('{E28B1858-EC86-4559-8FCD-6B4F824151ED}'), X)) + ' ' +"
       " IntToStr(C.QueryInterface(StringToGUID('{B8CD12A3-267A-11D4-83DA-00C04F60B2DD}'), X)) end",
       "0 -2147467262"},
      {"var A, B; begin A := TComponent.Create(nil); B := TComponent.Create(nil);"
       " Result := BoolToStr(A.IsImplementorOf(A), True) + BoolToStr(A.IsImplementorOf(B), True) +"
       " BoolToStr(A.ReferenceInterface(B, opInsert), True) + BoolToStr(A.ReferenceInterface(TList.Create, opInsert), "
       "True);"
       " B.Free end",
       "TrueFalseTrueFalse"},
      // A string list tells its adapter when it takes it and when it lets it go.
      {"var L, A; begin L := TStringList.Create; L.Add('x'); A := TLogAdapter.Create; L.StringsAdapter := A;"
       " Result := L.StringsAdapter.Log; L.StringsAdapter := nil; A.ReferenceStrings(L); A.ReleaseStrings;"
       " Result := Result + '/' + A.Log end",
       "ref 1;/ref 1;release;ref 1;release;"},
      {"var L; begin L := TStringList.Create; L.StringsAdapter := TStringList.Create end",
       "!TStringList does not implement IStringsAdapter"},
      {"var L; begin L := TStringList.Create; L.StringsAdapter := 3 end",
       "!A pointer parameter takes an object or nil, not a value of type Integer"},
      {"var A; begin A := TLogAdapter.Create; A.ReferenceStrings(nil) end",
       "!ReferenceStrings: S needs an object, not nil"},
      // Members of interfaces an object does not answer are not its own.
      {"var L; begin L := TStringList.Create; L.GetComponent end", "!Undeclared identifier: GetComponent"},
      {"var C; begin C := TComponent.Create(nil); C.Modified end", "!Undeclared identifier: Modified"},
      // Protected steps that descendants override.
      {"var L; begin L := TList.Create; L.Grow; Result := IntToStr(L.Capacity); L.Grow;"
       " Result := Result + IntToStr(L.Capacity) end",
       "48"},
      // Properties of the library's classes.
      {"var L; begin L := TStringList.Create; L.LineBreak := '|'; L.Text := 'a|b'; L.StrictDelimiter := True;"
       " L.DelimitedText := ' x ,y'; Result := IntToStr(L.Count) + L[0] + L.Text end",
       "2 x  x |y|"},
      {"var C; begin C := TCollection.Create(TCollectionItem); C.Capacity := 5; C.Add; Result := C.Capacity end", "5"},
      {"var C; begin C := TComponent.Create(nil); C.Name := 'Comp'; C.ComObject end",
       "!Comp has not been registered as a COM class"},
  };
  for (const auto& C : Cases) EXPECT_EQ(Run(C.Script), C.Result) << C.Script;
  // The application shows the exception in hand; without one it passes on.
  EXPECT_EQ(Run("var D; begin D := TDataModule.CreateNew(nil, 0); Result := D.HandleCreateException end"),
            Application ? "True" : "False");
  // A thread scripts reach is held back until as many resumes as suspends; once it runs, it
  // cannot be suspended.
  std::unique_ptr<TThread> Worker(NewThread<TIdleThread>());
  // Set before the script runs; Worker the variable owns the thread, and this pointer only lends
  // it to the script.
  gWorker = Worker.get();
  // The thread starts with one suspension. Suspend makes it two and Resume brings it back to one,
  // so it is still suspended. Setting Suspended to False releases it, and WaitFor returns once it
  // has finished.
  EXPECT_EQ(Run("begin Worker.Suspend; Worker.Resume; Result := BoolToStr(Worker.Suspended, True);"
                " Worker.Suspended := False; Worker.WaitFor end"),
            "True");
  // Depends on the script before it, which started the thread.
  EXPECT_EQ(Run("begin Worker.Suspend end"), "!A thread that has started cannot be suspended");
  // Cleared while the thread still exists; the unique_ptr destroys it when the test returns.
  gWorker = nullptr;
}

}  // namespace qw
