#!/usr/bin/env python3
"""Loopback SMTP sink for the mail tests: port, output folder.

Each message received is written to <folder>/NNN.msg as three parts: the
envelope sender on the first line, the envelope recipients separated by
blanks on the second, then the message as it arrived. <folder>/ready appears
once the server listens. <folder>/NNN.hdr holds the message's subject, the
sender's display name and address as Python's email package decodes them,
and the number of defects it found in those headers (an encoded word that
does not decode on its own among them), one per line. <folder>/NNN.wire
holds the bytes of the session as they came off the socket, up to the end
of that message's data; <folder>/NNN.txt the text part as a reader decodes
it; <folder>/NNN.att the attachments' file names as a reader decodes them,
each followed by a NUL.
"""
import base64
import email
import email.header
import email.policy
import email.utils
import pathlib
import re
import sys
import time

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import SMTP

out = pathlib.Path(sys.argv[2])


class WireSMTP(SMTP):
    """Keeps every byte the client sent, before any parsing."""

    def connection_made(self, transport):
        self.wire = bytearray()
        super().connection_made(transport)

    def data_received(self, data):
        self.wire += data
        super().data_received(data)


class WireController(Controller):
    def factory(self):
        return WireSMTP(self.handler, **self.SMTP_kwargs)


class Sink:
    async def handle_DATA(self, server, session, envelope):
        n = len(list(out.glob("*.msg")))
        (out / f"{n:03d}.wire").write_bytes(bytes(server.wire))
        parsed = email.message_from_bytes(envelope.original_content, policy=email.policy.default)
        text_part = parsed.get_body(preferencelist=("plain",))
        (out / f"{n:03d}.txt").write_bytes(text_part.get_content().encode("utf-8") if text_part else b"")
        (out / f"{n:03d}.att").write_bytes(b"".join(
            (a.get_filename() or "").encode("utf-8", "surrogateescape") + b"\0" for a in parsed.iter_attachments()))
        body = envelope.content.decode("utf-8", "replace")
        text = envelope.mail_from + "\n" + " ".join(envelope.rcpt_tos) + "\n" + body
        msg = email.message_from_bytes(envelope.content, policy=email.policy.default)
        subject, sender = msg["subject"], msg["from"]
        defects = len(subject.defects if subject is not None else ()) + len(sender.defects if sender is not None else ())
        # Each encoded word holds whole characters: it decodes on its own.
        head = envelope.content.split(b"\r\n\r\n", 1)[0].decode("ascii", "replace")
        for word in re.findall(r"=\?UTF-8\?B\?([^?]*)\?=", head):
            try:
                base64.b64decode(word).decode("utf-8")
            except (ValueError, UnicodeDecodeError):
                defects += 1
        # The sender through the classic decoder: the newer parser keeps the
        # blanks between a display name's encoded words, which RFC 2047
        # says a reader drops.
        raw = re.sub(r"\r?\n", "", email.message_from_bytes(envelope.content)["from"] or "")
        parts = re.match(r"^(.*?)\s*<([^>]*)>\s*$", raw)
        if parts and "=?" in parts.group(1):
            name = str(email.header.make_header(email.header.decode_header(parts.group(1))))
            address = parts.group(2)
        else:
            name, address = email.utils.parseaddr(raw)
        (out / f"{n:03d}.hdr").write_text("\n".join([
            str(subject) if subject is not None else "", name, address, str(defects)]) + "\n")
        tmp = out / f"{n:03d}.tmp"
        tmp.write_text(text)
        tmp.rename(out / f"{n:03d}.msg")
        return "250 OK"


controller = WireController(Sink(), hostname="127.0.0.1", port=int(sys.argv[1]))
controller.start()
(out / "ready").write_text("1")
try:
    while True:
        time.sleep(1)
finally:
    controller.stop()
