/*
 * Converts between Windows-1252 bytes and UTF-16 or UTF-8. Bytes go to Unicode through byteToUnit,
 * which needs a table only for 0x80-0x9F. The way back goes through one 64K-entry table, built by
 * reverse() on the first toAnsi call, that holds the exact 1252 bytes plus best-fit base letters.
 * Both encoders end in toAnsi for each character, so a character 1252 lacks becomes '?' the same
 * way in each. utf16ToAnsi first tries the text as given and normalizes to NFC only when a
 * combining accent forces it.
 */
#include "platform/CodePage.h"

#include <QChar>
#include <QString>

#include <array>
#include <memory>

namespace platform
{
namespace
{

// 0x80-0x9F of Windows-1252; zero marks the five undefined bytes, which map to the same code point.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Bytes below 0x80 and 0xA0-0xFF are already their own code point; only 0x80-0x9F look up the
// table. For example, 0x80 gives U+20AC while the undefined 0x81 stays U+0081.
char16_t byteToUnit(unsigned char b)
{
    if (b >= 0x80 && b <= 0x9F && kHighControls[b - 0x80] != 0)
        return kHighControls[b - 0x80];
    return b;
}

using ReverseTable = std::array<unsigned char, 0x10000>;

// Letters with no Unicode decomposition that still have an obvious base letter.
constexpr std::pair<char16_t, char> kStrokeLetters[] = {
    {0x0110, 'D'}, {0x0111, 'd'}, {0x0126, 'H'}, {0x0127, 'h'}, {0x0131, 'i'}, {0x013F, 'L'}, {0x0140, 'l'},
    {0x0141, 'L'}, {0x0142, 'l'}, {0x0166, 'T'}, {0x0167, 't'}, {0x0180, 'b'}, {0x0197, 'I'}, {0x01B5, 'Z'},
    {0x01B6, 'z'}, {0x01E4, 'G'}, {0x01E5, 'g'}, {0x0248, 'J'}, {0x0249, 'j'}};

// Base letter of a character by its decomposition, if that letter exists in 1252.
unsigned char bestFit(const ReverseTable& exact, char16_t c)
{
    // The stroke letters are checked first because they have no decomposition to follow; U+0141,
    // for example, gives 'L'.
    for (const auto& [letter, base] : kStrokeLetters)
        if (letter == c)
            return static_cast<unsigned char>(base);
    const QChar qc(c);
    // Any decomposition tag counts, compatibility ones included, so the fullwidth U+FF21 gives 'A'
    // just as U+0101 gives 'a'.
    if (qc.decompositionTag() == QChar::NoDecomposition)
        return 0;
    const QString decomposed = qc.decomposition();
    if (decomposed.isEmpty())
        return 0;
    const char16_t base = decomposed.at(0).unicode();
    if (base == 0 || base == c)
        return 0;
    if (exact[base] != 0)
        return exact[base];
    // A base still outside 1252 is decomposed again; U+1EA5, for example, gives U+00E2, which
    // exact holds.
    return bestFit(exact, base);
}

// Built once: the byte for each UTF-16 unit, 0 where none fits ('?' is chosen at use so that U+0000 stays 0).
std::unique_ptr<ReverseTable> buildReverse()
{
    auto exact = std::make_unique<ReverseTable>();
    exact->fill(0);
    // Codes 0x80-0x9F also keep their own byte, so U+0081 goes back to 0x81, matching byteToUnit;
    // the loop below then points the 27 defined characters at their bytes.
    for (int c = 1; c <= 0xFF; ++c)
        (*exact)[c] = static_cast<unsigned char>(c);
    for (int b = 0x80; b <= 0x9F; ++b)
        if (kHighControls[b - 0x80] != 0)
            (*exact)[kHighControls[b - 0x80]] = static_cast<unsigned char>(b);

    // The best fits are looked up in exact, never in table, so no fit depends on another fit.
    auto table = std::make_unique<ReverseTable>(*exact);
    // Surrogate halves keep 0, so a lone one becomes '?' in toAnsi.
    for (int c = 0x100; c < 0x10000; ++c)
        if ((*table)[c] == 0 && (c < 0xD800 || c > 0xDFFF))
            (*table)[c] = bestFit(*exact, static_cast<char16_t>(c));
    return table;
}

const ReverseTable& reverse()
{
    // A function-local static: the 64 KB table is built once, on the first call, and its
    // initialisation is thread-safe.
    static const std::unique_ptr<ReverseTable> table = buildReverse();
    return *table;
}

void appendUtf8(std::string& out, char32_t cp)
{
    // Three bytes are the most ever needed, since byteToUnit never returns more than U+FFFF;
    // U+00E9, for example, becomes C3 A9.
    if (cp < 0x80)
    {
        out += static_cast<char>(cp);
    }
    else if (cp < 0x800)
    {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
    else
    {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

} // namespace

char16_t toUtf16(char ansi)
{
    return byteToUnit(static_cast<unsigned char>(ansi));
}

char toAnsi(char16_t c)
{
    // U+0000 goes to byte 0 here, because a 0 in the table means that no byte fits.
    if (c == 0)
        return 0;
    const unsigned char b = reverse()[c];
    return b == 0 ? '?' : static_cast<char>(b);
}

std::u16string ansiToUtf16(std::string_view ansi)
{
    std::u16string out;
    // Exactly one unit per byte, so the sizes match.
    out.resize(ansi.size());
    for (size_t i = 0; i < ansi.size(); ++i)
        out[i] = byteToUnit(static_cast<unsigned char>(ansi[i]));
    return out;
}

namespace
{

// Writes the 1252 form of text into out. With stopAtAccent it gives up (false, out undefined) at a combining
// accent, which needs the text composed first.
bool unitsToAnsi(std::u16string_view text, std::string& out, bool stopAtAccent)
{
    // Written through a pointer: one byte per unit at most, the length set once at the end.
    out.resize(text.size());
    char* to = out.data();
    for (size_t i = 0; i < text.size(); ++i)
    {
        const char16_t c = text[i];
        if (c < 0x80)
        {
            *to++ = static_cast<char>(c);
            continue;
        }
        // A combining accent means decomposed text: instead of giving the letter and then '?', the
        // caller composes the text and starts again.
        if (stopAtAccent && c >= 0x0300 && c <= 0x036F)
            return false;
        // A high surrogate followed by a low one is a single character outside the basic plane, so
        // both units give one '?'; an unpaired surrogate falls through to toAnsi, whose table
        // gives '?'.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF)
        {
            *to++ = '?';
            ++i;
            continue;
        }
        *to++ = toAnsi(c);
    }
    // The result is one byte shorter than the text for each surrogate pair.
    out.resize(static_cast<size_t>(to - out.data()));
    return true;
}

} // namespace

std::string utf16ToAnsi(std::u16string_view text)
{
    std::string out;
    utf16ToAnsi(text, out);
    return out;
}

void utf16ToAnsi(std::u16string_view text, std::string& out)
{
    // Most text is already composed, so normalization is paid for only when the first pass meets
    // an accent.
    if (unitsToAnsi(text, out, true))
        return;
    // A letter followed by a combining accent becomes the precomposed letter where one exists.
    const QString composed = QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()))
                                 .normalized(QString::NormalizationForm_C);
    // The second pass does not stop; an accent with no precomposed form is converted by toAnsi
    // like any other unit.
    unitsToAnsi(std::u16string_view(reinterpret_cast<const char16_t*>(composed.utf16()),
                                    static_cast<size_t>(composed.size())),
                out, false);
}

std::string ansiToUtf8(std::string_view ansi)
{
    std::string out;
    // A lower bound, since each byte gives one to three UTF-8 bytes.
    out.reserve(ansi.size());
    for (char b : ansi)
        appendUtf8(out, byteToUnit(static_cast<unsigned char>(b)));
    return out;
}

std::string utf8ToAnsi(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size());
    size_t i = 0;
    while (i < utf8.size())
    {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        int extra = 0;
        char32_t cp = 0;
        char32_t min = 0;
        if (lead < 0x80)
        {
            out += static_cast<char>(lead);
            ++i;
            continue;
        }
        // Lead bytes 0xC0 and 0xC1 pass this test; the check against min below refuses their
        // overlong result.
        if ((lead & 0xE0) == 0xC0)
        {
            extra = 1, cp = lead & 0x1F, min = 0x80;
        }
        else if ((lead & 0xF0) == 0xE0)
        {
            extra = 2, cp = lead & 0x0F, min = 0x800;
        }
        else if ((lead & 0xF8) == 0xF0)
        {
            // Four-byte forms are decoded only to be checked; any valid one becomes '?' below,
            // since it lies beyond U+FFFF.
            extra = 3, cp = lead & 0x07, min = 0x10000;
        }
        else
        {
            // A continuation byte with no lead, or a byte of 0xF8 or above.
            out += '?';
            ++i;
            continue;
        }
        size_t j = i + 1;
        // Stops early at the end of the input or at a byte that is not a continuation byte.
        for (; j < utf8.size() && j <= i + static_cast<size_t>(extra); ++j)
        {
            const auto cont = static_cast<unsigned char>(utf8[j]);
            if ((cont & 0xC0) != 0x80)
                break;
            cp = (cp << 6) | (cont & 0x3F);
        }
        // Refuses a short sequence, an overlong form (C0 80 gives 0, below min 0x80), a value past
        // U+10FFFF and an encoded surrogate.
        if (j != i + 1 + static_cast<size_t>(extra) || cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        {
            out += '?';
            // The continuation bytes already read are skipped along with the bad sequence, so E2
            // 82 41 gives '?' and then 'A'.
            i = j > i + 1 ? j : i + 1;
            continue;
        }
        // For example, C3 A9 gives cp 0xE9 and so the byte 0xE9.
        out += cp > 0xFFFF ? '?' : toAnsi(static_cast<char16_t>(cp));
        i = j;
    }
    return out;
}

} // namespace platform
