#pragma once

// A ready SQL value: what some callers pass for one column of a SET text, one literal with its
// own quotes. Exactly one literal is accepted, with blanks around it: '…' (a quote doubled
// inside), N'…', a number (sign, digits, a decimal point) or NULL. Its value is then written
// back as that one value through the formatter's quoting, so the text can never carry SQL of
// its own.
//
//   std::string set;
//   if (!readySqlAssignment("NetHostName", text, set)) { setError(MM_STATUS_INVALID_ARGUMENT); return -1; }

#include <string>

// "column = <the literal's value>" in set; false (set untouched) unless text is one literal.
bool readySqlAssignment(const char* column, const char* text, std::string& set);
