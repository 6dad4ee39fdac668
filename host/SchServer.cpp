/*
 * Keeps schematic sheets as trees of nodes, reads and writes them as indented text, and hands them
 * to scripts as reference-counted interfaces. Ownership and counting are separate: a node belongs
 * to its parent, to its sheet's Removed list, to Loose or to the module's retired list, while the
 * count only tells whether a script still holds it. Reloading or closing a sheet ends its
 * iterators first, then passes its nodes to Retire, which tells their watchers and keeps those
 * still held. Changes mark the sheet modified, and redraw requests and robot messages reach the
 * module's listeners through Notify.
 */
#include "SchServer.h"

#include <algorithm>
#include <cerrno>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>

#include "base/AtomicFile.h"
#include "base/SafeCall.h"
#include "base/Strings.h"
#include "server/EndingObjects.h"

using namespace qw;
using namespace qw::RT_Sch;
using qw::RT_ClientServerInterface::IServerDocument;
using qw::RT_ClientServerInterface::IServerModule;

namespace qwhost {

namespace {

// The reference added here belongs to the caller. A nil value is passed on as nil with S_OK, so
// "there is none" is an answer and not a failure.
template <class I>
HRESULT Give(I* Value, I** Result) {
  if (Value) Value->AddRef();
  *Result = Value;
  return S_OK;
}

// A cross cast from the interface to the node behind it: nil for nil, and nil for an object some
// other implementation made, which the callers then refuse.
TSchNode* NodeOf(ISch_BasicContainer* Object) { return Object ? dynamic_cast<TSchNode*>(Object) : nullptr; }

/// The kinds a sheet file names, with their names there.
const std::pair<TObjectId, const char*> cKinds[] = {
    {eSchComponent, "Component"}, {eDesignator, "Designator"},   {eParameter, "Parameter"},
    {ePin, "Pin"},                {ePort, "Port"},               {eWire, "Wire"},
    {eSheetSymbol, "SheetSymbol"}, {eSheetName, "SheetName"},    {eSheetFileName, "SheetFileName"},
    {eSheetEntry, "SheetEntry"},
};

// Nil for a kind the file format has no name for; WriteNode leaves such an object out.
const char* KindName(TObjectId K) {
  for (const auto& [Kind, Name] : cKinds)
    if (Kind == K) return Name;
  return nullptr;
}

// Indexed by the TPortIO value, and also the text stored in the node and in the file, so the order
// must stay that of the enumeration.
const char* const cIONames[] = {"Unspecified", "Output", "Input", "Bidirectional"};

// The match is exact, letter case included. Text that matches none reads as unspecified, but the
// node keeps its own text, so saving writes it back unchanged.
TPortIO IOOf(const WideString& Text) {
  for (int I = 0; I < 4; ++I)
    if (WideToUtf8(Text) == cIONames[I]) return TPortIO(I);
  return ePortUnspecified;
}

/// Who asked to be told when an object ends, and whether it has: the object's IEndingObject,
/// counted as the object is.
class TEndWatch final : public IEndingObject {
public:
  explicit TEndWatch(IInterface& Owner) : FOwner(Owner) {}
  HRESULT QueryInterface(const GUID& IID, void** Obj) override {
    // Everything but the ending interface goes to the owner, and so do the counts below: holding
    // the watch holds the object, and both answer as one COM identity.
    if (IID != IEndingObject::IID) return FOwner.QueryInterface(IID, Obj);
    *Obj = this;
    AddRef();
    return S_OK;
  }
  Integer AddRef() override { return FOwner.AddRef(); }
  Integer Release() override { return FOwner.Release(); }
  HRESULT AdviseEnd(IEndSink* Sink) override {
    if (FEnded) return E_FAIL;
    FSinks.push_back(Sink);
    return S_OK;
  }
  HRESULT UnadviseEnd(IEndSink* Sink) override {
    std::erase(FSinks, Sink);
    return S_OK;
  }
  bool Ended() const { return FEnded; }
  /// Tells everyone who asked, once; a sink may leave (and its holder let go of the object) as it
  /// is told.
  void End() {
    // The flag is set before anyone is told, so a second End does nothing and AdviseEnd fails from
    // here on. The list is moved out before the walk, so a sink that calls UnadviseEnd while it is
    // told changes the emptied FSinks and not the list being walked.
    if (std::exchange(FEnded, true)) return;
    for (IEndSink* Sink : std::exchange(FSinks, {})) Sink->ObjectEnded();
  }

private:
  IInterface& FOwner;
  std::vector<IEndSink*> FSinks;
  bool FEnded = false;
};

/// The failure of an operation on what a sheet handed out before it was reloaded or closed.
HRESULT Gone() {
  return SafeCall([] { throw std::runtime_error("the object's sheet was reloaded or closed since"); });
}

/// What every object answers: its kind, text, place, owner and the objects it holds.
template <class Fake, class Base = TSchNode>
class TNodeOf : public Fake, public Base {
public:
  template <class... A>
  explicit TNodeOf(TObjectId K, A&&... Args) : Base(std::forward<A>(Args)...) {
    this->Kind = K;
    // A query for IEndingObject on the object is answered by its watch, which is built before this
    // body runs.
    this->FakeAnswer(IEndingObject::IID, &FWatch);
  }
  ISch_BasicContainer* Container() override { return this; }
  // The count says whether anyone outside holds the node; it does not own it. Retire asks this to
  // decide whether an ended node may be destroyed yet.
  bool Held() const override { return this->FakeRefCount() > 0; }

  /// The object's identity in robot messages: the node.
  HRESULT I_ObjectAddress(Pointer* R) override {
    *R = static_cast<TSchNode*>(this);
    return S_OK;
  }
  HRESULT GetState_ObjectId(TObjectId* R) override {
    *R = this->Kind;
    return S_OK;
  }
  HRESULT GetState_Text(WideString* R) override {
    *R = this->Text;
    return S_OK;
  }
  HRESULT SetState_Text(const WideString& V) override {
    this->Text = V;
    return Touched();
  }
  HRESULT GetState_Location(TLocation* R) override {
    *R = this->Location;
    return S_OK;
  }
  HRESULT SetState_Location(const TLocation& L) override {
    this->Location = L;
    return Touched();
  }
  HRESULT GetState_SchBasicContainer(ISch_BasicContainer** R) override {
    // Nil for a sheet, a loose object, one taken out with RemoveSchObject and one that has ended,
    // since none of these has a parent.
    return Give(this->Parent ? this->Parent->Container() : nullptr, R);
  }
  HRESULT GetState_OwnerSchDocument(ISch_Document** R) override;
  HRESULT AddSchObject(ISch_BasicContainer* AObject) override;
  HRESULT RemoveSchObject(ISch_BasicContainer* AObject) override;
  HRESULT SchIterator_Create(ISch_Iterator** R) override;
  HRESULT SchIterator_Destroy(ISch_Iterator** AIterator) override {
    // Gives back the caller's reference and clears the caller's variable; the iterator deletes
    // itself if that was the last one.
    if (*AIterator) (*AIterator)->Release();
    *AIterator = nullptr;
    return S_OK;
  }

  /// The object asks to be redrawn.
  HRESULT GraphicallyInvalidate() override {
    if (this->Sheet) this->Sheet->Invalidate(*this);
    return S_OK;
  }

protected:
  HRESULT Touched() {
    // A loose object has no sheet, so changing it marks nothing. One in a sheet's Removed list
    // still points to that sheet, so changing it does mark the sheet modified.
    if (this->Sheet) this->Sheet->Modified = true;
    return S_OK;
  }
  void TellEnded() override { FWatch.End(); }

private:
  TEndWatch FWatch{*static_cast<Fake*>(this)};
};

class TSchIterator;

/// The iterators that live, so that those over a sheet end when it is reloaded or closed.
std::vector<TSchIterator*>& LiveIterators() {
  static std::vector<TSchIterator*> Iterators;
  return Iterators;
}

/// Walks the children of a node at the moment of FirstSchObject, the kinds of the filter only;
/// with every level, their children too, depth first. It holds its node and what it found, and
/// ends with the node's sheet's objects: it then finds nothing.
class TSchIterator final : public TFakeISch_Iterator {
public:
  // FOwnerRef counts as a holder of the node, so Retire would not destroy it under a living
  // iterator. FOwner is a plain reference and may be used only until the watch has ended, which is
  // why the other methods test that first.
  explicit TSchIterator(TSchNode& Owner) : FOwner(Owner), FOwnerRef(Owner.Container()) {
    FakeAnswer(IEndingObject::IID, &FWatch);
    LiveIterators().push_back(this);
  }
  ~TSchIterator() { std::erase(LiveIterators(), this); }
  Integer Release() override {
    // The count is kept in a local because the object may be gone by the time it is returned.
    // Unlike the nodes, an iterator has no owner but its references.
    const Integer N = TFakeISch_Iterator::Release();
    if (N == 0) delete this;
    return N;
  }
  /// Whether the iterator walks objects of the sheet.
  bool Over(const TSchSheet& Sheet) const { return !FWatch.Ended() && (&FOwner == &Sheet || FOwner.Sheet == &Sheet); }
  void End() {
    // What it holds is let go before the sinks are told. A sink may drop the last reference to the
    // iterator, so the caller must hold one of its own, as EndObjects does.
    FFound.clear();
    FOwnerRef = nullptr;
    FWatch.End();
  }
  HRESULT SetState_FilterAll() override {
    FKinds.reset();
    return S_OK;
  }
  HRESULT AddFilter_ObjectSet(const TObjectSet& S) override {
    // Replaces the earlier set, it does not add to it. Like the depth, it takes effect at the next
    // FirstSchObject, since NextSchObject only steps through what was already collected.
    FKinds = S;
    return S_OK;
  }
  HRESULT SetState_IterationDepth(TIterationDepth D) override {
    FDepth = D;
    return S_OK;
  }
  HRESULT FirstSchObject(ISch_BasicContainer** R) override {
    *R = nullptr;
    if (FWatch.Ended()) return Gone();
    // The result is a snapshot with a reference to each object: adding or removing objects during
    // the walk does not disturb it, and an object removed meanwhile is still handed out. Calling
    // this again collects anew.
    FFound.clear();
    Collect(FOwner);
    FNext = 0;
    return NextSchObject(R);
  }
  HRESULT NextSchObject(ISch_BasicContainer** R) override {
    *R = nullptr;
    if (FWatch.Ended()) return Gone();
    // An object found that has ended since (it moved to a sheet that was reloaded) is passed by.
    while (FNext < FFound.size() && NodeOf(FFound[FNext].Get())->Ended()) ++FNext;
    // Past the last object the answer is nil with S_OK, and stays so on further calls.
    return Give(FNext < FFound.size() ? FFound[FNext++].Get() : nullptr, R);
  }

private:
  void Collect(const TSchNode& Node) {
    // The filter decides what is reported, not where the walk goes: with all levels and a filter
    // of pins, a component is passed over but its pins are found. A parent comes before its
    // children, and children keep the order they have in the node.
    for (const std::unique_ptr<TSchNode>& C : Node.Children) {
      if (!FKinds || FKinds->Contains(C->Kind)) FFound.emplace_back(C->Container());
      if (FDepth == eIterateAllLevels) Collect(*C);
    }
  }
  TSchNode& FOwner;
  ComPtr<ISch_BasicContainer> FOwnerRef;
  std::optional<TObjectSet> FKinds;
  TIterationDepth FDepth = eIterateFirstLevel;
  std::vector<ComPtr<ISch_BasicContainer>> FFound;
  size_t FNext = 0;
  TEndWatch FWatch{*static_cast<ISch_Iterator*>(this)};
};

template <class Fake, class Base>
HRESULT TNodeOf<Fake, Base>::GetState_OwnerSchDocument(ISch_Document** R) {
  // QueryInterface adds the reference the caller receives, so Give is not used here. An object
  // without a sheet answers nil.
  ISch_Document* Doc = nullptr;
  if (this->Sheet) this->Sheet->Container()->QueryInterface(ISch_Document::IID, reinterpret_cast<void**>(&Doc));
  *R = Doc;
  return S_OK;
}

/// The objects made by the factory that no sheet holds yet.
std::vector<std::unique_ptr<TSchNode>>& Loose() {
  // One list for the whole process. It owns what SchObjectFactory makes and what is removed from
  // an object that has no sheet, until AddSchObject takes it.
  static std::vector<std::unique_ptr<TSchNode>> Nodes;
  return Nodes;
}

std::unique_ptr<TSchNode> TakeOut(std::vector<std::unique_ptr<TSchNode>>& From, TSchNode* Node) {
  // Looks at the direct entries of the list only, not below them. Nil means Node is not there and
  // From is unchanged; otherwise the caller now owns the node and the others keep their order.
  auto It = std::find_if(From.begin(), From.end(), [Node](const auto& P) { return P.get() == Node; });
  if (It == From.end()) return nullptr;
  std::unique_ptr<TSchNode> Taken = std::move(*It);
  From.erase(It);
  return Taken;
}

/// The levels of Node and the objects below it (1 for an object that holds none).
int Levels(const TSchNode& Node) {
  // A component with one pin gives 2: the component is walked at level 1, its pin at level 2.
  int Most = 0;
  std::vector<std::pair<const TSchNode*, int>> Walk{{&Node, 1}};
  while (!Walk.empty()) {
    const auto [N, Level] = Walk.back();
    Walk.pop_back();
    Most = std::max(Most, Level);
    for (const std::unique_ptr<TSchNode>& C : N->Children) Walk.emplace_back(C.get(), Level + 1);
  }
  return Most;
}

template <class Fake, class Base>
HRESULT TNodeOf<Fake, Base>::AddSchObject(ISch_BasicContainer* AObject) {
  TSchNode* Node = NodeOf(AObject);
  if (!Node) return E_INVALIDARG;
  if (this->Ended() || Node->Ended()) return Gone();
  // The objects above this one, up to its sheet or to the object no sheet holds that it belongs
  // to; an object cannot take itself or one that holds it.
  int Above = 0;
  // Above counts this object and all that hold it, and the topmost is subtracted below. For a
  // component lying on a sheet Above is 2, so it sits on level 1, and adding a pin (Levels 1)
  // makes 2 levels. Under a loose top the sum is taken again, for the whole tree, when that top is
  // itself added.
  for (const TSchNode* P = this; P; P = P->Parent, ++Above)
    if (P == Node) return E_INVALIDARG;
  if (Above - 1 + Levels(*Node) > cMaxSchNesting)
    return SafeCall([] {
      throw std::runtime_error("objects of a sheet nest at most " + std::to_string(cMaxSchNesting) + " levels deep");
    });
  // The checks come before the taking, so a refused object stays where it was. Only a loose object
  // or one in its sheet's Removed list can be taken; one that still has a parent must be removed
  // from it first. An object removed from one sheet may be added to another, as Adopt sets its new
  // sheet.
  std::unique_ptr<TSchNode> Taken = TakeOut(Loose(), Node);
  if (!Taken && Node->Sheet) Taken = TakeOut(Node->Sheet->Removed, Node);
  if (!Taken) return E_INVALIDARG;  // held by another object already
  this->Adopt(std::move(Taken));
  return Touched();
}

template <class Fake, class Base>
HRESULT TNodeOf<Fake, Base>::RemoveSchObject(ISch_BasicContainer* AObject) {
  if (this->Ended()) return Gone();
  TSchNode* Node = NodeOf(AObject);
  // Only a direct child can be removed; a grandchild is refused like a stranger.
  std::unique_ptr<TSchNode> Taken = Node ? TakeOut(this->Children, Node) : nullptr;
  if (!Taken) return E_INVALIDARG;
  Taken->Parent = nullptr;
  // The node keeps its Sheet pointer, by which AddSchObject finds it in Removed again. It also
  // ends with that sheet when the sheet is reloaded or closed.
  if (this->Sheet) this->Sheet->Removed.push_back(std::move(Taken));
  else Loose().push_back(std::move(Taken));
  return Touched();
}

template <class Fake, class Base>
HRESULT TNodeOf<Fake, Base>::SchIterator_Create(ISch_Iterator** R) {
  *R = nullptr;
  if (this->Ended()) return Gone();
  // A new iterator starts without references, so the one added here is the caller's and its
  // release deletes the iterator.
  auto* It = new TSchIterator(*this);
  It->AddRef();
  *R = It;
  return S_OK;
}

/// The name-and-text objects: parameters, designators, the names of sheet symbols.
template <class Fake>
class TNamedNode : public TNodeOf<Fake> {
public:
  using TNodeOf<Fake>::TNodeOf;
  HRESULT GetState_Name(WideString* R) override {
    *R = this->Name;
    return S_OK;
  }
  HRESULT SetState_Name(const WideString& V) override {
    this->Name = V;
    return this->Touched();
  }
};

class TComplexText : public TNodeOf<TFakeISch_ComplexText> {
public:
  using TNodeOf::TNodeOf;
};

class TPinNode : public TNamedNode<TFakeISch_Pin> {
public:
  using TNamedNode::TNamedNode;
  HRESULT GetState_Designator(WideString* R) override {
    *R = Text;
    return S_OK;
  }
  HRESULT SetState_Designator(const WideString& V) override {
    Text = V;
    return Touched();
  }
};

/// Ports and sheet entries: a name and a direction.
template <class Fake>
class TConnectorNode : public TNamedNode<Fake> {
public:
  using TNamedNode<Fake>::TNamedNode;
  HRESULT GetState_IOType(TPortIO* R) override {
    *R = IOOf(this->IO);
    return S_OK;
  }
  HRESULT SetState_IOType(TPortIO V) override {
    // A value outside the four becomes "Unspecified": the cast makes a negative one large, so a
    // single comparison catches both ends.
    this->IO = Utf8ToWide(cIONames[unsigned(V) < 4 ? unsigned(V) : 0]);
    return this->Touched();
  }
};

class TComponentNode : public TNodeOf<TFakeISch_Component> {
public:
  using TNodeOf::TNodeOf;
  HRESULT GetState_SchDesignator(ISch_Designator** R) override {
    TSchNode* D = Child(eDesignator);
    // A component without a designator gets an empty one on first asking, so callers always have
    // an object to write to. Asking does not mark the sheet modified; setting the designator's
    // text does.
    if (!D) D = Adopt(MakeSchNode(eDesignator));
    return Give(dynamic_cast<ISch_Designator*>(D->Container()), R);
  }
  HRESULT GetState_LibReference(WideString* R) override {
    *R = LibRef;
    return S_OK;
  }
  HRESULT SetState_LibReference(const WideString& V) override {
    LibRef = V;
    return Touched();
  }
  HRESULT AddSchParameter(ISch_Parameter** R) override {
    // Each call adds another parameter, empty as yet. The component owns it and the caller gets a
    // counted reference to fill it in.
    TSchNode* P = Adopt(MakeSchNode(eParameter));
    Touched();
    return Give(dynamic_cast<ISch_Parameter*>(P->Container()), R);
  }
};

class TSheetSymbolNode : public TNodeOf<TFakeISch_SheetSymbol> {
public:
  using TNodeOf::TNodeOf;
  HRESULT GetState_SchSheetFileName(ISch_SheetFileName** R) override { return Part<ISch_SheetFileName>(eSheetFileName, R); }
  HRESULT GetState_SchSheetName(ISch_SheetName** R) override { return Part<ISch_SheetName>(eSheetName, R); }

private:
  template <class I>
  HRESULT Part(TObjectId K, I** R) {
    // As with a component's designator, the part is made the first time it is asked for and found
    // again afterwards, so a symbol gets no second one this way.
    TSchNode* N = Child(K);
    if (!N) N = Adopt(MakeSchNode(K));
    return Give(dynamic_cast<I*>(N->Container()), R);
  }
};

using TSheetFileNameNode = TNodeOf<TFakeISch_SheetFileName>;
using TSheetNameNode = TNodeOf<TFakeISch_SheetName>;

}  // namespace

void TSchNode::End() {
  if (std::exchange(FEnded, true)) return;
  TellEnded();
}

TSchNode* TSchNode::Child(TObjectId K) const {
  for (const std::unique_ptr<TSchNode>& C : Children)
    if (C->Kind == K) return C.get();
  return nullptr;
}

TSchNode* TSchNode::Adopt(std::unique_ptr<TSchNode> Node) {
  Node->Parent = this;
  // Parent is set for the top node alone, as the links below it are right already, but the sheet
  // must reach every node of the subtree: Touched, redraws and removal all go by it. Under a loose
  // object the sheet handed down is nil.
  std::vector<TSchNode*> Walk{Node.get()};
  while (!Walk.empty()) {
    TSchNode* N = Walk.back();
    Walk.pop_back();
    N->Sheet = Sheet;
    for (auto& C : N->Children) Walk.push_back(C.get());
  }
  Children.push_back(std::move(Node));
  // The pointer stays good when Children grows, since the vector moves the owners and not the
  // nodes.
  return Children.back().get();
}

// The new node has no parent and no sheet, and the caller must place it. Nil for every kind not
// listed, eSheet included: sheets are made by CreateDocument.
std::unique_ptr<TSchNode> MakeSchNode(TObjectId Kind) {
  switch (Kind) {
    case eSchComponent: return std::make_unique<TComponentNode>(Kind);
    case eDesignator: {
      auto D = std::make_unique<TNamedNode<TFakeISch_Designator>>(Kind);
      D->Name = u"Designator";
      return D;
    }
    case eParameter: return std::make_unique<TNamedNode<TFakeISch_Parameter>>(Kind);
    case ePin: return std::make_unique<TPinNode>(Kind);
    case ePort: return std::make_unique<TConnectorNode<TFakeISch_Port>>(Kind);
    case eSheetEntry: return std::make_unique<TConnectorNode<TFakeISch_SheetEntry>>(Kind);
    case eWire: return std::make_unique<TNodeOf<TFakeISch_Wire>>(Kind);
    case eSheetSymbol: return std::make_unique<TSheetSymbolNode>(Kind);
    case eSheetFileName: return std::make_unique<TSheetFileNameNode>(Kind);
    case eSheetName: return std::make_unique<TSheetNameNode>(Kind);
    default: return nullptr;
  }
}

// --- Sheets --------------------------------------------------------------------------------

namespace {

/// The document the host holds for a sheet: loading and saving its file. A closed sheet's
/// document ends with it: it loads and saves nothing.
class TSheetDocument : public RT_ClientServerInterface::TFakeIServerDocument {
public:
  TSheetDocument(TSchSheet& Sheet, TSchServerModule& Module) : FSheet(Sheet), FModule(Module) {
    FakeAnswer(IEndingObject::IID, &FWatch);
  }
  HRESULT DoFileLoad(LongBool* R) override {
    *R = false;
    // Only a closed document answers with a failure. A file that cannot be read or parsed gives
    // S_OK with false.
    if (FSheet.Closed) return Closed();
    std::string Error;
    *R = FSheet.Load(Error);
    return S_OK;
  }
  HRESULT DoFileSave(const WideString&, LongBool* R) override {
    *R = false;
    if (FSheet.Closed) return Closed();
    std::string Error;
    *R = FSheet.Save(Error);
    // Cleared after a successful write only, so a failed save leaves the sheet marked. The file
    // written is the sheet's own FileName; the name passed in is not used.
    if (*R) FSheet.Modified = false;
    return S_OK;
  }
  HRESULT GetFileName(WideString* R) override {
    *R = FSheet.FileName;
    return S_OK;
  }
  HRESULT GetKind(WideString* R) override {
    *R = u"SCH";
    return S_OK;
  }
  HRESULT GetModified(LongBool* R) override {
    *R = FSheet.Modified;
    return S_OK;
  }
  HRESULT SetModified(const LongBool V) override {
    FSheet.Modified = V;
    return S_OK;
  }
  HRESULT GetServerModule(IServerModule** R) override { return Give<IServerModule>(&FModule, R); }
  bool Held() const { return FakeRefCount() > 0; }
  void End() { FWatch.End(); }

private:
  static HRESULT Closed() {
    return SafeCall([] { throw std::runtime_error("the document is closed"); });
  }
  TSchSheet& FSheet;
  TSchServerModule& FModule;
  TEndWatch FWatch{*static_cast<IServerDocument*>(this)};
};

class TSheetNode : public TNodeOf<TFakeISch_Sheet, TSchSheet> {
public:
  using TNodeOf::TNodeOf;
  /// The sheet waits for those who hold its document too.
  bool Held() const override;
  HRESULT GetState_DocumentName(WideString* R) override {
    *R = FileName;
    return S_OK;
  }
  HRESULT LockViewUpdate() override { return ++ViewLocks, S_OK; }
  HRESULT UnLockViewUpdate() override { return UnlockView(), S_OK; }
  HRESULT UpdateDisplayForCurrentSheet() override {
    // Redraws the module's current sheet, which need not be the one the call was made on. If that
    // sheet's view is locked, the request waits there.
    if (Module.Current) Module.Current->Invalidate(*Module.Current);
    return S_OK;
  }
  HRESULT UpdateDocumentProperties() override {
    TSchNotice N;
    N.Kind = TSchNotice::Properties;
    N.Object = this;
    Module.Notify(N);
    return S_OK;
  }
};

}  // namespace

struct TSchSheet::TImpl {
  std::unique_ptr<TSheetDocument> Document;
};

TSchSheet::TSchSheet(TSchServerModule& Module, WideString AFileName)
    : FileName(std::move(AFileName)), Module(Module), FImpl(new TImpl) {
  // A sheet is its own Sheet, so marking, redrawing and adopting work on it as on any node below
  // it.
  Sheet = this;
  FImpl->Document = std::make_unique<TSheetDocument>(*this, Module);
}

TSchSheet::~TSchSheet() = default;

// The document is a part of the sheet and refers back to it, so it cannot outlive the sheet.
// References to either one keep the sheet in the retired list.
bool TSheetNode::Held() const { return FakeRefCount() > 0 || DocumentHeld(); }

bool TSchSheet::DocumentHeld() const { return FImpl->Document->Held(); }

void TSchSheet::EndObjects() {
  // The iterators over them first: they hold what they found.
  std::vector<ComPtr<ISch_Iterator>> Iterators;
  // References are gathered before any iterator is ended. Ending one may drop its last reference,
  // and its destructor erases it from LiveIterators, which must not happen while that list is
  // walked.
  for (TSchIterator* It : LiveIterators())
    if (It->Over(*this)) Iterators.emplace_back(It);
  for (const ComPtr<ISch_Iterator>& It : Iterators) static_cast<TSchIterator*>(It.Get())->End();
  Iterators.clear();
  // Both lists are emptied before Retire tells anyone, so a sink that looks at the sheet finds
  // none of the ending objects in it.
  std::vector<std::unique_ptr<TSchNode>> Nodes = std::move(Children);
  Children.clear();
  for (std::unique_ptr<TSchNode>& N : Removed) Nodes.push_back(std::move(N));
  Removed.clear();
  // Redraws waiting for the ended objects would point to nodes that may be destroyed. The sheet's
  // own entry stays, as a reload does not end the sheet.
  std::erase_if(PendingRedraws, [this](const TSchNode* N) { return N != this; });
  Module.Retire(std::move(Nodes));
}

void TSchSheet::Close() {
  // The flag goes up first, so the document refuses to load or save while the rest ends. The
  // objects end before the document, and the sheet itself comes last.
  if (std::exchange(Closed, true)) return;
  EndObjects();
  FImpl->Document->End();
  End();
}

ISch_BasicContainer* TSchSheet::Container() { return Intf(); }

void TSchSheet::Invalidate(const TSchNode& Object) {
  if (ViewLocks > 0) {
    // Under a lock an object is noted once, however often it asks, in the order of first asking.
    if (std::find(PendingRedraws.begin(), PendingRedraws.end(), &Object) == PendingRedraws.end())
      PendingRedraws.push_back(&Object);
    return;
  }
  TSchNotice N;
  N.Kind = &Object == this ? TSchNotice::Redraw : TSchNotice::Invalidate;
  N.Object = &Object;
  Module.Notify(N);
}

void TSchSheet::UnlockView() {
  // Locks nest: with two held, the first unlock leaves one and sends nothing. An unlock without a
  // lock is ignored, so the count cannot fall below zero.
  if (ViewLocks == 0 || --ViewLocks > 0) return;
  // Taken out of the member first, so a listener that locks the view again and invalidates fills a
  // fresh list instead of the one being walked. The sheet is skipped in the loop because the last
  // line sends its redraw in any case, once.
  std::vector<const TSchNode*> Pending = std::move(PendingRedraws);
  PendingRedraws.clear();
  for (const TSchNode* O : Pending)
    if (O != this) Invalidate(*O);
  Invalidate(*this);
}

void TSchServerModule::Notify(const TSchNotice& Notice) const {
  for (const auto& Listener : Listeners) Listener(Notice);
}
// This downcast holds because CreateDocument makes each sheet as a TSheetNode; a plain TSchSheet
// must not be created.
ISch_Sheet* TSchSheet::Intf() { return static_cast<TSheetNode*>(this); }
IServerDocument* TSchSheet::Document() { return FImpl->Document.get(); }

namespace {

std::string Escape(const WideString& W) {
  std::string Out;
  // Tabs and line ends separate fields and objects in the file, so they cannot stand in a value as
  // they are. An equals sign needs no escape, as Read splits at the first one. Walking UTF-8 by
  // bytes is sound, since no byte of a longer character equals one of these.
  for (char C : WideToUtf8(W)) {
    if (C == '\\') Out += "\\\\";
    else if (C == '\t') Out += "\\t";
    else if (C == '\n') Out += "\\n";
    else if (C == '\r') Out += "\\r";
    else Out += C;
  }
  return Out;
}

WideString Unescape(std::string_view S) {
  std::string Out;
  for (size_t I = 0; I < S.size(); ++I) {
    // A backslash at the very end stands for itself. An escape that is not t, n or r gives the
    // character after the backslash, which also covers the doubled one. One pass matters: a
    // doubled backslash followed by t comes back as a backslash and a t, not as a tab.
    if (S[I] != '\\' || I + 1 == S.size()) {
      Out += S[I];
      continue;
    }
    const char C = S[++I];
    Out += C == 't' ? '\t' : C == 'n' ? '\n' : C == 'r' ? '\r' : C;
  }
  return Utf8ToWide(Out);
}

void WriteNode(const TSchNode& N, int Depth, std::string& Out) {
  const char* Kind = KindName(N.Kind);
  // An object without a file name is left out together with all it holds.
  if (!Kind) return;
  Out.append(size_t(Depth) * 2, ' ');
  Out += Kind;
  auto Field = [&Out](const char* Key, const WideString& V) {
    // Empty fields are omitted, while X and Y are written each time. A pin inside a component
    // gives two spaces, "Pin", then for instance Name=VCC, Text=1, X=100 and Y=200, each after a
    // tab.
    if (!V.empty()) Out += std::string("\t") + Key + "=" + Escape(V);
  };
  Field("Name", N.Name);
  Field("Text", N.Text);
  Field("LibRef", N.LibRef);
  Field("IO", N.IO);
  Out += "\tX=" + std::to_string(N.Location.X) + "\tY=" + std::to_string(N.Location.Y) + "\n";
  for (const std::unique_ptr<TSchNode>& C : N.Children) WriteNode(*C, Depth + 1, Out);
}

constexpr const char* cSheetHeader = "QuillworkSheet 1";

}  // namespace

std::string TSchSheet::Write() const {
  std::string Out = std::string(cSheetHeader) + "\n";
  // Comment lines are gathered right below the header, wherever they stood in the file that was
  // read.
  for (const std::string& Line : Comments) Out += Line + "\n";
  for (const std::unique_ptr<TSchNode>& C : Children) WriteNode(*C, 0, Out);
  return Out;
}

bool TSchSheet::Load(std::string& Error) {
  AnsiString Content;
  if (!ReadFileContent(WideToUtf8(FileName), Content)) {
    // errno must be read at once, before another call can change it. The sheet keeps its objects
    // when the file cannot be read.
    Error = FileErrorText(errno);
    return false;
  }
  return Read(Content, Error);
}

bool TSchSheet::Read(std::string_view Content, std::string& Error) {
  std::istringstream In{std::string(Content)};
  std::string Line;
  // Everything is built in locals and reaches the sheet after the last line has parsed, so an
  // error leaves the sheet as it was.
  std::vector<std::unique_ptr<TSchNode>> Top;
  std::vector<std::string> Notes;
  std::vector<std::pair<int, TSchNode*>> Open;  // depth, node
  int LineNo = 0;
  auto Fail = [&](const std::string& Why) {
    Error = "line " + std::to_string(LineNo) + ": " + Why;
    return false;
  };
  while (std::getline(In, Line)) {
    ++LineNo;
    if (!Line.empty() && Line.back() == '\r') Line.pop_back();
    if (LineNo == 1) {
      if (Line != cSheetHeader) return Fail("not a sheet file");
      continue;
    }
    if (Line.find_first_not_of(' ') == std::string::npos) continue;
    if (Line[Line.find_first_not_of(' ')] == '#') {
      Notes.push_back(Line);
      continue;
    }
    const size_t Indent = Line.find_first_not_of(' ');
    if (Indent % 2) return Fail("odd indentation");
    // The test comes before the conversion to int, so a huge indentation cannot overflow. Depths
    // run from 0 to cMaxSchNesting - 1, the same limit AddSchObject keeps.
    if (Indent / 2 >= size_t(cMaxSchNesting))
      return Fail("objects nested more than " + std::to_string(cMaxSchNesting) + " levels deep");
    const int Depth = int(Indent / 2);
    std::vector<std::string> Parts;
    std::string_view Rest(Line);
    Rest.remove_prefix(Indent);
    for (size_t Tab; (Tab = Rest.find('\t')) != std::string_view::npos; Rest.remove_prefix(Tab + 1))
      Parts.emplace_back(Rest.substr(0, Tab));
    Parts.emplace_back(Rest);
    std::unique_ptr<TSchNode> Node;
    for (const auto& [Kind, Name] : cKinds)
      if (Parts[0] == Name) Node = MakeSchNode(Kind);
    if (!Node) return Fail("unknown object \"" + Parts[0] + "\"");
    for (size_t I = 1; I < Parts.size(); ++I) {
      const size_t Eq = Parts[I].find('=');
      if (Eq == std::string::npos) return Fail("a field without \"=\"");
      const std::string Key = Parts[I].substr(0, Eq);
      const std::string_view Value = std::string_view(Parts[I]).substr(Eq + 1);
      if (Key == "Name") Node->Name = Unescape(Value);
      else if (Key == "Text") Node->Text = Unescape(Value);
      else if (Key == "LibRef") Node->LibRef = Unescape(Value);
      else if (Key == "IO") Node->IO = Unescape(Value);
      else if (Key == "X" || Key == "Y") {
        Integer V = 0;
        if (!TryStrToInt(std::string(Value), V)) return Fail("a coordinate that is no number");
        (Key == "X" ? Node->Location.X : Node->Location.Y) = V;
      } else return Fail("unknown field \"" + Key + "\"");
    }
    while (!Open.empty() && Open.back().first >= Depth) Open.pop_back();
    // Open holds the path to the last object, already cut back to depths smaller than this one.
    // After a component (0) and its pin (1), another line of depth 1 drops the pin and lands under
    // the component. A line of depth 2 right after a component finds 0 where 1 is needed and
    // fails.
    if (Depth > 0 && (Open.empty() || Open.back().first != Depth - 1)) return Fail("indented below nothing");
    // Taken before the owner is moved away; the node itself stays in place.
    TSchNode* Placed = Node.get();
    if (Depth == 0) Top.push_back(std::move(Node));
    else Open.back().second->Children.push_back(std::move(Node)), Placed->Parent = Open.back().second;
    Open.emplace_back(Depth, Placed);
  }
  // Empty content never enters the loop, so the header check there cannot refuse it.
  if (LineNo == 0) return Fail("not a sheet file");
  // What the sheet held before ends: scripts may hold it, but it is no part of the sheet now.
  EndObjects();
  // The nodes below the top have had their parents since parsing; this gives the whole tree its
  // sheet.
  for (std::unique_ptr<TSchNode>& N : Top) Adopt(std::move(N));
  Comments = std::move(Notes);
  Modified = false;
  return true;
}

bool TSchSheet::Save(std::string& Error) const {
  if (!WriteFileAtomic(WideToUtf8(FileName), Write())) {
    Error = FileErrorText(errno);
    return false;
  }
  return true;
}

// --- The server ----------------------------------------------------------------------------

namespace {

// The robot messages of a modification.
constexpr Word cBeginModify = 2, cEndModify = 3, cCancelModify = 5;

/// What a modification may change of an object, kept from its begin to its end.
struct TNodeState {
  WideString Name, Text, LibRef, IO;
  TLocation Location{};
  // Kept so that cancelling the only change to an unmodified sheet leaves it unmodified.
  bool SheetModified = false;
};

bool Holds(const TSchNode& Node, const void* Address) {
  // Addresses are compared and the one passed in is not followed, so any number a script sends can
  // be tested here.
  if (&Node == Address) return true;
  for (const std::unique_ptr<TSchNode>& C : Node.Children)
    if (Holds(*C, Address)) return true;
  return false;
}

/// Hears the robot messages: an object's modification begins, ends (it stays) or is cancelled
/// (the object is put back as it was when the modification began).
class TRobotManager : public TFakeISch_RobotManager {
public:
  explicit TRobotManager(TSchServerModule& Module) : FModule(Module) {}
  HRESULT SendMessage(Pointer ASource, Pointer ADestination, Word MessageID, Pointer AData) override {
    // Recorded and passed on before the source is looked up, so messages about unknown objects are
    // heard too. The lookup comes after the listeners, so an object they caused to end is not
    // found any more.
    FModule.RobotMessages.push_back(MessageID);
    TSchNotice N;
    N.MessageId = MessageID, N.Source = ASource, N.Destination = ADestination, N.Data = AData;
    FModule.Notify(N);
    TSchNode* Node = Find(ASource);
    if (!Node) return S_OK;
    switch (MessageID) {
      case cBeginModify:
        // A second begin for the same object replaces what the first one kept.
        FBegun[Node] = {Node->Name, Node->Text, Node->LibRef, Node->IO, Node->Location,
                        Node->Sheet && Node->Sheet->Modified};
        break;
      case cEndModify: FBegun.erase(Node); break;
      case cCancelModify:
        if (auto It = FBegun.find(Node); It != FBegun.end()) {
          const TNodeState& Was = It->second;
          // If a script begins on a clean sheet, changes the text from R1 to R2 and cancels, the
          // text is R1 again and the sheet is unmodified. Children added or removed meanwhile are
          // not put back.
          Node->Name = Was.Name, Node->Text = Was.Text, Node->LibRef = Was.LibRef, Node->IO = Was.IO;
          Node->Location = Was.Location;
          if (Node->Sheet) Node->Sheet->Modified = Was.SheetModified;
          FBegun.erase(It);
        }
        break;
      default: break;
    }
    return S_OK;
  }

  /// The object has ended: what its modification kept goes.
  void Forget(const TSchNode* Node) { FBegun.erase(const_cast<TSchNode*>(Node)); }

private:
  /// The object of the address a script passed; nil for an address that is no object of the
  /// open sheets (a number is never taken on trust).
  TSchNode* Find(const void* Address) const {
    if (!Address) return nullptr;
    // The cast back is right because I_ObjectAddress hands out the TSchNode pointer, the same one
    // Holds compares. Loose and removed objects are not in these trees, so their modifications are
    // not kept.
    for (const std::unique_ptr<TSchSheet>& S : FModule.Sheets)
      if (Holds(*S, Address)) return static_cast<TSchNode*>(const_cast<void*>(Address));
    return nullptr;
  }

  TSchServerModule& FModule;
  // Keyed by plain pointers, so an object must be forgotten before it is destroyed; Retire does
  // this.
  std::map<TSchNode*, TNodeState> FBegun;
};

class TSchServer : public TFakeISch_ServerInterface {
public:
  explicit TSchServer(TSchServerModule& Module) : FModule(Module), FRobots(Module) {}
  HRESULT GetState_RobotManager(ISch_RobotManager** R) override { return Give<ISch_RobotManager>(&FRobots, R); }
  HRESULT GetCurrentSchDocument(ISch_Document** R) override {
    return Give<ISch_Document>(FModule.Current ? FModule.Current->Intf() : nullptr, R);
  }
  HRESULT GetSchDocumentByPath(const WideString& APath, ISch_Document** R) override {
    // Finds open sheets only; a path that is not open gives nil and loads nothing.
    TSchSheet* S = FModule.FindSheet(APath);
    return Give<ISch_Document>(S ? S->Intf() : nullptr, R);
  }
  HRESULT SchObjectFactory(TObjectId AObjectId, TObjectCreationMode, ISch_BasicContainer** R) override {
    std::unique_ptr<TSchNode> Node = MakeSchNode(AObjectId);
    if (!Node) return Give<ISch_BasicContainer>(nullptr, R);
    // Loose owns the new object until AddSchObject places it. A kind that cannot be made has given
    // nil with S_OK above, and the creation mode has no influence.
    Loose().push_back(std::move(Node));
    return Give(Loose().back()->Container(), R);
  }
  HRESULT DestroySchObject(ISch_BasicContainer** ASchObject) override {
    // Gives back the caller's reference and clears the variable. The object stays with whoever
    // owns it, so one on a sheet remains there.
    if (*ASchObject) (*ASchObject)->Release();
    *ASchObject = nullptr;
    return S_OK;
  }
  TRobotManager& Robots() { return FRobots; }

private:
  TSchServerModule& FModule;
  TRobotManager FRobots;
};

}  // namespace

struct TSchServerModule::TImpl {
  explicit TImpl(TSchServerModule& M) : Server(M) {}
  TSchServer Server;
};

TSchServerModule::TSchServerModule() : FImpl(new TImpl(*this)) {
  FakeAnswer(ISch_ServerInterface::IID, static_cast<ISch_ServerInterface*>(&FImpl->Server));
}

TSchServerModule::~TSchServerModule() {
  // Those who hold what the sheets handed out are told before it goes.
  for (const std::unique_ptr<TSchSheet>& S : Sheets) S->Close();
}

void TSchServerModule::Retire(std::vector<std::unique_ptr<TSchNode>> Nodes) {
  std::vector<std::unique_ptr<TSchNode>> All;
  // The trees are taken apart into single nodes, so that a held pin can outlive the component it
  // belonged to.
  while (!Nodes.empty()) {
    std::unique_ptr<TSchNode> N = std::move(Nodes.back());
    Nodes.pop_back();
    for (std::unique_ptr<TSchNode>& C : N->Children) Nodes.push_back(std::move(C));
    N->Children.clear();
    All.push_back(std::move(N));
  }
  for (const std::unique_ptr<TSchNode>& N : All) {
    // The links are cut before the watchers are told, so an ended object leads to no parent or
    // sheet. End does nothing for a sheet that Close has already ended.
    FImpl->Server.Robots().Forget(N.get());
    N->Parent = nullptr;
    N->Sheet = nullptr;
    N->End();
  }
  // Those retired before that no one holds any longer go too.
  std::erase_if(FRetired, [](const std::unique_ptr<TSchNode>& N) { return !N->Held(); });
  // Asked after all have been told, since sinks often let go then. If a script holds one of a
  // component's two pins, that pin is kept and the component and the other pin are destroyed on
  // return. The kept pin goes at a later Retire, once it is released.
  for (std::unique_ptr<TSchNode>& N : All)
    if (N->Held()) FRetired.push_back(std::move(N));
}

HRESULT TSchServerModule::GetModuleName(WideString* Result) {
  *Result = u"SCH";
  return S_OK;
}

HRESULT TSchServerModule::CreateDocument(const WideString& AKind, const WideString& AFileName,
                                         IServerDocument** Result) {
  *Result = nullptr;
  // Another kind is no failure: the answer is nil with S_OK.
  if (!WideSameText(AKind, u"SCH")) return S_OK;
  // An open sheet of that name is handed out again with its contents and becomes current. A new
  // one starts empty, and DoFileLoad reads its file.
  TSchSheet* Sheet = FindSheet(AFileName);
  if (!Sheet) {
    Sheets.push_back(std::make_unique<TSheetNode>(eSheet, *this, AFileName));
    Sheet = Sheets.back().get();
  }
  Current = Sheet;
  return Give(Sheet->Document(), Result);
}

HRESULT TSchServerModule::GetDocumentCount(Integer* Result) {
  *Result = Integer(Sheets.size());
  return S_OK;
}

HRESULT TSchServerModule::GetDocuments(Integer Index, IServerDocument** Result) {
  if (Index < 0 || size_t(Index) >= Sheets.size()) return E_INVALIDARG;
  return Give(Sheets[size_t(Index)]->Document(), Result);
}

HRESULT TSchServerModule::DestroyDocument(IServerDocument* ADocument) {
  // The document is found by comparing pointers, so one that belongs to no open sheet is refused
  // without being used.
  auto It = std::find_if(Sheets.begin(), Sheets.end(), [ADocument](const auto& S) { return S->Document() == ADocument; });
  if (It == Sheets.end()) return E_INVALIDARG;
  if (Current == It->get()) Current = nullptr;
  // Out of the list before it closes, so those told of the end no longer find it among the open
  // sheets. No other sheet becomes current in its place.
  std::unique_ptr<TSchSheet> Sheet = std::move(*It);
  Sheets.erase(It);
  Sheet->Close();
  std::vector<std::unique_ptr<TSchNode>> Closed;
  // The sheet is retired like any node, so it and its document stay in memory while a script still
  // holds either.
  Closed.push_back(std::move(Sheet));
  Retire(std::move(Closed));
  return S_OK;
}

TSchSheet* TSchServerModule::FindSheet(const WideString& FileName) const {
  // WideSameText ignores letter case, so two names that differ only in case mean one sheet.
  for (const std::unique_ptr<TSchSheet>& S : Sheets)
    if (WideSameText(S->FileName, FileName)) return S.get();
  return nullptr;
}

}  // namespace qwhost
