// Found by the script fuzzer; before its mend it ended the process: Aborted | qw::TComponent::DestroyComponents | qw::TComponent::~TComponent
var O0, O2, O4, O7, QN, QI, QT;

begin
  QN := 0;
  try O0 := TForm.CreateNew(nil, 0) except end;
  try O2 := TTabSheet.Create(nil) except end;
  try O4 := TDataSource.Create(O0) except end;
  try O7 := TDBGrid.Create(nil) except end;
  try O7.Parent := O2 except end;
  try O7.DataSource := O4 except end;
  WriteLn('the end');
end.
