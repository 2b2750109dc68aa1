#pragma once

#include "SecretBytes.h"

#include <string>
#include <string_view>

// Between the wiping buffers of the codec and the plain strings tests compare.
inline std::string AsString(std::string_view bytes)
{
    return std::string(bytes);
}

inline PlainBytes AsPlain(std::string_view bytes)
{
    return PlainBytes(bytes.data(), bytes.size());
}
