// Forward declarations of the base library's classes, for headers that only pass them around.
#pragma once

#include "base/Types.h"

namespace qw {

class TObject;
class TMetaClass;
using TClass = const TMetaClass*;
class Exception;

class Variant;
class Currency;
struct GUID;
struct IInterface;
struct IDispatch;
template <class T> class ComPtr;

// Operating-system services
class TClock;
class TThread;
class TEvent;
class TCriticalSection;
class TMultiReadExclusiveWriteSynchronizer;
class TProcess;
class TCustomIniFile;
class TIniFile;
class TMemIniFile;
class TSettingsStore;

}  // namespace qw
