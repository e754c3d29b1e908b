// What object exposers and their type information need of the object
// manager, so that neither includes the manager: the manager implements it.
#pragma once

#include <windows.h>

#include <cstddef>

class QObject;
class QWidget;
class CkvQtObjectExposer;
struct IHostWrapperFactory;
namespace Quellmar {
class CStubManager;
}

class IExposerCatalog
{
public:
    // The manager object's own reference count.
    virtual ULONG STDMETHODCALLTYPE AddRef() = 0;
    virtual ULONG STDMETHODCALLTYPE Release() = 0;

    // The cache of object exposers, one per Qt class met so far.
    virtual int FindExposerIndex(const char* className) = 0;
    virtual CkvQtObjectExposer* ExposerAt(int position) = 0;
    virtual size_t ExposerCount() const = 0;

    virtual Quellmar::CStubManager* GetStubManager() = 0;
    virtual IHostWrapperFactory* GetHostWrapperFactory() = 0;

    // The identification properties of QObject and QWidget.
    virtual HRESULT STDMETHODCALLTYPE GetClassName(QObject* obj, BSTR* out) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetQtIndex(QWidget* w, int* out) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetQtText(QObject* obj, BSTR* out) = 0;

protected:
    ~IExposerCatalog() = default;
};
