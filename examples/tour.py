#!/usr/bin/env python3
"""Walks through ZEL against a temporary daemon: tour.py PATH_TO_KRM"""

import contextlib
import json
import os
import pathlib
import subprocess
import sys
import tempfile

from zel import Client, new_uid

HERE = pathlib.Path(__file__).resolve().parent


def heading(text):
    print(f"\n== {text}")


def show(label, value):
    print(f"   {label}: {value if isinstance(value, str) else json.dumps(value)}")


def must(client, subject, **body):
    reply = client.call(subject, **body)
    if reply["status"]:
        sys.exit(f"{subject} failed: {reply}")
    return reply["body"]


def refused(client, subject, **body):
    reply = client.call(subject, **body)
    if not reply["status"]:
        sys.exit(f"{subject} should have been refused: {reply}")
    return reply.get("body", reply)


def entries(*objects):
    return [{"object_type": each["@class"], "object": each} for each in objects]


def fields(obj):
    return {name: value for name, value in obj.items() if not name.startswith("@")}


def rows(client, text=None, **body):
    if text:
        body["query_string"] = text
    return [fields(row) for row in must(client, "query", **body)["object"]["objects"]]


def host(name, **values):
    return {"@class": "host", "@uid": new_uid(), "name": name, **values}


GATEWAY = host("gateway", site="paris", address="10.0.0.1", rank=1)
WEB1 = host("web1", site="paris", address="10.0.0.2", rank=3, parent=GATEWAY["@uid"], tags=["web", "blue"])
WEB2 = host("web2", site="oslo", address="10.1.0.2", rank=2, location={"@class": "location", "room": "B2"})


def editing(alice, bob):
    heading("Alice edits in a draft that only she sees, until she saves")
    must(alice, "update_objects", all_objects=entries(GATEWAY, WEB1, WEB2))
    show("Alice sees", rows(alice, "SELECT name FROM hosts"))
    show("Bob sees", rows(bob, "SELECT name FROM hosts"))
    must(alice, "save_session")
    show("after her save, Bob sees", rows(bob, "SELECT name FROM hosts"))

    heading("Bob reads one object")
    must(bob, "open_object_channel")
    options = {"lock": 0, "live_object": 0, "deref_all": 0, "virtual_object_class_name": ""}
    show("web1", must(bob, "get_object", table="hosts", name="web1", **options)["object"])

    heading("What does not fit is refused, and says why")
    show("a rank that is no number",
         refused(bob, "update_objects", all_objects=entries(host("db1", rank="high")))["dbg_msg"])
    show("deleting what web1 refers to", refused(bob, "delete_objects", all_uids=[GATEWAY["@uid"]])["details"])
    show("an unknown subject", refused(bob, "make_coffee")["error"])


def locking(alice, bob):
    heading("Alice locks web1, and Bob learns who holds it")
    target = {"uid": WEB1["@uid"], "virtual_object_class_name": "host", "MD5": "any"}
    must(alice, "lock_object", **target)
    answer = refused(bob, "lock_object", **target)
    show("Bob's lock", f"{answer['result_code']} {answer['details']}")
    must(alice, "unlock_object", **target)
    show("after her unlock", must(bob, "lock_object", **target))
    must(bob, "rollback_session")


def querying(bob):
    heading("Queries")
    for text in ("SELECT name, rank:int FROM hosts WHERE rank > '1' ORDER BY rank DESC",
                 r"SELECT name, @parent\address AS via, location\room FROM hosts WHERE name LIKE 'web%'",
                 "SELECT count(*), site FROM hosts GROUP BY site"):
        print(f"   {text}")
        show("  rows", rows(bob, text))
    by_site = {"query_id": "hosts_by_site", "query_variables": {"site": "paris"}}
    show("hosts_by_site, for paris", rows(bob, **by_site))
    show("only its count", rows(bob, **by_site, query_mod={"query_modifier_type": "count"}))


def watching(alice, bob):
    heading("Bob watches paris, and hears of Alice's changes when she saves")
    live_id = must(bob, "query", query_id="hosts_by_site", query_variables={"site": "paris"}, live_query=1)["liveID"]
    must(alice, "update_objects", all_objects=entries({**WEB2, "site": "paris"}, {**GATEWAY, "rank": 9}))
    must(alice, "delete_objects", all_uids=[WEB1["@uid"]])
    must(alice, "save_session")
    for _ in range(3):
        message = bob.notification()["body"]
        show(message["message_type"], fields(message["object"]) if "object" in message else message["main_uid"])
    must(bob, "stop_live_entity", liveID=live_id)
    show("after he stops", bob.notification()["body"])


def add_rule(client, parent, position, name):
    added = must(client, "add_child", parent=parent, entity_type="rule", position=position, OperationNeeded="create")
    must(client, "update_objects", all_objects=entries({**added["object"]["data"], "entity_name": name}))


def print_rulebase(client, uid):
    rulebase = must(client, "get_rulebase", Uid=uid)["object"]
    placed = sorted(zip(rulebase["eli"]["objects"], rulebase["data"]["objects"]), key=lambda pair: pair[0]["position"])

    def print_under(parent, depth):
        for placement, entity in placed:
            if placement.get("parent_eli") == parent:
                name = entity.get("entity_name") or entity.get("rulebase_name", "(root)")
                print(f"   {'  ' * depth}{placement['entity_type']} {name}")
                print_under(placement["@uid"], depth + 1)

    print_under(None, 0)


def rulebases(alice):
    def uid_and_root(created):
        return created["object"]["rulebase_obj"]["@uid"], created["object"]["eli"]["objects"][0]["@uid"]

    heading("Alice builds a rulebase")
    policy, root = uid_and_root(must(alice, "create_rulebase", param_2="policy"))
    add_rule(alice, root, 0, "drop the rest")
    add_rule(alice, root, 0, "allow web")
    print_rulebase(alice, policy)

    heading("She attaches a shared section; a rule that she adds to it later shows up in the rulebase")
    shared, shared_root = uid_and_root(must(alice, "shared_section", operation="create", p3="shared_policy", p4="false"))
    must(alice, "shared_section", operation="setSharedSectionName", p3=shared, p4="baseline")
    add_rule(alice, shared_root, 0, "allow ssh")
    must(alice, "shared_section", operation="attach", p3=shared, p4=1, p5=[policy])
    add_rule(alice, shared_root, 1, "allow ntp")
    must(alice, "save_session")
    print_rulebase(alice, policy)


def first_exchange(socket):
    heading("The README's first exchange, pasted into zel.py")
    readme = (HERE.parent / "README.md").read_text()
    block = readme.split("## A first exchange", 1)[1].split("```", 2)[1].split("\n", 1)[1]
    expected = [line for line in block.splitlines() if line.startswith("<")]
    run = subprocess.run([sys.executable, str(HERE / "zel.py")], input=block, capture_output=True, text=True,
                         env={**os.environ, "ZEL_SOCKET": socket})
    for line in run.stdout.splitlines():
        print(f"   {line}")
    if run.returncode or run.stdout.splitlines() != expected:
        sys.exit(f"zel.py did not answer as the README shows:{run.stderr}\n" + "\n".join(expected))


@contextlib.contextmanager
def daemon_socket(krm):
    """A daemon on a temporary state folder, and its socket. Its trace is shown only when the tour fails."""
    with tempfile.TemporaryDirectory() as state, tempfile.TemporaryFile("w+") as trace:
        daemon = subprocess.Popen([krm, "--state", state], stdout=subprocess.PIPE, stderr=trace, text=True)
        try:
            if not daemon.stdout.readline().startswith("ready"):
                sys.exit("the daemon did not start")
            yield f"{state}/krm.sock"
        except BaseException:
            trace.seek(0)
            sys.stderr.write(trace.read())
            raise
        finally:
            daemon.terminate()
            daemon.wait()
        if daemon.returncode:
            sys.exit(f"the daemon ended with status {daemon.returncode}")


def main(krm):
    # The first exchange stores a web1 of its own, and so has a daemon of its own.
    with daemon_socket(krm) as socket:
        first_exchange(socket)
    with daemon_socket(krm) as socket:
        alice, bob = Client(socket), Client(socket)
        editing(alice, bob)
        locking(alice, bob)
        querying(bob)
        watching(alice, bob)
        rulebases(alice)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]) if len(sys.argv) == 2 else __doc__)
