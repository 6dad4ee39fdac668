// Syntax schemes: the model, its deep copy and its ".syn" text form.
#include "components/editor/SyntaxScheme.h"

#include "base/Exceptions.h"
#include "base/StringList.h"
#include "base/Strings.h"
#include "components/editor/DataFileText.h"
#include "components/editor/ElementStyles.h"
#include "ui/Graphics.h"

namespace qw {

// Holds the scheme model's copying and its text form, both driven by tables of member pointers:
// copying a block, reading one and writing one all walk the same four tables. Loading parses into
// a scratch scheme line by line and hands it to Assign at the end, so a failure midway leaves the
// target as it was. Assign copies blocks and fonts item by item and ends in Changed, which raises
// the version and calls OnChange. Saving writes the entries that the loader knows, so a change to
// one side needs its match on the other.
QW_CLASS_IMPL(TLineToken, "EasySyntax")
QW_CLASS_IMPL(TBlockToken, "EasySyntax")
QW_CLASS_IMPL(TKeywordSet, "EasySyntax")
QW_CLASS_IMPL(TAttrItem, "EasySyntax")
QW_CLASS_IMPL(TSyntaxBlock, "EasySyntax")
QW_CLASS_IMPL(TSyntaxScheme, "EasySyntax")

using namespace ed;

namespace {

// The block's members as the file names them: one table each for flags, font numbers, and the
// two kinds of token list.
struct TFlagField {
  // The word that opens the entry's line in the file; the loader compares it exactly, case
  // included, so renaming it stops existing files from loading.
  const char* Name;
  bool TSyntaxBlock::*Member;
};
// A flag missing from this table is neither copied by operator= nor read nor written, so each new
// flag of the block needs a row here.
constexpr TFlagField cFlags[] = {
    {"CaseSensitive", &TSyntaxBlock::CaseSensitive},
    {"UseMetaSymbol", &TSyntaxBlock::UseMetaSymbol},
    {"UseMetaToWrapLines", &TSyntaxBlock::UseMetaToWrapLines},
    {"UseLineDirectives", &TSyntaxBlock::UseLineDirectives},
    {"UseSymbols", &TSyntaxBlock::UseSymbols},
    {"UseIdentifiers", &TSyntaxBlock::UseIdentifiers},
    {"UseComments", &TSyntaxBlock::UseComments},
    {"UseSingleLineComments", &TSyntaxBlock::UseSingleLineComments},
    {"UseMultiLineComments", &TSyntaxBlock::UseMultiLineComments},
    {"UseFullLineComments", &TSyntaxBlock::UseFullLineComments},
    {"UseStrings", &TSyntaxBlock::UseStrings},
    {"UseSingleLineStrings", &TSyntaxBlock::UseSingleLineStrings},
    {"UseMultiLineStrings", &TSyntaxBlock::UseMultiLineStrings},
    {"UseNumbers", &TSyntaxBlock::UseNumbers},
    {"UsePrefixedNumbers", &TSyntaxBlock::UsePrefixedNumbers},
    {"UseSuffixedNumbers", &TSyntaxBlock::UseSuffixedNumbers},
    {"UsePrefixedSuffixedNumbers", &TSyntaxBlock::UsePrefixedSuffixedNumbers},
    {"UseMultipleNumSuffixes", &TSyntaxBlock::UseMultipleNumSuffixes},
    {"UsePSNumComposition", &TSyntaxBlock::UsePSNumComposition},
    {"UsePrefixedIdentifiers", &TSyntaxBlock::UsePrefixedIdentifiers},
    {"UseSuffixedIdentifiers", &TSyntaxBlock::UseSuffixedIdentifiers},
    {"UsePrefixedSuffixedIdentifiers", &TSyntaxBlock::UsePrefixedSuffixedIdentifiers},
    {"UseKeywords", &TSyntaxBlock::UseKeywords},
};

struct TFontField {
  const char* Name;
  Integer TSyntaxBlock::*Member;
};
constexpr TFontField cFonts[] = {
    {"FIText", &TSyntaxBlock::FIText},
    {"FIIntNum", &TSyntaxBlock::FIIntNum},
    {"FIFloatNum", &TSyntaxBlock::FIFloatNum},
    {"FIHexNum", &TSyntaxBlock::FIHexNum},
    {"FIDirective", &TSyntaxBlock::FIDirective},
    {"FISymbol", &TSyntaxBlock::FISymbol},
    {"FIIdentifier", &TSyntaxBlock::FIIdentifier},
};

// Rows here take a delimiter and a font number in the file; the rows of TBlockList take two
// delimiters and a font number.
struct TLineList {
  const char* Name;
  TOwnedList<TLineToken> TSyntaxBlock::*Member;
};
constexpr TLineList cLineLists[] = {
    {"SingleLineComment", &TSyntaxBlock::SingleLineCommentDelimiters},
    {"FullLineComment", &TSyntaxBlock::FullLineCommentDelimiters},
    {"NumPrefix", &TSyntaxBlock::NumPrefixes},
    {"NumSuffix", &TSyntaxBlock::NumSuffixes},
    {"IdentPrefix", &TSyntaxBlock::IdentPrefixes},
    {"IdentSuffix", &TSyntaxBlock::IdentSuffixes},
};

struct TBlockList {
  const char* Name;
  TOwnedList<TBlockToken> TSyntaxBlock::*Member;
};
constexpr TBlockList cBlockLists[] = {
    {"MultiLineComment", &TSyntaxBlock::MultiLineCommentDelimiters},
    {"SingleLineString", &TSyntaxBlock::SingleLineStringDelimiters},
    {"MultiLineString", &TSyntaxBlock::MultiLineStringDelimiters},
    {"NumPrefixSuffix", &TSyntaxBlock::NumPrefixesSuffixes},
    {"IdentPrefixSuffix", &TSyntaxBlock::IdentPrefixesSuffixes},
};

// Makes a new T from each item, so the two lists share no objects. To is emptied first, so it must
// not be the same list as From; the callers rule that out with their self-assignment checks.
template <class T>
void CopyList(TOwnedList<T>& To, const TOwnedList<T>& From) {
  To.Clear();
  for (const auto& Item : From) To.Add(std::make_unique<T>(*Item));
}

// Keeps empty pieces: "bold,,italic" gives three, the middle one empty, and an empty S gives one
// empty piece. The loop runs one step past the last character so that the final piece is added
// too.
std::vector<AnsiString> SplitAt(std::string_view S, char Sep) {
  std::vector<AnsiString> R;
  size_t Start = 0;
  for (size_t I = 0; I <= S.size(); ++I)
    if (I == S.size() || S[I] == Sep) {
      R.emplace_back(S.substr(Start, I - Start));
      Start = I + 1;
    }
  return R;
}

// Joins the names of the set bits with commas, for example "bold,underline", which is the form the
// loader splits again for the style option.
AnsiString FontStyleText(Byte Style) {
  AnsiString S;
  for (auto [Bit, Name] : {std::pair{efsBold, "bold"}, {efsItalic, "italic"}, {efsUnderline, "underline"}})
    if (Style & Bit) S += (S.empty() ? "" : ",") + AnsiString(Name);
  return S;
}

}  // namespace

// ---- Model

std::vector<AnsiString> TKeywordSet::KeywordList() const {
  // The string list does the splitting, so its comma-text rules apply to the words; empty entries
  // are dropped.
  TStringList L;
  L.SetCommaText(Keywords);
  std::vector<AnsiString> R;
  for (Integer I = 0; I < L.Count(); ++I)
    if (!L.Strings(I).empty()) R.push_back(L.Strings(I));
  return R;
}

void TKeywordSet::SetKeywordList(const std::vector<AnsiString>& List) {
  TStringList L;
  for (const AnsiString& K : List) L.Add(K);
  Keywords = L.CommaText();
}

// The lists hold unique pointers and so have no copy of their own. The members start from their
// defaults here and operator= then fills them.
TSyntaxBlock::TSyntaxBlock(const TSyntaxBlock& Other) : TObject(Other) { *this = Other; }

// Members outside the tables (Name, MetaSymbol, LineDirectivePrefix, KeywordSets) are copied by
// hand; a new one of that kind needs its own line here. The self check matters because CopyList
// empties its target before reading the source.
TSyntaxBlock& TSyntaxBlock::operator=(const TSyntaxBlock& Other) {
  if (this == &Other) return *this;
  Name = Other.Name;
  for (const TFlagField& F : cFlags) this->*F.Member = Other.*F.Member;
  for (const TFontField& F : cFonts) this->*F.Member = Other.*F.Member;
  MetaSymbol = Other.MetaSymbol;
  LineDirectivePrefix = Other.LineDirectivePrefix;
  for (const TLineList& L : cLineLists) CopyList(this->*L.Member, Other.*L.Member);
  for (const TBlockList& L : cBlockLists) CopyList(this->*L.Member, Other.*L.Member);
  CopyList(KeywordSets, Other.KeywordSets);
  return *this;
}

TSyntaxScheme::TSyntaxScheme() { Clear(); }

TSyntaxScheme::~TSyntaxScheme() = default;

// OnChange stays connected and the version goes on counting. The "Main" block is added so that
// MainBlock has something to return.
void TSyntaxScheme::Clear() {
  Name.clear();
  SyntaxBlocks.Clear();
  SyntaxBlocks.AddNew()->Name = "Main";
  FontTable.Clear();
  Changed();
}

// A null Source fails the cast as well and goes to the inherited method. The target keeps its own
// OnChange and version. Its old blocks and fonts are freed, so pointers taken earlier from
// MainBlock or FindFont are dead afterwards.
void TSyntaxScheme::Assign(TPersistent* Source) {
  auto* S = dynamic_cast<TSyntaxScheme*>(Source);
  if (!S) {
    TPersistent::Assign(Source);
    return;
  }
  if (S == this) return;
  Name = S->Name;
  CopyList(SyntaxBlocks, S->SyntaxBlocks);
  CopyList(FontTable, S->FontTable);
  Changed();
}

// With duplicate numbers the entry that comes first in the table wins.
TAttrItem* TSyntaxScheme::FindFont(Integer FontID) const {
  for (const auto& F : FontTable)
    if (F->FontID == FontID) return F.get();
  return nullptr;
}

// The version is raised before the handler runs, so a handler that compares versions sees the new
// number.
void TSyntaxScheme::Changed() {
  ++FVersion;
  if (OnChange) OnChange(this);
}

// ---- Text form

void TSyntaxScheme::LoadFromText(std::string_view Text, std::string_view SourceName) {
  TSyntaxScheme New;
  // The constructor has already added a "Main" block, which would otherwise stand before the
  // blocks of the file and become the main one.
  New.SyntaxBlocks.Clear();
  TDataFileReader R(Text, SourceName);
  std::vector<TFileWord> W;
  TSyntaxBlock* Block = nullptr;
  // Count includes the key itself: Need(2) demands one value, and Need(3) reports "takes 2
  // values".
  auto Need = [&](size_t Count) {
    if (W.size() != Count)
      R.Fail(W[0].Text + " takes " + std::to_string(Count - 1) + " value" + (Count == 2 ? "" : "s"));
  };
  auto NeedBlock = [&] {
    if (!Block) R.Fail(W[0].Text + " belongs inside a block");
  };
  // The words of each keyword set, joined once at the end: a set may span many lines.
  std::vector<std::pair<TKeywordSet*, std::vector<AnsiString>>> Words;
  while (R.NextLine(W)) {
    const AnsiString& Key = W[0].Text;
    if (Key == "scheme") {
      Need(2);
      New.Name = W[1].Text;
    } else if (Key == "font") {
      if (W.size() < 3) R.Fail("font takes a number and a style name");
      auto* F = New.FontTable.AddNew(R.ToInteger(W[1]), W[2].Text);
      for (size_t I = 3; I < W.size(); ++I) {
        size_t Eq = W[I].Text.find('=');
        // A word that was quoted is refused even when it contains "=". The split is at the first
        // "=".
        if (Eq == AnsiString::npos || W[I].Quoted) R.Fail("font option \"" + W[I].Text + "\" is not name=value");
        AnsiString Opt = W[I].Text.substr(0, Eq), Val = W[I].Text.substr(Eq + 1);
        // A colour that cannot be converted raises EConvertError, which knows nothing of the file;
        // it is turned into a reader failure here.
        try {
          if (Opt == "color") F->Color = StringToColor(Val);
          else if (Opt == "background") F->BackgroundColor = StringToColor(Val);
          else if (Opt == "style") {
            // Names are added to the bits already set, so several style options on one line add
            // up. Empty pieces are skipped, which lets an empty style value pass.
            for (const AnsiString& S : SplitAt(Val, ',')) {
              if (S == "bold") F->FontStyle |= efsBold;
              else if (S == "italic") F->FontStyle |= efsItalic;
              else if (S == "underline") F->FontStyle |= efsUnderline;
              else if (!S.empty()) R.Fail("unknown font style \"" + S + "\"");
            }
          } else {
            R.Fail("unknown font option \"" + Opt + "\"");
          }
        } catch (const EConvertError&) {
          R.Fail("\"" + Val + "\" is not a colour");
        }
      }
    } else if (Key == "block") {
      Need(2);
      // Entries that follow go into this block until the next "block" line. A repeated name starts
      // another block and does not reopen the earlier one.
      Block = New.SyntaxBlocks.AddNew();
      Block->Name = W[1].Text;
    } else if (Key == "MetaSymbol") {
      NeedBlock();
      Need(2);
      // The size counts bytes, so a character that takes several bytes in UTF-8 is refused.
      if (W[1].Text.size() > 1) R.Fail("MetaSymbol is one character");
      // An empty word stands for no meta symbol, which SaveToText writes in the same way.
      Block->MetaSymbol = W[1].Text.empty() ? 0 : W[1].Text[0];
    } else if (Key == "LineDirectivePrefix") {
      NeedBlock();
      Need(2);
      Block->LineDirectivePrefix = W[1].Text;
    } else if (Key == "KeywordSet") {
      NeedBlock();
      Need(3);
      Block->KeywordSets.AddNew(W[1].Text, AnsiString(), R.ToInteger(W[2]));
    } else if (Key == "Keywords") {
      NeedBlock();
      if (Block->KeywordSets.Empty()) R.Fail("Keywords must follow a KeywordSet");
      TKeywordSet* Set = Block->KeywordSets[Block->KeywordSets.Count() - 1];
      // Several Keywords lines after one KeywordSet share one entry in Words: "a b" and then "c"
      // give three words for that set. The raw pointer holds because the lists keep their items in
      // place while the set's block grows.
      if (Words.empty() || Words.back().first != Set) Words.push_back({Set, {}});
      for (size_t I = 1; I < W.size(); ++I)
        if (!W[I].Text.empty()) Words.back().second.push_back(W[I].Text);
    } else {
      NeedBlock();
      // The names in the four tables are all different, so at most one row matches. A repeated
      // flag or font entry overwrites the earlier value, while a repeated delimiter entry adds
      // another item.
      bool Known = false;
      for (const TFlagField& F : cFlags)
        if (Key == F.Name) {
          Need(2);
          Block->*F.Member = R.ToBool(W[1]);
          Known = true;
        }
      for (const TFontField& F : cFonts)
        if (Key == F.Name) {
          Need(2);
          Block->*F.Member = R.ToInteger(W[1]);
          Known = true;
        }
      for (const TLineList& L : cLineLists)
        if (Key == L.Name) {
          Need(3);
          (Block->*L.Member).AddNew(W[1].Text, R.ToInteger(W[2]));
          Known = true;
        }
      for (const TBlockList& L : cBlockLists)
        if (Key == L.Name) {
          Need(4);
          (Block->*L.Member).AddNew(W[1].Text, W[2].Text, R.ToInteger(W[3]));
          Known = true;
        }
      if (!Known) R.Fail("unknown entry \"" + Key + "\"");
    }
  }
  // Sets without a Keywords line have no entry here and keep their empty text.
  for (const auto& [Set, List] : Words) Set->SetKeywordList(List);
  // A text without any block still yields a main block.
  if (New.SyntaxBlocks.Empty()) New.SyntaxBlocks.AddNew()->Name = "Main";
  // The first and only change to this scheme, made once the whole text has been accepted;
  // listeners get one notification.
  Assign(&New);
}

AnsiString TSyntaxScheme::SaveToText() const {
  AnsiString S = "# Syntax scheme\nscheme " + QuoteWord(Name, true) + "\n";
  for (const auto& F : FontTable) {
    S += "font " + std::to_string(F->FontID) + " " + QuoteWord(F->GlobalAttrID, F->GlobalAttrID.empty()) +
         " color=" + ColorToString(F->Color) + " background=" + ColorToString(F->BackgroundColor);
    if (F->FontStyle) S += " style=" + FontStyleText(F->FontStyle);
    S += "\n";
  }
  for (const auto& B : SyntaxBlocks) {
    S += "\nblock " + QuoteWord(B->Name, true) + "\n";
    // Flags are written even when they hold their default, so a saved file does not depend on the
    // defaults in the class.
    for (const TFlagField& F : cFlags) S += AnsiString(F.Name) + ((*B).*F.Member ? " yes\n" : " no\n");
    S += "MetaSymbol " + QuoteWord(B->MetaSymbol ? AnsiString(1, B->MetaSymbol) : AnsiString(), true) + "\n";
    S += "LineDirectivePrefix " + QuoteWord(B->LineDirectivePrefix, true) + "\n";
    for (const TFontField& F : cFonts) S += AnsiString(F.Name) + " " + std::to_string((*B).*F.Member) + "\n";
    for (const TLineList& L : cLineLists)
      for (const auto& T : (*B).*L.Member)
        S += AnsiString(L.Name) + " " + QuoteWord(T->LeftDelimiter, true) + " " + std::to_string(T->FontID) + "\n";
    for (const TBlockList& L : cBlockLists)
      for (const auto& T : (*B).*L.Member)
        S += AnsiString(L.Name) + " " + QuoteWord(T->LeftDelimiter, true) + " " + QuoteWord(T->RightDelimiter, true) +
             " " + std::to_string(T->FontID) + "\n";
    for (const auto& K : B->KeywordSets) {
      S += "KeywordSet " + QuoteWord(K->Name, true) + " " + std::to_string(K->FontID) + "\n";
      AnsiString Line;
      for (const AnsiString& Word : K->KeywordList()) {
        AnsiString Q = QuoteWord(Word);
        // The limit leaves out the leading "Keywords" and the space before the new word, so a line
        // of several words reaches at most 8 + 90 + 1 = 99 characters. A single longer word gets a
        // line to itself, as an empty Line is not flushed.
        if (!Line.empty() && Line.size() + Q.size() > 90) {
          S += "Keywords" + Line + "\n";
          Line.clear();
        }
        Line += " " + Q;
      }
      // A set without words writes just its KeywordSet line.
      if (!Line.empty()) S += "Keywords" + Line + "\n";
    }
  }
  return S;
}

void TSyntaxScheme::LoadFromFile(std::string_view FileName) { LoadFromText(ReadDataFile(FileName), FileName); }

// The text is built in full before the file is written.
void TSyntaxScheme::SaveToFile(std::string_view FileName) const { WriteDataFile(FileName, SaveToText()); }

}  // namespace qw
