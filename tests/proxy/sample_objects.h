// Qt classes whose members the tests look at through the type information.
#pragma once

#include <QModelIndex>
#include <QObject>
#include <QRect>
#include <QString>
#include <QWidget>

class SampleObject : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int count READ count WRITE setCount)
    Q_PROPERTY(QString title READ title)
    Q_PROPERTY(bool active READ isActive WRITE setActive)
    Q_PROPERTY(QModelIndex current READ current)
    Q_PROPERTY(long big READ big)

public:
    int count() const { return m_count; }
    void setCount(int c) { m_count = c; }
    QString title() const { return QStringLiteral("Sample"); }
    bool isActive() const { return m_active; }
    void setActive(bool a) { m_active = a; }
    QModelIndex current() const { return {}; }
    long big() const { return m_long; }

    int lastInt = 0;
    QString lastText;
    long m_long = 0;
    int m_count = 0;
    bool m_active = false;
    int tenSum = 0;
    int tenFirst = 0;
    int tenLast = 0;

public slots:
    void setValue(int v) { lastInt = v; }
    void setValue(const QString& s) { lastText = s; }
    bool isOdd(int v) const { return v % 2 != 0; }
    int twice(int v) const { return 2 * v; }
    long echoLong(long v) { return m_long = v; }
    QString name() const { return QStringLiteral("sample"); }
    QRect area() const { return QRect(1, 2, 3, 4); }
    QModelIndex currentIndex() const { return {}; }
    void ten(int a, int b, int c, int d, int e, int f, int g, int h, int i, int j)
    {
        tenFirst = a;
        tenLast = j;
        tenSum = a + b + c + d + e + f + g + h + i + j;
    }
    void eleven(int, int, int, int, int, int, int, int, int, int, int) {}

signals:
    void changed(int value);

private slots:
    void hidden() {}
};

// Declares a method its superclass has, and one of its own.
class SampleChild : public SampleObject
{
    Q_OBJECT
public slots:
    int twice(int v) const { return 3 * v; }
    int own() const { return 7; }
};

// A class with its own meta-object and no members of its own.
class SampleEmpty : public SampleObject
{
    Q_OBJECT
};

// Two classes whose names differ only in case.
class SampleCase : public QObject
{
    Q_OBJECT
};
class SAMPLECASE : public QObject
{
    Q_OBJECT
};
