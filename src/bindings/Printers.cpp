// The printers unit for scripts: the printer object, its canvas and pages, and choosing a
// printer (the PDF file's name is the printer's port).
#include "base/StringList.h"
#include "bindings/Binding.h"
#include "bindings/ControlRecords.h"
#include "bindings/Units.h"
#include "ui/Printers.h"

namespace qw {

namespace {

using namespace bind;

// Exposes the printer object to scripts as one table of routines, methods, constants and
// properties. A script gets the current printer from Printer, or replaces it through SetPrinter,
// and then works on that object: BeginDoc opens a job, drawing goes to Canvas, NewPage starts
// another page and EndDoc closes the job. Enumerations and sets cross as small numbers, so
// Capabilities and Orientation are converted to bytes. On writing, Orientation treats 0 as
// portrait and every other value as landscape.
const TEntry cEntries[] = {
    Routine<+[] { return Printer(); }>("Printer", "function: TPrinter"),
    // The replaced printer is the script's to free, as it is the class library's caller's.
    TakesNil(Routine<+[](TPrinter* NewPrinter) {
               // TakesNil lets a script pass nil for NewPrinter. HandOver is then skipped, as
               // there is no object to hand over, but SetPrinter below is still called with the
               // null pointer.
               if (NewPrinter) HandOver(NewPrinter);
               TPrinter* Old = SetPrinter(NewPrinter);
               // The previous printer is no longer installed, so ScriptOwned gives it to the
               // script. When there was none, the script gets Null and has nothing to free.
               return Old ? ScriptOwned(Old) : Null();
             }>("SetPrinter", "function(NewPrinter: TPrinter): TPrinter"),
             "NewPrinter"),

    Constructor<TPrinter>(),
    Method<TPrinter, &TPrinter::Abort>("Abort", "procedure"),
    Method<TPrinter, &TPrinter::BeginDoc>("BeginDoc", "procedure"),
    Method<TPrinter, &TPrinter::EndDoc>("EndDoc", "procedure"),
    Method<TPrinter, &TPrinter::NewPage>("NewPage", "procedure"),
    // The names come back in the three strings (no buffers cross).
    Method<TPrinter, &TPrinter::GetPrinter>(
        "GetPrinter", "procedure(var ADevice: string; var ADriver: string; var APort: string; var ADeviceMode: Cardinal)"),
    Method<TPrinter, &TPrinter::SetPrinter>(
        "SetPrinter", "procedure(ADevice: PChar; ADriver: PChar; APort: PChar; ADeviceMode: Cardinal)"),
    Method<TPrinter, &TPrinter::Refresh>("Refresh", "procedure"),

    Class<EPrinter>(),
    Class<TPrinter>(),

    TypedConstant("psNoHandle", 0, varByte),
    TypedConstant("psHandleIC", 1, varByte),
    TypedConstant("psHandleDC", 2, varByte),
    TypedConstant("poPortrait", 0, varByte),
    TypedConstant("poLandscape", 1, varByte),
    TypedConstant("pcCopies", 0, varByte),
    TypedConstant("pcOrientation", 1, varByte),
    TypedConstant("pcCollation", 2, varByte),

    Property<TPrinter, &TPrinter::Aborted>("Aborted", "Boolean"),
    Property<TPrinter, &TPrinter::Canvas>("Canvas", "TCanvas"),
    Property<TPrinter, +[](TPrinter* P) { return Byte(P->Capabilities().ToInteger()); }>("Capabilities",
                                                                                           "TPrinterCapabilities"),
    Property<TPrinter, &TPrinter::Copies, &TPrinter::SetCopies>("Copies", "Integer"),
    Property<TPrinter, &TPrinter::Fonts>("Fonts", "TStrings"),
    Property<TPrinter, +[](TPrinter* P) { return Cardinal(P->Handle()); }>("Handle", "HDC"),
    Property<TPrinter, +[](TPrinter* P) { return Byte(P->Orientation()); },
             +[](TPrinter* P, Integer V) { P->SetOrientation(V ? poLandscape : poPortrait); }>("Orientation",
                                                                                              "TPrinterOrientation"),
    Property<TPrinter, &TPrinter::PageHeight>("PageHeight", "Integer"),
    Property<TPrinter, &TPrinter::PageWidth>("PageWidth", "Integer"),
    Property<TPrinter, &TPrinter::PageNumber>("PageNumber", "Integer"),
    Property<TPrinter, &TPrinter::PrinterIndex, &TPrinter::SetPrinterIndex>("PrinterIndex", "Integer"),
    Property<TPrinter, &TPrinter::Printing>("Printing", "Boolean"),
    Property<TPrinter, &TPrinter::Printers>("Printers", "TStrings"),
    Property<TPrinter, &TPrinter::Title, &TPrinter::SetTitle>("Title", "string"),
};

}  // namespace

const bind::TUnit& Printers_2007() {
  // Built on the first call and reused afterwards; the language guarantees that this happens once,
  // so later callers get the same object.
  static const bind::TUnit Unit{"Printers_2007", cEntries};
  return Unit;
}

}  // namespace qw
