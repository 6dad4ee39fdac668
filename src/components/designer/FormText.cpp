#include "components/designer/FormText.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "base/Filer.h"
#include "base/FormStreams.h"
#include "base/ScopeExit.h"
#include "base/Streams.h"
#include "base/TextFile.h"
#include "base/TypInfo.h"
#include "components/designer/DesignDocument.h"

namespace qw {

namespace {

/// A reader and a writer that look names up in the designed root, as a root read does.
class TDesignReader : public TReader {
public:
  TDesignReader(TStream* Stream, TComponent* Root, TDesignMethods& Methods) : TReader(Stream, 4096) {
    FRoot = Root;
    FLookupRoot = Root;
    // A handler the root's class does not publish is a name the unit's code holds.
    OnFindMethod = [&Methods](TReader*, const AnsiString& Name, TClosure& Method, bool& Error) {
      if (!Error) return;
      Error = false;
      Method = Methods.Handler(Name);
    };
  }
};

class TDesignWriter : public TWriter {
public:
  TDesignWriter(TStream* Stream, TComponent* Root, const TDesignMethods& Methods) : TWriter(Stream, 4096) {
    FRoot = Root;
    FLookupRoot = Root;
    OnFindMethodName = [&Methods](TWriter*, const TClosure& Method, AnsiString& Name) {
      if (Name.empty()) Name = Methods.NameOf(Method);
    };
  }
  void Signature() { WriteSignature(); }
};

/// The stream's bytes as binary form data: text is converted, binary copied.
void ToBinary(TStream& Input, TMemoryStream& Binary) {
  if (TestStreamFormat(&Input) == sofBinary) Binary.CopyFrom(&Input, Input.Size() - Input.Position());
  else ObjectTextToBinary(&Input, &Binary);
  Binary.SetPosition(0);
}

TMemoryStream TextStream(const AnsiString& Text) {
  TMemoryStream S;
  S.Write(Text.data(), Integer(Text.size()));
  S.SetPosition(0);
  return S;
}

AnsiString StreamText(TMemoryStream& S) {
  return AnsiString(static_cast<const char*>(S.Memory()), size_t(S.Size()));
}

AnsiString Trimmed(std::string_view Line) {
  size_t B = Line.find_first_not_of(" \t\r\n");
  if (B == std::string_view::npos) return {};
  size_t E = Line.find_last_not_of(" \t\r\n");
  return AnsiString(Line.substr(B, E - B + 1));
}

bool StartsWord(const AnsiString& Line, std::string_view Word) {
  return Line.size() >= Word.size() && SameText(std::string_view(Line).substr(0, Word.size()), Word) &&
         (Line.size() == Word.size() || Line[Word.size()] == ' ');
}

size_t IndentOf(const AnsiString& Line) { return Line.find_first_not_of(' '); }

/// Where the object Name of form text lines sets Property: the index of that line, or npos with
/// At the line after the object's header (where such a line goes) and Indent its indentation.
/// False when the text has no object of that name.
bool FindPropertyLine(const std::vector<AnsiString>& Lines, const AnsiString& Name, const AnsiString& Property,
                      size_t& Line, size_t& At, size_t& Indent) {
  auto IsHeader = [](const AnsiString& T) {
    return StartsWord(T, "object") || StartsWord(T, "inherited") || StartsWord(T, "inline");
  };
  for (size_t H = 0; H < Lines.size(); ++H) {
    const AnsiString T = Trimmed(Lines[H]);
    if (!IsHeader(T)) continue;
    const size_t From = T.find(' ') + 1, Colon = T.find(':');
    if (!SameText(Trimmed(std::string_view(T).substr(From, Colon == AnsiString::npos ? AnsiString::npos : Colon - From)),
                  Name))
      continue;
    // The object's own properties stand one step in, before its first child; deeper lines
    // continue a value over several lines.
    Indent = IndentOf(Lines[H]) + 2;
    At = H + 1;
    Line = AnsiString::npos;
    for (size_t J = H + 1; J < Lines.size() && IndentOf(Lines[J]) >= Indent && IndentOf(Lines[J]) != AnsiString::npos; ++J) {
      if (IndentOf(Lines[J]) != Indent) continue;
      const AnsiString P = Trimmed(Lines[J]);
      if (IsHeader(P)) break;
      if (P.size() > Property.size() && SameText(std::string_view(P).substr(0, Property.size()), Property) &&
          std::string_view(P).substr(Property.size()).starts_with(" = ")) {
        Line = J;
        break;
      }
    }
    return true;
  }
  return false;
}

/// The Boolean properties of Component that the form text sets to True and that are False now.
void KeepSwitches(TComponent* Component, const std::vector<AnsiString>& Lines, std::vector<TKeptValue>& Kept) {
  for (const TPropInfo* P : GetPropList(Component->ClassType(), TypeKind(tkEnumeration))) {
    if (P->PropType != TypeInfo<bool>() || GetOrdProp(Component, P) != 0) continue;
    const AnsiString Name(P->Name);
    size_t Line, At, Indent;
    if (FindPropertyLine(Lines, Component->Name(), Name, Line, At, Indent) && Line != AnsiString::npos &&
        SameText(Trimmed(Lines[Line]), Name + " = True"))
      Kept.push_back({Component, Name, "True"});
  }
}

}  // namespace

AnsiString ReadRootFormText(TStream& Stream, TComponent* Root, TDesignMethods& Methods, const TLoadFailure& OnFailure,
                            std::vector<TKeptValue>* Kept) {
  TMemoryStream Binary;
  ToBinary(Stream, Binary);
  AnsiString RootName;
  {
    TReader Peek(&Binary, 256);
    Peek.ReadSignature();
    TFilerFlags Flags;
    Integer Pos = 0;
    Peek.ReadPrefix(Flags, Pos);
    Peek.ReadStr();
    RootName = Peek.ReadStr();
  }
  Binary.SetPosition(0);
  TDesignReader Reader(&Binary, Root, Methods);
  if (!OnFailure) {
    Reader.ReadRootComponent(Root);
    return RootName;
  }
  // The reader leaves Loaded to the global loading around it: it runs here, one component at a
  // time, so that one that fails does not take the others with it.
  BeginGlobalLoading();
  TScopeExit End([] { EndGlobalLoading(); });
  Reader.ReadRootComponent(Root);
  std::vector<AnsiString> Lines;  // the text, once a component has failed
  NotifyGlobalLoadingEach([&](TComponent* Component, const Exception& E) {
    if (Kept) {
      if (Lines.empty()) {
        Binary.SetPosition(0);
        TMemoryStream Text;
        ObjectBinaryToText(&Binary, &Text);
        Lines = SplitLines(StreamText(Text));
      }
      KeepSwitches(Component, Lines, *Kept);
    }
    OnFailure(Component, E);
  });
  return RootName;
}

namespace {

/// Sets the kept values in form text, each in its component's object.
AnsiString WithKeptValues(const AnsiString& Text, const std::vector<TKeptValue>& Kept) {
  std::vector<AnsiString> Lines = SplitLines(Text);
  for (const TKeptValue& K : Kept) {
    size_t Line, At, Indent;
    if (!FindPropertyLine(Lines, K.Component->Name(), K.Property, Line, At, Indent)) continue;
    const AnsiString Set = AnsiString(Indent, ' ') + K.Property + " = " + K.Value;
    if (Line != AnsiString::npos) Lines[Line] = Set;
    else Lines.insert(Lines.begin() + std::ptrdiff_t(At), Set);
  }
  return JoinLines(Lines);
}

}  // namespace

void WriteRootFormText(TStream& Stream, TComponent* Root, const TDesignMethods& Methods, const AnsiString& RootClassName,
                       bool AsText, const std::vector<TKeptValue>& Kept) {
  TMemoryStream Binary;
  {
    TDesignWriter Writer(&Binary, Root, Methods);
    Writer.WriteRootComponent(Root);
    Writer.FlushBuffer();
  }
  if (!RootClassName.empty()) {
    // The root's class is written as the design names it (TForm1), not as the live class.
    const Byte* Bytes = static_cast<const Byte*>(Binary.Memory());
    size_t At = 4;
    if ((Bytes[At] & 0xF0) == 0xF0) {
      const bool ChildPos = Bytes[At] & 0x02;
      ++At;
      if (ChildPos) At += 1 + (Bytes[At] == 2 ? 1 : Bytes[At] == 3 ? 2 : 4);
    }
    const size_t OldLength = Bytes[At];
    TMemoryStream Renamed;
    Renamed.Write(Bytes, Integer(At));
    const Byte Length = Byte(std::min<size_t>(RootClassName.size(), 255));
    Renamed.Write(&Length, 1);
    Renamed.Write(RootClassName.data(), Length);
    Renamed.Write(Bytes + At + 1 + OldLength, Integer(size_t(Binary.Size()) - At - 1 - OldLength));
    Binary.Clear();
    Binary.CopyFrom(&Renamed, 0);
  }
  Binary.SetPosition(0);
  if (!Kept.empty()) {
    TMemoryStream Text;
    ObjectBinaryToText(&Binary, &Text);
    TMemoryStream Patched = TextStream(WithKeptValues(StreamText(Text), Kept));
    if (AsText) Stream.CopyFrom(&Patched, Patched.Size());
    else ObjectTextToBinary(&Patched, &Stream);
    return;
  }
  if (AsText) ObjectBinaryToText(&Binary, &Stream);
  else Stream.CopyFrom(&Binary, Binary.Size());
}

AnsiString WriteComponentsText(TComponent* Root, const std::vector<TComponent*>& Components, const TDesignMethods& Methods) {
  AnsiString Text;
  for (TComponent* C : Components) {
    TMemoryStream Binary;
    {
      TDesignWriter Writer(&Binary, Root, Methods);
      Writer.Signature();
      Writer.WriteComponent(C);
      Writer.FlushBuffer();
    }
    Binary.SetPosition(0);
    TMemoryStream Out;
    ObjectBinaryToText(&Binary, &Out);
    Text += StreamText(Out);
  }
  return Text;
}

std::vector<AnsiString> SplitFormObjects(const AnsiString& Text) {
  std::vector<AnsiString> Objects;
  AnsiString Current;
  Integer Depth = 0;
  size_t Start = 0;
  while (Start < Text.size()) {
    size_t End = Text.find('\n', Start);
    std::string_view Line = std::string_view(Text).substr(Start, End == AnsiString::npos ? AnsiString::npos : End - Start + 1);
    Start = End == AnsiString::npos ? Text.size() : End + 1;
    AnsiString T = Trimmed(Line);
    if (Depth == 0 && T.empty()) continue;
    Current += Line;
    if (Line.back() != '\n') Current += '\n';
    // Objects and collection items open a level; "end" (and "end>" of a collection) closes one.
    // A string value never starts a line with a bare word.
    if (StartsWord(T, "object") || StartsWord(T, "inherited") || StartsWord(T, "inline") || SameText(T, "item")) ++Depth;
    else if (SameText(T, "end") || SameText(T, "end>")) {
      if (--Depth == 0) Objects.push_back(std::move(Current)), Current.clear();
    }
  }
  if (Depth != 0 || !Trimmed(Current).empty()) throw EParserError("The form text ends inside an object");
  return Objects;
}

AnsiString DefaultComponentName(const AnsiString& ClassName, const std::function<bool(const AnsiString&)>& Taken) {
  AnsiString Base = ClassName.size() > 1 && (ClassName[0] == 'T' || ClassName[0] == 't') ? ClassName.substr(1) : ClassName;
  for (Integer I = 1;; ++I) {
    AnsiString Name = Base + IntToStr(I);
    if (!Taken(Name)) return Name;
  }
}

std::vector<TComponent*> ReadComponentsText(const AnsiString& Text, TComponent* Root, TDesignMethods& Methods,
                                            const TFormTextReadOptions& Options) {
  std::vector<AnsiString> Objects = SplitFormObjects(Text);
  TMemoryStream Binary;
  for (const AnsiString& O : Objects) {
    TMemoryStream In = TextStream(O);
    ObjectTextToBinary(&In, &Binary);
  }
  Binary.SetPosition(0);

  // The new names are chosen before reading, so that a reference read before the component it
  // names (a later object of the run) follows it too.
  std::map<AnsiString, AnsiString> Renamed;
  if (Options.NameTaken) {
    std::vector<AnsiString> Chosen;
    auto Taken = [&](const AnsiString& Name) {
      return Options.NameTaken(Name) ||
             std::any_of(Chosen.begin(), Chosen.end(), [&](const AnsiString& C) { return SameText(C, Name); });
    };
    for (const AnsiString& O : Objects)
      for (size_t Start = 0; Start < O.size();) {
        size_t End = O.find('\n', Start);
        AnsiString T = Trimmed(std::string_view(O).substr(Start, End == AnsiString::npos ? AnsiString::npos : End - Start));
        Start = End == AnsiString::npos ? O.size() : End + 1;
        if (!StartsWord(T, "object") && !StartsWord(T, "inline")) continue;
        size_t Colon = T.find(':');
        if (Colon == AnsiString::npos) continue;
        AnsiString Name = Trimmed(std::string_view(T).substr(T.find(' ') + 1, Colon - T.find(' ') - 1));
        AnsiString Class = Trimmed(std::string_view(T).substr(Colon + 1));
        AnsiString New = Name.empty() || Taken(Name) ? DefaultComponentName(Class, Taken) : Name;
        Chosen.push_back(New);
        if (New != Name) Renamed[UpperCase(Name)] = New;
      }
  }
  TDesignReader Reader(&Binary, Root, Methods);
  Reader.SetOwner(Root);
  Reader.SetParent(Options.Parent ? Options.Parent : Root);
  if (!Renamed.empty()) {
    Reader.OnSetName = [&](TReader*, TComponent*, AnsiString& Name) {
      auto It = Renamed.find(UpperCase(Name));
      if (It != Renamed.end()) Name = It->second;
    };
    Reader.OnReferenceName = [&](TReader*, AnsiString& Name) {
      auto It = Renamed.find(UpperCase(Name));
      if (It != Renamed.end()) Name = It->second;
    };
  }
  std::vector<TComponent*> Read;
  Reader.BeginReferences();
  TScopeExit End([&] { Reader.EndReferences(); });
  try {
    for (size_t I = 0; I < Objects.size(); ++I) {
      Reader.ReadSignature();
      if (TComponent* C = Reader.ReadComponent(nullptr)) Read.push_back(C);
    }
    Reader.FixupReferences();
  } catch (...) {
    for (auto It = Read.rbegin(); It != Read.rend(); ++It) Free(*It);
    throw;
  }
  return Read;
}

}  // namespace qw
