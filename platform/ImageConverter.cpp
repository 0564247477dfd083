#include "platform/ImageConverter.h"

#include <Magick++.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <mutex>

namespace platform
{
namespace
{
std::atomic<int> g_initialisations{0};

} // namespace

void InitialiseImageLibrary()
{
    static std::once_flag once;
    std::call_once(once, [] {
        Magick::InitializeMagick(nullptr);
        Magick::ResourceLimits::memory(ImageLimits::memoryBytes);
        Magick::ResourceLimits::map(ImageLimits::mapBytes);
        Magick::ResourceLimits::width(ImageLimits::maxWidth);
        Magick::ResourceLimits::height(ImageLimits::maxHeight);
        Magick::ResourceLimits::area(ImageLimits::maxWidth * ImageLimits::maxHeight / 4);
        // A picture that does not fit in memory fails rather than spilling to disk.
        Magick::ResourceLimits::disk(0);
        Magick::ResourceLimits::listLength(64);
        // One photo at a time on one thread: the machine is shared with the database.
        Magick::ResourceLimits::thread(1);
        ++g_initialisations;
    });
}

namespace
{
bool StartsWith(const unsigned char* bytes, std::size_t length, const char* magic, std::size_t count)
{
    return length >= count && std::memcmp(bytes, magic, count) == 0;
}

// The library's coder of each format, and why bytes of that signature are turned away before it.
struct FormatNames
{
    ImageFormat format;
    const char* coder;
    const char* brokenHeader;
};

constexpr FormatNames kFormatNames[] = {
    {ImageFormat::Jpeg, "JPEG", "not a whole JPEG header"}, {ImageFormat::Png, "PNG", "not a whole PNG header"},
    {ImageFormat::Gif, "GIF", "not a whole GIF header"},    {ImageFormat::Bmp, "BMP", "not a whole BMP header"},
    {ImageFormat::Tiff, "TIFF", "not a whole TIFF header"},
};

const FormatNames* NamesOf(ImageFormat format)
{
    for (const FormatNames& names : kFormatNames)
        if (names.format == format)
            return &names;
    return nullptr;
}

const char* CoderName(ImageFormat format)
{
    const FormatNames* names = NamesOf(format);
    return names ? names->coder : nullptr;
}

std::uint32_t LittleEndian32(const unsigned char* at)
{
    return at[0] | (at[1] << 8) | (at[2] << 16) | (static_cast<std::uint32_t>(at[3]) << 24);
}

std::uint32_t BigEndian32(const unsigned char* at)
{
    return (static_cast<std::uint32_t>(at[0]) << 24) | (at[1] << 16) | (at[2] << 8) | at[3];
}

// Whether the header after the signature has the form every file of the format starts with; a signature over
// junk would fail in the decoder anyway.
bool HeaderIsWhole(ImageFormat format, const unsigned char* bytes, std::size_t length)
{
    switch (format)
    {
    case ImageFormat::Jpeg:
        // A marker follows the start of image (fill bytes 0xFF allowed).
        return length >= 4 && bytes[3] >= 0xC0;
    case ImageFormat::Png:
        // The first chunk is IHDR, 13 bytes long.
        return length >= 33 && BigEndian32(bytes + 8) == 13 && std::memcmp(bytes + 12, "IHDR", 4) == 0;
    case ImageFormat::Gif:
        // The logical screen descriptor.
        return length >= 13;
    case ImageFormat::Bmp:
    {
        // The sizes of the Windows and OS/2 information headers.
        const std::uint32_t header = LittleEndian32(bytes + 14);
        for (const std::uint32_t known : {12u, 16u, 40u, 52u, 56u, 64u, 108u, 124u})
            if (header == known)
                return true;
        return false;
    }
    case ImageFormat::Tiff:
    {
        // The first directory lies past the header and inside the data.
        if (length < 8)
            return false;
        const std::uint32_t directory = bytes[0] == 'I' ? LittleEndian32(bytes + 4) : BigEndian32(bytes + 4);
        return directory >= 8 && directory < length;
    }
    case ImageFormat::Unknown:
        break;
    }
    return false;
}

// The coder of the leading bytes, checked before any object of the library is made: making one costs far more
// than this look.
const char* CheckedCoder(const unsigned char* bytes, std::size_t length)
{
    if (const char* refusal = ImageRefusal(bytes, length))
        throw ImageError(refusal);
    InitialiseImageLibrary();
    return CoderName(DetectImageFormat(bytes, length));
}

// The coder the image is read or written with, set as Image::magick sets it (format, no file name, format
// affirmed) but without the library's search for a file named after the format, which costs a dozen stat calls
// a photo.
void SetCoder(Magick::Image& image, const char* coder)
{
    image.modifyImage();
    MagickCore::ImageInfo* info = image.imageInfo();
    MagickCore::CopyMagickString(info->magick, coder, MaxTextExtent);
    info->filename[0] = '\0';
    info->affirm = MagickCore::MagickTrue;
    MagickCore::CopyMagickString(image.image()->magick, coder, MaxTextExtent);
}

// Reads the image with the coder of its leading bytes only; warnings of the decoder do not fail it.
void ReadImage(Magick::Image& image, const char* coder, const unsigned char* bytes, std::size_t length, bool pixels)
{
    try
    {
        image.quiet(true);
        const Magick::Blob blob(bytes, length);
        // The coder named, so that the library's own detection never picks another one.
        SetCoder(image, coder);
        if (pixels)
            image.read(blob);
        else
            image.ping(blob);
    }
    catch (const std::exception& error)
    {
        throw ImageError(error.what());
    }
    if (image.columns() == 0 || image.rows() == 0)
        throw ImageError("the image has no pixels");
}
} // namespace

ImageFormat DetectImageFormat(const unsigned char* bytes, std::size_t length) noexcept
{
    if (!bytes)
        return ImageFormat::Unknown;
    if (StartsWith(bytes, length, "\xFF\xD8\xFF", 3))
        return ImageFormat::Jpeg;
    if (StartsWith(bytes, length, "\x89PNG\r\n\x1A\n", 8))
        return ImageFormat::Png;
    if (StartsWith(bytes, length, "GIF87a", 6) || StartsWith(bytes, length, "GIF89a", 6))
        return ImageFormat::Gif;
    if (StartsWith(bytes, length, "BM", 2) && length >= 26)
        return ImageFormat::Bmp;
    if (StartsWith(bytes, length, "II*\0", 4) || StartsWith(bytes, length, "MM\0*", 4))
        return ImageFormat::Tiff;
    return ImageFormat::Unknown;
}

const char* ImageRefusal(const unsigned char* bytes, std::size_t length) noexcept
{
    const ImageFormat format = DetectImageFormat(bytes, length);
    if (format == ImageFormat::Unknown)
        return "not a JPEG, PNG, GIF, BMP or TIFF image";
    return HeaderIsWhole(format, bytes, length) ? nullptr : NamesOf(format)->brokenHeader;
}

std::vector<unsigned char> ConvertToJpeg(const unsigned char* bytes, std::size_t length, int quality)
{
    const char* coder = CheckedCoder(bytes, length);
    Magick::Image image;
    ReadImage(image, coder, bytes, length, true);
    Magick::Blob jpeg;
    try
    {
        SetCoder(image, "JPEG");
        image.quality(static_cast<std::size_t>(quality));
        image.write(&jpeg);
    }
    catch (const std::exception& error)
    {
        throw ImageError(error.what());
    }
    const auto* data = static_cast<const unsigned char*>(jpeg.data());
    if (!data || jpeg.length() == 0)
        throw ImageError("the JPEG encoder produced nothing");
    return std::vector<unsigned char>(data, data + jpeg.length());
}

ImageInfo ReadImageInfo(const unsigned char* bytes, std::size_t length)
{
    const char* coder = CheckedCoder(bytes, length);
    Magick::Image image;
    ReadImage(image, coder, bytes, length, false);
    return {DetectImageFormat(bytes, length), image.columns(), image.rows()};
}

int ImageLibraryInitialisations() noexcept
{
    return g_initialisations.load();
}

} // namespace platform
