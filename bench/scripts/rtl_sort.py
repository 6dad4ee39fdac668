L = []
x = 12345
for i in range(1, 100001):
    x = (x * 75 + 74) % 65537
    L.append(str(x * 1000 + i % 1000))
L.sort()
print(len(L), L[0], L[-1])
