// Doubles as decimal text, the same on every platform: the match log is compared byte for
// byte between the desktop and the browser, and the C libraries' printf may differ.
#pragma once
#include <string>

namespace korv {

// The shortest decimal that reads back as exactly `v` (ties to the even digit), written as
// JSON and JavaScript write numbers: "0.1", "0.30000000000000004", "62", "-0", "1e+21",
// "1.5e-7". Infinities and NaN have no JSON form: "inf", "-inf" and "nan".
std::string shortest_decimal(double v);

}  // namespace korv
