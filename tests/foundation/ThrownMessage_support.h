#pragma once

#include "foundation/XException.h"

#include <string>

// The message of the XException that action throws (its code into *code), or "<none>".
template <typename Action> std::string MessageOf(Action action, int* code = nullptr)
{
    try
    {
        action();
    }
    catch (const XException& error)
    {
        if (code)
            *code = error.Code();
        return error.what();
    }
    return "<none>";
}
