// args: --proc Main {tmp}
// Prints two pages of a parts list into Folder/parts.pdf.
procedure Main(Folder);
var P, Y, I, D, Dr, Port, M;
begin
  P := Printer;
  P.SetPrinter('PDF file', '', Folder + '/parts.pdf', 0);
  P.Title := 'Parts list';
  P.BeginDoc;
  for I := 1 to 2 do
  begin
    if I > 1 then P.NewPage;
    P.Canvas.TextOut(200, 200, 'Parts list, page ' + IntToStr(P.PageNumber));
    P.Canvas.MoveTo(200, 300);
    P.Canvas.LineTo(P.PageWidth - 200, 300);
    Y := 400;
    P.Canvas.TextOut(200, Y, 'R' + IntToStr(I) + ' resistor 10k');
  end;
  Writeln('printing: ', P.Printing, ', page ', P.PageNumber);
  P.EndDoc;
  P.GetPrinter(D, Dr, Port, M);
  Writeln(D, ' ', P.PageWidth, 'x', P.PageHeight, ' printing: ', P.Printing);
end;
