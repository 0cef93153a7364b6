// The web build played as on a phone held sideways: headless Chromium at 800 x 400 with touch,
// the page served on 127.0.0.1. The first touch asks for the whole screen; Play is tapped when
// the first scene is the menu; then the look pad is dragged, the joystick held, an item taken
// with the hand button, and the store read back after a reload. Each step is checked from the
// page (the game's trace and objects) and on screenshots, and no page error may occur.
//   node --test tests/web/        (after scripts/web.sh; scripts/web.sh test runs it)
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { drag, finger, frames, line, phone, picture, save, serve, site } from './phone.mjs';

// The menu's button; the game scene follows it.
const kPlay = 'Play';
const kCamera = 'Player/Camera';
const kTake = 'Player/Controls/Buttons/Take';
// Items the player can take, of which the nearest in the scene is walked to and taken.
const kItems = ['Hammer', 'Bat', 'Saw', 'Screwdriver', 'Pliers', 'Wrench', 'Tape', 'Crank', 'Map',
  'Paper', 'Watermelon', 'GearRed', 'GearYellow', 'GearBlue', 'BlueKey', 'MainKey', 'KeyCard'];

let server, browser, page, cdp;
const errors = [];

const lastday = (fn, ...args) => page.evaluate(fn, ...args);
const object = (path) => lastday((p) => Module.lastday.object(p), path);
const events = (type) => lastday((t) => Module.lastday.trace.filter((e) => e.type === t), type);
const scenes = async () => (await events('scene')).map((e) => e.name);

function yawPitch(forward) {
  const [x, y, z] = forward;
  return [Math.atan2(x, z) * 180 / Math.PI, Math.atan2(y, Math.hypot(x, z)) * 180 / Math.PI];
}
const angle = (a) => ((a + 540) % 360) - 180;

async function screenshot(name) {
  const png = await page.screenshot();
  save(name, png);
  return picture(png);
}

async function loaded() {
  await page.waitForFunction(() => window.Module && Module.lastday && Module.lastday.trace &&
    Module.lastday.trace.some((e) => e.type === 'scene') && Module.lastday.frames().length > 5,
  null, { timeout: 120000 });
}

before(async () => {
  server = await serve(site);
  ({ browser, page, cdp } = await phone());
  page.on('pageerror', (e) => errors.push(`page error: ${e.message}`));
  page.on('console', (m) => { if (m.type() === 'error') errors.push(`console: ${m.text()}`); });
  await page.goto(server.url + 'index.html');
  await loaded();
});

after(async () => {
  await browser?.close();
  server?.server.close();
});

test('the page loads the game, draws its first scene and reports its frame time', async (t) => {
  // The drawing fills the page at the screen's own density, whatever size the game asks for.
  const canvas = await page.evaluate(() => [Module.canvas.width, Module.canvas.height,
    Module.canvas.clientWidth * devicePixelRatio, Module.canvas.clientHeight * devicePixelRatio]);
  assert.deepEqual(canvas.slice(0, 2), canvas.slice(2), 'the drawing is not the page\'s size');
  const shot = await screenshot('first-scene.png');
  assert.ok(shot.colours > 64 && shot.spread > 10, `a blank screen: ${JSON.stringify(shot)}`);
  await page.waitForTimeout(3000);
  const f = await lastday(() => Module.lastday.frames());
  const median = (xs) => xs.slice().sort((a, b) => a - b)[Math.floor(xs.length / 2)];
  t.diagnostic(`frame time on ${await lastday(() => {
    const gl = document.createElement('canvas').getContext('webgl2');
    const info = gl.getExtension('WEBGL_debug_renderer_info');
    return info ? gl.getParameter(info.UNMASKED_RENDERER_WEBGL) : gl.getParameter(gl.RENDERER);
  })}: median ${median(f.map((x) => x.interval).filter((x) => x > 0)).toFixed(1)} ms between frames, ` +
    `${median(f.map((x) => x.work)).toFixed(1)} ms of it in the game, over ${f.length} frames`);
});

test('the first touch asks for the whole screen and wakes the sound, and Play starts the game', async () => {
  const first = await scenes();
  const path = await lastday((name) => Module.lastday.find(name), kPlay);
  const play = path ? await lastday((p) => Module.lastday.widget(p), path) : { shown: false };
  if (play.shown) {
    const s = (await page.evaluate(() => Module.canvas.clientWidth)) / play.screenWidth;
    await page.touchscreen.tap((play.x + play.width / 2) * s, (play.y + play.height / 2) * s);
    await page.waitForFunction((n) => Module.lastday.trace.filter((e) => e.type === 'scene').length > n,
      first.length, { timeout: 60000 });
  } else {
    await page.touchscreen.tap(400, 60);  // nothing there but the look pad
  }
  await frames(page, 5);
  assert.equal(await page.evaluate(() => document.fullscreenElement === document.documentElement), true);
  // Whether a scene has made a sound yet or not, none may be held back after a touch.
  assert.notEqual(await lastday(() => Module.lastday.sound()), 'suspended');
  assert.ok((await object(kCamera)).found, `no player in scene ${(await scenes()).at(-1)}`);
});

// Degrees of yaw and pitch per pixel of drag, measured by the look-pad test, for aiming later.
const look = { yaw: 0, pitch: 0 };

test('dragging the look pad turns the view, across and up and down', async () => {
  const before = yawPitch((await object(kCamera)).forward);
  await drag(page, cdp, line([560, 110], [420, 110]));
  const across = yawPitch((await object(kCamera)).forward);
  look.yaw = angle(across[0] - before[0]) / -140;
  assert.ok(Math.abs(angle(across[0] - before[0])) > 5, `the view turned ${angle(across[0] - before[0])}°`);
  await drag(page, cdp, line([500, 80], [500, 140]));
  const down = yawPitch((await object(kCamera)).forward);
  look.pitch = (down[1] - across[1]) / 60;
  assert.ok(Math.abs(down[1] - across[1]) > 2, `the view tilted ${down[1] - across[1]}°`);
  const touches = (await events('touch')).map((e) => e.phase);
  assert.ok(touches.includes('began') && touches.includes('ended'), touches.join(' '));
});

// Turns the view to `target` with drags of the look pad, by the rates the look test measured.
async function aimAt(target, { pitch = true, tolerance = 2 } = {}) {
  for (let i = 0; i < 6; i++) {
    const cam = await object(kCamera);
    const [wantYaw, wantPitch] = yawPitch(target.map((v, k) => v - cam.position[k]));
    const [yaw, tilt] = yawPitch(cam.forward);
    const eYaw = angle(wantYaw - yaw), ePitch = pitch ? wantPitch - tilt : 0;
    if (Math.abs(eYaw) < tolerance && Math.abs(ePitch) < tolerance) return;
    const dx = Math.max(-240, Math.min(240, eYaw / look.yaw));
    const dy = Math.max(-60, Math.min(60, ePitch / look.pitch));
    await drag(page, cdp, line([480, 110], [480 + dx, 110 + dy]));
  }
}

const flat = (a, b) => Math.hypot(a[0] - b[0], a[2] - b[2]);

test('holding the joystick walks the player forward', async () => {
  const start = (await object('Player')).position;
  await drag(page, cdp, line([150, 300], [150, 240]), { hold: 1500 });
  const end = (await object('Player')).position;
  assert.ok(flat(start, end) > 0.3, `walked ${flat(start, end).toFixed(2)} m`);
  await screenshot('walked.png');
});

test('looking at an item shows the hand button, and tapping it takes the item', async () => {
  const player = (await object('Player')).position;
  const found = [];
  for (const name of kItems) {
    const o = await object(name);
    if (o.found && o.active) found.push({ name, at: o.position, d: flat(o.position, player) });
  }
  assert.ok(found.length, 'no item in the scene');
  const item = found.sort((a, b) => a.d - b.d)[0];
  // Walk up to it, facing it, until near or blocked (by a table's edge, say).
  await aimAt(item.at, { pitch: false, tolerance: 3 });
  const stick = finger(cdp, 2);
  await stick.down([150, 300]);
  await frames(page, 1);
  await stick.move([150, 250]);
  let was = (await object('Player')).position;
  for (let i = 0, still = 0; i < 40 && still < 3; i++) {
    await frames(page, 2);
    const now = (await object('Player')).position;
    if (flat(now, item.at) < 1.1) break;
    still = flat(now, was) < 0.02 ? still + 1 : 0;
    was = now;
  }
  await stick.up();
  await frames(page, 2);
  await aimAt(item.at);
  await page.waitForFunction((p) => Module.lastday.widget(p).shown, kTake, { timeout: 10000 });
  const shot = await screenshot('item-in-view.png');
  assert.ok(shot.colours > 64 && shot.spread > 10, JSON.stringify(shot));
  const take = await lastday((p) => Module.lastday.widget(p), kTake);
  const s = (await page.evaluate(() => Module.canvas.clientWidth)) / take.screenWidth;
  await page.touchscreen.tap((take.x + take.width / 2) * s, (take.y + take.height / 2) * s);
  await page.waitForFunction(() => Module.lastday.trace.some((e) => e.type === 'take'), null, { timeout: 10000 });
  const taken = (await events('take')).at(-1);
  assert.equal(taken.object, item.name);
  await frames(page, 10);
  const left = await object(item.name);
  assert.ok(!(left.found && left.active), `${item.name} is still lying there`);
  await screenshot('item-taken.png');
});

test('the store is kept in the browser and read again after a reload', async () => {
  const kept = await lastday(() => Module.lastday.persisted);
  await lastday(() => Module.lastday.store.set('webTestKey', 4242));
  await page.waitForFunction((n) => Module.lastday.persisted > n, kept, { timeout: 10000 });
  await page.reload();
  await loaded();
  assert.equal(await lastday(() => Module.lastday.store.get('webTestKey')), 4242);
  await lastday(() => Module.lastday.store.set('webTestKey', 0));
});

test('no page errors', () => {
  assert.deepEqual(errors, []);
});
