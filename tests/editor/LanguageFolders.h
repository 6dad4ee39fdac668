// A user folder and a system folder in a temporary folder, with a language manager on them and
// helpers that write, read and list the language files.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/StringList.h"
#include "editor/Syntax.h"
#include "support/TestSupport.h"

namespace qw::test {

class TLanguageFolders {
public:
  TLanguageFolders() {
    std::filesystem::create_directories(Temp.Path("user"));
    std::filesystem::create_directories(Temp.Path("system"));
    M.SyntaxDirectory = M.TemplateDirectory = "System/Languages/";
    M.SyntaxFileExtension = "syn";
    M.TemplateFileExtension = "tpl";
    M.IniFileName = "Languages.ini";
    M.SetFolders(Temp.Path("user"), Temp.Path("system"));
  }

  void Write(const std::string& Rel, const std::string& Text = "x") { std::ofstream(Temp.Path(Rel)) << Text; }
  bool Exists(const std::string& Rel) { return std::filesystem::exists(Temp.Path(Rel)); }
  std::string Read(const std::string& Rel) {
    std::ifstream In(Temp.Path(Rel));
    return std::string(std::istreambuf_iterator<char>(In), {});
  }
  /// A path with the temporary folder taken off ("user/A.syn").
  std::string Short(const std::string& Path) {
    std::string Root = Temp.Path() + "/";
    return Path.starts_with(Root) ? Path.substr(Root.size()) : Path;
  }
  /// Every language with its two resolved files: "Name user/Name.syn system/Name.tpl".
  std::vector<std::string> Languages() {
    std::vector<std::string> Out;
    for (Integer I = 0; I < M.LanguageCount(); ++I) {
      TLanguage* L = M.Languages(I);
      Out.push_back(L->Name + " " + Short(M.GetSyntaxFileName(L->Name)) + " " + Short(M.GetTemplateFileName(L->Name)));
    }
    return Out;
  }
  std::vector<std::string> Extensions(const char* Language) {
    TStringList L;
    M.GetExtensionsOfLanguage(Language, &L);
    std::vector<std::string> Out;
    for (Integer I = 0; I < L.Count(); ++I) Out.push_back(L.Strings(I));
    return Out;
  }

  TTempFolder Temp;
  TLanguageManager M;
};

/// A fixture of Base (a test or a form test) with the folders.
template <class Base>
class LanguageFolderTest : public Base, public TLanguageFolders {};

}  // namespace qw::test
