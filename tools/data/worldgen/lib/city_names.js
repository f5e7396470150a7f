// Game names of cities: plain ASCII of at most 15 characters, in the English forms
// that were usual in the mid-1980s when the data source has another form.
'use strict';

const maxNameLength = 15;

// GeoNames name -> game name.
const englishForms = new Map([
  // NATO
  ['New York City', 'New York'],
  ['Washington, D.C.', 'Washington'],
  ['Köln', 'Cologne'],
  ['Nürnberg', 'Nuremberg'],
  ['Hannover', 'Hanover'],
  ['Frankfurt am Main', 'Frankfurt'],
  ['Sevilla', 'Seville'],
  ['Antwerpen', 'Antwerp'],
  ['Den Haag', 'The Hague'],
  ['Firenze', 'Florence'],
  ['Lisboa', 'Lisbon'],
  // Warsaw Pact and Soviet republics
  ['Saint Petersburg', 'Leningrad'],
  ['Kyiv', 'Kiev'],
  ['Almaty', 'Alma-Ata'],
  ['Nizhniy Novgorod', 'Gorky'],
  ['Yekaterinburg', 'Sverdlovsk'],
  ['Samara', 'Kuibyshev'],
  ['Rostov-na-Donu', 'Rostov'],
  ['Bishkek', 'Frunze'],
  ['Chisinau', 'Kishinev'],
  ['Ashgabat', 'Ashkhabad'],
  ['Dnipro', 'Dnepropetrovsk'],
  ['Kharkiv', 'Kharkov'],
  ['Zaporizhia', 'Zaporozhye'],
  ['Lviv', 'Lvov'],
  ['Tol’yatti', 'Togliatti'],
  ['Chemnitz', 'Karl-Marx-Stadt'],
  ['Tver', 'Kalinin'],
  ['Homyel\'', 'Gomel'],
  ['Mahilyow', 'Mogilev'],
  ['Hrodna', 'Grodno'],
  ['Karagandy', 'Karaganda'],
  ['Petropavlovsk-Kamchatsky', 'Petropavlovsk'],
  ['Mykolayiv', 'Nikolayev'],
  ['Luhansk', 'Voroshilovgrad'],
  // Neutral
  ['Mumbai', 'Bombay'],
  ['Kolkata', 'Calcutta'],
  ['Chennai', 'Madras'],
  ['Bengaluru', 'Bangalore'],
  ['Yangon', 'Rangoon'],
  ['Ho Chi Minh City', 'Saigon'],
  ['Xi’an', 'Xian'],
  ['Ürümqi', 'Urumqi'],
  ['Basrah', 'Basra'],
]);

// Accents dropped, apostrophes of transliteration removed.
function plainAscii(text) {
  return text
    .normalize('NFD')
    .replace(/[\u0300-\u036f]/g, '')
    .replace(/[’'ʼ]/g, '')
    .replace(/ı/g, 'i')
    .replace(/ł/g, 'l')
    .replace(/Ł/g, 'L')
    .replace(/ø/g, 'o')
    .replace(/æ/g, 'ae')
    .replace(/ß/g, 'ss');
}

// The game name of a place, or null when it cannot be written in 15 ASCII characters.
function gameName(geoName) {
  const name = plainAscii(englishForms.get(geoName) ?? geoName);
  if (name.length === 0 || name.length > maxNameLength || !/^[\x20-\x7e]+$/.test(name)) return null;
  return name;
}

// What typing the first letters of a name matches: five characters, lower case,
// blank-padded.
function matchKey(name) {
  return name.slice(0, 5).toLowerCase().padEnd(5, ' ');
}

module.exports = { gameName, matchKey, maxNameLength };
