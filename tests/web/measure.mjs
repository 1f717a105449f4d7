// First visits of the web build as a phone would make them: the time from navigation to the
// first drawn frame, on loopback and on an emulated 1.44 Mbit/s, 150 ms line, each with a cold
// cache, and the bytes on the wire as the server counted them; prints the median of several runs.
// The browser test uses the same visit.
//
// With --target MS it fails (exit 1) when the phone line's median first frame is not under MS.
//
// usage: node measure.mjs SITE_DIR [RUNS] [--target MS]
import { execFileSync, spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { chromium } from 'playwright-core';

const here = path.dirname(fileURLToPath(import.meta.url));

// 1.44 Mbit/s down, 150 ms of latency, as Chromium's network emulation applies them.
export const phoneLine = { offline: false, latency: 150, downloadThroughput: 1440000 / 8, uploadThroughput: 675000 / 8 };
export const phone = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, hasTouch: true, isMobile: true };
export const browserArgs = ['--enable-unsafe-swiftshader', '--use-angle=swiftshader', '--disable-background-networking',
  '--disable-component-update', '--disable-sync', '--no-first-run', '--disable-quic'];

// Users' browsers live in different places; a setting wins, then chromium on PATH.
export function findChromium() {
  if (process.env.LIPCHAIN_CHROMIUM) return process.env.LIPCHAIN_CHROMIUM;
  for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
    try {
      return execFileSync('which', [name], { encoding: 'utf8' }).trim();
    } catch (e) { /* next */ }
  }
  throw new Error('no chromium on PATH (set LIPCHAIN_CHROMIUM)');
}

// The project's server on SITE_DIR, logging every response to `log` (one JSON line each).
export async function startServer(siteDir, port, log) {
  const args = [path.join(here, '../../tools/web_serve.py'), siteDir, String(port)];
  if (log) args.push('--log', log);
  const server = spawn('python3', args, { stdio: ['ignore', 'pipe', 'inherit'] });
  await new Promise((resolve, reject) => {
    server.on('exit', (code) => reject(new Error(`server exited (${code})`)));
    server.stdout.on('data', (d) => { if (String(d).includes('serving')) resolve(); });
  });
  return server;
}

// What the server sent since the log was last cleared: [{ path, status, encoding, bytes }].
export function served(log) {
  if (!fs.existsSync(log)) return [];
  return fs.readFileSync(log, 'utf8').split('\n').filter(Boolean).map((l) => JSON.parse(l));
}
export const clearLog = (log) => fs.writeFileSync(log, '');
export const bodyBytes = (entries) => entries.reduce((sum, e) => sum + e.bytes, 0);

// One cold visit: a fresh context (no cache, no service worker), the line emulated from the first
// request on. Waits for the first frame, then until what streams in after it is in and the
// service worker holds the build. The bytes are the response bodies the server sent.
export async function firstVisit(browser, address, line, log, contextOptions = {}) {
  const context = await browser.newContext({ ...phone, ...contextOptions });
  const page = await context.newPage();
  const cdp = await context.newCDPSession(page);
  await cdp.send('Network.enable');
  if (line) await cdp.send('Network.emulateNetworkConditions', line);
  clearLog(log);
  await page.goto(address, { waitUntil: 'commit' });
  await page.waitForFunction(() => window.lipchain && (window.lipchain.ready || window.lipchain.failed), null, { timeout: 60000 });
  const { firstFrameMs, failed } = await page.evaluate(() => window.lipchain);
  if (failed) throw new Error(`the page failed to load: ${failed}`);
  // The server sends at once and the browser throttles, so what the first frame waited for is
  // told by when the page asked for it.
  const asked = new Set(await page.evaluate((ms) => performance.getEntriesByType('resource')
    .filter((r) => r.startTime < ms).map((r) => new URL(r.name).pathname.slice(1)), firstFrameMs));
  await page.waitForFunction(() => window.lipchain.worker === 'activated', null, { timeout: 60000 });
  const all = served(log);
  const atFirstFrame = all.filter((e, i) => asked.has(e.path) || (e.path === 'index.html' && i === 0));
  return { context, page, firstFrameMs, atFirstFrame, all };
}

export const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

if (import.meta.url === pathToFileURL(process.argv[1]).href) {
  const args = process.argv.slice(2);
  const at = args.indexOf('--target');
  const target = at >= 0 ? Number(args.splice(at, 2)[1]) : null;
  const [siteDir, runsText] = args;
  if (!siteDir || (target !== null && !(target > 0))) {
    console.error('usage: node measure.mjs SITE_DIR [RUNS] [--target MS]');
    process.exit(2);
  }
  const runs = Number(runsText || 5);
  let phoneMedian = null;
  const log = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'lipchain-measure-')), 'served.jsonl');
  const port = Number(process.env.LIPCHAIN_MEASURE_PORT || 8291);
  const server = await startServer(siteDir, port, log);
  const browser = await chromium.launch({ executablePath: findChromium(), args: browserArgs });
  try {
    for (const [name, line] of [['loopback', null], ['phone line', phoneLine]]) {
      const results = [];
      for (let i = 0; i < runs; ++i) {
        const visit = await firstVisit(browser, `http://127.0.0.1:${port}/`, line, log);
        results.push(visit);
        await visit.context.close();
      }
      if (line) phoneMedian = median(results.map((r) => r.firstFrameMs));
      console.log(`${name}: first frame ${results.map((r) => r.firstFrameMs.toFixed(0)).join(', ')} ms ` +
        `(median ${median(results.map((r) => r.firstFrameMs)).toFixed(0)}); bytes on the wire by the first frame ` +
        `${median(results.map((r) => bodyBytes(r.atFirstFrame)))}, for the whole visit ${median(results.map((r) => bodyBytes(r.all)))}`);
    }
  } finally {
    await browser.close();
    server.kill();
  }
  if (target !== null && !(phoneMedian < target)) {
    console.error(`the phone line's median first frame, ${phoneMedian.toFixed(0)} ms, is not under the target of ${target} ms`);
    process.exit(1);
  }
}
