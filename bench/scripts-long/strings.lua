-- Lua strings cannot grow in place: appending with .. copies the whole string each time
-- (quadratic), so the one-character appends go to a buffer, the way Lua builds a string.
local parts = {}
for i = 1, 2000000 do parts[#parts + 1] = 'x' end
local s = table.concat(parts)
print(#s)
