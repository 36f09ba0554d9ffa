// The phone profile the page's start-up is measured on, shared by the page bench and the
// start-up profile: a page of 844 x 390 at pixel ratio 3 with touch, the processor slowed
// `rate` times and, given `link` (Mbit/s), the files over a phone's link (40 ms latency);
// the first frame put on the page told on the console, so that waiting for it loads none of
// the driver's own script into the page while the start-up is timed.

// A new phone page in `browser`; answers the page, its CDP session, and a promise of its
// first frame (window.firstFrame holds the moment). `before` runs in the page first too.
export async function phonePage(browser, { rate = 4, link = 0, before } = {}) {
  const context = await browser.newContext({ viewport: { width: 844, height: 390 }, deviceScaleFactor: 3, hasTouch: true, isMobile: true });
  const page = await context.newPage();
  const shown = new Promise((resolve) => page.on('console', (m) => { if (m.text() === 'first frame') resolve(); }));
  await page.addInitScript(() => {
    const put = CanvasRenderingContext2D.prototype.putImageData;
    CanvasRenderingContext2D.prototype.putImageData = function (...a) {
      if (window.firstFrame === undefined) {
        window.firstFrame = performance.now();
        console.log('first frame');
      }
      return put.apply(this, a);
    };
  });
  if (before) await page.addInitScript(before);
  const cdp = await context.newCDPSession(page);
  await cdp.send('Emulation.setCPUThrottlingRate', { rate });
  if (link > 0) {
    await cdp.send('Network.enable');
    await cdp.send('Network.emulateNetworkConditions', {
      offline: false, latency: 40, downloadThroughput: link * 1e6 / 8, uploadThroughput: link * 1e6 / 8,
    });
  }
  return { context, page, cdp, shown };
}
