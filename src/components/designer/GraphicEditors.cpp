/*
 * Edits picture and graphic properties through a modal dialog that works on a copy. Edit copies
 * the value of one component into a local TPicture, hands it with the accepted image class to the
 * function held by PictureDialog, and calls SetPicture when that answers true. SetPicture then
 * writes the copy into the property of each edited object inside ChangeContents. A TPicture and a
 * bare TGraphic are told apart by dynamic_cast, and a graphic that is present but empty counts as
 * no image.
 */
#include "components/designer/GraphicEditors.h"

#include "base/TypInfo.h"
#include "components/designer/InspectorEditors.h"
#include "components/designer/ObjectState.h"
#include "ui/Dialogs.h"
#include "ui/ExtCtrls.h"
#include "ui/Forms.h"
#include "ui/Graphics.h"
#include "ui/StdCtrls.h"

namespace qw {

QW_CLASS_IMPL(TGlyphEdit, "GraphicEditors")
QW_CLASS_IMPL(TGraphicEdit, "GraphicEditors")

namespace {

bool HasImage(TPicture& Picture) { return Picture.Graphic() && !Picture.Graphic()->Empty(); }

// Picture is read once to fill the image control and written only after OK, so Cancel leaves it as
// it was. In between, the buttons act on the control's own picture.
bool RunPictureDialog(TPicture& Picture, TClass GraphicClass) {
  TForm Form(nullptr, 0);
  Form.SetCaption("Picture Editor");
  Form.SetBorderStyle(bsDialog);
  Form.SetPosition(poScreenCenter);
  Form.SetClientWidth(392);
  Form.SetClientHeight(284);
  auto* Frame = new TPanel(&Form);
  Frame->SetParent(&Form);
  Frame->SetBounds(8, 8, 284, 268);
  Frame->SetBevelOuter(bvLowered);
  Frame->SetCaption("");
  auto* Image = new TImage(&Form);
  Image->SetParent(Frame);
  Image->SetBounds(2, 2, 280, 264);
  Image->SetCenter(true);
  Image->SetProportional(true);
  Image->Picture()->Assign(&Picture);
  auto* None = new TLabel(&Form);
  None->SetParent(Frame);
  None->SetCaption("(None)");
  None->SetBounds(124, 126, 60, 16);
  auto Button = [&](const char* Caption, Integer Top, TModalResult Result) {
    auto* B = new TButton(&Form);
    B->SetParent(&Form);
    B->SetCaption(Caption);
    B->SetBounds(304, Top, 80, 25);
    B->SetModalResult(Result);
    return B;
  };
  // mrNone keeps the form open after a click, so images can be loaded, saved or cleared repeatedly
  // before OK or Cancel ends ShowModal.
  TButton* Load = Button("&Load...", 8, mrNone);
  TButton* Save = Button("&Save...", 40, mrNone);
  TButton* Clear = Button("&Clear", 72, mrNone);
  TButton* OK = Button("OK", 219, mrOk);
  OK->SetDefault(true);
  TButton* Cancel = Button("Cancel", 251, mrCancel);
  Cancel->SetCancel(true);
  const auto Update = [&] {
    const bool Has = HasImage(*Image->Picture());
    Save->SetEnabled(Has);
    Clear->SetEnabled(Has);
    None->SetVisible(!Has);
  };
  Load->OnClick = [&](TObject*) {
    TOpenDialog Open(nullptr);
    Open.SetTitle("Load Picture");
    Open.SetFilter(TPicture::GraphicFilter(GraphicClass));
    if (!Open.Execute()) return;
    try {
      TPicture Loaded;
      Loaded.LoadFromFile(Open.FileName());
      if (Loaded.Graphic() && !Loaded.Graphic()->InheritsFrom(GraphicClass))
        throw EInvalidGraphic("The file holds no image of the kind this property takes");
      // Reached only when the file has loaded and its class fits, so a failure reported below
      // leaves the shown image unchanged.
      Image->Picture()->Assign(&Loaded);
    } catch (const Exception& E) {
      ShowMessage(E.Message);
    }
    Update();
  };
  Save->OnClick = [&](TObject*) {
    TGraphic* G = Image->Picture()->Graphic();
    if (!G) return;
    TSaveDialog Dialog(nullptr);
    Dialog.SetTitle("Save Picture As");
    Dialog.SetFilter(TPicture::GraphicFilter(G->ClassType()));
    Dialog.SetDefaultExt(TPicture::GraphicExtension(G->ClassType()));
    if (!Dialog.Execute()) return;
    try {
      Image->Picture()->SaveToFile(Dialog.FileName());
    } catch (const Exception& E) {
      ShowMessage(E.Message);
    }
  };
  Clear->OnClick = [&](TObject*) {
    Image->Picture()->Assign(nullptr);
    Update();
  };
  Update();
  if (Form.ShowModal() != mrOk) return false;
  Picture.Assign(Image->Picture());
  return true;
}

}  // namespace

TEditPicture& PictureDialog() {
  static TEditPicture Dialog = RunPictureDialog;
  return Dialog;
}

AnsiString TGlyphEdit::GetValue() {
  TObject* O = GetObjectProp(Component(), Prop());
  TGraphic* G = dynamic_cast<TGraphic*>(O);
  if (auto* P = dynamic_cast<TPicture*>(O)) G = P->Graphic();
  if (!G || G->Empty()) return "(None)";
  return "(" + AnsiString(G->ClassName()) + ")";
}

void TGlyphEdit::Edit() {
  TObject* O = GetObjectProp(Component(), Prop());
  TPicture Copy;
  // For a TPicture the kind stays TGraphic, which lets in any image class. A bare graphic narrows
  // it to its own class, because SetPicture assigns into that object instead of replacing it.
  TClass Kind = TGraphic::StaticClass();
  if (auto* P = dynamic_cast<TPicture*>(O)) Copy.Assign(P);
  else if (auto* G = dynamic_cast<TGraphic*>(O)) {
    Kind = G->ClassType();
    if (!G->Empty()) Copy.Assign(G);
  } else {
    return;
  }
  // Calling an empty std::function throws, so it is tested first; with none set, Edit does
  // nothing.
  if (PictureDialog() && PictureDialog()(Copy, Kind)) SetPicture(Copy);
}

void TGlyphEdit::SetPicture(TPicture& Picture) {
  const bool Has = HasImage(Picture);
  ChangeContents(*this, [&] {
    for (TPersistent* Each : Components()) {
      TObject* O = GetObjectProp(Each, Prop());
      if (auto* P = dynamic_cast<TPicture*>(O)) {
        if (Has) P->Assign(&Picture);
        else P->Assign(nullptr);
      } else if (auto* G = dynamic_cast<TGraphic*>(O)) {
        // The graphic object itself stays in the property, so having no image means emptying it in
        // place.
        if (Has) G->Assign(Picture.Graphic());
        else ClearContents(G);
      }
    }
  });
}

}  // namespace qw
