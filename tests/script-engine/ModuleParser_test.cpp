/*
 * Checks how the module parser handles compiler directives: conditional sections, their nesting
 * limit and errors, decoded strings, and include files. Most cases turn a source into its list of
 * non-comment token texts, so a section that is wrongly kept or dropped shows up as an extra or
 * absent word. The include tests write small files into a folder of their own and read them
 * through TDCIncludeParser. They also check that snapshots restore the stack of open includes
 * along with the position.
 */
#include "script-engine/parser/ModuleParser.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "TokenTable.h"
#include "base/Exceptions.h"

namespace qw {
namespace {

namespace fs = std::filesystem;

/// The texts of the non-comment tokens, decoded.
std::vector<std::string> Words(TCustomDCParser& P) {
  // The guard ends the loop after 10000 tokens, so a parser that never reaches the end fails a
  // comparison instead of hanging the test. Exceptions pass through to the caller, which ErrorOf
  // relies on.
  std::vector<std::string> Out;
  for (int Guard = 0; Guard < 10000 && P.NextNonCommentToken() != ttEOF; ++Guard) Out.push_back(P.GetTokenText());
  return Out;
}

std::vector<std::string> WordsOf(const std::string& Source, std::initializer_list<const char*> Defines = {}) {
  TModuleParser P;
  for (const char* D : Defines) P.Define(D);
  // The parser reads from the caller's string without copying it, so Source has to stay alive
  // until Words returns.
  P.SetSource(Source.c_str());
  return Words(P);
}

std::string ErrorOf(const std::string& Source) {
  TModuleParser P;
  P.SetSource(Source.c_str());
  try {
    Words(P);
  } catch (const Exception& E) {
    return E.Message;
  }
  // Returned as ordinary text, so a comparison with an expected message fails and shows that
  // nothing was raised.
  return "no error";
}

using Strings = std::vector<std::string>;

TEST(ConditionalDirectives, Sections) {
  struct Case {
    const char* Name;
    std::string Source;
    Strings Want;
  };
  // In the first case NOPE is undefined, so the nested WIN32 section is skipped although WIN32 is
  // defined, and its ENDIF closes only that inner level. INNER is not defined either, as its
  // DEFINE stands in the skipped part; ELSE then brings d, the INNER section drops e, and f
  // remains. The star paren case opens two sections and closes one: a section still open at the
  // end of the text is no error.
  const Case Cases[] = {
      {"undefined section drops nested sections and its defines",
       "{$IFDEF NOPE} a {$IFDEF WIN32} b {$ENDIF} {$DEFINE INNER} c {$ELSE} d {$ENDIF}"
       " {$IFDEF INNER} e {$ENDIF} f",
       {"d", "f"}},
      {"fixed symbols", "{$IFDEF WIN32}a{$ENDIF}{$IFDEF mswindows}b{$ENDIF}{$IFNDEF VER180}c{$ENDIF}", {"a", "b"}},
      {"linux conditions",
       "{$IF DEFINED(LINUX) AND DEFINED(VER140)}a{$IFEND}{$IF NOT (DEFINED(LINUX) AND DEFINED(VER140))}b{$IFEND}",
       {"b"}},
      {"other IF expressions are symbol names",
       "{$IF Version > 3}a{$IFEND}{$IF ConditionalExpressions}b{$IFEND}",
       {"b"}},
      {"IFOPT is always taken", "{$IFOPT R+}a{$ELSE}b{$ENDIF}", {"a"}},
      {"ELSE at level 0 inverts", "{$IFDEF WIN32}a{$ELSE}b{$ENDIF}c", {"a", "c"}},
      {"ELSE inside a skipped section stays skipped", "{$IFDEF NOPE}{$IFDEF WIN32}a{$ELSE}b{$ENDIF}{$ENDIF}c", {"c"}},
      {"define and undefine", "{$DEFINE X}{$IFDEF x}a{$ENDIF}{$UNDEF X}{$IFDEF X}b{$ENDIF}", {"a"}},
      {"condition ends at a star paren", "(*$IFDEF X*){$IFDEF X *) }a{$ENDIF}", {"a"}},
      {"switches change nothing", "{$H+}{$I+}{$R-}a", {"a"}},
      {"directives in comments are text", "(* {$IFDEF NOPE} *) a // {$IFDEF NOPE}\nb", {"a", "b"}},
      {"a continued brace comment is text", "{ open\n{$IFDEF NOPE} a", {"a"}},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    // X is defined beforehand for every case, so a case that needs an undefined symbol has to use
    // another name or undefine X first.
    EXPECT_EQ(WordsOf(C.Source, {"X"}), C.Want) << C.Source;
  }
  EXPECT_EQ(WordsOf("{$IFNDEF RODADADO}a{$ENDIF}b", {"RODADADO"}), Strings{"b"});
}

TEST(ConditionalDirectives, NestingLimitIsThirtyTwoLevels) {
  auto Nested = [](int Levels) {
    std::string S;
    for (int I = 0; I < Levels; ++I) S += "{$IFDEF WIN32}";
    S += "x";
    for (int I = 0; I < Levels; ++I) S += "{$ENDIF}";
    return S;
  };
  EXPECT_EQ(WordsOf(Nested(32)), Strings{"x"});
  // One "{$IFDEF WIN32}" is 14 characters long, so 32 of them fill 448 and the refused one starts
  // at character 449.
  EXPECT_EQ(ErrorOf(Nested(33)), "Only 32 nested levels of compiler directives are allowed at Line:1, Char:449. ");
}

TEST(ConditionalDirectives, UnopenedSectionsAreInvalid) {
  EXPECT_EQ(ErrorOf("a {$ELSE}"), "Invalid compiler directive: \"$ELSE\" at Line:1, Char:3. ");
  EXPECT_EQ(ErrorOf("\n{$ENDIF}"), "Invalid compiler directive: \"$ENDIF\" at Line:2, Char:1. ");
  // The first IFEND closes the section although IFDEF opened it. The second finds nothing open and
  // starts at 14 + 8 + 1 = 23.
  EXPECT_EQ(ErrorOf("{$IFDEF WIN32}{$IFEND}{$IFEND}"), "Invalid compiler directive: \"$IFEND\" at Line:1, Char:23. ");
}

TEST(ConditionalDirectives, ReadingGoesOnAfterAFaultyDirective) {
  TModuleParser P;
  std::string Source = "a {$ENDIF} b";
  P.SetSource(Source.c_str());
  EXPECT_EQ(P.NextTokenString(), "a");
  EXPECT_THROW(P.NextToken(), Exception);
  // The failed directive must leave neither a snapshot nor an open section behind, with -1 meaning
  // that no section is open. Reading then resumes right after the directive.
  EXPECT_EQ(P.SnapshotCount(), 0);
  EXPECT_EQ(P.ConditionalLevel(), -1);
  EXPECT_EQ(P.NextTokenString(), "b");
}

TEST(ConditionalDirectives, DirectivesInsideDirectiveArgumentsAreNotProcessed) {
  std::string Deep;
  // Handling each inner opening by a nested call would go 200000 levels deep and could exhaust the
  // stack. The whole run counts as the argument of the first directive, up to the first closing
  // brace.
  for (int I = 0; I < 200000; ++I) Deep += "{$I ";
  EXPECT_EQ(WordsOf(Deep + "} x"), Strings{"x"});
  // The directive ends at the first closing brace, so the second one is left over as a token. Y
  // stays undefined, which drops a.
  EXPECT_EQ(WordsOf("{$DEFINE {$DEFINE Y}}{$IFDEF Y}a{$ENDIF}"), Strings{"}"});
}

TEST(ModuleParser, StringsAreDecoded) {
  struct Case {
    // Quoted parts and character codes that touch form one token, hence the check for the end
    // right after it. 321 is 256 + 65, and its low 8 bits give 65, the letter A.
    std::string Source, Want;
  } Cases[] = {
      {"'ab'#13#10#$41'c''d'", "ab\r\nAc'd"},
      {"''''", "'"},
      {"'#65'", "#65"},
      {"#321", "A"},  // the low 8 bits
      {"#$141'x'", "Ax"},
  };
  for (const Case& C : Cases) {
    TModuleParser P;
    P.SetSource(C.Source.c_str());
    ASSERT_EQ(P.NextToken(), ttString) << C.Source;
    EXPECT_EQ(P.GetTokenText(), C.Want) << C.Source;
    EXPECT_EQ(P.NextToken(), ttEOF) << C.Source;
  }
}

// A folder of script files for the include tests.
class IncludeFiles : public ::testing::Test {
protected:
  void SetUp() override {
    Dir = fs::path(QW_TEST_BINARY_DIR) /
          ("include-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // Clears what an interrupted earlier run may have left. The folder carries the test's name, so
    // the tests of this fixture do not share files.
    fs::remove_all(Dir);
    fs::create_directories(Dir);
  }
  void TearDown() override { fs::remove_all(Dir); }

  // Binary mode keeps the line breaks as given, so lines and columns are the same on every
  // platform.
  void Write(const std::string& Name, const std::string& Text) { std::ofstream(Dir / Name, std::ios::binary) << Text; }
  /// A parser reading the file Name of the folder.
  std::unique_ptr<TDCIncludeParser> Open(const std::string& Name) {
    std::ifstream In(Dir / Name, std::ios::binary);
    // Each text has its own heap object because the parser keeps a pointer into it; growing the
    // vector moves the owners, not the texts.
    Texts.push_back(
        std::make_unique<std::string>((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>()));
    auto P = std::make_unique<TDCIncludeParser>();
    // The full path is the only hint the parser gets here about the folder in which to look for
    // includes.
    P->FileName = (Dir / Name).string();
    P->SetSource(Texts.back()->c_str());
    return P;
  }

  fs::path Dir;
  std::vector<std::unique_ptr<std::string>> Texts;
};

TEST_F(IncludeFiles, IncludedTokensFollowTheDirectiveWithTheirOwnLines) {
  Write("Main.pas", "a\n{$I inc.inc} b\nc");
  Write("inc.inc", "x\n  y");
  auto P = Open("Main.pas");
  std::vector<test::Tok> Got;
  while (P->NextNonCommentToken() != ttEOF)
    Got.push_back({P->Token(), P->GetTokenText(), P->GetTokenColumn(), P->CurrentLine()});
  test::ExpectTokens(Got,
                     {{ttIdentifier, "a", 0, 0},
                      {ttIdentifier, "x", 0, 0},
                      {ttIdentifier, "y", 2, 1},
                      {ttIdentifier, "b", 13, 1},
                      {ttIdentifier, "c", 0, 2}},
                     "Main.pas");
  EXPECT_EQ(P->IncludeDepth(), 0);
  EXPECT_EQ(P->SnapshotCount(), 0);
}

TEST_F(IncludeFiles, LookupRules) {
  // The star stands for the including file's base name, so "*.inc" finds Main.inc. A name without
  // extension gets ".pas", and words after a quoted name are ignored. An absent $R file raises
  // nothing, unlike an absent source include.
  Write("Main.pas", "{$I *.inc} {$INCLUDE part} {$I 'quoted.inc' ignored} {$R missing.res} {$R *.res} z");
  Write("Main.inc", "star");
  Write("part.pas", "pas");
  Write("quoted.inc", "quoted");
  auto P = Open("Main.pas");
  EXPECT_EQ(Words(*P), (Strings{"star", "pas", "quoted", "z"}));
}

TEST_F(IncludeFiles, MissingSourceIncludeNamesTheFileAndPosition) {
  Write("Main.pas", "a\n  {$I missing.inc}");
  auto P = Open("Main.pas");
  try {
    Words(*P);
    FAIL() << "no error";
  } catch (const Exception& E) {
    EXPECT_EQ(E.Message, "File missing.inc not found at Line:2, Char:3. ");
  }
  Write("Other.pas", "{$I part}");  // no extension and no part.pas
  EXPECT_THROW(Words(*Open("Other.pas")), Exception);
}

TEST_F(IncludeFiles, FilesIncludingThemselvesAreRejected) {
  Write("Main.pas", "{$I Main.pas}");
  Write("A.pas", "{$I b.inc}");
  Write("b.inc", "{$I c.inc}");
  Write("c.inc", "x {$I b.inc}");
  // The second chain is indirect: A.pas opens b.inc, which opens c.inc, which asks for b.inc while
  // that is still open. The position is that of the directive in c.inc, the innermost file.
  for (auto [File, Message] : {std::pair{"Main.pas", "File Main.pas includes itself at Line:1, Char:1. "},
                               std::pair{"A.pas", "File b.inc includes itself at Line:1, Char:3. "}}) {
    auto P = Open(File);
    try {
      Words(*P);
      ADD_FAILURE() << File << ": no error";
    } catch (const Exception& E) {
      EXPECT_EQ(E.Message, Message);
    }
  }
}

TEST_F(IncludeFiles, SnapshotBeforeTheDirectiveDropsTheInclude) {
  Write("Main.pas", "a {$I inc.inc} b");
  Write("inc.inc", "x y");
  auto P = Open("Main.pas");
  EXPECT_EQ(P->NextTokenString(), "a");
  P->SaveState();
  EXPECT_EQ(P->NextNonCommentTokenString(), "x");
  EXPECT_EQ(P->IncludeDepth(), 1);
  // The snapshot was taken before the include was opened, so restoring closes it. The directive is
  // then read afresh, and x and y appear again.
  P->RestoreState();
  EXPECT_EQ(P->IncludeDepth(), 0);
  EXPECT_EQ(P->GetTokenText(), "a");
  EXPECT_EQ(Words(*P), (Strings{"x", "y", "b"}));
}

TEST_F(IncludeFiles, SnapshotsInsideIncludesSurviveTheirEnd) {
  Write("Main.pas", "m1 {$I b.inc} m2\nm3");
  Write("b.inc", "b1 {$I c.inc} b2");
  Write("c.inc", "c1\nc2");
  auto P = Open("Main.pas");
  Strings Before;
  while (P->NextNonCommentTokenString() != "c1") Before.push_back(P->GetTokenText());
  EXPECT_EQ(Before, (Strings{"m1", "b1"}));
  // Taken two includes deep. Both have ended by the time of the restore, so the snapshot must be
  // able to bring back their texts and positions, not just a position in Main.pas.
  P->SaveState();
  Strings First = Words(*P);
  EXPECT_EQ(First, (Strings{"c2", "b2", "m2", "m3"}));
  EXPECT_EQ(P->IncludeDepth(), 0);
  P->RestoreState();
  EXPECT_EQ(P->IncludeDepth(), 2);
  EXPECT_EQ(P->GetTokenText(), "c1");
  EXPECT_EQ(P->CurrentLine(), 0);
  EXPECT_EQ(Words(*P), First);
  EXPECT_EQ(P->CurrentLine(), 1);
  EXPECT_EQ(P->SnapshotCount(), 0);
}

TEST_F(IncludeFiles, SectionsOpenedInAnIncludeStayOpen) {
  Write("Main.pas", "{$I open.inc} a {$ENDIF} b");
  Write("open.inc", "{$IFDEF NOPE} x");
  auto P = Open("Main.pas");
  // The section opened in open.inc goes on skipping in Main.pas until the ENDIF there, which drops
  // a as well as x.
  EXPECT_EQ(Words(*P), Strings{"b"});
}

}  // namespace
}  // namespace qw
