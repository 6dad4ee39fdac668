// Found by the script fuzzer; before its mend it ended the process: Aborted | qw::Free | __gnu_cxx::__normal_iterator<qw::TMenuItem* const*, std::vector<qw::TMenuItem*, std::allocator<qw::TMenuItem*> > >::__normal_iterator
var O0, O4, O6, QN;

procedure H0(PSender; PSource; PRebuild);
begin
  QN := QN + 1;
  if QN <= 40 then begin
    try O0.Release; Application.ProcessMessages except end;
  end;
end;

begin
  QN := 0;
  try O0 := TForm.CreateNew(nil, 0) except end;
  try O4 := TMainMenu.Create(nil) except end;
  try O6 := TMenuItem.Create(O0) except end;
  try O4.Items.Add(O6) except end;
  try O4.OnChange := H0 except end;
  try O6.Parent.Clear except end;
end.
