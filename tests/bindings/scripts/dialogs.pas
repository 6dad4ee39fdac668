// The task dialog, the newer file dialogs and the page set-up dialog built by a script (shown
// only where a person answers them): buttons, radio buttons, file types, links and the paper; the
// dialogs' own steps run by hand: notifications, Find, Replace, Apply and the names of chosen items.
var T, B, E, F, P, R, Links, S, X, Log;

procedure Found(Sender: TObject); begin Log := Log + 'find ' end;
procedure Replaced(Sender: TObject); begin Log := Log + 'replace ' end;
procedure Applied(Sender: TObject; Wnd: HWND); begin Log := Log + 'apply ' + IntToStr(Wnd) end;
procedure Clicked(Sender: TObject; ModalResult: TModalResult; var CanClose: Boolean);
begin CanClose := ModalResult = mrOk end;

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
  T.OnButtonClicked := Clicked;
  T.Flags := [tfCallbackTimer, tfCanBeMinimized];
  Writeln('flags ', T.Flags, ', buttons ', T.CommonButtons, ', clicked cancel ', T.CallbackProc(0, 2, mrCancel, 0, 0),
          ', clicked ok ', T.CallbackProc(0, 2, mrOk, 0, 0), ', result ', T.ModalResult);
  T.CallbackProc(0, 6, 201, 0, 0);
  Writeln('radio chosen: ', T.RadioButton.Caption, ', expanded text "', T.ExpandedText, '", footer icon ', T.FooterIcon);
  T.Free;

  Log := '';
  R := TReplaceDialog.Create(nil);
  R.OnFind := Found;
  R.OnReplace := Replaced;
  R.Find;
  R.Replace;
  R.Free;
  P := TFontDialog.Create(nil);
  P.OnApply := Applied;
  P.Apply(12);
  P.Free;
  Writeln(Log);

  F := TFileOpenDialog.Create(nil);
  F.Options := [fdoPickFolders, fdoForceFileSystem];
  S := 'none';
  Writeln('options ', F.Options, ', no choice yet ', VarIsNull(F.ShellItem), ', item name ', F.GetItemName(nil, S), ' ',
          S);
  F.Free;

  F := TOpenDialog.Create(nil);
  F.FileEditStyle := fsComboBox;
  F.HistoryList.Add('last.pas');
  Writeln('edit style ', F.FileEditStyle, ', history ', F.HistoryList.CommaText, ', modal without a function ',
          F.TaskModalDialog(nil, X));
  F.Free;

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
