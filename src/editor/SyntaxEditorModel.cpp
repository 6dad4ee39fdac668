// The syntax-scheme editor's logic: the working scheme, its token pages and keyword sets, and the
// normalisation of an edited scheme.
#include "editor/SyntaxEditorModel.h"

#include <algorithm>
#include <set>

#include "base/Files.h"
#include "base/StringList.h"
#include "components/editor/SyntaxScheme.h"
#include "editor/Syntax.h"
#include "runtime/Text.h"

namespace qw {

namespace {

// Every token list the editor knows, in the order the pages show them and normalisation walks
// them: its page, its kind (the dialogs' radio index) and kind text, the list (a line or a block
// list), the switch that says whether it is used and the element style of its font.
struct TTokenList {
  TTokenPage Page;
  Integer Kind;
  const char* Text;
  // Exactly one of Line and Block is set in each entry. The helpers test Line and otherwise go
  // through Block unchecked, so an entry with neither would fail.
  TOwnedList<TLineToken> TSyntaxBlock::*Line;
  TOwnedList<TBlockToken> TSyntaxBlock::*Block;
  // LoadScheme turns this on for every list, and NormalizeSyntaxScheme turns it off again where
  // the list has stayed empty.
  bool TSyntaxBlock::*Used;
  const char* Style;
};

// Adding a list means adding an entry here, with a kind not yet used on its page. Texts may repeat
// between pages, as "Multi line" does, because lookups match the page too.
constexpr TTokenList cTokenLists[] = {
    {TTokenPage::Comments, 0, "Single line", &TSyntaxBlock::SingleLineCommentDelimiters, nullptr,
     &TSyntaxBlock::UseSingleLineComments, "tcomment"},
    {TTokenPage::Comments, 1, "Multi line", nullptr, &TSyntaxBlock::MultiLineCommentDelimiters,
     &TSyntaxBlock::UseMultiLineComments, "tcomment"},
    {TTokenPage::Comments, 2, "Full line", &TSyntaxBlock::FullLineCommentDelimiters, nullptr,
     &TSyntaxBlock::UseFullLineComments, "tcomment"},
    {TTokenPage::Strings, 0, "Single line", nullptr, &TSyntaxBlock::SingleLineStringDelimiters,
     &TSyntaxBlock::UseSingleLineStrings, "tstring"},
    {TTokenPage::Strings, 1, "Multi line", nullptr, &TSyntaxBlock::MultiLineStringDelimiters,
     &TSyntaxBlock::UseMultiLineStrings, "tstring"},
    {TTokenPage::Numbers, 0, "Prefix", &TSyntaxBlock::NumPrefixes, nullptr, &TSyntaxBlock::UsePrefixedNumbers,
     "tinteger"},
    {TTokenPage::Numbers, 1, "Suffix", &TSyntaxBlock::NumSuffixes, nullptr, &TSyntaxBlock::UseSuffixedNumbers,
     "tinteger"},
    {TTokenPage::Numbers, 2, "Prefix and Suffix", nullptr, &TSyntaxBlock::NumPrefixesSuffixes,
     &TSyntaxBlock::UsePrefixedSuffixedNumbers, "tinteger"},
};

// The list of a page's kind; an unknown kind stands for the page's first.
const TTokenList& ListOf(TTokenPage Page, Integer Kind) {
  // First is set by the end only if the page has an entry, so each page needs at least one in the
  // table.
  const TTokenList* First = nullptr;
  for (const TTokenList& L : cTokenLists) {
    if (L.Page != Page) continue;
    if (L.Kind == Kind) return L;
    if (!First) First = &L;
  }
  return *First;
}

// Calls F on every token of a list.
template <class F>
void ForEachToken(TSyntaxBlock* B, const TTokenList& L, F&& Each) {
  if (L.Line)
    for (const auto& T : B->*L.Line) Each(T.get());
  else
    for (const auto& T : B->*L.Block) Each(static_cast<TLineToken*>(T.get()));
}

Integer CountOf(TSyntaxBlock* B, const TTokenList& L) { return L.Line ? (B->*L.Line).Count() : (B->*L.Block).Count(); }

// Whether a row of the list is shown: prefix-and-suffix numbers hide under composition.
bool Shown(TSyntaxBlock* B, const TTokenList& L) {
  // Hidden pairs stay in their list, so switching composition off brings them back.
  return !(L.Page == TTokenPage::Numbers && L.Kind == 2 && B->UsePSNumComposition);
}

bool TSyntaxBlock::*PageSwitch(TTokenPage Page) {
  switch (Page) {
    case TTokenPage::Comments: return &TSyntaxBlock::UseComments;
    case TTokenPage::Strings: return &TSyntaxBlock::UseStrings;
    case TTokenPage::Numbers: return &TSyntaxBlock::UseNumbers;
  }
  return &TSyntaxBlock::UseComments;
}

// Goes through the kinds in the order given and takes the font of the first token in the first
// list that isn't empty. With no single-line comments and a first multi-line one in font 5, the
// answer is 5; with no tokens it is -1.
Integer FirstFontOf(TSyntaxBlock* B, std::initializer_list<Integer> Kinds, TTokenPage Page) {
  for (Integer Kind : Kinds) {
    const TTokenList& L = ListOf(Page, Kind);
    if (CountOf(B, L) == 0) continue;
    return L.Line ? (B->*L.Line)[0]->FontID : (B->*L.Block)[0]->FontID;
  }
  return -1;
}

// An unset font is -1 and so falls outside; such ids neither block a number in AddFreeFont nor
// survive in the font table.
constexpr bool InFontRange(Integer ID) { return ID >= 0 && ID <= 255; }

}  // namespace

TSyntaxEditorModel::TSyntaxEditorModel() : FScheme(CreateBlankSyntaxScheme()), FKeywords(new TStringList) {
  // AddKeyword and EditKeyword rely on the sorting for the index they return. Repeated words in a
  // loaded set are accepted, while those two methods refuse new repeats themselves.
  FKeywords->SetSorted(true);
  FKeywords->SetDuplicates(dupAccept);
}

TSyntaxEditorModel::~TSyntaxEditorModel() = default;

TSyntaxBlock* TSyntaxEditorModel::Block() const { return FScheme->MainBlock(); }

// Takes the lowest id not in use: with 0, 1 and 3 taken it adds and returns 2. The entry goes into
// the table at once, so the next call gets another id.
Integer TSyntaxEditorModel::AddFreeFont() {
  std::set<Integer> Taken;
  for (const auto& F : FScheme->FontTable)
    if (InFontRange(F->FontID)) Taken.insert(F->FontID);
  Integer ID = 0;
  while (Taken.contains(ID)) ++ID;
  FScheme->FontTable.AddNew(ID, "");
  return ID;
}

// Prepares the copy for editing by giving a font to everything the user might switch on or add.
// NormalizeSyntaxScheme later removes the fonts that remain unused.
void TSyntaxEditorModel::LoadScheme(const TSyntaxScheme* Source) {
  if (!Source) return;
  // The cast is needed because Assign takes a pointer to a non-const scheme.
  FScheme->Assign(const_cast<TSyntaxScheme*>(Source));
  // The other methods use Block() without a check, so a scheme without blocks gets an empty one.
  if (!Block()) FScheme->SyntaxBlocks.AddNew();
  TSyntaxBlock* B = Block();
  B->FIText = -1;
  // Done even for features that are off, so that one switched on in the dialog already has its
  // font.
  for (Integer* Font : {&B->FISymbol, &B->FIDirective, &B->FIIdentifier})
    if (*Font == -1) *Font = AddFreeFont();

  auto OrNew = [this](Integer ID) { return ID == -1 ? AddFreeFont() : ID; };
  // The font for comments added from now on; tokens already there keep their own. A page without
  // tokens, or whose first font is unset, gets a new one.
  CommentFontID = OrNew(FirstFontOf(B, {0, 1, 2}, TTokenPage::Comments));
  StringFontID = OrNew(FirstFontOf(B, {0, 1}, TTokenPage::Strings));
  NumberFontID = -1;
  // The first id above 0 is used for all three number fonts: with -1, 7 and 9 they all become 7.
  // Failing that, the affix tokens are consulted, and then a new font is made.
  for (Integer ID : {B->FIIntNum, B->FIFloatNum, B->FIHexNum})
    if (ID > 0) {
      NumberFontID = ID;
      break;
    }
  if (NumberFontID == -1) NumberFontID = OrNew(FirstFontOf(B, {0, 1, 2}, TTokenPage::Numbers));
  B->FIIntNum = B->FIFloatNum = B->FIHexNum = NumberFontID;

  for (const TTokenList& L : cTokenLists) B->*L.Used = true;
  for (const auto& Set : B->KeywordSets)
    if (Set->FontID == -1) Set->FontID = AddFreeFont();
  // Has to come after Assign, since FCurrentSet still refers to a set from before the copy.
  SelectKeywordSet(0);
}

// --- Token pages -------------------------------------------------------------------------------

std::vector<TTokenRow> TSyntaxEditorModel::Rows(TTokenPage Page) const {
  std::vector<TTokenRow> Rows;
  TSyntaxBlock* B = Block();
  for (const TTokenList& L : cTokenLists) {
    if (L.Page != Page || !Shown(B, L)) continue;
    ForEachToken(B, L, [&](TLineToken* T) {
      // A block token shows both delimiters, so "(*" with "*)" reads "(* and *)". The row's
      // pointer is valid only until the token is removed.
      AnsiString Name = T->LeftDelimiter;
      if (L.Block) Name += " and " + static_cast<TBlockToken*>(T)->RightDelimiter;
      Rows.push_back({Name, L.Text, T});
    });
  }
  return Rows;
}

Integer TSyntaxEditorModel::KindOfText(TTokenPage Page, std::string_view Text) {
  for (const TTokenList& L : cTokenLists)
    if (L.Page == Page && StringsEqual(L.Text, Text)) return L.Kind;
  return 0;
}

bool TSyntaxEditorModel::PageEnabled(TTokenPage Page) const { return Block()->*PageSwitch(Page); }

TLineToken* TSyntaxEditorModel::AddToken(TTokenPage Page, Integer Kind, const AnsiString& Left,
                                         const AnsiString& Right) {
  Integer Font = Page == TTokenPage::Comments  ? CommentFontID
                 : Page == TTokenPage::Strings ? StringFontID
                                               : NumberFontID;
  // The kind selects the list and with it the token's class. Right is dropped for kinds kept in a
  // line list.
  const TTokenList& L = ListOf(Page, Kind);
  if (L.Line) return (Block()->*L.Line).AddNew(Left, Font);
  return (Block()->*L.Block).AddNew(Left, Right, Font);
}

void TSyntaxEditorModel::RemoveToken(TTokenPage Page, TLineToken* Token) {
  TSyntaxBlock* B = Block();
  for (const TTokenList& L : cTokenLists) {
    if (L.Page != Page) continue;
    Integer Index = 0, Found = -1;
    // Finds the position first and deletes after the walk, because deleting inside the loop would
    // disturb the iteration. A token that isn't on this page is left alone.
    ForEachToken(B, L, [&](TLineToken* T) {
      if (T == Token) Found = Index;
      ++Index;
    });
    if (Found < 0) continue;
    if (L.Line) (B->*L.Line).Delete(Found);
    else (B->*L.Block).Delete(Found);
    return;
  }
}

TLineToken* TSyntaxEditorModel::ReplaceToken(TTokenPage Page, TLineToken* Token, Integer Kind, const AnsiString& Left,
                                             const AnsiString& Right) {
  // Removing and adding, instead of changing in place, lets a token move to a list of another
  // class. Left and Right must not refer to the old token's own strings, and its font gives way to
  // the page's.
  RemoveToken(Page, Token);
  return AddToken(Page, Kind, Left, Right);
}

// --- Keyword sets and keywords -----------------------------------------------------------------

Integer TSyntaxEditorModel::KeywordSetIndex() const { return Block()->KeywordSets.IndexOf(FCurrentSet); }

void TSyntaxEditorModel::SelectKeywordSet(Integer Index) {
  const auto& Sets = Block()->KeywordSets;
  // An index outside the list means no current set. The keywords are copied to a sorted list, but
  // the set's own text isn't rewritten until a keyword changes.
  FCurrentSet = Index >= 0 && Index < Sets.Count() ? Sets[Index] : nullptr;
  FKeywords->Clear();
  if (FCurrentSet)
    for (const AnsiString& K : FCurrentSet->KeywordList()) FKeywords->Add(K);
}

Integer TSyntaxEditorModel::AddKeywordSet(const AnsiString& Name) {
  Integer Font = AddFreeFont();
  Block()->KeywordSets.AddNew(Name, "", Font);
  Integer Index = Block()->KeywordSets.Count() - 1;
  SelectKeywordSet(Index);
  return Index;
}

void TSyntaxEditorModel::RenameKeywordSet(Integer Index, const AnsiString& Name) {
  if (Index >= 0 && Index < Block()->KeywordSets.Count()) Block()->KeywordSets[Index]->Name = Name;
}

Integer TSyntaxEditorModel::RemoveKeywordSet(Integer Index) {
  auto& Sets = Block()->KeywordSets;
  if (Index < 0 || Index >= Sets.Count()) return KeywordSetIndex();
  Sets.Delete(Index);
  // Selects the set that took the deleted one's place, or the new last one. When none is left the
  // index becomes -1, which clears FCurrentSet so that it doesn't point to the deleted set.
  Index = std::min(Index, Sets.Count() - 1);
  SelectKeywordSet(Index);
  return KeywordSetIndex();
}

void TSyntaxEditorModel::KeywordsChanged() {
  // Must follow every edit of FKeywords, which is a mere working list: the scheme handed back on
  // OK holds just what is stored here.
  if (FCurrentSet) FCurrentSet->Keywords = FKeywords->CommaText();
}

Integer TSyntaxEditorModel::AddKeyword(const AnsiString& Text) {
  AnsiString Word = Trim(Text);
  if (!FCurrentSet || Word.empty() || FKeywords->IndexOf(Word) >= 0) return -1;
  // The index is the sorted position: "do" added to "begin" and "end" gets 1.
  Integer Index = FKeywords->Add(Word);
  KeywordsChanged();
  return Index;
}

Integer TSyntaxEditorModel::EditKeyword(Integer Index, const AnsiString& Text) {
  AnsiString Word = Trim(Text);
  // An unchanged word finds itself in the list and is refused too, which leaves everything as it
  // was.
  if (!FCurrentSet || Index < 0 || Index >= FKeywords->Count() || Word.empty() || FKeywords->IndexOf(Word) >= 0)
    return -1;
  // Deleted and added again because the new spelling may sort elsewhere: changing "begin" to
  // "while" before "end" moves it from 0 to 1.
  FKeywords->Delete(Index);
  Index = FKeywords->Add(Word);
  KeywordsChanged();
  return Index;
}

Integer TSyntaxEditorModel::RemoveKeyword(Integer Index) {
  if (!FCurrentSet || Index < 0 || Index >= FKeywords->Count()) return -1;
  FKeywords->Delete(Index);
  KeywordsChanged();
  // The index to select next: the word that moved up, the new last one, or -1 when the list is
  // empty.
  return std::min(Index, FKeywords->Count() - 1);
}

void TSyntaxEditorModel::LoadKeywords(const AnsiString& FileName) {
  if (!FCurrentSet) return;
  TStringList Lines;
  if (FileExists(FileName)) Lines.LoadFromFile(FileName);
  TStringList Words;
  // A sorted list that ignores duplicates merges repeated words, which FKeywords itself would
  // accept.
  Words.SetSorted(true);
  Words.SetDuplicates(dupIgnore);
  Words.SetCommaText(Lines.Text());
  FKeywords->Clear();
  for (Integer I = 0; I < Words.Count(); ++I)
    if (!Words.Strings(I).empty()) FKeywords->Add(Words.Strings(I));
  KeywordsChanged();
}

void TSyntaxEditorModel::SaveKeywords(const AnsiString& FileName) const { FKeywords->SaveToFile(FileName); }

TSyntaxEditorEnabling TSyntaxEditorModel::Enabling() const {
  TSyntaxBlock* B = Block();
  TSyntaxEditorEnabling E;
  E.MetaSymbol = B->UseMetaSymbol;
  E.DirectivePrefix = B->UseLineDirectives;
  for (TTokenPage Page : cTokenPages) {
    auto I = size_t(Page);
    E.TokenAdd[I] = PageEnabled(Page);
    // Asks for the shown rows instead of the list counts, so a numbers page holding just pairs
    // hidden by composition counts as empty.
    E.Grid[I] = E.TokenAdd[I] && !Rows(Page).empty();
  }
  E.NumberOptions = B->UseNumbers;
  E.KeywordSets = B->UseKeywords;
  // The keyword rules build on each other: highlighting on, then at least one set, then at least
  // one keyword for editing, removing and saving.
  E.KeywordSetChange = E.KeywordSets && !B->KeywordSets.Empty();
  E.Keywords = E.KeywordSetChange;
  E.KeywordChange = E.Keywords && FKeywords->Count() > 0;
  return E;
}

// --- Normalisation -----------------------------------------------------------------------------

void NormalizeSyntaxScheme(TSyntaxScheme* Scheme) {
  TSyntaxBlock* B = Scheme->MainBlock();
  if (!B) return;
  B->UseMetaSymbol = B->UseMetaSymbol && B->MetaSymbol != 0;
  B->UseLineDirectives = B->UseLineDirectives && !B->LineDirectivePrefix.empty();
  for (const TTokenList& L : cTokenLists) {
    // Under composition the prefix-and-suffix switch may stay on with an empty list; every other
    // switch needs a token.
    bool Keep = CountOf(B, L) > 0 || (L.Page == TTokenPage::Numbers && L.Kind == 2 && B->UsePSNumComposition);
    B->*L.Used = B->*L.Used && Keep;
  }
  B->UsePrefixedIdentifiers = B->UsePrefixedIdentifiers && !B->IdentPrefixes.Empty();
  B->UseSuffixedIdentifiers = B->UseSuffixedIdentifiers && !B->IdentSuffixes.Empty();
  B->UsePrefixedSuffixedIdentifiers = B->UsePrefixedSuffixedIdentifiers && !B->IdentPrefixesSuffixes.Empty();
  B->UseKeywords = B->UseKeywords && !B->KeywordSets.Empty();
  // Has to follow the loop, as it reads the switches lowered there: without any comment tokens all
  // three are off, and so comments go off too. UseNumbers isn't lowered, so numbers can be
  // highlighted without affixes.
  B->UseComments = B->UseComments && (B->UseSingleLineComments || B->UseMultiLineComments || B->UseFullLineComments);
  B->UseStrings = B->UseStrings && (B->UseSingleLineStrings || B->UseMultiLineStrings);

  // Features that ended up off give up their font here, before the fonts in use are gathered, so
  // their table entries can go.
  if (!B->UseIdentifiers) B->FIIdentifier = -1;
  if (!B->UseSymbols) B->FISymbol = -1;
  if (!B->UseLineDirectives) B->FIDirective = -1;
  if (!B->UseNumbers) B->FIIntNum = B->FIFloatNum = B->FIHexNum = -1;

  std::set<Integer> Used;
  auto Style = [&](Integer ID, const char* Name) {
    if (TAttrItem* F = Scheme->FindFont(ID)) F->GlobalAttrID = Name;
  };
  // Order matters where fonts are shared, since the last style wins. After LoadScheme the three
  // number fonts are one, and it ends as "tinteger" because the hex entry follows the float one.
  const std::pair<Integer, const char*> Fonts[] = {{B->FIText, "twhitespace"},     {B->FIIntNum, "tinteger"},
                                                   {B->FIFloatNum, "tfloat"},      {B->FIHexNum, "tinteger"},
                                                   {B->FIDirective, "tdirective"}, {B->FISymbol, "twhitespace"},
                                                   {B->FIIdentifier, "tident"}};
  for (auto [ID, Name] : Fonts)
    if (InFontRange(ID)) {
      Used.insert(ID);
      Style(ID, Name);
    }
  for (const TTokenList& L : cTokenLists)
    ForEachToken(B, L, [&](TLineToken* T) {
      // Applies to tokens whose switch was off on entry; lists switched off above for being empty
      // have nothing to visit.
      if (!(B->*L.Used)) {
        T->FontID = -1;
        return;
      }
      Used.insert(T->FontID);
      Style(T->FontID, L.Style);
    });
  for (const auto& Set : B->KeywordSets) {
    if (!B->UseKeywords) {
      Set->FontID = -1;
      continue;
    }
    Used.insert(Set->FontID);
    Style(Set->FontID, "tresword");
  }

  std::set<Integer> Met;
  auto& Table = Scheme->FontTable;
  for (Integer I = 0; I < Table.Count();) {
    Integer ID = Table[I]->FontID;
    if (InFontRange(ID) && Used.contains(ID) && Met.insert(ID).second) ++I;
    else Table.Delete(I);
  }
  Scheme->Changed();
}

}  // namespace qw
