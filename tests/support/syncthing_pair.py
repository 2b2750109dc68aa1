#!/usr/bin/env python3
"""Two Syncthing instances on this machine sharing one folder, for tests.

    syncthing_pair.py [--port-base N] [--deadline S] [--folder-name NAME]
                      -- COMMAND [ARGUMENT...]

Starts two instances ("a" and "b") with private homes in a temporary folder,
each sharing a folder of its own with the other, waits until they are
connected, runs COMMAND with SYNC_A and SYNC_B naming the two folders, then
stops both and removes the temporary folder. Everything listens on 127.0.0.1
and talks only to 127.0.0.1: no relays, no global or local discovery, no NAT
traversal, no STUN, no usage or crash reports, no upgrade checks. The whole
run, COMMAND included, ends within --deadline seconds; exits with COMMAND's
code, 77 when syncthing is not installed, 2 when the pair could not be set up.
"""

import argparse
import json
import os
import re
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time
import urllib.request

FOLDER_ID = "clavorium"
API_KEY = "clavorium-test-pair"

# A folder element without maxConflicts is read as 0, which makes Syncthing
# overwrite a save made apart without keeping a conflict copy of it; 10 is
# what Syncthing gives a folder shared from its own user interface.

CONFIG = """<configuration version="36">
    <folder id="{folder_id}" label="{folder_id}" path="{folder}" type="sendreceive"
            rescanIntervalS="5" fsWatcherEnabled="true" fsWatcherDelayS="1"
            ignorePerms="false" autoNormalize="true">
        <filesystemType>basic</filesystemType>
        <device id="{own_id}"></device>
        <device id="{other_id}"></device>
        <minDiskFree unit="%">0</minDiskFree>
        <versioning></versioning>
        <maxConflicts>10</maxConflicts>
    </folder>
    <device id="{own_id}" name="{name}" compression="metadata">
        <address>dynamic</address>
    </device>
    <device id="{other_id}" name="{other_name}" compression="metadata">
        <address>tcp://127.0.0.1:{other_port}</address>
    </device>
    <gui enabled="true" tls="false">
        <address>127.0.0.1:{gui_port}</address>
        <apikey>{api_key}</apikey>
    </gui>
    <options>
        <listenAddress>tcp://127.0.0.1:{port}</listenAddress>
        <globalAnnounceServer></globalAnnounceServer>
        <globalAnnounceEnabled>false</globalAnnounceEnabled>
        <localAnnounceEnabled>false</localAnnounceEnabled>
        <relaysEnabled>false</relaysEnabled>
        <natEnabled>false</natEnabled>
        <startBrowser>false</startBrowser>
        <urAccepted>-1</urAccepted>
        <urURL></urURL>
        <autoUpgradeIntervalH>0</autoUpgradeIntervalH>
        <releasesURL></releasesURL>
        <crashReportingEnabled>false</crashReportingEnabled>
        <crashReportingURL></crashReportingURL>
        <stunKeepaliveStartS>0</stunKeepaliveStartS>
        <stunServer></stunServer>
        <announceLANAddresses>false</announceLANAddresses>
        <reconnectionIntervalS>1</reconnectionIntervalS>
        <progressUpdateIntervalS>-1</progressUpdateIntervalS>
        <setLowPriority>false</setLowPriority>
    </options>
</configuration>
"""


def fail(message):
    print("syncthing_pair: " + message, file=sys.stderr)
    return 2


def port_free(port):
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as s:
        s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        try:
            s.bind(("127.0.0.1", port))
        except OSError:
            return False
    return True


def environment(home):
    """A private home for the instance, and nothing that could reach outside."""
    env = {key: value for key, value in os.environ.items()
           if not key.lower().endswith("_proxy")}
    env.update(HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
               XDG_DATA_HOME=os.path.join(home, ".local", "share"),
               XDG_STATE_HOME=os.path.join(home, ".local", "state"),
               STNORESTART="1", STNOUPGRADE="1", STNODEFAULTFOLDER="1",
               all_proxy="", ALL_PROXY="")
    return env


def device_id(syncthing, home, env):
    out = subprocess.run([syncthing, "generate", "--home=" + home, "--no-default-folder",
                          "--skip-port-probing"], env=env, capture_output=True, text=True,
                         timeout=60, check=True)
    match = re.search(r"Device ID: ([A-Z0-9-]+)", out.stdout + out.stderr)
    if not match:
        raise RuntimeError("no device id in syncthing's output")
    return match.group(1)


def connected(gui_port, other_id):
    request = urllib.request.Request(
        "http://127.0.0.1:%d/rest/system/connections" % gui_port,
        headers={"X-API-Key": API_KEY})
    # The tests' own instances only: no proxy, whatever the environment says.
    opener = urllib.request.build_opener(urllib.request.ProxyHandler({}))
    try:
        with opener.open(request, timeout=2) as response:
            answer = json.load(response)
    except (OSError, ValueError):
        return False
    return answer.get("connections", {}).get(other_id, {}).get("connected", False)


def stop(process):
    if process.poll() is None:
        process.terminate()
        try:
            process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--port-base", type=int, default=22170)
    parser.add_argument("--deadline", type=float, default=240)
    # ClavoriumData: the folder an installed program uses below XDG_DATA_HOME.
    parser.add_argument("--folder-name", default="folder")
    parser.add_argument("command", nargs=argparse.REMAINDER)
    arguments = parser.parse_args()
    command = arguments.command[1:] if arguments.command[:1] == ["--"] else arguments.command
    if not command:
        return fail("no command given")
    end = time.monotonic() + arguments.deadline
    syncthing = shutil.which("syncthing")
    if syncthing is None:
        print("syncthing_pair: syncthing is not installed", file=sys.stderr)
        return 77

    base = arguments.port_base
    sides = {"a": {"port": base, "gui_port": base + 2},
             "b": {"port": base + 1, "gui_port": base + 3}}
    busy = [str(p) for side in sides.values() for p in side.values() if not port_free(p)]
    if busy:
        return fail("ports in use on 127.0.0.1: " + ", ".join(busy))

    work = tempfile.mkdtemp(prefix="clavorium-syncthing-")
    processes = []

    def end_now(signum, frame):
        for process in processes:
            stop(process)
        shutil.rmtree(work, ignore_errors=True)
        sys.exit(128 + signum)

    signal.signal(signal.SIGTERM, end_now)
    signal.signal(signal.SIGINT, end_now)
    try:
        for name, side in sides.items():
            side["home"] = os.path.join(work, name + "-home")
            side["folder"] = os.path.join(work, name + "-data", arguments.folder_name)
            os.makedirs(os.path.join(side["folder"], ".stfolder"), mode=0o700)
            side["env"] = environment(side["home"])
            side["id"] = device_id(syncthing, side["home"], side["env"])
        for name, side in sides.items():
            other_name = "b" if name == "a" else "a"
            other = sides[other_name]
            with open(os.path.join(side["home"], "config.xml"), "w") as config:
                config.write(CONFIG.format(folder_id=FOLDER_ID, folder=side["folder"],
                                           own_id=side["id"], other_id=other["id"], name=name,
                                           other_name=other_name, other_port=other["port"],
                                           port=side["port"], gui_port=side["gui_port"],
                                           api_key=API_KEY))
        for name, side in sides.items():
            log = open(os.path.join(work, name + ".log"), "w")
            processes.append(subprocess.Popen(
                [syncthing, "serve", "--home=" + side["home"], "--no-browser", "--no-restart",
                 "--no-upgrade", "--gui-apikey=" + API_KEY],
                env=side["env"], stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT))
        while not (connected(sides["a"]["gui_port"], sides["b"]["id"]) and
                   connected(sides["b"]["gui_port"], sides["a"]["id"])):
            if time.monotonic() > end:
                return fail("the two instances did not connect in time")
            if any(process.poll() is not None for process in processes):
                for name in sides:
                    with open(os.path.join(work, name + ".log")) as log:
                        sys.stderr.write(log.read())
                return fail("an instance ended before they connected")
            time.sleep(0.2)

        env = dict(os.environ, SYNC_A=sides["a"]["folder"], SYNC_B=sides["b"]["folder"])
        try:
            return subprocess.run(command, env=env, timeout=max(1, end - time.monotonic())).returncode
        except subprocess.TimeoutExpired:
            return fail("the command did not end in time")
    except (OSError, subprocess.SubprocessError, RuntimeError) as error:
        return fail(str(error))
    finally:
        for process in processes:
            stop(process)
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
