import sys

sys.setrecursionlimit(200000)
count = 0


def down(n):
    global count
    if n % 2:
        try:
            if n == 1:
                raise Exception('bottom')
            down(n - 1)
        finally:
            count += 1
    else:
        try:
            down(n - 1)
        except Exception:
            count += 1
            raise


for round in range(5):
    try:
        down(100001)
    except Exception:
        pass
print(count)
