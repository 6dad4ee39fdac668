# exit: 1
# The timer's handler frees its own timer, which is not the script's to free, while the unit's
# body reads the messages: the refusal is told once and ends the run.
our $Ticks = 0;
sub Timer1Timer { $Ticks++; Timer1()->Free() if $Ticks == 2; }
sub Button1Click { }
Application()->ProcessMessages() while $Ticks < 3;
print "not reached\n";
