/*
 * Turns a pass phrase into a Key by hashing its bytes with MD5. The static_assert keeps Key::Size
 * equal to the digest length, so the digest fills bytes exactly.
 */
#include "libraries/sqlitewrapper/cpp/Key.h"

#include <md5.h>

#include <cstring>

namespace sqlite
{

static_assert(Key::Size == MD5_DIGEST_LENGTH);

Key MakeKey(const char* passPhrase)
{
    Key key;
    if (passPhrase == nullptr || *passPhrase == '\0')
        return key;

    MD5_CTX context;
    MD5Init(&context);
    MD5Update(&context, reinterpret_cast<const uint8_t*>(passPhrase), std::strlen(passPhrase));
    MD5Final(key.bytes, &context);
    key.length = Key::Size;
    return key;
}

} // namespace sqlite
