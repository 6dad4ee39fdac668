// The browser manager: the result of browsing one design object, that is the browsed object and
// its four lists of related browsed objects, which the navigation panel shows.
#pragma once

#include "design/BrowsedObjects.h"

namespace qw {

class TBrowserManager : public TObject {
  QW_CLASS(TBrowserManager, TObject)
public:
  TBrowserManager(RT_Workspace::IProject* AProject, const WideString& ADocumentPath);

  /// Frees the current browsed object and the four lists.
  void Clear();
  /// Replaces the result with that of browsing AObject (none: an empty manager).
  void Browse(RT_Workspace::IDMObject* AObject);
  /// Gives the current browsed object and every listed one its current document again.
  void Refresh();

  TBrowsedObject* GetCurrent() const { return FCurrent.get(); }
  Integer GetParentInstanceCount() const { return Integer(FParentInstances.size()); }
  Integer GetChildInstanceCount() const { return Integer(FChildInstances.size()); }
  Integer GetParentNetCount() const { return Integer(FParentNets.size()); }
  Integer GetChildNetCount() const { return Integer(FChildNets.size()); }
  /// The listed object, nil outside the list.
  TBrowsedObject* GetParentInstance(Integer Index) const { return At(FParentInstances, Index); }
  TBrowsedObject* GetChildInstance(Integer Index) const { return At(FChildInstances, Index); }
  TBrowsedObject* GetParentNet(Integer Index) const { return At(FParentNets, Index); }
  TBrowsedObject* GetChildNet(Integer Index) const { return At(FChildNets, Index); }
  const TBrowsedList& ParentInstances() const { return FParentInstances; }
  const TBrowsedList& ChildInstances() const { return FChildInstances; }
  const TBrowsedList& ParentNets() const { return FParentNets; }
  const TBrowsedList& ChildNets() const { return FChildNets; }
  WideString GetParentInstancesCaption();
  WideString GetChildInstancesCaption();
  WideString GetParentNetsCaption();
  WideString GetChildNetsCaption();

  ComPtr<RT_Workspace::IProject> GetProject() const { return FProject; }
  ComPtr<RT_ClientServerInterface::IHighlightedDocument> GetFocusedHighlightedDocument();
  ComPtr<RT_Workspace::IDocument> GetTopLevelDocument();
  ComPtr<RT_Workspace::IDocument> GetCurrentDocument();
  TProjectCalculator& Calculator() { return FCalculator; }

private:
  static TBrowsedObject* At(const TBrowsedList& AList, Integer Index);

  ComPtr<RT_Workspace::IProject> FProject;
  TProjectCalculator FCalculator;
  TBrowsedList FParentInstances, FChildInstances, FParentNets, FChildNets;
  std::unique_ptr<TBrowsedObject> FCurrent;
};

}  // namespace qw
