#!/usr/bin/env python3
"""Serves the web build's site folder on loopback, as a web host should serve it.

- A file with a precompressed copy beside it (NAME.br, NAME.gz, written by the build) is sent as
  that copy when the browser accepts its encoding, with Content-Encoding and
  `Vary: Accept-Encoding`; brotli is preferred over gzip.
- The page itself (and the service worker's script, which a browser checks for updates) is sent
  with `Cache-Control: no-cache`, so a new build shows at the next visit; every other file has
  its content's hash in its name and is kept for a year, never revalidated.
- The wasm is named application/wasm, so browsers compile it while it downloads.
- HTTP/1.1 keep-alive: on a slow line each new connection would cost round trips.

With `--log FILE` every response is appended to FILE as a JSON line (path, status, encoding and
the body bytes sent), which the browser test reads to count the bytes on the wire.

usage: web_serve.py SITE_DIR [PORT] [--log FILE]
"""
import argparse
import email.utils
import functools
import http.server
import json
import os
import posixpath
import threading
import urllib.parse

# Files whose names carry no hash: always asked again (answered 304 when unchanged).
UNVERSIONED = {'index.html', 'sw.js'}
LONG_LIVED = 'public, max-age=31536000, immutable'
TYPES = {'.wasm': 'application/wasm', '.data': 'application/octet-stream',
         '.js': 'text/javascript', '.html': 'text/html; charset=utf-8',
         '.webmanifest': 'application/manifest+json', '.png': 'image/png',
         '.flac': 'audio/flac', '.wav': 'audio/wav', '.json': 'application/json'}
ENCODINGS = (('br', '.br'), ('gzip', '.gz'))


def accepted_encodings(header):
    """The codings an Accept-Encoding header allows (q=0 refuses one)."""
    allowed = set()
    for part in (header or '').split(','):
        fields = part.strip().split(';')
        name = fields[0].strip().lower()
        q = 1.0
        for f in fields[1:]:
            key, _, value = f.strip().partition('=')
            if key == 'q':
                try:
                    q = float(value)
                except ValueError:
                    q = 0.0
        if name and q > 0:
            allowed.add(name)
    return allowed


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = 'HTTP/1.1'
    server_version = 'lipchain'
    sys_version = ''

    def __init__(self, *args, directory, log, **kwargs):
        self.directory = os.path.realpath(directory)
        self.log = log
        super().__init__(*args, **kwargs)

    def do_GET(self):
        self.respond(send_body=True)

    def do_HEAD(self):
        self.respond(send_body=False)

    def local_path(self):
        """The file a request names, or None when it names nothing inside the site."""
        path = urllib.parse.unquote(urllib.parse.urlsplit(self.path).path)
        parts = [p for p in posixpath.normpath(path).split('/') if p and p not in ('.', '..')]
        name = '/'.join(parts) or 'index.html'
        full = os.path.realpath(os.path.join(self.directory, *name.split('/')))
        if not full.startswith(self.directory + os.sep) or not os.path.isfile(full):
            return None, name
        return full, name

    def respond(self, send_body):
        full, name = self.local_path()
        if full is None:
            self.send_plain(404, 'not found\n', send_body, name)
            return
        base = os.path.basename(name)
        coding, body_path = None, full
        if not base.endswith(('.br', '.gz')):
            allowed = accepted_encodings(self.headers.get('Accept-Encoding'))
            for token, suffix in ENCODINGS:
                if token in allowed and os.path.isfile(full + suffix):
                    coding, body_path = token, full + suffix
                    break
        stat = os.stat(body_path)
        modified = email.utils.formatdate(stat.st_mtime, usegmt=True)
        versioned = base not in UNVERSIONED
        etag = '"%x-%x%s"' % (int(stat.st_mtime), stat.st_size, '-' + coding if coding else '')
        if not versioned and self.headers.get('If-None-Match') == etag:
            self.send_response(304)
            self.common_headers(versioned, coding, full)
            self.send_header('ETag', etag)
            self.send_header('Content-Length', '0')
            self.end_headers()
            self.record(name, 304, coding, 0)
            return
        self.send_response(200)
        self.common_headers(versioned, coding, full)
        self.send_header('Content-Length', str(stat.st_size))
        self.send_header('Last-Modified', modified)
        if not versioned:
            self.send_header('ETag', etag)
        self.end_headers()
        sent = 0
        if send_body:
            with open(body_path, 'rb') as f:
                while chunk := f.read(64 * 1024):
                    self.wfile.write(chunk)
                    sent += len(chunk)
        self.record(name, 200, coding, sent)

    def common_headers(self, versioned, coding, full):
        ext = os.path.splitext(full)[1]
        self.send_header('Content-Type', TYPES.get(ext, 'application/octet-stream'))
        if coding:
            self.send_header('Content-Encoding', coding)
        # Every file that has a compressed copy differs by the request's Accept-Encoding.
        if any(os.path.isfile(full + s) for _, s in ENCODINGS):
            self.send_header('Vary', 'Accept-Encoding')
        self.send_header('Cache-Control', LONG_LIVED if versioned else 'no-cache')
        # Cross-origin isolation gives the page's clock its fine resolution, which ?stats needs
        # for frame parts well under a millisecond.
        self.send_header('Cross-Origin-Opener-Policy', 'same-origin')
        self.send_header('Cross-Origin-Embedder-Policy', 'require-corp')

    def send_plain(self, status, text, send_body, name):
        body = text.encode()
        self.send_response(status)
        self.send_header('Content-Type', 'text/plain; charset=utf-8')
        self.send_header('Content-Length', str(len(body)))
        self.send_header('Cache-Control', 'no-store')
        self.end_headers()
        if send_body:
            self.wfile.write(body)
        self.record(name, status, None, len(body) if send_body else 0)

    def record(self, name, status, coding, sent):
        if self.log:
            self.log.write({'path': name, 'status': status, 'encoding': coding, 'bytes': sent})

    def log_message(self, format, *args):
        pass  # a page load is a handful of requests; the terminal stays for the address


class RequestLog:
    def __init__(self, path):
        self.lock = threading.Lock()
        self.file = open(path, 'a', encoding='utf-8', buffering=1)

    def write(self, entry):
        with self.lock:
            self.file.write(json.dumps(entry) + '\n')


def main():
    parser = argparse.ArgumentParser(description='Serves the web build on loopback.')
    parser.add_argument('site')
    parser.add_argument('port', nargs='?', type=int, default=8080)
    parser.add_argument('--log', help='append one JSON line per response to this file')
    args = parser.parse_args()
    log = RequestLog(args.log) if args.log else None
    handler = functools.partial(Handler, directory=args.site, log=log)
    with http.server.ThreadingHTTPServer(('127.0.0.1', args.port), handler) as server:
        server.daemon_threads = True
        print(f'lipchain: serving on http://127.0.0.1:{args.port}/', flush=True)
        server.serve_forever()


if __name__ == '__main__':
    main()
