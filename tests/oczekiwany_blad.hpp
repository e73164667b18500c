#pragma once
// The one way the GoogleTest suites of the window behaviour expect an error text.

#include <gtest/gtest.h>

#include <exception>
#include <string>

namespace zmowy::testy {

/// Runs `akcja` and returns the message of the error it must raise; a test failure and "" when it
/// raises none.
template <class Akcja>
std::string Blad(Akcja akcja) {
    try {
        akcja();
    } catch (const std::exception& e) {
        return e.what();
    }
    ADD_FAILURE() << "no error";
    return {};
}

} // namespace zmowy::testy
