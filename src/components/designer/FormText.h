// Form text for the designer: the whole root read and written with its handler names kept, and
// some of its components written as a run of objects and read back into a container (the
// clipboard and the structural commands use this; never live references).
#pragma once

#include <functional>
#include <vector>

#include "base/Strings.h"

namespace qw {

class Exception;
class TComponent;
class TDesignMethods;
class TStream;

/// A component whose start after a read failed (a connection whose database does not open), and
/// why.
using TLoadFailure = std::function<void(TComponent* Component, const Exception& E)>;

/// A switch of a component that the form text sets and that did not take when the component
/// failed to start (a connection's Connected = True): written as the text had it, so that the
/// form file keeps it.
struct TKeptValue {
  TComponent* Component;
  AnsiString Property;
  AnsiString Value;
};

/// Reads a root's form stream (text or binary) into Root, keeping handler names in Methods; answers
/// the root's name in the stream. With OnFailure, a component that fails to start once read is
/// handed to it and left as its failure left it (closed), its switches that did not take go to
/// Kept, and the read goes on; without, the read fails.
AnsiString ReadRootFormText(TStream& Stream, TComponent* Root, TDesignMethods& Methods,
                            const TLoadFailure& OnFailure = nullptr, std::vector<TKeptValue>* Kept = nullptr);
/// Writes Root with its handler names; RootClassName (when not empty) stands for the root's class.
/// The Kept values are written as they stand there.
void WriteRootFormText(TStream& Stream, TComponent* Root, const TDesignMethods& Methods, const AnsiString& RootClassName,
                       bool AsText, const std::vector<TKeptValue>& Kept = {});
/// The form text of Components (of Root), one object after another.
AnsiString WriteComponentsText(TComponent* Root, const std::vector<TComponent*>& Components, const TDesignMethods& Methods);

struct TFormTextReadOptions {
  /// The container the components go into (the root or a control of it).
  TComponent* Parent = nullptr;
  /// Whether a name is taken where the components go. When set, a component whose name is taken
  /// (or empty) gets a default name; references in the text to it follow. Nil keeps the names.
  std::function<bool(const AnsiString& Name)> NameTaken;
};
/// The class name without its "T", then the smallest number from 1 with a name not Taken
/// (Button1, Button2...).
AnsiString DefaultComponentName(const AnsiString& ClassName, const std::function<bool(const AnsiString&)>& Taken);
/// Reads a run of objects into Root (the owner of what is made); answers the top-level ones. On a
/// failure nothing read stays and the error passes on.
std::vector<TComponent*> ReadComponentsText(const AnsiString& Text, TComponent* Root, TDesignMethods& Methods,
                                            const TFormTextReadOptions& Options);
/// The objects of a run of form text, each as a text of its own.
std::vector<AnsiString> SplitFormObjects(const AnsiString& Text);

}  // namespace qw
