// Core scalar and string types shared by every layer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace qw {

using ShortInt = std::int8_t;
using SmallInt = std::int16_t;
using Integer = std::int32_t;
using LongInt = std::int32_t;
using Int64 = std::int64_t;
using Byte = std::uint8_t;
using Word = std::uint16_t;
using Cardinal = std::uint32_t;
using LongWord = std::uint32_t;
using DWORD = std::uint32_t;
using UInt64 = std::uint64_t;
using NativeInt = std::intptr_t;
using NativeUInt = std::uintptr_t;
using Boolean = bool;
using LongBool = std::int32_t;  // 0 false, anything else true
using WordBool = std::int16_t;
using Single = float;
using Double = double;
using Extended = double;  // the 80-bit type is only a stream format here
using Pointer = void*;

using AnsiChar = char;
using WideChar = char16_t;
using AnsiString = std::string;     // 8-bit; UTF-8 text
using WideString = std::u16string;  // UTF-16
using UTF8String = std::string;

/// Days since 1899-12-30, time of day as the fraction.
using TDateTime = double;

using HRESULT = std::int32_t;

inline constexpr Integer MaxInt = 0x7FFFFFFF;
inline constexpr Int64 MaxInt64 = 0x7FFFFFFFFFFFFFFF;

/// Pascal's Boolean out of a LongBool or any integer.
constexpr bool ToBool(LongBool Value) { return Value != 0; }

}  // namespace qw
