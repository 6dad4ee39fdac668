# Code templates of Basic scripts. The format is described in docs/syntax-files.md.

template "if" "If ... Then ... End If"
|If | Then
|
|End If

template "for" "For ... Next loop"
|For | = 1 To
|
|Next

template "while" "While ... Wend loop"
|While |
|
|Wend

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
|Function |() As
|
|End Function
