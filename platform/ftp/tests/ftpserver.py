"""A small FTP server for the tests: one user on a temporary root, bound to
127.0.0.1 on a free port that it prints on its first line of output once it
accepts connections.

Every command it receives is appended to the log file as one line:
"<plain|secure> <COMMAND> <argument>", the argument of PASS written as "***".
A line "CONNECT" marks each new control connection.

Options shape the server the way a test needs it: --reverse lists a
directory's entries in reverse name order, --no-mlsd refuses MLSD (the
client must fall back to LIST), --refuse-rename-onto refuses RNTO onto an
existing name, --refuse-name refuses every upload that would end as that name
(its RNTO), --read-limit slows uploads to that many bytes a second,
--cert/--key offer explicit TLS.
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
    p.add_argument("--read-limit", type=int, default=0)
    p.add_argument("--cert", default="")
    p.add_argument("--key", default="")
    a = p.parse_args()

    base = FTPHandler
    if a.cert:
        from pyftpdlib.handlers import TLS_FTPHandler
        base = TLS_FTPHandler

    log = open(a.log, "a", buffering=1)

    class Fs(AbstractedFS):
        def listdir(self, path):
            names = sorted(super().listdir(path))
            return names[::-1] if a.reverse else names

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
            if cmd == "MLSD" and a.no_mlsd:
                self.respond("500 Command \"MLSD\" not understood.")
                return
            if cmd == "RNTO" and a.refuse_rename_onto and arg:
                target = self.fs.ftp2fs(self.fs.ftpnorm(arg))
                if os.path.exists(target):
                    self.respond("553 Target exists.")
                    self._rnfr = None
                    return
            if cmd == "RNTO" and a.refuse_name and arg and os.path.basename(arg) == a.refuse_name:
                self.respond("553 Upload of %s refused." % a.refuse_name)
                self._rnfr = None
                return
            return super().pre_process_command(line, cmd, arg)

    Handler.abstracted_fs = Fs
    if a.read_limit:
        from pyftpdlib.handlers import ThrottledDTPHandler

        class Slow(ThrottledDTPHandler):
            read_limit = a.read_limit
        Handler.dtp_handler = Slow
    if a.cert:
        Handler.certfile = a.cert
        Handler.keyfile = a.key
    auth = DummyAuthorizer()
    auth.add_user(a.user, a.password, a.root, perm="elradfmwMT")
    Handler.authorizer = auth
    Handler.permit_foreign_addresses = False
    Handler.banner = "test server ready"

    config_logging(level=logging.WARNING)
    server = FTPServer(("127.0.0.1", 0), Handler)
    print(server.socket.getsockname()[1], flush=True)
    try:
        server.serve_forever(handle_exit=True)
    finally:
        server.close_all()


if __name__ == "__main__":
    sys.exit(main())
