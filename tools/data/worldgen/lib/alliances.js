// Sides by the alliances of the mid-1980s: NATO's sixteen members, the Warsaw
// Pact's seven (with every Soviet republic), everybody else neutral.
'use strict';

const nato = 1;
const wto = 2;
const neutral = 3;

const natoCountries = new Set([
  'US', 'CA', 'GB', 'FR', 'IT', 'NL', 'BE', 'LU', 'DK', 'NO', 'IS', 'PT', 'GR', 'TR', 'ES',
  // and West Germany (see germanSide)
]);

const sovietRepublics = ['RU', 'UA', 'BY', 'LT', 'LV', 'EE', 'MD', 'GE', 'AM', 'AZ', 'KZ', 'UZ', 'TM', 'KG', 'TJ'];
const wtoCountries = new Set([
  ...sovietRepublics,
  'PL', 'CZ', 'SK', 'HU', 'RO', 'BG',
  // and East Germany (see germanSide)
]);

// German states (GeoNames first-level codes) on the territory of East Germany;
// Berlin, in the middle of it, counts with them.
const eastGermanStates = new Set(['11', '12', '13', '14', '15', '16']);

// Territories whose sovereignty in the 1980s differs from today's country code, or
// that belong to an alliance member overseas; they are left out rather than guessed.
const leftOut = new Set([
  'HK', 'MO', 'PR', 'GU', 'VI', 'AS', 'MP', 'GF', 'GP', 'MQ', 'RE', 'YT', 'NC', 'PF', 'PM',
  'GL', 'FO', 'GI', 'BM', 'KY', 'VG', 'TC', 'AI', 'MS', 'FK', 'SH', 'PN', 'WF', 'BL', 'MF',
  'SX', 'CW', 'AW', 'BQ', 'IM', 'JE', 'GG', 'AX', 'SJ', 'XK', 'EH', 'PS', 'TW', 'SS',
]);

// The side of a GeoNames place, or 0 when it is left out.
function sideOf(country, adminCode) {
  if (leftOut.has(country)) return 0;
  if (country === 'DE') return eastGermanStates.has(adminCode) ? wto : nato;
  if (natoCountries.has(country)) return nato;
  if (wtoCountries.has(country)) return wto;
  return neutral;
}

// Country of the mid-1980s for spreading cities: the Soviet republics are one,
// Czechia and Slovakia are one, Germany is two.
function countryGroup(country, adminCode) {
  if (sovietRepublics.includes(country)) return country === 'RU' ? 'SU-RU' : `SU-${country}`;
  if (country === 'CZ' || country === 'SK') return 'CS';
  if (country === 'DE') return eastGermanStates.has(adminCode) ? 'DD' : 'DE';
  return country;
}

module.exports = { nato, wto, neutral, sideOf, countryGroup };
