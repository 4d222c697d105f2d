#!/usr/bin/env python3
"""A contactless card of our own for the virtual PC/SC reader (vsmartcard-vpcd).

It connects to the reader's port on this machine, which puts the card on the
reader, and answers the GET DATA command for the UID (FF CA 00 00 00) with the
given bytes and the status 90 00. Ending the process takes the card off.

  uid_card.py PORT UIDHEX            e.g. uid_card.py 40001 01020304
  uid_card.py PORT --refuse          answers every command with 6A 81
  uid_card.py PORT --mute            never answers a command
  uid_card.py --check                only checks that the package is there
"""
import hashlib
import signal
import sys
import time
import types

# Debian installs the package one folder deeper than Python looks.
sys.path.append("/usr/lib/python3/site-packages/virtualsmartcard")

# Without PyCrypto the package falls back to the long-gone module "sha"; our
# card uses no cryptography, so the standard library's SHA-1 stands in.
try:
    import Crypto.Hash  # noqa: F401
except ImportError:
    sha = types.ModuleType("sha")
    sha.new = hashlib.sha1
    sys.modules.setdefault("sha", sha)

from virtualsmartcard.VirtualSmartcard import SmartcardOS, VirtualICC  # noqa: E402

GET_UID = bytes([0xFF, 0xCA, 0x00, 0x00])
# The ATR a PC/SC reader builds for a MIFARE Classic 1K card.
CONTACTLESS_ATR = bytes.fromhex("3B8F8001804F0CA000000306030001000000006A")


class UidCardOS(SmartcardOS):
    def __init__(self, uid, mode):
        self.uid = uid
        self.mode = mode

    def getATR(self):
        return CONTACTLESS_ATR

    def execute(self, msg):
        if self.mode == "mute":
            time.sleep(3600)
        if self.mode == "refuse":
            return bytes([0x6A, 0x81])
        if bytes(msg[:4]) == GET_UID:
            return self.uid + bytes([0x90, 0x00])
        return bytes([0x6D, 0x00])


class UidCard(VirtualICC):
    """The package's card loop (run) over our own card; only the connection
    is made here, retried until the reader listens."""

    def __init__(self, os_, port, wait_seconds=10.0):
        self.os = os_
        self.host = "127.0.0.1"
        self.port = port
        self.server_sock = None
        deadline = time.monotonic() + wait_seconds
        while True:
            try:
                self.sock = self.connectToPort(self.host, port)
                break
            except OSError:
                if time.monotonic() > deadline:
                    sys.exit("no virtual reader listens on port %d" % port)
                time.sleep(0.1)
        self.sock.settimeout(None)


def main():
    if sys.argv[1:] == ["--check"]:
        print("ok")
        return
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
    port = int(sys.argv[1])
    arg = sys.argv[2]
    if arg == "--mute":
        card_os = UidCardOS(b"", "mute")
    elif arg == "--refuse":
        card_os = UidCardOS(b"", "refuse")
    else:
        card_os = UidCardOS(bytes.fromhex(arg), "uid")
    card = UidCard(card_os, port)
    print("on reader", flush=True)
    card.run()


if __name__ == "__main__":
    main()
