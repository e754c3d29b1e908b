// Items of Qt's item widgets and of the standard item model, the commands
// of undo stacks, the items of layouts, and the layouts of text blocks with
// their lines: which kind a class is, the call on the thread of what holds an
// item, and the record of
// items that belong to nobody.
#pragma once

#include <windows.h>

class QListWidgetItem;
class QTableWidgetItem;
class QTreeWidgetItem;
class QTreeWidgetItemIterator;
class QTreeWidget;
class QStandardItem;
class QUndoCommand;
class QUndoStack;
class QTextLayout;
class QTextLine;
class QTextInlineObject;
class QTextDocument;
class QTextBlock;
class QObject;
class QLayoutItem;
class QSpacerItem;
class QWidgetItem;

namespace kvqt::members {

// The items of Qt's item widgets and of the standard item model are no
// QObjects: they live and die with the widget or model that holds them (or
// belong to nobody once taken out or cloned), and an iterator over a tree
// with its tree. An undo stack's commands (and their children) likewise live
// until the stack deletes them (clear, a push over undone commands, the
// stack's end). A layout's items (spacers, widget items, its sub-layouts)
// live until the layout deletes them (the layout or its widget deleted, a
// widget removed). Their members, and such items given as arguments, are
// served on the holder's thread and only while the item is live.
//
// A text block's layout lives until its document frees or makes the block
// anew (new text, blocks removed, the document cleared or deleted), and a
// line or inline object is an index into its layout's engine: a layout once
// met in a block of a document is served only while a block of a live
// document holds that very layout, and a line or inline object only while
// its engine is such a layout's. Layouts no document ever held are the
// application's own, served as they are.
enum class ItemKind { None, List, Table, Tree, TreeIterator, Standard, UndoCommand, LayoutItem, TextLayout, TextLine };
template <class T>
inline constexpr ItemKind kItemKind = ItemKind::None;
template <>
inline constexpr ItemKind kItemKind<QListWidgetItem> = ItemKind::List;
template <>
inline constexpr ItemKind kItemKind<QTableWidgetItem> = ItemKind::Table;
template <>
inline constexpr ItemKind kItemKind<QTreeWidgetItem> = ItemKind::Tree;
template <>
inline constexpr ItemKind kItemKind<QTreeWidgetItemIterator> = ItemKind::TreeIterator;
template <>
inline constexpr ItemKind kItemKind<QStandardItem> = ItemKind::Standard;
template <>
inline constexpr ItemKind kItemKind<QUndoCommand> = ItemKind::UndoCommand;
template <>
inline constexpr ItemKind kItemKind<QLayoutItem> = ItemKind::LayoutItem;
template <>
inline constexpr ItemKind kItemKind<QSpacerItem> = ItemKind::LayoutItem;
template <>
inline constexpr ItemKind kItemKind<QWidgetItem> = ItemKind::LayoutItem;
template <>
inline constexpr ItemKind kItemKind<QTextLayout> = ItemKind::TextLayout;
template <>
inline constexpr ItemKind kItemKind<QTextLine> = ItemKind::TextLine;
template <>
inline constexpr ItemKind kItemKind<QTextInlineObject> = ItemKind::TextLine;

// Runs fn(ctx) on the thread of what holds item, after checking there that
// item is a live item of its kind: E_INVALIDARG when it is not.
HRESULT OnItemThread(ItemKind kind, const void* item, HRESULT (*fn)(void*), void* ctx) noexcept;
// Whether item is a live item of its kind. Only on its holder's thread
// (inside OnItemThread or a member of the widget or model); false elsewhere.
bool ItemAliveHere(ItemKind kind, const void* item) noexcept;

// Items that belong to nobody (taken out of their holder, or cloned) are
// known by the calls that made them so (Orphan, Adopt in Guards.h).
void NoteOrphan(ItemKind kind, const void* item) noexcept;
// Whether item was counted among them; it no longer is.
bool TakeOrphan(ItemKind kind, const void* item) noexcept;

// An undo stack's commands and their children, known as met before a member
// of the stack that may delete commands: once no stack holds one, it is
// refused. On the stack's thread.
void MeetStackCommands(const QUndoStack& stack) noexcept;
// Whether a live stack of this (the application's) thread holds command (or
// it cannot be told): a second stack would delete it again.
bool HeldByAStack(const QUndoCommand* command) noexcept;
// A tree widget's clear() deletes its items without telling the iterators
// over it, which would step on from a deleted item: each is ended first (at
// no item), as Qt ends one whose items all leave.
void EndTreeIterators(const QTreeWidget& tree) noexcept;

// A layout item no layout holds is served only when it is known live without
// reading it: one a member took out (Orphan), a spacer copy of ours, or a
// layout the search holds. One the application made and gave to no layout is
// refused: nothing tells it from one a layout deleted before any call met it.
// An item given to holder, which deletes it when it pleases: no longer free,
// and holder is searched from now on. On holder's thread.
void HandOver(ItemKind kind, QObject* holder, const void* item) noexcept;
// An undo command a member hands out: met now if a stack holds it, so that it
// is refused once that stack deletes it. On the stack's thread.
void MeetResult(ItemKind kind, const void* item) noexcept;

// Whether a text layout, or a line or inline object, may be read here (see
// ItemKind): on the application's thread, where the documents are searched.
bool TextItemAliveHere(ItemKind kind, const void* item) noexcept;
// The layouts of doc's blocks, met before a member that may free them; on
// doc's thread, null passes.
void MeetLayouts(const QTextDocument* doc) noexcept;
// The layouts of the blocks doc may drop from its top, met before a member
// that only adds blocks at its end (an append): the document's all where it
// keeps a most block count (it drops the first ones past it), else none (a
// block added frees no layout). On doc's thread, null passes.
void MeetTrimmedLayouts(const QTextDocument* doc) noexcept;
// block's layout, met with its block.
QTextLayout* BlockLayout(const QTextBlock& block);

}  // namespace kvqt::members
