/*
 * Gives persistent objects their default copying by double dispatch: Assign hands the work to the
 * source's AssignTo, which, unless overridden, raises EConvertError through the destination's
 * AssignError.
 */
#include "base/Persistent.h"

#include "base/Exceptions.h"

namespace qw {

QW_CLASS_IMPL(TPersistent, "Classes")

void TPersistent::Assign(TPersistent* Source) {
  if (!Source) AssignError(nullptr);
  Source->AssignTo(this);
}

void TPersistent::AssignTo(TPersistent* Dest) { Dest->AssignError(this); }

void TPersistent::AssignError(TPersistent* Source) {
  AnsiString SourceName = Source ? Source->ClassName() : "nil";
  throw EConvertError("Cannot assign a %s to a %s", {SourceName, ClassName()});
}

void TPersistent::DefineProperties(TFiler*) {}

TPersistent* TPersistent::GetOwner() { return nullptr; }

AnsiString TPersistent::GetNamePath() {
  AnsiString Result = ClassName();
  if (TPersistent* Owner = GetOwner()) {
    AnsiString S = Owner->GetNamePath();
    // An owner with an empty path adds no prefix, so the name never starts with a dot.
    if (!S.empty()) Result = S + "." + Result;
  }
  return Result;
}

}  // namespace qw
