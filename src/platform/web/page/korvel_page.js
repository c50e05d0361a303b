// The page's side of the web back-end: loading with progress and plain failure messages, URL options,
// the canvas, the display's frame ticks, the input queue (mouse, keys, touch) and the run's end.
// The WebAssembly program calls korvelPage's methods (see src/platform/web/*.cpp); nothing else does,
// except tests, which read korvelPage.flips, pausedAt, endedWith, failedWith and call resume().
"use strict";

(function () {
  const params = new URLSearchParams(window.location.search);
  const numberParam = (name, fallback) => {
    const value = params.get(name);
    if (value === null || value === "") return fallback;
    const n = Number(value);
    return Number.isSafeInteger(n) && n >= 0 ? n : fallback;
  };
  const deterministic = params.has("deterministic") && params.get("deterministic") !== "0";
  const pauses = (params.get("pause") || "").split(",").map(Number).filter((n) => Number.isSafeInteger(n) && n > 0);

  const frame = document.getElementById("frame");
  const view = document.getElementById("view");
  const status = document.getElementById("status");
  const hint = document.getElementById("hint");
  const frameContext = frame.getContext("2d", { alpha: false });
  const viewContext = view.getContext("2d", { alpha: false });
  let upscaled = null;  // the sharp enlargement before a linear reduction
  let imageData = null;
  let layout = "";
  let pictureBottom = 0;  // CSS pixels: where the picture ends, for the portrait hint
  // The input events not yet taken by the program, which takes them all at every frame. Pointer
  // events beyond kQueueLimit (a flood a script makes between two frames, or one while a test holds
  // the page at a flip) are dropped; a key or the close request is not: it takes the place of the
  // oldest pending pointer event or, with none pending, goes beyond the limit up to kHardQueueLimit.
  const events = [];
  const kQueueLimit = 10000, kHardQueueLimit = 100000;
  let pendingPointerEvents = 0;
  const kNearestFilter = 0, kSharpFilter = 1;  // the viewport's filters, in soft/viewport.h's order
  const kDoubleTapMs = 500, kDoubleTapSlop = 24;  // a second tap this soon and this near is a double tap
  const kStallMs = 30000;  // a download that brings nothing for this long has failed

  // ---- The status line and the run's state: loading, running, ended or failed. ----
  let state = "loading";
  let lastFailureLine = "";  // the program's own "korvel: ..." line, when it wrote one

  function showMessage(text, className, reload) {
    status.textContent = text;
    status.className = className;
    if (reload) {
      const button = document.createElement("button");
      button.type = "button";
      button.textContent = "Reload";
      button.addEventListener("click", () => window.location.reload());
      status.append(" ", button);
    }
  }

  function leaveFullscreen() {
    if (document.fullscreenElement && document.exitFullscreen) document.exitFullscreen().catch(() => {});
  }

  // One plain message, once: what failed, and how to try again. Later faults add nothing to it.
  function fail(text) {
    if (state === "failed" || state === "ended") return;
    state = "failed";
    page.failedWith = text;
    stopDownloads();
    showMessage(text, "failed", true);
    document.body.classList.add("ended");
    document.title = "Korvel: " + (page.flips > 0 ? "stopped" : "could not load");
    leaveFullscreen();
    updateHint();
  }

  class LoadError extends Error {
    constructor(file, reason, advice) {
      super(`Could not load ${file}: ${reason}. ${advice || "Reload the page to try again."}`);
    }
  }

  function runFailure(what) {
    const detail = String(what || "an unknown error").replace(/^korvel: /, "").replace(/\.$/, "");
    return `The demo stopped with an error: ${detail}. Reload the page to run it again.`;
  }

  window.addEventListener("error", (e) => fail(runFailure(e.error && e.error.message ? e.error.message : e.message)));
  window.addEventListener("unhandledrejection", (e) => fail(runFailure(e.reason && e.reason.message ? e.reason.message : e.reason)));

  // ---- Downloads, with progress against the sizes the build wrote into the page. ----
  const expected = {};
  for (const entry of (document.querySelector('meta[name="korvel-sizes"]')?.content || "").split(/\s+/)) {
    const [name, bytes] = entry.split("=");
    if (name && Number(bytes) > 0) expected[name] = Number(bytes);
  }
  const received = {};
  const downloads = new AbortController();
  let stopped = false;
  function stopDownloads() {
    stopped = true;
    downloads.abort();
  }

  function showProgress() {
    if (state !== "loading") return;
    let got = 0, total = 0;
    for (const name of Object.keys(expected)) {
      total += expected[name];
      got += Math.min(received[name] || 0, expected[name]);
    }
    const mb = (n) => (n / 1e6).toFixed(1);
    showMessage(total > 0 ? `Loading the demo\u2026 ${mb(got)} of ${mb(total)} MB` : "Loading the demo\u2026", "", false);
  }

  // The file's bytes (as the program sees them: after the transfer's decoding).
  async function download(name) {
    let stall = null;
    const armStall = () => {
      clearTimeout(stall);
      stall = setTimeout(() => downloads.abort(new LoadError(name, `nothing arrived for ${kStallMs / 1000} s`,
        "Check the connection, then reload the page.")), kStallMs);
    };
    armStall();
    try {
      let response;
      try {
        response = await fetch(name, { signal: downloads.signal, cache: "no-cache" });
      } catch (error) {
        throw downloads.signal.reason instanceof LoadError ? downloads.signal.reason
          : new LoadError(name, "the connection failed", "Check the connection, then reload the page.");
      }
      if (!response.ok) {
        throw new LoadError(name, `the server answered ${response.status} ${response.statusText}`.trim(),
          "Check that all of the page's files are on the server, then reload the page.");
      }
      const reader = response.body.getReader();
      let bytes = new Uint8Array(expected[name] || 1 << 20), length = 0;
      for (;;) {
        let chunk;
        try {
          chunk = await reader.read();
        } catch (error) {
          throw downloads.signal.reason instanceof LoadError ? downloads.signal.reason
            : new LoadError(name, "the connection broke off", "Check the connection, then reload the page.");
        }
        if (chunk.done) break;
        armStall();
        if (length + chunk.value.length > bytes.length) {
          const grown = new Uint8Array(Math.max(bytes.length * 2, length + chunk.value.length));
          grown.set(bytes.subarray(0, length));
          bytes = grown;
        }
        bytes.set(chunk.value, length);
        length += chunk.value.length;
        received[name] = length;
        showProgress();
      }
      return length === bytes.length ? bytes : bytes.slice(0, length);
    } finally {
      clearTimeout(stall);
    }
  }

  function loadScript(name) {
    return new Promise((resolve, reject) => {
      const script = document.createElement("script");
      script.src = name;
      script.onload = resolve;
      // The element tells nothing of why; a second request asks the server.
      script.onerror = () => fetch(name, { method: "HEAD", cache: "no-store" }).then(
        (r) => reject(new LoadError(name, r.ok ? "it did not run" : `the server answered ${r.status} ${r.statusText}`.trim(),
          r.ok ? undefined : "Check that all of the page's files are on the server, then reload the page.")),
        () => reject(new LoadError(name, "the connection failed", "Check the connection, then reload the page.")));
      document.body.append(script);
    });
  }

  let packageData = null;
  const wasm = download("korvel.wasm").then((bytes) => WebAssembly.compile(bytes).catch((error) => {
    throw new LoadError("korvel.wasm", `it is no WebAssembly this browser can compile (${error.message})`,
      "Reload the page; if this stays, the file on the server is damaged.");
  }));
  const data = download("korvel.data").then((bytes) => { packageData = bytes; });
  // The program's JavaScript reads the data package as it starts: it runs once the package is here.
  const program = data.then(() => loadScript("korvel.js"));
  Promise.all([wasm, data, program]).catch((error) => fail(error instanceof LoadError ? error.message : runFailure(error.message)));
  showProgress();

  // ---- The display's frame ticks: measured from the start, and all along, over the last second. ----
  // A display that changes its rate (a browser that holds frames to 30 a second to save power, a
  // window moved to another monitor) changes the program's frame clock within a second or so.
  const tickIntervals = [];
  const kTickSamples = 60;
  let lastTick = null, measured = 0, median = 0;
  function measureTick(time) {
    if (lastTick !== null) {
      tickIntervals.push(time - lastTick);
      if (tickIntervals.length > kTickSamples) tickIntervals.shift();
      ++measured;
      median = 0;
    }
    lastTick = time;
    requestAnimationFrame(measureTick);
  }
  requestAnimationFrame(measureTick);
  // The gap while the page was hidden is no interval of the display's.
  document.addEventListener("visibilitychange", () => { lastTick = null; });

  // ---- Input. ----
  // Window size in CSS pixels and output size in device pixels, as the viewport arithmetic takes them.
  function sizes() {
    const w = document.documentElement.clientWidth;
    const h = document.documentElement.clientHeight;
    const dpr = window.devicePixelRatio || 1;
    return [w, h, Math.round(w * dpr), Math.round(h * dpr)];
  }

  const isPointerEvent = (event) => event[0] === 1 || event[0] === 2;

  function queue(event) {
    if (state !== "running") return;
    const pointer = isPointerEvent(event);
    if (events.length >= kQueueLimit) {
      if (pointer) return;
      if (pendingPointerEvents > 0) {
        events.splice(events.findIndex(isPointerEvent), 1);
        --pendingPointerEvents;
      } else if (events.length >= kHardQueueLimit) {
        return;
      }
    }
    events.push(event);
    if (pointer) ++pendingPointerEvents;
  }

  function pointerEvent(kind, x, y, count) {
    const [w, h, ow, oh] = sizes();
    queue([kind, 0, Math.floor(x), Math.floor(y), count, w, h, ow, oh]);
  }

  // The character code a window's key-press handler would get; 0 for keys that type nothing.
  function characterCode(e) {
    switch (e.key) {
      case "Enter": return 13;
      case "Escape": return 27;
      case "Backspace": return 8;
      case "Tab": return 9;
    }
    if (e.key.length === 1) {
      const code = e.key.charCodeAt(0);
      return code >= 32 && code < 127 ? code : 0;
    }
    return 0;
  }

  function requestFullscreen() {
    const root = document.documentElement;
    if (state !== "running" || document.fullscreenElement || !root.requestFullscreen) return;
    // Refused where the browser does not allow it; the page simply stays as it is.
    root.requestFullscreen().catch(() => {});
  }

  const onPicture = (target) => target === frame || target === view;
  const inBars = (target) => target === document.documentElement || target === document.body;

  window.addEventListener("mousedown", (e) => {
    if (e.button !== 0) return;
    // A press in the bars beside the picture asks for full screen; the program never sees it.
    if (!onPicture(e.target)) {
      if (inBars(e.target)) requestFullscreen();
      return;
    }
    pointerEvent(1, e.clientX, e.clientY, e.detail || 1);
    e.preventDefault();
  });
  window.addEventListener("mouseup", (e) => {
    if (e.button === 0) pointerEvent(2, e.clientX, e.clientY, e.detail || 1);
  });

  // A touch is the left button: a tap is a click, a second tap soon after and near it a double
  // click. Taken whole (preventDefault), so the browser adds no mouse events, zoom or menu of its own.
  let lastTap = null;  // { time, x, y, count } of the last touch down
  let touchId = null;  // the one touch followed; others are ignored
  window.addEventListener("touchstart", (e) => {
    e.preventDefault();
    const t = e.changedTouches[0];
    if (touchId !== null || !t) return;
    if (!onPicture(e.target)) {
      if (inBars(e.target)) requestFullscreen();
      return;
    }
    const near = lastTap && e.timeStamp - lastTap.time <= kDoubleTapMs &&
      Math.abs(t.clientX - lastTap.x) <= kDoubleTapSlop && Math.abs(t.clientY - lastTap.y) <= kDoubleTapSlop;
    const count = near ? lastTap.count + 1 : 1;
    lastTap = { time: e.timeStamp, x: t.clientX, y: t.clientY, count };
    touchId = t.identifier;
    pointerEvent(1, t.clientX, t.clientY, count);
  }, { passive: false });
  const touchEnd = (e) => {
    e.preventDefault();
    for (const t of e.changedTouches) {
      if (t.identifier !== touchId) continue;
      touchId = null;
      pointerEvent(2, t.clientX, t.clientY, lastTap ? lastTap.count : 1);
    }
  };
  window.addEventListener("touchend", touchEnd, { passive: false });
  window.addEventListener("touchcancel", touchEnd, { passive: false });
  window.addEventListener("touchmove", (e) => e.preventDefault(), { passive: false });
  window.addEventListener("contextmenu", (e) => e.preventDefault());

  window.addEventListener("keydown", (e) => {
    if (e.ctrlKey || e.altKey || e.metaKey) return;
    if (e.key === "f" || e.key === "F") requestFullscreen();
    const code = characterCode(e);
    if (code === 0) return;
    queue([0, code, 0, 0, 1, 0, 0, 0, 0]);
    e.preventDefault();
  });
  // Leaving for another page keeps the run in the back/forward cache, where it resumes on return;
  // only a page that is really going away asks the program to close.
  window.addEventListener("pagehide", (e) => {
    if (!e.persisted) queue([3, 0, 0, 0, 1, 0, 0, 0, 0]);
  });
  window.addEventListener("pageshow", (e) => {
    if (e.persisted) page.restored += 1;
  });

  // ---- The portrait hint: the picture is 4:3, so a phone held upright shows it small. ----
  const portrait = window.matchMedia("(orientation: portrait)");
  const coarse = window.matchMedia("(pointer: coarse)");
  function updateHint() {
    const show = portrait.matches && state !== "ended" && state !== "failed";
    hint.hidden = !show;
    if (!show) return;
    hint.textContent = coarse.matches
      ? "The demo is landscape: turn the phone sideways for a larger picture."
      : "The demo is landscape: a wider window shows a larger picture.";
    hint.style.top = pictureBottom + "px";
  }
  portrait.addEventListener("change", updateHint);

  function place(canvas, css) {
    canvas.style.left = css.x + "px";
    canvas.style.top = css.y + "px";
    canvas.style.width = css.w + "px";
    canvas.style.height = css.h + "px";
    canvas.style.display = "block";
  }

  const page = {
    options: { deterministic, tickStart: numberParam("tick", 1000000), seed: numberParam("seed", 1), pauses,
               scale: (params.get("scale") || "sharp").slice(0, 15) },
    flips: 0,
    firstFlipAt: null,   // performance.now() at the first flip
    flipTimes: [],       // performance.now() at each of the last flips (bounded)
    pausedAt: 0,
    endedWith: null,
    failedWith: null,
    restored: 0,         // returns from the back/forward cache

    hasCanvas() { return !!frameContext && !!viewContext; },
    setMode(width, height) {
      frame.width = width;
      frame.height = height;
      imageData = null;
      state = "running";
      status.className = "hidden";
      updateHint();
    },
    setExclusive() {},
    outputSize() { const s = sizes(); return [s[2], s[3]]; },
    nextEvent() {
      const event = events.shift();
      if (event && isPointerEvent(event)) --pendingPointerEvents;
      return event;
    },

    // The median interval between the display's frames in milliseconds, 0 until it is measured.
    tickInterval() {
      if (measured < kTickSamples) return 0;
      if (median === 0) median = tickIntervals.slice().sort((a, b) => a - b)[tickIntervals.length >> 1];
      return median;
    },
    // Resolves at the display's next frame, with its time; a hidden page has none until it shows again.
    nextTick() { return new Promise((resolve) => requestAnimationFrame(resolve)); },
    // Resolves once the page is visible (at once when it is).
    whenVisible() {
      if (!document.hidden) return Promise.resolve();
      return new Promise((resolve) => {
        const shown = () => {
          if (document.hidden) return;
          document.removeEventListener("visibilitychange", shown);
          resolve();
        };
        document.addEventListener("visibilitychange", shown);
      });
    },

    // The frame (RGBA bytes at `offset` in the program's memory) goes onto the frame canvas in one
    // copy: the image data is a view of that memory, made again only when the memory has grown.
    // The filter is the desktop's for the scale mode: nearest (exact at whole multiples) or linear,
    // the frame canvas itself is displayed and the browser scales it so; sharp, it is enlarged with
    // nearest filtering to the next whole multiple and then reduced linearly onto the view canvas.
    present(memory, offset, width, height, dest, flip) {
      if (!imageData || imageData.data.buffer !== memory || imageData.data.byteOffset !== offset ||
          imageData.width !== width || imageData.height !== height) {
        imageData = new ImageData(new Uint8ClampedArray(memory, offset, width * height * 4), width, height);
      }
      frameContext.putImageData(imageData, 0, 0);
      const dpr = window.devicePixelRatio || 1;
      const css = { x: dest.x / dpr, y: dest.y / dpr, w: dest.w / dpr, h: dest.h / dpr };
      const key = JSON.stringify([dest, dpr]);
      if (key !== layout) {
        layout = key;
        pictureBottom = css.y + css.h;
        updateHint();
        if (dest.filter !== kSharpFilter) {
          frame.className = dest.filter === kNearestFilter ? "nearest" : "";
          place(frame, css);
          view.style.display = "none";
        } else {
          frame.className = "";
          frame.style.display = "none";
          view.width = dest.w;
          view.height = dest.h;
          place(view, css);
          upscaled = dest.upscale > 1 ? new OffscreenCanvas(width * dest.upscale, height * dest.upscale) : null;
        }
      }
      if (dest.filter === kSharpFilter) {
        let source = frame;
        if (upscaled) {
          const u = upscaled.getContext("2d", { alpha: false });
          u.imageSmoothingEnabled = false;
          u.drawImage(frame, 0, 0, upscaled.width, upscaled.height);
          source = upscaled;
        }
        viewContext.imageSmoothingEnabled = true;
        viewContext.imageSmoothingQuality = "low";
        viewContext.drawImage(source, 0, 0, dest.w, dest.h);
      }
      const now = performance.now();
      if (page.firstFlipAt === null) page.firstFlipAt = now;
      page.flipTimes.push(now);
      if (page.flipTimes.length > 1200) page.flipTimes.splice(0, page.flipTimes.length - 1200);
      page.flips = flip;
    },

    pause(flip) { page.pausedAt = flip; },
    isPaused() { return page.pausedAt !== 0; },
    resume() { page.pausedAt = 0; },

    ended(exitStatus, flips) {
      if (exitStatus !== 0) {
        fail(runFailure(lastFailureLine || "see the browser's console"));
        page.endedWith = exitStatus;
        return;
      }
      if (state === "failed" || state === "ended") return;
      state = "ended";
      page.endedWith = exitStatus;
      showMessage(`The demo has ended after ${flips} frames. Reload the page to run it again.`, "ended", true);
      document.body.classList.add("ended");
      document.title = "Korvel: ended";
      leaveFullscreen();
      updateHint();
    },
    // A fault in the program (an exception nothing in it catches): `what` says what failed.
    failed(what) { fail(runFailure(what)); },
  };
  window.korvelPage = page;

  window.Module = {
    locateFile: (path) => path,
    print: (text) => console.log(text),
    printErr: (text) => {
      if (text.startsWith("korvel: ")) lastFailureLine = text;
      console.warn(text);
    },
    // The data package, downloaded above, goes to the program's file system as it starts.
    getPreloadedPackage: (name, size) => {
      const bytes = packageData;
      packageData = null;
      return bytes && bytes.byteOffset === 0 && bytes.byteLength === bytes.buffer.byteLength ? bytes.buffer : bytes.slice().buffer;
    },
    // The module was downloaded and compiled above; it is only instantiated here, with the imports.
    instantiateWasm: (imports, receive) => {
      wasm.then((module) => WebAssembly.instantiate(module, imports).then((instance) => receive(instance, module)))
        .catch((error) => fail(error instanceof LoadError ? error.message
          : new LoadError("korvel.wasm", `it could not be started (${error.message})`).message));
      return {};
    },
    onAbort: (what) => fail(runFailure(what)),
  };
})();
