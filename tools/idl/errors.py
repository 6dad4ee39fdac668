"""Errors of the declaration compiler: each names the file, line and column."""


class IdlError(Exception):
    def __init__(self, msg, file=None, line=0, col=0):
        super().__init__(msg)
        self.msg = msg
        self.file = file
        self.line = line
        self.col = col

    def __str__(self):
        where = self.file or "<input>"
        if self.line:
            where += f":{self.line}"
            if self.col:
                where += f":{self.col}"
        return f"{where}: error: {self.msg}"
