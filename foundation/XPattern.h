#pragma once

#include "foundation/XAscii.h"
#include "foundation/XString.h"

#include <cstddef>

// Walks a formatting pattern: text between runs is copied to out, and each run of one pattern letter
// (either case, mixed case counting as one run) goes to onRun(upper-case letter, run start, run length).
template <typename IsPatternLetter, typename OnRun>
void XWalkPattern(const char* pattern, XString& out, IsPatternLetter isPatternLetter, OnRun onRun)
{
    const char* p = pattern;
    while (*p != '\0')
    {
        const char* start = p;
        if (!isPatternLetter(*p))
        {
            while (*p != '\0' && !isPatternLetter(*p))
                ++p;
            out.Append(start, static_cast<std::size_t>(p - start));
            continue;
        }
        const char letter = XAsciiUpper(*p);
        while (XAsciiUpper(*p) == letter)
            ++p;
        onRun(letter, start, static_cast<std::size_t>(p - start));
    }
}
