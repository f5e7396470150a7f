// Land of the world map: the Natural Earth land of the 1:50m countries (which, unlike
// the plain land layer, leaves the Caspian Sea open) rasterised onto the map grid.
// A pixel is land when its centre lies inside a polygon (even-odd rule over the
// polygon's rings); an island too small to cover any pixel centre still gets the
// pixel of its first vertex, so that no island vanishes from the map.
'use strict';

const topojson = require('topojson-client');
const landTopology = require('world-atlas/countries-50m.json');
const { mapWidth, mapHeight, projectUnwrapped, wrapX } = require('./projection');

// Pixel x range [from, to) of the span between two crossings, as pixel-centre tests.
function fillSpan(mask, y, fromX, toX) {
  const first = Math.ceil(fromX - 0.5);
  const last = Math.ceil(toX - 0.5) - 1;
  let filled = 0;
  for (let x = first; x <= last; x++) {
    mask[y * mapWidth + (((x % mapWidth) + mapWidth) % mapWidth)] = 1;
    filled++;
  }
  return filled;
}

// Longitudes of a ring made continuous: a step of more than 180 degrees crosses
// the date line, so the rest of the ring is shifted by a full turn.
function unwrapRing(ring) {
  const result = [];
  let previous = null;
  for (const [lon, lat] of ring) {
    let unwrapped = lon;
    if (previous !== null) {
      while (unwrapped - previous > 180) unwrapped -= 360;
      while (unwrapped - previous < -180) unwrapped += 360;
    }
    result.push([unwrapped, lat]);
    previous = unwrapped;
  }
  return result;
}

function rasterisePolygon(mask, rings) {
  const projected = rings.map((ring) => unwrapRing(ring).map(([lon, lat]) => projectUnwrapped(lon, lat)));
  let filled = 0;
  for (let y = 0; y < mapHeight; y++) {
    const centreY = y + 0.5;
    const crossings = [];
    for (const ring of projected) {
      for (let i = 0; i + 1 < ring.length; i++) {
        const a = ring[i];
        const b = ring[i + 1];
        if ((a.y <= centreY) !== (b.y <= centreY)) {
          crossings.push(a.x + ((centreY - a.y) * (b.x - a.x)) / (b.y - a.y));
        }
      }
    }
    crossings.sort((p, q) => p - q);
    for (let i = 0; i + 1 < crossings.length; i += 2) filled += fillSpan(mask, y, crossings[i], crossings[i + 1]);
  }
  if (filled === 0) {
    const p = projected[0][0];
    const y = Math.floor(p.y);
    if (y >= 0 && y < mapHeight) mask[y * mapWidth + (Math.floor(wrapX(p.x)) % mapWidth)] = 1;
  }
}

// A Uint8Array of mapWidth x mapHeight, 1 for land.
function buildLandMask() {
  const mask = new Uint8Array(mapWidth * mapHeight);
  const land = topojson.feature(landTopology, landTopology.objects.land);
  for (const feature of land.features) {
    const geometry = feature.geometry;
    const polygons = geometry.type === 'Polygon' ? [geometry.coordinates] : geometry.coordinates;
    for (const rings of polygons) rasterisePolygon(mask, rings);
  }
  return mask;
}

module.exports = { buildLandMask };
