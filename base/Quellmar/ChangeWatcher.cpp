/*
 * Compares a source's current value with the one read at construction, and separately forwards
 * calls to a bound function.
 */
#include "ChangeWatcher.h"

namespace Quellmar {

ChangeWatcher::ChangeWatcher(IChangeSource* source)
    : m_changed(false), m_baseline(source ? source->CurrentValue() : 0), m_source(source)
{
}

bool ChangeWatcher::HasChanged()
{
    if (m_changed) return true;
    if (!m_source) return false;
    // Only calls sample the value: going from 5 to 6 and back between two calls goes unnoticed.
    m_changed = m_source->CurrentValue() != m_baseline;
    return m_changed;
}

IChangeSource* ChangeWatcher::GetObject() const
{
    IChangeSource* source = m_source;
    if (source) source->AddRef();
    return source;
}

HRESULT BoundCallback::Invoke(ULONG_PTR a, ULONG_PTR b, ULONG_PTR c)
{
    if (m_function) m_function(m_context, a, b, c);
    return S_OK;
}

}  // namespace Quellmar
