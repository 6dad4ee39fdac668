// Found by the script fuzzer; before its mend it ended the process: Segmentation fault | qw::TControl::BeginDrag
var O0, O1, O3, O7, QN;

procedure H4(PSender; var PDragObject);
begin
  QN := QN + 1;
  if QN <= 40 then begin
    try O7.Clear except end;
  end;
end;

begin
  QN := 0;
  try O0 := TForm.CreateNew(nil, 0) except end;
  try O1 := TPanel.Create(nil) except end;
  try O1.Parent := O0 except end;
  try O3 := TPanel.Create(nil) except end;
  try O3.Parent := O1 except end;
  try O7 := TObjectList.Create except end;
  try O7.Add(O0) except end;
  try O3.OnStartDrag := H4 except end;
  try O3.BeginDrag(True); O3.Perform(WM_MOUSEMOVE, 0, $00300030); O3.EndDrag(True) except end;
  WriteLn('the end');
end.
