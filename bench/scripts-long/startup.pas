// An empty program: the start-up of each side, which the work ratios leave out.
begin
end.
