var I, S, L, N, D, M, Before, After, V, A, R;
begin
  // numbers and text
  S := '';
  for I := 1 to 3 do S := S + IntToStr(I * 7) + ',';
  Writeln(S, IntToStr(9000000001), ' ', IntToStr(-2147483648));
  Writeln(Format('%-5s|%5.2f|%x|%d%%', ['ab', 3.14159, 255, 50]));
  Writeln(StrToInt('  42') + 1);
  try
    StrToInt('4x2');
  except
    Writeln('error: ', ExceptionMessage);
  end;
  Writeln(Trunc(2.7), ' ', Round(2.5), ' ', Round(3.5), ' ', Trunc(-2.7));
  // dates
  D := EncodeDate(2024, 2, 28) + EncodeTime(22, 30, 0, 0);
  Writeln(FormatDateTime('yyyy-mm-dd hh:nn', D));
  Writeln(FormatDateTime('dddd d mmmm yyyy', IncDay(D, 2)));
  Writeln(FormatDateTime('yyyy-mm-dd', IncMonth(EncodeDate(2024, 1, 31))), ' ', DaysBetween(EncodeDate(2024, 3, 1), EncodeDate(2023, 3, 1)));
  Writeln(FormatDateTime('yyyy-mm-dd', EncodeDate(2024, 12, 31) + 1), ' ', DayOfTheWeek(EncodeDate(2024, 2, 29)));
end.
