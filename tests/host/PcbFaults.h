// What reading a board file of the test host's board model reports.
#pragma once

#include <stdexcept>
#include <string>

#include "PcbBoard.h"

namespace qwhost {

/// The fault that reading the text as the board file "b.qwpcb" reports; "read without a fault"
/// when it reads.
inline std::string BoardFault(const std::string& Text) {
  try {
    TPcbBoard::Parse(Text, "b.qwpcb");
  } catch (const std::runtime_error& E) {
    return E.what();
  }
  return "read without a fault";
}

}  // namespace qwhost
