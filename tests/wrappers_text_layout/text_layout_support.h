// What the text layout tests share: a layout of a fixed-pitch font, laid out
// through the plug-in.
#pragma once

#include <QtGui/QFont>
#include <QtGui/QFontMetricsF>
#include <QtGui/QTextLayout>

#include <string>
#include <utility>
#include <vector>

#include "../wrappers_widgets/widget_test_support.h"

namespace layout_test {

// A layout of text in a fixed-pitch font: every character is `advance` wide.
struct Laid {
    QFont font{"DejaVu Sans Mono"};
    QTextLayout layout;
    qreal advance = 0;
    CComPtr<IDispatch> d;
    explicit Laid(const QString& text)
    {
        font.setPixelSize(12);
        layout.setText(text);
        layout.setFont(font);
        advance = QFontMetricsF(font).horizontalAdvance(QLatin1Char('a'));
        d = members_test::Make(u"QTextLayout", &layout);
    }

    // Lays the text out through the plug-in, each line `width` wide under the
    // one before; the exposers of the lines it made.
    std::vector<members_test::Result> LayOut(double width)
    {
        using members_test::Call;
        std::vector<members_test::Result> lines;
        EXPECT_EQ(Call(d, "QTextLayout_beginLayout").hr, S_OK);
        double y = 0;
        for (;;) {
            members_test::Result line = Call(d, "QTextLayout_createLine");
            EXPECT_EQ(line.hr, S_OK);
            if (line.hr != S_OK || widgets_test::Num(Call(line.Dispatch(), "QTextLine_isValid")) == 0) break;
            EXPECT_EQ(Call(line.Dispatch(), "QTextLine_setLineWidth", {members_test::R8(width)}).hr, S_OK);
            QPointF at(0, y);
            EXPECT_EQ(Call(line.Dispatch(), "QTextLine_setPosition", {members_test::Obj(members_test::Make(u"QPointF", &at))}).hr, S_OK);
            y += widgets_test::Num(Call(line.Dispatch(), "QTextLine_height"));
            lines.push_back(std::move(line));
        }
        EXPECT_EQ(Call(d, "QTextLayout_endLayout").hr, S_OK);
        return lines;
    }
};

// Calls each member on its exposer with a carrying notificator in place, so
// that results of types the factory does not know reach the test; the type
// names the manager asked for go to *types.
inline std::vector<members_test::Result> Carried(std::initializer_list<std::pair<IDispatch*, const char*>> calls,
                                                 std::vector<std::u16string>* types = nullptr)
{
    members_test::CarryingNotificator notificator;
    members_test::SetNotificator(&notificator);
    std::vector<members_test::Result> results;
    for (const auto& c : calls) results.push_back(members_test::Call(c.first, c.second));
    members_test::SetNotificator(nullptr);
    if (types) *types = notificator.types;
    return results;
}

}  // namespace layout_test
