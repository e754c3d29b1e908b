// The undo stack, group and command: push, undo, redo, clean state, macros,
// and the indexes and limits refused, from a host thread.
#include <QtWidgets/QUndoGroup>
#include <QtWidgets/QUndoStack>

#include <climits>
#include <memory>
#include <vector>

#include "block_pool.h"
#include "dialog_test_support.h"

using namespace members_test;
using namespace widgets_test;

namespace {

CComPtr<IDispatch> Str(QString* s) { return Make(u"QString", s); }

// A command of the application: counts its own redo and undo, and says when
// the stack deletes it. None lands where a deleted one was, whatever the
// allocator does: the plug-in refuses a command there, as nothing tells it
// from a host's pointer to the deleted one (the ordinary-calls row
// UndoCommandAtAReusedAddress), and these tests are about the rest.
struct Counting : QUndoCommand {
    static void* operator new(size_t size) { return BlockPool<Counting, Reuse::Never>::Take(size); }
    static void operator delete(void* p) { BlockPool<Counting, Reuse::Never>::Give(p); }

    Counting(const QString& text, int* value, bool* deleted = nullptr) : value(value), deleted(deleted) { setText(text); }
    ~Counting() override
    {
        if (deleted) *deleted = true;
    }
    void redo() override { ++*value; }
    void undo() override { --*value; }
    int id() const override { return ownId; }
    bool mergeWith(const QUndoCommand*) override { return true; }
    int* value;
    bool* deleted;
    int ownId = -1;  // -1: never merged
};

struct Stack {
    QUndoStack stack;
    int value = 0;
    CComPtr<IDispatch> s = Make(u"QUndoStack", &stack);
    Result Push(const QString& text, bool* deleted = nullptr)
    {
        return Call(s, "QUndoStack_push", {Obj(Make(u"QUndoCommand", new Counting(text, &value, deleted)))});
    }
};

TEST(UndoMembers, PushUndoRedoAndCleanState)
{
    Stack k;
    bool deleted = false;
    FromHost([&] {
        EXPECT_EQ(k.Push("first", &deleted).hr, S_OK);
        EXPECT_EQ(k.Push("second").hr, S_OK);
        // Qt's stack runs the application's redo.
        EXPECT_EQ(k.value, 2);
        EXPECT_EQ(Num(Call(k.s, "QUndoStack_count")), 2);
        EXPECT_EQ(Num(Call(k.s, "QUndoStack_index")), 2);
        EXPECT_EQ(TextOf(Call(k.s, "QUndoStack_undoText").Dispatch()), "second");
        EXPECT_EQ(Num(Call(k.s, "QUndoStack_canUndo")), 1);
        EXPECT_EQ(Num(Call(k.s, "QUndoStack_canRedo")), 0);
        EXPECT_EQ(Call(k.s, "QUndoStack_setClean").hr, S_OK);
        EXPECT_EQ(Num(Call(k.s, "QUndoStack_isClean")), 1);
        EXPECT_EQ(Num(Call(k.s, "QUndoStack_cleanIndex")), 2);
        EXPECT_EQ(Call(k.s, "QUndoStack_undo").hr, S_OK);
        EXPECT_EQ(k.value, 1);
        EXPECT_EQ(Num(Call(k.s, "QUndoStack_isClean")), 0);
        EXPECT_EQ(TextOf(Call(k.s, "QUndoStack_redoText").Dispatch()), "second");
        EXPECT_EQ(Call(k.s, "QUndoStack_redo").hr, S_OK);
        EXPECT_EQ(k.value, 2);
        EXPECT_EQ(Num(Call(k.s, "QUndoStack_isClean")), 1);
        EXPECT_EQ(Call(k.s, "QUndoStack_setIndex", {Int(0)}).hr, S_OK);
        EXPECT_EQ(k.value, 0);
        EXPECT_EQ(TextOf(Call(k.s, "QUndoStack_text", {Int(1)}).Dispatch()), "second");
        EXPECT_EQ(Call(k.s, "QUndoStack_setActive", {I4(5)}).hr, S_OK);
        EXPECT_EQ(Num(Call(k.s, "QUndoStack_isActive")), 1);
        EXPECT_EQ(Call(k.s, "QUndoStack_clear").hr, S_OK);
    });
    // The stack owned the command and deleted it.
    EXPECT_TRUE(deleted);
    EXPECT_EQ(k.stack.count(), 0);
}

TEST(UndoMembers, MacroIsOneStep)
{
    Stack k;
    QString name("both");
    FromHost([&] {
        EXPECT_EQ(Call(k.s, "QUndoStack_beginMacro", {Obj(Str(&name))}).hr, S_OK);
        EXPECT_EQ(k.Push("a").hr, S_OK);
        EXPECT_EQ(k.Push("b").hr, S_OK);
        EXPECT_EQ(Call(k.s, "QUndoStack_endMacro").hr, S_OK);
        EXPECT_EQ(Num(Call(k.s, "QUndoStack_count")), 1);
        EXPECT_EQ(TextOf(Call(k.s, "QUndoStack_undoText").Dispatch()), "both");
        EXPECT_EQ(k.value, 2);
        EXPECT_EQ(Call(k.s, "QUndoStack_undo").hr, S_OK);
        EXPECT_EQ(k.value, 0);
    });
}

TEST(UndoMembers, IndexesLimitsAndTextsRefusedWithTheStackUnchanged)
{
    Stack k;
    Counting* held = new Counting("held", &k.value);
    CComPtr<IDispatch> heldExposer = Make(u"QUndoCommand", held), nullExposer = Make(u"QUndoCommand", nullptr);
    // Undo views and the undo and redo actions show the commands' texts: one
    // past a line edit's longest is refused, the longest taken.
    QString tooLong(32768, QChar('x')), longest(32767, QChar('y'));
    CComPtr<IDispatch> tooLongX = Str(&tooLong), longestX = Str(&longest);
    FromHost([&] {
        ASSERT_EQ(Call(k.s, "QUndoStack_push", {Obj(heldExposer)}).hr, S_OK);
        ASSERT_EQ(k.Push("two").hr, S_OK);
        struct Refused {
            const char* member;
            std::vector<VARIANT> args;
            IDispatch* on = nullptr;  // the stack when null
        };
        const std::vector<Refused> cases = {
            {"QUndoStack_setIndex", {Int(-1)}},
            {"QUndoStack_setIndex", {Int(3)}},
            {"QUndoStack_setIndex", {Int(INT_MIN)}},
            {"QUndoStack_text", {Int(-1)}},
            {"QUndoStack_text", {Int(2)}},
            {"QUndoStack_text", {Int(INT_MAX)}},
            // Qt ignores a limit once commands are on the stack; a negative one never holds.
            {"QUndoStack_setUndoLimit", {Int(1)}},
            {"QUndoStack_setUndoLimit", {Int(-1)}},
            // A command the stack holds already would be deleted twice; null has no command.
            {"QUndoStack_push", {Obj(heldExposer)}},
            {"QUndoStack_push", {Obj(nullExposer)}},
            {"QUndoStack_beginMacro", {Obj(tooLongX)}},
            {"QUndoCommand_setText", {Obj(tooLongX)}, heldExposer},
        };
        for (const Refused& r : cases) {
            SCOPED_TRACE(r.member);
            EXPECT_EQ(Call(r.on ? r.on : k.s.p, r.member, r.args).hr, E_INVALIDARG);
            EXPECT_EQ(k.stack.count(), 2);
            EXPECT_EQ(k.stack.index(), 2);
            EXPECT_EQ(k.stack.undoLimit(), 0);
            EXPECT_EQ(k.value, 2);
            EXPECT_EQ(held->text(), "held");
        }
        EXPECT_EQ(Call(k.s, "QUndoStack_setIndex", {Int(2)}).hr, S_OK);
        EXPECT_EQ(Call(heldExposer, "QUndoCommand_setText", {Obj(longestX)}).hr, S_OK);
        EXPECT_EQ(held->text(), longest);
    });

    // On an empty stack a limit holds: the oldest command goes.
    Stack fresh;
    FromHost([&] {
        EXPECT_EQ(Call(fresh.s, "QUndoStack_setUndoLimit", {Int(2)}).hr, S_OK);
        EXPECT_EQ(Num(Call(fresh.s, "QUndoStack_undoLimit")), 2);
        for (const char* t : {"1", "2", "3"}) EXPECT_EQ(fresh.Push(t).hr, S_OK);
        EXPECT_EQ(Num(Call(fresh.s, "QUndoStack_count")), 2);
        EXPECT_EQ(TextOf(Call(fresh.s, "QUndoStack_text", {Int(0)}).Dispatch()), "2");
    });
}

TEST(UndoMembers, CommandsAStackDeletedOrHoldsAreRefused)
{
    Stack k, other;
    bool deletedFirst = false, deletedSecond = false;
    CComPtr<IDispatch> first = Make(u"QUndoCommand", new Counting("first", &k.value, &deletedFirst));
    CComPtr<IDispatch> second = Make(u"QUndoCommand", new Counting("second", &k.value, &deletedSecond));
    FromHost([&] {
        ASSERT_EQ(Call(k.s, "QUndoStack_push", {Obj(first)}).hr, S_OK);
        ASSERT_EQ(Call(k.s, "QUndoStack_push", {Obj(second)}).hr, S_OK);
        // A second stack would delete it again.
        EXPECT_EQ(Call(other.s, "QUndoStack_push", {Obj(first)}).hr, E_INVALIDARG);
        EXPECT_EQ(other.stack.count(), 0);
        // A push over an undone command deletes it; clear deletes them all.
        EXPECT_EQ(Call(k.s, "QUndoStack_undo").hr, S_OK);
        EXPECT_EQ(k.Push("third").hr, S_OK);
        EXPECT_TRUE(deletedSecond);
        EXPECT_EQ(Call(second, "QUndoCommand_text").hr, E_INVALIDARG);
        EXPECT_EQ(TextOf(Call(first, "QUndoCommand_text").Dispatch()), "first");
        EXPECT_EQ(Call(k.s, "QUndoStack_clear").hr, S_OK);
        EXPECT_TRUE(deletedFirst);
        for (IDispatch* gone : {first.p, second.p}) {
            EXPECT_EQ(Call(gone, "QUndoCommand_id").hr, E_INVALIDARG);
            EXPECT_EQ(Call(other.s, "QUndoStack_push", {Obj(gone)}).hr, E_INVALIDARG);
        }
        EXPECT_EQ(other.stack.count(), 0);
    });
}

// The application's own stack, filled by the application and reached from no
// window, view or the application object: its commands are still its own.
TEST(UndoMembers, CommandsOfAStackNothingReachesAreItsOwn)
{
    int value = 0;
    bool deleted = false;
    auto document = std::make_unique<QObject>();
    auto* own = new QUndoStack(document.get());
    auto* command = new Counting("own", &value, &deleted);
    own->push(command);
    Stack other;
    CComPtr<IDispatch> c = Make(u"QUndoCommand", command);
    FromHost([&] {
        EXPECT_EQ(TextOf(Call(c, "QUndoCommand_text").Dispatch()), "own");
        // Both stacks would delete it.
        EXPECT_EQ(Call(other.s, "QUndoStack_push", {Obj(c)}).hr, E_INVALIDARG);
        EXPECT_EQ(other.stack.count(), 0);
    });
    document.reset();  // the application closes the document: its stack deletes the command
    ASSERT_TRUE(deleted);
    FromHost([&] {
        EXPECT_EQ(Call(c, "QUndoCommand_text").hr, E_INVALIDARG);
        EXPECT_EQ(Call(other.s, "QUndoStack_push", {Obj(c)}).hr, E_INVALIDARG);
    });
}

TEST(UndoMembers, CommandMembersRunTheBaseImplementation)
{
    int value = 0;
    Counting command("mine", &value);
    Counting other("other", &value);
    command.ownId = other.ownId = 42;
    CComPtr<IDispatch> c = Make(u"QUndoCommand", &command);
    QString text("renamed");
    FromHost([&] {
        // QUndoCommand's own redo and undo do nothing for a command without children.
        EXPECT_EQ(Call(c, "QUndoCommand_redo").hr, S_OK);
        EXPECT_EQ(Call(c, "QUndoCommand_undo").hr, S_OK);
        EXPECT_EQ(value, 0);
        EXPECT_EQ(Num(Call(c, "QUndoCommand_id")), -1);
        EXPECT_EQ(Num(Call(c, "QUndoCommand_mergeWith", {Obj(Make(u"QUndoCommand", &other))})), 0);
        EXPECT_EQ(Call(c, "QUndoCommand_setText", {Obj(Str(&text))}).hr, S_OK);
        EXPECT_EQ(TextOf(Call(c, "QUndoCommand_text").Dispatch()), "renamed");
        // The application owns it: not destroyed here.
        EXPECT_EQ(Call(c, "QUndoCommand_DTOR_QUndoCommand").hr, E_ACCESSDENIED);
    });
}

TEST(UndoMembers, GroupFollowsItsActiveStack)
{
    QUndoGroup group;
    Stack k, outside;
    CComPtr<IDispatch> g = Make(u"QUndoGroup", &group);
    FromHost([&] {
        EXPECT_EQ(InstanceOf(Call(g, "QUndoGroup_activeStack").Dispatch()), nullptr);
        EXPECT_EQ(Call(g, "QUndoGroup_addStack", {Obj(Make(u"QUndoStack", nullptr))}).hr, E_INVALIDARG);
        EXPECT_EQ(Call(g, "QUndoGroup_addStack", {Obj(k.s)}).hr, S_OK);
        // A stack outside the group would stay its active one after being destroyed.
        EXPECT_EQ(Call(g, "QUndoGroup_setActiveStack", {Obj(outside.s)}).hr, E_INVALIDARG);
        EXPECT_EQ(Call(g, "QUndoGroup_setActiveStack", {Obj(k.s)}).hr, S_OK);
        EXPECT_EQ(InstanceOf(Call(g, "QUndoGroup_activeStack").Dispatch()), &k.stack);
        EXPECT_EQ(k.Push("through the group").hr, S_OK);
        EXPECT_EQ(Num(Call(g, "QUndoGroup_canUndo")), 1);
        EXPECT_EQ(TextOf(Call(g, "QUndoGroup_undoText").Dispatch()), "through the group");
        EXPECT_EQ(Call(g, "QUndoGroup_undo").hr, S_OK);
        EXPECT_EQ(k.value, 0);
        EXPECT_EQ(Num(Call(g, "QUndoGroup_canRedo")), 1);
        EXPECT_EQ(TextOf(Call(g, "QUndoGroup_redoText").Dispatch()), "through the group");
        EXPECT_EQ(Call(g, "QUndoGroup_redo").hr, S_OK);
        EXPECT_EQ(k.value, 1);
        const double clean = Num(Call(g, "QUndoGroup_isClean"));
        EXPECT_TRUE(clean == 0 || clean == 1);
        // The list type has no exposer without a notificator.
        EXPECT_EQ(Call(g, "QUndoGroup_stacks").hr, E_NOINTERFACE);
        EXPECT_EQ(Call(g, "QUndoGroup_setActiveStack", {Obj(Make(u"QUndoStack", nullptr))}).hr, S_OK);
        EXPECT_EQ(Call(g, "QUndoGroup_removeStack", {Obj(k.s)}).hr, S_OK);
        EXPECT_TRUE(group.stacks().isEmpty());
    });
}

}  // namespace
