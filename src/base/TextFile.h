// Text files: read with any line break and in the encodings text files come in (UTF-8 with or
// without a byte-order mark, or 8-bit text as Windows-1252 when it is not valid UTF-8), written
// as UTF-8 with the platform's line break.
#pragma once

#include <vector>

#include "base/Types.h"

namespace qw {

enum TTextEncoding : Byte { teUtf8, teUtf8Bom, teWindows1252 };

/// The file's bytes as UTF-8 text: a byte-order mark is dropped, and bytes that are not valid
/// UTF-8 make the whole text read as Windows-1252.
AnsiString DecodeText(std::string_view Bytes, TTextEncoding* Encoding = nullptr);
/// Bytes of Windows-1252 text as UTF-8, whatever they hold.
AnsiString DecodeWindows1252(std::string_view Bytes);
/// The inverse of DecodeText: UTF-8 text as the bytes of Encoding (a byte-order mark first for
/// teUtf8Bom). False when a character has no byte in Windows-1252.
bool EncodeText(std::string_view Text, TTextEncoding Encoding, AnsiString& Bytes);
/// The lines of Text; CR LF, CR and LF each end one. A final line break adds no empty line.
std::vector<AnsiString> SplitLines(std::string_view Text);
/// The lines, each ended with the platform's line break, after a byte-order mark when asked.
AnsiString JoinLines(const std::vector<AnsiString>& Lines, bool ByteOrderMark = false);

/// Reads a text file as lines; false (errno set) when it cannot be read.
bool ReadTextFile(std::string_view FileName, std::vector<AnsiString>& Lines, TTextEncoding* Encoding = nullptr);
/// Writes the lines atomically as UTF-8 (see base/AtomicFile.h).
bool WriteTextFile(std::string_view FileName, const std::vector<AnsiString>& Lines, bool ByteOrderMark = false);

}  // namespace qw
