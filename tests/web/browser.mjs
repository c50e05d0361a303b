// Headless Chromium driven through the DevTools protocol, and the page served as users serve it:
// by scripts/serve-web.sh. A small WebSocket client of our own (web_socket.mjs) is the only client
// needed: no npm packages.
import { spawn } from "node:child_process";
import { existsSync, mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { WebSocketClient } from "./web_socket.mjs";

const kServeScript = join(dirname(fileURLToPath(import.meta.url)), "..", "..", "scripts", "serve-web.sh");

// Starts scripts/serve-web.sh on a free port for `dir`; resolves to { url, close } once it has said
// which address to open.
export function serve(dir) {
  const child = spawn(kServeScript, ["0", dir], { stdio: ["ignore", "pipe", "pipe"] });
  let output = "";
  return new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`serve-web.sh said nothing in 10 s: ${output}`)), 10000);
    const take = (data) => {
      output += data;
      const address = /open (http:\/\/127\.0\.0\.1:\d+\/)/.exec(output);
      if (!address) return;
      clearTimeout(timer);
      resolve({
        url: address[1],
        close: () => new Promise((done) => {
          if (child.exitCode !== null || child.signalCode !== null) return done();
          child.once("exit", done);
          child.kill("SIGTERM");
        }),
      });
    };
    child.stdout.on("data", take);
    child.stderr.on("data", (d) => { output += d; });
    child.once("exit", (code) => { clearTimeout(timer); reject(new Error(`serve-web.sh exited (${code}): ${output}`)); });
  });
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Starts headless Chromium with a new empty profile; resolves to a Browser.
export async function launch({ width = 1280, height = 960 } = {}) {
  const profile = mkdtempSync(join(tmpdir(), "korvel-web-"));
  const args = [
    "--headless", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
    "--disable-component-update", "--disable-sync", `--user-data-dir=${profile}`, "--remote-debugging-port=0",
    `--window-size=${width},${height}`, "about:blank",
  ];
  // Chromium's sandbox cannot start as root; anyone else keeps it.
  if (process.getuid && process.getuid() === 0) args.unshift("--no-sandbox");
  const child = spawn(process.env.CHROMIUM || "chromium", args, { stdio: ["ignore", "ignore", "pipe"] });
  let stderr = "";
  child.stderr.on("data", (d) => { stderr += d; });
  const portFile = join(profile, "DevToolsActivePort");
  for (let i = 0; i < 300 && !existsSync(portFile); ++i) {
    if (child.exitCode !== null) throw new Error(`chromium exited at start: ${stderr}`);
    await sleep(100);
  }
  if (!existsSync(portFile)) throw new Error(`chromium did not open its DevTools port: ${stderr}`);
  await sleep(50);
  const port = readFileSync(portFile, "utf8").split("\n")[0].trim();
  return new Browser(child, profile, port);
}

class Browser {
  constructor(child, profile, port) {
    this.child = child;
    this.profile = profile;
    this.port = port;
  }

  // A new tab; resolves to a Page.
  async newPage() {
    const response = await fetch(`http://127.0.0.1:${this.port}/json/new?about:blank`, { method: "PUT" });
    const target = await response.json();
    const page = new Page(target.webSocketDebuggerUrl);
    page.targetId = target.id;
    await page.open();
    return page;
  }

  // Brings `page`'s tab to the front; the tab that was there is hidden.
  async activate(page) {
    const response = await fetch(`http://127.0.0.1:${this.port}/json/activate/${page.targetId}`);
    if (!response.ok) throw new Error(`activating a tab: HTTP ${response.status}`);
  }

  async close() {
    this.child.kill("SIGTERM");
    for (let i = 0; i < 50 && this.child.exitCode === null && this.child.signalCode === null; ++i) await sleep(100);
    if (this.child.exitCode === null && this.child.signalCode === null) this.child.kill("SIGKILL");
    // Chromium's helper processes can still be writing into the profile for a moment after the
    // browser itself has exited (seen on two cores as ENOTEMPTY): retried, as rmSync can.
    rmSync(this.profile, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 });
  }
}

class Page {
  constructor(url) {
    this.url = url;
    this.nextId = 1;
    this.pending = new Map();
    this.listeners = [];
    this.errors = [];  // console errors, uncaught exceptions, failed loads
  }

  open() {
    this.socket = new WebSocketClient(this.url);
    this.socket.onmessage = (message) => {
      const data = JSON.parse(message.data);
      if (data.id !== undefined) {
        const waiter = this.pending.get(data.id);
        this.pending.delete(data.id);
        if (data.error) waiter.reject(new Error(`${waiter.method}: ${data.error.message}`));
        else waiter.resolve(data.result);
        return;
      }
      this.onEvent(data.method, data.params);
    };
    return new Promise((resolve, reject) => {
      this.socket.onopen = async () => {
        await this.send("Runtime.enable");
        await this.send("Log.enable");
        await this.send("Page.enable");
        resolve();
      };
      this.socket.onerror = reject;
    });
  }

  onEvent(method, params) {
    if (method === "Runtime.consoleAPICalled" && (params.type === "error" || params.type === "assert")) {
      this.errors.push(`console.${params.type}: ${params.args.map((a) => a.value ?? a.description).join(" ")}`);
    } else if (method === "Runtime.exceptionThrown") {
      const d = params.exceptionDetails;
      this.errors.push(`uncaught: ${d.exception?.description ?? d.text}`);
    } else if (method === "Log.entryAdded" && params.entry.level === "error") {
      this.errors.push(`log: ${params.entry.text} ${params.entry.url ?? ""}`);
    }
    for (const listener of this.listeners) listener(method, params);
  }

  send(method, params = {}) {
    const id = this.nextId++;
    this.socket.send(JSON.stringify({ id, method, params }));
    return new Promise((resolve, reject) => this.pending.set(id, { resolve, reject, method }));
  }

  // Loads `url` and resolves once its load event has fired.
  async goto(url) {
    const loaded = new Promise((resolve) => {
      const listener = (method) => {
        if (method === "Page.loadEventFired") {
          this.listeners.splice(this.listeners.indexOf(listener), 1);
          resolve();
        }
      };
      this.listeners.push(listener);
    });
    await this.send("Page.navigate", { url });
    await loaded;
  }

  // The value of a JavaScript expression in the page (awaited when it is a promise).
  async evaluate(expression) {
    const result = await this.send("Runtime.evaluate", { expression, returnByValue: true, awaitPromise: true });
    if (result.exceptionDetails) throw new Error(`evaluate ${expression}: ${result.exceptionDetails.exception?.description}`);
    return result.result.value;
  }

  // Polls `expression` until it is truthy; raises after `timeoutMs` with `what`.
  async waitFor(expression, timeoutMs, what) {
    const end = Date.now() + timeoutMs;
    for (;;) {
      const value = await this.evaluate(expression);
      if (value) return value;
      if (Date.now() > end) throw new Error(`timed out after ${timeoutMs} ms waiting for ${what}`);
      await sleep(20);
    }
  }

  // A press and release of the left button at page point (x, y), as a user's click.
  async click(x, y, clickCount = 1) {
    for (const type of ["mousePressed", "mouseReleased"]) {
      await this.send("Input.dispatchMouseEvent", { type, x, y, button: "left", buttons: type === "mousePressed" ? 1 : 0, clickCount });
    }
  }

  // A press and release of a key that types `key` (one character), as a user's key stroke.
  async pressKey(key, code) {
    const upper = key.toUpperCase().charCodeAt(0);
    for (const type of ["keyDown", "keyUp"]) {
      await this.send("Input.dispatchKeyEvent", { type, key, code, text: type === "keyDown" ? key : undefined, windowsVirtualKeyCode: upper });
    }
  }

  // A tap of one finger at page point (x, y).
  async tap(x, y) {
    await this.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: [{ x, y }] });
    await this.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
  }

  async pressSpace() {
    await this.pressKey(" ", "Space");
  }

  // The viewport in CSS pixels at `deviceScaleFactor`, as a desktop window or, with `mobile`, a phone
  // with a touch screen.
  async emulate({ width, height, deviceScaleFactor = 1, mobile = false }) {
    await this.send("Emulation.setDeviceMetricsOverride", { width, height, deviceScaleFactor, mobile });
    await this.send("Emulation.setTouchEmulationEnabled", { enabled: mobile, maxTouchPoints: mobile ? 5 : 1 });
  }

  // The page point over the centre of virtual pixel (vx, vy) of the displayed picture.
  async pagePointOf(vx, vy) {
    return this.evaluate(`(() => {
      const c = [document.getElementById("frame"), document.getElementById("view")].find((e) => e.style.display === "block");
      const r = c.getBoundingClientRect();
      return [r.left + (${vx} + 0.5) * r.width / 640, r.top + (${vy} + 0.5) * r.height / 480];
    })()`);
  }

  // The frame canvas's pixels, RGB, as a Buffer.
  async framePixels() {
    const base64 = await this.evaluate(`(() => {
      const c = document.getElementById("frame");
      const d = c.getContext("2d").getImageData(0, 0, c.width, c.height).data;
      let s = "";
      for (let i = 0; i < d.length; i += 4) s += String.fromCharCode(d[i], d[i + 1], d[i + 2]);
      return btoa(s);
    })()`);
    return Buffer.from(base64, "base64");
  }

  async screenshot() {
    const { data } = await this.send("Page.captureScreenshot", { format: "png" });
    return Buffer.from(data, "base64");
  }
}
