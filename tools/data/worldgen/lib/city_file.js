// City files: bare sequences of 28-byte records, little-endian, names blank-padded:
// name (15), x (16-bit), y (16-bit), population (32-bit), survivors (32-bit), status.
'use strict';

const recordBytes = 28;

function encodeCityFile(cities) {
  const file = Buffer.alloc(recordBytes * cities.length);
  cities.forEach((city, i) => {
    const at = i * recordBytes;
    file.write(city.name.padEnd(15, ' '), at, 15, 'ascii');
    file.writeInt16LE(city.x, at + 15);
    file.writeInt16LE(city.y, at + 17);
    file.writeInt32LE(city.population, at + 19);
    file.writeInt32LE(city.population, at + 23);  // survivors: the untouched city
    file.writeUInt8(0, at + 27);                   // status: not hit
  });
  return file;
}

module.exports = { encodeCityFile, recordBytes };
