// TStrings and TStringList: lists of strings with objects, names and values, text forms.
#pragma once

#include <cstring>
#include <memory>
#include <string_view>
#include <type_traits>
#include <vector>

#include "base/Com.h"
#include "base/Events.h"
#include "base/Lists.h"
#include "base/Persistent.h"

namespace qw {

class TStream;
class TStringList;
class TStrings;

/// An object that loads itself from a stream and saves itself to one.
struct IStreamPersist : IInterface {
  static constexpr GUID IID{"{B8CD12A3-267A-11D4-83DA-00C04F60B2DD}"};
  virtual void LoadFromStream(TStream* Stream) = 0;
  virtual void SaveToStream(TStream* Stream) = 0;
};

/// Something that stands for a string list elsewhere (the strings as another interface): the list
/// tells it when it takes it and when it lets it go.
struct IStringsAdapter : IInterface {
  static constexpr GUID IID{"{739C2F34-52EC-11D0-9EA6-0020AF3D82DA}"};
  virtual void ReferenceStrings(TStrings* S) = 0;
  virtual void ReleaseStrings() = 0;
};

/// Orders items Index1 and Index2 of List: < 0, 0 or > 0.
using TStringListSortCompare = int (*)(TStringList* List, Integer Index1, Integer Index2);

/// The abstract list of strings: what every string list can do on top of five operations. It
/// answers IStreamPersist; its interfaces are not counted (whoever made the list frees it).
class TStrings : public TPersistent, public IStreamPersist {
  QW_CLASS(TStrings, TPersistent)
public:
  TStrings();
  ~TStrings() override;
  HRESULT QueryInterface(const GUID& IID, void** Obj) override;
  Integer AddRef() override { return -1; }
  Integer Release() override { return -1; }

  virtual Integer Add(const AnsiString& S);
  virtual Integer AddObject(const AnsiString& S, TObject* AObject);
  void Append(const AnsiString& S) { Add(S); }
  virtual void AddStrings(TStrings* Strings);
  void Assign(TPersistent* Source) override;
  void BeginUpdate();
  void EndUpdate();
  virtual void Clear() = 0;
  virtual void Delete(Integer Index) = 0;
  /// Same strings in the same order.
  bool Equals(TStrings* Strings);
  virtual void Exchange(Integer Index1, Integer Index2);
  virtual Integer IndexOf(std::string_view S);
  /// The first string whose name (the part before NameValueSeparator) is Name.
  virtual Integer IndexOfName(std::string_view Name);
  virtual Integer IndexOfObject(const TObject* AObject);
  virtual void Insert(Integer Index, const AnsiString& S) = 0;
  virtual void InsertObject(Integer Index, const AnsiString& S, TObject* AObject);
  virtual void LoadFromFile(const AnsiString& FileName);
  void LoadFromStream(TStream* Stream) override;
  virtual void Move(Integer CurIndex, Integer NewIndex);
  virtual void SaveToFile(const AnsiString& FileName);
  void SaveToStream(TStream* Stream) override;

  Integer Count() { return GetCount(); }
  AnsiString Strings(Integer Index) { return Get(Index); }
  void SetStrings(Integer Index, const AnsiString& S) { Put(Index, S); }
  AnsiString operator[](Integer Index) { return Get(Index); }
  TObject* Objects(Integer Index) { return GetObject(Index); }
  void SetObjects(Integer Index, TObject* AObject) { PutObject(Index, AObject); }
  /// The part of string Index before NameValueSeparator; empty when it has none.
  AnsiString Names(Integer Index);
  /// The value of the string named Name, empty when there is none.
  AnsiString Values(std::string_view Name);
  /// Sets the value of Name, adding the string when needed; an empty value deletes it.
  void SetValues(std::string_view Name, const AnsiString& Value);
  AnsiString ValueFromIndex(Integer Index);
  void SetValueFromIndex(Integer Index, const AnsiString& Value);
  /// The strings, each followed by a line break.
  AnsiString Text() { return GetTextStr(); }
  /// Replaces the strings by the lines of Value; CR LF, CR and LF each end a line.
  void SetText(std::string_view Value) { SetTextStr(Value); }
  /// DelimitedText with "," and '"'.
  AnsiString CommaText();
  void SetCommaText(std::string_view Value);
  /// The strings separated by Delimiter; those holding blanks, control characters, the
  /// delimiter or the quote are quoted with QuoteChar.
  AnsiString DelimitedText();
  void SetDelimitedText(std::string_view Value);
  char Delimiter() const { return FDelimiter; }
  void SetDelimiter(char Value) { FDelimiter = Value; }
  char QuoteChar() const { return FQuoteChar; }
  void SetQuoteChar(char Value) { FQuoteChar = Value; }
  char NameValueSeparator() const { return FNameValueSeparator; }
  void SetNameValueSeparator(char Value) { FNameValueSeparator = Value; }
  /// What Text puts after each string (sLineBreak); any other text also splits Text apart where
  /// it occurs, and nowhere else.
  const AnsiString& LineBreak() const { return FLineBreak; }
  void SetLineBreak(std::string_view Value) { FLineBreak = AnsiString(Value); }
  /// DelimitedText apart at the delimiter only, blanks kept; quoted only for the delimiter or
  /// the quote.
  bool StrictDelimiter() const { return FStrictDelimiter; }
  void SetStrictDelimiter(bool Value) { FStrictDelimiter = Value; }
  Integer Capacity() { return GetCapacity(); }
  void SetCapacity(Integer NewCapacity) { DoSetCapacity(NewCapacity); }
  Integer UpdateCount() const { return FUpdateCount; }
  /// The adapter standing for the list, nil when none.
  IStringsAdapter* StringsAdapter() const { return FAdapter.Get(); }
  /// Lets the old adapter go (ReleaseStrings) and hands the list to the new one (ReferenceStrings).
  void SetStringsAdapter(IStringsAdapter* Value);

protected:
  void* InterfaceOf(const GUID& IID) override;
  void DefineProperties(TFiler* Filer) override;
  [[noreturn]] void Error(const char* Msg, Integer Data);
  AnsiString ExtractName(std::string_view S);
  virtual AnsiString Get(Integer Index) = 0;
  virtual Integer GetCount() = 0;
  virtual TObject* GetObject(Integer Index);
  virtual void Put(Integer Index, const AnsiString& S);
  virtual void PutObject(Integer Index, TObject* AObject);
  virtual Integer GetCapacity() { return GetCount(); }
  virtual void DoSetCapacity(Integer NewCapacity);
  virtual AnsiString GetTextStr();
  virtual void SetTextStr(std::string_view Value);
  /// Runs when the outermost BeginUpdate starts (true) and EndUpdate ends (false).
  virtual void SetUpdateState(bool Updating);
  /// How two strings of the list compare (case-insensitive here).
  virtual int CompareStrings(std::string_view S1, std::string_view S2);

private:
  char FDelimiter = ',';
  char FQuoteChar = '"';
  char FNameValueSeparator = '=';
  bool FStrictDelimiter = false;
  Integer FUpdateCount = 0;
  AnsiString FLineBreak;  // sLineBreak unless set
  ComPtr<IStringsAdapter> FAdapter;
};

/// The list of strings of the class library: sorted or not, with duplicate rules and events.
class TStringList : public TStrings {
  QW_CLASS(TStringList, TStrings)
public:
  TStringList() = default;
  ~TStringList() override;

  Integer Add(const AnsiString& S) override;
  Integer AddObject(const AnsiString& S, TObject* AObject) override;
  void Clear() override;
  void Delete(Integer Index) override;
  void Exchange(Integer Index1, Integer Index2) override;
  /// Binary search of a sorted list: true when S is there; Index is its place (the first of
  /// equal strings with dupAccept), or where it would go.
  virtual bool Find(std::string_view S, Integer& Index);
  Integer IndexOf(std::string_view S) override;
  void Insert(Integer Index, const AnsiString& S) override;
  void InsertObject(Integer Index, const AnsiString& S, TObject* AObject) override;
  virtual void Sort();
  virtual void CustomSort(TStringListSortCompare Compare);

  TDuplicates Duplicates() const { return FDuplicates; }
  void SetDuplicates(TDuplicates Value) { FDuplicates = Value; }
  bool Sorted() const { return FSorted; }
  void SetSorted(bool Value);
  bool CaseSensitive() const { return FCaseSensitive; }
  /// Switching it re-sorts a sorted list.
  void SetCaseSensitive(bool Value);

  TNotifyEvent OnChange;
  TNotifyEvent OnChanging;

protected:
  virtual void Changed();
  virtual void Changing();
  AnsiString Get(Integer Index) override;
  Integer GetCount() override { return Integer(FList.size()); }
  TObject* GetObject(Integer Index) override;
  void Put(Integer Index, const AnsiString& S) override;
  void PutObject(Integer Index, TObject* AObject) override;
  Integer GetCapacity() override { return Integer(FList.capacity()); }
  void DoSetCapacity(Integer NewCapacity) override;
  void SetUpdateState(bool Updating) override;
  int CompareStrings(std::string_view S1, std::string_view S2) override;
  virtual void InsertItem(Integer Index, const AnsiString& S, TObject* AObject);
  /// The string at Index without a copy, for descendants; valid until the list changes.
  std::string_view Item(Integer Index) const { return FList[size_t(Index)].Text(); }

private:
  /// An item: its string and its object side by side. A string of up to ShortMax bytes is kept
  /// in the item itself, a longer one in a block of its own that the list frees (Release). Items
  /// are plain bytes, so inserting, deleting and sorting move them as such.
  struct TStringItem {
    static constexpr size_t ShortMax = 22;
    static constexpr Byte LongMark = 0xFF;
    /// Short: the bytes, their count in FText[23]. Long: the block's address and the size, then
    /// LongMark in FText[23].
    alignas(8) char FText[24];
    TObject* FObject;

    static TStringItem Make(std::string_view S, TObject* AObject);
    /// Frees the block of a long string.
    void Release() noexcept;
    std::string_view Text() const noexcept {
      Byte Mark = Byte(FText[23]);
      if (Mark <= ShortMax) return {FText, Mark};
      const char* Data;
      size_t Size;
      std::memcpy(&Data, FText, sizeof Data);
      std::memcpy(&Size, FText + sizeof Data, sizeof Size);
      return {Data, Size};
    }
  };
  static_assert(std::is_trivially_copyable_v<TStringItem>);  // no destructor: the list frees
  void CheckIndex(Integer Index);
  void ReleaseAll() noexcept;
  template <class TCompare>
  void SortItems(TCompare Compare);

  std::vector<TStringItem> FList;
  TDuplicates FDuplicates = dupIgnore;
  bool FSorted = false;
  bool FCaseSensitive = false;
};

/// A string list that finds strings and names through hash tables, rebuilt after changes.
class THashedStringList : public TStringList {
  QW_CLASS(THashedStringList, TStringList)
public:
  THashedStringList();
  ~THashedStringList() override;
  Integer IndexOf(std::string_view S) override;
  Integer IndexOfName(std::string_view Name) override;

protected:
  void Changed() override;

private:
  struct THashes;
  std::unique_ptr<THashes> FHashes;
};

}  // namespace qw
