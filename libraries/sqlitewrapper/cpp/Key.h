#pragma once

namespace sqlite
{

// The key handed to the page codec: the MD5 digest of a pass phrase, or nothing (length 0) for an
// unencrypted database.
struct Key
{
    static constexpr int Size = 16;

    int length = 0;
    unsigned char bytes[Size] = {};
};

// The MD5 digest (RFC 1321) of the pass phrase's bytes, length 16. A null or empty pass phrase gives
// length 0 and all bytes 0.
Key MakeKey(const char* passPhrase);

} // namespace sqlite
