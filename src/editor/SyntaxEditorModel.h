// The syntax-scheme editor apart from its dialog: a working copy of a scheme whose first block it
// edits (options, comment, string and number tokens, keyword sets and their keywords), the rules
// that enable the dialog's controls, and NormalizeSyntaxScheme, which ties every font a scheme
// uses to one of the editor's element styles and drops the fonts it does not use.
#pragma once

#include <memory>
#include <vector>

#include "base/Strings.h"

namespace qw {

class TKeywordSet;
class TLineToken;
class TStringList;
class TSyntaxBlock;
class TSyntaxScheme;

/// The pages of delimiter tokens.
enum class TTokenPage { Comments, Strings, Numbers };
inline constexpr TTokenPage cTokenPages[] = {TTokenPage::Comments, TTokenPage::Strings, TTokenPage::Numbers};

/// A row of a token page: the delimiters as shown ("{ and }"), the kind's text and the token.
struct TTokenRow {
  AnsiString Name;
  AnsiString Type;
  TLineToken* Token = nullptr;
};

/// Which of the editor's controls are enabled, from the block's switches and lists.
struct TSyntaxEditorEnabling {
  bool MetaSymbol = false;  // the wrap switch and the symbol's edit
  bool DirectivePrefix = false;
  bool Grid[3] = {};  // per token page; its Edit and Remove follow it
  bool TokenAdd[3] = {};
  bool NumberOptions = false;  // multiple suffixes, prefix and suffix composition
  bool KeywordSets = false;    // the set list and its Add
  bool KeywordSetChange = false;
  bool Keywords = false;  // the keyword list, its Add and Load
  bool KeywordChange = false;
};

class TSyntaxEditorModel {
public:
  /// An empty working scheme; no font numbers for new tokens yet.
  TSyntaxEditorModel();
  ~TSyntaxEditorModel();
  TSyntaxEditorModel(const TSyntaxEditorModel&) = delete;
  TSyntaxEditorModel& operator=(const TSyntaxEditorModel&) = delete;

  TSyntaxScheme* Scheme() const { return FScheme.get(); }
  /// The working scheme's first block, the one every control edits.
  TSyntaxBlock* Block() const;

  /// Copies Scheme in (nothing for nil) and prepares it for editing: plain text gets no font,
  /// symbols, directives, identifiers and each token page get a font of their own, the number
  /// kinds share one, and the token lists are switched on (NormalizeSyntaxScheme switches off
  /// those that stay empty).
  void LoadScheme(const TSyntaxScheme* Source);
  /// Adds a font-table entry with the smallest free number and answers the number.
  Integer AddFreeFont();

  /// The fonts new tokens of each page get.
  Integer CommentFontID = -1;
  Integer StringFontID = -1;
  Integer NumberFontID = -1;

  /// The rows of a page in list order (prefix-and-suffix numbers only while composition is off).
  std::vector<TTokenRow> Rows(TTokenPage Page) const;
  /// The kind a row's kind text stands for; 0 for a text that names none.
  static Integer KindOfText(TTokenPage Page, std::string_view Text);
  /// Whether a page's switch is on (UseComments, UseStrings, UseNumbers).
  bool PageEnabled(TTokenPage Page) const;
  /// Appends a token of Kind to its list with the page's font; line tokens keep only Left.
  TLineToken* AddToken(TTokenPage Page, Integer Kind, const AnsiString& Left, const AnsiString& Right);
  /// Frees Token and adds one as AddToken does: an edited token goes to the end of its kind's list.
  TLineToken* ReplaceToken(TTokenPage Page, TLineToken* Token, Integer Kind, const AnsiString& Left,
                           const AnsiString& Right);
  void RemoveToken(TTokenPage Page, TLineToken* Token);

  /// The selected keyword set (nullptr: none) and its keywords, sorted, letter case ignored.
  TKeywordSet* CurrentKeywordSet() const { return FCurrentSet; }
  Integer KeywordSetIndex() const;
  /// Selects a set by index (outside the list: none) and lists its keywords.
  void SelectKeywordSet(Integer Index);
  /// Read only: the keywords change through the operations below.
  TStringList* Keywords() const { return FKeywords.get(); }
  /// A new set named as typed, with a font of its own, selected; answers its index.
  Integer AddKeywordSet(const AnsiString& Name);
  void RenameKeywordSet(Integer Index, const AnsiString& Name);
  /// Frees a set and selects the one at its place, or the last; answers the selected index.
  Integer RemoveKeywordSet(Integer Index);
  /// Adds a keyword (trimmed) to the current set; answers its index, or -1 when it is empty or
  /// listed already (in any letter case).
  Integer AddKeyword(const AnsiString& Text);
  /// Replaces the keyword at Index by Text (trimmed) under the same rules; -1 changes nothing.
  Integer EditKeyword(Integer Index, const AnsiString& Text);
  /// Answers the index to select after: the same, or the last.
  Integer RemoveKeyword(Integer Index);
  /// The current set's keywords become the words of a text file (lines, split further at blanks
  /// and commas; sorted, each once); a missing file gives none.
  void LoadKeywords(const AnsiString& FileName);
  /// Writes the keywords one per line; raises when the file cannot be written.
  void SaveKeywords(const AnsiString& FileName) const;

  TSyntaxEditorEnabling Enabling() const;

private:
  void KeywordsChanged();

  std::unique_ptr<TSyntaxScheme> FScheme;
  TKeywordSet* FCurrentSet = nullptr;
  std::unique_ptr<TStringList> FKeywords;
};

/// Puts an edited scheme in order: switches that have nothing to switch go off, fonts of
/// switched-off features are dropped, every used font gets the element style of what it colours,
/// and font-table entries that nothing uses (or that repeat a number) are freed.
void NormalizeSyntaxScheme(TSyntaxScheme* Scheme);

}  // namespace qw
