// Found by the script fuzzer; before its mend it ended the process: Segmentation fault | qw::TControl::WMContextMenu
var O0, O7, O10, QN;

procedure H2(PSender; PMousePos; var PHandled);
begin
  QN := QN + 1;
  if QN <= 40 then begin
    try O10.Clear except end;
  end;
end;

begin
  QN := 0;
  try O0 := TForm.CreateNew(nil, 0) except end;
  try O7 := TStatusBar.Create(nil) except end;
  try O7.Parent := O0 except end;
  try O10 := TObjectList.Create except end;
  try O10.Add(O0) except end;
  try O7.OnContextPopup := H2 except end;
  try O7.Perform(WM_CONTEXTMENU, 0, -1) except end;
  WriteLn('the end');
end.
