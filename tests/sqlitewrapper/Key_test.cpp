/*
 * Tests that MakeKey turns a pass phrase into a 16-byte MD5 digest and that a null or empty phrase
 * gives a key of length 0. The hex helper prints every byte of the key's array as two lower-case
 * digits, whatever its length says, so a digest compares as one 32-character string.
 */
#include "libraries/sqlitewrapper/cpp/Key.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace
{

std::string hex(const sqlite::Key& key)
{
    std::string text;
    for (unsigned char byte : key.bytes)
    {
        char pair[3];
        // %02x pads to two digits, so a byte of 0x0c prints as 0c; pair holds the two digits and
        // the terminator.
        std::snprintf(pair, sizeof pair, "%02x", byte);
        text += pair;
    }
    return text;
}

} // namespace

TEST(Key, isTheMd5DigestOfThePassPhrase)
{
    // The test suite of RFC 1321, appendix A.5.
    struct Row
    {
        const char* passPhrase;
        const char* digest;
    };
    constexpr Row rows[] = {
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.passPhrase);
        const sqlite::Key key = sqlite::MakeKey(row.passPhrase);
        EXPECT_EQ(key.length, 16);
        EXPECT_EQ(hex(key), row.digest);
    }
}

TEST(Key, nullOrEmptyPassPhraseGivesNoKey)
{
    // Not the digest of the empty text (d41d8cd9...): no pass phrase means no encryption.
    for (const char* passPhrase : {static_cast<const char*>(nullptr), ""})
    {
        const sqlite::Key key = sqlite::MakeKey(passPhrase);
        EXPECT_EQ(key.length, 0);
        EXPECT_EQ(hex(key), std::string(32, '0'));
    }
}
