/*
 * Checks that exceptions carry class information usable through a base reference, and that message
 * and error code survive a throw.
 */
#include "base/Exceptions.h"

#include <gtest/gtest.h>

namespace qw {
namespace {

TEST(Exceptions, ClassReferencesFollowTheFamily) {
  EReadError E("bad");
  EXPECT_STREQ(E.ClassName(), "EReadError");
  EXPECT_TRUE(E.Is<EStreamError>());
  EXPECT_TRUE(E.Is<Exception>());
  EXPECT_FALSE(E.Is<EConvertError>());
  EXPECT_TRUE(E.ClassNameIs("ereaderror"));
  // The direct parent is EFilerError, so the EStreamError match above is found further up the
  // chain.
  EXPECT_STREQ(E.ClassParent()->ClassName(), "EFilerError");
}

TEST(Exceptions, CaughtByBaseReferenceKeepsMessageAndCode) {
  try {
    throw EOSError("denied", 13);
  } catch (Exception& E) {
    EXPECT_EQ(E.Message, "denied");
    EXPECT_STREQ(E.what(), "denied");
    // Guards the static_cast below, which checks nothing itself.
    ASSERT_TRUE(E.Is<EOSError>());
    EXPECT_EQ(static_cast<EOSError&>(E).ErrorCode, 13u);
  }
}

TEST(Exceptions, AsRaisesInvalidCastOnWrongClass) {
  EConvertError E("x");
  TObject* Obj = &E;
  EXPECT_EQ(As<Exception>(Obj), &E);
  // Null passes through As instead of raising.
  EXPECT_EQ(As<Exception>(nullptr), nullptr);
  EXPECT_THROW(As<EListError>(Obj), EInvalidCast);
}

}  // namespace
}  // namespace qw
