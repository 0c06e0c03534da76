// Text forms of floating-point numbers shared by messages, preference files and JSON:
// the shortest decimal digits that read back to the same value, laid out in the styles
// the system's texts use.
#pragma once

#include <string>

namespace orv_core::float_text {

// Plain notation, never an exponent; a whole value has no fraction ("5", "0.7",
// "100000000000000000000"); "NaN", "inf" and "-inf" for the non-finite values.
std::string display(double value);
std::string display(float value);

// Like display, but a whole value keeps ".0" and very large or small magnitudes
// (below 1e-4 or from 1e16) take an exponent ("5.0", "1e20", "1e-5").
std::string debug(double value);
std::string debug(float value);

// The JSON writer's form: plain while the value has at most 16 digits before the point
// and its first significant digit lies within the first five places after it, whole
// values keeping ".0" ("5.0", "0.00001"); otherwise an exponent ("1e16", "1e-6",
// "1.5e-7"). A value that is not finite has no JSON form: the caller writes null.
std::string json(double value);
// The same text appended to `out`, without a text of its own on the way: the form of the
// many numbers of a saved game.
void append_json(std::string& out, double value);

// Fixed decimals with the given count of digits after the point, rounded on the exact
// binary value (ties to even), as "{:.2}" does.
std::string fixed(double value, int decimals);

}  // namespace orv_core::float_text
