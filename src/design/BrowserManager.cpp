// The browser manager: browses one object at a time and keeps the result.
#include "design/BrowserManager.h"

#include "host-contract/RT_ClientServerInterface.idl.h"

namespace qw {

using namespace RT_Workspace;

// Holds the outcome of browsing one design object and hands it out by index. Browse empties the
// manager, wraps the object, lets the wrapper fill four lists of related objects and ends with
// Refresh. The manager owns the wrapper and the list entries, so pointers it returned die at the
// next Clear or Browse.
QW_CLASS_IMPL(TBrowserManager, "RT_BrowserManager")

TBrowserManager::TBrowserManager(IProject* AProject, const WideString& ADocumentPath)
    : FProject(AProject), FCalculator(AProject, ADocumentPath) {}

void TBrowserManager::Clear() {
  FCurrent.reset();
  FParentInstances.clear();
  FChildInstances.clear();
  FParentNets.clear();
  FChildNets.clear();
}

// Clearing comes before both early returns, so a nil object or an unsupported kind leaves an empty
// manager, not the previous result.
void TBrowserManager::Browse(IDMObject* AObject) {
  Clear();
  if (!AObject) return;
  FCurrent = CreateBrowsedObject(AObject, FProject.Get(), FCalculator.GetDocumentPath());
  if (!FCurrent) return;
  FCurrent->GetParentInstances(FParentInstances);
  FCurrent->GetChildInstances(FChildInstances);
  FCurrent->GetParentNets(FParentNets);
  FCurrent->GetChildNets(FChildNets);
  Refresh();
}

void TBrowserManager::Refresh() {
  // An update may make an entry forget its object, but the entry stays listed: counts and indexes
  // hold, while its GetObject returns nil.
  if (FCurrent) FCurrent->UpdateDocument();
  for (TBrowsedList* List : {&FParentInstances, &FChildInstances, &FParentNets, &FChildNets})
    for (auto& Object : *List) Object->UpdateDocument();
}

TBrowsedObject* TBrowserManager::At(const TBrowsedList& AList, Integer Index) {
  // With three entries, 0 to 2 give an object; -1 and 3 give nil.
  return Index >= 0 && size_t(Index) < AList.size() ? AList[size_t(Index)].get() : nullptr;
}

WideString TBrowserManager::GetParentInstancesCaption() {
  return FCurrent ? FCurrent->GetParentInstancesCaption() : WideString();
}
WideString TBrowserManager::GetChildInstancesCaption() {
  return FCurrent ? FCurrent->GetChildInstancesCaption() : WideString();
}
WideString TBrowserManager::GetParentNetsCaption() {
  return FCurrent ? FCurrent->GetParentNetsCaption() : WideString();
}
WideString TBrowserManager::GetChildNetsCaption() { return FCurrent ? FCurrent->GetChildNetsCaption() : WideString(); }

ComPtr<RT_ClientServerInterface::IHighlightedDocument> TBrowserManager::GetFocusedHighlightedDocument() {
  return FCalculator.GetFocusedHighlightedDocument();
}
ComPtr<IDocument> TBrowserManager::GetTopLevelDocument() { return FCalculator.GetTopLevelDocument(); }
ComPtr<IDocument> TBrowserManager::GetCurrentDocument() { return FCalculator.GetCurrentDocument(); }

}  // namespace qw
