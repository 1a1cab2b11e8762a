// player.js: the page around the demo. The music is the clock: each animation
// frame draws the picture at the time the listener hears, so sound and picture
// cannot drift apart. Where the browser plays no sound, the page's own clock runs.
//
//   index.html               the demo, started with a click (browsers need one for sound)
//   index.html?t=MS          the same from MS on
//   index.html?t=MS&still    the single frame at MS, 640×480 at the top left, on black
//   ...&renderer=cpu|webgl   drawn by our CPU renderer or with WebGL, whatever the
//                            browser's WebGL is (choose.js chooses otherwise)
//   ...&plain                the program without WebAssembly SIMD, as browsers
//                            without it get (the same pictures; for tests)
'use strict';

const params = new URLSearchParams(location.search);
const STILL = params.has('still');
const START_MS = Math.max(0, parseInt(params.get('t') || '0', 10) || 0);
const CHOICE = chooseRenderer(params.get('renderer'), probeWebGL());
const CPU = CHOICE.renderer === 'cpu';
// The most pixels the CPU renderer draws a frame: a larger canvas gets a drawing
// buffer of this many, of its shape, which the browser scales up to fill it.
const CPU_MAX_PIXELS = 1280 * 960;

const canvas = document.getElementById('picture');
const stage = document.getElementById('stage');
const startScreen = document.getElementById('start');
const playButton = document.getElementById('play');
const message = document.getElementById('message');
const overlay = document.getElementById('overlay');
const fullscreenButton = document.getElementById('fullscreen');
document.getElementById('renderer').textContent =
  (CPU ? 'Drawn by our own renderer on the CPU: ' : 'Drawn with WebGL: ') + CHOICE.reason + '.';
if (STILL) {
  document.body.classList.add('still');
  startScreen.classList.add('hidden');
}

// What tests and the curious can ask of a running page.
window.quenvale = { ready: false, error: null, clock: () => 0, audioTime: () => null, sound: false,
                    frames: 0, frameTimes: [], drawMs: 0, renderer: CHOICE.renderer };

function fail(text) {
  window.quenvale.error = text;
  message.textContent = text;
  playButton.disabled = true;
  startScreen.classList.remove('hidden');
  console.error('quenvale: ' + text);
}

// The emscripten module reads this object when it loads.
var Module = {
  canvas: canvas,
  print: (text) => console.log(text),
  printErr: (text) => console.warn(text),
  onRuntimeInitialized: () => (STILL ? showStill() : prepare()),
  onAbort: (what) => fail('the demo stopped: ' + what + (new Error().stack || '')),
};

// ---- loading the program: with WebAssembly SIMD where the browser has it

// A module whose one function uses a SIMD instruction (i8x16.splat): valid only
// where the browser has WebAssembly SIMD.
const SIMD_PROBE = new Uint8Array([0, 97, 115, 109, 1, 0, 0, 0, 1, 5, 1, 96, 0, 1, 123, 3, 2, 1, 0,
                                   10, 8, 1, 6, 0, 65, 0, 253, 15, 11]);
{
  const simd = !params.has('plain') && typeof WebAssembly === 'object' && WebAssembly.validate(SIMD_PROBE);
  const script = document.createElement('script');
  script.src = simd ? 'quenvale.js' : 'quenvale-plain.js';
  document.body.appendChild(script);
}

// ---- the CPU renderer's picture on the canvas

const cpuCanvas = {
  context: null,   // the canvas's 2D context
  image: null,     // an ImageData over the picture in the module's memory
  at: 0,           // where the picture is there

  // Puts the picture of the last frame drawn on the canvas: one putImageData.
  show() {
    if (!this.context) this.context = canvas.getContext('2d', { alpha: false });
    const at = Module._quenvale_picture();
    const bytes = Module.HEAPU8;
    // The memory may have grown (a new buffer) or the picture moved or resized.
    if (!this.image || this.at !== at || this.image.data.buffer !== bytes.buffer ||
        this.image.width !== canvas.width || this.image.height !== canvas.height) {
      this.image = new ImageData(new Uint8ClampedArray(bytes.buffer, at, canvas.width * canvas.height * 4),
                                 canvas.width, canvas.height);
      this.at = at;
    }
    this.context.putImageData(this.image, 0, 0);
  },
};

// Starts the demo for a width × height picture; false (after saying why) when it cannot.
function startDemo(width, height, keepBuffer) {
  window.quenvale.simd = CPU && Module._quenvale_plain(0) === 1;
  if (Module._quenvale_start(width, height, keepBuffer, CPU ? 1 : 0) === 0) return true;
  fail('this browser gives no WebGL');
  return false;
}

// The frame just drawn reaches the canvas: WebGL's is there already.
function present() {
  if (CPU) cpuCanvas.show();
}

// ---- a single frame, for tests and links to a moment

function showStill() {
  if (!startDemo(640, 480, 1)) return;
  window.quenvale.seed = Module._quenvale_seed() >>> 0;   // what the scene builds left
  Module._quenvale_still(Math.min(START_MS, Module._quenvale_last_ms()));
  present();
  // Ready once the picture has reached the screen.
  requestAnimationFrame(() => requestAnimationFrame(() => { window.quenvale.ready = true; }));
}

// ---- the clock

const clock = {
  context: null,    // the AudioContext, made at load
  audio: null,      // the same once it plays sound; null on the page's own clock
  buffer: null,     // the decoded music
  source: null,     // what plays it now
  origin: 0,        // audio: the context time of ms 0; own clock: performance.now() at ms 0
  held: 0,          // the time while paused
  paused: false,

  // The time the listener hears now, in ms.
  now() {
    if (this.paused) return this.held;
    if (!this.audio) return performance.now() - this.origin;
    return (this.heardContextTime() - this.origin) * 1000;
  },

  // The context time of the sound leaving the speakers now: later than the last
  // stamp by the time since, so the clock moves smoothly between audio blocks.
  heardContextTime() {
    const stamp = this.audio.getOutputTimestamp ? this.audio.getOutputTimestamp() : null;
    if (stamp && stamp.performanceTime > 0)
      return stamp.contextTime + (performance.now() - stamp.performanceTime) / 1000;
    return this.audio.currentTime;
  },

  // Plays from ms (or holds there when paused).
  play(ms) {
    this.stopSound();
    this.held = ms;
    if (this.paused) return;
    if (!this.audio) {
      this.origin = performance.now() - ms;
      return;
    }
    this.source = this.audio.createBufferSource();
    this.source.buffer = this.buffer;
    this.source.connect(this.audio.destination);
    const when = this.audio.currentTime;
    this.source.start(when, ms / 1000);
    this.origin = when - ms / 1000;
  },

  stopSound() {
    if (this.source) {
      this.source.stop();
      this.source.disconnect();
      this.source = null;
    }
  },

  setPaused(paused) {
    if (paused === this.paused) return;
    if (paused) {
      this.held = Math.max(0, Math.round(this.now()));
      this.paused = true;
      this.stopSound();
    } else {
      this.paused = false;
      this.play(this.held);
    }
  },
};

window.quenvale.clock = () => clock.now();
window.quenvale.paused = () => clock.paused;
window.quenvale.audioTime = () => (clock.audio ? clock.audio.currentTime : null);

// ---- playing

let music = null;          // the decoded music, false when there is none
let runtimeReady = false;
let running = false;
let drawn = false;         // the held frame is on screen
let prepared = false;      // every seek snapshot is worked out
let stateMoved = false;    // working them out left the carried state elsewhere
let seekTo = -1;           // a jump waiting for the next frame
let lastDrawn = 0;         // the time of the last frame drawn
let lastMs = 299999;
let frameMs = 0;
let ended = false;         // a run has ended: Play starts again from 0

function prepare() {
  runtimeReady = true;
  lastMs = Module._quenvale_last_ms();
  sizeCanvas();
  if (!startDemo(canvas.width, canvas.height, 0)) return;
  enablePlay();
}

function enablePlay() {
  if (!runtimeReady || music === null) return;
  playButton.textContent = 'Play';
  playButton.disabled = false;
}

if (!STILL) {
  // The music is fetched and decoded while the start screen shows: a context
  // made before the click starts suspended, and the click lets it play.
  try {
    clock.context = new AudioContext();
  } catch (e) {
    console.warn('quenvale: no Web Audio here (' + e.message + '): the page keeps its own time');
  }
  fetch('music.ogg')
    .then((r) => (r.ok ? r.arrayBuffer() : Promise.reject(new Error(r.status + ' ' + r.statusText))))
    .then((bytes) => (clock.context ? clock.context.decodeAudioData(bytes) : Promise.reject(new Error('no Web Audio'))))
    .then((buffer) => { music = buffer; })
    .catch((e) => { console.warn('quenvale: no music (' + e.message + '): the page keeps its own time'); music = false; })
    .finally(enablePlay);
  playButton.addEventListener('click', () => start(running || ended ? 0 : Math.min(START_MS, lastMs)));
  fullscreenButton.addEventListener('click', toggleFullscreen);
  window.addEventListener('resize', () => { if (runtimeReady) { sizeCanvas(); drawn = false; } });
  window.addEventListener('keydown', onKey);
}

// The drawing buffer follows the canvas's size on screen, in device pixels (for
// the CPU renderer, at most CPU_MAX_PIXELS of them).
function sizeCanvas() {
  let ratio = window.devicePixelRatio || 1;
  const pixels = stage.clientWidth * stage.clientHeight * ratio * ratio;
  if (CPU && pixels > CPU_MAX_PIXELS) ratio *= Math.sqrt(CPU_MAX_PIXELS / pixels);
  const width = Math.max(160, Math.round(stage.clientWidth * ratio));
  const height = Math.max(120, Math.round(stage.clientHeight * ratio));
  if (canvas.width === width && canvas.height === height) return;
  canvas.width = width;
  canvas.height = height;
  if (runtimeReady) Module._quenvale_resize(width, height);
}

async function start(ms) {
  playButton.disabled = true;
  if (music && !clock.audio) {
    // Resumed inside the click, as browsers ask; a browser that keeps it silent
    // leaves the page on its own clock.
    const context = clock.context;
    await Promise.race([context.resume(), new Promise((done) => setTimeout(done, 2000))]).catch(() => {});
    if (context.state === 'running') {
      clock.audio = context;
      clock.buffer = music;
    } else {
      console.warn('quenvale: the browser keeps the music silent: the page keeps its own time');
    }
  }
  window.quenvale.sound = clock.audio !== null;
  if (ms === 0) Module._quenvale_rewind();
  else seekTo = ms;
  lastDrawn = ms;
  startScreen.classList.add('hidden');
  fullscreenButton.classList.remove('hidden');
  document.body.classList.add('playing');
  clock.paused = false;
  clock.play(ms);
  drawn = false;
  if (!running) {
    running = true;
    requestAnimationFrame(tick);
  }
}

function stop(text) {
  running = false;
  ended = true;
  clock.stopSound();
  clock.paused = false;
  document.body.classList.remove('playing');
  fullscreenButton.classList.add('hidden');
  message.textContent = text;
  playButton.textContent = 'Play again';
  playButton.disabled = false;
  startScreen.classList.remove('hidden');
}

function tick() {
  if (!running) return;
  requestAnimationFrame(tick);
  if (seekTo >= 0) {
    Module._quenvale_seek(seekTo);
    lastDrawn = seekTo;
    seekTo = -1;
    stateMoved = false;
    drawn = false;
  }
  if (clock.paused && drawn) {
    // Nothing moves: the time goes to working out seek snapshots ahead of need.
    if (!prepared) {
      if (Module._quenvale_prepare()) stateMoved = true;
      else prepared = true;
    }
    return;
  }
  const ms = Math.max(0, Math.floor(clock.now()));
  if (ms > lastMs) {
    stop('The end. Thank you for watching.');
    return;
  }
  // A clock that jumped (the tab was hidden, the browser stalled) is a seek: the
  // state carried from frame to frame is brought to the new time first.
  if (stateMoved || ms < lastDrawn || ms - lastDrawn > 1000) Module._quenvale_seek(ms);
  stateMoved = false;
  lastDrawn = ms;
  const t0 = performance.now();
  Module._quenvale_frame(ms);
  present();
  frameMs = performance.now() - t0;
  drawn = true;
  const stats = window.quenvale;
  stats.frames++;
  stats.drawMs += frameMs;   // the demo's own code, the OpenGL calls it makes and (CPU) the drawing, summed
  stats.frameTimes.push(t0);
  if (stats.frameTimes.length > 600) stats.frameTimes.shift();
  if (!overlay.classList.contains('hidden')) showOverlay(ms);
}

// ---- studying it: the player's keys

function seek(ms) {
  ms = Math.max(0, Math.min(Math.round(ms), lastMs));
  clock.play(ms);
  seekTo = ms;
}

function onKey(event) {
  if (!running) return;
  const now = Math.floor(clock.now());
  switch (event.key) {
    case ' ': clock.setPaused(!clock.paused); drawn = false; break;
    case 'ArrowLeft': seek(now - Module._quenvale_seek_step()); break;
    case 'ArrowRight': seek(now + Module._quenvale_seek_step()); break;
    case 'ArrowDown': seek(now - Module._quenvale_seek_jump()); break;
    case 'ArrowUp': seek(now + Module._quenvale_seek_jump()); break;
    case 'PageUp': seek(Module._quenvale_scene_before(now)); break;
    case 'PageDown': seek(Module._quenvale_scene_after(now)); break;
    case 'Home': seek(0); break;
    case ',': clock.setPaused(true); seek(Module._quenvale_frame_before(now)); break;
    case '.': clock.setPaused(true); seek(Module._quenvale_frame_after(now)); break;
    case 'o': case 'O': overlay.classList.toggle('hidden'); drawn = false; break;
    case 's': case 'S': shot(now); break;
    case 'f': case 'F': toggleFullscreen(); break;
    case 'Escape': if (!document.fullscreenElement) stop('Stopped.'); break;
    default: return;
  }
  event.preventDefault();
}

// Saves the picture at ms as quenvale_MMMMMM.png: exactly the frame at that time,
// at the canvas's size, without the overlay (which is not on the canvas).
function shot(ms) {
  ms = Math.max(0, Math.min(ms, lastMs));
  Module._quenvale_still(ms);
  present();
  const name = 'quenvale_' + String(ms).padStart(6, '0') + '.png';
  canvas.toBlob((blob) => {
    const link = document.createElement('a');
    link.href = URL.createObjectURL(blob);
    link.download = name;
    link.click();
    setTimeout(() => URL.revokeObjectURL(link.href), 1000);
  }, 'image/png');
}

function toggleFullscreen() {
  if (document.fullscreenElement) document.exitFullscreen();
  else if (stage.requestFullscreen) stage.requestFullscreen().catch(() => {});
}

function showOverlay(ms) {
  const minutes = Math.floor(ms / 60000);
  const seconds = ((ms % 60000) / 1000).toFixed(3).padStart(6, '0');
  const times = window.quenvale.frameTimes;
  const fps = times.length > 1 ? (1000 * (times.length - 1)) / (times[times.length - 1] - times[0]) : 0;
  overlay.textContent = minutes + ':' + seconds + (clock.paused ? '  paused' : '') + '\n' +
    Module.UTF8ToString(Module._quenvale_scenes(ms)) +
    frameMs.toFixed(1) + ' ms  ' + fps.toFixed(0) + ' fps  ' + (CPU ? 'cpu' : 'webgl') +
    (window.quenvale.sound ? '' : '  (no sound)');
}
