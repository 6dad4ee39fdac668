a = list(range(1000))
s = 0
for k in range(1000):
    for i in range(1000): s = s + a[i]
print(s)
