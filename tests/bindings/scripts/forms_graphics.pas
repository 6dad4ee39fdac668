// A form made by a script without a form stream, drawn on through a bitmap's canvas; the screen,
// the application and a glass frame read back; colours converted both ways.
var Form, Box, Bitmap, R, P1, P2, P3, S, Glass, D, C;
begin
  Form := TForm.CreateNew(nil, 0);
  Form.Caption := 'Drawing';
  Form.SetBounds(10, 10, 320, 200);
  Box := TScrollBox.Create(Form);
  Box.Parent := Form;
  Writeln('parent form is the form: ', GetParentForm(Box) = Form, ', modal result ', Form.ModalResult);
  Writeln('border ', Form.BorderStyle, ' (bsSizeable ', bsSizeable, '), close actions ', caFree, ' ', caMinimize);

  Bitmap := TBitmap.Create;
  Bitmap.SetSize(64, 48);
  Bitmap.Canvas.Brush.Color := clWebGold;
  R := TRect;
  R.Left := 0; R.Top := 0; R.Right := 64; R.Bottom := 48;
  Bitmap.Canvas.FillRect(R);
  Bitmap.Canvas.Pen.Color := clNavy;
  Bitmap.Canvas.Brush.Color := clNavy;
  P1 := TPoint; P1.X := 4; P1.Y := 4;
  P2 := TPoint; P2.X := 40; P2.Y := 4;
  P3 := TPoint; P3.X := 4; P3.Y := 40;
  Bitmap.Canvas.Polygon([P1, P2, P3]);
  Bitmap.Canvas.Pixels[60, 44] := clRed;
  Writeln('pixels: ', ColorToString(Bitmap.Canvas.Pixels[8, 8]), ' ', IntToHex(Bitmap.Canvas.Pixels[50, 40], 6), ' ',
    ColorToString(Bitmap.Canvas.Pixels[60, 44]));
  S := Bitmap.Canvas.TextExtent('Hello');
  Writeln('text is wider than tall: ', S.cx > S.cy);
  Writeln('web colours ', WebColorsCount, ', gold ', IntToHex(clWebGold, 6), ', scroll bar ', clScrollBar);
  C := 0;
  if IdentToColor('clTeal', C) then Writeln('clTeal is ', IntToHex(C, 6));

  D := TFontData;
  D.Name := 'A font name longer than thirty-one characters';
  Writeln('font data name: ', D.Name, ' (', Length(D.Name), ')');

  Glass := GetCustomFormGlassFrame(Form);
  Glass.Enabled := True;
  Glass.SheetOfGlass := True;
  Writeln('glass over the box: ', Glass.IntersectsControl(Box), ', extended ', Glass.FrameExtended);
  Writeln('monitors ', Screen.MonitorCount, ', application title set: ', Application.Title <> 'x');
  Bitmap.Free;
  Form.Free;
end.
