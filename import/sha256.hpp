#pragma once
// SHA-256 of a file's bytes, so that a result names exactly the data it was computed from.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace zmowy {

/// The SHA-256 digest of `dane` (FIPS 180-4), as 32 bytes.
std::array<std::uint8_t, 32> Sha256(std::string_view dane);

/// The digest as 64 lowercase hexadecimal digits, as sha256sum prints it.
std::string Sha256Hex(std::string_view dane);

} // namespace zmowy
