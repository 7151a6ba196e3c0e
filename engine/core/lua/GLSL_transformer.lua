-- GLSL_transformer: the legacy-shader transform of the shader subsystem is
-- not built yet; both functions answer their input unchanged and say so in
-- the log.
--
--   transform_vertex_program(source) -> source
--   transform_fragment_program(source) -> source

local M = {}

function M.transform_vertex_program(source)
  print("GLSL_transformer: transform_vertex_program passes its input through unchanged in this build")
  return source
end

function M.transform_fragment_program(source)
  print("GLSL_transformer: transform_fragment_program passes its input through unchanged in this build")
  return source
end

return M
