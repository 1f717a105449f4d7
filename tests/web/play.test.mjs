// The web build in a phone-sized touch browser (Debian's Chromium through playwright-core):
// the start screen, START tapped, a finger dragged sideways to steer, the run played to the
// finish, the saved level and money read back after a reload, a skin bought in the shop and
// still worn after a reload, and the two failed loads (no assets file, no WebGL) each ending in
// a message instead of a blank canvas.
//
// usage: node play.test.mjs SITE_DIR OUT_DIR   (screenshots and stats.json go to OUT_DIR)
import assert from 'node:assert/strict';
import { spawn, execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import zlib from 'node:zlib';
import { chromium } from 'playwright-core';

const [siteDir, outDir] = process.argv.slice(2);
if (!siteDir || !outDir) {
  console.error('usage: node play.test.mjs SITE_DIR OUT_DIR');
  process.exit(2);
}
fs.mkdirSync(outDir, { recursive: true });
const here = path.dirname(fileURLToPath(import.meta.url));
const port = Number(process.env.LIPCHAIN_WEB_TEST_PORT || 8097);
const origin = `http://127.0.0.1:${port}`;

// Users' browsers live in different places; a setting wins, then chromium on PATH.
function findChromium() {
  if (process.env.LIPCHAIN_CHROMIUM) return process.env.LIPCHAIN_CHROMIUM;
  for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
    try {
      return execFileSync('which', [name], { encoding: 'utf8' }).trim();
    } catch (e) { /* next */ }
  }
  throw new Error('no chromium on PATH (set LIPCHAIN_CHROMIUM)');
}

async function startServer() {
  const server = spawn('python3', [path.join(here, '../../tools/web_serve.py'), siteDir, String(port)],
    { stdio: ['ignore', 'pipe', 'inherit'] });
  await new Promise((resolve, reject) => {
    server.on('exit', (code) => reject(new Error(`server exited (${code})`)));
    server.stdout.on('data', (d) => { if (String(d).includes('serving')) resolve(); });
  });
  return server;
}

const phone = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, hasTouch: true, isMobile: true };

async function state(page) {
  return page.evaluate(() => window.lipchain.state());
}

async function waitFor(page, what, predicate, timeoutMs) {
  const deadline = Date.now() + timeoutMs;
  let last = null;
  while (Date.now() < deadline) {
    last = await state(page);
    if (last && predicate(last)) return last;
    await page.waitForTimeout(100);
  }
  throw new Error(`timed out waiting for ${what}; last state ${JSON.stringify(last)}`);
}

async function openGame(context, query) {
  const page = await context.newPage();
  page.on('pageerror', (e) => console.log('page error:', e.message));
  page.on('console', (m) => { if (m.type() === 'error') console.log('console:', m.text()); });
  await page.goto(origin + '/' + query);
  await page.waitForFunction(() => window.lipchain && (window.lipchain.ready || window.lipchain.failed),
    null, { timeout: 60000 });
  const failed = await page.evaluate(() => window.lipchain.failed);
  assert.equal(failed, null, 'the game loads');
  return page;
}

// One finger through the DevTools protocol: Playwright's touchscreen only taps.
class Finger {
  constructor(cdp) { this.cdp = cdp; this.at = null; }
  async down(x, y) {
    this.at = { x, y };
    await this.cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x, y, id: 1 }] });
  }
  async moveTo(x, y, steps = 10) {
    const from = this.at;
    for (let i = 1; i <= steps; ++i) {
      const p = { x: from.x + (x - from.x) * i / steps, y: from.y + (y - from.y) * i / steps, id: 1 };
      await this.cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: [p] });
      await new Promise((r) => setTimeout(r, 16));
    }
    this.at = { x, y };
  }
  async up() {
    await this.cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
    this.at = null;
  }
}

async function playRun(browser) {
  const context = await browser.newContext(phone);
  // Every vibration the page asks for, kept on the page.
  await context.addInitScript(() => {
    window.vibrations = [];
    navigator.vibrate = (pattern) => { window.vibrations.push(pattern); return true; };
  });
  // A first visit with ?level=2 stores level 2, as the desktop's --level does.
  const page = await openGame(context, '?level=2');
  let start = await waitFor(page, 'the start screen', (s) => s.phase === 'Prepare' && s.startShown, 30000);
  assert.equal(start.level, 2, 'the level asked for in the address is played');
  assert.equal(start.savedLevel, 2, 'and stored at once');
  assert.equal(start.width, 390 * 3, 'the canvas has one pixel per device pixel');
  assert.equal(start.height, 844 * 3);
  await page.waitForTimeout(300);
  await page.screenshot({ path: path.join(outDir, 'web_start.png') });
  const settings = await checkSettings(context, page);
  start = await waitFor(page, 'the start screen', (s) => s.phase === 'Prepare' && s.startShown, 5000);

  const soundBefore = await page.evaluate(() => Module.lpAudio && Module.lpAudio.ctx.state);
  const button = start.buttons.StartButton;
  assert.ok(button, `a START button on screen (${JSON.stringify(start.buttons)})`);
  await page.touchscreen.tap(button[0], button[1]);
  const playing = await waitFor(page, 'the run', (s) => s.phase === 'Play', 5000);
  assert.equal(playing.startShown, false, 'START leaves the screen');
  // Sound: held back until this first touch (where the browser holds it back), on after it,
  // with the clips decoded and the mixer pulled.
  const soundAfter = await page.evaluate(() => Module.lpAudio && Module.lpAudio.ctx.state);
  assert.equal(soundAfter, 'running', `sound runs after the first touch (before it: ${soundBefore})`);
  const sounds = new Set(fs.readdirSync(path.join(here, '../../assets/sounds'))
    .filter((f) => f.endsWith('.wav')).map((f) => f.slice(0, -4)));
  const heard = await waitFor(page, 'the sounds to be decoded and the mixer pulled',
    (s) => s.audio.mixedFrames > 0 && s.audio.clips + s.audio.failed >= sounds.size, 5000);
  assert.equal(heard.audio.failed, 0, 'every sound decodes');
  assert.equal(heard.audio.clips, sounds.size, 'every sound is ready');

  // Hold, then drag to the right: the runner leaves the middle of the road towards the finger.
  const cdp = await context.newCDPSession(page);
  const finger = new Finger(cdp);
  await finger.down(195, 620);
  await page.waitForTimeout(200);
  const before = await state(page);
  await finger.moveTo(300, 620, 15);
  const moved = await waitFor(page, 'the runner to steer', (s) => Math.abs(s.runnerOffset - before.runnerOffset) > 0.5, 3000);
  assert.ok(moved.runnerOffset > before.runnerOffset, `dragging right moves the runner right (${before.runnerOffset} -> ${moved.runnerOffset})`);
  await page.waitForTimeout(600);
  await page.screenshot({ path: path.join(outDir, 'web_run.png') });
  await checkPausedWhileHidden(page);
  // The finger lifts and the good bot steers on to the finish (into the gates and around the
  // hazards), so that the run is won and its reward is paid through the win panel.
  await finger.up();
  await page.evaluate(() => window.Module._lipchain_autoplay());
  const finished = await waitFor(page, 'the finish', (s) => s.phase === 'GameOver', 180000);
  if (finished.settings.haptics) {
    const buzzed = await page.evaluate(() => window.vibrations);
    assert.ok(buzzed.length > 0, 'the finish vibrates the phone');
  }
  const stats = await page.evaluate(() => window.lipchain.stats);
  await page.waitForTimeout(3000);  // the finale
  await page.screenshot({ path: path.join(outDir, 'web_finish.png') });
  const after = await moveOn(page, finished);
  assert.ok(after.money > finished.money, `the won level paid coins (${finished.money} -> ${after.money})`);
  await page.close();
  await context.storageState({ path: path.join(outDir, 'storage.json') });
  return { context, finished, after: { ...after, settings: settings || after.settings }, stats };
}

// After the finish: taps whatever result button leads on (the game pays and stores the next
// level there) until the next level is stored, or no such button comes.
const onwardButtons = ['Continue', 'NoThanks', 'NextButton', 'SkipButton'];
async function moveOn(page, finished) {
  const begun = Date.now();
  let s = await state(page);
  let tapped = 0;
  while (s.savedLevel <= finished.level) {
    const waited = Date.now() - begun;
    // A won finale plays for about 0.1 s per heart plus 8 s of game time before its panel, and
    // software rendering plays slower than real time.
    if (waited > 150000 || (!tapped && waited > 120000)) break;  // nothing here leads on
    const name = onwardButtons.find((n) => s.buttons && s.buttons[n]);
    if (name) {
      await page.touchscreen.tap(...s.buttons[name]);
      ++tapped;
      await page.waitForTimeout(700);
    } else {
      await page.waitForTimeout(300);
    }
    s = await state(page);
  }
  console.log(`after the finish: ${tapped} button taps, saved level ${s.savedLevel}, money ${s.money}`);
  return s;
}

// The settings panel, where there is one: its web addresses open in a new tab, and a switched
// setting is saved like the level.
async function checkSettings(context, page) {
  let s = await state(page);
  if (!s.buttons.SettingsButton) {
    console.log('no settings button in this build: settings panel checks skipped');
    return null;
  }
  await context.route('https://lipchain.example.com/**', (r) => r.fulfill({ body: 'page', contentType: 'text/plain' }));
  await page.touchscreen.tap(...s.buttons.SettingsButton);
  s = await waitFor(page, 'the settings panel', (x) => x.buttons.Privacy, 3000);
  const popup = page.waitForEvent('popup', { timeout: 5000 });
  await page.touchscreen.tap(...s.buttons.Privacy);
  const tab = await popup;
  await tab.waitForLoadState();
  assert.match(tab.url(), /^https:\/\//, `the privacy address opens in a new tab (${tab.url()})`);
  assert.equal(await tab.evaluate(() => window.opener), null, 'the new tab has no handle on the game');
  await tab.close();
  // The game pauses while its tab is hidden: back to the front, and frames running again,
  // before the next tap.
  await page.bringToFront();
  const shownAgain = await state(page);
  s = await waitFor(page, 'frames after the new tab closed', (x) => x.frames > shownAgain.frames + 5, 10000);
  // The first switch is the sound's; haptics stay on for the check at the finish.
  const before = s.settings;
  const knob = s.buttons.Knob || s.buttons.SoundSwitch;
  if (knob) {
    await page.touchscreen.tap(...knob);
    s = await waitFor(page, 'the sound setting to change', (x) => x.settings.audio !== before.audio, 3000);
    assert.equal(s.settings.haptics, before.haptics, 'only the sound switch changed');
  }
  if (s.buttons.Close) await page.touchscreen.tap(...s.buttons.Close);
  return s.settings;
}

// A hidden tab draws nothing and lets no game time pass; shown again, the run goes on.
async function setHidden(page, hidden) {
  await page.evaluate((h) => {
    Object.defineProperty(document, 'hidden', { configurable: true, get: () => h });
    Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (h ? 'hidden' : 'visible') });
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
}

async function checkPausedWhileHidden(page) {
  await setHidden(page, true);
  const hidden = await state(page);
  await page.waitForTimeout(1000);
  const later = await state(page);
  assert.equal(later.frames, hidden.frames, 'no frames while hidden');
  assert.equal(later.engineTime, hidden.engineTime, 'no game time while hidden');
  const sound = await page.evaluate(() => Module.lpAudio.ctx.state);
  assert.equal(sound, 'suspended', 'no sound while hidden');
  await setHidden(page, false);
  const shown = await waitFor(page, 'frames after showing the tab', (s) => s.frames > later.frames + 5, 3000);
  assert.ok(shown.engineTime - later.engineTime < 0.5, `the hidden second is not played out (${shown.engineTime - later.engineTime} s)`);
  assert.equal(shown.phase, 'Play', 'the run goes on');
}

async function tapButton(page, name, timeoutMs = 5000) {
  const s = await waitFor(page, `the button ${name}`, (st) => st.buttons && st.buttons[name], timeoutMs);
  await page.touchscreen.tap(s.buttons[name][0], s.buttons[name][1]);
}

// The shop: in through the start screen's button, a skin bought and worn, the browser's back
// gesture taken as the shop's back button (the page stays), and the skin still worn after a
// reload. The player starts with 500 coins in the browser's storage.
async function checkShop(browser) {
  const context = await browser.newContext(phone);
  await context.addInitScript(() => {
    if (localStorage.getItem('lipchain/data_center') === null)
      localStorage.setItem('lipchain/data_center', 's:{"keys":["Money"],"values":[500]}');
  });
  const page = await openGame(context, '');
  await waitFor(page, 'the start screen', (s) => s.phase === 'Prepare' && s.startShown, 30000);
  await tapButton(page, 'ShopButton');
  await waitFor(page, 'the shop', (s) => s.scene === 'ShopScene' && s.buttons && s.buttons.Card_mint, 10000);
  await tapButton(page, 'Card_mint');
  await page.waitForTimeout(300);
  await tapButton(page, 'Action');
  const bought = await waitFor(page, 'the skin worn', (s) => s.skins.equipped.includes('"runner":"mint"'), 5000);
  assert.equal(bought.money, 440, 'the skin cost its price');
  assert.ok(bought.skins.owned.includes('"mint"'), `the skin is owned (${bought.skins.owned})`);
  await page.screenshot({ path: path.join(outDir, 'web_shop.png') });
  const address = page.url();
  await page.goBack();
  await waitFor(page, 'the play scene after the back gesture', (s) => s.scene === 'PlayScene' && s.startShown, 10000);
  assert.equal(page.url(), address, 'the back gesture does not leave the page');
  await page.reload();
  await page.waitForFunction(() => window.lipchain && window.lipchain.ready, null, { timeout: 60000 });
  const again = await waitFor(page, 'the start screen after the reload', (s) => s.phase === 'Prepare', 30000);
  assert.equal(again.money, 440, 'the money after the purchase survives the reload');
  assert.ok(again.skins.equipped.includes('"runner":"mint"'), `still worn after the reload (${again.skins.equipped})`);
  await context.close();
}

async function checkSaved(context, after) {
  // A reload without the query: what shows is what was saved.
  const page = await openGame(context, '');
  const back = await waitFor(page, 'the start screen after the reload', (s) => s.phase === 'Prepare', 30000);
  assert.equal(back.savedLevel, after.savedLevel, 'the saved level survives the reload');
  assert.ok(back.savedLevel >= 2, 'the level stored on the first visit is still there');
  assert.equal(back.level, back.savedLevel, 'and is the level played');
  assert.equal(back.money, after.money, 'the money survives the reload');
  assert.deepEqual(back.settings, after.settings, 'the settings survive the reload');
  const stored = await page.evaluate(() => Object.keys(localStorage).filter((k) => k.startsWith('lipchain/')));
  assert.ok(stored.includes('lipchain/Level'), `the level is in the browser's storage (${stored})`);
  await page.close();
}

async function expectMessage(context, route, initScript, words, screenshot) {
  const page = await context.newPage();
  if (route) await page.route(route, (r) => r.abort());
  if (initScript) await page.addInitScript(initScript);
  await page.goto(origin + '/');
  await page.waitForFunction(() => window.lipchain && window.lipchain.failed, null, { timeout: 30000 });
  const shown = await page.evaluate(() => {
    const cover = document.getElementById('cover');
    return { visible: getComputedStyle(cover).display !== 'none', text: document.getElementById('status').textContent };
  });
  assert.ok(shown.visible, 'the message covers the canvas');
  assert.match(shown.text, words);
  if (screenshot) await page.screenshot({ path: path.join(outDir, screenshot) });
  await page.close();
  return shown.text;
}

// Saved entries someone else wrote (or an older build): each malformed one is refused with a
// log line and reads as missing; a browser that refuses storage altogether still plays.
async function checkBadStorage(browser) {
  const context = await browser.newContext(phone);
  await context.addInitScript(() => {
    if (sessionStorage.getItem('seeded')) return;
    sessionStorage.setItem('seeded', '1');
    localStorage.setItem('lipchain/Level', 'i:12x');
    localStorage.setItem('lipchain/Audio', 'i:99999999999');
    localStorage.setItem('lipchain/data_center', 'nonsense');
    localStorage.setItem('lipchain/NextLevelResult', 'i:4');
    localStorage.setItem('other-site-key', 'i:1');
  });
  const errors = [];
  const page = await context.newPage();
  page.on('console', (m) => errors.push(m.text()));
  await page.goto(origin + '/');
  await page.waitForFunction(() => window.lipchain && (window.lipchain.ready || window.lipchain.failed), null, { timeout: 60000 });
  const s = await waitFor(page, 'the start screen', (x) => x.phase === 'Prepare', 30000);
  assert.equal(s.level, 1, 'a malformed saved level plays level 1');
  assert.equal(s.money, 0);
  for (const key of ['Level', 'Audio', 'data_center']) {
    assert.ok(errors.some((e) => e.includes(`saved entry '${key}' is malformed`)), `'${key}' is reported (${errors})`);
  }
  assert.ok(!errors.some((e) => e.includes('NextLevelResult')), 'a good entry is read without complaint');
  await context.close();

  const refusing = await browser.newContext(phone);
  await refusing.addInitScript(() => {
    Object.defineProperty(window, 'localStorage', { configurable: true, get: () => { throw new DOMException('denied', 'SecurityError'); } });
  });
  const refused = [];
  const page2 = await refusing.newPage();
  page2.on('console', (m) => refused.push(m.text()));
  await page2.goto(origin + '/?level=3');
  await page2.waitForFunction(() => window.lipchain && (window.lipchain.ready || window.lipchain.failed), null, { timeout: 60000 });
  const r = await waitFor(page2, 'the start screen without storage', (x) => x.phase === 'Prepare' && x.startShown, 30000);
  assert.equal(r.level, 3, 'without storage the game still plays (from memory)');
  assert.ok(refused.some((e) => e.includes("storage cannot be read")), `the missing storage is reported (${refused})`);
  await refusing.close();
}

// On a slow line the loading screen counts up while the files arrive, then gives way to the game.
async function checkLoadingScreen(browser) {
  const context = await browser.newContext(phone);
  const page = await context.newPage();
  const cdp = await context.newCDPSession(page);
  await cdp.send('Network.enable');
  await cdp.send('Network.emulateNetworkConditions',
    { offline: false, latency: 40, downloadThroughput: 400 * 1024, uploadThroughput: 100 * 1024 });
  const seen = new Set();
  let shot = false;
  await page.goto(origin + '/', { waitUntil: 'commit' });
  for (const deadline = Date.now() + 60000; Date.now() < deadline;) {
    const now = await page.evaluate(() => ({
      text: document.getElementById('status').textContent,
      ready: !!(window.lipchain && window.lipchain.ready),
      failed: window.lipchain && window.lipchain.failed,
    })).catch(() => null);
    if (!now) continue;
    assert.equal(now.failed ?? null, null, 'a slow load is not a failed one');
    if (now.ready) break;
    const m = now.text.match(/(\d+)%/);
    if (m) seen.add(Number(m[1]));
    if (!shot && m && Number(m[1]) >= 30) {
      shot = true;
      await page.screenshot({ path: path.join(outDir, 'web_loading.png') });
    }
    await page.waitForTimeout(50);
  }
  assert.ok(await page.evaluate(() => window.lipchain.ready), 'the game starts after the slow load');
  const partial = [...seen].filter((p) => p > 0 && p < 100);
  assert.ok(partial.length >= 3, `the loading screen shows progress (${[...seen].sort((a, b) => a - b)})`);
  const cover = await page.evaluate(() => getComputedStyle(document.getElementById('cover')).display);
  assert.equal(cover, 'none', 'the loading screen goes once the game draws');
  await context.close();
}

// Turned to landscape, the game keeps a portrait column at the device's pixel ratio; the page
// itself never scrolls or zooms under a finger, and a long press opens no menu.
async function checkLayout(browser) {
  const context = await browser.newContext(phone);
  const page = await openGame(context, '?stats');
  const portrait = await waitFor(page, 'the start screen', (s) => s.phase === 'Prepare', 30000);
  assert.deepEqual([portrait.width, portrait.height], [1170, 2532]);
  await waitFor(page, 'some frames', (s) => s.frames > 40, 20000);
  const shown = await page.evaluate(() => document.getElementById('stats').textContent);
  assert.match(shown, /^logic \d+\.\d+ ms +draw \d+\.\d+ ms +every \d+\.\d ms \(\d+ frames\) +first frame \d+ ms$/, '?stats shows the figures');
  await page.setViewportSize({ width: 844, height: 390 });
  const landscape = await waitFor(page, 'the landscape layout', (s) => s.height === 390 * 3, 5000);
  assert.equal(landscape.width, Math.floor(390 * 0.75) * 3, 'a portrait column in a landscape window');
  const box = await page.evaluate(() => {
    const r = document.getElementById('canvas').getBoundingClientRect();
    return { left: r.left, width: r.width };
  });
  assert.ok(Math.abs(box.left + box.width / 2 - 422) < 1, `the column is centred (${JSON.stringify(box)})`);
  await page.setViewportSize({ width: 390, height: 844 });
  await waitFor(page, 'portrait again', (s) => s.width === 1170 && s.height === 2532, 5000);

  const page_ = await page.evaluate(() => {
    const menu = new MouseEvent('contextmenu', { bubbles: true, cancelable: true });
    document.getElementById('canvas').dispatchEvent(menu);
    return {
      touchAction: getComputedStyle(document.getElementById('canvas')).touchAction,
      bodyTouchAction: getComputedStyle(document.body).touchAction,
      menuBlocked: menu.defaultPrevented,
    };
  });
  assert.equal(page_.touchAction, 'none');
  assert.equal(page_.bodyTouchAction, 'none');
  assert.ok(page_.menuBlocked, 'no long-press menu');
  const cdp = await context.newCDPSession(page);
  const finger = new Finger(cdp);
  await finger.down(200, 700);
  await finger.moveTo(200, 200, 10);
  await finger.up();
  const scrolled = await page.evaluate(() => ({ y: window.scrollY, zoom: window.visualViewport.scale }));
  assert.deepEqual(scrolled, { y: 0, zoom: 1 }, 'a swipe neither scrolls nor zooms the page');
  await context.close();
}

// The whole download, gzipped as a web server would send it.
function checkSize() {
  const parts = {};
  for (const name of ['lipchain.html', 'lipchain.js', 'lipchain.wasm', 'lipchain.data']) {
    const bytes = fs.readFileSync(path.join(siteDir, name));
    parts[name] = { bytes: bytes.length, gzipped: zlib.gzipSync(bytes, { level: 9 }).length };
  }
  const total = Object.values(parts).reduce((sum, p) => sum + p.gzipped, 0);
  for (const [name, p] of Object.entries(parts)) console.log(`  ${name.padEnd(14)} ${String(p.bytes).padStart(8)} bytes, ${String(p.gzipped).padStart(7)} gzipped`);
  console.log(`  total gzipped ${total} bytes`);
  assert.ok(total <= 1.5 * 1024 * 1024, `the download fits in 1.5 MB gzipped (${total} bytes)`);
  return { parts, total };
}

async function checkFailedLoads(browser) {
  const context = await browser.newContext(phone);
  await expectMessage(context, '**/lipchain.data', null, /files could not be loaded/, 'web_no_assets.png');
  await expectMessage(context, '**/lipchain.wasm', null, /files could not be loaded/);
  // WebGL refused to the page altogether, and refused only to the game's canvas (the page's own
  // check passes, the game's context fails).
  await expectMessage(context, null, () => {
    HTMLCanvasElement.prototype.getContext = function () { return null; };
  }, /needs WebGL/);
  await expectMessage(context, null, () => {
    const original = HTMLCanvasElement.prototype.getContext;
    HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {
      return this.id === 'canvas' ? null : original.call(this, kind, ...rest);
    };
  }, /needs WebGL/);
  await context.close();
}

const server = await startServer();
const args = ['--enable-unsafe-swiftshader', '--use-angle=swiftshader', '--disable-background-networking',
  '--disable-component-update', '--disable-sync', '--no-first-run', '--disable-quic'];
const browser = await chromium.launch({ executablePath: findChromium(), args });
let failedTest = null;
try {
  const run = await playRun(browser);
  console.log(`run: finished level ${run.finished.level}; saved level ${run.after.savedLevel}, money ${run.after.money}`);
  await checkSaved(run.context, run.after);
  await run.context.close();
  // A browser started again: a new context given only the storage the first one left.
  const restarted = await browser.newContext({ ...phone, storageState: path.join(outDir, 'storage.json') });
  await checkSaved(restarted, run.after);
  await restarted.close();
  await checkShop(browser);
  await checkBadStorage(browser);
  await checkLoadingScreen(browser);
  await checkLayout(browser);
  await checkFailedLoads(browser);
  const size = checkSize();
  fs.writeFileSync(path.join(outDir, 'stats.json'), JSON.stringify({ ...run.stats, size }, null, 2) + '\n');
  console.log(`browser frame: logic ${run.stats.logicMs.toFixed(3)} ms, drawing ${run.stats.drawMs.toFixed(3)} ms ` +
    `(mean of ${run.stats.frames} frames, one every ${run.stats.intervalMs.toFixed(1)} ms); navigation to first drawn frame ${run.stats.firstFrameMs.toFixed(0)} ms`);
  console.log('web test passed');
} catch (e) {
  failedTest = e;
} finally {
  await browser.close();
  server.kill();
}
if (failedTest) {
  console.error('web test FAILED:', failedTest.message);
  process.exit(1);
}
