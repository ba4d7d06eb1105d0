#!/usr/bin/env node
// Writes country_outlines.txt, the country shapes of the world-map chart, from the Natural Earth
// 1:110m country polygons as the npm package world-atlas ships them (TopoJSON, ISO 3166-1 numeric
// ids) and Debian's iso-codes list (numeric to two-letter codes).
//
//   npm install world-atlas@2.0.2
//   node make_country_outlines.js node_modules/world-atlas/countries-110m.json \
//       /usr/share/iso-codes/json/iso_3166-1.json > country_outlines.txt
//
// Output: comment lines starting with "#", then one line per country:
//   <two-letter code> <ring>|<ring>...   with a ring as "lon,lat lon,lat ..." in tenths of degrees.
'use strict';
const fs = require('fs');

const [topoFile, isoFile] = process.argv.slice(2);
if (!topoFile || !isoFile) {
  console.error('usage: make_country_outlines.js <countries-110m.json> <iso_3166-1.json>');
  process.exit(2);
}
const topo = JSON.parse(fs.readFileSync(topoFile, 'utf8'));
const iso = JSON.parse(fs.readFileSync(isoFile, 'utf8'))['3166-1'];
const alpha2 = new Map(iso.map((c) => [c.numeric, c.alpha_2]));
// Shapes without a numeric id in the source.
const byName = new Map([['Kosovo', 'XK']]);

const [sx, sy] = topo.transform.scale;
const [tx, ty] = topo.transform.translate;
// Arcs are delta-encoded quantised positions.
const arcs = topo.arcs.map((arc) => {
  let x = 0;
  let y = 0;
  return arc.map(([dx, dy]) => {
    x += dx;
    y += dy;
    return [x * sx + tx, y * sy + ty];
  });
});
function arcPoints(index) {
  return index >= 0 ? arcs[index] : arcs[~index].slice().reverse();
}
function ring(indexes) {
  const out = [];
  for (const index of indexes) {
    const pts = arcPoints(index);
    out.push(...(out.length ? pts.slice(1) : pts));
  }
  return out;
}
function tenths(v) {
  return Math.round(v * 10);
}
function encodeRing(points) {
  const out = [];
  for (const [lon, lat] of points) {
    const p = `${tenths(lon)},${tenths(lat)}`;
    if (out[out.length - 1] !== p) out.push(p);
  }
  return out.length >= 3 ? out.join(' ') : null;
}

const lines = new Map();
for (const g of topo.objects.countries.geometries) {
  const code = alpha2.get(g.id) || byName.get(g.properties && g.properties.name);
  if (!code) continue;
  const polygons = g.type === 'Polygon' ? [g.arcs] : g.type === 'MultiPolygon' ? g.arcs : [];
  const rings = [];
  for (const polygon of polygons) {
    // The outer ring only: holes are too small to see at chart sizes.
    const encoded = encodeRing(ring(polygon[0]));
    if (encoded) rings.push(encoded);
  }
  if (!rings.length) continue;
  const previous = lines.get(code);
  lines.set(code, previous ? previous.concat(rings) : rings);
}

const out = [
  '# Country outlines of the world-map chart: Natural Earth 1:110m (public domain), via world-atlas.',
  '# Made by make_country_outlines.js; one line per country: code, then rings "lon,lat ..." in',
  '# tenths of degrees, separated by "|".',
];
for (const code of [...lines.keys()].sort()) out.push(`${code} ${lines.get(code).join('|')}`);
process.stdout.write(out.join('\n') + '\n');
