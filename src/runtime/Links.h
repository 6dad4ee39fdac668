// Frequencies and periods as a number and a unit, PDF documents opened at a page or a named
// destination, help files, URLs and mail. Programs are started from argument vectors: no text of a
// file name or a link ever becomes part of a command line.
#pragma once

#include "base/Types.h"

namespace qw {

class TStrings;

/// The number text without trailing zeros after its point, and without a point left alone.
AnsiString StripTrailingZeroes(std::string_view Text);
/// The frequency in Hz as a value ("%6.3f", stripped) and a unit (Hz, KHz, MHz).
void GetFrequencyStrings(Double Frequency, AnsiString& Value, AnsiString& Unit);
/// The period of the frequency as a value and a unit (uSecs, mSecs, Secs).
void GetPeriodStrings(Double Frequency, AnsiString& Value, AnsiString& Unit);

/// The command that opens PDF files (from the machine's file associations, placeholders
/// removed), and the reader's version (4 and up).
AnsiString GetAcrobatCommand();
Integer GetAcrobatVersion(std::string_view Command);
/// Opens the PDF file (or the help folder's file of that name) at the page; true when a reader
/// was started. Without a reader of its own the desktop's opener shows the document.
bool OpenPDFFile(std::string_view FileName, Integer Page);
bool OpenPDFFileAtNamedDest(std::string_view FileName, std::string_view Destination);
/// "file.pdf" or "file.pdf#Bookmark=Name".
bool OpenPDFLink(std::string_view Link);
/// A bare name as a file of the local help folder, else of the help folder.
AnsiString GetHelpFileToUse(std::string_view FileName);

AnsiString BuildURL(std::string_view Protocol, std::string_view Host, std::string_view Query);
AnsiString URLEncode(std::string_view Text);
AnsiString URLDecode(std::string_view Text);
/// Hands a message to the desktop's mail program (its composer, with the attachments).
void SendEmail(std::string_view Address, std::string_view Subject, std::string_view Body, TStrings* Attachments);

}  // namespace qw
