# Code templates of Python. The format is described in docs/syntax-files.md.

template "if" "if statement"
|if |:
|    pass

template "ife" "if ... else statement"
|if |:
|    pass
|else:
|    pass

template "for" "for loop"
|for | in :
|    pass

template "while" "while loop"
|while |:
|    pass

template "def" "function definition"
|def |():
|    pass

template "class" "class definition"
|class |:
|    def __init__(self):
|        pass

template "try" "try ... except block"
|try:
|    |
|except Exception as error:
|    pass
