// Emitted inside the module (--pre-js). The single-file module would first
// fetch its own data: URL, which the page's Content-Security-Policy refuses
// (and reports) before the module falls back to decoding it; so the module is
// handed its binary, decoded here, and instantiated the same way everywhere.
// wasmBinaryFile, tryParseAsDataURI, abort: emscripten 3.1.6's own names.
Module['instantiateWasm'] = function (imports, receive) {
  WebAssembly.instantiate(tryParseAsDataURI(wasmBinaryFile), imports).then(
    function (result) { receive(result['instance'], result['module']); },
    function (reason) { abort(reason); });
  return {};
};
