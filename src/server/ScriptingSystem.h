// Services of the host that live in its service libraries or need the workspace: the scripting
// system, the scene manager, the product's application-data folder and new documents by kind.
#pragma once

#include "base/Com.h"
#include "host-contract/ClientServerInterface.h"

namespace qw {

using RT_ClientServerInterface::ISceneManager;
using RT_ClientServerInterface::IScriptingSystem;

/// The file name of the host's scripting-system library (never loaded here, only found).
inline constexpr const char* cScriptingSystemLibraryName = "libScriptingSystem.so";

AnsiString GetApplicationDataFolder();
/// The host's scripting system, from the "GetScriptingSystem" export of its library, looked up
/// anew on every call; nil while the library is not loaded or lacks the export.
ComPtr<IScriptingSystem> GetScriptingSystem();
/// The scene manager of the workspace library ("SceneManager" export); nil while the library is
/// not loaded or lacks the export; a failure status of the export raises.
ComPtr<ISceneManager> GetSceneManager();
/// A new document of the kind inside the workspace; nil when the workspace makes none.
ComPtr<IServerDocument> CreateNewDocumentFromDocumentKind(const AnsiString& DocumentKind);
/// A new free document (outside any project) of the window kind, made by the module that owns
/// the kind, loaded, and shown when AShow; nil when the kind, its server or the document is
/// missing.
ComPtr<IServerDocument> CreateNewFreeDocumentFromDocumentKind(const AnsiString& DocumentKind, bool AShow);
/// The name of a new free document: ACaption, a number, "." and AExtension, the first number
/// from 1 up whose name no open document and no document of the free-documents project has.
AnsiString NewFreeDocumentFileName(const AnsiString& ACaption, const AnsiString& AExtension);

}  // namespace qw
