// Key maps: which keys (one stroke, or two in a row) run which editor commands. The named maps the
// preferences offer are data tables; an editor keeps its own copy that it may change.
#pragma once

#include <string_view>
#include <vector>

#include "components/editor/EditorCommands.h"

namespace qw {

/// Modifier bits of a stroke.
inline constexpr Byte kmShift = 1, kmCtrl = 2, kmAlt = 4;

struct TKeyStroke {
  Word Key = 0;   // virtual key code; 0: none
  Byte Mods = 0;  // kmShift | kmCtrl | kmAlt
  bool operator==(const TKeyStroke&) const = default;
};

struct TKeyBinding {
  TKeyStroke First;
  TKeyStroke Second;      // Key 0 for a single stroke
  Word Command = ecNone;  // a TEditorCommand, or a code from ecUserCommand on of the editor's owner
};

/// Codes from here on are the owner's commands (an editor passes them to ExecuteUserCommand).
inline constexpr Word ecUserCommand = 1000;

class TEasyKeyMap {
public:
  TEasyKeyMap() = default;
  explicit TEasyKeyMap(AnsiString AName) : FName(std::move(AName)) {}

  const AnsiString& Name() const { return FName; }
  /// Binds a stroke (or two) to a command, replacing what the same keys ran.
  void Add(TKeyStroke First, Word Command) { Add(First, {}, Command); }
  void Add(TKeyStroke First, TKeyStroke Second, Word Command);
  /// Removes the binding of exactly these keys.
  void Remove(TKeyStroke First, TKeyStroke Second = {});
  /// The command of a stroke, or of two; false when nothing is bound.
  bool Find(TKeyStroke First, TKeyStroke Second, Word& Command) const;
  /// Whether some binding starts with First and needs a second stroke.
  bool IsPrefix(TKeyStroke First) const;
  const std::vector<TKeyBinding>& Bindings() const { return FBindings; }
  void Clear() { FBindings.clear(); }

private:
  AnsiString FName;
  std::vector<TKeyBinding> FBindings;
};

/// The named maps: "Default", "Borland Classic", "Brief", "Epsilon" and "Visual Studio" (name
/// compared ignoring case); nullptr for an unknown name.
const TEasyKeyMap* FindKeyMap(std::string_view Name);
std::vector<AnsiString> KeyMapNames();

}  // namespace qw
