// The web page in headless Chromium, served by scripts/serve-web.sh, seen as a visitor sees it:
//   frames PAGE_DIR REPLAY OUT_DIR   the program's frames and the visible picture against korvel-replay's,
//                                    with clicks (desktop) and taps (a phone held upright)
//   realtime PAGE_DIR OUT_DIR        frames on the display's ticks in the scene, a click shows the badge,
//                                    F asks for full screen, the space bar ends the run and leaves it
//   load PAGE_DIR OUT_DIR            the cold load's bytes and the wasm's size against their budgets,
//                                    each file missing (or the wasm damaged) gives its message, Back
//                                    resumes, a hidden tab pauses and resumes without a burst, the
//                                    space bar gets through a click flood in the splash
//   measure URL PAGE_DIR RUNS OUT    (no test) bytes and time to the first frame over throttled links,
//                                    repeats and skips per display frame, for a page already served at
//                                    URL; and OUT/web-page.png, the picture of the page in the README
// Every case also fails on any console error, uncaught exception or failed load the page did not expect.
// Run with node (Debian 12's Node 18 or later); Chromium is Debian's `chromium`.
import { spawnSync } from "node:child_process";
import { copyFileSync, linkSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, statSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { launch, serve } from "./browser.mjs";
import { decodePng, readPng } from "./png.mjs";

const kWidth = 640, kHeight = 480;
const kHotspot = { x: (168 + 249) >> 1, y: (352 + 409) >> 1 };  // the middle of the babe's bikini bottoms
const kBadge = { left: 500, top: 435, right: 640, bottom: 470 };  // where "Korvel = N" is drawn, in white
const kSplashFlips = 2000;
const kWasmBudget = 400 * 1000;       // bytes of korvel.wasm as built
const kColdLoadBudget = 1200 * 1000;  // bytes a cold load transfers, headers included
const kTickSamples = 600;             // display frames watched for repeats and skips (10 s at 60 Hz)
const kRepeatSkipBudget = 0.01;       // of them

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

function check(condition, message) {
  if (!condition) throw new Error(message);
}

// The one fixture: a server (scripts/serve-web.sh) for `pageDir` and a browser, for a table of cases;
// each case gets a new tab with its viewport. `expectErrors` cases (a file the server lacks) may log
// the failed requests; every other case fails on any error the page reported.
async function withBrowser(pageDir, cases, run) {
  const server = await serve(pageDir);
  const browser = await launch({ width: 1280, height: 960 });
  try {
    for (const c of cases) {
      const page = await browser.newPage();
      await page.emulate(c.viewport || { width: 1280, height: 960 });
      await run(c, page, server.url, browser);
      if (!c.expectErrors) check(page.errors.length === 0, `${c.name}: the page reported errors:\n  ${page.errors.join("\n  ")}`);
      console.log(`${c.name}: passed`);
      await page.send("Page.close").catch(() => {});
    }
  } finally {
    await browser.close();
    await server.close();
  }
}

function runReplay(replay, outDir, frames, shots, script) {
  mkdirSync(outDir, { recursive: true });
  const args = ["--frames", String(frames), "--shot", shots.join(","), "--out", outDir];
  if (script) {
    const path = join(outDir, "script.txt");
    writeFileSync(path, script);
    args.push("--script", path);
  }
  const result = spawnSync(replay, args, { encoding: "utf8" });
  check(result.status === 0, `korvel-replay ${args.join(" ")} failed: ${result.stderr}`);
  return (flip) => readPng(join(outDir, `frame-${String(flip).padStart(6, "0")}.png`));
}

// How many pixels of two RGB pictures of `width` x `height` differ, and the first of them.
function compare(actual, expected, width = kWidth, height = kHeight) {
  let differing = 0, first = null;
  for (let i = 0; i < width * height; ++i) {
    const o = i * 3;
    if (actual[o] !== expected[o] || actual[o + 1] !== expected[o + 1] || actual[o + 2] !== expected[o + 2]) {
      if (first === null) first = `(${i % width}, ${Math.floor(i / width)})`;
      ++differing;
    }
  }
  return { differing, first };
}

// The replay's frame as the page must show it in an output of `ow` x `oh` device pixels at a whole
// scale: enlarged `scale` times with nearest filtering, centred between black bars.
function scaledFrame(rgb, ow, oh, scale) {
  const out = Buffer.alloc(ow * oh * 3);
  const x0 = (ow - kWidth * scale) >> 1, y0 = (oh - kHeight * scale) >> 1;
  for (let y = 0; y < kHeight * scale; ++y) {
    for (let x = 0; x < kWidth * scale; ++x) {
      rgb.copy(out, ((y0 + y) * ow + x0 + x) * 3, (Math.floor(y / scale) * kWidth + Math.floor(x / scale)) * 3,
        (Math.floor(y / scale) * kWidth + Math.floor(x / scale)) * 3 + 3);
    }
  }
  return out;
}

// ---- frames ----
// The page's deterministic mode against korvel-replay: splash frames, the first scene frame, frames
// after a click (or tap) on the hotspot made while the page waited at the first scene frame, and after
// a double click (or double tap) later (the replay's script clicks after the same flips), past the
// babe's kick. Each gesture must change the picture, so that the comparison would see one lost.
// Where the viewport is a whole multiple of the picture, the screenshot itself (what is on the
// screen, at device pixel ratio 1 and 2) must equal the replay's frame enlarged so.
const kFrameCases = [
  // 800 x 600 is no whole multiple of the picture: the gestures go through the sharp scaled view.
  { name: "mouse at 800 x 600", viewport: { width: 800, height: 600 }, input: "mouse" },
  { name: "screen at 1280 x 1000, ratio 1", viewport: { width: 1280, height: 1000 }, input: "mouse", screen: 2 },
  { name: "screen at 640 x 500, ratio 2", viewport: { width: 640, height: 500, deviceScaleFactor: 2 }, input: "mouse", screen: 2 },
  // A phone held upright: taps, the picture across the whole width, the hint under it.
  { name: "taps on a phone, portrait", viewport: { width: 390, height: 844, deviceScaleFactor: 3, mobile: true },
    input: "touch", portrait: true, picture: "phone-portrait.png" },
];

async function frames(pageDir, replay, outDir) {
  const clickAfter = kSplashFlips + 1, doubleAfter = kSplashFlips + 101;
  const shots = [1, 1000, clickAfter, clickAfter + 1, clickAfter + 2, clickAfter + 10, doubleAfter,
                 doubleAfter + 1, doubleAfter + 10, doubleAfter + 100, doubleAfter + 200];
  const last = shots[shots.length - 1];
  const changed = [clickAfter + 10, doubleAfter + 10];
  const withGestures = runReplay(replay, join(outDir, "gestures"), last, shots, `${clickAfter} click\n${doubleAfter} dblclick\n`);
  const clickOnly = runReplay(replay, join(outDir, "click-only"), last, changed, `${clickAfter} click\n`);
  const plain = runReplay(replay, join(outDir, "plain"), last, changed, null);
  check(compare(clickOnly(changed[0]).rgb, plain(changed[0]).rgb).differing > 0,
    "the scripted click changes nothing in the replay's frame: the comparison could not see a lost click");
  check(compare(withGestures(changed[1]).rgb, clickOnly(changed[1]).rgb).differing > 0,
    "the scripted double click changes nothing in the replay's frame: the comparison could not see it lost");

  await withBrowser(pageDir, kFrameCases, async (c, page, url) => {
    await page.goto(`${url}?deterministic=1&pause=${shots.join(",")}`);
    let singleAt = 0;
    for (const flip of shots) {
      await page.waitFor(`korvelPage.pausedAt === ${flip}`, 120000, `the page to wait at flip ${flip}`);
      const expected = withGestures(flip).rgb;
      const { differing, first } = compare(await page.framePixels(), expected);
      check(differing === 0, `${c.name}, flip ${flip}: ${differing} pixels differ from korvel-replay's, the first at ${first}`);
      if (c.screen) {
        const shot = decodePng(await page.screenshot(), "the screenshot");
        const ow = Math.round(c.viewport.width * (c.viewport.deviceScaleFactor || 1));
        const oh = Math.round(c.viewport.height * (c.viewport.deviceScaleFactor || 1));
        check(shot.width === ow && shot.height === oh, `${c.name}: the screenshot is ${shot.width} x ${shot.height}, not ${ow} x ${oh}`);
        const seen = compare(shot.rgb, scaledFrame(expected, ow, oh, c.screen), ow, oh);
        check(seen.differing === 0, `${c.name}, flip ${flip}: ${seen.differing} pixels on the screen differ from ` +
          `korvel-replay's frame enlarged ${c.screen} times, the first at ${seen.first}`);
      }
      if (flip === clickAfter || flip === doubleAfter) {
        const [x, y] = await page.pagePointOf(kHotspot.x, kHotspot.y);
        if (c.input === "touch") {
          // Taps further apart than a double tap's are two single taps.
          if (flip === doubleAfter) await sleep(Math.max(0, 700 - (Date.now() - singleAt)));
          await page.tap(x, y);
          singleAt = Date.now();
          if (flip === doubleAfter) await page.tap(x, y);
        } else {
          await page.click(x, y);
          if (flip === doubleAfter) await page.click(x, y, 2);
        }
      }
      if (c.portrait && flip === doubleAfter + 10) await portraitLayout(c, page, outDir);
      await page.evaluate("korvelPage.resume()");
    }
    console.log(`${c.name}: ${shots.length} frames equal to korvel-replay's, pixel for pixel`);
  });
}

// On a phone held upright: the picture as wide as the screen, and the landscape hint under it.
async function portraitLayout(c, page, outDir) {
  const layout = JSON.parse(await page.evaluate(`JSON.stringify((() => {
    const c = [document.getElementById("frame"), document.getElementById("view")].find((e) => e.style.display === "block");
    const r = c.getBoundingClientRect(), h = document.getElementById("hint"), hr = h.getBoundingClientRect();
    return { left: r.left, width: r.width, bottom: r.bottom, hint: !h.hidden && getComputedStyle(h).display !== "none",
             hintTop: hr.top, hintText: h.textContent };
  })())`));
  check(Math.abs(layout.left) < 0.5 && Math.abs(layout.width - c.viewport.width) < 0.5,
    `${c.name}: the picture is ${layout.width} CSS px wide at ${layout.left}, not the screen's ${c.viewport.width}`);
  check(layout.hint && /landscape/.test(layout.hintText) && layout.hintTop >= layout.bottom - 0.5,
    `${c.name}: no landscape hint under the picture (${JSON.stringify(layout)})`);
  writeFileSync(join(outDir, c.picture), await page.screenshot());
}

// ---- realtime ----
// White pixels where the badge is drawn.
function badgePixels(rgb) {
  let count = 0;
  for (let y = kBadge.top; y < kBadge.bottom; ++y) {
    for (let x = kBadge.left; x < kBadge.right; ++x) {
      const o = (y * kWidth + x) * 3;
      if (rgb[o] === 255 && rgb[o + 1] === 255 && rgb[o + 2] === 255) ++count;
    }
  }
  return count;
}

// Over `ticks` of the display's frames (requestAnimationFrame), how many showed the flip before
// again (repeats) and how many flips were never shown (skips).
async function repeatsAndSkips(page, ticks) {
  const steps = await page.evaluate(`new Promise((resolve) => {
    const steps = [];
    let last = null;
    const tick = () => {
      if (last !== null) steps.push(korvelPage.flips - last);
      last = korvelPage.flips;
      if (steps.length < ${ticks}) requestAnimationFrame(tick); else resolve(steps);
    };
    requestAnimationFrame(tick);
  })`);
  const repeats = steps.filter((d) => d === 0).length;
  const skips = steps.reduce((n, d) => n + Math.max(0, d - 1), 0);
  return { repeats, skips, ticks: steps.length };
}

async function realtime(pageDir, outDir) {
  mkdirSync(outDir, { recursive: true });
  await withBrowser(pageDir, [{ name: "real time" }], async (c, page, url) => {
    await page.goto(url);
    const firstFrame = await page.waitFor("korvelPage.firstFlipAt", 30000, "the first frame");
    console.log(`time from navigation to the first frame: ${firstFrame.toFixed(1)} ms`);
    await page.waitFor(`korvelPage.flips > ${kSplashFlips}`, 60000, "the scene");
    const { repeats, skips, ticks } = await repeatsAndSkips(page, kTickSamples);
    console.log(`over ${ticks} display frames in the scene: ${repeats} repeats, ${skips} skips`);
    check(repeats + skips <= ticks * kRepeatSkipBudget,
      `${repeats} repeats and ${skips} skips over ${ticks} display frames: more than ${kRepeatSkipBudget * 100} %`);

    // The babe refuses clicks while she kicks (about a second), and she kicks by herself in real
    // time: a refused click is tried again, as on the desktop.
    const [x, y] = await page.pagePointOf(kHotspot.x, kHotspot.y);
    let before = 0;
    let after = 0;
    for (let attempt = 0; attempt < 3 && after <= before + 30; ++attempt) {
      if (attempt > 0) await sleep(1500);
      before = badgePixels(await page.framePixels());
      await page.click(x, y);
      // The badge blinks on the scene's timers: it is looked for over the next seconds.
      after = 0;
      for (const end = Date.now() + 3000; Date.now() < end && after <= before + 30;) {
        after = Math.max(after, badgePixels(await page.framePixels()));
        await sleep(50);
      }
      console.log(`badge pixels before click ${attempt + 1} ${before}, after it ${after}`);
    }
    check(after > before + 30, "a click on the hotspot did not show the badge");
    writeFileSync(join(outDir, "page.png"), await page.screenshot());

    // F asks for full screen, which headless Chromium allows after a key stroke; the run's end leaves it.
    await page.pressKey("f", "KeyF");
    await page.waitFor("document.fullscreenElement === document.documentElement", 3000, "full screen after F");
    await page.pressSpace();
    await page.waitFor("korvelPage.endedWith !== null", 5000, "the run to end after the space bar");
    check(await page.evaluate("korvelPage.endedWith") === 0, "the run did not end with status 0");
    await page.waitFor("document.fullscreenElement === null", 3000, "the end of the run to leave full screen");
    const shown = await page.evaluate(`(() => { const s = document.getElementById("status");
      return getComputedStyle(s).display !== "none" && s.textContent; })()`);
    check(shown && shown.includes("ended"), "the page does not show that the run has ended");
    const flips = await page.evaluate("korvelPage.flips");
    await sleep(300);
    check(await page.evaluate("korvelPage.flips") === flips, "frames are still flipped after the end");
    writeFileSync(join(outDir, "page-ended.png"), await page.screenshot());
  });
}

// ---- load ----
// A copy of the page without `missing` (and its compressed copies), with `damaged` holding bytes
// that are no WebAssembly, or with the first picture in the data package `unreadable` (its first
// bytes, the bitmap's signature, overwritten); hard links where the file system allows them.
function pageVariant(pageDir, { missing, damaged, unreadable }) {
  const dir = mkdtempSync(join(tmpdir(), "korvel-page-"));
  for (const name of readdirSync(pageDir)) {
    const base = name.replace(/\.(br|gz)$/, "");
    if (base === missing || ((base === damaged || base === unreadable) && name !== base)) continue;
    if (name === damaged) {
      writeFileSync(join(dir, name), Buffer.from("\0asm\x01\0\0\0 this is not a module".padEnd(4096, "?")));
      continue;
    }
    if (name === unreadable) {
      const bytes = readFileSync(join(pageDir, name));
      bytes.write("XX", 0, "latin1");
      writeFileSync(join(dir, name), bytes);
      continue;
    }
    try {
      linkSync(join(pageDir, name), join(dir, name));
    } catch {
      copyFileSync(join(pageDir, name), join(dir, name));
    }
  }
  return dir;
}

// The status line's text when it shows a failure, or null.
const kFailure = `(() => { const s = document.getElementById("status");
  return s.classList.contains("failed") && getComputedStyle(s).display !== "none" ? s.textContent : null; })()`;

const kLoadCases = [
  // Chromium asks for Brotli; a browser that asks for gzip alone (Brotli only over HTTPS) must fit too.
  { name: "cold load", kind: "budget", encoding: "br" },
  { name: "cold load, gzip only", kind: "budget", encoding: "gzip", acceptEncoding: "gzip" },
  ...["korvel.data", "korvel.wasm", "korvel.js"].map((file) => ({
    name: `${file} missing`, kind: "failure", variant: { missing: file }, file, expectErrors: true,
    picture: file === "korvel.wasm" ? "failed-load.png" : null })),
  { name: "korvel.wasm damaged", kind: "failure", variant: { damaged: "korvel.wasm" }, file: "korvel.wasm", expectErrors: true },
  // A fault in the program itself: the picture's decoder raises, which the page build does not catch.
  // Deterministic, so that the pictures are loaded (after the splash) within seconds.
  { name: "a picture unreadable", kind: "failure", variant: { unreadable: "korvel.data" }, query: "?deterministic=1",
    message: /^The demo stopped with an error: cannot load \/korvel\/\w+\.bmp: .+ Reload the page to run it again\./,
    withinMs: 60000, expectErrors: true },
  { name: "away and back", kind: "back", picture: "after-back.png" },
  { name: "hidden and shown", kind: "hidden" },
  { name: "a click flood in the splash", kind: "flood" },
];

async function load(pageDir, outDir) {
  mkdirSync(outDir, { recursive: true });
  const wasmBytes = statSync(join(pageDir, "korvel.wasm")).size;
  console.log(`korvel.wasm: ${wasmBytes} bytes`);
  check(wasmBytes <= kWasmBudget, `korvel.wasm is ${wasmBytes} bytes, over the budget of ${kWasmBudget}`);

  // The failures are served from copies of the page, one server each; the rest from the page itself.
  const cases = kLoadCases.filter((c) => c.kind !== "failure");
  await withBrowser(pageDir, cases, async (c, page, url, browser) => {
    if (c.kind === "hidden") {
      await hiddenAndShown(c, page, url, browser);
    } else if (c.kind === "flood") {
      await clickFlood(c, page, url);
    } else if (c.kind === "budget") {
      if (c.acceptEncoding) await page.send("Network.setExtraHTTPHeaders", { headers: { "Accept-Encoding": c.acceptEncoding } });
      const transferred = await coldLoad(page, url);
      const total = Object.values(transferred).reduce((a, b) => a + b.bytes, 0);
      console.log(`${c.name}: ${total} bytes transferred (${Object.entries(transferred).map(([k, v]) =>
        `${k} ${v.bytes}${v.encoding ? " " + v.encoding : ""}`).join(", ")})`);
      check(total <= kColdLoadBudget, `${c.name}: the cold load transferred ${total} bytes, over the budget of ${kColdLoadBudget}`);
      for (const file of ["korvel.data", "korvel.wasm", "korvel.js"]) {
        check(transferred[file] && transferred[file].encoding === c.encoding,
          `${c.name}: ${file} came with content encoding ${transferred[file]?.encoding}, not ${c.encoding}`);
      }
    } else {
      await backAndForth(c, page, url, outDir);
    }
  });
  for (const c of kLoadCases.filter((c) => c.kind === "failure")) {
    const dir = pageVariant(pageDir, c.variant);
    try {
      await withBrowser(dir, [c], async (c, page, url) => {
        const start = Date.now();
        await page.goto(url + (c.query || ""));
        const text = await page.waitFor(kFailure, c.withinMs || 5000, `the message that ${c.file || "the program"} failed`);
        console.log(`${c.name}: after ${Date.now() - start} ms: ${text}`);
        if (c.message) {
          check(c.message.test(text), `${c.name}: the message does not say what failed and how to try again: ${text}`);
          return;
        }
        check(text.includes(c.file) && /reload/i.test(text) && !/Loading/.test(text),
          `${c.name}: the message does not name ${c.file} and how to try again: ${text}`);
        check(await page.evaluate("korvelPage.flips") === 0, `${c.name}: frames were flipped`);
        if (c.picture) writeFileSync(join(outDir, c.picture), await page.screenshot());
      });
    } finally {
      rmSync(dir, { recursive: true, force: true });
    }
  }
}

// Loads `url` with the cache off; resolves to { file: { bytes, encoding } } for what was transferred
// (headers included), once the first frame is shown.
async function coldLoad(page, url) {
  const requests = new Map(), transferred = {};
  const listener = (method, params) => {
    if (method === "Network.responseReceived") {
      const headers = Object.fromEntries(Object.entries(params.response.headers).map(([k, v]) => [k.toLowerCase(), v]));
      requests.set(params.requestId, { file: new URL(params.response.url).pathname.slice(1) || "index.html",
                                       encoding: headers["content-encoding"] || null });
    } else if (method === "Network.loadingFinished" && requests.has(params.requestId)) {
      const r = requests.get(params.requestId);
      transferred[r.file] = { bytes: (transferred[r.file]?.bytes || 0) + params.encodedDataLength, encoding: r.encoding };
    }
  };
  page.listeners.push(listener);
  await page.send("Network.enable");
  await page.send("Network.setCacheDisabled", { cacheDisabled: true });
  await page.goto(url);
  const first = await page.waitFor("korvelPage.firstFlipAt", 120000, "the first frame");
  await sleep(200);  // the last loadingFinished events
  page.listeners.splice(page.listeners.indexOf(listener), 1);
  await page.send("Network.disable");
  return Object.assign(transferred, { [Symbol.for("firstFrame")]: first });
}

// Leaving for another page and coming back (Back) restores the page from the back/forward cache:
// the run goes on from where it was, and does not end.
async function backAndForth(c, page, url, outDir) {
  await page.goto(url);
  await page.waitFor("korvelPage.flips >= 60", 30000, "a second of frames");
  const left = await page.evaluate("korvelPage.flips");
  await page.goto("data:text/html,<title>elsewhere</title><p>elsewhere</p>");
  await sleep(500);
  const history = await page.send("Page.getNavigationHistory");
  await page.send("Page.navigateToHistoryEntry", { entryId: history.entries[history.currentIndex - 1].id });
  await page.waitFor("window.korvelPage && korvelPage.flips > " + (left + 30), 10000, "the run to go on after Back");
  const state = JSON.parse(await page.evaluate(`JSON.stringify({ restored: korvelPage.restored, ended: korvelPage.endedWith,
    failed: korvelPage.failedWith, flips: korvelPage.flips })`));
  console.log(`${c.name}: left at flip ${left}, ${JSON.stringify(state)}`);
  check(state.restored === 1, `${c.name}: the page was not restored from the back/forward cache (it ran again from the start)`);
  check(state.ended === null && state.failed === null, `${c.name}: the run ended on the way (${JSON.stringify(state)})`);
  writeFileSync(join(outDir, c.picture), await page.screenshot());
}

// Another tab in front hides the page: the run pauses (no frames at all, rather than a crawl at the
// hidden page's timer rate), and when it shows again it goes on at the display's rate, without a
// burst of the frames it missed.
async function hiddenAndShown(c, page, url, browser) {
  await page.goto(url);
  await page.waitFor("korvelPage.flips >= 60", 30000, "a second of frames");
  const other = await browser.newPage();
  await browser.activate(other);
  await page.waitFor("document.visibilityState === 'hidden'", 3000, "the page to be hidden");
  const hiddenAt = await page.evaluate("korvelPage.flips");
  await sleep(3000);
  const afterHidden = await page.evaluate("korvelPage.flips");
  check(afterHidden <= hiddenAt + 1, `${c.name}: ${afterHidden - hiddenAt} frames were flipped in 3 s hidden`);
  await browser.activate(page);
  await page.waitFor("document.visibilityState === 'visible'", 3000, "the page to show again");
  const shownAt = await page.evaluate("[korvelPage.flips, performance.now()]");
  await sleep(1000);
  const later = await page.evaluate("[korvelPage.flips, performance.now()]");
  const rate = (later[0] - shownAt[0]) * 1000 / (later[1] - shownAt[1]);
  console.log(`${c.name}: flip ${hiddenAt} when hidden, ${afterHidden} 3 s later; shown again, ${rate.toFixed(1)} flips a second`);
  check(rate > 50 && rate < 62, `${c.name}: ${rate.toFixed(1)} flips a second after showing again, not about 60`);
  await other.send("Page.close").catch(() => {});
}

// The program reads no input during the splash: a flood of clicks on the picture then (a page's
// script can make them faster than anyone could), in floods the page takes between two frames and
// over several frames, must not swallow the space bar after it, which ends the run as the scene
// starts. Deterministic, so that the splash is over within seconds.
async function clickFlood(c, page, url) {
  const floods = [{ after: 10, pointerEvents: 4000 }, { after: 20, pointerEvents: 10000, space: true }];
  await page.goto(`${url}?deterministic=1&pause=${floods.map((f) => f.after).join(",")}`);
  for (const flood of floods) {
    await page.waitFor(`korvelPage.pausedAt === ${flood.after}`, 30000, `the page to wait at flip ${flood.after}`);
    const [x, y] = await page.pagePointOf(20, 20);
    await page.evaluate(`(() => {
      const target = document.elementFromPoint(${x}, ${y});
      for (let i = 0; i < ${flood.pointerEvents}; ++i) {
        target.dispatchEvent(new MouseEvent(i % 2 === 0 ? "mousedown" : "mouseup",
          { bubbles: true, cancelable: true, button: 0, clientX: ${x}, clientY: ${y}, detail: 1 }));
      }
      if (${!!flood.space}) window.dispatchEvent(new KeyboardEvent("keydown", { bubbles: true, cancelable: true, key: " " }));
      korvelPage.resume();
    })()`);
  }
  await page.waitFor(`korvelPage.flips > ${kSplashFlips}`, 60000, "the scene");
  await page.waitFor("korvelPage.endedWith !== null", 5000, "the run to end after the space bar given in the flood");
  const [status, flips] = await page.evaluate("[korvelPage.endedWith, korvelPage.flips]");
  console.log(`${c.name}: ${floods.reduce((n, f) => n + f.pointerEvents, 0)} pointer events, then the space bar: ended with ${status} at flip ${flips}`);
  check(status === 0 && flips <= kSplashFlips + 2, `${c.name}: the run ended with ${status} at flip ${flips}, not with 0 as the scene started`);
}

// ---- measure ----
// Not a test: for a page already served at `url` (its files in `pageDir`), `runs` cold loads in each
// network condition (DevTools network emulation: throughput and round trip), then the repeats and
// skips per display frame in the scene over several windows, at full speed and with the CPU slowed
// four times. Medians with min and max.
async function measure(url, pageDir, runs, outDir) {
  mkdirSync(outDir, { recursive: true });
  const stats = (values) => {
    const v = values.slice().sort((a, b) => a - b);
    return { median: v[v.length >> 1], min: v[0], max: v[v.length - 1] };
  };
  const format = ({ median, min, max }, unit, digits = 0) =>
    `${median.toFixed(digits)} ${unit} (${min.toFixed(digits)} to ${max.toFixed(digits)})`;
  for (const file of ["korvel.wasm", "korvel.data", "korvel.js"]) console.log(`${file}: ${statSync(join(pageDir, file)).size} bytes`);
  const conditions = [
    { name: "no throttling", latency: 0, mbit: 0 },
    { name: "20 Mbit/s, 40 ms", latency: 40, mbit: 20 },
    { name: "5 Mbit/s, 40 ms", latency: 40, mbit: 5 },
  ];
  const browser = await launch({ width: 1280, height: 960 });
  try {
    for (const condition of conditions) {
      const times = [], bytes = [];
      for (let i = 0; i < Number(runs); ++i) {
        const page = await browser.newPage();
        await page.emulate({ width: 1280, height: 960 });
        await page.send("Network.enable");
        await page.send("Network.emulateNetworkConditions", {
          offline: false, latency: condition.latency,
          downloadThroughput: condition.mbit ? condition.mbit * 1e6 / 8 : -1,
          uploadThroughput: condition.mbit ? condition.mbit * 1e6 / 8 : -1 });
        const transferred = await coldLoad(page, url);
        times.push(transferred[Symbol.for("firstFrame")]);
        bytes.push(Object.values(transferred).reduce((a, b) => a + b.bytes, 0));
        await page.send("Page.close").catch(() => {});
      }
      console.log(`${condition.name}: first frame ${format(stats(times), "ms")}, transferred ${format(stats(bytes), "bytes")}`);
    }
    for (const throttle of [1, 4]) {
      const page = await browser.newPage();
      await page.emulate({ width: 1280, height: 960 });
      await page.goto(url);
      await page.waitFor(`korvelPage.flips > ${kSplashFlips}`, 120000, "the scene");
      await page.send("Emulation.setCPUThrottlingRate", { rate: throttle });
      const counts = [];
      for (let i = 0; i < Number(runs); ++i) {
        const { repeats, skips, ticks } = await repeatsAndSkips(page, kTickSamples);
        counts.push(repeats + skips);
        console.log(`  CPU /${throttle}, window ${i + 1}: ${repeats} repeats, ${skips} skips over ${ticks} display frames`);
      }
      console.log(`CPU slowed ${throttle} times: repeats + skips per ${kTickSamples} display frames ${format(stats(counts), "")}`);
      await page.send("Page.close").catch(() => {});
    }
    // A window of another aspect than the picture's, so that the picture sits between bars.
    const page = await browser.newPage();
    await page.emulate({ width: 1200, height: 800 });
    const clickAfter = kSplashFlips + 1, shown = kSplashFlips + 42;  // the badge blinks on there
    await page.goto(`${url}?deterministic=1&pause=${clickAfter},${shown}`);
    await page.waitFor(`korvelPage.pausedAt === ${clickAfter}`, 120000, "the first scene frame");
    const [x, y] = await page.pagePointOf(kHotspot.x, kHotspot.y);
    await page.click(x, y);
    await page.evaluate("korvelPage.resume()");
    await page.waitFor(`korvelPage.pausedAt === ${shown}`, 120000, `flip ${shown}`);
    await sleep(200);
    writeFileSync(join(outDir, "web-page.png"), await page.screenshot());
  } finally {
    await browser.close();
  }
}

const [mode, ...args] = process.argv.slice(2);
const modes = { frames, realtime, load, measure };
if (!modes[mode]) {
  console.error("usage: web_page_test.mjs frames PAGE_DIR REPLAY OUT_DIR | realtime PAGE_DIR OUT_DIR | load PAGE_DIR OUT_DIR" +
    " | measure URL PAGE_DIR RUNS OUT_DIR");
  process.exit(2);
}
try {
  await modes[mode](...args);
  console.log(`${mode}: passed`);
} catch (error) {
  console.error(`${mode}: FAILED: ${error.message}`);
  process.exit(1);
}
