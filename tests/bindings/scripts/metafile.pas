// args: --proc Main {tmp}
// A metafile recorded on its canvas, saved and loaded again, played back onto a bitmap at its
// own size and stretched; what the drawing left untouched keeps the bitmap's own colour.
procedure Main(Folder);
var M, C, Loaded, B, R, P;
begin
  M := TMetafile.Create;
  C := TMetafileCanvas.CreateWithComment(M, 0, 'Quillwork', 'Two shapes');
  C.Brush.Color := clRed;
  C.Pen.Color := clRed;
  C.Rectangle(10, 10, 30, 20);
  C.Pen.Color := clBlue;
  C.MoveTo(0, 29);
  C.LineTo(40, 29);
  C.Free;
  Writeln('size ', M.Width, 'x', M.Height, ', empty ', M.Empty, ', enhanced ', M.Enhanced);
  Writeln('comment: ', M.CreatedBy, ' / ', M.Description);
  Writeln('millimetres: ', M.MMWidth > 1000, ' ', M.MMHeight > 700);

  M.SaveToFile(Folder + '/shapes.qmf');
  P := TPicture.Create;
  P.LoadFromFile(Folder + '/shapes.qmf');
  Loaded := P.Metafile;
  Writeln('loaded ', Loaded.Width, 'x', Loaded.Height, ', ', Loaded.Description);

  B := TBitmap.Create;
  B.SetSize(100, 80);
  B.Canvas.Brush.Color := clYellow;
  R := TRect;
  R.Left := 0; R.Top := 0; R.Right := 100; R.Bottom := 80;
  B.Canvas.FillRect(R);
  B.Canvas.Draw(50, 40, Loaded);
  Writeln('played: ', ColorToString(B.Canvas.Pixels[65, 55]), ' ', ColorToString(B.Canvas.Pixels[70, 69]), ' ',
    ColorToString(B.Canvas.Pixels[52, 42]), ' ', ColorToString(B.Canvas.Pixels[95, 75]));
  // Stretched to twice its size into the top-left corner.
  R.Right := 2 * M.Width; R.Bottom := 2 * M.Height;
  B.Canvas.StretchDraw(R, M);
  Writeln('stretched: ', ColorToString(B.Canvas.Pixels[50, 30]), ' ', ColorToString(B.Canvas.Pixels[5, 5]));
  M.Clear;
  Writeln('cleared: ', M.Empty, ' ', M.Width);
  B.Free;
  P.Free;
  M.Free;
end;
