// The page-facing functions of ZelAPI, built on its native sendQuery.
function sendQuery(request, persistent, args) {
  if (!Array.isArray(args)) args = [args];
  return new Promise(function (resolve, reject) {
    globalThis.ZelAPI.sendQuery({
      request: request,
      persistent: persistent,
      args: args,
      onSuccess: function (value) { resolve(value); },
      onFailure: function (value) { reject(value); }
    });
  });
}
(function (api) {
  api.outlet = function () { return sendQuery("outlet", false, Array.prototype.slice.call(arguments)); };
  api.outletBang = function () { return sendQuery("outlet", false, [api.MESSAGE_TYPES.BANG]); };
  api.post = function () { return sendQuery("post", false, Array.prototype.slice.call(arguments)); };
  api.error = function () { return sendQuery("error", false, Array.prototype.slice.call(arguments)); };
  api.warn = function () { return sendQuery("warn", false, Array.prototype.slice.call(arguments)); };
  api.getDict = function (id) { return sendQuery("getDict", false, id); };
  api.setDict = function (id, content) { return sendQuery("setDict", false, [id, content]); };
  api.updateDict = function (id, path, value) { return Promise.reject("updateDict not supported yet!"); };
})(globalThis.ZelAPI);
