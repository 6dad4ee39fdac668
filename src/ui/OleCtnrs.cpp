/*
 * Keeps OLE containers and ActiveX helper classes loadable on a system that has no OLE. The
 * container paints an empty box and keeps a few plain settings; calls that would need a real
 * object go through NoOle, which throws EOleError with the shared text cNoOleText. The form class
 * only keeps a list of containers, and the enumerated-property class converts between names and
 * numbers.
 */
#include "ui/OleCtnrs.h"

#include <algorithm>

#include "base/ClassRegistry.h"
#include "base/Format.h"
#include "base/Published.h"
#include "base/Strings.h"
#include "ui/Graphics.h"
#include "ui/Startup.h"

namespace qw {

QW_CLASS_IMPL(TOleForm, "OleCtnrs")
QW_PUBLISHED(TOleContainer, "OleCtnrs",
             Property("AutoActivate", &TOleContainer::AutoActivate, &TOleContainer::SetAutoActivate)
                 .Default(aaDoubleClick),
             Property("SizeMode", &TOleContainer::SizeMode, &TOleContainer::SetSizeMode).Default(smClip),
             Property("Align"), Property("Anchors"), Property("Color"), Property("TabOrder"), Property("TabStop"),
             Property("Visible"), Event("OnActivate", &TOleContainer::OnActivate),
             Event("OnDeactivate", &TOleContainer::OnDeactivate))
QW_CLASS_IMPL(EOleCtrlError, "OleCtrls")
QW_CLASS_IMPL(TEnumPropDesc, "OleCtrls")
QW_CLASS_IMPL(TEventDispatch, "OleCtrls")

const char* const cNoOleText =
    "OLE is not available on this system: there are no OLE object servers, OLE fonts or ActiveX controls";

void DestroyMetaPict(Cardinal) {}

// ---- TOleForm

void TOleForm::AddContainer(TOleContainer* Instance) {
  // Null and repeated containers are ignored, so ContainerCount counts each one once.
  if (Instance && std::find(FContainers.begin(), FContainers.end(), Instance) == FContainers.end())
    FContainers.push_back(Instance);
}

void TOleForm::RemoveContainer(TOleContainer* Instance) { std::erase(FContainers, Instance); }

// ---- TOleContainer

TOleContainer::TOleContainer(TComponent* AOwner) : TCustomControl(AOwner), FVerbs(std::make_unique<TStringList>()) {
  // The verb list is created in the initializer list above, so ObjectVerbs has a list to return
  // from the start.
  FWidth = 121;
  FHeight = 121;
}

// Defined here because the header only forward-declares TStringList, and destroying the unique_ptr
// needs the complete type.
TOleContainer::~TOleContainer() = default;

// Declared [[noreturn]], which is why the bool methods below can call it and have no return
// statement.
void TOleContainer::NoOle() const { throw EOleError(cNoOleText); }

void TOleContainer::Changed() { FModified = true; }
bool TOleContainer::ChangeIconDialog() { NoOle(); }
void TOleContainer::Close() {}
void TOleContainer::Copy() { NoOle(); }
void TOleContainer::CreateLinkToFile(const AnsiString&, bool) { NoOle(); }
void TOleContainer::CreateObject(const AnsiString&, bool) { NoOle(); }
void TOleContainer::CreateObjectFromFile(const AnsiString&, bool) { NoOle(); }
void TOleContainer::CreateObjectFromInfo(const TCreateInfo&) { NoOle(); }
// There is no object to free, so only the modified mark is reset.
void TOleContainer::DestroyObject() { FModified = false; }
void TOleContainer::DoVerb(Integer) { NoOle(); }
bool TOleContainer::InsertObjectDialog() { NoOle(); }
void TOleContainer::LoadFromFile(const AnsiString&) { NoOle(); }
void TOleContainer::LoadFromStream(TStream*) { NoOle(); }
bool TOleContainer::ObjectPropertiesDialog() { NoOle(); }
void TOleContainer::Paste() { NoOle(); }
bool TOleContainer::PasteSpecialDialog() { NoOle(); }
void TOleContainer::Run() { NoOle(); }
void TOleContainer::SaveAsDocument(const AnsiString&) { NoOle(); }
void TOleContainer::SaveToFile(const AnsiString&) { NoOle(); }
void TOleContainer::SaveToStream(TStream*) { NoOle(); }
void TOleContainer::UpdateObject() { NoOle(); }
void TOleContainer::UpdateVerbs() { FVerbs->Clear(); }
// The container keeps ownership of the list; callers must not free it.
TStrings* TOleContainer::ObjectVerbs() const { return FVerbs.get(); }

void TOleContainer::Paint() {
  TCanvas* C = Canvas();
  C->Brush()->SetColor(Color());
  C->Pen()->SetColor(clBtnShadow);
  C->Rectangle(ClientRect());
}

// ---- ActiveX control support

TEnumPropDesc::TEnumPropDesc(Integer DispID, Integer, IInterface*) : FDispID(DispID) {}

// Names are tried first, ignoring case, then the text is read as a number. The constructor leaves
// FValues empty, so "3" gives 3 and "abc" raises EOleCtrlError.
Integer TEnumPropDesc::StringToValue(const AnsiString& S) const {
  for (const TEnumValue& V : FValues)
    if (SameText(V.Ident, S)) return V.Value;
  Integer Value = 0;
  if (!TryStrToInt(S, Value)) throw EOleCtrlError(Format("'%s' is not a valid property value", {S}));
  return Value;
}

AnsiString TEnumPropDesc::ValueToString(Integer V) const {
  for (const TEnumValue& E : FValues)
    if (E.Value == V) return E.Ident;
  return IntToStr(V);
}

HRESULT TEventDispatch::Invoke(Integer, const GUID&, Integer, Word, Word, void*, void*, void*) {
  throw EOleError(cNoOleText);
}

Variant FontToOleFont(TFont*) { throw EOleError(cNoOleText); }
void OleFontToFont(const Variant&, TFont*) { throw EOleError(cNoOleText); }

// The static is initialised on the first call and returned by reference, so a change made by one
// caller is seen by later ones.
Variant& OleEmptyParam() {
  static Variant Value = EmptyParam;
  return Value;
}

void Initialize_OleCtnrs() { RegisterClasses({TOleContainer::StaticClass()}); }

}  // namespace qw
