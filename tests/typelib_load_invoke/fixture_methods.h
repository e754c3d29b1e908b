// Method lists shared by the fixture library's description (run through the
// C preprocessor before widl) and the C++ objects that implement it, so the
// vtable order of both comes from one place.
// X(name, IDL type, C++ type)
#pragma once

// One [in] parameter of each simple type.
#define FX_VALUE_PARAMS(X)                                \
    X(Disp, IDispatch*, IDispatch*)                       \
    X(Int, int, int)                                      \
    X(I4, long, LONG)                                     \
    X(R8, double, double)                                 \
    X(Uint, unsigned int, UINT)                           \
    X(Ui1, unsigned char, BYTE)                           \
    X(Ui2, unsigned short, USHORT)                        \
    X(I8, __int64, LONGLONG)                              \
    X(Ui8, unsigned __int64, ULONGLONG)                   \
    X(I2, short, SHORT)                                   \
    X(R4, float, float)                                   \
    X(Ui4, unsigned long, ULONG)

// One [in, out] parameter of each pointer type.
#define FX_POINTER_PARAMS(X)                              \
    X(PUi1, unsigned char*, BYTE*)                        \
    X(PPVoid, void**, void**)                             \
    X(PInt, int*, int*)                                   \
    X(PI4, long*, LONG*)                                  \
    X(PVoid, void*, void*)                                \
    X(PR8, double*, double*)                              \
    X(PPInt, int**, int**)                                \
    X(PUi2, unsigned short*, USHORT*)                     \
    X(PUint, unsigned int*, UINT*)                        \
    X(PPUi1, unsigned char**, BYTE**)                     \
    X(PUi4, unsigned long*, ULONG*)

// One [out, retval] result of each type.
#define FX_RESULTS(X)                                     \
    X(Disp, IDispatch*, IDispatch*)                       \
    X(I4, long, LONG)                                     \
    X(Int, int, int)                                      \
    X(R8, double, double)                                 \
    X(PVoid, void*, void*)                                \
    X(PUi1, unsigned char*, BYTE*)                        \
    X(Uint, unsigned int, UINT)                           \
    X(PInt, int*, int*)                                   \
    X(PPVoid, void**, void**)                             \
    X(I8, __int64, LONGLONG)                              \
    X(Ui2, unsigned short, USHORT)                        \
    X(Ui1, unsigned char, BYTE)                           \
    X(PUi2, unsigned short*, USHORT*)                     \
    X(R4, float, float)                                   \
    X(I2, short, SHORT)                                   \
    X(Ui8, unsigned __int64, ULONGLONG)                   \
    X(Ui4, unsigned long, ULONG)                          \
    X(PUi4, unsigned long*, ULONG*)                       \
    X(PUint, unsigned int*, UINT*)
