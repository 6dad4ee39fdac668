// The converters of a rich edit's files: a converter reads a file's bytes into the edit and writes
// them out; the plain one passes the bytes as they are, descendants translate other formats.
#pragma once

#include "base/Streams.h"

namespace qw {

class TConversion : public TObject {
  QW_CLASS(TConversion, TObject)
public:
  /// Fills Buffer with at most BufSize bytes read from Stream; the count read.
  virtual Integer ConvertReadStream(TStream* Stream, char* Buffer, Integer BufSize) {
    return Stream->Read(Buffer, BufSize);
  }
  /// Writes BufSize bytes of Buffer to Stream; the count written.
  virtual Integer ConvertWriteStream(TStream* Stream, const char* Buffer, Integer BufSize) {
    return Stream->Write(Buffer, BufSize);
  }
};

}  // namespace qw
