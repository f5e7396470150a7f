// SGF run-length pictures: a mode byte, every row as runs of (colour, length + 1),
// and a flag byte. A run's last pixel is the next run's first, so a row's last run
// can never be a single pixel: the two rightmost pixels of a row always share a colour.
'use strict';

const maxRun = 254;

// pixels: Uint8Array of width x height colours; every row must end in two equal pixels.
function encodeSgf(mode, width, height, pixels, flags) {
  const bytes = [mode];
  for (let y = 0; y < height; y++) {
    const row = pixels.subarray(y * width, (y + 1) * width);
    if (row[width - 1] !== row[width - 2]) throw new Error(`row ${y} ends in a single pixel`);
    let x = 0;
    while (x < width) {
      let length = 1;
      while (x + length < width && row[x + length] === row[x] && length < maxRun) length++;
      bytes.push(row[x], length + 1);
      x += length;
    }
  }
  bytes.push(flags);
  return Buffer.from(bytes);
}

// The picture a file shows, decoded the way the game reads it.
function decodeSgf(bytes, width, height) {
  const pixels = new Uint8Array(width * height);
  let at = 1;
  const next = () => (at < bytes.length ? bytes[at++] : 0);
  for (let y = 0; y < height; y++) {
    let x = 0;
    while (x < width - 1) {
      if (at >= bytes.length) throw new Error(`row ${y} is not complete`);
      const colour = next();
      const count = next();
      const last = count > 1 ? x + count - 1 : x;
      for (let p = x; p <= last && p < width; p++) pixels[y * width + p] = colour;
      x += count - 1;
    }
  }
  return { mode: bytes[0], pixels, flags: next() };
}

module.exports = { encodeSgf, decodeSgf };
