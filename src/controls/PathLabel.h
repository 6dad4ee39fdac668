// A label for file paths: a path too long for the label's width is shortened by an ellipsis in
// its middle.
#pragma once

#include "controls/Labels.h"

namespace qw {

class TPathLabel : public TXPCustomLabel {
  QW_CLASS(TPathLabel, TXPCustomLabel)
public:
  explicit TPathLabel(TComponent* AOwner);
};

}  // namespace qw
