// Standard actions on a form's edits (copy from one, paste into the other) and a media player
// asked to open a file that is not there.
var Form, Source, Target, Copy, Paste, Player;

begin
  Form := TForm.CreateNew(nil, 0);
  Form.SetBounds(10, 10, 300, 160);
  Source := TEdit.Create(Form);
  Source.Parent := Form;
  Source.Text := 'copy this word';
  Target := TEdit.Create(Form);
  Target.Parent := Form;
  Target.Top := 40;
  Copy := TEditCopy.Create(Form);
  Copy.Control := Source;
  Source.SelStart := 5;
  Source.SelLength := 4;
  Copy.Update;
  Writeln(Copy.Caption, ' enabled: ', Copy.Enabled, ', done: ', Copy.Execute);
  Paste := TEditPaste.Create(Form);
  Paste.Control := Target;
  Paste.Execute;
  Writeln('pasted: ', Target.Text);
  Writeln(ShortCutToText(Paste.ShortCut), ' ', bifValidate);

  Player := TMediaPlayer.Create(Form);
  Player.Parent := Form;
  Player.Top := 80;
  Player.FileName := '/no/such/tone.wav';
  try
    Player.Open;
  except
    Writeln('open: ', ExceptionMessage);
  end;
  Writeln('mode ', Player.Mode, ', error ', Player.Error, ', ', mpUsesWindow);
  Form.Free;
end.
