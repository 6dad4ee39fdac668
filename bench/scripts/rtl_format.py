t = 0
for i in range(1, 200001):
    s = str(i) + ':' + '%d-%s' % (i % 7, 'x')
    t = t + len(s)
print(t)
