#pragma once

#include <QString>

// A number as the system shows it: general form with up to 15 significant
// digits and no trailing zeros (50, 12.5, 3.75; 0.1 + 0.2 gives 0.3).
// Below 1e15 the text is never in exponent form (0.00001, not 1e-05); at most
// 15 decimals are shown, so floating-point dust such as -2.7e-17 shows as 0.
// Zero is always "0", never "-0". From 1e15 on, the exponent form is kept.
QString numberText(double value);
