// Found by the script fuzzer; before its mend it ended the process: Segmentation fault | qw::TCanvas::FillRect | qw::TCustomTabControl::Paint
var O0, O4, QN;

procedure H3(PControl; PTabIndex; PRect; PActive);
begin
  QN := QN + 1;
  if QN <= 40 then begin
    try O0.Release; Application.ProcessMessages except end;
  end;
end;

begin
  QN := 0;
  try O0 := TForm.CreateNew(nil, 0) except end;
  try O4 := TTabControl.Create(O0) except end;
  try O4.Parent := O0 except end;
  try O4.Tabs.Add('c') except end;
  try O0.Show except end;
  try O4.OnDrawTab := H3 except end;
  try Application.ProcessMessages except end;
  WriteLn('the end');
end.
