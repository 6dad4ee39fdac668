// Custom variant types. A type object registers a type code above the built-in ones; a Variant of
// that code carries the type's own data in its 14 bytes after the code, and copying, clearing,
// conversion, comparison and the operators of such a Variant are the type object's work.
//
//   class TPointType : public TCustomVariantType {
//     void Copy(TVarData& Dest, const TVarData& Source, bool Indirect) override;
//     void Clear(TVarData& V) override;
//     void CastTo(TVarData& Dest, const TVarData& Source, TVarType AVarType) override;
//   };
#pragma once

#include <string_view>
#include <vector>

#include "base/Com.h"
#include "base/Variant.h"

namespace qw {

/// The raw form of a Variant: its type code and the data that follows it. A custom type lays out
/// Reserved1..3 and the value place as it likes; VarData gives this view of any Variant.
struct [[gnu::may_alias]] TVarData {
  TVarType VType;
  Word Reserved1, Reserved2, Reserved3;
  union {
    SmallInt VSmallInt;
    Integer VInteger;
    Single VSingle;
    Double VDouble;
    Int64 VInt64;
    WordBool VBoolean;
    ShortInt VShortInt;
    Byte VByte;
    Word VWord;
    LongWord VLongWord;
    void* VPointer;
  };
};
static_assert(sizeof(TVarData) == sizeof(Variant));

inline TVarData& VarData(Variant& V) { return reinterpret_cast<TVarData&>(V); }
inline const TVarData& VarData(const Variant& V) { return reinterpret_cast<const TVarData&>(V); }
/// The Variant whose data D is (every TVarData a custom type is handed lives in a Variant).
inline Variant& AsVariant(TVarData& D) { return reinterpret_cast<Variant&>(D); }
inline const Variant& AsVariant(const TVarData& D) { return reinterpret_cast<const Variant&>(D); }

/// The first code a custom type can have; the last is varTypeMask.
inline constexpr TVarType CFirstUserType = 0x010F;

/// The answer of TCustomVariantType::Compare.
enum TVarCompareResult : Byte { crLessThan, crEqual, crGreaterThan };

/// What a custom type's value refers to (an object behind the value).
struct IVarInstanceReference : IInterface {
  static constexpr GUID IID{"{5C176802-3F89-428D-850E-9F54F50C2293}"};
  virtual TObject* GetInstance(const TVarData& V) = 0;
};

/// Late-bound calls on a custom type's value: V.Name(Arguments), V.Name, V.Name := Value.
struct IVarInvokeable : IInterface {
  static constexpr GUID IID{"{1CB65C52-BBCB-41A6-9E58-7FB916BEEB2D}"};
  virtual bool DoFunction(TVarData& Dest, const TVarData& V, const AnsiString& Name,
                          std::span<const TVarData> Arguments) = 0;
  virtual bool DoProcedure(const TVarData& V, const AnsiString& Name, std::span<const TVarData> Arguments) = 0;
  virtual bool GetProperty(TVarData& Dest, const TVarData& V, const AnsiString& Name) = 0;
  virtual bool SetProperty(const TVarData& V, const AnsiString& Name, const TVarData& Value) = 0;
};

/// A custom variant type: it owns a type code from its creation to its destruction, and its
/// owner decides its life (its interfaces count no references). The defaults treat the data as a
/// plain value (copied bit for bit, nothing to free) that converts to nothing and supports no
/// operator.
class TCustomVariantType : public TObject, public IInterface {
  QW_CLASS(TCustomVariantType, TObject)
public:
  /// Takes the next free code (EVariantError when none is left).
  TCustomVariantType();
  /// Takes the given code (EVariantError when it is taken or outside the custom range).
  explicit TCustomVariantType(TVarType RequestedVarType);
  ~TCustomVariantType() override;
  TCustomVariantType(const TCustomVariantType&) = delete;
  TCustomVariantType& operator=(const TCustomVariantType&) = delete;

  TVarType VarType() const { return FVarType; }
  /// Whether the type keeps its values as plain data: true for the base classes themselves,
  /// whose values anyone may copy bit for bit.
  bool HasPlainData() const;

  HRESULT QueryInterface(const GUID& IID, void** Obj) override { return GetInterface(IID, Obj) ? S_OK : E_NOINTERFACE; }
  Integer AddRef() override { return -1; }
  Integer Release() override { return -1; }

  virtual bool IsClear(const TVarData& V);
  /// Dest (clear) receives Source converted to this type; the default refuses.
  virtual void Cast(TVarData& Dest, const TVarData& Source);
  /// Dest (clear) receives Source, of this type, converted to AVarType; the default refuses.
  virtual void CastTo(TVarData& Dest, const TVarData& Source, TVarType AVarType);
  virtual void CastToOle(TVarData& Dest, const TVarData& Source);
  virtual void Clear(TVarData& V);
  /// Dest (clear) receives a copy of Source.
  virtual void Copy(TVarData& Dest, const TVarData& Source, bool Indirect);
  /// Left := Left Op Right, Left of this type, Right of the type RightPromotion asked for.
  virtual void BinaryOp(TVarData& Left, const TVarData& Right, TVarOp Operator);
  virtual void UnaryOp(TVarData& Right, TVarOp Operator);
  /// The default compares with Compare.
  virtual bool CompareOp(const TVarData& Left, const TVarData& Right, TVarOp Operator);
  virtual void Compare(const TVarData& Left, const TVarData& Right, TVarCompareResult& Relationship);
  /// Whether this type, on the right of Operator, takes V on the left, converted to
  /// RequiredVarType (this type's code unless changed).
  virtual bool LeftPromotion(const TVarData& V, TVarOp Operator, TVarType& RequiredVarType);
  /// As LeftPromotion, this type on the left.
  virtual bool RightPromotion(const TVarData& V, TVarOp Operator, TVarType& RequiredVarType);
  virtual bool OlePromotion(const TVarData& V, TVarType& RequiredVarType);

protected:
  void* InterfaceOf(const GUID& IID) override;
  [[noreturn]] void RaiseCastError() const;
  [[noreturn]] void RaiseInvalidOp() const;

private:
  TVarType FVarType;
};

/// A custom type whose values answer late-bound calls: methods, functions and properties by name.
class TInvokeableVariantType : public TCustomVariantType, public IVarInvokeable {
  QW_CLASS(TInvokeableVariantType, TCustomVariantType)
  QW_INTERFACES(TCustomVariantType, IVarInvokeable)
public:
  using TCustomVariantType::TCustomVariantType;
  /// The name as the type looks it up; the default gives it unchanged.
  virtual AnsiString FixupIdent(const AnsiString& AText);
  // The defaults know no name (false).
  bool DoFunction(TVarData& Dest, const TVarData& V, const AnsiString& Name,
                  std::span<const TVarData> Arguments) override;
  bool DoProcedure(const TVarData& V, const AnsiString& Name, std::span<const TVarData> Arguments) override;
  bool GetProperty(TVarData& Dest, const TVarData& V, const AnsiString& Name) override;
  bool SetProperty(const TVarData& V, const AnsiString& Name, const TVarData& Value) override;
};

/// The type object of a custom code; false (and nullptr) for any other code.
bool FindCustomVariantType(TVarType AVarType, TCustomVariantType*& CustomVariantType);
/// The type object registered under the class name TypeName (letter case ignored).
bool FindCustomVariantType(std::string_view TypeName, TCustomVariantType*& CustomVariantType);
/// The type object of a custom code, or nullptr.
TCustomVariantType* CustomVariantTypeOf(TVarType AVarType) noexcept;
/// Whether V holds a value of a registered custom type.
bool VarIsCustom(const Variant& V);

namespace detail {
// The Variant operations call these for codes the built-in rules do not know.
void CustomCopy(Variant& Dest, const Variant& Source);
void CustomClear(Variant& V) noexcept;
/// Source converted to AVarType where Source or AVarType is custom; false when neither is.
bool CustomCast(Variant& Dest, const Variant& Source, TVarType AVarType);
/// L Op R where either is custom; false when neither is.
bool CustomBinaryOp(Variant& Result, const Variant& L, const Variant& R, TVarOp Op);
bool CustomUnaryOp(Variant& Result, const Variant& V, TVarOp Op);
/// Holds(L Op R) where either is custom; false when neither is.
bool CustomCompareOp(bool& Holds, const Variant& L, const Variant& R, TVarOp Op);
/// -1, 0 or 1 where either is custom; false when neither is.
bool CustomCompare(int& Relation, const Variant& L, const Variant& R);
}  // namespace detail

}  // namespace qw
