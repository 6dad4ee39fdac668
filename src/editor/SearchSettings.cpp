/*
 * Copies the search settings between one object and the host's options store, driven by a single
 * table that pairs each stored key with a member of the class. Load and Save walk that table in
 * the same order and let the member's type choose the string, boolean or integer call.
 * GlobalSearchSettings makes sure the editor control's global settings object is of this class
 * before handing it out.
 */
#include "editor/SearchSettings.h"

#include <variant>

#include "base/Strings.h"
#include "host-contract/ClientServerInterface.h"
#include "base/SafeCall.h"
#include "runtime/System.h"

namespace qw {

using namespace RT_ClientServerInterface;

namespace {

using T = TTextEditorSearchSettings;
using TMember = std::variant<AnsiString T::*, bool T::*, Integer T::*, TSearchTarget T::*, TSearchDirection T::*,
                             TSearchScope T::*, TSearchOrigin T::*>;

/// The keys in the order they are read and written.
const std::pair<const char16_t*, TMember> Keys[] = {
    {u"TextToFind", &T::TextToFind},
    {u"ReplaceWith", &T::ReplaceWith},
    {u"PromptOnReplace", &T::PromptOnReplace},
    {u"CaseSensitive", &T::CaseSensitive},
    {u"WholeWordsOnly", &T::WholeWordsOnly},
    {u"RegularExpr", &T::RegularExpr},
    {u"WrapSearch", &T::WrapSearch},
    {u"ShowNotFound", &T::ShowNotFound},
    {u"ReplaceAll", &T::ReplaceAll},
    {u"InReplace", &T::InReplace},
    {u"FirstSearch", &T::FirstSearch},
    {u"GotoLineNumber", &T::GotoLineNumber},
    {u"FileMask", &T::FileMask},
    {u"IncludeSubDirs", &T::IncludeSubDirs},
    {u"SearchHiddenText", &T::SearchHiddenText},
    {u"OpenInEditor", &T::OpenInEditor},
    {u"Target", &T::Target},
    {u"Direction", &T::Direction},
    {u"Scope", &T::Scope},
    {u"Origin", &T::Origin},
    {u"InFilesMemory", &T::InFilesMemory},
};
// The one section that both Load and Save use; the two must agree or saved values would not be
// found again.
const WideString Section = u"SearchSettings";

// Null when there is no client, so callers must test the result before asking it for a reader or
// writer.
ComPtr<IOptionsManager> Options() {
  ComPtr<IClient> C = Client();
  return C ? OleCheck(&IClient::GetOptionsManager, C) : nullptr;
}

}  // namespace

void TTextEditorSearchSettings::Load() {
  ComPtr<IOptionsManager> M = Options();
  ComPtr<IOptionsReader> R =
      M ? OleCheck(&IOptionsManager::GetOptionsReader, M, Utf8ToWide(GetServerName()), WideString()) : nullptr;
  // Without a reader the members keep the values they already have.
  if (!R) return;
  for (const auto& [Name, Member] : Keys) {
    const WideString Key = Name;
    std::visit(
        [&](auto P) {
          // The member pointer gives a reference into this object, so the assignments below store
          // straight into the setting. The old value is passed as the default: InFilesMemory,
          // still 64 on a new object, goes in as 64.
          auto& Value = this->*P;
          using V = std::decay_t<decltype(Value)>;
          // Strings cross the interface as wide text and are UTF-8 here. A boolean goes out as -1
          // or 0, and a nonzero answer counts as true. The last branch serves Integer and the four
          // search enumerations, which are stored as their numbers, so reordering an enumeration
          // changes what stored settings mean.
          if constexpr (std::is_same_v<V, AnsiString>)
            Value = WideToUtf8(OleCheck(&IOptionsReader::ReadString, R, Section, Key, Utf8ToWide(Value)));
          else if constexpr (std::is_same_v<V, bool>)
            Value = OleCheck(&IOptionsReader::ReadBoolean, R, Section, Key, LongBool(Value ? -1 : 0)) != 0;
          else Value = V(OleCheck(&IOptionsReader::ReadInteger, R, Section, Key, Integer(Value)));
        },
        Member);
  }
}

void TTextEditorSearchSettings::Save() {
  ComPtr<IOptionsManager> M = Options();
  ComPtr<IOptionsWriter> W = M ? OleCheck(&IOptionsManager::GetOptionsWriter, M, Utf8ToWide(GetServerName())) : nullptr;
  if (!W) return;
  for (const auto& [Name, Member] : Keys) {
    const WideString Key = Name;
    std::visit(
        [&](auto P) {
          const auto& Value = this->*P;
          using V = std::decay_t<decltype(Value)>;
          // Mirrors the branches in Load; a type added to the table needs a fitting branch in
          // both.
          if constexpr (std::is_same_v<V, AnsiString>) OleCheck(W->WriteString(Section, Key, Utf8ToWide(Value)));
          else if constexpr (std::is_same_v<V, bool>) OleCheck(W->WriteBoolean(Section, Key, LongBool(Value ? -1 : 0)));
          else OleCheck(W->WriteInteger(Section, Key, Integer(Value)));
        },
        Member);
  }
}

QW_CLASS_IMPL(TTextEditorSearchSettings, "SearchSettings")

TTextEditorSearchSettings& GlobalSearchSettings() {
  TEasySearchSettings* S = EasySearchSettings();
  // The cast below is only valid for an object of this class, so the class is installed and the
  // object fetched again.
  if (!S->InheritsFrom(TTextEditorSearchSettings::StaticClass())) {
    SetEasySearchSettingsClass(TTextEditorSearchSettings::StaticClass());
    S = EasySearchSettings();
  }
  return static_cast<TTextEditorSearchSettings&>(*S);
}

}  // namespace qw
