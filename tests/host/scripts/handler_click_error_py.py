# exit: 1
# The timer's handler clicks a button whose handler raises, while the unit's body reads the
# messages: the error is told once, where it arose, and ends the run.
Ticks = 0
def Timer1Timer(Sender):
    global Ticks
    Ticks += 1
    if Ticks == 2:
        Button1.Click()
def Button1Click(Sender):
    raise ValueError("boom")
while Ticks < 3:
    Application.ProcessMessages()
print("not reached")
