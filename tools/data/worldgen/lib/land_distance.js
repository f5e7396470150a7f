// Distance from a map pixel to the nearest land pixel, across the wrapping seam.
'use strict';

const { mapWidth, mapHeight } = require('./projection');

function distanceToLand(mask, x, y) {
  let best = Infinity;
  for (let ly = 0; ly < mapHeight; ly++) {
    for (let lx = 0; lx < mapWidth; lx++) {
      if (!mask[ly * mapWidth + lx]) continue;
      const dx = Math.min(Math.abs(lx - x), mapWidth - Math.abs(lx - x));
      const d = Math.hypot(dx, ly - y);
      if (d < best) best = d;
    }
  }
  return best;
}

module.exports = { distanceToLand };
