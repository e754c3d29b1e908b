// A small class whose members show what crosses a method call.
#pragma once

#include <QObject>
#include <QString>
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
