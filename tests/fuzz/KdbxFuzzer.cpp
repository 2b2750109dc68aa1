// libFuzzer target: arbitrary bytes as a KeePass file's outer header, its
// KDF's variant dictionary and its XML.
#include "KdbxFuzzing.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    if (!KdbxFuzzing::Classified(KdbxFuzzing::Header(bytes)) ||
        !KdbxFuzzing::Classified(KdbxFuzzing::Dictionary(bytes)) ||
        !KdbxFuzzing::Classified(KdbxFuzzing::Xml(bytes))) {
        std::abort();
    }
    return 0;
}
