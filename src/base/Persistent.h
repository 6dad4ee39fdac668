// TPersistent: objects that can be assigned to one another and written to form streams.
#pragma once

#include "base/Object.h"
#include "base/ScopeExit.h"

namespace qw {

class TFiler;

class TPersistent : public TObject {
  QW_CLASS(TPersistent, TObject)
public:
  /// Copies Source into this object; classes that cannot raise EConvertError.
  virtual void Assign(TPersistent* Source);
  /// The object's name as the object inspector shows it ("Form1.Memo1.Lines").
  virtual AnsiString GetNamePath();

protected:
  friend class TReader;
  friend class TWriter;
  /// Copies this object into Dest; the fallback of Dest's Assign.
  virtual void AssignTo(TPersistent* Dest);
  /// Declares the unpublished data that form streams keep for this object.
  virtual void DefineProperties(TFiler* Filer);
  /// The object whose name prefixes this one's name path.
  virtual TPersistent* GetOwner();
  [[noreturn]] void AssignError(TPersistent* Source);
};

/// BeginUpdate now and EndUpdate when the scope ends, also by an exception (string lists,
/// collections, anything with the pair). An error of EndUpdate passes on unless another is
/// already on its way.
template <class T>
class TUpdateScope : public TPairScope<T, &T::BeginUpdate, &T::EndUpdate> {
public:
  explicit TUpdateScope(T& Target) : TPairScope<T, &T::BeginUpdate, &T::EndUpdate>(Target) {}
};

}  // namespace qw
