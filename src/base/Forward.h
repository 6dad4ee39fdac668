// Forward declarations of the base library's classes, for headers that only pass them around.
#pragma once

#include "base/Types.h"

namespace qw {

struct TModuleRecord;
/// A loaded module; nullptr stands for "none" (and, given to the module routines, for the main
/// program where the original allows that). Also the instance handle of window classes.
using HMODULE = TModuleRecord*;

class TObject;
class TMetaClass;
using TClass = const TMetaClass*;
class Exception;

class Variant;
class Currency;
struct GUID;
struct IInterface;
struct IDispatch;
template <class T>
class ComPtr;

// Objects, type information, components, containers and streams.
struct TTypeInfo;
struct TPropInfo;
class TClassTable;
class TClosure;
template <class Sig>
class TEventOf;
struct TNotifyEvent;
class TPersistent;
class TComponent;
class TCollection;
class TCollectionItem;
class TList;
class TObjectList;
class TStrings;
class TStringList;
class TStream;
class TMemoryStream;
class TFiler;
class TReader;
class TWriter;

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
