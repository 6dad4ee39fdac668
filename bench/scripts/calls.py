s = 0
for i in range(300000): s = s + len('abcdef'[1:4])
print(s)
