#!/usr/bin/env python3
"""Serves a folder on 127.0.0.1 for the update tests: HTTPS with the given certificate, or
plain HTTP without one. Writes the port it got into --port-file and stops by itself after
--lifetime seconds, should the test that started it never stop it.

A file NAME.redirect answers requests for NAME with a redirect to the address it holds; a
file NAME.stream is served as NAME without a Content-Length header; a file NAME.broken is
announced whole but only half of it is sent; a file NAME.stall is announced whole, half of it
is sent, and then nothing until the client gives up; a file NAME.trickle is announced whole
and sent 64 bytes every half second. With --request-log, each request's method, path and
Add-Padding header are appended to that file."""

import argparse
import functools
import http.server
import os
import ssl
import threading
import time


class Handler(http.server.SimpleHTTPRequestHandler):
    timeout = 30

    def setup(self):
        super().setup()
        if isinstance(self.request, ssl.SSLSocket):
            self.request.do_handshake()

    request_log = None

    def send_head(self):
        if Handler.request_log:
            with open(Handler.request_log, "a", encoding="utf-8") as f:
                f.write("%s %s Add-Padding: %s\n"
                        % (self.command, self.path, self.headers.get("Add-Padding", "")))
        local = self.translate_path(self.path)
        if os.path.isfile(local + ".redirect"):
            with open(local + ".redirect", encoding="utf-8") as f:
                target = f.read().strip()
            self.send_response(302)
            self.send_header("Location", target)
            self.send_header("Content-Length", "0")
            self.end_headers()
            return None
        if os.path.isfile(local + ".broken"):
            with open(local + ".broken", "rb") as f:
                body = f.read()
            self.close_connection = True
            self.send_response(200)
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            if self.command != "HEAD":
                self.wfile.write(body[: len(body) // 2])
            return None
        if os.path.isfile(local + ".stall"):
            with open(local + ".stall", "rb") as f:
                body = f.read()
            self.close_connection = True
            self.send_response(200)
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            if self.command != "HEAD":
                self.wfile.write(body[: len(body) // 2])
                self.wfile.flush()
                time.sleep(90)
            return None
        if os.path.isfile(local + ".trickle"):
            with open(local + ".trickle", "rb") as f:
                body = f.read()
            self.close_connection = True
            self.send_response(200)
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            if self.command != "HEAD":
                try:
                    for start in range(0, len(body), 64):
                        self.wfile.write(body[start:start + 64])
                        self.wfile.flush()
                        time.sleep(0.5)
                except OSError:
                    pass  # the client gave up, as it should
            return None
        if os.path.isfile(local + ".stream"):
            with open(local + ".stream", "rb") as f:
                body = f.read()
            self.close_connection = True
            self.send_response(200)
            self.send_header("Content-Type", "application/octet-stream")
            self.end_headers()
            if self.command != "HEAD":
                self.wfile.write(body)
            return None
        return super().send_head()

    def log_message(self, format, *args):
        pass


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def handle_error(self, request, client_address):
        pass  # refused handshakes are part of the tests


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", required=True)
    parser.add_argument("--port-file", required=True)
    parser.add_argument("--cert")
    parser.add_argument("--key")
    parser.add_argument("--lifetime", type=float, default=300)
    parser.add_argument("--request-log")
    args = parser.parse_args()
    Handler.request_log = args.request_log

    server = Server(("127.0.0.1", 0), functools.partial(Handler, directory=args.root))
    if args.cert:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(args.cert, args.key)
        server.socket = context.wrap_socket(server.socket, server_side=True,
                                            do_handshake_on_connect=False)
    timer = threading.Timer(args.lifetime, os._exit, args=(0,))
    timer.daemon = True
    timer.start()

    partial = args.port_file + ".part"
    with open(partial, "w", encoding="ascii") as f:
        f.write(str(server.server_address[1]))
    os.replace(partial, args.port_file)
    server.serve_forever()


if __name__ == "__main__":
    main()
