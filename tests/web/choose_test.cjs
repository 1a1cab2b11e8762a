// choose_test.cjs: which renderer the page chooses (web/choose.js), from what the
// browser says of its WebGL and what the address asks for. Run by ctest through
// node's test runner.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const { chooseRenderer } = require('../../web/choose.js');

// Renderer strings as browsers report them through WEBGL_debug_renderer_info.
const CASES = [
  // software rasterisers: our CPU renderer draws
  ['ANGLE (Google, Vulkan 1.3.0 (SwiftShader Device (Subzero) (0x0000C0DE)), SwiftShader driver)', 'cpu'],
  ['Google SwiftShader', 'cpu'],
  ['llvmpipe (LLVM 15.0.6, 256 bits)', 'cpu'],
  ['ANGLE (Mesa, llvmpipe (LLVM 15.0.6, 256 bits), OpenGL 4.5)', 'cpu'],
  ['Gallium 0.4 on softpipe', 'cpu'],
  // GPUs, and browsers that hide the name: WebGL draws
  ['ANGLE (NVIDIA, NVIDIA GeForce RTX 3060 (0x00002504) Direct3D11 vs_5_0 ps_5_0, D3D11)', 'webgl'],
  ['ANGLE (Intel, Mesa Intel(R) UHD Graphics 620 (KBL GT2), OpenGL 4.6)', 'webgl'],
  ['AMD Radeon Pro 5500M OpenGL Engine', 'webgl'],
  ['Apple GPU', 'webgl'],
  ['Mozilla', 'webgl'],
  [null, 'webgl'],
];

test('the renderer string decides where the address does not', () => {
  for (const [name, expected] of CASES) {
    const choice = chooseRenderer(null, { renderer: name });
    assert.strictEqual(choice.renderer, expected, String(name));
    assert.ok(choice.reason.length > 0);
  }
});

test('without WebGL the CPU renderer draws, whatever was asked', () => {
  for (const request of [null, 'webgl', 'cpu', 'vulkan'])
    assert.strictEqual(chooseRenderer(request, null).renderer, 'cpu', String(request));
});

test('?renderer= overrides the renderer string; an unknown value does not', () => {
  const gpu = { renderer: 'ANGLE (NVIDIA, NVIDIA GeForce RTX 3060, D3D11)' };
  const software = { renderer: 'Google SwiftShader' };
  assert.strictEqual(chooseRenderer('cpu', gpu).renderer, 'cpu');
  assert.strictEqual(chooseRenderer('webgl', software).renderer, 'webgl');
  assert.strictEqual(chooseRenderer('vulkan', gpu).renderer, 'webgl');
  assert.strictEqual(chooseRenderer('vulkan', software).renderer, 'cpu');
  assert.match(chooseRenderer(null, software).reason, /SwiftShader/);
});
