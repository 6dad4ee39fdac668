/*
 * Supplies the default text colouring: one zero byte for each character.
 */
#include "script-engine/dcSimpleParser.h"

namespace qw {

QW_CLASS_IMPL(TSimpleParser, "dcdreamlib")

void TSimpleParser::ColorizeText(Integer, const AnsiString& Text, AnsiString& Colors) {
  Colors.assign(Text.size(), '\0');
}

}  // namespace qw
