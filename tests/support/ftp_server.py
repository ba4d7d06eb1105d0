#!/usr/bin/python3
"""A small FTP server for the tests: serves one folder to one user on 127.0.0.1.

Prints "PORT <n>" on its first line once it listens, then serves until it is killed.
  --root DIR --user NAME --password SECRET   what to serve and to whom (full rights)
  --tls CERT.pem                               explicit TLS (AUTH TLS) required on the control link
                                               (this server's TLS data channel does not work with
                                               libcurl's early data handshake, so data may stay plain)
  --no-mlsd                                    answer MLSD with 500, as older servers do
"""
import argparse
import logging
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler, TLS_FTPHandler
from pyftpdlib.servers import FTPServer


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", required=True)
    parser.add_argument("--user", required=True)
    parser.add_argument("--password", required=True)
    parser.add_argument("--tls")
    parser.add_argument("--no-mlsd", action="store_true")
    args = parser.parse_args()

    logging.basicConfig(level=logging.ERROR)
    authorizer = DummyAuthorizer()
    authorizer.add_user(args.user, args.password, args.root, perm="elradfmwMT")

    base = TLS_FTPHandler if args.tls else FTPHandler

    class Handler(base):
        pass

    Handler.authorizer = authorizer
    Handler.banner = "test server ready"
    Handler.auth_failed_timeout = 0.1
    if args.tls:
        Handler.certfile = args.tls
        Handler.tls_control_required = True
        Handler.tls_data_required = False
    if args.no_mlsd:
        Handler.proto_cmds = {k: v for k, v in base.proto_cmds.items() if k != "MLSD"}

    server = FTPServer(("127.0.0.1", 0), Handler)
    print("PORT %d" % server.socket.getsockname()[1], flush=True)
    try:
        server.serve_forever()
    finally:
        server.close_all()


if __name__ == "__main__":
    sys.exit(main())
