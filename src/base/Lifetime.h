// Objects that native code still works on when they are freed or changed. An event handler runs
// in the middle of the operation that fired it: a dataset posting, an edit changing its text, a
// form showing its controls, a control handling a message. The handler, or native code acting for
// it (an owning list clearing, a container rebuilding its children, a nested message loop handling
// a release), may free what that operation, or an operation around it, still works on. So every
// operation marks the thread while it runs (a script's call into native code, a message a control
// handles, an event handler, a native walk a script can be reached from), and a free while anything
// is marked makes the object gone at once (BeforeDestruction: it leaves its owner, parent, list and
// partners, and the script's wrappers let go) and releases its memory only when the outermost
// operation has ended. An object whose destruction has begun is never freed again. A change that
// an operation cannot survive at all (closing the dataset it is filtering, clearing the list it
// sorts) is refused while the operation guards against it. The marks are per thread.
#pragma once

#include <cstddef>
#include <exception>
#include <span>
#include <string_view>

namespace qw {

class TObject;

/// Whether the end of an operation releases the objects freed meanwhile, when it is the outermost
/// one (nothing else marked on the thread): a script's call (Always, which also raises a handler's
/// error kept from a destruction) and a message the loop dispatched (Outermost) do; native code
/// that sent a message (Never) may go on with what it freed, so they wait for the message loop's
/// idle point or the script's end.
enum class TFreeAtEnd { Always, Outermost, Never };

/// Marks Obj (nil: nothing) as worked on while the scope lives (guards and refusals name it); the
/// end of the outermost operation releases what was freed meanwhile (see TFreeAtEnd).
class TOperationScope {
public:
  explicit TOperationScope(TObject* Obj, TFreeAtEnd FreeAtEnd = TFreeAtEnd::Always);
  ~TOperationScope();
  /// Ends the operation normally: releases what was freed (outermost), then raises the error of a handler
  /// that ran while an object was being destroyed (it could not pass through the destruction).
  void Finish();
  TOperationScope(const TOperationScope&) = delete;
  TOperationScope& operator=(const TOperationScope&) = delete;

private:
  /// Pops the mark; answers whether to release what was freed, or to raise a kept error.
  bool End();
  void* FMarks;  // the thread's marks, found once
  size_t FDepth;
  TFreeAtEnd FFreeAtEnd;
  bool FOpen = true;
};

/// Marks the objects of an event while its handler runs: the object whose event it is (Instance)
/// and the objects among its arguments. Its end releases nothing: the operation that fired the
/// event is still running.
class TEventScope {
public:
  TEventScope(std::string_view Event, TObject* Instance, std::span<TObject* const> Objects);
  ~TEventScope();
  TEventScope(const TEventScope&) = delete;
  TEventScope& operator=(const TEventScope&) = delete;

private:
  size_t FDepth;
};

/// Guards Obj, and what goes with it, against changes the running operation cannot survive; Doing
/// says what is going on, for the refusal's text ("the nodes are being sorted").
class TGuardScope {
public:
  TGuardScope(TObject* Obj, std::string_view Doing);
  ~TGuardScope();
  TGuardScope(const TGuardScope&) = delete;
  TGuardScope& operator=(const TGuardScope&) = delete;

private:
  size_t FDepth;
};

/// Whether a free on this thread waits: an operation, message or event is marked.
bool FreesWait();
/// Obj was freed while an operation ran and waits to be destroyed: it is gone for scripts.
bool WaitsToBeFreed(const TObject* Obj);
/// Frees the objects that wait when nothing runs on this thread that could need them: no
/// operation, message or event is marked (the message loop between messages, a script's end).
void FreeWaitingIfIdle();
/// Raises EInvalidOperation when an operation guards Obj or something that goes with it: "Cannot
/// <Change> TreeView1 while the nodes are being sorted (in the OnCompare handler of TreeView1)".
/// With Parts false only a guard of Obj itself refuses; Named is the object the text names (nil:
/// Obj).
void RefuseWhileGuarded(const TObject* Obj, std::string_view Change, bool Parts = true,
                        const TObject* Named = nullptr);

/// Another object whose destruction takes Obj with it (beside the owner TPersistent::GetOwner
/// answers), or nil: a control's parent, a field's dataset. A guard of that object covers Obj.
using TDestroyedWith = TObject* (*)(const TObject* Obj);
void RegisterDestroyedWith(TDestroyedWith Holder);

/// Whether an error of an event handler must not pass on now: the handler runs while an object
/// is being destroyed, and a destructor cannot let an error through. The handler's caller keeps
/// it with KeepHandlerError and the operation around the destruction raises it when it ends.
bool HandlerErrorsWait();
void KeepHandlerError(std::exception_ptr Error);

namespace detail {
/// Counts the frees running on this thread (qw::Free).
struct TFreeNesting {
  TFreeNesting();
  ~TFreeNesting();
};
/// The start of qw::Free: false when Obj has been freed already (it waits, or its destruction
/// runs), else Obj counts as freed from now on.
bool BeginFree(const TObject* Obj);
/// A free whose BeforeDestruction failed: Obj is not freed after all.
void FreeFailed(const TObject* Obj);
/// After BeforeDestruction: true when Obj is to be destroyed now; false when it waits for the
/// outermost operation to end (released then).
bool DestroyNow(TObject* Obj);
/// A destructor that runs without qw::Free (a plain delete): Obj counts as freed from now on.
void DestructionBegins(const TObject* Obj);
/// Forgets a freed object whose destructor has run (~TObject).
void ObjectDestroyed(const TObject* Obj);
}  // namespace detail

}  // namespace qw
