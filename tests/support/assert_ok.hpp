// ASSERT_OK(expr) and EXPECT_OK(expr): expr is a std::expected that must hold a value. A failure
// prints the expression and the error it holds, so a failed test says why without running expr
// a second time. Extra context streams in as with any assertion: ASSERT_OK(open()) << name;
#pragma once

#include <gtest/gtest.h>

#include <concepts>
#include <expected>
#include <ostream>
#include <sstream>
#include <string>

namespace velmora::test_support {

// The error as text: streamed when it can be, else through the storage error's message (found by
// argument-dependent lookup), else the `text()`, `text`, `detail` or `message` it carries.
template <typename E>
std::string describe_error(const E& error) {
  if constexpr (requires(std::ostream& out) { out << error; }) {
    std::ostringstream out;
    out << error;
    return out.str();
  } else if constexpr (requires { { storage_error_message(error) } -> std::convertible_to<std::string>; }) {
    return storage_error_message(error);
  } else if constexpr (requires { { error.text() } -> std::convertible_to<std::string>; }) {
    return error.text();
  } else if constexpr (requires { { error.text } -> std::convertible_to<std::string>; }) {
    return error.text;
  } else if constexpr (requires { { error.detail } -> std::convertible_to<std::string>; }) {
    return error.detail;
  } else if constexpr (requires { { error.message } -> std::convertible_to<std::string>; }) {
    return error.message;
  } else {
    return ::testing::PrintToString(error);
  }
}

// Only a std::expected matches, so any other value fails to compile at the assertion itself.
template <typename T, typename E>
::testing::AssertionResult holds_value(const char* expression, const std::expected<T, E>& result) {
  if (result.has_value()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << expression << " failed: " << describe_error(result.error());
}

}  // namespace velmora::test_support

#define ASSERT_OK(expr) ASSERT_PRED_FORMAT1(::velmora::test_support::holds_value, expr)
#define EXPECT_OK(expr) EXPECT_PRED_FORMAT1(::velmora::test_support::holds_value, expr)
