// The search settings that the editor's find and replace commands and find and replace in files
// share: one object for the module, loaded from the host's options store (section
// "SearchSettings" under the module's server name) when first used and saved back there.
#pragma once

#include "base/Types.h"

namespace qw {

class TTextEditorSearchSettings {
public:
  AnsiString TextToFind;
  AnsiString ReplaceWith;
  bool PromptOnReplace = true;
  bool CaseSensitive = false;
  bool WholeWordsOnly = false;
  bool RegularExpr = false;
  bool WrapSearch = false;
  bool ShowNotFound = true;
  bool ReplaceAll = false;
  bool InReplace = false;
  bool FirstSearch = true;
  Integer GotoLineNumber = 0;
  AnsiString FileMask = "*.*";
  bool IncludeSubDirs = false;
  bool SearchHiddenText = false;
  bool OpenInEditor = false;
  /// 0 the project's documents, 1 the open documents, 2 folders.
  Integer Target = 1;
  /// 0 forward, 1 backward.
  Integer Direction = 0;
  /// 0 the whole text, 1 the selected text.
  Integer Scope = 0;
  /// 0 from the caret, 1 the entire scope.
  Integer Origin = 0;

  /// Reads every key, the current value as its default; nothing without the host's options.
  void Load();
  /// Writes every key in the same order.
  void Save() const;
};

/// The module's settings, loaded on first use.
TTextEditorSearchSettings& GlobalSearchSettings();

}  // namespace qw
