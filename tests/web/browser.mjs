// browser.mjs: the web page's test bed. Serves a folder on 127.0.0.1 and drives
// headless Chromium (WebGL on the CPU through SwiftShader) against it.
//
//   node browser.mjs shot DIR PAGE OUT.png [--size WxH]
//       opens DIR/PAGE, waits until the page says it is ready (window.quenvale.ready,
//       or window.quenvaleReady for a plain test page), and saves the top-left
//       WxH (640x480) of the page as a PNG
//   node browser.mjs stills DIR OUTDIR MS... [--renderer R]
//       the same for index.html?t=MS&still at each MS, into OUTDIR/web_MS.png,
//       in one browser; prints {"seeds": [...], "renderers": [...]}, the random
//       generator's state each page's start-up left and the renderer that drew it
//   node browser.mjs play DIR [--seconds N] [--start MS] [--renderer R]
//       opens DIR/index.html (?t=MS), clicks Play, and after one second and again N (5)
//       seconds later reads the clock, the audio clock, the frames drawn and the
//       picture; prints what it read as one line of JSON
//   node browser.mjs keys DIR START KEY... [--renderer R]
//       opens DIR/index.html?t=START, clicks Play, then presses each KEY (a key
//       name as Playwright spells it: Space, PageDown, Period...) half a second
//       apart; prints one line of JSON: the clock and paused state after each
//
// --renderer R adds &renderer=R (cpu or webgl) to the page's address; without it
// the page chooses. --plain adds &plain: the CPU renderer without SIMD.
//
// Exit status 0 when the page did what was asked, 1 when it failed (the reason
// on stderr), 2 for a wrong command line.
import { chromium } from 'playwright-core';
import { createServer } from 'node:http';
import { createHash } from 'node:crypto';
import { readFile } from 'node:fs/promises';
import { extname, join, normalize, sep } from 'node:path';

const TYPES = {
  '.html': 'text/html', '.js': 'text/javascript', '.mjs': 'text/javascript', '.wasm': 'application/wasm',
  '.ogg': 'audio/ogg', '.png': 'image/png', '.json': 'application/json', '.data': 'application/octet-stream',
};

function usage(text) {
  console.error('browser.mjs: ' + text);
  process.exit(2);
}

function option(args, name, fallback) {
  const i = args.indexOf(name);
  if (i < 0) return fallback;
  if (i + 1 >= args.length) usage(name + ' needs a value');
  const value = args[i + 1];
  args.splice(i, 2);
  return value;
}

// Serves only what lies inside root.
function serve(root) {
  root = normalize(root + sep);
  const server = createServer(async (request, response) => {
    const path = normalize(join(root, decodeURIComponent(new URL(request.url, 'http://x').pathname)));
    if (!path.startsWith(root)) {
      response.writeHead(403).end();
      return;
    }
    try {
      const body = await readFile(path);
      response.writeHead(200, { 'Content-Type': TYPES[extname(path)] || 'application/octet-stream' });
      response.end(body);
    } catch {
      response.writeHead(404).end();
    }
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

async function launch() {
  return chromium.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args: ['--no-sandbox', '--use-gl=angle', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
           '--ignore-gpu-blocklist', '--disable-quic', '--no-first-run', '--disable-background-networking',
           '--disable-component-update', '--disable-sync', '--autoplay-policy=no-user-gesture-required'],
  });
}

async function open(browser, server, page, width, height) {
  const context = await browser.newContext({ viewport: { width, height }, deviceScaleFactor: 1 });
  const tab = await context.newPage();
  const log = [];
  tab.on('console', (m) => log.push(m.type() + ': ' + m.text()));
  tab.on('pageerror', (e) => log.push('error: ' + (e.stack || e.message)));
  await tab.goto(`http://127.0.0.1:${server.address().port}/${page}`);
  return { tab, log };
}

// Opens page in a tab of its own, waits for it to be ready and saves its top-left
// width × height.
async function shootPage(browser, server, page, out, width, height) {
  const { tab, log } = await open(browser, server, page, width, height);
  try {
    const state = await tab.waitForFunction(
      () => (window.quenvale && (window.quenvale.ready || window.quenvale.error)) ||
            window.quenvaleReady || window.quenvaleError,
      null, { timeout: 180000, polling: 100 }).then((h) => h.jsonValue()).catch((e) => 'timeout: ' + e.message);
    const error = await tab.evaluate(() => (window.quenvale && window.quenvale.error) || window.quenvaleError || null)
      .catch(() => null);
    if (error || (typeof state === 'string' && state.startsWith('timeout'))) {
      throw new Error((error || state) + '\n' + log.join('\n'));
    }
    await tab.screenshot({ path: out, clip: { x: 0, y: 0, width, height } });
    return await tab.evaluate(() => (window.quenvale ? { seed: window.quenvale.seed ?? null, renderer: window.quenvale.renderer }
                                                     : { seed: null, renderer: null }));
  } finally {
    await tab.context().close();
  }
}

async function shot(args) {
  const size = option(args, '--size', '640x480').split('x').map(Number);
  if (args.length !== 3 || !(size[0] > 0 && size[1] > 0)) usage('shot DIR PAGE OUT.png [--size WxH]');
  const [dir, page, out] = args;
  const server = await serve(dir);
  const browser = await launch();
  try {
    await shootPage(browser, server, page, out, size[0], size[1]);
  } finally {
    await browser.close();
    server.close();
  }
}

// The page's address's ending for --renderer, from args.
function rendererQuery(args) {
  const renderer = option(args, '--renderer', '');
  if (renderer && !/^(cpu|webgl)$/.test(renderer)) usage('--renderer cpu or --renderer webgl');
  const plain = args.indexOf('--plain');
  if (plain >= 0) args.splice(plain, 1);
  return (renderer ? '&renderer=' + renderer : '') + (plain >= 0 ? '&plain' : '');
}

async function stills(args) {
  const query = rendererQuery(args);
  if (args.length < 3 || !args.slice(2).every((t) => /^[0-9]+$/.test(t))) usage('stills DIR OUTDIR MS... [--renderer R]');
  const [dir, outdir, ...times] = args;
  const server = await serve(dir);
  const browser = await launch();
  try {
    const seeds = [], renderers = [];
    for (const ms of times) {
      const page = await shootPage(browser, server, `index.html?t=${ms}&still${query}`, join(outdir, `web_${ms}.png`), 640, 480);
      seeds.push(page.seed);
      renderers.push(page.renderer);
    }
    console.log(JSON.stringify({ seeds, renderers }));
  } finally {
    await browser.close();
    server.close();
  }
}

async function play(args) {
  const seconds = Number(option(args, '--seconds', '5'));
  const start = option(args, '--start', '0');
  const query = rendererQuery(args);
  if (args.length !== 1 || !(seconds > 0) || !/^[0-9]+$/.test(start)) usage('play DIR [--seconds N] [--start MS] [--renderer R]');
  const server = await serve(args[0]);
  const browser = await launch();
  try {
    const { tab, log } = await open(browser, server, `index.html?t=${start}${query}`, 640, 480);
    const button = tab.locator('#play');
    await button.waitFor({ state: 'visible', timeout: 180000 });
    await tab.waitForFunction(() => !document.getElementById('play').disabled, null, { timeout: 180000 });
    await button.click();
    await tab.waitForFunction(() => window.quenvale.frames > 0 || window.quenvale.error, null, { timeout: 60000 });
    const read = async () => ({
      ...(await tab.evaluate(() => ({
        clock: window.quenvale.clock(), audio: window.quenvale.audioTime(), frames: window.quenvale.frames,
        drawMs: window.quenvale.drawMs, renderer: window.quenvale.renderer, simd: window.quenvale.simd,
        sound: window.quenvale.sound, error: window.quenvale.error,
      }))),
      picture: createHash('sha1').update(await tab.screenshot()).digest('hex'),
    });
    await tab.waitForTimeout(1000);
    const first = await read();
    await tab.waitForTimeout(seconds * 1000);
    const second = await read();
    if (first.error || second.error) throw new Error((first.error || second.error) + '\n' + log.join('\n'));
    const frames = second.frames - first.frames;
    const fps = frames / ((second.clock - first.clock) / 1000);
    const drawMs = frames > 0 ? (second.drawMs - first.drawMs) / frames : 0;
    console.log(JSON.stringify({ first, second, fps, drawMs }));
  } finally {
    await browser.close();
    server.close();
  }
}

async function keys(args) {
  const query = rendererQuery(args);
  if (args.length < 3 || !/^[0-9]+$/.test(args[1])) usage('keys DIR START KEY... [--renderer R]');
  const [dir, start, ...names] = args;
  const server = await serve(dir);
  const browser = await launch();
  try {
    const { tab, log } = await open(browser, server, `index.html?t=${start}${query}`, 640, 480);
    await tab.waitForFunction(() => !document.getElementById('play').disabled, null, { timeout: 180000 });
    await tab.click('#play');
    await tab.waitForFunction(() => window.quenvale.frames > 0 || window.quenvale.error, null, { timeout: 60000 });
    const after = [];
    for (const name of names) {
      await tab.keyboard.press(name);
      await tab.waitForTimeout(500);
      after.push(await tab.evaluate(() => ({ clock: Math.floor(window.quenvale.clock()), paused: window.quenvale.paused() })));
    }
    const error = await tab.evaluate(() => window.quenvale.error);
    if (error) throw new Error(error + '\n' + log.join('\n'));
    console.log(JSON.stringify(after));
  } finally {
    await browser.close();
    server.close();
  }
}

const [command, ...rest] = process.argv.slice(2);
const commands = { shot, stills, play, keys };
if (!commands[command]) usage('shot, stills, play or keys');
commands[command](rest).then(
  () => process.exit(0),
  (e) => {
    console.error('browser.mjs: ' + e.message);
    process.exit(1);
  });
