#pragma once
// The built-in content of the question bank, one row a question.

#include <array>
#include <cstdint>

struct BankRow {
    std::uint8_t count;               // options in use, 2 to 5
    std::array<std::uint8_t, 3> right; // numbers of the right options, 0 = none
    const char *question;
    std::array<const char *, 5> options; // options 1..count; the rest null
};

extern const std::array<BankRow, 50> BankRows;
