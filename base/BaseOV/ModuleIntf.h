// The module object's listener part, shared by both plug-ins: the host
// registers unload listeners, and the entry function tells them at detach.
// Each plug-in compiles this code in and so has its own module lock and
// cached file name.
#pragma once

#include <windows.h>
#include <atlbase.h>

#include "kvQtModule.h"

#include <vector>

namespace BaseOV {

// The recursive lock of module-object creation, the listener lists and detach.
CComAutoCriticalSection& GetModuleLock();

// This plug-in's file name with extension, without folder; cached on first use.
LPCWSTR GetModuleFileNameOnly();

template <class T>
class IovModuleIntfImpl : public IovModuleIntf
{
public:
    using ListenerList = std::vector<IUnknown*>;

    STDMETHOD(AddUnloadListener)(IUnknown* listener) override { return Add(m_listeners, listener); }
    STDMETHOD(RemoveUnloadListener)(IUnknown* listener) override { return Remove(m_listeners, listener); }
    STDMETHOD(AddLateUnloadListener)(IUnknown* listener) override { return Add(m_lateListeners, listener); }
    STDMETHOD(RemoveLateUnloadListener)(IUnknown* listener) override { return Remove(m_lateListeners, listener); }

    virtual ~IovModuleIntfImpl()
    {
        ReleaseAll(m_lateListeners);
        ReleaseAll(m_listeners);
    }

    // Tells every listener of the list, in insertion order. Works on a copy, so
    // a listener that changes the lists changes the next round, not this one.
    static HRESULT NotifyUnload(IovModuleIntf* module, const ListenerList& list)
    {
        CComCritSecLock<CComAutoCriticalSection> lock(GetModuleLock());
        ListenerList copy(list);
        for (IUnknown* p : copy) p->AddRef();
        BSTR fileName = ::SysAllocString(GetModuleFileNameOnly());
        for (IUnknown* p : copy) static_cast<IModuleUnloadListener*>(p)->OnModuleUnload(fileName, module);
        ::SysFreeString(fileName);
        for (IUnknown* p : copy) p->Release();
        return S_OK;
    }

    const ListenerList& UnloadListeners() const { return m_listeners; }
    const ListenerList& LateUnloadListeners() const { return m_lateListeners; }

private:
    static HRESULT Add(ListenerList& list, IUnknown* listener)
    {
        CComCritSecLock<CComAutoCriticalSection> lock(GetModuleLock());
        for (IUnknown* p : list)
            if (p == listener) return E_FAIL;
        list.push_back(listener);
        listener->AddRef();
        return S_OK;
    }
    static HRESULT Remove(ListenerList& list, IUnknown* listener)
    {
        IUnknown* removed = nullptr;
        {
            CComCritSecLock<CComAutoCriticalSection> lock(GetModuleLock());
            for (auto it = list.begin(); it != list.end(); ++it) {
                if (*it == listener) {
                    removed = *it;
                    list.erase(it);
                    break;
                }
            }
            if (list.empty()) ListenerList().swap(list);
        }
        if (removed) removed->Release();
        return S_OK;
    }
    static void ReleaseAll(ListenerList& list)
    {
        ListenerList items;
        items.swap(list);
        for (IUnknown* p : items) p->Release();
    }

    ListenerList m_listeners;      // told first
    ListenerList m_lateListeners;  // told after every listener of the first list
};

}  // namespace BaseOV
