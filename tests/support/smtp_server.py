#!/usr/bin/python3
"""A small SMTP server for the tests (Debian's aiosmtpd) on 127.0.0.1 and a free port.

Prints "PORT <n>" on its first line once it listens, then serves until it is killed. Every mail
it takes is written into the root folder as mail-<n>.eml (the message as received) beside
mail-<n>.json (envelope sender, recipients, whether TLS and a login were in force).
  --root DIR                 where the mails go
  --tls CERT.pem             offer STARTTLS with this key and certificate
  --user NAME --password PW  offer AUTH (PLAIN, LOGIN), only after STARTTLS, and require it
"""
import argparse
import asyncio
import json
import logging
import os
import ssl
import sys

from aiosmtpd.smtp import SMTP, AuthResult


class Keeper:
    def __init__(self, root):
        self.root = root
        self.count = 0

    async def handle_DATA(self, server, session, envelope):
        self.count += 1
        stem = os.path.join(self.root, "mail-%d" % self.count)
        with open(stem + ".eml.part", "wb") as out:
            out.write(envelope.original_content or envelope.content)
        with open(stem + ".json", "w") as out:
            json.dump({"from": envelope.mail_from, "to": envelope.rcpt_tos,
                       "tls": session.ssl is not None,
                       "login": bool(session.authenticated)}, out)
        os.rename(stem + ".eml.part", stem + ".eml")
        return "250 OK"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", required=True)
    parser.add_argument("--tls")
    parser.add_argument("--user")
    parser.add_argument("--password")
    args = parser.parse_args()
    logging.basicConfig(level=logging.CRITICAL)

    context = None
    if args.tls:
        context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        context.load_cert_chain(args.tls)

    def authenticator(server, session, envelope, mechanism, auth_data):
        ok = (auth_data.login.decode() == args.user and
              auth_data.password.decode() == args.password)
        return AuthResult(success=ok, handled=False)

    keeper = Keeper(args.root)

    def factory():
        options = {"tls_context": context, "enable_SMTPUTF8": True}
        if args.user:
            options.update(authenticator=authenticator, auth_required=True,
                           auth_require_tls=True)
        return SMTP(keeper, **options)

    loop = asyncio.new_event_loop()
    server = loop.run_until_complete(loop.create_server(factory, "127.0.0.1", 0))
    print("PORT %d" % server.sockets[0].getsockname()[1], flush=True)
    try:
        loop.run_forever()
    finally:
        server.close()


if __name__ == "__main__":
    sys.exit(main())
