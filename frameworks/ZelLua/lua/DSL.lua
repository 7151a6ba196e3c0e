-- DSL: grammars of named rules over lpeg that parse a text into a tree.
--
--   local DSL = require("DSL")
--   local g = DSL.grammar{
--     start = "sum",                  -- the rule a parse begins with
--     skip = DSL.space,               -- matched at the start and after every
--                                     -- token and literal (default DSL.space)
--     word = DSL.wordchar,            -- what may not follow a keyword
--     tokens = { number = DSL.number },
--     rules = {
--       sum = function(r) return r.product * (r.sym"+" * r.product)^0 end,
--       product = function(r) return r._atom * (r.sym"*" * r._atom)^0 end,
--       _atom = function(r) return r.number + r.lit"(" * r.sum * r.lit")" end,
--     },
--   }
--   local tree, message, pos = g:parse(text, "name")
--
-- A tree node is a table {rule = <name>, pos = <byte where it starts>, ...}
-- whose array part holds its children in order: nodes, and strings from
-- r.sym. A token's node holds the text it matched as its one child. A rule
-- whose name begins with "_" makes no node: its children go to the node of
-- the rule that uses it. Rules are lpeg patterns or functions(r) answering
-- one; in them r.<name> is the rule or token of that name, and
--   r.lit(s)      matches s, no capture
--   r.sym(s)      matches s, captured as a string child
--   r.key(s)      matches the word s not followed by a word character
--   r.list(p, s)  one or more p separated by the literal s
-- The whole text must match. On failure parse answers nil, a message
-- "<name>:<line>:<column>: syntax error, expected <what> near <text>"
-- (name defaults to "input") and the byte position of the error: the
-- farthest place any token or literal was tried.
-- Also: DSL.lpeg; the patterns DSL.space, DSL.wordchar, DSL.identifier,
-- DSL.integer, DSL.number, DSL.string (double quotes, backslash escapes);
-- DSL.keywords(list) (any of the words, whole); DSL.position(text, pos)
-- (line, column); DSL.walk(tree, visit) calls visit(node, parent) for every
-- node, parents first; DSL.find_all(tree, rule) lists the nodes of a rule.
local lpeg = require("lpeg")
local P, R, S, C, Cc, Cg, Cp, Ct, Cmt, V = lpeg.P, lpeg.R, lpeg.S, lpeg.C, lpeg.Cc, lpeg.Cg, lpeg.Cp,
    lpeg.Ct, lpeg.Cmt, lpeg.V

local DSL = { lpeg = lpeg }

DSL.space = S(" \t\r\n") ^ 0
DSL.wordchar = R("az", "AZ", "09") + P("_")
DSL.identifier = (R("az", "AZ") + P("_")) * DSL.wordchar ^ 0
DSL.integer = R("09") ^ 1
local exponent = S("eE") * S("+-") ^ -1 * R("09") ^ 1
DSL.number = (R("09") ^ 1 * (P(".") * R("09") ^ 0) ^ -1 + P(".") * R("09") ^ 1) * exponent ^ -1
DSL.string = P('"') * (P("\\") * P(1) + (1 - S('"\\'))) ^ 0 * P('"')

function DSL.keywords(list)
  local any = P(false)
  for _, w in ipairs(list) do any = any + P(w) end
  return any * -DSL.wordchar
end

function DSL.position(text, pos)
  local line, start = 1, 1
  for at in string.gmatch(string.sub(text, 1, pos - 1), "()\n") do
    line, start = line + 1, at + 1
  end
  return line, pos - start + 1
end

local Grammar = {}
Grammar.__index = Grammar

-- Farthest place anything was tried, and what was tried there.
local function tracker()
  local t = { pos = 0, expected = {} }
  function t.at(label)
    return Cmt(P(true), function(_, i)
      if i > t.pos then
        t.pos, t.expected = i, { [label] = true }
      elseif i == t.pos then
        t.expected[label] = true
      end
      return true
    end)
  end
  return t
end

local function helpers(skip, word, track)
  local r = {}
  function r.lit(s) return track.at("'" .. s .. "'") * P(s) * skip end
  function r.sym(s) return track.at("'" .. s .. "'") * C(P(s)) * skip end
  function r.key(s) return track.at("'" .. s .. "'") * P(s) * -word * skip end
  function r.list(p, sep) return p * (r.lit(sep) * p) ^ 0 end
  return setmetatable(r, { __index = function(_, name) return V(name) end })
end

local function node(name, p)
  if string.sub(name, 1, 1) == "_" then return p end
  return Ct(Cg(Cc(name), "rule") * Cg(Cp(), "pos") * p)
end

function DSL.grammar(def)
  assert(type(def) == "table" and type(def.start) == "string", "DSL.grammar: needs a start rule")
  local skip, word = def.skip or DSL.space, def.word or DSL.wordchar
  local track = tracker()
  local r = helpers(skip, word, track)
  local g = { "__top" }
  for name, p in pairs(def.tokens or {}) do
    g[name] = Ct(Cg(Cc(name), "rule") * Cg(Cp(), "pos") * track.at(name) * C(p)) * skip
  end
  for name, p in pairs(def.rules or {}) do
    if type(p) == "function" then p = p(r) end
    g[name] = node(name, p)
  end
  g.__top = skip * V(def.start) * track.at("end of input") * -P(1)
  local ok, pattern = pcall(P, g)
  if not ok then error("DSL.grammar: " .. tostring(pattern), 2) end
  return setmetatable({ pattern = pattern, track = track }, Grammar)
end

local function expectedText(set)
  local list = {}
  for label in pairs(set) do list[#list + 1] = label end
  table.sort(list)
  if #list == 0 then return "nothing more" end
  if #list == 1 then return list[1] end
  return table.concat(list, ", ", 1, #list - 1) .. " or " .. list[#list]
end

local function nearText(text, pos)
  if pos > #text then return "end of input" end
  return "'" .. string.match(string.sub(text, pos, pos + 15), "^[^\n]*") .. "'"
end

function Grammar:parse(text, source)
  assert(type(text) == "string", "parse: needs a text")
  local track = self.track
  track.pos, track.expected = 0, {}
  local tree = lpeg.match(self.pattern, text)
  if tree ~= nil then return tree end
  local pos = math.max(track.pos, 1)
  local line, column = DSL.position(text, pos)
  return nil, string.format("%s:%d:%d: syntax error, expected %s near %s", source or "input", line, column,
    expectedText(track.expected), nearText(text, pos)), pos
end

function DSL.walk(tree, visit, parent)
  if type(tree) ~= "table" then return end
  visit(tree, parent)
  for i = 1, #tree do DSL.walk(tree[i], visit, tree) end
end

function DSL.find_all(tree, rule)
  local out = {}
  DSL.walk(tree, function(n) if n.rule == rule then out[#out + 1] = n end end)
  return out
end

return DSL
