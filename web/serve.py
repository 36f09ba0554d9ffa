"""Serves the browser build in web/dist, compressed: web/serve runs it.

Each file of the page is sent as the Brotli copy (name.br) when the request accepts br, else
the gzip copy (name.gz) when it accepts gzip, else as it is; web/build makes both copies.
Every answer says Vary: Accept-Encoding, and its Content-Type (application/wasm for the
WebAssembly, which browsers need to compile it while it arrives). Only the page's own files
are served: a name that is not one of them is not found, whatever path it spells.
"""
import http.server
import os
import sys

TYPES = {
    '.html': 'text/html; charset=utf-8',
    '.js': 'text/javascript; charset=utf-8',
    '.wasm': 'application/wasm',
    '.json': 'application/json',
    '.webmanifest': 'application/manifest+json',
    '.png': 'image/png',
    '.svg': 'image/svg+xml',
}


def accepts(header, coding):
    """True when an Accept-Encoding header takes `coding` (and does not refuse it with q=0)."""
    for part in (header or '').split(','):
        name, _, params = part.strip().partition(';')
        if name.strip().lower() not in (coding, '*'):
            continue
        weight = 1.0
        for p in params.split(';'):
            key, _, value = p.strip().partition('=')
            if key == 'q':
                try:
                    weight = float(value)
                except ValueError:
                    weight = 0.0
        return weight > 0
    return False


def make_handler(dist):
    files = {name for name in os.listdir(dist) if os.path.isfile(os.path.join(dist, name))}

    class Handler(http.server.BaseHTTPRequestHandler):
        server_version = 'Korvinelda'

        def answer(self, body):
            path = self.path.split('?', 1)[0].split('#', 1)[0]
            name = path.rsplit('/', 1)[-1] or 'index.html'
            kind = os.path.splitext(name)[1]
            if name not in files or kind not in TYPES:
                self.send_error(404)
                return
            chosen, coding = name, None
            offered = self.headers.get('Accept-Encoding')
            for c, suffix in (('br', '.br'), ('gzip', '.gz')):
                if name + suffix in files and accepts(offered, c):
                    chosen, coding = name + suffix, c
                    break
            with open(os.path.join(dist, chosen), 'rb') as f:
                data = f.read()
            self.send_response(200)
            self.send_header('Content-Type', TYPES[kind])
            if coding:
                self.send_header('Content-Encoding', coding)
            self.send_header('Vary', 'Accept-Encoding')
            self.send_header('Content-Length', str(len(data)))
            self.send_header('Cache-Control', 'no-cache')
            self.end_headers()
            if body:
                self.wfile.write(data)

        def do_GET(self):
            self.answer(True)

        def do_HEAD(self):
            self.answer(False)

    return Handler


def main():
    dist, bind, port = sys.argv[1], sys.argv[2], int(sys.argv[3])
    server = http.server.ThreadingHTTPServer((bind, port), make_handler(dist))
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == '__main__':
    main()
