# exit: 1
# A form unit whose timer handler raises while the unit's body reads the messages: the error ends
# the run, the body stops, and the error is told once.
Ticks = 0
def Timer1Timer(Sender):
    global Ticks
    Ticks += 1
    if Ticks == 2:
        raise ValueError("boom")
def Button1Click(Sender):
    pass
while Ticks < 3:
    Application.ProcessMessages()
print("not reached")
