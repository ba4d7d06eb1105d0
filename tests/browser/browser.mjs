// Headless Chromium for the browser tests: Debian's chromium on PATH, driven by playwright-core,
// with a fresh profile folder per launch. Fails loudly when either is missing.
import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { createRequire } from "node:module";

const require = createRequire(import.meta.url);

function chromiumPath() {
  try {
    return execFileSync("sh", ["-c", "command -v chromium"], { encoding: "utf8" }).trim();
  } catch {
    throw new Error("browser tests: no chromium on PATH (scripts/setup installs it)");
  }
}

function playwright() {
  try {
    return require("playwright-core");
  } catch {
    throw new Error("browser tests: playwright-core is not installed (run tests/browser/install)");
  }
}

// Launches the browser on a fresh profile folder (playwright hands it to chromium as
// --user-data-dir); returns { browser, close }, where browser is the context to open pages in
// and close also removes the profile folder.
export async function launchChromium() {
  const profile = mkdtempSync(path.join(tmpdir(), "orv-chromium-"));
  const args = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
                "--disable-component-update", "--disable-sync"];
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
  const { chromium } = playwright();
  const browser = await chromium.launchPersistentContext(profile, {
    executablePath: chromiumPath(), args, headless: true,
  });
  return {
    browser,
    async close() {
      await browser.close();
      rmSync(profile, { recursive: true, force: true });
    },
  };
}

// Opens a saved page file; collects console errors, page errors and dialogs (an alert would
// mean a value ran as script).
export async function openPage(browser, file) {
  const page = await browser.newPage();
  const problems = [];
  page.on("console", (m) => { if (m.type() === "error") problems.push(`console: ${m.text()}`); });
  page.on("pageerror", (e) => problems.push(`page error: ${e.message}`));
  page.on("dialog", async (d) => { problems.push(`dialog: ${d.message()}`); await d.dismiss(); });
  await page.goto("file://" + path.resolve(file));
  return { page, problems };
}
