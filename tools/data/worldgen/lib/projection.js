// The map's projection: equirectangular, 640 pixels for 360 degrees of longitude,
// x = 0 at 155 degrees east (so the map seam runs through the western Pacific),
// y = 0 at 70 degrees north, 1.54 pixels a degree of latitude.
'use strict';

const mapWidth = 640;
const mapHeight = 190;  // pixel rows 160..349 of the strike screen
const mapTop = 160;     // screen row of map row 0
const westLongitude = 155;
const northLatitude = 70;
const pixelsPerDegreeX = mapWidth / 360;
const pixelsPerDegreeY = 1.54;

// Continuous map coordinates of a point; x is not wrapped.
function projectUnwrapped(lon, lat) {
  return { x: (lon - westLongitude) * pixelsPerDegreeX, y: (northLatitude - lat) * pixelsPerDegreeY };
}

function wrapX(x) {
  return ((x % mapWidth) + mapWidth) % mapWidth;
}

// The map pixel whose cell holds the point.
function pixelOf(lon, lat) {
  const p = projectUnwrapped(lon, lat);
  return { x: Math.floor(wrapX(p.x)) % mapWidth, y: Math.floor(p.y) };
}

// Latitude of the centre of map row y.
function rowLatitude(y) {
  return northLatitude - (y + 0.5) / pixelsPerDegreeY;
}

// Longitude and latitude of the centre of map pixel (x, y), for reports.
function pixelCentre(x, y) {
  let lon = westLongitude + (x + 0.5) / pixelsPerDegreeX;
  if (lon > 180) lon -= 360;
  return { lon, lat: rowLatitude(y) };
}

module.exports = {
  mapWidth, mapHeight, mapTop, projectUnwrapped, wrapX, pixelOf, rowLatitude, pixelCentre,
};
