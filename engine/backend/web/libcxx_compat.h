#pragma once
// What emscripten 3.1.6's C++ library (libc++ 13) lacks of C++20 and C++17 that the
// game uses: std::bit_cast and the floating-point forms of std::to_chars and
// std::from_chars. Included before every source of the browser build only; each
// part steps aside once the library has it.
#include <charconv>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>
#include <type_traits>

#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 14000
namespace std {

#if !defined(__cpp_lib_bit_cast)
template <class To, class From>
    requires(sizeof(To) == sizeof(From) && is_trivially_copyable_v<To> &&
             is_trivially_copyable_v<From>)
constexpr To bit_cast(const From& from) noexcept {
    return __builtin_bit_cast(To, from);
}
#endif

namespace dv_compat {

// The shortest text that reads back as the same value, written as printf's %f or %e
// would write it, whichever is shorter (%f on a tie), as std::to_chars does.
template <class F>
to_chars_result shortest(char* first, char* last, F value) {
    char sci[64] = {};
    int digits = 1;
    for (; digits <= 17; ++digits) {
        std::snprintf(sci, sizeof sci, "%.*e", digits - 1, static_cast<double>(value));
        if (static_cast<F>(std::strtod(sci, nullptr)) == value) break;
    }
    const char* e = std::strchr(sci, 'e');
    std::string text = sci;
    if (e != nullptr) {
        const int exponent = std::atoi(e + 1);
        // The mantissa without a trailing point, as std::to_chars writes "1e+20".
        std::string mantissa(static_cast<const char*>(sci), static_cast<std::size_t>(e - sci));
        if (mantissa.find('.') != std::string::npos) {
            while (mantissa.back() == '0') mantissa.pop_back();
            if (mantissa.back() == '.') mantissa.pop_back();
        }
        std::string scientific = mantissa + std::string(e);
        char fixed[400] = {};
        const int decimals = digits - 1 - exponent > 0 ? digits - 1 - exponent : 0;
        std::snprintf(fixed, sizeof fixed, "%.*f", decimals, static_cast<double>(value));
        text = std::strlen(fixed) <= scientific.size() ? std::string(fixed) : scientific;
    }
    if (static_cast<std::size_t>(last - first) < text.size()) return {last, errc::value_too_large};
    std::memcpy(first, text.data(), text.size());
    return {first + text.size(), errc{}};
}

template <class F>
from_chars_result parse(const char* first, const char* last, F& value) {
    // No leading white space or plus sign, as std::from_chars.
    if (first == last || *first == '+' || *first == ' ' || *first == '\t' || *first == '\n')
        return {first, errc::invalid_argument};
    const std::string text(first, last);
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(text.c_str(), &end);
    if (end == text.c_str()) return {first, errc::invalid_argument};
    const char* ptr = first + (end - text.c_str());
    if (errno == ERANGE) return {ptr, errc::result_out_of_range};
    value = static_cast<F>(v);
    return {ptr, errc{}};
}

}  // namespace dv_compat

inline to_chars_result to_chars(char* first, char* last, double value) {
    return dv_compat::shortest(first, last, value);
}
inline to_chars_result to_chars(char* first, char* last, float value) {
    return dv_compat::shortest(first, last, value);
}
inline from_chars_result from_chars(const char* first, const char* last, double& value,
                                    chars_format = chars_format::general) {
    return dv_compat::parse(first, last, value);
}
inline from_chars_result from_chars(const char* first, const char* last, float& value,
                                    chars_format = chars_format::general) {
    return dv_compat::parse(first, last, value);
}

}  // namespace std
#endif
