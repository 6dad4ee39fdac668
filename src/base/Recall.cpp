#include "base/Recall.h"

#include "base/Persistent.h"

namespace qw {

QW_CLASS_IMPL(TRecall, "Classes")

TRecall::TRecall(TPersistent* AStorage, TPersistent* AReference) : FStorage(AStorage), FReference(AReference) {
  Store();
}

TRecall::~TRecall() {
  try {
    if (FReference && FStorage) FReference->Assign(FStorage);
  } catch (...) {  // the reference keeps its state; the storage still goes
  }
  delete FStorage;
}

void TRecall::Store() {
  if (FReference && FStorage) FStorage->Assign(FReference);
}

}  // namespace qw
