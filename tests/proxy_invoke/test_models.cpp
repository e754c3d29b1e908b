// A view's model through type information. Qt 5 registers a pointer to each
// QObject subclass as a type of its own ("QAbstractItemModel*"): such a
// property is described as Qt's QObject pointer. A model answers its column
// titles and rows through headerData and data (a QVariant result, an
// enumeration argument).
#include <QItemSelectionModel>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTreeView>

#include "invoke_fixture.h"
#include "wrappers_plugin.h"

using invoke_test::Dispatch;
using invoke_test::Int;
using invoke_test::Text;

namespace {

class ModelTest : public invoke_test::PluginTest
{
protected:
    // Reads a property whose value is an object: the pointer the factory was handed.
    void* ObjectProperty(QObject* object, const char16_t* name, std::u16string* typeName)
    {
        factory().calls.clear();
        VARIANT result;
        VariantInit(&result);
        const HRESULT hr = Call(object, name, DISPATCH_PROPERTYGET, {}, &result);
        EXPECT_EQ(hr, S_OK);
        EXPECT_EQ(result.vt, VT_DISPATCH);
        VariantClear(&result);
        if (FAILED(hr) || factory().calls.size() != 1) return nullptr;
        *typeName = factory().calls[0].typeName;
        return factory().calls[0].value.value<void*>();
    }
    // Calls a method whose result is a QVariant: the value the factory was handed.
    QVariant VariantResult(QObject* object, const char16_t* name, std::vector<VARIANT> args, HRESULT* hr)
    {
        factory().calls.clear();
        VARIANT result;
        VariantInit(&result);
        *hr = Call(object, name, DISPATCH_METHOD, std::move(args), &result);
        VariantClear(&result);
        if (FAILED(*hr) || factory().calls.size() != 1 || factory().calls[0].typeName != u"QVariant") return {};
        const QVariant& held = factory().calls[0].value;
        return held.userType() == QMetaType::QVariant ? held.value<QVariant>() : held;
    }
};

}  // namespace

TEST_F(ModelTest, AViewsModelAnswersItsTitlesAndRows)
{
    QStandardItemModel files(0, 2);
    files.setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("Size")});
    files.appendRow({new QStandardItem(QStringLiteral("report.pdf")), new QStandardItem(QStringLiteral("120 KB"))});
    files.appendRow({new QStandardItem(QStringLiteral("notes.txt")), new QStandardItem(QStringLiteral("2 KB"))});
    QSortFilterProxyModel sorted;
    sorted.setSourceModel(&files);
    QTreeView view;
    view.setModel(&sorted);

    std::u16string typeName;
    EXPECT_EQ(ObjectProperty(view.selectionModel(), u"model", &typeName), static_cast<void*>(&sorted));
    EXPECT_EQ(typeName, u"QObject*");
    EXPECT_EQ(ObjectProperty(&sorted, u"sourceModel", &typeName), static_cast<void*>(&files));
    EXPECT_EQ(typeName, u"QObject*");

    HRESULT hr = E_FAIL;
    for (QAbstractItemModel* model : {static_cast<QAbstractItemModel*>(&files), static_cast<QAbstractItemModel*>(&sorted)}) {
        SCOPED_TRACE(model->metaObject()->className());
        EXPECT_EQ(VariantResult(model, u"headerData", {Int(1), Int(Qt::Horizontal), Int(Qt::DisplayRole)}, &hr),
                  QVariant(QStringLiteral("Size")));
        EXPECT_EQ(hr, S_OK);
        EXPECT_EQ(VariantResult(model, u"headerData", {Int(0), Int(Qt::Vertical), Int(Qt::DisplayRole)}, &hr),
                  QVariant(1));
        // An index of the model, as a host gets one from a wrapper member.
        QModelIndex index = model->index(1, 0);
        IDispatch* exposer = invoke_test::Expose(u"QModelIndex", &index);
        ASSERT_NE(exposer, nullptr);
        EXPECT_EQ(VariantResult(model, u"data", {Dispatch(exposer), Int(Qt::DisplayRole)}, &hr),
                  QVariant(QStringLiteral("notes.txt")));
        EXPECT_EQ(hr, S_OK);
        exposer->Release();
    }
    // A value of no enumeration is refused before Qt sees it.
    VARIANT result;
    VariantInit(&result);
    EXPECT_EQ(Call(&files, u"headerData", DISPATCH_METHOD, {Int(1), Int(7), Int(Qt::DisplayRole)}, &result),
              E_INVALIDARG);
    EXPECT_EQ(Call(&files, u"headerData", DISPATCH_METHOD, {Int(1), Text(u"one"), Int(Qt::DisplayRole)}, &result),
              DISP_E_TYPEMISMATCH);
    VariantClear(&result);
}

// Writing such a property takes an object of the property's class only.
TEST_F(ModelTest, ASourceModelIsSetFromAnObjectOfItsClass)
{
    QStandardItemModel first, second;
    QSortFilterProxyModel sorted;
    sorted.setSourceModel(&first);
    QObject plain;
    IDispatch* model = invoke_test::Expose(u"QSortFilterProxyModel", &second);  // an exposer yielding the object
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(Call(&sorted, u"sourceModel", DISPATCH_PROPERTYPUT, {Dispatch(model)}, nullptr), S_OK);
    EXPECT_EQ(sorted.sourceModel(), &second);
    model->Release();
    IDispatch* other = invoke_test::Expose(u"QSortFilterProxyModel", &plain);
    ASSERT_NE(other, nullptr);
    EXPECT_NE(Call(&sorted, u"sourceModel", DISPATCH_PROPERTYPUT, {Dispatch(other)}, nullptr), S_OK);
    EXPECT_EQ(sorted.sourceModel(), &second);
    other->Release();
}
