// The data of ordinary test work: an application's log, a list, a table and
// a tree of items, shared by the table test and the benchmark.
#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtGui/QStandardItemModel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QTableWidget>

#include <cstring>

namespace ordinary {

// A log of exactly n characters: timestamped lines of the kinds a service
// writes, some loading items, some reporting a connection reset (a kind
// without a number is taken as it is: arg would warn of one missing).
inline QString Log(int n)
{
    static const char* const kinds[] = {
        "INFO loading %1 items from the cache",  "DEBUG polling the queue",
        "ERROR connection %1 was reset by peer", "INFO processing request %1",
        "WARN retrying after a timeout",         "INFO saved %1 items",
    };
    QString log;
    log.reserve(n + 128);
    for (int line = 0; log.size() < n; ++line)
        log += QString("2024-05-%1 12:%2:%3 ")
                   .arg(1 + line % 28, 2, 10, QChar('0'))
                   .arg(line / 60 % 60, 2, 10, QChar('0'))
                   .arg(line % 60, 2, 10, QChar('0')) +
               (std::strstr(kinds[line % 6], "%1") ? QString(kinds[line % 6]).arg(line) : QString(kinds[line % 6])) +
               '\n';
    log.truncate(n);
    return log;
}

// n words of running prose, no line breaks.
inline QString Prose(int n)
{
    static const char* const words[] = {"the", "connection", "to", "server", "was", "reset", "while", "loading"};
    QString s;
    while (s.size() < n) s += QString(words[s.size() % 8]) + ' ';
    s.truncate(n);
    return s;
}

// A licence page of n characters: lines of about 70, paragraphs between.
inline QString Licence(int n)
{
    static const char* const words[] = {"the", "software", "is", "provided", "as", "is", "without", "warranty",
                                        "of", "any", "kind,", "express", "or", "implied,", "including", "but",
                                        "not", "limited", "to", "merchantability."};
    QString s;
    for (int i = 0, column = 0; s.size() < n; ++i) {
        const QString word = words[i % 20];
        s += word;
        column += word.size() + 1;
        if (column < 70) {
            s += ' ';
            continue;
        }
        s += i % 7 == 0 ? "\n\n" : "\n";
        column = 0;
    }
    s.truncate(n);
    return s;
}

// A path of n characters, folders of a dozen each.
inline QString Path(int n)
{
    QString s = "/home/user";
    for (int i = 0; s.size() < n; ++i) s += QString("/folder-%1").arg(i, 4, 10, QChar('0'));
    s.truncate(n);
    return s;
}

// n lines of a status text.
inline QString Lines(int n)
{
    QStringList lines;
    for (int i = 0; i < n; ++i) lines << QString("line %1 of the status").arg(i);
    return lines.join('\n');
}

// n characters without a break: a base64 blob.
inline QString Blob(int n)
{
    static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    QString s(n, QChar());
    for (int i = 0; i < n; ++i) s[i] = QLatin1Char(digits[(i * 7 + i / 64) % 64]);
    return s;
}

// Cells "item <n>", n counted row by row.
inline void FillTable(QTableWidget& t, int rows, int columns)
{
    t.setRowCount(rows);
    t.setColumnCount(columns);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) t.setItem(r, c, new QTableWidgetItem(QString("item %1").arg(r * columns + c)));
}

inline void FillList(QListWidget& l, int n)
{
    QStringList texts;
    texts.reserve(n);
    for (int i = 0; i < n; ++i) texts << QString("item %1").arg(i);
    l.addItems(texts);
}

// A tree of a x b x c nodes named by their path ("0.0.0").
inline void FillTree(QStandardItemModel& m, int a, int b, int c)
{
    for (int i = 0; i < a; ++i) {
        auto* top = new QStandardItem(QString::number(i));
        for (int j = 0; j < b; ++j) {
            auto* mid = new QStandardItem(QString("%1.%2").arg(i).arg(j));
            QList<QStandardItem*> leaves;
            for (int k = 0; k < c; ++k) leaves << new QStandardItem(QString("%1.%2.%3").arg(i).arg(j).arg(k));
            mid->appendRows(leaves);
            top->appendRow(mid);
        }
        m.appendRow(top);
    }
}

}  // namespace ordinary
