// Found by the script fuzzer; before its mend it ended the process: Segmentation fault | qw::TStrings::Count | qw::TTabSet::SetTabIndex
var O0, O4, O7, QN;

procedure H5(PSender; PNewTab; var PAllowChange);
begin
  QN := QN + 1;
  if QN <= 40 then begin
    try O0.Release; Application.ProcessMessages except end;
  end;
end;

begin
  QN := 0;
  try O0 := TForm.CreateNew(nil, 0) except end;
  try O4 := TPageControl.Create(nil) except end;
  try O4.Parent := O0 except end;
  try O7 := TTabSet.Create(nil) except end;
  try O7.Parent := O4 except end;
  try O7.Tabs.Add('b') except end;
  try O7.OnChange := H5 except end;
  try O7.Tabs.Add('t') except end;
  try O7.TabIndex := 1 except end;
end.
