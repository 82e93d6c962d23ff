#!/usr/bin/env python3
"""A small ZEL client. As a command it sends one request and prints the reply:

    zel.py SUBJECT [BODY_JSON [SOCKET]]

Each run is a session of its own, so what it writes is dropped when it ends. It opens the object channel first for a
command that needs it. Without a subject it reads request lines from standard input instead, sends them on one
connection, and prints each reply after "< " as soon as it arrives, live messages too:

    zel.py

A request line may begin with "> ", and lines that begin with "<" are skipped, so that an exchange written down
with both can be pasted as it stands. At the end of its input it waits for the first reply to each request, and
stops. ZEL_SOCKET names another socket than that of ./run.sh.
"""

import json
import os
import pathlib
import selectors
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

    def _receive(self):
        return json.loads(self._receive_line())

    def _receive_line(self):
        line = self._lines.readline()
        if not line:
            raise ConnectionError("the daemon closed the connection")
        return line.rstrip("\n")


def request_line(line):
    """The request that a line of input holds, or None for a line to skip."""
    line = line.strip()
    if line.startswith(">"):
        return line[1:].strip()
    return line if line and not line.startswith("<") else None


class Session:
    """Sends the lines of standard input on one connection, and prints each reply as it arrives."""

    def __init__(self, connection):
        self._socket = connection
        self._unanswered = set()
        self._replies = b""
        self._input = b""
        self.failed = False

    def run(self):
        selector = selectors.DefaultSelector()
        selector.register(self._socket, selectors.EVENT_READ)
        selector.register(sys.stdin.fileno(), selectors.EVENT_READ)
        reading = True
        while reading or self._unanswered:
            for key, _ in selector.select():
                if key.fileobj is self._socket:
                    self._receive()
                elif not self._take_input():
                    selector.unregister(sys.stdin.fileno())
                    reading = False

    def _take_input(self):
        """Sends each whole line that has come in; False at the end of the input."""
        chunk = os.read(sys.stdin.fileno(), 65536)
        self._input += chunk if chunk else b"\n"
        *lines, self._input = self._input.split(b"\n")
        for line in lines:
            self._send(line.decode("utf-8", "replace"))
        return bool(chunk)

    def _send(self, line):
        request = request_line(line)
        if request is None:
            return
        try:
            parsed = json.loads(request)
        except json.JSONDecodeError as error:
            print(f"the line is not JSON: {error}", file=sys.stderr)
            self.failed = True
            return
        if isinstance(parsed, dict) and isinstance(parsed.get("id"), int):
            self._unanswered.add(parsed["id"])
        self._socket.sendall(request.encode() + b"\n")

    def _receive(self):
        chunk = self._socket.recv(65536)
        if not chunk:
            raise ConnectionError("the daemon closed the connection")
        *lines, self._replies = (self._replies + chunk).split(b"\n")
        for line in lines:
            text = line.decode()
            print("<", text, flush=True)
            reply = json.loads(text)
            self._unanswered.discard(reply.get("id"))
            self.failed = self.failed or reply.get("status") != 0


def session(path=DEFAULT_SOCKET):
    """Answers 1 when a reply has a status other than 0."""
    try:
        connection = socket.socket(socket.AF_UNIX)
        connection.connect(str(path))
    except OSError as error:
        return f"no answer on {path} (./run.sh starts the daemon): {error}"
    run = Session(connection)
    try:
        run.run()
    except ConnectionError as error:
        return str(error)
    except KeyboardInterrupt:
        pass
    return 1 if run.failed else 0


def needs_object_channel(subject, body):
    """Whether the command answers only on a session that has opened its object channel."""
    live = isinstance(body, dict) and str(body.get("live_dereference", "0"))[:1] == "1"
    return subject == "get_object" or (subject == "dereference" and live)


def main(subject, body="{}", path=DEFAULT_SOCKET):
    try:
        members = json.loads(body)
        client = Client(path)
        if needs_object_channel(subject, members):
            client.call("open_object_channel")
        reply = client.call(subject, **members)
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
