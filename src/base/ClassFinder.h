// TClassFinder: the registered classes of the streaming system, looked up by name.
#pragma once

#include "base/Object.h"

namespace qw {

/// Finds registered classes by name. The registry keeps one group of classes, so every finder
/// sees every registered class, whichever class and groups it was made for.
class TClassFinder : public TObject {
  QW_CLASS(TClassFinder, TObject)
public:
  explicit TClassFinder(TClass AClass = nullptr, bool AIncludeActiveGroups = false);
  /// The registered class of that name (letter case ignored), or nullptr.
  TClass GetClass(std::string_view AClassName) const;
};

}  // namespace qw
