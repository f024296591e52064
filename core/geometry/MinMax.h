#pragma once
// Global min and max for the library's scalar types. Integers compare in their own type
// (char is signed). The floating forms decide ties for the second argument: on equal values
// the second is returned, so max(0.0f, -0.0f) is -0.0f. The names are parenthesised so that
// min and max macros, should a Windows header have defined them, cannot rewrite them.

#define QEL_MINMAX_INTEGER(T)                                                  \
  inline T(max)(T a, T b) { return a > b ? a : b; }                            \
  inline T(min)(T a, T b) { return a < b ? a : b; }                            \
  inline T(max)(T a, T b, T c) { return (max)((max)(a, b), c); }              \
  inline T(min)(T a, T b, T c) { return (min)((min)(a, b), c); }

// char compares as signed whatever the compiler's default for plain char.
inline char(max)(char a, char b) { return (signed char)a > (signed char)b ? a : b; }
inline char(min)(char a, char b) { return (signed char)a < (signed char)b ? a : b; }
inline char(max)(char a, char b, char c) { return (max)((max)(a, b), c); }
inline char(min)(char a, char b, char c) { return (min)((min)(a, b), c); }
QEL_MINMAX_INTEGER(unsigned char)
QEL_MINMAX_INTEGER(short)
QEL_MINMAX_INTEGER(unsigned short)
QEL_MINMAX_INTEGER(long)
QEL_MINMAX_INTEGER(unsigned long)
#undef QEL_MINMAX_INTEGER

#define QEL_MINMAX_FLOATING(T)                                                 \
  inline T(max)(T a, T b) { return b >= a ? b : a; }                           \
  inline T(min)(T a, T b) { return b > a ? a : b; }                            \
  inline T(max)(T a, T b, T c) { return (max)((max)(a, b), c); }              \
  inline T(min)(T a, T b, T c) { return (min)((min)(a, b), c); }

QEL_MINMAX_FLOATING(float)
QEL_MINMAX_FLOATING(double)
#undef QEL_MINMAX_FLOATING
