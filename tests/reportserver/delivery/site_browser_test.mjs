// The static report site of a run as a user opens it from disk: written by site_run_pages over a
// profile merged from the bundled samples, then every local link and image of every page checked
// on disk, and the frame page and every page opened in headless Chromium with no console error,
// page error, failed request or dialog; the overview page of the traffic reports shows its charts.
//
// Usage: node site_browser_test.mjs <site_run_pages binary> <work folder>
import assert from "node:assert/strict";
import { execFileSync, spawn } from "node:child_process";
import { existsSync, readdirSync, readFileSync } from "node:fs";
import path from "node:path";
import { launchChromium } from "../../browser/browser.mjs";

const [maker, work] = process.argv.slice(2);
if (!maker || !work) {
  console.error("usage: site_browser_test.mjs <site_run_pages> <work folder>");
  process.exit(2);
}

const out = execFileSync(maker, [work], { encoding: "utf8", stdio: ["ignore", "pipe", "inherit"] });
const lines = out.trim().split("\n");
const startLine = lines.find((l) => l.startsWith("start page: "));
assert.ok(startLine, "the run names its start page");
const startPage = startLine.slice("start page: ".length);
const overviewLine = lines.find((l) => l.startsWith("overview page: "));
assert.ok(overviewLine, "the run names its overview page");
const overviewPage = overviewLine.slice("overview page: ".length);
const html = path.dirname(startPage);

// The status messages of the run: the count first, each report announced, the end, the screen.
const allMessages = lines.filter((l) => /^\d{4};/.test(l));
const runEnd = allMessages.indexOf("1224;Demo");
assert.ok(runEnd > 0, "the screen output ends the run");
const messages = allMessages.slice(0, runEnd + 1);
// Then the overview page: its reports counted, each announced, the end.
const overviewMessages = allMessages.slice(runEnd + 1);
assert.match(overviewMessages[0] ?? "", /^1194;Demo;\d+$/);
const overviewTotal = Number(overviewMessages[0].split(";")[2]);
assert.equal(overviewMessages.filter((m) => m.startsWith("1174;Demo;Creating ")).length, overviewTotal);
assert.equal(overviewMessages[overviewMessages.length - 1], "1197;Demo");
assert.match(messages[0], /^1194;Demo;\d+$/);
const total = Number(messages[0].split(";")[2]);
assert.ok(total > 5, `the run announces its reports (${total})`);
assert.equal(messages[1], "1195;Demo;0");
const progress = messages.filter((m) => m.startsWith("1174;Demo;Creating "));
assert.equal(progress.length, total, "one progress line per announced report");
progress.forEach((m, i) => assert.ok(m.endsWith(`;${i + 1};${total}`), m));
assert.ok(messages.includes("1197;Demo"), "all pages written");
assert.equal(messages[messages.length - 1], "1224;Demo", "the screen output ends the run");

// Every local link and image of every page is there.
const pages = readdirSync(html).filter((f) => f.toLowerCase().endsWith(".htm"));
assert.ok(pages.includes("toc.htm") && pages.includes(path.basename(startPage)));
const broken = [];
for (const page of pages) {
  const text = readFileSync(path.join(html, page), "latin1");
  for (const m of text.matchAll(/\b(?:href|src)\s*=\s*(?:"([^"]*)"|'([^']*)'|([^\s>]+))/gi)) {
    const link = (m[1] ?? m[2] ?? m[3]).trim();
    if (!link || /^(?:[a-z]+:|#)/i.test(link)) continue;
    const file = decodeURIComponent(link.split(/[?#]/)[0]);
    if (!existsSync(path.join(html, file))) broken.push(`${page}: ${link}`);
  }
}
assert.deepEqual(broken, [], "broken links or missing images");

// Served by a web server (Python's, on 127.0.0.1 and a free port) the frame page and its frames
// share one origin; every page is also opened on its own from disk.
const server = spawn("python3", ["-u", "-m", "http.server", "0", "--bind", "127.0.0.1", "--directory", html],
                     { stdio: ["ignore", "pipe", "pipe"] });
const port = await new Promise((resolve, reject) => {
  let seen = "";
  const look = (chunk) => {
    seen += chunk;
    const m = seen.match(/port (\d+)/);
    if (m) resolve(Number(m[1]));
  };
  server.stdout.on("data", look);
  server.stderr.on("data", look);
  server.on("exit", () => reject(new Error(`the web server ended: ${seen}`)));
  setTimeout(() => reject(new Error("the web server did not start")), 15000);
});

async function expectClean(browser, target, label) {
  const page = await browser.newPage();
  const problems = [];
  // The browser's own look for a site icon is no link of the site.
  const own = (url) => !url.endsWith("/favicon.ico");
  page.on("console", (m) => {
    if (m.type() === "error" && own(m.location().url ?? "")) problems.push(`console: ${m.text()}`);
  });
  page.on("pageerror", (e) => problems.push(`page error: ${e.message}`));
  page.on("dialog", async (d) => { problems.push(`dialog: ${d.message()}`); await d.dismiss(); });
  page.on("requestfailed", (r) => { if (own(r.url())) problems.push(`request failed: ${r.url()}`); });
  page.on("response", (r) => {
    if (r.status() >= 400 && own(r.url())) problems.push(`${r.status()}: ${r.url()}`);
  });
  await page.goto(target, { waitUntil: "load" });
  await page.waitForTimeout(200);
  assert.deepEqual(problems, [], `${label} opens cleanly`);
  return page;
}

const { browser, close } = await launchChromium();
try {
  const frames = await expectClean(browser, `http://127.0.0.1:${port}/${path.basename(startPage)}`,
                                   "the frame page");
  // The menu lists the written pages; its first group opens on a click.
  const menu = frames.frame({ name: "TOC" });
  assert.ok(menu, "the menu frame");
  const links = await menu.$$eval("a.sel", (as) => as.map((a) => a.getAttribute("href")));
  assert.ok(links.length >= total - 1, `the menu links the pages (${links.length})`);
  await menu.click("a.main");
  assert.equal(await menu.$eval("a.main + div", (d) => d.style.display), "block");
  await frames.close();
  // The overview page: the heading's charts two to a row, every one of them drawn.
  const overview = await expectClean(browser, "file://" + overviewPage, "the overview page");
  const charts = await overview.$$eval("td.td13 img[src$=\".png\"]", (imgs) =>
    imgs.map((i) => ({ src: i.getAttribute("src"), width: i.naturalWidth, height: i.naturalHeight })));
  assert.ok(charts.length >= 4, `the overview shows the heading's charts (${charts.length})`);
  for (const c of charts) assert.ok(c.width > 100 && c.height > 50, `chart drawn: ${JSON.stringify(c)}`);
  assert.ok(await overview.$$eval("tr > td.td13:nth-of-type(2)", (tds) => tds.length) >= 1,
            "two charts share a row");
  await overview.screenshot({ path: path.join(work, "overview.png"), fullPage: true });
  await overview.close();
  // Opened from disk each file is an origin of its own: the frame page and its frames still open
  // without an error (the pages' start-up script does not fail on the top window it cannot read).
  const fromDisk = await expectClean(browser, "file://" + startPage, "the frame page from disk");
  await fromDisk.close();
  for (const page of pages.filter((p) => p !== path.basename(startPage))) {
    const p = await expectClean(browser, "file://" + path.join(html, page), page);
    await p.close();
  }
} finally {
  await close();
  server.kill();
}
console.log(`site: ${pages.length} pages, ${total} reports, no broken link, no console error`);
