// Found by the script fuzzer; before its mend it ended the process: Segmentation fault | qw::TCanvas::FillRect | qw::TToolBar::Paint
var O0, O1, O5, QN;

procedure H4(PSender; PARect; var PDefaultDraw);
begin
  QN := QN + 1;
  if QN <= 40 then begin
    try O1.Delete(0) except end;
  end;
end;

begin
  QN := 0;
  try O0 := TForm.CreateNew(nil, 0) except end;
  try O1 := TObjectList.Create except end;
  try O1.Add(O0) except end;
  try O5 := TToolBar.Create(O0) except end;
  try O5.Parent := O0 except end;
  try O0.Show except end;
  try O5.OnCustomDraw := H4 except end;
  try Application.ProcessMessages except end;
end.
