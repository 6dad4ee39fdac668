#include "base/Object.h"

#include "base/Exceptions.h"

namespace qw {

TClass TObject::StaticClass() {
  static const TMetaClass Meta("TObject", nullptr, "System");
  return &Meta;
}

bool TMetaClass::InheritsFrom(TClass AClass) const {
  for (TClass C = this; C; C = C->FParent)
    if (C == AClass) return true;
  return false;
}

bool TMetaClass::ClassNameIs(std::string_view Name) const {
  std::string_view Own(FName);
  if (Own.size() != Name.size()) return false;
  for (size_t I = 0; I < Own.size(); ++I) {
    char A = Own[I], B = Name[I];
    if (A >= 'a' && A <= 'z') A = char(A - 32);
    if (B >= 'a' && B <= 'z') B = char(B - 32);
    if (A != B) return false;
  }
  return true;
}

void RaiseInvalidCast() { throw EInvalidCast("Invalid class typecast"); }

}  // namespace qw
