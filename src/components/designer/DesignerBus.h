// The designer messages: how the form designer, the object inspector and the tool palette tell
// each other what happened without knowing each other. The bus itself (receivers, newest first)
// belongs to whoever hosts the designer; the designer only broadcasts through the hook below,
// which does nothing while no host installed it.
#pragma once

#include "base/Hooks.h"
#include "platform/Messages.h"

namespace qw {

/// A component of a designed root changed (WParam the component).
inline constexpr Cardinal dmComponentChanged = 2025;
/// A tool palette item was chosen (WParam its class name as `const AnsiString*`; LParam bit
/// cPaletteDoubleClick set on a double-click).
inline constexpr Cardinal dmPaletteItemChosen = 2029;
/// The designer's selection changed (WParam the selection as `TList*`, LParam the designer).
inline constexpr Cardinal dmSelectionChanged = 2036;
inline constexpr Cardinal dmShowInspector = 2037;
inline constexpr Cardinal dmHideInspector = 2041;
/// Asked of a form: answered with 1 by the object inspector.
inline constexpr Cardinal dmIsInspector = 2042;
inline constexpr Cardinal dmShowFloatingInspector = 2057;
/// A list of selected objects to inspect (WParam the list as `TList*`), such as collection items.
inline constexpr Cardinal dmSelectionListChanged = 2080;
/// The right button was released over a designed form (WParam the screen point as `const TPoint*`,
/// LParam the designer): whoever offers the selected component's verbs shows them there.
inline constexpr Cardinal dmDesignerContextMenu = 2081;

inline constexpr LPARAM cPaletteDoubleClick = 0x40;

/// What the host of the designer plugs in: the message bus. Broadcast answers the message's result.
struct TDesignerBusHooks {
  LRESULT (*Broadcast)(TObject* Sender, Cardinal Msg, WPARAM WParam, LPARAM LParam) = nullptr;
};

inline LRESULT DesignerBroadcast(TObject* Sender, Cardinal Msg, WPARAM WParam, LPARAM LParam) {
  auto B = InstalledHooks<TDesignerBusHooks>.Broadcast;
  return B ? B(Sender, Msg, WParam, LParam) : 0;
}

}  // namespace qw
