// TRecall: a persistent object's state, put back when the recall goes.
#pragma once

#include "base/Object.h"

namespace qw {

class TPersistent;

/// Holds the persistent Reference's state in Storage, which it owns, and puts it back into
/// Reference when it goes, unless told to forget it: a scope's changes to a font or a list undone
/// at its end.
class TRecall : public TObject {
  QW_CLASS(TRecall, TObject)
public:
  /// Takes Storage and stores Reference's state in it.
  TRecall(TPersistent* AStorage, TPersistent* AReference);
  /// Assigns the stored state back to the reference (unless forgotten) and frees the storage.
  ~TRecall() override;
  /// Stores the reference's current state.
  void Store();
  /// The reference is left as it is when the recall goes.
  void Forget() { FReference = nullptr; }
  TPersistent* Reference() const { return FReference; }

private:
  TPersistent* FStorage;
  TPersistent* FReference;
};

}  // namespace qw
