// args: --proc Main {tmp}
// Writes a wave file the way scripts write binary files (each number through Write with its
// size), plays it with a media player, and reads the header back.
procedure Main(Folder);
var F, M, P, I, V, W, R, Samples, Name;
begin
  Samples := 8000 * 250 div 1000;
  Name := Folder + '/tone.wav';
  M := TMemoryStream.Create;
  M.Write('RIFF', 4);
  V := 36 + Samples * 2; M.Write(V, 4);
  M.Write('WAVEfmt ', 8);
  V := 16; M.Write(V, 4);
  W := 1; M.Write(W, 2); M.Write(W, 2);
  V := 8000; M.Write(V, 4);
  V := 16000; M.Write(V, 4);
  W := 2; M.Write(W, 2);
  W := 16; M.Write(W, 2);
  M.Write('data', 4);
  V := Samples * 2; M.Write(V, 4);
  for I := 0 to Samples - 1 do
  begin
    W := Round(8000 * Sin(I * 2 * Pi * 440 / 8000));
    M.WriteBuffer(W, 2);
  end;
  Writeln('written ', M.Size);
  M.SaveToFile(Name);
  M.Free;

  F := TFileStream.Create(Name, fmOpenRead);
  F.Position := 24;
  R := 0;
  F.Read(R, 4);
  Writeln('rate ', R);
  F.Position := 44 + 2 * 2;
  R := 0;
  F.ReadBuffer(R, 2);
  Writeln('third sample ', R);
  F.Free;

  P := TMediaPlayer.Create(nil);
  P.FileName := Name;
  P.Open;
  Writeln('length ', P.Length);
  P.Wait := True;
  P.Play;
  Writeln('played to ', P.Position);
  P.Free;
end;
