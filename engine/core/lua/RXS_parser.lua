-- RXS_parser: reads an XML shader description (root "ruvexshader", with
-- elements such as "param", "language", "program", "bind", "include" and
-- "texture") into a table.
--
--   parse(text) -> element | nil, message
--
-- An element is { tag = name, attr = { name = value, ... },
-- children = { element, ... }, text = string or nil }. text joins the
-- element's character data (CDATA sections and entities resolved); data
-- that is only white space is dropped. Comments, processing instructions
-- and the XML declaration are skipped; a document type declaration is
-- refused, so no entity of the document's own can expand.

local M = {}

local entities = { lt = "<", gt = ">", amp = "&", quot = '"', apos = "'" }

local function utf8char(code)
  if code < 0 or code > 0x10FFFF or (code >= 0xD800 and code <= 0xDFFF) then return nil end
  return utf8.char(code)
end

local function decode(s, where)
  local bad
  local out = s:gsub("&([^;&]*);?", function(name)
    local c
    if name:sub(1, 2) == "#x" then
      c = tonumber(name:sub(3), 16) and utf8char(tonumber(name:sub(3), 16))
    elseif name:sub(1, 1) == "#" then
      c = tonumber(name:sub(2), 10) and utf8char(tonumber(name:sub(2), 10))
    else
      c = entities[name]
    end
    if not c then bad = bad or name end
    return c or ""
  end)
  if bad then return nil, "unknown entity &" .. bad .. "; " .. where end
  return out
end

local function lineAt(text, pos)
  local _, n = text:sub(1, pos):gsub("\n", "")
  return "at line " .. (n + 1)
end

local function parseAttributes(text, s, tagpos)
  local attr = {}
  local pos = 1
  while true do
    local ws, name, q, value, after = s:match("^(%s*)([%a_:][%w_:%.%-]*)%s*=%s*([\"'])(.-)%3()", pos)
    if not name then break end
    if ws == "" and pos > 1 then return nil, "attributes need space between them " .. lineAt(text, tagpos) end
    if attr[name] ~= nil then return nil, "attribute " .. name .. " given twice " .. lineAt(text, tagpos) end
    if value:find("<", 1, true) then return nil, "'<' in the value of " .. name .. " " .. lineAt(text, tagpos) end
    local decoded, err = decode(value, lineAt(text, tagpos))
    if not decoded then return nil, err end
    attr[name] = decoded
    pos = after
  end
  if s:find("%S", pos) then return nil, "bad attribute text " .. lineAt(text, tagpos) end
  return attr
end

local function addText(element, piece)
  element.pieces = element.pieces or {}
  element.pieces[#element.pieces + 1] = piece
end

local function finish(element)
  if element.pieces then
    local text = table.concat(element.pieces)
    if text:find("%S") then element.text = text end
    element.pieces = nil
  end
end

function M.parse(text)
  if type(text) ~= "string" then return nil, "parse wants a string" end
  local pos = 1
  local len = #text
  if text:sub(1, 3) == "\239\187\191" then pos = 4 end
  local stack = {}
  local root
  while pos <= len do
    local lt = text:find("<", pos, true)
    local top = stack[#stack]
    local chunk = text:sub(pos, (lt or len + 1) - 1)
    if chunk ~= "" then
      if top then
        local decoded, err = decode(chunk, lineAt(text, pos))
        if not decoded then return nil, err end
        addText(top, decoded)
      elseif chunk:find("%S") then
        return nil, "text outside the root element " .. lineAt(text, pos)
      end
    end
    if not lt then break end
    if text:sub(lt, lt + 3) == "<!--" then
      local e = text:find("-->", lt + 4, true)
      if not e then return nil, "unterminated comment " .. lineAt(text, lt) end
      pos = e + 3
    elseif text:sub(lt, lt + 8) == "<![CDATA[" then
      local e = text:find("]]>", lt + 9, true)
      if not e then return nil, "unterminated CDATA section " .. lineAt(text, lt) end
      if not top then return nil, "CDATA outside the root element " .. lineAt(text, lt) end
      addText(top, text:sub(lt + 9, e - 1))
      pos = e + 3
    elseif text:sub(lt, lt + 1) == "<?" then
      local e = text:find("?>", lt + 2, true)
      if not e then return nil, "unterminated processing instruction " .. lineAt(text, lt) end
      pos = e + 2
    elseif text:sub(lt, lt + 1) == "<!" then
      return nil, "document type declarations are not read " .. lineAt(text, lt)
    elseif text:sub(lt, lt + 1) == "</" then
      local name, e = text:match("^</([%a_:][%w_:%.%-]*)%s*>()", lt)
      if not name then return nil, "bad end tag " .. lineAt(text, lt) end
      if not top or top.tag ~= name then
        return nil, "end tag " .. name .. " does not match " .. (top and top.tag or "nothing") .. " " .. lineAt(text, lt)
      end
      finish(top)
      stack[#stack] = nil
      pos = e
    else
      local name, rest, slash, e = text:match("^<([%a_:][%w_:%.%-]*)([^<>]-)(/?)>()", lt)
      if not name then return nil, "bad start tag " .. lineAt(text, lt) end
      local attr, err = parseAttributes(text, rest, lt)
      if not attr then return nil, err end
      local element = { tag = name, attr = attr, children = {} }
      if top then
        top.children[#top.children + 1] = element
      elseif root then
        return nil, "a second root element " .. lineAt(text, lt)
      else
        root = element
      end
      if slash == "" then stack[#stack + 1] = element end
      pos = e
    end
  end
  if #stack > 0 then return nil, "element " .. stack[#stack].tag .. " is not closed" end
  if not root then return nil, "no root element" end
  if root.tag ~= "ruvexshader" then return nil, "the root element is " .. root.tag .. ", not ruvexshader" end
  return root
end

return M
