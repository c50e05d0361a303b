// The web page in headless Chromium:
//   deterministic PAGE_DIR REPLAY OUT_DIR  frames of the page's deterministic mode equal korvel-replay's
//   realtime PAGE_DIR OUT_DIR              60 Hz, a click on the hotspot shows the badge, the space bar ends
//   measure PAGE_DIR RUNS PICTURE          (no test) file sizes, time to the first frame, a picture
// Every case also fails on any console error, uncaught exception or failed load in the page.
// Run with node (Debian 12's Node 18 or later); Chromium is Debian's `chromium`.
import { spawnSync } from "node:child_process";
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { launch, serve } from "./browser.mjs";
import { readPng } from "./png.mjs";

const kWidth = 640, kHeight = 480;
const kHotspot = { x: (168 + 249) >> 1, y: (352 + 409) >> 1 };  // the middle of the babe's bikini bottoms
const kBadge = { left: 500, top: 435, right: 640, bottom: 470 };  // where "Korvel = N" is drawn, in white
const kSplashFlips = 2000;

function check(condition, message) {
  if (!condition) throw new Error(message);
}

async function withPage({ width, height }, pageDir, body) {
  const server = await serve(pageDir);
  const browser = await launch({ width, height });
  try {
    const page = await browser.newPage();
    await page.send("Emulation.setDeviceMetricsOverride", { width, height, deviceScaleFactor: 1, mobile: false });
    await body(page, server.url);
    check(page.errors.length === 0, `the page reported errors:\n  ${page.errors.join("\n  ")}`);
  } finally {
    await browser.close();
    server.close();
  }
}

function runReplay(replay, outDir, frames, shots, script) {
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

// How many pixels differ, and the first of them.
function compare(actual, expected) {
  check(expected.width === kWidth && expected.height === kHeight, "the replay's picture is not 640 x 480");
  let differing = 0, first = null;
  for (let i = 0; i < kWidth * kHeight; ++i) {
    const o = i * 3;
    if (actual[o] !== expected.rgb[o] || actual[o + 1] !== expected.rgb[o + 1] || actual[o + 2] !== expected.rgb[o + 2]) {
      if (first === null) first = `(${i % kWidth}, ${Math.floor(i / kWidth)})`;
      ++differing;
    }
  }
  return { differing, first };
}

// The page's deterministic mode against korvel-replay: splash frames, the first scene frame, frames
// after a real click on the hotspot made while the page waited at the first scene frame, and after
// a real double click later (the replay's script clicks after the same flips), past the babe's kick.
// Each gesture must change the picture, so that the comparison would see a page that lost it.
async function deterministic(pageDir, replay, outDir) {
  const clickAfter = kSplashFlips + 1, doubleAfter = kSplashFlips + 101;
  const shots = [1, 1000, clickAfter, clickAfter + 1, clickAfter + 2, clickAfter + 10, doubleAfter,
                 doubleAfter + 1, doubleAfter + 10, doubleAfter + 100, doubleAfter + 200];
  const last = shots[shots.length - 1];
  const changed = [clickAfter + 10, doubleAfter + 10];
  mkdirSync(join(outDir, "gestures"), { recursive: true });
  mkdirSync(join(outDir, "click-only"), { recursive: true });
  mkdirSync(join(outDir, "plain"), { recursive: true });
  const withGestures = runReplay(replay, join(outDir, "gestures"), last, shots,
    `${clickAfter} click\n${doubleAfter} dblclick\n`);
  const clickOnly = runReplay(replay, join(outDir, "click-only"), last, changed, `${clickAfter} click\n`);
  const plain = runReplay(replay, join(outDir, "plain"), last, changed, null);
  check(compare(clickOnly(changed[0]).rgb, plain(changed[0])).differing > 0,
    "the scripted click changes nothing in the replay's frame: the comparison could not see a lost click");
  check(compare(withGestures(changed[1]).rgb, clickOnly(changed[1])).differing > 0,
    "the scripted double click changes nothing in the replay's frame: the comparison could not see it lost");

  // 800 x 600 is no whole multiple of the picture: the gestures go through the scaled view.
  await withPage({ width: 800, height: 600 }, pageDir, async (page, url) => {
    await page.goto(`${url}?deterministic=1&pause=${shots.join(",")}`);
    for (const flip of shots) {
      await page.waitFor(`korvelPage.pausedAt === ${flip}`, 120000, `the page to wait at flip ${flip}`);
      const { differing, first } = compare(await page.framePixels(), withGestures(flip));
      check(differing === 0, `flip ${flip}: ${differing} pixels differ from korvel-replay's, the first at ${first}`);
      console.log(`flip ${flip}: equal to korvel-replay's, pixel for pixel`);
      if (flip === clickAfter || flip === doubleAfter) {
        const [x, y] = await page.pagePointOf(kHotspot.x, kHotspot.y);
        await page.click(x, y);
        if (flip === doubleAfter) await page.click(x, y, 2);
      }
      await page.evaluate("korvelPage.resume()");
    }
    console.log(`${shots.length} frames compared`);
  });
}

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

// Real time: the flip rate over 5 s of the splash, the time from navigation to the first frame, a
// click on the hotspot in the first scene frames shows the badge, F asks for full screen, and the
// space bar ends the run.
async function realtime(pageDir, outDir) {
  mkdirSync(outDir, { recursive: true });
  await withPage({ width: 1280, height: 960 }, pageDir, async (page, url) => {
    await page.goto(url);
    const firstFrame = await page.waitFor("korvelPage.firstFlipAt", 30000, "the first frame");
    console.log(`time from navigation to the first frame: ${firstFrame.toFixed(1)} ms`);
    await page.waitFor("korvelPage.flips >= 60", 30000, "a second of frames");
    const rate = await page.evaluate(`new Promise((resolve) => {
      const f0 = korvelPage.flips, t0 = performance.now();
      setTimeout(() => resolve((korvelPage.flips - f0) * 1000 / (performance.now() - t0)), 5000);
    })`);
    console.log(`flip rate over 5 s: ${rate.toFixed(2)} Hz`);
    check(Math.abs(rate - 60) <= 60 * 0.02, `the page flips at ${rate.toFixed(2)} Hz, not 60 Hz +- 2 %`);

    await page.waitFor(`korvelPage.flips > ${kSplashFlips}`, 60000, "the scene");
    const before = badgePixels(await page.framePixels());
    const [x, y] = await page.pagePointOf(kHotspot.x, kHotspot.y);
    await page.click(x, y);
    // The badge blinks on the scene's timers: it is looked for over the next seconds.
    let after = 0;
    for (const end = Date.now() + 3000; Date.now() < end && after <= before + 30;) {
      after = Math.max(after, badgePixels(await page.framePixels()));
      await new Promise((r) => setTimeout(r, 50));
    }
    console.log(`badge pixels before the click ${before}, after it ${after}`);
    check(after > before + 30, "a click on the hotspot did not show the badge");
    writeFileSync(join(outDir, "page.png"), await page.screenshot());

    // F asks for full screen, which headless Chromium allows after a key stroke.
    await page.pressKey("f", "KeyF");
    await page.waitFor("document.fullscreenElement === document.documentElement", 3000, "full screen after F");

    await page.pressSpace();
    await page.waitFor("korvelPage.endedWith !== null", 5000, "the run to end after the space bar");
    check(await page.evaluate("korvelPage.endedWith") === 0, "the run did not end with status 0");
    const shown = await page.evaluate(`(() => { const s = document.getElementById("status");
      return getComputedStyle(s).display !== "none" && s.textContent; })()`);
    check(shown && shown.includes("ended"), "the page does not show that the run has ended");
    const flips = await page.evaluate("korvelPage.flips");
    await new Promise((r) => setTimeout(r, 300));
    check(await page.evaluate("korvelPage.flips") === flips, "frames are still flipped after the end");
    writeFileSync(join(outDir, "page-ended.png"), await page.screenshot());
  });
}

// Not a test: the page's files and the time from navigation to the first frame over `runs` cold
// loads (each in a new browser, served from this machine), and a picture of the page for the docs.
async function measure(pageDir, runs, picture) {
  const { statSync } = await import("node:fs");
  const { gzipSync } = await import("node:zlib");
  const { readFileSync } = await import("node:fs");
  let total = 0, totalGzip = 0;
  for (const file of ["index.html", "korvel_page.js", "korvel.js", "korvel.wasm", "korvel.data"]) {
    const bytes = statSync(join(pageDir, file)).size;
    const gz = gzipSync(readFileSync(join(pageDir, file)), { level: 9 }).length;
    total += bytes;
    totalGzip += gz;
    console.log(`${file}: ${bytes} bytes (${gz} gzipped)`);
  }
  console.log(`all: ${total} bytes (${totalGzip} gzipped)`);
  const times = [];
  for (let i = 0; i < Number(runs); ++i) {
    await withPage({ width: 1280, height: 960 }, pageDir, async (page, url) => {
      await page.send("Network.setCacheDisabled", { cacheDisabled: true });
      await page.goto(url);
      times.push(await page.waitFor("korvelPage.firstFlipAt", 30000, "the first frame"));
    });
  }
  times.sort((a, b) => a - b);
  console.log(`navigation to first frame over ${times.length} loads: median ${times[times.length >> 1].toFixed(1)} ms, ` +
    `min ${times[0].toFixed(1)} ms, max ${times[times.length - 1].toFixed(1)} ms`);
  // A window of another aspect than the picture's, so that the picture sits between bars.
  await withPage({ width: 1200, height: 800 }, pageDir, async (page, url) => {
    const clickAfter = kSplashFlips + 1, shown = kSplashFlips + 42;  // the badge blinks on there
    await page.goto(`${url}?deterministic=1&pause=${clickAfter},${shown}`);
    await page.waitFor(`korvelPage.pausedAt === ${clickAfter}`, 120000, "the first scene frame");
    const [x, y] = await page.pagePointOf(kHotspot.x, kHotspot.y);
    await page.click(x, y);
    await page.evaluate("korvelPage.resume()");
    await page.waitFor(`korvelPage.pausedAt === ${shown}`, 120000, `flip ${shown}`);
    await new Promise((r) => setTimeout(r, 200));
    writeFileSync(picture, await page.screenshot());
    console.log(`picture of the page at flip ${shown}: ${picture}`);
  });
}

const [mode, ...args] = process.argv.slice(2);
const cases = { deterministic, realtime, measure };
if (!cases[mode]) {
  console.error("usage: web_page_test.mjs deterministic PAGE_DIR REPLAY OUT_DIR | realtime PAGE_DIR OUT_DIR");
  process.exit(2);
}
try {
  await cases[mode](...args);
  console.log(`${mode}: passed`);
} catch (error) {
  console.error(`${mode}: FAILED: ${error.message}`);
  process.exit(1);
}
