#!/usr/bin/python3
"""A login form in Debian's chromium, for the typing tests: the page is served
on 127.0.0.1 only, chromium runs on the test's X display (not headless: XTEST
reaches real windows only), and chromedriver reads the fields back.

Writes what the two fields hold, and whether the form was sent, to the file
named on the command line each time it changes, as type_target.py does."""
import http.server
import json
import os
import signal
import socket
import subprocess
import sys

# No session bus started on demand: it would outlive the test.
os.environ.setdefault("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/clavorium-tests")
os.environ["NO_AT_BRIDGE"] = "1"
import tempfile
import threading
import time
import urllib.request

OUT = sys.argv[1]
PAGE = b"""<!doctype html><html><head><meta charset="utf-8"><title>Type target</title></head>
<body><form id="f" onsubmit="document.body.dataset.sent = 'enter'; return false;">
<input id="login" autocomplete="off"><input id="password" type="password" autocomplete="off">
<input type="submit" value="Log in"></form></body></html>"""


class Page(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        self.send_response(200)
        self.send_header("Content-Type", "text/html; charset=utf-8")
        self.end_headers()
        self.wfile.write(PAGE)

    def log_message(self, *_):
        pass


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


server = http.server.HTTPServer(("127.0.0.1", 0), Page)
threading.Thread(target=server.serve_forever, daemon=True).start()
url = "http://127.0.0.1:%d/" % server.server_address[1]

port = free_port()
driver = subprocess.Popen(["chromedriver", "--port=%d" % port], stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL)
base = "http://127.0.0.1:%d" % port


def call(method, path, body=None):
    data = json.dumps(body).encode() if body is not None else None
    request = urllib.request.Request(base + path, data=data, method=method,
                                     headers={"Content-Type": "application/json"})
    with urllib.request.urlopen(request, timeout=60) as reply:
        return json.load(reply)["value"]


def stop(*_):
    try:
        call("DELETE", "/session/" + session)
    except Exception:  # pylint: disable=broad-except
        pass
    driver.terminate()
    sys.exit(0)


for _ in range(200):
    try:
        call("GET", "/status")
        break
    except Exception:  # pylint: disable=broad-except
        time.sleep(0.05)
profile = tempfile.mkdtemp(prefix="clavorium-chromium-")
session = call("POST", "/session", {"capabilities": {"alwaysMatch": {"goog:chromeOptions": {
    "binary": "/usr/bin/chromium",
    "args": ["--no-sandbox", "--disable-gpu", "--no-first-run", "--password-store=basic",
             "--disable-features=Translate", "--user-data-dir=" + profile,
             "--window-position=0,0", "--window-size=500,300"]}}}})["sessionId"]
signal.signal(signal.SIGTERM, stop)
call("POST", "/session/%s/url" % session, {"url": url})
call("POST", "/session/%s/execute/sync" % session,
     {"script": "document.getElementById('login').focus();", "args": []})
# Without a window manager nothing gives the window the keyboard: xdotool does.
subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name", "Type target",
                "windowfocus", "--sync"], check=False, stdout=subprocess.DEVNULL,
               stderr=subprocess.DEVNULL, timeout=30)
last = None
while True:
    values = call("POST", "/session/%s/execute/sync" % session, {"script": (
        "return [document.getElementById('login').value,"
        " document.getElementById('password').value, document.body.dataset.sent || ''];"),
        "args": []})
    text = "%s\n%s\n%s" % tuple(values)
    if text != last:
        with open(OUT + ".part", "w", encoding="utf-8") as f:
            f.write(text)
        os.replace(OUT + ".part", OUT)
        last = text
    time.sleep(0.1)
