#pragma once

#include <string>

namespace support
{
// An uncompressed 24-bit BMP file of the size, every pixel of one colour, written byte by byte so that a test
// needs no image library to make a real picture.
std::string BmpImage(int width, int height);
// The bytes as an SQLite blob literal: X'...'.
std::string BlobLiteral(const std::string& bytes);
} // namespace support
