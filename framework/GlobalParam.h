#pragma once

#include <cstddef>
#include <span>

// One global parameter: key, display name, type and help text, as the command line and "params" show them.
struct GlobalParam
{
    const char* key;
    const char* name;
    const char* type;
    const char* help;
};

// The global parameters in registration order: the framework's own set first (frameworkGlobalParamCount
// rows), then those that the bridge's application class adds.
std::span<const GlobalParam> globalParamTable();
inline constexpr std::size_t frameworkGlobalParamCount = 10;
