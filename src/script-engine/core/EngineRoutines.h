// The engine's shared free routines: wildcard matching, searches and edits on 8-bit strings,
// character-set filters, hexadecimal encoding, conversions to OLE strings and class
// identifiers, Variant type names, small numeric helpers and raw writers into streams.
#pragma once

#include <functional>
#include <initializer_list>
#include <span>

#include "base/Com.h"
#include "base/Forward.h"
#include "base/Set.h"

namespace qw {

class TStream;
class TPersistent;
class TComponent;
class TCollectionItem;
class TList;
class TButton;

// --- Matching and searching ------------------------------------------------------------------

/// True when the whole Text matches the whole Mask: "*" matches any run (also none), "?" one
/// character; other characters match exactly when CaseSensitive, else ASCII-upper-cased.
bool WildcardMatch(std::string_view Text, std::string_view Mask, bool CaseSensitive);
/// 1-based position of the last SubStr in S that starts at or before StartPos; 0 when none.
Integer BackPos(std::string_view SubStr, std::string_view S, Integer StartPos);
/// 1-based position of the first SubStr in S at or after StartPos; 0 when none.
Integer PosFrom(std::string_view SubStr, std::string_view S, Integer StartPos);
/// True when an element equals S, letter case ignored.
bool IsInStringArray(std::string_view S, std::initializer_list<std::string_view> Items);
bool IsInStringArray(std::string_view S, std::span<const AnsiString> Items);

// --- String edits ------------------------------------------------------------------------------

void AssignStr(AnsiString& Dest, std::string_view S);
/// Appends Suffix to S and answers S's address.
AnsiString* AppendString(AnsiString& S, std::string_view Suffix);
AnsiString Spaces(Integer Count);
/// Deletes Length(OldText) characters at the 1-based Index and inserts NewText there.
void ReplaceAt(AnsiString& S, Integer Index, std::string_view OldText, std::string_view NewText);
/// S without its enclosing Quote characters (when it has both), doubled quotes made single.
void DequoteString(std::string_view S, AnsiChar Quote, AnsiString& Result);
/// The second dot-separated part of S ("b" of "a.b.c"); S itself when it has no dot.
void ExtractMiddlePart(std::string_view S, AnsiString& Result);
/// Reads a length byte and that many characters at P and advances P past them.
void ReadShortStringAt(const Byte*& P, AnsiString& S);
/// Base plus the characters of Chars; unless CaseSensitive also their upper- and lower-case forms.
void MakeCharSet(const TSysCharSet& Base, std::string_view Chars, bool CaseSensitive, TSysCharSet& Set);
void RemoveChars(const TSysCharSet& Set, std::string_view S, AnsiString& Result);
void RemoveCharsOf(std::string_view Chars, std::string_view S, bool CaseSensitive, AnsiString& Result);
/// Two upper-case hex digits per byte, a character 0 after every 32 bytes and one at the end.
void HexEncode(const void* Data, Integer Count, AnsiString& Text);
/// Writes the byte of every hex pair to Stream, skipping the character-0 separators; a pair
/// that is not hexadecimal (also the last digit of an odd count) raises EConvertError.
void HexDecode(std::string_view Text, TStream& Stream);
void BoolToText(bool Value, AnsiString& Text);

// --- Conversions -------------------------------------------------------------------------------

WideString StringToBSTR(std::string_view S);
WideString AnsiToBSTR(std::string_view S);
/// Parses the registry form "{...}"; malformed text raises EConvertError.
void StringToCLSID(std::string_view S, GUID& Result);
void CLSIDToString(const GUID& Id, AnsiString& S);
/// The Pascal type name of a Variant type code (-1 "TColor" ... 31 "PWideChar"); empty for
/// codes without one.
void VarTypeToPascalTypeName(Integer VarType, AnsiString& Name);
/// Bytes of a floating type (0 single, 1 double, 2 extended, 3 comp, 4 currency); 0 otherwise.
Integer FloatTypeSize(Integer FloatType);

// --- Numbers, pointers and calls ----------------------------------------------------------------

inline Integer LesserOf(Integer A, Integer B) { return A < B ? A : B; }
inline Integer GreaterOf(Integer A, Integer B) { return A > B ? A : B; }
/// The largest element; an empty array raises ERangeError.
Integer MaxOfIntArray(std::span<const Integer> Values);
/// Swaps A and B when B < A.
void OrderPair(Integer& A, Integer& B);
void SwapPointers(void*& A, void*& B);
/// Size bytes set to 0, to be released with std::free.
void AllocZeroed(void*& P, size_t Size);
/// Calls a method given as its two halves: Code with Data as its object.
void CallWithSelf(void* Data, void (*Code)(void* Self));

// --- Streams -------------------------------------------------------------------------------------

/// One length byte and the characters, S cut to 255 characters.
void StreamWriteShortString(TStream& Stream, std::string_view S);
void StreamWriteInteger(TStream& Stream, Integer Value);
void StreamWriteWord(TStream& Stream, Word Value);

// --- Components and the user interface -----------------------------------------------------------

/// The name path of Obj; empty for nullptr.
void GetNamePathOf(TPersistent* Obj, AnsiString& S);
/// Replaces GetComponentDisplayText when set (the form designer sets it at its start-up).
extern std::function<AnsiString(TPersistent* Obj, std::string_view Name)> ComponentDisplayTextHook;
/// "Name: TClassName", the name defaulting to the object's name path; empty without either.
void GetComponentDisplayText(TPersistent* Obj, std::string_view Name, AnsiString& Result);
/// True when neither Component nor any owner up its chain owns a component called Name.
bool IsNameFree(TComponent* Component, std::string_view Name);
/// Base followed by the first number from 1 on that gives a free name.
void MakeUniqueName(TComponent* Component, std::string_view Base, AnsiString& Name);
/// Calls Callback with the name of every named component of Owner of class AClass (or a
/// descendant), prefixed by Owner's name and "." when Owner is not Root.
void ForEachComponentName(TComponent* Owner, TComponent* Root, TClass AClass,
                          const std::function<void(const AnsiString& Name)>& Callback);
void ForEachComponentNameInList(TList* Owners, TComponent* Root, TClass AClass,
                                const std::function<void(const AnsiString& Name)>& Callback);
void GetDisplayNameOf(TCollectionItem* Item, AnsiString& S);
void SetDisplayNameOf(TCollectionItem* Item, std::string_view S);

/// What the form designer's ActiveX property editor answers: the object it edits.
struct IDCObjectProvider : IInterface {
  static constexpr GUID IID{"{6CCD5C87-AE0F-11D3-BCE2-00E07D743236}"};
  virtual TObject* GetObject() = 0;
};
/// The object that Obj provides through IDCObjectProvider, or nullptr.
TObject* ObjectOfInterface(TObject* Obj);
/// Result := ObjectOfInterface(Obj) when that is of AClass (true), else nullptr (false).
bool ObjectOfInterfaceIs(TObject* Obj, TClass AClass, TObject*& Result);
/// The platform of these substitutes behaves as the NT family.
bool IsWindowsNT();
/// Puts Value into the property DispID of Disp (by reference for an automation object);
/// answers the invocation's status.
HRESULT SetDispatchProperty(IDispatch* Disp, Integer DispID, const Variant& Value);
/// Hides Help and moves OK and Cancel right into the places of Cancel and Help; the buttons are
/// captioned "OK", "Cancel" and "&Help".
void SetupDialogButtons(TButton* OK, TButton* Cancel, TButton* Help);

}  // namespace qw
