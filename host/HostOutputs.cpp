/*
 * Runs an output generator for a project and writes a bill of materials as a comma-separated file.
 * THostOutputer::Generate makes the generator by name, hands it the merged settings and the
 * folder, and starts it; TBomFileMaker then gathers the sheets, has BillOfMaterials build the text
 * and writes it. The finished file comes back through the Notified callback, which finds the
 * outputer by its handle and adds the file to GeneratedFiles, where Generate looks for proof of a
 * result. The table of handles and the running generator are static, shared by all outputers.
 */
#include "HostOutputs.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>

#include "Host.h"
#include "HostWorkspace.h"
#include "SchServer.h"
#include "base/AtomicFile.h"
#include "base/Exceptions.h"
#include "base/Files.h"
#include "base/Paths.h"
#include "base/SafeCall.h"
#include "base/Strings.h"
#include "runtime/Param.h"

namespace qwhost {

using namespace qw;
using namespace qw::RT_Workspace;
using qw::RT_Sch::eParameter;
using qw::RT_Sch::eSchComponent;

namespace {

/// A field of a comma-separated file: quoted when it holds a comma, a quote or a line break.
std::string CsvField(const std::string& S) {
  // A plain field goes out unchanged. Otherwise it is put in quotes and its own quotes are
  // doubled: 5" wide, red becomes "5"" wide, red".
  if (S.find_first_of(",\"\r\n") == std::string::npos) return S;
  std::string Quoted = "\"";
  for (char C : S) Quoted += C == '"' ? std::string("\"\"") : std::string(1, C);
  return Quoted + "\"";
}

std::string CsvLine(const std::vector<std::string>& Fields) {
  std::string Line;
  for (size_t I = 0; I < Fields.size(); ++I) Line += (I ? "," : "") + CsvField(Fields[I]);
  return Line + "\n";
}

std::vector<std::string> SplitColumns(std::string_view Text) {
  std::vector<std::string> Columns;
  size_t From = 0;
  // From may equal the size, where substr still gives an empty piece; the last piece sets From
  // past the size and ends the loop. "Value, ,Size" gives "Value" and "Size", as blank names are
  // dropped.
  while (From <= Text.size()) {
    size_t To = Text.find(',', From);
    if (To == std::string_view::npos) To = Text.size();
    std::string Name = Trim(std::string(Text.substr(From, To - From)));
    if (!Name.empty()) Columns.push_back(std::move(Name));
    From = To + 1;
  }
  return Columns;
}

/// The framework keeps folders with a trailing "\"; the host's paths have none.
std::string HostFolder(std::string Folder) {
  while (!Folder.empty() && Folder.back() == '\\') Folder.pop_back();
  return Folder;
}

/// Refuses an output folder that is a link: the output would go wherever it leads.
void CheckOutputFolder(std::string Folder) {
  Folder = HostFolder(std::move(Folder));
  while (Folder.size() > 1 && Folder.back() == '/') Folder.pop_back();  // "link/" would be followed
  // lstat looks at the link itself, where stat would follow it. A folder that does not exist yet
  // passes, as Generate makes it afterwards.
  struct stat Info;
  if (::lstat(Folder.c_str(), &Info) == 0 && S_ISLNK(Info.st_mode))
    throw Exception("Cannot write into " + Folder + ": a link stands in place of the output folder");
}

/// Writes Text as the file Path names in an output folder. A link or another name of a file
/// elsewhere that stands at Path is taken away first, so the atomic writer makes a file of the
/// output's own there: nothing outside the folder is written through it.
void WriteOutputFile(const std::string& Path, const std::string& Text) {
  struct stat Old;
  if (::lstat(Path.c_str(), &Old) == 0) {
    // Tested before the link count, because a folder commonly has a count above 1.
    if (S_ISDIR(Old.st_mode)) throw Exception("Cannot write " + Path + ": a folder");
    // A count above 1 means that the same file has another name. unlink removes this name only,
    // and the content stays under the other one.
    if ((S_ISLNK(Old.st_mode) || Old.st_nlink > 1) && ::unlink(Path.c_str()) != 0)
      throw Exception("Cannot write " + Path + ": " + std::strerror(errno));
  }
  if (!WriteFileAtomic(Path, Text)) throw Exception("Cannot write " + Path + ": " + FileErrorText(errno));
}

/// Writes the bill of materials of the project's sheets into the target folder: the generator's
/// explicit file name (its name alone), or the document's name with ".csv".
class TBomFileMaker : public TOutputFileMaker {
public:
  using TOutputFileMaker::TOutputFileMaker;
  void Generate() override {
    std::vector<std::string> Sheets;
    if (IProject* P = Generator()->Project()) {
      Integer Count = 0;
      OleCheck(P->DM_LogicalDocumentCount(&Count));
      for (Integer I = 0; I < Count; ++I) {
        ComPtr<IDocument> D;
        OleCheck(P->DM_LogicalDocuments(I, D.Put()));
        WideString Path;
        // Path is made anew in each round, so a nil document has no extension to match and is
        // skipped.
        if (D) OleCheck(D->DM_FullPath(&Path));
        if (SameText(ExtractFileExt(WideToUtf8(Path)), ".SchDoc")) Sheets.push_back(WideToUtf8(Path));
      }
    }
    const std::string Explicit = Generator()->ExplicitTargetFileName;
    // The document "/p/Board.SchDoc" gives "Board.csv". An explicit "/x/list.csv" gives
    // "list.csv", so its folder part never decides where the file goes.
    const std::string Name =
        Explicit.empty() ? ChangeFileExt(ExtractFileName(DocumentPath()), ".csv") : ExtractFileName(Explicit);
    if (Name.empty()) throw Exception("The output has no file name");
    const std::string Folder = HostFolder(GetFolderPath());
    if (Folder.empty()) throw Exception("The output has no folder");
    TargetFilename = IncludeTrailingPathDelimiter(Folder) + Name;
    Notify_BeginGeneratingOutputFile(TargetFilename);
    // The whole text is built before the target is touched, so a sheet that fails to load leaves
    // an earlier file as it was. The cast relies on TBomGenerator, whose SettingsCreator makes
    // TBomSettings.
    const std::string Text = BillOfMaterials(Sheets, static_cast<TBomSettings*>(OutputSettings())->Columns);
    WriteOutputFile(TargetFilename, Text);
    // Must follow the write: this notice makes Notified record the file, and without it Generate
    // reports that no output was written.
    Notify_FinishGeneratingOutputFile(TargetFilename);
  }
};

// The generator's callback is a plain function with an integer handle, so this table leads from
// the handle back to the outputer. A handle missing from it is ignored.
struct TNotifyTargets {
  Integer Next = 1;
  std::map<Integer, THostOutputer*> Outputers;
};

TNotifyTargets& NotifyTargets() {
  static TNotifyTargets Targets;
  return Targets;
}

/// The host's notification callback: a file the generator finished goes to its outputer and the
/// messages panel.
Integer Notified(Integer Handle, RT_OutputGenerator::TOutputNotificationKind Kind, const AnsiChar* Data) {
  auto It = NotifyTargets().Outputers.find(Handle);
  if (It == NotifyTargets().Outputers.end() || Kind != RT_OutputGenerator::eNotifyFinishedGeneratingFile) return 0;
  It->second->GeneratedFiles.emplace_back(Data ? Data : "");
  if (THost* Host = THost::Current())
    Host->Messages.Add("Output Generator", It->second->GeneratorName + ": " + (Data ? Data : ""));
  return 0;
}

// Returns the slot itself so that the setter can assign to it. The pointer holds no reference; the
// run that sets it keeps the generator alive.
IInterface*& Running() {
  static IInterface* Generator = nullptr;
  return Generator;
}

}  // namespace

void TBomSettings::SetState_Default() { Columns = {"Value"}; }

void TBomSettings::Export_ToParameters(AnsiString& AParameters) {
  std::string Names;
  // The names are joined with commas and split at commas on import, so a column name cannot itself
  // hold one.
  for (const std::string& C : Columns) Names += (Names.empty() ? "" : ",") + C;
  AParameters = "Record=BillOfMaterials";
  SetState_ParameterInString(AParameters, "Columns", EncodeParameterString(Names));
}

void TBomSettings::Import_FromParameters(std::string_view AParameters) {
  AnsiString Names;
  // A record without "Columns" leaves the present columns as they are.
  if (GetState_ParameterFromString(AParameters, "Columns", Names)) Columns = SplitColumns(DecodeParameterString(Names));
}

TBomGenerator::TBomGenerator() {
  Name = cName;
  SettingsCreator = [](TOutputGenerator* G) { return TOutputSettings::New<TBomSettings>(G); };
  FileMakerCreator = [](TOutputSettings* S) { return new TBomFileMaker(S); };
}

// Gives a heading line and one line per component. With the column "Value", a component R1 of
// library part RES could give "R1,RES,Main.SchDoc,10k".
std::string BillOfMaterials(const std::vector<std::string>& Sheets, const std::vector<std::string>& Columns) {
  std::vector<std::string> Heading{"Designator", "LibRef", "Sheet"};
  Heading.insert(Heading.end(), Columns.begin(), Columns.end());
  std::string Text = CsvLine(Heading);
  THost* Host = THost::Current();
  for (const std::string& Path : Sheets) {
    // Declared outside the branch that loads the sheet, because Sheet is still read in the loop
    // below.
    TSchServerModule Scratch;
    // A sheet that the host's schematic module already has is taken from memory; any other is
    // loaded from its file into Scratch.
    TSchSheet* Sheet = Host && Host->Schematic ? Host->Schematic->FindSheet(Utf8ToWide(Path)) : nullptr;
    if (!Sheet) {
      ComPtr<RT_ClientServerInterface::IServerDocument> Document;
      OleCheck(Scratch.CreateDocument(u"SCH", Utf8ToWide(Path), Document.Put()));
      Sheet = Scratch.FindSheet(Utf8ToWide(Path));
      std::string Error;
      if (!Sheet->Load(Error)) throw Exception(Path + ": " + Error);
    }
    for (const auto& Node : Sheet->Children) {
      if (Node->Kind != eSchComponent) continue;
      const TSchNode* Designator = Node->Child(RT_Sch::eDesignator);
      std::vector<std::string> Row{Designator ? WideToUtf8(Designator->Text) : "", WideToUtf8(Node->LibRef),
                                   ExtractFileName(Path)};
      for (const std::string& Column : Columns) {
        // The first parameter of that name wins. A component without one still gets an empty
        // field, so each row has as many fields as the heading.
        std::string Value;
        for (const auto& Child : Node->Children)
          if (Child->Kind == eParameter && SameText(WideToUtf8(Child->Name), Column)) {
            Value = WideToUtf8(Child->Text);
            break;
          }
        Row.push_back(Value);
      }
      Text += CsvLine(Row);
    }
  }
  return Text;
}

std::vector<std::string> OutputGeneratorNames() { return {TBomGenerator::cName}; }

ComPtr<IOutputGenerator> MakeOutputGenerator(std::string_view Name) {
  // The name is matched without regard to case. Any other name gives nil, which Generate turns
  // into a message.
  if (SameText(Name, TBomGenerator::cName)) return ComPtr<IOutputGenerator>(new TBomGenerator);
  return nullptr;
}

IInterface* CurrentOutputGenerator() { return Running(); }
void SetCurrentOutputGenerator(IInterface* Generator) { Running() = Generator; }

THostOutputer::THostOutputer(THostProject& Project, std::string AGeneratorName)
    : GeneratorName(std::move(AGeneratorName)), FProject(Project) {
  Results.DM_GeneratorName = Utf8ToWide(GeneratorName);
  Results.DM_ViewName = Utf8ToWide(GeneratorName);
  // The handlers capture this, so they hold only while the outputer stays at its address.
  On.DM_ClearParameters = [this] { Parameters.clear(); };
  On.DM_AddParameter = [this](const WideString& N, const WideString& V) {
    Parameters.emplace_back(WideToUtf8(N), WideToUtf8(V));
  };
  On.DM_DeleteParameter = [this](Integer I) {
    // The sign is tested first, since a negative index would become a huge size_t. An index out of
    // range is ignored.
    if (I >= 0 && size_t(I) < Parameters.size()) Parameters.erase(Parameters.begin() + I);
  };
  On.DM_SetDocumentPath = [this](const WideString& P) { DocumentPath = WideToUtf8(P); };
  On.DM_Generate_OutputFilesTo = [this](const WideString& Folder, AnsiChar* Overrides) {
    return Boolean(Generate(WideToUtf8(Folder), Overrides ? Overrides : ""));
  };
  On.DM_Generate_OutputFiles = [this](AnsiChar* FileName) {
    return Boolean(Generate(WideToUtf8(FProject.Results.DM_GetOutputPath), "", FileName ? FileName : ""));
  };
}

// Errors do not leave this method as exceptions derived from std::exception: they become a line in
// the messages panel, when there is a host, and the answer false.
bool THostOutputer::Generate(const std::string& Folder, std::string_view Overrides, const std::string& TargetFileName) {
  THost* Host = THost::Current();
  ComPtr<IOutputGenerator> Generator = MakeOutputGenerator(GeneratorName);
  // GeneratedFiles also keeps the files of earlier runs, so only growth beyond this count shows
  // that this run wrote something.
  const size_t Before = GeneratedFiles.size();
  TNotifyTargets& Targets = NotifyTargets();
  const Integer Handle = Targets.Next++;
  Targets.Outputers[Handle] = this;
  // However the run ends, the generator is no longer running and hears nothing more.
  struct TRunEnd {
    Integer Handle;
    // RunEnd is declared after Generator and so is destroyed first: the static pointer is cleared
    // before the last reference here goes.
    ~TRunEnd() {
      SetCurrentOutputGenerator(nullptr);
      NotifyTargets().Outputers.erase(Handle);
    }
  } RunEnd{Handle};
  try {
    if (!Generator) throw Exception("The host has no output generator \"" + GeneratorName + "\"");
    const WideString Document = DocumentPath.empty() ? FProject.Results.DM_ProjectFullPath : Utf8ToWide(DocumentPath);
    SetCurrentOutputGenerator(Generator.Get());
    OleCheck(Generator->Initialize(reinterpret_cast<Pointer>(&Notified), Handle, &FProject, Utf8ToWide(GeneratorName),
                                   Document));
    // The settings as the generator has them, the outputer's parameters and the overrides over them.
    OleCheck(Generator->ParameterTransferBegin());
    WideString Exported;
    Integer Count = 0;
    OleCheck(Generator->GetParameterCount(&Count));
    // The generator's settings are read as one record, the parameter at index 0.
    if (Count > 0) OleCheck(Generator->GetParameterValue(0, &Exported));
    AnsiString Record = WideToUtf8(Exported);
    // Later values replace earlier ones: with Columns exported as "Value", set to "Size" by a
    // parameter and to "Weight" by an override, the generator gets "Weight".
    for (const auto& [Name, Value] : Parameters) SetState_ParameterInString(Record, Name, Value);
    TParameterList Override;
    Override.SetState_FromString(Overrides);
    for (Integer I = 0; I < Override.Count(); ++I)
      SetState_ParameterInString(Record, Override.Items(I)->Name, Override.Items(I)->Value);
    // The old record is cleared so that the merged one is the only one the generator reads when
    // the transfer ends.
    OleCheck(Generator->ClearParameters());
    OleCheck(Generator->AddParameter(Utf8ToWide(Record)));
    OleCheck(Generator->ParameterTransferEnd());

    // Checked before the folder is tested or made, because those calls would follow a link.
    if (!Folder.empty()) CheckOutputFolder(Folder);
    if (!Folder.empty() && !DirectoryExists(Folder) && !ForceDirectories(Folder))
      throw Exception("Cannot make the folder " + Folder);
    OleCheck(Generator->SetOutputPath(Utf8ToWide(Folder)));
    if (!TargetFileName.empty()) OleCheck(Generator->SetExplicitTargetFileName(Utf8ToWide(TargetFileName)));
    WordBool Done = 0;
    OleCheck(Generator->RunGenerator(&Done));
    // Both are needed: the generator must say it is done, and a finished file must have been
    // reported to this outputer.
    if (!Done || GeneratedFiles.size() == Before) throw Exception("No output was written");
  } catch (const std::exception& E) {
    if (Host) Host->Messages.Add("Output Generator", GeneratorName + ": " + E.what());
    return false;
  }
  return true;
}

}  // namespace qwhost
