-- lust2: text templates applied to a model table.
--
--   local lust2 = require("lust2")
--   local set = lust2.new{ main = "...", light = "..." }  -- or one text: "main"
--   set:define(name, text)               -- adds or replaces a template
--   local text = set:apply(model [, name])  -- name defaults to "main"
--   local text = lust2.apply(text, model)   -- one template at once
--
-- In a line of text:
--   $name, $name.field.1   the value at that path, written with tostring
--   $(path)                the same, where letters follow ($(n)th)
--   $<name>                the template name applied to the same scope,
--   $<name:path>           or to the table at path; its last line end dropped
--   $$                     a "$"
-- A line whose first non-blank character is "@" is a directive and leaves
-- nothing in the output:
--   @if <cond> / @elseif <cond> / @else / @end
--       <cond> is "path", "not path", "path == value" or "path ~= value";
--       a value is a number, true, false, a quoted text or a bare word
--   @for item in path / @for item, i in path / @end
--       once per element of the list at path, item (and i, from 1) bound
--   @apply name / @apply name with path / @apply name for path
--       the template applied to the scope, to the table at path, or to each
--       table of the list at path in turn; every line it makes is indented
--       by the blanks before the "@"
--   @-- comment
--   @@...                  a line beginning with "@" (the first one dropped)
-- A path's first name is looked up in the loop variables, then in the
-- models, innermost first, so nested templates see their callers' values.
-- A missing value, a table written as text, an unknown template or a
-- directive out of place raises "lust2: template '<name>' line <n>: ...".
local lust2 = {}

local kMaxDepth = 200

local function fail(t, line, fmt, ...)
  error(string.format("lust2: template '%s' line %d: " .. fmt, t.name, line, ...), 0)
end

local function splitPath(text)
  local path = {}
  for seg in string.gmatch(text, "[^.]+") do path[#path + 1] = tonumber(seg) or seg end
  return path
end

-- One line of text: strings and holes.
local function parseText(t, n, line)
  local parts, from = {}, 1
  while true do
    local at = string.find(line, "$", from, true)
    if not at then break end
    if at > from then parts[#parts + 1] = string.sub(line, from, at - 1) end
    local nextc = string.sub(line, at + 1, at + 1)
    local path, stop
    if nextc == "$" then
      parts[#parts + 1], from = "$", at + 2
    elseif nextc == "(" then
      path, stop = string.match(line, "^%(([%w_.]+)%)()", at + 1)
      if not path then fail(t, n, "unclosed $(") end
      parts[#parts + 1], from = { hole = splitPath(path), text = path }, stop
    elseif nextc == "<" then
      local name, rest
      name, rest, stop = string.match(line, "^<([%w_.]+):?([%w_.]*)>()", at + 1)
      if not name then fail(t, n, "unclosed $<") end
      parts[#parts + 1] = { apply = name, path = rest ~= "" and splitPath(rest) or nil, text = rest }
      from = stop
    else
      path, stop = string.match(line, "^([%a_][%w_]*)()", at + 1)
      if not path then fail(t, n, "a '$' without a name") end
      while true do
        local seg, after = string.match(line, "^%.([%w_]+)()", stop)
        if not seg then break end
        path, stop = path .. "." .. seg, after
      end
      parts[#parts + 1], from = { hole = splitPath(path), text = path }, stop
    end
  end
  if from <= #line then parts[#parts + 1] = string.sub(line, from) end
  return parts
end

local function parseValue(text)
  if text == "true" then return true end
  if text == "false" then return false end
  local q = string.match(text, '^"(.*)"$') or string.match(text, "^'(.*)'$")
  if q then return q end
  return tonumber(text) or text
end

local function parseCond(t, n, text)
  local neg, rest = string.match(text, "^(not)%s+(.+)$")
  if neg then return { path = splitPath(rest), text = rest, negate = true } end
  local p, op, v = string.match(text, "^([%w_.]+)%s*([=~]=)%s*(.+)$")
  if p then return { path = splitPath(p), text = p, op = op, value = parseValue(v) } end
  if not string.match(text, "^[%w_.]+$") then fail(t, n, "bad condition '%s'", text) end
  return { path = splitPath(text), text = text }
end

local directives = {}

function directives.__comment() end

directives["if"] = function(t, n, rest, stack)
  local block = { kind = "if", line = n, branches = { { cond = parseCond(t, n, rest), body = {} } } }
  table.insert(stack[#stack].body, block)
  stack[#stack + 1] = { block = block, body = block.branches[1].body }
end

directives["elseif"] = function(t, n, rest, stack)
  local top = stack[#stack].block
  if not top or top.kind ~= "if" or top.otherwise then fail(t, n, "@elseif without @if") end
  local branch = { cond = parseCond(t, n, rest), body = {} }
  top.branches[#top.branches + 1] = branch
  stack[#stack].body = branch.body
end

directives["else"] = function(t, n, _, stack)
  local top = stack[#stack].block
  if not top or top.kind ~= "if" or top.otherwise then fail(t, n, "@else without @if") end
  top.otherwise = {}
  stack[#stack].body = top.otherwise
end

directives["for"] = function(t, n, rest, stack)
  local item, index, path = string.match(rest, "^([%a_][%w_]*)%s*,%s*([%a_][%w_]*)%s+in%s+([%w_.]+)$")
  if not item then
    item, path = string.match(rest, "^([%a_][%w_]*)%s+in%s+([%w_.]+)$")
  end
  if not item then fail(t, n, "bad @for '%s'", rest) end
  local block = { kind = "for", line = n, item = item, index = index, path = splitPath(path), text = path,
    body = {} }
  table.insert(stack[#stack].body, block)
  stack[#stack + 1] = { block = block, body = block.body }
end

directives["end"] = function(t, n, _, stack)
  if #stack == 1 then fail(t, n, "@end without @if or @for") end
  stack[#stack] = nil
end

directives["apply"] = function(t, n, rest, stack, indent)
  local name, mode, path = string.match(rest, "^([%w_.]+)%s+(%a+)%s+([%w_.]+)$")
  if not name then
    name = string.match(rest, "^([%w_.]+)$")
    if not name then fail(t, n, "bad @apply '%s'", rest) end
  elseif mode ~= "with" and mode ~= "for" then
    fail(t, n, "bad @apply '%s'", rest)
  end
  table.insert(stack[#stack].body, { kind = "apply", line = n, name = name, mode = mode,
    path = path and splitPath(path), text = path, indent = indent })
end

local function compile(name, text)
  local t = { name = name }
  local stack = { { body = {} } }
  local n, from = 0, 1
  while from <= #text do
    local stop = string.find(text, "\n", from, true)
    local line = string.sub(text, from, (stop or #text + 1) - 1)
    n, from = n + 1, (stop or #text) + 1
    local indent, word, rest = string.match(line, "^(%s*)@(%S*)%s*(.-)%s*$")
    if indent and string.sub(word, 1, 1) == "@" then
      line, indent = string.gsub(line, "@", "", 1), nil
    end
    if indent then
      if string.sub(word, 1, 2) == "--" then word = "__comment" end
      local d = directives[word]
      if not d then fail(t, n, "unknown directive '@%s'", word) end
      d(t, n, rest, stack, indent)
    else
      table.insert(stack[#stack].body, { kind = "text", line = n, parts = parseText(t, n, line),
        newline = stop ~= nil })
    end
  end
  if #stack > 1 then fail(t, stack[#stack].block.line, "@%s without @end", stack[#stack].block.kind) end
  t.body = stack[1].body
  return t
end

local function lookup(scope, path)
  local v
  while scope do
    v = scope.vars[path[1]]
    if v ~= nil then break end
    scope = scope.parent
  end
  for i = 2, #path do
    if type(v) ~= "table" then return nil end
    v = v[path[i]]
  end
  return v
end

local function holds(scope, cond)
  local v = lookup(scope, cond.path)
  if cond.negate then return not v end
  if cond.op == "==" then return v == cond.value end
  if cond.op == "~=" then return v ~= cond.value end
  return v ~= nil and v ~= false
end

local Set = {}
Set.__index = Set

local run

local function tableAt(t, line, scope, path, text)
  local v = lookup(scope, path)
  if type(v) ~= "table" then fail(t, line, "no table for '%s'", text) end
  return v
end

local function applyTemplate(self, t, line, name, scope, out, depth)
  local nested = self.templates[name]
  if not nested then fail(t, line, "no template '%s'", name) end
  if depth >= kMaxDepth then fail(t, line, "templates nested too deep") end
  run(self, nested, nested.body, scope, out, depth + 1)
end

local function writeParts(self, t, node, scope, out, depth)
  for _, part in ipairs(node.parts) do
    if type(part) == "string" then
      out[#out + 1] = part
    elseif part.hole then
      local v = lookup(scope, part.hole)
      if v == nil then fail(t, node.line, "no value for '%s'", part.text) end
      if type(v) == "table" then fail(t, node.line, "'%s' is a table", part.text) end
      out[#out + 1] = tostring(v)
    else
      local inner = {}
      local s = part.path and { vars = tableAt(t, node.line, scope, part.path, part.text), parent = scope } or scope
      applyTemplate(self, t, node.line, part.apply, s, inner, depth)
      out[#out + 1] = (string.gsub(table.concat(inner), "\n$", ""))
    end
  end
  if node.newline then out[#out + 1] = "\n" end
end

local function writeApply(self, t, node, scope, out, depth)
  local inner = {}
  if node.mode == "with" then
    applyTemplate(self, t, node.line, node.name, { vars = tableAt(t, node.line, scope, node.path, node.text),
      parent = scope }, inner, depth)
  elseif node.mode == "for" then
    for _, item in ipairs(tableAt(t, node.line, scope, node.path, node.text)) do
      if type(item) ~= "table" then fail(t, node.line, "an element of '%s' is not a table", node.text) end
      applyTemplate(self, t, node.line, node.name, { vars = item, parent = scope }, inner, depth)
    end
  else
    applyTemplate(self, t, node.line, node.name, scope, inner, depth)
  end
  local text = table.concat(inner)
  if node.indent ~= "" then
    text = string.gsub(text, "([^\n]+)", function(l) return node.indent .. l end)
  end
  out[#out + 1] = text
end

run = function(self, t, body, scope, out, depth)
  for _, node in ipairs(body) do
    if node.kind == "text" then
      writeParts(self, t, node, scope, out, depth)
    elseif node.kind == "if" then
      local chosen = node.otherwise
      for _, branch in ipairs(node.branches) do
        if holds(scope, branch.cond) then
          chosen = branch.body
          break
        end
      end
      if chosen then run(self, t, chosen, scope, out, depth) end
    elseif node.kind == "for" then
      for i, item in ipairs(tableAt(t, node.line, scope, node.path, node.text)) do
        local vars = { [node.item] = item }
        if node.index then vars[node.index] = i end
        run(self, t, node.body, { vars = vars, parent = scope }, out, depth)
      end
    else
      writeApply(self, t, node, scope, out, depth)
    end
  end
end

function Set:define(name, text)
  assert(type(name) == "string" and type(text) == "string", "lust2: define needs a name and a text")
  self.templates[name] = compile(name, text)
  return self
end

function Set:apply(model, name)
  name = name or "main"
  local t = self.templates[name]
  if not t then error(string.format("lust2: no template '%s'", name), 2) end
  local out = {}
  run(self, t, t.body, { vars = model or {} }, out, 0)
  return table.concat(out)
end

function lust2.new(templates)
  local set = setmetatable({ templates = {} }, Set)
  if type(templates) == "string" then templates = { main = templates } end
  for name, text in pairs(templates or {}) do set:define(name, text) end
  return set
end

function lust2.apply(text, model)
  return lust2.new(text):apply(model)
end

return lust2
