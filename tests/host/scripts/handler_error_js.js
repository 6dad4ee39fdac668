// exit: 1
// A form unit whose timer handler throws while the unit's body reads the messages: the error ends
// the run, the body stops, and the error is told once.
var Ticks = 0;
function Timer1Timer(Sender) { Ticks++; if (Ticks == 2) throw new Error("boom"); }
function Button1Click(Sender) { }
while (Ticks < 3) Application.ProcessMessages();
NotReached();
