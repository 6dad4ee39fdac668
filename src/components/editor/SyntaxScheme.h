// Syntax schemes: the rules that colour a language's text (comments, strings, numbers, keyword
// sets, symbols, identifiers, line directives) and the font table that ties each rule to one of
// the editor's element styles. Schemes are read from and written to ".syn" files (the format is in
// docs/syntax-files.md) and copied deeply with Assign.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "base/Events.h"
#include "base/Persistent.h"
#include "platform/Geometry.h"

namespace qw {

/// A list that owns its items; an item keeps its address while it is in the list.
template <class T>
class TOwnedList {
public:
  Integer Count() const { return Integer(FItems.size()); }
  bool Empty() const { return FItems.empty(); }
  T* operator[](Integer Index) const { return FItems[size_t(Index)].get(); }
  T* First() const { return FItems.empty() ? nullptr : FItems.front().get(); }
  T* Add(std::unique_ptr<T> Item) { return FItems.emplace_back(std::move(Item)).get(); }
  template <class... A>
  T* AddNew(A&&... Args) {
    return Add(std::make_unique<T>(std::forward<A>(Args)...));
  }
  Integer IndexOf(const T* Item) const {
    for (size_t I = 0; I < FItems.size(); ++I)
      if (FItems[I].get() == Item) return Integer(I);
    return -1;
  }
  void Delete(Integer Index) { FItems.erase(FItems.begin() + Index); }
  /// Frees Item when the list holds it.
  void Remove(const T* Item) {
    Integer I = IndexOf(Item);
    if (I >= 0) Delete(I);
  }
  void Clear() { FItems.clear(); }
  auto begin() const { return FItems.begin(); }
  auto end() const { return FItems.end(); }

private:
  std::vector<std::unique_ptr<T>> FItems;
};

/// A rule with one delimiter: a single-line or full-line comment, a number or identifier prefix or
/// suffix.
class TLineToken : public TObject {
  QW_CLASS(TLineToken, TObject)
public:
  TLineToken() = default;
  TLineToken(AnsiString Left, Integer AFontID) : LeftDelimiter(std::move(Left)), FontID(AFontID) {}
  virtual std::unique_ptr<TLineToken> Clone() const { return std::make_unique<TLineToken>(*this); }

  AnsiString LeftDelimiter;
  Integer FontID = -1;
};

/// A rule between two delimiters: a block comment, a string, a number or identifier with both a
/// prefix and a suffix.
class TBlockToken : public TLineToken {
  QW_CLASS(TBlockToken, TLineToken)
public:
  TBlockToken() = default;
  TBlockToken(AnsiString Left, AnsiString Right, Integer AFontID)
      : TLineToken(std::move(Left), AFontID), RightDelimiter(std::move(Right)) {}
  std::unique_ptr<TLineToken> Clone() const override { return std::make_unique<TBlockToken>(*this); }

  AnsiString RightDelimiter;
};

/// Keywords that share a font. Keywords holds all of them as one comma-separated text.
class TKeywordSet : public TObject {
  QW_CLASS(TKeywordSet, TObject)
public:
  TKeywordSet() = default;
  TKeywordSet(AnsiString AName, AnsiString AKeywords, Integer AFontID)
      : Name(std::move(AName)), Keywords(std::move(AKeywords)), FontID(AFontID) {}

  /// The keywords one by one.
  std::vector<AnsiString> KeywordList() const;
  void SetKeywordList(const std::vector<AnsiString>& List);

  AnsiString Name;
  AnsiString Keywords;
  Integer FontID = -1;
};

/// One entry of a scheme's font table: a font number that rules refer to, the element style it
/// stands for ("tcomment") and how it is drawn.
class TAttrItem : public TObject {
  QW_CLASS(TAttrItem, TObject)
public:
  TAttrItem() = default;
  TAttrItem(Integer AFontID, AnsiString AGlobalAttrID) : FontID(AFontID), GlobalAttrID(std::move(AGlobalAttrID)) {}

  Integer FontID = -1;
  AnsiString GlobalAttrID;
  TColor Color = clBlack;
  TColor BackgroundColor = clDefault;  // clDefault: the editor's background
  Byte FontStyle = 0;                  // efsBold | efsItalic | efsUnderline
};

/// The rules of one part of a language.
class TSyntaxBlock : public TObject {
  QW_CLASS(TSyntaxBlock, TObject)
public:
  TSyntaxBlock() = default;
  TSyntaxBlock(const TSyntaxBlock& Other);
  TSyntaxBlock& operator=(const TSyntaxBlock& Other);

  AnsiString Name;
  bool CaseSensitive = false;
  bool UseMetaSymbol = false;
  bool UseMetaToWrapLines = false;
  bool UseLineDirectives = false;
  bool UseSymbols = true;
  bool UseIdentifiers = true;
  bool UseComments = false;
  bool UseSingleLineComments = false;
  bool UseMultiLineComments = false;
  bool UseFullLineComments = false;
  bool UseStrings = false;
  bool UseSingleLineStrings = false;
  bool UseMultiLineStrings = false;
  bool UseNumbers = true;
  bool UsePrefixedNumbers = false;
  bool UseSuffixedNumbers = false;
  bool UsePrefixedSuffixedNumbers = false;
  bool UseMultipleNumSuffixes = false;
  bool UsePSNumComposition = false;
  bool UsePrefixedIdentifiers = false;
  bool UseSuffixedIdentifiers = false;
  bool UsePrefixedSuffixedIdentifiers = false;
  bool UseKeywords = false;
  char MetaSymbol = 0;  // #0: none
  AnsiString LineDirectivePrefix;
  Integer FIText = -1;
  Integer FIIntNum = -1;
  Integer FIFloatNum = -1;
  Integer FIHexNum = -1;
  Integer FIDirective = -1;
  Integer FISymbol = -1;
  Integer FIIdentifier = -1;
  TOwnedList<TLineToken> SingleLineCommentDelimiters;
  TOwnedList<TBlockToken> MultiLineCommentDelimiters;
  TOwnedList<TLineToken> FullLineCommentDelimiters;
  TOwnedList<TBlockToken> SingleLineStringDelimiters;
  TOwnedList<TBlockToken> MultiLineStringDelimiters;
  TOwnedList<TLineToken> NumPrefixes;
  TOwnedList<TLineToken> NumSuffixes;
  TOwnedList<TBlockToken> NumPrefixesSuffixes;
  TOwnedList<TLineToken> IdentPrefixes;
  TOwnedList<TLineToken> IdentSuffixes;
  TOwnedList<TBlockToken> IdentPrefixesSuffixes;
  TOwnedList<TKeywordSet> KeywordSets;
};

/// A language's scheme: its blocks (the first one colours the text; the others are kept as read)
/// and its font table.
class TSyntaxScheme : public TPersistent {
  QW_CLASS(TSyntaxScheme, TPersistent)
public:
  /// A scheme with one empty block named "Main" and no fonts.
  TSyntaxScheme();
  ~TSyntaxScheme() override;

  /// Deep copy of another scheme; anything else goes to the inherited Assign.
  void Assign(TPersistent* Source) override;
  /// Empties the scheme: no name, one empty block, no fonts.
  void Clear();

  /// Reads a scheme file; raises EFOpenError when it cannot be read and EParserError
  /// ("<file>:<line>: <reason>") for text that is not a scheme. The scheme is unchanged then.
  void LoadFromFile(std::string_view FileName);
  void SaveToFile(std::string_view FileName) const;
  /// The same on text; SourceName names the text in messages.
  void LoadFromText(std::string_view Text, std::string_view SourceName = "scheme");
  AnsiString SaveToText() const;

  /// The first block (the one that colours the text).
  TSyntaxBlock* MainBlock() const { return SyntaxBlocks.First(); }
  /// The font-table entry with that number, or nullptr.
  TAttrItem* FindFont(Integer FontID) const;
  /// Tells the users of the scheme that its rules or fonts changed.
  void Changed();
  /// Grows with every change, so that compiled forms of the scheme notice.
  Integer Version() const { return FVersion; }

  AnsiString Name;
  TOwnedList<TSyntaxBlock> SyntaxBlocks;
  TOwnedList<TAttrItem> FontTable;
  TNotifyEvent OnChange;

private:
  Integer FVersion = 0;
};

}  // namespace qw
