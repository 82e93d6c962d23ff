#!/usr/bin/env python3
"""A small ZEL client. As a command it sends one request and prints the reply:

    zel.py SUBJECT [BODY_JSON [SOCKET]]

Each run is a session of its own, so what it writes is dropped when it ends. Without a subject it reads request
lines from standard input instead, sends them on one connection, and prints each reply after "< ":

    zel.py

A request line may begin with "> ", and lines that begin with "<" are skipped, so that an exchange written down
with both can be pasted as it stands. ZEL_SOCKET names another socket than that of ./run.sh.
"""

import json
import os
import pathlib
import socket
import sys
import uuid

DEFAULT_SOCKET = os.environ.get("ZEL_SOCKET", pathlib.Path(__file__).resolve().parent.parent / "state" / "krm.sock")


def new_uid():
    return "{%s}" % str(uuid.uuid4()).upper()


class Client:
    """One connection, and so one edit session: its draft ends with it."""

    def __init__(self, path=DEFAULT_SOCKET):
        self._socket = socket.socket(socket.AF_UNIX)
        self._socket.connect(str(path))
        self._lines = self._socket.makefile(encoding="utf-8", newline="\n")
        self._last_id = 0
        self._notifications = []

    def call(self, subject, **body):
        """Sends a request and returns its first reply."""
        self._last_id += 1
        request = {"id": self._last_id, "subject": subject, "body": {"database": "demo", **body}}
        self._socket.sendall(json.dumps(request).encode() + b"\n")
        while (reply := self._receive())["id"] != self._last_id:
            self._notifications.append(reply)
        return reply

    def notification(self):
        """Waits for the next further reply to a request that is still open."""
        return self._notifications.pop(0) if self._notifications else self._receive()

    def exchange(self, line):
        """Sends a request line as it stands, and yields every line that arrives up to the request's first reply."""
        request = json.loads(line)
        request_id = request.get("id") if isinstance(request, dict) else None
        self._socket.sendall(line.encode() + b"\n")
        while True:
            reply = self._receive_line()
            yield reply
            if json.loads(reply)["id"] == request_id:
                return

    def _receive(self):
        return json.loads(self._receive_line())

    def _receive_line(self):
        line = self._lines.readline()
        if not line:
            raise ConnectionError("the daemon closed the connection")
        return line.rstrip("\n")


def requests(lines):
    for line in lines:
        line = line.strip()
        if line.startswith(">"):
            yield line[1:].strip()
        elif line and not line.startswith("<"):
            yield line


def session(path=DEFAULT_SOCKET):
    """Answers 1 when a reply has a status other than 0."""
    try:
        client = Client(path)
    except OSError as error:
        return f"no answer on {path} (./run.sh starts the daemon): {error}"
    failed = False
    for line in requests(sys.stdin):
        try:
            for reply in client.exchange(line):
                print("<", reply, flush=True)
                failed = failed or json.loads(reply)["status"] != 0
        except json.JSONDecodeError as error:
            print(f"the line is not JSON: {error}", file=sys.stderr)
            failed = True
    return 1 if failed else 0


def main(subject, body="{}", path=DEFAULT_SOCKET):
    try:
        reply = Client(path).call(subject, **json.loads(body))
    except json.JSONDecodeError as error:
        return f"the body is not JSON: {error}"
    except OSError as error:
        return f"no answer on {path} (./run.sh starts the daemon): {error}"
    # The class of a query's rows comes with the reply to a client that lacks it, and is long.
    reply.get("body", {}).pop("Schema", None)
    print(json.dumps(reply))
    return 1 if reply["status"] else 0


if __name__ == "__main__":
    if len(sys.argv) == 1:
        sys.exit(session())
    sys.exit(main(*sys.argv[1:]) if len(sys.argv) <= 4 else __doc__)
