// The window-message records of scripts (the unit Messages_2007): sixteen bytes of a message as
// the class library lays them out, in one wrapper class per record type. The units whose routines
// take a message record convert it to and from the window system's message with these.
#pragma once

#include "base/Types.h"
#include "script-engine/bridge/Bridge.h"

namespace qw {

struct TMessage;

namespace bind {

/// A message record: number, first and second parameter, result, four bytes each.
struct TMessageBytes {
  Byte Bytes[16] = {};
};

/// The base of the message records' wrappers; each record type is a class of its own.
class TMessageRecord : public TRecordWrapperOf<TMessageBytes> {
  QW_CLASS(TMessageRecord, TDCRecordWrapper)
};

/// The wrapper of the record type whose class is named Name ("__TWMKey__Wrapper").
template <const char* Name>
class TMessageRecordOf final : public TMessageRecord {
public:
  static TClass StaticClass() {
    static const TMetaClass Meta(Name, TDCRecordWrapper::StaticClass(), "Messages",
                                 ConstructorOf<TMessageRecordOf>());
    return &Meta;
  }
  TClass ClassType() const override { return StaticClass(); }
};

/// The window system's message of a record: the first parameter as an unsigned value, the
/// second and the result as signed ones.
TMessage NativeMessage(const TMessageBytes& Record);
/// Writes the message's four words back into the record.
void StoreMessage(TMessageBytes& Record, const TMessage& Message);
/// A new key message record (TWMKey) holding Message, as a script value.
Variant NewKeyMessage(const TMessage& Message);
/// Message as the message record Value holds it (anything else leaves it as it was).
void ReadBackMessage(const Variant& Value, TMessage& Message);
/// The message record a script passes: nil for no object; an object that is no message record
/// raises the interface-cast error.
TMessageBytes* MessageArg(const Variant& Value);

}  // namespace bind
}  // namespace qw
