// A stand-in for every vendor tool: it is started under the tool's file name (a link to this
// program), logs its call to "fake-tool-log.txt" beside the scenario and plays the lines of
// "fake-tool-scenario.txt" (found in the folder of the name it was started by, else its parents)
// that name it or "*":
//   <tool> print <text>      a line on standard output ("\r", "\n", "\t" escapes; no line end
//                            added when the text ends with "\r" or "\n")
//   <tool> stderr <text>     a line on standard error
//   <tool> write <file> [text...]   creates a file (relative to the working folder; names with
//                            blanks in double quotes, here and for copy)
//   <tool> copy <from> <to>  copies a file (from: absolute or relative to the scenario's folder)
//   <tool> env <name>        prints "<name>=<value>" of its environment
//   <tool> sleep <ms>
//   <tool> exit <code>       ends at once with the code
// Tool names compare without case and without extension.
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string Lower(std::string S) {
  for (char& C : S) C = char(std::tolower(static_cast<unsigned char>(C)));
  return S;
}

std::string Unescape(const std::string& S) {
  std::string R;
  for (size_t I = 0; I < S.size(); ++I) {
    if (S[I] == '\\' && I + 1 < S.size()) {
      char N = S[I + 1];
      if (N == 'r') {
        R += '\r';
        ++I;
        continue;
      }
      if (N == 'n') {
        R += '\n';
        ++I;
        continue;
      }
      if (N == 't') {
        R += '\t';
        ++I;
        continue;
      }
    }
    R += S[I];
  }
  return R;
}

}  // namespace

int main(int argc, char** argv) {
  const fs::path Self = fs::absolute(argv[0]);
  const std::string Tool = Lower(Self.stem().string());
  fs::path Folder = Self.parent_path();
  fs::path Scenario;
  for (fs::path F = Folder; !F.empty(); F = F.parent_path()) {
    if (fs::exists(F / "fake-tool-scenario.txt")) {
      Scenario = F / "fake-tool-scenario.txt";
      break;
    }
    if (F == F.parent_path()) break;
  }
  if (Scenario.empty()) {
    std::cerr << "ERROR: no scenario for " << Tool << "\n";
    return 99;
  }
  const fs::path Home = Scenario.parent_path();
  {
    std::ofstream Log(Home / "fake-tool-log.txt", std::ios::app);
    Log << Self.stem().string() << "\t" << fs::current_path().string();
    for (int I = 1; I < argc; ++I) Log << "\t" << argv[I];
    Log << "\n";
  }
  std::ifstream In(Scenario);
  std::string Line;
  while (std::getline(In, Line)) {
    std::istringstream Words(Line);
    std::string Who, What;
    if (!(Words >> Who >> What)) continue;
    if (Who != "*" && Lower(fs::path(Who).stem().string()) != Tool) continue;
    std::string Rest;
    std::getline(Words, Rest);
    if (!Rest.empty() && Rest[0] == ' ') Rest.erase(0, 1);
    if (What == "print" || What == "stderr") {
      std::string Text = Unescape(Rest);
      if (Text.empty() || (Text.back() != '\n' && Text.back() != '\r')) Text += '\n';
      std::FILE* Out = What == "print" ? stdout : stderr;
      std::fwrite(Text.data(), 1, Text.size(), Out);
      std::fflush(Out);
    } else if (What == "write") {
      std::istringstream R(Rest);
      std::string File, Text;
      R >> std::quoted(File);
      std::getline(R, Text);
      std::ofstream(File) << (Text.empty() ? std::string("fake") : Text.substr(1)) << "\n";
    } else if (What == "copy") {
      std::istringstream R(Rest);
      std::string From, To;
      R >> std::quoted(From) >> std::quoted(To);
      fs::path Source = fs::path(From).is_absolute() ? fs::path(From) : Home / From;
      fs::copy_file(Source, To, fs::copy_options::overwrite_existing);
    } else if (What == "env") {
      const char* Value = std::getenv(Rest.c_str());
      std::cout << Rest << "=" << (Value ? Value : "") << "\n" << std::flush;
    } else if (What == "sleep") {
      std::this_thread::sleep_for(std::chrono::milliseconds(std::stoi(Rest)));
    } else if (What == "exit") {
      return std::stoi(Rest);
    }
  }
  return 0;
}
