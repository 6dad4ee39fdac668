import sys

sys.setrecursionlimit(200000)
count = 0


def down(n):
    global count
    try:
        if n > 0:
            down(n - 1)
    finally:
        count += 1


for round in range(5):
    try:
        down(100000)
    except Exception:
        pass
print(count)
