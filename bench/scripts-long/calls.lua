local s = 0
for i = 1, 3000000 do s = s + #string.sub('abcdef', 2, 4) end
print(s)
