#pragma once

#include "common/automation/Failure.h"

#include <utility>
#include <variant>

namespace ov {

// The failure side of an Expected, as a value that converts into any
// Expected with the same error type.
template <class E>
class Unexpected {
public:
    explicit Unexpected(E error) : error_(std::move(error)) {}
    const E& error() const& { return error_; }
    E&& error() && { return std::move(error_); }

private:
    E error_;
};

// A value or the error that kept it from being made. It has the members and
// meaning of std::expected (has_value, value, error, value_or, an explicit
// bool, comparison with a value), so that code written against it moves to
// the standard type by a change of names alone. The error is a Failure unless
// a caller names another type. A result is never dropped unread: a caller
// handles it or casts it to void with a word why it may be ignored.
template <class T, class E = Failure>
class [[nodiscard]] Expected {
public:
    Expected() requires std::is_default_constructible_v<T> : state_(std::in_place_index<0>) {}
    Expected(T value) : state_(std::in_place_index<0>, std::move(value)) {}
    Expected(Unexpected<E> failure) : state_(std::in_place_index<1>, std::move(failure).error()) {}

    bool has_value() const { return state_.index() == 0; }
    explicit operator bool() const { return has_value(); }

    // Only when has_value().
    const T& value() const { return std::get<0>(state_); }
    T& value() { return std::get<0>(state_); }
    const T& operator*() const { return value(); }
    const T* operator->() const { return &value(); }
    // Only when !has_value().
    const E& error() const { return std::get<1>(state_); }

    template <class U>
    T value_or(U&& fallback) const
    {
        return has_value() ? value() : static_cast<T>(std::forward<U>(fallback));
    }

    friend bool operator==(const Expected& result, const T& value) { return result.has_value() && *result == value; }

private:
    std::variant<T, E> state_;
};

// A step that gives no value: done, or the error.
template <class E>
class [[nodiscard]] Expected<void, E> {
public:
    Expected() = default;
    Expected(Unexpected<E> failure) : error_(std::move(failure).error()), failed_(true) {}

    bool has_value() const { return !failed_; }
    explicit operator bool() const { return has_value(); }
    void value() const {}
    const E& error() const { return error_; }

private:
    E error_{};
    bool failed_ = false;
};

} // namespace ov
