/*
 * Writes 8-bit PNG files and reads them back, with zlib doing the compression and the checksums.
 * Both writers build rows led by a filter byte and hand them to writePng, which wraps them in
 * chunks. Reading goes the other way: readPng walks the chunks, inflates the joined image data,
 * undoes the row filters and turns each colour type into 0xRRGGBB. Bad input and failed steps
 * throw an error that starts with the path.
 */
#include "host/common/png_image.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "pc/state.h"

namespace {

const std::array<uint8_t, 8> pngSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// PNG stores numbers with the highest byte first: 258 becomes 0, 0, 1, 2.
void appendBe32(std::vector<uint8_t>& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(value >> shift));
}

// Does not check the range: the caller must know that four bytes are there. The first byte is
// widened before its shift, since a value of 128 or more would not fit a signed int.
uint32_t readBe32(const std::vector<uint8_t>& data, size_t at) {
  return uint32_t(data[at]) << 24 | data[at + 1] << 16 | data[at + 2] << 8 | data[at + 3];
}

// The length counts the body alone, while the checksum covers the type and the body, hence the
// position noted between the two. An empty body is valid and gives a chunk of 12 bytes.
void appendChunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& body) {
  appendBe32(out, uint32_t(body.size()));
  const size_t typeAt = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), body.begin(), body.end());
  appendBe32(out, uint32_t(crc32(0, out.data() + typeAt, uInt(out.size() - typeAt))));
}

// Writes the rows (each already led by its filter byte) as a whole PNG file.
void writePng(const std::string& path, int width, int height, uint8_t colourType,
              const std::vector<uint8_t>& palette, const std::vector<uint8_t>& rows) {
  std::vector<uint8_t> header;
  appendBe32(header, uint32_t(width));
  appendBe32(header, uint32_t(height));
  // Bit depth 8 and the colour type, then the standard compression, the standard filter set and no
  // interlacing. With the two sizes this makes the 13 bytes an IHDR must have.
  header.insert(header.end(), {8, colourType, 0, 0, 0});

  // Goes in as the room available, here zlib's worst case, and comes back as the bytes really
  // used, to which the buffer is then cut.
  uLongf packedSize = compressBound(uLong(rows.size()));
  std::vector<uint8_t> packed(packedSize);
  if (compress2(packed.data(), &packedSize, rows.data(), uLong(rows.size()), Z_BEST_COMPRESSION) !=
      Z_OK)
    throw std::runtime_error(path + ": compression failed");
  packed.resize(packedSize);

  std::vector<uint8_t> file(pngSignature.begin(), pngSignature.end());
  appendChunk(file, "IHDR", header);
  // The palette has to stand before the image data. RGB images pass an empty one and get no such
  // chunk.
  if (!palette.empty()) appendChunk(file, "PLTE", palette);
  appendChunk(file, "IDAT", packed);
  appendChunk(file, "IEND", {});

  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
  // Flushing brings a late write error to light here. A file that could not be opened is caught
  // too, because the stream stays failed.
  if (!out.flush()) throw std::runtime_error(path + ": cannot write");
}

void requireSize(int width, int height, size_t pixels, const std::string& path) {
  // The signs are tested first, as a negative side would turn into a huge size_t. Widening before
  // the product keeps it from overflowing int.
  if (width <= 0 || height <= 0 || pixels != size_t(width) * size_t(height))
    throw std::runtime_error(path + ": image size does not match its pixels");
}

std::vector<uint8_t> inflateAll(const std::vector<uint8_t>& packed, size_t expected,
                                const std::string& path) {
  // The caller knows the exact size from the header, so a single inflate call with Z_FINISH is
  // enough. Data that is too short, too long or broken fails one of the two tests below.
  std::vector<uint8_t> out(expected);
  z_stream stream{};
  if (inflateInit(&stream) != Z_OK) throw std::runtime_error(path + ": zlib failed");
  stream.next_in = const_cast<Bytef*>(packed.data());
  stream.avail_in = uInt(packed.size());
  stream.next_out = out.data();
  stream.avail_out = uInt(out.size());
  const int result = inflate(&stream, Z_FINISH);
  const size_t produced = out.size() - stream.avail_out;
  // Released before the result is judged, so the throw below does not leak zlib's state.
  inflateEnd(&stream);
  if (result != Z_STREAM_END || produced != expected)
    throw std::runtime_error(path + ": damaged image data");
  return out;
}

// Picks the neighbour nearest to left + up - upLeft. For 10, 20 and 12 the estimate is 18, the
// distances are 8, 2 and 6, and up is chosen. Ties go to left, then up; PNG fixes this order, and
// another would decode wrong pixels.
uint8_t paeth(int left, int up, int upLeft) {
  const int estimate = left + up - upLeft;
  const int toLeft = std::abs(estimate - left), toUp = std::abs(estimate - up),
            toUpLeft = std::abs(estimate - upLeft);
  if (toLeft <= toUp && toLeft <= toUpLeft) return uint8_t(left);
  return uint8_t(toUp <= toUpLeft ? up : upLeft);
}

// Undoes the per-row filters; returns the bare rows without their filter bytes.
std::vector<uint8_t> unfilter(const std::vector<uint8_t>& data, int height, size_t rowBytes,
                              int pixelBytes, const std::string& path) {
  std::vector<uint8_t> rows(rowBytes * height);
  // Rows go top down and bytes left to right, because the filters refer to neighbours already
  // decoded. In `data` a row takes rowBytes + 1 bytes, in `rows` only rowBytes.
  for (int y = 0; y < height; ++y) {
    const uint8_t filter = data[y * (rowBytes + 1)];
    const uint8_t* in = &data[y * (rowBytes + 1) + 1];
    uint8_t* row = &rows[y * rowBytes];
    const uint8_t* above = y > 0 ? row - rowBytes : nullptr;
    for (size_t x = 0; x < rowBytes; ++x) {
      // The left neighbour is the same channel of the previous pixel, so it lies pixelBytes back.
      // Neighbours outside the image count as 0.
      const int left = x >= size_t(pixelBytes) ? row[x - pixelBytes] : 0;
      const int up = above ? above[x] : 0;
      const int upLeft = above && x >= size_t(pixelBytes) ? above[x - pixelBytes] : 0;
      switch (filter) {
        case 0:
          row[x] = in[x];
          break;
        case 1:
          // Sums wrap at 256, as the filters require: 200 + 100 gives 44.
          row[x] = uint8_t(in[x] + left);
          break;
        case 2:
          row[x] = uint8_t(in[x] + up);
          break;
        case 3:
          // The sum is taken as int before halving, so 255 and 254 average to 254 without losing
          // the carry.
          row[x] = uint8_t(in[x] + (left + up) / 2);
          break;
        case 4:
          row[x] = uint8_t(in[x] + paeth(left, up, upLeft));
          break;
        default:
          throw std::runtime_error(path + ": unknown row filter");
      }
    }
  }
  return rows;
}

// At 8 bits a channel this is also the number of bytes in a pixel, and readPng uses it as both.
int channelsOf(uint8_t colourType, const std::string& path) {
  switch (colourType) {
    case 0:
      return 1;  // grey
    case 2:
      return 3;  // RGB
    case 3:
      return 1;  // indexed
    case 4:
      return 2;  // grey and alpha
    case 6:
      return 4;  // RGBA
    default:
      throw std::runtime_error(path + ": unknown colour type");
  }
}

}  // namespace

void writeIndexedPng(const std::string& path, int width, int height,
                     const std::vector<uint32_t>& palette, const std::vector<uint8_t>& indices) {
  requireSize(width, height, indices.size(), path);
  if (palette.empty() || palette.size() > 256)
    throw std::runtime_error(path + ": palette must have 1 to 256 colours");
  std::vector<uint8_t> paletteBytes;
  for (const uint32_t colour : palette)
    paletteBytes.insert(paletteBytes.end(),
                        {uint8_t(colour >> 16), uint8_t(colour >> 8), uint8_t(colour)});
  std::vector<uint8_t> rows;
  rows.reserve(indices.size() + height);
  for (int y = 0; y < height; ++y) {
    // Filter 0: the row is stored as it is.
    rows.push_back(0);
    for (int x = 0; x < width; ++x) {
      const uint8_t index = indices[size_t(y) * width + x];
      // Checked here because a viewer would have no colour for such an index; the throw comes
      // before any file is opened.
      if (index >= palette.size()) throw std::runtime_error(path + ": index outside the palette");
      rows.push_back(index);
    }
  }
  writePng(path, width, height, 3, paletteBytes, rows);
}

void writeRgbPng(const std::string& path, const RgbImage& image) {
  requireSize(image.width, image.height, image.pixels.size(), path);
  std::vector<uint8_t> rows;
  // Three bytes a pixel and one filter byte a row.
  rows.reserve(image.pixels.size() * 3 + image.height);
  for (int y = 0; y < image.height; ++y) {
    rows.push_back(0);
    for (int x = 0; x < image.width; ++x) {
      const uint32_t colour = image.pixels[size_t(y) * image.width + x];
      rows.insert(rows.end(), {uint8_t(colour >> 16), uint8_t(colour >> 8), uint8_t(colour)});
    }
  }
  writePng(path, image.width, image.height, 2, {}, rows);
}

RgbImage readPng(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error(path + ": cannot open");
  const std::vector<uint8_t> file{std::istreambuf_iterator<char>(in), {}};
  if (file.size() < 8 || !std::equal(pngSignature.begin(), pngSignature.end(), file.begin()))
    throw std::runtime_error(path + ": not a PNG file");

  RgbImage image;
  uint8_t colourType = 0;
  std::vector<uint32_t> palette;
  std::vector<uint8_t> packed;
  bool ended = false;
  for (size_t at = 8; !ended;) {
    // An empty chunk takes 12 bytes: length, type and checksum, four each. This also guarantees
    // the bytes that the reads below need.
    if (at + 12 > file.size()) throw std::runtime_error(path + ": file is truncated");
    const uint32_t length = readBe32(file, at);
    // Subtracting cannot go below zero after the test above, and unlike an addition it cannot
    // overflow. In a file of 100 bytes, a chunk at 40 may have a body of at most 48.
    if (length > file.size() - at - 12) throw std::runtime_error(path + ": file is truncated");
    const std::string type(file.begin() + at + 4, file.begin() + at + 8);
    const uint8_t* body = &file[at + 8];
    if (type == "IHDR") {
      if (length != 13) throw std::runtime_error(path + ": bad header");
      image.width = int(readBe32(file, at + 8));
      image.height = int(readBe32(file, at + 12));
      colourType = body[9];
      if (body[8] != 8) throw std::runtime_error(path + ": only 8-bit images are read");
      if (body[12] != 0) throw std::runtime_error(path + ": interlaced images are not read");
      // A size too large for int comes out negative on the usual platforms and is refused here.
      // The limit of 16384 a side also bounds the buffers allocated later.
      if (image.width <= 0 || image.height <= 0 || image.width > 1 << 14 || image.height > 1 << 14)
        throw std::runtime_error(path + ": bad image size");
    } else if (type == "PLTE") {
      // Leftover bytes that do not make a whole colour are ignored.
      for (uint32_t i = 0; i + 2 < length; i += 3)
        palette.push_back(uint32_t(body[i]) << 16 | body[i + 1] << 8 | body[i + 2]);
    } else if (type == "IDAT") {
      // The image data may be split at any byte over several chunks. Together they form one zlib
      // stream, so they are joined before inflating.
      packed.insert(packed.end(), body, body + length);
    } else if (type == "IEND") {
      ended = true;
    }
    // Chunks of other types are passed over by the same step.
    at += 12 + length;
  }
  // The header check refuses a width of 0, so 0 here means that no IHDR was met.
  if (image.width == 0) throw std::runtime_error(path + ": no header");

  const int channels = channelsOf(colourType, path);
  const size_t rowBytes = size_t(image.width) * channels;
  // For an RGB image 10 wide and 4 high, 31 * 4 = 124 bytes are inflated, and 120 remain without
  // the filter bytes.
  const std::vector<uint8_t> rows =
      unfilter(inflateAll(packed, (rowBytes + 1) * image.height, path), image.height, rowBytes,
               channels, path);
  image.pixels.resize(size_t(image.width) * image.height);
  for (size_t i = 0; i < image.pixels.size(); ++i) {
    const uint8_t* p = &rows[i * channels];
    switch (colourType) {
      case 0:
      case 4:
        // Copies the grey value into all three channels: 0x80 becomes 0x808080. Alpha is dropped
        // here and for RGBA below.
        image.pixels[i] = p[0] * 0x010101u;
        break;
      case 3:
        if (p[0] >= palette.size()) throw std::runtime_error(path + ": index outside the palette");
        image.pixels[i] = palette[p[0]];
        break;
      default:
        image.pixels[i] = uint32_t(p[0]) << 16 | p[1] << 8 | p[2];
        break;
    }
  }
  return image;
}

RgbImage visiblePageImage() {
  const pc::DisplayState& display = pc::displayState();
  RgbImage image;
  // Without a display mode the image stays 0 by 0, which writeRgbPng refuses, so a caller must
  // check before saving.
  if (!display.mode) return image;
  // Each colour is looked up once rather than for each pixel. With 256 entries, any page byte is a
  // valid index.
  std::array<uint32_t, 256> colours;
  for (int index = 0; index < 256; ++index) colours[index] = pc::displayedColour(index);
  const std::vector<uint8_t>& page = display.pages[display.visiblePage];
  image.width = display.mode->width;
  image.height = display.mode->height;
  image.pixels.resize(page.size());
  for (size_t i = 0; i < page.size(); ++i) image.pixels[i] = colours[page[i]];
  return image;
}
