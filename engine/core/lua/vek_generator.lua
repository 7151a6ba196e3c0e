-- vek_generator: the shaders that stand in for the fixed-function pipeline.
--
--   generate(params) -> key, description text
--   key(params) -> key (and the derived parameters set in params)
--   add_geometry_varyings(params) -> the list of values a geometry program
--     passes through, also kept as params.varyings
--
-- params is the table the state-shader cache builds from a GL state. Its
-- "textures" table may have gaps for empty units: it is walked by index up
-- to params.texture_count, never with #. Texts are kept per key for the
-- life of the state.
local U = require("DSL.utilities")
local lust2 = require("lust2")
local RXS_parser = require("RXS_parser")
local RXS_serializer = require("RXS_serializer")
local GP = require("GP_generator")

local texts = {}

local function textureEntries(params)
  local list = {}
  local t = params.textures
  if type(t) ~= "table" then return list end
  for i = 1, params.texture_count or 0 do
    local e = t[i]
    if type(e) == "table" and e.type then list[#list + 1] = { unit = i - 1, index = i, type = e.type } end
  end
  return list
end

function key(params)
  local parts = {}
  local function add(p) parts[#parts + 1] = p end
  if params.lighting then
    add("lighting")
    if params.back_material then add("back_material") end
    add("[" .. U.join(params.lights or {}, "-") .. "]")
    params.modelview, params.normal = true, true
  end
  if params.fog then
    add(params.fog)
    params.modelview = true
  end
  for _, e in ipairs(textureEntries(params)) do
    add("texture" .. e.type .. ":" .. e.index)
    if e.type == "Cube" then params.cubemap = true end
  end
  if params.cubemap then params.modelview, params.normal = true, true end
  local mode = params.poly_mode or "fill"
  add(mode)
  if mode == "linewidth" and params.linewidth_optimize then add("optimize") end
  add(params.shade_model or "smooth")
  add(params.primitive or "points")
  if params.primitive == "points" and params.point_mode then
    local pm = params.point_mode
    if pm == "circle_depth" or pm == "square_depth" then params.point_size = true end
    if pm == "circle_depth" then pm = "circle" end
    params.point_mode = pm
    add(pm)
    -- The point size changes the text, so it names a key of its own.
    if params.point_size then add("point_size") end
  end
  if params.instancing then add("instancing") end
  if params.color_vao then add("color_vao") end
  if params.linewidth_va then add("lwva") end
  if params.tex_map then
    add("tex_map_" .. params.tex_map)
    if params.tex_map == "eye" or params.tex_map == "sphere" then params.modelview = true end
    if params.tex_map == "eye" then params.inverseview = true end
    if params.tex_map == "sphere" then params.normal = true end
  end
  if params.poly_cull then
    add("poly_cull_" .. params.poly_cull)
    params.cubemap, params.modelview, params.normal = true, true, true
  end
  return U.join(parts, "-")
end

function add_geometry_varyings(params)
  local shading = params.shade_model == "flat" and "flat " or ""
  local list = { { qualifier = shading, type = "vec4", name = "color" } }
  for _, e in ipairs(textureEntries(params)) do
    list[#list + 1] = { qualifier = "", type = "vec2", name = "texcoord" .. e.unit }
  end
  if params.cubemap then
    list[#list + 1] = { qualifier = "", type = "vec3", name = "eye" }
    list[#list + 1] = { qualifier = "", type = "vec3", name = "normal" }
  end
  if params.linewidth_va then list[#list + 1] = { qualifier = "flat ", type = "float", name = "linewidth" } end
  params.varyings = list
  return list
end

local kSamplers = {
  ["1D"] = { "sampler1D", "texture(tex%d, vg.texcoord%d.x)" },
  ["2D"] = { "sampler2D", "texture(tex%d, vg.texcoord%d)" },
  ["3D"] = { "sampler3D", "texture(tex%d, vec3(vg.texcoord%d, 0.0))" },
  ["2DRect"] = { "sampler2DRect", "texture(tex%d, vg.texcoord%d)" },
  ["Cube"] = { "samplerCube", "texture(tex%d, reflect(normalize(vg.eye), normalize(vg.normal)))" },
}

local function block(params)
  local lines = { "VG {" }
  for _, v in ipairs(params.varyings) do lines[#lines + 1] = "  " .. v.qualifier .. v.type .. " " .. v.name .. ";" end
  lines[#lines + 1] = "}"
  return table.concat(lines, "\n")
end

local kLightStruct = [[
struct Light {
  vec4 ambient; vec4 diffuse; vec4 specular; vec4 position; vec3 spot_direction;
  float spot_exponent; float spot_cutoff; float spot_cos_cutoff; float constant_attenuation;
  float linear_attenuation; float quadratic_attenuation; float hemisphere;
};
layout(std140) uniform LightingParameters { vec4 light_model_ambient; Light lights[8]; };
layout(std140) uniform FrontMaterialParameters {
  vec4 material_emission; vec4 material_ambient; vec4 material_diffuse; vec4 material_specular;
  float material_shininess;
};
float specular_power(float nh) { return nh > 0.0 ? pow(nh, material_shininess) : 0.0; }
vec3 point_term(Light l, vec3 P, vec3 N, vec3 V, vec3 diffuse, out vec3 L, out float att) {
  vec3 d = l.position.xyz - P;
  float dist = length(d);
  L = dist > 0.0 ? d / dist : vec3(0.0, 0.0, 1.0);
  att = 1.0 / (l.constant_attenuation + l.linear_attenuation * dist + l.quadratic_attenuation * dist * dist);
  vec3 H = normalize(L + V);
  return (material_ambient.rgb * l.ambient.rgb + diffuse * l.diffuse.rgb * max(dot(N, L), 0.0)
    + material_specular.rgb * l.specular.rgb * specular_power(max(dot(N, H), 0.0))) * att;
}
vec3 light_point(Light l, vec3 P, vec3 N, vec3 V, vec3 diffuse) {
  vec3 L; float att;
  return point_term(l, P, N, V, diffuse, L, att);
}
vec3 light_spot(Light l, vec3 P, vec3 N, vec3 V, vec3 diffuse) {
  vec3 L; float att;
  vec3 c = point_term(l, P, N, V, diffuse, L, att);
  float cosd = dot(-L, normalize(l.spot_direction));
  return cosd > l.spot_cos_cutoff ? c * pow(cosd, l.spot_exponent) : vec3(0.0);
}
vec3 light_directional(Light l, vec3 P, vec3 N, vec3 V, vec3 diffuse) {
  vec3 L = normalize(l.position.xyz);
  vec3 H = normalize(L + V);
  return material_ambient.rgb * l.ambient.rgb + diffuse * l.diffuse.rgb * max(dot(N, L), 0.0)
    + material_specular.rgb * l.specular.rgb * specular_power(max(dot(N, H), 0.0));
}
vec3 light_hemisphere(Light l, vec3 P, vec3 N, vec3 V, vec3 diffuse) {
  vec3 L = normalize(l.position.xyz);
  float w = 0.5 * dot(N, L) + 0.5;
  vec3 sky = normalize(L + V), ground = normalize(-L + V);
  float s = w * specular_power(max(dot(N, sky), 0.0)) + (1.0 - w) * specular_power(max(dot(N, ground), 0.0));
  return mix(material_ambient.rgb * l.ambient.rgb, diffuse * l.diffuse.rgb, w)
    + material_specular.rgb * l.specular.rgb * s;
}]]

local kFogBlock = "layout(std140) uniform FogParameters { vec4 fog_color; float fog_density; float fog_start; "
  .. "float fog_end; float fog_scale; };"

local function fogFactor(mode)
  if mode == "exp2" then return "exp(-(fog_density * d) * (fog_density * d))" end
  if mode == "exp" then return "exp(-fog_density * d)" end
  -- A scale of 0 is what the state uploads for no fog (end equal to start).
  return "fog_scale == 0.0 ? 1.0 : (fog_end - d) * fog_scale"
end

local function vertexProgram(params, textures)
  local L = { "#version 330 core", "in vec4 position;" }
  local function add(s) L[#L + 1] = s end
  add("uniform mat4 modelview_projection;")
  add("uniform mat4 modelview;")
  if params.instancing then add("in mat4 instance_transform;") end
  if params.normal then add("in vec3 normal;") end
  if params.color_vao then add("in vec4 color;") else add("uniform vec4 color;") end
  if #textures > 0 then add("in vec2 texcoord;") end
  for _, e in ipairs(textures) do add("uniform mat4 texture_matrix" .. e.unit .. ";") end
  if params.tex_map and #textures > 0 then add("uniform vec4 tex_plane_s;") add("uniform vec4 tex_plane_t;") end
  if params.inverseview then add("uniform mat4 inverse_view;") end
  if params.point_size then add("uniform float point_size;") end
  if params.lighting then add(kLightStruct) end
  if params.fog then add(kFogBlock) end
  add("out " .. block(params) .. " vg;")
  add("void main() {")
  if params.instancing then add("  vec4 p = instance_transform * position;") else add("  vec4 p = position;") end
  add("  gl_Position = modelview_projection * p;")
  add("  vec4 eye_position = modelview * p;")
  if params.normal then
    add("  mat3 nm = transpose(inverse(mat3(modelview)));")
    add("  nm = mat3(normalize(nm[0]), normalize(nm[1]), normalize(nm[2]));")
    add("  vec3 N = normalize(nm * normal);")
    if params.back_material then add("  N = -N;") end
  end
  if params.lighting then
    add("  vec3 P = eye_position.xyz;")
    add("  vec3 V = normalize(-P);")
    add("  vec3 diffuse = " .. (params.color_vao and "color.rgb" or "material_diffuse.rgb") .. ";")
    add("  vec3 c = material_emission.rgb + material_ambient.rgb * light_model_ambient.rgb;")
    for i, kind in ipairs(params.lights or {}) do
      add(string.format("  c += light_%s(lights[%d], P, N, V, diffuse);", kind, i - 1))
    end
    add("  vg.color = vec4(c, " .. (params.color_vao and "color.a" or "material_diffuse.a") .. ");")
  else
    add("  vg.color = color;")
  end
  if params.cubemap then
    add("  vg.eye = eye_position.xyz;")
    add("  vg.normal = N;")
  end
  if params.fog then
    add("  float d = length(eye_position.xyz);")
    add("  float f = clamp(" .. fogFactor(params.fog) .. ", 0.0, 1.0);")
    add("  vg.color.rgb = mix(fog_color.rgb, vg.color.rgb, f);")
  end
  for n, e in ipairs(textures) do
    local tc = "vec4(texcoord, 0.0, 1.0)"
    if n == 1 and params.tex_map == "object" then
      tc = "vec4(dot(p, tex_plane_s), dot(p, tex_plane_t), 0.0, 1.0)"
    elseif n == 1 and params.tex_map == "eye" then
      tc = "vec4(dot(eye_position, tex_plane_s * inverse_view), dot(eye_position, tex_plane_t * inverse_view), 0.0, 1.0)"
    elseif n == 1 and params.tex_map == "sphere" then
      add("  vec3 r = reflect(normalize(eye_position.xyz), N);")
      add("  float m = 2.0 * sqrt(r.x * r.x + r.y * r.y + (r.z + 1.0) * (r.z + 1.0));")
      tc = "vec4(r.x / m + 0.5, r.y / m + 0.5, 0.0, 1.0)"
    end
    add(string.format("  vg.texcoord%d = (texture_matrix%d * %s).xy;", e.unit, e.unit, tc))
  end
  if params.linewidth_va then add("  vg.linewidth = 1.0;") end
  if params.point_size then
    add("  gl_PointSize = point_size / (gl_Position.w == 0.0 ? 0.00001 : gl_Position.w);")
  end
  add("}")
  return table.concat(L, "\n")
end

local function fragmentProgram(params, textures)
  local L = { "#version 330 core" }
  local function add(s) L[#L + 1] = s end
  for _, e in ipairs(textures) do add(string.format("uniform %s tex%d;", kSamplers[e.type][1], e.unit)) end
  add("in " .. block(params) .. " vg;")
  add("out vec4 fragment_color;")
  add("void main() {")
  if params.poly_cull then
    local sign = params.poly_cull == 1 and "-" or ""
    add("  float facing = " .. sign .. "dot(normalize(vg.normal), normalize(vg.eye));")
    add("  if (!(facing > 0.0)) discard;")
  end
  if params.primitive == "points" and params.point_mode == "circle" then
    add("  if (length(gl_PointCoord - vec2(0.5)) >= 0.5) discard;")
  end
  add("  vec4 c = vg.color;")
  for _, e in ipairs(textures) do
    add("  c *= " .. string.format(kSamplers[e.type][2], e.unit, e.unit) .. ";")
  end
  add("  fragment_color = c;")
  add("}")
  return table.concat(L, "\n")
end

local kDescription = [==[
<ruvexshader name="$name">
<description>An auto-generated shader for simulating deprecated OpenGL features in OpenGL 3.2+</description>
<param name="position" type="vec4" state="POSITION"/>
@if instancing
<param name="instance_transform" type="mat4" state="INSTANCE_TRANSFORM"/>
@end
@if normal
<param name="normal" type="vec3" state="NORMAL"/>
@end
<param name="modelview_projection" type="mat4" state="MODELVIEW_PROJECTION_MATRIX"/>
<param name="modelview" type="mat4" state="MODELVIEW_MATRIX"/>
@if inverseview
<param name="inverse_view" type="mat4" state="VIEW_MATRIX" transform="INVERSE"/>
@end
@if has_textures
<param name="texcoord" type="vec2" state="TEXCOORD"/>
@end
@for t in textures
<param name="texture_matrix$t.unit" type="mat4" state="TEXTURE$(t.unit)_MATRIX"/>
<param name="tex$t.unit" type="int" default="$t.unit"/>
@end
@if tex_plane
<param name="tex_plane_s" type="vec4" state="TEX_PLANE_S"/>
<param name="tex_plane_t" type="vec4" state="TEX_PLANE_T"/>
@end
@if lighting
<param name="FrontMaterialParameters" type="block" state="$material_state"/>
<param name="LightingParameters" type="block" state="LIGHT"/>
@end
<param name="color" type="vec4" state="$color_state"/>
@if fog
<param name="FogParameters" type="block" state="FOG"/>
@end
@if wide
<param name="viewport" type="vec2" state="VIEWPORT"/>
<param name="line_width" type="float" state="LINE_WIDTH"/>
@end
@if point_size
<param name="point_size" type="float" state="POINT_SIZE"/>
@end
<language name="glsl" version="1.5">
<program name="vp" type="vertex"><![CDATA[$vp]]></program>
<program name="fp" type="fragment"><![CDATA[$fp]]></program>
</language>
</ruvexshader>]==]

local function describe(name, params)
  local textures = textureEntries(params)
  add_geometry_varyings(params)
  local model = {
    name = name,
    instancing = params.instancing,
    normal = params.normal,
    inverseview = params.inverseview,
    has_textures = #textures > 0,
    textures = textures,
    tex_plane = params.tex_map ~= nil and #textures > 0,
    lighting = params.lighting,
    material_state = params.back_material and "BACK_MATERIAL" or "FRONT_MATERIAL",
    color_state = params.color_vao and "COLOR" or "COLOR0",
    fog = params.fog,
    wide = params.poly_mode == "linewidth",
    point_size = params.point_size,
  }
  -- Program texts go in after the template: a "$" in GLSL is no hole.
  model.vp, model.fp = "@VP@", "@FP@"
  local text = lust2.apply(kDescription, model)
  local root, message = RXS_parser.parse(text)
  if not root then error("vek_generator: the description does not parse: " .. tostring(message), 0) end
  local language
  for _, child in ipairs(root.children) do
    if child.tag == "language" then language = child end
  end
  for _, program in ipairs(language.children) do
    if program.attr.name == "vp" then program.text = vertexProgram(params, textures) end
    if program.attr.name == "fp" then program.text = fragmentProgram(params, textures) end
  end
  local gp = GP.generate(params)
  if gp then
    language.children[#language.children + 1] = { tag = "program", attr = { name = "gp", type = "geometry" }, text = gp }
  end
  local out, err = RXS_serializer.generate(root)
  if not out then error("vek_generator: the description cannot be written: " .. tostring(err), 0) end
  return out
end

function generate(params)
  local k = key(params)
  local text = texts[k]
  if not text then
    text = describe(k, params)
    texts[k] = text
  end
  return k, text
end
