// Edit masks: the pictures masked edits and fields check their text against.
//
// A mask has up to three fields separated by ";": the picture, whether the literals are kept in
// Text ("0" drops them; kept when the field is missing) and the character that shows an empty
// position ("_" unless given). In the picture:
//   0  a digit, required          9  a digit, optional        #  a digit or sign, optional
//   L  a letter, required         l  a letter, optional
//   A  a letter or digit, required   a  a letter or digit, optional
//   C  any character, required    c  any character, optional
//   >  upper case from here       <  lower case from here     <>  no case change from here
//   \  the next character is a literal     _  a blank literal
//   :  /  the time and date separators     !  optional positions are leading blanks in Text
// Every other character is a literal.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/Types.h"

namespace qw {

using TEditMask = AnsiString;

inline constexpr char cMaskFieldSeparator = ';';
inline constexpr char cMaskNoSave = '0';
inline constexpr char cDefaultBlank = '_';

/// One position of a picture: a literal shown as is, or a place the user types into.
struct TMaskPosition {
  enum TKind : Byte { Literal, Digit, DigitOrSign, Letter, AlphaNumeric, AnyChar };
  TKind Kind = Literal;
  bool Required = false;
  char32_t Char = 0;  // the literal
  Integer Case = 0;   // 1 upper, -1 lower
  bool IsInput() const { return Kind != Literal; }
  /// Whether C may stand at this input position (after its case change).
  bool Accepts(char32_t C) const;
};

/// A mask read into its positions.
class TMask {
public:
  TMask() = default;
  explicit TMask(std::string_view Mask);
  bool Empty() const { return FPositions.empty(); }
  const std::vector<TMaskPosition>& Positions() const { return FPositions; }
  bool SaveLiterals() const { return FSave; }
  char32_t Blank() const { return FBlank; }
  bool LeadingBlanks() const { return FLeading; }
  /// The edit text of an empty entry: literals and blanks.
  std::u32string EmptyText() const;
  /// Value placed into the positions: with literals saved, character by character; without,
  /// the input positions in turn. Characters a position refuses stay blank.
  std::u32string Apply(std::u32string_view Value) const;
  /// Text from the edit text: blanks become spaces, literals go unless saved.
  std::u32string TextOf(std::u32string_view EditText) const;
  /// The first required position that is blank or refuses its character; -1 when none is.
  Integer FirstInvalid(std::u32string_view EditText) const;

private:
  std::vector<TMaskPosition> FPositions;
  bool FSave = true;
  bool FLeading = false;
  char32_t FBlank = cDefaultBlank;
};

/// Formats Value as the mask shows it, the way Text of a masked edit does.
AnsiString FormatMaskText(const AnsiString& EditMask, const AnsiString& Value);

/// C in the case a position asks for (1 upper, -1 lower, 0 as it is).
char32_t MaskCharCase(char32_t C, Integer Case);

}  // namespace qw
