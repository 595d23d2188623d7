"""An http server on 127.0.0.1 that misbehaves as hostile pages' servers do: python3 hostile_server.py DIR PORTFILE

  /endless[.dwf]  200 without a length, a body that never ends
  /big            200 with a length of 3 MB
  /slow           200 announcing 100000 bytes, one byte a second
  /loop           302 to itself
  /lying          200 announcing 100000 bytes, 1000 sent before the connection closes
  /NAME           the file NAME of DIR

Every answer may be cached, as an ordinary server's is: the client must keep it out of the system's cache itself.
It writes its port into PORTFILE and serves until it is killed.
"""
import http.server
import os
import sys
import time


class Handler(http.server.BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def head(self, status, length=None, extra=()):
        self.send_response(status)
        self.send_header("Content-Type", "application/octet-stream")
        self.send_header("Connection", "close")
        if length is not None:
            self.send_header("Content-Length", str(length))
        for k, v in extra:
            self.send_header(k, v)
        self.end_headers()

    def do_GET(self):
        path = self.path.split("?")[0]
        try:
            if path.startswith("/endless"):
                self.head(200)
                chunk = bytes(range(256)) * 256
                while True:
                    self.wfile.write(chunk)
            elif path == "/big":
                size = 3 << 20
                self.head(200, size)
                self.wfile.write(b"\x01" * size)
            elif path == "/slow":
                self.head(200, 100000)
                for _ in range(100000):
                    self.wfile.write(b"x")
                    self.wfile.flush()
                    time.sleep(1)
            elif path == "/lying":
                self.head(200, 100000)
                self.wfile.write(b"\x01" * 1000)
            elif path == "/loop":
                self.head(302, 0, [("Location", "/loop")])
            else:
                name = os.path.join(self.server.folder, os.path.basename(path))
                if not os.path.isfile(name):
                    self.head(404, 0)
                    return
                with open(name, "rb") as f:
                    data = f.read()
                self.head(200, len(data))
                self.wfile.write(data)
        except (BrokenPipeError, ConnectionResetError, ConnectionAbortedError):
            pass


def main(folder, portfile):
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    server.folder = folder
    with open(portfile + ".part", "w") as f:
        f.write(str(server.server_address[1]))
    os.rename(portfile + ".part", portfile)
    server.serve_forever()


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
