-- Lua strings cannot change: the characters are written into a table (one a slot) and joined
-- once, the way Lua changes a string character by character; the reads index the string.
local n = 1000000
local s = string.rep('a', n)
local t = {}
for i = 1, n do t[i] = s:sub(i, i) end
for i = 1, n do t[i] = 'b' end
s = table.concat(t)
local count = 0
for i = 1, n do
  if s:sub(i, i) == 'b' then count = count + 1 end
end
print(count)
