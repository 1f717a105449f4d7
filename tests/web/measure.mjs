// First visits of the web build as a phone would make them: bytes on the wire and the time from
// navigation to the first drawn frame, on loopback and on an emulated 1.44 Mbit/s, 150 ms line,
// each with a cold cache; prints the median of several runs.
//
// usage: node measure.mjs URL [RUNS]   (the site must already be served at URL)
import { execFileSync } from 'node:child_process';
import { chromium } from 'playwright-core';

const [url, runsText] = process.argv.slice(2);
const runs = Number(runsText || 5);
export const phoneLine = { offline: false, latency: 150, downloadThroughput: 1440000 / 8, uploadThroughput: 675000 / 8 };

function findChromium() {
  if (process.env.LIPCHAIN_CHROMIUM) return process.env.LIPCHAIN_CHROMIUM;
  return execFileSync('which', ['chromium'], { encoding: 'utf8' }).trim();
}

// One cold visit: a fresh context (no cache, no service worker), the line emulated from the
// first request on.
export async function firstVisit(browser, address, line) {
  const context = await browser.newContext({ viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, hasTouch: true, isMobile: true });
  const page = await context.newPage();
  const cdp = await context.newCDPSession(page);
  await cdp.send('Network.enable');
  await cdp.send('Network.setCacheDisabled', { cacheDisabled: false });
  if (line) await cdp.send('Network.emulateNetworkConditions', line);
  let wire = 0;
  cdp.on('Network.loadingFinished', (e) => { wire += e.encodedDataLength; });
  await page.goto(address, { waitUntil: 'commit' });
  await page.waitForFunction(() => window.lipchain && (window.lipchain.ready || window.lipchain.failed), null, { timeout: 60000 });
  const firstFrameMs = await page.evaluate(() => window.lipchain.firstFrameMs);
  const bytesAtFirstFrame = wire;
  await page.waitForTimeout(line ? 6000 : 1500);  // what streams in after the first frame
  await context.close();
  return { firstFrameMs, bytesAtFirstFrame, bytes: wire };
}

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

if (url) {
  const browser = await chromium.launch({ executablePath: findChromium(), args: ['--enable-unsafe-swiftshader', '--use-angle=swiftshader', '--disable-quic'] });
  for (const [name, line] of [['loopback', null], ['phone line', phoneLine]]) {
    const results = [];
    for (let i = 0; i < runs; ++i) results.push(await firstVisit(browser, url, line));
    console.log(`${name}: first frame ${results.map((r) => r.firstFrameMs.toFixed(0)).join(', ')} ms (median ${median(results.map((r) => r.firstFrameMs)).toFixed(0)});` +
      ` bytes at first frame ${median(results.map((r) => r.bytesAtFirstFrame))}, in all ${median(results.map((r) => r.bytes))}`);
  }
  await browser.close();
}
