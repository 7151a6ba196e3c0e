-- GLSL_parser: the legacy-shader transform of the shader subsystem is not built
-- yet; parse answers its input unchanged and says so in the log.
--
--   parse(input) -> input

local M = {}

function M.parse(input)
  print("GLSL_parser: parse passes its input through unchanged in this build")
  return input
end

return M
