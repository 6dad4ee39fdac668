// The bytes of a text and their style bytes, in chunks of about 64 KB that each end at a line
// break. An edit moves bytes of one chunk only, so typing costs the same at the start and in the
// middle of a 100 MB text; a line always lies in one chunk, so it can be read in place. A loaded
// text stays in the block it was read into until a chunk is first changed, and style bytes exist
// only for chunks that were styled. Private to src/components/editor/.
#pragma once

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "components/editor/GapBuffer.h"

namespace qw::ed {

class TChunkedText {
public:
  TChunkedText();
  ~TChunkedText();

  Integer Length() const { return FLength; }
  char At(Integer Pos) const;
  void Get(char* Out, Integer Pos, Integer Count) const;
  /// The bytes [Pos, Pos + Count) in place; a range within one line always is (a range over
  /// chunks is copied into a buffer of the store, valid until the next call).
  std::string_view View(Integer Pos, Integer Count);
  /// Calls Fn with the pieces of [From, To) in order (Fn answers false to stop).
  void ForEachPiece(Integer From, Integer To, const std::function<bool(std::string_view Piece, Integer At)>& Fn) const;

  void Insert(Integer Pos, std::string_view Text);
  void Delete(Integer Pos, Integer Count);
  /// Takes over Length bytes of Data as the whole text.
  void Adopt(TBlock<char> Data, Integer Length);

  Byte StyleAt(Integer Pos) const;
  void SetStyles(Integer Pos, const Byte* Styles, Integer Count);
  void GetStyles(Byte* Out, Integer Pos, Integer Count) const;
  size_t MemoryUsed() const;

private:
  struct TChunk;
  Integer ChunkOf(Integer Pos) const;
  TChunk& Own(Integer Index);
  void Split(Integer Index);
  void Mend(Integer Index);
  void Shift(Integer From, Integer Delta);
  void Build(const char* Text, Integer Length, bool Copy);

  std::vector<std::unique_ptr<TChunk>> FChunks;
  std::vector<Integer> FStarts;  // where each chunk starts
  TBlock<char> FLoaded;          // the block a loaded text was read into
  Integer FLength = 0;
  std::string FScratch;
};

}  // namespace qw::ed
