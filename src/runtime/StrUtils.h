// Small string routines that the module, the editor, code insight and the script engine share:
// path delimiters, token cutting, the natural order (digit runs compared by value), string-list
// helpers, the one-line storage of multi-line text, and two string lists for fast case-blind
// work. `PosEx` is the one of base/Strings.h.
#pragma once

#include <array>
#include <functional>
#include <memory>

#include "base/StringList.h"

namespace qw {

/// The path with the path delimiter appended unless it is empty or already ends with one.
AnsiString AddTrailingBackslash(std::string_view Path);
/// The path without one trailing path delimiter.
AnsiString StripTrailingBackslash(std::string_view Path);
/// The text of S before the first Delimiter, leaving the text behind it in S; all of S (and S
/// emptied) when there is no Delimiter or it is empty.
AnsiString FetchToken(AnsiString& S, std::string_view Delimiter);
WideString ExtractToken(WideString& S, std::u16string_view Delimiter);
/// S up to its first zero character: a text handed over by the host or read from storage ends
/// there.
std::string_view TextBeforeZero(std::string_view S);
/// Removes a leading single or double quote, and the last character when it is the same quote.
AnsiString StripQuotes(std::string_view S);
/// True when Text is longer than Prefix, starts with the upper-cased Prefix and the rest is an
/// integer (the runtime's conversion).
bool TryGetIntAfterPrefix(std::string_view Text, std::string_view Prefix, Integer& N);
bool CharInSet(AnsiChar C, const TSysCharSet& Set);
AnsiString ReplaceChar(AnsiChar OldChar, AnsiChar NewChar, std::string_view S);
/// 8-bit text is UTF-8 here.
AnsiString WideToAnsiString(std::u16string_view S);

/// Natural order: digit runs compare by value, blanks do not count, letters compare without case
/// unless CaseSensitive; ties fall back on the plain comparison. Answers -1, 0 or 1.
Integer CompareTextNatural(std::string_view S1, std::string_view S2, bool CaseSensitive);
/// The same, under the name sorted lists use.
Integer CompareStringsNatural(std::string_view S1, std::string_view S2, bool CaseSensitive);

/// Appends the pieces of Text between Separators (and between line breaks) to Target; a
/// separator at the very end adds no empty line.
void SplitToStrings(std::string_view Text, AnsiChar Separator, TStrings* Target);
/// Deletes the lines that are empty after trimming.
void DeleteEmptyLines(TStrings* List);
/// Upper-cases every line (the letters AnsiUpperCase knows).
void UpperCaseStrings(TStrings* List);
/// Runs Proc on List inside BeginUpdate/EndUpdate; a sorted string list is unsorted for the run
/// and sorted once after it, also when Proc raises.
void ChangeStrings(TStrings* List, const std::function<void(TStrings*)>& Proc);

/// One line holding neither CR LF nor "|": "~" becomes "~~", CR LF "~1" and "|" "~2".
AnsiString EncodeMultiLineText(std::string_view Text);
AnsiString DecodeMultiLineText(std::string_view Line);

/// A string list whose case-blind comparison folds the ASCII letters only.
class TFastStringList : public TStringList {
  QW_CLASS(TFastStringList, TStringList)
protected:
  int CompareStrings(std::string_view S1, std::string_view S2) override;
};

/// A set of strings with objects for fast membership tests over large name sets: a 10-bit hash
/// picks one of 1024 sorted buckets, searched by halving. Duplicates are ignored.
class THashStringList : public TObject {
  QW_CLASS(THashStringList, TObject)
public:
  static constexpr Integer BucketCount = 1024;

  explicit THashStringList(bool CaseSensitive = false);
  ~THashStringList() override;

  /// Adds the pair unless the string is present (the first object stays).
  void AddObject(const AnsiString& S, TObject* AObject);
  void Add(const AnsiString& S, NativeInt Value) { AddObject(S, reinterpret_cast<TObject*>(Value)); }
  /// The object of S when present, which is deleted with Remove.
  bool Find(std::string_view S, TObject*& AObject, bool Remove = false);
  bool Contains(std::string_view S);
  void Clear();
  /// Changes the hash's case rule; the buckets keep theirs.
  void SetCaseSensitive(bool Value) { FCaseSensitive = Value; }
  bool CaseSensitive() const { return FCaseSensitive; }
  /// Deletes every entry whose object is AObject.
  void RemoveObject(const TObject* AObject);
  /// The bucket of S (0 to 1023).
  Integer BucketOf(std::string_view S) const;

protected:
  virtual TFastStringList* CreateBucket(bool ACaseSensitive);

private:
  void CreateBuckets();
  std::array<std::unique_ptr<TFastStringList>, BucketCount> FBuckets;
  bool FCaseSensitive;
  bool FCreated = false;
};

}  // namespace qw
