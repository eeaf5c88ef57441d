"""A small FTP server for the tests: one user on a temporary root, bound to
127.0.0.1 on a free port that it prints on its first line of output once it
accepts connections.

Every command it receives is appended to the log file as one line:
"<plain|secure> <COMMAND> <argument>", the argument of PASS written as "***".
A line "CONNECT" marks each new control connection.

Options shape the server the way a test needs it: --port listens on that
port instead of a free one, --reverse lists a
directory's entries in reverse name order, --no-mlsd refuses MLSD (the
client must fall back to LIST), --refuse-rename-onto refuses RNTO onto an
existing name, --refuse-name refuses every upload that would end as that name
(its RNTO), --refuse-rename refuses every RNTO, --read-limit slows
uploads to that many bytes a second, --cut-upload-after drops the line (the
control and the data connection) once, when an upload has sent that many
bytes, --drop-data-after closes only the data connection once at that point
and answers "426" on the command connection, which stays, --quota keeps the
files below the root within that many bytes (an upload that would pass it
is broken off with "452"), --refuse-name-times refuses the renames onto
--refuse-name only that many times, --stor-421 answers the first STOR with
"421" and closes the connection, --fake adds an entry ("file:NAME" or "dir:NAME") to every listing
that no file stands behind, --refuse-list answers "550" to MLSD, LIST and
NLST, --hold-upload-after stops reading an upload once (the first that has
sent that many bytes), writes "HELD" to the log and goes on once the file
--hold-gate names exists, --cert/--key offer explicit TLS (and then
require it on the data connections: PROT P).
"""

import argparse
import logging
import os
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.filesystems import AbstractedFS
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.log import config_logging
from pyftpdlib.servers import FTPServer


def make_certs(folder):
    """Writes a test authority (ca.pem) and a certificate for 127.0.0.1
    signed by it (server.pem, server.key) into folder."""
    from OpenSSL import crypto

    def key():
        k = crypto.PKey()
        k.generate_key(crypto.TYPE_RSA, 2048)
        return k

    def cert(subject_cn, k, issuer, issuer_key, serial, exts):
        c = crypto.X509()
        c.set_version(2)
        c.get_subject().CN = subject_cn
        c.set_serial_number(serial)
        c.gmtime_adj_notBefore(-3600)
        c.gmtime_adj_notAfter(7 * 24 * 3600)
        c.set_issuer(issuer.get_subject() if issuer else c.get_subject())
        c.set_pubkey(k)
        c.add_extensions(exts)
        c.sign(issuer_key or k, "sha256")
        return c

    ca_key = key()
    ca = cert("orvanta test authority", ca_key, None, None, 1,
              [crypto.X509Extension(b"basicConstraints", True, b"CA:TRUE"),
               crypto.X509Extension(b"keyUsage", True, b"keyCertSign, cRLSign")])
    srv_key = key()
    srv = cert("127.0.0.1", srv_key, ca, ca_key, 2,
               [crypto.X509Extension(b"basicConstraints", True, b"CA:FALSE"),
                crypto.X509Extension(b"subjectAltName", False, b"IP:127.0.0.1")])
    with open(os.path.join(folder, "ca.pem"), "wb") as f:
        f.write(crypto.dump_certificate(crypto.FILETYPE_PEM, ca))
    with open(os.path.join(folder, "server.pem"), "wb") as f:
        f.write(crypto.dump_certificate(crypto.FILETYPE_PEM, srv))
    with open(os.path.join(folder, "server.key"), "wb") as f:
        f.write(crypto.dump_privatekey(crypto.FILETYPE_PEM, srv_key))


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "--make-certs":
        make_certs(sys.argv[2])
        return 0
    p = argparse.ArgumentParser()
    p.add_argument("--root", required=True)
    p.add_argument("--user", required=True)
    p.add_argument("--password", required=True)
    p.add_argument("--home", default="", help="logon folder below the root")
    p.add_argument("--log", required=True)
    p.add_argument("--reverse", action="store_true")
    p.add_argument("--no-mlsd", action="store_true")
    p.add_argument("--refuse-rename-onto", action="store_true")
    p.add_argument("--refuse-name", default="")
    p.add_argument("--refuse-rename", action="store_true")
    p.add_argument("--port", type=int, default=0)
    p.add_argument("--read-limit", type=int, default=0)
    p.add_argument("--cut-upload-after", type=int, default=0)
    p.add_argument("--drop-data-after", type=int, default=0)
    p.add_argument("--quota", type=int, default=0)
    p.add_argument("--refuse-name-times", type=int, default=0)
    p.add_argument("--stor-421", action="store_true")
    p.add_argument("--fake", action="append", default=[])
    p.add_argument("--refuse-list", action="store_true")
    p.add_argument("--hold-upload-after", type=int, default=0)
    p.add_argument("--hold-gate", default="")
    p.add_argument("--cert", default="")
    p.add_argument("--key", default="")
    a = p.parse_args()

    base = FTPHandler
    if a.cert:
        from pyftpdlib.handlers import TLS_FTPHandler
        base = TLS_FTPHandler

    log = open(a.log, "a", buffering=1)

    fakes = [f.split(":", 1) for f in a.fake]
    refusals = {"n": 0, "421": False}

    class Fs(AbstractedFS):
        def listdir(self, path):
            names = sorted(super().listdir(path))
            return names[::-1] if a.reverse else names

        def format_mlsx(self, basedir, listing, perms, facts, ignore_err=True):
            yield from super().format_mlsx(basedir, listing, perms, facts, ignore_err)
            for kind, name in fakes:
                line = "type=%s;size=5;perm=%s; %s\r\n" % (
                    kind, "elcmpf" if kind == "dir" else "adfrw", name)
                yield line.encode("utf8", self.cmd_channel.unicode_errors)

        def format_list(self, basedir, listing, ignore_err=True):
            yield from super().format_list(basedir, listing, ignore_err)
            for kind, name in fakes:
                mode = "drwxr-xr-x" if kind == "dir" else "-rw-r--r--"
                line = "%s   1 owner    group           5 Jan 01 00:00 %s\r\n" % (mode, name)
                yield line.encode("utf8", self.cmd_channel.unicode_errors)

    class Handler(base):
        def on_login(self, username):
            if a.home:
                self.fs.cwd = "/" + a.home

        def on_connect(self):
            log.write("CONNECT\n")

        def pre_process_command(self, line, cmd, arg):
            secure = getattr(self, "_ssl_established", False)
            shown = "***" if cmd == "PASS" else (arg or "")
            log.write("%s %s %s\n" % ("secure" if secure else "plain", cmd, shown))
            if cmd in ("MLSD", "LIST", "NLST") and a.refuse_list:
                self.respond("550 Listing refused.")
                return
            if cmd == "MLSD" and a.no_mlsd:
                self.respond("500 Command \"MLSD\" not understood.")
                return
            if cmd == "RNTO" and a.refuse_rename_onto and arg:
                target = self.fs.ftp2fs(self.fs.ftpnorm(arg))
                if os.path.exists(target):
                    self.respond("553 Target exists.")
                    self._rnfr = None
                    return
            if cmd == "RNTO" and a.refuse_rename:
                self.respond("553 Rename refused.")
                self._rnfr = None
                return
            if cmd == "RNTO" and a.refuse_name and arg and os.path.basename(arg) == a.refuse_name and \
                    (a.refuse_name_times == 0 or refusals["n"] < a.refuse_name_times):
                refusals["n"] += 1
                self.respond("553 Upload of %s refused." % a.refuse_name)
                self._rnfr = None
                return
            if cmd == "STOR" and a.stor_421 and not refusals["421"]:
                refusals["421"] = True
                self.respond("421 Service not available, closing control connection.")
                self.close_when_done()
                return
            return super().pre_process_command(line, cmd, arg)

    Handler.abstracted_fs = Fs
    if a.read_limit:
        from pyftpdlib.handlers import ThrottledDTPHandler

        from pyftpdlib.handlers import timer

        class Slow(ThrottledDTPHandler):
            """Reads at the limit evenly: small reads, each followed by the
            pause that keeps the bytes so far at the rate (the library's own
            throttle reads a second's worth at once and then sleeps up to
            two seconds)."""
            read_limit = a.read_limit

            def __init__(self, sock, cmd_channel):
                super().__init__(sock, cmd_channel)
                self.ac_in_buffer_size = max(1024, min(self.ac_in_buffer_size, a.read_limit // 20))
                self._start = None
                self._total = 0

            def _throttle_bandwidth(self, len_chunk, max_speed):
                now = timer()
                if self._start is None:
                    self._start = now
                self._total += len_chunk
                ahead = self._total / max_speed - (now - self._start)
                if ahead > 0.01:
                    def unsleep():
                        self.add_channel(events=self.ioloop.READ if self.receive else self.ioloop.WRITE)

                    self.del_channel()
                    self._cancel_throttler()
                    self._throttler = self.ioloop.call_later(ahead, unsleep, _errback=self.handle_error)
        Handler.dtp_handler = Slow
    if a.cert:
        Handler.certfile = a.cert
        Handler.keyfile = a.key
        Handler.tls_data_required = True

        # The library closes a data connection that has something to read
        # before the transfer command came, which is what a client starting
        # its TLS handshake at once sends: wait for the handshake instead.
        class PatientTlsDtp(Handler.dtp_handler):
            def readable(self):
                return self._ssl_accepting or super().readable()
        Handler.dtp_handler = PatientTlsDtp
    if a.cut_upload_after:
        state = {"cut": False}
        base_dtp = Handler.dtp_handler

        class Cutting(base_dtp):
            def handle_read(self):
                super().handle_read()
                if not state["cut"] and self.receive and \
                        self.tot_bytes_received >= a.cut_upload_after:
                    state["cut"] = True
                    log.write("CUT\n")
                    channel = self.cmd_channel
                    self.close()
                    channel.close()
            handle_read_event = handle_read
        Handler.dtp_handler = Cutting
    if a.hold_upload_after:
        hold = {"done": False}
        unheld_dtp = Handler.dtp_handler

        class Holding(unheld_dtp):
            """Stops reading at the mark until the gate file exists: the
            client's bytes wait in the connection, as they do on a server
            that stalls."""
            def handle_read(self):
                super().handle_read()
                if hold["done"] or not self.receive or self._closed or \
                        self.tot_bytes_received < a.hold_upload_after:
                    return
                hold["done"] = True
                log.write("HELD\n")
                self.del_channel()
                if hasattr(self, "_cancel_throttler"):
                    self._cancel_throttler()  # its wake-up would read on

                def look():
                    if self._closed:
                        return
                    if os.path.exists(a.hold_gate):
                        log.write("RELEASED\n")
                        self.add_channel(events=self.ioloop.READ)
                    else:
                        self.ioloop.call_later(0.02, look, _errback=self.handle_error)
                self.ioloop.call_later(0.02, look, _errback=self.handle_error)
            handle_read_event = handle_read
        Handler.dtp_handler = Holding
    if a.drop_data_after or a.quota:
        dropped = {"once": False}
        inner_dtp = Handler.dtp_handler

        def used():
            return sum(os.path.getsize(os.path.join(d, f))
                       for d, _, files in os.walk(a.root) for f in files)

        class Breaking(inner_dtp):
            def handle_read(self):
                if self.receive and self.tot_bytes_received == 0 and a.quota:
                    self.room = a.quota - used()
                super().handle_read()
                if not self.receive or self._closed:
                    return
                reason = None
                if a.drop_data_after and not dropped["once"] and \
                        self.tot_bytes_received >= a.drop_data_after:
                    dropped["once"] = True
                    reason = "426 Connection closed; transfer aborted."
                elif a.quota and self.tot_bytes_received > getattr(self, "room", a.quota):
                    reason = "452 Insufficient storage space; transfer aborted."
                if reason:
                    log.write("BROKE %s\n" % reason[:3])
                    self._resp = (reason, logging.warning)
                    self.close()
            handle_read_event = handle_read
        Handler.dtp_handler = Breaking
    auth = DummyAuthorizer()
    auth.add_user(a.user, a.password, a.root, perm="elradfmwMT")
    Handler.authorizer = auth
    Handler.permit_foreign_addresses = False
    Handler.banner = "test server ready"

    config_logging(level=logging.WARNING)
    server = FTPServer(("127.0.0.1", a.port), Handler)
    print(server.socket.getsockname()[1], flush=True)
    try:
        server.serve_forever(handle_exit=True)
    finally:
        server.close_all()


if __name__ == "__main__":
    sys.exit(main())
