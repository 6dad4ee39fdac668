// The document's text: bytes, style bytes, line index and undo history kept in step.
#include "components/editor/TextBuffer.h"

#include <cstring>
#include <vector>

#include "base/Exceptions.h"
#include "base/TextFile.h"
#include "base/Utf8.h"

namespace qw::ed {

namespace {

// Keeps the text store and the line index in step. An edit goes to FText and then to FLines with
// the same position and length; replacing the whole text normalises it, hands the block to FText,
// rebuilds the index and clears the undo history. Insert and Delete record nothing in FUndo, so
// that is up to their caller.
constexpr Integer cMaxText = 0x7FFFFFF0;

/// Whether the bytes are well-formed UTF-8; ASCII is skipped eight bytes at a time.
bool IsUtf8(const char* P, size_t N) {
  size_t I = 0;
  std::string_view S(P, N);
  while (I < N) {
    if (I + 8 <= N) {
      UInt64 W;
      std::memcpy(&W, P + I, 8);
      // The mask tests the top bit of all eight bytes at once; the memcpy above allows any
      // alignment.
      if (!(W & 0x8080808080808080ull)) {
        I += 8;
        continue;
      }
    }
    if (static_cast<unsigned char>(P[I]) < 0x80) {
      ++I;
      continue;
    }
    if (DecodeUtf8(S, I) == Utf8Invalid) return false;
  }
  return true;
}

/// Turns CR LF and lone CR into LF in place; answers the new length.
size_t NormalizeInPlace(char* P, size_t N) {
  // Works in one buffer because Out cannot overtake In: each step writes one byte and reads one or
  // two. "a\r\nb\rc" shrinks from 6 bytes to 5, "a\nb\nc". Text without a CR is not written to.
  char* CR = static_cast<char*>(std::memchr(P, '\r', N));
  if (!CR) return N;
  char* Out = CR;
  const char* In = CR;
  const char* End = P + N;
  while (In < End) {
    char C = *In++;
    if (C == '\r') {
      *Out++ = '\n';
      if (In < End && *In == '\n') ++In;
    } else {
      *Out++ = C;
    }
  }
  return size_t(Out - P);
}

void CheckSize(size_t N) {
  if (N > size_t(cMaxText)) throw EOutOfMemory("The text is too large for the editor (over 2 GB)");
}

}  // namespace

AnsiString NormalizeLineBreaks(std::string_view Text) {
  AnsiString S(Text);
  S.resize(NormalizeInPlace(S.data(), S.size()));
  return S;
}

AnsiString TEditBuffer::Text(Integer Pos, Integer Count) const {
  // The string has Count bytes even when the text ends sooner; the rest stays zero.
  AnsiString S(size_t(std::max(Count, 0)), '\0');
  FText.Get(S.data(), Pos, Count);
  return S;
}

std::string_view TEditBuffer::LineView(Integer Line) {
  // A line beyond the text (where the caret may stand) is empty.
  if (Line < 0 || Line >= LineCount()) return {};
  Integer Start = LineStart(Line);
  // Chunks end at line breaks, so a line lies in one chunk and is viewed without a copy.
  return FText.View(Start, LineEnd(Line) - Start);
}

Integer TEditBuffer::Insert(Integer Pos, std::string_view Text) {
  Integer N = Integer(Text.size());
  if (N == 0) return 0;
  // Added as size_t, so the sum cannot overflow Integer before it is checked.
  CheckSize(size_t(Length()) + Text.size());
  std::vector<Integer> Breaks;
  // Collects the breaks as offsets in the whole text: inserting "a\nb\n" at 10 gives 11 and 13.
  for (const char* P = Text.data(); (P = static_cast<const char*>(std::memchr(P, '\n', Text.data() + N - P))); ++P)
    Breaks.push_back(Pos + Integer(P - Text.data()));
  FText.Insert(Pos, Text);
  FLines.Inserted(Pos, N, Breaks.data(), Integer(Breaks.size()));
  return Integer(Breaks.size());
}

void TEditBuffer::Delete(Integer Pos, Integer Count) {
  if (Count <= 0) return;
  FText.Delete(Pos, Count);
  FLines.Deleted(Pos, Count);
}

void TEditBuffer::Reindex() {
  // Counted first, so that the index is made once in its place.
  Integer Breaks = 0;
  FText.ForEachPiece(0, FText.Length(), [&](std::string_view P, Integer) {
    const char* B = P.data();
    for (const char* Q = B; (Q = static_cast<const char*>(std::memchr(Q, '\n', B + P.size() - Q))); ++Q) ++Breaks;
    return true;
  });
  FLines.Reset(FText.Length(), Breaks, [&](auto&& Add) {
    FText.ForEachPiece(0, FText.Length(), [&](std::string_view P, Integer At) {
      const char* B = P.data();
      // A line starts one past its break, so a break at 4 adds 5. The first line is not passed to
      // Add.
      for (const char* Q = B; (Q = static_cast<const char*>(std::memchr(Q, '\n', B + P.size() - Q))); ++Q)
        Add(At + Integer(Q - B) + 1);
      return true;
    });
  });
}

void TEditBuffer::Adopt(TBlock<char> Data, Integer Length) {
  char* P = Data.get();
  size_t N = size_t(Length);
  if (N >= 3 && std::memcmp(P, "\xEF\xBB\xBF", 3) == 0) {
    // The ranges overlap, hence memmove.
    std::memmove(P, P + 3, N - 3);
    N -= 3;
  }
  if (!IsUtf8(P, N)) {
    // The decoded text goes into a new block, and Data is freed on return.
    SetText(DecodeText(std::string_view(P, N)));
    return;
  }
  // Must come before the hand-over, as the chunks then point straight into this block.
  N = NormalizeInPlace(P, N);
  FText.Adopt(std::move(Data), Integer(N));
  Reindex();
  FUndo.Clear();
}

void TEditBuffer::SetText(std::string_view Text) {
  CheckSize(Text.size());
  // The extra byte keeps the request above zero for an empty text.
  TBlock<char> Data = NewBlock<char>(Text.size() + 1);
  std::memcpy(Data.get(), Text.data(), Text.size());
  Integer N = Integer(NormalizeInPlace(Data.get(), Text.size()));
  FText.Adopt(std::move(Data), N);
  Reindex();
  FUndo.Clear();
}

void TEditBuffer::SetStyles(Integer Pos, const Byte* Styles, Integer Count) { FText.SetStyles(Pos, Styles, Count); }

void TEditBuffer::GetStyles(Byte* Out, Integer Pos, Integer Count) const { FText.GetStyles(Out, Pos, Count); }

}  // namespace qw::ed
