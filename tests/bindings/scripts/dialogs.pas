// The task dialog, the newer file dialogs and the page set-up dialog built by a script (shown
// only where a person answers them): buttons, radio buttons, file types, links and the paper.
var T, B, E, F, P, R, Links;
begin
  T := TTaskDialog.Create(nil);
  T.Caption := 'Copy';
  T.Title := 'The file exists';
  T.CommonButtons := [tcbCancel];
  B := T.Buttons.Add; B.Caption := 'Replace'; B.Default := True;
  B := T.Buttons.Add; B.Caption := 'Skip'; B.CommandLinkHint := 'Leave the file as it is';
  T.RadioButtons.Add.Caption := 'This file';
  T.RadioButtons.Add.Caption := 'Every file';
  Writeln('buttons ', T.Buttons.Count, ', default ', T.Buttons.DefaultButton.Caption,
          ', results ', T.Buttons[0].ModalResult, ' ', T.Buttons.FindButton(101).Caption);
  E := T.RadioButtons.GetEnumerator;
  while E.MoveNext do Writeln('radio: ', E.Current.Caption, ' (', E.Current.ModalResult, ')');
  E.Free;
  T.ProgressBar.Max := 10;
  T.ProgressBar.Position := 20;
  Writeln('progress ', T.ProgressBar.Position, ' of ', T.ProgressBar.Max, ', state ', T.ProgressBar.State,
          ', main icon ', T.MainIcon, ' (tdiInformation ', tdiInformation, ')');
  T.Free;

  F := TFileSaveDialog.Create(nil);
  F.FileTypes.Add.DisplayName := 'Scripts';
  F.FileTypes[0].FileMask := '*.pas';
  F.FavoriteLinks.Add.Location := '/tmp';
  Writeln('file types ', F.FileTypes.Count, ': ', F.FileTypes[0].DisplayNameWStr, ' ', F.FileTypes[0].FileMaskWStr,
          ', type index ', F.FileTypeIndex, ', link ', F.FavoriteLinks[0].Location, ', handle ', F.Handle);
  F.Free;

  P := TPageSetupDialog.Create(nil);
  P.GetDefaults;
  R := P.PageSetupDlgRec;
  Writeln('paper ', P.PageWidth, ' x ', P.PageHeight, ', margin ', P.MarginLeft, ', record ', R.lStructSize,
          ' bytes, flags ', IntToHex(R.Flags, 4));
  P.Free;
end.
