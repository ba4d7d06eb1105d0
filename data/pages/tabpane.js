// The tab control of the administration pages: every <div class="tab-pane"> becomes a row of
// tabs, one per <div class="tab-page"> inside it, titled by the page's <h2 class="tab">. The
// first page is shown; a click on a tab shows its page and hides the others.
(function () {
  "use strict";
  function setupPane(pane) {
    var pages = [];
    for (var i = 0; i < pane.children.length; i++) {
      var c = pane.children[i];
      if (c.classList && c.classList.contains("tab-page")) pages.push(c);
    }
    if (pages.length === 0) return;
    var row = document.createElement("div");
    row.className = "tab-row";
    pane.insertBefore(row, pane.firstChild);
    var tabs = [];
    function select(n) {
      for (var j = 0; j < pages.length; j++) {
        pages[j].style.display = j === n ? "" : "none";
        tabs[j].className = j === n ? "tab selected" : "tab";
      }
    }
    pages.forEach(function (page, n) {
      var title = page.querySelector("h2.tab");
      var tab = document.createElement("span");
      tab.className = "tab";
      tab.textContent = title ? title.textContent : String(n + 1);
      if (title) title.style.display = "none";
      tab.addEventListener("click", function () { select(n); });
      row.appendChild(tab);
      tabs.push(tab);
    });
    select(0);
  }
  function setupAll() {
    var panes = document.querySelectorAll("div.tab-pane");
    for (var i = 0; i < panes.length; i++) setupPane(panes[i]);
  }
  if (document.readyState === "loading") document.addEventListener("DOMContentLoaded", setupAll);
  else setupAll();
})();
