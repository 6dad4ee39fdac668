// Form text for the designer: the whole root read and written with its handler names kept, and
// some of its components written as a run of objects and read back into a container (the
// clipboard and the structural commands use this; never live references).
#pragma once

#include <functional>
#include <vector>

#include "base/Strings.h"

namespace qw {

class TComponent;
class TDesignMethods;
class TStream;

/// Reads a root's form stream (text or binary) into Root, keeping handler names in Methods; answers
/// the root's name in the stream.
AnsiString ReadRootFormText(TStream& Stream, TComponent* Root, TDesignMethods& Methods);
/// Writes Root with its handler names; RootClassName (when not empty) stands for the root's class.
void WriteRootFormText(TStream& Stream, TComponent* Root, const TDesignMethods& Methods, const AnsiString& RootClassName,
                       bool AsText);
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
