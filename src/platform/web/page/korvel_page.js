// The page's side of the web back-end: URL options, the canvas, the input queue and the run's end.
// The WebAssembly program calls korvelPage's methods (see src/platform/web/*.cpp); nothing else does,
// except tests, which read korvelPage.flips, korvelPage.pausedAt, korvelPage.endedWith and call resume().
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
  const frameContext = frame.getContext("2d", { alpha: false });
  const viewContext = view.getContext("2d", { alpha: false });
  let upscaled = null;  // the sharp enlargement before a linear reduction
  let imageData = null;
  let layout = "";
  const events = [];
  const kQueueLimit = 10000;
  const kNearestFilter = 0, kSharpFilter = 1;  // the viewport's filters, in soft/viewport.h's order

  // Window size in CSS pixels and output size in device pixels, as the viewport arithmetic takes them.
  function sizes() {
    const w = document.documentElement.clientWidth;
    const h = document.documentElement.clientHeight;
    const dpr = window.devicePixelRatio || 1;
    return [w, h, Math.round(w * dpr), Math.round(h * dpr)];
  }

  function queue(event) {
    if (events.length < kQueueLimit) events.push(event);
  }

  function pointerEvent(kind, e) {
    const [w, h, ow, oh] = sizes();
    queue([kind, 0, Math.floor(e.clientX), Math.floor(e.clientY), e.detail || 1, w, h, ow, oh]);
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
    if (document.fullscreenElement || !root.requestFullscreen) return;
    // Refused where the browser does not allow it; the page simply stays as it is.
    root.requestFullscreen().catch(() => {});
  }

  window.addEventListener("mousedown", (e) => {
    if (e.button !== 0) return;
    // A press in the bars beside the picture asks for full screen; the program never sees it.
    if (e.target !== frame && e.target !== view) {
      if (e.target === document.documentElement || e.target === document.body) requestFullscreen();
      return;
    }
    pointerEvent(1, e);
    e.preventDefault();
  });
  window.addEventListener("mouseup", (e) => {
    if (e.button === 0) pointerEvent(2, e);
  });
  window.addEventListener("keydown", (e) => {
    if (e.ctrlKey || e.altKey || e.metaKey) return;
    if (e.key === "f" || e.key === "F") requestFullscreen();
    const code = characterCode(e);
    if (code === 0) return;
    queue([0, code, 0, 0, 1, 0, 0, 0, 0]);
    e.preventDefault();
  });
  window.addEventListener("pagehide", () => queue([3, 0, 0, 0, 1, 0, 0, 0, 0]));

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

    hasCanvas() { return !!frameContext && !!viewContext; },
    setMode(width, height) {
      frame.width = width;
      frame.height = height;
      imageData = null;
      status.classList.add("hidden");
    },
    setExclusive() {},
    outputSize() { const s = sizes(); return [s[2], s[3]]; },
    nextEvent() { return events.shift(); },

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
      page.endedWith = exitStatus;
      status.textContent = exitStatus === 0
        ? "The demo has ended after " + flips + " frames. Reload the page to run it again."
        : "The demo stopped with an error (see the console). Reload the page to try again.";
      status.classList.remove("hidden");
      status.classList.add("ended");
      document.body.classList.add("ended");
      document.title = "Korvel: ended";
    },
  };
  window.korvelPage = page;

  window.Module = {
    locateFile: (path) => path,
    print: (text) => console.log(text),
    printErr: (text) => console.warn(text),
  };
})();
