// A WebSocket client just big enough for the DevTools protocol: text messages over a plain ws://
// connection on loopback. Debian 12's Node 18 has no WebSocket of its own (Node 20 hides its one
// behind a flag), and the tests take no npm packages.
import { randomBytes } from "node:crypto";
import { request } from "node:http";

export class WebSocketClient {
  constructor(url) {
    this.onopen = () => {};
    this.onmessage = () => {};
    this.onerror = () => {};
    this.pending = Buffer.alloc(0);
    this.fragments = [];
    const key = randomBytes(16).toString("base64");
    const req = request(url.replace(/^ws:/, "http:"), {
      headers: { Connection: "Upgrade", Upgrade: "websocket", "Sec-WebSocket-Version": "13", "Sec-WebSocket-Key": key },
    });
    req.on("upgrade", (_response, socket, head) => {
      this.socket = socket;
      socket.setNoDelay(true);
      socket.on("data", (chunk) => this.receive(chunk));
      socket.on("error", (error) => this.onerror(error));
      if (head.length > 0) this.receive(head);
      this.onopen();
    });
    req.on("response", (response) => this.onerror(new Error(`no WebSocket upgrade: HTTP ${response.statusCode}`)));
    req.on("error", (error) => this.onerror(error));
    req.end();
  }

  // Sends one text message, masked as a client must.
  send(text) {
    const payload = Buffer.from(text, "utf8");
    const length = payload.length;
    const header = length < 126 ? Buffer.alloc(2) : length < 65536 ? Buffer.alloc(4) : Buffer.alloc(10);
    header[0] = 0x81;  // final fragment, text
    if (length < 126) {
      header[1] = 0x80 | length;
    } else if (length < 65536) {
      header[1] = 0x80 | 126;
      header.writeUInt16BE(length, 2);
    } else {
      header[1] = 0x80 | 127;
      header.writeBigUInt64BE(BigInt(length), 2);
    }
    const mask = randomBytes(4);
    for (let i = 0; i < length; ++i) payload[i] ^= mask[i & 3];
    this.socket.write(Buffer.concat([header, mask, payload]));
  }

  close() {
    if (this.socket) this.socket.destroy();
  }

  // Takes every complete frame out of what has arrived; the rest waits for more.
  receive(chunk) {
    this.pending = this.pending.length ? Buffer.concat([this.pending, chunk]) : chunk;
    for (;;) {
      const frame = this.nextFrame();
      if (!frame) return;
      const { opcode, final, payload } = frame;
      if (opcode === 0x8) {  // close
        this.close();
        return;
      }
      if (opcode === 0x9) {  // ping: answer with a pong carrying the same bytes
        const mask = randomBytes(4);
        const masked = Buffer.from(payload);
        for (let i = 0; i < masked.length; ++i) masked[i] ^= mask[i & 3];
        this.socket.write(Buffer.concat([Buffer.from([0x8a, 0x80 | masked.length]), mask, masked]));
        continue;
      }
      if (opcode === 0xa) continue;  // pong
      this.fragments.push(payload);
      if (final) {
        const data = Buffer.concat(this.fragments).toString("utf8");
        this.fragments = [];
        this.onmessage({ data });
      }
    }
  }

  nextFrame() {
    const buffer = this.pending;
    if (buffer.length < 2) return null;
    let length = buffer[1] & 0x7f;
    let offset = 2;
    if (length === 126) {
      if (buffer.length < 4) return null;
      length = buffer.readUInt16BE(2);
      offset = 4;
    } else if (length === 127) {
      if (buffer.length < 10) return null;
      length = Number(buffer.readBigUInt64BE(2));
      offset = 10;
    }
    const masked = (buffer[1] & 0x80) !== 0;
    const maskOffset = offset;
    if (masked) offset += 4;
    if (buffer.length < offset + length) return null;
    const payload = Buffer.from(buffer.subarray(offset, offset + length));
    if (masked) for (let i = 0; i < length; ++i) payload[i] ^= buffer[maskOffset + (i & 3)];
    this.pending = buffer.subarray(offset + length);
    return { opcode: buffer[0] & 0x0f, final: (buffer[0] & 0x80) !== 0, payload };
  }
}
