-- GP_generator: the geometry program that emulates what the core profile
-- lost: quads (arriving as lines with adjacency) and quad strips (line
-- strips with adjacency) drawn as triangle strips, the line and point
-- polygon modes, and wide lines as screen-space quads of the line width
-- (4 vertices per line, 12 per triangle).
--
--   generate(params) -> GLSL 330 text, or nil when none is needed
--
-- params.varyings (from vek_generator's add_geometry_varyings) lists what
-- passes through; they travel in the interface block "VG".
local M = {}

local kTriangles = { triangles = true, triangle_strip = true, triangle_fan = true, polygon = true }
local kLines = { lines = true, line_strip = true, line_loop = true }

local function block(params)
  local lines = { "VG {" }
  for _, v in ipairs(params.varyings or {}) do lines[#lines + 1] = "  " .. v.qualifier .. v.type .. " " .. v.name .. ";" end
  lines[#lines + 1] = "}"
  return table.concat(lines, "\n")
end

local function copy(params, from)
  local out = {}
  for _, v in ipairs(params.varyings or {}) do
    out[#out + 1] = string.format("  vg.%s = vg_in[%s].%s;", v.name, from, v.name)
  end
  return table.concat(out, "\n")
end

local function emitter(params)
  return "void emit(int i) {\n  gl_Position = gl_in[i].gl_Position;\n" .. copy(params, "i") .. "\n  EmitVertex();\n}"
end

-- The screen-space quad of the edge from a to b.
local function wideEdge(params)
  local width = params.linewidth_va and "vg_in[a].linewidth" or "line_width"
  return [[
void edge(int a, int b) {
  vec4 p0 = gl_in[a].gl_Position, p1 = gl_in[b].gl_Position;
  vec2 half_viewport = max(viewport, vec2(1.0)) * 0.5;
  vec2 s0 = p0.xy / p0.w * half_viewport, s1 = p1.xy / p1.w * half_viewport;
  vec2 d = s1 - s0;
  d = length(d) > 0.0 ? normalize(d) : vec2(1.0, 0.0);
  vec2 o = vec2(-d.y, d.x) * (max(]] .. width .. [[, 1.0) * 0.5) / half_viewport;
  int ends[4] = int[4](a, a, b, b);
  float sides[4] = float[4](1.0, -1.0, 1.0, -1.0);
  for (int k = 0; k < 4; ++k) {
    int i = ends[k];
    vec4 p = gl_in[i].gl_Position;
    gl_Position = vec4(p.xy + o * sides[k] * p.w, p.zw);
]] .. copy(params, "i") .. [[

    EmitVertex();
  }
  EndPrimitive();
}]]
end

function M.generate(params)
  local prim, mode = params.primitive, params.poly_mode or "fill"
  local input, output, count, body
  local extra = ""
  if mode == "linewidth" and (kLines[prim] or kTriangles[prim]) then
    extra = "uniform vec2 viewport;\nuniform float line_width;\n" .. wideEdge(params)
    if kLines[prim] then
      input, output, count, body = "lines", "triangle_strip", 4, "  edge(0, 1);"
    else
      input, output, count, body = "triangles", "triangle_strip", 12, "  edge(0, 1);\n  edge(1, 2);\n  edge(2, 0);"
    end
  elseif prim == "quads" or prim == "quad_strip" then
    input = prim == "quads" and "lines_adjacency" or "lines_adjacency"
    -- A quad strip arrives as overlapping windows of four: every other one
    -- is a quad.
    local skip = prim == "quad_strip" and "  if ((gl_PrimitiveIDIn & 1) == 1) return;\n" or ""
    local order = prim == "quads" and { 0, 1, 3, 2 } or { 0, 1, 2, 3 }
    if mode == "line" then
      local ring = prim == "quads" and { 0, 1, 2, 3, 0 } or { 0, 1, 3, 2, 0 }
      output, count = "line_strip", 5
      body = skip .. "  emit(" .. table.concat(ring, ");\n  emit(") .. ");\n  EndPrimitive();"
    elseif mode == "point" then
      output, count = "points", 4
      body = skip .. "  emit(0);\n  emit(1);\n  emit(2);\n  emit(3);\n  EndPrimitive();"
    else
      output, count = "triangle_strip", 4
      body = skip .. "  emit(" .. table.concat(order, ");\n  emit(") .. ");\n  EndPrimitive();"
    end
  elseif mode == "line" and kTriangles[prim] then
    input, output, count = "triangles", "line_strip", 4
    body = "  emit(0);\n  emit(1);\n  emit(2);\n  emit(0);\n  EndPrimitive();"
  elseif mode == "point" and kTriangles[prim] then
    input, output, count = "triangles", "points", 3
    body = "  emit(0);\n  emit(1);\n  emit(2);\n  EndPrimitive();"
  else
    return nil
  end
  local text = {
    "#version 330 core",
    "layout(" .. input .. ") in;",
    "layout(" .. output .. ", max_vertices = " .. count .. ") out;",
    "in " .. block(params) .. " vg_in[];",
    "out " .. block(params) .. " vg;",
    extra,
    emitter(params),
    "void main() {",
    body,
    "}",
  }
  return table.concat(text, "\n")
end

return M
