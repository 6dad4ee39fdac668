// Objects of a document that end before the references to them do: a document that is reloaded or
// closed drops the objects it handed out, and whoever holds one (a script's wrapper of it) asks to
// be told, so that it lets go of the object then and refuses from then on as a freed object does.
#pragma once

#include "base/Com.h"

namespace qw {

/// Told when the object it asked about ends.
struct IEndSink : IInterface {
  static constexpr GUID IID{"{87130D1F-FE63-4807-8FDE-47CBD31DE390}"};
  virtual HRESULT ObjectEnded() = 0;
};

/// An object that can end while references to it remain. Once ended it is no part of its
/// document: it changes nothing there and hands out nothing of it.
struct IEndingObject : IInterface {
  static constexpr GUID IID{"{CCF47942-8B74-4931-A1DF-608156B9894A}"};
  /// Sink is told once, when the object ends; it is not counted, and leaves (UnadviseEnd) before
  /// it goes. Fails when the object has ended already.
  virtual HRESULT AdviseEnd(IEndSink* Sink) = 0;
  virtual HRESULT UnadviseEnd(IEndSink* Sink) = 0;
};

}  // namespace qw
