/*
 * Checks that PNG files survive writing and reading, that files shaped unlike the writers' own are
 * read, and that bad input throws std::runtime_error. Round trips go through the writers and back
 * through readPng, while encodeFiltered builds its files byte by byte from the chunk helpers, so
 * the reader is not tested against its own writer alone. The refusal cases are mostly damaged
 * copies of such a file. The last tests need no file: they draw through the PC's screen calls and
 * compare the image made of the visible page.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>

#include "host/common/png_image.h"
#include "pc/draw.h"
#include "pc/host.h"
#include "pc/screen.h"
#include "pc/state.h"
#include "tests/support/fake_host.h"

namespace fs = std::filesystem;

namespace {

class PngTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test's name is part of the path, so tests run at the same time in separate processes do
    // not share a folder that TearDown of one would delete under the other.
    dir = fs::temp_directory_path() /
          ("skarnfeld_png_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
           "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  std::string path(const std::string& name) const { return (dir / name).string(); }
  fs::path dir;
};

void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  // Binary mode matters: in text mode Windows would turn each byte 10, which the PNG signature
  // itself contains, into two bytes. An empty vector still leaves an empty file, which one refusal
  // case needs.
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// PNG stores its numbers with the highest byte first, so 13 becomes 0, 0, 0, 13.
void appendBe32(std::vector<uint8_t>& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(value >> shift));
}

void appendChunk(std::vector<uint8_t>& out, const std::string& type,
                 const std::vector<uint8_t>& body) {
  appendBe32(out, uint32_t(body.size()));
  // The checksum covers type and body together but not the length, while the length counts the
  // body alone. For IEND the length is 0 and the checksum runs over the four letters.
  std::vector<uint8_t> typed(type.begin(), type.end());
  typed.insert(typed.end(), body.begin(), body.end());
  out.insert(out.end(), typed.begin(), typed.end());
  appendBe32(out, uint32_t(crc32(0, typed.data(), uInt(typed.size()))));
}

// Takes left, up and upper left and returns the one nearest to a + b - c, with ties going to a,
// then b. For 10, 20 and 15 the estimate is 15, so c is returned.
uint8_t paeth(int a, int b, int c) {
  const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  return uint8_t(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}

// Encodes raw rows the way other PNG writers do: row y with filter y % 5, the
// compressed data split over two IDAT chunks, an ancillary chunk in between.
std::vector<uint8_t> encodeFiltered(int width, int height, uint8_t colourType, int channels,
                                    const std::vector<uint8_t>& raw) {
  const size_t rowBytes = size_t(width) * channels;
  std::vector<uint8_t> filtered;
  for (int y = 0; y < height; ++y) {
    const uint8_t filter = uint8_t(y % 5);
    filtered.push_back(filter);
    for (size_t x = 0; x < rowBytes; ++x) {
      // Predictions use the raw neighbours, not the filtered ones, because a reader has already
      // restored those bytes when it gets here. The left neighbour is the same channel one pixel
      // back, and neighbours outside the image count as 0.
      const int value = raw[y * rowBytes + x];
      const int left = x >= size_t(channels) ? raw[y * rowBytes + x - channels] : 0;
      const int up = y > 0 ? raw[(y - 1) * rowBytes + x] : 0;
      const int upLeft =
          y > 0 && x >= size_t(channels) ? raw[(y - 1) * rowBytes + x - channels] : 0;
      // The average is taken in int, so 200 and 100 give 150 instead of wrapping at 256 first.
      const int predicted = filter == 0   ? 0
                            : filter == 1 ? left
                            : filter == 2 ? up
                            : filter == 3 ? (left + up) / 2
                                          : paeth(left, up, upLeft);
      // The difference wraps modulo 256: 3 predicted as 5 is stored as 254, and the reader's 254 +
      // 5 = 259 wraps back to 3.
      filtered.push_back(uint8_t(value - predicted));
    }
  }
  // compressBound gives the largest size possible; compress then overwrites packedSize with the
  // size used, and the buffer is cut to it.
  uLongf packedSize = compressBound(uLong(filtered.size()));
  std::vector<uint8_t> packed(packedSize);
  compress(packed.data(), &packedSize, filtered.data(), uLong(filtered.size()));
  packed.resize(packedSize);

  std::vector<uint8_t> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> header;
  appendBe32(header, uint32_t(width));
  appendBe32(header, uint32_t(height));
  // Bit depth, colour type, compression, filter method and interlacing. With width and height
  // before them they sit at offsets 8 to 12 of the header, which RefusesWhatItCannotRead relies
  // on.
  header.insert(header.end(), {8, colourType, 0, 0, 0});
  appendChunk(file, "IHDR", header);
  // Neither half is a zlib stream by itself, so a reader has to join the IDAT bodies before it
  // unpacks them.
  const size_t half = packed.size() / 2;
  appendChunk(file, "IDAT", {packed.begin(), packed.begin() + half});
  appendChunk(file, "tEXt", {'C', 'o', 'm', 'm', 'e', 'n', 't', 0, 'x'});
  appendChunk(file, "IDAT", {packed.begin() + half, packed.end()});
  appendChunk(file, "IEND", {});
  return file;
}

TEST_F(PngTest, IndexedImageReadsBackInItsPaletteColours) {
  const std::vector<uint32_t> palette = {0x000000, 0x0000AA, 0xFFFF55, 0x123456};
  // The width is odd, so indices packed several to a byte would leave each row ending in a
  // part-filled byte.
  const int width = 7, height = 5;
  std::vector<uint8_t> indices(width * height);
  for (size_t i = 0; i < indices.size(); ++i) indices[i] = uint8_t((i * 7 + i / 3) % 4);
  writeIndexedPng(path("indexed.png"), width, height, palette, indices);
  const RgbImage image = readPng(path("indexed.png"));
  ASSERT_EQ(image.width, width);
  ASSERT_EQ(image.height, height);
  for (size_t i = 0; i < indices.size(); ++i) EXPECT_EQ(image.pixels[i], palette[indices[i]]) << i;
}

TEST_F(PngTest, RgbImageReadsBackUnchanged) {
  RgbImage image;
  image.width = 13;
  image.height = 9;
  // The fixed seed makes a failure repeat with the same pixels. The mask keeps the top byte 0, as
  // a pixel is 0xRRGGBB.
  std::mt19937 random(7);
  for (int i = 0; i < image.width * image.height; ++i) image.pixels.push_back(random() & 0xFFFFFF);
  writeRgbPng(path("rgb.png"), image);
  const RgbImage back = readPng(path("rgb.png"));
  EXPECT_EQ(back.width, image.width);
  EXPECT_EQ(back.height, image.height);
  EXPECT_EQ(back.pixels, image.pixels);
}

TEST_F(PngTest, ReadsEveryRowFilterInEveryColourType) {
  struct Case {
    uint8_t colourType;
    int channels;
  };
  for (const Case c : {Case{0, 1}, Case{2, 3}, Case{4, 2}, Case{6, 4}}) {
    SCOPED_TRACE("colour type " + std::to_string(c.colourType));
    // Ten rows use each of the five filters twice, the first time for None on the top row, where
    // nothing lies above.
    const int width = 11, height = 10;
    std::mt19937 random(c.colourType);
    std::vector<uint8_t> raw(size_t(width) * height * c.channels);
    for (uint8_t& byte : raw) byte = uint8_t(random());
    writeBytes(path("filtered.png"), encodeFiltered(width, height, c.colourType, c.channels, raw));
    const RgbImage image = readPng(path("filtered.png"));
    ASSERT_EQ(image.pixels.size(), size_t(width) * height);
    for (size_t i = 0; i < image.pixels.size(); ++i) {
      const uint8_t* p = &raw[i * c.channels];
      // Three or more channels pack as 0x12, 0x34, 0x56 to 0x123456; a single grey 0x12 is
      // repeated to 0x121212.
      const uint32_t expected = c.channels >= 3 ? uint32_t(p[0]) << 16 | p[1] << 8 | p[2]
                                                : p[0] * 0x010101u;  // alpha is dropped
      ASSERT_EQ(image.pixels[i], expected) << "pixel " << i;
    }
  }
}

TEST_F(PngTest, RefusesWhatItCannotRead) {
  const std::vector<uint8_t> good = encodeFiltered(2, 2, 2, 3, std::vector<uint8_t>(12, 9));
  auto withHeaderByte = [&](size_t offset, uint8_t value) {
    std::vector<uint8_t> bytes = good;
    bytes[16 + offset] = value;  // IHDR data starts after signature, length and type
    return bytes;
  };
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  const Case cases[] = {
      {"not a PNG", {'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0}},
      {"truncated", {good.begin(), good.begin() + long(good.size() / 2)}},
      {"16-bit", withHeaderByte(8, 16)},
      {"unknown colour type", withHeaderByte(9, 5)},
      {"interlaced", withHeaderByte(12, 1)},
      {"empty", {}},
  };
  for (const Case& c : cases) {
    writeBytes(path("bad.png"), c.bytes);
    EXPECT_THROW(readPng(path("bad.png")), std::runtime_error) << c.what;
  }
  EXPECT_THROW(readPng(path("missing.png")), std::runtime_error);
}

TEST_F(PngTest, RefusesToWriteWhatIsInconsistent) {
  // The palette has two colours, so index 2 is the first one outside it. The next call gives four
  // indices for 3 x 2 = 6 pixels.
  EXPECT_THROW(writeIndexedPng(path("a.png"), 2, 2, {0, 0xFFFFFF}, {0, 1, 2, 0}),
               std::runtime_error);  // index outside the palette
  EXPECT_THROW(writeIndexedPng(path("b.png"), 3, 2, {0}, {0, 0, 0, 0}), std::runtime_error);
  EXPECT_THROW(writeRgbPng((dir / "no" / "such" / "dir.png").string(), RgbImage{1, 1, {0}}),
               std::runtime_error);
}

class VisiblePageTest : public ::testing::Test {
 protected:
  FakeHost host;
};

TEST_F(VisiblePageTest, EmptyBeforeAnyMode) {
  EXPECT_TRUE(visiblePageImage().pixels.empty());
}

TEST_F(VisiblePageTest, ShowsTheVisiblePageInItsDisplayedColours) {
  pc::setScreenMode(9);
  pc::plot(3, 2, 14);
  // The colour is changed after the plot, so the image must take its colours as displayed now, not
  // as they were when drawn. Pixel 0 was never drawn and shows index 0, hence blue.
  pc::setColor(15, 1);  // index 0 shows blue at once
  RgbImage image = visiblePageImage();
  ASSERT_EQ(image.width, 640);
  ASSERT_EQ(image.height, 350);
  EXPECT_EQ(image.pixels[2 * 640 + 3], pc::standardColour(14));
  EXPECT_EQ(image.pixels[0], 0x0000AAu);

  pc::setScreenMode(7);
  pc::setPages(1, 0);  // draw on page 1 while page 0 is shown
  pc::fillBox(0, 0, 319, 199, 4);
  // Page 0 is untouched by the fill and black, so the blue background of mode 9 is gone after the
  // mode change too.
  EXPECT_EQ(visiblePageImage().pixels[100], 0x000000u);
  pc::setPages(1, 1);
  image = visiblePageImage();
  EXPECT_EQ(image.width, 320);
  EXPECT_EQ(image.pixels[100], pc::standardColour(4));
}

}  // namespace
