// The picture and text-file dialogs: open and save dialogs whose filter lists the picture formats
// the library reads, and those that also choose a text encoding.
#pragma once

#include "ui/Dialogs.h"

namespace qw {

/// An open dialog for pictures: its filter starts with every registered picture format.
class TOpenPictureDialog : public TOpenDialog {
  QW_CLASS(TOpenPictureDialog, TOpenDialog)
public:
  explicit TOpenPictureDialog(TComponent* AOwner);
  /// Shows the picture chosen; the dialogs here have no preview pane to show it in.
  virtual void PreviewClick(TObject*) {}
};

class TSavePictureDialog : public TOpenPictureDialog {
  QW_CLASS(TSavePictureDialog, TOpenPictureDialog)
public:
  explicit TSavePictureDialog(TComponent* AOwner) : TOpenPictureDialog(AOwner) {}
  bool Execute() override { return DoExecute(true); }
};

/// Open and save dialogs for text files, with the encodings offered and the one chosen.
class TOpenTextFileDialog : public TOpenDialog {
  QW_CLASS(TOpenTextFileDialog, TOpenDialog)
public:
  explicit TOpenTextFileDialog(TComponent* AOwner);
  ~TOpenTextFileDialog() override;
  TStrings* Encodings() const { return FEncodings.get(); }
  void SetEncodings(TStrings* Value) { FEncodings->Assign(Value); }
  Integer EncodingIndex() const { return FEncodingIndex; }
  void SetEncodingIndex(Integer Value) { FEncodingIndex = Value; }
  bool ShowEncodingList() const { return FShowEncodingList; }
  void SetShowEncodingList(bool Value) { FShowEncodingList = Value; }

private:
  std::unique_ptr<TStrings> FEncodings;
  Integer FEncodingIndex = 0;
  bool FShowEncodingList = true;
};

class TSaveTextFileDialog : public TOpenTextFileDialog {
  QW_CLASS(TSaveTextFileDialog, TOpenTextFileDialog)
public:
  explicit TSaveTextFileDialog(TComponent* AOwner) : TOpenTextFileDialog(AOwner) {}
  bool Execute() override { return DoExecute(true); }
};

}  // namespace qw
