// Errors as values: an `Error` carries a chain of context texts, outermost
// first, and `Result<T>` carries either a value or such an error. Nothing in
// the core reports failure through exceptions; code that calls a throwing
// library catches at that boundary and returns an `Error`.
//
// `Result<T>` mirrors the interface of std::expected<T, Error> (has_value,
// operator bool, value, error, and_then, transform, or_else) so it can be
// swapped for it once both g++ and clang ship a usable one.
#pragma once

#include <cassert>
#include <concepts>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace lumivore_core {

class Error {
 public:
  explicit Error(std::string message) { chain_.push_back(std::move(message)); }

  // Adds an outer context ("open index", "migration step 2").
  Error& context(std::string text) & {
    chain_.insert(chain_.begin(), std::move(text));
    return *this;
  }
  Error&& context(std::string text) && {
    chain_.insert(chain_.begin(), std::move(text));
    return std::move(*this);
  }

  // Outermost context first; the last entry is the root cause.
  const std::vector<std::string>& chain() const { return chain_; }
  const std::string& outermost() const { return chain_.front(); }
  const std::string& root_cause() const { return chain_.back(); }

  // "outer: inner: cause".
  std::string to_string() const {
    std::string out;
    for (const std::string& part : chain_) {
      if (!out.empty()) out += ": ";
      out += part;
    }
    return out;
  }

  friend bool operator==(const Error&, const Error&) = default;

 private:
  std::vector<std::string> chain_;
};

// The failed side of a Result, as std::unexpected is for std::expected.
struct Unexpected {
  Error error;
};

inline Unexpected fail(std::string message) { return Unexpected{Error(std::move(message))}; }
inline Unexpected fail(Error error) { return Unexpected{std::move(error)}; }

template <class T>
class Result;

namespace detail {
template <class R>
struct is_result : std::false_type {};
template <class T>
struct is_result<Result<T>> : std::true_type {};
}  // namespace detail

template <class T>
class [[nodiscard]] Result {
 public:
  using value_type = T;

  Result()
    requires std::default_initializable<T>
      : v_(std::in_place_index<0>) {}
  template <class U = T>
    requires std::constructible_from<T, U&&> && (!std::same_as<std::remove_cvref_t<U>, Result>) &&
             (!std::same_as<std::remove_cvref_t<U>, Unexpected>)
  Result(U&& value) : v_(std::in_place_index<0>, std::forward<U>(value)) {}  // NOLINT(google-explicit-constructor)
  Result(Unexpected u) : v_(std::in_place_index<1>, std::move(u.error)) {}   // NOLINT(google-explicit-constructor)

  bool has_value() const { return v_.index() == 0; }
  explicit operator bool() const { return has_value(); }

  T& value() & { assert(has_value()); return std::get<0>(v_); }
  const T& value() const& { assert(has_value()); return std::get<0>(v_); }
  T&& value() && { assert(has_value()); return std::get<0>(std::move(v_)); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T&& operator*() && { return std::move(*this).value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }

  template <class U>
  T value_or(U&& fallback) const& {
    return has_value() ? value() : static_cast<T>(std::forward<U>(fallback));
  }

  Error& error() & { assert(!has_value()); return std::get<1>(v_); }
  const Error& error() const& { assert(!has_value()); return std::get<1>(v_); }
  Error&& error() && { assert(!has_value()); return std::get<1>(std::move(v_)); }

  // Adds context to the error, if any, and passes the result on.
  Result context(std::string text) && {
    if (!has_value()) std::get<1>(v_).context(std::move(text));
    return std::move(*this);
  }

  template <class F>
  auto and_then(F&& f) && {
    using R = std::invoke_result_t<F, T&&>;
    static_assert(detail::is_result<R>::value, "and_then must return a Result");
    if (!has_value()) return R(Unexpected{std::move(*this).error()});
    return std::forward<F>(f)(std::move(*this).value());
  }
  template <class F>
  auto and_then(F&& f) const& {
    using R = std::invoke_result_t<F, const T&>;
    static_assert(detail::is_result<R>::value, "and_then must return a Result");
    if (!has_value()) return R(Unexpected{error()});
    return std::forward<F>(f)(value());
  }

  template <class F>
  auto transform(F&& f) && {
    using U = std::remove_cvref_t<std::invoke_result_t<F, T&&>>;
    if (!has_value()) return Result<U>(Unexpected{std::move(*this).error()});
    if constexpr (std::is_void_v<U>) {
      std::forward<F>(f)(std::move(*this).value());
      return Result<U>();
    } else {
      return Result<U>(std::forward<F>(f)(std::move(*this).value()));
    }
  }
  template <class F>
  auto transform(F&& f) const& {
    using U = std::remove_cvref_t<std::invoke_result_t<F, const T&>>;
    if (!has_value()) return Result<U>(Unexpected{error()});
    if constexpr (std::is_void_v<U>) {
      std::forward<F>(f)(value());
      return Result<U>();
    } else {
      return Result<U>(std::forward<F>(f)(value()));
    }
  }

  template <class F>
  Result or_else(F&& f) && {
    if (has_value()) return std::move(*this);
    return std::forward<F>(f)(std::move(*this).error());
  }

 private:
  std::variant<T, Error> v_;
};

template <>
class [[nodiscard]] Result<void> {
 public:
  using value_type = void;

  Result() = default;
  Result(Unexpected u) : error_(std::move(u.error)), failed_(true) {}  // NOLINT(google-explicit-constructor)

  bool has_value() const { return !failed_; }
  explicit operator bool() const { return has_value(); }
  void value() const { assert(has_value()); }

  Error& error() & { assert(failed_); return error_; }
  const Error& error() const& { assert(failed_); return error_; }
  Error&& error() && { assert(failed_); return std::move(error_); }

  Result context(std::string text) && {
    if (failed_) error_.context(std::move(text));
    return std::move(*this);
  }

  template <class F>
  auto and_then(F&& f) && {
    using R = std::invoke_result_t<F>;
    static_assert(detail::is_result<R>::value, "and_then must return a Result");
    if (failed_) return R(Unexpected{std::move(error_)});
    return std::forward<F>(f)();
  }

  template <class F>
  auto transform(F&& f) && {
    using U = std::remove_cvref_t<std::invoke_result_t<F>>;
    if (failed_) return Result<U>(Unexpected{std::move(error_)});
    if constexpr (std::is_void_v<U>) {
      std::forward<F>(f)();
      return Result<U>();
    } else {
      return Result<U>(std::forward<F>(f)());
    }
  }

  template <class F>
  Result or_else(F&& f) && {
    if (!failed_) return std::move(*this);
    return std::forward<F>(f)(std::move(error_));
  }

 private:
  Error error_{std::string()};
  bool failed_ = false;
};

// Adds context to any failed result: `return with_context(open(p), "open index");`
template <class T>
Result<T> with_context(Result<T> r, std::string text) {
  return std::move(r).context(std::move(text));
}

}  // namespace lumivore_core

// Propagates a failed Result from the enclosing function. The expression is
// evaluated once; on success the value is moved into `var`.
#define LV_CONCAT_INNER(a, b) a##b
#define LV_CONCAT(a, b) LV_CONCAT_INNER(a, b)
#define LV_TRY_IMPL(tmp, var, expr)                                        \
  auto tmp = (expr);                                                       \
  if (!tmp) return ::lumivore_core::Unexpected{std::move(tmp).error()};    \
  var = std::move(tmp).value()
#define LV_TRY(var, expr) LV_TRY_IMPL(LV_CONCAT(lv_try_, __LINE__), var, expr)
#define LV_CHECK(expr)                                                          \
  do {                                                                          \
    auto lv_check_r = (expr);                                                   \
    if (!lv_check_r) return ::lumivore_core::Unexpected{std::move(lv_check_r).error()}; \
  } while (0)
