// Text routines on 8-bit texts that the whole module shares: the case-blind comparison
// StringsEqual, padding and justification, quoting, slash and character edges, token reading, the
// text-rewriting control string, an older wildcard test, reading a text file into a list, and
// the designator increment. Trimming removes blanks and control characters.
#pragma once

#include "base/Types.h"

namespace qw {

class TStrings;

// ---- Comparison -------------------------------------------------------------------------------

/// Equal when the ASCII letters are folded; every other byte compares by value.
bool StringsEqual(std::string_view A, std::string_view B);
bool SameString(std::string_view A, std::string_view B, bool CaseSensitive);
/// Identical, or equal case-blind after trimming both.
bool TokenEqual(std::string_view A, std::string_view B);
/// The case-sensitive natural order (-1, 0 or 1).
Integer SortedListBoxCompareCaseSensitive(std::string_view A, std::string_view B);

// ---- Edges, padding and quoting ---------------------------------------------------------------

AnsiString AddTrailingChar(std::string_view S, AnsiChar Ch);
AnsiString RemoveTrailingChar(std::string_view S, AnsiChar Ch);
/// Ch in front of a non-empty S that does not start with it.
AnsiString AddLeadingChar(std::string_view S, AnsiChar Ch);
/// S followed by the path delimiter unless it ends with "/" or "\" (an empty S gives "/").
AnsiString AddAnySlash(std::string_view S);
/// S without a leading "/" or "\".
AnsiString RemoveStartSlash(std::string_view S);
AnsiString CharStr(AnsiChar Ch, Integer N);
AnsiString PadRightCh(std::string_view S, AnsiChar Ch, Integer N);
AnsiString PadLeftCh(std::string_view S, AnsiChar Ch, Integer N);
AnsiString PadRight(std::string_view S, Integer N);
AnsiString LeftJust(std::string_view S, Integer N);
AnsiString PadLeft(std::string_view S, Integer N);
AnsiString RightJust(std::string_view S, Integer N);
/// S centred in N characters of Ch (the odd one goes to the right).
AnsiString CenterCh(std::string_view S, AnsiChar Ch, Integer N);
AnsiString Center(std::string_view S, Integer N);
AnsiString TrimLead(std::string_view S);
AnsiString TrimTrail(std::string_view S);
/// The first N characters, trimmed.
AnsiString CropStringToLength(std::string_view S, Integer N);
AnsiString IndentString(Integer N);
/// S in double quotes unless it already is (an empty S gives two quotes).
AnsiString Quote(std::string_view S);
AnsiString UnQuote(std::string_view S);
AnsiString QuoteWith(std::string_view S, AnsiChar Ch);
AnsiString UnQuoteWith(std::string_view S, AnsiChar Ch);
AnsiString ConvertPCharToString(const AnsiChar* P);
/// A new copy of P without leading and trailing blanks (free it with `delete[]`); P, which must
/// come from `new[]`, is freed. Nil gives nil.
AnsiChar* TrimPChar(AnsiChar* P);

// ---- Tokens -----------------------------------------------------------------------------------
// Separators are NUL, TAB, LF, CR, blank, "(", ")", "," and "'"; a single-quoted token may hold
// separators.

/// Takes the next token off the front of Text.
void ReadToken(AnsiString& Text, AnsiString& Token);
/// ReadToken with the token cut to 255 characters.
void ReadTokenFromString(AnsiString& Text, AnsiString& Token);
/// ReadToken on the text at P, advancing P; after an opening quote the next character is taken
/// even when it is a quote.
void ReadTokenFromPChar(const AnsiChar*& P, AnsiString& Token);

// ---- Other routines ---------------------------------------------------------------------------

/// Applies "{search=substitute}" groups of Control to Text ("!" in a group ignores case); without
/// groups, replaces every Replacement in Text by Control; without either answers Control.
AnsiString ModifyStringByControlString(std::string_view Text, std::string_view Control, std::string_view Replacement,
                                       bool IgnoreCase);
WideString ModifyStringByControlStringW(std::u16string_view Text, std::u16string_view Control,
                                        std::u16string_view Replacement, bool IgnoreCase);
/// The older wildcard test: "*" and "?" without backtracking, letters without case.
bool CheckAgainstWildCard_Old(std::string_view Mask, std::string_view Text);
/// Moves the letter before the trailing digits, "." and "-" of Text on by Step's letter ("A" is
/// one): R1 gives S1, Z3 gives ZA3.
void IncrementStringAsText(AnsiString& Text, std::string_view Step);
/// Adds the lines of the file (through the host's file system when it binds the file) to List,
/// each whole. Failures are left in IOResult and add nothing.
void ReadTextFromFile(std::string_view FileName, TStrings* List);

}  // namespace qw
