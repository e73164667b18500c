#include "generator.hpp"

#ifdef _WIN32
#include <windows.h>
#else
#include <time.h>
#endif

namespace zmowy {

std::uint32_t LicznikMilisekund() {
#ifdef _WIN32
    return static_cast<std::uint32_t>(GetTickCount());
#else
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    const auto ms = static_cast<std::uint64_t>(t.tv_sec) * 1000u + static_cast<std::uint64_t>(t.tv_nsec) / 1000000u;
    return static_cast<std::uint32_t>(ms);
#endif
}

} // namespace zmowy
