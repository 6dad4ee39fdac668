// The recent and the favourite filter expressions: two lists that live from the module object's
// creation to its destruction, are read from the host's options store (or an older text file,
// or, for the recent list, the host's example file) and written back to the store when freed.
#pragma once

#include "base/StringList.h"
#include "host-contract/RT_Workspace.idl.h"

namespace qw {

/// One expression with how applying it highlights.
class TRecentExpression : public TObject {
  QW_CLASS(TRecentExpression, TObject)
public:
  AnsiString Expression;
  AnsiString Description;
  /// Set only on the recent list's "(All)" entry.
  bool AllEntry = false;
  /// Applying the expression clears the existing highlighting first.
  bool ClearExisting = false;
  /// Of it only Filter ("Mask"), Zoom and Select are stored.
  RT_Workspace::THighlightMethodSet HighlightMethods;
};

/// The recent expressions: the strings are the expression texts, the objects their entries,
/// which the list owns. Create it with New<T>() and free it with Free(): it loads itself after
/// construction and saves itself before destruction.
class TRecentExpressionList : public TStringList {
  QW_CLASS(TRecentExpressionList, TStringList)
public:
  /// At most this many entries, fixed ones included.
  static constexpr Integer cMaxCount = 100;

  template <class T>
  static T* New() {
    T* List = new T();
    List->AfterConstruction();
    return List;
  }

  /// Adds the fixed entries, takes the module's name and loads the stored list.
  void AfterConstruction() override;
  /// Saves the list.
  void BeforeDestruction() override;
  ~TRecentExpressionList() override;

  /// Appends an entry; nothing for an empty text. A full list drops its oldest stored entry.
  void Add(const AnsiString& AExpression, const AnsiString& ADescription,
           RT_Workspace::THighlightMethodSet AHighlightMethods, bool AClearExisting);
  /// The entry at Index, nil outside the list.
  TRecentExpression* GetExpression(Integer Index);
  void Clear() override;
  void Delete(Integer Index) override;
  /// Moves the entry and tells every listener.
  void Move(Integer CurIndex, Integer NewIndex) override;

  /// The listeners told after a move, with the list as sender.
  std::vector<TNotifyEvent>& Listeners() { return FListeners; }
  const AnsiString& ModuleName() const { return FModuleName; }

  virtual AnsiString GetListWord() { return "Recent"; }
  /// Loads the host's example file when there is one.
  virtual void SeedFromExample();
  /// Appends the "(All)" entry.
  virtual void AddFixedEntries();
  /// The number of leading entries that are not stored.
  virtual Integer GetFixedCount() { return 1; }

  /// The older settings file, "<application data>/<module><word>Filters.Txt".
  AnsiString LegacySettingsPath();
  AnsiString SectionName();
  /// Loads through the options store with an older settings file.
  void LoadFrom(const AnsiString& AOldSettingsPath);
  /// Appends the expressions of an older text file (each one ends with an empty line).
  void ReadLegacyFile(const AnsiString& AFileName);
  void Save();

private:
  Integer AddEntry(TRecentExpression* AEntry);
  std::vector<TNotifyEvent> FListeners;
  AnsiString FModuleName;
};

class TFavoriteExpressionList : public TRecentExpressionList {
  QW_CLASS(TFavoriteExpressionList, TRecentExpressionList)
public:
  AnsiString GetListWord() override { return "Favorite"; }
  void SeedFromExample() override {}
  void AddFixedEntries() override {}
  Integer GetFixedCount() override { return 0; }
};

/// The stored form of an expression: one line, "|" for a line break, "|" and line-break escapes
/// told apart. Texts stored by earlier versions decode with DecodeLegacyExpression.
AnsiString EncodeExpression(std::string_view AText);
AnsiString DecodeExpression(std::string_view AText);
/// The older stored form: "||" a bar, "|" a line break, read from the last character back.
AnsiString DecodeLegacyExpression(std::string_view AText);

/// "Select=..|Zoom=..|Clear=..|Mask=.." with True or False.
AnsiString HighlightParamsText(RT_Workspace::THighlightMethodSet AMethods, bool AClearExisting);
void ParseHighlightParams(const AnsiString& AText, RT_Workspace::THighlightMethodSet& AMethods, bool& AClearExisting);

/// The host's example expressions: "<System>/Example/<module>Filters.Txt".
AnsiString ExampleFilterFileName(std::string_view AModuleName);

/// The module's two lists; nil outside the module object's life.
TRecentExpressionList* RecentExpressions();
TFavoriteExpressionList* FavoriteExpressions();
/// The module-creation and module-destruction hooks: create the recent then the favourite list;
/// free both (each saves itself).
void CreateExpressionLists();
void FreeExpressionLists();

}  // namespace qw
