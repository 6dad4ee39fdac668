# Python strings cannot change: the characters are written into a list and joined once, the
# way Python changes a string character by character; the reads index the string.
n = 1000000
s = 'a' * n
t = list(s)
for i in range(n): t[i] = 'b'
s = ''.join(t)
count = 0
for i in range(n):
    if s[i] == 'b': count += 1
print(count)
