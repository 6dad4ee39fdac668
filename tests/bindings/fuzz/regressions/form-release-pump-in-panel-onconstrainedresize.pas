// Found by the script fuzzer; before its mend it ended the process: Segmentation fault | qw::TWinControl::SetBounds
var O0, O1, O2, QN;

procedure H3(PSender; var PMinWidth; var PMinHeight; var PMaxWidth; var PMaxHeight);
begin
  QN := QN + 1;
  if QN <= 40 then begin
    try O0.Release; Application.ProcessMessages except end;
  end;
end;

begin
  QN := 0;
  try O0 := TForm.CreateNew(nil, 0) except end;
  try O1 := TPanel.Create(nil) except end;
  try O1.Parent := O0 except end;
  try O1.Align := alTop except end;
  try O2 := TDBEdit.Create(nil) except end;
  try O2.Parent := O0 except end;
  try O1.OnConstrainedResize := H3 except end;
  try O2.Perform(WM_MOUSEMOVE, 0, $000F000F) except end;
  WriteLn('the end');
end.
