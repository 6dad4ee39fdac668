// Found by the script fuzzer; before its mend it ended the process: Segmentation fault | qw::TWinXPCustomTabControl::SetActiveTab
var O0, O7, QN, QT;

procedure H3(PSender; var PAllowChange);
begin
  QN := QN + 1;
  if QN <= 40 then begin
    try O0.Release; Application.ProcessMessages except end;
  end;
end;

begin
  QN := 0;
  try O0 := TForm.CreateNew(nil, 0) except end;
  try O7 := TWinXPPageControl.Create(O0) except end;
  try QT := TWinXPTabSheet.Create(O0); QT.PageControl := O7 except end;
  try O7.ActivePageIndex := 0 except end;
  try O7.OnChanging := H3 except end;
  try O7.ActivePageIndex := 1 except end;
  WriteLn('the end');
end.
