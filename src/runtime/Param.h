// Parameter strings: NAME=VALUE items joined by "|", the module's common form for named arguments
// and results. Items without "=" or with an empty name are dropped; names match ignoring the
// case of the ASCII letters; several items may share a name and every lookup takes the first.
// There is no quoting: values that may hold "|" or "=" go through EncodeParameterString.
//
// Routines that write into a caller's buffer take its size and never write past it: when the
// text does not fit they answer false and leave the buffer as described at each.
#pragma once

#include "base/Lists.h"

namespace qw {

/// The longest value `GetState_Parameter` answers; callers size their fields by it.
inline constexpr Integer cMaxShortParameterValue = 255;

/// One NAME=VALUE item.
class TParameter : public TObject {
  QW_CLASS(TParameter, TObject)
public:
  /// Keeps the name as given; trims the value.
  TParameter(std::string_view AName, std::string_view AValue);

  AnsiString Name;
  AnsiString Value;
};

/// The items of a parameter string in text order; the list owns them.
class TParameterList : public TObjectList {
  QW_CLASS(TParameterList, TObjectList)
public:
  TParameterList() : TObjectList(true) {}

  TParameter* Items(Integer Index) const { return static_cast<TParameter*>(Get(Index)); }

  /// Clears the list, then parses the zero-terminated text (nil: nothing) into it.
  void SetState(const AnsiChar* Text);
  /// The same on a string, which ends at its first zero character.
  void SetState_FromString(std::string_view Text);
  /// Writes the list as a parameter string into Buffer (Size bytes, the ending zero included).
  /// When it does not fit, the buffer is left empty and the answer is false.
  bool GetState(AnsiChar* Buffer, Integer Size) const;
  AnsiString GetState_ToString() const;

  /// The first item whose name matches, or nil.
  TParameter* GetState_ParameterByName(std::string_view Name) const;
  /// Removes and frees the first matching item; false when none matched.
  bool SetState_RemoveByName(std::string_view Name);
  /// Appends an item with the trimmed name and the value; nothing when the trimmed name is
  /// empty. Never replaces an item of the same name.
  void SetState_AddParameter(std::string_view Name, std::string_view Value);
  /// As SetState_AddParameter, the value cut at its first zero character.
  void SetState_AddParameterAsString(std::string_view Name, std::string_view Value);
  void SetState_AddParameterAsBoolean(std::string_view Name, bool Value);
  void SetState_AddParameterAsInteger(std::string_view Name, Integer Value);
  /// Up to 15 significant digits with "." as the decimal point.
  void SetState_AddParameterAsDouble(std::string_view Name, Double Value);

  /// The value of the first match; Value is emptied first.
  bool GetState_ParameterAsString(std::string_view Name, AnsiString& Value) const;
  /// The same, cut to 255 characters.
  bool GetState_ParameterAsShortString(std::string_view Name, AnsiString& Value) const;
  /// On a match a new copy of the value (free it with `delete[]`); otherwise an empty constant
  /// text that must not be freed, and false.
  bool GetState_ParameterAsPChar(std::string_view Name, AnsiChar*& Value) const;
  /// True only when the value is there and converts as a whole (sign, decimal digits, or
  /// hexadecimal after "$", "x" or "0x"); otherwise Value is left alone.
  bool GetState_ParameterAsLongInt(std::string_view Name, Integer& Value) const;
  bool GetState_ParameterAsInteger(std::string_view Name, Integer& Value) const;
  /// The low 16 bits of the 32-bit conversion, without range check.
  bool GetState_ParameterAsSmallInt(std::string_view Name, SmallInt& Value) const;
  bool GetState_ParameterAsWord(std::string_view Name, Word& Value) const;
  /// True only when the value converts as a whole, with "." as the decimal point.
  bool GetState_ParameterAsReal(std::string_view Name, Single& Value) const;
  /// False only when the name is absent; a value that is no number raises EConvertError.
  bool GetState_ParameterAsDouble(std::string_view Name, Double& Value) const;
  /// True when present; Value is whether the value is "True" in any case.
  bool GetState_ParameterAsBoolean(std::string_view Name, bool& Value) const;
  /// As GetState_ParameterAsBoolean, -1 for true and 0 for false.
  bool GetState_ParameterAsWordBool(std::string_view Name, WordBool& Value) const;

  void ClearAllParameters() { Clear(); }

private:
  void Parse(std::string_view Text);
  const TParameter* Find(std::string_view Name) const;
};

// ---- Routines on a text ------------------------------------------------------------------------
// Lookups go through one module-wide cache of the last text parsed, so reading several parameters
// of one answer parses it once. The cache is safe to use from several threads.

/// The value of Name in the zero-terminated text; Value is emptied first.
bool GetState_ParameterValue(const AnsiChar* Text, std::string_view Name, AnsiString& Value);
/// The same, the value cut to 255 characters.
bool GetState_Parameter(const AnsiChar* Text, std::string_view Name, AnsiString& Value);
bool GetState_ParameterFromString(std::string_view Text, std::string_view Name, AnsiString& Value);
/// Empties Value (Size bytes) and copies the value of Name into it; false when Value is nil, the
/// name is absent or the value does not fit (the buffer then stays empty).
bool GetState_ParameterPChar(const AnsiChar* Text, std::string_view Name, AnsiChar* Value, Integer Size);

/// Sets the first item named Name in the parameter string held by Buffer (Size bytes) to the
/// trimmed Value, or appends the pair, and writes the whole string back normalised. When the
/// new text does not fit, the buffer keeps its old text and the answer is false.
bool SetState_Parameter(AnsiChar* Buffer, Integer Size, std::string_view Name, std::string_view Value);
bool SetState_ParameterPChar(AnsiChar* Buffer, Integer Size, std::string_view Name, const AnsiChar* Value);
void SetState_ParameterInString(AnsiString& Text, std::string_view Name, std::string_view Value);
/// Removes the first item named Name and writes the string back normalised.
bool SetState_RemoveParameter(AnsiChar* Buffer, Integer Size, std::string_view Name);

/// Escapes a value: every "|" becomes "[]", then every "=" becomes "{}".
AnsiString EncodeParameterString(std::string_view S);
/// Undoes the escaping: every "[]" becomes "|", then every "{}" becomes "=".
AnsiString DecodeParameterString(std::string_view S);

}  // namespace qw
