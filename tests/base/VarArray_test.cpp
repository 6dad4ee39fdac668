/*
 * Exercises arrays held inside a Variant, from creation through element access, resizing, locking,
 * references and release. Bounds travel as low/high pairs, one pair per dimension, and elements
 * are reached by lists of indices counted from those bounds. The thread through the tests is value
 * behaviour: a copy keeps its own contents whatever is done to the other holder, whereas a
 * reference made by VarArrayRef acts on the array it was made from. Lock and unlock must be
 * paired, since resizing and clearing are refused in between. Results are compared as "Type text"
 * and failures as "Class: message".
 */
#include "base/VarArray.h"

#include <gtest/gtest.h>

#include "VarTesting.h"

#include <cstring>
#include <functional>

#include "base/Com.h"
#include "base/Exceptions.h"

namespace qw {
namespace {

using namespace testing;

TEST(VarArray, CreateGivesBoundsAndDimensions) {
  Variant A = VarArrayCreate({0, 9}, varVariant);
  EXPECT_EQ(VarType(A), varArray | varVariant);
  EXPECT_TRUE(VarIsArray(A));
  EXPECT_EQ(VarArrayDimCount(A), 1);
  EXPECT_EQ(VarArrayLowBound(A, 1), 0);
  EXPECT_EQ(VarArrayHighBound(A, 1), 9);
  // An element nobody has written is Empty in an array of Variants, while a typed array starts at
  // its type's zero, as the Integer case below shows.
  EXPECT_TRUE(VarIsEmpty(VarArrayGet(A, {9})));

  Variant M = VarArrayCreate({1, 3, -2, 2}, varInteger);
  EXPECT_EQ(VarArrayDimCount(M), 2);
  EXPECT_EQ(VarArrayLowBound(M, 2), -2);
  EXPECT_EQ(VarArrayHighBound(M, 2), 2);
  EXPECT_EQ(Show(VarArrayGet(M, {3, 2})), "Integer 0");

  Variant Empty = VarArrayCreate({0, -1}, varByte);  // no elements is allowed
  EXPECT_EQ(VarArrayHighBound(Empty, 1), -1);

  // VarArrayOf counts from 0, so three values give a high bound of 2, and each value keeps its own
  // type.
  Variant Of = VarArrayOf({1, "two", 3.5});
  EXPECT_EQ(VarArrayHighBound(Of, 1), 2);
  EXPECT_EQ(Show(VarArrayGet(Of, {1})), "String two");
  EXPECT_EQ(VarArrayDimCount(5), 0);
}

// Each row runs one call that must throw. Rows capturing A by reference share a single array, so a
// call that failed halfway would be visible to the rows after it and to the final check.
TEST(VarArray, Errors) {
  Variant A = VarArrayCreate({1, 3}, varInteger);
  struct Case {
    const char* Why;
    std::function<void()> Fn;
    const char* Expected;
  } Cases[] = {
      {"odd bound list",
       [] {
         VarArrayCreate({0, 1, 2}, varInteger);
       },
       "EVariantArrayCreateError: Error creating variant or safe array"},
      {"high below low",
       [] {
         VarArrayCreate({5, 3}, varInteger);
       },
       "EVariantArrayCreateError: Error creating variant or safe array"},
      {"no strings of the 8-bit kind",
       [] {
         VarArrayCreate({0, 1}, varString);
       },
       "EVariantArrayCreateError: Error creating variant or safe array"},
      {"too large",
       [] {
         // Each pair is valid alone, but 2^31 by 2^31 one-byte elements make 2^62 bytes, so the
         // total size has to be refused too.
         VarArrayCreate({0, 0x7FFFFFFF, 0, 0x7FFFFFFF}, varByte);
       },
       "EVariantArrayCreateError: Error creating variant or safe array"},
      {"index above", [&] { VarArrayGet(A, {4}); }, "EVariantBadIndexError: Variant or safe array index out of bounds"},
      {"index below", [&] { VarArrayPut(A, 1, {0}); },
       "EVariantBadIndexError: Variant or safe array index out of bounds"},
      {"wrong number of indices",
       [&] {
         VarArrayGet(A, {1, 1});
       },
       "EVariantBadIndexError: Variant or safe array index out of bounds"},
      {"no such dimension", [&] { VarArrayLowBound(A, 2); },
       "EVariantBadIndexError: Variant or safe array index out of bounds"},
      {"not an array", [] { VarArrayGet(Variant(5), {0}); }, "EVariantNotAnArrayError: Variant is not an array"},
      {"not an array",
       [] {
         Variant V = "x";
         VarArrayRedim(V, 3);
       },
       "EVariantNotAnArrayError: Variant is not an array"},
      {"element does not convert", [&] { VarArrayPut(A, "x", {1}); },
       "EVariantTypeCastError: Could not convert variant of type (String) into type (Integer)"},
      {"element does not fit",
       [] {
         // 256 is one more than a Byte holds; the put must raise an overflow instead of storing
         // the low eight bits, which would be 0.
         Variant B = VarArrayCreate({0, 0}, varByte);
         VarArrayPut(B, 256, {0});
       },
       "EVariantOverflowError: Overflow while converting variant of type (Integer) into type (Byte)"},
      {"redim below the low bound", [&] { VarArrayRedim(A, -1); }, "EVariantInvalidArgError: Invalid argument"},
      {"unlock without lock", [&] { VarArrayUnlock(A); }, "EVariantUnexpectedError: Unexpected variant error"},
  };
  for (const Case& C : Cases) EXPECT_EQ(ErrorOf(C.Fn), C.Expected) << C.Why;
  EXPECT_EQ(Show(VarArrayGet(A, {1})), "Integer 0");  // the failed put left it alone
}

// A put converts the value to the array's element type. 2.5 becomes Smallint 2 because halves
// round to the even neighbour, True becomes Byte 255 because it counts as -1 and the low eight
// bits of that are all set, and 1.23456 is rounded to the four decimals of Currency. An array of
// Variants stores the value unconverted.
TEST(VarArray, ElementsConvertToTheElementType) {
  struct Case {
    TVarType Type;
    Variant Value;
    const char* Stored;
  } Cases[] = {
      {varInteger, "12", "Integer 12"},
      {varSmallint, 2.5, "Smallint 2"},
      {varByte, true, "Byte 255"},
      {varDouble, "1.5", "Double 1.5"},
      {varSingle, 0.5, "Single 0.5"},
      {varCurrency, 1.23456, "Currency 1.2346"},
      {varDate, 1.5, "Date 12/31/1899 12:00:00 PM"},
      {varBoolean, "True", "Boolean True"},
      {varOleStr, 42, "OleStr 42"},
      {varInt64, Int64(1) << 40, "Int64 1099511627776"},
      {varWord, 65535, "Word 65535"},
      {varLongWord, 4000000000u, "LongWord 4000000000"},
      {varShortInt, -128, "ShortInt -128"},
      {varVariant, "any", "String any"},
  };
  for (const Case& C : Cases) {
    Variant A = VarArrayCreate({0, 2}, C.Type);
    VarArrayPut(A, C.Value, {1});
    EXPECT_EQ(Show(VarArrayGet(A, {1})), C.Stored) << VarTypeAsText(C.Type);
    // The neighbour that was not written must still hold the default, which equals Empty converted
    // to the element type. varVariant is no type for a single value, so that row compares with
    // Empty itself.
    EXPECT_TRUE(VarArrayGet(A, {0}) == VarAsType(Variant(), C.Type == varVariant ? varEmpty : C.Type));
  }
}

TEST(VarArray, CopiesAreIndependent) {
  Variant A = VarArrayOf({1, 2, 3});
  Variant B = A;
  VarArrayPut(B, "changed", {0});
  EXPECT_EQ(Show(VarArrayGet(A, {0})), "Integer 1");
  EXPECT_EQ(Show(VarArrayGet(B, {0})), "String changed");

  // Nested arrays are values too.
  Variant Outer = VarArrayOf({A, 4});
  // Outer took its own value of A when it was built, so the 99 written here must not show up
  // inside it.
  VarArrayPut(A, 99, {2});
  EXPECT_EQ(Show(VarArrayGet(VarArrayGet(Outer, {0}), {2})), "Integer 3");
}

// The direct element access of interpreters: only one-dimensional arrays of Variants, inside their
// bounds; a write gives the array its own elements first, as VarArrayPut does.
TEST(VarArray, DirectElementsOfVariantArrays) {
  // A low bound of 5 tells indices apart from offsets: index 5 is the first element, and index 0
  // would be out of range.
  Variant A = VarArrayCreate({5, 7}, varVariant);
  VarArrayPut(A, 50, {5});
  struct TCase {
    const char* Why;
    Variant Array;
    Integer Index;
    const char* Element;  // nullptr: no direct element
  } Cases[] = {
      {"the low bound", A, 5, "Integer 50"},
      {"the high bound", A, 7, "Empty "},
      {"below the low bound", A, 4, nullptr},
      {"above the high bound", A, 8, nullptr},
      {"typed elements", VarArrayCreate({0, 3}, varInteger), 1, nullptr},
      {"two dimensions", VarArrayCreate({0, 1, 0, 1}, varVariant), 0, nullptr},
      {"no array", Variant(3), 0, nullptr},
  };
  for (TCase& C : Cases) {
    // Out-of-range and unsuitable arrays are reported by a null pointer here, not by an exception
    // as with VarArrayGet.
    const Variant* E = VarArrayElement(C.Array, C.Index);
    Variant* W = VarArrayElementForWrite(C.Array, C.Index);
    // These are ASSERTs because W is dereferenced below; going on after a mismatch could read
    // through null.
    ASSERT_EQ(E != nullptr, C.Element != nullptr) << C.Why;
    ASSERT_EQ(W != nullptr, C.Element != nullptr) << C.Why;
    if (C.Element) {
      EXPECT_EQ(Show(*W), C.Element) << C.Why;
    }
  }
  // Copy is taken before the write through the pointer, so the new text must land in A alone.
  Variant Copy = A;
  *VarArrayElementForWrite(A, 6) = "new";
  EXPECT_EQ(Show(VarArrayGet(A, {6})), "String new");
  EXPECT_EQ(Show(VarArrayGet(Copy, {6})), "Empty ");
  EXPECT_EQ(Show(*VarArrayElement(Copy, 5)), "Integer 50");
}

TEST(VarArray, RedimKeepsTheLeadingElements) {
  Variant A = VarArrayCreate({1, 3}, varOleStr);
  VarArrayPut(A, u"one", {1});
  VarArrayPut(A, u"three", {3});
  Variant Before = A;
  // The second argument is the new high bound, not a length: with a low bound of 1, the 5 gives
  // five elements and the later 1 leaves one.
  VarArrayRedim(A, 5);
  EXPECT_EQ(VarArrayHighBound(A, 1), 5);
  EXPECT_EQ(VarToStr(VarArrayGet(A, {3})), "three");
  EXPECT_EQ(VarToStr(VarArrayGet(A, {5})), "");
  VarArrayRedim(A, 1);
  EXPECT_EQ(VarArrayHighBound(A, 1), 1);
  EXPECT_EQ(VarToStr(VarArrayGet(A, {1})), "one");
  EXPECT_EQ(VarArrayHighBound(Before, 1), 3);  // a copy taken before is untouched

  // Two dimensions: the last one grows, the first keeps its place.
  Variant M = VarArrayCreate({0, 1, 0, 1}, varInteger);
  // Elements lie with the first index running fastest, so in this 2 by 2 array {0, 1} and {1, 1}
  // sit at offsets 2 and 3. Growing the last dimension adds elements after them and leaves those
  // offsets valid.
  VarArrayPut(M, 10, {0, 1});
  VarArrayPut(M, 11, {1, 1});
  VarArrayRedim(M, 2);
  EXPECT_EQ(VarArrayGet(M, {0, 1}).AsInteger(), 10);
  EXPECT_EQ(VarArrayGet(M, {1, 1}).AsInteger(), 11);
  EXPECT_EQ(VarArrayGet(M, {1, 2}).AsInteger(), 0);
}

TEST(VarArray, LockExposesTheElementsAndBlocksResizing) {
  Variant Bytes = VarArrayCreate({0, 3}, varByte);
  auto* Data = static_cast<Byte*>(VarArrayLock(Bytes));
  const Byte Payload[] = {1, 2, 3, 250};
  // Bounds 0 to 3 of Byte give exactly four bytes, the size copied.
  std::memcpy(Data, Payload, 4);
  Variant Copy = Bytes;  // a copy of a locked array gets its own elements
  EXPECT_EQ(ErrorOf([&] { VarArrayRedim(Bytes, 10); }), "EVariantArrayLockedError: Variant or safe array is locked");
  EXPECT_EQ(ErrorOf([&] { VarClear(Bytes); }), "EVariantArrayLockedError: Variant or safe array is locked");
  // Written after the copy and after both refused calls: Data must still point at the elements of
  // Bytes, and Copy must keep its 1.
  Data[0] = 77;
  // Clearing succeeds only once the lock is released; Data is not used past this point.
  VarArrayUnlock(Bytes);
  EXPECT_EQ(VarArrayGet(Bytes, {0}).AsInteger(), 77);
  EXPECT_EQ(VarArrayGet(Bytes, {3}).AsInteger(), 250);
  EXPECT_EQ(VarArrayGet(Copy, {0}).AsInteger(), 1);
  VarClear(Bytes);
  EXPECT_TRUE(VarIsEmpty(Bytes));

  // The first index runs fastest.
  Variant M = VarArrayCreate({0, 1, 0, 2}, varInteger);
  VarArrayPut(M, 5, {1, 2});
  auto* Ints = static_cast<Integer*>(VarArrayLock(M));
  // The offset is the first index plus the second times the first dimension's extent of 2, so {1,
  // 2} is 1 + 2 * 2 = 5.
  EXPECT_EQ(Ints[1 + 2 * 2], 5);
  VarArrayUnlock(M);
}

TEST(VarArray, ReferencesChangeTheOriginal) {
  Variant A = VarArrayOf({1, 2});
  Variant Shared = A;
  Variant Ref = VarArrayRef(A);
  EXPECT_EQ(VarType(Ref), varByRef | varArray | varVariant);
  EXPECT_EQ(VarArrayHighBound(Ref, 1), 1);
  // The write reaches A through Ref, yet Shared, a plain copy made earlier, must keep its 1.
  VarArrayPut(Ref, "via ref", {0});
  EXPECT_EQ(VarToStr(VarArrayGet(A, {0})), "via ref");
  EXPECT_EQ(VarToStr(VarArrayGet(Shared, {0})), "1");
  VarArrayRedim(Ref, 4);
  EXPECT_EQ(VarArrayHighBound(A, 1), 4);
  Variant Plain;
  // Copying without indirection yields an ordinary array, so the varByRef flag is gone from the
  // type.
  VarCopyNoInd(Plain, Ref);
  EXPECT_EQ(VarType(Plain), varArray | varVariant);
}

// Each array holding the one before: freeing the outermost frees them all, in a loop rather than
// one native call inside another per level (which ran past the end of the stack).
TEST(VarArray, ArraysNestedDeepAreFreedWithoutRunningOutOfStack) {
  Variant X = 1, Held;
  for (int I = 0; I < 300000; ++I) {
    X = VarArrayOf({X, "level"});
    if (I == 2) Held = X;
  }
  // Drops the outermost array, and with it the chain down to the part Held still owns, where
  // freeing has to stop.
  X = Variant();
  // What another variable still holds is left whole.
  Variant Inner = Held;
  // Each step checks the text at index 1 and then descends through index 0; three steps reach the
  // Integer 1.
  for (int I = 0; I < 3; ++I) {
    EXPECT_EQ(VarToStr(VarArrayGet(Inner, {1})), "level");
    Inner = VarArrayGet(Inner, {0});
  }
  EXPECT_EQ(Inner.AsInteger(), 1);
}

TEST(VarArray, InterfaceElementsHoldReferences) {
  auto* Obj = new TCounted;
  ComPtr<IInterface> Keep(static_cast<IInterface*>(Obj));
  {
    Variant A = VarArrayCreate({0, 1}, varUnknown);
    VarArrayPut(A, Variant(Keep), {0});
    VarArrayPut(A, Variant(Keep), {1});
    // One reference belongs to Keep and one to each of the two elements; the temporary Variants
    // have already released theirs.
    EXPECT_EQ(Obj->RefCount(), 3);
    // Overwriting an element with a null interface must release the reference it held, taking the
    // count from 3 to 2.
    VarArrayPut(A, Variant(static_cast<IInterface*>(nullptr)), {1});
    EXPECT_EQ(Obj->RefCount(), 2);
    EXPECT_EQ(VarArrayGet(A, {0}).AsInterface(), Keep.Get());
    EXPECT_THROW(VarArrayPut(A, 5, {0}), EVariantTypeCastError);
  }
  // The array has gone out of scope and given up its remaining reference, leaving the one in Keep.
  EXPECT_EQ(Obj->RefCount(), 1);
}

}  // namespace
}  // namespace qw
