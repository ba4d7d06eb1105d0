// The report tables in a real browser: saved pages written by report_tables_pages, opened in
// headless Chromium. Groups open and close, expand and collapse all act on every group, column
// heads sort the rows (never the summary rows), and hostile values stay text.
//
// Usage: node browser_tables_test.mjs <report_tables_pages binary> <sortTable.js> <work folder>
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { copyFileSync, mkdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import path from "node:path";
import { launchChromium, openPage } from "../../../browser/browser.mjs";

const [writer, sortScript, work] = process.argv.slice(2);
if (!writer || !sortScript || !work) {
  console.error("usage: browser_tables_test.mjs <report_tables_pages> <sortTable.js> <folder>");
  process.exit(2);
}

// A 1x1 GIF for every image the pages link, so that no missing file shows as a console error.
const GIF = Buffer.from("R0lGODlhAQABAIAAAP///wAAACH5BAEAAAAALAAAAAABAAEAAAICRAEAOw==", "base64");

function preparePages() {
  rmSync(work, { recursive: true, force: true });
  mkdirSync(work, { recursive: true });
  execFileSync(writer, [work], { stdio: "inherit" });
  copyFileSync(sortScript, path.join(work, "sortTable.js"));
  for (const name of ["grouped.htm", "plain.htm", "toplist.htm", "authclients.htm",
                      "visitors.htm"]) {
    const html = readFileSync(path.join(work, name), "latin1");
    for (const m of html.matchAll(/src="?([A-Za-z0-9_.\/-]+\.gif)/gi)) {
      const file = path.join(work, m[1]);
      mkdirSync(path.dirname(file), { recursive: true });
      writeFileSync(file, GIF);
    }
  }
}

const visible = (page, id) =>
  page.evaluate((i) => getComputedStyle(document.getElementById(i)).display !== "none", id);

const BODIES = ["DetailsOpen1", "DetailsClose1", "DetailsOpen2", "DetailsClose2", "DetailsOpen3",
                "DetailsClose3"];

async function bodies(page) {
  const out = {};
  for (const id of BODIES) out[id] = await visible(page, id);
  return out;
}

// The links run "JavaScript:" URLs, which the browser runs after the click returns: wait until
// the bodies show as expected (or time out), then compare.
async function expectBodies(page, expected) {
  await page
    .waitForFunction(
      (exp) => Object.entries(exp).every(([id, shown]) =>
        (getComputedStyle(document.getElementById(id)).display !== "none") === shown),
      expected, { timeout: 5000 })
    .catch(() => {});
  const actual = await bodies(page);
  const picked = Object.fromEntries(Object.keys(expected).map((k) => [k, actual[k]]));
  assert.deepEqual(picked, expected);
}

// The texts of column `col` of the sortable table's rows after its heading row.
const columnTexts = (page, col) =>
  page.evaluate((c) => {
    const rows = Array.from(document.getElementById("table0").rows);
    const head = rows.findIndex((r) => r.cells.length > 1);
    return rows.slice(head + 1).map((r) => (r.cells[c] ? r.cells[c].textContent.trim() : ""));
  }, col);

const headCell = (page, text) =>
  page.locator("#table0 tr").filter({ has: page.locator("td", { hasText: text }) }).first()
      .locator("td", { hasText: text }).first();

async function groupedPage(browser) {
  const { page, problems } = await openPage(browser, path.join(work, "grouped.htm"));
  // The stand-in images are 1x1; give them the size of the real plus and minus images.
  await page.addStyleTag({ content: "img { width: 16px; height: 16px; }" });
  // The first group is open, every later one closed.
  await expectBodies(page, { DetailsOpen1: true, DetailsClose1: false, DetailsOpen2: false,
                             DetailsClose2: true, DetailsOpen3: false, DetailsClose3: true });
  // The plus image of group 2 opens it and hides its heading body; group 1 stays open.
  await page.locator("#DetailsClose2 img[alt='Show Details']").click();
  await expectBodies(page, { DetailsOpen1: true, DetailsOpen2: true, DetailsClose2: false });
  // The minus image closes it again.
  await page.locator("#DetailsOpen2 img[alt='Hide Details']").click();
  await expectBodies(page, { DetailsOpen2: false, DetailsClose2: true });
  // Expand all opens every group, collapse all closes every group.
  await page.locator("img[alt='Expand all']").click();
  await expectBodies(page, { DetailsOpen1: true, DetailsClose1: false, DetailsOpen2: true,
                             DetailsClose2: false, DetailsOpen3: true, DetailsClose3: false });
  await page.screenshot({ path: path.join(work, "grouped.png"), fullPage: true });
  await page.locator("img[alt='Collapse all']").click();
  await expectBodies(page, { DetailsOpen1: false, DetailsClose1: true, DetailsOpen2: false,
                             DetailsClose2: true, DetailsOpen3: false, DetailsClose3: true });
  // A grouped page deducts 5000 rows: a click on a head never tears its groups apart.
  const before = await columnTexts(page, 2);
  await headCell(page, "(FinPage)").click();
  assert.deepEqual(await columnTexts(page, 2), before);
  // The hostile group value is text.
  const label = await page.locator("#DetailsOpen3 td").first().textContent();
  assert.ok(label.includes("<script>alert(1)</script>"), label);
  assert.equal(await page.locator("script").count(), 3);  // the page head's own scripts
  assert.deepEqual(problems, []);
  await page.close();
}

async function plainPage(browser) {
  const { page, problems } = await openPage(browser, path.join(work, "plain.htm"));
  // All rows on one page: only the total row, so the table resets the deduction to 1.
  assert.equal(await page.evaluate(() => window.nRowDeduct), 1);
  const total = "(FinTotalAllPages)";
  const stripes = () => page.evaluate(() =>
    Array.from(document.getElementById("table0").rows).map((r) => r.getAttribute("bgColor")));
  const before = await stripes();
  await headCell(page, "(FinHits)").click();
  assert.deepEqual(await columnTexts(page, 1), ["/c.htm", "/d.htm", "/b.htm", "/a.htm", total]);
  assert.deepEqual(await stripes(), before);  // the stripes stay in place
  await headCell(page, "(FinHits)").click();
  assert.deepEqual(await columnTexts(page, 1), ["/a.htm", "/b.htm", "/d.htm", "/c.htm", total]);
  // Bandwidth texts sort by their numbers, not as text.
  await headCell(page, "(FinBandwidth)").click();
  assert.deepEqual(await columnTexts(page, 1), ["/c.htm", "/a.htm", "/d.htm", "/b.htm", total]);
  await headCell(page, "(FinPage)").click();
  assert.deepEqual(await columnTexts(page, 1), ["/a.htm", "/b.htm", "/c.htm", "/d.htm", total]);
  await page.screenshot({ path: path.join(work, "plain.png"), fullPage: true });
  assert.deepEqual(problems, []);
  await page.close();
}

async function topListPage(browser) {
  const { page, problems } = await openPage(browser, path.join(work, "toplist.htm"));
  const text = await page.locator("#table0").textContent();
  assert.ok(text.includes("<script>alert(2)</script>.htm"), text);
  assert.ok(text.includes("<script>alert(3)</script>"), text);
  assert.ok(text.includes("javascript:alert(4)"), text);
  const hrefs = await page.locator("#table0 a").evaluateAll((as) => as.map((a) => a.href));
  // Value links go to the web site; the trend links to the report page of this folder.
  for (const href of hrefs) assert.match(href, /^(https?:\/\/|file:\/\/.*\/Reportmenu\.asp\?)/, href);
  const handlers = await page.locator("#table0 [onmouseover]").count();
  const rows = await page.locator("#table0 tr[onmouseover]").count();
  assert.equal(handlers, rows);  // only the writer's own row highlights
  assert.deepEqual(problems, []);
  await page.close();
}

// A value handed to a page script arrives as it stood in the statistics table, and runs nothing.
async function scriptArgumentPages(browser) {
  const user = "O'Brien\");alert(6);//<b>";
  const host = "evil'\");alert(7);//</script>";
  {
    const { page, problems } = await openPage(browser, path.join(work, "authclients.htm"));
    await page.evaluate(() => { window.SetValue = (v) => { window.got = [v]; }; });
    await page.locator("#table0 a[onclick]").first().click();
    await page.waitForFunction(() => window.got !== undefined, null, { timeout: 5000 });
    assert.deepEqual(await page.evaluate(() => window.got), [user]);
    assert.deepEqual(problems, []);
    await page.close();
  }
  {
    const { page, problems } = await openPage(browser, path.join(work, "visitors.htm"));
    await page.evaluate(() => {
      window.showUserInfo = (...args) => { window.got = args; };
    });
    await page.addStyleTag({ content: "img { width: 16px; height: 16px; }" });
    await page.locator("#table0 a[title='Detailed Visitor Information']").first().click();
    await page.waitForFunction(() => window.got !== undefined, null, { timeout: 5000 });
    const got = await page.evaluate(() => window.got);
    assert.equal(got[1], host);  // the resolved name
    assert.equal(got[3], "7");   // page views
    assert.deepEqual(problems, []);
    await page.close();
  }
}

preparePages();
const { browser, close } = await launchChromium();
try {
  await groupedPage(browser);
  await plainPage(browser);
  await topListPage(browser);
  await scriptArgumentPages(browser);
  console.log("browser tables test: passed");
} finally {
  await close();
}
