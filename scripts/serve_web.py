#!/usr/bin/env python3
"""Serves the packaged web game (build/web/site) over HTTP as a web game is served.

Only the page's own files are served: the folder's plain files, nothing under it, no other path.
Each goes out in the smallest form the browser accepts (brotli, gzip, or as it is, precompressed
by the packaging), with its type and length. Files with a content hash in their name never change
and are cached for a year; the page, its manifest and its service worker are revalidated on every
visit (their ETag answers 304 when unchanged). Prints the address on its first line once it
listens; port 0 takes a free one. With --count, one line per answer follows on standard output:
"sent STATUS PATH ENCODING BYTES".
"""
import argparse
import hashlib
import http.server
import os
import re
import socket
import sys
import threading

TYPES = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript; charset=utf-8",
    ".wasm": "application/wasm",
    ".data": "application/octet-stream",
    ".png": "image/png",
    ".webmanifest": "application/manifest+json",
}
ENCODINGS = (("br", ".br"), ("gzip", ".gz"))
HASHED = re.compile(r"\.[0-9a-f]{10}\.[a-z]+$")
IMMUTABLE = "public, max-age=31536000, immutable"


def accepted_encodings(header):
    """The content codings a request's Accept-Encoding allows (q=0 refuses one)."""
    accepted = set()
    for part in (header or "").split(","):
        name, _, params = part.strip().partition(";")
        q = 1.0
        for param in params.split(";"):
            key, _, value = param.strip().partition("=")
            if key == "q":
                try:
                    q = float(value)
                except ValueError:
                    q = 0.0
        if name and q > 0:
            accepted.add(name.strip().lower())
    return accepted


class SiteFiles:
    """The served files, read once: name -> {encoding: (bytes, etag)}."""

    def __init__(self, folder):
        self.files = {}
        for name in sorted(os.listdir(folder)):
            path = os.path.join(folder, name)
            suffix = os.path.splitext(name)[1]
            if not os.path.isfile(path) or name.startswith(".") or suffix not in TYPES:
                continue
            forms = {}
            for encoding, ending in (("identity", ""),) + ENCODINGS:
                if os.path.isfile(path + ending):
                    data = open(path + ending, "rb").read()
                    forms[encoding] = (data, '"' + hashlib.sha256(data).hexdigest()[:20] + '"')
            self.files[name] = forms
        if "index.html" not in self.files:
            raise SystemExit(f"{folder} holds no packaged page (index.html): build the web preset "
                             "(scripts/web --build-only) and serve build/web/site")


class GameFiles(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def do_GET(self):
        self.answer(with_body=True)

    def do_HEAD(self):
        self.answer(with_body=False)

    def answer(self, with_body):
        path = self.path.split("?", 1)[0].split("#", 1)[0]
        name = "index.html" if path == "/" else path[1:] if path.startswith("/") else ""
        forms = self.server.site.files.get(name)
        if forms is None or "/" in name:
            self.plain(404, b"not found\n")
            return
        accepted = accepted_encodings(self.headers.get("Accept-Encoding"))
        encoding = next((e for e, _ in ENCODINGS if e in accepted and e in forms), "identity")
        data, etag = forms[encoding]
        cache = IMMUTABLE if HASHED.search(name) else "no-cache"
        if etag in [t.strip() for t in self.headers.get("If-None-Match", "").split(",")]:
            self.send_response(304)
            self.common_headers(name, cache, etag)
            self.send_header("Content-Length", "0")
            self.end_headers()
            self.count(304, encoding, 0)
            return
        self.send_response(200)
        self.common_headers(name, cache, etag)
        if encoding != "identity":
            self.send_header("Content-Encoding", encoding)
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        if with_body:
            self.wfile.write(data)
        self.count(200, encoding, len(data) if with_body else 0)

    def common_headers(self, name, cache, etag):
        self.send_header("Content-Type", TYPES[os.path.splitext(name)[1]])
        self.send_header("Cache-Control", cache)
        self.send_header("ETag", etag)
        self.send_header("Vary", "Accept-Encoding")
        self.send_header("X-Content-Type-Options", "nosniff")

    def plain(self, status, body):
        self.send_response(status)
        self.send_header("Content-Type", "text/plain; charset=utf-8")
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Cache-Control", "no-store")
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(body)
        self.count(status, "identity", len(body))

    def count(self, status, encoding, size):
        if self.server.count:
            line = f"sent {status} {self.path.split('?', 1)[0]} {encoding} {size}\n"
            with self.server.output:  # whole lines from the answering threads
                sys.stdout.write(line)
                sys.stdout.flush()

    def log_message(self, format, *args):
        if self.server.verbose:
            super().log_message(format, *args)


def lan_address():
    """The address of the interface that reaches the local network (no packet is sent)."""
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as probe:
        probe.connect(("192.0.2.1", 9))
        return probe.getsockname()[0]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("folder", help="the packaged site (build/web/site)")
    parser.add_argument("--port", type=int, default=8080)
    parser.add_argument("--lan", action="store_true", help="serve on the machine's network address")
    parser.add_argument("--quiet", action="store_true", help="no line per request on standard error")
    parser.add_argument("--count", action="store_true", help="one line per answer on standard output")
    args = parser.parse_args()

    host = lan_address() if args.lan else "127.0.0.1"
    server = http.server.ThreadingHTTPServer((host, args.port), GameFiles)
    server.daemon_threads = True
    server.site = SiteFiles(args.folder)
    server.verbose = not args.quiet
    server.count = args.count
    server.output = threading.Lock()
    print(f"http://{host}:{server.server_address[1]}/", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
