// Run as a command ("node fraction-division.js < in"), the module starts
// its program at once, with the process's own streams and no console; the
// program's status becomes the process's. Loaded by the page, it waits to
// be started there.
if (typeof require === 'function' && typeof module === 'object' && require.main === module) {
  module.exports()
    .then((program) => program.ccall('main', 'number', [], [], { async: true }))
    .then((status) => { process.exitCode = status; });
}
