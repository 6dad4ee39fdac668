# Code templates of VBScript. The format is described in docs/syntax-files.md.

template "if" "If ... Then ... End If"
|If | Then
|
|End If

template "ife" "If ... Then ... Else ... End If"
|If | Then
|
|Else
|
|End If

template "for" "For ... Next loop"
|For | = 1 To
|
|Next

template "foreach" "For Each ... Next loop"
|For Each | In
|
|Next

template "do" "Do While ... Loop"
|Do While |
|
|Loop

template "select" "Select Case statement"
|Select Case |
|  Case
|
|  Case Else
|
|End Select

template "sub" "Sub declaration"
|Sub |()
|
|End Sub

template "func" "Function declaration"
|Function |()
|
|End Function
