// OLE containers and controls. This system has no OLE: no object servers to embed or link
// documents, no OLE fonts, no type information of ActiveX controls. The classes are here so that
// forms and scripts naming them load; an empty container reads as empty, and every operation
// that needs an OLE object raises EOleError saying that OLE is not available.
#pragma once

#include <memory>
#include <vector>

#include "base/Com.h"
#include "base/OwnerRef.h"
#include "base/Variant.h"
#include "ui/Controls.h"

namespace qw {

class TCustomForm;
class TOleContainer;
class TStringList;

/// The message of every operation that needs OLE.
extern const char* const cNoOleText;

QW_ENUM(TAutoActivate, aaManual, aaGetFocus, aaDoubleClick)
QW_ENUM(TSizeMode, smClip, smCenter, smScale, smStretch, smAutoSize)
// The container's own names (TObjectState is also a name of the data layer).
namespace ole {
QW_ENUM(TObjectState, osEmpty, osLoaded, osRunning, osOpen, osInPlaceActive, osUIActive)
}  // namespace ole
using TOleObjectState = ole::TObjectState;
QW_ENUM(TCreateType, ctNewObject, ctFromFile, ctLinkToFile, ctFromData, ctLinkFromData)

inline constexpr Integer ovShow = -1, ovOpen = -2, ovHide = -3, ovUIActivate = -4, ovInPlaceActivate = -5,
                         ovDiscardUndoState = -6, ovPrimary = Integer(0xFFFF0000);

/// How a container is to make its object.
struct TCreateInfo {
  TCreateType CreateType;
  bool ShowAsIcon;
  Cardinal IconMetaPict;
  GUID ClassID;
  WideString FileName;
  ComPtr<IInterface> DataObject;
};

struct TVerbInfo {
  SmallInt Verb;
  Word Flags;
};

/// Frees a metafile picture of an icon (there are none here: nothing to free).
void DestroyMetaPict(Cardinal MetaPict);

/// The frame of in-place active objects: a form and the containers on it.
struct IVCLFrameForm : IInterface {
  static constexpr GUID IID{"{CD02E1C0-52DA-11D0-9EA6-0020AF3D82DA}"};
  virtual void AddContainer(TOleContainer* Instance) = 0;
  virtual void RemoveContainer(TOleContainer* Instance) = 0;
  virtual void ClearBorderSpace() = 0;
  virtual TCustomForm* Form() = 0;
};

class TOleForm : public TInterfacedObject, public IVCLFrameForm {
  QW_CLASS(TOleForm, TInterfacedObject)
  QW_INTERFACES(TInterfacedObject, IVCLFrameForm)
public:
  explicit TOleForm(TCustomForm* Form) : FForm(Form, "The form of this OLE form has been freed") {}
  /// The form has been freed (an OLE form a script made for it): Form refuses from then on.
  void OwnerFreed() { FForm.Release(); }
  void AddContainer(TOleContainer* Instance) override;
  void RemoveContainer(TOleContainer* Instance) override;
  void ClearBorderSpace() override {}
  TCustomForm* Form() override { return FForm; }
  Integer ContainerCount() const { return Integer(FContainers.size()); }

private:
  TOwnerRef<TCustomForm> FForm;
  std::vector<TOleContainer*> FContainers;
};

/// A control that would hold an OLE object; here it stays empty.
class TOleContainer : public TCustomControl {
  QW_CLASS(TOleContainer, TCustomControl)
public:
  explicit TOleContainer(TComponent* AOwner);
  ~TOleContainer() override;

  virtual void Changed();
  bool ChangeIconDialog();
  void Close();
  void Copy();
  void CreateLinkToFile(const AnsiString& FileName, bool Iconic);
  void CreateObject(const AnsiString& OleClassName, bool Iconic);
  void CreateObjectFromFile(const AnsiString& FileName, bool Iconic);
  void CreateObjectFromInfo(const TCreateInfo& CreateInfo);
  void DestroyObject();
  void DoVerb(Integer Verb);
  Cardinal GetIconMetaPict() { return 0; }
  bool InsertObjectDialog();
  void LoadFromFile(const AnsiString& FileName);
  void LoadFromStream(TStream* Stream);
  bool ObjectPropertiesDialog();
  void Paste();
  bool PasteSpecialDialog();
  void Run();
  void SaveAsDocument(const AnsiString& FileName);
  void SaveToFile(const AnsiString& FileName);
  void SaveToStream(TStream* Stream);
  void UpdateObject();
  void UpdateVerbs();

  bool CanPaste() const { return false; }
  bool Linked() const { return false; }
  bool Modified() const { return FModified; }
  void SetModified(bool Value) { FModified = Value; }
  bool NewInserted() const { return false; }
  TStrings* ObjectVerbs() const;
  AnsiString OleClassName() const { return ""; }
  Variant OleObject() const { return Variant(); }
  ComPtr<IInterface> OleObjectInterface() const { return nullptr; }
  Integer PrimaryVerb() const { return 0; }
  AnsiString SourceDoc() const { return ""; }
  TOleObjectState State() const { return ole::osEmpty; }
  ComPtr<IInterface> StorageInterface() const { return nullptr; }

  TAutoActivate AutoActivate() const { return FAutoActivate; }
  void SetAutoActivate(TAutoActivate Value) { FAutoActivate = Value; }
  TSizeMode SizeMode() const { return FSizeMode; }
  void SetSizeMode(TSizeMode Value) { FSizeMode = Value; }

  TNotifyEvent OnActivate;
  TNotifyEvent OnDeactivate;

protected:
  void Paint() override;

private:
  [[noreturn]] void NoOle() const;
  std::unique_ptr<TStringList> FVerbs;
  bool FModified = false;
  TAutoActivate FAutoActivate = aaDoubleClick;
  TSizeMode FSizeMode = smClip;
};

// ---- ActiveX control support

QW_EXCEPTION(EOleCtrlError, Exception)

struct TEnumValue {
  Integer Value;
  AnsiString Ident;
};

/// The header of an ActiveX control's class data.
struct TControlData {
  GUID ClassID;
  GUID EventIID;
  Integer EventCount;
  void* EventDispIDs;
  void* LicenseKey;
  Cardinal Flags;
  Integer Version;
  Integer FontCount;
  void* FontIDs;
  Integer PictureCount;
  void* PictureIDs;
  Integer Reserved;
  Integer InstanceCount;
  TList* EnumPropDescs;
};

struct TControlData2 : TControlData {
  Cardinal FirstEventOfs;
};

/// The values of an enumerated property of an ActiveX control, by name and number. Without
/// type information (there is none here) it has no names: values read and write as numbers.
class TEnumPropDesc : public TObject {
  QW_CLASS(TEnumPropDesc, TObject)
public:
  TEnumPropDesc(Integer DispID, Integer ValueCount, IInterface* TypeInfo);
  Integer StringToValue(const AnsiString& S) const;
  AnsiString ValueToString(Integer V) const;
  Integer DispID() const { return FDispID; }

private:
  Integer FDispID;
  std::vector<TEnumValue> FValues;
};

/// Dispatches an ActiveX control's events to the control's handlers; with no OLE controls here,
/// invoking it raises EOleError.
class TEventDispatch : public TObject {
  QW_CLASS(TEventDispatch, TObject)
public:
  TEventDispatch() = default;
  virtual HRESULT Invoke(Integer DispID, const GUID& IID, Integer LocaleID, Word Flags, Word Params,
                         void* VarResult, void* ExcepInfo, void* ArgErr);
};

/// A font as an OLE font object, and back: both need OLE.
Variant FontToOleFont(TFont* Font);
void OleFontToFont(const Variant& OleFont, TFont* Font);

/// The value that stands for an omitted OLE parameter (scripts may change it).
Variant& OleEmptyParam();

}  // namespace qw
