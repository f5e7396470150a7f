// Choosing the game's cities: the capitals of the mid-1980s first, then the
// best-known cities, then the largest ones, with a quota per country so that each
// side's cities spread over its whole territory, and a minimum distance on the map
// so that the dots stay apart.
'use strict';

const { nato, wto, neutral, sideOf, countryGroup } = require('./alliances');
const { gameName, matchKey } = require('./city_names');
const { mapWidth, mapHeight, pixelOf } = require('./projection');

const maxPerSide = { [nato]: 54, [wto]: 54, [neutral]: 36 };
const placeKinds = new Set(['PPLC', 'PPLA', 'PPLA2', 'PPLA3', 'PPL']);
const minPopulation = 50000;
const capitalSpacing = 2;  // pixels between a capital and any other city
const fillSpacing = 3;     // pixels between a city picked by size and any other
const landSearchRadius = 2;  // a coastal city moves at most this far onto land

// Cities per country group; a group not named has the default of its side.
const quotas = {
  [nato]: {
    US: 18, CA: 5, GB: 4, FR: 4, DE: 4, IT: 4, ES: 3, TR: 3,
    NL: 1, BE: 1, LU: 1, DK: 1, NO: 2, IS: 1, PT: 1, GR: 1,
  },
  [wto]: {
    'SU-RU': 22, 'SU-UA': 5, 'SU-KZ': 2, PL: 3, DD: 3, CS: 2, RO: 2, BG: 2,
    'SU-BY': 1, 'SU-UZ': 1, 'SU-GE': 1, 'SU-AM': 1, 'SU-AZ': 1, 'SU-LT': 1, 'SU-LV': 1,
    'SU-EE': 1, 'SU-MD': 1, 'SU-KG': 1, 'SU-TJ': 1, 'SU-TM': 1, HU: 1,
  },
  [neutral]: { CN: 3, IN: 3, JP: 2, BR: 2, AU: 2 },
};
const defaultQuota = { [nato]: 0, [wto]: 0, [neutral]: 1 };

// Capitals of the mid-1980s, by GeoNames name and country.
const capitals = [
  ['Washington, D.C.', 'US'], ['Ottawa', 'CA'], ['London', 'GB'], ['Paris', 'FR'], ['Bonn', 'DE'],
  ['Rome', 'IT'], ['Amsterdam', 'NL'], ['Brussels', 'BE'], ['Luxembourg', 'LU'],
  ['Copenhagen', 'DK'], ['Oslo', 'NO'], ['Reykjavík', 'IS'], ['Lisbon', 'PT'], ['Athens', 'GR'],
  ['Ankara', 'TR'], ['Madrid', 'ES'],
  ['Moscow', 'RU'], ['Kyiv', 'UA'], ['Minsk', 'BY'], ['Vilnius', 'LT'], ['Riga', 'LV'],
  ['Tallinn', 'EE'], ['Chisinau', 'MD'], ['Tbilisi', 'GE'], ['Yerevan', 'AM'], ['Baku', 'AZ'],
  ['Almaty', 'KZ'], ['Tashkent', 'UZ'], ['Ashgabat', 'TM'], ['Bishkek', 'KG'], ['Dushanbe', 'TJ'],
  ['Warsaw', 'PL'], ['Berlin', 'DE'], ['Prague', 'CZ'], ['Budapest', 'HU'], ['Bucharest', 'RO'],
  ['Sofia', 'BG'],
];

// The best-known cities, taken before the rest in this order.
const bestKnown = [
  ['New York City', 'US'], ['Los Angeles', 'US'], ['Chicago', 'US'], ['Houston', 'US'],
  ['San Francisco', 'US'], ['Seattle', 'US'], ['Boston', 'US'], ['Miami', 'US'],
  ['Detroit', 'US'], ['Atlanta', 'US'], ['Denver', 'US'], ['Dallas', 'US'],
  ['New Orleans', 'US'], ['Anchorage', 'US'], ['Honolulu', 'US'],
  ['Toronto', 'CA'], ['Montréal', 'CA'], ['Vancouver', 'CA'],
  ['Istanbul', 'TR'], ['İzmir', 'TR'], ['Birmingham', 'GB'], ['Glasgow', 'GB'],
  ['Marseille', 'FR'], ['Lyon', 'FR'], ['Hamburg', 'DE'],
  ['Munich', 'DE'], ['Frankfurt am Main', 'DE'], ['Milan', 'IT'], ['Naples', 'IT'],
  ['Barcelona', 'ES'],
  ['Saint Petersburg', 'RU'], ['Novosibirsk', 'RU'], ['Vladivostok', 'RU'], ['Murmansk', 'RU'],
  ['Khabarovsk', 'RU'], ['Irkutsk', 'RU'], ['Yakutsk', 'RU'], ['Petropavlovsk-Kamchatsky', 'RU'],
  ['Kharkiv', 'UA'], ['Odessa', 'UA'], ['Leipzig', 'DE'], ['Dresden', 'DE'],
  ['Tokyo', 'JP'], ['Beijing', 'CN'], ['Shanghai', 'CN'], ['Delhi', 'IN'], ['Mumbai', 'IN'],
  ['Cairo', 'EG'], ['Mexico City', 'MX'], ['São Paulo', 'BR'], ['Buenos Aires', 'AR'],
  ['Sydney', 'AU'], ['Johannesburg', 'ZA'], ['Tehran', 'IR'], ['Jakarta', 'ID'],
  ['Vienna', 'AT'], ['Stockholm', 'SE'], ['Belgrade', 'RS'], ['Helsinki', 'FI'],
  ['Havana', 'CU'], ['Lagos', 'NG'], ['Singapore', 'SG'], ['Seoul', 'KR'], ['Bangkok', 'TH'],
];

// Places that can become cities, one per name and country (the most populous).
function candidatesFrom(places) {
  const byName = new Map();
  for (const place of places) {
    if (!placeKinds.has(place.featureCode) || place.population < minPopulation) continue;
    const side = sideOf(place.country, place.adminCode);
    const name = gameName(place.name);
    if (!side || !name) continue;
    const key = `${place.name}|${place.country}`;
    const known = byName.get(key);
    if (!known || known.population < place.population) {
      const [lon, lat] = place.loc.coordinates;
      byName.set(key, {
        geoName: place.name, country: place.country, side, name, lon, lat,
        population: place.population, group: countryGroup(place.country, place.adminCode),
      });
    }
  }
  return [...byName.values()];
}

function wrappedDistance(a, b) {
  const dx = Math.abs(a.x - b.x);
  return Math.hypot(Math.min(dx, mapWidth - dx), a.y - b.y);
}

// The land pixel nearest to the city's own pixel, within the search radius.
function landPixelFor(mask, candidate) {
  const home = pixelOf(candidate.lon, candidate.lat);
  let best = null;
  for (let dy = -landSearchRadius; dy <= landSearchRadius; dy++) {
    for (let dx = -landSearchRadius; dx <= landSearchRadius; dx++) {
      const x = (home.x + dx + mapWidth) % mapWidth;
      const y = home.y + dy;
      const distance = Math.hypot(dx, dy);
      if (y < 0 || y >= mapHeight || distance > landSearchRadius || !mask[y * mapWidth + x]) continue;
      if (!best || distance < best.distance) best = { x, y, distance };
    }
  }
  return best;
}

function chooseCities(places, mask) {
  const candidates = candidatesFrom(places);
  const chosen = [];
  const keys = new Set();
  const perGroup = new Map();
  const perSide = { [nato]: 0, [wto]: 0, [neutral]: 0 };
  const quotaOf = (c) => quotas[c.side][c.group] ?? defaultQuota[c.side];

  function tryTake(candidate, spacing) {
    if (perSide[candidate.side] >= maxPerSide[candidate.side]) return false;
    if ((perGroup.get(candidate.group) ?? 0) >= quotaOf(candidate)) return false;
    if (keys.has(matchKey(candidate.name)) || chosen.includes(candidate)) return false;
    const pixel = landPixelFor(mask, candidate);
    if (!pixel || chosen.some((c) => wrappedDistance(c, pixel) < spacing)) return false;
    Object.assign(candidate, { x: pixel.x, y: pixel.y });
    chosen.push(candidate);
    keys.add(matchKey(candidate.name));
    perGroup.set(candidate.group, (perGroup.get(candidate.group) ?? 0) + 1);
    perSide[candidate.side]++;
    return true;
  }
  function find(geoName, country) {
    const found = candidates.find((c) => c.geoName === geoName && c.country === country);
    if (!found) throw new Error(`no place ${geoName} (${country}) in the data`);
    return found;
  }

  for (const [geoName, country] of capitals) {
    if (!tryTake(find(geoName, country), capitalSpacing)) throw new Error(`capital ${geoName} does not fit`);
  }
  const skipped = [];
  for (const [geoName, country] of bestKnown) {
    if (!tryTake(find(geoName, country), capitalSpacing)) skipped.push(geoName);
  }
  const bySize = [...candidates].sort((a, b) => b.population - a.population);
  for (const candidate of bySize) tryTake(candidate, fillSpacing);

  const sides = {};
  for (const side of [nato, wto, neutral]) {
    sides[side] = chosen.filter((c) => c.side === side).sort((a, b) => a.name.localeCompare(b.name));
  }
  return { sides, skipped };
}

module.exports = { chooseCities, maxPerSide };
