// Each program waits in the page as text, never run until it is picked:
// its JavaScript in one element, its WebAssembly (base64) in another, both
// of a type no browser executes and with no id, so that an address naming
// a program can never point at them. Picking a program runs its code once,
// and builds its module at once, synchronously, from the bytes in the page:
// nothing is fetched, and no step waits behind the main thread. The module
// is kept, and each run gets an instance of its own.
const factories = {};
const modules = {};

function text(part, name) {
  const element = document.querySelector(`script[data-program-${part}="${name}"]`);
  if (!element) throw new Error(`the page carries no ${part} of ${name}`);
  // Both decoders skip the line breaks round the base64, and code is
  // none the worse for them: no copy without them is made.
  return element.textContent;
}

function decode(base64) {
  if (Uint8Array.fromBase64) return Uint8Array.fromBase64(base64);
  const binary = atob(base64);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
  return bytes;
}

// The code defines the program's factory as a global of its name.
function factoryOf(name) {
  if (!factories[name]) {
    const script = document.createElement('script');
    script.textContent = text('code', name);
    document.head.appendChild(script);
    script.remove();
    factories[name] = window[name.replace(/-/g, '_')];
  }
  return factories[name];
}

// A new run of the program, with the module options given; resolves to
// the module once its runtime is ready.
export function loadProgram(name, options) {
  modules[name] ||= new WebAssembly.Module(decode(text('wasm', name)));
  const module = modules[name];
  return factoryOf(name)({
    ...options,
    instantiateWasm(imports, receiveInstance) {
      const instance = new WebAssembly.Instance(module, imports);
      receiveInstance(instance, module);
      return instance.exports;
    },
  });
}
