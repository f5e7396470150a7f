// The fixed submarine positions of the game (map coordinates), which the map must
// leave at open sea.
'use strict';

const submarines = [
  { name: 'SSBN Ohio', x: 200, y: 130, side: 1 },
  { name: 'SSBN Michigan', x: 190, y: 140, side: 1 },
  { name: 'SSBN Florida', x: 180, y: 150, side: 1 },
  { name: 'SSBN Lafayette', x: 300, y: 70, side: 1 },
  { name: 'SSBN Alabama', x: 290, y: 100, side: 1 },
  { name: 'PLARB Omsk', x: 210, y: 135, side: 2 },
  { name: 'PLARB Ufa', x: 75, y: 110, side: 2 },
  { name: 'PLARB Gorki', x: 330, y: 30, side: 2 },
  { name: 'PLARB Minsk', x: 350, y: 35, side: 2 },
  { name: 'PLARB Krakow', x: 590, y: 80, side: 2 },
];

module.exports = { submarines };
