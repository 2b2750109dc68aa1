#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

// Bytes that must not reach swap or outlive their use: locked in memory while
// held and wiped when released.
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

    unsigned char* Data() { return Buffer.get(); }
    const unsigned char* Data() const { return Buffer.get(); }
    std::size_t Size() const { return Length; }
    bool Empty() const { return Length == 0; }
    std::string_view View() const { return {reinterpret_cast<const char*>(Buffer.get()), Length}; }
    // Constant time, so a comparison tells nothing by its duration.
    bool Equals(std::string_view other) const;
    void Clear();

private:
    std::unique_ptr<unsigned char[]> Buffer;
    std::size_t Length = 0;
};

// Wipes a buffer that held a secret, then empties it.
void WipeBytes(std::string& bytes);
