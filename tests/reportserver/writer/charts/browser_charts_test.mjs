// Report pages with their charts in a real browser: the pages that page_charts_test writes over a
// merged profile, opened in headless Chromium. Every chart image the page links loads as an
// image of the chart's width; a screenshot of each page is left in the work folder to look at.
//
// Usage: node browser_charts_test.mjs <page_charts_test binary> <work folder>
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdirSync, readdirSync, rmSync } from "node:fs";
import path from "node:path";
import { launchChromium, openPage } from "../../../browser/browser.mjs";

const [pagesTest, work] = process.argv.slice(2);
if (!pagesTest || !work) {
  console.error("usage: browser_charts_test.mjs <page_charts_test> <folder>");
  process.exit(2);
}

rmSync(work, { recursive: true, force: true });
mkdirSync(work, { recursive: true });
execFileSync(pagesTest, [], { stdio: "inherit", env: { ...process.env, ORV_CHART_LOOK: work } });

const expected = {
  "toppages.htm": { charts: 2, width: 620 },  // the top list and its trend (the trend test writes it last)
  "topvisitorcountries.htm": { charts: 1, width: 620 },
  "hourofdayactivity.htm": { charts: 3, width: 620 },  // visits, page views, bandwidth
  "summarystatistics.htm": { charts: 3, width: 620 },
  "detaildailyerrors.htm": { charts: 1, width: 620 },  // the errors of each day, in the theme's colour
};
// The logo and picture frames of the frame page are support files copied beside every page.
const support = new Set(["slogo.htm", "pix.htm"]);
const pages = readdirSync(work).filter((f) => f.endsWith(".htm") && !support.has(f));
assert.deepEqual(pages.sort(), Object.keys(expected).sort());

const { browser, close } = await launchChromium();
try {
  for (const name of pages) {
    const { page } = await openPage(browser, path.join(work, name));
    await page.waitForLoadState("load");
    const images = await page.evaluate(() =>
      [...document.images]
        .filter((img) => /\.png$/i.test(img.getAttribute("src") || ""))
        .map((img) => ({ src: img.getAttribute("src"), complete: img.complete,
                         width: img.naturalWidth, height: img.naturalHeight })));
    assert.equal(images.length, expected[name].charts, `${name}: ${JSON.stringify(images)}`);
    for (const img of images) {
      assert.ok(img.complete && img.width > 0, `${name}: ${img.src} did not load`);
      assert.equal(img.width, expected[name].width, `${name}: ${img.src}`);
    }
    await page.screenshot({ path: path.join(work, name.replace(".htm", ".screen.png")), fullPage: true });
    await page.close();
  }
} finally {
  await close();
}
console.log(`browser charts: ${pages.length} pages, every chart loads`);
