/*
 * Turns delimited text into a list of items and back, and cuts a name-value item at its separator.
 * Splitting walks the text once with a single position and chooses between quoted and bare reading
 * at the start of each item. Joining adds quotes just where splitting would otherwise break the
 * item up or misread it.
 */
#include "rtl/RT_DelimitedText.h"

namespace qw {

namespace {

bool IsBlank(char C) { return C != 0 && static_cast<unsigned char>(C) <= ' '; }

}  // namespace

std::vector<AnsiString> SplitDelimitedText(std::string_view Text, char Delimiter, char Quote) {
  std::vector<AnsiString> Items;
  size_t P = 0, N = Text.size();
  while (P < N && IsBlank(Text[P])) ++P;
  while (P < N) {
    AnsiString S;
    if (Text[P] == Quote) {
      ++P;
      while (P < N) {
        if (Text[P] == Quote) {
          // A doubled quote stands for one literal quote and a single one closes the item, so
          // "a""b" reads as a"b. An unclosed item runs to the end of the text.
          if (P + 1 < N && Text[P + 1] == Quote) {
            S += Quote;
            P += 2;
            continue;
          }
          ++P;
          break;
        }
        S += Text[P++];
      }
    } else {
      size_t Start = P;
      while (P < N && static_cast<unsigned char>(Text[P]) > ' ' && Text[P] != Delimiter) ++P;
      S.assign(Text.substr(Start, P - Start));
    }
    Items.push_back(std::move(S));
    while (P < N && IsBlank(Text[P])) ++P;
    if (P < N && Text[P] == Delimiter) {
      // The delimiter must be the last character: "a," gives "a" and "", while "a, " with a
      // trailing blank gives just "a".
      if (P + 1 == N) Items.emplace_back();
      do ++P;
      while (P < N && IsBlank(Text[P]));
    }
  }
  return Items;
}

AnsiString JoinDelimitedText(const std::vector<AnsiString>& Items, char Delimiter, char Quote) {
  AnsiString Out;
  for (size_t I = 0; I < Items.size(); ++I) {
    const AnsiString& S = Items[I];
    if (I) Out += Delimiter;
    bool NeedsQuotes = false;
    for (char C : S)
      if (static_cast<unsigned char>(C) <= ' ' || C == Quote || C == Delimiter) NeedsQuotes = true;
    if (!NeedsQuotes) {
      Out += S;
      continue;
    }
    Out += Quote;
    for (char C : S) {
      if (C == Quote) Out += Quote;
      Out += C;
    }
    Out += Quote;
  }
  return Out;
}

std::string_view NameOfItem(std::string_view Item, char Separator) {
  size_t P = Item.find(Separator);
  return P == std::string_view::npos ? std::string_view() : Item.substr(0, P);
}

// The result points into Item's own storage. Later separators stay in the value, so "A=B=C" gives
// "B=C".
std::string_view ValueOfItem(std::string_view Item, char Separator) {
  size_t P = Item.find(Separator);
  return P == std::string_view::npos ? std::string_view() : Item.substr(P + 1);
}

}  // namespace qw
