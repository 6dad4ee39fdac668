// The search settings that the editor's find and replace commands and find and replace in files
// share: one object for the module, loaded from the host's options store (section
// "SearchSettings" under the module's server name) when first used and saved back there.
#pragma once

#include "components/editor/Search.h"

namespace qw {

/// The editor control's search settings kept in the host's options store. Installed as the
/// class of the control's global settings, so that the find commands of the panes, the find
/// dialog and find in files share one object.
class TTextEditorSearchSettings : public TEasySearchSettings {
  QW_CLASS(TTextEditorSearchSettings, TEasySearchSettings)
public:
  TTextEditorSearchSettings() = default;
  /// The megabytes of file text a find in files reads into at once, whatever the files' sizes.
  Integer InFilesMemory = 64;
  /// Reads every key, the current value as its default; nothing without the host's options.
  void Load() override;
  /// Writes every key in the same order.
  void Save() override;
};

/// The module's settings: the editor control's global settings, of this class and loaded on
/// first use.
TTextEditorSearchSettings& GlobalSearchSettings();

}  // namespace qw
