/*
 * Keeps secrets in memory from sodium_malloc and wipes them on release. The constructors that
 * allocate all go through the one taking a size, and both destruction and move assignment release
 * through Clear. A null Buffer goes with a Length of 0.
 */
#include "SecretBytes.h"

#include <sodium.h>

#include <cstring>
#include <new>
#include <utility>

namespace {

bool SodiumReady()
{
    static const bool ready = sodium_init() >= 0;
    return ready;
}

}  // namespace

// A size of 0 still allocates one byte, while Length stays 0.
SecretBytes::SecretBytes(std::size_t size) : Length(size)
{
    if (!SodiumReady()) {
        throw std::bad_alloc();
    }
    // Pages of its own: unlocking one secret never unlocks a neighbour. Locking
    // can fail under a low RLIMIT_MEMLOCK; the bytes are still wiped.
    Buffer = static_cast<unsigned char*>(sodium_malloc(size > 0 ? size : 1));
    if (Buffer == nullptr) {
        Length = 0;
        throw std::bad_alloc();
    }
    sodium_memzero(Buffer, size > 0 ? size : 1);
}

SecretBytes::SecretBytes(std::string_view bytes) : SecretBytes(bytes.size())
{
    if (!bytes.empty()) {
        std::memcpy(Buffer, bytes.data(), bytes.size());
    }
}

SecretBytes::SecretBytes(const SecretBytes& other) : SecretBytes(other.View()) {}

SecretBytes& SecretBytes::operator=(const SecretBytes& other)
{
    if (this != &other) {
        // Copied before the old bytes are released, so a failed allocation leaves this object
        // unchanged.
        SecretBytes copy(other);
        *this = std::move(copy);
    }
    return *this;
}

// The source is left null and empty, so its destructor frees nothing.
SecretBytes::SecretBytes(SecretBytes&& other) noexcept
    : Buffer(std::exchange(other.Buffer, nullptr)), Length(std::exchange(other.Length, 0))
{
}

SecretBytes& SecretBytes::operator=(SecretBytes&& other) noexcept
{
    if (this != &other) {
        Clear();
        Buffer = std::exchange(other.Buffer, nullptr);
        Length = std::exchange(other.Length, 0);
    }
    return *this;
}

SecretBytes::~SecretBytes()
{
    Clear();
}

void SecretBytes::Clear()
{
    if (Buffer != nullptr) {
        sodium_free(Buffer);  // wipes and unlocks
        Buffer = nullptr;
    }
    Length = 0;
}

bool SecretBytes::Equals(std::string_view other) const
{
    if (other.size() != Length) {
        return false;
    }
    // With no length the buffers are not touched, as Buffer may be null.
    return Length == 0 || sodium_memcmp(Buffer, other.data(), Length) == 0;
}

void WipeMemory(void* bytes, std::size_t size)
{
    if (bytes != nullptr && size > 0) {
        sodium_memzero(bytes, size);
    }
}

void WipeBytes(std::string& bytes)
{
    // Must come before clear, after which the size is 0 and nothing would be wiped.
    WipeMemory(bytes.data(), bytes.size());
    bytes.clear();
}

SecretBytes Utf8Secret(const wxString& text)
{
    wxCharBuffer utf8 = text.utf8_str();
    // The copy is taken before the converter's buffer is zeroed.
    SecretBytes secret(std::string_view(utf8.data(), utf8.length()));
    WipeMemory(utf8.data(), utf8.length());
    return secret;
}
