/*
 * Supplies one shared, read-only default settings object, built on first use.
 */
#include "base/FormatSettings.h"

namespace qw {

const TFormatSettings& DefaultFormatSettings() {
  static const TFormatSettings Settings;
  return Settings;
}

}  // namespace qw
