// choose.js: which renderer draws the page. WebGL where the browser's WebGL runs
// on a GPU; our CPU renderer (WebAssembly) where it runs on the CPU anyway, as a
// software rasteriser (SwiftShader in Chromium, llvmpipe or softpipe in Mesa),
// or where there is no WebGL. ?renderer=cpu or ?renderer=webgl decides instead.
// Pure, so node can test it; the page reads the browser with probeWebGL().
'use strict';

// The WebGL renderer strings of software rasterisers, as browsers report them
// (Chromium: "ANGLE (Google, Vulkan 1.3.0 (SwiftShader Device (Subzero) ...),
// SwiftShader driver)"; Firefox on Mesa: "llvmpipe (LLVM 15.0.6, 256 bits)").
const SOFTWARE_RENDERERS = /swiftshader|llvmpipe|softpipe/i;

// request: the page's ?renderer= value, or null; webgl: null where the browser
// gives no WebGL, else { renderer: the unmasked renderer string, or null where
// the browser hides it }. Returns { renderer: 'cpu' | 'webgl', reason: text
// for the start screen }.
function chooseRenderer(request, webgl) {
  if (request === 'cpu') return { renderer: 'cpu', reason: 'asked for (?renderer=cpu)' };
  if (request === 'webgl') {
    if (webgl) return { renderer: 'webgl', reason: 'asked for (?renderer=webgl)' };
    return { renderer: 'cpu', reason: 'WebGL was asked for, but this browser gives none' };
  }
  if (!webgl) return { renderer: 'cpu', reason: 'this browser gives no WebGL' };
  const name = webgl.renderer || '';
  const software = name.match(SOFTWARE_RENDERERS);
  if (software) return { renderer: 'cpu', reason: "this browser's WebGL runs on the CPU (" + software[0] + ')' };
  return { renderer: 'webgl', reason: name ? 'on ' + name : 'on the GPU' };
}

// What chooseRenderer needs to know of this browser's WebGL, from a context made
// on a canvas of its own and let go at once.
function probeWebGL() {
  let gl = null;
  try {
    gl = document.createElement('canvas').getContext('webgl');
  } catch (e) {
    gl = null;
  }
  if (!gl) return null;
  const info = gl.getExtension('WEBGL_debug_renderer_info');
  const renderer = info ? gl.getParameter(info.UNMASKED_RENDERER_WEBGL) : gl.getParameter(gl.RENDERER);
  const lose = gl.getExtension('WEBGL_lose_context');
  if (lose) lose.loseContext();
  return { renderer: typeof renderer === 'string' ? renderer : null };
}

if (typeof module !== 'undefined') module.exports = { chooseRenderer, probeWebGL };
