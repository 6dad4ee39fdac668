// The script documents: the text document of a script, which code insight parses on load and
// after edits, and the document classes of the script kinds, each with the comment delimiters in
// which it writes to-do items.
#pragma once

#include "editor/TextDocument.h"
#include "module/ScriptModule.idl.h"

namespace qw {

/// The text document every script document derives from.
class TScriptTextDocument : public TTextDocument, public ScriptModule::IScriptTextDocument {
  QW_CLASS(TScriptTextDocument, TTextDocument)
  QW_INTERFACES(TTextDocument, ScriptModule::IScriptTextDocument)
public:
  TScriptTextDocument(IServerModule* Module, const AnsiString& Kind, const AnsiString& FileName)
      : TTextDocument(Module, Kind, FileName) {}

  /// The panes follow the document's new file name.
  HRESULT FileRenamed(const WideString& AOldName, const WideString& ANewName) override;

protected:
  AnsiString GetViewName() override { return "ScriptEditor"; }
  /// The text, then the unit parsed at once.
  void LoadFile(LongBool& Success) override;
  /// An edit or an undo has the unit parsed again in the background.
  void ViewSourceChanged(TObject* Sender, TEasyEditSourceStates Changes) override;
};

/// A script document of the module (a unit of any script language, and the Tcl kind).
class TScriptDocument : public TScriptTextDocument {
  QW_CLASS(TScriptDocument, TScriptTextDocument)
public:
  using TScriptTextDocument::TScriptTextDocument;
};

/// The bases of form and data-module documents, which the form designer extends.
class TScriptFormDocument : public TScriptDocument {
  QW_CLASS(TScriptFormDocument, TScriptDocument)
public:
  using TScriptDocument::TScriptDocument;
};
class TScriptDataModuleDocument : public TScriptDocument {
  QW_CLASS(TScriptDataModuleDocument, TScriptDocument)
public:
  using TScriptDocument::TScriptDocument;
};

/// A document class of one script language: its base and its to-do comment delimiters.
template <class Base, const char* Start, const char* End>
class TLanguageDocument : public Base {
public:
  using Base::Base;
  AnsiString GetCommentStart() override { return Start; }
  AnsiString GetCommentEnd() override { return End; }
};

inline constexpr char cBraceOpen[] = "{", cBraceClose[] = "}", cQuote[] = "'", cNothing[] = "",
                      cSlashStar[] = "/*", cStarSlash[] = "*/";

#define QW_SCRIPT_DOCUMENT_CLASS(Name, Base, Start, End)       \
  class Name : public TLanguageDocument<Base, Start, End> {     \
    QW_CLASS(Name, Base)                                        \
  public:                                                       \
    using TLanguageDocument<Base, Start, End>::TLanguageDocument; \
  };
QW_SCRIPT_DOCUMENT_CLASS(TDSScriptDocument, TScriptDocument, cBraceOpen, cBraceClose)
QW_SCRIPT_DOCUMENT_CLASS(TDSScriptFormDocument, TScriptFormDocument, cBraceOpen, cBraceClose)
QW_SCRIPT_DOCUMENT_CLASS(TDSScriptDMDocument, TScriptDataModuleDocument, cBraceOpen, cBraceClose)
QW_SCRIPT_DOCUMENT_CLASS(TVBSScriptDocument, TScriptDocument, cQuote, cNothing)
QW_SCRIPT_DOCUMENT_CLASS(TVBSScriptFormDocument, TScriptFormDocument, cQuote, cNothing)
QW_SCRIPT_DOCUMENT_CLASS(TVBSScriptDMDocument, TScriptDataModuleDocument, cQuote, cNothing)
QW_SCRIPT_DOCUMENT_CLASS(TBasScriptDocument, TScriptDocument, cQuote, cNothing)
QW_SCRIPT_DOCUMENT_CLASS(TJSScriptDocument, TScriptDocument, cSlashStar, cStarSlash)
QW_SCRIPT_DOCUMENT_CLASS(TJSScriptFormDocument, TScriptFormDocument, cSlashStar, cStarSlash)
QW_SCRIPT_DOCUMENT_CLASS(TJSScriptDMDocument, TScriptDataModuleDocument, cSlashStar, cStarSlash)
#undef QW_SCRIPT_DOCUMENT_CLASS

/// An instrument: a Pascal-syntax unit kept in an archive. Renaming it to a ".$$$" name (the
/// host's safe save) copies the archive there first, so the save rewrites a whole archive; a
/// change outside the editor loads it again.
class TInstrumentScriptDocument : public TDSScriptDocument {
  QW_CLASS(TInstrumentScriptDocument, TDSScriptDocument)
public:
  using TDSScriptDocument::TDSScriptDocument;
  HRESULT SetFileName(const WideString& AFileName, WideString* Result) override;
  /// The views first; a change of this file outside the editor then reloads the document.
  HRESULT NotifyViews(INotification* ANotification) override;
};

}  // namespace qw
