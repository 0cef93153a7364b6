// What the browser test needs around the page: a server for the site on 127.0.0.1, headless
// Chromium as a phone, touches through the DevTools protocol, and a look at screenshots.
import { createRequire } from 'node:module';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import zlib from 'node:zlib';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
export const root = path.resolve(here, '../..');
export const site = process.env.LD_WEB_SITE || path.join(root, 'build/web/site');
export const out = process.env.LD_WEB_OUT || path.join(root, 'build/web/phone');

const types = {
  '.html': 'text/html', '.js': 'text/javascript', '.mjs': 'text/javascript',
  '.wasm': 'application/wasm', '.data': 'application/octet-stream',
  '.webmanifest': 'application/manifest+json',
};

// Serves `dir` on 127.0.0.1 at a free port; only files inside it.
export async function serve(dir) {
  const server = http.createServer((req, res) => {
    const rel = decodeURIComponent(new URL(req.url, 'http://host').pathname);
    const file = path.join(dir, path.normalize(rel));
    if (!file.startsWith(dir + path.sep)) {
      res.writeHead(403).end();
      return;
    }
    fs.readFile(file, (e, data) => {
      if (e) {
        res.writeHead(404).end();
        return;
      }
      res.writeHead(200, { 'content-type': types[path.extname(file)] || 'application/octet-stream' });
      res.end(data);
    });
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return { server, url: `http://127.0.0.1:${server.address().port}/` };
}

function chromiumPath() {
  if (process.env.LD_CHROMIUM) return process.env.LD_CHROMIUM;
  for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`], { encoding: 'utf8' }).trim();
    } catch {}
  }
  throw new Error('no Chromium on PATH: install Debian\'s chromium or set LD_CHROMIUM');
}

// Headless Chromium drawing WebGL2 on SwiftShader, kept off the network; as a phone held sideways.
export async function phone() {
  const require = createRequire(path.join(root, 'build/web-deps/npm/'));
  const { chromium } = require('playwright-core');
  const browser = await chromium.launch({
    executablePath: chromiumPath(),
    // The sandbox needs user namespaces that a root account does not get.
    chromiumSandbox: process.getuid?.() !== 0,
    args: ['--enable-unsafe-swiftshader', '--use-angle=swiftshader', '--disable-background-networking',
      '--disable-component-update', '--disable-sync', '--no-first-run', '--disable-quic'],
  });
  const context = await browser.newContext({
    viewport: { width: 800, height: 400 }, hasTouch: true, isMobile: true, deviceScaleFactor: 1,
  });
  const page = await context.newPage();
  const cdp = await context.newCDPSession(page);
  return { browser, page, cdp };
}

// One finger on the screen, moved by the DevTools protocol's touch events.
export function finger(cdp, id = 1) {
  const send = (type, p) => cdp.send('Input.dispatchTouchEvent', {
    type, touchPoints: type === 'touchEnd' ? [] : [{ x: p[0], y: p[1], id }],
  });
  return { down: (p) => send('touchStart', p), move: (p) => send('touchMove', p), up: () => send('touchEnd') };
}

// Down, moved along `points` a frame apart, held `hold` ms at the end, and up.
export async function drag(page, cdp, points, { hold = 0 } = {}) {
  const f = finger(cdp);
  await f.down(points[0]);
  await frames(page, 1);
  for (const p of points.slice(1)) {
    await f.move(p);
    await frames(page, 1);
  }
  if (hold) await page.waitForTimeout(hold);
  await f.up();
  await frames(page, 1);
}

// Points from `a` to `b` at most `step` pixels apart.
export function line(a, b, step = 60) {
  const n = Math.max(1, Math.ceil(Math.hypot(b[0] - a[0], b[1] - a[1]) / step));
  return Array.from({ length: n + 1 }, (_, i) => [a[0] + (b[0] - a[0]) * i / n, a[1] + (b[1] - a[1]) * i / n]);
}

// Waits `n` of the page's animation frames, at each of which the game steps and draws.
export async function frames(page, n) {
  await page.evaluate((count) => new Promise((resolve) => {
    let seen = 0;
    const tick = () => (++seen >= count ? resolve() : requestAnimationFrame(tick));
    requestAnimationFrame(tick);
  }), n);
}

// The RGB(A) pixels of a PNG as Chromium writes them (8 bits, not interlaced).
export function decodePng(buf) {
  let pos = 8, width = 0, height = 0, channels = 0;
  const idat = [];
  while (pos < buf.length) {
    const len = buf.readUInt32BE(pos), type = buf.toString('latin1', pos + 4, pos + 8);
    const data = buf.subarray(pos + 8, pos + 8 + len);
    if (type === 'IHDR') {
      width = data.readUInt32BE(0);
      height = data.readUInt32BE(4);
      if (data[8] !== 8 || data[12] !== 0) throw new Error('only 8-bit, non-interlaced PNG');
      channels = { 2: 3, 6: 4 }[data[9]];
      if (!channels) throw new Error(`PNG colour type ${data[9]}`);
    } else if (type === 'IDAT') {
      idat.push(data);
    }
    pos += 12 + len;
  }
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const stride = width * channels, px = Buffer.alloc(stride * height);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)], row = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; x++) {
      const a = x >= channels ? px[y * stride + x - channels] : 0, b = y ? px[(y - 1) * stride + x] : 0;
      const c = x >= channels && y ? px[(y - 1) * stride + x - channels] : 0;
      const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
      const pred = [0, a, b, (a + b) >> 1, pa <= pb && pa <= pc ? a : pb <= pc ? b : c][filter];
      px[y * stride + x] = (row[x] + pred) & 255;
    }
  }
  return { width, height, channels, px };
}

// How much picture there is: colours in use (at 4 bits a channel) and the spread of brightness.
export function picture(png) {
  const { width, height, channels, px } = decodePng(png);
  const colours = new Set();
  let sum = 0, sum2 = 0;
  for (let i = 0; i < width * height; i++) {
    const r = px[i * channels], g = px[i * channels + 1], b = px[i * channels + 2];
    colours.add((r >> 4) << 8 | (g >> 4) << 4 | b >> 4);
    const l = 0.299 * r + 0.587 * g + 0.114 * b;
    sum += l;
    sum2 += l * l;
  }
  const n = width * height, mean = sum / n;
  return { colours: colours.size, mean, spread: Math.sqrt(Math.max(0, sum2 / n - mean * mean)) };
}

export function save(name, png) {
  fs.mkdirSync(out, { recursive: true });
  fs.writeFileSync(path.join(out, name), png);
}
