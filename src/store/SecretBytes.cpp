#include "SecretBytes.h"

#include <sodium.h>

#include <cstring>
#include <utility>

namespace {

bool SodiumReady()
{
    static const bool ready = sodium_init() >= 0;
    return ready;
}

}  // namespace

SecretBytes::SecretBytes(std::size_t size)
    : Buffer(new unsigned char[size > 0 ? size : 1]()), Length(size)
{
    SodiumReady();
    // Locking can fail under a low RLIMIT_MEMLOCK; the bytes are still wiped.
    sodium_mlock(Buffer.get(), Length);
}

SecretBytes::SecretBytes(std::string_view bytes) : SecretBytes(bytes.size())
{
    if (!bytes.empty()) {
        std::memcpy(Buffer.get(), bytes.data(), bytes.size());
    }
}

SecretBytes::SecretBytes(const SecretBytes& other) : SecretBytes(other.View()) {}

SecretBytes& SecretBytes::operator=(const SecretBytes& other)
{
    if (this != &other) {
        SecretBytes copy(other);
        *this = std::move(copy);
    }
    return *this;
}

SecretBytes::SecretBytes(SecretBytes&& other) noexcept
    : Buffer(std::move(other.Buffer)), Length(std::exchange(other.Length, 0))
{
}

SecretBytes& SecretBytes::operator=(SecretBytes&& other) noexcept
{
    if (this != &other) {
        Clear();
        Buffer = std::move(other.Buffer);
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
    if (Buffer) {
        sodium_munlock(Buffer.get(), Length);  // wipes too
        sodium_memzero(Buffer.get(), Length);
        Buffer.reset();
    }
    Length = 0;
}

bool SecretBytes::Equals(std::string_view other) const
{
    if (other.size() != Length) {
        return false;
    }
    return Length == 0 || sodium_memcmp(Buffer.get(), other.data(), Length) == 0;
}

void WipeBytes(std::string& bytes)
{
    if (!bytes.empty()) {
        sodium_memzero(bytes.data(), bytes.size());
    }
    bytes.clear();
}
