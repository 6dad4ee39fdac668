// A module and a document class for the framework's tests: the document keeps its text in memory
// and reads and writes its file whole.
#pragma once

#include <fstream>
#include <sstream>

#include "base/Strings.h"
#include "server/ServerImplementation.h"

namespace qw {

class TTestDocument : public TServerDocument {
public:
  TTestDocument(IServerModule* AModule, const AnsiString& AKind, const AnsiString& AFileName)
      : TServerDocument(AModule, AKind, AFileName) {}
  AnsiString Text;
  bool FailSave = false;

protected:
  void CreateViews() override {}
  void LoadFile(LongBool& Success) override {
    std::ifstream In(FileName(), std::ios::binary);
    std::stringstream S;
    S << In.rdbuf();
    Text = S.str();
    Success = In ? -1 : 0;
  }
  void SaveFile(const WideString&, LongBool& Success) override {
    if (FailSave) {
      Success = 0;
      return;
    }
    std::ofstream Out(FileName(), std::ios::binary | std::ios::trunc);
    Out << Text;
    Success = Out ? -1 : 0;
  }
};

class TTestModule : public TServerModule {
public:
  TTestModule(IClient* AClient, const AnsiString& AName) : TServerModule(AClient, AName) {}
  /// The factory makes no document for this kind.
  static constexpr const char16_t* cNoDocumentKind = u"NONE";
  std::vector<std::string> Steps;

protected:
  void AfterListsCreated() override { Steps.push_back("AfterListsCreated"); }
  void RegisterOptionsPages() override { Steps.push_back("RegisterOptionsPages"); }
  void NewDocument(const WideString& AKind, const WideString& AFileName, ComPtr<IServerDocument>& ADocument) override {
    if (AKind == cNoDocumentKind) return;
    ADocument = TServerDocument::New<TTestDocument>(this, WideToUtf8(AKind), WideToUtf8(AFileName));
  }
};

}  // namespace qw
