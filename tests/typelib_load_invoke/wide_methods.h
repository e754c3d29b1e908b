// Methods of more words than the general registers hold and of mixed
// integer and floating parameters, shared by wide.idl (run through the C
// preprocessor) and the C++ object that implements them.
// X(name, result form, parameter list); every method's first parameter is
// `int Par0`, the list names the others as P(index, kind).
// Result forms: NONE (HRESULT), RET (HRESULT and an __int64 retval), R8 and
// R4 (the value itself, returned in a register).
#pragma once

// Each parameter kind as the description and as C++ name it.
#define FX_IDL_LL __int64
#define FX_IDL_INT int
#define FX_IDL_I2 short
#define FX_IDL_UI1 unsigned char
#define FX_IDL_R8 double
#define FX_IDL_R4 float
#define FX_CPP_LL LONGLONG
#define FX_CPP_INT int
#define FX_CPP_I2 SHORT
#define FX_CPP_UI1 BYTE
#define FX_CPP_R8 double
#define FX_CPP_R4 float

// Words count the instance, the parameters and the retval pointer.
#define FX_WORDS7(P) P(1, LL) P(2, I2) P(3, UI1) P(4, LL) P(5, INT)
#define FX_WORDS8(P) P(1, LL) P(2, I2) P(3, UI1) P(4, LL) P(5, INT)
#define FX_WORDS12(P) \
    P(1, LL) P(2, I2) P(3, UI1) P(4, LL) P(5, INT) P(6, I2) P(7, LL) P(8, UI1) P(9, INT) P(10, LL)
#define FX_WORDS16(P)                                                                                      \
    P(1, LL) P(2, I2) P(3, UI1) P(4, LL) P(5, INT) P(6, I2) P(7, LL) P(8, UI1) P(9, INT) P(10, LL) P(11, I2) \
        P(12, UI1) P(13, INT)
// Sixteen stack words: the most a register-word call passes.
#define FX_WORDS22(P)                                                                                      \
    P(1, LL) P(2, I2) P(3, UI1) P(4, LL) P(5, INT) P(6, I2) P(7, LL) P(8, UI1) P(9, INT) P(10, LL) P(11, I2) \
        P(12, UI1) P(13, INT) P(14, LL) P(15, I2) P(16, UI1) P(17, INT) P(18, LL) P(19, I2) P(20, LL)
// One word more.
#define FX_WORDS23(P) FX_WORDS22(P)
// Floating values in vector registers beside the integers in general ones.
#define FX_MIXED_REGS(P) P(1, R8) P(2, LL) P(3, R4) P(4, I2) P(5, R8)
#define FX_MIXED_FLOAT(P) P(1, R4) P(2, UI1) P(3, R4)
// Both kinds of register run out: the rest interleave on the stack in
// parameter order.
#define FX_MIXED_STACK(P)                                                                                  \
    P(1, R8) P(2, LL) P(3, R4) P(4, I2) P(5, R8) P(6, UI1) P(7, R8) P(8, LL) P(9, R4) P(10, INT) P(11, R8)   \
        P(12, R8) P(13, LL) P(14, R4) P(15, R8) P(16, I2) P(17, R4) P(18, LL)
// More stack words than a register-word call passes.
#define FX_MIXED_OVER(P)                                                                                   \
    FX_MIXED_STACK(P) P(19, R8) P(20, LL) P(21, R8) P(22, INT) P(23, R4) P(24, LL) P(25, R8) P(26, I2)      \
        P(27, R8) P(28, INT) P(29, LL) P(30, R8)

#define FX_WIDE_METHODS(X)             \
    X(Words7, NONE, FX_WORDS7)         \
    X(Words8, RET, FX_WORDS8)          \
    X(Words12, NONE, FX_WORDS12)       \
    X(Words16, RET, FX_WORDS16)        \
    X(Words22, NONE, FX_WORDS22)       \
    X(Words23, RET, FX_WORDS23)        \
    X(MixedRegs, R8, FX_MIXED_REGS)    \
    X(MixedFloat, R4, FX_MIXED_FLOAT)  \
    X(MixedStack, RET, FX_MIXED_STACK) \
    X(MixedStackR8, R8, FX_MIXED_STACK) \
    X(MixedOver, R4, FX_MIXED_OVER)
