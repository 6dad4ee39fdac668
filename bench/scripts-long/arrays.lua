local A = {}
for i = 0, 999 do A[i] = i end
local s = 0
for k = 1, 4000 do
  for i = 0, 999 do s = s + A[i] end
end
print(s)
