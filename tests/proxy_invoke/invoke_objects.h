// A small class whose members show what crosses a method call.
#pragma once

#include <QObject>
#include <QString>
#include <QVariant>
#include <QWidget>

class CallTarget : public QObject
{
    Q_OBJECT

public:
    QWidget* buddyWidget = nullptr;
    QWidget* taken = nullptr;
    int takeCalls = 0;
    QObject* watched = nullptr;
    int watchCalls = 0;
    QString text;
    int textCalls = 0;
    int pokes = 0;

    Q_INVOKABLE QWidget* buddy() const { return buddyWidget; }
    Q_INVOKABLE int answer() const { return 42; }

public slots:
    void take(QWidget* w)
    {
        taken = w;
        ++takeCalls;
    }
    void setText(const QString& s)
    {
        text = s;
        ++textCalls;
    }
    void poke() { ++pokes; }
    void watch(QObject* o)
    {
        watched = o;
        ++watchCalls;
    }
};

// Properties read by the proxy beside Qt's own read.
class PropertyHolder : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString label READ label)
    Q_PROPERTY(int count READ count)

public:
    QString label() const { return QStringLiteral("own"); }
    int count() const { return 7; }
};

// Answers a read of its label with the address of a text it keeps, as a
// meta-call may: Qt then copies the value from there.
class AddressAnswers : public PropertyHolder
{
public:
    QString kept = QStringLiteral("kept");
    int qt_metacall(QMetaObject::Call call, int id, void** argv) override
    {
        if (call == QMetaObject::ReadProperty && id == metaObject()->indexOfProperty("label")) {
            argv[0] = &kept;
            return -1;
        }
        return PropertyHolder::qt_metacall(call, id, argv);
    }
};

// Answers reads with a variant and a status, as a dynamic meta-object does;
// the text lives on the heap, so a variant not let go of is a leak.
class VariantAnswers : public PropertyHolder
{
public:
    int qt_metacall(QMetaObject::Call call, int id, void** argv) override
    {
        const QMetaObject* meta = metaObject();
        if (call == QMetaObject::ReadProperty &&
            (id == meta->indexOfProperty("label") || id == meta->indexOfProperty("count"))) {
            *static_cast<QVariant*>(argv[1]) = id == meta->indexOfProperty("label")
                                                   ? QVariant(QString::fromLatin1("from a variant"))
                                                   : QVariant(8);
            *static_cast<int*>(argv[2]) = 1;
            return -1;
        }
        return PropertyHolder::qt_metacall(call, id, argv);
    }
};
