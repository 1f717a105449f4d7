// The web build in a phone-sized touch browser (Debian's Chromium through playwright-core),
// served by the project's own server: a first visit on an emulated phone line (its bytes on the
// wire, compressed and cacheable, and its first frame in time), a reload offline that plays, an
// update to a new build that serves only the new build's files; the start screen, START tapped,
// a finger dragged sideways to steer, the run played to the finish and CLAIM x3 paying three
// times after the test ad (the game's sound muted while it shows), a careless run failed and
// skipped after an ad, the game paused while its page is hidden or out of focus, landscape
// steering as far as portrait's, the saved level and money read back after a reload, the checks
// a portal runs on upload, a skin bought in the shop and still worn after a reload (the back
// gesture staying on the page), a purchase whose coins and skin agree however the tab dies while
// saving it, and the failed loads (no assets file, no WebGL) each ending in a
// message instead of a blank canvas.
//
// usage: node play.test.mjs SITE_DIR OUT_DIR   (screenshots and stats.json go to OUT_DIR)
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import { bodyBytes, browserArgs, clearLog, findChromium, firstVisit, median, phone, phoneLine, served, startServer } from './measure.mjs';

const [siteDir, outDir] = process.argv.slice(2);
if (!siteDir || !outDir) {
  console.error('usage: node play.test.mjs SITE_DIR OUT_DIR');
  process.exit(2);
}
fs.mkdirSync(outDir, { recursive: true });
const here = path.dirname(fileURLToPath(import.meta.url));
const port = Number(process.env.LIPCHAIN_WEB_TEST_PORT || 8097);
const origin = `http://127.0.0.1:${port}`;
// The server serves a copy of the site, so the update check can put a new build in its place.
const liveDir = path.join(outDir, 'live-site');
const serverLog = path.join(outDir, 'served.jsonl');
fs.rmSync(liveDir, { recursive: true, force: true });
fs.cpSync(siteDir, liveDir, { recursive: true });
const buildOf = (dir) => JSON.parse(fs.readFileSync(path.join(dir, 'index.html'), 'utf8')
  .match(/window\.lpBuildMap = (\{.*?\});\n/)[1]);
const firstBuild = buildOf(siteDir);
// The sounds every run decodes: the web build's copies of assets/sounds.
const soundCount = Object.keys(firstBuild.sounds).length;

// A phone whose player answered the ads' consent question on an earlier visit, so the consent
// screen does not cover the game (the ad checks answer it themselves).
async function newPhone(browser, options = {}, consent = '1') {
  const context = await browser.newContext({ ...phone, ...options });
  if (consent !== null) {
    await context.addInitScript((answer) => {
      try { if (localStorage.getItem('lipchain-ads/consent') === null) localStorage.setItem('lipchain-ads/consent', answer); } catch (e) { /* refused storage */ }
    }, consent);
  }
  return context;
}

// Times of each check, printed at the end: the whole test should stay within a few minutes.
const timings = [];
async function timed(name, check) {
  const begun = Date.now();
  try {
    return await check();
  } finally {
    timings.push(`${name} ${((Date.now() - begun) / 1000).toFixed(1)} s`);
  }
}

async function state(page) {
  return page.evaluate(() => window.lipchain.state());
}

// Polls the game's state until `predicate` holds. The ads pace an interstitial every 30 s, on
// the start screen and during a run too; as a player would, the wait closes one once it can.
async function waitFor(page, what, predicate, timeoutMs) {
  const deadline = Date.now() + timeoutMs;
  let last = null;
  while (Date.now() < deadline) {
    last = await state(page);
    if (last && predicate(last)) return last;
    const ad = last && last.adScreen;
    if (ad && ad.kind === 'interstitial' && ad.buttons.close) await page.touchscreen.tap(...ad.buttons.close);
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
  const context = await newPhone(browser);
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
  assert.equal(soundCount, sounds.size, 'the site has every sound as a file of its own');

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
  await page.evaluate(() => window.Module._lipchain_autoplay(0));
  const finished = await waitFor(page, 'the finish', (s) => s.phase === 'GameOver', 180000);
  if (finished.settings.haptics) {
    const buzzed = await page.evaluate(() => window.vibrations);
    assert.ok(buzzed.length > 0, 'the finish vibrates the phone');
  }
  const stats = await page.evaluate(() => window.lipchain.stats);
  await page.waitForTimeout(3000);  // the finale
  await page.screenshot({ path: path.join(outDir, 'web_finish.png') });
  const panel = await waitFor(page, 'the win panel', (s) => s.buttons && s.buttons.TripleButton, 150000);
  const paid = await claimTriple(page, panel);
  const after = await moveOn(page, finished);
  assert.equal(after.money, paid.money, 'nothing more is paid on the way to the next level');
  await page.close();
  await context.storageState({ path: path.join(outDir, 'storage.json') });
  return { context, finished, after: { ...after, settings: settings || after.settings }, stats };
}

// A rewarded ad, watched to its end and closed with its close button: the game's sound is muted
// (and its clock stands still) while it shows, and comes back after it.
// Taps an ad button until its rewarded ad shows (a tap while the panel still slides in, or
// before the ad has loaded, shows none; a player taps again), at most three times.
async function tapForRewardedAd(page, button, name) {
  for (let attempt = 1; ; ++attempt) {
    const s = await state(page);
    await page.touchscreen.tap(...s.buttons[button]);
    try {
      return await waitFor(page, `the rewarded ad for ${name}`, (x) => x.adScreen && x.adScreen.kind === 'rewarded', 4000);
    } catch (e) {
      if (attempt === 3) throw e;
    }
  }
}

async function watchRewardedAd(page, button, name) {
  const ad = await tapForRewardedAd(page, button, name);
  await page.waitForTimeout(300);
  await page.screenshot({ path: path.join(outDir, `web_ad_${name}.png`) });
  const during = await page.evaluate(() => ({ gain: Module.lpAudio.gain.gain.value, muted: window.lipchain.ads().muted }));
  assert.deepEqual(during, { gain: 0, muted: true }, 'the game is silent while the ad shows');
  const watched = await waitFor(page, 'the ad\'s close button', (s) => s.adScreen && s.adScreen.buttons.close, 15000);
  assert.equal(watched.engineTime, ad.engineTime, 'no game time passes under the ad');
  await page.touchscreen.tap(...watched.adScreen.buttons.close);
  const closed = await waitFor(page, 'the ad to close', (s) => !s.adScreen, 5000);
  // The close reaches the adapter with the service's next event delivery, a frame later.
  await page.waitForFunction(() => Module.lpAudio.gain.gain.value === 1 && !window.lipchain.ads().muted, null, { timeout: 2000 })
    .catch(() => assert.fail('the game\'s sound is back once the ad has closed'));
  return closed;
}

// CLAIM x3 on the win panel: after the rewarded ad the reward is paid three times over.
async function claimTriple(page, panel) {
  const before = panel.money;
  const reward = panel.reward;
  assert.ok(reward > 0, `the win panel shows a reward (${reward})`);
  await watchRewardedAd(page, 'TripleButton', 'claim');
  const paid = await waitFor(page, 'the tripled reward', (s) => s.money > before, 10000);
  assert.equal(paid.money - before, 3 * reward, `CLAIM x3 pays three times the reward (${reward})`);
  const events = (await page.evaluate(() => window.lipchain.ads().events)).map((e) => e.slice(0, 2).join(' '));
  for (const e of ['rewarded started', 'rewarded rewarded', 'rewarded closed'])
    assert.ok(events.includes(e), `the adapter passed on '${e}' (${events})`);
  console.log(`CLAIM x3: reward ${reward}, money ${before} -> ${paid.money}`);
  return paid;
}

// A careless run on level 1 loses; SKIP LEVEL moves on to level 2 after its ad. The game's
// gameplay notices reach the adapter: start with the run, stop under the ad.
async function checkSkipLevel(browser) {
  const context = await newPhone(browser);
  const page = await openGame(context, '?level=1&ads=fill');
  const start = await waitFor(page, 'the start screen', (s) => s.phase === 'Prepare' && s.startShown, 30000);
  await page.touchscreen.tap(...start.buttons.StartButton);
  await waitFor(page, 'the run', (s) => s.phase === 'Play', 5000);
  await page.evaluate(() => window.Module._lipchain_autoplay(1));
  const panel = await waitFor(page, 'the fail panel', (s) => s.buttons && s.buttons.SkipButton, 240000);
  assert.equal(panel.savedLevel, 1, 'the failed level is still the one to play');
  await watchRewardedAd(page, 'SkipButton', 'skip');
  const skipped = await waitFor(page, 'the next level', (s) => s.savedLevel === 2 && s.phase === 'Prepare', 15000);
  assert.equal(skipped.level, 2, 'SKIP LEVEL after its ad plays the next level');
  const notices = await page.evaluate(() => window.lipchain.ads().notices);
  assert.deepEqual(notices.slice(0, 2), ['start', 'stop'], `gameplay start with the run, stop after it (${notices})`);
  await context.close();
}

// A portal's ad SDK plugged into the adapter: its events reach the game's ad handlers, the
// game's sound is muted from show to close, and the gameplay notices reach the SDK.
async function checkPortalProvider(browser) {
  const context = await newPhone(browser);
  await context.addInitScript(() => {
    window.portalCalls = [];
    window.lipchainAdProvider = {
      name: 'test portal',
      load(kind, placement, report) { window.portalCalls.push(`load ${kind}`); setTimeout(() => report('loaded'), 50); },
      show(kind, placement, report) {
        window.portalCalls.push(`show ${kind}`);
        report('started');
        window.finishPortalAd = () => { report('ended'); if (kind === 'rewarded') report('rewarded'); report('closed'); };
      },
      gameplayStart() { window.portalCalls.push('gameplay start'); },
      gameplayStop() { window.portalCalls.push('gameplay stop'); },
    };
  });
  const logged = [];
  const page = await context.newPage();
  page.on('console', (m) => logged.push(m.text()));
  await page.goto(origin + '/?ads=fill');
  await page.waitForFunction(() => window.lipchain && (window.lipchain.ready || window.lipchain.failed), null, { timeout: 60000 });
  const start = await waitFor(page, 'the start screen', (s) => s.phase === 'Prepare' && s.startShown, 30000);
  assert.equal(await page.evaluate(() => window.lipchain.ads().provider), 'test portal', 'the portal\'s SDK is the provider');
  await page.waitForFunction(() => window.portalCalls.includes('load rewarded') && window.portalCalls.includes('load interstitial'), null, { timeout: 10000 });
  await waitFor(page, 'the loads to be reported', () => logged.some((l) => l.includes('Developer callback onAdLoad :')), 5000);
  await page.touchscreen.tap(...start.buttons.StartButton);
  await waitFor(page, 'the run', (s) => s.phase === 'Play', 5000);
  // What the rewarded-ad buttons ask for, through the game's own ad service.
  const placement = await page.evaluate(() => window.lipchain.ads().events.find((e) => e[0] === 'rewarded')[2]);
  await page.evaluate((id) => window.Module.lpAds.show(0, id), placement);
  const covered = await waitFor(page, 'the portal ad over the game', (s) => s.adCovers, 3000);
  assert.equal(await page.evaluate(() => Module.lpAudio.gain.gain.value), 0, 'muted under the portal\'s ad');
  await page.waitForTimeout(500);
  assert.equal((await state(page)).engineTime, covered.engineTime, 'no game time under the portal\'s ad');
  await page.evaluate(() => window.finishPortalAd());
  await waitFor(page, 'the game back', (s) => !s.adCovers, 3000);
  assert.equal(await page.evaluate(() => Module.lpAudio.gain.gain.value), 1, 'the sound is back after the portal\'s ad');
  assert.ok(logged.some((l) => l.includes('Developer onReward------->')), 'the portal\'s reward reached the game');
  const calls = await page.evaluate(() => window.portalCalls);
  const notices = calls.filter((c) => c.startsWith('gameplay'));
  assert.deepEqual(notices, ['gameplay start', 'gameplay stop', 'gameplay start'], `run, ad, run again (${calls})`);
  await context.close();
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

// The page loses the focus (another window in front) and takes it back.
async function setBlurred(page, blurred) {
  await page.evaluate((b) => window.dispatchEvent(new Event(b ? 'blur' : 'focus')), blurred);
}

async function checkPausedWhileHidden(page) {
  for (const [what, pause] of [['hidden', setHidden], ['out of focus', setBlurred]]) {
    await pause(page, true);
    const hidden = await state(page);
    assert.equal(hidden.paused, true, `paused while ${what}`);
    await page.waitForTimeout(1000);
    const later = await state(page);
    assert.equal(later.frames, hidden.frames, `no frames while ${what}`);
    assert.equal(later.engineTime, hidden.engineTime, `no game time while ${what}`);
    const sound = await page.evaluate(() => Module.lpAudio.ctx.state);
    assert.equal(sound, 'suspended', `no sound while ${what}`);
    const notices = await page.evaluate(() => window.lipchain.ads().notices);
    assert.equal(notices[notices.length - 1], 'stop', `gameplay stops while ${what} (${notices})`);
    await pause(page, false);
    const shown = await waitFor(page, `frames after being ${what}`, (s) => s.frames > later.frames + 5, 3000);
    assert.ok(shown.engineTime - later.engineTime < 0.5, `the second ${what} is not played out (${shown.engineTime - later.engineTime} s)`);
    assert.equal(shown.phase, 'Play', 'the run goes on');
    assert.equal(await page.evaluate(() => Module.lpAudio.ctx.state), 'running', 'and its sound');
  }
}

async function tapButton(page, name, timeoutMs = 5000) {
  const s = await waitFor(page, `the button ${name}`, (st) => st.buttons && st.buttons[name], timeoutMs);
  await page.touchscreen.tap(s.buttons[name][0], s.buttons[name][1]);
}

// Opens the game, goes from the start screen into the shop and selects the mint runner's card.
async function openShopAtMint(context) {
  const page = await openGame(context, '');
  await waitFor(page, 'the start screen', (s) => s.phase === 'Prepare' && s.startShown, 30000);
  await tapButton(page, 'ShopButton');
  await waitFor(page, 'the shop', (s) => s.scene === 'ShopScene' && s.buttons && s.buttons.Card_mint, 10000);
  await tapButton(page, 'Card_mint');
  await page.waitForTimeout(300);
  return page;
}

// The shop: in through the start screen's button, a skin bought and worn, the browser's back
// gesture taken as the shop's back button (the page stays), and the skin still worn after a
// reload. The player starts with 500 coins in the browser's storage.
async function checkShop(browser) {
  const context = await newPhone(browser);
  await context.addInitScript(() => {
    if (localStorage.getItem('lipchain/data_center') === null)
      localStorage.setItem('lipchain/data_center', 's:{"keys":["Money"],"values":[500]}');
  });
  const page = await openShopAtMint(context);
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

// A purchase is one save: a tab that dies at any of the purchase's storage writes leaves the
// coins and the skins agreeing on the next visit, bought or not. The death is played by a
// storage that takes no write from the chosen one on; the next visit gets the real storage.
const purchaseDeaths = [
  { diesAt: 'lipchain-prefs/journal', bought: false },  // before the save's commit
  { diesAt: 'lipchain/data_center', bought: true },     // after it: the next start finishes it
  { diesAt: 'lipchain/shop_owned', bought: true },
];

async function checkPurchaseIsOneSave(browser) {
  for (const { diesAt, bought } of purchaseDeaths) {
    const context = await newPhone(browser);
    await context.addInitScript((key) => {
      if (localStorage.getItem('lipchain/data_center') === null)
        localStorage.setItem('lipchain/data_center', 's:{"keys":["Money"],"values":[500]}');
      if (sessionStorage.getItem('lp-died')) return;
      const set = Storage.prototype.setItem;
      const remove = Storage.prototype.removeItem;
      let armed = false;
      let dead = false;
      window.lpArmDeath = () => { armed = true; };
      Storage.prototype.setItem = function (k, v) {
        if (this !== localStorage) return set.call(this, k, v);
        if (armed && k === key) { dead = true; set.call(sessionStorage, 'lp-died', '1'); }
        if (!dead) set.call(this, k, v);
      };
      Storage.prototype.removeItem = function (k) {
        if (this !== localStorage || !dead) remove.call(this, k);
      };
    }, diesAt);
    const page = await openShopAtMint(context);
    await page.evaluate(() => window.lpArmDeath());
    await tapButton(page, 'Action');
    await waitFor(page, 'the purchase', (s) => s.money === 440, 5000);
    assert.ok(await page.evaluate(() => sessionStorage.getItem('lp-died') === '1'), `the tab died at ${diesAt}`);
    await page.reload();
    await page.waitForFunction(() => window.lipchain && window.lipchain.ready, null, { timeout: 60000 });
    const after = await waitFor(page, 'the start screen after the death', (s) => s.phase === 'Prepare', 30000);
    const owned = after.skins.owned.includes('"mint"');
    assert.equal(after.money === 440, owned,
      `died at ${diesAt}: coins and skins agree (money ${after.money}, owned ${after.skins.owned})`);
    assert.equal(owned, bought, `died at ${diesAt}: the purchase is ${bought ? 'finished' : 'undone'} on the next start`);
    const journal = await page.evaluate(() => localStorage.getItem('lipchain-prefs/journal'));
    assert.equal(journal, null, `died at ${diesAt}: no unfinished save is left once the game started`);
    await context.close();
  }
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
  // What the game keeps in the browser, in the bytes of its UTF-16 strings.
  const savedBytes = await page.evaluate(() => Object.keys(localStorage).filter((k) => k.startsWith('lipchain'))
    .reduce((sum, k) => sum + 2 * (k.length + localStorage.getItem(k).length), 0));
  await page.close();
  return savedBytes;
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
  const context = await newPhone(browser);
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

  const refusing = await newPhone(browser, {}, null);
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
  const context = await newPhone(browser);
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
  const context = await newPhone(browser);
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

// A first visit on the phone line with a cold cache, several times: every file that compresses
// sent compressed, what the first frame waits for within its byte budget and well under what the
// whole visit brings, and the first frame's time printed. The 2.5 s target itself is a speed
// target, checked by `node tests/web/measure.mjs SITE 5 --target 2500` on a quiet machine; here a
// bound that a page sent uncompressed (11 s) or gzipped only (4.4 s) fails and a busy machine
// does not (the line alone takes 2.0 s; a loaded machine adds up to a second of start-up). The
// bytes do not depend on the machine, so their budget is tight: about 2.3 s of the line. The
// last visit's context is kept for the offline and update checks.
const firstFrameBoundMs = 3500;
const firstFrameBytes = 350 * 1024;
async function checkFirstVisits(browser) {
  const runs = [];
  for (let i = 0; i < 3; ++i) {
    const visit = await firstVisit(browser, origin + '/', phoneLine, serverLog, { ...phone });
    runs.push(visit);
    if (i < 2) await visit.context.close();
  }
  const last = runs[runs.length - 1];
  const firstFrames = runs.map((r) => r.firstFrameMs);
  const wire = bodyBytes(last.all);
  const atFirstFrame = bodyBytes(last.atFirstFrame);
  console.log(`first visit on the phone line: first frame ${firstFrames.map((t) => t.toFixed(0)).join(', ')} ms ` +
    `(median ${median(firstFrames).toFixed(0)}); ${atFirstFrame} bytes on the wire by the first frame, ${wire} for the whole visit`);
  for (const e of last.all) {
    // The worker asks for the page again to keep it; the browser has it, so the answer is 304.
    assert.ok(e.status === 200 || (e.status === 304 && e.path === 'index.html'), `${e.path} is served (${e.status})`);
    if (/\.(js|wasm|data|html|webmanifest)$/.test(e.path) && fs.existsSync(path.join(liveDir, e.path + '.br')))
      assert.equal(e.encoding, 'br', `${e.path} comes brotli-compressed`);
  }
  const twice = last.all.map((e) => e.path).filter((p, i, all) => p !== 'index.html' && all.indexOf(p) !== i);
  assert.deepEqual(twice, [], 'no file is sent twice in a visit (the service worker takes them from the cache)');
  assert.ok(!last.atFirstFrame.some((e) => e.path.startsWith('sounds/')), 'the sounds stream in after the first frame');
  assert.ok(last.all.some((e) => e.path.startsWith('sounds/')), 'and do come');
  assert.ok(wire < 800 * 1024, `a first visit brings well under the 1.8 MB it once did (${wire} bytes)`);
  assert.ok(atFirstFrame < firstFrameBytes, `the first frame waits for at most ${firstFrameBytes} bytes (${atFirstFrame})`);
  assert.ok(median(firstFrames) < firstFrameBoundMs, `first frame within ${firstFrameBoundMs} ms on the phone line (${firstFrames})`);
  return { context: last.context, page: last.page, firstFrames, wire, atFirstFrame };
}

// What the server answers for each kind of file and each Accept-Encoding a browser sends.
function get(pathname, acceptEncoding) {
  return new Promise((resolve, reject) => {
    const headers = acceptEncoding ? { 'Accept-Encoding': acceptEncoding } : {};
    http.get({ host: '127.0.0.1', port, path: pathname, headers }, (response) => {
      let bytes = 0;
      response.on('data', (chunk) => { bytes += chunk.length; });
      response.on('end', () => resolve({ status: response.statusCode, headers: response.headers, bytes }));
    }).on('error', reject);
  });
}

async function checkServing() {
  const wasm = '/' + firstBuild.wasm;
  const year = 'public, max-age=31536000, immutable';
  const cases = [
    { path: '/', accept: 'gzip, deflate, br', encoding: 'br', cache: 'no-cache', file: 'index.html.br' },
    { path: '/sw.js', accept: 'gzip', encoding: 'gzip', cache: 'no-cache', file: 'sw.js.gz' },
    { path: wasm, accept: 'gzip, deflate, br', encoding: 'br', cache: year, file: firstBuild.wasm + '.br' },
    { path: wasm, accept: 'gzip', encoding: 'gzip', cache: year, file: firstBuild.wasm + '.gz' },
    { path: wasm, accept: 'br;q=0, gzip', encoding: 'gzip', cache: year, file: firstBuild.wasm + '.gz' },
    { path: wasm, accept: null, encoding: undefined, cache: year, file: firstBuild.wasm },
    { path: '/' + Object.values(firstBuild.sounds).find((f) => f.endsWith('.flac')), accept: 'br', encoding: undefined, cache: year },
  ];
  for (const c of cases) {
    const r = await get(c.path, c.accept);
    const what = `${c.path} with Accept-Encoding ${c.accept}`;
    assert.equal(r.status, 200, what);
    assert.equal(r.headers['content-encoding'], c.encoding, `${what}: Content-Encoding`);
    assert.equal(r.headers['cache-control'], c.cache, `${what}: Cache-Control`);
    if (c.file) {
      assert.equal(r.bytes, fs.statSync(path.join(liveDir, c.file)).size, `${what}: sends ${c.file}`);
      assert.equal(r.headers['vary'], 'Accept-Encoding', `${what}: Vary`);
    }
  }
  assert.equal(await get(wasm).then((r) => r.headers['content-type']), 'application/wasm', 'the wasm can compile while it downloads');
  assert.equal((await get('/../../etc/passwd')).status, 404, 'nothing outside the site is served');
}

// A first visitor meets the ads' consent question over the game; the answer is kept for the
// next visits.
async function answerConsent(page) {
  const asked = await waitFor(page, 'the consent question', (s) => s.adScreen && s.adScreen.kind === 'consent', 10000);
  await page.touchscreen.tap(...asked.adScreen.buttons.primary);
  await waitFor(page, 'the consent question to go', (s) => !s.adScreen, 5000);
  await page.waitForFunction(() => localStorage.getItem('lipchain-ads/consent') === '1', null, { timeout: 3000 });
}

// With the server gone altogether, a reload still opens the game from the service worker's
// cache, and it plays: START starts the run and the sounds decode.
async function checkOffline(page, server, build) {
  server.kill();
  await new Promise((resolve) => server.once('exit', resolve));
  await page.reload({ waitUntil: 'commit' });
  await page.waitForFunction(() => window.lipchain && (window.lipchain.ready || window.lipchain.failed), null, { timeout: 30000 });
  assert.equal(await page.evaluate(() => window.lipchain.failed), null, 'the game loads offline');
  assert.equal(await page.evaluate(() => window.lipchain.build), build.version, 'the build the worker kept');
  let start = await waitFor(page, 'the start screen offline', (s) => s.phase === 'Prepare' && s.startShown, 30000);
  if (start.adScreen) {
    await answerConsent(page);
    start = await state(page);
  }
  await page.touchscreen.tap(...start.buttons.StartButton);
  await waitFor(page, 'the run offline', (s) => s.phase === 'Play', 5000);
  const heard = await waitFor(page, 'the sounds offline', (s) => s.audio.clips + s.audio.failed >= soundCount, 10000);
  assert.equal(heard.audio.failed, 0, 'every sound comes from the cache');
  await page.screenshot({ path: path.join(outDir, 'web_offline.png') });
  return startServer(liveDir, port, serverLog);
}

// A new build put on the server: the next visit gets the new page and only the new build's
// files, the service worker swaps its cache for the new build's, and offline it is the new
// build that plays.
async function checkUpdate(page, server) {
  const next = path.join(outDir, 'next-site');
  execFileSync('python3', [path.join(here, '../../tools/web_site.py'), '--stage', path.join(siteDir, '../stage'),
    '--sounds', path.join(siteDir, '../src/app/web/sounds'), '--icons', path.join(here, '../../src/app/web/icons'),
    '--worker', path.join(here, '../../src/app/web/sw.js'), '--out', next, '--stamp', 'the next build'], { stdio: 'ignore' });
  const nextBuild = buildOf(next);
  assert.notEqual(nextBuild.version, firstBuild.version, 'the new build is a new version');
  const oldOnly = firstBuild.files.filter((f) => !nextBuild.files.includes(f));
  assert.ok(oldOnly.length > 0, 'some file changed name');
  for (const entry of fs.readdirSync(liveDir)) fs.rmSync(path.join(liveDir, entry), { recursive: true });
  fs.cpSync(next, liveDir, { recursive: true });
  clearLog(serverLog);
  await page.reload({ waitUntil: 'commit' });
  await page.waitForFunction(() => window.lipchain && window.lipchain.ready, null, { timeout: 60000 });
  assert.equal(await page.evaluate(() => window.lipchain.build), nextBuild.version, 'the next visit runs the new build');
  let caches = [];
  for (const deadline = Date.now() + 30000; Date.now() < deadline; await page.waitForTimeout(250)) {
    caches = await page.evaluate(() => window.caches.keys());
    if (caches.length === 1 && caches[0] === 'lipchain-' + nextBuild.version) break;
  }
  assert.deepEqual(caches, ['lipchain-' + nextBuild.version], 'the new build\'s cache replaced the old one');
  const allowed = new Set([...nextBuild.files, 'index.html', 'sw.js']);
  const sent = served(serverLog).map((e) => e.path);
  assert.deepEqual(sent.filter((p) => !allowed.has(p)), [], 'the server sent only the new build\'s files');
  const loaded = await page.evaluate(() => performance.getEntriesByType('resource').map((r) => new URL(r.name).pathname.slice(1)));
  assert.deepEqual(loaded.filter((p) => !allowed.has(p)), [], 'the page loaded only the new build\'s files');
  const cached = await page.evaluate(async () => {
    const cache = await caches.open((await caches.keys())[0]);
    return (await cache.keys()).map((r) => new URL(r.url).pathname.slice(1));
  });
  assert.deepEqual(cached.filter((p) => p !== '' && !nextBuild.files.includes(p)), [], 'the cache holds only the new build');
  assert.equal(cached.length, nextBuild.files.length + 1, 'all of it, and the page');
  server = await checkOffline(page, server, nextBuild);
  return server;
}

// What portals check on upload: relative addresses only, file names of letters, digits and
// _-., no file over 512 KB where that can be helped (the wasm is one program), saves under
// 500 KB.
function checkPortalRules(savedBytes) {
  const tooBig = [];
  for (const entry of fs.readdirSync(siteDir, { recursive: true, withFileTypes: true })) {
    if (!entry.isFile()) continue;
    const rel = path.relative(siteDir, path.join(entry.parentPath ?? entry.path, entry.name));
    for (const part of rel.split(path.sep)) assert.match(part, /^[A-Za-z0-9_.-]+$/, `${rel}: a portal's file name`);
    const size = fs.statSync(path.join(siteDir, rel)).size;
    if (size > 512 * 1024) tooBig.push(`${rel} (${size} bytes)`);
  }
  assert.ok(tooBig.every((f) => f.startsWith(firstBuild.wasm + ' ')), `only the wasm is over 512 KB (${tooBig})`);
  const page = fs.readFileSync(path.join(siteDir, 'index.html'), 'utf8');
  const addresses = [...page.matchAll(/(?:src|href)\s*=\s*["']([^"']+)/g)].map((m) => m[1]);
  addresses.push(...firstBuild.files, firstBuild.js, firstBuild.wasm, firstBuild.data, 'sw.js');
  for (const a of addresses) assert.ok(!/^(\/|[a-z]+:)/i.test(a), `'${a}' is a relative address`);
  assert.ok(savedBytes < 500 * 1024, `the saves stay under 500 KB (${savedBytes} bytes)`);
  console.log(`portal checks: ${tooBig.length ? tooBig.join(', ') + ' over 512 KB (one program); ' : ''}saves ${savedBytes} bytes`);
}

// In landscape the game keeps a portrait column; the same finger travel steers the runner as
// far as in portrait, and a drag far past the column stops the runner at the road's edge.
async function checkLandscapeSteering(browser) {
  const context = await newPhone(browser);
  const page = await openGame(context, '?level=1&ads=off');
  const start = await waitFor(page, 'the start screen', (s) => s.phase === 'Prepare' && s.startShown, 30000);
  await page.touchscreen.tap(...start.buttons.StartButton);
  await waitFor(page, 'the run', (s) => s.phase === 'Play', 5000);
  const finger = new Finger(await context.newCDPSession(page));
  const travel = 60;  // CSS pixels: the same distance on the glass either way
  // Drags and holds until `settle` seconds of game time have passed (the camera follows the
  // runner with a lag, and a slow machine draws fewer frames a second).
  const steer = async (x, y, to, settle) => {
    await finger.down(x, y);
    await page.waitForTimeout(100);
    await finger.moveTo(to, y, 8);
    const moved = await state(page);
    const s = await waitFor(page, 'the runner to settle', (now) => now.engineTime >= moved.engineTime + settle, 30000);
    await finger.up();
    return s;
  };
  const portrait = await steer(150, 640, 150 + travel, 0.1);
  const portraitFar = await steer(60, 640, 389, 3);
  await page.setViewportSize({ width: 844, height: 390 });
  await waitFor(page, 'the landscape layout', (s) => s.height === 390 * 3, 5000);
  const landscape = await steer(300, 300, 300 + travel, 0.1);
  const landscapeFar = await steer(300, 300, 840, 3);
  await page.screenshot({ path: path.join(outDir, 'web_landscape.png') });
  const landscapeFarLeft = await steer(540, 300, 4, 3);
  await page.screenshot({ path: path.join(outDir, 'web_landscape_left.png') });
  assert.ok(portrait.runnerOffset > 0.5, `a drag steers (${portrait.runnerOffset})`);
  assert.ok(Math.abs(landscape.runnerOffset - portrait.runnerOffset) < 0.01,
    `landscape steers as far as portrait for the same travel (${landscape.runnerOffset} vs ${portrait.runnerOffset})`);
  // However far the finger goes, past the column and to the window's edge, the runner stops at
  // the road's edge, as in portrait.
  // At the road's edge the runner and its counter stay in view: in the landscape column too.
  for (const [name, far, side] of [['portrait', portraitFar, 1], ['landscape', landscapeFar, 1],
    ['landscape', landscapeFarLeft, -1]]) {
    assert.ok(side * far.runnerX > 4.9 && side * far.runnerX <= 5 + 1e-4, `${name}: a long drag takes the runner to the road's edge and no farther (${far.runnerX})`);
    assert.equal(far.runInView, true, `${name}: the runner at the road's edge (${far.runnerX}) and its counter are in view`);
  }
  await context.close();
}

async function checkNoAdService(browser) {
  const context = await newPhone(browser);
  const page = await openGame(context, '?ads=off');
  const s = await waitFor(page, 'the start screen', (x) => x.phase === 'Prepare', 30000);
  assert.equal(s.adService, false, '?ads=off leaves the game without an ad service');
  assert.equal(await page.evaluate(() => window.lipchain.ads().provider), 'none');
  await context.close();
}

async function checkFailedLoads(browser) {
  const context = await newPhone(browser);
  await expectMessage(context, '**/lipchain.*.data', null, /files could not be loaded/, 'web_no_assets.png');
  await expectMessage(context, '**/lipchain.*.wasm', null, /files could not be loaded/);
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

let server = await startServer(liveDir, port, serverLog);
const browser = await chromium.launch({ executablePath: findChromium(), args: browserArgs });
let failedTest = null;
try {
  await timed('serving', checkServing);
  const visit = await timed('first visits', () => checkFirstVisits(browser));
  server = await timed('offline', () => checkOffline(visit.page, server, firstBuild));
  server = await timed('update', () => checkUpdate(visit.page, server));
  await visit.context.close();
  // The rest runs on the first build again.
  for (const entry of fs.readdirSync(liveDir)) fs.rmSync(path.join(liveDir, entry), { recursive: true });
  fs.cpSync(siteDir, liveDir, { recursive: true });
  const run = await timed('a won run', () => playRun(browser));
  console.log(`run: finished level ${run.finished.level}; saved level ${run.after.savedLevel}, money ${run.after.money}`);
  const savedBytes = await timed('saved', () => checkSaved(run.context, run.after));
  await run.context.close();
  // A browser started again: a new context given only the storage the first one left.
  const restarted = await browser.newContext({ ...phone, storageState: path.join(outDir, 'storage.json') });
  await checkSaved(restarted, run.after);
  await restarted.close();
  await timed('a skipped level', () => checkSkipLevel(browser));
  await timed('a portal\'s ads', () => checkPortalProvider(browser));
  await timed('no ad service', () => checkNoAdService(browser));
  await timed('landscape steering', () => checkLandscapeSteering(browser));
  await timed('the shop', () => checkShop(browser));
  await timed('a purchase is one save', () => checkPurchaseIsOneSave(browser));
  await timed('bad storage', () => checkBadStorage(browser));
  await timed('loading screen', () => checkLoadingScreen(browser));
  await timed('layout', () => checkLayout(browser));
  await timed('failed loads', () => checkFailedLoads(browser));
  checkPortalRules(savedBytes);
  fs.writeFileSync(path.join(outDir, 'stats.json'), JSON.stringify({ ...run.stats,
    phoneLine: { firstFrameMs: visit.firstFrames, bytesOnTheWire: visit.wire, bytesByTheFirstFrame: visit.atFirstFrame } }, null, 2) + '\n');
  console.log(`browser frame: logic ${run.stats.logicMs.toFixed(3)} ms, drawing ${run.stats.drawMs.toFixed(3)} ms ` +
    `(mean of ${run.stats.frames} frames, one every ${run.stats.intervalMs.toFixed(1)} ms); navigation to first drawn frame ${run.stats.firstFrameMs.toFixed(0)} ms`);
  console.log('web test passed');
} catch (e) {
  failedTest = e;
} finally {
  console.log(`times: ${timings.join(', ')}`);
  await browser.close();
  server.kill();
}
if (failedTest) {
  console.error('web test FAILED:', failedTest.stack || failedTest.message);
  process.exit(1);
}
