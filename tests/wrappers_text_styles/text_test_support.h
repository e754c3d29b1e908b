// What the text-family tests share: exposer arguments that live as long as the test.
#pragma once

#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>
#include <QtGui/QTextList>
#include <QtGui/QTextTable>

#include <vector>

#include "../wrappers_widgets/widget_test_support.h"

namespace text_test {

// Makes exposers for argument tables and holds them until it goes away.
struct Keep {
    std::vector<CComPtr<IDispatch>> held;
    VARIANT operator()(const char16_t* typeName, void* instance)
    {
        held.push_back(members_test::Make(typeName, instance));
        return members_test::Obj(held.back());
    }
};

// "alpha beta" / a three-by-two table / "gamma Alpha" / a list of "a" and "b",
// and an exposer of the table.
struct TextDoc {
    QTextDocument doc;
    QTextTable* table = nullptr;
    QTextList* list = nullptr;
    CComPtr<IDispatch> d, t;
    TextDoc()
    {
        QTextCursor c(&doc);
        c.insertText("alpha beta");
        table = c.insertTable(3, 2);
        c.movePosition(QTextCursor::End);
        c.insertText("gamma Alpha");
        c.insertBlock();
        list = c.insertList(QTextListFormat::ListDisc);
        c.insertText("a");
        c.insertBlock();
        c.insertText("b");
        d = members_test::Make(u"QTextDocument", &doc);
        t = members_test::Make(u"QTextTable", table);
    }
};

}  // namespace text_test
