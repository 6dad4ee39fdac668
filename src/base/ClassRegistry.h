// The class registry: classes that form streams and scripts may create by name.
#pragma once

#include <initializer_list>

#include "base/Forward.h"

namespace qw {

/// Registers AClass and its ancestors up to TPersistent. Registering a class twice is
/// harmless; another class of a registered name raises EFilerError.
void RegisterClass(TClass AClass);
void RegisterClasses(std::initializer_list<TClass> Classes);
void UnRegisterClass(TClass AClass);
void UnRegisterClasses(std::initializer_list<TClass> Classes);
/// The registered class of that name (letter case ignored), or nullptr.
TClass GetClass(std::string_view ClassName);
/// The registered class of that name; raises EClassNotFound ("Class %s not found").
TClass FindClass(std::string_view ClassName);

}  // namespace qw
