#include "platform/ImageConverter.h"

#include <Magick++.h>

#include <gtest/gtest.h>

#include <string>

using platform::ImageFormat;

namespace
{
std::string Encode(const char* format, std::size_t width, std::size_t height)
{
    platform::InitialiseImageLibrary();
    Magick::Image image(Magick::Geometry(width, height), Magick::Color("orange"));
    image.magick(format);
    Magick::Blob blob;
    image.write(&blob);
    return std::string(static_cast<const char*>(blob.data()), blob.length());
}

const unsigned char* Bytes(const std::string& text)
{
    return reinterpret_cast<const unsigned char*>(text.data());
}

ImageFormat Detect(const std::string& bytes)
{
    return platform::DetectImageFormat(Bytes(bytes), bytes.size());
}
} // namespace

TEST(ImageConverter, leadingBytes_letOnlyTheFiveFormatsThrough)
{
    struct Case
    {
        const char* name;
        std::string bytes;
        ImageFormat format;
    };
    const Case cases[] = {
        {"JPEG", std::string("\xFF\xD8\xFF\xE0", 4), ImageFormat::Jpeg},
        {"PNG", std::string("\x89PNG\r\n\x1A\n\0\0", 10), ImageFormat::Png},
        {"GIF87a", "GIF87a....", ImageFormat::Gif},
        {"GIF89a", "GIF89a....", ImageFormat::Gif},
        {"BMP", "BM" + std::string(30, '\0'), ImageFormat::Bmp},
        {"a short BMP header", "BM1234", ImageFormat::Unknown},
        {"TIFF little-endian", std::string("II*\0", 4), ImageFormat::Tiff},
        {"TIFF big-endian", std::string("MM\0*", 4), ImageFormat::Tiff},
        {"SVG", "<svg xmlns=\"http://www.w3.org/2000/svg\"/>", ImageFormat::Unknown},
        {"PostScript", "%!PS-Adobe-3.0", ImageFormat::Unknown},
        {"PDF", "%PDF-1.4", ImageFormat::Unknown},
        {"MVG", "push graphic-context", ImageFormat::Unknown},
        {"a truncated PNG signature", "\x89PNG", ImageFormat::Unknown},
        {"nothing", "", ImageFormat::Unknown},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Detect(c.bytes), c.format);
    }
    EXPECT_EQ(platform::DetectImageFormat(nullptr, 4), ImageFormat::Unknown);
}

TEST(ImageConverter, eachAllowedFormat_becomesAJpegOfTheSameSize)
{
    for (const char* format : {"PNG", "BMP", "GIF", "TIFF", "JPEG"})
    {
        SCOPED_TRACE(format);
        const std::string stored = Encode(format, 7, 5);
        ASSERT_NE(Detect(stored), ImageFormat::Unknown);
        const std::vector<unsigned char> jpeg = platform::ConvertToJpeg(Bytes(stored), stored.size(), 80);
        const platform::ImageInfo info = platform::ReadImageInfo(jpeg.data(), jpeg.size());
        EXPECT_EQ(info.format, ImageFormat::Jpeg);
        EXPECT_EQ(info.width, 7u);
        EXPECT_EQ(info.height, 5u);
    }
}

TEST(ImageConverter, dataThatIsNoAllowedImage_throwsWithoutReachingTheDecoder)
{
    const std::string png = Encode("PNG", 4, 4);
    struct Case
    {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"text", "not an image at all"},
        {"SVG", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4\" height=\"4\"/>"},
        {"a PNG signature over junk", std::string("\x89PNG\r\n\x1A\n", 8) + std::string(64, '\x5A')},
        {"a cut PNG", png.substr(0, png.size() / 2)},
        // A BMP header that claims 20000 x 1 pixels: past the width limit.
        {"a BMP too wide", std::string("BM\x3E\0\0\0\0\0\0\0\x36\0\0\0\x28\0\0\0\x20\x4E\0\0\x01\0\0\0\x01\0\x18\0", 30) +
                               std::string(32, '\0')},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_THROW(platform::ConvertToJpeg(Bytes(c.bytes), c.bytes.size(), 80), platform::ImageError);
    }
}

TEST(ImageConverter, theLibrary_isInitialisedOnceWithTheLimitsSetInCode)
{
    const std::string png = Encode("PNG", 2, 2);
    for (int i = 0; i < 3; ++i)
        platform::ConvertToJpeg(Bytes(png), png.size(), 80);
    platform::InitialiseImageLibrary();
    EXPECT_EQ(platform::ImageLibraryInitialisations(), 1);
    EXPECT_EQ(Magick::ResourceLimits::memory(), platform::ImageLimits::memoryBytes);
    EXPECT_EQ(Magick::ResourceLimits::map(), platform::ImageLimits::mapBytes);
    EXPECT_EQ(Magick::ResourceLimits::width(), platform::ImageLimits::maxWidth);
    EXPECT_EQ(Magick::ResourceLimits::height(), platform::ImageLimits::maxHeight);
}
