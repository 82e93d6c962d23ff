#!/usr/bin/env python3
"""A small ZEL client. As a command it sends one request and prints the reply:

    zel.py SUBJECT [BODY_JSON [SOCKET]]

Each run is a session of its own, so what it writes is dropped when it ends. To write and save, use Client.
"""

import json
import pathlib
import socket
import sys
import uuid

DEFAULT_SOCKET = pathlib.Path(__file__).resolve().parent.parent / "state" / "krm.sock"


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
        line = self._lines.readline()
        if not line:
            raise ConnectionError("the daemon closed the connection")
        return json.loads(line)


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
    sys.exit(main(*sys.argv[1:]) if 2 <= len(sys.argv) <= 4 else __doc__)
