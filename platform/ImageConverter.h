#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

// Stored pictures to JPEG through ImageMagick. The library is initialised once per process, with resource
// limits set here, and only data that starts like a JPEG, PNG, GIF, BMP or TIFF file reaches its decoder: the
// other coders of the library never see data from the database.
namespace platform
{

enum class ImageFormat
{
    Unknown,
    Jpeg,
    Png,
    Gif,
    Bmp,
    Tiff,
};

// What the decoder may use, whatever the policy of the installed library says.
struct ImageLimits
{
    static constexpr unsigned long long memoryBytes = 256ull << 20;
    static constexpr unsigned long long mapBytes = 512ull << 20;
    static constexpr unsigned long long maxWidth = 10000;
    static constexpr unsigned long long maxHeight = 10000;
};

class ImageError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

struct ImageInfo
{
    ImageFormat format = ImageFormat::Unknown;
    std::size_t width = 0;
    std::size_t height = 0;
};

// The format by the leading bytes; Unknown for anything else.
ImageFormat DetectImageFormat(const unsigned char* bytes, std::size_t length) noexcept;

// Why the bytes would not reach the decoder (not one of the five formats by their leading bytes, or the
// header of the format not whole); null when they would. Makes no object of the library and never throws.
const char* ImageRefusal(const unsigned char* bytes, std::size_t length) noexcept;

// The image decoded in its detected format and encoded as JPEG of the quality (1-100). No resize, crop,
// rotation or colour change. Throws ImageError (unknown format, undecodable data, a limit exceeded).
std::vector<unsigned char> ConvertToJpeg(const unsigned char* bytes, std::size_t length, int quality);

// The format and size of an encoded image, read without decoding its pixels. Throws ImageError.
ImageInfo ReadImageInfo(const unsigned char* bytes, std::size_t length);

// Initialises the library and sets the limits, the first time only; every conversion calls it.
void InitialiseImageLibrary();

// How often the library was initialised in this process: 0 before the first use, then 1.
int ImageLibraryInitialisations() noexcept;

} // namespace platform
