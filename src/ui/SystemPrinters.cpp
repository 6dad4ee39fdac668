// The system's printers through CUPS.
#include "ui/SystemPrinters.h"

#include <cups/cups.h>

#include <string_view>

#include "base/OnDemandLibrary.h"

namespace qw {

namespace {

// The printing system's library is opened when printers are first listed or printed to: loading
// it with the module, with the many libraries it brings in, would cost every start of the module.
#define QW_CUPS_FUNCTIONS(X, L) \
  X(L, cupsGetDests2) \
  X(L, cupsFreeDests) \
  X(L, cupsPrintFile2) \
  X(L, cupsLastErrorString) \
  X(L, cupsGetDest) \
  X(L, cupsGetOption) \
  X(L, cupsAddOption) \
  X(L, cupsFreeOptions)
extern TOnDemandLibrary LibCups;
QW_ON_DEMAND_TABLE(LibCups, QW_CUPS_FUNCTIONS)
QW_ON_DEMAND_LIBRARY(LibCups, QW_CUPS_FUNCTIONS, QW_LIBCUPS_SONAME, "Printing")

}  // namespace

TPrintingSystem& PrintingSystem() {
  static TPrintingSystem System;
  return System;
}

std::vector<AnsiString> SystemPrinters(AnsiString& Default) {
  if (PrintingSystem().List) return PrintingSystem().List(Default);
  if (!LibCups.Open()) return {};
  cups_dest_t* Dests = nullptr;
  const int Count = cupsGetDests2(CUPS_HTTP_DEFAULT, &Dests);
  std::vector<AnsiString> Names;
  for (int I = 0; I < Count; ++I) {
    if (Dests[I].instance) continue;
    Names.emplace_back(Dests[I].name);
    if (Dests[I].is_default) Default = Dests[I].name;
  }
  cupsFreeDests(Count, Dests);
  return Names;
}

// A printer that the printing system says takes no jobs now; an empty text when it does, or when
// the system does not know it (then sending says why).
AnsiString CheckSystemPrinter(const AnsiString& Printer) {
  if (PrintingSystem().Check) return PrintingSystem().Check(Printer);
  if (!LibCups.Open()) return {};
  cups_dest_t* Dests = nullptr;
  const int Count = cupsGetDests2(CUPS_HTTP_DEFAULT, &Dests);
  AnsiString Why;
  if (const cups_dest_t* D = cupsGetDest(Printer.c_str(), nullptr, Count, Dests)) {
    const char* Accepting = cupsGetOption("printer-is-accepting-jobs", D->num_options, D->options);
    if (Accepting && std::string_view(Accepting) == "false") {
      Why = "it is not accepting jobs";
      const char* Message = cupsGetOption("printer-state-message", D->num_options, D->options);
      if (Message && *Message) Why += AnsiString(" (") + Message + ")";
    }
  }
  cupsFreeDests(Count, Dests);
  return Why;
}

AnsiString SendToSystemPrinter(const AnsiString& Printer, const AnsiString& PdfFile, const AnsiString& Title,
                               Integer Copies) {
  if (PrintingSystem().Send) return PrintingSystem().Send(Printer, PdfFile, Title, Copies);
  if (!LibCups.Open()) return AnsiString("the printing system's library (") + LibCups.FileName() + ") is missing";
  cups_option_t* Options = nullptr;
  int Count = 0;
  if (Copies > 1) Count = cupsAddOption("copies", std::to_string(Copies).c_str(), Count, &Options);
  const int Job = cupsPrintFile2(CUPS_HTTP_DEFAULT, Printer.c_str(), PdfFile.c_str(), Title.c_str(), Count, Options);
  cupsFreeOptions(Count, Options);
  if (Job > 0) return {};
  const char* Why = cupsLastErrorString();
  return Why && *Why ? AnsiString(Why) : AnsiString("the print service did not answer");
}

}  // namespace qw
