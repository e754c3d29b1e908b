// Flags arguments as a host passes them: its own 32-bit integer under a name
// of the flags type (the member reference's, Qt's spelling or Qt's typedef),
// read by the member when it runs; and flags results, which another member
// takes the same way.
#include <QtCore/QItemSelectionModel>
#include <QtGui/QStandardItemModel>
#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>
#include <QtWidgets/QWidget>

#include <cstdint>
#include <string>

#include "widget_test_support.h"

using namespace members_test;
using namespace widgets_test;

namespace {

// Checks that a flags argument is read from the 32-bit integer behind its exposer at the time of
// the call, and that a flags result can serve as such an argument. The first test creates exposers
// by type name and compares address and value with the host's integer. The second passes exposers
// to layout, window, selection and text search members, changing two of the integers between
// calls. The third feeds one label's alignment result to another label. Exposers made here point
// at local variables, so those must outlive the calls.
std::string Narrow(const char16_t* s) { return std::string(s, s + std::char_traits<char16_t>::length(s)); }

TEST(FlagsArguments, EveryNameOfAFlagsTypeMakesAnExposerOverTheHostsInteger)
{
    // AlignRight is 0x02 and AlignVCenter 0x80, so the integer holds 0x82, or 130. It serves
    // unrelated flags types too, since only the bits' passage is checked, not their meaning.
    int32_t bits = Qt::AlignRight | Qt::AlignVCenter;
    // A QFlag exposer for a type without a flags class of its own, else one of that class.
    for (const char16_t* name : {u"QFlags<enum Qt::AlignmentFlag>", u"QFlags<Qt::AlignmentFlag>", u"Qt::Alignment",
                                 u"QFlags<enum QFileDialog::Option>", u"QFileDialog::Options",
                                 u"QFlags<enum QItemSelectionModel::SelectionFlag>", u"QTextDocument::FindFlags",
                                 u"Qt::WindowStates", u"QFile::Permissions"}) {
        SCOPED_TRACE(Narrow(name));
        CComPtr<IDispatch> x;
        ASSERT_EQ(Manager()->CreateWrapperByTypeName(name, &bits, &x), S_OK);
        // The address must be the host's own: an exposer over a copy would pass the value check
        // below, yet miss later writes to the integer.
        EXPECT_EQ(InstanceOf(x), &bits);
        const bool ownClass = Narrow(name) == "QFile::Permissions";
        EXPECT_EQ(Num(Call(x, ownClass ? "QFlags_enum_QFile_Permission__operator_int" : "QFlag_operator_int")), bits);
    }
    // Near misses are refused: an enum's name without QFlags, a lower-case spelling, a space
    // before the closing bracket, and QFlags around a type that is already a flags type.
    for (const char16_t* name : {u"Qt::AlignmentFlag", u"Qt::alignment", u"QFlags<enum Qt::AlignmentFlag >",
                                 u"QFlags<Qt::Alignment>"}) {
        SCOPED_TRACE(Narrow(name));
        CComPtr<IDispatch> x;
        EXPECT_EQ(Manager()->CreateWrapperByTypeName(name, &bits, &x), E_NOINTERFACE);
    }
}

TEST(FlagsArguments, MembersReadTheHostsIntegerWhenTheyRun)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    // The label has no parent until addWidget puts it under the layout's window, which then owns
    // and deletes it.
    auto* label = new QLabel("aligned");
    QStandardItemModel model(3, 2);
    QItemSelectionModel selection(&model);
    QModelIndex b1 = model.index(0, 1), c0 = model.index(2, 0);
    QTextDocument doc("one two one two");
    QString two("two");
    int32_t alignment = Qt::AlignRight | Qt::AlignBottom, state = Qt::WindowMaximized;
    int32_t select = QItemSelectionModel::Select, rows = QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows;
    int32_t find = QTextDocument::FindBackward;
    CComPtr<IDispatch> lx = Make(u"QVBoxLayout", layout), labelX = Make(u"QLabel", label), wx = Make(u"QWidget", &window);
    CComPtr<IDispatch> sx = Make(u"QItemSelectionModel", &selection), b1x = Make(u"QModelIndex", &b1),
                       c0x = Make(u"QModelIndex", &c0);
    CComPtr<IDispatch> dx = Make(u"QTextDocument", &doc), twoX = Make(u"QString", &two);
    CComPtr<IDispatch> alignX = Make(u"Qt::Alignment", &alignment), stateX = Make(u"Qt::WindowStates", &state);
    CComPtr<IDispatch> selectX = Make(u"QFlags<enum QItemSelectionModel::SelectionFlag>", &select),
                       rowsX = Make(u"QFlags<enum QItemSelectionModel::SelectionFlag>", &rows);
    CComPtr<IDispatch> findX = Make(u"QTextDocument::FindFlags", &find);
    // Neither search can answer -1 with a hit, so a failed call or an empty result shows up in the
    // checks at the end.
    int backward = -1, forward = -1;
    FromHost([&] {
        EXPECT_EQ(Call(lx, "QBoxLayout_addWidget", {Obj(labelX), Int(0), Obj(alignX)}).hr, S_OK);
        EXPECT_EQ(Call(wx, "QWidget_setWindowState", {Obj(stateX)}).hr, S_OK);
        state = Qt::WindowMinimized;  // the same exposer, read again at the next call
        EXPECT_EQ(Call(wx, "QWidget_setWindowState", {Obj(stateX)}).hr, S_OK);
        EXPECT_EQ(Call(sx, "QItemSelectionModel_select", {Obj(b1x), Obj(selectX)}).hr, S_OK);
        // ClearAndSelect drops the cell (0, 1) selected before, and Rows widens (2, 0) to the
        // whole row, which gives two selected indexes.
        EXPECT_EQ(Call(sx, "QItemSelectionModel_select", {Obj(c0x), Obj(rowsX)}).hr, S_OK);
        // The text has 15 characters and characterCount adds the final paragraph separator, so the
        // search starts at 15 and runs back to the "two" at 12.
        const Result back = Call(dx, "QTextDocument_find_4", {Obj(twoX), Int(doc.characterCount() - 1), Obj(findX)});
        if (const QTextCursor* hit = Out<QTextCursor>(back)) backward = hit->selectionStart();
        // Clearing the integer turns the same exposer into a forward search, which finds the first
        // "two" at 4.
        find = 0;
        const Result ahead = Call(dx, "QTextDocument_find_4", {Obj(twoX), Int(0), Obj(findX)});
        if (const QTextCursor* hit = Out<QTextCursor>(ahead)) forward = hit->selectionStart();
    });
    EXPECT_EQ(layout->itemAt(0)->alignment(), Qt::AlignRight | Qt::AlignBottom);
    EXPECT_EQ(window.windowState(), Qt::WindowMinimized);
    EXPECT_EQ(selection.selectedRows(), QModelIndexList{c0});
    EXPECT_EQ(selection.selectedIndexes().size(), 2) << "the row cleared the other cell and took both columns";
    EXPECT_EQ(backward, 12);
    EXPECT_EQ(forward, 4);
}

// A flags result is an exposer over a copy of its bits, which a member takes
// as it takes the host's own.
TEST(FlagsArguments, AFlagsResultPassesOnAsAnArgument)
{
    // A new label is aligned left and vertically centred, so the final check passes only if the
    // bits really reached the second label.
    QLabel from, to;
    from.setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    CComPtr<IDispatch> fx = Make(u"QLabel", &from), tx = Make(u"QLabel", &to);
    FromHost([&] {
        Result aligned = Call(fx, "QLabel_alignment");
        EXPECT_EQ(FlagBits(aligned), int(Qt::AlignHCenter | Qt::AlignTop));
        EXPECT_EQ(Call(tx, "QLabel_setAlignment_2", {Obj(aligned.Dispatch())}).hr, S_OK);
    });
    EXPECT_EQ(to.alignment(), Qt::AlignHCenter | Qt::AlignTop);
}

}  // namespace
