// Fixed-width, blank-padded text as the record images hold it: exactly N bytes of
// CP437 text, no terminator. The layout of a Str<N> is its bytes, so record
// structs built from them are exact record images.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace kel {

// Text with trailing blanks removed.
std::string_view rtrim(std::string_view s);
// Text with leading and trailing blanks removed.
std::string_view trim(std::string_view s);
// a-z turned to A-Z, nothing else changed.
std::string upper(std::string_view s);
// Compares as key values compare: a-z as A-Z, then byte by byte as unsigned
// character codes; negative, 0 or positive. Copies nothing.
int compare_upper(std::string_view a, std::string_view b);
// `s` cut or blank-padded to `width`.
std::string pad(std::string_view s, size_t width);
// CENTER: `s` (trailing blanks removed) centred in `width`, the odd blank to the left;
// cut to `width` when longer.
std::string center(std::string_view s, size_t width);

template <size_t N>
struct Str {
  char data[N];

  Str() { clear(); }
  Str(std::string_view s) { set(s); }  // NOLINT: a value, like the string it holds
  void set(std::string_view s) {
    size_t n = s.size() < N ? s.size() : N;
    std::memcpy(data, s.data(), n);
    std::memset(data + n, ' ', N - n);
  }
  Str& operator=(std::string_view s) {
    set(s);
    return *this;
  }
  void clear() { std::memset(data, ' ', N); }
  void fill(char c) { std::memset(data, c, N); }
  std::string_view view() const { return {data, N}; }
  std::string str() const { return std::string(data, N); }
  // The value without trailing blanks.
  std::string_view trimmed() const { return rtrim(view()); }
  bool blank() const { return trimmed().empty(); }
  static constexpr size_t size() { return N; }
  friend bool operator==(const Str& a, const Str& b) { return std::memcmp(a.data, b.data, N) == 0; }
};

// Little-endian integers of a record image (SHORT and LONG), byte-exact on any host.
template <typename T>
struct LittleEndian {
  uint8_t bytes[sizeof(T)];

  LittleEndian() { set(0); }
  T get() const {
    using U = std::make_unsigned_t<T>;
    U v = 0;
    for (size_t i = 0; i < sizeof(T); ++i) v = U(v | U(bytes[i]) << (8 * i));
    return T(v);
  }
  void set(T value) {
    using U = std::make_unsigned_t<T>;
    U v = U(value);
    for (size_t i = 0; i < sizeof(T); ++i) bytes[i] = uint8_t(v >> (8 * i));
  }
  operator T() const { return get(); }  // NOLINT
  LittleEndian& operator=(T value) {
    set(value);
    return *this;
  }
};

using Short = LittleEndian<int16_t>;
using Long = LittleEndian<int32_t>;

}  // namespace kel
