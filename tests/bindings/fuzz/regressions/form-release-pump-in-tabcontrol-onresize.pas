// Found by the script fuzzer; before its mend it ended the process: Segmentation fault | qw::TWinControl::MainWndProc
var O0, O3, QN;

procedure H1(PSender);
begin
  QN := QN + 1;
  if QN <= 40 then begin
    try O0.Release; Application.ProcessMessages except end;
  end;
end;

begin
  QN := 0;
  try O0 := TForm.CreateNew(nil, 0) except end;
  try O3 := TTabControl.Create(nil) except end;
  try O3.Parent := O0 except end;
  try O0.Show except end;
  try O3.OnResize := H1 except end;
  try O3.Width := O3.Width + 7 except end;
  WriteLn('the end');
end.
