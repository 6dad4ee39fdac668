# exit: 1
# A form unit whose timer handler dies while the unit's body reads the messages: the error ends
# the run, the body stops, and the error is told once.
our $Ticks = 0;
sub Timer1Timer { $Ticks++; die "boom" if $Ticks == 2; }
sub Button1Click { }
Application()->ProcessMessages() while $Ticks < 3;
print "not reached\n";
