/*
 * Checks reference counting and interface lookup through ComPtr, Supports and the base classes for
 * objects with interfaces. The test objects report their own destruction through a counter or flag
 * that lives in the test, so it can still be read once the object is gone. A TInterfacedObject
 * dies with its last reference, a TInterfacedObjectNoRef waits for its owner, and the parts inside
 * TDocument pass their counting on to the document.
 */
#include "base/Com.h"

#include <gtest/gtest.h>

#include "base/Exceptions.h"

namespace qw {
namespace {

struct IShape : IInterface {
  static constexpr GUID IID{"{7F1C3C10-0001-4E4B-9A51-9D1A2B3C4D01}"};
  virtual Integer Sides() = 0;
};

struct INamed : IInterface {
  static constexpr GUID IID{"{7F1C3C10-0002-4E4B-9A51-9D1A2B3C4D02}"};
  virtual const char* Name() = 0;
};

// No class here implements this interface, so a query for it has to fail.
struct IUnused : IInterface {
  static constexpr GUID IID{"{7F1C3C10-0003-4E4B-9A51-9D1A2B3C4D03}"};
};

/// Counts live instances so that tests see when an object is freed.
class TSquare : public TInterfacedObject, public IShape, public INamed {
  QW_INTERFACES(TInterfacedObject, IShape, INamed)
public:
  explicit TSquare(int* Alive) : FAlive(Alive) { ++*FAlive; }
  ~TSquare() override { --*FAlive; }
  Integer Sides() override { return 4; }
  const char* Name() override { return "square"; }

private:
  // Points at the test's own counter, which must outlive the object because the destructor writes
  // to it.
  int* FAlive;
};

TEST(ComPtr, CountsReferencesThroughCopiesMovesAndResets) {
  int Alive = 0;
  // The raw pointer gives access to RefCount but holds no reference, so it is valid only while
  // some ComPtr keeps the object.
  auto* Square = new TSquare(&Alive);
  {
    ComPtr<IShape> A(Square);
    EXPECT_EQ(Square->RefCount(), 1);
    ComPtr<IShape> B = A;
    EXPECT_EQ(Square->RefCount(), 2);
    // Moving hands the reference over: B ends up empty and the count stays at 2.
    ComPtr<IShape> C = std::move(B);
    EXPECT_FALSE(B);
    EXPECT_EQ(Square->RefCount(), 2);
    C = A;  // self-referential assignment of the same object keeps the count right
    EXPECT_EQ(Square->RefCount(), 2);
    C.Reset();
    EXPECT_EQ(Square->RefCount(), 1);
    ComPtr<IInterface> Base = A;  // conversion to a parent interface
    EXPECT_EQ(Square->RefCount(), 2);
    EXPECT_TRUE(Base == A);
    EXPECT_TRUE(C == nullptr);
    EXPECT_EQ(Alive, 1);
  }
  // A and Base held the last two references and released them at the end of the block.
  EXPECT_EQ(Alive, 0);
}

TEST(ComPtr, AttachAndDetachHandOverWithoutCounting) {
  int Alive = 0;
  ComPtr<IShape> A(new TSquare(&Alive));
  IShape* Raw = A.Detach();
  EXPECT_FALSE(A);
  EXPECT_EQ(static_cast<TSquare*>(Raw)->RefCount(), 1);
  ComPtr<IShape> B;
  // Attach takes over the one reference that Detach left with Raw. Building a ComPtr from Raw
  // would count it again, to 2, and the object would then outlive B.
  B.Attach(Raw);
  EXPECT_EQ(static_cast<TSquare*>(Raw)->RefCount(), 1);
  B = nullptr;
  EXPECT_EQ(Alive, 0);
}

TEST(ComPtr, AsQueriesAndRaisesWhenUnsupported) {
  int Alive = 0;
  ComPtr<IShape> Shape(new TSquare(&Alive));
  ComPtr<INamed> Named = Shape.As<INamed>();
  EXPECT_STREQ(Named->Name(), "square");
  // Both interfaces answer the same identity.
  EXPECT_EQ(Shape.As<IInterface>(), Named.As<IInterface>());
  EXPECT_THROW(Shape.As<IUnused>(), EIntfCastError);
  // Querying an empty pointer gives an empty result, not the cast error.
  EXPECT_FALSE(ComPtr<IShape>().As<INamed>());
  Shape.Reset();
  Named.Reset();
  EXPECT_EQ(Alive, 0);
}

TEST(Supports, AnswersThroughInterfacesAndObjects) {
  int Alive = 0;
  auto* Square = new TSquare(&Alive);
  ComPtr<IShape> Keep(Square);
  ComPtr<INamed> Named;
  EXPECT_TRUE(Supports(Keep, Named));
  EXPECT_STREQ(Named->Name(), "square");
  EXPECT_TRUE(Supports(static_cast<TObject*>(Square), INamed::IID));
  EXPECT_FALSE(Supports(static_cast<TObject*>(Square), IUnused::IID));
  ComPtr<IUnused> Unused;
  EXPECT_FALSE(Supports(Keep, Unused));
  EXPECT_FALSE(Unused);
  EXPECT_FALSE(Supports(static_cast<IInterface*>(nullptr), IShape::IID));
  EXPECT_FALSE(Supports(static_cast<TObject*>(nullptr), IShape::IID));
  EXPECT_EQ(Square->RefCount(), 2);  // Keep and Named; the probes left nothing behind
  // Starting from a non-null value shows that a failed query writes null to the output.
  void* Raw = reinterpret_cast<void*>(1);
  EXPECT_EQ(Keep->QueryInterface(IUnused::IID, &Raw), E_NOINTERFACE);
  EXPECT_EQ(Raw, nullptr);
}

// Its lifetime belongs to whoever created it, here a unique_ptr, and not to the references.
class TLauncher : public TInterfacedObjectNoRef, public INamed {
  QW_INTERFACES(TInterfacedObjectNoRef, INamed)
public:
  explicit TLauncher(bool* Freed) : FFreed(Freed) {}
  ~TLauncher() override { *FFreed = true; }
  const char* Name() override { return "launcher"; }

private:
  bool* FFreed;
};

TEST(TInterfacedObjectNoRef, SurvivesItsLastReleaseUntilTheOwnerFreesIt) {
  bool Freed = false;
  auto Owner = std::make_unique<TLauncher>(&Freed);
  {
    ComPtr<INamed> A(Owner.get());
    ComPtr<INamed> B = A;
    // No count is kept and both calls answer 0, so the ComPtrs can come and go without freeing the
    // object.
    EXPECT_EQ(A->AddRef(), 0);
    EXPECT_EQ(A->Release(), 0);
  }
  EXPECT_FALSE(Freed);
  EXPECT_STREQ(Owner->Name(), "launcher");
  Owner.reset();
  EXPECT_TRUE(Freed);
}

/// A controller that hands out one of its interfaces through an aggregated part.
class TDocument : public TInterfacedObject, public IShape {
public:
  // A query on this part is answered by the controller, so it can lead back to the document's
  // other interfaces.
  class TNamePart : public TAggregatedObject, public INamed {
    QW_INTERFACES(TAggregatedObject, INamed)
  public:
    using TAggregatedObject::TAggregatedObject;
    const char* Name() override { return "document"; }
  };
  // Counts on the controller like TNamePart, but answers queries only for its own interfaces.
  class TContainedPart : public TContainedObject, public INamed {
    QW_INTERFACES(TContainedObject, INamed)
  public:
    using TContainedObject::TContainedObject;
    const char* Name() override { return "contained"; }
  };

  explicit TDocument(int* Alive)
      : FAlive(Alive), Part(static_cast<IShape*>(this)), Contained(static_cast<IShape*>(this)) {
    ++*FAlive;
  }
  ~TDocument() override { --*FAlive; }
  Integer Sides() override { return 0; }

  // These three send calls made through the IShape base to TInterfacedObject, so that there is one
  // count for the whole document.
  HRESULT QueryInterface(const GUID& IID, void** Obj) override { return TInterfacedObject::QueryInterface(IID, Obj); }
  Integer AddRef() override { return TInterfacedObject::AddRef(); }
  Integer Release() override { return TInterfacedObject::Release(); }

protected:
  // INamed is not a base of the document, so a query for it gets the address of the member Part.
  // Each cast to the exact interface matters, because the void pointer loses the type and the
  // bases lie at different addresses.
  void* InterfaceOf(const GUID& IID) override {
    if (IID == IShape::IID) return static_cast<IShape*>(this);
    if (IID == INamed::IID) return static_cast<INamed*>(&Part);
    return TInterfacedObject::InterfaceOf(IID);
  }

private:
  int* FAlive;

public:
  TNamePart Part;
  TContainedPart Contained;
};

TEST(TAggregatedObject, DelegatesCountingAndQueriesToTheController) {
  int Alive = 0;
  auto* Doc = new TDocument(&Alive);
  ComPtr<IShape> Shape(Doc);
  ComPtr<INamed> Named = Shape.As<INamed>();
  EXPECT_STREQ(Named->Name(), "document");
  // Only Shape and Named are counted. The parts hold no reference to the document themselves,
  // since that would keep it from ever reaching zero.
  EXPECT_EQ(Doc->RefCount(), 2);
  ComPtr<INamed> Copy = Named;  // counting on the part counts the controller
  EXPECT_EQ(Doc->RefCount(), 3);
  EXPECT_EQ(Named.As<IShape>().Get(), Shape.Get());  // the part answers the controller's interfaces
  Shape.Reset();
  Copy.Reset();
  EXPECT_EQ(Alive, 1);  // the part keeps the whole object alive
  Named.Reset();
  EXPECT_EQ(Alive, 0);
}

TEST(TContainedObject, AnswersOnlyItsOwnInterfacesButCountsTheController) {
  int Alive = 0;
  auto* Doc = new TDocument(&Alive);
  ComPtr<IShape> Shape(Doc);
  // Taken straight from the member, because a query on the document for INamed would give Part
  // instead.
  ComPtr<INamed> Contained(static_cast<INamed*>(&Doc->Contained));
  EXPECT_EQ(Doc->RefCount(), 2);
  EXPECT_STREQ(Contained.As<INamed>()->Name(), "contained");
  // The document does implement IShape, but the contained part does not pass the query on.
  EXPECT_THROW(Contained.As<IShape>(), EIntfCastError);
  Shape.Reset();
  // The reference on the contained part is now the only one, and it keeps the whole document
  // alive.
  EXPECT_EQ(Alive, 1);
  Contained.Reset();
  EXPECT_EQ(Alive, 0);
}

TEST(HResult, CodesAndTexts) {
  EXPECT_TRUE(SUCCEEDED(S_FALSE));
  EXPECT_TRUE(FAILED(E_UNEXPECTED));
  // HRESULT is signed and failure codes are negative, so the cast is needed to compare with the
  // hex form.
  EXPECT_EQ(unsigned(E_UNEXPECTED), 0x8000FFFFu);
  EXPECT_EQ(HResultMessage(E_UNEXPECTED), "Catastrophic failure");
  EXPECT_EQ(HResultMessage(DISP_E_UNKNOWNNAME), "Unknown name");
  // A code without a text of its own is shown as its eight hex digits.
  EXPECT_EQ(HResultMessage(HRESULT(0x80041234)), "OLE error 80041234");
}

}  // namespace
}  // namespace qw
