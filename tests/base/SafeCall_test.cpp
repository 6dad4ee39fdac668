/*
 * Exercises the round trip between C++ exceptions and HRESULT codes. A body that throws inside
 * SafeCall ends as E_UNEXPECTED with its message kept in the thread's error info, and OleCheck
 * turns the failing code back into an exception carrying that message. TDocument plays the
 * implementing side, called through IDocument by the member-pointer form of OleCheck. Tests on one
 * thread share the error info, so what one leaves unread can reach the next.
 */
#include "base/SafeCall.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <thread>

#include "base/ErrorInfo.h"
#include "base/Exceptions.h"
#include "base/Strings.h"

namespace qw {
namespace {

struct IDocument : IInterface {
  static constexpr GUID IID{"{7F1C3C10-0010-4E4B-9A51-9D1A2B3C4D10}"};
  virtual HRESULT GetKind(WideString* Result) = 0;
  virtual HRESULT SetModified(LongBool Value) = 0;
  virtual HRESULT GetView(Integer Index, IDocument** Result) = 0;
  virtual HRESULT Fail(const AnsiString& Text) = 0;
};

class TDocument : public TInterfacedObject, public IDocument {
  QW_INTERFACES(TInterfacedObject, IDocument)
public:
  HRESULT GetKind(WideString* Result) override {
    return SafeCall([&] { *Result = u"SCRIPT"; });
  }
  HRESULT SetModified(LongBool Value) override {
    return SafeCall([&] {
      if (!Value) throw EConvertError("not modified");
      Modified = true;
    });
  }
  // Result is cleared before the guarded body, so a rejected Index hands back null rather than
  // whatever was there.
  HRESULT GetView(Integer Index, IDocument** Result) override {
    *Result = nullptr;
    return SafeCall([&] {
      if (Index != 0) throw EListError("List index out of bounds (%d)", {Index});
      *Result = this;
      AddRef();
    });
  }
  HRESULT Fail(const AnsiString& Text) override {
    // An HRESULT returned by the body is passed on as the status, so E_FAIL leaves here with no
    // exception and no message.
    return SafeCall([&]() -> HRESULT { return Text.empty() ? S_FALSE : E_FAIL; });
  }
  bool Modified = false;
};

TEST(SafeCall, EveryExceptionBecomesUnexpectedWithItsMessageRecorded) {
  struct Case {
    const char* What;
    std::function<void()> Body;
    const char* Message;
  } Cases[] = {
      {"class library exception", [] { throw EConvertError("bad number"); }, "bad number"},
      {"silent abort", [] { Abort(); }, "Operation aborted"},
      {"standard exception", [] { throw std::runtime_error("disk full"); }, "disk full"},
      {"anything else", [] { throw 42; }, "Exception in safecall method"},
  };
  for (const Case& C : Cases) {
    HRESULT Status = SafeCall(C.Body);
    EXPECT_EQ(Status, E_UNEXPECTED) << C.What;
    try {
      OleCheck(Status);
      // Not FAIL, which would return from the test and skip the remaining cases.
      ADD_FAILURE() << C.What;
    } catch (const ESafecallException& E) {
      EXPECT_EQ(E.Message, C.Message) << C.What;
    }
  }
}

TEST(SafeCall, RecordsTheSourceAndHandsTheExceptionToTheRaiseHook) {
  // Static because the hook lambda captures nothing and still has to write them.
  static AnsiString HookMessage;
  static const char* HookClass;
  TRaiseHook Previous = SetRaiseHook([](const TCaughtException& E) {
    HookMessage = E.Message;
    // Object is null for exceptions from outside the class library, such as the std::logic_error
    // below.
    HookClass = E.Object ? E.Object->ClassName() : "none";
  });
  SetSafeCallErrorSource(u"quillwork.so");
  EXPECT_EQ(SafeCall([] { throw EListError("gone"); }), E_UNEXPECTED);
  EXPECT_EQ(HookMessage, "gone");
  EXPECT_STREQ(HookClass, "EListError");
  ComPtr<IErrorInfo> Info;
  ASSERT_EQ(GetErrorInfo(0, Info.Put()), S_OK);
  WideString Source, Description;
  Info->GetSource(&Source);
  Info->GetDescription(&Description);
  EXPECT_EQ(Source, u"quillwork.so");
  EXPECT_EQ(Description, u"gone");
  EXPECT_EQ(GetErrorInfo(0, Info.Put()), S_FALSE);  // taking it cleared it
  EXPECT_FALSE(Info);

  SafeCall([] { throw std::logic_error("plain"); });
  EXPECT_EQ(HookMessage, "plain");
  EXPECT_STREQ(HookClass, "none");
  EXPECT_NE(SetRaiseHook(Previous), nullptr);
  // Takes the info left by the last SafeCall so that it cannot reach another test.
  GetErrorInfo(0, Info.Put());
}

TEST(SafeCall, PlainFailureCodesRaiseOleSysErrorWithTheCodesText) {
  ComPtr<IErrorInfo> Stale;
  // Empties the thread's error info, so the text below can come only from the code itself.
  GetErrorInfo(0, Stale.Put());
  try {
    OleCheck(E_NOINTERFACE);
    FAIL();
  } catch (const EOleSysError& E) {
    EXPECT_EQ(E.Message, "No such interface supported");
    EXPECT_EQ(E.ErrorCode, E_NOINTERFACE);
  }
  EXPECT_NO_THROW(OleCheck(S_FALSE));
}

TEST(SafeCall, MethodHelperAnswersTheTrailingOutValue) {
  ComPtr<TDocument> Doc(new TDocument);
  ComPtr<IDocument> Intf = Doc.As<IDocument>();
  // The helper supplies the trailing out parameter itself and returns what the method put there.
  EXPECT_EQ(OleCheck(&IDocument::GetKind, Intf), u"SCRIPT");
  EXPECT_EQ(OleCheck(&IDocument::GetKind, Intf.Get()), u"SCRIPT");
  OleCheck(&IDocument::SetModified, Intf, -1);
  EXPECT_TRUE(Doc->Modified);
  ComPtr<IDocument> View = OleCheck(&IDocument::GetView, Intf, 0);
  EXPECT_EQ(View, Intf);
  // Doc, Intf and View hold one reference each: the AddRef in GetView is the one View owns.
  EXPECT_EQ(Doc->RefCount(), 3);
  OleCheck(&IDocument::Fail, Intf, AnsiString());  // S_FALSE is success
  EXPECT_THROW(OleCheck(&IDocument::Fail, Intf, AnsiString("x")), EOleSysError);
  try {
    OleCheck(&IDocument::GetView, Intf, 3);
    FAIL();
  } catch (const ESafecallException& E) {
    EXPECT_EQ(E.Message, "List index out of bounds (3)");
  }
  EXPECT_EQ(Doc->RefCount(), 3);
  EXPECT_THROW(OleCheck(&IDocument::GetKind, ComPtr<IDocument>()), EAccessViolation);
}

TEST(ErrorInfo, IsKeptPerThread) {
  RecordErrorInfo(u"main", u"on main");
  // The worker must not see the main thread's record, nor replace it with its own; join makes sure
  // both were made before the main thread reads.
  std::thread([] {
    ComPtr<IErrorInfo> Info;
    EXPECT_EQ(GetErrorInfo(0, Info.Put()), S_FALSE);
    RecordErrorInfo(u"worker", u"on worker");
  }).join();
  ComPtr<IErrorInfo> Info;
  ASSERT_EQ(GetErrorInfo(0, Info.Put()), S_OK);
  WideString Description;
  Info->GetDescription(&Description);
  EXPECT_EQ(Description, u"on main");
}

}  // namespace
}  // namespace qw
