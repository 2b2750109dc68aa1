#pragma once

#include <wx/string.h>

#include <cstddef>
#include <memory>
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

// Overwrites memory with zeros in a way the compiler cannot leave out.
void WipeMemory(void* bytes, std::size_t size);

// Wipes what it frees, so that a text that grows leaves no copy of its earlier
// bytes in freed memory, and a text thrown away on an error none either.
template <class T>
struct WipingAllocator {
    using value_type = T;
    WipingAllocator() = default;
    template <class U>
    WipingAllocator(const WipingAllocator<U>&) noexcept
    {
    }
    T* allocate(std::size_t n) { return std::allocator<T>().allocate(n); }
    void deallocate(T* p, std::size_t n) noexcept
    {
        WipeMemory(p, n * sizeof(T));
        std::allocator<T>().deallocate(p, n);
    }
    template <class U>
    bool operator==(const WipingAllocator<U>&) const noexcept
    {
        return true;
    }
    template <class U>
    bool operator!=(const WipingAllocator<U>&) const noexcept
    {
        return false;
    }
};

// The bytes of a data file in the clear, or as good as clear (the classic
// layout's key is in every copy of the program), and every text built from or
// cut from them. Texts of a few bytes live inside the object, not on the heap:
// passwords go in SecretBytes instead.
using PlainBytes = std::basic_string<char, std::char_traits<char>, WipingAllocator<char>>;

// Wipes a buffer that held a secret, then empties it.
void WipeBytes(std::string& bytes);

// The UTF-8 bytes of a text, with the converter's own copy wiped.
SecretBytes Utf8Secret(const wxString& text);
