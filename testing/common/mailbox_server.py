#!/usr/bin/env python3
"""Loopback mailbox for the mail tests: SMTP in, POP3 and IMAP out.

Arguments: folder, certificate file, key file, user, password. Messages
taken over SMTP (plain, on the loopback) go into one mailbox that POP3 and
IMAP (both over TLS from the first byte, with the certificate given) serve
to the user with that password. Once listening, <folder>/ports holds the
SMTP, POP3, IMAP and plain POP3 (no TLS offered) ports on one line. Each POP3 and IMAP command is
appended to <folder>/commands (a password as "PASS ***"). While
<folder>/drop-at-dele exists, a POP3 DELE ends the connection unanswered, as
a network that fails there (nothing is deleted: the session never quits).
While <folder>/refuse-store exists, an IMAP STORE is answered NO. IMAP
speaks by sequence number and by unique id (UID SEARCH, UID FETCH, UID
STORE), flags messages \\Deleted and expunges them (another client may, between
a session's search and its fetch), and gives the folder's UIDVALIDITY in
SELECT and STATUS: the number in <folder>/uidvalidity, else 1, read at each
command so that a test can change it under a session; a FETCH moves
<folder>/uidvalidity-at-fetch, when there is one, into <folder>/uidvalidity
(a change between a fetch and the STORE after it).
"""
import email.utils
import os
import pathlib
import random
import socket
import socketserver
import ssl
import sys
import threading
import time

from aiosmtpd.controller import Controller

folder = pathlib.Path(sys.argv[1])
cert, key, user, password = sys.argv[2:6]
lock = threading.Lock()
mailbox = []  # dicts: data (bytes), seen, deleted, uid


def note(line):
    with lock, open(folder / "commands", "a") as f:
        f.write(line + "\n")


class Sink:
    async def handle_DATA(self, server, session, envelope):
        # The mail server's own line on top, as a delivering server adds it.
        stamp = email.utils.formatdate(localtime=False)
        data = f"Received: from client by mailbox.test; {stamp}\r\n".encode() + envelope.content
        with lock:
            # Ids unique to this server: a later one may get the same port,
            # and the client remembers the ids it received on a port.
            mailbox.append({"data": data, "seen": False, "deleted": False, "flagged": False,
                            "uid": f"{os.getpid()}-m{len(mailbox) + 1}", "imap_uid": len(mailbox) + 1})
        return "250 OK"


class Lines:
    def __init__(self, sock):
        self.sock, self.buf = sock, b""

    def readline(self):
        while b"\r\n" not in self.buf:
            chunk = self.sock.recv(4096)
            if not chunk:
                return None
            self.buf += chunk
        line, self.buf = self.buf.split(b"\r\n", 1)
        return line.decode("utf-8", "replace")

    def send(self, text):
        self.sock.sendall(text if isinstance(text, bytes) else text.encode())


def live():
    return [m for m in mailbox if not m["deleted"]]


class Pop3(socketserver.BaseRequestHandler):
    def handle(self):
        io = Lines(self.request)
        io.send("+OK ready\r\n")
        named, authed, doomed = None, False, []
        while True:
            line = io.readline()
            if line is None:
                return
            cmd, _, arg = line.partition(" ")
            cmd = cmd.upper()
            note("PASS ***" if cmd == "PASS" else line)
            with lock:
                msgs = live()
            if cmd == "UIDL" and not arg:
                body = "".join(f"{i + 1} {m['uid']}\r\n" for i, m in enumerate(msgs))
                io.send(f"+OK\r\n{body}.\r\n")
            elif cmd == "CAPA":
                io.send("+OK\r\nUSER\r\nUIDL\r\n.\r\n")
            elif cmd == "USER":
                named = arg
                io.send("+OK\r\n")
            elif cmd == "PASS":
                authed = named == user and arg == password
                io.send("+OK\r\n" if authed else "-ERR denied\r\n")
            elif cmd == "QUIT":
                with lock:
                    for m in doomed:
                        m["deleted"] = True
                io.send("+OK bye\r\n")
                return
            elif not authed:
                io.send("-ERR not logged in\r\n")
            elif cmd == "STAT":
                io.send(f"+OK {len(msgs)} {sum(len(m['data']) for m in msgs)}\r\n")
            elif cmd == "LIST" and not arg:
                body = "".join(f"{i + 1} {len(m['data'])}\r\n" for i, m in enumerate(msgs))
                io.send(f"+OK {len(msgs)}\r\n{body}.\r\n")
            elif cmd == "RETR" and arg.isdigit() and 0 < int(arg) <= len(msgs):
                data = msgs[int(arg) - 1]["data"].replace(b"\r\n.", b"\r\n..")
                if not data.endswith(b"\r\n"):
                    data += b"\r\n"
                io.send(b"+OK\r\n" + data + b".\r\n")
            elif cmd == "DELE" and (folder / "drop-at-dele").exists():
                return
            elif cmd == "DELE" and arg.isdigit() and 0 < int(arg) <= len(msgs):
                doomed.append(msgs[int(arg) - 1])
                io.send("+OK\r\n")
            elif cmd == "NOOP":
                io.send("+OK\r\n")
            else:
                io.send("-ERR unknown\r\n")


def uidvalidity():
    f = folder / "uidvalidity"
    return f.read_text().strip() if f.exists() else "1"


class Imap(socketserver.BaseRequestHandler):
    def handle(self):
        io = Lines(self.request)
        io.send("* OK [CAPABILITY IMAP4rev1 AUTH=PLAIN] ready\r\n")
        authed, selected = False, None
        while True:
            line = io.readline()
            if line is None:
                return
            tag, _, rest = line.partition(" ")
            cmd, _, arg = rest.partition(" ")
            cmd = cmd.upper()
            note(f"{cmd} ***" if cmd == "LOGIN" else rest)
            by_uid = cmd == "UID"
            if by_uid:
                cmd, _, arg = arg.partition(" ")
                cmd = cmd.upper()
            with lock:
                msgs = live()
            if cmd == "CAPABILITY":
                io.send(f"* CAPABILITY IMAP4rev1\r\n{tag} OK done\r\n")
            elif cmd == "LOGIN":
                parts = arg.split(" ")
                given = [p.strip('"') for p in parts]
                authed = given == [user, password]
                io.send(f"{tag} OK done\r\n" if authed else f"{tag} NO denied\r\n")
            elif cmd == "LOGOUT":
                io.send(f"* BYE\r\n{tag} OK done\r\n")
                return
            elif not authed:
                io.send(f"{tag} NO not logged in\r\n")
            elif cmd in ("SELECT", "EXAMINE", "STATUS"):
                name = arg.split(" ")[0].strip('"')
                if name.upper() != "INBOX":
                    io.send(f"{tag} NO no such folder\r\n")
                    continue
                if cmd == "STATUS":
                    io.send(f"* STATUS {name} (UIDVALIDITY {uidvalidity()})\r\n{tag} OK done\r\n")
                    continue
                selected = name
                io.send(f"* {len(msgs)} EXISTS\r\n* FLAGS (\\Seen \\Deleted)\r\n"
                        f"* OK [UIDVALIDITY {uidvalidity()}]\r\n{tag} OK [READ-WRITE]\r\n")
            elif selected is None:
                io.send(f"{tag} BAD no folder\r\n")
            elif cmd == "SEARCH":
                unseen = "UNSEEN" in arg.upper()
                found = [str(m["imap_uid"] if by_uid else i + 1)
                         for i, m in enumerate(msgs) if not (unseen and m["seen"])]
                io.send(f"* SEARCH {' '.join(found)}\r\n{tag} OK done\r\n")
            elif cmd == "FETCH":
                number, _, what = arg.partition(" ")
                at = self.find(msgs, number, by_uid)
                if at is None:
                    # By unique id a message no longer there is no error:
                    # the answer holds nothing.
                    io.send(f"{tag} OK done\r\n" if by_uid else f"{tag} NO no such message\r\n")
                    continue
                m = msgs[at]
                data = m["data"]
                if (folder / "uidvalidity-at-fetch").exists():
                    os.replace(folder / "uidvalidity-at-fetch", folder / "uidvalidity")
                if "PEEK" not in what.upper():
                    with lock:
                        m["seen"] = True
                uid = f"UID {m['imap_uid']} " if by_uid else ""
                io.send(f"* {at + 1} FETCH ({uid}BODY[] {{{len(data)}}}\r\n".encode() + data + b")\r\n" +
                        f"{tag} OK done\r\n".encode())
            elif cmd == "STORE" and (folder / "refuse-store").exists():
                io.send(f"{tag} NO refused\r\n")
            elif cmd == "STORE":
                number, _, change = arg.partition(" ")
                at = self.find(msgs, number, by_uid)
                if at is not None:
                    with lock:
                        for flag, key in (("\\SEEN", "seen"), ("\\DELETED", "flagged")):
                            if flag in change.upper():
                                msgs[at][key] = not change.startswith("-")
                io.send(f"{tag} OK done\r\n")
            elif cmd == "EXPUNGE":
                gone = []
                with lock:
                    for i in reversed(range(len(msgs))):
                        if msgs[i]["flagged"]:
                            msgs[i]["deleted"] = True
                            gone.append(i + 1)
                io.send("".join(f"* {n} EXPUNGE\r\n" for n in gone) + f"{tag} OK done\r\n")
            elif cmd == "NOOP":
                io.send(f"{tag} OK done\r\n")
            else:
                io.send(f"{tag} BAD unknown\r\n")

    @staticmethod
    def find(msgs, number, by_uid):
        """The index in msgs of a sequence number or unique id, or None."""
        if not number.isdigit():
            return None
        if by_uid:
            return next((i for i, m in enumerate(msgs) if m["imap_uid"] == int(number)), None)
        return int(number) - 1 if 0 < int(number) <= len(msgs) else None


class TlsServer(socketserver.ThreadingTCPServer):
    daemon_threads = True
    allow_reuse_address = True

    def __init__(self, handler):
        super().__init__(("127.0.0.1", 0), handler)
        self.context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        self.context.load_cert_chain(cert, key)

    def get_request(self):
        sock, addr = super().get_request()
        return self.context.wrap_socket(sock, server_side=True), addr


def free_port():
    """A port nobody listens on, outside the kernel's range for the local
    ports of clients' connections (as the scripts' test_port draws one), so
    no connection takes it before the controller listens."""
    with open("/proc/sys/net/ipv4/ip_local_port_range") as f:
        lo, hi = (int(v) for v in f.read().split())
    floor = 10000 if lo > 10000 or hi < 65535 else 1024
    ports = list(range(floor, lo)) + list(range(hi + 1, 65536))
    for _ in range(50):
        port = random.choice(ports)
        with socket.socket() as s:
            try:
                s.bind(("127.0.0.1", port))
            except OSError:
                continue
            return port
    raise OSError("no free port outside the local ports' range")


# The port found free may be taken by another test before the controller
# binds it, and a loaded machine may take longer than the controller's own
# default wait: a few tries, each on a port of its own, with a longer wait.
for attempt in range(5):
    smtp_port = free_port()
    controller = Controller(Sink(), hostname="127.0.0.1", port=smtp_port, ready_timeout=30)
    try:
        controller.start()
        break
    except Exception:
        try:
            controller.stop()
        except Exception:
            pass
        if attempt == 4:
            raise
class PlainServer(socketserver.ThreadingTCPServer):
    daemon_threads = True
    allow_reuse_address = True

    def __init__(self, handler):
        super().__init__(("127.0.0.1", 0), handler)


# The last one speaks POP3 without TLS and offers no STLS.
servers = [TlsServer(Pop3), TlsServer(Imap), PlainServer(Pop3)]
for s in servers:
    threading.Thread(target=s.serve_forever, daemon=True).start()
tmp = folder / "ports.tmp"
tmp.write_text(" ".join(str(p) for p in [smtp_port] + [s.server_address[1] for s in servers]) + "\n")
tmp.rename(folder / "ports")
try:
    while True:
        time.sleep(1)
finally:
    controller.stop()
