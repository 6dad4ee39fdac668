// Text files: read with any line break and in the encodings text files come in (UTF-8 with or
// without a byte-order mark, UTF-16 behind its byte-order mark, or 8-bit text as Windows-1252
// when it is not valid UTF-8). A file's format (encoding, byte-order mark, line break) is
// remembered when it is read, so that rewriting the file keeps it; the plain routines write
// UTF-8 with the platform's line break.
#pragma once

#include <vector>

#include "base/Types.h"

namespace qw {

enum TTextEncoding : Byte { teUtf8, teUtf8Bom, teWindows1252, teUtf16LE, teUtf16BE };

/// How a file holds its text, as read from its bytes.
struct TTextFileFormat {
  /// teUtf8, teWindows1252, teUtf16LE or teUtf16BE (never teUtf8Bom: see ByteOrderMark).
  TTextEncoding Encoding = teUtf8;
  /// The bytes begin with a byte-order mark (8-bit text behind a UTF-8 one keeps it too).
  bool ByteOrderMark = false;
  /// The line break the file's lines end with ("\n", "\r\n" or "\r"): the one most lines use,
  /// the platform's when the text has none.
  std::string_view LineBreak = "\n";
  /// Empty when the text can be written back as the bytes it came from; otherwise why not (an
  /// encoding that is not written, or bytes the encoding does not allow).
  AnsiString Unwritable;

  friend bool operator==(const TTextFileFormat&, const TTextFileFormat&) = default;
};

/// The name of an encoding as messages give it ("UTF-8", "Windows-1252", "UTF-16LE", ...).
AnsiString TextEncodingName(TTextEncoding Encoding);

/// The file's bytes as UTF-8 text: a byte-order mark is dropped, and bytes that are not valid
/// UTF-8 make the whole text read as Windows-1252. UTF-16 is not recognised here.
AnsiString DecodeText(std::string_view Bytes, TTextEncoding* Encoding = nullptr);
/// Bytes of Windows-1252 text as UTF-8, whatever they hold.
AnsiString DecodeWindows1252(std::string_view Bytes);
/// The file's bytes as UTF-8 text (line breaks kept as they are), and the format that holds it.
AnsiString DecodeText(std::string_view Bytes, TTextFileFormat& Format);
/// The inverse of DecodeText: UTF-8 text as the bytes of Encoding (a byte-order mark first for
/// teUtf8Bom). False when a character has no byte in Windows-1252.
bool EncodeText(std::string_view Text, TTextEncoding Encoding, AnsiString& Bytes);
/// UTF-8 text as the bytes of Format, its byte-order mark first (line breaks are written as they
/// stand in Text). False, with the reason in Error when given, when the format is unwritable or a
/// character has no code in its encoding.
bool EncodeText(std::string_view Text, const TTextFileFormat& Format, AnsiString& Bytes, AnsiString* Error = nullptr);

/// Text as valid UTF-8: every byte that does not belong to a well-formed sequence stands for its
/// Windows-1252 character. Valid text comes back unchanged.
AnsiString RepairUtf8(std::string_view Text);

/// The lines of Text; CR LF, CR and LF each end one. A final line break adds no empty line.
std::vector<AnsiString> SplitLines(std::string_view Text);
/// The lines, each ended with the platform's line break, after a byte-order mark when asked.
AnsiString JoinLines(const std::vector<AnsiString>& Lines, bool ByteOrderMark = false);

/// Reads a text file as lines; false (errno set) when it cannot be read.
bool ReadTextFile(std::string_view FileName, std::vector<AnsiString>& Lines, TTextEncoding* Encoding = nullptr);
/// Writes the lines atomically as UTF-8 (see base/AtomicFile.h).
bool WriteTextFile(std::string_view FileName, const std::vector<AnsiString>& Lines, bool ByteOrderMark = false);

}  // namespace qw
