// The system's printers, reached through CUPS, which is opened when they are first asked for: the
// printers' names, whether one takes jobs, and handing one a PDF file to print.
#pragma once

#include <functional>
#include <vector>

#include "base/Types.h"

namespace qw {

/// The system's printers (Default: the system's default one, or empty); none when the printing
/// system's library is missing.
std::vector<AnsiString> SystemPrinters(AnsiString& Default);
/// An empty text when Printer takes jobs (or the system cannot say), else why it does not.
AnsiString CheckSystemPrinter(const AnsiString& Printer);
/// Prints PdfFile on Printer as the job Title, Copies times; an empty text when the printer took
/// it, else what went wrong.
AnsiString SendToSystemPrinter(const AnsiString& Printer, const AnsiString& PdfFile, const AnsiString& Title,
                               Integer Copies = 1);

/// Stand-ins for the printing system (tests give their own printers); where one is empty, the
/// routines above reach CUPS.
struct TPrintingSystem {
  std::function<std::vector<AnsiString>(AnsiString& Default)> List;
  std::function<AnsiString(const AnsiString& Printer)> Check;
  std::function<AnsiString(const AnsiString& Printer, const AnsiString& PdfFile, const AnsiString& Title,
                           Integer Copies)>
      Send;
};
TPrintingSystem& PrintingSystem();

}  // namespace qw
