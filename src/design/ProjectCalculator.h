// The connectivity questions that the connectivity browser asks about one design project: the
// current document, what lies on a document, the bus of a net, the component of a pin or part and
// the net of an item. Nothing is cached: every answer asks the host's design data again.
#pragma once

#include "base/Com.h"
#include "host-contract/RT_Workspace.idl.h"

namespace qw {

namespace RT_ClientServerInterface {
struct IServerDocument;
struct IHighlightedDocument;
}  // namespace RT_ClientServerInterface

/// Connectivity of one project; with a document path it works on the project's scrap document
/// for that path.
class TProjectCalculator : public TObject {
  QW_CLASS(TProjectCalculator, TObject)
public:
  TProjectCalculator(RT_Workspace::IProject* AProject, const WideString& ADocumentPath);

  ComPtr<RT_Workspace::IProject> GetProject() const { return FProject; }
  const WideString& GetDocumentPath() const { return FDocumentPath; }

  /// None for an empty path; else the project's scrap document for it.
  ComPtr<RT_Workspace::IDocument> GetScrapDocument();
  /// The scrap document, else the project's flattened document.
  ComPtr<RT_Workspace::IDocument> GetCompiledDocument();
  /// None without a workspace; the scrap document; the flattened document; else the workspace's
  /// focused document.
  ComPtr<RT_Workspace::IDocument> GetFlattenedDocument();
  /// As GetFlattenedDocument, with the project's top-level physical document in place of the
  /// flattened one.
  ComPtr<RT_Workspace::IDocument> GetTopLevelDocument();
  /// The scrap document, else the first document at or below the top-level one that is focused.
  ComPtr<RT_Workspace::IDocument> GetCurrentDocument();
  /// The host's open document for the workspace's focused document.
  ComPtr<RT_ClientServerInterface::IServerDocument> GetFocusedServerDocument();
  ComPtr<RT_ClientServerInterface::IHighlightedDocument> GetFocusedHighlightedDocument();

  /// Whether the focused editor shows the document: the physical room it shows, else the path.
  bool IsFocusedDocument(RT_Workspace::IDocument* ADocument);
  bool IsObjectOnDocument(RT_Workspace::IDMObject* AObject, RT_Workspace::IDocument* ADocument);
  ComPtr<RT_Workspace::IPart> FindSubPartOnDocument(RT_Workspace::IComponent* AComponent,
                                                    RT_Workspace::IDocument* ADocument);
  bool IsPartOnDocument(RT_Workspace::IPart* APart, RT_Workspace::IDocument* ADocument);
  ComPtr<RT_Workspace::INet> FindBusNetOnDocument(RT_Workspace::IBus* ABus, RT_Workspace::IDocument* ADocument);
  ComPtr<RT_Workspace::IDMObject> FindNetItemOnDocument(RT_Workspace::INet* ANet, RT_Workspace::IDocument* ADocument);
  bool IsNetItemOnDocument(RT_Workspace::INetItem* ANetItem, RT_Workspace::IDocument* ADocument);
  bool IsSheetSymbolOnDocument(RT_Workspace::ISheetSymbol* ASheetSymbol, RT_Workspace::IDocument* ADocument);
  /// The project's physical document at the object's physical sheet index, none outside.
  ComPtr<RT_Workspace::IDocument> GetPhysicalDocumentOf(RT_Workspace::IDMObject* AObject);
  ComPtr<RT_Workspace::IBus> FindBusOfSection(RT_Workspace::INet* ANet);
  ComPtr<RT_Workspace::IBus> FindBusOfMember(RT_Workspace::INet* ANet);
  /// The item's logical net, or its physical one when its document is physical or compiled.
  ComPtr<RT_Workspace::INet> GetOwnerNet(RT_Workspace::INetItem* ANetItem);
  ComPtr<RT_Workspace::IComponent> FindComponentOfPin(RT_Workspace::INetItem* APin);
  ComPtr<RT_Workspace::IComponent> FindComponentOfPart(RT_Workspace::IPart* APart);

private:
  bool HasFlattenedDocument();
  ComPtr<RT_Workspace::IDocument> FindFocusedBelow(RT_Workspace::IDocument* ADocument);

  ComPtr<RT_Workspace::IProject> FProject;
  WideString FDocumentPath;
};

}  // namespace qw
