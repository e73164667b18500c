#pragma once
// Expecting an error and reading its message, the one way every GoogleTest suite does it.

#include <gtest/gtest.h>

#include <exception>
#include <string>
#include <type_traits>
#include <typeinfo>

namespace zmowy::testy {

/// Runs `akcja`, which must throw an E; returns its message. Nothing thrown, or another type, is a
/// failure of the calling test (and gives "").
template <class E = std::exception, class Akcja>
std::string TekstBledu(Akcja&& akcja) {
    try {
        akcja();
    } catch (const std::exception& e) {
        if constexpr (!std::is_same_v<E, std::exception>) {
            if (dynamic_cast<const E*>(&e) == nullptr) {
                ADD_FAILURE() << "expected " << typeid(E).name() << ", got: " << e.what();
                return {};
            }
        }
        return e.what();
    }
    ADD_FAILURE() << "no error";
    return {};
}

} // namespace zmowy::testy
