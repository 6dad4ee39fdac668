// Objects that native code still works on when a script frees or changes them. An event handler
// runs in the middle of the operation that fired it: a dataset posting, an edit changing its text,
// a tree sorting, a control handling a message. When the handler frees the object the operation
// works on, or one that takes it with it (its owner, its parent, its dataset), the operation would
// go on in freed memory. So an operation marks the object it works on while it runs, an event marks
// its objects while a handler runs, and a free that meets a marked object waits until the
// operations that need it have ended (to the script it is gone at once, as a released form is). A
// change that an operation cannot survive at all (closing the dataset it is filtering, clearing
// the list it sorts) is refused while the operation guards against it. The marks are per thread.
#pragma once

#include <cstddef>
#include <exception>
#include <span>
#include <string_view>

namespace qw {

class TObject;

/// When the end of an operation frees the objects that waited for it: its caller may go on with
/// what it freed unless it is the script engine (a script's call: Always) or the message loop (a
/// message that no other operation sent: Outermost); native code that sent a message (Never)
/// leaves them to the operation around it.
enum class TFreeAtEnd { Always, Outermost, Never };

/// Marks Obj (nil: nothing) as worked on while the scope lives. The end of an operation frees the
/// objects that waited for it and that nothing still running needs (see TFreeAtEnd).
class TOperationScope {
public:
  explicit TOperationScope(TObject* Obj, TFreeAtEnd FreeAtEnd = TFreeAtEnd::Always);
  ~TOperationScope();
  /// Ends the operation normally: frees what waited for it, then raises the error of a handler
  /// that ran while an object was being destroyed (it could not pass through the destruction).
  void Finish();
  TOperationScope(const TOperationScope&) = delete;
  TOperationScope& operator=(const TOperationScope&) = delete;

private:
  /// Pops the mark; answers whether what waited may be freed now.
  bool End();
  void* FMarks;  // the thread's marks, found once
  size_t FDepth;
  TFreeAtEnd FFreeAtEnd;
  bool FOpen = true;
};

/// Marks the objects of an event while its handler runs: the object whose event it is (Instance)
/// and the objects among its arguments. Its end frees nothing: the operation that fired the event
/// is still running.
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

/// Whether Obj, or an object that goes with it, is marked by a running operation or event. With
/// ExceptInnermost the innermost operation does not count when it works on Obj itself (the call
/// that frees it).
bool InUse(const TObject* Obj, bool ExceptInnermost = false);
/// Frees Obj now when it is not in use, else when the last operation that needs it ends.
/// Answers whether it was freed now (or is being freed already: a second free does nothing).
bool FreeWhenUnused(TObject* Obj, bool ExceptInnermost = false);
/// Obj waits to be freed (see FreeWhenUnused).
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
/// answers), or nil: a control's parent, a field's dataset.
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
/// Forgets a waiting object that something else destroyed (~TObject).
void ObjectDestroyed(const TObject* Obj);
}  // namespace detail

}  // namespace qw
