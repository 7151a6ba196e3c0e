-- RXS_serializer: writes a shader description table (as RXS_parser makes
-- it) back as XML.
--
--   generate(element) -> text | nil, message
--
-- Attributes are written in name order. Text that holds "<" or "&" is
-- written as CDATA (program sources stay readable); an element with both
-- text and children is written on one line so that no white space is added
-- to its text.

local M = {}

local function escapeAttr(s)
  return (s:gsub("[&<>\"]", { ["&"] = "&amp;", ["<"] = "&lt;", [">"] = "&gt;", ['"'] = "&quot;" }))
end

local function escapeText(s)
  if s:find("[<&]") then
    -- "]]>" cannot stand inside one section: split it across two.
    return "<![CDATA[" .. s:gsub("%]%]>", "]]]]><![CDATA[>") .. "]]>"
  end
  return (s:gsub(">", "&gt;"))
end

local function validName(name)
  return type(name) == "string" and name:match("^[%a_:][%w_:%.%-]*$") ~= nil
end

local function write(out, element, indent, inline)
  if type(element) ~= "table" or not validName(element.tag) then
    error("an element needs a tag name", 0)
  end
  local names = {}
  for name, value in pairs(element.attr or {}) do
    if not validName(name) then error("bad attribute name in " .. element.tag, 0) end
    names[#names + 1] = name
  end
  table.sort(names)
  local open = { "<", element.tag }
  for _, name in ipairs(names) do
    open[#open + 1] = " " .. name .. '="' .. escapeAttr(tostring(element.attr[name])) .. '"'
  end
  local children = element.children or {}
  local text = element.text
  local prefix = inline and "" or indent
  local lineEnd = inline and "" or "\n"
  if #children == 0 and not text then
    out[#out + 1] = prefix .. table.concat(open) .. "/>" .. lineEnd
    return
  end
  out[#out + 1] = prefix .. table.concat(open) .. ">"
  if text then
    out[#out + 1] = escapeText(tostring(text))
    for _, child in ipairs(children) do write(out, child, "", true) end
    out[#out + 1] = "</" .. element.tag .. ">" .. lineEnd
    return
  end
  if inline then
    for _, child in ipairs(children) do write(out, child, "", true) end
    out[#out + 1] = "</" .. element.tag .. ">"
    return
  end
  out[#out + 1] = "\n"
  for _, child in ipairs(children) do write(out, child, indent .. "\t", false) end
  out[#out + 1] = indent .. "</" .. element.tag .. ">\n"
end

function M.generate(root)
  local out = { '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n' }
  local ok, err = pcall(write, out, root, "", false)
  if not ok then return nil, err end
  return table.concat(out)
end

return M
