var Clicked;

procedure ItemClick(Sender: TObject);
begin
  Clicked := Clicked + ' ' + StripHotkey(Sender.Caption);
end;

var Owner, Save, Quit, Menu, Item, I, L, K, S, B;
begin
  Clicked := '';
  Owner := TComponent.Create(nil);
  Save := TMenuItem.Create(nil);
  Save.Caption := '&Save';
  Save.ShortCut := ShortCut(Ord('S'), [ssCtrl]);
  Save.OnClick := ItemClick;
  Quit := TMenuItem.Create(nil);
  Quit.Caption := 'E&xit';
  Quit.OnClick := ItemClick;
  Menu := NewMenu(Owner, 'MainMenu1', [NewSubMenu('&File', 0, 'FileMenu', [Save, NewLine, Quit], True)]);
  Writeln(Menu.Name, ' ', Menu.Items[0].Caption, ' ', Menu.Items[0].Count, ' ', Owner.ComponentCount);
  for I := 0 to Menu.Items[0].Count - 1 do
  begin
    Item := Menu.Items[0].Items[I];
    if Item.IsLine then Writeln('  ----') else Writeln('  ', Item.Caption, ' ', ShortCutToText(Item.ShortCut));
  end;
  Menu.FindItem(TextToShortCut('Ctrl+S'), fkShortCut).Click;
  Quit.Click;
  Writeln('clicked:', Clicked);
  K := TWMKey;
  K.Msg := WM_KEYDOWN;
  K.CharCode := $74;
  Writeln(ShortCutToText(ShortCutFromMessage(K)), ' ', GetHotkey(Quit.Caption), ' ', cLineCaption);
  Owner.Free;

  // A list the script made keeps numbers; lists combine by operator.
  L := TList.Create;
  for I := 1 to 4 do L.Add(I * 10);
  B := TList.Create;
  B.Add(20);
  B.Add(50);
  L.Assign(B, laXor);
  S := '';
  for I := 0 to L.Count - 1 do S := S + IntToStr(L[I]) + ' ';
  Writeln(S);
  Writeln(ExtractFileName('C:\Scripts\Unit1.pas'), ' ', ExtractFileExt('lib\x.pas'), ' ', BoolToStr(PointsEqual(Point(1, 2), Point(1, 2)), True));
  try
    Writeln(Format('%d and %s', [1]));
  except
    Writeln(ExceptionMessage);
  end;
end.
