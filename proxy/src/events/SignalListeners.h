// The listeners the events notifier sets up, one class per kind of control.
// Each connects to its control's signals (directly, so reports come on the
// emitting thread) or watches its mouse presses through an event filter.
#pragma once

#include <windows.h>

#include <QDateTime>
#include <QModelIndex>
#include <QObject>

#include "ObjectListener.h"
#include "controls/ItemTextCounts.h"

class QMouseEvent;
class QTreeWidgetItem;

// A listener that is also an event filter on its object. Qt filters only
// objects of the filter's own thread, so Attach moves a listener made on
// another thread to its object's thread before installing itself.
class CQObjectWithEventsListener : public CQObjectListener
{
    Q_OBJECT
public:
    void Attach() override;
    void Detach(bool disconnect) override;
    virtual bool OnMouseEvent(QObject* watched, QMouseEvent* event);
    bool eventFilter(QObject* watched, QEvent* event) override;

protected:
    bool m_bFilterFlag = false;
};

// Watches a child of its parent listener's object and reports for that object.
class CQObjectChildListener : public CQObjectWithEventsListener
{
    Q_OBJECT
public:
    void InitChild(CQObjectListener* parent, QObject* child, const GUID* kind);
    HRESULT Fire(const GUID* eventId, VARIANT value, LONG_PTR extra) override;

protected:
    CQObjectListener* m_pParent = nullptr;  // not owned
};

class CQCheckBoxListener : public CQObjectListener
{
    Q_OBJECT
public:
    void Attach() override;
private slots:
    void handleClicked(bool checked);
};

class CQToolButtonListener : public CQObjectListener
{
    Q_OBJECT
public:
    void Attach() override;
private slots:
    void handleClicked(bool checked);
};

class CQCalendarWidgetListener : public CQObjectListener
{
    Q_OBJECT
public:
    void Attach() override;
private slots:
    void handleSelectionChanged();
};

class CQAbstractSliderListener : public CQObjectListener
{
    Q_OBJECT
public:
    void Attach() override;
private slots:
    void handleValueChanged(int value);
};

class CQSpinBoxListener : public CQObjectListener
{
    Q_OBJECT
public:
    void Attach() override;
private slots:
    void handleValueChanged(int i);
};

class CQDoubleSpinBoxListener : public CQObjectListener
{
    Q_OBJECT
public:
    void Attach() override;
private slots:
    void handleValueChanged(double d);
};

class CQDateTimeEditListener : public CQObjectListener
{
    Q_OBJECT
public:
    void Attach() override;
private slots:
    void handleDateTimeChanged(QDateTime datetime);
};

class CQListWidgetListener : public CQObjectListener
{
    Q_OBJECT
public:
    void Attach() override;
private slots:
    void handleClicked(QModelIndex ModelIndex);
    void handleDoubleClicked(QModelIndex ModelIndex);

private:
    void Report(const QModelIndex& index, LONG_PTR doubleClick);
    CItemTextCounts m_counts{this};
};

class CQTableWidgetListener : public CQObjectListener
{
    Q_OBJECT
public:
    void Attach() override;
private slots:
    void handleClicked(QModelIndex ModelIndex);
    void handleDoubleClicked(QModelIndex ModelIndex);

private:
    void Report(const QModelIndex& index, BYTE doubleClick);
    CItemTextCounts m_counts{this};
};

class CQTreeWidgetListener : public CQObjectListener
{
    Q_OBJECT
public:
    void Attach() override;
    // One VARIANT for a path: a single element as it is, else the elements'
    // texts joined by "|", an index written in brackets.
    static void JoinPath(const std::vector<VARIANT>& path, VARIANT* out);
    static BSTR PathElementText(const VARIANT& element);

private slots:
    void handleItemClicked(QTreeWidgetItem* item, int column);
    void handleItemDoubleClicked(QTreeWidgetItem* item, int column);
    void handleItemExpanded(QTreeWidgetItem* item);
    void handleItemCollapsed(QTreeWidgetItem* item);

private:
    void ReportClick(QTreeWidgetItem* item, int column, BYTE doubleClick);
    void ReportPath(const GUID& eventId, QTreeWidgetItem* item);
    CItemTextCounts m_counts{this};
};

struct SectionClickInfo;

class CQHeaderViewListener : public CQObjectListener
{
    Q_OBJECT
public:
    void Attach() override;
    bool BuildSectionInfo(QObject* parent, int index, bool doubleClick, VARIANT* value, SectionClickInfo* info);

private slots:
    void handleSectionClicked(int index);
    void handleSectionDoubleClicked(int index);

private:
    void Report(int index, bool doubleClick);
    CItemTextCounts m_counts{this};
};

class CQComboBoxListener : public CQObjectWithEventsListener
{
    Q_OBJECT
public:
    void Attach() override;
    bool OnMouseEvent(QObject* watched, QMouseEvent* event) override;
private slots:
    void handleActivated(int index);

private:
    CItemTextCounts m_counts{this};
};

class CQTabWidgetListener : public CQObjectListener
{
    Q_OBJECT
public:
    void AttachChildren() override;
    void AddChildListener(QObject* child, const GUID* kind);

    // Reports presses on the tab bar for the tab widget.
    class CQTabBarListener : public CQObjectChildListener
    {
    public:
        bool OnMouseEvent(QObject* watched, QMouseEvent* event) override;
    };
};
