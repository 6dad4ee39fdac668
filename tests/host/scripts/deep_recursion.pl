# exit: 1
# A runaway recursion ends in a script error that an eval takes, however it recurses: through
# plain calls, calling the host at every level, or through sort blocks, each a loop of its own on
# the native stack. The script goes on and recurses again, and the recursion nobody catches ends
# the run with its line.
sub Plain { my $n = shift; return Plain($n + 1) + 1; }
sub Calling { my $n = shift; my $s = IntToStr($n); return Calling($n + 1) + 1; }
sub Sorting { my @x = sort { Sorting(); $a <=> $b } (2, 1); return 1; }
for my $round (1 .. 2) {
  for my $f (\&Plain, \&Calling, \&Sorting) {
    eval { $f->(0) };
    print $@;
  }
}
Plain(0);
