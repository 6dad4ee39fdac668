// Stream positions, file names, nested arrays, integer overflow, an object assigned to itself,
// field sizes, real constants and keys sent to a memo never shown, as `quillwork run` meets them
// in a script. Before, these ended the program with a signal, wrote another file than the one
// named, gave two answers to one sum, lost the data or saved a file that could not be loaded back;
// an ownership chain of components a hundred thousand deep took half a minute to build and
// overflowed the stack when freed.
#include <gtest/gtest.h>

#include "HostRun.h"
#include "support/TestSupport.h"

namespace qw {
namespace {

// Runs a table of short scripts, each pushing one part of the script library to an extreme, and
// compares what comes back with a fixed answer. A row holds a label, the statements to run and the
// exact text they print. The single test below wraps the statements into a whole program, runs it
// in a folder of its own and checks first the exit code, then the output. Rows share no state, so
// a new one can go anywhere in the table as long as it uses the variable names the wrapper
// declares.
struct TLimitCase {
  // Goes only into the failure messages, as the one sign of which row failed, since every row runs
  // under the same test name.
  const char* What;
  // Has to end with a line break or a semicolon, because the closing "end." is joined straight to
  // it. Errors a script expects are caught and printed inside it, so that it still ends normally.
  const char* Body;     // the statements of the script's main block
  // Compared byte for byte, including the line break that each WriteLn adds, so the wording of an
  // exception message is part of the answer too.
  const char* Printed;  // all it prints; it ends normally
};

// Some answers need working out. The stream of 300000 bytes saved into itself at its end grows to
// 600000, and reading 3 bytes at 300000 gives the first bytes again and leaves the position at
// 300003; copying it whole into itself makes 1200000. In the grid, column 1 holds x, y and is put
// into row 1, so cell (0, 1) changes from z to x and the line reads xyx. In the memo, the second
// line starts at 4 after 'ab' and the two line-end characters, so the down key moves the caret
// from 1 to 4 + 1 = 5.
constexpr TLimitCase cCases[] = {
    {"a memory stream's write whose end passes the largest position",
     "M := TMemoryStream.Create;\n"
     "M.Position := 9223372036854775807;\n"
     "WriteLn(M.Write('xy', 2), ' ', M.Size);\n"
     "try M.WriteBuffer('xy', 2) except WriteLn(ExceptionMessage) end;\n",
     "0 0\nStream write error\n"},
    {"memory and string streams written into and loaded from themselves, and a negative size",
     "M := TMemoryStream.Create;\n"
     "M.Write('abc', 3);\n"
     "M.Size := 300000;\n"
     "M.Position := M.Size;\n"
     "M.SaveToStream(M);\n"
     "X := '';\n"
     "M.Position := 300000; M.Read(X, 3);\n"
     "WriteLn(M.Size, ' ', M.Position, ' ', X);\n"
     "M.CopyFrom(M, 0);\n"
     "M.LoadFromStream(M);\n"
     "M.Position := 900000; M.Read(X, 3);\n"
     "WriteLn(M.Size, ' ', X);\n"
     "try M.SetSize(-1) except WriteLn(ExceptionMessage) end;\n"
     "try M.Size := -1 except WriteLn(ExceptionMessage) end;\n"
     "WriteLn(M.Size);\n"
     "T := TStringStream.Create('abc');\n"
     "T.CopyFrom(T, 0);\n"
     "try T.Size := -1 except WriteLn(ExceptionMessage) end;\n"
     "WriteLn(T.DataString);\n"
     "M.Free; T.Free;\n",
     "600000 300003 abc\n1200000 abc\nStream size out of range\nStream size out of range\n1200000\n"
     "Stream size out of range\nabcabc\n"},
    {"a synchronizer freed while it is read, and a new one",
     "S := TMultiReadExclusiveWriteSynchronizer.Create;\n"
     "S.BeginRead;\n"
     "S.Free;\n"
     "S := TMultiReadExclusiveWriteSynchronizer.Create;\n"
     "WriteLn(S.BeginWrite);\n"
     "S.EndWrite;\n"
     "S.Free;\n",
     "True\n"},
    {"a file stream at a position the file cannot have",
     "F := TFileStream.Create('data.bin', fmCreate);\n"
     "F.Write('abc', 3);\n"
     "try F.Position := -1; F.Write('xy', 2) except WriteLn(ExceptionMessage) end;\n"
     "try F.Position := 9223372036854775807; F.Write('xy', 2) except end;\n"
     "WriteLn(F.Size);\n"
     "F.Free;\n",
     "Stream position out of range: Invalid argument\n3\n"},
    {"file names that hold a NUL character",
     "L := TStringList.Create;\n"
     "L.Add('x');\n"
     "try L.SaveToFile('a'#0'b') except WriteLn(ExceptionMessage) end;\n"
     "try F := TFileStream.Create('ab'#0'cd', fmCreate) except WriteLn(ExceptionMessage) end;\n"
     "try AssignFile(T, 'c'#0'd'); Rewrite(T) except WriteLn(ExceptionMessage) end;\n"
     "try TIniFile.Create('e'#0'f').WriteString('S', 'K', 'V') except WriteLn(ExceptionMessage) end;\n"
     "D := TClientDataSet.Create(nil);\n"
     "D.FieldDefs.Add('I', ftInteger);\n"
     "D.CreateDataSet;\n"
     "try D.SaveToFile('g'#0'h.xml') except WriteLn(ExceptionMessage) end;\n"
     "WriteLn(FileExists('a'), FileExists('ab'), FileExists('c'), FileExists('e'), FileExists('g'));\n",
     "Cannot create file \"a#0b\". The file name holds a NUL character (#0)\n"
     "Cannot create file \"ab#0cd\". The file name holds a NUL character (#0)\n"
     "Invalid filename\n"
     "Unable to write to e#0f: The file name holds a NUL character (#0)\n"
     "Could not save \"g#0h.xml\": The file name holds a NUL character (#0).\n"
     "FalseFalseFalseFalseFalse\n"},
    {"arrays nested a million deep, freed at the end",
     "X := 1;\n"
     "for I := 1 to 1000000 do X := VarArrayOf([X]);\n"
     "WriteLn(VarArrayHighBound(X, 1));\n",
     "0\n"},
    {"the lowest Integer divided by -1",
     "I := -2147483647 - 1;\n"
     "WriteLn(I div -1, ' ', -2147483648 div -1, ' ', I mod -1);\n",
     "2147483648 2147483648 0\n"},
    {"lists, collections and items assigned to themselves",
     "L := TStringList.Create;\n"
     "L.Add('a'); L.Add('b'); L.Add('c'); L.Add('d');\n"
     "L.Assign(L);\n"
     "D := TStatusBar.Create(nil);\n"
     "D.Panels.Add; D.Panels.Add;\n"
     "D.Panels.Assign(D.Panels);\n"
     "M := TListView.Create(nil);\n"
     "M.Items.Add; M.Items.Add; M.Items.Add;\n"
     "M.Items.Assign(M.Items);\n"
     "M.Items := M.Items;\n"
     "WriteLn(L.Count, ' ', D.Panels.Count, ' ', M.Items.Count);\n"
     // A grid's lines are made anew at each read: one given itself, or a line crossing it.
     "G := TStringGrid.Create(nil);\n"
     "G.Cells[1, 0] := 'x'; G.Cells[1, 1] := 'y'; G.Cells[0, 1] := 'z';\n"
     "G.Cols[1] := G.Cols[1];\n"
     "G.Cols[1].Assign(G.Cols[1]);\n"
     "G.Rows[1] := G.Cols[1];\n"
     "WriteLn(G.Cells[1, 0], G.Cells[1, 1], G.Cells[0, 1], G.Cells[1, 2]);\n",
     "4 2 3\nxyx\n"},
    {"field sizes no data packet carries",
     "D := TClientDataSet.Create(nil);\n"
     "D.FieldDefs.Add('S', ftString, -1);\n"
     "try D.CreateDataSet except WriteLn(ExceptionMessage) end;\n"
     "D.FieldDefs.Clear;\n"
     "D.FieldDefs.Add('Y', ftBytes, 2147483647);\n"
     "try D.CreateDataSet except WriteLn(ExceptionMessage) end;\n"
     "D.FieldDefs.Clear;\n"
     "D.FieldDefs.Add('F', ftFMTBcd, -5);\n"
     "try D.CreateDataSet except WriteLn(ExceptionMessage) end;\n"
     "D.FieldDefs.Clear;\n"
     "X := D.FieldDefs.AddFieldDef;\n"
     "X.Name := 'B'; X.DataType := ftBCD; X.Precision := 2147483647;\n"
     "try D.CreateDataSet except WriteLn(ExceptionMessage) end;\n"
     "WriteLn(D.Active);\n",
     "Field 'S' cannot be stored in a data packet: its size -1 is not within 0 to 1048576\n"
     "Field 'Y' cannot be stored in a data packet: its size 2147483647 is not within 0 to 1048576\n"
     "Field 'F' cannot be stored in a data packet: its size -5 is not within 0 to 64\n"
     "Field 'B' cannot be stored in a data packet: its precision 2147483647 is not within 0 to 64\n"
     "False\n"},
    {"components owned a hundred thousand deep, built, refused as their own owner and freed",
     "D := TComponent.Create(nil);\n"
     "C := D;\n"
     "for I := 1 to 100000 do C := TComponent.Create(C);\n"
     "try C.InsertComponent(D) except WriteLn(ExceptionMessage) end;\n"
     "try C.InsertComponent(C) except WriteLn(ExceptionMessage) end;\n"
     "WriteLn(C.Owner.Owner.ComponentCount, ' ', D.ComponentCount);\n"
     "D.Free;\n"
     "WriteLn('freed');\n",
     "A component cannot own itself\nA component cannot own itself\n1 1\nfreed\n"},
    {"a whole real constant on either side of an operator",
     "I := 3;\n"
     "WriteLn(VarType(2.0 * I), ' ', VarType(I * 2.0), ' ', VarType(1.0 + I), ' ', VarType(I + 1.0));\n"
     "X := 2.0;\n"
     "WriteLn(VarType(X));\n",
     "5 5 5 5\n3\n"},
    {"the caret keys sent to a memo on a form never shown",
     "F := TForm.CreateNew(nil, 0);\n"
     "M := TMemo.Create(nil);\n"
     "M.Parent := F;\n"
     "for I := 33 to 40 do M.Perform(WM_KEYDOWN, I, 0);\n"
     "WriteLn(M.SelStart);\n"
     "M.Text := 'ab' + #13#10 + 'cde';\n"
     "M.SelStart := 1;\n"
     "M.Perform(WM_KEYDOWN, 40, 0);\n"
     "WriteLn(M.SelStart);\n"
     "M.Free;\n"
     "F.Free;\n",
     "0\n5\n"},
};

// One test covers the whole table. The checks in the loop are EXPECT, not ASSERT, so a failing row
// is reported and the rows after it still run.
TEST(ScriptLimits, ScriptsAtTheEdgesOfStreamsNamesNumbersAndDefinitionsEndWithTheirAnswer) {
  for (const TLimitCase& C : cCases) {
    // Made inside the loop, so each script gets its own folder and no row depends on files another
    // has written.
    test::TTempFolder Folder;
    int ExitCode = 0;
    // The variables are declared without types because rows use the same name for different
    // things: M is a stream in one, a list view or a memo in another. A row that needs a further
    // name must have it added here.
    const std::string Out = test::RunHostScript(
        Folder, "limits.pas", std::string("var M, F, L, X, I, D, T, G, S, C;\nbegin\n") + C.Body + "end.\n", ExitCode);
    // Checked apart from the text because a script can print everything right and still fail
    // afterwards, as when the million nested arrays are released at its end. The output is added
    // to the message to show how far the script got.
    EXPECT_EQ(ExitCode, 0) << C.What << "\n" << Out;
    EXPECT_EQ(Out, C.Printed) << C.What;
  }
}

}  // namespace
}  // namespace qw
