/*
 * Tests the image converter, which admits only JPEG, PNG, GIF, BMP and TIFF data, judged by
 * leading bytes and a check of each format's header, and has the image library re-encode it as
 * JPEG. Encode makes real images of each format with the library. Detect, ImageRefusal and
 * ConversionFailure expose the three answers: the format guess, the refusal reason without an
 * exception, and the ImageError text that ConvertToJpeg throws. The last test checks that the
 * library is initialised once, with the limits from ImageLimits.
 */
#include "platform/ImageConverter.h"
#include "support/TestImages.h"

#include <Magick++.h>

#include <gtest/gtest.h>

#include <string>

using platform::ImageFormat;

namespace
{
std::string Encode(const char* format, std::size_t width, std::size_t height)
{
    // Called first because Magick objects are built here before any converter call; the
    // converter's own count of initialisations is checked in the last test.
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

// Why the bytes could not be converted; "converted" when they could.
std::string ConversionFailure(const std::string& bytes)
{
    try
    {
        platform::ConvertToJpeg(Bytes(bytes), bytes.size(), 80);
    }
    catch (const platform::ImageError& error)
    {
        return error.what();
    }
    return "converted";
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
    // "BM1234" is too short to count as BMP, and four bytes of the PNG signature are not enough.
    // Formats the library could draw from text, such as SVG, PostScript, PDF and MVG, all give
    // Unknown.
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
    // A null pointer gives Unknown even when the length is not zero.
    EXPECT_EQ(platform::DetectImageFormat(nullptr, 4), ImageFormat::Unknown);
}

TEST(ImageConverter, eachAllowedFormat_becomesAJpegOfTheSameSize)
{
    const std::string handMade = support::BmpImage(7, 5);
    // A BMP built by hand, not by the library's encoder, also converts and keeps its width of 7.
    const std::vector<unsigned char> fromBmp = platform::ConvertToJpeg(Bytes(handMade), handMade.size(), 80);
    EXPECT_EQ(platform::ReadImageInfo(fromBmp.data(), fromBmp.size()).width, 7u);
    for (const char* format : {"PNG", "BMP", "GIF", "TIFF", "JPEG"})
    {
        SCOPED_TRACE(format);
        const std::string stored = Encode(format, 7, 5);
        // ASSERT stops this format's case before converting if the detector misses it.
        ASSERT_NE(Detect(stored), ImageFormat::Unknown);
        const std::vector<unsigned char> jpeg = platform::ConvertToJpeg(Bytes(stored), stored.size(), 80);
        const platform::ImageInfo info = platform::ReadImageInfo(jpeg.data(), jpeg.size());
        EXPECT_EQ(info.format, ImageFormat::Jpeg);
        EXPECT_EQ(info.width, 7u);
        EXPECT_EQ(info.height, 5u);
    }
}

TEST(ImageConverter, dataThatIsNoAllowedImageOrCannotBeDecoded_throwsWithItsReason)
{
    const std::string png = Encode("PNG", 4, 4);
    const std::string refused = "not a JPEG, PNG, GIF, BMP or TIFF image";
    struct Case
    {
        const char* name;
        std::string bytes;
        // Empty: any reason of the decoder.
        std::string reason;
    };
    const Case cases[] = {
        {"text", "not an image at all", refused},
        // The library could draw these; they never reach it.
        {"SVG", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4\" height=\"4\"/>", refused},
        {"MVG", "viewbox 0 0 4 4 image over 0,0 0,0 '/etc/passwd'", refused},
        {"a PNG signature over junk", std::string("\x89PNG\r\n\x1A\n", 8) + std::string(64, '\x5A'), ""},
        {"a cut PNG", png.substr(0, png.size() / 2), ""},
        {"a BMP header without its pixels", support::BmpImage(40, 40).substr(0, 60), ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        try
        {
            platform::ConvertToJpeg(Bytes(c.bytes), c.bytes.size(), 80);
            ADD_FAILURE() << "converted";
        }
        catch (const platform::ImageError& error)
        {
            // A set reason must match exactly. An empty reason accepts any text except the format
            // refusal, so a header refusal or a decoder error both pass.
            if (!c.reason.empty())
                EXPECT_EQ(std::string(error.what()), c.reason);
            else
                EXPECT_NE(std::string(error.what()), refused);
        }
    }
}

TEST(ImageConverter, aSignatureWithoutTheHeaderOfItsFormat_isRefusedBeforeTheDecoder)
{
    struct Case
    {
        const char* name;
        std::string bytes;
        const char* reason;
    };
    const std::string bmp = support::BmpImage(3, 2);
    // Each case has a valid signature, but the header behind it is too short, has an unknown BMP
    // information-header size, or points its first TIFF directory outside the data or into the
    // header.
    const Case cases[] = {
        {"PNG signature over random bytes", std::string("\x89PNG\r\n\x1A\n", 8) + std::string(600, '\x5A'),
         "not a whole PNG header"},
        {"PNG cut inside its header", Encode("PNG", 4, 4).substr(0, 20), "not a whole PNG header"},
        {"JPEG start of image without a marker", std::string("\xFF\xD8\xFF\x00\x10", 5) + std::string(60, '\0'),
         "not a whole JPEG header"},
        {"GIF without its screen descriptor", "GIF89a\x04", "not a whole GIF header"},
        {"BMP with an unknown information header", "BM" + std::string(30, '\0'), "not a whole BMP header"},
        {"BMP whose header size was overwritten", bmp.substr(0, 14) + "\x07" + bmp.substr(15),
         "not a whole BMP header"},
        {"TIFF whose first directory lies outside the data", std::string("II*\0\xFF\0\0\0", 8) + "xx",
         "not a whole TIFF header"},
        {"TIFF directory inside the header", std::string("MM\0*\0\0\0\x04", 8) + "xxxx", "not a whole TIFF header"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ConversionFailure(c.bytes), c.reason);
        // The same answer without an exception, for callers that turn such bytes away by the thousand.
        const char* refusal = platform::ImageRefusal(Bytes(c.bytes), c.bytes.size());
        // ImageRefusal returns null for bytes it accepts; that is mapped to "none" so the
        // comparison never builds a string from a null pointer.
        EXPECT_EQ(std::string(refusal ? refusal : "none"), c.reason);
    }
    EXPECT_EQ(std::string(platform::ImageRefusal(Bytes("plain text"), 10)), "not a JPEG, PNG, GIF, BMP or TIFF image");
    // Whole headers of every kind the library writes still reach the decoder.
    for (const char* format : {"PNG", "BMP", "GIF", "TIFF", "JPEG"})
    {
        SCOPED_TRACE(format);
        const std::string stored = Encode(format, 3, 2);
        // Headers written by the library pass this check, and ReadImageInfo then reads their 3 by
        // 2 size.
        EXPECT_EQ(platform::ImageRefusal(Bytes(stored), stored.size()), nullptr);
        EXPECT_EQ(platform::ReadImageInfo(Bytes(stored), stored.size()).width, 3u);
    }
    EXPECT_EQ(platform::ReadImageInfo(Bytes(bmp), bmp.size()).height, 2u);
}

TEST(ImageConverter, theLibrary_isInitialisedOnceWithTheLimitsSetInCode)
{
    const std::string png = Encode("PNG", 2, 2);
    // Three conversions plus one explicit call must still count as a single initialisation.
    for (int i = 0; i < 3; ++i)
        platform::ConvertToJpeg(Bytes(png), png.size(), 80);
    platform::InitialiseImageLibrary();
    EXPECT_EQ(platform::ImageLibraryInitialisations(), 1);
    EXPECT_EQ(Magick::ResourceLimits::memory(), platform::ImageLimits::memoryBytes);
    EXPECT_EQ(Magick::ResourceLimits::map(), platform::ImageLimits::mapBytes);
    EXPECT_EQ(Magick::ResourceLimits::width(), platform::ImageLimits::maxWidth);
    EXPECT_EQ(Magick::ResourceLimits::height(), platform::ImageLimits::maxHeight);
    // The disk and thread limits are fixed at zero and one, not taken from ImageLimits.
    EXPECT_EQ(Magick::ResourceLimits::disk(), 0u);
    EXPECT_EQ(Magick::ResourceLimits::thread(), 1u);

    // A well-formed picture past the width limit is refused by the decoder.
    const std::string wide = support::BmpImage(static_cast<int>(platform::ImageLimits::maxWidth) + 1, 1);
    try
    {
        platform::ConvertToJpeg(Bytes(wide), wide.size(), 80);
        ADD_FAILURE() << "a picture wider than the limit was converted";
    }
    catch (const platform::ImageError& error)
    {
        EXPECT_NE(std::string(error.what()).find("limit"), std::string::npos) << error.what();
    }
}
