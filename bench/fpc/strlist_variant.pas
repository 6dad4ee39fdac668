{ The work of bench_StringList and of BM_VariantIntegerAssign, compiled by Free Pascal as the
  reference for bench/compare.py. Prints one line per figure: name, best time, unit. }
program strlist_variant;

{$mode objfpc}{$H+}{$Q-}{$R-}

uses
  Classes, SysUtils, Variants, Linux, UnixType;

const
  Alphabet = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789';
  LookupCount = 100000;
  SortCount = 1000000;
  LookupPasses = 20;
  SortRounds = 3;
  VariantLoops = 20000000;
  VariantRounds = 5;

type
  TTexts = array of AnsiString;

function NowNs: Int64;
var
  T: TTimeSpec;
begin
  clock_gettime(CLOCK_MONOTONIC, @T);
  Result := Int64(T.tv_sec) * 1000000000 + T.tv_nsec;
end;

{ 8 to 24 letters and digits from a 32-bit linear congruential generator, as the C++ side. }
function MakeTexts(Count: Integer; Seed: LongWord): TTexts;
var
  State: LongWord;
  I, J, Len: Integer;
  S: AnsiString;

  function Next: LongWord;
  begin
    State := LongWord(QWord(State) * 1664525 + 1013904223);
    Result := State shr 16;
  end;

begin
  SetLength(Result, Count);
  State := Seed;
  for I := 0 to Count - 1 do
  begin
    Len := 8 + Next mod 17;
    S := '';
    SetLength(S, Len);
    for J := 1 to Len do
      S[J] := Alphabet[Next mod 62 + 1];
    Result[I] := S;
  end;
end;

{ The list holds its own copy of each string, as the C++ list does. }
function NewList(const Texts: TTexts): TStringList;
var
  I: Integer;
  S: AnsiString;
begin
  Result := TStringList.Create;
  Result.Capacity := Length(Texts);
  for I := 0 to High(Texts) do
  begin
    S := Texts[I];
    UniqueString(S);
    Result.Add(S);
  end;
end;

procedure Report(const Name: string; Value: Double; const UnitName: string);
begin
  WriteLn(Name, ' ', Value:0:3, ' ', UnitName);
end;

procedure MeasureIndexOf;
var
  Texts: TTexts;
  L: TStringList;
  Pass, I: Integer;
  Start, Best, Sink: Int64;
begin
  Texts := MakeTexts(LookupCount, 1);
  L := NewList(Texts);
  L.Sorted := True;
  Best := High(Int64);
  Sink := 0;
  for Pass := 1 to LookupPasses do
  begin
    Start := NowNs;
    for I := 0 to High(Texts) do
      Inc(Sink, L.IndexOf(Texts[I]));
    Start := NowNs - Start;
    if Start < Best then
      Best := Start;
  end;
  if Sink < 0 then
    WriteLn('missing strings');
  L.Free;
  Report('StringListIndexOf', Best / LookupCount, 'ns');
end;

procedure MeasureSortAndFree;
var
  Texts: TTexts;
  L: TStringList;
  Round: Integer;
  Start, BestSort, BestFree: Int64;
begin
  Texts := MakeTexts(SortCount, 2);
  BestSort := High(Int64);
  BestFree := High(Int64);
  for Round := 1 to SortRounds do
  begin
    L := NewList(Texts);
    Start := NowNs;
    L.Sort;
    Start := NowNs - Start;
    if Start < BestSort then
      BestSort := Start;
    Start := NowNs;
    L.Free;
    Start := NowNs - Start;
    if Start < BestFree then
      BestFree := Start;
  end;
  Report('StringListSort', BestSort / 1e6, 'ms');
  Report('StringListFree', BestFree / 1e6, 'ms');
end;

procedure MeasureVariantAssign;
var
  A, B, C: Variant;
  One, Two: Integer;
  Round, I: Integer;
  Start, Best: Int64;
begin
  One := 1;
  Two := 2;
  A := One;
  B := Two;
  Best := High(Int64);
  for Round := 1 to VariantRounds do
  begin
    Start := NowNs;
    for I := 1 to VariantLoops do
      C := A + B;
    Start := NowNs - Start;
    if Start < Best then
      Best := Start;
  end;
  if (VarType(C) <> varInteger) or (C <> 3) then
    WriteLn('unexpected sum ', VarTypeAsText(VarType(C)));
  Report('VariantIntegerAssign', Best / VariantLoops, 'ns');
end;

begin
  MeasureIndexOf;
  MeasureSortAndFree;
  MeasureVariantAssign;
end.
