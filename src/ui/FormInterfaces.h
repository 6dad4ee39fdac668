// What a form asks of the designer that designs it and of the object that embeds it in another
// program's window: the designer hook and the OLE form. A form has either only while one is
// attached (the form designer attaches its hook to the form it designs).
#pragma once

#include "base/Com.h"
#include "base/Component.h"
#include "platform/Messages.h"

namespace qw {

class TControl;
class TCustomForm;

/// Told of changes to what is designed.
struct IDesignerNotify : IInterface {
  static constexpr GUID IID{"{B2F7F0D1-5C1E-4B39-A0E5-2AD4D1F5A6C3}"};
  virtual void Modified() = 0;
  virtual void Notification(TPersistent* AnObject, TOperation Operation) = 0;
};

/// The designer of a form, as the form sees it.
struct IDesignerHook : IDesignerNotify {
  static constexpr GUID IID{"{1E431DA5-2BEA-4DE7-A330-CC45FD2FB1EC}"};
  virtual TCustomForm* GetCustomForm() = 0;
  virtual void SetCustomForm(TCustomForm* Value) = 0;
  /// Whether the root is designed as a control (a frame) rather than as a form.
  virtual bool GetIsControl() = 0;
  virtual void SetIsControl(bool Value) = 0;
  /// Whether the designer takes Message, sent to Sender (a designed control), for itself.
  virtual bool IsDesignMsg(TControl* Sender, TMessage& Message) = 0;
  virtual void PaintGrid() = 0;
  virtual void PaintMenu() = 0;
  /// Refuses (EComponentError) a name the component may not take in the designed root.
  virtual void ValidateRename(TComponent* AComponent, const AnsiString& CurName, const AnsiString& NewName) = 0;
  /// A name no component of the root has yet, for a new component of the class BaseName.
  virtual AnsiString UniqueName(const AnsiString& BaseName) = 0;
  virtual TComponent* GetRoot() = 0;
};

/// The object that embeds a form in another program's window.
struct IOleForm : IInterface {
  static constexpr GUID IID{"{CD02E1C1-52DA-11D0-9EA6-0020AF3D82DA}"};
  virtual void OnDestroy() = 0;
  virtual void OnResize() = 0;
};

/// The designer attached to the form (nil: none).
ComPtr<IDesignerHook> FormDesigner(const TCustomForm* Form);
void SetFormDesigner(const TCustomForm* Form, IDesignerHook* Value);
/// The OLE form attached to the form (nil: none): told when the form is resized and destroyed.
ComPtr<IOleForm> FormOleObject(const TCustomForm* Form);
void SetFormOleObject(const TCustomForm* Form, IOleForm* Value);

/// Called by the form: tells its OLE form of a new size.
void FormResized(const TCustomForm* Form);
/// Called as the form goes: tells its OLE form and lets go of both interfaces.
void FormDestroying(const TCustomForm* Form);

}  // namespace qw
