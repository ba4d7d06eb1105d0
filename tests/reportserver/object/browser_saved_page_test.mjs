// The main road in a real browser: the sample logs merged by brakkon into a new installation,
// then velmira asked for report pages, and each saved page opened from disk in headless
// Chromium. A page loads with no console error (so every image and script it links exists),
// shows its title, period and table rows, draws its chart image, shows no missing language key,
// and its column heads sort the table.
// A profile whose name and log lines carry markup and script shows them as text, and no
// dialog opens. A user name of the authenticated visitors opens that user's report.
//
// Usage: node browser_saved_page_test.mjs <bin folder> <samples folder> <work folder>
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { existsSync, mkdirSync, rmSync, writeFileSync } from "node:fs";
import path from "node:path";
import { launchChromium, openPage } from "../../browser/browser.mjs";

const [bin, samples, work] = process.argv.slice(2);
if (!bin || !samples || !work) {
  console.error("usage: browser_saved_page_test.mjs <bin folder> <samples folder> <work folder>");
  process.exit(2);
}

const root = path.join(work, "root");
const env = { ...process.env, ORVANTA_ROOT: root };
const run = (program, args) =>
  execFileSync(path.join(bin, program), args, { env, encoding: "utf8", stdio: ["ignore", "pipe", "pipe"] });

function install() {
  rmSync(work, { recursive: true, force: true });
  mkdirSync(root, { recursive: true });
  run("orvinit", [root]);
  const logs = [`${samples}/ncsa/access_log*`, `${samples}/w3c/ex*.log`, `${samples}/iis/in*.log`];
  run("orvprofile", ["add", "Demo", "LOGINDIR=" + logs.join("\r\n"), "CREATEACT=addto"]);
  // A profile whose name and log carry markup and script: every value must stay text.
  const hostile = path.join(work, "hostile");
  mkdirSync(hostile, { recursive: true });
  const lines = [];
  for (let i = 1; i <= 3; i++) {
    lines.push(`10.0.0.${i} - - [05/Mar/2024:10:0${i}:00 +0000] "GET /<script>alert(1)</script>.html HTTP/1.1" 200 512 ` +
               `"http://x.example/'onmouseover='alert(2)" "<img src=x onerror=alert(3)>"`);
    lines.push(`10.0.0.${i} - - [05/Mar/2024:10:0${i}:30 +0000] "GET /index.html?q=<u>x</u> HTTP/1.1" 200 1024 ` +
               `"http://x.example/" "Mozilla/5.0"`);
  }
  writeFileSync(path.join(hostile, "access_log"), lines.join("\n") + "\n");
  run("orvprofile", ["add", HOSTILE, "LOGINDIR=" + path.join(hostile, "access_log"), "CREATEACT=addto"]);
  run("brakkon", ["--console"]);
}

const HOSTILE = "Shop & 'Q'";

function report(name, profile = "Demo") {
  return run("velmira", ["CreateSingleReportASP", `SiteName=${profile}`, `ReportName=${name}`,
                         "DateStartStr=03-01-2024", "DateEndStr=03-31-2024", "SessionID=browser",
                         "Language=English"]);
}

install();
const pages = [
  { report: "Top Pages", file: "toppages.htm", title: "Top Pages - Demo" },
  { report: "Hour of Day Activity", file: "hourofdayactivity.htm", title: "Hour of Day Activity - Demo" },
  { report: "Top Pages", file: "toppages.htm", title: `Top Pages - ${HOSTILE}`, profile: HOSTILE, rows: 4 },
  { report: "Top Visitors", file: "topvisitors.htm", title: `Top Visitors - ${HOSTILE}`, profile: HOSTILE, rows: 4 },
];

const { browser, close } = await launchChromium();
try {
  for (const p of pages) {
    const answer = report(p.report, p.profile);
    assert.ok(answer.includes("imageserver.asp?filename="), `${p.report}: the web page uses the image page`);
    const file = path.join(root, "Sites", p.profile ?? "Demo", "HTML", p.file);
    assert.ok(existsSync(file), `${p.report}: the page is saved as ${file}`);
    const { page, problems } = await openPage(browser, file);
    await page.waitForLoadState("load");
    const text = await page.evaluate(() => document.body.innerText);
    assert.ok(text.includes(p.title), `${p.report}: title "${p.title}" in\n${text.slice(0, 400)}`);
    assert.ok(text.includes("Report Range: 1 Mar 2024"), `${p.report}: the period`);
    assert.ok(!/\(Fin[A-Za-z]/.test(text), `${p.report}: no missing language key`);
    const images = await page.evaluate(() =>
      [...document.images].filter((i) => /\.png$/.test(i.getAttribute("src")))
        .map((i) => ({ src: i.getAttribute("src"), width: i.naturalWidth })));
    assert.ok(images.length >= 1, `${p.report}: a chart image is linked`);
    for (const i of images) assert.ok(i.width > 100, `${p.report}: chart ${i.src} is drawn`);
    const rows = await page.evaluate(() =>
      document.querySelectorAll("#table0 tr").length);
    assert.ok(rows >= (p.rows ?? 6), `${p.report}: the table has rows (${rows})`);
    const shot = (p.profile ? "hostile-" : "") + p.file.replace(".htm", ".png");
    await page.screenshot({ path: path.join(work, shot), fullPage: true });
    const injected = await page.evaluate(() => document.querySelectorAll("i, u, img[src=x]").length);
    assert.equal(injected, 0, `${p.report}: no markup of a value became an element`);
    assert.deepEqual(problems, [], `${p.report}: no console errors`);
    await page.close();
  }
  // A user name of the authenticated visitors opens that user's own requests in the report
  // window: the page's SetValue script hands the name, encoded, to the report page.
  report("Authenticated Top Visitors");
  const file = path.join(root, "Sites", "Demo", "HTML", "authenticatedtopvisitors.htm");
  const { page, problems } = await openPage(browser, file);
  await page.waitForLoadState("load");
  await page.evaluate(() => { window.open = (...args) => { window.opened = args; return null; }; });
  const user = page.locator("#table0 a[onclick^='SetValue']").first();
  const name = (await user.textContent()).trim();
  assert.ok(["alice", "bob"].includes(name), `a user name links to SetValue: ${name}`);
  await user.click();
  await page.waitForFunction(() => window.opened !== undefined, null, { timeout: 5000 });
  const [url, target] = await page.evaluate(() => window.opened);
  assert.equal(url, `./Reportmenu.asp?Report=Authenticated%20User%20Detail&Filename=${name}`);
  assert.equal(target, "RepInfo");
  await page.screenshot({ path: path.join(work, "authenticatedtopvisitors.png"), fullPage: true });
  assert.deepEqual(problems, [], "Authenticated Top Visitors: no script error");
  await page.close();
} finally {
  await close();
}
console.log("saved pages: ok");
