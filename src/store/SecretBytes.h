#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Bytes that must not reach swap or outlive their use: each secret has its own
// locked pages between guard pages, and is wiped when released.
class SecretBytes {
public:
    SecretBytes() = default;
    explicit SecretBytes(std::size_t size);
    explicit SecretBytes(std::string_view bytes);
    SecretBytes(const SecretBytes& other);
    SecretBytes& operator=(const SecretBytes& other);
    SecretBytes(SecretBytes&& other) noexcept;
    SecretBytes& operator=(SecretBytes&& other) noexcept;
    ~SecretBytes();

    unsigned char* Data() { return Buffer; }
    const unsigned char* Data() const { return Buffer; }
    std::size_t Size() const { return Length; }
    bool Empty() const { return Length == 0; }
    std::string_view View() const { return {reinterpret_cast<const char*>(Buffer), Length}; }
    // Constant time, so a comparison tells nothing by its duration.
    bool Equals(std::string_view other) const;
    void Clear();

private:
    unsigned char* Buffer = nullptr;  // from sodium_malloc, released by Clear
    std::size_t Length = 0;
};

// Wipes a buffer that held a secret, then empties it.
void WipeBytes(std::string& bytes);
