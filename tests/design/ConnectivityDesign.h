// A small compiled design for the connectivity browser's tests: a top sheet whose symbol S1 holds
// sheets A and B, a one-part resistor, a four-part U1 and a two-part U2, the nets VCC (with power
// objects) and DATA, a bus D[0..1] of D0 and D1, and a port, sheet entry, net label and
// cross-sheet connectors. The editor shows sheet A, so A is the current document.
#pragma once

#include <string>
#include <vector>

#include "base/Strings.h"
#include "design/BrowsedObjects.h"
#include "support/DesignModel.h"

namespace qw {

struct TConnectivityDesign : TDesignModel {
  TDMDocument& Top = Document(u"Top");
  TDMDocument& A = Document(u"A");
  TDMDocument& B = Document(u"B");
  TDMNet& Vcc = Net(u"VCC");
  TDMNet& Data = Net(u"DATA");
  TDMNet& D0 = Net(u"D0");
  TDMNet& D1 = Net(u"D1");
  TDMNet& Section = Net(u"D[0..1]");
  TDMComponent& R1 = Component(u"R1", {&A});
  TDMComponent& U1 = Component(u"U1", {&A, &A, &B, &B});
  TDMComponent& U2 = Component(u"U2", {&A, &B});
  TDMNetItem& R1_1 = Pin(SubPart(R1, 0), u"R1-1", &Vcc);
  TDMNetItem& R1_2 = Pin(SubPart(R1, 0), u"R1-2", &Data);
  TDMNetItem& U1_1 = Pin(SubPart(U1, 0), u"U1-1", &Vcc);
  TDMNetItem& U1_2 = Pin(SubPart(U1, 1), u"U1-2", &D0);
  TDMNetItem& U2_1 = Pin(SubPart(U2, 0), u"U2-1", &Data);
  TDMSheetSymbol& S1 = SheetSymbol(Top, u"S1", {&A, &B});
  TDMNetItem& E1 = SheetEntry(S1, u"E1", &Data);
  TDMNetItem& P1 = NetItem(cPortKind, A, u"P1", &Data);
  TDMNetItem& L1 = NetItem(cNetLabelKind, B, u"L1", &Data);
  TDMNetItem& L2 = NetItem(cNetLabelKind, B, u"L2", &D1);
  TDMCrossSheet& C1 = CrossSheet(A, u"C1", &Vcc);
  TDMCrossSheet& C2 = CrossSheet(B, u"C2", &Vcc);
  TDMNetItem& Pwr = NetItem(cPowerObjectKind, A, u"PWR", &Vcc);
  TDMBus& Bus = TDesignModel::Bus(u"D[0..1]", {&D0, &D1}, {&Section});
  RT_ClientServerInterface::TFakeIServerDocument Editor;

  TConnectivityDesign() {
    P1.Results.DM_LinkObject = &E1;
    E1.Results.DM_LinkObject = &P1;
    Section.SubWires = {&D0, &D1};
    Focus(A);
    OpenDocuments[A.Results.DM_FullPath] = &Editor;
  }

  std::unique_ptr<TBrowsedObject> Browse(RT_Workspace::IDMObject* AObject) {
    return CreateBrowsedObject(AObject, &Project, WideString());
  }
};

/// The short texts of a list, indented two blanks per level.
inline std::vector<std::string> Listing(const TBrowsedList& AList) {
  std::vector<std::string> Result;
  for (const auto& Object : AList)
    Result.push_back(std::string(size_t(Object->GetLevel()) * 2, ' ') + WideToUtf8(Object->GetShortText()));
  return Result;
}

}  // namespace qw
