// Text in chunks that end at line breaks, each with its own gap, and style bytes per chunk.
#include "components/editor/TextStore.h"

#include <algorithm>
#include <cstring>

namespace qw::ed {

namespace {
/// A chunk is cut at the first line break after this many bytes, and cut again once it holds
/// twice as many.
constexpr Integer cChunk = 64 * 1024, cMaxChunk = 2 * cChunk;
}  // namespace

// Stores the text as a row of chunks, with FStarts holding each chunk's offset and FLength the
// total. Access finds its chunk by binary search and walks on from there. Loaded chunks read
// straight from the block in FLoaded; the first edit of a chunk moves its bytes into its own gap
// buffer through Own. Every chunk but the last ends with a line break, so a line is never spread
// over two: Build and Split cut after breaks, and Mend restores the rule after a deletion. Whoever
// changes a chunk's length must correct the starts after it.
struct TChunkedText::TChunk {
  const char* Slice = nullptr;  // the loaded text, while the chunk is as it was loaded
  Integer SliceLength = 0;
  TGapBuffer<char> Text;
  TGapBuffer<Byte> Styles;  // as long as the text once the chunk was styled
  // While false, Styles is empty and the whole chunk counts as style 0.
  bool Styled = false;

  // Slice decides which storage is valid; SliceLength keeps its old value after Own and means
  // nothing then.
  Integer Length() const { return Slice ? SliceLength : Text.Length(); }
  char At(Integer I) const { return Slice ? Slice[I] : Text[I]; }
  void Get(char* Out, Integer I, Integer N) const {
    if (Slice) std::memcpy(Out, Slice + I, size_t(N));
    else Text.Get(Out, I, N);
  }
  bool EndsWithBreak() const { return Length() > 0 && At(Length() - 1) == '\n'; }
};

TChunkedText::TChunkedText() { Build("", 0, true); }
TChunkedText::~TChunkedText() = default;

// With Copy false the chunks point into Text, which must then outlive them or their last unedited
// slice.
void TChunkedText::Build(const char* Text, Integer Length, bool Copy) {
  FChunks.clear();
  FStarts.clear();
  for (Integer At = 0; At < Length;) {
    Integer End = std::min(At + cChunk, Length);
    if (End < Length) {
      // The search starts at the last byte of the wanted size. A break at offset 65535 ends the
      // first chunk at exactly 65536 bytes; if the next one is at 70000, the chunk takes 70001.
      // With no break left it takes all the rest.
      const void* Nl = std::memchr(Text + End - 1, '\n', size_t(Length - End + 1));
      End = Nl ? Integer(static_cast<const char*>(Nl) - Text) + 1 : Length;
    }
    auto C = std::make_unique<TChunk>();
    if (Copy) {
      C->Text.Insert(0, Text + At, End - At);
    } else {
      C->Slice = Text + At;
      C->SliceLength = End - At;
    }
    FStarts.push_back(At);
    FChunks.push_back(std::move(C));
    At = End;
  }
  // An empty text keeps one empty chunk, so ChunkOf has an index to return.
  if (FChunks.empty()) {
    FChunks.push_back(std::make_unique<TChunk>());
    FStarts.push_back(0);
  }
  FLength = Length;
}

void TChunkedText::Adopt(TBlock<char> Data, Integer Length) {
  // The old chunks may still point into the block released here, so nothing may read them before
  // Build has cleared them.
  FLoaded = std::move(Data);
  Build(FLoaded.get(), Length, false);
}

Integer TChunkedText::ChunkOf(Integer Pos) const {
  // Finds the last start not beyond Pos. With starts 0, 100 and 250, position 99 is in chunk 0,
  // 100 in chunk 1, and 250 or more in chunk 2, the end of the text included.
  auto It = std::upper_bound(FStarts.begin(), FStarts.end(), Pos);
  return std::max(Integer(It - FStarts.begin()) - 1, 0);
}

// Must be called before a chunk's text is edited, as the edits work on Text alone. Styles are left
// as they are.
TChunkedText::TChunk& TChunkedText::Own(Integer Index) {
  TChunk& C = *FChunks[size_t(Index)];
  if (C.Slice) {
    C.Text.Insert(0, C.Slice, C.SliceLength);
    C.Slice = nullptr;
  }
  return C;
}

void TChunkedText::Shift(Integer From, Integer Delta) {
  for (size_t K = size_t(From); K < FStarts.size(); ++K) FStarts[K] += Delta;
}

char TChunkedText::At(Integer Pos) const {
  Integer K = ChunkOf(Pos);
  return FChunks[size_t(K)]->At(Pos - FStarts[size_t(K)]);
}

void TChunkedText::Get(char* Out, Integer Pos, Integer Count) const {
  // From the second chunk on, Pos equals the chunk's start and Off is 0. The copy stops at the end
  // of the text and leaves the rest of Out unwritten.
  for (Integer K = ChunkOf(Pos); Count > 0 && K < Integer(FChunks.size()); ++K) {
    const TChunk& C = *FChunks[size_t(K)];
    Integer Off = Pos - FStarts[size_t(K)], N = std::min(Count, C.Length() - Off);
    if (N <= 0) continue;
    C.Get(Out, Off, N);
    Out += N;
    Pos += N;
    Count -= N;
  }
}

std::string_view TChunkedText::View(Integer Pos, Integer Count) {
  if (Count <= 0) return {};
  Integer K = ChunkOf(Pos);
  TChunk& C = *FChunks[size_t(K)];
  Integer Off = Pos - FStarts[size_t(K)];
  // Not const because making the range contiguous may move the gap.
  if (Off + Count <= C.Length()) return {C.Slice ? C.Slice + Off : C.Text.RangePointer(Off, Count), size_t(Count)};
  // A range over several chunks is put together in FScratch, which the next such call overwrites.
  FScratch.resize(size_t(Count));
  Get(FScratch.data(), Pos, Count);
  return FScratch;
}

void TChunkedText::ForEachPiece(Integer From, Integer To,
                                const std::function<bool(std::string_view Piece, Integer At)>& Fn) const {
  for (Integer K = ChunkOf(From); From < To && K < Integer(FChunks.size()); ++K) {
    const TChunk& C = *FChunks[size_t(K)];
    Integer Start = FStarts[size_t(K)];
    Integer A = From - Start, B = std::min(To - Start, C.Length());
    if (A >= B) continue;
    if (C.Slice) {
      if (!Fn({C.Slice + A, size_t(B - A)}, From)) return;
    } else {
      // The chunk's two pieces around its gap.
      Integer P1 = C.Text.Part1Length();
      if (A < P1 && !Fn({C.Text.Part1() + A, size_t(std::min(B, P1) - A)}, Start + A)) return;
      if (B > P1 && !Fn({C.Text.Part2() + std::max(A - P1, 0), size_t(B - std::max(A, P1))}, Start + std::max(A, P1)))
        return;
    }
    From = Start + B;
  }
}

void TChunkedText::Insert(Integer Pos, std::string_view Text) {
  Integer N = Integer(Text.size());
  if (N == 0) return;
  // At a chunk's start the text goes into that chunk: the one before keeps its final line break.
  Integer K = ChunkOf(Pos);
  TChunk& C = Own(K);
  Integer Off = Pos - FStarts[size_t(K)];
  C.Text.Insert(Off, Text.data(), N);
  // Keeps Styles as long as the text; an unstyled chunk needs nothing, as it reads as 0 anyway.
  if (C.Styled) C.Styles.InsertValue(Off, N, 0);
  FLength += N;
  Shift(K + 1, N);
  if (C.Length() > cMaxChunk) Split(K);
}

void TChunkedText::Split(Integer Index) {
  TChunk& C = *FChunks[size_t(Index)];
  Integer Len = C.Length();
  std::string_view All(C.Text.RangePointer(0, Len), size_t(Len));
  // Nothing to do for one long line: there is no break to cut at before its end.
  const void* First = std::memchr(All.data() + cChunk - 1, '\n', size_t(Len - cChunk));
  // A chunk that stays over the limit comes back here with each insertion; leaving now spares
  // copying the long line every time.
  if (!First || static_cast<const char*>(First) == All.data() + Len - 1) return;
  std::vector<Byte> Styles;
  if (C.Styled) {
    Styles.resize(size_t(Len));
    C.Styles.Get(Styles.data(), 0, Len);
  }
  std::vector<std::unique_ptr<TChunk>> Pieces;
  std::vector<Integer> Starts;
  Integer Base = FStarts[size_t(Index)];
  // Cuts by the same rule as Build. A chunk of 140000 bytes with a break every 100 becomes pieces
  // of 65600, 65600 and 8800 bytes.
  for (Integer At = 0; At < Len;) {
    Integer End = std::min(At + cChunk, Len);
    if (End < Len) {
      const void* Nl = std::memchr(All.data() + End - 1, '\n', size_t(Len - End + 1));
      End = Nl ? Integer(static_cast<const char*>(Nl) - All.data()) + 1 : Len;
    }
    auto P = std::make_unique<TChunk>();
    P->Text.Insert(0, All.data() + At, End - At);
    if (C.Styled) {
      P->Styles.Insert(0, Styles.data() + At, End - At);
      P->Styled = true;
    }
    Starts.push_back(Base + At);
    Pieces.push_back(std::move(P));
    At = End;
  }
  // Destroys the chunk behind C and All, so everything needed from it has been copied by now. The
  // total is unchanged, and the starts of later chunks still hold.
  FChunks.erase(FChunks.begin() + Index);
  FStarts.erase(FStarts.begin() + Index);
  FChunks.insert(FChunks.begin() + Index, std::make_move_iterator(Pieces.begin()),
                 std::make_move_iterator(Pieces.end()));
  FStarts.insert(FStarts.begin() + Index, Starts.begin(), Starts.end());
}

void TChunkedText::Mend(Integer Index) {
  // Every chunk but the last ends with a line break: a chunk that lost its break takes the
  // first line of the next one.
  while (Index + 1 < Integer(FChunks.size()) && !FChunks[size_t(Index)]->EndsWithBreak()) {
    TChunk& C = Own(Index);
    TChunk& Next = Own(Index + 1);
    Integer NL = Next.Length();
    std::string_view Rest(Next.Text.RangePointer(0, NL), size_t(NL));
    size_t Nl = Rest.find('\n');
    // If this chunk is left with "ab" and the next holds "cd\nef\n", Take is 3: the chunk becomes
    // "abcd\n" and the next one "ef\n". Without a break the next chunk is taken whole.
    Integer Take = Nl == std::string_view::npos ? NL : Integer(Nl) + 1;
    Integer At = C.Length();
    C.Text.Insert(At, Rest.data(), Take);
    // One styled side is enough to need styles for the joined chunk; the unstyled part is filled
    // with 0.
    if (C.Styled || Next.Styled) {
      if (!C.Styled) {
        C.Styles.InsertValue(0, At, 0);
        C.Styled = true;
      }
      std::vector<Byte> S(size_t(Take), 0);
      if (Next.Styled) Next.Styles.Get(S.data(), 0, Take);
      C.Styles.Insert(At, S.data(), Take);
      if (Next.Styled) Next.Styles.Delete(0, Take);
    }
    Next.Text.Delete(0, Take);
    // Only this start moves, since the bytes passed from one neighbour to the other.
    FStarts[size_t(Index) + 1] += Take;
    if (Next.Length() == 0) {
      FChunks.erase(FChunks.begin() + Index + 1);
      FStarts.erase(FStarts.begin() + Index + 1);
    }
  }
}

void TChunkedText::Delete(Integer Pos, Integer Count) {
  if (Count <= 0) return;
  Integer First = ChunkOf(Pos), K = First;
  Integer Off = Pos - FStarts[size_t(K)];
  for (Integer Left = Count; Left > 0 && K < Integer(FChunks.size());) {
    TChunk& C = Own(K);
    Integer N = std::min(Left, C.Length() - Off);
    C.Text.Delete(Off, N);
    if (C.Styled) C.Styles.Delete(Off, N);
    Left -= N;
    FLength -= N;
    // An emptied chunk is removed unless it is the last one left. K stays put then, because the
    // next chunk has slid into its place.
    if (C.Length() == 0 && FChunks.size() > 1) {
      FChunks.erase(FChunks.begin() + K);
      FStarts.erase(FStarts.begin() + K);
    } else {
      ++K;
    }
    Off = 0;
  }
  // The starts from the first chunk touched on.
  Integer Start = First < Integer(FStarts.size()) && First > 0
                      ? FStarts[size_t(First - 1)] + FChunks[size_t(First - 1)]->Length()
                      : 0;
  // Lengths and indexes have both changed, so the starts are added up afresh from the first chunk
  // touched; those before it still hold.
  for (size_t I = size_t(std::min(First, Integer(FStarts.size()))); I < FStarts.size(); ++I) {
    FStarts[I] = Start;
    Start += FChunks[I]->Length();
  }
  // Only the first chunk touched can have lost its final break: chunks between were removed, and
  // the last one touched keeps its tail. The index is limited in case the chunks at the end are
  // gone.
  Mend(std::min(First, Integer(FChunks.size()) - 1));
}

Byte TChunkedText::StyleAt(Integer Pos) const {
  Integer K = ChunkOf(Pos);
  const TChunk& C = *FChunks[size_t(K)];
  Integer Off = Pos - FStarts[size_t(K)];
  // The position at the end of the text has no style byte and answers 0.
  return C.Styled && Off < C.Length() ? C.Styles[Off] : 0;
}

void TChunkedText::SetStyles(Integer Pos, const Byte* Styles, Integer Count) {
  for (Integer K = ChunkOf(Pos); Count > 0 && K < Integer(FChunks.size()); ++K) {
    // Does not call Own: styling leaves the text in the loaded block.
    TChunk& C = *FChunks[size_t(K)];
    Integer Off = Pos - FStarts[size_t(K)], N = std::min(Count, C.Length() - Off);
    if (N <= 0) continue;
    if (!C.Styled) {
      // Makes room for the whole chunk, not just the range, because Styles must match the text's
      // length once Styled is set.
      C.Styles.InsertSpace(0, C.Length());
      C.Styled = true;
    }
    C.Styles.Set(Off, Styles, N);
    Styles += N;
    Pos += N;
    Count -= N;
  }
}

void TChunkedText::GetStyles(Byte* Out, Integer Pos, Integer Count) const {
  for (Integer K = ChunkOf(Pos); Count > 0 && K < Integer(FChunks.size()); ++K) {
    const TChunk& C = *FChunks[size_t(K)];
    Integer Off = Pos - FStarts[size_t(K)], N = std::min(Count, C.Length() - Off);
    if (N <= 0) continue;
    if (C.Styled) C.Styles.Get(Out, Off, N);
    else std::memset(Out, 0, size_t(N));
    Out += N;
    Pos += N;
    Count -= N;
  }
  // Fills what lies beyond the text, so all Count bytes of Out are set.
  if (Count > 0) std::memset(Out, 0, size_t(Count));
}

size_t TChunkedText::MemoryUsed() const {
  size_t Total = FScratch.capacity() + FChunks.size() * sizeof(TChunk);
  for (const auto& C : FChunks)
    Total += C->Text.Capacity() + C->Styles.Capacity() + (C->Slice ? size_t(C->SliceLength) : 0);
  return Total;
}

}  // namespace qw::ed
