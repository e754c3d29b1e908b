// The base of every helper object the controls helper hands out.
#pragma once

#include <windows.h>
#include <atlbase.h>
#include <atlcom.h>

// Its own COM identity; host threads share it.
class CkvQtBaseControlHelper : public CComObjectRootEx<CComMultiThreadModelNoCS>
{
public:
    virtual ~CkvQtBaseControlHelper() = default;
};
