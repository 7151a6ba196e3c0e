-- GP_generator: the geometry program that emulates quads, line width and
-- the line and point polygon modes comes with the state-shader cache, its
-- only caller. Until then generate refuses.
--
--   generate(params) -> raises an error

local M = {}

function M.generate(params)
  error("GP_generator: generate is not available in this build", 2)
end

return M
