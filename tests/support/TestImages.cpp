/*
 * Builds test data byte by byte: a small BMP picture, and the hex blob literal that SQLite accepts
 * in SQL text.
 */
#include "support/TestImages.h"

#include <cstdint>

namespace support
{
std::string BmpImage(int width, int height)
{
    // BMP rows are padded to a multiple of 4 bytes: width 5 gives 15 pixel bytes, rounded up to
    // 16.
    const int rowSize = (width * 3 + 3) / 4 * 4;
    const auto pixelBytes = static_cast<std::uint32_t>(rowSize * height);
    std::string bytes;
    const auto put = [&bytes](std::uint32_t value, int count) {
        for (int i = 0; i < count; ++i)
            bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
    };
    bytes += "BM";
    put(54 + pixelBytes, 4);
    put(0, 4);
    // Pixels start after the 14-byte file header and the 40-byte info header.
    put(54, 4);
    // BITMAPINFOHEADER: size, width, height, planes, bits, no compression, image size, 72 dpi, no palette.
    put(40, 4);
    put(static_cast<std::uint32_t>(width), 4);
    put(static_cast<std::uint32_t>(height), 4);
    put(1, 2);
    put(24, 2);
    put(0, 4);
    put(pixelBytes, 4);
    put(2835, 4);
    put(2835, 4);
    put(0, 4);
    put(0, 4);
    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
            put(0x2080C0, 3);
        put(0, rowSize - width * 3);
    }
    return bytes;
}

std::string BlobLiteral(const std::string& bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string literal = "X'";
    for (const char c : bytes)
    {
        // Unsigned, so bytes of 0x80 and above index the table correctly; for example "BM" becomes
        // X'424D'.
        const auto byte = static_cast<unsigned char>(c);
        literal += digits[byte >> 4];
        literal += digits[byte & 0xF];
    }
    return literal + "'";
}
} // namespace support
