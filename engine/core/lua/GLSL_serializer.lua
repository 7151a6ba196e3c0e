-- GLSL_serializer: the legacy-shader transform of the shader subsystem is not built
-- yet; generate answers its input unchanged and says so in the log.
--
--   generate(input) -> input

local M = {}

function M.generate(input)
  print("GLSL_serializer: generate passes its input through unchanged in this build")
  return input
end

return M
