var L, I, M, S, N;
begin
  L := TStringList.Create;
  L.Add('pear');
  L.Add('apple');
  L.Add('fig');
  L.Sort;
  Writeln(L.CommaText);
  if L.Find('fig', I) then Writeln('fig at ', I);
  if not L.Find('kiwi', I) then Writeln('kiwi would go at ', I);
  L.Values['colour'] := 'green';
  Writeln(L.Values['colour'], ' ', L.Count);
  L.CommaText := 'a,"b c",d';
  Writeln(L.Count, ' ', L[1]);
  M := TMemoryStream.Create;
  N := M.Write('hello stream', 12);
  M.Position := 6;
  M.Read(S, 100);
  Writeln(N, ' ', M.Size, ' ', S);
  L.Free;
  M.Free;
end.
