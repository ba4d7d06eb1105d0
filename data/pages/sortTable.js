// Column sorting of the report tables.
//
// A report page loads this file from its page head. Every table of class "sortable" gets
// clickable column heads: the heading row is the first row with more than one cell (the title
// row above it has one), the rows to sort are those after it, less the last nRowDeduct rows (the
// subtotal and total rows; the page sets nRowDeduct, 2 when it does not). A click sorts by that
// column, a second click on the same column reverses the order. Numbers sort as numbers ("$",
// "%", thousands separators and bandwidth units understood; "-" and "Shared" count as 0), any
// other column as text without case; the rows take the colours of the places they move to.
// Rows that do not share one table body (the groups of a grouped table) are never moved.
(function () {
  "use strict";

  var UNITS = { "": 1, "b": 1 / 1024, "bytes": 1 / 1024, "kb": 1, "mb": 1024, "gb": 1048576,
                "tb": 1073741824 };

  function cellText(cell) {
    return (cell ? (cell.textContent || "") : "").replace(/\s+/g, " ").trim();
  }

  // The number a cell shows, or null when it is no number.
  function cellNumber(text) {
    if (text === "" || text === "-" || text === "Shared") return 0;
    var m = /^\$?\s*(-?[0-9][0-9,]*(?:\.[0-9]+)?)\s*(%|[A-Za-z]+)?$/.exec(text);
    if (!m) return null;
    var value = parseFloat(m[1].replace(/,/g, ""));
    var unit = (m[2] || "").toLowerCase();
    if (unit === "%") return value;
    if (!Object.prototype.hasOwnProperty.call(UNITS, unit)) return null;
    return value * UNITS[unit];
  }

  function setOrRemove(row, name, value) {
    if (value === null) row.removeAttribute(name);
    else row.setAttribute(name, value);
  }

  function rowDeduct() {
    var n = parseInt(window.nRowDeduct, 10);
    return isNaN(n) || n < 0 ? 2 : n;
  }

  function headingRow(table) {
    for (var i = 0; i < table.rows.length; i++)
      if (table.rows[i].cells.length > 1) return i;
    return -1;
  }

  function sortRows(table, head, column) {
    var first = head + 1;
    var last = table.rows.length - rowDeduct();  // exclusive
    if (last - first < 2) return false;
    var rows = [];
    for (var i = first; i < last; i++) rows.push(table.rows[i]);
    var parent = rows[0].parentNode;
    for (var r = 1; r < rows.length; r++)
      if (rows[r].parentNode !== parent) return false;
    var texts = rows.map(function (row) { return cellText(row.cells[column]); });
    var numbers = texts.map(cellNumber);
    var numeric = numbers.every(function (n) { return n !== null; });
    var descending = table.getAttribute("data-sort-column") === String(column) &&
                     table.getAttribute("data-sort-order") === "asc";
    var order = rows.map(function (row, k) { return k; });
    order.sort(function (a, b) {
      var c = numeric ? numbers[a] - numbers[b]
                      : texts[a].toLowerCase().localeCompare(texts[b].toLowerCase());
      if (c === 0) c = a - b;  // keep equal rows in their order
      else if (descending) c = -c;
      return c;
    });
    // The rows keep the colours of their places, so the stripes stay as they were.
    var looks = rows.map(function (row) {
      return [row.getAttribute("bgColor"), row.getAttribute("onmouseout")];
    });
    var anchor = rows[rows.length - 1].nextSibling;
    order.forEach(function (k, place) {
      var row = rows[k];
      parent.insertBefore(row, anchor);
      setOrRemove(row, "bgColor", looks[place][0]);
      setOrRemove(row, "onmouseout", looks[place][1]);
    });
    table.setAttribute("data-sort-column", String(column));
    table.setAttribute("data-sort-order", descending ? "desc" : "asc");
    return true;
  }

  function makeSortable(table) {
    var head = headingRow(table);
    if (head < 0) return;
    var cells = table.rows[head].cells;
    for (var c = 0; c < cells.length; c++) {
      (function (cell, column) {
        // Heads that hold links of their own (expand and collapse all) keep their clicks.
        if (cell.getElementsByTagName("A").length > 0) return;
        cell.style.cursor = "pointer";
        cell.title = cell.title || "Sort";
        cell.addEventListener("click", function () { sortRows(table, head, column); });
      })(cells[c], c);
    }
  }

  function init() {
    var tables = document.getElementsByTagName("TABLE");
    for (var i = 0; i < tables.length; i++)
      if ((" " + tables[i].className + " ").indexOf(" sortable ") >= 0) makeSortable(tables[i]);
  }

  if (document.readyState === "loading") document.addEventListener("DOMContentLoaded", init);
  else init();
})();
