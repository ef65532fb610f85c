// Stream contents for the export tests and a readable comparison of them.
#pragma once

#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/file_size_limit.h"

namespace exporttest {

// Block k (from 1) of 1000 bytes holds the value k mod 256, as in the
// test file's "binary" stream.
inline std::string BlockPattern(std::size_t size)
{
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i / 1000 + 1) % 256);
    return bytes;
}

// Success when `part` is the first part.size() bytes of `whole`; otherwise
// says where they differ instead of printing both.
inline ::testing::AssertionResult IsPrefix(const std::string& part, const std::string& whole)
{
    if (part.size() > whole.size())
        return ::testing::AssertionFailure() << part.size() << " bytes, more than the " << whole.size()
                                             << " of the source";
    const auto differ = std::mismatch(part.begin(), part.end(), whole.begin());
    if (differ.first != part.end())
        return ::testing::AssertionFailure() << "byte " << (differ.first - part.begin()) << " of "
                                             << part.size() << " differs";
    return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult SameBytes(const std::string& actual, const std::string& expected)
{
    if (actual.size() != expected.size())
        return ::testing::AssertionFailure() << actual.size() << " bytes instead of " << expected.size();
    return IsPrefix(actual, expected);
}

using testsupport::FileSizeLimit;

} // namespace exporttest
