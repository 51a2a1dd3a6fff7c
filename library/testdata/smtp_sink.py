#!/usr/bin/env python3
"""Loopback SMTP sink for the mail tests: port, output folder.

Each message received is written to <folder>/NNN.msg as three parts: the
envelope sender on the first line, the envelope recipients separated by
blanks on the second, then the message as it arrived. <folder>/ready appears
once the server listens.
"""
import pathlib
import sys
import time

from aiosmtpd.controller import Controller

out = pathlib.Path(sys.argv[2])


class Sink:
    async def handle_DATA(self, server, session, envelope):
        n = len(list(out.glob("*.msg")))
        body = envelope.content.decode("utf-8", "replace")
        text = envelope.mail_from + "\n" + " ".join(envelope.rcpt_tos) + "\n" + body
        tmp = out / f"{n:03d}.tmp"
        tmp.write_text(text)
        tmp.rename(out / f"{n:03d}.msg")
        return "250 OK"


controller = Controller(Sink(), hostname="127.0.0.1", port=int(sys.argv[1]))
controller.start()
(out / "ready").write_text("1")
try:
    while True:
        time.sleep(1)
finally:
    controller.stop()
