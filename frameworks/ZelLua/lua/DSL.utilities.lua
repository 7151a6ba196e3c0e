-- DSL.utilities: list, map and string functions for the generator scripts.
-- None changes its arguments; each answers a new value.
--
-- Lists (tables indexed 1..n):
--   map(list, f)            {f(v, i) for each v}
--   filter(list, keep)      the v for which keep(v, i) is true, in order
--   fold(list, f, init)     f(...f(f(init, v1), v2)..., vn)
--   find(list, what)        index, value of the first v equal to what, or
--                           for which what(v, i) is true when it is a function
--   contains(list, v)       true when v is in the list
--   concat(a, b, ...)       the lists one after the other
--   flatten(list)           the elements of the list's lists (one level),
--                           other elements as they are
--   set(list)               {[v] = true for each v}
-- Maps (tables by key):
--   keys(map)               the keys, sorted (numbers before strings)
--   values(map)             the values in the order of keys(map)
--   sorted_pairs(map)       an iterator over key, value in that order
--   merge(a, b, ...)        a shallow copy of a with the later maps' keys over it
--   copy(t)                 a shallow copy; deepcopy(t) copies nested tables
--                           (shared and cyclic ones once)
-- Strings:
--   split(s, sep)           the pieces between each plain sep (default ",");
--                           "" gives {""}
--   join(list, sep)         tostring of each element joined by sep (default "")
--   trim(s)                 without leading and trailing white space
--   starts_with(s, p), ends_with(s, p)
--   replace(s, from, to)    every plain occurrence of from replaced
--   lines(s)                the lines of s, without their line ends ({} for "")
--   indent(s, prefix)       prefix before every line that is not empty
local U = {}

function U.map(list, f)
  local out = {}
  for i = 1, #list do out[i] = f(list[i], i) end
  return out
end

function U.filter(list, keep)
  local out = {}
  for i = 1, #list do
    if keep(list[i], i) then out[#out + 1] = list[i] end
  end
  return out
end

function U.fold(list, f, init)
  local acc = init
  for i = 1, #list do acc = f(acc, list[i]) end
  return acc
end

function U.find(list, what)
  local test = type(what) == "function" and what or function(v) return v == what end
  for i = 1, #list do
    if test(list[i], i) then return i, list[i] end
  end
  return nil
end

function U.contains(list, v)
  return U.find(list, function(x) return x == v end) ~= nil
end

function U.concat(...)
  local out = {}
  for n = 1, select("#", ...) do
    local list = select(n, ...)
    for i = 1, #list do out[#out + 1] = list[i] end
  end
  return out
end

function U.flatten(list)
  local out = {}
  for i = 1, #list do
    local v = list[i]
    if type(v) == "table" then
      for j = 1, #v do out[#out + 1] = v[j] end
    else
      out[#out + 1] = v
    end
  end
  return out
end

function U.set(list)
  local out = {}
  for i = 1, #list do out[list[i]] = true end
  return out
end

local function keyBefore(a, b)
  local ta, tb = type(a), type(b)
  if ta ~= tb then
    if ta == "number" then return true end
    if tb == "number" then return false end
    return ta < tb
  end
  if ta == "number" or ta == "string" then return a < b end
  return tostring(a) < tostring(b)
end

function U.keys(map)
  local out = {}
  for k in pairs(map) do out[#out + 1] = k end
  table.sort(out, keyBefore)
  return out
end

function U.values(map)
  return U.map(U.keys(map), function(k) return map[k] end)
end

function U.sorted_pairs(map)
  local keys, i = U.keys(map), 0
  return function()
    i = i + 1
    local k = keys[i]
    if k ~= nil then return k, map[k] end
  end
end

function U.copy(t)
  local out = {}
  for k, v in pairs(t) do out[k] = v end
  return out
end

function U.deepcopy(t, seen)
  if type(t) ~= "table" then return t end
  seen = seen or {}
  if seen[t] then return seen[t] end
  local out = {}
  seen[t] = out
  for k, v in pairs(t) do out[U.deepcopy(k, seen)] = U.deepcopy(v, seen) end
  return setmetatable(out, getmetatable(t))
end

function U.merge(...)
  local out = {}
  for n = 1, select("#", ...) do
    for k, v in pairs(select(n, ...)) do out[k] = v end
  end
  return out
end

function U.split(s, sep)
  sep = sep or ","
  assert(sep ~= "", "split: empty separator")
  local out, from = {}, 1
  while true do
    local at, to = string.find(s, sep, from, true)
    if not at then break end
    out[#out + 1] = string.sub(s, from, at - 1)
    from = to + 1
  end
  out[#out + 1] = string.sub(s, from)
  return out
end

function U.join(list, sep)
  return table.concat(U.map(list, tostring), sep or "")
end

function U.trim(s)
  return (string.gsub(s, "^%s*(.-)%s*$", "%1"))
end

function U.starts_with(s, prefix)
  return string.sub(s, 1, #prefix) == prefix
end

function U.ends_with(s, suffix)
  return suffix == "" or string.sub(s, -#suffix) == suffix
end

function U.replace(s, from, to)
  assert(from ~= "", "replace: empty pattern")
  return U.join(U.split(s, from), to)
end

function U.lines(s)
  if s == "" then return {} end
  local out = U.split((string.gsub(s, "\r\n", "\n")), "\n")
  if out[#out] == "" and #out > 1 then out[#out] = nil end
  return out
end

function U.indent(s, prefix)
  local trailing = string.sub(s, -1) == "\n"
  local out = U.map(U.lines(s), function(line)
    return line == "" and line or prefix .. line
  end)
  return table.concat(out, "\n") .. (trailing and "\n" or "")
end

return U
