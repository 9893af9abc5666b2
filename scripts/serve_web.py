#!/usr/bin/env python3
"""Serves the web build's folder over HTTP with the headers the page needs.

The game's files are served with their right types (the browser compiles WebAssembly while it
downloads only when it comes as application/wasm), with their lengths (the loading bar counts
against them) and uncached (a rebuilt game is what the next reload gets). Prints the address on
its first line once it listens; port 0 takes a free one.
"""
import argparse
import functools
import http.server
import socket
import sys


class GameFiles(http.server.SimpleHTTPRequestHandler):
    extensions_map = {
        **http.server.SimpleHTTPRequestHandler.extensions_map,
        ".wasm": "application/wasm",
        ".data": "application/octet-stream",
        ".js": "text/javascript",
        ".html": "text/html; charset=utf-8",
    }

    def end_headers(self):
        self.send_header("Cache-Control", "no-store")
        self.send_header("X-Content-Type-Options", "nosniff")
        super().end_headers()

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
    parser.add_argument("folder")
    parser.add_argument("--port", type=int, default=8080)
    parser.add_argument("--lan", action="store_true", help="serve on the machine's network address")
    parser.add_argument("--quiet", action="store_true", help="no line per request")
    args = parser.parse_args()

    host = lan_address() if args.lan else "127.0.0.1"
    handler = functools.partial(GameFiles, directory=args.folder)
    server = http.server.ThreadingHTTPServer((host, args.port), handler)
    server.verbose = not args.quiet
    print(f"http://{host}:{server.server_address[1]}/", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
