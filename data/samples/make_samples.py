#!/usr/bin/env python3
"""Writes the bundled sample logs of the demo (deterministic: fixed seed, fixed dates).

    data/samples/ncsa/access_log.2024-03-0[1-3]   NCSA combined, 1-3 March 2024
    data/samples/w3c/ex2403dd.log                 W3C extended, 4-6 March 2024, #Fields change mid-file
    data/samples/iis/in2403dd.log                 IIS native (comma), 7-9 March 2024

Run it again to regenerate the same files. The traffic is invented: a small shop site with
visitors who arrive from search engines and links, browse a few pages with their images, and
leave; a couple of spiders; the odd missing page.
"""
import datetime
import os
import random

HERE = os.path.dirname(os.path.abspath(__file__))
rng = random.Random(20240301)

PAGES = ["/", "/index.html", "/products/index.html", "/products/widgets.html",
         "/products/gadgets.html", "/products/gizmo-2000.html", "/about.html", "/contact.html",
         "/news/2024/spring-sale.html", "/support/faq.html", "/cart/view.asp", "/cart/checkout.asp",
         "/search.asp"]
IMAGES = ["/images/logo.png", "/images/banner.jpg", "/images/widget.jpg", "/images/gadget.gif",
          "/favicon.ico"]
ASSETS = ["/css/site.css", "/js/site.js"]
DOWNLOADS = ["/downloads/catalogue-2024.pdf", "/downloads/manual.zip"]
MISSING = ["/old/page.htm", "/products/discontinued.html", "/wp-login.php", "/images/missing.gif"]
AGENTS = [
    "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/122.0.0.0 Safari/537.36",
    "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/17.3 Safari/605.1.15",
    "Mozilla/5.0 (X11; Linux x86_64; rv:123.0) Gecko/20100101 Firefox/123.0",
    "Mozilla/5.0 (iPhone; CPU iPhone OS 17_3 like Mac OS X) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/17.3 Mobile/15E148 Safari/604.1",
    "Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/122.0.0.0 Mobile Safari/537.36",
    "Mozilla/4.0 (compatible; MSIE 8.0; Windows NT 6.1; Trident/4.0)",
    "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/121.0.0.0 Safari/537.36 Edg/121.0.0.0",
]
SPIDERS = [
    ("66.249.66.1", "Mozilla/5.0 (compatible; Googlebot/2.1; +http://www.google.com/bot.html)"),
    ("157.55.39.10", "Mozilla/5.0 (compatible; bingbot/2.0; +http://www.bing.com/bingbot.htm)"),
]
REFERRERS = [
    "https://www.google.com/search?q=blue+widgets",
    "https://www.google.com/search?q=gizmo+2000+review",
    "https://www.bing.com/search?q=cheap+gadgets",
    "https://duckduckgo.com/?q=widget+shop",
    "https://search.yahoo.com/search?p=spring+sale+widgets",
    "https://news.example.org/articles/best-widgets-2024",
    "https://forum.example.net/thread/1234",
    "-", "-", "-",
]
USERS = ["-"] * 12 + ["alice", "bob"]


def client_ip():
    return rng.choice(["198.51.100.", "203.0.113.", "192.0.2.", "10.20.30."]) + str(rng.randint(2, 250))


def visits(day, count):
    """Yields (datetime, ip, user, method, stem, query, status, bytes, referrer, agent) tuples."""
    events = []
    for _ in range(count):
        ip = client_ip()
        agent = rng.choice(AGENTS)
        user = rng.choice(USERS)
        t = day + datetime.timedelta(seconds=rng.randint(6 * 3600, 23 * 3600))
        referrer = rng.choice(REFERRERS)
        for n in range(rng.randint(1, 6)):
            page = rng.choice(PAGES)
            query = "-"
            if page == "/search.asp":
                query = "q=" + rng.choice(["widgets", "gizmo", "price+list"])
            elif page.startswith("/products/") and rng.random() < 0.3:
                query = "utm_source=" + rng.choice(["newsletter", "partner"]) + "&utm_campaign=spring"
            status = 200 if rng.random() > 0.05 else 304
            events.append((t, ip, user, "GET", page, query, status, rng.randint(2000, 30000),
                           referrer, agent))
            ref_page = "http://www.example-shop.com" + page
            for asset in rng.sample(IMAGES + ASSETS, rng.randint(0, 4)):
                t2 = t + datetime.timedelta(seconds=rng.randint(0, 2))
                events.append((t2, ip, user, "GET", asset, "-", 200, rng.randint(300, 90000),
                               ref_page, agent))
            if rng.random() < 0.08:
                events.append((t + datetime.timedelta(seconds=3), ip, user, "GET",
                               rng.choice(DOWNLOADS), "-", 200, rng.randint(200000, 2000000),
                               ref_page, agent))
            if rng.random() < 0.05:
                events.append((t + datetime.timedelta(seconds=1), ip, user, "GET",
                               rng.choice(MISSING), "-", 404, 1245, ref_page, agent))
            if page == "/cart/checkout.asp":
                events.append((t + datetime.timedelta(seconds=20), ip, user, "POST", page,
                               "order=" + str(rng.randint(1000, 9999)), 302, 512, ref_page, agent))
            t += datetime.timedelta(seconds=rng.randint(15, 400))
            referrer = ref_page
    for ip, agent in SPIDERS:
        for _ in range(rng.randint(3, 6)):
            t = day + datetime.timedelta(seconds=rng.randint(0, 86399))
            events.append((t, ip, "-", "GET", rng.choice(PAGES + ["/robots.txt"]), "-", 200,
                           rng.randint(500, 20000), "-", agent))
    events.sort(key=lambda e: e[0])
    return events


def write(path, lines, newline="\n"):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", newline="") as f:
        for line in lines:
            f.write(line + newline)


def ncsa(day):
    out = []
    for t, ip, user, method, stem, query, status, size, ref, agent in visits(day, 22):
        url = stem if query == "-" else stem + "?" + query
        size_text = "-" if status == 304 else str(size)
        out.append('%s - %s [%s +0100] "%s %s HTTP/1.1" %d %s "%s" "%s"' % (
            ip, user, t.strftime("%d/%b/%Y:%H:%M:%S"), method, url, status, size_text, ref, agent))
    return out


W3C_FIELDS_1 = "date time s-ip cs-method cs-uri-stem cs-uri-query s-port cs-username c-ip cs(User-Agent) sc-status sc-win32-status"
W3C_FIELDS_2 = ("date time s-sitename s-ip cs-method cs-uri-stem cs-uri-query s-port cs-username c-ip "
                "cs-version cs(User-Agent) cs(Referer) cs-host sc-status sc-substatus sc-win32-status "
                "sc-bytes cs-bytes time-taken")


def w3c(day):
    events = visits(day, 20)
    half = len(events) // 2
    out = ["#Software: Microsoft Internet Information Services 6.0", "#Version: 1.0",
           "#Date: %s" % events[0][0].strftime("%Y-%m-%d %H:%M:%S"), "#Fields: " + W3C_FIELDS_1]
    for i, (t, ip, user, method, stem, query, status, size, ref, agent) in enumerate(events):
        agent_w3c = agent.replace(" ", "+")
        if i == half:
            # The server was reconfigured to log more fields: a new header block mid-file.
            out += ["#Software: Microsoft Internet Information Services 6.0", "#Version: 1.0",
                    "#Date: %s" % t.strftime("%Y-%m-%d %H:%M:%S"), "#Fields: " + W3C_FIELDS_2]
        stamp = t.strftime("%Y-%m-%d %H:%M:%S")
        if i < half:
            out.append("%s 192.0.2.80 %s %s %s 80 %s %s %s %d 0" % (
                stamp, method, stem, query, user, ip, agent_w3c, status))
        else:
            out.append("%s W3SVC1 192.0.2.80 %s %s %s 80 %s %s HTTP/1.1 %s %s www.example-shop.com %d 0 0 %d %d %d" % (
                stamp, method, stem, query, user, ip, agent_w3c, ref, status, size,
                rng.randint(200, 900), rng.randint(15, 800)))
    return out


def iis_native(day):
    out = []
    for t, ip, user, method, stem, query, status, size, ref, agent in visits(day, 20):
        out.append("%s, %s, %s, %s, W3SVC1, WEBSRV1, 192.0.2.80, %d, %d, %d, %d, 0, %s, %s, %s," % (
            ip, user, "%d/%d/%s" % (t.month, t.day, t.strftime("%y")), "%d:%02d:%02d" % (t.hour, t.minute, t.second),
            rng.randint(15, 900), rng.randint(200, 700), size, status, method, stem, query))
    return out


def main():
    base = datetime.datetime(2024, 3, 1)
    for i in range(3):
        day = base + datetime.timedelta(days=i)
        write(os.path.join(HERE, "ncsa", "access_log.%s" % day.strftime("%Y-%m-%d")), ncsa(day))
    for i in range(3, 6):
        day = base + datetime.timedelta(days=i)
        write(os.path.join(HERE, "w3c", "ex%s.log" % day.strftime("%y%m%d")), w3c(day), "\r\n")
    for i in range(6, 9):
        day = base + datetime.timedelta(days=i)
        write(os.path.join(HERE, "iis", "in%s.log" % day.strftime("%y%m%d")), iis_native(day), "\r\n")


if __name__ == "__main__":
    main()
