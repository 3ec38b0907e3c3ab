#pragma once
// How the program reads numbers out of sentence fields and typed texts: whole numbers like the
// C library's atoi, reals like atof, both over a field that is not zero-terminated. Neither
// allocates nor depends on the process locale.

#include <cstdint>
#include <string_view>

namespace marvenna {

// atoi: leading white space, an optional sign, decimal digits, stop at the first other
// character; 0 when there are no digits. Out of range saturates like strtol on a 64-bit long
// and is then narrowed to 32 bits, as glibc's atoi does.
int32_t ReadWholeNumber(std::string_view field);

// atof in the "C" locale: leading white space, then whatever strtod accepts; 0 when nothing.
double ReadRealNumber(std::string_view field);

// Real to whole number, truncating toward zero. NaN reads 0; values beyond the 32-bit range
// saturate (a damaged field must not turn into undefined behaviour).
int32_t TruncToInt(double value);

// a - b and a + b with the 32-bit wrap-around of the handheld's arithmetic.
int32_t WrappingSub(int32_t a, int32_t b);
int32_t WrappingAdd(int32_t a, int32_t b);

}  // namespace marvenna
