#!/usr/bin/env bash
# Serves the browser page (build-web/page, made by scripts/build-web.sh) on this machine only, as a
# host should serve it: the precompressed copies (.br, .gz) that build-web.sh writes, chosen by the
# browser's Accept-Encoding; wasm as application/wasm; ETag revalidation; a Content-Security-Policy
# that allows the page's own files and nothing else. docs/web.md gives the same for nginx and Caddy.
#   scripts/serve-web.sh [PORT] [DIR]      then open the address it prints (PORT 0: any free port)
# Deterministic mode, as korvel-replay runs: http://127.0.0.1:PORT/?deterministic=1&seed=1&tick=1000000
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
port=${1:-8080}
dir=${2:-$root/build-web/page}
[[ $port =~ ^[0-9]+$ ]] && [ "$port" -le 65535 ] || { echo "serve-web.sh: '$port' is no port number" >&2; exit 2; }
[ -f "$dir/index.html" ] || { echo "serve-web.sh: no page in $dir (run scripts/build-web.sh)" >&2; exit 1; }
exec python3 - "$port" "$dir" <<'PYTHON'
import email.utils, errno, hashlib, http.server, os, sys, urllib.parse

port, root = int(sys.argv[1]), os.path.realpath(sys.argv[2])

TYPES = {
    ".html": "text/html; charset=utf-8", ".js": "text/javascript; charset=utf-8",
    ".css": "text/css; charset=utf-8", ".wasm": "application/wasm",
    ".data": "application/octet-stream", ".png": "image/png",
}
# The page's own files only; wasm compiles under 'wasm-unsafe-eval' (no 'unsafe-eval', no inline script).
POLICY = ("default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; style-src 'self'; img-src 'self' data:; "
          "connect-src 'self'; object-src 'none'; base-uri 'none'; form-action 'none'; frame-ancestors 'self'")
# Preferred first: what each encoding's copy is called beside the file.
ENCODINGS = (("br", ".br"), ("gzip", ".gz"))


def accepted(header):
    """The content codings an Accept-Encoding header allows (q > 0)."""
    codings = set()
    for part in header.split(","):
        name, _, params = part.strip().partition(";")
        q = 1.0
        for param in params.split(";"):
            key, _, value = param.strip().partition("=")
            if key.strip() == "q":
                try:
                    q = float(value)
                except ValueError:
                    q = 0.0
        if name and q > 0:
            codings.add(name.strip().lower())
    return codings


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def version_string(self):
        return "korvel-serve"

    def do_GET(self):
        self.respond(body=True)

    def do_HEAD(self):
        self.respond(body=False)

    def fail(self, code, reason):
        text = f"{code} {reason}\n".encode()
        self.send_response(code, reason)
        self.send_header("Content-Type", "text/plain; charset=utf-8")
        self.send_header("Content-Length", str(len(text)))
        self.send_header("Cache-Control", "no-store")
        self.send_header("Content-Security-Policy", POLICY)
        self.send_header("X-Content-Type-Options", "nosniff")
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(text)

    def respond(self, body):
        path = urllib.parse.unquote(urllib.parse.urlsplit(self.path).path)
        if "\0" in path:
            return self.fail(404, "Not Found")
        if path.endswith("/"):
            path += "index.html"
        file = os.path.realpath(os.path.join(root, path.lstrip("/")))
        if not file.startswith(root + os.sep) or not os.path.isfile(file):
            return self.fail(404, "Not Found")
        ext = os.path.splitext(file)[1]
        served, coding = file, None
        if ext in TYPES and ext not in (".png",):
            allowed = accepted(self.headers.get("Accept-Encoding", ""))
            for name, suffix in ENCODINGS:
                copy = file + suffix
                # A copy older than its file is stale (the page was rebuilt without it): never sent.
                if name in allowed and os.path.isfile(copy) and os.path.getmtime(copy) >= os.path.getmtime(file):
                    served, coding = copy, name
                    break
        info = os.stat(served)
        tag = '"%s"' % hashlib.sha1(f"{served}:{info.st_size}:{info.st_mtime_ns}".encode()).hexdigest()[:20]
        self.send_response(304 if self.headers.get("If-None-Match") == tag else 200)
        self.send_header("Content-Type", TYPES.get(ext, "application/octet-stream"))
        if coding:
            self.send_header("Content-Encoding", coding)
        self.send_header("Vary", "Accept-Encoding")
        self.send_header("ETag", tag)
        self.send_header("Last-Modified", email.utils.formatdate(info.st_mtime, usegmt=True))
        # The names carry no version: every use revalidates, which costs a 304 when nothing changed.
        self.send_header("Cache-Control", "no-cache")
        self.send_header("Content-Security-Policy", POLICY)
        self.send_header("X-Content-Type-Options", "nosniff")
        self.send_header("Cross-Origin-Opener-Policy", "same-origin")
        if self.headers.get("If-None-Match") == tag:
            self.end_headers()  # a 304 has no body
            return
        self.send_header("Content-Length", str(info.st_size))
        self.end_headers()
        if body:
            with open(served, "rb") as f:
                while chunk := f.read(1 << 16):
                    self.wfile.write(chunk)

    def log_request(self, code="-", size="-"):
        # Only what went wrong: a page that works logs nothing.
        if isinstance(code, int) and code >= 400:
            super().log_request(code, size)


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def handle_error(self, request, client_address):
        # A browser that drops a connection mid-file (a reload, a closed tab) is no server fault.
        if not isinstance(sys.exc_info()[1], (BrokenPipeError, ConnectionResetError)):
            super().handle_error(request, client_address)


try:
    server = Server(("127.0.0.1", port), Handler)
except OSError as error:
    if error.errno == errno.EADDRINUSE:
        print(f"serve-web.sh: port {port} is in use; give another: scripts/serve-web.sh {port + 1 if port < 65535 else 8081}",
              file=sys.stderr, flush=True)
    else:
        print(f"serve-web.sh: cannot listen on 127.0.0.1:{port}: {error.strerror}", file=sys.stderr, flush=True)
    sys.exit(1)
print(f"serve-web.sh: open http://127.0.0.1:{server.server_address[1]}/ (Ctrl+C stops it)", flush=True)
try:
    server.serve_forever()
except KeyboardInterrupt:
    pass
PYTHON
