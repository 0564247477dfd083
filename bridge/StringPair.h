#pragma once

#include "foundation/XString.h"
#include "foundation/XVector.h"

// A key text and a value text, as the lookup tables and maps keep them in vectors sorted by key.
class StringPair
{
public:
    StringPair(const XString& key, const XString& value) : m_key(key), m_value(value) {}

    XString m_key;
    XString m_value;
};

// Destroys every pair of the vector and empties it; a null vector is ignored.
inline void DeleteStringPairs(XVector<StringPair>* pairs)
{
    if (pairs)
        pairs->DeleteAll();
}
